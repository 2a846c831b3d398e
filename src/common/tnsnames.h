#pragma once
// The net service names of a tnsnames.ora file.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace kx::tns {

enum class ParseStatus { Ok, ExtraParenthesis };

// Appends the alias of every top-level entry in file order, duplicates kept.
// Comments (# to the line end), quoted text and everything inside parentheses
// are skipped. An "IFILE = path" line at the top level calls include with the
// path instead of adding names; its status is passed on. Stops at a ")" that
// has no "(" (the names so far stay).
ParseStatus ParseTnsNames(const QByteArray& data, QStringList& names,
                          const std::function<ParseStatus(const QString& path)>& include = {});

// Reads a file and the files it includes (relative paths from the including
// file's folder, names of any case). A file that cannot be read adds nothing;
// a file included again, directly or through others, is skipped.
ParseStatus ReadTnsNamesFile(const QString& path, QStringList& names);

}  // namespace kx::tns
