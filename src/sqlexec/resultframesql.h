#pragma once
// The statement texts of the result-grid frame, without widgets: the text
// prepared from the host's statement (comments out, the sort applied), the
// row limit of the table, view and materialized view editors, and the
// queries of the column figures.
#include <QString>
#include <QStringList>

namespace kx {

// The host's statement as the lines sent to the server: leading and trailing
// blank and REM lines dropped; block comments removed (the text on either
// side becomes a line of its own); a line comment ends its line; on a line
// that holds "--", a ";" ends the statement. Quotes are respected everywhere:
// "/*", "--" and ";" inside a literal or a quoted name are text.
QStringList PrepareStatementLines(const QString& sql);

// Position of the statement's own top-level ORDER BY (outside parentheses
// and quotes; "order  by" and full-width "ＢＹ" count), or -1.
int FindTopLevelOrderBy(const QString& text);

// The statement text with the sort by a column position: the prepared lines
// joined by CR LF; with a sort, the statement's own top-level ORDER BY is
// dropped, a trailing ";" removed, and CR LF + " ORDER BY n[ DESC]" added.
QString BuildSortedStatement(const QStringList& lines, const QString& sort, bool desc);

// The statement limited to the first `limit` rows, when the limit is a
// number of 1 to 9 digits; the statement unchanged otherwise.
QString ApplyRowLimit(const QString& statement, const QString& limit);

enum class TColumnFigure { cfCount, cfSum, cfAverage, cfMax, cfMin };

// "SELECT COUNT(<quoted field>) FROM (<statement>)": over the host's whole
// statement (comments removed, no trailing ";"), neither sorted nor limited.
QString ColumnFigureSQL(TColumnFigure figure, const QString& sql, const QString& fieldName);
// "\"ENAME\"列の件数 = 14"
QString ColumnFigureMessage(TColumnFigure figure, const QString& fieldName, const QString& value);

}  // namespace kx
