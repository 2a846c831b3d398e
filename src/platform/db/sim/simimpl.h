#pragma once
// Inside of the stand-in server; not for callers.
#include "platform/db/sim/simserver.h"
#include "platform/db/sim/dialect.h"
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <map>
#include <mutex>

struct sqlite3;

namespace kx::db::sim {

struct Server::Impl {
  ServerSettings settings;
  int ver = 0;                       // settings.versionNumber()
  sqlite3* db = nullptr;
  std::recursive_mutex mu;
  std::map<QString, UserDef> users;  // by name
  std::map<QString, int> userIds;
  QSet<QString> mainTables;          // dictionary tables and views, DUAL
  QSet<QString> schemas;             // attached schema databases

  struct Ctx {
    QString user;
    qint64 userId = 0;
    int sid = 0;
    bool sysdba = false;
  } cur;

  qint64 nextObjectId = 70000;
  struct Script {
    int id;
    QRegularExpression re;
    Response r;
    int times;
  };
  std::vector<Script> scripts;
  int nextScriptId = 1;
  std::vector<LoggedStatement> log;
  int nextSid = 20;
  int sessions = 0;
  int generation = 0;

  void exec(const QString& sql);   // raises EDbError with the SQLite message
  void createDictionary();
  void ensureSchema(const QString& owner);
  void addObject(const QString& owner, const QString& name, const QString& type, const QString& status = QStringLiteral("VALID"),
                 const QString& subName = {});
  QString userenv(const QString& key) const;
  bool nextval(const QString& owner, const QString& name, qint64& out, QString& err);
  QString ownerOf(const QString& name, QString& table);   // resolves an unqualified name
  bool hasTable(const QString& owner, const QString& table);
  const Script* matchScript(const QString& sql);
};

std::shared_ptr<Server> makeSample();
void registerFunctions(sqlite3* db, Server::Impl* s);
QString oracleDateText(const QString& stored, const QString& fmt);

}  // namespace kx::db::sim
