// The trigger editor on "<SAMPLE>": the sample trigger loads, is replaced
// (never dropped), compile errors are listed and lead to their line, a new
// trigger is created from the definition page.
#include <QAction>
#include <QBuffer>
#include <QListWidget>
#include <QTabWidget>

#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "editors/objects/objed_fixture.h"
#include "editors/objects/triggereditor.h"
#include "platform/db/dberror.h"
#include "sqlexec/fieldlist.h"

#include <QDialog>
#include <QPushButton>
#include <QToolButton>

namespace {

using kx::test::Responder;
using namespace kx;
using namespace kx::objeditors;

class TriggerEditor : public kx::test::ObjEdFixture {
 protected:
  void TearDown() override {
    for (const char* t : {"DEPT_AI", "EMP_SAL"}) {
      try {
        obj->ExecuteSQL(QStringLiteral("DROP TRIGGER SCOTT.") + t);
      } catch (const std::exception&) {
        // not made by this test
      }
    }
    ObjEdFixture::TearDown();
  }
  TfrmTrigger* open(int mode = 0) {
    return qobject_cast<TfrmTrigger*>(obj->OpenObject(otTrigger, "SCOTT", "EMP_BIU", mode, false, 0));
  }
  void errorsAre(std::vector<QVariantList> rows) {
    server->script("FROM ALL_ERRORS", db::sim::Response::rowsOf({"SEQUENCE", "LINE", "POSITION", "TEXT"}, rows));
  }
};

TEST_F(TriggerEditor, SampleTriggerLoadsAndIsReplaced) {
  TfrmTrigger* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "TRIGGER - SCOTT.EMP_BIU @ " + obj->DatabaseName());
  EXPECT_TRUE(w->rdoBefore()->isChecked());
  EXPECT_TRUE(w->chkInsert()->isChecked());
  EXPECT_TRUE(w->chkUpdate()->isChecked());
  EXPECT_FALSE(w->chkDelete()->isChecked());
  EXPECT_TRUE(w->chkRow()->isChecked());
  EXPECT_TRUE(w->txtWhen()->isEnabled());
  EXPECT_TRUE(w->txtUpdCol()->isEnabled());
  EXPECT_EQ(w->cmbTableName()->currentText(), "EMP");
  EXPECT_EQ(w->txtBody()->Lines().first(), "BEGIN");
  EXPECT_FALSE(w->Modified());
  EXPECT_TRUE(w->lstError()->isHidden());

  w->chkDelete()->setChecked(true);
  w->txtWhen()->setText("NEW.JOB = 'clerk'");
  EXPECT_TRUE(w->Modified());
  accept("^CREATE OR REPLACE TRIGGER SCOTT\\.EMP_BIU");
  errorsAre({});
  Responder::instance().message("コンパイルは正常に終了しました。");
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"CREATE OR REPLACE TRIGGER SCOTT.EMP_BIU\nBEFORE INSERT OR DELETE OR UPDATE \n"
                               "ON SCOTT.EMP\nREFERENCING OLD AS OLD NEW AS NEW\nFOR EACH ROW WHEN (NEW.JOB = 'clerk')\n"
                               "BEGIN\n  :NEW.ENAME := UPPER(:NEW.ENAME);\nEND;"});
  EXPECT_FALSE(w->Modified());
}

TEST_F(TriggerEditor, CompileErrorsAreListedAndLeadToTheirLine) {
  TfrmTrigger* w = open();
  ASSERT_NE(w, nullptr);
  w->txtBody()->SetText("BEGIN\n  :NEW.ENAME := UPPER(:NEW.ENAME)\nEND;");
  accept("^CREATE OR REPLACE TRIGGER");
  errorsAre({{1, 3, 1, "PL/SQL: Statement ignored"}, {2, 3, 1, "PLS-00103: Encountered the symbol \"END\""}});
  Responder::instance().message("コンパイルエラーが発生しました。");
  w->Compile();
  ASSERT_EQ(w->lstError()->count(), 1);
  EXPECT_EQ(w->lstError()->item(0)->text(), "3,1:PLS-00103: Encountered the symbol \"END\"");
  EXPECT_FALSE(w->lstError()->isHidden());
  EXPECT_TRUE(w->Modified());  // the edits stay for another try
  EXPECT_EQ(w->HeaderCount(), 5);
  // Line 3 of the stored trigger is the body's line 3 minus the header.
  w->lstError()->setCurrentRow(0);
  w->lstErrorDblClick();
  EXPECT_EQ(w->txtBody()->Row(), 2);
}

TEST_F(TriggerEditor, NewTriggerFromTheDefinitionPage) {
  auto* w = qobject_cast<TfrmTrigger*>(obj->OpenObject(otTrigger, "SCOTT", "", 0, false, 0));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->IsNew());
  EXPECT_EQ(w->txtBody()->Lines(), (QStringList{"BEGIN", "  NULL;", "END;"}));
  EXPECT_FALSE(w->txtUpdCol()->isEnabled());
  EXPECT_FALSE(w->pagObject()->isTabVisible(w->pagObject()->indexOf(w->tabCross())));
  w->txtName()->setText("DEPT_AI");
  Responder::instance().message("テーブル名を入力して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
  w->cmbTableName()->setCurrentText("DEPT");
  Responder::instance().message("トリガーの起動タイミングを指定して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
  w->rdoAfter()->setChecked(true);
  w->chkInsert()->setChecked(true);
  Responder::instance().message("コンパイルは正常に終了しました。");
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"CREATE TRIGGER SCOTT.DEPT_AI\nAFTER INSERT \nON SCOTT.DEPT\nBEGIN\n  NULL;\nEND;"});
  EXPECT_FALSE(w->IsNew());
  EXPECT_EQ(w->windowTitle(), "TRIGGER - SCOTT.DEPT_AI @ " + obj->DatabaseName());
}

TEST_F(TriggerEditor, UpdateColumnsFromThePicker) {
  auto* w = qobject_cast<TfrmTrigger*>(obj->OpenObject(otTrigger, "SCOTT", "", 0, false, 0));
  ASSERT_NE(w, nullptr);
  w->txtName()->setText("EMP_SAL");
  w->cmbTableName()->setCurrentText("EMP");
  EXPECT_FALSE(w->btnField()->isEnabled());
  w->chkInsert()->setChecked(true);
  w->chkUpdate()->setChecked(true);
  EXPECT_TRUE(w->btnField()->isEnabled());
  Responder::instance().dialog("frmFieldList", [](QDialog& dlg) {
    auto& f = static_cast<sqlexec::TfrmFieldList&>(dlg);
    for (const char* c : {"SAL", "COMM"}) {
      f.lstAll->clearSelection();
      for (int i = 0; i < f.lstAll->count(); ++i)
        if (f.lstAll->item(i)->text() == c) f.lstAll->item(i)->setSelected(true);
      f.btnInsClick();
    }
    dlg.findChild<QPushButton*>("btnSelect")->click();
    return dlg.result();
  });
  w->btnFieldClick();
  EXPECT_EQ(w->txtUpdCol()->text(), "SAL, COMM");
  w->chkRow()->setChecked(true);
  w->txtWhen()->setText("NEW.SAL > 0");
  Responder::instance().message("コンパイルは正常に終了しました。");
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"CREATE TRIGGER SCOTT.EMP_SAL\nBEFORE INSERT OR UPDATE OF SAL, COMM\nON SCOTT.EMP\n"
                               "REFERENCING OLD AS OLD NEW AS NEW\nFOR EACH ROW WHEN (NEW.SAL > 0)\nBEGIN\n  NULL;\nEND;"});
  // Reloaded from the dictionary: the columns come from ALL_TRIGGER_COLS,
  // joined without blanks.
  EXPECT_EQ(w->txtUpdCol()->text(), "SAL,COMM");
  EXPECT_EQ(w->txtWhen()->text(), "NEW.SAL > 0");
  EXPECT_TRUE(w->chkRow()->isChecked());
}

TEST_F(TriggerEditor, SourcePageRunsWithoutPreviewAndFailuresStopThere) {
  TfrmTrigger* w = open(1);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->pagObject()->currentWidget(), w->tabSource());
  EXPECT_EQ(w->txtSQL()->Lines().first(), "CREATE OR REPLACE TRIGGER SCOTT.EMP_BIU");
  kxOption.ShowDDL = true;  // no preview from the source page all the same
  server->injectError("^CREATE OR REPLACE TRIGGER", 4089, "cannot create triggers on objects owned by SYS");
  // The application's handler shows the error; nothing after it runs.
  EXPECT_THROW(w->Compile(), db::EDbError);
  EXPECT_EQ(ddl().size(), 1);
  EXPECT_TRUE(w->lstError()->isHidden());
}

TEST_F(TriggerEditor, ScriptOutputReplaces) {
  QBuffer buf;
  buf.open(QIODevice::WriteOnly);
  obj->OutputScript(otTrigger, "SCOTT", "EMP_BIU", buf, QString(), QString());
  EXPECT_TRUE(QString::fromUtf8(buf.data()).startsWith("CREATE OR REPLACE TRIGGER EMP_BIU\r\nBEFORE INSERT OR UPDATE \r\nON EMP\r\n"))
      << buf.data().toStdString();
}

}  // namespace
