#pragma once
// Shared fixture of the object editor window tests: SCOTT logged on to
// "<SAMPLE>", the editors registered, the preview off, the log cleared.
#include <gtest/gtest.h>

#include <QStringList>

#include "app/test_objlist_fixture.h"
#include "common/kxoption.h"
#include "editors/objects/registereditors.h"
#include "platform/db/sim/simserver.h"
#include "platform/ui/kxui.h"
#include "sqlexec/ddlexec.h"
#include "sqlexec/ddlexec_user.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(" | ").toStdString(); }
QT_END_NAMESPACE

namespace kx::test {

class ObjEdFixture : public ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    objeditors::RegisterEditors();
    kxOption.ShowDDL = false;
    kxOption.CloseDDL = true;
    kxOption.ShowStorageSource = false;  // tests that show storage clauses say so
    obj = LogonAs({"SCOTT", "TIGER", "<SAMPLE>"});
    ASSERT_NE(obj, nullptr);
    server = db::sim::Server::sample();
    // the kinds of object the editors create in SCOTT's schema beyond what CONNECT and RESOURCE give
    for (const char* p : {"CREATE VIEW", "CREATE SYNONYM", "CREATE MATERIALIZED VIEW"})
      server->grantSystemPrivilege(QStringLiteral("SCOTT"), QLatin1String(p));
    server->clearLog();
  }
  void TearDown() override {
    if (server) server->clearScripts();
    ObjListFixture::TearDown();
  }
  // The statements the server received other than dictionary reads.
  QStringList ddl() const {
    QStringList out;
    for (const QString& s : server->statements())
      if (!s.trimmed().startsWith("SELECT", Qt::CaseInsensitive)) out << QString(s).replace("\r\n", "\n").trimmed();
    return out;
  }
  // Every statement the server received.
  QStringList all() const {
    QStringList out;
    for (const QString& s : server->statements()) out << QString(s).replace("\r\n", "\n").trimmed();
    return out;
  }
  // The stand-in does not apply this DDL yet: it answers as Oracle would.
  void accept(const QString& pattern) { server->script(pattern, db::sim::Response::affectedRows(0)); }

  // The person at the execution window: a failing block halts the run and
  // the window waits; tests that inject a failure queue the answer
  // (execUser.close()), any other wait fails the test with the log.
  DdlExecUser execUser;
  TfrmObject* obj = nullptr;
  std::shared_ptr<db::sim::Server> server;
};

}  // namespace kx::test
