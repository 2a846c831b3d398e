#pragma once
// Selects the most likely cause of an execution error in the editor.
#include <QString>

namespace kx {
namespace db { class Query; }
class ISqlEditor;

// ORA-00904: the invalid identifier; ORA-00942: the first table of the
// statement that does not exist; otherwise the executed lines (unless the
// user has a selection). Query is the caller's query object; it is left
// holding the dictionary query. Errors of that query reach the caller.
void LocateSQLError(ISqlEditor& Memo, db::Query& Query, const QString& DefaultOwner, int FirstLine,
                    int LastLine, const QString& ErrorText);

// Whole-word search of an upper-case name in the lines of a range; selects the
// first occurrence. Returns false when there is none.
bool SelectWholeWord(ISqlEditor& Memo, const QStringList& Lines, int FirstLine, int LastLine,
                     const QString& Name);

// The dictionary form of a connection's user name: a quoted name unquoted,
// any other upper-cased.
QString LoginOwner(const QString& User);

}  // namespace kx
