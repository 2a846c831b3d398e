#pragma once
// How the stand-in reads a statement before it runs it: which kind it is,
// the session settings of ALTER SESSION, the FOR UPDATE clause, and the
// rows a DML statement is about to change (for row locks).
#include <QString>
#include <vector>

namespace kx::db::sim::stmt {

enum class Verb {
  Select, Dml, Ddl, Plsql, Commit, Rollback, Savepoint, AlterSession,
  Refused,   // a statement Oracle knows that the stand-in does not run
  Invalid    // not a statement at all (ORA-00900)
};

struct Classified {
  Verb verb = Verb::Invalid;
  QString construct;     // the words naming the statement, for a refusal
};
Classified classifyStatement(const QString& sql);

struct SessionSetting {
  QString name;          // upper case
  QString value;         // a literal's text, a name upper case unless quoted
};
// COMMIT [WORK] [COMMENT 'text' | WRITE ... | FORCE ...], ROLLBACK [WORK]
// [TO [SAVEPOINT] name | FORCE 'text'] and SAVEPOINT name as Oracle's
// syntax takes them: 0, or the ORA- code and its text (3001 with text
// naming the form the stand-in does not run).
struct TxSyntax {
  int code = 0;
  QString text;
};
TxSyntax checkTransactionStatement(const QString& sql);

// ALTER SESSION SET name = value [name = value ...]. False when the text is
// not that form; what names the part that is not.
bool parseAlterSession(const QString& sql, std::vector<SessionSetting>& out, QString& what);

struct ForUpdate {
  bool present = false;
  enum Wait { Block, NoWait, Seconds, SkipLocked } wait = Block;
  int seconds = 0;
  QString body;          // the statement without the clause
  int errorCode = 0;     // the clause breaks Oracle's syntax: the ORA- error,
  QString errorText;     // its text
  int errorPos = -1;     // and where in the statement
};
// Splits a top-level FOR UPDATE [OF ...] [NOWAIT | WAIT n | SKIP LOCKED].
ForUpdate splitForUpdate(const QString& sql);

// "SELECT ROWID FROM <target> [WHERE <condition>]" finding the rows an
// UPDATE or DELETE, or a single-table SELECT, would touch. Empty with why
// set when it cannot be made.
QString rowProbe(const QString& sql, QString& why);

// The error Oracle's own texts give for a message of the store that reached
// the end of a statement's run: a syntax the older translation passed on
// unchanged, or a form it could not carry. Code 3001 names what is refused.
struct StoreFailure {
  int code = 0;
  QString text;
};
StoreFailure oracleFailure(const QString& storeMessage);

}  // namespace kx::db::sim::stmt
