#pragma once
// Comment stripping and the helpers that prepare a view's query text.
#include <QString>
#include <QStringList>

namespace kx {

// Drops remark lines (REM, REMARK, empty) at both ends, removes "--" and
// "/* */" comments outside literals and quoted names, trims every line and,
// when CutAtSemicolon is set, cuts the text at the first ";" outside them.
void RemoveSQLComments(QStringList& Lines, bool CutAtSemicolon);

// Drops remark lines at both ends; when the text is a SELECT, TABs become blanks.
QStringList& CleanSelectText(QStringList& Lines);

// Trims the text and removes one final C.
QString RemoveTrailingChar(const QString& Text, QChar C);

// A line that is empty or a SQL*Plus remark, once trimmed.
bool IsRemarkLine(const QString& Line);

}  // namespace kx
