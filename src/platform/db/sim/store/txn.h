#pragma once
// Transactions of the stand-in's sessions over one shared store.
//
// Every statement is one SQLite transaction of its own: what a session
// changes is in the tables at once, and beside each changed row the store
// keeps the row's image from before the session's transaction (and from
// before each savepoint) in an image table "kx$u$<table>" of the same
// schema file, written in the same SQLite transaction. COMMIT drops the
// images; ROLLBACK writes them back; a store opened after a crash writes
// back every image left. Row locks follow the images. Another session's
// query reads a table whose rows are changed by open transactions through
// those images, so it sees what was committed.
//
// A SERIALIZABLE or READ ONLY transaction reads as of the commit before it
// began: while one runs, a committing transaction copies the images of the
// rows it changed into a history table "kx$h$<table>" with its commit's
// number, and such a transaction reads each row's earliest image newer than
// its own start.
#include "platform/db/sim/simserver.h"
#include <QString>
#include <QStringList>
#include <map>
#include <set>
#include <vector>

struct sqlite3;
struct sqlite3_value;
struct sqlite3_stmt;

namespace kx::db::sim::store {

// A session's own record of its open transaction.
struct TxState {
  int level = 0;                                          // current savepoint level
  std::vector<std::pair<QString, int>> savepoints;        // name, level it began
  // "SCHEMA.TABLE" -> rowid -> the levels whose image is kept (ascending)
  std::map<QString, std::map<qint64, std::vector<int>>> images;
  // SELECT ... FOR UPDATE: "SCHEMA.TABLE" -> rowid -> level it was locked at
  std::map<QString, std::map<qint64, int>> locked;
  // TM locks taken: "SCHEMA.TABLE" -> level it was first taken at
  std::map<QString, int> tables;
};

// A row another session holds, met by a statement.
struct Conflict {
  int holder = 0;
  QString table;
  qint64 rowid = 0;
};

class SessionStore {
 public:
  SessionStore(Server::Impl* d, sqlite3* conn, int sid);
  ~SessionStore();
  SessionStore(const SessionStore&) = delete;
  SessionStore& operator=(const SessionStore&) = delete;

  // Around the steps of one changing statement: what it changes is seen
  // row by row. keepImages false: the statement commits at once (no
  // images, but rows of others still conflict).
  void beginCapture(bool keepImages);
  void endCapture();
  // The first row of another session the statement changed (it must then
  // be rolled back and wait), or null.
  const Conflict* conflict() const { return conflict_.holder ? &conflict_ : nullptr; }
  // Where the statement's images stand; back to there (a row of an array
  // DML that failed is undone alone).
  size_t mark() const { return stmtImages_.size(); }
  void dropSince(size_t mark);
  // A key the statement wrote that another open transaction's row had when
  // it was committed (Oracle keeps that key for it until it ends): that row
  // becomes the statement's conflict.
  void checkKeys();
  // An INSERT into schema.name failed on the unique key `cols`; the rows it
  // meant to write are in temp.`probe`. A key another open transaction wrote
  // (a row it inserted, or moved to that key) stays its own until it ends:
  // that row becomes the statement's conflict. False: the key is committed.
  bool heldKeyConflict(const QString& schema, const QString& name, const QStringList& cols, const QString& probe);
  // Writes the statement's images and takes its rows (inside its SQLite
  // transaction, before it commits).
  void keep();
  // Rows of a SELECT ... FOR UPDATE.
  void lockRows(const QString& table, const std::vector<qint64>& rowids);
  // Takes a table lock (the caller has made sure no one else conflicts).
  void lockTable(const QString& table, int mode);

  bool inTransaction() const;
  // ALTER SESSION SET ISOLATION_LEVEL: the session's later transactions.
  void setSessionSerializable(bool on) { sessionSerializable_ = on; }
  // SET TRANSACTION: the transaction begins here with what it says.
  enum class TxKind { Default, ReadWrite, ReadOnly, Serializable, ReadCommitted };
  void setTransaction(TxKind kind);
  bool transactionSet() const { return txKind_ != TxKind::Default; }
  bool readOnly() const { return txKind_ == TxKind::ReadOnly; }
  // A serializable transaction about to change or lock these rows of the
  // table (as its snapshot finds them): ORA-08177 when another transaction
  // changed one and committed after it began.
  bool checksSerializable(const QString& table) const;
  void checkSerializable(const QString& table, const std::vector<qint64>& rowids) const;
  void commit();
  void rollback();
  void savepoint(const QString& name);
  bool rollbackTo(const QString& name);   // false: no such savepoint

  // The statement's text with every table other transactions have changed
  // read through their images; `keepTarget`: the first table a DML names
  // is the one it changes and stays as it is.
  QString readConsistent(const QString& sql, bool keepTarget);

  int sid() const { return sid_; }
  const TxState& tx() const { return tx_; }

  // Rows the running statement changes, in order, while a log is given
  // (row triggers read them): the operation (SQLite's), "SCHEMA.TABLE",
  // the row, and its values before (copies the taker frees).
  struct RowChange {
    int op = 0;
    QString table;
    qint64 rowid = 0;
    std::vector<sqlite3_value*> old;
  };
  void logRows(std::vector<RowChange>* into) { rowLog_ = into; }

 private:
  struct Shape {
    QStringList columns;    // the table's columns
    QStringList types;      // their declared types
    quint64 epoch = 0;
    sqlite3_stmt* insert = nullptr;   // INSERT OR IGNORE of one image
  };
  struct Image {
    QString table, schema, name;
    qint64 rowid = 0;
    bool existed = false;
    std::vector<sqlite3_value*> values;
  };
  static void onChange(void* self, sqlite3* db, int op, const char* zDb, const char* zName, long long k1, long long k2);
  void imageOf(const QString& schema, const QString& name, qint64 rowid, bool existed, int columns);
  bool hasImageAtLevel(const QString& table, qint64 rowid) const;
  Shape& shapeOf(const QString& schema, const QString& name);
  void ensureImageTable(const QString& schema, const QString& name, Shape& s);
  void restore(int fromLevel);
  void end(bool commit);
  void clearImages();
  void run(const QString& sql);
  bool wantsSnapshot() const;
  bool serializable() const;
  void takeSnapshot();
  bool changedSinceSnapshot(const QString& table, qint64 rowid) const;
  void keepHistory(qint64 xid);
  void dropHistory();
  QString snapshotOf(const QString& schema, const QString& table, qint64 mine);

  Server::Impl* d_;
  sqlite3* conn_;
  int sid_;
  TxState tx_;
  bool capturing_ = false;
  bool keepImages_ = false;
  bool forcedImages_ = false;    // kept only because a snapshot of another session needs them
  bool cannotSerialize_ = false;
  bool sessionSerializable_ = false;
  TxKind txKind_ = TxKind::Default;
  bool hasSnapshot_ = false;
  quint64 snapshot_ = 0;
  Conflict conflict_;
  std::vector<Image> stmtImages_;
  std::set<std::pair<QString, qint64>> stmtSeen_;
  std::map<QString, std::vector<qint64>> stmtKeys_;   // rows the statement inserted or updated
  struct Keys {
    quint64 epoch = 0;
    std::vector<QStringList> unique;                                               // unique keys' columns
    std::vector<std::pair<QString, std::vector<std::pair<QString, QString>>>> fks;  // parent, (from, to)
  };
  std::map<QString, Keys> keys_;   // by "SCHEMA.TABLE", read again after DDL
  const Keys& keysOf(const QString& schema, const QString& name);
  std::map<QString, Shape> shapes_;
  std::vector<RowChange>* rowLog_ = nullptr;
};

// A store opened after a crash: rows of transactions that never ended get
// their images back; images of transactions that committed go.
void recoverStore(Server::Impl* d);

}  // namespace kx::db::sim::store
