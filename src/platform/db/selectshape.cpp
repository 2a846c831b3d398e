#include "platform/db/selectshape.h"
#include "platform/db/sqllex.h"

namespace kx::db {

using lex::Tok;
using lex::Token;

namespace {

struct Sig {
  Tok kind;
  QString text;   // upper-cased for identifiers, unquoted for quoted ones
  bool quoted = false;
};

bool is(const Sig& s, const char* w) { return s.kind == Tok::Ident && s.text == QLatin1String(w); }
bool isOp(const Sig& s, const char* o) { return s.kind == Tok::Op && s.text == QLatin1String(o); }

}  // namespace

SelectShape analyzeSelect(const QString& sql) {
  SelectShape out;
  std::vector<Sig> t;
  for (const Token& k : lex::tokenize(sql)) {
    if (k.kind == Tok::Space || k.kind == Tok::Comment) continue;
    Sig s{k.kind, k.text(sql)};
    if (k.kind == Tok::Ident) s.text = s.text.toUpper();
    if (k.kind == Tok::QIdent) { s.text = s.text.mid(1, s.text.size() - 2); s.kind = Tok::Ident; s.quoted = true; }
    t.push_back(s);
  }
  if (t.empty() || !is(t[0], "SELECT")) return out;
  // top-level keyword positions
  int from = -1, end = int(t.size());
  int depth = 0;
  bool distinct = false, aggregate = false;
  for (int i = 1; i < int(t.size()); ++i) {
    if (isOp(t[i], "(")) { ++depth; continue; }
    if (isOp(t[i], ")")) { --depth; continue; }
    if (depth != 0) continue;
    if (t[i].quoted) continue;
    if (i == 1 && (is(t[i], "DISTINCT") || is(t[i], "UNIQUE"))) distinct = true;
    if (is(t[i], "FROM") && from < 0) from = i;
    if (is(t[i], "UNION") || is(t[i], "MINUS") || is(t[i], "INTERSECT") || is(t[i], "EXCEPT")) {
      out.reason = SelectShape::SetOperation;
      return out;
    }
    if (from >= 0 && (is(t[i], "GROUP") || is(t[i], "HAVING") || is(t[i], "CONNECT"))) aggregate = true;
    if (from >= 0 && end == int(t.size()) &&
        (is(t[i], "WHERE") || is(t[i], "GROUP") || is(t[i], "ORDER") || is(t[i], "HAVING") ||
         is(t[i], "CONNECT") || is(t[i], "START") || is(t[i], "FOR")))
      end = i;
  }
  if (from < 0) { out.reason = SelectShape::NoTable; return out; }
  // FROM clause: exactly [owner.]table [alias]
  std::vector<Sig> f(t.begin() + from + 1, t.begin() + end);
  for (const Sig& s : f) {
    if (isOp(s, ",") || (!s.quoted && (is(s, "JOIN") || is(s, "NATURAL")))) { out.reason = SelectShape::Join; return out; }
    if (isOp(s, "(")) { out.reason = SelectShape::NoTable; return out; }
  }
  size_t p = 0;
  if (p < f.size() && f[p].kind == Tok::Ident) {
    out.table = f[p].text;
    ++p;
    if (p + 1 < f.size() && isOp(f[p], ".") && f[p + 1].kind == Tok::Ident) {
      out.owner = out.table;
      out.table = f[p + 1].text;
      p += 2;
    }
    if (p < f.size() && isOp(f[p], "@")) { out.reason = SelectShape::NoTable; return out; }
    if (p < f.size() && is(f[p], "AS")) ++p;
    if (p < f.size() && f[p].kind == Tok::Ident) { out.alias = f[p].text; ++p; }
  }
  if (out.table.isEmpty() || p != f.size() || out.table == QLatin1String("DUAL")) { out.reason = SelectShape::NoTable; return out; }
  if (distinct || aggregate) { out.reason = SelectShape::Aggregate; return out; }
  // select list items, split at top-level commas
  std::vector<std::vector<Sig>> items(1);
  depth = 0;
  for (int i = distinct ? 2 : 1; i < from; ++i) {
    if (isOp(t[i], "(")) ++depth;
    if (isOp(t[i], ")")) --depth;
    if (depth == 0 && isOp(t[i], ",")) { items.emplace_back(); continue; }
    items.back().push_back(t[i]);
  }
  auto qualifierOk = [&](const QString& q) {
    return q == out.alias || q == out.table || (out.alias.isEmpty() && q == out.table);
  };
  for (auto& it : items) {
    SelectShape::Item x;
    // drop a trailing alias: "<expr> [AS] name"
    std::vector<Sig> e = it;
    QString colAlias;
    if (e.size() >= 2 && e.back().kind == Tok::Ident && !(e.size() >= 2 && isOp(e[e.size() - 2], "."))) {
      colAlias = e.back().text;
      e.pop_back();
      if (!e.empty() && is(e.back(), "AS")) e.pop_back();
    }
    if (e.size() == 1 && isOp(e[0], "*")) {
      x.kind = SelectShape::Item::Star;
    } else if (e.size() == 3 && e[0].kind == Tok::Ident && isOp(e[1], ".") && isOp(e[2], "*") && qualifierOk(e[0].text)) {
      x.kind = SelectShape::Item::Star;
    } else if (e.size() == 1 && e[0].kind == Tok::Ident && !e[0].quoted && e[0].text == QLatin1String("ROWID")) {
      x.kind = SelectShape::Item::RowId;
    } else if (e.size() == 3 && e[0].kind == Tok::Ident && isOp(e[1], ".") && e[2].kind == Tok::Ident &&
               !e[2].quoted && e[2].text == QLatin1String("ROWID") && qualifierOk(e[0].text)) {
      x.kind = SelectShape::Item::RowId;
    } else if (e.size() == 1 && e[0].kind == Tok::Ident) {
      x.kind = SelectShape::Item::Column;
      x.column = e[0].text;
    } else if (e.size() == 3 && e[0].kind == Tok::Ident && isOp(e[1], ".") && e[2].kind == Tok::Ident && qualifierOk(e[0].text)) {
      x.kind = SelectShape::Item::Column;
      x.column = e[2].text;
    } else {
      x.kind = SelectShape::Item::Expression;
    }
    out.items.push_back(x);
  }
  out.reason = SelectShape::Ok;
  return out;
}

}  // namespace kx::db
