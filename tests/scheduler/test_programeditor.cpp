// The program editor on "<SAMPLE>" as SCOTT: created, reopened, changed and
// dropped, with its argument definitions read back from
// ALL_SCHEDULER_PROGRAM_ARGS (PL/SQL Packages and Types Reference:
// DBMS_SCHEDULER.CREATE_PROGRAM, DEFINE_PROGRAM_ARGUMENT).
#include <gtest/gtest.h>

#include <QAction>
#include <QTabWidget>
#include <QPointer>
#include <QToolBar>

#include "app/entry.h"
#include "app/test_objlist_fixture.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "controls/stringgrid.h"
#include "editor/framemo.h"
#include "editor/kxmemo.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "platform/ui/kxui.h"
#include "scheduler/windows/joblist.h"
#include "scheduler/windows/programeditor.h"
#include "scheduler/windows/registerscheduler.h"
#include "sqlexec/ddlexec_user.h"
#include "sqlexec/ddlpreview.h"
#include "sqlexec/sqlmemo.h"

namespace kx::sched {
namespace {

using kx::test::Responder;

class ProgramEditor : public kx::test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    saved = kxOption;
    app::InstallErrorHandler();
    RegisterSchedulerWindows();
    kxOption.ShowDDL = false;
    kxOption.CloseDDL = true;
    kxOption.SaveBeforeSrc = false;
    kxOption.SaveAfterSrc = false;
    server = db::sim::Server::sample();
    obj = LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("<SAMPLE>")});
    ASSERT_NE(obj, nullptr);
  }
  void TearDown() override {
    for (const QString& p : made)
      try {
        obj->ExecuteSQL(QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_PROGRAM('SCOTT.%1', force => TRUE); END;").arg(p));
      } catch (const std::exception&) {
      }
    if (server) server->clearScripts();
    ObjListFixture::TearDown();
    kxOption = saved;
  }
  QStringList rows(const QString& sql) {
    db::Query& q = obj->OpenSQL(sql);
    QStringList out;
    while (!q.eof()) {
      QStringList r;
      for (int i = 0; i < q.fieldCount(); ++i) r << q.field(i).asString();
      out << r.join("|");
      q.next();
    }
    q.close();
    return out;
  }
  TfrmJobProgram* newProgram(const QString& name) {
    TfrmJobProgram* w = TfrmJobProgram::Open(obj, "SCOTT", QString(), 0);
    if (w) w->txtName()->setText(name);
    made << name;
    return w;
  }
  QString previewOf(TfrmJobProgram* w) {
    kxOption.ShowDDL = true;
    QString preview;
    Responder::instance().dialog("frmDDLPreview", [&](QDialog& d) {
      preview = static_cast<sqlexec::TfrmDDLPreview&>(d).txtLog()->PlainText();
      return int(QDialog::Accepted);
    });
    w->Compile();
    kxOption.ShowDDL = false;
    return preview;
  }

  kx::test::DdlExecUser execUser;
  TkxOption saved;
  TfrmObject* obj = nullptr;
  std::shared_ptr<db::sim::Server> server;
  QStringList made;
};

TEST_F(ProgramEditor, BlockProgramCreatedChangedAndDropped) {
  TfrmJobProgram* w = newProgram("KX_PROG1");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "PROGRAM - 新規");
  // Bad input names its field and sends nothing.
  Responder::instance().message("PL/SQLブロックを入力して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
  w->fraPLSQL->txtSQL()->SetText("BEGIN NULL; END;");
  w->txtComment->setText("first");
  w->Compile();
  ASSERT_FALSE(w->IsNew());
  EXPECT_EQ(w->windowTitle(), "PROGRAM - SCOTT.KX_PROG1 @ <SAMPLE>");
  EXPECT_EQ(rows("SELECT PROGRAM_TYPE, NUMBER_OF_ARGUMENTS, ENABLED, COMMENTS FROM ALL_SCHEDULER_PROGRAMS "
                 "WHERE OWNER = 'SCOTT' AND PROGRAM_NAME = 'KX_PROG1'"),
            QStringList{"PLSQL_BLOCK|0|FALSE|first"});
  // A comment and the switch: only those attributes change.
  w->txtComment->setText("second");
  w->chkEnabled->setChecked(true);
  const QString preview = previewOf(w);
  EXPECT_TRUE(preview.contains("'COMMENTS'")) << preview.toStdString();
  EXPECT_FALSE(preview.contains("PROGRAM_ACTION")) << preview.toStdString();
  EXPECT_EQ(rows("SELECT ENABLED, COMMENTS FROM ALL_SCHEDULER_PROGRAMS WHERE OWNER = 'SCOTT' AND PROGRAM_NAME = 'KX_PROG1'"),
            QStringList{"TRUE|second"});
  EXPECT_TRUE(w->chkEnabled->isChecked());
  // Reopened from the list; the same program again comes forward. (The
  // closed window may be freed and its address taken by the new one.)
  const QPointer<TfrmJobProgram> first(w);
  w->actExitExecute();
  TfrmJobList* list = TfrmJobList::Create(obj);
  ASSERT_NE(list, nullptr);
  list->pagJobList->setCurrentWidget(list->Tab(jkProgram));
  TkxListView* l = list->List(jkProgram);
  for (int i = 0; i < l->topLevelItemCount(); ++i) l->topLevelItem(i)->setSelected(l->topLevelItem(i)->text(0) == "KX_PROG1");
  list->UpdateActions();
  ASSERT_TRUE(list->actOpen->isEnabled());
  list->actOpen->trigger();
  TfrmJobProgram* again = nullptr;
  for (TfrmJobProgram* p : main->findChildren<TfrmJobProgram*>())
    if (p != first.data() && !p->IsNew() && p->txtName()->text() == "KX_PROG1") again = p;
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->txtComment->text(), "second");
  EXPECT_EQ(TfrmJobProgram::Open(obj, "SCOTT", "KX_PROG1", 0), nullptr);
  // Dropped with FORCE.
  Responder::instance().messageWithChecks("プログラムを削除しますか？", {true}, ui::IDYES);
  Responder::instance().message("プログラムが削除されました。");
  again->actDeleteExecute();
  EXPECT_TRUE(rows("SELECT PROGRAM_NAME FROM ALL_SCHEDULER_PROGRAMS WHERE PROGRAM_NAME = 'KX_PROG1'").isEmpty());
}

TEST_F(ProgramEditor, ProcedureProgramDefinesItsArguments) {
  obj->ExecuteSQL("CREATE OR REPLACE PROCEDURE RAISE_SAL(P_EMPNO IN NUMBER, P_PCT IN NUMBER) IS\nBEGIN\n"
                  "  UPDATE EMP SET SAL = SAL * (1 + P_PCT / 100) WHERE EMPNO = P_EMPNO;\nEND;");
  TfrmJobProgram* w = newProgram("KX_PROG2");
  ASSERT_NE(w, nullptr);
  w->cmbType->setCurrentText("STORED_PROCEDURE");
  w->cmbObjSchema->setEditText("SCOTT");
  w->cmbObjObject->setEditText("RAISE_SAL");
  w->pagObject()->setCurrentWidget(w->tabArgument);
  TkxStringGrid* g = w->grdArgument;
  ASSERT_EQ(g->RowCount(), 3);
  EXPECT_EQ(g->Cells(0, 1), "P_EMPNO");
  EXPECT_EQ(g->Cells(1, 2), "NUMBER");
  EXPECT_EQ(w->txtArgObjObject->text(), "RAISE_SAL");
  EXPECT_FALSE(w->tolInsDel->isVisibleTo(w));
  // The type comes from the declaration; name and default take typing.
  EXPECT_FALSE(g->item(0, 1)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(g->item(0, 2)->flags() & Qt::ItemIsEditable);
  g->item(1, 2)->setText("10");
  // Compile on the argument page builds the same script as on the definition page.
  w->Compile();
  ASSERT_FALSE(w->IsNew());
  EXPECT_EQ(rows("SELECT ARGUMENT_NAME, ARGUMENT_POSITION, ARGUMENT_TYPE, DEFAULT_VALUE FROM ALL_SCHEDULER_PROGRAM_ARGS "
                 "WHERE OWNER = 'SCOTT' AND PROGRAM_NAME = 'KX_PROG2' ORDER BY ARGUMENT_POSITION"),
            (QStringList{"P_EMPNO|1|NUMBER|", "P_PCT|2|NUMBER|10"}));
  EXPECT_EQ(rows("SELECT PROGRAM_ACTION, NUMBER_OF_ARGUMENTS FROM ALL_SCHEDULER_PROGRAMS WHERE PROGRAM_NAME = 'KX_PROG2'"),
            QStringList{"SCOTT.RAISE_SAL|2"});
  EXPECT_TRUE(w->rdoProcedure->isChecked());
  EXPECT_EQ(g->Cells(2, 2), "10");
}

TEST_F(ProgramEditor, ExecutableProgramArgumentsInsertedAndOrdered) {
  TfrmJobProgram* w = newProgram("KX_PROG3");
  ASSERT_NE(w, nullptr);
  w->cmbType->setCurrentText("EXECUTABLE");
  w->txtFile->setText("/usr/local/bin/report.sh");
  w->pagObject()->setCurrentWidget(w->tabArgument);
  EXPECT_TRUE(w->tolInsDel->isVisibleTo(w));
  EXPECT_EQ(w->txtArgFile->text(), "/usr/local/bin/report.sh");
  TkxStringGrid* g = w->grdArgument;
  ASSERT_EQ(g->RowCount(), 2);
  EXPECT_TRUE(g->isRowHidden(0));  // no argument: the one row is hidden
  w->actArgInsert->trigger();
  EXPECT_FALSE(g->isRowHidden(0));
  EXPECT_EQ(g->RowCount(), 2);  // the hidden row is shown, none added
  g->SetCells(0, 1, "RUN_MODE");
  g->SetCells(1, 1, "VARCHAR2");
  g->SetCurrent(0, 1);
  w->actArgInsert->trigger();
  ASSERT_EQ(g->RowCount(), 3);
  g->SetCells(0, 1, "DAY");
  g->SetCells(1, 1, "VARCHAR2");
  g->SetCells(2, 1, "MON");
  // DAY first, then RUN_MODE: move DAY down.
  g->SetCurrent(0, 1);
  w->actArgDown->trigger();
  EXPECT_EQ(g->Cells(0, 1), "RUN_MODE");
  EXPECT_EQ(g->Cells(0, 2), "DAY");
  w->Compile();
  ASSERT_FALSE(w->IsNew());
  EXPECT_EQ(rows("SELECT ARGUMENT_NAME, ARGUMENT_POSITION, ARGUMENT_TYPE, DEFAULT_VALUE FROM ALL_SCHEDULER_PROGRAM_ARGS "
                 "WHERE OWNER = 'SCOTT' AND PROGRAM_NAME = 'KX_PROG3' ORDER BY ARGUMENT_POSITION"),
            (QStringList{"RUN_MODE|1|VARCHAR2|", "DAY|2|VARCHAR2|MON"}));
  EXPECT_EQ(w->txtFile->text(), "/usr/local/bin/report.sh");
  // Nothing changed: a reload, nothing sent.
  w->SetModified(true);
  server->clearLog();
  Responder::instance().message("変更箇所が見つかりませんでした。");
  w->Compile();
  for (const QString& s : server->statements()) EXPECT_TRUE(s.trimmed().startsWith("SELECT")) << s.toStdString();
}

}  // namespace
}  // namespace kx::sched
