#include "platform/db/sim/store/lockstmt.h"
#include "platform/db/sim/store/locks.h"
#include "platform/db/sqllex.h"

namespace kx::db::sim::store {

namespace {

struct LockWord {
  QString up;      // upper case; a quoted name as written
  bool quoted = false;
  bool op = false;
  bool number = false;
  bool string = false;
};

std::vector<LockWord> lockWords(const QString& sql) {
  std::vector<LockWord> out;
  for (const auto& t : lex::tokenize(sql)) {
    if (t.kind == lex::Tok::Space || t.kind == lex::Tok::Comment) continue;
    QString text = t.text(sql);
    LockWord w;
    w.quoted = t.kind == lex::Tok::QIdent;
    w.op = t.kind == lex::Tok::Op;
    w.number = t.kind == lex::Tok::Number;
    w.string = t.kind == lex::Tok::String;
    if (w.quoted) w.up = text.mid(1, text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    else if (w.string) w.up = text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    else w.up = text.toUpper();
    out.push_back(w);
  }
  // a closing semicolon is not part of the statement
  if (!out.empty() && out.back().op && out.back().up == QLatin1String(";")) out.pop_back();
  return out;
}

bool isName(const LockWord& w) { return w.quoted || (!w.op && !w.number && !w.string && !w.up.isEmpty()); }

}  // namespace

bool parseLockTable(const QString& sql, LockTableStmt& out, int& errorCode, QString& errorText, QString& refused) {
  const auto w = lockWords(sql);
  size_t i = 0;
  auto at = [&](const char* s) { return i < w.size() && !w[i].quoted && !w[i].op && w[i].up == QLatin1String(s); };
  auto opAt = [&](const char* s) { return i < w.size() && w[i].op && w[i].up == QLatin1String(s); };
  auto syntax = [&](int code, const char* text) {
    errorCode = code;
    errorText = QString::fromLatin1(text);
    return false;
  };
  if (!at("LOCK")) return syntax(900, "invalid SQL statement");
  ++i;
  if (!at("TABLE")) return syntax(905, "missing keyword");
  ++i;
  for (;;) {
    if (i >= w.size() || !isName(w[i]) || (!w[i].quoted && w[i].up == QLatin1String("IN"))) return syntax(903, "invalid table name");
    LockTableStmt::Name n;
    n.name = w[i++].up;
    if (opAt(".")) {
      ++i;
      if (i >= w.size() || !isName(w[i])) return syntax(903, "invalid table name");
      n.owner = n.name;
      n.name = w[i++].up;
    }
    if (opAt("@")) { refused = QStringLiteral("LOCK TABLE over a database link"); return false; }
    if (at("PARTITION") || at("SUBPARTITION")) { refused = QStringLiteral("LOCK TABLE of a partition"); return false; }
    out.tables.push_back(n);
    if (opAt(",")) { ++i; continue; }
    break;
  }
  if (!at("IN")) return syntax(905, "missing keyword");
  ++i;
  if (at("ROW")) {
    ++i;
    if (at("SHARE")) { out.mode = TmRowShare; ++i; }
    else if (at("EXCLUSIVE")) { out.mode = TmRowExclusive; ++i; }
    else return syntax(905, "missing keyword");
  } else if (at("SHARE")) {
    ++i;
    if (at("UPDATE")) { out.mode = TmRowShare; ++i; }
    else if (at("ROW")) {
      ++i;
      if (!at("EXCLUSIVE")) return syntax(905, "missing keyword");
      out.mode = TmShareRowExclusive;
      ++i;
    } else {
      out.mode = TmShare;
    }
  } else if (at("EXCLUSIVE")) {
    out.mode = TmExclusive;
    ++i;
  } else {
    return syntax(905, "missing keyword");
  }
  if (!at("MODE")) return syntax(905, "missing keyword");
  ++i;
  if (at("NOWAIT")) {
    out.wait = LockTableStmt::NoWait;
    ++i;
  } else if (at("WAIT")) {
    ++i;
    if (i >= w.size() || !w[i].number) return syntax(905, "missing keyword");
    bool ok = false;
    out.seconds = w[i].up.toInt(&ok);
    if (!ok || out.seconds < 0) return syntax(905, "missing keyword");
    out.wait = LockTableStmt::Seconds;
    ++i;
  }
  if (i < w.size()) return syntax(933, "SQL command not properly ended");
  return true;
}

bool parseSetTransaction(const QString& sql, SetTransactionStmt& out, QString& refused) {
  const auto w = lockWords(sql);
  size_t i = 0;
  auto at = [&](const char* s) { return i < w.size() && !w[i].quoted && !w[i].op && w[i].up == QLatin1String(s); };
  if (!at("SET")) return false;
  ++i;
  if (!at("TRANSACTION")) return false;
  ++i;
  bool any = false;
  if (at("READ")) {
    ++i;
    if (at("ONLY")) out.readOnly = true;
    else if (at("WRITE")) out.readWrite = true;
    else { refused = QStringLiteral("SET TRANSACTION READ"); return false; }
    ++i;
    any = true;
  } else if (at("ISOLATION")) {
    ++i;
    if (!at("LEVEL")) { refused = QStringLiteral("SET TRANSACTION ISOLATION"); return false; }
    ++i;
    if (at("SERIALIZABLE")) { out.serializable = true; ++i; }
    else if (at("READ")) {
      ++i;
      if (!at("COMMITTED")) { refused = QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ"); return false; }
      out.readCommitted = true;
      ++i;
    } else {
      refused = QStringLiteral("SET TRANSACTION ISOLATION LEVEL");
      return false;
    }
    any = true;
  } else if (at("USE")) {
    refused = QStringLiteral("SET TRANSACTION USE ROLLBACK SEGMENT");
    return false;
  }
  if (at("NAME")) {
    ++i;
    if (i >= w.size() || !w[i].string) { refused = QStringLiteral("SET TRANSACTION NAME"); return false; }
    out.name = w[i++].up;
    any = true;
  }
  if (!any || i < w.size()) {
    refused = QStringLiteral("SET TRANSACTION ") + (i < w.size() ? w[i].up : QString());
    return false;
  }
  return true;
}

}  // namespace kx::db::sim::store
