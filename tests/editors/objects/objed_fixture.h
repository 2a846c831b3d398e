#pragma once
// Shared fixture of the object editor window tests: SCOTT logged on to
// "<SAMPLE>", the editors registered, the preview off, the log cleared.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTimer>

#include "app/test_objlist_fixture.h"
#include "common/kxoption.h"
#include "editors/objects/registereditors.h"
#include "platform/db/sim/simserver.h"
#include "platform/ui/kxui.h"
#include "sqlexec/ddlexec.h"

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

  // A failing block halts the execution window: the user ends the run
  // (the stop question is answered yes).
  void endHaltedRuns() {
    haltTimer.setInterval(5);
    QObject::connect(&haltTimer, &QTimer::timeout, [] {
      sqlexec::TfrmDDLExec* w = sqlexec::TfrmDDLExec::Instance();
      if (w && w->btnOK()->isEnabled() && !w->Closed()) w->btnCancel()->click();
    });
    haltTimer.start();
    Responder::instance().message("処理を中断しますか？", kx::ui::IDYES);
  }

  QTimer haltTimer;
  TfrmObject* obj = nullptr;
  std::shared_ptr<db::sim::Server> server;
};

}  // namespace kx::test
