#pragma once
// The table data page's SELECT without widgets: shown columns with their
// type conversions, the condition grid, the free condition, the sort cells
// (renumbered as they are applied) and the row-limit check; and the
// condition history.
#include <QList>
#include <QString>
#include <QStringList>

namespace kx::tables {

struct TabDataColumn {
  QString name;
  QString type;  // as the column grid shows it ("TIMESTAMP(6)", "CLOB")
};

// One condition row: cells 1 "=", 2 "<>", 3 lower bound, 4 upper bound,
// 5 LIKE, 6 sort order; cells[0] is the column name.
struct TabDataWhereRow {
  QString cells[7];
};

struct TabDataInput {
  QString schema, table;
  QStringList showFields;              // display order
  QList<TabDataColumn> columns;        // the column grid (types by name)
  QList<TabDataWhereRow> where;        // the condition grid
  QString freeWhere;                   // cmbWhere
  bool whereCopy = false;              // for the clipboard: no ROWID
  QString dateFormat = QStringLiteral("yyyy/MM/dd");
  bool clobToChar = false;
  int dbVerEx = 0;
};

// False when the row-limit text is set and not a whole number other than 0.
bool TabDataRowLimitValid(const QString& recordText);

// The statement; the sort cells of `in.where` are rewritten to their
// positions ("1", "2 DESC"), other non-blank sort cells emptied.
QString TabDataSelect(TabDataInput& in);

// The condition history after running `text`: an equal entry (any case)
// removed, the text on top, at most `keep` entries.
QStringList TabDataHistory(const QStringList& history, const QString& text, int keep = 20);

}  // namespace kx::tables
