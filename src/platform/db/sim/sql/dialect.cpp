#include "platform/db/sim/sql/dialect.h"
#include "platform/db/sim/sql/simnumber.h"
#include "platform/db/sqllex.h"
#include <QSet>
#include <map>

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
  QStringList columnTypes;
  bool typesDone = false;
  bool userTables = false;   // the statement names a table of a schema
  bool exactLiterals = false;  // a literal only the exact form of a number keeps
  bool strictExact = false;    // such numbers may meet: what cannot be made exact is refused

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

  // An integer literal SQLite reads as an int64; any other goes through kx_num.
  static bool exactLiteral(const QString& t) {
    for (const QChar ch : t) if (!ch.isDigit()) return false;
    if (t.size() < 19) return true;
    bool ok = false;
    t.toLongLong(&ok);
    return ok;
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
      if (n.kind == Tok::Number && !exactLiteral(n.text)) {
        // SQLite would read it as a double: kx_num keeps every digit, and
        // a sign in front belongs to the literal
        QString text = n.text;
        const bool signAt = !out.empty() && op(out.back(), "-") &&
                            (out.size() < 2 || (!out[out.size() - 2].group && (out[out.size() - 2].kind == Tok::Op || isKeyword(out[out.size() - 2])) &&
                                                !kw(out[out.size() - 2], "END")));
        if (signAt) { out.pop_back(); text.prepend(u'-'); }
        SimDecimal lit;
        if (simDecimalParse(text, lit) && !simDecimalIsNative(lit)) exactLiterals = true;
        out.push_back(ident(QStringLiteral("kx_num")));
        out.push_back(grp({mk(Tok::String, u'\'' + text + u'\'')}));
        continue;
      }
      if (n.kind == Tok::Ident && afterDot && (n.text == QLatin1String("NEXTVAL") || n.text == QLatin1String("CURRVAL"))) {
        // [schema.]sequence.NEXTVAL
        const bool curr = n.text == QLatin1String("CURRVAL");
        out.pop_back();
        if (out.empty()) fail(n.text);
        const QString seq = unq(out.back().text);
        out.pop_back();
        QString owner = ctx.user;
        if (out.size() >= 2 && op(out.back(), ".")) {
          out.pop_back();
          owner = unq(out.back().text);
          out.pop_back();
        }
        auto lit = [](const QString& s) { return mk(Tok::String, u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''); };
        out.push_back(ident(curr ? QStringLiteral("kx_currval") : QStringLiteral("kx_nextval")));
        out.push_back(grp({lit(owner), opn(QStringLiteral(",")), lit(seq)}));
        continue;
      }
      // EXTRACT(YEAR FROM d) -> kx_extract('YEAR', d)
      // LISTAGG([DISTINCT] x [, sep]) [WITHIN GROUP (ORDER BY k [DESC] [NULLS ...], ...)]
      // -> KX_LISTAGG(x, sep, 'spec', k, ...): spec "D" or "-" (distinct),
      // then per key A/D and F/L (nulls first or last)
      if (n.kind == Tok::Ident && n.text == QLatin1String("LISTAGG") && beforeCall && !afterDot) {
        std::vector<Ns> parts(1);
        for (const N& a : ns[i + 1].kids) {
          if (op(a, ",")) { parts.emplace_back(); continue; }
          parts.back().push_back(a);
        }
        bool distinct = false;
        if (!parts[0].empty() && (kw(parts[0][0], "DISTINCT") || kw(parts[0][0], "ALL"))) {
          distinct = kw(parts[0][0], "DISTINCT");
          parts[0].erase(parts[0].begin());
        }
        for (const Ns& p : parts)
          for (const N& x : p) if (kw(x, "ON") || kw(x, "OVERFLOW")) fail(QStringLiteral("LISTAGG ... ON OVERFLOW"));
        if (parts[0].empty() || parts.size() > 2) fail(QStringLiteral("LISTAGG arguments"));
        Ns sep = parts.size() > 1 ? parts[1] : Ns{ident(QStringLiteral("NULL"))};
        QStringList spec{distinct ? QStringLiteral("D") : QStringLiteral("-")};
        std::vector<Ns> keys;
        size_t next = i + 2;
        if (next + 2 < ns.size() && kw(ns[next], "WITHIN") && kw(ns[next + 1], "GROUP") && ns[next + 2].group) {
          const Ns& g = ns[next + 2].kids;
          if (g.size() < 3 || !kw(g[0], "ORDER") || !kw(g[1], "BY")) fail(QStringLiteral("LISTAGG ... WITHIN GROUP"));
          Ns cur;
          auto flush = [&] {
            if (cur.empty()) fail(QStringLiteral("LISTAGG ... WITHIN GROUP"));
            bool desc = false;
            QString nulls;
            if (cur.size() >= 2 && kw(cur[cur.size() - 2], "NULLS")) { nulls = cur.back().text; cur.resize(cur.size() - 2); }
            if (!cur.empty() && (kw(cur.back(), "ASC") || kw(cur.back(), "DESC"))) { desc = kw(cur.back(), "DESC"); cur.pop_back(); }
            if (cur.empty()) fail(QStringLiteral("LISTAGG ... WITHIN GROUP"));
            const bool first = nulls.isEmpty() ? desc : nulls == QLatin1String("FIRST");
            spec << QString(desc ? u'D' : u'A') + QString(first ? u'F' : u'L');
            keys.push_back(cur);
            cur.clear();
          };
          for (size_t k = 2; k < g.size(); ++k) {
            if (op(g[k], ",")) { flush(); continue; }
            cur.push_back(g[k]);
          }
          flush();
          next += 3;
        }
        if (next < ns.size() && kw(ns[next], "OVER")) fail(QStringLiteral("LISTAGG ... OVER"));
        Ns args = parts[0];
        args.push_back(opn(QStringLiteral(",")));
        args.insert(args.end(), sep.begin(), sep.end());
        args.push_back(opn(QStringLiteral(",")));
        args.push_back(mk(Tok::String, u'\'' + spec.join(u'|') + u'\''));
        for (const Ns& k : keys) {
          args.push_back(opn(QStringLiteral(",")));
          args.insert(args.end(), k.begin(), k.end());
        }
        words(args);
        out.push_back(ident(QStringLiteral("KX_LISTAGG")));
        out.push_back(grp(std::move(args)));
        i = next - 1;
        continue;
      }
      if (n.kind == Tok::Ident && n.text == QLatin1String("EXTRACT") && beforeCall && !afterDot) {
        Ns& k = ns[i + 1].kids;
        if (k.size() < 3 || k[0].group || k[0].kind != Tok::Ident || !kw(k[1], "FROM")) fail(QStringLiteral("EXTRACT"));
        static const QSet<QString> fields = {QStringLiteral("YEAR"), QStringLiteral("MONTH"), QStringLiteral("DAY"),
                                             QStringLiteral("HOUR"), QStringLiteral("MINUTE"), QStringLiteral("SECOND"),
                                             QStringLiteral("TIMEZONE_HOUR"), QStringLiteral("TIMEZONE_MINUTE"),
                                             QStringLiteral("TIMEZONE_REGION"), QStringLiteral("TIMEZONE_ABBR")};
        if (!fields.contains(k[0].text)) fail(QStringLiteral("EXTRACT(%1 FROM ...)").arg(k[0].text));
        Ns args{mk(Tok::String, u'\'' + k[0].text + u'\''), opn(QStringLiteral(","))};
        args.insert(args.end(), k.begin() + 2, k.end());
        words(args);
        out.push_back(ident(QStringLiteral("kx_extract")));
        out.push_back(grp(std::move(args)));
        ++i;
        continue;
      }
      if (n.kind == Tok::Ident && !afterDot && !beforeDot && !beforeCall) {
        if (n.text == QLatin1String("USER")) { out.push_back(ident(QStringLiteral("kx_user"))); out.push_back(grp({})); continue; }
        if (n.text == QLatin1String("SYSDATE")) { out.push_back(ident(QStringLiteral("kx_sysdate"))); out.push_back(grp({})); continue; }
        if (n.text == QLatin1String("SYSTIMESTAMP")) {
          out.push_back(ident(QStringLiteral("kx_systimestamp"))); out.push_back(grp({})); continue;
        }
        // the session's clock and zones
        static const QHash<QString, QString> sessionClock = {
            {QStringLiteral("CURRENT_DATE"), QStringLiteral("kx_current_date")}, {QStringLiteral("CURRENT_TIMESTAMP"), QStringLiteral("kx_current_timestamp")},
            {QStringLiteral("LOCALTIMESTAMP"), QStringLiteral("kx_localtimestamp")}, {QStringLiteral("SESSIONTIMEZONE"), QStringLiteral("kx_sessiontimezone")},
            {QStringLiteral("DBTIMEZONE"), QStringLiteral("kx_dbtimezone")}};
        if (const auto it = sessionClock.constFind(n.text); it != sessionClock.constEnd()) {
          out.push_back(ident(it.value())); out.push_back(grp({})); continue;
        }
        if (n.text == QLatin1String("UID")) { out.push_back(ident(QStringLiteral("kx_uid"))); out.push_back(grp({})); continue; }
        if (n.text == QLatin1String("MINUS")) { out.push_back(ident(QStringLiteral("EXCEPT"))); continue; }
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

  // ---- a text literal compared with a column (or a call): Oracle converts
  // the text to the column's type. A DATE column cannot be told apart here,
  // so the literal goes through kx_datecmp(column, literal), which converts it by
  // NLS_DATE_FORMAT when the column's value is a DATE (ORA-01861 when it
  // does not match) and leaves it as it is otherwise.
  static bool isCmpOp(const N& n) {
    static const QSet<QString> ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<"),
                                      QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
    return !n.group && n.kind == Tok::Op && ops.contains(n.text);
  }
  // text with no digit is no date in any format the program meets; leaving
  // it alone keeps SQLite's index on the column usable
  static bool isLit(const N& n) {
    if (n.group || n.kind != Tok::String) return false;
    for (const QChar ch : n.text) if (ch.isDigit()) return true;
    return false;
  }
  static bool isNamePart(const N& n) { return !n.group && (n.kind == Tok::QIdent || (n.kind == Tok::Ident && !isKeyword(n))); }
  // where a predicate operand may start or end: the edge of the list or a keyword
  static bool edgeAt(const Ns& ns, long k) {
    if (k < 0 || k >= long(ns.size())) return true;
    if (kw(ns[size_t(k)], "SET")) return false;   // UPDATE ... SET col = 'text' stores, not compares
    return !ns[size_t(k)].group && ns[size_t(k)].kind == Tok::Ident && isKeyword(ns[size_t(k)]);
  }
  // a call whose value may be a DATE (TRUNC(d), ADD_MONTHS(d, 1)); not one
  // that must run once per row
  static bool isCallName(const N& n) {
    return !n.group && n.kind == Tok::Ident && !isKeyword(n) && n.text != QLatin1String("kx_nextval") &&
           n.text != QLatin1String("kx_currval");
  }
  // [a.]b.c or f(...) ending at e (inclusive): its first index, or -1
  static long chainStart(const Ns& ns, long e) {
    if (e >= 1 && ns[size_t(e)].group && isCallName(ns[size_t(e - 1)]) && (e < 2 || !op(ns[size_t(e - 2)], "."))) return e - 1;
    if (e < 0 || !isNamePart(ns[size_t(e)])) return -1;
    long b = e;
    while (b >= 2 && op(ns[size_t(b - 1)], ".") && isNamePart(ns[size_t(b - 2)])) b -= 2;
    return b;
  }
  // [a.]b.c or f(...) starting at b: its last index, or -1
  static long chainEnd(const Ns& ns, long b) {
    if (b + 1 < long(ns.size()) && isCallName(ns[size_t(b)]) && ns[size_t(b + 1)].group) return b + 1;
    if (b >= long(ns.size()) || !isNamePart(ns[size_t(b)])) return -1;
    long e = b;
    while (e + 2 < long(ns.size()) && op(ns[size_t(e + 1)], ".") && isNamePart(ns[size_t(e + 2)])) e += 2;
    return e;
  }
  // a ROWID is never a date
  static bool rowidAt(const Ns& ns, long e) { return e >= 0 && kw(ns[size_t(e)], "ROWID"); }
  static N dateCmp(const Ns& ns, long b, long e, const N& lit) {
    Ns args(ns.begin() + b, ns.begin() + e + 1);
    args.push_back(opn(QStringLiteral(",")));
    args.push_back(lit);
    N call = grp(std::move(args));
    return call;
  }
  // a literal with a digit, or a bind that holds text
  bool dateOperand(const N& n) const {
    if (isLit(n)) return true;
    if (n.group || n.kind != Tok::Bind || !ctx.textBind || !n.text.startsWith(u'?')) return false;
    const int k = n.text.mid(1).toInt() - 1;
    return k >= 0 && k < binds.size() && ctx.textBind(binds[k]);
  }
  void dateLiterals(Ns& ns) {
    for (auto& n : ns) if (n.group) dateLiterals(n.kids);
    for (long i = 0; i < long(ns.size()); ++i) {
      // column op 'text'
      if (isCmpOp(ns[size_t(i)]) && i + 1 < long(ns.size()) && dateOperand(ns[size_t(i + 1)]) && edgeAt(ns, i + 2)) {
        const long b = chainStart(ns, i - 1);
        if (b >= 0 && edgeAt(ns, b - 1) && !rowidAt(ns, i - 1)) {
          N call = dateCmp(ns, b, i - 1, ns[size_t(i + 1)]);
          ns[size_t(i + 1)] = grp({ident(QStringLiteral("kx_datecmp")), std::move(call)});
        }
        continue;
      }
      // 'text' op column
      if (isCmpOp(ns[size_t(i)]) && i >= 1 && dateOperand(ns[size_t(i - 1)]) && edgeAt(ns, i - 2)) {
        const long e = chainEnd(ns, i + 1);
        if (e >= 0 && edgeAt(ns, e + 1) && !rowidAt(ns, e)) {
          N call = dateCmp(ns, i + 1, e, ns[size_t(i - 1)]);
          ns[size_t(i - 1)] = grp({ident(QStringLiteral("kx_datecmp")), std::move(call)});
        }
        continue;
      }
      // column [NOT] BETWEEN 'a' AND 'b'
      if (kw(ns[size_t(i)], "BETWEEN") && i + 3 < long(ns.size()) && dateOperand(ns[size_t(i + 1)]) && kw(ns[size_t(i + 2)], "AND") &&
          dateOperand(ns[size_t(i + 3)]) && edgeAt(ns, i + 4)) {
        const long nb = i >= 1 && kw(ns[size_t(i - 1)], "NOT") ? i - 1 : i;
        const long b = chainStart(ns, nb - 1);
        if (b >= 0 && edgeAt(ns, b - 1)) {
          for (long k : {i + 1, i + 3}) {
            N call = dateCmp(ns, b, nb - 1, ns[size_t(k)]);
            ns[size_t(k)] = grp({ident(QStringLiteral("kx_datecmp")), std::move(call)});
          }
        }
        continue;
      }
      // column [NOT] IN ('a', 'b', ...)
      if (kw(ns[size_t(i)], "IN") && i + 1 < long(ns.size()) && ns[size_t(i + 1)].group && edgeAt(ns, i + 2)) {
        Ns& list = ns[size_t(i + 1)].kids;
        bool allLits = !list.empty();
        for (size_t k = 0; k < list.size(); ++k) allLits = allLits && (k % 2 == 0 ? dateOperand(list[k]) : op(list[k], ","));
        const long nb = i >= 1 && kw(ns[size_t(i - 1)], "NOT") ? i - 1 : i;
        const long b = chainStart(ns, nb - 1);
        if (allLits && b >= 0 && edgeAt(ns, b - 1)) {
          for (size_t k = 0; k < list.size(); k += 2) {
            N call = dateCmp(ns, b, nb - 1, list[k]);
            list[k] = grp({ident(QStringLiteral("kx_datecmp")), std::move(call)});
          }
        }
      }
    }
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
      else
        userTables = true;
      return;
    }
    const QString name = unq(item[0].text);
    if (item[0].kind == Tok::Ident && (cteNames.contains(name) || ctx.isDictionary(name))) return;
    QString table = name;
    QString owner = ctx.resolve ? ctx.resolve(name, table) : QString();
    if (owner.isEmpty()) owner = ctx.user;
    userTables = true;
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
    bool compound = false;
    for (const auto& n : ns) if (kw(n, "UNION") || kw(n, "EXCEPT") || kw(n, "INTERSECT")) compound = true;
    // split into set-operation members
    Ns out;
    size_t start = 0;
    for (size_t i = 0; i <= ns.size(); ++i) {
      const bool end = i == ns.size();
      if (end || kw(ns[i], "UNION") || kw(ns[i], "EXCEPT") || kw(ns[i], "INTERSECT")) {
        Ns part(ns.begin() + long(start), ns.begin() + long(i));
        block(part, compound);
        out.insert(out.end(), part.begin(), part.end());
        if (!end) {
          out.push_back(ns[i]);
          if (i + 1 < ns.size() && kw(ns[i + 1], "ALL")) { out.push_back(ns[i + 1]); ++i; }
          start = i + 1;
        }
      }
    }
    ns = std::move(out);
    insertSelectChecks(ns);
  }

  // INSERT ... SELECT: the rows pass through kx_store as VALUES do, by
  // position: WITH "kx$i"("kx$1", ...) AS (the query) SELECT kx_store(...)
  void insertSelectChecks(Ns& ns) {
    if (!ctx.columnsOf || ns.empty() || !kw(ns[0], "INSERT")) return;
    size_t t = 1;
    while (t < ns.size() && !kw(ns[t], "INTO")) ++t;
    ++t;
    if (t + 2 >= ns.size() || ns[t].kind != Tok::QIdent || !op(ns[t + 1], ".") || ns[t + 2].kind != Tok::QIdent) return;
    const QString owner = unq(ns[t].text), table = unq(ns[t + 2].text);
    size_t i = t + 3;
    if (i < ns.size() && !ns[i].group && (ns[i].kind == Tok::QIdent || (ns[i].kind == Tok::Ident && !isKeyword(ns[i])))) ++i;   // alias
    auto isQuery = [](const N& n) { return kw(n, "SELECT") || kw(n, "WITH") || (n.group && !n.kids.empty() && (kw(n.kids[0], "SELECT") || kw(n.kids[0], "WITH"))); };
    const std::vector<StoreColumn> cols = ctx.columnsOf(owner, table);
    if (cols.empty()) return;
    QStringList names;
    if (i < ns.size() && ns[i].group && !isQuery(ns[i])) {
      Ns part;
      for (const N& n : ns[i].kids) {
        if (op(n, ",")) { if (part.size() == 1) names << unq(part[0].text); part.clear(); continue; }
        part.push_back(n);
      }
      if (part.size() == 1) names << unq(part[0].text);
      ++i;
    } else {
      for (const auto& c : cols) names << c.name;
    }
    if (i >= ns.size() || !isQuery(ns[i])) return;
    size_t end = ns.size();
    for (size_t k = i; k < ns.size(); ++k) if (kw(ns[k], "RETURNING") || kw(ns[k], "LOG")) { end = k; break; }
    Ns query(ns.begin() + long(i), ns.begin() + long(end));
    Ns colList, items;
    auto lit = [](const QString& s) { return mk(Tok::String, u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''); };
    for (int k = 0; k < names.size(); ++k) {
      const QString v = QStringLiteral("\"kx$%1\"").arg(k + 1);
      if (k) { colList.push_back(opn(QStringLiteral(","))); items.push_back(opn(QStringLiteral(","))); }
      colList.push_back(mk(Tok::QIdent, v));
      const StoreColumn* c = nullptr;
      for (const auto& x : cols) if (x.name == names[k]) c = &x;
      if (!c || c->spec.isEmpty()) { items.push_back(mk(Tok::QIdent, v)); continue; }
      items.push_back(ident(QStringLiteral("kx_store")));
      items.push_back(grp({lit(c->spec), opn(QStringLiteral(",")), lit(QStringLiteral("\"%1\".\"%2\".\"%3\"").arg(owner, table, c->name)),
                           opn(QStringLiteral(",")), mk(Tok::QIdent, v)}));
    }
    Ns w{ident(QStringLiteral("WITH")), mk(Tok::QIdent, QStringLiteral("\"kx$i\"")), grp(colList), ident(QStringLiteral("AS")), grp(query),
         ident(QStringLiteral("SELECT"))};
    w.insert(w.end(), items.begin(), items.end());
    w.push_back(ident(QStringLiteral("FROM")));
    w.push_back(mk(Tok::QIdent, QStringLiteral("\"kx$i\"")));
    Ns out(ns.begin(), ns.begin() + long(i));
    out.insert(out.end(), w.begin(), w.end());
    out.insert(out.end(), ns.begin() + long(end), ns.end());
    ns = std::move(out);
  }

  void block(Ns& b, bool compound) {
    if (b.empty()) return;
    // DML targets
    if (kw(b[0], "INSERT") || kw(b[0], "MERGE")) {
      for (size_t i = 1; i < b.size(); ++i) if (kw(b[i], "INTO")) { qualifyAt(b, i + 1); break; }
    } else if (kw(b[0], "UPDATE")) {
      qualifyAt(b, 1);
    } else if (kw(b[0], "DELETE")) {
      qualifyAt(b, b.size() > 1 && kw(b[1], "FROM") ? 2 : 1);
    }
    if (kw(b[0], "INSERT") || kw(b[0], "UPDATE")) storeChecks(b);
    size_t sel = 0;
    while (sel < b.size() && !kw(b[sel], "SELECT")) ++sel;
    if (sel == b.size()) return;
    size_t from = b.size(), where = b.size(), whereEnd = b.size();
    for (size_t i = sel + 1; i < b.size(); ++i) {
      if (kw(b[i], "FROM") && from == b.size()) from = i;
      else if (kw(b[i], "WHERE") && from != b.size() && where == b.size()) where = i;
      else if ((kw(b[i], "GROUP") || kw(b[i], "ORDER") || kw(b[i], "HAVING") || kw(b[i], "CONNECT") ||
                kw(b[i], "START") || kw(b[i], "FOR")) && from != b.size()) {
        if (kw(b[i], "CONNECT") || kw(b[i], "START")) { hierarchical(b, sel, from, compound); return; }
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
      // AND binds tighter than OR: with an OR at the top the condition is one
      bool topOr = false;
      int cases = 0;
      for (size_t i = where + 1; i < whereEnd; ++i) {
        if (kw(b[i], "CASE")) ++cases;
        else if (kw(b[i], "END")) --cases;
        else if (cases == 0 && kw(b[i], "OR")) topOr = true;
      }
      int between = 0;
      cases = 0;
      for (size_t i = where + 1; i < whereEnd; ++i) {
        if (kw(b[i], "CASE")) ++cases;
        if (kw(b[i], "END")) --cases;
        if (kw(b[i], "BETWEEN")) ++between;
        if (kw(b[i], "AND") && !topOr && cases == 0) {
          if (between > 0) { --between; conj.back().push_back(b[i]); continue; }
          conj.emplace_back();
          continue;
        }
        conj.back().push_back(b[i]);
      }
    }
    // ROWNUM limits: ROWNUM counts the rows of this block as they are
    // found, before grouping, DISTINCT and ORDER BY
    QString limit;
    for (size_t c = 0; c < conj.size();) {
      Ns& x = conj[c];
      bool has = false;
      for (auto& n : x) if (kw(n, "ROWNUM")) has = true;
      if (!has) { ++c; continue; }
      if (x.size() == 3 && kw(x[0], "ROWNUM") && (x[2].kind == Tok::Number || x[2].kind == Tok::Bind)) {
        const QString v = x[2].text;
        const bool num = x[2].kind == Tok::Number;
        bool intOk = false;
        const qint64 k = num ? v.toLongLong(&intOk) : 0;
        if (num && !intOk) fail(QStringLiteral("ROWNUM compared with a fraction"));
        QString lim;
        if (op(x[1], "<=")) lim = num ? QString::number(std::max<qint64>(k, 0)) : v;
        else if (op(x[1], "<")) lim = num ? QString::number(std::max<qint64>(k - 1, 0)) : u'(' + v + QStringLiteral(" - 1)");
        else if (op(x[1], "=") && num) lim = k == 1 ? QStringLiteral("1") : QStringLiteral("0");   // ROWNUM = 2 never holds
        else if (op(x[1], ">") && num) lim = k < 1 ? QString() : QStringLiteral("0");
        else if (op(x[1], ">=") && num) lim = k <= 1 ? QString() : QStringLiteral("0");
        else fail(QStringLiteral("ROWNUM condition"));
        if (!lim.isEmpty()) {
          if (limit.isEmpty() || !num) limit = lim;
          else if (limit.toLongLong() > lim.toLongLong()) limit = lim;
        }
        conj.erase(conj.begin() + long(c));
        continue;
      }
      fail(QStringLiteral("ROWNUM condition"));
    }
    bool wrapRownum = false;
    if (!limit.isEmpty()) {
      wrapRownum = compound;
      for (size_t i = whereEnd; i < b.size(); ++i)
        if (kw(b[i], "ORDER") || kw(b[i], "GROUP") || kw(b[i], "HAVING")) wrapRownum = true;
      static const QSet<QString> aggregates = {QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("AVG"), QStringLiteral("MIN"),
                                               QStringLiteral("MAX"), QStringLiteral("LISTAGG"), QStringLiteral("STDDEV"), QStringLiteral("VARIANCE"),
                                               QStringLiteral("MEDIAN"), QStringLiteral("GROUP_CONCAT"), QStringLiteral("KX_LISTAGG")};
      for (size_t i = sel + 1; i < from; ++i) {
        if (kw(b[i], "DISTINCT") || kw(b[i], "UNIQUE")) wrapRownum = true;
        if (!b[i].group && b[i].kind == Tok::Ident && aggregates.contains(b[i].text) && i + 1 < from && b[i + 1].group) wrapRownum = true;
      }
      if (wrapRownum && (items.size() != 1 || ansi)) fail(QStringLiteral("ROWNUM with a join and grouping, DISTINCT, ORDER BY or a set operation"));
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
    Ns cond;
    if (!conj.empty()) {
      cond.push_back(ident(QStringLiteral("WHERE")));
      for (size_t c = 0; c < conj.size(); ++c) {
        if (c) cond.push_back(ident(QStringLiteral("AND")));
        cond.push_back(grp(conj[c]));
      }
    }
    if (wrapRownum) {
      // the block reads the first rows found: a subquery under the same name
      const Ns& it = items[0];
      QString alias;
      if (!it.empty() && (it.back().kind == Tok::Ident || it.back().kind == Tok::QIdent) && !it.back().group) alias = it.back().text;
      if (alias.isEmpty()) fail(QStringLiteral("ROWNUM over an unnamed subquery"));
      Ns inner{ident(QStringLiteral("SELECT")), opn(QStringLiteral("*")), ident(QStringLiteral("FROM"))};
      inner.insert(inner.end(), newFrom.begin(), newFrom.end());
      inner.insert(inner.end(), cond.begin(), cond.end());
      if (it.size() >= 3 && op(it[1], ".")) {
        // a table's rows in the order they were stored, not an index's
        inner.push_back(ident(QStringLiteral("ORDER")));
        inner.push_back(ident(QStringLiteral("BY")));
        inner.push_back(mk(Tok::QIdent, quoteId(unq(alias))));
        inner.push_back(opn(QStringLiteral(".")));
        inner.push_back(ident(QStringLiteral("ROWID")));
      }
      inner.push_back(ident(QStringLiteral("LIMIT")));
      inner.push_back(mk(Tok::Number, limit));
      r.push_back(grp(std::move(inner)));
      r.push_back(mk(Tok::QIdent, quoteId(unq(alias))));
    } else {
      r.insert(r.end(), newFrom.begin(), newFrom.end());
      r.insert(r.end(), cond.begin(), cond.end());
    }
    r.insert(r.end(), b.begin() + long(whereEnd), b.end());
    if (!limit.isEmpty() && !wrapRownum) {
      r.push_back(ident(QStringLiteral("LIMIT")));
      r.push_back(mk(Tok::Number, limit));
    }
    b = std::move(r);
  }

  // ---- hierarchical queries: START WITH / CONNECT BY as a recursive
  // common table expression. The rows of the one table are numbered in
  // the order they are stored ("kx$rn"); the recursion expands the deepest
  // row first, so the rows come out depth first ("kx$ord") with siblings in
  // ORDER SIBLINGS BY order, and the work per row added does not grow with
  // the rows before it.
  struct Hier {
    N alias;                      // the table's alias token
    std::vector<std::pair<Ns, Ns>> paths;   // SYS_CONNECT_BY_PATH(expr, sep)
    std::vector<Ns> roots;        // CONNECT_BY_ROOT expr
    bool leaf = false, cycle = false;
  };
  static bool sameName(const N& a, const N& b) {
    return !a.group && !b.group && (a.kind == Tok::Ident || a.kind == Tok::QIdent) && (b.kind == Tok::Ident || b.kind == Tok::QIdent) &&
           unq(a.text).compare(unq(b.text), Qt::CaseInsensitive) == 0;
  }
  static Ns colRef(const N& alias, const QString& quotedCol) { return {alias, opn(QStringLiteral(".")), mk(Tok::QIdent, quotedCol)}; }
  static Ns colRef(const N& alias, const N& col) { return {alias, opn(QStringLiteral(".")), col}; }

  // LEVEL, CONNECT_BY_ISLEAF/ISCYCLE, SYS_CONNECT_BY_PATH, CONNECT_BY_ROOT
  // in the select list, WHERE, GROUP BY, ORDER BY: columns of the row.
  void pseudo(Ns& ns, Hier& h) {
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

  // A condition or expression of the CONNECT BY about a child row (its
  // columns under childAlias) and its parent (PRIOR, under priorAlias).
  Ns rewriteCond(const Ns& ns, const N& alias, const N& child, const N& prior, const Ns& level) {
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

  static void subst(Ns& ns, const std::map<QString, Ns>& m) {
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

  void hierarchical(Ns& b, size_t sel, size_t from, bool compound) {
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
      else if (kw(b[i], "ROWNUM")) fail(QStringLiteral("ROWNUM with CONNECT BY"));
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
    pseudo(items, h);
    Ns where = clause(cWhere, 1), group = clause(cGroup, 2), having = clause(cHaving, 1), order = clause(cOrder, 2);
    Ns siblings = clause(cSiblings, 3);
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
    // a leaf: the next row depth first is no child of it
    if (h.leaf) {
      finalX.push_back(opn(QStringLiteral(",")));
      finalX.push_back(ident(QStringLiteral("kx_cbleaf")));
      Ns lv = colRef(q, QStringLiteral("\"kx$lv\""));
      Ns args{ident(QStringLiteral("LEAD")), grp(lv), ident(QStringLiteral("OVER")), grp({}), opn(QStringLiteral(","))};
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
        args.push_back(ident(QStringLiteral("LEAD")));
        args.push_back(grp(iid));
        args.push_back(ident(QStringLiteral("OVER")));
        args.push_back(grp({}));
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

  // pseudo-columns left over belong to no hierarchical query
  void noHierarchy(const Ns& ns) {
    for (size_t i = 0; i < ns.size(); ++i) {
      const N& n = ns[i];
      if (n.group) { noHierarchy(n.kids); continue; }
      if (n.kind != Tok::Ident || (i > 0 && op(ns[i - 1], "."))) continue;
      if (n.text == QLatin1String("LEVEL") || n.text == QLatin1String("PRIOR") || n.text == QLatin1String("CONNECT_BY_ROOT") ||
          n.text == QLatin1String("SYS_CONNECT_BY_PATH") || n.text == QLatin1String("CONNECT_BY_ISLEAF") || n.text == QLatin1String("CONNECT_BY_ISCYCLE"))
        fail(QStringLiteral("%1 without CONNECT BY").arg(n.text));
    }
  }

  // Values written by INSERT ... VALUES and UPDATE ... SET pass through
  // kx_store, which keeps them as the column's type does or raises
  // Oracle's error (ORA-12899, 01438, 01722, 01861).
  void storeChecks(Ns& b) {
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

  // ---- expression columns named as Oracle names them: the text of the
  // expression in upper case without blanks ("COUNT(*)", "SAL*12")
  static void plainText(const Ns& ns, QString& out) {
    for (const N& n : ns) {
      if (n.group) { out += u'('; plainText(n.kids, out); out += u')'; }
      else out += n.text.toUpper();
    }
  }
  // The type an expression declares by its outermost function or literal.
  static QString declaredType(const Ns& item) {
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

  void nameColumns(Ns& ns, bool top = true) {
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

  // ---- NULLs sort last ascending and first descending, as Oracle's default
  void nullOrder(Ns& ns) {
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

  // ---- arithmetic: + - * / as exact decimal (and date) functions
  bool startsTerm(const Ns& ns, size_t i) const {
    if (i >= ns.size()) return false;
    const N& n = ns[i];
    if (n.group) return true;
    if (kw(n, "CASE")) return true;
    return !isKeyword(n) && (n.kind == Tok::Ident || n.kind == Tok::QIdent || n.kind == Tok::String || n.kind == Tok::Number || n.kind == Tok::Bind);
  }
  // end of one operand (a unary sign, a name chain, a call, a literal, CASE ... END, a group)
  size_t operandEnd(const Ns& ns, size_t i) {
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
  static bool arithOp(const N& n) { return op(n, "+") || op(n, "-") || op(n, "*") || op(n, "/"); }

  void arith(Ns& ns) {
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

  // ---- a sign in front of a value: kx_neg, which keeps exact numbers exact
  static bool valueBefore(const Ns& out) {
    if (out.empty()) return false;
    const N& p = out.back();
    if (p.group) return true;
    if (kw(p, "END")) return true;
    return !isKeyword(p) && p.kind != Tok::Op;
  }
  void unaryMinus(Ns& ns) {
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

  // ---- exact comparisons and sorts of numbers: a statement that may meet
  // a number only the exact form holds compares with kx_cmp, sorts by
  // kx_nkey and takes MIN/MAX with kx_min/kx_max
  static bool mayMakeExact(const Ns& ns) {
    static const QSet<QString> fns = {QStringLiteral("kx_add"), QStringLiteral("kx_sub"), QStringLiteral("kx_mul"), QStringLiteral("kx_div"),
                                      QStringLiteral("kx_num"), QStringLiteral("kx_neg"), QStringLiteral("SUM"), QStringLiteral("AVG"),
                                      QStringLiteral("TO_NUMBER"), QStringLiteral("MONTHS_BETWEEN")};
    for (const N& n : ns) {
      if (n.group) { if (mayMakeExact(n.kids)) return true; continue; }
      if (n.kind == Tok::Ident && fns.contains(n.text)) return true;
    }
    return false;
  }
  // a comparison operand ending at e: its first index, or -1
  static long termStartAt(const Ns& ns, long e) {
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
  // a comparison operand starting at b: one past its end, or 0
  static size_t termEndAt(const Ns& ns, size_t b) {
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
  static bool edgeBefore(const Ns& ns, long k) {
    if (k < 0) return true;
    const N& n = ns[size_t(k)];
    return !n.group && (op(n, ",") || (n.kind == Tok::Ident && isKeyword(n) && !kw(n, "END")));
  }
  static bool edgeAfter(const Ns& ns, size_t k) {
    if (k >= ns.size()) return true;
    const N& n = ns[k];
    return !n.group && (op(n, ",") || (n.kind == Tok::Ident && isKeyword(n)));
  }
  // text that may hold a number only the exact form keeps
  bool exactText(const N& n) const {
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
  static N cmpCall(const Ns& a, const Ns& b) {
    Ns args = a;
    args.push_back(opn(QStringLiteral(",")));
    args.insert(args.end(), b.begin(), b.end());
    return grp(std::move(args));
  }
  void exactCompare(Ns& ns) {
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
        if (equality && !(e == i + 2 && exactText(ns[i + 1])) && !(b == long(i) - 1 && exactText(ns[i - 1]))) continue;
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
  // MIN(x)/MAX(x), also over a window
  static void exactExtremes(Ns& ns) {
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
  // A compound query's ORDER BY may only name its columns: the query becomes
  // a subquery sorted by kx_nkey of the columns, named as its first member
  // names them.
  static void compoundOrder(Ns& ns, size_t at, bool strict) {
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

  // ORDER BY keys by kx_nkey; a position names the select list's item.
  void exactOrder(Ns& ns, bool strict) {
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
  Tx tx{ctx, {}, {}, {}, false, false, false, false};
  Ns ns = tx.build(oracleSql);
  tx.nameColumns(ns);
  tx.words(ns);
  tx.dateLiterals(ns);
  tx.ctes(ns);
  tx.nullOrder(ns);
  tx.blocks(ns);
  tx.noHierarchy(ns);
  tx.arith(ns);
  tx.concat(ns);
  tx.unaryMinus(ns);
  tx.strictExact = (ctx.exactNumbers && tx.userTables) || ctx.exactBinds || tx.exactLiterals;
  if (tx.strictExact || ctx.keptSql || Tx::mayMakeExact(ns)) {
    tx.exactCompare(ns);
    Tx::exactExtremes(ns);
    tx.exactOrder(ns, tx.strictExact);
  }
  Translated t;
  Tx::emitTo(ns, t.sql);
  t.bindOrder = tx.binds;
  t.columnTypes = tx.columnTypes;
  return t;
}

}  // namespace kx::db::sim
