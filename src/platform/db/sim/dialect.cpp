#include "platform/db/sim/dialect.h"
#include "platform/db/sqllex.h"
#include <QSet>

namespace kx::db::sim {

using lex::Tok;

namespace {

struct N {
  Tok kind = Tok::Ident;
  QString text;          // identifiers upper-cased (unless quoted)
  bool group = false;    // "(" kids ")"
  std::vector<N> kids;
};

using Ns = std::vector<N>;

bool kw(const N& n, const char* w) { return !n.group && n.kind == Tok::Ident && n.text == QLatin1String(w); }
bool op(const N& n, const char* o) { return !n.group && n.kind == Tok::Op && n.text == QLatin1String(o); }
N mk(Tok k, const QString& t) { N n; n.kind = k; n.text = t; return n; }
N ident(const QString& t) { return mk(Tok::Ident, t); }
N opn(const QString& t) { return mk(Tok::Op, t); }
N grp(Ns kids) { N n; n.group = true; n.kids = std::move(kids); return n; }

const QSet<QString>& keywords() {
  static const QSet<QString> k = {
      QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"), QStringLiteral("AND"), QStringLiteral("OR"),
      QStringLiteral("NOT"), QStringLiteral("AS"), QStringLiteral("THEN"), QStringLiteral("ELSE"), QStringLiteral("WHEN"),
      QStringLiteral("END"), QStringLiteral("LIKE"), QStringLiteral("IN"), QStringLiteral("IS"),
      QStringLiteral("BETWEEN"), QStringLiteral("ON"), QStringLiteral("BY"), QStringLiteral("ORDER"), QStringLiteral("GROUP"),
      QStringLiteral("HAVING"), QStringLiteral("UNION"), QStringLiteral("ALL"), QStringLiteral("DISTINCT"), QStringLiteral("ESCAPE"),
      QStringLiteral("INTO"), QStringLiteral("VALUES"), QStringLiteral("SET"), QStringLiteral("RETURNING"), QStringLiteral("USING"),
      QStringLiteral("JOIN"), QStringLiteral("LEFT"), QStringLiteral("RIGHT"), QStringLiteral("INNER"), QStringLiteral("OUTER"),
      QStringLiteral("FULL"), QStringLiteral("CROSS"), QStringLiteral("EXCEPT"), QStringLiteral("MINUS"), QStringLiteral("INTERSECT"),
      QStringLiteral("WITH"), QStringLiteral("ASC"), QStringLiteral("DESC"), QStringLiteral("NULLS"), QStringLiteral("LIMIT"),
      QStringLiteral("CONNECT"), QStringLiteral("START"), QStringLiteral("PRIOR"), QStringLiteral("EXISTS"), QStringLiteral("ANY"),
      QStringLiteral("SOME"), QStringLiteral("FOR"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("INSERT")};
  return k;
}

bool isKeyword(const N& n) { return !n.group && n.kind == Tok::Ident && keywords().contains(n.text); }

struct Tx {
  const DialectContext& ctx;
  QStringList binds;
  QSet<QString> cteNames;

  [[noreturn]] void fail(const QString& what) { throw ETranslate{what}; }

  // ---- building the tree
  Ns build(const QString& src) {
    std::vector<Ns> stack(1);
    for (const auto& t : lex::tokenize(src)) {
      if (t.kind == Tok::Space || t.kind == Tok::Comment) continue;
      QString text = t.text(src);
      if (t.kind == Tok::Op && text == QLatin1String("(")) { stack.emplace_back(); continue; }
      if (t.kind == Tok::Op && text == QLatin1String(")")) {
        if (stack.size() < 2) fail(QStringLiteral("unbalanced parentheses"));
        N g = grp(std::move(stack.back()));
        stack.pop_back();
        stack.back().push_back(std::move(g));
        continue;
      }
      if (t.kind == Tok::Op && text == QLatin1String(";")) continue;
      if (t.kind == Tok::Ident) text = text.toUpper();
      stack.back().push_back(mk(t.kind, text));
    }
    if (stack.size() != 1) fail(QStringLiteral("unbalanced parentheses"));
    return std::move(stack.front());
  }

  // ---- emitting
  static void emitTo(const Ns& ns, QString& out) {
    for (size_t i = 0; i < ns.size(); ++i) {
      const N& n = ns[i];
      const bool glue = i > 0 && (op(n, ".") || op(ns[i - 1], "."));
      if (i > 0 && !glue) out += u' ';
      if (n.group) {
        out += u'(';
        emitTo(n.kids, out);
        out += u')';
      } else {
        out += n.text;
      }
    }
  }

  // ---- pass A: words, literals, binds
  void words(Ns& ns) {
    Ns out;
    for (size_t i = 0; i < ns.size(); ++i) {
      N& n = ns[i];
      if (n.group) { words(n.kids); out.push_back(std::move(n)); continue; }
      const bool afterDot = !out.empty() && op(out.back(), ".");
      const bool beforeDot = i + 1 < ns.size() && op(ns[i + 1], ".");
      const bool beforeCall = i + 1 < ns.size() && ns[i + 1].group;
      if (n.kind == Tok::Bind) {
        QString name = n.text.mid(1);
        name = name.startsWith(u'"') ? name.mid(1, name.size() - 2) : name.toUpper();
        int idx = binds.indexOf(name);
        if (idx < 0) { binds << name; idx = int(binds.size()) - 1; }
        out.push_back(mk(Tok::Bind, QStringLiteral("?%1").arg(idx + 1)));
        continue;
      }
      if (n.kind == Tok::String) {
        if (n.text == QLatin1String("''")) { out.push_back(ident(QStringLiteral("NULL"))); continue; }
        if (n.text.startsWith(u'N') || n.text.startsWith(u'n')) n.text = n.text.mid(1);
        if (n.text.startsWith(u'q') || n.text.startsWith(u'Q')) {
          QString body = n.text.mid(3, n.text.size() - 5);
          n.text = u'\'' + body.replace(u'\'', QStringLiteral("''")) + u'\'';
        }
        out.push_back(std::move(n));
        continue;
      }
      if (n.kind == Tok::Ident && afterDot && (n.text == QLatin1String("NEXTVAL") || n.text == QLatin1String("CURRVAL"))) {
        // [schema.]sequence.NEXTVAL
        if (n.text == QLatin1String("CURRVAL")) fail(QStringLiteral("CURRVAL"));
        out.pop_back();
        if (out.empty()) fail(QStringLiteral("NEXTVAL"));
        const QString seq = unq(out.back().text);
        out.pop_back();
        QString owner = ctx.user;
        if (out.size() >= 2 && op(out.back(), ".")) {
          out.pop_back();
          owner = unq(out.back().text);
          out.pop_back();
        }
        auto lit = [](const QString& s) { return mk(Tok::String, u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''); };
        out.push_back(ident(QStringLiteral("kx_nextval")));
        out.push_back(grp({lit(owner), opn(QStringLiteral(",")), lit(seq)}));
        continue;
      }
      if (n.kind == Tok::Ident && !afterDot && !beforeDot && !beforeCall) {
        if (n.text == QLatin1String("USER")) { out.push_back(ident(QStringLiteral("kx_user"))); out.push_back(grp({})); continue; }
        if (n.text == QLatin1String("SYSDATE")) { out.push_back(ident(QStringLiteral("kx_sysdate"))); out.push_back(grp({})); continue; }
        if (n.text == QLatin1String("SYSTIMESTAMP") || n.text == QLatin1String("CURRENT_TIMESTAMP")) {
          out.push_back(ident(QStringLiteral("kx_sysdate"))); out.push_back(grp({})); continue;
        }
        if (n.text == QLatin1String("UID")) { out.push_back(ident(QStringLiteral("kx_uid"))); out.push_back(grp({})); continue; }
        if (n.text == QLatin1String("MINUS")) { out.push_back(ident(QStringLiteral("EXCEPT"))); continue; }
        if (n.text == QLatin1String("LEVEL") || n.text == QLatin1String("CONNECT_BY_ROOT") || n.text == QLatin1String("SYS_CONNECT_BY_PATH"))
          fail(QStringLiteral("hierarchical query (%1)").arg(n.text));
        if (n.text == QLatin1String("DATE") && i + 1 < ns.size() && ns[i + 1].kind == Tok::String && !ns[i + 1].group) {
          out.push_back(ident(QStringLiteral("TO_DATE")));
          out.push_back(grp({ns[i + 1], opn(QStringLiteral(",")), mk(Tok::String, QStringLiteral("'YYYY-MM-DD'"))}));
          ++i;
          continue;
        }
      }
      static const QSet<QString> storeWords = {QStringLiteral("DEFERRABLE"), QStringLiteral("DEFERRED"), QStringLiteral("LIMIT"),
                                               QStringLiteral("AUTOINCREMENT"), QStringLiteral("GLOB"), QStringLiteral("REGEXP"),
                                               QStringLiteral("INITIALLY"), QStringLiteral("IMMEDIATE"), QStringLiteral("EXCLUSIVE"),
                                               QStringLiteral("NOTNULL"), QStringLiteral("ISNULL"), QStringLiteral("INDEXED"),
                                               QStringLiteral("OFFSET"), QStringLiteral("NOTHING"), QStringLiteral("TEMP")};
      if (n.kind == Tok::Ident && storeWords.contains(n.text)) { n.kind = Tok::QIdent; n.text = quoteId(n.text); }
      if (n.kind == Tok::Ident && n.text.contains(u'#')) { n.kind = Tok::QIdent; n.text = quoteId(n.text); }
      if (n.kind == Tok::Op && n.text == QLatin1String("@")) fail(QStringLiteral("database link"));
      if (n.kind == Tok::Op && (n.text == QLatin1String("^=") )) n.text = QStringLiteral("<>");
      out.push_back(std::move(n));
    }
    ns = std::move(out);
  }

  // ---- table references
  void qualify(Ns& item, bool addAlias = true) {
    // item starts with the table reference
    if (item.empty() || item[0].group) return;
    if (item[0].kind != Tok::Ident && item[0].kind != Tok::QIdent) return;
    if (item.size() >= 3 && op(item[1], ".")) {
      const QString schema = item[0].text;
      if ((schema == QLatin1String("SYS") || schema == QLatin1String("PUBLIC")) && ctx.isDictionary(unq(item[2].text)))
        item.erase(item.begin(), item.begin() + 2);
      return;
    }
    const QString name = unq(item[0].text);
    if (item[0].kind == Tok::Ident && (cteNames.contains(name) || ctx.isDictionary(name))) return;
    QString table = name;
    QString owner = ctx.resolve ? ctx.resolve(name, table) : QString();
    if (owner.isEmpty()) owner = ctx.user;
    Ns q{mk(Tok::QIdent, quoteId(owner)), opn(QStringLiteral(".")), mk(Tok::QIdent, quoteId(table))};
    // keep the name the statement used as the alias when it had none
    bool hasAlias = item.size() >= 2 && (item[1].kind == Tok::Ident || item[1].kind == Tok::QIdent) && !isKeyword(item[1]);
    if (item.size() >= 2 && kw(item[1], "AS")) hasAlias = true;
    item.erase(item.begin());
    item.insert(item.begin(), q.begin(), q.end());
    if (addAlias && !hasAlias && table == name) item.insert(item.begin() + 3, mk(Tok::QIdent, quoteId(name)));
  }
  static QString unq(const QString& s) { return s.startsWith(u'"') ? s.mid(1, s.size() - 2) : s; }
  static QString quoteId(const QString& s) { return u'"' + QString(s).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

  void ctes(const Ns& ns) {
    for (auto& n : ns) if (n.group) ctes(n.kids);
    for (size_t i = 0; i + 2 < ns.size(); ++i) {
      if ((kw(ns[i], "WITH") || op(ns[i], ",")) && ns[i + 1].kind == Tok::Ident && !ns[i + 1].group &&
          (kw(ns[i + 2], "AS") || (ns[i + 2].group && i + 3 < ns.size() && kw(ns[i + 3], "AS"))))
        cteNames.insert(ns[i + 1].text);
    }
  }

  // ---- pass B: blocks
  void blocks(Ns& ns) {
    for (auto& n : ns) if (n.group) blocks(n.kids);
    // split into set-operation members
    Ns out;
    size_t start = 0;
    for (size_t i = 0; i <= ns.size(); ++i) {
      const bool end = i == ns.size();
      if (end || kw(ns[i], "UNION") || kw(ns[i], "EXCEPT") || kw(ns[i], "INTERSECT")) {
        Ns part(ns.begin() + long(start), ns.begin() + long(i));
        const bool last = end && start == 0;
        block(part, last || end);
        out.insert(out.end(), part.begin(), part.end());
        if (!end) {
          out.push_back(ns[i]);
          if (i + 1 < ns.size() && kw(ns[i + 1], "ALL")) { out.push_back(ns[i + 1]); ++i; }
          start = i + 1;
        }
      }
    }
    ns = std::move(out);
  }

  void block(Ns& b, bool lastMember) {
    if (b.empty()) return;
    // DML targets
    if (kw(b[0], "INSERT") || kw(b[0], "MERGE")) {
      for (size_t i = 1; i < b.size(); ++i) if (kw(b[i], "INTO")) { qualifyAt(b, i + 1); break; }
    } else if (kw(b[0], "UPDATE")) {
      qualifyAt(b, 1);
    } else if (kw(b[0], "DELETE")) {
      qualifyAt(b, b.size() > 1 && kw(b[1], "FROM") ? 2 : 1);
    }
    size_t sel = 0;
    while (sel < b.size() && !kw(b[sel], "SELECT")) ++sel;
    if (sel == b.size()) return;
    size_t from = b.size(), where = b.size(), whereEnd = b.size();
    for (size_t i = sel + 1; i < b.size(); ++i) {
      if (kw(b[i], "FROM") && from == b.size()) from = i;
      else if (kw(b[i], "WHERE") && from != b.size() && where == b.size()) where = i;
      else if ((kw(b[i], "GROUP") || kw(b[i], "ORDER") || kw(b[i], "HAVING") || kw(b[i], "CONNECT") ||
                kw(b[i], "START") || kw(b[i], "FOR")) && from != b.size()) {
        if (kw(b[i], "CONNECT") || kw(b[i], "START")) fail(QStringLiteral("CONNECT BY"));
        if (where != b.size() && whereEnd == b.size()) whereEnd = i;
        if (where == b.size() && whereEnd == b.size()) { whereEnd = i; }
      }
    }
    for (size_t i = sel + 1; i < from && i < b.size(); ++i)
      if (kw(b[i], "ROWNUM")) fail(QStringLiteral("ROWNUM in the select list"));
    if (from == b.size()) return;
    const size_t fromEnd = where != b.size() ? where : whereEnd;
    // FROM items
    std::vector<Ns> items(1);
    bool ansi = false;
    for (size_t i = from + 1; i < fromEnd; ++i) {
      if (op(b[i], ",")) { items.emplace_back(); continue; }
      if (kw(b[i], "JOIN")) ansi = true;
      items.back().push_back(b[i]);
    }
    for (auto& it : items) {
      if (ansi) qualifyAnsi(it);
      else qualify(it);
    }
    // WHERE conjuncts
    std::vector<Ns> conj;
    if (where != b.size()) {
      conj.emplace_back();
      int between = 0;
      for (size_t i = where + 1; i < whereEnd; ++i) {
        if (kw(b[i], "BETWEEN")) ++between;
        if (kw(b[i], "AND")) {
          if (between > 0) { --between; conj.back().push_back(b[i]); continue; }
          conj.emplace_back();
          continue;
        }
        conj.back().push_back(b[i]);
      }
    }
    // ROWNUM limits
    QString limit;
    for (size_t c = 0; c < conj.size();) {
      Ns& x = conj[c];
      bool has = false;
      for (auto& n : x) if (kw(n, "ROWNUM")) has = true;
      if (!has) { ++c; continue; }
      if (x.size() == 3 && kw(x[0], "ROWNUM") && (x[2].kind == Tok::Number || x[2].kind == Tok::Bind)) {
        const QString v = x[2].text;
        if (op(x[1], "<=")) limit = v;
        else if (op(x[1], "<")) limit = x[2].kind == Tok::Number ? QString::number(v.toLongLong() - 1) : u'(' + v + QStringLiteral(" - 1)");
        else if (op(x[1], "=") && v == QLatin1String("1")) limit = QStringLiteral("1");
        else fail(QStringLiteral("ROWNUM condition"));
        conj.erase(conj.begin() + long(c));
        continue;
      }
      fail(QStringLiteral("ROWNUM condition"));
    }
    if (!limit.isEmpty()) {
      for (size_t i = whereEnd; i < b.size(); ++i)
        if (kw(b[i], "ORDER") || kw(b[i], "GROUP")) fail(QStringLiteral("ROWNUM with ORDER BY or GROUP BY"));
      if (!lastMember) fail(QStringLiteral("ROWNUM in a set operation"));
    }
    // outer joins
    std::vector<QString> outerOf(conj.size());
    bool anyOuter = false;
    for (size_t c = 0; c < conj.size(); ++c) {
      Ns& x = conj[c];
      Ns kept;
      for (size_t i = 0; i < x.size(); ++i) {
        if (x[i].group && x[i].kids.size() == 1 && op(x[i].kids[0], "+")) {
          if (i < 2 || !op(x[i - 2], ".") || i < 3) fail(QStringLiteral("outer join on an unqualified column"));
          const QString alias = unq(x[i - 3].text);
          if (!outerOf[c].isEmpty() && outerOf[c] != alias) fail(QStringLiteral("outer join on two tables in one condition"));
          outerOf[c] = alias;
          anyOuter = true;
          continue;
        }
        kept.push_back(x[i]);
      }
      for (auto& n : kept) if (kw(n, "OR")) { if (!outerOf[c].isEmpty()) fail(QStringLiteral("outer join inside OR")); }
      x = std::move(kept);
    }
    if (anyOuter && ansi) fail(QStringLiteral("(+) mixed with JOIN"));
    Ns newFrom;
    if (anyOuter) {
      auto aliasOf = [&](const Ns& it) -> QString {
        if (it.empty()) return {};
        const N& last = it.back();
        if (last.kind == Tok::Ident || last.kind == Tok::QIdent) return unq(last.text);
        return {};
      };
      std::vector<bool> isOuter(items.size(), false);
      for (size_t k = 0; k < items.size(); ++k)
        for (auto& o : outerOf) if (!o.isEmpty() && aliasOf(items[k]) == o) isOuter[k] = true;
      bool first = true;
      for (size_t k = 0; k < items.size(); ++k) {
        if (isOuter[k]) continue;
        if (!first) newFrom.push_back(opn(QStringLiteral(",")));
        newFrom.insert(newFrom.end(), items[k].begin(), items[k].end());
        first = false;
      }
      if (first) fail(QStringLiteral("outer join without an inner table"));
      for (size_t k = 0; k < items.size(); ++k) {
        if (!isOuter[k]) continue;
        newFrom.push_back(ident(QStringLiteral("LEFT")));
        newFrom.push_back(ident(QStringLiteral("JOIN")));
        newFrom.insert(newFrom.end(), items[k].begin(), items[k].end());
        newFrom.push_back(ident(QStringLiteral("ON")));
        bool f2 = true;
        for (size_t c = 0; c < conj.size(); ++c) {
          if (outerOf[c] != aliasOf(items[k])) continue;
          if (!f2) newFrom.push_back(ident(QStringLiteral("AND")));
          newFrom.push_back(grp(conj[c]));
          f2 = false;
        }
      }
      for (size_t c = conj.size(); c-- > 0;) if (!outerOf[c].isEmpty()) conj.erase(conj.begin() + long(c));
    } else {
      for (size_t k = 0; k < items.size(); ++k) {
        if (k) newFrom.push_back(opn(QStringLiteral(",")));
        newFrom.insert(newFrom.end(), items[k].begin(), items[k].end());
      }
    }
    Ns r(b.begin(), b.begin() + long(from) + 1);
    r.insert(r.end(), newFrom.begin(), newFrom.end());
    if (!conj.empty()) {
      r.push_back(ident(QStringLiteral("WHERE")));
      for (size_t c = 0; c < conj.size(); ++c) {
        if (c) r.push_back(ident(QStringLiteral("AND")));
        r.push_back(grp(conj[c]));
      }
    }
    r.insert(r.end(), b.begin() + long(whereEnd), b.end());
    if (!limit.isEmpty()) {
      r.push_back(ident(QStringLiteral("LIMIT")));
      r.push_back(mk(Tok::Number, limit));
    }
    b = std::move(r);
  }

  void qualifyAt(Ns& b, size_t i) {
    if (i >= b.size()) return;
    Ns item(b.begin() + long(i), b.end());
    qualify(item, false);
    Ns head(b.begin(), b.begin() + long(i));
    head.insert(head.end(), item.begin(), item.end());
    b = std::move(head);
  }

  void qualifyAnsi(Ns& it) {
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

  // ---- pass C: "||" as a concatenation that treats NULL as empty
  size_t termEnd(const Ns& ns, size_t i) {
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

  void concat(Ns& ns) {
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
};

}  // namespace

Translated translate(const QString& oracleSql, const DialectContext& ctx) {
  Tx tx{ctx, {}, {}};
  Ns ns = tx.build(oracleSql);
  tx.words(ns);
  tx.ctes(ns);
  tx.blocks(ns);
  tx.concat(ns);
  Translated t;
  Tx::emitTo(ns, t.sql);
  t.bindOrder = tx.binds;
  return t;
}

}  // namespace kx::db::sim
