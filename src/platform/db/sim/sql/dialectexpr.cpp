#include "platform/db/sim/sql/dialecttx.h"
#include "platform/db/sim/sql/simnumber.h"
#include "platform/db/sim/sql/interval.h"

namespace kx::db::sim::dialectx {

void Tx::storeChecks(Ns& b) {
  if (!ctx.columnsOf) return;
  size_t t = kw(b[0], "UPDATE") ? 1 : 0;
  if (!t) {
    while (t < b.size() && !kw(b[t], "INTO")) ++t;
    ++t;
  }
  if (t + 2 >= b.size() || b[t].kind != Tok::QIdent || !op(b[t + 1], ".") || b[t + 2].kind != Tok::QIdent) return;
  const QString owner = unq(b[t].text), table = unq(b[t + 2].text);
  const std::vector<StoreColumn> cols = ctx.columnsOf(owner, table);
  if (cols.empty()) return;
  auto specOf = [&](const QString& col) -> const StoreColumn* {
    for (const auto& c : cols) if (c.name == col) return &c;
    return nullptr;
  };
  auto lit = [](const QString& s) { return mk(Tok::String, u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''); };
  auto wrap = [&](Ns expr, const StoreColumn& c) {
    if (expr.size() == 1 && kw(expr[0], "DEFAULT")) return expr;
    Ns args{lit(c.spec), opn(QStringLiteral(",")), lit(QStringLiteral("\"%1\".\"%2\".\"%3\"").arg(owner, table, c.name)), opn(QStringLiteral(","))};
    args.insert(args.end(), expr.begin(), expr.end());
    return Ns{ident(QStringLiteral("kx_store")), grp(std::move(args))};
  };
  auto split = [](const Ns& list) {
    std::vector<Ns> parts(1);
    for (const N& n : list) {
      if (op(n, ",")) { parts.emplace_back(); continue; }
      parts.back().push_back(n);
    }
    return parts;
  };
  if (kw(b[0], "INSERT")) {
    size_t i = t + 3;
    QStringList names;
    if (i < b.size() && !b[i].group && !kw(b[i], "VALUES") && !kw(b[i], "SELECT") && !kw(b[i], "WITH")) ++i;   // alias
    if (i < b.size() && b[i].group && !(b[i].kids.size() && kw(b[i].kids[0], "SELECT"))) {
      for (const Ns& p : split(b[i].kids)) if (p.size() == 1) names << unq(p[0].text);
      ++i;
    } else {
      for (const auto& c : cols) names << c.name;
    }
    if (i + 1 >= b.size() || !kw(b[i], "VALUES") || !b[i + 1].group) return;
    std::vector<Ns> vals = split(b[i + 1].kids);
    if (vals.size() != size_t(names.size())) return;   // Oracle's own error follows from the store
    Ns out;
    for (size_t k = 0; k < vals.size(); ++k) {
      if (k) out.push_back(opn(QStringLiteral(",")));
      const StoreColumn* c = specOf(names[int(k)]);
      Ns v = c && !c->spec.isEmpty() ? wrap(vals[k], *c) : vals[k];
      out.insert(out.end(), v.begin(), v.end());
    }
    b[i + 1].kids = std::move(out);
    return;
  }
  // UPDATE ... SET col = expr, ...
  size_t set = t + 3;
  while (set < b.size() && !kw(b[set], "SET")) ++set;
  if (set >= b.size()) return;
  size_t end = set + 1;
  while (end < b.size() && !kw(b[end], "WHERE") && !kw(b[end], "RETURNING")) ++end;
  Ns list(b.begin() + long(set) + 1, b.begin() + long(end));
  Ns out;
  bool first = true;
  for (Ns& p : split(list)) {
    if (!first) out.push_back(opn(QStringLiteral(",")));
    first = false;
    // [alias.]col = expr
    size_t eq = 0;
    while (eq < p.size() && !op(p[eq], "=")) ++eq;
    const StoreColumn* c = eq > 0 && eq < p.size() && !p[eq - 1].group ? specOf(unq(p[eq - 1].text)) : nullptr;
    if (!c || c->spec.isEmpty() || (eq != 1 && !(eq == 3 && op(p[1], ".")))) { out.insert(out.end(), p.begin(), p.end()); continue; }
    Ns lhs(p.begin(), p.begin() + long(eq) + 1);
    Ns rhs(p.begin() + long(eq) + 1, p.end());
    out.insert(out.end(), lhs.begin(), lhs.end());
    Ns w = wrap(rhs, *c);
    out.insert(out.end(), w.begin(), w.end());
  }
  Ns nb(b.begin(), b.begin() + long(set) + 1);
  nb.insert(nb.end(), out.begin(), out.end());
  nb.insert(nb.end(), b.begin() + long(end), b.end());
  b = std::move(nb);
}

void Tx::qualifyAt(Ns& b, size_t i) {
  if (i >= b.size()) return;
  Ns item(b.begin() + long(i), b.end());
  qualify(item, false);
  Ns head(b.begin(), b.begin() + long(i));
  head.insert(head.end(), item.begin(), item.end());
  b = std::move(head);
}

void Tx::qualifyAnsi(Ns& it) {
  // "T1 a LEFT JOIN T2 b ON ..." : qualify the first and each one after JOIN
  qualify(it);
  for (size_t i = 0; i + 1 < it.size(); ++i) {
    if (kw(it[i], "JOIN")) {
      Ns rest(it.begin() + long(i) + 1, it.end());
      qualify(rest);
      it.erase(it.begin() + long(i) + 1, it.end());
      it.insert(it.end(), rest.begin(), rest.end());
    }
  }
}

void Tx::plainText(const Ns& ns, QString& out) {
  for (const N& n : ns) {
    if (n.group) { out += u'('; plainText(n.kids, out); out += u')'; }
    else out += n.text.toUpper();
  }
}

QString Tx::declaredType(const Ns& item) {
  static const QSet<QString> chars = {QStringLiteral("TO_CHAR"), QStringLiteral("SUBSTR"), QStringLiteral("SUBSTRB"), QStringLiteral("UPPER"),
      QStringLiteral("LOWER"), QStringLiteral("INITCAP"), QStringLiteral("LPAD"), QStringLiteral("RPAD"), QStringLiteral("LTRIM"),
      QStringLiteral("RTRIM"), QStringLiteral("TRIM"), QStringLiteral("REPLACE"), QStringLiteral("TRANSLATE"), QStringLiteral("CHR"),
      QStringLiteral("CONCAT"), QStringLiteral("RAWTOHEX"), QStringLiteral("REGEXP_SUBSTR"), QStringLiteral("REGEXP_REPLACE"),
      QStringLiteral("SYS_CONTEXT"), QStringLiteral("USERENV"), QStringLiteral("DUMP"), QStringLiteral("LISTAGG"),
      QStringLiteral("SYS_CONNECT_BY_PATH")};
  static const QSet<QString> nums = {QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("AVG"), QStringLiteral("LENGTH"),
      QStringLiteral("LENGTHB"), QStringLiteral("INSTR"), QStringLiteral("INSTRB"), QStringLiteral("TO_NUMBER"), QStringLiteral("MOD"),
      QStringLiteral("ABS"), QStringLiteral("CEIL"), QStringLiteral("FLOOR"), QStringLiteral("SIGN"), QStringLiteral("POWER"),
      QStringLiteral("SQRT"), QStringLiteral("MONTHS_BETWEEN"), QStringLiteral("ASCII"), QStringLiteral("VSIZE"),
      QStringLiteral("REGEXP_INSTR"), QStringLiteral("REGEXP_COUNT"), QStringLiteral("UID")};
  static const QSet<QString> dates = {QStringLiteral("TO_DATE"), QStringLiteral("SYSDATE"), QStringLiteral("ADD_MONTHS"),
      QStringLiteral("LAST_DAY"), QStringLiteral("NEXT_DAY"), QStringLiteral("CURRENT_DATE")};
  if (item.empty()) return {};
  for (const N& n : item) if (op(n, "||")) return QStringLiteral("VARCHAR2");
  // drop an alias
  size_t k = item.size();
  if (k >= 2 && !item[k - 1].group && (item[k - 1].kind == Tok::QIdent || (item[k - 1].kind == Tok::Ident && !isKeyword(item[k - 1])))) {
    --k;
    if (k >= 2 && kw(item[k - 1], "AS")) --k;
  }
  if (k == 1 && !item[0].group) {
    if (item[0].kind == Tok::String) {
      const QString body = item[0].text.mid(1, item[0].text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
      return QStringLiteral("CHAR(%1)").arg(std::max<qsizetype>(1, body.toUtf8().size()));
    }
    if (item[0].kind == Tok::Number) return QStringLiteral("NUMBER");
    if (item[0].kind == Tok::Ident && (item[0].text == QLatin1String("SYSDATE") || item[0].text == QLatin1String("CURRENT_DATE"))) return QStringLiteral("DATE");
    if (item[0].kind == Tok::Ident && (item[0].text == QLatin1String("SYSTIMESTAMP") || item[0].text == QLatin1String("CURRENT_TIMESTAMP")))
      return QStringLiteral("TIMESTAMP");
    if (item[0].kind == Tok::Ident && item[0].text == QLatin1String("USER")) return QStringLiteral("VARCHAR2");
    if (item[0].kind == Tok::Ident && (item[0].text == QLatin1String("UID") || item[0].text == QLatin1String("LEVEL") ||
                                       item[0].text == QLatin1String("CONNECT_BY_ISLEAF") || item[0].text == QLatin1String("CONNECT_BY_ISCYCLE")))
      return QStringLiteral("NUMBER");
    return {};
  }
  if (k == 2 && !item[0].group && item[0].kind == Tok::Ident && item[1].group) {
    const QString& f = item[0].text;
    if (chars.contains(f)) return QStringLiteral("VARCHAR2");
    if (nums.contains(f)) return QStringLiteral("NUMBER");
    if (dates.contains(f)) return QStringLiteral("DATE");
    if (f == QLatin1String("TO_TIMESTAMP") || f == QLatin1String("TO_TIMESTAMP_TZ")) return QStringLiteral("TIMESTAMP");
    if (f == QLatin1String("NULLIF") || f == QLatin1String("NVL") || f == QLatin1String("COALESCE")) {
      Ns first;
      for (const N& a : item[1].kids) { if (op(a, ",")) break; first.push_back(a); }
      return declaredType(first);
    }
  }
  return {};
}

void Tx::nameColumns(Ns& ns, bool top) {
  for (auto& n : ns) if (n.group) nameColumns(n.kids, false);
  for (size_t i = 0; i < ns.size(); ++i) {
    if (!kw(ns[i], "SELECT")) continue;
    const bool typed = top && !typesDone;
    typesDone = typesDone || top;
    size_t from = i + 1;
    while (from < ns.size() && !kw(ns[from], "FROM") && !kw(ns[from], "UNION") && !kw(ns[from], "MINUS") &&
           !kw(ns[from], "INTERSECT") && !kw(ns[from], "EXCEPT") && !kw(ns[from], "INTO")) ++from;
    size_t start = i + 1;
    if (start < from && (kw(ns[start], "DISTINCT") || kw(ns[start], "UNIQUE") || kw(ns[start], "ALL"))) ++start;
    Ns out(ns.begin(), ns.begin() + long(start));
    Ns item;
    auto flush = [&] {
      // an empty item ("SELECT ,A") is the server's syntax error to give
      if (item.empty()) return;
      const size_t k = item.size();
      bool plain = k == 1 && !item[0].group && (item[0].kind == Tok::Ident || item[0].kind == Tok::QIdent || op(item[0], "*"));
      // a.b, a.b.c, t.*
      if (k >= 3 && k % 2 == 1) {
        plain = true;
        for (size_t m = 0; m < k; ++m) {
          const bool dot = m % 2 == 1;
          if (dot ? !op(item[m], ".") : (item[m].group || !(item[m].kind == Tok::Ident || item[m].kind == Tok::QIdent || (m == k - 1 && op(item[m], "*")))))
            plain = false;
        }
      }
      static const QSet<QString> rewritten = {QStringLiteral("USER"), QStringLiteral("SYSDATE"), QStringLiteral("SYSTIMESTAMP"),
                                              QStringLiteral("CURRENT_TIMESTAMP"), QStringLiteral("CURRENT_DATE"), QStringLiteral("LOCALTIMESTAMP"),
                                              QStringLiteral("SESSIONTIMEZONE"), QStringLiteral("DBTIMEZONE"), QStringLiteral("UID"), QStringLiteral("LEVEL"),
                                              QStringLiteral("CONNECT_BY_ISLEAF"), QStringLiteral("CONNECT_BY_ISCYCLE")};
      if (k == 1 && !item[0].group && item[0].kind == Tok::Ident && rewritten.contains(item[0].text)) plain = false;
      QString seqName;
      if (plain && k >= 3 && (kw(item.back(), "NEXTVAL") || kw(item.back(), "CURRVAL"))) { plain = false; seqName = item.back().text; }
      const N& last = item.back();
      // CONNECT_BY_ROOT col names no alias
      const bool rootOnly = kw(item[0], "CONNECT_BY_ROOT") && (k == 2 || (k == 4 && op(item[2], ".")));
      const bool aliased = k >= 2 && !last.group && (last.kind == Tok::QIdent || (last.kind == Tok::Ident && !isKeyword(last))) &&
                           !op(item[k - 2], ".") && !(kw(item[k - 2], "DATE") || kw(item[k - 2], "TIMESTAMP")) && !rootOnly;
      if (typed) columnTypes << declaredType(item);
      out.insert(out.end(), item.begin(), item.end());
      if (!item.empty() && !plain && !aliased && !(k == 1 && kw(item[0], "ROWNUM"))) {
        QString name = seqName;
        if (name.isEmpty()) plainText(item, name);
        out.push_back(ident(QStringLiteral("AS")));
        out.push_back(mk(Tok::QIdent, quoteId(name)));
      }
      item.clear();
    };
    for (size_t j = start; j < from; ++j) {
      if (op(ns[j], ",")) { flush(); out.push_back(ns[j]); continue; }
      item.push_back(ns[j]);
    }
    flush();
    const size_t resume = out.size();
    out.insert(out.end(), ns.begin() + long(from), ns.end());
    ns = std::move(out);
    i = resume > 0 ? resume - 1 : 0;
  }
}

void Tx::nullOrder(Ns& ns) {
  for (auto& n : ns) if (n.group) nullOrder(n.kids);
  for (size_t i = 0; i + 1 < ns.size(); ++i) {
    if (!kw(ns[i], "ORDER")) continue;
    const bool siblings = kw(ns[i + 1], "SIBLINGS") && i + 2 < ns.size() && kw(ns[i + 2], "BY");
    if (!siblings && !kw(ns[i + 1], "BY")) continue;
    Ns out(ns.begin(), ns.begin() + long(i) + (siblings ? 3 : 2));
    size_t j = i + (siblings ? 3 : 2);
    Ns item;
    auto flush = [&] {
      if (item.empty()) return;
      bool hasNulls = false;
      for (const auto& x : item) if (kw(x, "NULLS")) hasNulls = true;
      const bool desc = kw(item.back(), "DESC");
      out.insert(out.end(), item.begin(), item.end());
      if (!hasNulls) {
        out.push_back(ident(QStringLiteral("NULLS")));
        out.push_back(ident(desc ? QStringLiteral("FIRST") : QStringLiteral("LAST")));
      }
      item.clear();
    };
    for (; j < ns.size(); ++j) {
      const N& x = ns[j];
      if (kw(x, "LIMIT") || kw(x, "FOR") || kw(x, "UNION") || kw(x, "EXCEPT") || kw(x, "INTERSECT") || kw(x, "MINUS") ||
          kw(x, "ROWS") || kw(x, "RANGE") || kw(x, "FETCH") || kw(x, "OFFSET"))
        break;
      if (op(x, ",")) { flush(); out.push_back(x); continue; }
      item.push_back(x);
    }
    flush();
    const size_t resume = out.size();
    out.insert(out.end(), ns.begin() + long(j), ns.end());
    ns = std::move(out);
    i = resume > 0 ? resume - 1 : 0;
  }
}

bool Tx::startsTerm(const Ns& ns, size_t i) const {
  if (i >= ns.size()) return false;
  const N& n = ns[i];
  if (n.group) return true;
  if (kw(n, "CASE")) return true;
  return !isKeyword(n) && (n.kind == Tok::Ident || n.kind == Tok::QIdent || n.kind == Tok::String || n.kind == Tok::Number || n.kind == Tok::Bind);
}

size_t Tx::operandEnd(const Ns& ns, size_t i) {
  if (i < ns.size() && (op(ns[i], "-") || op(ns[i], "+"))) return operandEnd(ns, i + 1);
  if (!startsTerm(ns, i)) fail(QStringLiteral("operand of an arithmetic operator"));
  size_t e = i + 1;
  if (kw(ns[i], "CASE")) {
    int depth = 0;
    for (e = i; e < ns.size(); ++e) {
      if (kw(ns[e], "CASE")) ++depth;
      if (kw(ns[e], "END") && --depth == 0) { ++e; break; }
    }
    return e;
  }
  if (ns[i].group) return e;
  for (;;) {
    if (e + 1 < ns.size() && op(ns[e], ".") && (ns[e + 1].kind == Tok::Ident || ns[e + 1].kind == Tok::QIdent || op(ns[e + 1], "*"))) { e += 2; continue; }
    if (e < ns.size() && ns[e].group && (ns[e - 1].kind == Tok::Ident || ns[e - 1].kind == Tok::QIdent)) { ++e; continue; }
    break;
  }
  return e;
}

namespace {

// Where an operand of arithmetic stands beside an operator.
bool arithSign(const N& n) { return op(n, "+") || op(n, "-") || op(n, "*") || op(n, "/"); }
bool nameToken(const N& n) { return !n.group && (n.kind == Tok::QIdent || (n.kind == Tok::Ident && !isKeyword(n))); }

// Qualified tables the statement names ("OWNER"."TABLE" once qualified).
void qualifiedTables(const Ns& ns, QList<QPair<QString, QString>>& out) {
  for (size_t i = 0; i < ns.size(); ++i) {
    if (ns[i].group) { qualifiedTables(ns[i].kids, out); continue; }
    if (i + 2 < ns.size() && ns[i].kind == Tok::QIdent && op(ns[i + 1], ".") && !ns[i + 2].group && ns[i + 2].kind == Tok::QIdent &&
        (i == 0 || !op(ns[i - 1], ".")) && !(i + 3 < ns.size() && op(ns[i + 3], "."))) {
      const auto t = qMakePair(Tx::unq(ns[i].text), Tx::unq(ns[i + 2].text));
      if (!out.contains(t)) out << t;
    }
  }
}

bool wantsTyping(const Ns& ns) {
  for (size_t i = 0; i < ns.size(); ++i) {
    if (ns[i].group) { if (wantsTyping(ns[i].kids)) return true; continue; }
    if (ns[i].kind == Tok::Ident && ns[i].text == QLatin1String("kx_extract")) return true;
    if (arithSign(ns[i]) && ((i > 0 && nameToken(ns[i - 1])) || (i + 1 < ns.size() && nameToken(ns[i + 1])))) return true;
  }
  return false;
}

}  // namespace

void Tx::intervalColumns(Ns& ns) {
  if (!ctx.columnsOf || !userTables || !wantsTyping(ns)) return;
  QList<QPair<QString, QString>> tables;
  qualifiedTables(ns, tables);
  QSet<QString> names;
  for (const auto& [owner, table] : tables)
    for (const StoreColumn& c : ctx.columnsOf(owner, table))
      if (c.type.startsWith(QLatin1String("INTERVAL"))) names.insert(c.name);
  if (!names.isEmpty()) typeIntervalOperands(ns, names);
}

void Tx::typeIntervalOperands(Ns& ns, const QSet<QString>& names) {
  for (auto& n : ns) if (n.group) typeIntervalOperands(n.kids, names);
  // a column reference [q.]name (not a call, not followed by a dot) whose name is an interval column's
  auto refAt = [&](size_t b, size_t e) {
    if (e >= ns.size() || b > e || !nameToken(ns[e]) || !names.contains(unq(ns[e].text))) return false;
    if (e + 1 < ns.size() && (ns[e + 1].group || op(ns[e + 1], "."))) return false;
    for (size_t k = b; k < e; k += 2)
      if (!nameToken(ns[k]) || !op(ns[k + 1], ".")) return false;
    return b == 0 || !op(ns[b - 1], ".");
  };
  auto wrap = [&](size_t b, size_t e) {
    Ns ref(ns.begin() + long(b), ns.begin() + long(e) + 1);
    ns.erase(ns.begin() + long(b), ns.begin() + long(e) + 1);
    ns.insert(ns.begin() + long(b), {ident(QStringLiteral("kx_ival")), grp(std::move(ref))});
  };
  for (size_t i = 0; i < ns.size(); ++i) {
    // EXTRACT(field FROM column), already kx_extract('FIELD', column)
    if (!ns[i].group && ns[i].kind == Tok::Ident && ns[i].text == QLatin1String("kx_extract") && i + 1 < ns.size() && ns[i + 1].group) {
      Ns& k = ns[i + 1].kids;
      if (k.size() >= 3 && k.size() <= 7 && k.size() % 2 == 1 && op(k[1], ",")) {
        Ns arg(k.begin() + 2, k.end());
        bool isRef = nameToken(arg.back()) && names.contains(unq(arg.back().text));
        for (size_t m = 0; isRef && m + 1 < arg.size(); m += 2) isRef = nameToken(arg[m]) && op(arg[m + 1], ".");
        if (isRef) {
          k.erase(k.begin() + 2, k.end());
          k.push_back(ident(QStringLiteral("kx_ival")));
          k.push_back(grp(std::move(arg)));
        }
      }
      continue;
    }
    if (!arithSign(ns[i])) continue;
    // the operand after the operator
    for (size_t e = i + 1; e < ns.size() && e <= i + 5; e += 2)
      if (refAt(i + 1, e)) { wrap(i + 1, e); break; }
    // the operand before it
    for (size_t back = 0; back <= 4 && back + 1 <= i; back += 2) {
      const size_t b = i - 1 - back;
      if (refAt(b, i - 1)) {
        wrap(b, i - 1);
        i = b + 2;   // the operator now follows the wrapped reference
        break;
      }
    }
  }
}

void Tx::arith(Ns& ns) {
  for (auto& n : ns) if (n.group) arith(n.kids);
  bool any = false;
  for (size_t i = 1; i < ns.size(); ++i) if (arithOp(ns[i]) && (startsTerm(ns, i - 1) || ns[i - 1].group || !isKeyword(ns[i - 1]))) any = true;
  if (!any) return;
  Ns out;
  size_t i = 0;
  while (i < ns.size()) {
    // an operand starts where a value may stand
    const bool prevIsValue = !out.empty() && (out.back().group || (!isKeyword(out.back()) && out.back().kind != Tok::Op));
    if (prevIsValue || !(startsTerm(ns, i) || ((op(ns[i], "-") || op(ns[i], "+")) && startsTerm(ns, i + 1)))) {
      out.push_back(ns[i]);
      ++i;
      continue;
    }
    std::vector<Ns> operands;
    QStringList ops;
    size_t e = operandEnd(ns, i);
    operands.emplace_back(ns.begin() + long(i), ns.begin() + long(e));
    while (e + 1 < ns.size() && arithOp(ns[e]) && (startsTerm(ns, e + 1) || op(ns[e + 1], "-") || op(ns[e + 1], "+"))) {
      ops << ns[e].text;
      const size_t k = operandEnd(ns, e + 1);
      operands.emplace_back(ns.begin() + long(e) + 1, ns.begin() + long(k));
      e = k;
    }
    if (ops.isEmpty()) {
      out.insert(out.end(), operands[0].begin(), operands[0].end());
      i = e;
      continue;
    }
    auto call = [](const QString& o, Ns a, Ns b) {
      const QString fn = o == QLatin1String("+") ? QStringLiteral("kx_add") : o == QLatin1String("-") ? QStringLiteral("kx_sub")
                         : o == QLatin1String("*") ? QStringLiteral("kx_mul") : QStringLiteral("kx_div");
      Ns args = std::move(a);
      args.push_back(opn(QStringLiteral(",")));
      args.insert(args.end(), b.begin(), b.end());
      return Ns{ident(fn), grp(std::move(args))};
    };
    // products first, then sums, each from the left
    std::vector<Ns> terms{operands[0]};
    QStringList sumOps;
    for (int k = 0; k < ops.size(); ++k) {
      if (ops[k] == QLatin1String("*") || ops[k] == QLatin1String("/")) terms.back() = call(ops[k], terms.back(), operands[size_t(k) + 1]);
      else { sumOps << ops[k]; terms.push_back(operands[size_t(k) + 1]); }
    }
    Ns acc = terms[0];
    for (int k = 0; k < sumOps.size(); ++k) acc = call(sumOps[k], acc, terms[size_t(k) + 1]);
    out.insert(out.end(), acc.begin(), acc.end());
    i = e;
  }
  ns = std::move(out);
}

bool Tx::valueBefore(const Ns& out) {
  if (out.empty()) return false;
  const N& p = out.back();
  if (p.group) return true;
  if (kw(p, "END")) return true;
  return !isKeyword(p) && p.kind != Tok::Op;
}

void Tx::unaryMinus(Ns& ns) {
  for (auto& n : ns) if (n.group) unaryMinus(n.kids);
  bool any = false;
  for (const auto& n : ns) if (op(n, "-")) any = true;
  if (!any) return;
  Ns out;
  for (size_t i = 0; i < ns.size(); ++i) {
    if (!op(ns[i], "-") || valueBefore(out) || i + 1 >= ns.size() || !startsTerm(ns, i + 1)) {
      out.push_back(ns[i]);
      continue;
    }
    if (!ns[i + 1].group && ns[i + 1].kind == Tok::Number) {   // a negative literal is one operand
      out.push_back(mk(Tok::Number, u'-' + ns[i + 1].text));
      ++i;
      continue;
    }
    const size_t e = operandEnd(ns, i + 1);
    out.push_back(ident(QStringLiteral("kx_neg")));
    out.push_back(grp(Ns(ns.begin() + long(i) + 1, ns.begin() + long(e))));
    i = e - 1;
  }
  ns = std::move(out);
}

bool Tx::mayMakeExact(const Ns& ns) {
  static const QSet<QString> fns = {QStringLiteral("kx_add"), QStringLiteral("kx_sub"), QStringLiteral("kx_mul"), QStringLiteral("kx_div"),
                                    QStringLiteral("kx_num"), QStringLiteral("kx_neg"), QStringLiteral("SUM"), QStringLiteral("AVG"),
                                    QStringLiteral("TO_NUMBER"), QStringLiteral("MONTHS_BETWEEN")};
  for (const N& n : ns) {
    if (n.group) { if (mayMakeExact(n.kids)) return true; continue; }
    if (n.kind == Tok::Ident && fns.contains(n.text)) return true;
  }
  return false;
}

long Tx::termStartAt(const Ns& ns, long e) {
  if (e < 0) return -1;
  const N& n = ns[size_t(e)];
  if (kw(n, "END")) {
    int depth = 0;
    for (long k = e; k >= 0; --k) {
      if (kw(ns[size_t(k)], "END")) ++depth;
      if (kw(ns[size_t(k)], "CASE") && --depth == 0) return k;
    }
    return -1;
  }
  if (n.group) {
    long b = e;
    if (e >= 1 && isCallName(ns[size_t(e - 1)])) {
      b = e - 1;
      while (b >= 2 && op(ns[size_t(b - 1)], ".") && isNamePart(ns[size_t(b - 2)])) b -= 2;
    }
    return b;
  }
  if (n.kind == Tok::Number || n.kind == Tok::String || n.kind == Tok::Bind) return e;
  if (isNamePart(n)) return chainStart(ns, e);
  return -1;
}

size_t Tx::termEndAt(const Ns& ns, size_t b) {
  if (b >= ns.size()) return 0;
  const N& n = ns[b];
  if (kw(n, "CASE")) {
    int depth = 0;
    for (size_t k = b; k < ns.size(); ++k) {
      if (kw(ns[k], "CASE")) ++depth;
      if (kw(ns[k], "END") && --depth == 0) return k + 1;
    }
    return 0;
  }
  if (n.group) return b + 1;
  if (n.kind == Tok::Number || n.kind == Tok::String || n.kind == Tok::Bind) return b + 1;
  if (!isNamePart(n)) return 0;
  size_t e = b + 1;
  while (e + 1 < ns.size() && op(ns[e], ".") && isNamePart(ns[e + 1])) e += 2;
  if (e < ns.size() && ns[e].group) ++e;   // a call
  return e;
}

bool Tx::edgeBefore(const Ns& ns, long k) {
  if (k < 0) return true;
  const N& n = ns[size_t(k)];
  return !n.group && (op(n, ",") || (n.kind == Tok::Ident && isKeyword(n) && !kw(n, "END")));
}

bool Tx::edgeAfter(const Ns& ns, size_t k) {
  if (k >= ns.size()) return true;
  const N& n = ns[k];
  return !n.group && (op(n, ",") || (n.kind == Tok::Ident && isKeyword(n)));
}

bool Tx::exactText(const N& n) const {
  // kx_datecmp(column, 'text') hands back the text when the column holds no date
  if (n.group && n.kids.size() == 2 && !n.kids[0].group && n.kids[0].text == QLatin1String("kx_datecmp") && n.kids[1].group &&
      !n.kids[1].kids.empty())
    return exactText(n.kids[1].kids.back());
  if (n.group) return false;
  if (n.kind == Tok::String) {
    SimDecimal d;
    const QString body = n.text.mid(1, n.text.size() - 2);
    return simDecimalParse(body, d) && !simDecimalIsNative(d);
  }
  if (n.kind != Tok::Bind || !ctx.exactTextBind || !n.text.startsWith(u'?')) return false;
  const int k = n.text.mid(1).toInt() - 1;
  return k >= 0 && k < binds.size() && ctx.exactTextBind(binds[k]);
}

bool Tx::intervalLiteral(const N& n) {
  return !n.group && n.kind == Tok::String && n.interval;
}

N Tx::cmpCall(const Ns& a, const Ns& b) {
  Ns args = a;
  args.push_back(opn(QStringLiteral(",")));
  args.insert(args.end(), b.begin(), b.end());
  return grp(std::move(args));
}

void Tx::exactCompare(Ns& ns) {
  for (auto& n : ns) if (n.group) exactCompare(n.kids);
  // UPDATE ... SET col = value, ...: assignments, not comparisons
  size_t setFrom = ns.size(), setTo = ns.size();
  for (size_t k = 0; k < ns.size(); ++k) {
    if (kw(ns[k], "SET") && setFrom == ns.size()) setFrom = k;
    else if (setFrom != ns.size() && (kw(ns[k], "WHERE") || kw(ns[k], "RETURNING") || kw(ns[k], "WHEN"))) { setTo = k; break; }
  }
  for (size_t i = 0; i < ns.size(); ++i) {
    const N& o = ns[i];
    const bool ordering = op(o, "<") || op(o, ">") || op(o, "<=") || op(o, ">=");
    const bool equality = (op(o, "=") && !(i > setFrom && i < setTo)) || op(o, "<>") || op(o, "!=");
    if (ordering || equality) {
      const long b = termStartAt(ns, long(i) - 1);
      const size_t e = termEndAt(ns, i + 1);
      if (b < 0 || e == 0 || !edgeBefore(ns, b - 1) || !edgeAfter(ns, e)) {
        if (ordering && strictExact) fail(QStringLiteral("the comparison '%1' of this form on numbers of more than 15 digits").arg(o.text));
        continue;
      }
      // equality holds between the one form each number has; text compared
      // with a number must be converted exactly
      // and an interval equals another of the same length whatever their precisions
      const bool byValue = (e == i + 2 && (exactText(ns[i + 1]) || intervalLiteral(ns[i + 1]))) ||
                           (b == long(i) - 1 && (exactText(ns[i - 1]) || intervalLiteral(ns[i - 1])));
      if (equality && !byValue) continue;
      Ns left(ns.begin() + b, ns.begin() + long(i)), right(ns.begin() + long(i) + 1, ns.begin() + long(e));
      Ns rep{ident(QStringLiteral("kx_cmp")), cmpCall(left, right), o, mk(Tok::Number, QStringLiteral("0"))};
      ns.erase(ns.begin() + b, ns.begin() + long(e));
      ns.insert(ns.begin() + b, rep.begin(), rep.end());
      i = size_t(b) + rep.size() - 1;
      continue;
    }
    // x [NOT] BETWEEN a AND b
    if (kw(o, "BETWEEN") && !(i > 0 && (kw(ns[i - 1], "ROWS") || kw(ns[i - 1], "RANGE") || kw(ns[i - 1], "GROUPS")))) {   // not a window's frame
      const long nb = i >= 1 && kw(ns[i - 1], "NOT") ? long(i) - 1 : long(i);
      const long b = termStartAt(ns, nb - 1);
      const size_t e1 = termEndAt(ns, i + 1);
      const size_t e2 = b < 0 || e1 == 0 || e1 >= ns.size() || !kw(ns[e1], "AND") || !edgeBefore(ns, b - 1) ? 0 : termEndAt(ns, e1 + 1);
      if (e2 == 0 || !edgeAfter(ns, e2)) {
        if (strictExact) fail(QStringLiteral("BETWEEN of this form on numbers of more than 15 digits"));
        continue;
      }
      Ns x(ns.begin() + b, ns.begin() + nb), lo(ns.begin() + long(i) + 1, ns.begin() + long(e1)), hi(ns.begin() + long(e1) + 1, ns.begin() + long(e2));
      Ns inner{ident(QStringLiteral("kx_cmp")), cmpCall(x, lo), opn(QStringLiteral(">=")), mk(Tok::Number, QStringLiteral("0")), ident(QStringLiteral("AND")),
               ident(QStringLiteral("kx_cmp")), cmpCall(x, hi), opn(QStringLiteral("<=")), mk(Tok::Number, QStringLiteral("0"))};
      Ns rep;
      if (nb != long(i)) rep.push_back(ident(QStringLiteral("NOT")));
      rep.push_back(grp(std::move(inner)));
      ns.erase(ns.begin() + b, ns.begin() + long(e2));
      ns.insert(ns.begin() + b, rep.begin(), rep.end());
      i = size_t(b) + rep.size() - 1;
    }
  }
}

void Tx::exactExtremes(Ns& ns) {
  for (auto& n : ns) if (n.group) exactExtremes(n.kids);
  for (size_t i = 0; i + 1 < ns.size(); ++i) {
    if (!(kw(ns[i], "MIN") || kw(ns[i], "MAX")) || !ns[i + 1].group || (i > 0 && op(ns[i - 1], "."))) continue;
    const bool window = i + 2 < ns.size() && kw(ns[i + 2], "OVER");
    int commas = 0;
    for (const N& k : ns[i + 1].kids) if (op(k, ",")) ++commas;
    if (commas) continue;
    if (window) ns[i].text = kw(ns[i], "MIN") ? QStringLiteral("kx_wmin") : QStringLiteral("kx_wmax");
    else ns[i].text = kw(ns[i], "MIN") ? QStringLiteral("kx_min") : QStringLiteral("kx_max");
  }
}

void Tx::compoundOrder(Ns& ns, size_t at, bool strict) {
  if (ns.empty() || !(kw(ns[0], "SELECT") || kw(ns[0], "WITH"))) return;
  size_t sel = 0;
  while (sel < at && !kw(ns[sel], "SELECT")) ++sel;
  if (sel == at) return;
  std::vector<Ns> items(1);
  size_t k = sel + 1;
  if (k < at && (kw(ns[k], "DISTINCT") || kw(ns[k], "UNIQUE") || kw(ns[k], "ALL"))) ++k;
  for (; k < at && !kw(ns[k], "FROM") && !kw(ns[k], "UNION") && !kw(ns[k], "EXCEPT") && !kw(ns[k], "INTERSECT"); ++k) {
    if (op(ns[k], ",")) { items.emplace_back(); continue; }
    items.back().push_back(ns[k]);
  }
  auto nameOf = [](const Ns& it) -> N {
    if (it.empty() || it.back().group || !(it.back().kind == Tok::QIdent || (it.back().kind == Tok::Ident && !isKeyword(it.back())))) return N{};
    return it.back();
  };
  Ns order;
  size_t j = at + 2;
  Ns item;
  bool ok = true;
  auto flush = [&] {
    if (item.empty()) { ok = false; return; }
    size_t keyEnd = item.size();
    for (size_t m = 0; m < item.size(); ++m)
      if (kw(item[m], "ASC") || kw(item[m], "DESC") || kw(item[m], "NULLS")) { keyEnd = m; break; }
    N name;
    if (keyEnd == 1 && !item[0].group && item[0].kind == Tok::Number) {
      const int pos = item[0].text.toInt();
      if (pos >= 1 && pos <= int(items.size())) name = nameOf(items[size_t(pos - 1)]);
    } else if (keyEnd == 1 && !item[0].group && (item[0].kind == Tok::QIdent || (item[0].kind == Tok::Ident && !isKeyword(item[0])))) {
      name = item[0];
    }
    if (name.text.isEmpty()) { ok = false; return; }
    if (!order.empty()) order.push_back(opn(QStringLiteral(",")));
    order.push_back(ident(QStringLiteral("kx_nkey")));
    order.push_back(grp({name}));
    order.insert(order.end(), item.begin() + long(keyEnd), item.end());
    item.clear();
  };
  for (; j < ns.size(); ++j) {
    if (kw(ns[j], "LIMIT") || kw(ns[j], "FETCH") || kw(ns[j], "OFFSET")) break;
    if (op(ns[j], ",")) { flush(); continue; }
    item.push_back(ns[j]);
  }
  flush();
  if (!ok && strict) throw ETranslate{QStringLiteral("this ORDER BY of a compound query on numbers of more than 15 digits")};
  if (!ok) return;
  Ns out{ident(QStringLiteral("SELECT")), opn(QStringLiteral("*")), ident(QStringLiteral("FROM")), grp(Ns(ns.begin(), ns.begin() + long(at))),
         ident(QStringLiteral("ORDER")), ident(QStringLiteral("BY"))};
  out.insert(out.end(), order.begin(), order.end());
  out.insert(out.end(), ns.begin() + long(j), ns.end());
  ns = std::move(out);
}

void Tx::exactOrder(Ns& ns, bool strict) {
  for (auto& n : ns) if (n.group) exactOrder(n.kids, strict);
  bool compound = false;
  for (const N& n : ns) if (kw(n, "UNION") || kw(n, "EXCEPT") || kw(n, "INTERSECT")) compound = true;
  for (size_t i = 0; i + 1 < ns.size(); ++i) {
    if (!kw(ns[i], "ORDER")) continue;
    const bool siblings = kw(ns[i + 1], "SIBLINGS");
    const size_t start = i + (siblings ? 3 : 2);
    if (!siblings && !kw(ns[i + 1], "BY")) continue;
    if (compound) { compoundOrder(ns, i, strict); return; }
    // the select list of this query block
    std::vector<Ns> items;
    {
      long sel = -1;
      for (long k = long(i) - 1; k >= 0; --k) if (kw(ns[size_t(k)], "SELECT")) { sel = k; break; }
      if (sel >= 0) {
        size_t k = size_t(sel) + 1;
        if (k < ns.size() && (kw(ns[k], "DISTINCT") || kw(ns[k], "UNIQUE") || kw(ns[k], "ALL"))) ++k;
        items.emplace_back();
        for (; k < i && !kw(ns[k], "FROM"); ++k) {
          if (op(ns[k], ",")) { items.emplace_back(); continue; }
          items.back().push_back(ns[k]);
        }
        // * and t.* of the one table read: its columns
        // FROM "OWNER"."TABLE" [alias] up to WHERE, GROUP BY or this ORDER BY
        auto clauseAt = [&](size_t x) { return x == i || kw(ns[x], "WHERE") || kw(ns[x], "GROUP"); };
        const size_t f = k;
        std::vector<StoreColumn> cols;
        if (ctx.columnsOf && f + 4 <= i && kw(ns[f], "FROM") && ns[f + 1].kind == Tok::QIdent && op(ns[f + 2], ".") &&
            ns[f + 3].kind == Tok::QIdent) {
          const bool alias = !ns[f + 4].group && (ns[f + 4].kind == Tok::QIdent || (ns[f + 4].kind == Tok::Ident && !isKeyword(ns[f + 4])));
          if (alias ? f + 5 <= i && clauseAt(f + 5) : clauseAt(f + 4)) cols = ctx.columnsOf(unq(ns[f + 1].text), unq(ns[f + 3].text));
        }
        std::vector<Ns> expanded;
        for (Ns& it : items) {
          if (!it.empty() && op(it.back(), "*") && !cols.empty()) {
            for (const StoreColumn& c : cols) expanded.push_back({mk(Tok::QIdent, quoteId(c.name))});
            continue;
          }
          expanded.push_back(std::move(it));
        }
        items = std::move(expanded);
        for (Ns& it : items) {
          // without its alias
          const size_t n = it.size();
          if (n >= 2 && !it[n - 1].group && (it[n - 1].kind == Tok::QIdent || (it[n - 1].kind == Tok::Ident && !isKeyword(it[n - 1]))) &&
              !op(it[n - 2], ".")) {
            it.pop_back();
            if (!it.empty() && kw(it.back(), "AS")) it.pop_back();
          }
        }
      }
    }
    // a window's RANGE of n PRECEDING/FOLLOWING measures its ORDER BY key as a number
    bool rangeOffset = false;
    for (size_t k = start; k + 1 < ns.size(); ++k) {
      if (!kw(ns[k], "RANGE")) continue;
      for (size_t m = k + 1; m < ns.size(); ++m)
        if ((kw(ns[m], "PRECEDING") || kw(ns[m], "FOLLOWING")) && !kw(ns[m - 1], "UNBOUNDED")) rangeOffset = true;
    }
    if (rangeOffset) {
      if (strict) throw ETranslate{QStringLiteral("RANGE n PRECEDING or FOLLOWING on numbers of more than 15 digits")};
      continue;
    }
    Ns out(ns.begin(), ns.begin() + long(start));
    size_t j = start;
    Ns item;
    auto flush = [&] {
      if (item.empty()) return;
      size_t keyEnd = item.size();
      for (size_t k = 0; k < item.size(); ++k)
        if (kw(item[k], "ASC") || kw(item[k], "DESC") || kw(item[k], "NULLS")) { keyEnd = k; break; }
      Ns key(item.begin(), item.begin() + long(keyEnd));
      if (key.size() == 1 && !key[0].group && key[0].kind == Tok::Number) {
        const int pos = key[0].text.toInt();
        const bool star = pos >= 1 && pos <= int(items.size()) && !items[size_t(pos - 1)].empty() && op(items[size_t(pos - 1)].back(), "*");
        if (pos >= 1 && pos <= int(items.size()) && !items[size_t(pos - 1)].empty() && !star) key = items[size_t(pos - 1)];
        else if (strict) throw ETranslate{QStringLiteral("ORDER BY a position of SELECT * on numbers of more than 15 digits")};
        else key.clear();
      }
      if (!key.empty()) {
        out.push_back(ident(QStringLiteral("kx_nkey")));
        out.push_back(grp(key));
        out.insert(out.end(), item.begin() + long(keyEnd), item.end());
      } else {
        out.insert(out.end(), item.begin(), item.end());
      }
      item.clear();
    };
    for (; j < ns.size(); ++j) {
      const N& x = ns[j];
      if (kw(x, "LIMIT") || kw(x, "FOR") || kw(x, "ROWS") || kw(x, "RANGE") || kw(x, "FETCH") || kw(x, "OFFSET")) break;
      if (op(x, ",")) { flush(); out.push_back(x); continue; }
      item.push_back(x);
    }
    flush();
    const size_t resume = out.size();
    out.insert(out.end(), ns.begin() + long(j), ns.end());
    ns = std::move(out);
    i = resume > 0 ? resume - 1 : 0;
  }
}

size_t Tx::termEnd(const Ns& ns, size_t i) {
  if (i >= ns.size()) fail(QStringLiteral("operand of ||"));
  size_t e = i;
  if (kw(ns[i], "CASE")) {
    int depth = 0;
    for (e = i; e < ns.size(); ++e) {
      if (kw(ns[e], "CASE")) ++depth;
      if (kw(ns[e], "END") && --depth == 0) { ++e; break; }
    }
  } else if (op(ns[i], "-") || op(ns[i], "+")) {
    e = termEnd(ns, i + 1);
  } else if (ns[i].group) {
    e = i + 1;
  } else if (ns[i].kind == Tok::Ident || ns[i].kind == Tok::QIdent || ns[i].kind == Tok::String ||
             ns[i].kind == Tok::Number || ns[i].kind == Tok::Bind) {
    if (isKeyword(ns[i])) fail(QStringLiteral("operand of ||"));
    e = i + 1;
    for (;;) {
      if (e + 1 < ns.size() && op(ns[e], ".") && (ns[e + 1].kind == Tok::Ident || ns[e + 1].kind == Tok::QIdent || op(ns[e + 1], "*"))) { e += 2; continue; }
      if (e < ns.size() && ns[e].group && (ns[e - 1].kind == Tok::Ident || ns[e - 1].kind == Tok::QIdent)) { ++e; continue; }
      break;
    }
  } else {
    fail(QStringLiteral("operand of ||"));
  }
  while (e + 1 < ns.size() && (op(ns[e], "*") || op(ns[e], "/"))) e = termEnd(ns, e + 1);
  return e;
}

void Tx::concat(Ns& ns) {
  for (auto& n : ns) if (n.group) concat(n.kids);
  bool has = false;
  for (auto& n : ns) if (op(n, "||")) has = true;
  if (!has) return;
  Ns out;
  size_t i = 0;
  while (i < ns.size()) {
    const N& n = ns[i];
    const bool termStart = n.group || (!isKeyword(n) && (n.kind == Tok::Ident || n.kind == Tok::QIdent || n.kind == Tok::String ||
                                                        n.kind == Tok::Number || n.kind == Tok::Bind)) || kw(n, "CASE");
    if (!termStart) { out.push_back(n); ++i; continue; }
    size_t e = termEnd(ns, i);
    if (e < ns.size() && op(ns[e], "||")) {
      Ns args(ns.begin() + long(i), ns.begin() + long(e));
      size_t j = e;
      while (j < ns.size() && op(ns[j], "||")) {
        const size_t k = termEnd(ns, j + 1);
        args.push_back(opn(QStringLiteral(",")));
        args.insert(args.end(), ns.begin() + long(j) + 1, ns.begin() + long(k));
        j = k;
      }
      out.push_back(ident(QStringLiteral("kx_concat")));
      out.push_back(grp(std::move(args)));
      i = j;
    } else {
      out.insert(out.end(), ns.begin() + long(i), ns.begin() + long(e));
      i = e;
    }
  }
  ns = std::move(out);
}

}  // namespace kx::db::sim::dialectx
