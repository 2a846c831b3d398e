#pragma once
// The table editor on "<SAMPLE>", logged on through the logon dialog, with
// helpers to read the DDL the server received and to let the execution
// window's stop be answered.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include "app/test_objlist_fixture.h"
#include "common/kxoption.h"
#include "editors/tables/registertables.h"
#include "editors/tables/tableeditor.h"
#include "platform/db/dberror.h"
#include "platform/db/sim/simserver.h"
#include "sqlexec/ddlexec.h"

namespace kx::test {

class TableEditorFixture : public ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    tables::RegisterEditors();
    kxOption.ShowDDL = false;
    kxOption.CloseDDL = true;
    kxOption.BackupData = true;
    kxOption.PurgeTable = false;
    kxOption.DefaultAutoQuote = false;
    db::sim::ServerSettings st;
    st.version = st.versionFull = version();
    server = db::sim::makeSampleServer(st);
    dbName = QStringLiteral("TABED_%1").arg(++counter());
    db::sim::Server::registerDatabase(dbName, server);
    scriptDictionaryGaps(*server);
    obj = LogonAs({"SCOTT", "TIGER", dbName});
    ASSERT_NE(obj, nullptr);
    server->clearLog();
  }
  void TearDown() override {
    if (server) server->clearScripts();
    ObjListFixture::TearDown();
    if (!dbName.isEmpty()) db::sim::Server::unregisterDatabase(dbName);
  }
  virtual QString version() const { return QStringLiteral("10.2.0.4.0"); }
  static int& counter() {
    static int n = 0;
    return n;
  }

  // The view of Oracle's dictionary the stand-in does not have: Oracle's
  // answer for the sample's tables, which have no column privileges.
  static void scriptDictionaryGaps(db::sim::Server& s) {
    s.script("FROM (ALL|DBA)_COL_PRIVS", db::sim::Response::rowsOf({"GRANTEE"}, {}));
  }

  tables::TfrmTable* open(const QString& name, int mode = 0) {
    return qobject_cast<tables::TfrmTable*>(obj->OpenObject(45, "SCOTT", name, mode, false, 0));
  }
  // The statements that are not dictionary reads.
  QStringList ddl() const {
    QStringList out;
    for (const QString& s : server->statements()) {
      const QString t = s.trimmed();
      if (t.startsWith("SELECT", Qt::CaseInsensitive)) continue;
      out << QString(t).replace("\r\n", "\n").trimmed();
    }
    return out;
  }
  void accept(const QString& pattern) { server->script(pattern, db::sim::Response::affectedRows(0)); }
  // Closes the execution window once a failure stopped its run.
  void closeOnFailure(QTimer& t) {
    t.setInterval(5);
    QObject::connect(&t, &QTimer::timeout, [] {
      sqlexec::TfrmDDLExec* w = sqlexec::TfrmDDLExec::Instance();
      if (w && !w->Closed() && sqlexec::TfrmDDLExec::LastResult().failures > 0) w->btnCancel()->click();
    });
    t.start();
    Responder::instance().message("処理を中断しますか？", kx::ui::IDYES);
  }

  QString dbName;
  TfrmObject* obj = nullptr;
  std::shared_ptr<db::sim::Server> server;
};

}  // namespace kx::test
