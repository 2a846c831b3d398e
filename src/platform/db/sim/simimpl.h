#pragma once
// Inside of the stand-in server; not for callers.
#include "platform/db/sim/simserver.h"
#include "platform/db/sim/sql/dialect.h"
#include "platform/db/sim/sql/codegen.h"
#include "platform/db/sim/store/locks.h"
#include "platform/db/sim/instance/live.h"
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <condition_variable>

struct sqlite3;
struct sqlite3_stmt;
class QTemporaryDir;
class QDateTime;

namespace kx::db::sim {

struct Server::Impl {
  ~Impl();
  ServerSettings settings;
  int ver = 0;                       // settings.versionNumber()
  // The store: a folder of SQLite files in WAL mode, "main" for the
  // dictionary and one file per schema. Each session has its own
  // connection, so each has its own transaction; db is the server's own
  // connection (fixtures, dictionary upkeep, sequences).
  QString dir;
  std::unique_ptr<QTemporaryDir> tmp;
  bool reopened = false;
  QString setAside;                  // a store of another layout moved here
  int folderLock = -1;               // the store folder held for this process (store/storefile.h)
  sqlite3* db = nullptr;
  std::recursive_mutex mu;
  std::map<QString, UserDef> users;  // by name
  std::map<QString, int> userIds;
  QSet<QString> mainTables;          // dictionary tables and views, DUAL
  QSet<QString> schemas;             // attached schema databases
  QStringList schemaOrder;           // the same, in the order they were made

  struct Ctx {
    QString user;
    qint64 userId = 0;
    int sid = 0;
    bool sysdba = false;
    QString schema;                  // CURRENT_SCHEMA
    QString nlsDateFormat = QStringLiteral("DD-MON-RR");
    QString nlsLengthSemantics = QStringLiteral("BYTE");
    QString nlsTimestampFormat = QStringLiteral("DD-MON-RR HH.MI.SSXFF AM");
    QString nlsTimestampTzFormat = QStringLiteral("DD-MON-RR HH.MI.SSXFF AM TZR");
    QString timeZone;                // SESSIONTIMEZONE; empty: the system's zone
    std::map<QString, QString> parameters;   // initialization parameters set by ALTER SESSION, by lower-case name
  };
  // What the SQL functions of one connection need.
  struct FnData {
    Impl* srv = nullptr;
    Ctx ctx;
    std::map<QString, qint64> currval;   // "OWNER.SEQ" -> last NEXTVAL of the session
    sql::NestedStatements nested;        // what the session's generated texts run row by row (kx_eval)
  };
  FnData serverFns;

  QString dbTimeZone;                // DBTIMEZONE; empty: the system's zone
  qint64 nextObjectId = 70000;
  struct Script {
    int id;
    QRegularExpression re;
    Response r;
    int times;
  };
  std::vector<Script> scripts;
  int nextScriptId = 1;
  int failStoreCommits = 0;          // fixtures: commits of a call's shared transaction to fail
  // Held answers: calls waiting per script id, and the ids released.
  std::map<int, int> heldCalls;
  std::set<int> releasedHolds;
  std::condition_variable_any holdChanged;
  std::deque<LoggedStatement> log;
  std::deque<quint64> logIds;        // one per entry of log
  quint64 nextLogId = 1;
  int nextSid = 20;
  int sessions = 0;
  int generation = 0;
  // Locks of open transactions, and who waits for whom (store/locks.h).
  store::LockState locks;
  // The sessions as the instance's views show them (instance/live.h).
  instance::State live;
  // Moves with every DDL: what sessions know of the tables' columns is stale.
  quint64 storeEpoch = 1;
  // Sequence values handed out (sequences do not roll back).
  std::map<QString, qint64> seqNext;
  // Some stored NUMBER holds a value neither an int64 nor a double keeps
  // exactly: statements then compare and sort numbers exactly.
  bool exactNumbers = false;
  // Privileges of each user as last read from the dictionary (simprivs.cpp);
  // privEpoch moves with every change of grants.
  std::shared_ptr<void> privCache;
  quint64 privEpoch = 1;
  // What the SQL front-end found of names per schema (sql/storecatalog.cpp),
  // kept while nothing it was read under moved, as a session's kept cursors are.
  std::shared_ptr<void> catalogCache;

  void exec(const QString& sql);   // raises EDbError with the SQLite message
  sqlite3* openConnection(FnData* fns);
  void attachMissing(sqlite3* c, int& attached);
  void createDictionary();
  void upgradeDictionary();        // a store of an older program: new views and columns
  void ensureSchema(const QString& owner);
  QString schemaFile(const QString& owner) const;
  void addObject(const QString& owner, const QString& name, const QString& type, const QString& status = QStringLiteral("VALID"),
                 const QString& subName = {});
  // ORACLE_MAINTAINED of an object or user: 'Y' for those of Oracle's own accounts
  static QString oracleMaintained(const QString& owner) {
    return owner == QLatin1String("SYS") || owner == QLatin1String("SYSTEM") ? QStringLiteral("Y") : QStringLiteral("N");
  }
  QString userenv(const Ctx& c, const QString& key) const;
  bool nextval(const QString& owner, const QString& name, qint64& out, QString& err);
  QString ownerOf(const QString& name, QString& table, const QString& schema);   // resolves an unqualified name
  bool hasTable(const QString& owner, const QString& table);
  // hasTable's statement per schema, prepared once (every statement's privilege check asks)
  std::map<QString, sqlite3_stmt*> hasTableStmts;
  const Script* matchScript(const QString& sql);
  void addLog(LoggedStatement l);
  QHash<QString, QString> maskedTexts;   // statements as the log shows them, by their text
  void reopen();
  void findExactNumbers();         // reopen(): whether a stored NUMBER holds an exact form
};

std::shared_ptr<Server> makeSample();
// The layout of a store's files; a store of another layout is not reopened.
// Raise it whenever a stored table becomes a view or changes its columns.
constexpr int kSimStoreLayout = 3;
// A password as the server keeps it: a salted PBKDF2-HMAC-SHA256 verifier,
// never the text (empty stays empty: no password). A server that ignores
// case (SEC_CASE_SENSITIVE_LOGON false) makes verifiers that ignore it.
QString simPasswordVerifier(const QString& password, bool caseSensitive);
bool simPasswordMatches(const QString& verifier, const QString& password);
// The layout number kept in a store's main file (0 when it has none).
int simStoreLayout(const QString& mainFile);
// Moves a store's files into a new "previous-<time>" folder beside them; the folder.
QString simSetStoreAside(const QString& dir);
void registerFunctions(sqlite3* db, Server::Impl::FnData* fns);
QString oracleDateText(const QString& stored, const QString& fmt);
QString storeType(const QString& oracleType);
void registerStoreFunctions(sqlite3* db, Server::Impl::FnData* fns);
void registerMoreFunctions(sqlite3* db, Server::Impl::FnData* fns);
void registerPlsqlFunctions(sqlite3* db);   // simplsql.cpp: what hierarchical queries need
void createPlanTable(sqlite3* db, int ver);   // simplan.cpp: each session's own PLAN_TABLE
// simplsql.cpp: the error rows of a unit a fixture stores as INVALID
void recordUnitErrors(Server::Impl* d, const QString& owner, const QString& name, const QString& type, const QString& text);
// simplsql.cpp: an object is dropped: a table's or view's triggers go with it, units that
// depend on it become INVALID (on the server's connection, inside the caller's transaction)
void plsqlObjectDropped(Server::Impl* d, const QString& owner, const QString& name, const QString& type);
// simplsql.cpp: a table or view renamed: its triggers follow it, units that depend on it become INVALID
void plsqlObjectRenamed(Server::Impl* d, const QString& owner, const QString& from, const QString& to, const QString& type);
QString simStoreSpec(const QString& dataType, int dataLength, int precision, bool hasPrecision, int scale, bool hasScale,
                     int charLength, const QString& charUsed);
bool simParseDateText(const QString& s, const QString& fmt, QDateTime& out, QString* error = nullptr);
// A DATE is kept as "YYYY-MM-DD HH24:MI:SS" text (or "YYYY-MM-DD"); read and
// written by hand as a zone-less (UTC) value: no local-time lookup per row.
bool simStoredDate(const QString& s, QDateTime& out);
QString simStoredText(const QDateTime& d);

}  // namespace kx::db::sim
