#pragma once
// The stand-in Oracle server: an in-process database on SQLite that answers
// the program's Oracle-dialect statements. Tests build one with a small
// fixture, register it under a database name, log on through the ordinary
// connection parameters, then read its statement log. "<SAMPLE>" is a
// server with the sample schema, created on first use.
#include "platform/db/dbtypes.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace kx::db::sim {

enum class DbKind { Ordinary, Container, Pluggable };
enum class AccessPoint { Ordinary, ManagedCloud };

struct ServerSettings {
  QString version = QStringLiteral("19.0.0.0.0");       // PRODUCT_COMPONENT_VERSION.VERSION
  QString versionFull = QStringLiteral("19.3.0.0.0");   // VERSION_FULL (servers from 18 on)
  DbKind kind = DbKind::Ordinary;
  QString pdbName = QStringLiteral("ORCLPDB1");
  AccessPoint access = AccessPoint::Ordinary;
  QString dbName = QStringLiteral("ORCL");
  QString instanceName = QStringLiteral("orcl");
  QString hostName = QStringLiteral("kxsim");
  QString charset = QStringLiteral("AL32UTF8");
  QString ncharset = QStringLiteral("AL16UTF16");
  // The password SYS connects AS SYSDBA or AS SYSOPER with (the password
  // file's); empty: SYS cannot connect with a password.
  QString sysPassword;
  // SEC_CASE_SENSITIVE_LOGON: when false, passwords compare without regard to case.
  bool caseSensitiveLogon = true;
  // The statement log keeps the last this many statements.
  int statementLogLimit = 10000;
  // How long a statement waits for a row another session has locked
  // before it gives up (FOR UPDATE WAIT n waits n seconds instead); 0:
  // as on Oracle, until the holder ends its transaction or the call is
  // cancelled.
  int lockWaitMs = 0;
  // UNDO_MANAGEMENT: "AUTO" or "MANUAL"; empty: AUTO from 11.1, MANUAL
  // before (rollback segments can be made and altered only under MANUAL).
  QString undoManagement;
  // Folder of the store; empty: a temporary folder removed with the server.
  // A folder that already holds a store is opened as it is.
  QString storeFolder;
  // The version as a number major*1000000+minor*10000+patch*100+fourth.
  int versionNumber() const;
};

struct UserDef {
  QString name;
  QString password;
  bool dba = false;          // holds the DBA role
  bool sysdba = false;       // may connect AS SYSDBA / SYSOPER
  QString defaultTablespace = QStringLiteral("USERS");
  QString temporaryTablespace = QStringLiteral("TEMP");
  QString profile = QStringLiteral("DEFAULT");
  QString accountStatus = QStringLiteral("OPEN");
};

struct ColumnDef {
  ColumnDef(QString n = {}, QString t = {}, bool null = true, QString def = {}, QString cmt = {})
      : name(std::move(n)), type(std::move(t)), nullable(null), defaultValue(std::move(def)), comment(std::move(cmt)) {}
  QString name;
  QString type;              // Oracle type: "VARCHAR2(30)", "NUMBER(7,2)", "DATE", "CLOB", ...
  bool nullable = true;
  QString defaultValue;      // as written in DDL
  QString comment;
};

struct IndexDef {
  IndexDef(QString n = {}, QStringList cols = {}, bool u = false) : name(std::move(n)), columns(std::move(cols)), unique(u) {}
  QString name;
  QStringList columns;
  bool unique = false;
};

struct ForeignKeyDef {
  ForeignKeyDef(QString n = {}, QStringList cols = {}, QString ro = {}, QString rt = {}, QString rc = {},
                QString rule = QStringLiteral("NO ACTION"))
      : name(std::move(n)), columns(std::move(cols)), refOwner(std::move(ro)), refTable(std::move(rt)),
        refConstraint(std::move(rc)), deleteRule(std::move(rule)) {}
  QString name;
  QStringList columns;
  QString refOwner, refTable;
  QString refConstraint;     // the referenced key's constraint name
  QString deleteRule = QStringLiteral("NO ACTION");
};

struct CheckDef {
  CheckDef(QString n = {}, QString c = {}) : name(std::move(n)), condition(std::move(c)) {}
  QString name;
  QString condition;
};

struct TableDef {
  QString owner, name;
  std::vector<ColumnDef> columns;
  QString pkName;                     // primary key constraint (and its index)
  QStringList primaryKey;
  std::vector<IndexDef> uniques;      // unique constraints, each with its index
  std::vector<ForeignKeyDef> foreignKeys;
  std::vector<CheckDef> checks;
  std::vector<IndexDef> indexes;      // plain indexes
  QString comment;
  QString tablespace = QStringLiteral("USERS");
  std::vector<QVariantList> rows;     // values in column order; dates as QDateTime or "YYYY-MM-DD HH24:MI:SS"
};

// A scripted answer: when a statement matching the pattern arrives (a
// regular expression, case-insensitive, searched in the statement text),
// the server answers with this instead of running it.
struct Response {
  enum Kind { Rows, OutBinds, Error, Affected };
  Kind kind = Rows;
  QStringList columns;                       // Rows: column names
  QStringList columnTypes;                   // Rows: Oracle types ("VARCHAR2(30)"), optional
  std::vector<QVariantList> rows;            // Rows
  std::vector<std::pair<QString, QVariant>> outBinds;  // OutBinds: name (no colon), value
  int code = 0;                              // Error: ORA- number
  QString text;                              // Error: the message after "ORA-nnnnn: "
  int offset = -1;                           // Error: error offset
  qint64 affected = 0;                       // Affected / OutBinds: rows affected

  static Response rowsOf(const QStringList& cols, std::vector<QVariantList> rows);
  static Response outs(std::vector<std::pair<QString, QVariant>> binds);
  static Response error(int code, const QString& text, int offset = -1);
  static Response affectedRows(qint64 n);

  // Held: the session that receives this answer stays in its call (the
  // server free for the others) until Server::release of the script's id,
  // or until the call is cancelled (ORA-01013); then it answers as above.
  bool hold = false;
  Response held() const {
    Response r = *this;
    r.hold = true;
    return r;
  }
};

struct LoggedStatement {
  int sessionId = 0;
  QString user;
  QString sql;                                        // as received
  std::vector<std::pair<QString, QString>> binds;     // name, value text ("(null)" for null)
  StatementKind kind = StatementKind::skUnknown;
  int errorCode = 0;                                  // ORA- code it ended with, 0 on success
  bool scripted = false;                              // answered by a scripted response
};

class Server {
 public:
  explicit Server(const ServerSettings& s = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // The sample database behind "<SAMPLE>".
  static std::shared_ptr<Server> sample();
  // Where "<SAMPLE>" keeps its store so a user's work survives a restart
  // (call before the first logon); reset starts it afresh from the sample
  // schema. Without a folder it lives in a temporary one.
  static void useSampleFolder(const QString& folder, bool reset = false);
  // The password SYS of "<SAMPLE>" connects AS SYSDBA with, from the user's
  // keyring (call before the first logon); without one SYS cannot connect.
  static void useSampleSysPassword(const QString& password);
  // Whether the server opened a store an earlier run had made.
  bool reopened() const;
  // A new store in a folder counts as half made (and is made again at the
  // next opening) until this is called; makeSampleServer calls it once the
  // sample is in.
  void markStoreComplete();
  // Where a store of another layout was moved when this one was made (empty
  // when none was).
  QString setAsideFolder() const;
  // Settings of the sample: the users and their passwords live here.
  static std::vector<UserDef> sampleUsers();
  // Makes a server reachable by database name ("Database=" parameter).
  static void registerDatabase(const QString& name, std::shared_ptr<Server> server);
  static void unregisterDatabase(const QString& name);
  static std::shared_ptr<Server> find(const QString& name);

  const ServerSettings& settings() const;

  // Building the schema. Dictionary rows follow from the definitions.
  void addUser(const UserDef& u);
  void grantRole(const QString& user, const QString& role, bool adminOption = false);
  // GRANT privilege TO grantee, as a DBA would (a system privilege already held stays as it is).
  void grantSystemPrivilege(const QString& grantee, const QString& privilege);
  void addTable(const TableDef& t);
  void addView(const QString& owner, const QString& name, const QString& selectText, const QString& comment = {});
  void addSequence(const QString& owner, const QString& name, qint64 minValue = 1, const QString& maxValue = QStringLiteral("9999999999999999999999999999"),
                   qint64 incrementBy = 1, qint64 lastNumber = 1, bool cycle = false, bool order = false, qint64 cache = 20);
  void addSynonym(const QString& owner, const QString& name, const QString& tableOwner, const QString& tableName, const QString& dbLink = {});
  // type: PROCEDURE, FUNCTION, PACKAGE, PACKAGE BODY, TYPE, TYPE BODY, TRIGGER, JAVA SOURCE
  void addSource(const QString& owner, const QString& name, const QString& type, const QString& text, bool valid = true);
  void addTrigger(const QString& owner, const QString& name, const QString& table, const QString& triggerType,
                  const QString& event, const QString& body);
  void addDbLink(const QString& owner, const QString& name, const QString& user, const QString& host);
  void addDirectory(const QString& name, const QString& path);
  // Adds a row to any dictionary table by column name (DBA_ form or V$ name).
  void insertRow(const QString& table, const QVariantMap& values);
  // Runs SQLite text on the server's store (fixtures only).
  void execNative(const QString& sql);

  // Scripted responses; times < 0 means for ever. Returns an id.
  int script(const QString& pattern, const Response& r, int times = -1);
  void injectError(const QString& pattern, int code, const QString& text, int offset = -1, int times = 1);
  void clearScripts();
  // Fixtures: the next `times` commits of a PL/SQL call's shared store
  // transaction fail as a full disk fails them.
  void failStoreCommits(int times);
  // Held answers: waits until a call is held by the script (false when none
  // came within the time), how many are held now, and lets them go on.
  bool waitHeld(int scriptId, int timeoutMs);
  int heldCount(int scriptId) const;
  void release(int scriptId);

  std::vector<LoggedStatement> log() const;
  QStringList statements() const;      // just the texts, in order
  void clearLog();

  int sessionCount() const;
  // Ends every session: their next call gets ORA-03113.
  void killSessions();

  struct Impl;
  Impl* impl() const { return d.get(); }

 private:
  std::unique_ptr<Impl> d;
};

// A new server holding the sample schema (tests that change data use their own).
std::shared_ptr<Server> makeSampleServer(const ServerSettings& s = {});

}  // namespace kx::db::sim
