#include "platform/db/sim/sql/dialecttx.h"
#include "platform/db/sim/sql/simnumber.h"
#include "platform/db/sim/sql/interval.h"
#include "platform/db/sim/sql/simtimezone.h"
#include <QRegularExpression>

namespace kx::db::sim::dialectx {

Ns Tx::build(const QString& src) {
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

void Tx::emitTo(const Ns& ns, QString& out) {
  for (size_t i = 0; i < ns.size(); ++i) {
    const N& n = ns[i];
    const bool glue = i > 0 && (op(n, ".") || op(ns[i - 1], "."));
    if (i > 0 && !glue) out += u' ';
    if (n.group) {
      out += u'(';
      emitTo(n.kids, out);
      out += u')';
    } else if (n.interval) {
      out += QStringLiteral("kx_ival(") + n.text + u')';
    } else {
      out += n.text;
    }
  }
}

bool Tx::exactLiteral(const QString& t) {
  for (const QChar ch : t) if (!ch.isDigit()) return false;
  if (t.size() < 19) return true;
  bool ok = false;
  t.toLongLong(&ok);
  return ok;
}

void Tx::words(Ns& ns) {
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
      if (n.text == QLatin1String("TIMESTAMP") && i + 1 < ns.size() && ns[i + 1].kind == Tok::String && !ns[i + 1].group) {
        // TIMESTAMP 'YYYY-MM-DD HH24:MI:SS[.FF] [zone]': the text the store keeps for the value
        static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?: (\\d{1,2}):(\\d{1,2}):(\\d{1,2})(?:\\.(\\d{1,9}))?)?(?: ([+-]\\d{1,2}:\\d\\d|[A-Za-z_/]+))?$"));
        const QString raw = ns[i + 1].text;
        const auto m = form.match(raw.mid(1, raw.size() - 2).trimmed());
        const QDate day = m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QDate();
        const QTime time = m.hasMatch() ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()) : QTime();
        if (!day.isValid() || !time.isValid()) fail(QStringLiteral("this TIMESTAMP literal"));
        QString text = day.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
        QString fraction = m.captured(7);
        while (fraction.endsWith(u'0')) fraction.chop(1);
        if (!fraction.isEmpty()) text += u'.' + fraction;
        if (!m.captured(8).isEmpty()) {
          QString zone;
          if (!tz::normalizeZone(m.captured(8), zone)) fail(QStringLiteral("this TIMESTAMP literal"));
          text += u' ' + zone;
        }
        out.push_back(mk(Tok::String, u'\'' + text + u'\''));
        ++i;
        continue;
      }
      if (n.text == QLatin1String("INTERVAL") && i + 1 < ns.size() && ns[i + 1].kind == Tok::String && !ns[i + 1].group) {
        // the literal becomes the text the store keeps for its value
        QStringList words;
        std::vector<size_t> nodeOf;
        for (size_t k = i + 2; k < ns.size() && words.size() < 12; ++k) {
          if (!ns[k].group) { words << ns[k].text; nodeOf.push_back(k); continue; }
          words << QStringLiteral("(");
          nodeOf.push_back(k);
          for (const N& kid : ns[k].kids) { words << (kid.group ? QStringLiteral("?") : kid.text); nodeOf.push_back(k); }
          words << QStringLiteral(")");
          nodeOf.push_back(k);
        }
        const QString raw = ns[i + 1].text;
        int used = 0, code = 0;
        QString msg;
        sql::IntervalValue v;
        if (!sql::parseIntervalLiteral(raw.mid(1, raw.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")), words, used, v, code, msg) || used < 1)
          fail(QStringLiteral("this INTERVAL literal"));
        out.push_back(mk(Tok::String, u'\'' + sql::intervalText(v) + u'\''));
        out.back().interval = true;
        intervals = true;
        i = nodeOf[size_t(used - 1)];
        continue;
      }
      if (n.text == QLatin1String("DATE") && i + 1 < ns.size() && ns[i + 1].kind == Tok::String && !ns[i + 1].group) {
        out.push_back(ident(QStringLiteral("TO_DATE")));
        out.push_back(grp({ns[i + 1], opn(QStringLiteral(",")), mk(Tok::String, QStringLiteral("'YYYY-MM-DD'"))}));
        ++i;
        continue;
      }
      // TIMESTAMP 'YYYY-MM-DD HH24:MI:SS[.FF]' (Datetime Literals)
      if (n.text == QLatin1String("TIMESTAMP") && i + 1 < ns.size() && ns[i + 1].kind == Tok::String && !ns[i + 1].group) {
        out.push_back(ident(QStringLiteral("TO_TIMESTAMP")));
        const QString& t = ns[i + 1].text;
        const QString model = t.contains(u'.') ? QStringLiteral("'YYYY-MM-DD HH24:MI:SS.FF'")
                              : t.contains(u':') ? QStringLiteral("'YYYY-MM-DD HH24:MI:SS'")
                                                 : QStringLiteral("'YYYY-MM-DD'");
        out.push_back(grp({ns[i + 1], opn(QStringLiteral(",")), mk(Tok::String, model)}));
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

bool Tx::isCmpOp(const N& n) {
  static const QSet<QString> ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<"),
                                    QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
  return !n.group && n.kind == Tok::Op && ops.contains(n.text);
}

bool Tx::isLit(const N& n) {
  if (n.group || n.kind != Tok::String) return false;
  for (const QChar ch : n.text) if (ch.isDigit()) return true;
  return false;
}

bool Tx::edgeAt(const Ns& ns, long k) {
  if (k < 0 || k >= long(ns.size())) return true;
  if (kw(ns[size_t(k)], "SET")) return false;   // UPDATE ... SET col = 'text' stores, not compares
  return !ns[size_t(k)].group && ns[size_t(k)].kind == Tok::Ident && isKeyword(ns[size_t(k)]);
}

bool Tx::isCallName(const N& n) {
  return !n.group && n.kind == Tok::Ident && !isKeyword(n) && n.text != QLatin1String("kx_nextval") &&
         n.text != QLatin1String("kx_currval");
}

long Tx::chainStart(const Ns& ns, long e) {
  if (e >= 1 && ns[size_t(e)].group && isCallName(ns[size_t(e - 1)]) && (e < 2 || !op(ns[size_t(e - 2)], "."))) return e - 1;
  if (e < 0 || !isNamePart(ns[size_t(e)])) return -1;
  long b = e;
  while (b >= 2 && op(ns[size_t(b - 1)], ".") && isNamePart(ns[size_t(b - 2)])) b -= 2;
  return b;
}

long Tx::chainEnd(const Ns& ns, long b) {
  if (b + 1 < long(ns.size()) && isCallName(ns[size_t(b)]) && ns[size_t(b + 1)].group) return b + 1;
  if (b >= long(ns.size()) || !isNamePart(ns[size_t(b)])) return -1;
  long e = b;
  while (e + 2 < long(ns.size()) && op(ns[size_t(e + 1)], ".") && isNamePart(ns[size_t(e + 2)])) e += 2;
  return e;
}

N Tx::dateCmp(const Ns& ns, long b, long e, const N& lit) {
  Ns args(ns.begin() + b, ns.begin() + e + 1);
  args.push_back(opn(QStringLiteral(",")));
  args.push_back(lit);
  N call = grp(std::move(args));
  return call;
}

bool Tx::dateOperand(const N& n) const {
  if (isLit(n)) return true;
  if (n.group || n.kind != Tok::Bind || !ctx.textBind || !n.text.startsWith(u'?')) return false;
  const int k = n.text.mid(1).toInt() - 1;
  return k >= 0 && k < binds.size() && ctx.textBind(binds[k]);
}

void Tx::dateLiterals(Ns& ns) {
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

void Tx::qualify(Ns& item, bool addAlias) {
  // item starts with the table reference
  if (item.empty() || item[0].group) return;
  if (item[0].kind != Tok::Ident && item[0].kind != Tok::QIdent) return;
  if (item.size() >= 3 && op(item[1], ".")) {
    const QString schema = item[0].text;
    if ((schema == QLatin1String("SYS") || schema == QLatin1String("PUBLIC")) && ctx.isDictionary(unq(item[2].text))) {
      item.erase(item.begin(), item.begin() + 2);
      return;
    }
    userTables = true;
    // schema.synonym: the object it stands for, the name written kept as the alias
    const QString name = unq(item[2].text);
    QString table;
    const QString owner = ctx.synonymIn ? ctx.synonymIn(unq(schema), name, table) : QString();
    if (owner.isEmpty()) return;
    const bool hasAlias = item.size() >= 4 && (item[3].kind == Tok::QIdent || (item[3].kind == Tok::Ident && (kw(item[3], "AS") || !isKeyword(item[3]))));
    item[0] = mk(Tok::QIdent, quoteId(owner));
    item[2] = mk(Tok::QIdent, quoteId(table));
    if (addAlias && !hasAlias) item.insert(item.begin() + 3, mk(Tok::QIdent, quoteId(name)));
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

void Tx::ctes(const Ns& ns) {
  for (auto& n : ns) if (n.group) ctes(n.kids);
  for (size_t i = 0; i + 2 < ns.size(); ++i) {
    if ((kw(ns[i], "WITH") || op(ns[i], ",")) && ns[i + 1].kind == Tok::Ident && !ns[i + 1].group &&
        (kw(ns[i + 2], "AS") || (ns[i + 2].group && i + 3 < ns.size() && kw(ns[i + 3], "AS"))))
      cteNames.insert(ns[i + 1].text);
  }
}

void Tx::blocks(Ns& ns) {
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

void Tx::insertSelectChecks(Ns& ns) {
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

void Tx::block(Ns& b, bool compound) {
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

namespace {

// ROWID op operand (or operand op ROWID): the operand holds Oracle's ROWID
// text; it is read back to the store's row number (ORA-01410 when it is none).
void rowidOperands(Ns& ns) {
  for (auto& n : ns) if (n.group) rowidOperands(n.kids);
  auto operandEnd = [&ns](long b) -> long {   // a literal, a bind, or f(...)
    if (b < 0 || b >= long(ns.size())) return -1;
    const N& n = ns[size_t(b)];
    if (!n.group && (n.kind == Tok::String || n.kind == Tok::Bind)) return b;
    if (!n.group && n.kind == Tok::Ident && b + 1 < long(ns.size()) && ns[size_t(b + 1)].group) return b + 1;
    return -1;
  };
  auto wrap = [&ns](long b, long e) {
    Ns args{ident(QStringLiteral("NULL")), opn(QStringLiteral(",")), ident(QStringLiteral("NULL")), opn(QStringLiteral(","))};
    args.insert(args.end(), ns.begin() + b, ns.begin() + e + 1);
    Ns call{ident(QStringLiteral("kx_rowidnum")), grp(std::move(args))};
    ns.erase(ns.begin() + b, ns.begin() + e + 1);
    ns.insert(ns.begin() + b, grp(std::move(call)));
  };
  for (long i = 0; i < long(ns.size()); ++i) {
    if (!Tx::isCmpOp(ns[size_t(i)])) continue;
    if (Tx::rowidAt(ns, i - 1)) {
      const long e = operandEnd(i + 1);
      if (e >= 0) wrap(i + 1, e);
    } else if (i + 1 < long(ns.size()) && Tx::rowidAt(ns, i + 1)) {
      for (long b = i - 1; b >= 0 && b >= i - 2; --b)
        if (operandEnd(b) == i - 1) {
          wrap(b, i - 1);
          i = b + 1;
          break;
        }
    }
  }
}

}  // namespace

}  // namespace kx::db::sim::dialectx

namespace kx::db::sim {

using namespace dialectx;

Translated translate(const QString& oracleSql, const DialectContext& ctx) {
  Tx tx{ctx, {}, {}, {}, false, false, false, false};
  Ns ns = tx.build(oracleSql);
  tx.nameColumns(ns);
  tx.words(ns);
  tx.dateLiterals(ns);
  rowidOperands(ns);
  tx.ctes(ns);
  tx.nullOrder(ns);
  tx.blocks(ns);
  tx.noHierarchy(ns);
  tx.intervalColumns(ns);
  tx.arith(ns);
  tx.concat(ns);
  tx.unaryMinus(ns);
  tx.strictExact = (ctx.exactNumbers && tx.userTables) || ctx.exactBinds || tx.exactLiterals;
  if (tx.strictExact || ctx.keptSql || tx.intervals || Tx::mayMakeExact(ns)) {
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
