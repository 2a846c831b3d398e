#include "platform/db/sim/sql/gensel.h"
#include "platform/db/sim/sql/gendate.h"
#include "platform/db/sim/sql/parser.h"
#include <QSet>
#include <algorithm>

namespace kx::db::sim::sql {

void checkSortKeyType(const Type& t, int pos) {
  // LONG values cannot be sorted, LOBs neither (SQL Language Reference,
  // "LONG Data Type" and SELECT's ORDER BY restrictions)
  if (t.kind == Type::Long) throw SqlError{997, QStringLiteral("illegal use of LONG datatype"), pos};
  if (t.kind == Type::Clob || t.kind == Type::Blob)
    throw SqlError{932, QStringLiteral("inconsistent datatypes: expected - got %1").arg(typeFamilyName(t)), pos};
}

namespace gendetail {

namespace {
QString quoted(const QString& id) { return u'"' + QString(id).replace(u'"', QStringLiteral("\"\"")) + u'"'; }
}  // namespace

bool SelGen::repeats(const std::vector<ColumnInfo>& cols) {
  QSet<QString> seen;
  seen.reserve(qsizetype(cols.size()));
  for (const ColumnInfo& c : cols) {
    if (seen.contains(c.name)) return true;
    seen.insert(c.name);
  }
  return false;
}

QStringList SelGen::renamedColumns(const QString& from, const std::vector<ColumnInfo>& cols) {
  QStringList l;
  for (size_t k = 0; k < cols.size(); ++k) l << QStringLiteral("%1.\"kx$c%2\" AS %3").arg(from, QString::number(k + 1), quoted(cols[k].name));
  return l;
}

QString SelGen::renamed(const QString& sql, const QString& from, const std::vector<ColumnInfo>& cols) {
  return QStringLiteral("SELECT ") + renamedColumns(from, cols).join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + sql + QStringLiteral(") AS ") + from;
}

QString SelGen::shownColumns(const QString& from, bool renamed, const std::vector<ColumnInfo>& cols, const QStringList& names) {
  if (renamed) return renamedColumns(from, cols).join(QStringLiteral(", "));
  QStringList l;
  for (const QString& n : names) l << from + u'.' + n;
  return l.join(QStringLiteral(", "));
}

QStringList SelGen::throughSubquery(QStringList& items, const QStringList& names, const QString& from) {
  const bool dup = QSet<QString>(names.begin(), names.end()).size() != names.size();
  QStringList outer;
  for (qsizetype k = 0; k < names.size(); ++k) {
    const QString mid = dup ? QStringLiteral("\"kx$c%1\"").arg(k + 1) : names[k];
    if (dup) items[k] = items[k].left(items[k].size() - names[k].size()) + mid;
    outer << from + u'.' + mid + (dup ? QStringLiteral(" AS ") + names[k] : QString());
  }
  return outer;
}

bool SelGen::unionAllChain(const Query& qu) {
  const Query* l = qu.left.get();
  return qu.right && l && qu.all && qu.setOp == QLatin1String("UNION") && l->right && l->all && l->setOp == QLatin1String("UNION") && l->with.empty() &&
         l->orderBy.empty() && !l->offset && !l->hasFetch;
}

QStringList SelGen::columnTypes(const Query& qu) {
  QStringList out;
  // result columns one by one with the select list's expressions
  const bool itemEach = qu.block && qu.block->items.size() == qu.columns.size() &&
                        std::none_of(qu.block->items.begin(), qu.block->items.end(), [](const SelectItem& it) { return it.star; });
  for (size_t i = 0; i < qu.columns.size(); ++i) {
    const ColumnInfo& c = qu.columns[i];
    const Type& ty = c.type;
    const QString told = itemEach && qu.block->items[i].expr ? DateGen::describedType(*qu.block->items[i].expr) : QString();
    if (!told.isEmpty()) {
      out << told;
      continue;
    }
    // a set operation's text columns take the type its rule gives, not the first query's
    if (qu.right && (ty.kind == Type::Varchar2 || ty.kind == Type::Char) && ty.length > 0 && !ty.literal) {
      out << QStringLiteral("%1(%2)").arg(ty.kind == Type::Char ? QStringLiteral("CHAR") : QStringLiteral("VARCHAR2")).arg(ty.length);
      continue;
    }
    out << (ty.isNumeric() ? QStringLiteral("NUMBER") : ty.kind == Type::Varchar2 || ty.kind == Type::Char ? QStringLiteral("VARCHAR2")
            : ty.kind == Type::Date ? QStringLiteral("DATE")
            : ty.kind == Type::Rowid ? QStringLiteral("ROWID")
            : ty.kind == Type::Interval && ty.length == 1 && ty.precision >= 0 ? QStringLiteral("INTERVAL YEAR(%1) TO MONTH").arg(ty.precision)
            : ty.kind == Type::Interval && ty.length == 2 && ty.precision >= 0 ? QStringLiteral("INTERVAL DAY(%1) TO SECOND(%2)").arg(ty.precision).arg(ty.scale)
            : QString());
  }
  return out;
}

QString SelGen::sortKey(const QString& v, const Type& ty, const OrderItem& o, bool rowNumber) {
  QString key;
  if (ty.isNumeric()) key = QStringLiteral("kx_nkey(%1)").arg(v);   // numbers by value whatever form the store keeps them in
  else if (ty.kind == Type::Varchar2 || ty.kind == Type::Char || ty.kind == Type::Date || ty.kind == Type::Null || (ty.kind == Type::Rowid && rowNumber)) key = v;
  else throw NotHandled{QStringLiteral("ORDER BY of this type"), false};
  // NULLs last ascending and first descending
  const bool nullsFirst = o.nulls == 1 || (o.nulls == 0 && o.desc);
  return key + (o.desc ? QStringLiteral(" DESC") : QString()) + (nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"));
}

}  // namespace gendetail
}  // namespace kx::db::sim::sql
