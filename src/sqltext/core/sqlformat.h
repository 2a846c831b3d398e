#pragma once
// Lays out SQL and PL/SQL text in the house style: clause keywords in a
// column six wide, one list item or condition per line (or not), commas and
// AND/OR at the start or end of lines, PL/SQL indented by nesting.
#include <QString>

namespace kx {

struct TSQLFormatOption;

// Formats Text with the options given. Never fails: any text gives an output.
QString FormatSQL(const QString& Text, const TSQLFormatOption& Options);

}  // namespace kx
