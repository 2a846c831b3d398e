#pragma once
// The administration windows on "<SAMPLE>" as SYSTEM (DBA). The stand-in
// does not know SYSTEM_PRIVILEGE_MAP or SYS.TS$/TSQ$ yet: the tests play
// those answers as Oracle gives them. Rollback segments run on a sample
// server of manual undo (ManualUndoFixture).
#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include "admin/registeradmin.h"
#include "app/test_objlist_fixture.h"
#include "common/kxoption.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "sqlexec/ddlexec_user.h"

#include "admin_print.h"

namespace kx::test {

class AdminFixture : public ObjListFixture {
 protected:
  void SetUp() override {
    if (manualUndo) {
      db::sim::ServerSettings st;
      st.caseSensitiveLogon = false;
      st.undoManagement = QStringLiteral("MANUAL");
      manual = db::sim::makeSampleServer(st);
      db::sim::Server::registerDatabase(QStringLiteral("<SAMPLE>"), manual);
    }
    ObjListFixture::SetUp();
    saved = kxOption;
    admin::RegisterAdminEditors();
    kxOption.ShowDDL = false;
    kxOption.CloseDDL = true;
    kxOption.SaveBeforeSrc = false;
    kxOption.SaveAfterSrc = false;
    server = db::sim::Server::sample();
    // A part of Oracle's SYSTEM_PRIVILEGE_MAP (Database Reference), in the
    // order of the list query.
    server->script(QStringLiteral("FROM SYSTEM_PRIVILEGE_MAP"),
                   db::sim::Response::rowsOf({QStringLiteral("NAME")},
                                             {{QStringLiteral("ALTER USER")}, {QStringLiteral("CREATE ANY TABLE")},
                                              {QStringLiteral("CREATE SESSION")}, {QStringLiteral("CREATE TABLE")},
                                              {QStringLiteral("SYSDBA")}, {QStringLiteral("SYSOPER")},
                                              {QStringLiteral("UNLIMITED TABLESPACE")}}));
    // Quotas per tablespace (name, max KB or -1, used KB): none set.
    server->script(QStringLiteral("FROM SYS\\.TS\\$ TS, SYS\\.TSQ\\$ Q"),
                   db::sim::Response::rowsOf({QStringLiteral("NAME"), QStringLiteral("MAXKB"), QStringLiteral("USEDKB")},
                                             {{QStringLiteral("SYSTEM"), QVariant(), QVariant()},
                                              {QStringLiteral("USERS"), QVariant(), QVariant()}}));
    obj = LogonAs({QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"), QStringLiteral("<SAMPLE>")});
    ASSERT_NE(obj, nullptr);
    ASSERT_TRUE(obj->DBAMODE());
    if (manual) {
      server->clearScripts();   // played on the shared sample, which this test does not use
      server = manual;
      obj->ExecuteSQL(QStringLiteral("CREATE TABLESPACE RBS DATAFILE '/u01/app/oracle/oradata/ORCL/rbs01.dbf' SIZE 100M "
                                     "EXTENT MANAGEMENT LOCAL UNIFORM SIZE 1M"));
    }
    server->clearLog();
  }
  void TearDown() override {
    if (server) server->clearScripts();
    ObjListFixture::TearDown();
    kxOption = saved;
    if (manual) db::sim::Server::unregisterDatabase(QStringLiteral("<SAMPLE>"));
  }
  template <class T>
  T* open(int type, const QString& name) {
    return qobject_cast<T*>(obj->OpenObject(type, QString(), name, 0, false, 0));
  }
  // The statements other than dictionary reads, as received.
  QStringList ddl() const {
    QStringList out;
    for (const QString& s : server->statements())
      if (!s.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
        out << QString(s).replace(QLatin1String("\r\n"), QLatin1String("\n")).trimmed();
    return out;
  }
  // One value read back from the dictionary ("" when there is no row).
  QString lookup(const QString& sql, const QStringList& binds = {}) {
    db::Query& q = obj->OpenSQL(sql, binds);
    const QString v = q.eof() ? QString() : q.field(0).asString();
    q.close();
    return v;
  }
  // Runs a statement; a failure (the object is not there) is fine.
  void tryExec(const QString& sql) {
    try {
      obj->ExecuteSQL(sql);
    } catch (const std::exception&) {
    }
  }

  DdlExecUser execUser;
  TkxOption saved;
  TfrmObject* obj = nullptr;
  std::shared_ptr<db::sim::Server> server;
  // Set before SetUp: "<SAMPLE>" is a sample server of its own that runs
  // manual undo (UNDO_MANAGEMENT MANUAL), with RBS, a tablespace of uniform
  // 1 MB extents where rollback segments can live (not in an AUTOALLOCATE
  // one such as USERS).
  bool manualUndo = false;
  std::shared_ptr<db::sim::Server> manual;
};

// The same on a sample server of manual undo (see AdminFixture::manualUndo).
class ManualUndoFixture : public AdminFixture {
 protected:
  ManualUndoFixture() { manualUndo = true; }
};

}  // namespace kx::test
