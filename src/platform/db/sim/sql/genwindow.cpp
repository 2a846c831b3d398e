#include "platform/db/sim/sql/genwindow.h"
#include "platform/db/sim/sql/parser.h"
#include <QSet>

namespace kx::db::sim::sql::gendetail {

namespace {
[[noreturn]] void windowNotMine(const QString& what) { throw NotHandled{what, false}; }
}  // namespace

// A sort key of a value: numbers by value whatever form the store keeps
// them in; text and dates as they are.
QString WindowGen::sortKey(const Expr& e, const QString& v) {
  if (e.type.isNumeric()) return QStringLiteral("kx_nkey(%1)").arg(v);
  if (e.type.kind == Type::Varchar2 || e.type.kind == Type::Char || e.type.kind == Type::Date || e.type.kind == Type::Null) return v;
  windowNotMine(QStringLiteral("a window of this type"));
}

// f(...) OVER (PARTITION BY ... ORDER BY ... frame): the store's window
// functions of the same meaning, numbers exact (SUM and AVG in decimals,
// MIN and MAX by value).
QString WindowGen::analytic(const Expr& e, const Writer& value, const Writer& number) {
  const QString& f = e.text;
  if (e.distinct) throw NotHandled{QStringLiteral("DISTINCT in an analytic function"), true};
  static const QSet<QString> same = {QStringLiteral("ROW_NUMBER"), QStringLiteral("RANK"), QStringLiteral("DENSE_RANK"), QStringLiteral("NTILE"),
                                     QStringLiteral("LAG"), QStringLiteral("LEAD"), QStringLiteral("FIRST_VALUE"), QStringLiteral("LAST_VALUE"),
                                     QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("AVG"), QStringLiteral("MIN"), QStringLiteral("MAX")};
  const bool ratio = f == QLatin1String("CUME_DIST") || f == QLatin1String("PERCENT_RANK") || f == QLatin1String("RATIO_TO_REPORT");
  if (!same.contains(f) && !ratio) windowNotMine(QStringLiteral("the analytic function ") + f);
  if ((f == QLatin1String("LAG") || f == QLatin1String("LEAD")) && e.args.size() > 2) {
    // the default takes the value's type: a conversion the store would not make
    const Type& a = e.args[0]->type;
    const Type& d = e.args[2]->type;
    if (a.known() && d.known() && (a.isNumeric() != d.isNumeric() || a.isChar() != d.isChar() || a.isDatetime() != d.isDatetime()))
      windowNotMine(QStringLiteral("a LAG or LEAD default of another type"));
  }
  const WindowSpec& w = *e.over;
  QStringList spec;
  if (!w.partition.empty()) {
    QStringList p;
    for (const auto& x : w.partition) p << sortKey(*x, value(*x));
    spec << QStringLiteral("PARTITION BY ") + p.join(QStringLiteral(", "));
  }
  // RANGE with an offset: the rows whose key lies within that distance of
  // this row's, so the key is a value the store can add to (Analytic
  // Functions, windowing_clause): one ORDER BY expression, numeric or DATE
  // (a number of days)
  const QStringList frameWords = w.frame.split(u' ', Qt::SkipEmptyParts);
  bool rangeOffset = false;
  if (!frameWords.isEmpty() && frameWords.first() == QLatin1String("RANGE")) {
    for (const QString& x : frameWords) {
      bool isNumber = false;
      x.toDouble(&isNumber);
      if (isNumber || x == QLatin1String("INTERVAL") || x.startsWith(u'\'') || x.startsWith(u':')) rangeOffset = true;
    }
  }
  if (rangeOffset) {
    if (w.order.empty()) throw SqlError{30485, QStringLiteral("missing ORDER BY expression in the window specification"), e.pos};
    if (w.order.size() != 1) throw SqlError{30486, QStringLiteral("invalid window aggregation group in the window specification"), e.pos};
    const Type& t = w.order[0].expr->type;
    if (!t.isNumeric() && !t.isDatetime() && t.known()) throw SqlError{902, QStringLiteral("invalid datatype"), w.order[0].expr->pos};
    for (const QString& x : frameWords)
      if (x == QLatin1String("INTERVAL") || x.startsWith(u'\'') || x.startsWith(u':'))
        throw NotHandled{QStringLiteral("RANGE windows with an INTERVAL or bind offset"), true};
    if (!(t.kind == Type::Date || nativeNumber(*w.order[0].expr)))
      throw NotHandled{QStringLiteral("RANGE windows with an offset over numbers of more than 15 digits"), true};
  }
  if (!w.order.empty()) {
    QStringList keys;
    for (const OrderItem& o : w.order) {
      const bool nullsFirst = o.nulls == 1 || (o.nulls == 0 && o.desc);
      const QString v = value(*o.expr);
      const QString key = !rangeOffset ? sortKey(*o.expr, v) : o.expr->type.kind == Type::Date ? QStringLiteral("julianday(%1)").arg(v) : v;
      keys << key + (o.desc ? QStringLiteral(" DESC") : QString()) + (nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"));
    }
    spec << QStringLiteral("ORDER BY ") + keys.join(QStringLiteral(", "));
  }
  if (!w.frame.isEmpty()) {
    // ROWS and RANGE of the words both dialects share
    static const QSet<QString> words = {QStringLiteral("ROWS"), QStringLiteral("RANGE"), QStringLiteral("BETWEEN"), QStringLiteral("AND"),
                                        QStringLiteral("UNBOUNDED"), QStringLiteral("PRECEDING"), QStringLiteral("FOLLOWING"),
                                        QStringLiteral("CURRENT"), QStringLiteral("ROW")};
    const QStringList ws = w.frame.split(u' ', Qt::SkipEmptyParts);
    for (const QString& x : ws) {
      bool digits = !x.isEmpty();
      for (const QChar ch : x) if (!ch.isDigit()) digits = false;
      bool isNumber = false;
      x.toDouble(&isNumber);
      if (isNumber && rangeOffset) continue;
      if (!digits && !words.contains(x)) windowNotMine(QStringLiteral("this window frame"));
    }
    spec << w.frame;
  }
  const QString over = QStringLiteral(" OVER (") + spec.join(u' ') + u')';
  if (ratio) {
    // exact quotients of counts, as NUMBER (each function's page):
    // CUME_DIST the rows up to this one's value (its peers included) over
    // the partition's rows; PERCENT_RANK (rank - 1) / (rows - 1), 0 for a
    // partition of one row; RATIO_TO_REPORT the value over the partition's sum
    if (!w.frame.isEmpty()) windowNotMine(QStringLiteral("a window frame of ") + f);
    const QString part = w.partition.empty() ? QString() : spec.first();
    const QString all = QStringLiteral("COUNT(*) OVER (%1)").arg(part);
    if (f == QLatin1String("CUME_DIST"))
      return QStringLiteral("kx_div(COUNT(*)%1, %2)").arg(over, all);
    if (f == QLatin1String("PERCENT_RANK"))
      return QStringLiteral("(CASE WHEN %2 = 1 THEN 0 ELSE kx_div(RANK()%1 - 1, %2 - 1) END)").arg(over, all);
    const QString v = number(*e.args[0]);
    return QStringLiteral("kx_div(%1, SUM(%1)%2)").arg(v, over);
  }
  QStringList args;
  for (const auto& a : e.args) args << (a->kind == EK::Star ? QStringLiteral("*") : value(*a));
  QString name = f;
  if (f == QLatin1String("MIN")) name = QStringLiteral("kx_wmin");
  if (f == QLatin1String("MAX")) name = QStringLiteral("kx_wmax");
  const QString sql = name + u'(' + args.join(QStringLiteral(", ")) + u')' + over;
  if (e.type.isChar()) return QStringLiteral("NULLIF(%1, '')").arg(sql);
  return sql;
}

}  // namespace kx::db::sim::sql::gendetail
