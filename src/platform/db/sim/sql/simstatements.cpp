#include "platform/db/sim/sql/simstatements.h"
#include <QRegularExpression>
#include "platform/db/sqllex.h"
#include <QSet>

namespace kx::db::sim::stmt {

namespace {

using lex::Tok;

struct StmtWord {
  QString up;     // upper-cased text (quoted names as written)
  int pos = 0;
  int len = 0;
  int depth = 0;  // parenthesis depth
  Tok kind = Tok::End;
};

std::vector<StmtWord> stmtWords(const QString& sql) {
  std::vector<StmtWord> out;
  int depth = 0;
  for (const auto& t : lex::tokenize(sql)) {
    if (t.kind == Tok::Space || t.kind == Tok::Comment) continue;
    const QString text = t.text(sql);
    if (t.kind == Tok::Op && text == QLatin1String(")")) --depth;
    out.push_back({t.kind == Tok::Ident ? text.toUpper() : text, t.pos, t.len, depth, t.kind});
    if (t.kind == Tok::Op && text == QLatin1String("(")) ++depth;
  }
  return out;
}

bool isWord(const std::vector<StmtWord>& w, size_t i, const char* s) {
  return i < w.size() && w[i].kind == Tok::Ident && w[i].up == QLatin1String(s);
}

}  // namespace

Classified classifyStatement(const QString& sql) {
  const auto w = stmtWords(sql);
  size_t i = 0;
  while (i < w.size() && w[i].kind == Tok::Op && w[i].up == QLatin1String("(")) ++i;
  Classified c;
  if (i >= w.size() || w[i].kind != Tok::Ident) return c;
  const QString& k = w[i].up;
  auto two = [&] { return QString(k + u' ' + (i + 1 < w.size() ? w[i + 1].up : QString())).trimmed(); };
  if (k == QLatin1String("SELECT") || k == QLatin1String("WITH")) c.verb = Verb::Select;
  else if (k == QLatin1String("INSERT") || k == QLatin1String("UPDATE") || k == QLatin1String("DELETE") || k == QLatin1String("MERGE")) c.verb = Verb::Dml;
  else if (k == QLatin1String("BEGIN") || k == QLatin1String("DECLARE") || k == QLatin1String("CALL")) { c.verb = Verb::Plsql; c.construct = k == QLatin1String("CALL") ? k : QStringLiteral("a PL/SQL block"); }
  else if (k == QLatin1String("COMMIT")) c.verb = Verb::Commit;
  else if (k == QLatin1String("ROLLBACK")) c.verb = Verb::Rollback;
  else if (k == QLatin1String("SAVEPOINT")) c.verb = Verb::Savepoint;
  else if (k == QLatin1String("ALTER") && isWord(w, i + 1, "SESSION")) { c.verb = Verb::AlterSession; c.construct = QStringLiteral("ALTER SESSION"); }
  else {
    static const QSet<QString> ddl = {QStringLiteral("CREATE"), QStringLiteral("ALTER"), QStringLiteral("DROP"), QStringLiteral("TRUNCATE"),
                                      QStringLiteral("GRANT"), QStringLiteral("REVOKE"), QStringLiteral("COMMENT"), QStringLiteral("RENAME"),
                                      QStringLiteral("ANALYZE"), QStringLiteral("AUDIT"), QStringLiteral("NOAUDIT"), QStringLiteral("PURGE"),
                                      QStringLiteral("FLASHBACK"), QStringLiteral("ASSOCIATE"), QStringLiteral("DISASSOCIATE")};
    static const QSet<QString> other = {QStringLiteral("SET"), QStringLiteral("LOCK"), QStringLiteral("EXPLAIN"), QStringLiteral("ADMINISTER")};
    if (ddl.contains(k)) {
      c.verb = Verb::Ddl;
      // CREATE OR REPLACE PACKAGE BODY: name the object kind
      QStringList words;
      for (size_t j = i; j < w.size() && words.size() < 4 && w[j].kind == Tok::Ident; ++j) words << w[j].up;
      c.construct = words.mid(0, k == QLatin1String("CREATE") && words.value(1) == QLatin1String("OR") ? 4 : 2).join(u' ');
    } else if (other.contains(k)) {
      c.verb = Verb::Refused;
      c.construct = two();
    }
  }
  return c;
}

TxSyntax checkTransactionStatement(const QString& sql) {
  std::vector<StmtWord> w = stmtWords(sql);
  while (!w.empty() && w.back().kind == Tok::Op && w.back().up == QLatin1String(";")) w.pop_back();
  auto fail = [](int code, const QString& text) { return TxSyntax{code, text}; };
  if (w.empty()) return {};
  const bool end1 = w.size() <= 1;
  size_t i = 1;
  const QString& verb = w[0].up;
  if (verb == QLatin1String("SAVEPOINT")) {
    if (end1 || (w[1].kind != Tok::Ident && w[1].kind != Tok::QIdent)) return fail(2182, QStringLiteral("savepoint name expected"));
    if (w.size() > 2) return fail(933, QStringLiteral("SQL command not properly ended"));
    return {};
  }
  const bool commit = verb == QLatin1String("COMMIT");
  if (!commit && verb != QLatin1String("ROLLBACK")) return {};
  if (isWord(w, i, "WORK")) ++i;
  if (i >= w.size()) return {};
  if (commit) {
    if (isWord(w, i, "FORCE")) return fail(3001, QStringLiteral("COMMIT FORCE"));
    if (isWord(w, i, "COMMENT")) {
      // the comment is text of 255 bytes at most
      if (i + 1 >= w.size() || w[i + 1].kind != Tok::String) return fail(2185, QStringLiteral("a token other than WORK follows COMMIT"));
      i += 2;
    } else if (isWord(w, i, "WRITE")) {
      ++i;
      // WAIT or NOWAIT, IMMEDIATE or BATCH, each at most once, in either order
      bool wait = false, how = false;
      for (;; ++i) {
        if (!wait && (isWord(w, i, "WAIT") || isWord(w, i, "NOWAIT"))) wait = true;
        else if (!how && (isWord(w, i, "IMMEDIATE") || isWord(w, i, "BATCH"))) how = true;
        else break;
      }
    } else {
      return fail(2185, QStringLiteral("a token other than WORK follows COMMIT"));
    }
    if (i < w.size()) return fail(933, QStringLiteral("SQL command not properly ended"));
    return {};
  }
  if (isWord(w, i, "FORCE")) return fail(3001, QStringLiteral("ROLLBACK FORCE"));
  if (!isWord(w, i, "TO")) return fail(2181, QStringLiteral("invalid option to ROLLBACK WORK"));
  ++i;
  if (isWord(w, i, "SAVEPOINT")) ++i;
  if (i >= w.size() || (w[i].kind != Tok::Ident && w[i].kind != Tok::QIdent)) return fail(2182, QStringLiteral("savepoint name expected"));
  if (i + 1 < w.size()) return fail(933, QStringLiteral("SQL command not properly ended"));
  return {};
}

bool parseAlterSession(const QString& sql, std::vector<SessionSetting>& out, QString& what) {
  const auto w = stmtWords(sql);
  size_t i = 0;
  if (!isWord(w, 0, "ALTER") || !isWord(w, 1, "SESSION")) { what = QStringLiteral("ALTER SESSION"); return false; }
  if (!isWord(w, 2, "SET")) { what = QStringLiteral("ALTER SESSION ") + (w.size() > 2 ? w[2].up : QString()); return false; }
  i = 3;
  while (i < w.size()) {
    if (w[i].kind == Tok::Op && w[i].up == QLatin1String(";")) { ++i; continue; }
    if (w[i].kind != Tok::Ident || i + 2 >= w.size() || w[i + 1].up != QLatin1String("=")) {
      what = QStringLiteral("ALTER SESSION SET ") + w[i].up;
      return false;
    }
    SessionSetting s;
    s.name = w[i].up;
    const StmtWord& v = w[i + 2];
    if (v.kind == Tok::String) {
      const QString t = sql.mid(v.pos, v.len);
      s.value = t.mid(1, t.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    } else if (v.kind == Tok::QIdent) {
      s.value = sql.mid(v.pos + 1, v.len - 2);
    } else {
      s.value = v.up;
    }
    out.push_back(s);
    i += 3;
  }
  if (out.empty()) { what = QStringLiteral("ALTER SESSION SET"); return false; }
  return true;
}

ForUpdate splitForUpdate(const QString& sql) {
  ForUpdate f;
  f.body = sql;
  const auto w = stmtWords(sql);
  for (size_t i = 0; i + 1 < w.size(); ++i) {
    if (w[i].depth != 0 || !isWord(w, i, "FOR") || !isWord(w, i + 1, "UPDATE")) continue;
    f.present = true;
    f.body = sql.left(w[i].pos);
    auto wrong = [&f](int code, const char* text, int pos) {
      f.errorCode = code;
      f.errorText = QString::fromLatin1(text);
      f.errorPos = pos;
      return f;
    };
    const int end = int(sql.size());
    auto posAt = [&](size_t j) { return j < w.size() ? w[j].pos : end; };
    auto isName = [&](size_t j) { return j < w.size() && (w[j].kind == Tok::Ident || w[j].kind == Tok::QIdent); };
    // FOR UPDATE [OF [[schema.]table.]column [, ...]] [NOWAIT | WAIT integer | SKIP LOCKED]
    size_t j = i + 2;
    if (isWord(w, j, "OF")) {
      ++j;
      for (;;) {
        if (!isName(j)) return wrong(936, "missing expression", posAt(j));
        ++j;
        while (j + 1 < w.size() && w[j].up == QLatin1String(".") && isName(j + 1)) j += 2;
        if (j < w.size() && w[j].up == QLatin1String(",")) { ++j; continue; }
        break;
      }
    }
    if (isWord(w, j, "NOWAIT")) {
      f.wait = ForUpdate::NoWait;
      ++j;
    } else if (isWord(w, j, "WAIT")) {
      bool ok = false;
      const int seconds = j + 1 < w.size() && w[j + 1].kind == Tok::Number ? w[j + 1].up.toInt(&ok) : 0;
      if (!ok || seconds < 0) return wrong(30005, "missing or invalid WAIT interval", posAt(j + 1));
      f.wait = ForUpdate::Seconds;
      f.seconds = seconds;
      j += 2;
    } else if (isWord(w, j, "SKIP")) {
      if (!isWord(w, j + 1, "LOCKED")) return wrong(933, "SQL command not properly ended", posAt(j));
      f.wait = ForUpdate::SkipLocked;
      j += 2;
    }
    if (j < w.size() && w[j].up == QLatin1String(";")) ++j;
    if (j < w.size()) return wrong(933, "SQL command not properly ended", posAt(j));
    break;
  }
  return f;
}

QString rowProbe(const QString& sql, QString& why) {
  const auto w = stmtWords(sql);
  if (w.empty()) return {};
  auto textFrom = [&](size_t a, size_t b) {   // words a..b-1
    if (a >= b || a >= w.size()) return QString();
    const int from = w[a].pos;
    const int to = b < w.size() ? w[b].pos : int(sql.size());
    return sql.mid(from, to - from).trimmed();
  };
  auto topLevel = [&](size_t from, const char* word) {
    for (size_t i = from; i < w.size(); ++i) if (w[i].depth == 0 && isWord(w, i, word)) return i;
    return w.size();
  };
  const size_t ret = topLevel(0, "RETURNING");
  const size_t end = std::min(ret, topLevel(0, "LOG"));
  if (isWord(w, 0, "UPDATE")) {
    const size_t set = topLevel(1, "SET");
    if (set >= w.size()) { why = QStringLiteral("UPDATE without SET"); return {}; }
    const size_t where = topLevel(set, "WHERE");
    return QStringLiteral("SELECT ROWID FROM ") + textFrom(1, set) + (where < end ? u' ' + textFrom(where, end) : QString());
  }
  if (isWord(w, 0, "DELETE")) {
    const size_t from = isWord(w, 1, "FROM") ? 2 : 1;
    const size_t where = topLevel(from, "WHERE");
    return QStringLiteral("SELECT ROWID FROM ") + textFrom(from, std::min(where, end)) + (where < end ? u' ' + textFrom(where, end) : QString());
  }
  if (isWord(w, 0, "SELECT")) {
    const size_t from = topLevel(1, "FROM");
    if (from >= w.size()) return {};
    for (size_t i = from + 1; i < w.size(); ++i) {
      if (w[i].depth != 0) continue;
      if (w[i].up == QLatin1String(",") || isWord(w, i, "JOIN")) { why = QStringLiteral("FOR UPDATE over a join"); return {}; }
      if (isWord(w, i, "WHERE")) break;
    }
    for (size_t i = 1; i < from; ++i)
      if (w[i].depth == 0 && (isWord(w, i, "DISTINCT") || isWord(w, i, "UNIQUE"))) { why = QStringLiteral("FOR UPDATE with DISTINCT"); return {}; }
    return QStringLiteral("SELECT ROWID ") + textFrom(from, w.size());
  }
  why = QStringLiteral("row locks of ") + w[0].up;
  return {};
}

StoreFailure oracleFailure(const QString& m) {
  // Error Messages: ORA-00921 unexpected end of SQL command; ORA-00911 invalid character
  if (m == QLatin1String("incomplete input")) return {921, QStringLiteral("unexpected end of SQL command")};
  if (m.startsWith(QLatin1String("unrecognized token"))) return {911, QStringLiteral("invalid character")};
  // Oracle has no such limit: refused by what it is
  if (m.contains(QLatin1String("parser stack overflow")))
    return {3001, QStringLiteral("unimplemented feature: subqueries or inline views nested this deep are not supported by the stand-in server")};
  static const QRegularExpression near(QStringLiteral("^near \"(.*)\": syntax error$"));
  const auto n = near.match(m);
  const QString what = n.hasMatch() ? QStringLiteral("this statement's form at %1").arg(n.captured(1).left(40))
                                    : QStringLiteral("this statement's form");
  return {3001, QStringLiteral("unimplemented feature: %1 is not supported by the stand-in server").arg(what)};
}

}  // namespace kx::db::sim::stmt
