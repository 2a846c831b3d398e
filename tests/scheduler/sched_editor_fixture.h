#pragma once
// A main window logged on to the sample database for the tests of one
// scheduler editor: the scheduler windows registered, the DDL options as the
// tests want them, and the object the test makes dropped at the end.
#include <gtest/gtest.h>

#include "app/entry.h"
#include "app/test_objlist_fixture.h"
#include "common/kxoption.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "scheduler/windows/registerscheduler.h"
#include "sqlexec/ddlexec_user.h"

namespace kx::sched::test {

class SchedEditorFixture : public kx::test::ObjListFixture {
 protected:
  // dropStatement runs at the end whatever happened; its failure is ignored.
  // showDdl: statements go through the preview (the execution window stays).
  SchedEditorFixture(const char* user, const char* password, const char* dropStatement, bool showDdl = false)
      : user_(QString::fromUtf8(user)), password_(QString::fromUtf8(password)), drop_(QString::fromUtf8(dropStatement)), showDdl_(showDdl) {}
  void SetUp() override {
    ObjListFixture::SetUp();
    saved = kxOption;
    app::InstallErrorHandler();
    RegisterSchedulerWindows();
    kxOption.ShowDDL = showDdl_;
    kxOption.CloseDDL = !showDdl_;
    kxOption.SaveBeforeSrc = false;
    kxOption.SaveAfterSrc = false;
    server = db::sim::Server::sample();
    obj = LogonAs({user_, password_, QStringLiteral("<SAMPLE>")});
    ASSERT_NE(obj, nullptr);
  }
  void TearDown() override {
    try {
      if (obj) obj->ExecuteSQL(drop_);
    } catch (const std::exception&) {
    }
    ObjListFixture::TearDown();
    kxOption = saved;
  }
  // The first row of a query, its columns joined by "|".
  QString row(const QString& sql) {
    db::Query& q = obj->OpenSQL(sql);
    QStringList r;
    if (!q.eof())
      for (int i = 0; i < q.fieldCount(); ++i) r << q.field(i).asString();
    q.close();
    return r.join("|");
  }
  kx::test::DdlExecUser execUser;
  TkxOption saved;
  TfrmObject* obj = nullptr;
  std::shared_ptr<db::sim::Server> server;

 private:
  QString user_, password_, drop_;
  bool showDdl_;
};

}  // namespace kx::sched::test
