#include "platform/db/sim/sql/dialecttx.h"

namespace kx::db::sim::dialectx {

bool Tx::sameName(const N& a, const N& b) {
  return !a.group && !b.group && (a.kind == Tok::Ident || a.kind == Tok::QIdent) && (b.kind == Tok::Ident || b.kind == Tok::QIdent) &&
         unq(a.text).compare(unq(b.text), Qt::CaseInsensitive) == 0;
}

void Tx::pseudo(Ns& ns, Hier& h) {
  Ns out;
  for (size_t i = 0; i < ns.size(); ++i) {
    N& n = ns[i];
    if (n.group) {
      pseudo(n.kids, h);
      out.push_back(std::move(n));
      continue;
    }
    const bool afterDot = !out.empty() && op(out.back(), ".");
    if (n.kind != Tok::Ident || afterDot) { out.push_back(std::move(n)); continue; }
    if (n.text == QLatin1String("LEVEL")) { Ns r = colRef(h.alias, QStringLiteral("\"kx$lv\"")); out.insert(out.end(), r.begin(), r.end()); continue; }
    if (n.text == QLatin1String("CONNECT_BY_ISLEAF")) {
      h.leaf = true;
      Ns r = colRef(h.alias, QStringLiteral("\"kx$leaf\""));
      out.insert(out.end(), r.begin(), r.end());
      continue;
    }
    if (n.text == QLatin1String("CONNECT_BY_ISCYCLE")) {
      h.cycle = true;
      Ns r = colRef(h.alias, QStringLiteral("\"kx$cyc\""));
      out.insert(out.end(), r.begin(), r.end());
      continue;
    }
    if (n.text == QLatin1String("SYS_CONNECT_BY_PATH") && i + 1 < ns.size() && ns[i + 1].group) {
      Ns expr, sep;
      bool second = false;
      for (const N& a : ns[i + 1].kids) {
        if (op(a, ",") && !second) { second = true; continue; }
        (second ? sep : expr).push_back(a);
      }
      if (expr.empty() || sep.empty()) fail(QStringLiteral("SYS_CONNECT_BY_PATH without two arguments"));
      h.paths.push_back({expr, sep});
      Ns r = colRef(h.alias, QStringLiteral("\"kx$p%1\"").arg(h.paths.size()));
      out.insert(out.end(), r.begin(), r.end());
      ++i;
      continue;
    }
    if (n.text == QLatin1String("CONNECT_BY_ROOT")) {
      const long e = chainEnd(ns, long(i) + 1);
      if (e < 0) fail(QStringLiteral("CONNECT_BY_ROOT of an expression"));
      h.roots.emplace_back(ns.begin() + long(i) + 1, ns.begin() + e + 1);
      Ns r = colRef(h.alias, QStringLiteral("\"kx$r%1\"").arg(h.roots.size()));
      out.insert(out.end(), r.begin(), r.end());
      i = size_t(e);
      continue;
    }
    if (n.text == QLatin1String("PRIOR")) fail(QStringLiteral("PRIOR outside CONNECT BY"));
    out.push_back(std::move(n));
  }
  ns = std::move(out);
}

Ns Tx::rewriteCond(const Ns& ns, const N& alias, const N& child, const N& prior, const Ns& level) {
  static const QSet<QString> notColumns = {QStringLiteral("NULL"), QStringLiteral("TRUE"), QStringLiteral("FALSE"),
                                           QStringLiteral("ROWNUM"), QStringLiteral("SYSDATE")};
  Ns out;
  for (size_t i = 0; i < ns.size(); ++i) {
    const N& n = ns[i];
    if (n.group) {
      // a subquery has its own tables
      if (!n.kids.empty() && kw(n.kids[0], "SELECT")) out.push_back(n);
      else out.push_back(grp(rewriteCond(n.kids, alias, child, prior, level)));
      continue;
    }
    const bool afterDot = i > 0 && op(ns[i - 1], ".");
    const bool beforeDot = i + 1 < ns.size() && op(ns[i + 1], ".");
    const bool beforeCall = i + 1 < ns.size() && ns[i + 1].group;
    if (kw(n, "PRIOR")) {
      const long e = chainEnd(ns, long(i) + 1);
      if (e < 0 || ns[size_t(e)].group) fail(QStringLiteral("PRIOR of an expression"));
      Ns r = colRef(prior, ns[size_t(e)]);
      out.insert(out.end(), r.begin(), r.end());
      i = size_t(e);
      continue;
    }
    if (kw(n, "LEVEL") && !afterDot) { out.push_back(grp(level)); continue; }
    if (!afterDot && beforeDot && sameName(n, alias) && i + 2 < ns.size()) {
      Ns r = colRef(child, ns[i + 2]);
      out.insert(out.end(), r.begin(), r.end());
      i += 2;
      continue;
    }
    if (!afterDot && !beforeDot && !beforeCall && (n.kind == Tok::QIdent || (n.kind == Tok::Ident && !isKeyword(n) && !notColumns.contains(n.text)))) {
      Ns r = colRef(child, n);
      out.insert(out.end(), r.begin(), r.end());
      continue;
    }
    out.push_back(n);
  }
  return out;
}

void Tx::subst(Ns& ns, const std::map<QString, Ns>& m) {
  Ns out;
  for (N& n : ns) {
    if (n.group) { subst(n.kids, m); out.push_back(std::move(n)); continue; }
    if (n.kind == Tok::Ident) {
      const auto it = m.find(n.text);
      if (it != m.end()) { out.insert(out.end(), it->second.begin(), it->second.end()); continue; }
    }
    out.push_back(std::move(n));
  }
  ns = std::move(out);
}

namespace {

// ROWNUM of the block itself (not of its subqueries) in `ns`, replaced by
// `to` when given; whether there was any.
bool blockRownum(Ns& ns, const Ns* to) {
  bool found = false;
  Ns out;
  for (size_t i = 0; i < ns.size(); ++i) {
    N& n = ns[i];
    if (n.group) {
      if (n.kids.empty() || !kw(n.kids[0], "SELECT")) found = blockRownum(n.kids, to) || found;
    } else if (kw(n, "ROWNUM") && !(i > 0 && op(ns[i - 1], "."))) {
      found = true;
      if (to) { out.insert(out.end(), to->begin(), to->end()); continue; }
    }
    if (to) out.push_back(std::move(n));
  }
  if (to) ns = std::move(out);
  return found;
}

// The top-level conjuncts of a condition (a BETWEEN's AND stays inside its own).
std::vector<Ns> conjunctsOf(const Ns& ns) {
  std::vector<Ns> out(1);
  int between = 0;
  for (const N& n : ns) {
    if (kw(n, "BETWEEN")) ++between;
    if (kw(n, "AND")) {
      if (between > 0) --between;
      else { out.emplace_back(); continue; }
    }
    out.back().push_back(n);
  }
  return out;
}

// A condition of ROWNUM and values alone (no column, no subquery).
bool rownumAndValues(const Ns& ns) {
  for (const N& n : ns) {
    if (n.group) {
      if (n.kids.empty() || kw(n.kids[0], "SELECT") || !rownumAndValues(n.kids)) return false;
      continue;
    }
    if (n.kind == Tok::QIdent) return false;
    if (n.kind == Tok::Ident && !kw(n, "ROWNUM") && !kw(n, "AND") && !kw(n, "OR") && !kw(n, "NOT") && !kw(n, "BETWEEN") &&
        !kw(n, "IN") && !kw(n, "IS") && !kw(n, "NULL"))
      return false;
  }
  return true;
}

}  // namespace

void Tx::hierarchical(Ns& b, size_t sel, size_t from, bool compound) {
  // the clauses of the block
  enum { cWhere, cStart, cConnect, cGroup, cHaving, cOrder, cSiblings, cCount };
  size_t at[cCount];
  for (size_t& x : at) x = b.size();
  std::vector<size_t> starts;
  for (size_t i = from + 1; i < b.size(); ++i) {
    int c = -1;
    if (kw(b[i], "WHERE") && at[cWhere] == b.size()) c = cWhere;
    else if (kw(b[i], "START") && i + 1 < b.size() && kw(b[i + 1], "WITH")) c = cStart;
    else if (kw(b[i], "CONNECT") && i + 1 < b.size() && kw(b[i + 1], "BY")) c = cConnect;
    else if (kw(b[i], "GROUP") && i + 1 < b.size() && kw(b[i + 1], "BY")) c = cGroup;
    else if (kw(b[i], "HAVING")) c = cHaving;
    else if (kw(b[i], "ORDER") && i + 1 < b.size() && kw(b[i + 1], "SIBLINGS")) c = cSiblings;
    else if (kw(b[i], "ORDER") && i + 1 < b.size() && kw(b[i + 1], "BY")) c = cOrder;
    else if (kw(b[i], "FOR") && i + 1 < b.size() && kw(b[i + 1], "UPDATE")) fail(QStringLiteral("FOR UPDATE with CONNECT BY"));
    if (c < 0) continue;
    if (at[c] != b.size()) fail(QStringLiteral("a clause given twice in a hierarchical query"));
    at[c] = i;
    starts.push_back(i);
  }
  auto clause = [&](int c, size_t skip) -> Ns {
    if (at[c] == b.size()) return {};
    size_t end = b.size();
    for (size_t s : starts) if (s > at[c] && s < end) end = s;
    return Ns(b.begin() + long(at[c] + skip), b.begin() + long(end));
  };
  size_t fromEnd = b.size();
  for (size_t s : starts) fromEnd = std::min(fromEnd, s);
  Ns item(b.begin() + long(from) + 1, b.begin() + long(fromEnd));
  for (const N& n : item) if (op(n, ",") || kw(n, "JOIN")) fail(QStringLiteral("CONNECT BY over a join"));
  if (item.empty()) fail(QStringLiteral("CONNECT BY without a table"));
  qualify(item);
  // the alias the rows go by
  Hier h;
  QString owner, table;
  const N& last = item.back();
  const bool named = item.size() >= 2 && !last.group && (last.kind == Tok::Ident || last.kind == Tok::QIdent) && !isKeyword(last) &&
                     !op(item[item.size() - 2], ".");
  if (named) {
    h.alias = last;
  } else if (!item[0].group) {
    h.alias = mk(Tok::QIdent, quoteId(unq(last.text)));
    item.push_back(h.alias);
  } else {
    h.alias = mk(Tok::QIdent, QStringLiteral("\"kx$t\""));
    item.push_back(h.alias);
  }
  if (item.size() >= 3 && !item[0].group && op(item[1], ".")) { owner = unq(item[0].text); table = unq(item[2].text); }

  Ns connect = clause(cConnect, 2);
  bool nocycle = false;
  if (!connect.empty() && kw(connect[0], "NOCYCLE")) { nocycle = true; connect.erase(connect.begin()); }
  if (connect.empty()) fail(QStringLiteral("START WITH without CONNECT BY"));
  bool hasPrior = false;
  std::function<void(const Ns&)> findPrior = [&](const Ns& x) { for (const N& n : x) { if (kw(n, "PRIOR")) hasPrior = true; if (n.group) findPrior(n.kids); } };
  findPrior(connect);
  Ns start = clause(cStart, 2);

  // the select list; * becomes the table's columns
  Ns items(b.begin() + long(sel) + 1, b.begin() + long(from));
  {
    Ns expanded;
    for (size_t i = 0; i < items.size(); ++i) {
      const bool star = op(items[i], "*") && (i == 0 || op(items[i - 1], ",") || kw(items[i - 1], "DISTINCT"));
      const bool aliasStar = i + 2 < items.size() && sameName(items[i], h.alias) && op(items[i + 1], ".") && op(items[i + 2], "*");
      if (!star && !aliasStar) { expanded.push_back(items[i]); continue; }
      const std::vector<StoreColumn> cols = ctx.columnsOf && !table.isEmpty() ? ctx.columnsOf(owner, table) : std::vector<StoreColumn>{};
      if (cols.empty()) fail(QStringLiteral("SELECT * with CONNECT BY"));
      for (size_t k = 0; k < cols.size(); ++k) {
        if (k) expanded.push_back(opn(QStringLiteral(",")));
        Ns r = colRef(h.alias, quoteId(cols[k].name));
        expanded.insert(expanded.end(), r.begin(), r.end());
      }
      if (aliasStar) i += 2;
    }
    items = std::move(expanded);
  }
  Ns where = clause(cWhere, 1), group = clause(cGroup, 2), having = clause(cHaving, 1), order = clause(cOrder, 2);
  Ns siblings = clause(cSiblings, 3);
  // ROWNUM: the rows numbered in the walk's order as they pass the WHERE
  // clause, before grouping and sorting; conditions on it are not taken here
  for (Ns* x : {&start, &connect, &siblings})
    if (blockRownum(*x, nullptr)) fail(QStringLiteral("ROWNUM in START WITH or CONNECT BY"));
  const Ns rno = colRef(h.alias, QStringLiteral("\"kx$rno\""));
  bool numbered = false;
  for (Ns* x : {&items, &group, &having, &order}) numbered = blockRownum(*x, &rno) || numbered;
  // conditions of ROWNUM and values alone keep the numbered rows up to the first that fails them
  // conditions with columns are tried row by row: a row takes the number after the rows kept so far
  Ns gate;
  bool mixedGate = false;
  if (blockRownum(where, nullptr)) {
    Ns rest;
    for (Ns& c : conjunctsOf(where)) {
      if (!blockRownum(c, nullptr)) {
        if (!rest.empty()) rest.push_back(ident(QStringLiteral("AND")));
        rest.insert(rest.end(), c.begin(), c.end());
        continue;
      }
      mixedGate = mixedGate || !rownumAndValues(c);
      if (!gate.empty()) gate.push_back(ident(QStringLiteral("AND")));
      gate.push_back(grp(std::move(c)));
    }
    const Ns next{grp({mk(Tok::QIdent, QStringLiteral("\"kx$g\"")), opn(QStringLiteral(".")), mk(Tok::QIdent, QStringLiteral("\"kx$n\"")),
                       opn(QStringLiteral("+")), mk(Tok::Number, QStringLiteral("1"))})};
    blockRownum(gate, mixedGate ? &next : &rno);
    where = std::move(rest);
    numbered = true;
  }
  pseudo(gate, h);
  pseudo(items, h);
  pseudo(where, h);
  pseudo(group, h);
  pseudo(having, h);
  pseudo(order, h);
  pseudo(siblings, h);

  const N p = mk(Tok::QIdent, QStringLiteral("\"kx$p\"")), q = mk(Tok::QIdent, QStringLiteral("\"kx$q\""));
  // the child's level: a plain integer step, not the exact-decimal "+"
  auto levelOf = [&](const N& parent) { return Ns{ident(QStringLiteral("KX_CBNEXT")), grp(colRef(parent, QStringLiteral("\"kx$lv\"")))}; };
  // CONNECT_BY_ISCYCLE under NOCYCLE: each row gets a number of its own
  // ("kx$iid"), and the loop check marks the row whose child it cut
  const bool cyclePath = h.cycle && nocycle;
  std::map<QString, Ns> m;
  m[QStringLiteral("KX_A")] = {h.alias};
  m[QStringLiteral("KX_ITEM")] = item;
  Ns st;
  if (!start.empty()) {
    Ns s0 = start;
    // LEVEL of a root is 1
    std::function<void(Ns&)> one = [&](Ns& x) { for (N& n : x) { if (n.group) one(n.kids); else if (kw(n, "LEVEL")) n = mk(Tok::Number, QStringLiteral("1")); } };
    one(s0);
    st = {ident(QStringLiteral("WHERE")), grp(s0)};
  }
  m[QStringLiteral("KX_START")] = st;
  m[QStringLiteral("KX_COND")] = rewriteCond(connect, h.alias, h.alias, p, levelOf(p));
  Ns loop;
  if (hasPrior) {
    // the child among the ancestors of the row expanded: ORA-01436, or cut under NOCYCLE
    Ns args{mk(Tok::Number, QStringLiteral("0")), opn(QStringLiteral(","))};
    Ns x = colRef(p, QStringLiteral("\"kx$lv\""));
    args.insert(args.end(), x.begin(), x.end());
    args.push_back(opn(QStringLiteral(",")));
    x = colRef(p, QStringLiteral("\"kx$rn\""));
    args.insert(args.end(), x.begin(), x.end());
    args.push_back(opn(QStringLiteral(",")));
    x = colRef(h.alias, QStringLiteral("\"kx$rn\""));
    args.insert(args.end(), x.begin(), x.end());
    args.push_back(opn(QStringLiteral(",")));
    args.push_back(mk(Tok::Number, nocycle ? QStringLiteral("1") : QStringLiteral("0")));
    args.push_back(opn(QStringLiteral(",")));
    if (cyclePath) {
      x = colRef(p, QStringLiteral("\"kx$iid\""));
      args.insert(args.end(), x.begin(), x.end());
    } else {
      args.push_back(mk(Tok::Number, QStringLiteral("0")));
    }
    loop.push_back(ident(QStringLiteral("AND")));
    loop.push_back(ident(QStringLiteral("kx_cbwalk")));
    loop.push_back(grp(std::move(args)));
  }
  // a runaway hierarchy ends with ORA-30009 instead of filling memory (counted per child added)
  {
    Ns args{mk(Tok::Number, QStringLiteral("0")), opn(QStringLiteral(","))};
    Ns x = colRef(h.alias, QStringLiteral("\"kx$rn\""));
    args.insert(args.end(), x.begin(), x.end());
    loop.push_back(ident(QStringLiteral("AND")));
    loop.push_back(ident(QStringLiteral("kx_cbcap")));
    loop.push_back(grp(std::move(args)));
  }
  m[QStringLiteral("KX_LOOP")] = loop;
  Ns anchorX, recX, finalX;
  if (cyclePath) {
    for (Ns* x : {&anchorX, &recX}) {
      x->push_back(opn(QStringLiteral(",")));
      x->push_back(ident(QStringLiteral("kx_cbid")));
      x->push_back(grp({}));
      x->push_back(ident(QStringLiteral("AS")));
      x->push_back(mk(Tok::QIdent, QStringLiteral("\"kx$iid\"")));
    }
  }
  for (size_t k = 0; k < h.paths.size(); ++k) {
    const QString col = QStringLiteral("\"kx$p%1\"").arg(k + 1);
    anchorX.push_back(opn(QStringLiteral(",")));
    anchorX.insert(anchorX.end(), h.paths[k].second.begin(), h.paths[k].second.end());
    anchorX.push_back(opn(QStringLiteral("||")));
    anchorX.push_back(grp(h.paths[k].first));
    anchorX.push_back(ident(QStringLiteral("AS")));
    anchorX.push_back(mk(Tok::QIdent, col));
    recX.push_back(opn(QStringLiteral(",")));
    Ns prev = colRef(p, col);
    recX.insert(recX.end(), prev.begin(), prev.end());
    recX.push_back(opn(QStringLiteral("||")));
    recX.insert(recX.end(), h.paths[k].second.begin(), h.paths[k].second.end());
    recX.push_back(opn(QStringLiteral("||")));
    recX.push_back(grp(rewriteCond(h.paths[k].first, h.alias, h.alias, p, levelOf(p))));
  }
  for (size_t k = 0; k < h.roots.size(); ++k) {
    const QString col = QStringLiteral("\"kx$r%1\"").arg(k + 1);
    anchorX.push_back(opn(QStringLiteral(",")));
    anchorX.push_back(grp(h.roots[k]));
    anchorX.push_back(ident(QStringLiteral("AS")));
    anchorX.push_back(mk(Tok::QIdent, col));
    recX.push_back(opn(QStringLiteral(",")));
    Ns prev = colRef(p, col);
    recX.insert(recX.end(), prev.begin(), prev.end());
  }
  // The recursion takes the deepest row first, siblings by ORDER SIBLINGS
  // BY and then stored order: the rows come out depth first, in Oracle's
  // order, and each row's ancestors are the path walked so far. The keys
  // are columns of the rows (a recursive query orders by its columns only).
  QString queueOrder = QStringLiteral("ORDER BY \"kx$lv\" DESC");
  {
    std::vector<Ns> keys(1);
    for (const N& n : siblings) {
      if (op(n, ",")) { keys.emplace_back(); continue; }
      keys.back().push_back(n);
    }
    int k = 0;
    for (const Ns& item : keys) {
      if (item.empty()) continue;
      size_t keyEnd = item.size();
      for (size_t j = 0; j < item.size(); ++j)
        if (kw(item[j], "ASC") || kw(item[j], "DESC") || kw(item[j], "NULLS")) { keyEnd = j; break; }
      Ns key(item.begin(), item.begin() + long(keyEnd));
      std::function<bool(const Ns&)> pseudoIn = [&](const Ns& x) {
        for (const N& n : x) {
          if (n.group ? pseudoIn(n.kids) : (n.kind == Tok::QIdent && n.text.startsWith(QLatin1String("\"kx$")))) return true;
        }
        return false;
      };
      if (key.empty() || pseudoIn(key)) fail(QStringLiteral("this ORDER SIBLINGS BY key"));
      const QString col = QStringLiteral("\"kx$k%1\"").arg(++k);
      Ns value{ident(QStringLiteral("kx_nkey")), grp(rewriteCond(key, h.alias, h.alias, p, levelOf(p)))};
      anchorX.push_back(opn(QStringLiteral(",")));
      anchorX.insert(anchorX.end(), value.begin(), value.end());
      anchorX.push_back(ident(QStringLiteral("AS")));
      anchorX.push_back(mk(Tok::QIdent, col));
      recX.push_back(opn(QStringLiteral(",")));
      recX.insert(recX.end(), value.begin(), value.end());
      QStringList mods;
      for (size_t j = keyEnd; j < item.size(); ++j) mods << item[j].text;
      const bool desc = mods.contains(QLatin1String("DESC"));
      if (!mods.contains(QLatin1String("NULLS"))) mods << QStringLiteral("NULLS") << (desc ? QStringLiteral("FIRST") : QStringLiteral("LAST"));
      queueOrder += QStringLiteral(", ") + col + u' ' + mods.join(u' ');
    }
  }
  // (a LIMIT keeps SQLite from dropping the order when the query around it sorts)
  queueOrder += QStringLiteral(", \"kx$rn\" LIMIT -1");
  // The value of the next row depth first: a frame of that row alone, which
  // lets the rows out one behind the walk (LEAD would hold them all first).
  auto nextRow = [](const Ns& x) -> Ns {
    return {ident(QStringLiteral("FIRST_VALUE")), grp(x), ident(QStringLiteral("OVER")),
            mk(Tok::Comment, QStringLiteral("(ROWS BETWEEN 1 FOLLOWING AND 1 FOLLOWING)"))};
  };
  // a leaf: the next row depth first is no child of it
  if (h.leaf) {
    finalX.push_back(opn(QStringLiteral(",")));
    finalX.push_back(ident(QStringLiteral("kx_cbleaf")));
    Ns lv = colRef(q, QStringLiteral("\"kx$lv\""));
    Ns args = nextRow(lv);
    args.push_back(opn(QStringLiteral(",")));
    args.insert(args.end(), lv.begin(), lv.end());
    finalX.push_back(grp(std::move(args)));
    finalX.push_back(ident(QStringLiteral("AS")));
    finalX.push_back(mk(Tok::QIdent, QStringLiteral("\"kx$leaf\"")));
  }
  // a cycle row has a child among its ancestors
  if (h.cycle) {
    finalX.push_back(opn(QStringLiteral(",")));
    if (nocycle) {
      // read once the next row is (the row's children have been looked at by then)
      Ns iid = colRef(q, QStringLiteral("\"kx$iid\""));
      Ns args = iid;
      args.push_back(opn(QStringLiteral(",")));
      const Ns next = nextRow(iid);
      args.insert(args.end(), next.begin(), next.end());
      finalX.push_back(ident(QStringLiteral("kx_cbcyc")));
      finalX.push_back(grp(std::move(args)));
    } else {
      // Oracle's error for the pseudo-column without NOCYCLE (raised once, as the statement starts)
      finalX.push_back(ident(QStringLiteral("kx_cbnocycle")));
      finalX.push_back(grp({}));
    }
    finalX.push_back(ident(QStringLiteral("AS")));
    finalX.push_back(mk(Tok::QIdent, QStringLiteral("\"kx$cyc\"")));
  }
  m[QStringLiteral("KX_ANCHORX")] = anchorX;
  m[QStringLiteral("KX_RECX")] = recX;
  m[QStringLiteral("KX_FINALX")] = finalX;
  // kept whole: the later passes rewrite ORDER BY keys, which a recursive query cannot take
  m[QStringLiteral("KX_QORDER")] = {mk(Tok::Comment, queueOrder)};

  // A table's rows are read where they are, numbered by their rowid (the
  // order they are stored in), so the walk holds no copy of the table and
  // its rows come out as it finds them; a view's or a subquery's are
  // numbered in a copy first.
  const bool stored = !owner.isEmpty() && ctx.isTable && ctx.isTable(owner, table);
  static const QString copied = QStringLiteral("MATERIALIZED (SELECT KX_A.*, ROW_NUMBER() OVER () AS \"kx$rn\" FROM KX_ITEM)");
  static const QString inPlace = QStringLiteral("NOT MATERIALIZED (SELECT KX_A.*, KX_A.rowid AS \"kx$rn\" FROM KX_ITEM)");
  const QString tmpl = QStringLiteral(
      "(WITH RECURSIVE \"kx$b\" AS %1, "
      "\"kx$h\" AS (SELECT KX_A.*, 1 AS \"kx$lv\" KX_ANCHORX FROM \"kx$b\" KX_A KX_START "
      "UNION ALL SELECT KX_A.*, KX_CBNEXT(\"kx$p\".\"kx$lv\") KX_RECX "
      "FROM \"kx$h\" \"kx$p\" JOIN \"kx$b\" KX_A ON (KX_COND) KX_LOOP KX_QORDER) "
      "SELECT \"kx$q\".*, kx_cbseq(0) AS \"kx$ord\" KX_FINALX FROM \"kx$h\" \"kx$q\") KX_A").arg(stored ? inPlace : copied);
  Ns src = build(tmpl);
  subst(src, m);
  if (mixedGate) {
    std::map<QString, Ns> g;
    g[QStringLiteral("KX_A")] = {h.alias};
    g[QStringLiteral("KX_SRC")] = src;
    g[QStringLiteral("KX_P")] = {grp(std::move(gate))};
    g[QStringLiteral("KX_REST")] = where.empty() ? Ns{} : Ns{ident(QStringLiteral("WHERE")), grp(where)};
    Ns rows = build(QStringLiteral(
        "(WITH RECURSIVE \"kx$c\" AS MATERIALIZED (SELECT KX_A.*, ROW_NUMBER() OVER (ORDER BY \"kx$ord\") AS \"kx$k\" FROM KX_SRC KX_REST), "
        "\"kx$g\"(\"kx$k\", \"kx$n\", \"kx$p\") AS (SELECT 0, 0, 0 UNION ALL SELECT KX_A.\"kx$k\", KX_CBNEXT(\"kx$g\".\"kx$n\") - 1 + "
        "(CASE WHEN KX_P THEN 1 ELSE 0 END), \"kx$g\".\"kx$n\" FROM \"kx$g\" JOIN \"kx$c\" KX_A ON KX_A.\"kx$k\" = KX_CBNEXT(\"kx$g\".\"kx$k\")) "
        "SELECT KX_A.*, \"kx$g\".\"kx$n\" AS \"kx$rno\" FROM \"kx$g\" JOIN \"kx$c\" KX_A ON KX_A.\"kx$k\" = \"kx$g\".\"kx$k\" "
        "WHERE \"kx$g\".\"kx$n\" > \"kx$g\".\"kx$p\") KX_A"));
    subst(rows, g);
    src = std::move(rows);
    where.clear();
  } else if (numbered) {
    // the rows that pass WHERE numbered in the walk's order ("kx$ord"), read under the same alias
    Ns inner{ident(QStringLiteral("SELECT")), h.alias, opn(QStringLiteral(".")), opn(QStringLiteral("*")), opn(QStringLiteral(",")),
             ident(QStringLiteral("ROW_NUMBER")), grp({}), mk(Tok::Comment, QStringLiteral("OVER (ORDER BY \"kx$ord\")")), ident(QStringLiteral("AS")),
             mk(Tok::QIdent, QStringLiteral("\"kx$rno\"")), ident(QStringLiteral("FROM"))};
    inner.insert(inner.end(), src.begin(), src.end());
    if (!where.empty()) { inner.push_back(ident(QStringLiteral("WHERE"))); inner.push_back(grp(where)); }
    src = Ns{grp(std::move(inner)), h.alias};
    where.clear();
    if (!gate.empty()) {
      // a row is kept while every number so far met the conditions (ROWNUM > 1 keeps nothing)
      Ns ok{ident(QStringLiteral("SELECT")), h.alias, opn(QStringLiteral(".")), opn(QStringLiteral("*")), opn(QStringLiteral(",")),
            ident(QStringLiteral("MIN")), grp({ident(QStringLiteral("CASE")), ident(QStringLiteral("WHEN")), grp(std::move(gate)), ident(QStringLiteral("THEN")),
                                            mk(Tok::Number, QStringLiteral("1")), ident(QStringLiteral("ELSE")), mk(Tok::Number, QStringLiteral("0")),
                                            ident(QStringLiteral("END"))}),
            mk(Tok::Comment, QStringLiteral("OVER (ORDER BY \"kx$rno\" ROWS UNBOUNDED PRECEDING)")), ident(QStringLiteral("AS")),
            mk(Tok::QIdent, QStringLiteral("\"kx$ok\"")), ident(QStringLiteral("FROM"))};
      ok.insert(ok.end(), src.begin(), src.end());
      src = Ns{grp(std::move(ok)), h.alias};
      where = colRef(h.alias, QStringLiteral("\"kx$ok\""));
      where.push_back(opn(QStringLiteral("=")));
      where.push_back(mk(Tok::Number, QStringLiteral("1")));
    }
  }

  Ns r(b.begin(), b.begin() + long(sel) + 1);
  r.insert(r.end(), items.begin(), items.end());
  r.push_back(ident(QStringLiteral("FROM")));
  r.insert(r.end(), src.begin(), src.end());
  if (!where.empty()) { r.push_back(ident(QStringLiteral("WHERE"))); r.push_back(grp(where)); }
  if (!group.empty()) { r.push_back(ident(QStringLiteral("GROUP"))); r.push_back(ident(QStringLiteral("BY"))); r.insert(r.end(), group.begin(), group.end()); }
  if (!having.empty()) { r.push_back(ident(QStringLiteral("HAVING"))); r.insert(r.end(), having.begin(), having.end()); }
  // Without ORDER BY or GROUP BY the rows are read in the walk's order as
  // it makes them: no sort holds the whole result before the first row.
  if ((group.empty() && compound) || !order.empty()) {
    Ns ob = order;
    if (group.empty()) {
      if (!ob.empty()) ob.push_back(opn(QStringLiteral(",")));
      Ns o = colRef(h.alias, QStringLiteral("\"kx$ord\""));
      ob.insert(ob.end(), o.begin(), o.end());
    }
    r.push_back(ident(QStringLiteral("ORDER")));
    r.push_back(ident(QStringLiteral("BY")));
    r.insert(r.end(), ob.begin(), ob.end());
  }
  if (compound) {
    // a member of a set operation keeps its order inside a subquery
    Ns head(b.begin(), b.begin() + long(sel));
    Ns body(r.begin() + long(sel), r.end());
    Ns wrapped = head;
    wrapped.push_back(ident(QStringLiteral("SELECT")));
    wrapped.push_back(opn(QStringLiteral("*")));
    wrapped.push_back(ident(QStringLiteral("FROM")));
    wrapped.push_back(grp(std::move(body)));
    r = std::move(wrapped);
  }
  b = std::move(r);
}

void Tx::noHierarchy(const Ns& ns) {
  for (size_t i = 0; i < ns.size(); ++i) {
    const N& n = ns[i];
    if (n.group) { noHierarchy(n.kids); continue; }
    if (n.kind != Tok::Ident || (i > 0 && op(ns[i - 1], "."))) continue;
    if (n.text == QLatin1String("LEVEL") || n.text == QLatin1String("PRIOR") || n.text == QLatin1String("CONNECT_BY_ROOT") ||
        n.text == QLatin1String("SYS_CONNECT_BY_PATH") || n.text == QLatin1String("CONNECT_BY_ISLEAF") || n.text == QLatin1String("CONNECT_BY_ISCYCLE"))
      fail(QStringLiteral("%1 without CONNECT BY").arg(n.text));
  }
}

}  // namespace kx::db::sim::dialectx
