#pragma once
// LOCK TABLE and SET TRANSACTION as the stand-in reads them.
#include <QString>
#include <QStringList>
#include <vector>

namespace kx::db::sim::store {

struct LockTableStmt {
  struct Name {
    QString owner;          // empty: the session's schema (or a synonym)
    QString name;
  };
  std::vector<Name> tables;
  int mode = 0;             // TmMode
  enum Wait { Default, NoWait, Seconds } wait = Default;
  int seconds = 0;
};
// LOCK TABLE name [, name ...] IN mode MODE [NOWAIT | WAIT n]. False when the
// text is not that form: `error` then holds an ORA- code (900-range syntax
// errors) and its text, or `refused` names a form the stand-in does not take
// (partitions, database links).
bool parseLockTable(const QString& sql, LockTableStmt& out, int& errorCode, QString& errorText, QString& refused);

struct SetTransactionStmt {
  bool readOnly = false;
  bool readWrite = false;
  bool serializable = false;
  bool readCommitted = false;      // ISOLATION LEVEL READ COMMITTED
  QString name;
};
// SET TRANSACTION {READ ONLY | READ WRITE | ISOLATION LEVEL {SERIALIZABLE |
// READ COMMITTED} | USE ROLLBACK SEGMENT s} [NAME 'text'] | NAME 'text'.
// False when the text is not that form (`refused` then names the part).
bool parseSetTransaction(const QString& sql, SetTransactionStmt& out, QString& refused);

}  // namespace kx::db::sim::store
