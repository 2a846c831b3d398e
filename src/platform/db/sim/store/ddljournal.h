#pragma once
// A DDL statement changes the dictionary in the main file and the table in
// its schema file in one SQLite transaction, but SQLite commits attached WAL
// files one after the other (the main file first), so a crash between the
// two would leave the dictionary ahead of the table. The journal keeps, in
// the main file's part of the same transaction, the statements that undo
// what the DDL changed there, and a mark in each schema file it wrote; a
// store opened with a journal whose marks are missing undoes the
// dictionary's part, so the statement is whole or not there at all.
#include "platform/db/sim/simserver.h"
#include <QString>
#include <QStringList>

struct sqlite3;

namespace kx::db::sim::store {

class DdlJournal {
 public:
  explicit DdlJournal(Server::Impl* d);   // watches the server's connection
  ~DdlJournal();
  DdlJournal(const DdlJournal&) = delete;
  DdlJournal& operator=(const DdlJournal&) = delete;
  // Inside the transaction, just before it commits.
  void beforeCommit();
  // After the commit: the journal has done its work.
  void afterCommit();

 private:
  static void onChange(void* self, sqlite3* db, int op, const char* zDb, const char* zName, long long k1, long long k2);
  Server::Impl* d_;
  bool on_ = true;
  qint64 id_ = 0;
  QStringList undo_;      // statements undoing the main file's changes, in the order made
  QStringList schemas_;   // schema files the statement wrote
};

// At opening: DDL statements the main file committed but a schema file did not are undone.
void recoverDdl(Server::Impl* d);

}  // namespace kx::db::sim::store
