// MERGE and multitable INSERT (SQL Language Reference, MERGE and INSERT):
// read as written, then built as the plain statements that run them, each
// from its own reading of the clauses it shares with the others.
#include "platform/db/sim/sql/compound.h"
#include "platform/db/sim/sql/clausereader.h"
#include "platform/db/sim/sql/parser.h"

namespace kx::db::sim::sql {

namespace mergeparse {

[[noreturn]] void err(int code, const QString& text, int pos) { throw SqlError{code, text, pos}; }
[[noreturn]] void refuse(const QString& what) { throw NotHandled{what, true}; }

ExprPtr node(EK kind, int pos) {
  auto e = std::make_unique<Expr>();
  e->kind = kind;
  e->pos = pos;
  return e;
}
ExprPtr both(ExprPtr a, ExprPtr b) {
  if (!a) return b;
  if (!b) return a;
  auto e = node(EK::And, a->pos);
  e->args.push_back(std::move(a));
  e->args.push_back(std::move(b));
  return e;
}
ExprPtr one(int pos) {
  auto e = node(EK::Number, pos);
  e->text = QStringLiteral("1");
  return e;
}
// SELECT items FROM from WHERE where
QueryPtr query(std::vector<ExprPtr> items, std::vector<TableRefPtr> from, ExprPtr where, int pos) {
  auto q = std::make_unique<Query>();
  q->pos = pos;
  q->block = std::make_unique<Block>();
  q->block->pos = pos;
  int k = 0;
  for (auto& e : items) {
    SelectItem it;
    it.pos = e ? e->pos : pos;
    if (e) it.text = QStringLiteral("KX$%1").arg(++k);
    else it.star = true;
    it.expr = std::move(e);
    q->block->items.push_back(std::move(it));
  }
  q->block->from = std::move(from);
  q->block->where = std::move(where);
  return q;
}
ExprPtr exists(QueryPtr q, bool negated, int pos) {
  auto e = node(EK::Exists, pos);
  e->sub = std::move(q);
  if (!negated) return e;
  auto n = node(EK::Not, pos);
  n->args.push_back(std::move(e));
  return n;
}
ExprPtr scalar(QueryPtr q, int pos) {
  auto e = node(EK::Subquery, pos);
  e->sub = std::move(q);
  return e;
}
// The condition does not hold: false or unknown (CASE WHEN c THEN 1 ELSE 0 END = 0).
ExprPtr notHeld(ExprPtr c) {
  const int pos = c->pos;
  auto k = node(EK::Case, pos);
  k->text = QStringLiteral("SEARCHED");
  k->args.push_back(std::move(c));
  k->args.push_back(one(pos));
  auto zero = node(EK::Number, pos);
  zero->text = QStringLiteral("0");
  k->args.push_back(std::move(zero));
  k->hasElse = true;
  auto e = node(EK::Compare, pos);
  e->text = QStringLiteral("=");
  e->args.push_back(std::move(k));
  auto z = node(EK::Number, pos);
  z->text = QStringLiteral("0");
  e->args.push_back(std::move(z));
  return e;
}

// Reads a piece again from where it starts and comes back.
template <typename F>
auto again(ClauseReader& p, size_t at, F read) {
  const size_t keep = p.at();
  p.moveTo(at);
  auto r = read();
  p.moveTo(keep);
  return r;
}

bool wordsName(ClauseReader& p, size_t from, size_t to, const QStringList& names) {
  const size_t keep = p.at();
  bool found = false;
  for (size_t k = from; k < to && !found; ++k) {
    p.moveTo(k);
    found = names.contains(p.wordText());
  }
  p.moveTo(keep);
  return found;
}

// VALUES (expr, ...): where each value starts. DEFAULT is not taken here.
std::vector<size_t> valueList(ClauseReader& p, const QString& where) {
  std::vector<size_t> at;
  p.expectSign("(");
  do {
    if (p.isWord("DEFAULT")) refuse(QStringLiteral("DEFAULT in the VALUES of ") + where);
    at.push_back(p.at());
    p.expression();
  } while (p.isSign(",") && (p.skip(), true));
  p.expectSign(")");
  return at;
}

QStringList columnList(ClauseReader& p) {
  QStringList cols;
  p.skip();   // (
  do cols << p.columnName(); while (p.isSign(",") && (p.skip(), true));
  p.expectSign(")");
  return cols;
}

void noErrorLog(ClauseReader& p) {
  if (p.isWord("LOG") && p.isWord("ERRORS", 1)) refuse(QStringLiteral("LOG ERRORS"));
}

}  // namespace mergeparse

void parseMerge(ClauseReader& p, Statement& s) {
  using namespace mergeparse;
  auto c = std::make_shared<Compound>();
  c->kind = Compound::Merge;
  c->pos = p.pos();
  p.skip();   // MERGE
  p.expectWord("INTO", 925, "missing INTO keyword");
  const size_t targetAt = p.at();
  QString targetName;
  {
    TableRefPtr t = p.dmlTable();
    targetName = t->name;
  }
  p.expectWord("USING", 905, "missing keyword");
  const size_t sourceAt = p.at();
  p.fromItem();
  const size_t sourceEnd = p.at();
  p.expectWord("ON", 969, "missing ON keyword");
  p.expectSign("(");
  const size_t onAt = p.at();
  p.whereCondition();
  p.expectSign(")");

  std::vector<size_t> setAt, valuesAt;
  size_t updWhereAt = 0, delWhereAt = 0, insWhereAt = 0;
  QStringList insertColumns;
  while (p.isWord("WHEN")) {
    const int whenPos = p.pos();
    p.skip();
    if (p.isWord("NOT")) {
      p.skip();
      if (c->hasInsert) err(933, QStringLiteral("SQL command not properly ended"), whenPos);
      p.expectWord("MATCHED", 905, "missing keyword");
      p.expectWord("THEN", 905, "missing keyword");
      p.expectWord("INSERT", 905, "missing keyword");
      c->hasInsert = true;
      if (p.isSign("(")) insertColumns = columnList(p);
      p.expectWord("VALUES", 926, "missing VALUES keyword");
      valuesAt = valueList(p, QStringLiteral("MERGE"));
      if (p.isWord("WHERE")) {
        p.skip();
        insWhereAt = p.at();
        p.whereCondition();
      }
    } else {
      if (c->hasUpdate) err(933, QStringLiteral("SQL command not properly ended"), whenPos);
      p.expectWord("MATCHED", 905, "missing keyword");
      p.expectWord("THEN", 905, "missing keyword");
      p.expectWord("UPDATE", 905, "missing keyword");
      p.expectWord("SET", 971, "missing SET keyword");
      c->hasUpdate = true;
      do {
        if (p.isSign("(")) refuse(QStringLiteral("SET (...) = (subquery) in MERGE"));
        c->setPos.push_back(p.pos());
        c->setQualifiers << (p.isSign(".", 1) ? p.wordText() : QString());
        c->setColumns << p.columnName();
        if (!p.isSign("=")) err(927, QStringLiteral("missing equal sign"), p.pos());
        p.skip();
        if (p.isWord("DEFAULT")) refuse(QStringLiteral("SET column = DEFAULT in MERGE"));
        setAt.push_back(p.at());
        p.expression();
      } while (p.isSign(",") && (p.skip(), true));
      if (p.isWord("WHERE")) {
        p.skip();
        updWhereAt = p.at();
        p.whereCondition();
      }
      if (p.isWord("DELETE")) {
        p.skip();
        p.expectWord("WHERE", 905, "missing keyword");
        c->hasDelete = true;
        delWhereAt = p.at();
        p.whereCondition();
      }
    }
  }
  if (!c->hasUpdate && !c->hasInsert) err(905, QStringLiteral("missing keyword"), p.pos());
  noErrorLog(p);
  const size_t end = p.at();
  c->sourceNamesTarget = wordsName(p, sourceAt, sourceEnd, {targetName});

  auto target = [&] { return again(p, targetAt, [&] { return p.dmlTable(); }); };
  auto source = [&] { return again(p, sourceAt, [&] { return p.fromItem(); }); };
  auto cond = [&](size_t at) { return at ? again(p, at, [&] { return p.whereCondition(); }) : ExprPtr(); };
  auto value = [&](size_t at) { return again(p, at, [&] { return p.expression(); }); };
  const int pos = c->pos;
  auto tables = [&](TableRefPtr a, TableRefPtr b) {
    std::vector<TableRefPtr> v;
    v.push_back(std::move(a));
    if (b) v.push_back(std::move(b));
    return v;
  };

  // the target's rows each source row matches (by ROWID), as the update clause takes them
  {
    TableRefPtr t = target();
    auto rowid = node(EK::Name, pos);
    if (!t->alias.isEmpty()) {
      rowid->parts << t->alias;
      rowid->quoted.push_back(t->aliasQuoted);
    } else {
      if (!t->schema.isEmpty()) {
        rowid->parts << t->schema;
        rowid->quoted.push_back(t->schemaQuoted);
      }
      rowid->parts << t->name;
      rowid->quoted.push_back(t->nameQuoted);
    }
    rowid->parts << QStringLiteral("ROWID");
    rowid->quoted.push_back(false);
    std::vector<ExprPtr> items;
    items.push_back(std::move(rowid));
    ExprPtr on = cond(onAt);
    c->on = on.get();
    c->matched.kind = Statement::Select;
    c->matched.query = query(std::move(items), tables(std::move(t), source()), both(std::move(on), cond(updWhereAt)), pos);
  }
  if (c->hasUpdate) {
    c->update.kind = Statement::Update;
    c->update.target = target();
    for (qsizetype k = 0; k < c->setColumns.size(); ++k) {
      SetItem it;
      it.columns << c->setColumns[k];
      std::vector<ExprPtr> items;
      items.push_back(value(setAt[size_t(k)]));
      it.value = scalar(query(std::move(items), tables(source(), nullptr), both(cond(onAt), cond(updWhereAt)), pos), pos);
      c->update.set.push_back(std::move(it));
    }
  }
  if (c->hasDelete) {
    c->del.kind = Statement::Delete;
    c->del.target = target();
    std::vector<ExprPtr> items;
    items.push_back(one(pos));
    c->del.where = exists(query(std::move(items), tables(source(), nullptr), both(cond(onAt), cond(delWhereAt)), pos), false, pos);
  }
  if (c->hasInsert) {
    c->insert.kind = Statement::Insert;
    c->insert.target = target();
    c->insert.columns = insertColumns;
    std::vector<ExprPtr> values, names;
    for (size_t at : valuesAt) {
      values.push_back(value(at));
      names.push_back(value(at));
    }
    std::vector<ExprPtr> items;
    items.push_back(one(pos));
    ExprPtr unmatched = exists(query(std::move(items), tables(target(), nullptr), cond(onAt), pos), true, pos);
    c->insert.query = query(std::move(values), tables(source(), nullptr), both(std::move(unmatched), cond(insWhereAt)), pos);
    c->insertValueCount = valuesAt.size();
    c->insertNames.kind = Statement::Select;
    c->insertNames.query = query(std::move(names), tables(target(), source()), cond(insWhereAt), pos);
  }
  p.moveTo(end);
  s.kind = Statement::Combined;
  s.compound = std::move(c);
}

void parseMultiInsert(ClauseReader& p, Statement& s) {
  using namespace mergeparse;
  auto c = std::make_shared<Compound>();
  c->pos = p.pos();
  p.skip();   // INSERT
  const bool first = p.isWord("FIRST");
  c->kind = first ? Compound::InsertFirst : Compound::InsertAll;
  p.skip();
  struct Into {
    size_t tableAt = 0;
    QStringList columns;
    bool hasValues = false;
    std::vector<size_t> valuesAt;
    int when = -1;   // the WHEN clause it belongs to; -1 unconditional, -2 ELSE
  };
  std::vector<Into> intos;
  std::vector<size_t> whenAt;
  // INTO [schema.]table [alias] [(cols)] [VALUES (...)]: WHEN after it starts the next clause, never an alias
  auto table = [&]() {
    TableRefPtr t = p.dmlTable();
    if (!t->aliasQuoted && t->alias == QLatin1String("WHEN")) {
      p.moveTo(p.at() - 1);
      t->alias.clear();
    }
    return t;
  };
  auto intoList = [&](int when) {
    if (!p.isWord("INTO")) err(925, QStringLiteral("missing INTO keyword"), p.pos());
    while (p.isWord("INTO")) {
      p.skip();
      Into in;
      in.when = when;
      in.tableAt = p.at();
      c->intoTables << table()->name;
      if (p.isSign("(")) in.columns = columnList(p);
      if (p.isWord("VALUES")) {
        p.skip();
        in.hasValues = true;
        in.valuesAt = valueList(p, QStringLiteral("a multitable INSERT"));
      }
      noErrorLog(p);
      intos.push_back(std::move(in));
    }
  };
  const size_t firstInto = p.at();
  if (p.isWord("WHEN")) {
    while (p.isWord("WHEN")) {
      p.skip();
      whenAt.push_back(p.at());
      p.whereCondition();
      p.expectWord("THEN", 905, "missing keyword");
      intoList(int(whenAt.size()) - 1);
    }
    if (p.isWord("ELSE")) {
      p.skip();
      intoList(-2);
    }
  } else {
    if (first) err(905, QStringLiteral("missing keyword"), p.pos());
    intoList(-1);
  }
  const size_t subAt = p.at();
  if (!(p.isWord("SELECT") || p.isWord("WITH") || p.isSign("("))) err(928, QStringLiteral("missing SELECT keyword"), p.pos());
  p.subquery();
  const size_t end = p.at();
  c->subqueryNamesTarget = wordsName(p, subAt, end, c->intoTables);
  // restrictions on multitable inserts: no sequence in the subquery
  const QStringList seq = {QStringLiteral("NEXTVAL"), QStringLiteral("CURRVAL")};
  for (size_t k = subAt; k < end; ++k) {
    p.moveTo(k);
    if (seq.contains(p.wordText())) {
      const int at = p.pos();
      p.moveTo(end);
      err(2287, QStringLiteral("sequence number not allowed here"), at);
    }
  }
  // ... and one new value per row however many INTO clauses name it: not run here
  if (wordsName(p, firstInto, subAt, seq)) refuse(QStringLiteral("a sequence in a multitable INSERT"));
  p.moveTo(end);

  auto cond = [&](size_t at) { return again(p, at, [&] { return p.whereCondition(); }); };
  for (const Into& in : intos) {
    Statement st;
    st.kind = Statement::Insert;
    st.target = again(p, in.tableAt, table);
    st.columns = in.columns;
    std::vector<ExprPtr> items;
    if (in.hasValues)
      for (size_t at : in.valuesAt) items.push_back(again(p, at, [&] { return p.expression(); }));
    else
      items.push_back(nullptr);   // every column of the subquery
    auto from = std::make_unique<TableRef>();
    from->kind = TableRef::Subquery;
    from->pos = c->pos;
    from->sub = again(p, subAt, [&] { return p.subquery(); });
    std::vector<TableRefPtr> tables;
    tables.push_back(std::move(from));
    // the rows this clause takes: its WHEN holds (ELSE: none holds); with
    // FIRST, no earlier WHEN holds either
    ExprPtr where;
    if (in.when >= 0) where = cond(whenAt[size_t(in.when)]);
    const size_t earlier = in.when == -2 ? whenAt.size() : first && in.when >= 0 ? size_t(in.when) : 0;
    for (size_t k = 0; k < earlier; ++k) where = both(std::move(where), notHeld(cond(whenAt[k])));
    st.query = query(std::move(items), std::move(tables), std::move(where), c->pos);
    c->inserts.push_back(std::move(st));
  }
  p.moveTo(end);
  s.kind = Statement::Combined;
  s.compound = std::move(c);
}

}  // namespace kx::db::sim::sql
