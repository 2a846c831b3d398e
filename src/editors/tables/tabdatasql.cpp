/*
 * Builds the data page's SELECT statement and its condition history without widgets. TabDataSelect
 * turns the shown columns, the condition rows, the free condition and the sort cells into one
 * statement, and rewrites the sort cells of its input in their new order, which the page copies
 * back to its grid.
 */
#include "editors/tables/tabdatasql.h"

#include <algorithm>

#include "common/kxutils.h"

namespace kx::tables {

namespace {
// Wraps a name in double quotes and doubles any inner quote, e.g. ab"c becomes "ab""c".
QString tabDataQ(const QString& s) {
  return QStringLiteral("\"") + QString(s).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QStringLiteral("\"");
}
}  // namespace

bool TabDataRowLimitValid(const QString& recordText) {
  // Empty text means no limit and passes; otherwise the text must parse as an int other than zero.
  if (recordText.isEmpty()) return true;
  bool ok = false;
  const int n = recordText.toInt(&ok);
  return ok && n != 0;
}

QString TabDataSelect(TabDataInput& in) {
  QStringList cols;
  for (const QString& name : in.showFields) {
    QString type;
    for (const TabDataColumn& c : in.columns)
      if (c.name.compare(name, Qt::CaseInsensitive) == 0) {
        type = c.type;
        break;
      }
    const QString q = tabDataQ(name);
    // Types are matched through the column list case-insensitively; a field not in the list gets
    // an empty type and is selected as is. Each converted column keeps its quoted name as alias.
    if (type.startsWith(QStringLiteral("TIMESTAMP")))
      cols << QStringLiteral("TO_CHAR(") + q + QStringLiteral(", '") + in.dateFormat.toUpper() +
                  QStringLiteral(" HH24:MI:SS.FF') ") + q;
    else if ((type == QStringLiteral("CLOB") || type == QStringLiteral("NCLOB")) && in.clobToChar)
      cols << QStringLiteral("TO_CHAR(") + q + QStringLiteral(") ") + q;
    else if (type == QStringLiteral("JSON") && in.dbVerEx >= 21000000)
      cols << QStringLiteral("JSON_SERIALIZE(") + q + QStringLiteral(") ") + q;
    else
      cols << q;
  }
  // Without whereCopy, ROWID is appended as the last selected column.
  QString s = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) +
              (in.whereCopy ? QStringLiteral(" FROM ") : QStringLiteral(", ROWID FROM ")) + tabDataQ(in.schema) +
              QStringLiteral(".") + tabDataQ(in.table);
  bool where = false;
  for (const TabDataWhereRow& r : in.where) {
    bool any = false;
    // A row joins the WHERE only when one of cells 1 to 5 holds text; the cell text goes in
    // unquoted, as typed.
    for (int c = 1; c <= 5; ++c) any = any || !r.cells[c].isEmpty();
    if (!any) continue;
    if (!where) s += QStringLiteral(" WHERE ");
    where = true;
    const QString col = QuoteName(r.cells[0]);
    if (!r.cells[1].isEmpty()) s += col + QStringLiteral(" = ") + r.cells[1] + QStringLiteral(" AND ");
    if (!r.cells[2].isEmpty()) s += col + QStringLiteral(" <> ") + r.cells[2] + QStringLiteral(" AND ");
    if (!r.cells[5].isEmpty()) s += col + QStringLiteral(" LIKE ") + r.cells[5] + QStringLiteral(" AND ");
    // Both bounds give BETWEEN; one bound alone gives >= or <=.
    if (!r.cells[3].isEmpty() && !r.cells[4].isEmpty()) {
      s += col + QStringLiteral(" BETWEEN ") + r.cells[3] + QStringLiteral(" AND ") + r.cells[4] + QStringLiteral(" AND ");
    } else {
      if (!r.cells[3].isEmpty()) s += col + QStringLiteral(" >= ") + r.cells[3] + QStringLiteral(" AND ");
      if (!r.cells[4].isEmpty()) s += col + QStringLiteral(" <= ") + r.cells[4] + QStringLiteral(" AND ");
    }
  }
  {
    // Each condition ends in AND, so the last one is cut off; trailing spaces are stripped only on
    // a copy for the check.
    QString t = s;
    while (t.endsWith(QLatin1Char(' '))) t.chop(1);
    if (t.endsWith(QStringLiteral("AND"), Qt::CaseInsensitive)) s.chop(4);
  }
  // The free condition is ANDed to the grid conditions or opens the WHERE itself.
  if (!in.freeWhere.isEmpty()) s += (where ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + in.freeWhere;

  struct Sort {
    int row;
    QString key;
    bool desc;
  };
  std::vector<Sort> sorts;
  for (int i = 0; i < in.where.size(); ++i) {
    QString& cell = in.where[i].cells[6];
    if (cell.trimmed().isEmpty()) continue;
    const QString t = cell.trimmed();
    // DESC anywhere in the cell, any case, sorts descending; all digits in the cell form the order
    // number, padded to five places for text ordering. E.g. "2 desc" gives key 00002, descending;
    // "desc" alone gives 00000 and sorts first.
    const bool desc = t.toUpper().contains(QStringLiteral("DESC"));
    QString digits;
    for (QChar ch : t)
      if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) digits += ch;
    if (!digits.isEmpty() || desc)
      sorts.push_back({i, QStringLiteral("%1").arg(digits.isEmpty() ? 0 : digits.toLongLong(), 5, 10, QLatin1Char('0')), desc});
    // Every sort cell is cleared, so a cell with neither digits nor DESC drops out.
    cell.clear();
  }
  if (!sorts.empty()) {
    // Stable sort keeps grid order among equal keys.
    std::stable_sort(sorts.begin(), sorts.end(), [](const Sort& a, const Sort& b) { return a.key < b.key; });
    QStringList parts;
    int pos = 0;
    for (const Sort& so : sorts) {
      parts << QuoteName(in.where[so.row].cells[0]) + (so.desc ? QStringLiteral(" DESC") : QString());
      // Sort cells are renumbered 1, 2, and so on in ORDER BY order.
      in.where[so.row].cells[6] = QString::number(++pos) + (so.desc ? QStringLiteral(" DESC") : QString());
    }
    s += QStringLiteral(" ORDER BY ") + parts.join(QLatin1Char(','));
  }
  return s;
}

// Puts text first and drops any case-insensitive duplicate of it, then cuts to keep entries; e.g.
// history a, B, c with text b and keep 2 gives b, a.
QStringList TabDataHistory(const QStringList& history, const QString& text, int keep) {
  QStringList out{text};
  for (const QString& h : history)
    if (h.compare(text, Qt::CaseInsensitive) != 0) out << h;
  while (out.size() > keep) out.removeLast();
  return out;
}

}  // namespace kx::tables
