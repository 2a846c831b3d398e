#include "platform/db/sim/sql/codegen.h"
#include "platform/db/sim/sql/compound.h"
#include "platform/db/sim/sql/gentree.h"
#include "platform/db/sim/sql/gendate.h"
#include "platform/db/sim/sql/genfunc.h"
#include "platform/db/sim/sql/gengroup.h"
#include "platform/db/sim/sql/gendml.h"
#include "platform/db/sim/sql/gensel.h"
#include "platform/db/sim/sql/genhier.h"
#include "platform/db/sim/sql/genwindow.h"
#include <QRegularExpression>
#include "platform/db/sim/sql/parser.h"
#include <QCryptographicHash>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>
#include <utility>

namespace kx::db::sim::sql {

namespace gendetail {

// Built-in functions the store carries under Oracle's name and meaning.
const QSet<QString>& storeFunctions() {
  static const QSet<QString> s = {
      QStringLiteral("ABS"), QStringLiteral("SIGN"), QStringLiteral("CEIL"), QStringLiteral("FLOOR"), QStringLiteral("POWER"),
      QStringLiteral("SQRT"), QStringLiteral("EXP"), QStringLiteral("LN"), QStringLiteral("LOG"), QStringLiteral("MOD"),
      QStringLiteral("TRUNC"), QStringLiteral("ROUND"), QStringLiteral("TO_CHAR"), QStringLiteral("TO_DATE"), QStringLiteral("TO_NUMBER"),
      QStringLiteral("TO_TIMESTAMP"), QStringLiteral("TO_TIMESTAMP_TZ"), QStringLiteral("SUBSTR"), QStringLiteral("SUBSTRB"), QStringLiteral("LENGTH"), QStringLiteral("LENGTHB"),
      QStringLiteral("INSTR"), QStringLiteral("LPAD"), QStringLiteral("RPAD"), QStringLiteral("INITCAP"), QStringLiteral("UPPER"),
      QStringLiteral("LOWER"), QStringLiteral("REPLACE"), QStringLiteral("ASCII"), QStringLiteral("CHR"), QStringLiteral("LTRIM"),
      QStringLiteral("RTRIM"), QStringLiteral("ADD_MONTHS"), QStringLiteral("MONTHS_BETWEEN"), QStringLiteral("LAST_DAY"),
      QStringLiteral("NEXT_DAY"), QStringLiteral("REGEXP_LIKE"), QStringLiteral("REGEXP_SUBSTR"), QStringLiteral("REGEXP_INSTR"),
      QStringLiteral("REGEXP_REPLACE"), QStringLiteral("REGEXP_COUNT"), QStringLiteral("NVL"), QStringLiteral("NVL2"),
      QStringLiteral("COALESCE"), QStringLiteral("NULLIF"), QStringLiteral("SYS_CONTEXT"), QStringLiteral("USERENV"),
      QStringLiteral("HEXTORAW"), QStringLiteral("RAWTOHEX"), QStringLiteral("VSIZE"), QStringLiteral("COUNT"), QStringLiteral("SUM"),
      QStringLiteral("AVG"), QStringLiteral("MIN"), QStringLiteral("MAX"), QStringLiteral("DECODE"), QStringLiteral("GREATEST"),
      QStringLiteral("LEAST"), QStringLiteral("CONCAT"), QStringLiteral("TRANSLATE")};
  return s;
}

bool nativeInteger(const QString& t) {
  for (const QChar ch : t) if (!ch.isDigit()) return false;
  if (t.size() < 19) return true;
  bool ok = false;
  t.toLongLong(&ok);
  return ok;
}

// A NUMBER column of at most 15 digits (or an integer of at most 18), or a
// plain integer literal: the store holds it as an int64 or a double.
bool nativeNumber(const Expr& e) {
  if (e.kind == EK::Number) return nativeInteger(e.text);
  if (e.kind == EK::Prior) return nativeNumber(*e.args[0]);   // the parent's column (a walk's join keeps its index)
  if (e.kind == EK::Name && e.pseudo == QLatin1String("LEVEL")) return true;   // the walk's own integer
  if (e.kind != EK::Name || !e.pseudo.isEmpty() || e.column.isEmpty()) return false;
  const Type& t = e.type;
  return t.isNumeric() && t.precision >= 1 && (t.precision <= 15 || (t.scale == 0 && t.precision <= 18));
}

bool padded(const Type& t) { return t.kind == Type::Char; }   // CHAR columns and text literals

class Gen : TreeFacts {
 public:
  Generated out;

  QString statement(const Statement& s) {
    // NEXTVAL in the select list of the statement's query: once per row it returns
    if (s.query && s.query->block)
      for (const SelectItem& it : s.query->block->items) if (it.expr) nextvals(*it.expr);
    if (s.kind == Statement::Select) return select(*s.query);
    dml_ = true;
    gendml::checkOuterMarks(s);
    if (!s.returning.empty()) notMine(QStringLiteral("RETURNING"));
    if (s.where && hasOuterMark(*s.where)) notMine(QStringLiteral("(+)"));
    const TableRef& t = *s.target;
    // the dictionary's views refuse changes in the store as Oracle refuses them; the session's PLAN_TABLE takes them
    if (t.view || t.columns.empty()) notMine(QStringLiteral("DML on this table"));
    // NEXTVAL and CURRVAL of one sequence in a row give one new value, whatever their order
    for (const auto& v : s.values) nextvals(*v);
    for (const SetItem& it : s.set) if (it.value) nextvals(*it.value);
    if (s.kind == Statement::Delete) {
      QString sql = QStringLiteral("DELETE FROM ") + tableName(t) + QStringLiteral(" AS ") + aliasOf(t);
      if (s.where) sql += QStringLiteral(" WHERE ") + dmlWhere(t, *s.where);
      return sql;
    }
    if (s.kind == Statement::Update) {
      // ROWNUM in SET: the rows numbered as the statement changes them, in the
      // order a full scan reads the table (each place counts its own calls)
      rownumSql_ = QStringLiteral("kx_rowcount(0)");
      QStringList sets;
      bool counted = false;
      for (const SetItem& it : s.set) {
        if (it.isDefault || it.columns.size() != 1) {
          sets << gendml::setAssignments(it, it.isDefault ? QString() : setRows(*it.value->sub), [&](const QString& c, const QString& v) { return storedSql(t, c, v); });
          continue;
        }
        counted = counted || hasRownum(*it.value);
        sets << q(it.columns[0]) + QStringLiteral(" = ") + stored(t, it.columns[0], *it.value);
      }
      rownumSql_.clear();
      QString sql = QStringLiteral("UPDATE ") + tableName(t) + QStringLiteral(" AS ") + aliasOf(t) + (counted ? QStringLiteral(" NOT INDEXED") : QString()) +
                    QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
      if (s.where) sql += QStringLiteral(" WHERE ") + dmlWhere(t, *s.where);
      return sql;
    }
    QStringList names = s.columns;
    if (names.isEmpty())
      for (const ColumnInfo& c : t.columns) names << c.name;
    if (s.query) {
      // INSERT ... SELECT: each value by its position, kept as its column keeps it
      positional_ = true;
      const QString inner = select(*s.query);
      positional_ = false;
      if (names.size() != qsizetype(s.query->columns.size())) notMine(QStringLiteral("this INSERT ... SELECT"));
      QStringList cols, vals;
      for (int k = 0; k < names.size(); ++k) {
        cols << q(names[k]);
        vals << storedSql(t, names[k], QStringLiteral("\"kx$i\".\"kx$c%1\"").arg(k + 1));
      }
      return QStringLiteral("INSERT INTO ") + tableName(t) + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ") +
             vals.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + inner + QStringLiteral(") AS \"kx$i\"");
    }
    // INSERT ... VALUES
    if (names.size() != qsizetype(s.values.size())) notMine(QStringLiteral("this VALUES list"));
    QStringList cols, vals;
    for (int k = 0; k < names.size(); ++k) {
      const Expr& v = *s.values[size_t(k)];
      // DEFAULT: the column's default, as when the INSERT leaves it out
      if (v.pseudo == QLatin1String("DEFAULT")) continue;
      cols << q(names[k]);
      vals << stored(t, names[k], v);
    }
    if (cols.isEmpty()) return QStringLiteral("INSERT INTO ") + tableName(t) + QStringLiteral(" DEFAULT VALUES");
    return QStringLiteral("INSERT INTO ") + tableName(t) + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
           vals.join(QStringLiteral(", ")) + u')';
  }

  // A query of tables and views of schemas, inline views and WITH queries:
  // joins, subqueries, grouping, set operators, ORDER BY and the row
  // limits, with Oracle's comparison and sort rules. Other forms take the
  // older path.
  QString select(const Query& qu) {
    supported(qu, true);
    // ORDER SIBLINGS BY orders the walk, not the rows it makes
    hierTop_ = qu.block && qu.block->connectBy ? &qu : nullptr;
    const QString with = withClause(qu);
    const bool limited = qu.offset || qu.hasFetch;
    if (limited && qu.block && drawsNumbers(*qu.block)) notMine(QStringLiteral("NEXTVAL with OFFSET or FETCH"));
    // keys by the result's column names: a compound query, or DISTINCT rows numbered for a row limit
    const bool byName = !qu.block || (limited && qu.block->distinct) || rownumFilter(*qu.block);
    // result columns of one name go by position inside, by Oracle's names to the client
    const bool renamed = !positional_ && (byName || limited) && SelGen::repeats(qu.columns);
    struct RestorePos { bool& r; bool v; ~RestorePos() { r = v; } } restorePos{positional_, positional_};
    if (renamed) positional_ = true;
    // keys the select list does not hold, of rows ROWNUM chooses: hidden columns of the block
    QStringList hidden;
    const bool hiddenKeys = byName && qu.block && !limited && !qu.block->distinct;
    if (hiddenKeys)
      for (const OrderItem& o : qu.orderBy)
        if (!(o.selectItem >= 0 && size_t(o.selectItem) < qu.columns.size()) && o.expr && !hasRownum(*o.expr))
          hidden << keyValue(*o.expr) + QStringLiteral(" AS \"kx$h%1\"").arg(hidden.size() + 1);
    QString body;
    QStringList colValue;   // each result column's value, for keys that name one (a query block)
    if (qu.block) {
      const QString extra = !hidden.isEmpty() ? QStringLiteral(", ") + hidden.join(QStringLiteral(", "))
                            : limited && !byName ? QStringLiteral("\x01") : QString();
      body = block(*qu.block, false, extra);
      if (!byName) colValue = blockValues(*qu.block);
    } else {
      body = query(qu, true);
    }
    out.columnTypes << SelGen::columnTypes(qu);
    QStringList names;
    if (byName) for (size_t k = 0; k < qu.columns.size(); ++k) names << q(positional_ ? QStringLiteral("kx$c%1").arg(k + 1) : qu.columns[k].name);
    QStringList keys;
    const QString savedRownum = rownumSql_;
    struct RestoreRownum { QString& r; QString v; ~RestoreRownum() { r = v; } } restoreRownum{rownumSql_, savedRownum};
    if (qu.block) rownumSql_ = rownumFor(*qu.block);
    const bool itemExprs = qu.block && std::none_of(qu.block->items.begin(), qu.block->items.end(), [](const SelectItem& it) { return it.star; });
    int h = 0;
    if (!qu.siblings) for (const OrderItem& o : qu.orderBy) {
      QString key;
      Type ty;
      const Expr* ex = nullptr;   // the key's expression where the block writes it
      bool hiddenKey = false;
      if (o.selectItem >= 0 && size_t(o.selectItem) < qu.columns.size() && (byName || o.selectItem < colValue.size())) {
        key = byName ? QStringLiteral("\"kx$q\".") + names[o.selectItem] : colValue[o.selectItem];
        ty = qu.columns[size_t(o.selectItem)].type;
        if (!byName && itemExprs && size_t(o.selectItem) < qu.block->items.size()) ex = qu.block->items[size_t(o.selectItem)].expr.get();
      } else if (o.expr && qu.block && !byName && !qu.block->distinct) {
        key = value(*o.expr);
        ty = o.expr->type;
        ex = o.expr.get();
      } else if (hiddenKeys && o.expr && !hasRownum(*o.expr) && h < hidden.size()) {
        key = QStringLiteral("\"kx$q\".\"kx$h%1\"").arg(++h);
        ty = o.expr->type;
        ex = o.expr.get();
        hiddenKey = true;
      } else {
        notMine(QStringLiteral("this ORDER BY"));
      }
      // a table's ROWID by the store's row number: the rows in the order they were stored
      if (ty.kind == Type::Rowid && (!ex || !tableRowid(*ex))) notMine(QStringLiteral("ORDER BY of this type"));
      if (ty.kind == Type::Rowid && !hiddenKey) key = keyValue(*ex);
      keys << SelGen::sortKey(key, ty, o, true);
    }
    // rows of an ordered inline view come in its order where the query does not sort them
    if (keys.isEmpty() && qu.block && !byName) {
      const QString vo = viewOrder(*qu.block);
      if (!vo.isEmpty()) keys << vo;
    }
    const QString orderBy = keys.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "));
    // the columns the client sees, where the body's own are not them
    const bool listed = renamed || !hidden.isEmpty();
    auto shown = [&](const QString& from) { return SelGen::shownColumns(from, renamed, qu.columns, names); };
    if (!limited) {
      if (byName && (!keys.isEmpty() || listed))
        return with + QStringLiteral("SELECT ") + (listed ? shown(QStringLiteral("\"kx$q\"")) : QStringLiteral("*")) + QStringLiteral(" FROM (") + body +
               QStringLiteral(") AS \"kx$q\"") + orderBy;
      return with + body + orderBy;
    }
    // OFFSET and FETCH: rows numbered in the query's order; WITH TIES takes
    // the rows ranked with the last one, PERCENT a share of all the rows
    // rounded up (SELECT, row_limiting_clause)
    const bool ties = qu.withTies && !keys.isEmpty();
    QString extra = QStringLiteral("ROW_NUMBER() OVER (%1) AS \"kx$rn\"").arg(orderBy.trimmed());
    if (ties) extra += QStringLiteral(", RANK() OVER (%1) AS \"kx$rk\"").arg(orderBy.trimmed());
    if (qu.fetchPercent) extra += QStringLiteral(", COUNT(*) OVER () AS \"kx$total\"");
    QString inner;
    if (byName) {
      inner = QStringLiteral("SELECT \"kx$q\".*, ") + extra + QStringLiteral(" FROM (") + body + QStringLiteral(") AS \"kx$q\"");
    } else {
      inner = body;
      inner.replace(QStringLiteral("\x01"), QStringLiteral(", ") + extra);
      names.clear();
      for (size_t k = 0; k < qu.columns.size(); ++k) names << q(positional_ ? QStringLiteral("kx$c%1").arg(k + 1) : qu.columns[k].name);
    }
    const QString off = qu.offset ? QStringLiteral("kx_rowlimit(%1)").arg(value(*qu.offset)) : QStringLiteral("0");
    QStringList where;
    where << QStringLiteral("\"kx$rn\" > ") + off;
    if (qu.hasFetch) {
      const QString n = !qu.fetch ? QStringLiteral("1")
                        : qu.fetchPercent ? QStringLiteral("kx_rowshare(%1, \"kx$total\")").arg(value(*qu.fetch))
                                          : QStringLiteral("kx_rowlimit(%1)").arg(value(*qu.fetch));
      where << QStringLiteral("%1 <= %2 + %3").arg(ties ? QStringLiteral("\"kx$rk\"") : QStringLiteral("\"kx$rn\""), off, n);
    }
    return with + QStringLiteral("SELECT ") + (renamed ? shown(QStringLiteral("\"kx$f\"")) : names.join(QStringLiteral(", "))) + QStringLiteral(" FROM (") + inner + QStringLiteral(") AS \"kx$f\" WHERE ") +
           where.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY \"kx$rn\"");
  }

  // The values of a query block's result columns, in order.
  QStringList blockValues(const Block& b) {
    QStringList v;
    const QString savedRownum = rownumSql_;
    struct RestoreRownum { QString& r; QString v; ~RestoreRownum() { r = v; } } restoreRownum{rownumSql_, savedRownum};
    rownumSql_ = rownumFor(b);
    levels_.of(b, fixed_);
    QSet<QString> coalescedShown;
    for (const SelectItem& it : b.items) {
      if (it.star) {
        for (const TableRef* t : leavesOf(b)) {
          if (!it.starQualifier.isEmpty()) {
            const QString a = t->alias.isEmpty() ? t->name : t->alias;
            if (it.starQualifier.size() != 1 || it.starQualifier[0] != a) continue;
          }
          for (const ColumnInfo& c : t->columns) {
            const auto u = using_.constFind(qMakePair(t, c.name));
            if (it.starQualifier.isEmpty() && u != using_.constEnd()) {
              if (coalescedShown.contains(c.name)) continue;
              coalescedShown.insert(c.name);
              v << u.value();
              continue;
            }
            v << aliasOf(*t) + u'.' + q(c.name);
          }
        }
        continue;
      }
      v << value(*it.expr);
    }
    return v;
  }

  // The rows of a SET list's subquery, its columns by position.
  QString setRows(const Query& sub) {
    if (!sub.block) notMine(QStringLiteral("this SET clause"));
    return subText(sub, [&]() -> QString { positional_ = true; const QString r = query(sub); positional_ = false; return r; });
  }
  // A value written into a column: kept as the column's type keeps it, or Oracle's error.
  QString stored(const TableRef& t, const QString& column, const Expr& e) { return storedSql(t, column, value(e)); }
  QString storedSql(const TableRef& t, const QString& column, const QString& v) {
    for (const ColumnInfo& c : t.columns) {
      if (c.name != column) continue;
      if (c.storeSpec.isEmpty()) return v;
      return QStringLiteral("kx_store(%1, %2, %3)").arg(lit(c.storeSpec), lit(QStringLiteral("\"%1\".\"%2\".\"%3\"").arg(t.owner, t.table, c.name)), v);
    }
    notMine(QStringLiteral("a column of unknown type"));
  }

 private:
  QHash<const TableRef*, QString> aliases_;
  QHash<const Expr*, QString> fixed_;   // expressions standing for a value already written (a subquery's column)
  bool positional_ = false;   // the query's columns go by position ("kx$c1", ...): an INSERT's values
  QSet<QString> drawn_;     // sequences the statement has named already
  QString rownumSql_;       // what ROWNUM is in the block being written
  QSet<const TableRef*> orderedViews_;   // inline views written with their order as "kx$ord"
  QHash<QPair<const TableRef*, QString>, QString> using_;   // a table's USING or NATURAL column: the join's value
  GroupLevelsCache levels_;   // blocks grouped in two levels
  GroupLevels::Writer groupWriter_{[this](const Expr& x) { return value(x); }, [this](const Expr& x) { return cond(x); }, &fixed_};
  QSet<QString> withNext_;  // sequences whose NEXTVAL the statement names
  const Query* hierTop_ = nullptr;           // the statement's hierarchical query (its ORDER BY may order siblings)
  QHash<const Block*, QString> hierRows_;    // hierarchical blocks written: the alias of the walk's rows

  void nextvals(const Expr& e) {
    if (e.kind == EK::SeqValue && e.text == QLatin1String("NEXTVAL")) withNext_.insert(e.parts.join(u'.'));
    for (const auto& a : e.args) if (a) nextvals(*a);
  }

  // ---- deep nesting
  // The store's parser takes about ten levels of subqueries in one text.
  // From this depth on, a subquery or inline view that names nothing outside
  // itself is a WITH query of the text, and a correlated subquery a
  // statement of its own that each row runs (kx_eval) with the outer values
  // as its parameters: each text the store parses stays shallow.
  // The store also counts the levels of WITH queries a text reads through,
  // up to a limit of its own: past this many levels any subquery runs apart.
  static constexpr int kDeepest = 4;
  static constexpr int kLongest = 48;
  int depth_ = 0;              // subqueries and inline views around the one being written, in this text
  int chain_ = 0;              // ... counting those written as WITH queries too
  int bindBase_ = 0;           // parameters before the statement's binds in this text
  int hoistCount_ = 0;
  int hoisting_ = 0;           // WITH queries being written (their subqueries are no statement's first)
  bool dml_ = false;
  const Expr* delegating_ = nullptr;
  QStringList hoisted_;        // this text's WITH queries, in the order they are needed

 public:
  QString withHoisted(const QString& text) {
    if (hoisted_.isEmpty()) return text;
    const QString list = hoisted_.join(QStringLiteral(", "));
    hoisted_.clear();
    if (text.startsWith(QLatin1String("WITH "))) return QStringLiteral("WITH ") + list + QStringLiteral(", ") + text.mid(5);
    return QStringLiteral("WITH ") + list + u' ' + text;
  }

 private:
  struct Walker {
    std::function<void(const TableRef&)> table;
    std::function<void(const Expr&)> expr;
    std::function<void(const QString&)> cte;
    void query(const Query& qu) const {
      for (const Cte& c : qu.with) {
        if (cte) cte(c.name);
        query(*c.query);
      }
      if (qu.left) query(*qu.left);
      if (qu.right) query(*qu.right);
      for (const OrderItem& o : qu.orderBy) if (o.expr) node(*o.expr);
      if (qu.offset) node(*qu.offset);
      if (qu.fetch) node(*qu.fetch);
      if (!qu.block) return;
      const Block& b = *qu.block;
      for (const SelectItem& it : b.items) if (it.expr) node(*it.expr);
      for (const auto& f : b.from) ref(*f);
      for (const Expr* x : {b.where.get(), b.startWith.get(), b.connectBy.get(), b.having.get()}) if (x) node(*x);
      for (const auto& g : b.groupBy) node(*g);
    }
    void ref(const TableRef& r) const {
      if (table) table(r);
      if (r.left) ref(*r.left);
      if (r.right) ref(*r.right);
      if (r.on) node(*r.on);
      if (r.sub) query(*r.sub);
    }
    void node(const Expr& e) const {
      if (expr) expr(e);
      for (const auto& a : e.args) if (a) node(*a);
      if (e.sub) query(*e.sub);
      if (e.over) {
        for (const auto& p : e.over->partition) node(*p);
        for (const OrderItem& o : e.over->order) if (o.expr) node(*o.expr);
      }
      if (e.withinGroup) for (const OrderItem& o : *e.withinGroup) if (o.expr) node(*o.expr);
    }
  };

  // The columns of enclosing queries a subquery names; `blocked` when it
  // cannot be written apart from them (a WITH query of an enclosing
  // query, an aggregate of outer columns, a sequence).
  struct Outside {
    std::vector<const Expr*> refs;
    bool blocked = false;
  };
  static Outside outsideOf(const Query& sub) {
    QSet<const TableRef*> inner;
    QSet<QString> ctes;
    Walker{[&](const TableRef& r) { inner.insert(&r); }, {}, [&](const QString& n) { ctes.insert(n); }}.query(sub);
    Outside o;
    auto outer = [&](const Expr& e) { return e.kind == EK::Name && e.ref && !inner.contains(e.ref); };
    Walker{[&](const TableRef& r) {
             if (r.cte && !ctes.contains(r.name)) o.blocked = true;
           },
           [&](const Expr& e) {
             if (outer(e)) o.refs.push_back(&e);
             if (e.kind == EK::SeqValue) o.blocked = true;
             if (e.aggregate) Walker{{}, [&](const Expr& x) { if (outer(x)) o.blocked = true; }, {}}.node(e);
           },
           {}}
        .query(sub);
    return o;
  }

  struct Depth {
    int& d;
    explicit Depth(int& x) : d(x) { ++d; }
    ~Depth() { --d; }
  };

  // A subquery's or inline view's text, written in place or, deep enough
  // and naming nothing outside itself, as a WITH query of the text (its
  // name in `cte` when the caller reads it as a table).
  QString subText(const Query& sub, const std::function<QString()>& gen, QString* cte = nullptr) {
    Depth d(depth_), c(chain_);
    const bool first = depth_ == 1;
    QString text;
    if (depth_ >= kDeepest) {
      const Outside o = outsideOf(sub);
      if (o.refs.empty() && !o.blocked) {
        const int saved = std::exchange(depth_, 0);
        ++hoisting_;
        QString body;
        try {
          body = gen();
        } catch (...) {
          depth_ = saved;
          --hoisting_;
          throw;
        }
        depth_ = saved;
        --hoisting_;
        const QString name = q(QStringLiteral("kx$w%1").arg(++hoistCount_));
        // a subquery's rows made once: merged into the query that reads them, its
        // conditions would again make one expression as deep as the nesting
        hoisted_ << name + (cte ? QStringLiteral(" AS (") : QStringLiteral(" AS MATERIALIZED (")) + body + u')';
        if (cte) {
          *cte = name;
          return {};
        }
        text = QStringLiteral("SELECT * FROM ") + name;
      }
    }
    if (text.isEmpty()) text = gen();
    // INSERT, UPDATE and DELETE name their table first: their subqueries carry the WITH queries
    if (dml_ && first && hoisting_ == 0) text = withHoisted(text);
    return text;
  }

  // A correlated subquery deep in the text (an IN, EXISTS, ANY/ALL
  // condition or a scalar subquery): a statement of its own, run for each
  // row with the outer values it names and the node's own operands.
  bool delegate(const Expr& node, QString& run) {
    const bool deep = depth_ + 1 >= kDeepest, longChain = chain_ + 1 >= kLongest;
    if ((!deep && !longChain) || &node == delegating_ || !node.sub) return false;
    const Outside o = outsideOf(*node.sub);
    if (o.blocked || (o.refs.empty() && !longChain)) return false;
    // its rows would be read while the statement changes them
    if (dml_) throw NotHandled{QStringLiteral("subqueries nested this deeply in INSERT, UPDATE or DELETE"), true};
    std::vector<const Expr*> params;
    for (const auto& a : node.args) {
      if (a->kind == EK::List)
        for (const auto& x : a->args) params.push_back(x.get());
      else
        params.push_back(a.get());
    }
    for (const Expr* r : o.refs)
      if (std::find(params.begin(), params.end(), r) == params.end()) params.push_back(r);
    QStringList args;
    for (const Expr* p : params) args << value(*p);
    const QHash<const Expr*, QString> savedFixed = fixed_;
    const QStringList savedBinds = std::exchange(out.bindOrder, {});
    const QStringList savedHoisted = std::exchange(hoisted_, {});
    const int savedBase = std::exchange(bindBase_, int(params.size()));
    const int savedDepth = std::exchange(depth_, 0);
    const int savedChain = std::exchange(chain_, 0);
    const Expr* savedNode = std::exchange(delegating_, &node);
    QStringList local;
    auto restore = [&] {
      fixed_ = savedFixed;
      local = std::exchange(out.bindOrder, savedBinds);
      hoisted_ = savedHoisted;
      bindBase_ = savedBase;
      depth_ = savedDepth;
      chain_ = savedChain;
      delegating_ = savedNode;
    };
    for (size_t k = 0; k < params.size(); ++k) fixed_.insert(params[k], QStringLiteral("?%1").arg(k + 1));
    QString text;
    try {
      text = node.kind == EK::Subquery ? value(node) : cond(node);
      text = withHoisted(QStringLiteral("SELECT ") + text);
    } catch (...) {
      restore();
      throw;
    }
    restore();
    for (const QString& b : local) args << bind(b);
    const QString key = QStringLiteral("kx$n%1").arg(QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex()));
    out.nested << qMakePair(key, text);
    run = QStringLiteral("kx_eval(%1, %2)").arg(lit(key), args.join(QStringLiteral(", ")));
    return true;
  }

  [[noreturn]] static void notMine(const QString& what) { throw NotHandled{what, false}; }

  static QString q(const QString& id) { return u'"' + QString(id).replace(u'"', QStringLiteral("\"\"")) + u'"'; }
  static QString lit(const QString& s) { return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''; }

  QString bind(const QString& name) {
    int k = int(out.bindOrder.indexOf(name));
    if (k < 0) { out.bindOrder << name; k = int(out.bindOrder.size()) - 1; }
    return QStringLiteral("?%1").arg(bindBase_ + k + 1);
  }
  QString aliasOf(const TableRef& t) {
    auto it = aliases_.find(&t);
    if (it != aliases_.end()) return it.value();
    const QString a = q(QStringLiteral("kx$t%1").arg(aliases_.size() + 1));
    aliases_.insert(&t, a);
    return a;
  }
  static QString tableName(const TableRef& t) {
    if (t.cte) return q(t.name);
    if (t.dictionary) {
      // the dictionary's own views go by their bare names
      for (const QChar ch : t.table)
        if (!(ch.isLetterOrNumber() || ch == u'_' || ch == u'$')) notMine(QStringLiteral("this dictionary view"));
      return t.table;
    }
    return q(t.owner) + u'.' + q(t.table);
  }

  // ---- queries (subqueries of the statement)
  QString withClause(const Query& qu) {
    if (qu.with.empty()) return {};
    QStringList parts;
    for (const Cte& c : qu.with) {
      QString head = q(c.name);
      if (!c.columns.isEmpty()) {
        QStringList cols;
        for (const QString& n : c.columns) cols << q(n);
        head += u'(' + cols.join(QStringLiteral(", ")) + u')';
      }
      // a WITH query's columns go by their names whatever the statement is
      const bool pos = positional_;
      positional_ = false;
      // a recursive one: its recursive block stands as written, the store's recursion reading its own name in that FROM clause
      const QString body = recursiveWith(c) ? QStringLiteral("SELECT * FROM (") + query(*c.query->left) + QStringLiteral(") UNION ALL ") + block(*c.query->right->block)
                                            : query(*c.query);
      parts << head + QStringLiteral(" AS (") + body + u')';
      positional_ = pos;
    }
    return QStringLiteral("WITH ") + parts.join(QStringLiteral(", ")) + u' ';
  }

  // A query without its ORDER BY and row limit, which only the outermost
  // query has (`top`: its WITH clause is the caller's to write).
  QString query(const Query& qu, bool top = false) {
    if (!top && (!qu.orderBy.empty() || qu.offset || qu.hasFetch)) notMine(QStringLiteral("ORDER BY or FETCH in a subquery"));
    const QString sql = top ? QString() : withClause(qu);
    if (qu.block) {
      const QString b = block(*qu.block);
      const QString vo = viewOrder(*qu.block);
      return sql + b + (vo.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + vo);
    }
    if (!qu.right) return sql + QStringLiteral("SELECT * FROM (") + query(*qu.left) + u')';
    const QString op = qu.setOp == QLatin1String("MINUS") ? QStringLiteral("EXCEPT") : qu.setOp;
    // each member a subquery of its own: SQLite reads a compound left to right as Oracle does;
    // a chain of UNION ALL stays one flat compound (the store reads nested ones row by row again)
    return sql + (SelGen::unionAllChain(qu) ? QString(query(*qu.left) + u' ') : QString(QStringLiteral("SELECT * FROM (") + query(*qu.left) + QStringLiteral(") "))) + op + (qu.all ? QStringLiteral(" ALL") : QString()) +
           QStringLiteral(" SELECT * FROM (") + query(*qu.right) + u')';
  }

  // A query block; `single`: its one value, or ORA-01427 on a second row;
  // `extra`: more columns after the select list's.
  QString block(const Block& b, bool single = false, const QString& extra = QString()) {
    std::vector<const Expr*> conds, rownumConds;
    if (b.where) conjuncts(*b.where, conds);
    bool mixed = false;
    for (auto it = conds.begin(); it != conds.end();) {
      if (!hasRownum(**it)) { ++it; continue; }
      mixed = mixed || !rownumOnly(**it);
      rownumConds.push_back(*it);
      it = conds.erase(it);
    }
    // the rows numbered and chosen before anything else the block does with
    // them: grouping, windows, the values it selects (a sequence draws a
    // number for each row kept, not for each row read)
    const bool numberFirst = (blockUsesRownum(b) && (b.grouped || hasAnalytic(b))) ||
                             (!rownumConds.empty() && (mixed || single || !extra.isEmpty() || drawsNumbers(b)));
    // only the block whose rows an INSERT takes names its columns by position
    const bool positional = positional_;
    positional_ = false;
    struct Restore { bool& r; bool v; ~Restore() { r = v; } } restore{positional_, positional};
    QStringList items;
    std::vector<const TableRef*> leaves;
    QStringList from;
    const QString savedRownum = rownumSql_;
    struct RestoreRownum { QString& r; QString v; ~RestoreRownum() { r = v; } } restoreRownum{rownumSql_, savedRownum};
    const OuterJoins joins = outerJoins(b);
    if (joins.any() && (numberFirst || !rownumConds.empty() || b.connectBy)) notMine(QStringLiteral("(+) with ROWNUM or CONNECT BY"));
    if (b.connectBy && !numberFirst) {
      from << hierFrom(b, leaves);
      rownumSql_ = rownumFor(b);
    } else if (joins.any()) {
      std::vector<const TableRef*> written;
      from << outerFrom(joins, written);
      leaves = leavesOf(b);
      rownumSql_ = rownumFor(b);
    } else if (numberFirst) {
      from << numberedRows(b, conds, rownumConds, leaves);
      conds.clear();
      rownumConds.clear();
    } else {
      for (const auto& f : b.from) from << fromItem(*f, leaves);
      // ROWNUM numbers the rows as the block makes them: an ordered inline view's in its order
      rownumSql_ = rownumFor(b);
    }
    GroupLevels* levels = levels_.of(b, fixed_);
    if (levels) from = QStringList{levels->rows(groupWriter_, from, joins.any() ? joins.where : conds, !rownumConds.empty())};
    QSet<QString> coalescedShown;
    QStringList names;
    for (const SelectItem& it : b.items) {
      if (it.star) {
        for (const TableRef* t : leaves) {
          if (!it.starQualifier.isEmpty()) {
            const QString a = t->alias.isEmpty() ? t->name : t->alias;
            if (it.starQualifier.size() != 1 || it.starQualifier[0] != a) continue;
          }
          for (const ColumnInfo& c : t->columns) {
            QString v = aliasOf(*t) + u'.' + q(c.name);
            // a USING or NATURAL column shows once, as the join gives it
            const auto u = using_.constFind(qMakePair(t, c.name));
            if (it.starQualifier.isEmpty() && u != using_.constEnd()) {
              if (coalescedShown.contains(c.name)) continue;
              coalescedShown.insert(c.name);
              v = u.value();
            }
            names << (positional ? q(QStringLiteral("kx$c%1").arg(items.size() + 1)) : q(c.name));
            items << v + QStringLiteral(" AS ") + names.last();
          }
        }
        continue;
      }
      const QString v = value(*it.expr);
      names << (positional ? q(QStringLiteral("kx$c%1").arg(items.size() + 1)) : q(it.name));
      items << (single ? QStringLiteral("kx_single(%1)").arg(v) : v) + QStringLiteral(" AS ") + names.last();
    }
    if (!extra.isEmpty()) items.last() += extra;
    if (!rownumConds.empty()) {
      // a condition on ROWNUM: the rows are numbered as they pass the other
      // conditions, and a row is kept while every number so far met it (a
      // number that fails is the next row's too: ROWNUM > 1 keeps nothing)
      const QStringList outer = SelGen::throughSubquery(items, names, QStringLiteral("\"kx$v\""));
      QString inner = QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) + QStringLiteral(", ") + rownumSql_ + QStringLiteral(" AS \"kx$rn\" FROM ") +
                      from.join(QStringLiteral(", "));
      QStringList w;
      for (const Expr* c : conds) w << cond(*c);
      if (!w.isEmpty()) inner += QStringLiteral(" WHERE ") + w.join(QStringLiteral(" AND "));
      rownumSql_ = QStringLiteral("\"kx$w\".\"kx$rn\"");
      QStringList p;
      for (const Expr* c : rownumConds) p << cond(*c);
      return QStringLiteral("SELECT ") + (b.distinct ? QStringLiteral("DISTINCT ") : QString()) + outer.join(QStringLiteral(", ")) +
             QStringLiteral(" FROM (SELECT \"kx$w\".*, MIN(CASE WHEN %1 THEN 1 ELSE 0 END) OVER (ORDER BY \"kx$w\".\"kx$rn\" ROWS UNBOUNDED PRECEDING) AS \"kx$ok\" "
                            "FROM (%2) AS \"kx$w\") AS \"kx$v\" WHERE \"kx$v\".\"kx$ok\" = 1")
                 .arg(p.join(QStringLiteral(" AND ")), inner);
    }
    QString sql = QStringLiteral("SELECT ") + (b.distinct ? QStringLiteral("DISTINCT ") : QString()) + items.join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM ") + from.join(QStringLiteral(", "));
    if (levels) return sql;
    if (joins.any()) {
      QStringList w;
      for (const Expr* c : joins.where) w << cond(*c);
      if (!w.isEmpty()) sql += QStringLiteral(" WHERE ") + w.join(QStringLiteral(" AND "));
    } else if (b.where && !numberFirst) {
      sql += QStringLiteral(" WHERE ") + cond(*b.where);
    }
    if (!b.groupBy.empty()) {
      QStringList g;
      for (const auto& e : b.groupBy) {
        // a constant is a value to group by, never a position of the select list
        const QString v = value(*e);
        g << (e->kind == EK::Number ? QStringLiteral("CAST(%1 AS NUMERIC)").arg(v) : v);
      }
      sql += QStringLiteral(" GROUP BY ") + g.join(QStringLiteral(", "));
    }
    if (b.having) {
      // without GROUP BY the rows are one group, even when nothing else aggregates them
      sql += QStringLiteral(" HAVING ") + (b.groupBy.empty() ? QStringLiteral("COUNT(*) >= 0 AND ") : QString()) + cond(*b.having);
    }
    return sql;
  }

  // The WHERE clause of an UPDATE or DELETE. Conditions on ROWNUM choose
  // among the rows the others pass, numbered in the order a full scan reads them.
  QString dmlWhere(const TableRef& t, const Expr& where) {
    std::vector<const Expr*> conds, rownumConds;
    conjuncts(where, conds);
    for (auto it = conds.begin(); it != conds.end();) {
      if (!hasRownum(**it)) { ++it; continue; }
      rownumConds.push_back(*it);
      it = conds.erase(it);
    }
    QStringList w;
    for (const Expr* c : conds) w << cond(*c);
    if (rownumConds.empty()) return w.join(QStringLiteral(" AND "));
    const QString a = aliasOf(t);
    // the same alias inside: the other conditions read the table's row there
    QString cand = QStringLiteral("SELECT %1.ROWID AS \"kx$r1\", ROW_NUMBER() OVER (ORDER BY %1.ROWID) AS \"kx$k\" FROM %2 AS %1").arg(a, tableName(t));
    if (!w.isEmpty()) cand += QStringLiteral(" WHERE ") + w.join(QStringLiteral(" AND "));
    const QString x = QStringLiteral("\"kx$x\"");
    const QString rejoin = QStringLiteral(" LEFT JOIN %1 AS %2 ON %2.ROWID = %3.\"kx$r1\"").arg(tableName(t), a, x);
    w << QStringLiteral("%1.ROWID IN (SELECT \"kx$r1\" FROM (%2))").arg(a, rownumGate(cand, rownumConds, x, rejoin));
    return w.join(QStringLiteral(" AND "));
  }

  // A hierarchical block's rows, walked (genhier.cpp).
  QString hierFrom(const Block& b, std::vector<const TableRef*>& leaves) {
    const HierHooks h{[this](const Expr& e) { return value(e); }, [this](const Expr& e) { return cond(e); }, [this](const Expr& e) { return dateText(e); },
                      [&](const TableRef& t) { return fromItem(t, leaves); }, [this](const TableRef& t) { return aliasOf(t); }, &fixed_};
    const bool top = hierTop_ && hierTop_->block.get() == &b;
    const HierRows r = hierarchicalRows(b, top ? &hierTop_->orderBy : nullptr, top && hierTop_->siblings, h, int(hierRows_.size()) + 1);
    hierRows_.insert(&b, r.alias);
    return r.from;
  }

  // The rows of a block as they pass its WHERE clause, each with the number
  // ROWNUM gives it (ROWNUM Pseudocolumn): a FROM item reading them under
  // the block's own aliases, ROWNUM (rownumSql_) their number. Tables of
  // schemas are read again by their ROWIDs; one view or inline view carries
  // its columns along.
  QString numberedRows(const Block& b, const std::vector<const Expr*>& conds, const std::vector<const Expr*>& rownumConds,
                       std::vector<const TableRef*>& leaves) {
    QStringList from;
    if (b.connectBy) from << hierFrom(b, leaves);   // the walk's rows, read under its alias
    else for (const auto& f : b.from) from << fromItem(*f, leaves);
    const QString order = rownumFor(b);
    QStringList w;
    for (const Expr* c : conds) w << cond(*c);
    const QString where = w.isEmpty() ? QString() : QStringLiteral(" WHERE ") + w.join(QStringLiteral(" AND "));
    bool tables = !leaves.empty() && !b.connectBy;
    for (const TableRef* t : leaves)
      if (t->kind != TableRef::Table || t->dictionary || t->view || t->cte) tables = false;
    const QString one = b.connectBy ? hierRows_.value(&b) : leaves.size() == 1 ? aliasOf(*leaves[0]) : QString();
    if (!tables && one.isEmpty()) throw NotHandled{QStringLiteral("ROWNUM numbering a join of views or inline views"), true};
    auto rejoin = [&](const QString& x) {
      QString j;
      for (size_t k = 0; k < leaves.size(); ++k)
        j += QStringLiteral(" LEFT JOIN %1 AS %2 ON %2.ROWID = %3.\"kx$r%4\"").arg(tableName(*leaves[k]), aliasOf(*leaves[k]), x).arg(k + 1);
      return j;
    };
    QString cand;
    if (tables) {
      QStringList r;
      for (size_t k = 0; k < leaves.size(); ++k) r << QStringLiteral("%1.ROWID AS \"kx$r%2\"").arg(aliasOf(*leaves[k])).arg(k + 1);
      cand = QStringLiteral("SELECT %1, %2 AS \"kx$k\" FROM %3%4").arg(r.join(QStringLiteral(", ")), order, from.join(QStringLiteral(", ")), where);
    } else {
      cand = QStringLiteral("SELECT %1.*, %2 AS \"kx$k\" FROM %3%4").arg(one, order, from.join(QStringLiteral(", ")), where);
    }
    const QString a = tables ? QStringLiteral("\"kx$a\"") : one;
    const QString x = tables ? QStringLiteral("\"kx$x\"") : one;
    const QString rows = rownumConds.empty() ? QStringLiteral("SELECT \"kx$w\".*, \"kx$w\".\"kx$k\" AS \"kx$rn\" FROM (%1) AS \"kx$w\"").arg(cand)
                                             : rownumGate(cand, rownumConds, x, tables ? rejoin(x) : QString());
    rownumSql_ = a + QStringLiteral(".\"kx$rn\"");
    return u'(' + rows + QStringLiteral(") AS ") + a + (tables ? rejoin(a) : QString());
  }

  // The candidate rows (`cand`, numbered in order as "kx$k") that conditions
  // naming ROWNUM keep, each with its ROWNUM as "kx$rn": a row takes the
  // number after the rows kept so far and is kept when the conditions hold
  // for it, so a number a row fails is the next row's (ROWNUM > 1 keeps
  // nothing). Conditions of ROWNUM and values alone keep the rows up to the
  // first that fails; others are tried row by row, the row's columns read
  // under `x` (and the joins `rejoin` makes from it).
  QString rownumGate(const QString& cand, const std::vector<const Expr*>& rownumConds, const QString& x, const QString& rejoin) {
    bool mixed = false;
    for (const Expr* c : rownumConds) mixed = mixed || !rownumOnly(*c);
    const QString saved = rownumSql_;
    QStringList p;
    if (!mixed) {
      rownumSql_ = QStringLiteral("\"kx$w\".\"kx$k\"");
      for (const Expr* c : rownumConds) p << cond(*c);
      rownumSql_ = saved;
      return QStringLiteral("SELECT \"kx$v\".*, \"kx$v\".\"kx$k\" AS \"kx$rn\" FROM (SELECT \"kx$w\".*, MIN(CASE WHEN %1 THEN 1 ELSE 0 END) OVER "
                            "(ORDER BY \"kx$w\".\"kx$k\" ROWS UNBOUNDED PRECEDING) AS \"kx$ok\" FROM (%2) AS \"kx$w\") AS \"kx$v\" WHERE \"kx$v\".\"kx$ok\" = 1")
          .arg(p.join(QStringLiteral(" AND ")), cand);
    }
    rownumSql_ = QStringLiteral("(\"kx$g\".\"kx$n\" + 1)");
    for (const Expr* c : rownumConds) p << cond(*c);
    rownumSql_ = saved;
    return QStringLiteral("WITH RECURSIVE \"kx$c\" AS MATERIALIZED (%1), \"kx$g\"(\"kx$k\", \"kx$n\", \"kx$p\") AS (SELECT 0, 0, 0 UNION ALL "
                          "SELECT %2.\"kx$k\", \"kx$g\".\"kx$n\" + (CASE WHEN %3 THEN 1 ELSE 0 END), \"kx$g\".\"kx$n\" FROM \"kx$g\" JOIN \"kx$c\" AS %2 "
                          "ON %2.\"kx$k\" = \"kx$g\".\"kx$k\" + 1%4) SELECT %2.*, \"kx$g\".\"kx$n\" AS \"kx$rn\" FROM \"kx$g\" JOIN \"kx$c\" AS %2 "
                          "ON %2.\"kx$k\" = \"kx$g\".\"kx$k\" WHERE \"kx$g\".\"kx$n\" > \"kx$g\".\"kx$p\"")
        .arg(cand, x, p.join(QStringLiteral(" AND ")), rejoin);
  }

  QString fromItem(const TableRef& t, std::vector<const TableRef*>& leaves) {
    switch (t.kind) {
      case TableRef::Table:
        leaves.push_back(&t);
        return tableName(t) + QStringLiteral(" AS ") + aliasOf(t);
      case TableRef::Subquery: {
        leaves.push_back(&t);
        QString cte;
        const QString body = subText(*t.sub, [&]() -> QString { return t.sub->orderBy.empty() ? query(*t.sub) : orderedView(t); }, &cte);
        if (!cte.isEmpty()) return cte + QStringLiteral(" AS ") + aliasOf(t);
        return u'(' + body + QStringLiteral(") AS ") + aliasOf(t);
      }
      case TableRef::Join: {
        const QString l = fromItem(*t.left, leaves);
        const QString r = fromItem(*t.right, leaves);
        static const char* kinds[] = {" JOIN ", " LEFT JOIN ", " RIGHT JOIN ", " FULL JOIN ", " CROSS JOIN "};
        QString sql = l + QLatin1String(kinds[t.join]) + r;
        if (t.on) sql += QStringLiteral(" ON ") + cond(*t.on);
        if (t.natural || !t.usingCols.isEmpty()) sql += QStringLiteral(" ON ") + usingJoin(t);
        return sql;
      }
    }
    return {};
  }

  // A FROM clause with the outer joins (+) marks make: each marked table
  // joined to the tables before it by its marked conditions.
  QString outerFrom(const OuterJoins& j, std::vector<const TableRef*>& leaves) {
    QStringList inner;
    for (const TableRef* t : j.inner) inner << fromItem(*t, leaves);
    QString sql = inner.join(QStringLiteral(", "));
    for (const TableRef* t : j.outer) {
      QStringList on;
      for (const Expr* c : j.on.value(t)) on << cond(*c);
      sql += QStringLiteral(" LEFT JOIN ") + fromItem(*t, leaves) + QStringLiteral(" ON ") + on.join(QStringLiteral(" AND "));
    }
    return sql;
  }

  // A scalar subquery: one row at most, or ORA-01427.
  QString scalar(const Query& qu) {
    return u'(' + subText(qu, [&]() -> QString { return scalarBody(qu); }) + u')';
  }
  QString scalarBody(const Query& qu) {
    if (!qu.block || !qu.with.empty() || !qu.orderBy.empty() || qu.offset || qu.hasFetch) notMine(QStringLiteral("this scalar subquery"));
    const Block& b = *qu.block;
    if (b.items.size() != 1 || b.items[0].star) notMine(QStringLiteral("this scalar subquery"));
    if (b.grouped && b.groupBy.empty()) return block(b);   // an aggregate without GROUP BY: exactly one row
    // groups or distinct rows: one of them at most
    // ... and a value that names no column of the block's own tables: the
    // store would count its rows in the enclosing query's aggregate otherwise
    if (b.grouped || b.distinct || rownumFilter(b) || !namesOwnColumn(*b.items[0].expr, b))
      return QStringLiteral("SELECT kx_single(\"kx$s\".%1) FROM (%2) AS \"kx$s\"").arg(q(b.items[0].name), block(b));
    // kx_single returns the one value and fails on a second row
    return block(b, true);
  }

  // x op ANY (subquery) / x op ALL (subquery): true when the comparison
  // holds for some (every) row, false when it fails for every (some) row,
  // NULL otherwise; no row makes ANY false and ALL true.
  QString quantified(const Expr& e) {
    const Expr& l = *e.args[0];
    if (l.kind == EK::List || e.sub->columns.size() != 1) notMine(QStringLiteral("ANY and ALL of several columns"));
    const ColumnInfo& c = e.sub->columns[0];
    Expr probe;
    probe.kind = EK::Name;
    probe.type = c.type;
    probe.column = c.name;
    fixed_.insert(&probe, QStringLiteral("\"kx$a\".") + q(c.name));
    const QString cmp = compare(l, e.text, probe);
    fixed_.remove(&probe);
    const QString each = QStringLiteral("(CASE WHEN %1 THEN 1 WHEN NOT %1 THEN 0 END)").arg(cmp);
    const QString verdict = e.quant == QLatin1String("ALL")
        ? QStringLiteral("CASE WHEN COUNT(*) = 0 THEN 1 WHEN MIN(\"kx$c\") = 0 THEN 0 WHEN COUNT(\"kx$c\") < COUNT(*) THEN NULL ELSE 1 END")
        : QStringLiteral("CASE WHEN COUNT(*) = 0 THEN 0 WHEN MAX(\"kx$c\") = 1 THEN 1 WHEN COUNT(\"kx$c\") < COUNT(*) THEN NULL ELSE 0 END");
    const QString sub = subText(*e.sub, [&]() -> QString { return query(*e.sub); });
    return QStringLiteral("((SELECT %1 FROM (SELECT %2 AS \"kx$c\" FROM (%3) AS \"kx$a\")) = 1)").arg(verdict, each, sub);
  }

  // ---- expressions
  QString value(const Expr& e) {
    // an INTERVAL read from a column, subquery or call is tagged as one for the store (arithmetic results are already)
    const bool tag = e.type.kind == Type::Interval && e.kind != EK::Arith && e.kind != EK::Neg && e.kind != EK::Bind && e.kind != EK::Null;
    return tag ? QStringLiteral("kx_ival(%1)").arg(untypedValue(e)) : untypedValue(e);
  }

  QString untypedValue(const Expr& e) {
    if (!fixed_.isEmpty()) {
      const auto f = fixed_.constFind(&e);
      if (f != fixed_.constEnd()) return f.value();
    }
    switch (e.kind) {
      case EK::Number:
        return nativeInteger(e.text) ? e.text : QStringLiteral("kx_num(%1)").arg(lit(e.text));
      case EK::String:
        return lit(e.text);
      case EK::Null:
        return QStringLiteral("NULL");
      case EK::Bind:
        // a statement of its own gets the values, not the client's binds: an interval is marked here
        if (e.type.kind == Type::Interval && delegating_) return QStringLiteral("kx_ival(%1)").arg(bind(e.text));
        return bind(e.text);
      case EK::Star:
        return QStringLiteral("*");
      case EK::Name: {
        if (!e.pseudo.isEmpty()) {
          // the row's address as Oracle's extended ROWID text
          if (tableRowid(e)) return QStringLiteral("kx_rowid(%1, %2, %3.ROWID)").arg(lit(e.ref->owner), lit(e.ref->table), aliasOf(*e.ref));
          if (e.pseudo == QLatin1String("SYSDATE")) return QStringLiteral("kx_sysdate()");
          if (e.pseudo == QLatin1String("USER")) return QStringLiteral("kx_user()");
          if (e.pseudo == QLatin1String("UID")) return QStringLiteral("kx_uid()");
          if (e.pseudo == QLatin1String("SYSTIMESTAMP")) return QStringLiteral("kx_systimestamp()");
          if (e.pseudo == QLatin1String("CURRENT_TIMESTAMP")) return QStringLiteral("kx_current_timestamp()");
          if (e.pseudo == QLatin1String("CURRENT_DATE")) return QStringLiteral("kx_current_date()");
          if (e.pseudo == QLatin1String("LOCALTIMESTAMP")) return QStringLiteral("kx_localtimestamp()");
          if (e.pseudo == QLatin1String("SESSIONTIMEZONE")) return QStringLiteral("kx_sessiontimezone()");
          if (e.pseudo == QLatin1String("DBTIMEZONE")) return QStringLiteral("kx_dbtimezone()");
          if (e.pseudo == QLatin1String("ROWNUM") && !rownumSql_.isEmpty()) return rownumSql_;
          notMine(e.pseudo);
        }
        if (!e.ref || e.column.isEmpty()) notMine(QStringLiteral("a column of unknown table"));
        if (e.parts.size() == 1) {
          // a USING or NATURAL column named alone is the join's
          const auto u = using_.constFind(qMakePair(e.ref, e.column));
          if (u != using_.constEnd()) return u.value();
        }
        return aliasOf(*e.ref) + u'.' + q(e.column);
      }
      case EK::Neg:
        if (e.args[0]->type.isDatetime()) notMine(QStringLiteral("date arithmetic"));
        if (e.args[0]->type.kind == Type::Interval) return QStringLiteral("kx_neg(%1)").arg(value(*e.args[0]));
        return QStringLiteral("kx_neg(%1)").arg(number(*e.args[0]));
      case EK::Arith: {
        const char* f = e.text == QLatin1String("+") ? "kx_add" : e.text == QLatin1String("-") ? "kx_sub" : e.text == QLatin1String("*") ? "kx_mul" : "kx_div";
        const Type& ta = e.args[0]->type;
        const Type& tb = e.args[1]->type;
        // the difference of two datetimes one of which is a TIMESTAMP is an interval
        if (e.type.kind == Type::Interval && ta.isDatetime() && tb.isDatetime()) {
          const QString a = value(*e.args[0]);
          return QStringLiteral("kx_tsdiff(%1, %2)").arg(a, value(*e.args[1]));
        }
        // interval arithmetic the resolver has checked: the functions take the interval's text
        if ((ta.kind == Type::Interval || tb.kind == Type::Interval) && ta.known() && tb.known()) {
          const QString a = ta.isChar() ? number(*e.args[0]) : value(*e.args[0]);
          const QString b = tb.isChar() ? number(*e.args[1]) : value(*e.args[1]);
          return QStringLiteral("%1(%2, %3)").arg(QLatin1String(f), a, b);
        }
        // operands in the order they are written: the order NEXTVAL and CURRVAL are met
        const QString a = number(*e.args[0]);
        const QString b = number(*e.args[1]);
        for (const auto& x : e.args)
          if (x->type.isDatetime() || x->type.kind == Type::Interval) return DateGen::arith(e, a, b);
        return QStringLiteral("%1(%2, %3)").arg(QLatin1String(f), a, b);
      }
      case EK::Concat:
        {
          const QString a = dateText(*e.args[0]);
          const QString b = dateText(*e.args[1]);
          return QStringLiteral("kx_concat(%1, %2)").arg(a, b);
        }
      case EK::Call:
        return call(e);
      case EK::Trim: {
        const char* f = e.text == QLatin1String("LEADING") ? "LTRIM" : e.text == QLatin1String("TRAILING") ? "RTRIM" : "TRIM";
        QString set = QStringLiteral("' '");
        if (e.args.size() > 1) {
          const Expr& c = *e.args[1];
          if (c.kind == EK::String && c.text.size() != 1) throw SqlError{30001, QStringLiteral("trim set should have only one character"), c.pos};
          set = value(c);
        }
        return QStringLiteral("NULLIF(%1(%2, %3), '')").arg(QLatin1String(f), value(*e.args[0]), set);
      }
      case EK::Case: {
        QString sql = QStringLiteral("CASE");
        const bool simple = e.text == QLatin1String("SIMPLE");
        const size_t end = e.args.size() - (e.hasElse ? 1 : 0);
        for (size_t k = simple ? 1 : 0; k + 1 < end; k += 2) {
          sql += QStringLiteral(" WHEN ") + (simple ? compare(*e.args[0], QStringLiteral("="), *e.args[k]) : cond(*e.args[k]));
          sql += QStringLiteral(" THEN ") + value(*e.args[k + 1]);
        }
        if (e.hasElse) sql += QStringLiteral(" ELSE ") + value(*e.args.back());
        return sql + QStringLiteral(" END");
      }
      case EK::Subquery: {
        QString run;
        if (delegate(e, run)) return run;
        return scalar(*e.sub);
      }
      case EK::SeqValue: {
        // NEXTVAL draws once per row: a second NEXTVAL of the sequence in the row is its CURRVAL
        const QString key = e.parts.join(u'.');
        const bool next = withNext_.contains(key) && !drawn_.contains(key);
        drawn_.insert(key);
        return QStringLiteral("%1(%2, %3)").arg(next ? QStringLiteral("kx_nextval") : QStringLiteral("kx_currval"), lit(e.parts[0]), lit(e.parts[1]));
      }
      case EK::DateLit:
        return QStringLiteral("TO_DATE(%1, 'YYYY-MM-DD')").arg(lit(e.text));
      case EK::TimestampLit: {
        // TIMESTAMP 'YYYY-MM-DD [HH24:MI:SS[.FF]]'; one naming a zone is the text the store keeps for it
        static const QRegularExpression form(QStringLiteral("^\\s*\\d{4}-\\d{1,2}-\\d{1,2}(?: \\d{1,2}:\\d{1,2}:\\d{1,2}(\\.\\d{1,9})?)?\\s*$"));
        const auto m = form.match(e.text);
        if (!m.hasMatch()) {
          const QString zoned = DateGen::zonedLiteral(e);
          if (zoned.isEmpty()) notMine(QStringLiteral("this TIMESTAMP literal"));
          return zoned;
        }
        const QString model = m.hasCaptured(1) ? QStringLiteral("YYYY-MM-DD HH24:MI:SS.FF")
                              : e.text.contains(u':') ? QStringLiteral("YYYY-MM-DD HH24:MI:SS") : QStringLiteral("YYYY-MM-DD");
        return QStringLiteral("TO_TIMESTAMP(%1, %2)").arg(lit(e.text.trimmed()), lit(model));
      }
      case EK::IntervalLit:
        return lit(e.text);
      case EK::Extract:
        return QStringLiteral("kx_extract(%1, %2)").arg(lit(e.text), value(*e.args[0]));
      case EK::Cast:
        // NULL, and '' that is NULL, is NULL of whatever type
        if (e.args[0]->kind == EK::Null || e.args[0]->type.kind == Type::Null || (e.args[0]->kind == EK::String && e.args[0]->text.isEmpty()))
          return QStringLiteral("NULL");
        if (e.castType.kind == Type::Number && e.castType.precision < 0 && e.args[0]->type.isChar())
          return QStringLiteral("TO_NUMBER(%1)").arg(value(*e.args[0]));
        // NUMBER(p,s): rounded to the scale, ORA-01438 past the precision (as a column stores it)
        if (e.castType.kind == Type::Number && e.castType.precision > 0 && (e.args[0]->type.isChar() || e.args[0]->type.isNumeric()))
          return QStringLiteral("kx_store('N|%1|%2', '', %3)").arg(e.castType.precision).arg(std::max(e.castType.scale, 0)).arg(number(*e.args[0]));
        // text to CHAR(n) or VARCHAR2(n): CHAR pads with blanks; longer text is ORA-25137
        if ((e.castType.kind == Type::Char || e.castType.kind == Type::Varchar2) && e.castType.length > 0 && e.args[0]->type.isChar() &&
            e.args[0]->type.kind != Type::Clob && e.args[0]->type.kind != Type::Long)
          return QStringLiteral("kx_casttext(%1, %2, %3)").arg(value(*e.args[0])).arg(e.castType.length).arg(castTextFlags(e.castType));
        // a number or date: its text as TO_CHAR writes it, then the same
        if ((e.castType.kind == Type::Char || e.castType.kind == Type::Varchar2) && e.castType.length > 0 &&
            (e.args[0]->type.isNumeric() || e.args[0]->type.kind == Type::Date))
          return QStringLiteral("kx_casttext(TO_CHAR(%1), %2, %3)").arg(value(*e.args[0])).arg(e.castType.length).arg(castTextFlags(e.castType));
        if (const QString d = DateGen::cast(e, value(*e.args[0])); !d.isEmpty()) return d;
        notMine(QStringLiteral("CAST"));
      default:
        break;
    }
    if (e.type.kind == Type::Bool) return QStringLiteral("(CASE WHEN %1 THEN 1 WHEN NOT (%1) THEN 0 END)").arg(cond(e));
    notMine(QStringLiteral("this expression"));
  }

  // kx_casttext's flags for a target type: 1 blank-padded, 2 length in characters.
  static int castTextFlags(const Type& t) { return (t.kind == Type::Char ? 1 : 0) | (t.inChars ? 2 : 0); }

  // An operand of ||: a datetime as the text of its implicit conversion.
  QString dateText(const Expr& e) { return e.type.isDatetime() ? DateGen::asText(e, value(e)) : value(e); }

  // An operand of arithmetic: text becomes a number as Oracle converts it.
  QString number(const Expr& e) {
    const QString v = value(e);
    return e.type.isChar() ? QStringLiteral("TO_NUMBER(%1)").arg(v) : v;
  }

  // DECODE of a VARCHAR2 column against literals, with results of one kind
  // (so none is converted): a CASE, which works out only the result it picks
  // where a call works out every argument on every row. Two NULLs match, and
  // the comparison is the nonpadded one DECODE makes.
  QString decodeAsCase(const Expr& e) {
    const size_t n = e.args.size();
    const Expr& x = *e.args[0];
    if (n < 3 || x.kind != EK::Name || !x.pseudo.isEmpty() || x.column.isEmpty() || x.type.kind != Type::Varchar2) return {};
    const auto family = [](const Type& t) { return t.isNumeric() ? 1 : t.isChar() ? 2 : t.kind == Type::Date ? 3 : 0; };
    // a NULL first result makes the value VARCHAR2
    const int kind = e.args[2]->type.kind == Type::Null ? 2 : family(e.args[2]->type);
    if (kind == 0) return {};
    for (size_t k = 1; k < n; ++k) {
      const Expr& a = *e.args[k];
      const bool search = k % 2 == 1 && k + 1 < n;
      if (search ? a.kind != EK::String && a.kind != EK::Null : a.type.kind != Type::Null && family(a.type) != kind) return {};
    }
    const QString X = value(x);
    QString out = QStringLiteral("CASE");
    for (size_t k = 1; k + 1 < n; k += 2) {
      const Expr& search = *e.args[k];
      // '' is NULL
      const QString when = X + (search.kind == EK::Null || search.text.isEmpty() ? QStringLiteral(" IS NULL") : QStringLiteral(" = ") + value(search));
      out += QStringLiteral(" WHEN ") + when + QStringLiteral(" THEN ") + value(*e.args[k + 1]);
    }
    if (n % 2 == 0) out += QStringLiteral(" ELSE ") + value(*e.args[n - 1]);
    return out + QStringLiteral(" END");
  }

  QString call(const Expr& e) {
    if (e.over && e.parts.isEmpty() && !e.withinGroup) return analytic(e);
    if (e.withinGroup && !e.over && e.parts.isEmpty() && e.text == QLatin1String("LISTAGG")) return FuncGen::listagg(e, [this](const Expr& x) { return value(x); });
    if (!e.parts.isEmpty() || e.over || e.withinGroup) notMine(QStringLiteral("this call"));
    const QString& f = e.text;
    if (f == QLatin1String("CHARTOROWID") || f == QLatin1String("ROWIDTOCHAR")) {
      const Expr& a = *e.args[0];
      if (a.type.kind == Type::Rowid) return value(a);
      return QStringLiteral("kx_chartorowid(%1)").arg(value(a));
    }
    if (e.stored) return FuncGen::stored(e, [this](const Expr& x) { return value(x); });
    if (!storeFunctions().contains(f)) notMine(QStringLiteral("the function ") + f);
    // arguments of different families convert by each function's own rule: not yet here
    int fam = -1;
    bool mixed = false;
    const bool checkMix = f == QLatin1String("NVL") || f == QLatin1String("NVL2") || f == QLatin1String("COALESCE") || f == QLatin1String("NULLIF");
    if (checkMix) {
      for (size_t k = f == QLatin1String("NVL2") ? 1 : 0; k < e.args.size(); ++k) {
        const Type& t = e.args[k]->type;
        if (!t.known()) continue;
        const int x = t.isNumeric() ? 1 : t.isChar() ? 2 : t.isDatetime() ? 3 : 4;
        if (fam >= 0 && x != fam) mixed = true;
        fam = x;
      }
      // NVL: a numeric first argument makes the second a number (ORA-01722 for text that is none)
      if (mixed && !(f == QLatin1String("NVL") && e.args[0]->type.isNumeric() && e.args[1]->type.isChar()))
        notMine(QStringLiteral("conversion between arguments of ") + f);
    }
    // without a model a TIMESTAMP is written by the session's TIMESTAMP format, as || writes it
    if (f == QLatin1String("TO_CHAR") && e.args.size() == 1 && e.args[0]->type.isDatetime()) return DateGen::asText(*e.args[0], value(*e.args[0]));
    if (f == QLatin1String("DECODE")) {
      const QString picked = decodeAsCase(e);
      if (!picked.isEmpty()) return e.type.isChar() && !neverEmpty(e) ? QStringLiteral("NULLIF(%1, '')").arg(picked) : picked;
    }
    QStringList args;
    for (const auto& a : e.args) args << value(*a);
    // The conversions each function's page gives: NVL and DECODE take the
    // first result's type when it is numeric; GREATEST and LEAST compare in
    // the first argument's type.
    auto convert = [&](size_t k, const Type& to) {
      const Type& t = e.args[k]->type;
      if (to.isNumeric() && t.isChar()) args[int(k)] = QStringLiteral("TO_NUMBER(%1)").arg(args[int(k)]);
      else if (to.isChar() && t.isNumeric()) args[int(k)] = QStringLiteral("TO_CHAR(%1)").arg(args[int(k)]);
    };
    if (f == QLatin1String("NVL") && e.args.size() == 2 && e.args[0]->type.isNumeric()) convert(1, e.args[0]->type);
    // DECODE(expr, search, result, ..., default) returns the value it picks
    // in the first result's type: only that value is converted
    bool decodeToNumber = false;
    if (f == QLatin1String("DECODE") && e.args.size() >= 3 && e.args[2]->type.isNumeric()) {
      for (size_t k = 4; k < e.args.size(); k += 2) decodeToNumber = decodeToNumber || e.args[k]->type.isChar();
      if (e.args.size() % 2 == 0) decodeToNumber = decodeToNumber || e.args.back()->type.isChar();
    }
    if ((f == QLatin1String("GREATEST") || f == QLatin1String("LEAST")) && !e.args.empty() &&
        (e.args[0]->type.isNumeric() || e.args[0]->type.isChar()))
      for (size_t k = 1; k < e.args.size(); ++k) convert(k, e.args[0]->type);
    QString name = f;
    if (f == QLatin1String("MIN") || f == QLatin1String("MAX")) name = f == QLatin1String("MIN") ? QStringLiteral("kx_min") : QStringLiteral("kx_max");
    const QString sql = name + u'(' + (e.distinct ? QStringLiteral("DISTINCT ") : QString()) + args.join(QStringLiteral(", ")) + u')';
    if (decodeToNumber) return QStringLiteral("TO_NUMBER(%1)").arg(sql);
    // '' is NULL in every text result
    if (e.type.isChar() && !neverEmpty(e)) return QStringLiteral("NULLIF(%1, '')").arg(sql);
    return sql;
  }

  // ROWNUM of a block: its rows numbered as they come, an ordered inline view's in that order.
  QString rownumFor(const Block& b) {
    if (const auto h = hierRows_.constFind(&b); h != hierRows_.constEnd()) return QStringLiteral("ROW_NUMBER() OVER (ORDER BY %1.\"kx$ord\")").arg(h.value());
    if (b.from.size() == 1 && orderedViews_.contains(b.from[0].get()))
      return QStringLiteral("ROW_NUMBER() OVER (ORDER BY %1.\"kx$ord\")").arg(aliasOf(*b.from[0]));
    // tables of a schema: in the order a full scan reads them (the store's
    // own plan may read an index in another order)
    QStringList keys;
    for (const TableRef* t : leavesOf(b)) {
      if (t->kind != TableRef::Table || t->dictionary || t->view || t->cte) return QStringLiteral("ROW_NUMBER() OVER ()");
      keys << aliasOf(*t) + QStringLiteral(".ROWID");
    }
    if (keys.isEmpty()) return QStringLiteral("ROW_NUMBER() OVER ()");
    return QStringLiteral("ROW_NUMBER() OVER (ORDER BY %1)").arg(keys.join(QStringLiteral(", ")));
  }
  // The order of a block's rows where it reads one ordered inline view and
  // neither groups, joins nor numbers them: the view's; empty otherwise.
  QString viewOrder(const Block& b) {
    if (b.from.size() != 1 || !orderedViews_.contains(b.from[0].get()) || b.grouped || b.distinct || hasAnalytic(b) || blockUsesRownum(b)) return {};
    return aliasOf(*b.from[0]) + QStringLiteral(".\"kx$ord\"");
  }
  // A sort key's value: a table's ROWID as the store's row number.
  QString keyValue(const Expr& e) { return tableRowid(e) ? aliasOf(*e.ref) + QStringLiteral(".ROWID") : value(e); }
  // An inline view with ORDER BY, read by a block that numbers its rows:
  // its rows with their place in its order as "kx$ord".
  QString orderedView(const TableRef& t) {
    const Query& qu = *t.sub;
    if (qu.offset || qu.hasFetch || !qu.with.empty()) notMine(QStringLiteral("ORDER BY or FETCH in a subquery"));
    auto keyOf = [](const QString& v, const Type& ty, const OrderItem& o) { return SelGen::sortKey(v, ty, o, v.endsWith(QLatin1String(".ROWID"))); };
    if (qu.block && !qu.block->distinct) {
      // a query block numbers its rows itself, by keys it need not select
      const QStringList colValue = blockValues(*qu.block);
      QStringList keys;
      for (const OrderItem& o : qu.orderBy) {
        const bool sel = o.selectItem >= 0 && o.selectItem < colValue.size();
        const Expr* item = sel && size_t(o.selectItem) < qu.block->items.size() ? qu.block->items[size_t(o.selectItem)].expr.get() : nullptr;
        if (sel && item && colValue.size() == qsizetype(qu.block->items.size()) && tableRowid(*item)) keys << keyOf(keyValue(*item), item->type, o);
        else if (sel) keys << keyOf(colValue[o.selectItem], qu.columns[size_t(o.selectItem)].type, o);
        else if (o.expr) keys << keyOf(keyValue(*o.expr), o.expr->type, o);
        else notMine(QStringLiteral("this ORDER BY in a subquery"));
      }
      const bool pos = positional_;
      positional_ = false;
      const QString body = block(*qu.block, false, QStringLiteral(", ROW_NUMBER() OVER (ORDER BY %1) AS \"kx$ord\"").arg(keys.join(QStringLiteral(", "))));
      positional_ = pos;
      orderedViews_.insert(&t);
      return body;
    }
    QStringList keys;
    for (const OrderItem& o : qu.orderBy) {
      if (o.selectItem < 0 || size_t(o.selectItem) >= qu.columns.size()) notMine(QStringLiteral("this ORDER BY in a subquery"));
      keys << keyOf(QStringLiteral("\"kx$o\".") + q(qu.columns[size_t(o.selectItem)].name), qu.columns[size_t(o.selectItem)].type, o);
    }
    if (SelGen::repeats(qu.columns)) notMine(QStringLiteral("two result columns of one name"));
    const bool pos = positional_;
    positional_ = false;
    const QString body = query(qu, true);   // its order is the window's below
    positional_ = pos;
    orderedViews_.insert(&t);
    return QStringLiteral("SELECT \"kx$o\".*, ROW_NUMBER() OVER (ORDER BY %1) AS \"kx$ord\" FROM (%2) AS \"kx$o\"").arg(keys.join(QStringLiteral(", ")), body);
  }

  // ---- NATURAL and USING joins
  // The value of a join's USING column: the left table's for an inner or
  // left join, the right's for a right join, whichever is not null for a full one.
  QString joinedValue(const TableRef& t, const QString& c) {
    const QString l = sideValue(*t.left, c), r = sideValue(*t.right, c);
    if (t.join == TableRef::Right) return r;
    if (t.join == TableRef::Full) return QStringLiteral("COALESCE(%1, %2)").arg(l, r);
    return l;
  }
  QString sideValue(const TableRef& t, const QString& c) {
    if (t.kind == TableRef::Join) {
      if (t.usingCols.contains(c)) return joinedValue(t, c);
      return hasColumn(*t.left, c) ? sideValue(*t.left, c) : sideValue(*t.right, c);
    }
    if (!hasColumn(t, c)) notMine(QStringLiteral("a USING column of unknown table"));
    return aliasOf(t) + u'.' + q(c);
  }
  // The join's condition: each shared column equal on both sides, by the data types' rules.
  QString usingJoin(const TableRef& t) {
    QStringList each;
    for (const QString& c : t.usingCols) {
      Expr l, r;
      l.kind = r.kind = EK::Name;
      l.column = r.column = c;
      l.type = columnType(*t.left, c);
      r.type = columnType(*t.right, c);
      fixed_.insert(&l, sideValue(*t.left, c));
      fixed_.insert(&r, sideValue(*t.right, c));
      const QString cmp = compare(l, QStringLiteral("="), r);
      fixed_.remove(&l);
      fixed_.remove(&r);
      each << cmp;
    }
    // from here on the column named alone is the join's
    for (const QString& c : t.usingCols) {
      const QString v = joinedValue(t, c);
      std::vector<const TableRef*> leaves;
      leavesWith(t, c, leaves);
      for (const TableRef* x : leaves) using_.insert(qMakePair(x, c), v);
    }
    return each.isEmpty() ? QStringLiteral("1") : u'(' + each.join(QStringLiteral(" AND ")) + u')';
  }

  // ---- analytic functions (genwindow.cpp)
  QString analytic(const Expr& e) {
    return WindowGen::analytic(e, [this](const Expr& x) { return value(x); }, [this](const Expr& x) { return number(x); });
  }

  // ---- conditions
  QString compare(const Expr& l, const QString& op, const Expr& r) {
    const Type& a = l.type;
    const Type& b = r.type;
    // a table's ROWID against text or a bind: the text read back to the
    // store's row number (ORA-01410 when it is no ROWID), so the row is found by its address
    if (tableRowid(l) != tableRowid(r)) {
      const Expr& row = tableRowid(l) ? l : r;
      const Expr& other = tableRowid(l) ? r : l;
      if (other.type.kind != Type::Rowid) {
        const QString num = QStringLiteral("kx_rowidnum(%1, %2, %3)").arg(lit(row.ref->owner), lit(row.ref->table), value(other));
        const QString at = aliasOf(*row.ref) + QStringLiteral(".ROWID");
        return tableRowid(l) ? QStringLiteral("(%1 %2 %3)").arg(at, op, num) : QStringLiteral("(%1 %2 %3)").arg(num, op, at);
      }
    }
    const QString L = value(l), R = value(r);
    if (a.kind == Type::Null || b.kind == Type::Null) return QStringLiteral("(NULL %1 NULL)").arg(op);
    // intervals by their length, not their text
    if (a.kind == Type::Interval && b.kind == Type::Interval) return QStringLiteral("(kx_icmp(%1, %2) %3 0)").arg(L, R, op);
    if (a.isDatetime() || b.isDatetime()) {
      if (a.isDatetime() && b.isDatetime()) {
        const QString zoned = DateGen::zonedCompare(l, L, op, r, R);
        return zoned.isEmpty() ? QStringLiteral("(%1 %2 %3)").arg(L, op, R) : zoned;
      }
      // a bind the client gave as a date is typed DATE; any other is converted as text is
      if (!(a.isChar() || b.isChar() || l.kind == EK::Bind || r.kind == EK::Bind)) return QStringLiteral("(%1 %2 %3)").arg(L, op, R);
      // text meets a date: converted by NLS_DATE_FORMAT (a bind sent as a number is ORA-00932)
      const auto sent = [](const Expr& x, const QString& v) { return x.kind == EK::Bind ? QStringLiteral("kx_datebind(%1)").arg(v) : v; };
      if (a.isDatetime()) return QStringLiteral("(%1 %2 %3)").arg(L, op, DateGen::textAsDatetime(l, L, sent(r, R)));
      return QStringLiteral("(%1 %2 %3)").arg(DateGen::textAsDatetime(r, R, sent(l, L)), op, R);
    }
    if (a.isNumeric() || b.isNumeric()) {
      // = and <> against a plain integer: the store's own comparison holds (and keeps its index)
      const bool plainL = l.kind == EK::Number && nativeInteger(l.text), plainR = r.kind == EK::Number && nativeInteger(r.text);
      if ((op == QLatin1String("=") || op == QLatin1String("<>")) && ((plainR && a.isNumeric()) || (plainL && b.isNumeric())))
        return QStringLiteral("(%1 %2 %3)").arg(L, op, R);
      // columns whose precision the store always keeps as a native number, and
      // plain integers: its comparison holds too (and a join keeps its index)
      if (nativeNumber(l) && nativeNumber(r)) return QStringLiteral("(%1 %2 %3)").arg(L, op, R);
      // text meets a number: converted to a number (ORA-01722 when it is none)
      return QStringLiteral("(kx_cmp(%1, %2) %3 0)").arg(L, R, op);
    }
    // USER's value compares blank-padded too (the USER function)
    const auto user = [](const Expr& x) { return x.kind == EK::Name && x.pseudo == QLatin1String("USER"); };
    if ((padded(a) || user(l)) && (padded(b) || user(r))) return QStringLiteral("(RTRIM(%1, ' ') %2 RTRIM(%3, ' '))").arg(L, op, R);
    return QStringLiteral("(%1 %2 %3)").arg(L, op, R);
  }

  QString cond(const Expr& e) {
    if (e.sub && (e.kind == EK::InSub || e.kind == EK::Exists || e.kind == EK::Compare)) {
      QString run;
      if (delegate(e, run)) return run;
    }
    switch (e.kind) {
      case EK::Compare: {
        if (e.sub) return quantified(e);
        const Expr& l = *e.args[0];
        QStringList parts;
        for (size_t k = 1; k < e.args.size(); ++k) {
          const Expr& r = *e.args[k];
          if (l.kind == EK::List) {
            if (e.text != QLatin1String("=") && e.text != QLatin1String("<>")) notMine(QStringLiteral("this comparison of lists"));
            QStringList each;
            for (size_t m = 0; m < l.args.size(); ++m) each << compare(*l.args[m], QStringLiteral("="), *r.args[m]);
            const QString all = u'(' + each.join(QStringLiteral(" AND ")) + u')';
            parts << (e.text == QLatin1String("=") ? all : QStringLiteral("(NOT %1)").arg(all));
            continue;
          }
          parts << compare(l, e.text, r);
        }
        if (parts.size() == 1) return parts[0];
        return u'(' + parts.join(e.quant == QLatin1String("ALL") ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + u')';
      }
      case EK::InList: {
        const Expr& l = *e.args[0];
        // a list of plain values of the column's own family: the store's IN
        bool plain = l.kind != EK::List && l.kind == EK::Name;
        for (size_t k = 1; k < e.args.size() && plain; ++k) {
          const Expr& r = *e.args[k];
          if (l.type.isNumeric()) plain = r.kind == EK::Number && nativeInteger(r.text);
          else if (l.type.kind == Type::Varchar2) plain = r.kind == EK::String;
          else plain = false;
        }
        QString sql;
        if (plain) {
          QStringList vals;
          for (size_t k = 1; k < e.args.size(); ++k) vals << value(*e.args[k]);
          sql = QStringLiteral("(%1 IN (%2))").arg(value(l), vals.join(QStringLiteral(", ")));
        } else {
          QStringList parts;
          for (size_t k = 1; k < e.args.size(); ++k) {
            const Expr& r = *e.args[k];
            if (l.kind == EK::List) {
              QStringList each;
              for (size_t m = 0; m < l.args.size(); ++m) each << compare(*l.args[m], QStringLiteral("="), *r.args[m]);
              parts << u'(' + each.join(QStringLiteral(" AND ")) + u')';
            } else {
              parts << compare(l, QStringLiteral("="), r);
            }
          }
          sql = u'(' + parts.join(QStringLiteral(" OR ")) + u')';
        }
        return e.negated ? QStringLiteral("(NOT %1)").arg(sql) : sql;
      }
      case EK::InSub: {
        const Expr& l = *e.args[0];
        const size_t n = l.kind == EK::List ? l.args.size() : 1;
        for (size_t m = 0; m < n; ++m) {
          const Type& a = n == 1 ? l.type : l.args[m]->type;
          const Type& b = e.sub->columns[m].type;
          // ROWIDs as their texts: one row's text is always the same
          const int fa = a.isNumeric() ? 1 : a.isChar() ? 2 : a.isDatetime() ? 3 : a.kind == Type::Rowid ? 4 : 0;
          const int fb = b.isNumeric() ? 1 : b.isChar() ? 2 : b.isDatetime() ? 3 : b.kind == Type::Rowid ? 4 : 0;
          // DATEs are kept in one form, so equal dates are equal values to the store
          if (fa == 0 || fb == 0 || fa != fb || (fa == 3 && !(a.kind == Type::Date && b.kind == Type::Date))) notMine(QStringLiteral("this IN subquery"));
          // CHAR against CHAR (or a text literal) compares blank-padded; against VARCHAR2 non-padded, as the store does
          if (padded(a) && padded(b)) {
            if (n != 1) notMine(QStringLiteral("this IN subquery"));
            const QString col = QStringLiteral("RTRIM(\"kx$p\".%1, ' ')").arg(q(e.sub->columns[0].name));
            return QStringLiteral("(RTRIM(%1, ' ') %2IN (SELECT %3 FROM (%4) AS \"kx$p\"))")
                .arg(value(l), e.negated ? QStringLiteral("NOT ") : QString(), col, query(*e.sub));
          }
        }
        QString left;
        if (l.kind == EK::List) {
          QStringList v;
          for (const auto& a : l.args) v << value(*a);
          left = u'(' + v.join(QStringLiteral(", ")) + u')';
        } else {
          left = value(l);
        }
        const QString sub = subText(*e.sub, [&]() -> QString { return query(*e.sub); });
        return QStringLiteral("(%1 %2IN (%3))").arg(left, e.negated ? QStringLiteral("NOT ") : QString(), sub);
      }
      case EK::Exists: {
        const QString sub = subText(*e.sub, [&]() -> QString { return query(*e.sub); });
        return QStringLiteral("(%1EXISTS (%2))").arg(e.negated ? QStringLiteral("NOT ") : QString(), sub);
      }
      case EK::Between: {
        const QString lo = compare(*e.args[0], QStringLiteral(">="), *e.args[1]);
        const QString hi = compare(*e.args[0], QStringLiteral("<="), *e.args[2]);
        const QString sql = QStringLiteral("(%1 AND %2)").arg(lo, hi);
        return e.negated ? QStringLiteral("(NOT %1)").arg(sql) : sql;
      }
      case EK::Like: {
        for (const auto& a : e.args) if (!a->type.isChar() && a->kind != EK::Bind && a->kind != EK::Null) notMine(QStringLiteral("LIKE on a value that is no text"));
        const QString a = value(*e.args[0]);
        const QString pattern = value(*e.args[1]);
        QString sql = QStringLiteral("%1 %2LIKE %3").arg(a, e.negated ? QStringLiteral("NOT ") : QString(), pattern);
        if (e.args.size() > 2) sql += QStringLiteral(" ESCAPE ") + value(*e.args[2]);
        return u'(' + sql + u')';
      }
      case EK::IsNull:
        return QStringLiteral("(%1 IS %2NULL)").arg(value(*e.args[0]), e.negated ? QStringLiteral("NOT ") : QString());
      case EK::Not:
        return QStringLiteral("(NOT %1)").arg(cond(*e.args[0]));
      case EK::And: case EK::Or: {
        const QString a = cond(*e.args[0]);
        const QString b = cond(*e.args[1]);
        return QStringLiteral("(%1 %2 %3)").arg(a, e.kind == EK::And ? QStringLiteral("AND") : QStringLiteral("OR"), b);
      }
      case EK::Call:
        if (e.parts.isEmpty() && e.text == QLatin1String("LNNVL")) return QStringLiteral("(CASE WHEN %1 THEN 0 ELSE 1 END)").arg(cond(*e.args[0]));
        if (e.parts.isEmpty() && e.text == QLatin1String("REGEXP_LIKE")) return call(e);
        break;
      default:
        break;
    }
    notMine(QStringLiteral("this condition"));
  }
};

}  // namespace gendetail

Generated generateStatement(const Statement& s) {
  if (s.kind == Statement::Combined) return generateCompound(s);
  gendetail::Gen g;
  g.out.sql = g.withHoisted(g.statement(s));
  return std::move(g.out);
}

}  // namespace kx::db::sim::sql
