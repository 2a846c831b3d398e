#pragma once
// Private to the stand-in's security sources: the tablespace and parameter
// rows the dictionary seeding and the security DDL both write, and the
// statement reader and DDL class the DDL sources share.
#include "platform/db/dberror.h"
#include "platform/db/sim/ddl/simddl.h"
#include "platform/db/sim/security/simprivs.h"
#include "platform/db/sqllex.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <span>
#include <sqlite3.h>
#include <vector>

namespace kx::db::sim::secimpl {

// A quoted SQL literal.
QString secLit(const QString& s);

struct SecSysPriv {
  const char* name;
  int since;
};

// System privileges Oracle knows (SYSTEM_PRIVILEGE_MAP), with the release
// that brought each; GRANT takes no other name.
extern const std::span<const SecSysPriv> kSecSysPrivs;

void secRun(Server::Impl* d, const QString& sql);
// The root's own rows of V$TABLESPACE, V$DATAFILE and V$TEMPFILE.
QString secRootOnly(const Server::Impl* d);
qint64 secInt(Server::Impl* d, const QString& sql);

// A tablespace as CREATE TABLESPACE describes it.
struct SecTsFile {
  QString name;
  qint64 bytes = 0;
  bool autoextend = false;
  qint64 next = 0;       // bytes
  qint64 maxBytes = -1;  // -1: UNLIMITED
};
struct SecTsSpec {
  QString name;
  QString contents = QStringLiteral("PERMANENT");   // TEMPORARY, UNDO
  bool bigfile = false;
  bool logging = true;
  bool forceLogging = false;
  bool ssmAuto = true;
  qint64 uniform = 0;    // bytes of each extent; 0: AUTOALLOCATE
  QString status = QStringLiteral("ONLINE");
  double used = 0;       // share of the files in use (the sample's own)
  std::vector<SecTsFile> files;
};

// The dictionary rows of a data or temp file of the tablespace.
void secAddTsFile(Server::Impl* d, const SecTsSpec& t, qint64 tsNo, const SecTsFile& f);
// DBA_TABLESPACES, V$TABLESPACE and the rows of every file.
void secAddTablespace(Server::Impl* d, const SecTsSpec& t);

struct SecParam {
  const char* name;
  int type;          // 1 boolean, 2 string, 3 integer, 6 big integer
  QString value;
  const char* description;
  bool sessionModifiable;
  const char* systemModifiable;   // IMMEDIATE, DEFERRED, FALSE
};

// The initialization parameters a server of the settings reports.
std::vector<SecParam> secServerParameters(Server::Impl* d);

[[noreturn]] void secOra(int code, const QString& text, const QString& sql, int offset = -1);
// A size clause's bytes: a number with K, M, G or T.
qint64 secSizeValue(const QString& number, const QString& unit);
bool secIsSystemPrivilege(int ver, const QString& name);
// Administrative privileges live in the password file, not in DBA_SYS_PRIVS.
bool secIsAdminPrivilege(const QString& name);

// The words of a statement: names upper case unless quoted, operators as written.
struct SecWords {
  struct W {
    QString t;
    lex::Tok k;
    int pos;
    QString raw;      // as written (passwords keep their case)
  };
  std::vector<W> w;
  size_t i = 0;
  const QString& sql;
  explicit SecWords(const QString& text) : sql(text) {
    for (const auto& t : lex::tokenize(text)) {
      if (t.kind == lex::Tok::Space || t.kind == lex::Tok::Comment || t.kind == lex::Tok::End) continue;
      QString x = t.text(text);
      if (t.kind == lex::Tok::Ident) x = x.toUpper();
      else if (t.kind == lex::Tok::QIdent) x = x.mid(1, x.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
      w.push_back({x, t.kind, t.pos, t.text(text)});
    }
    while (!w.empty() && w.back().k == lex::Tok::Op && w.back().t == QLatin1String(";")) w.pop_back();
  }
  bool end() const { return i >= w.size(); }
  int pos() const { return i < w.size() ? w[i].pos : int(sql.size()); }
  bool is(const char* kw, size_t at) const { return at < w.size() && w[at].k == lex::Tok::Ident && w[at].t == QLatin1String(kw); }
  bool at(const char* kw) const { return is(kw, i); }
  bool op(const char* o) const { return i < w.size() && w[i].k == lex::Tok::Op && w[i].t == QLatin1String(o); }
  bool eat(const char* kw) { if (!at(kw)) return false; ++i; return true; }
  bool eatOp(const char* o) { if (!op(o)) return false; ++i; return true; }
  void need(const char* kw) { if (!eat(kw)) secOra(905, QStringLiteral("missing keyword"), sql, pos()); }
  bool isName() const { return i < w.size() && (w[i].k == lex::Tok::Ident || w[i].k == lex::Tok::QIdent); }
  // a name; code is the error a missing one raises
  QString name(int code = 922, const char* text = "missing or invalid option") {
    if (!isName()) secOra(code, QLatin1String(text), sql, pos());
    return w[i++].t;
  }
  void done() { if (!end()) secOra(933, QStringLiteral("SQL command not properly ended"), sql, pos()); }
};

// The server connection's store, with binds.
struct SecStore {
  Server::Impl* d;
  sqlite3_stmt* prep(const char* sql, const QVariantList& args) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(d->db, sql, -1, &st, nullptr) != SQLITE_OK)
      throw EDbError(QStringLiteral("stand-in store: %1 in: %2").arg(QString::fromUtf8(sqlite3_errmsg(d->db)), QLatin1String(sql)));
    for (int k = 0; k < args.size(); ++k) {
      const QVariant& v = args[k];
      if (v.isNull() || !v.isValid()) sqlite3_bind_null(st, k + 1);
      else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) sqlite3_bind_int64(st, k + 1, v.toLongLong());
      else if (v.typeId() == QMetaType::Double) sqlite3_bind_double(st, k + 1, v.toDouble());
      else { const QByteArray b = v.toString().toUtf8(); sqlite3_bind_text(st, k + 1, b.constData(), b.size(), SQLITE_TRANSIENT); }
    }
    return st;
  }
  void exec(const char* sql, const QVariantList& args = {}) {
    sqlite3_stmt* st = prep(sql, args);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
      throw EDbError(QStringLiteral("stand-in store: %1 in: %2").arg(QString::fromUtf8(sqlite3_errmsg(d->db)), QLatin1String(sql)));
  }
  bool any(const char* sql, const QVariantList& args = {}) {
    sqlite3_stmt* st = prep(sql, args);
    const bool r = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return r;
  }
  QString one(const char* sql, const QVariantList& args = {}) {
    sqlite3_stmt* st = prep(sql, args);
    QString r;
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
      r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return r;
  }
  std::vector<QStringList> rows(const char* sql, const QVariantList& args = {}) {
    sqlite3_stmt* st = prep(sql, args);
    std::vector<QStringList> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
      QStringList r;
      for (int k = 0; k < sqlite3_column_count(st); ++k)
        r << (sqlite3_column_type(st, k) == SQLITE_NULL ? QString() : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, k))));
      out.push_back(r);
    }
    sqlite3_finalize(st);
    return out;
  }
};

// Changes of one statement: all of them or none.
struct SecTxn {
  Server::Impl* d;
  bool open = true;
  explicit SecTxn(Server::Impl* s) : d(s) { d->exec(QStringLiteral("SAVEPOINT kx_security")); }
  void commit() { d->exec(QStringLiteral("RELEASE kx_security")); open = false; privs::grantsChanged(d); }
  ~SecTxn() {
    if (!open) return;
    sqlite3_exec(d->db, "ROLLBACK TO kx_security", nullptr, nullptr, nullptr);
    sqlite3_exec(d->db, "RELEASE kx_security", nullptr, nullptr, nullptr);
    privs::grantsChanged(d);
  }
};

class SecDdl {
 public:
  SecDdl(ddl::Call& c) : c_(c), d_(c.d), w_(c.sql), db_{c.d}, user_(c.ctx.user) {}
  bool run();

 private:
  ddl::Call& c_;
  Server::Impl* d_;
  SecWords w_;
  SecStore db_;
  QString user_;
  const QString& sql() const { return c_.sql; }
  bool c12() const { return d_->ver >= 12010000; }
  bool c122() const { return d_->ver >= 12020000; }

  bool userExists(const QString& n) { return d_->users.count(n) > 0; }
  bool roleExists(const QString& n) { return db_.any("SELECT 1 FROM main.DBA_ROLES WHERE ROLE = ?1", {n}); }
  void grant();
  void revoke();
  void grantSystem(const QStringList& items, const std::vector<int>& at, bool revoke);
  void grantObject(const QStringList& items, const std::vector<QStringList>& cols, bool all, bool revoke);
  QStringList grantees(bool revoke);
  void resolveObject(QString& owner, QString& name, QString& type, bool directory);
  void revokeCascade(const QString& owner, const QString& object, const QString& grantee, const QString& priv);
  // users, roles, profiles
  void createUser();
  void alterUser();
  void dropUser();
  void createRole();
  void alterRole();
  void dropRole();
  void profile(bool create);
  void dropProfile();
  struct UserOpts {
    bool hasPassword = false, external = false, global = false, noAuth = false;
    QString password, externalName, defaultTs, tempTs, profile;
    QString oldPassword;                              // REPLACE old
    bool hasOldPassword = false;
    bool expire = false, lock = false, unlock = false;
    std::vector<std::pair<QString, qint64>> quotas;   // tablespace, bytes (-1 unlimited)
    bool defaultRole = false;
    QStringList defaultRoles;                         // DEFAULT ROLE list, ALL, NONE
    bool defaultRoleAll = false, defaultRoleNone = false;
    QStringList defaultRoleExcept;
  };
  void userOptions(UserOpts& o, bool create);
  void checkTablespace(const QString& ts, bool temporary, int at);
  QString roleAuth(QString& required);
  QString rolePassword_;   // what the last IDENTIFIED BY of a role said
  void setRole();
  void storeRolePassword(const QString& role);
  // tablespaces
  void createTablespace(size_t at);
  void alterTablespace();
  void dropTablespace();
  qint64 sizeClause();
  void alterDatabaseFile();
  void dropTablespaceFile(const QString& name, bool temp);
  struct FileChange {
    qint64 resize = -1;
    int autoextend = -1;   // 0 off, 1 on
    qint64 next = 8192, maxBytes = -1;
    QString status;        // ONLINE, OFFLINE
    bool forDrop = false;  // OFFLINE FOR DROP
  };
  bool fileChange(FileChange& c);
  void applyFileChange(const QString& file, bool temp, const FileChange& c);
  SecTsFile fileSpec(bool temp);
  bool tablespaceExists(const QString& n) { return db_.any("SELECT 1 FROM main.DBA_TABLESPACES WHERE TABLESPACE_NAME = ?1", {n}); }
  void requireRoleAuthority(const QString& role, const char* anyPriv);
};

}  // namespace kx::db::sim::secimpl
