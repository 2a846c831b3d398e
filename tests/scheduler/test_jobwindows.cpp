// The scheduler list and the job editor on "<SAMPLE>" as SCOTT: what they
// list, send and read back. Expected texts and errors from Oracle's PL/SQL
// Packages and Types Reference (DBMS_SCHEDULER) and Error Messages.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "app/entry.h"
#include "app/test_objlist_fixture.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "controls/stringgrid.h"
#include "support/testenv.h"
#include "editor/framemo.h"
#include "editor/kxmemo.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "platform/ui/kxui.h"
#include "platform/xlsx/xlsxbook.h"
#include "scheduler/windows/jobeditor.h"
#include "scheduler/windows/joblist.h"
#include "scheduler/windows/registerscheduler.h"
#include "sqlexec/ddlexec_user.h"
#include "sqlexec/ddlpreview.h"
#include "sqlexec/sqlmemo.h"

namespace kx::sched {
namespace {

using kx::test::Responder;

// Fixture for the working tests: it logs on as SCOTT, keeps the sample server's handle to read
// what was sent, and drops every job a test records in made when it ends.
class JobWindows : public kx::test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    // kxOption is global and the tests change it (ShowDDL, PasteDialog); the copy is put back last
    // in TearDown, so each test starts from the same options.
    saved = kxOption;
    app::InstallErrorHandler();
    RegisterSchedulerWindows();
    // With ShowDDL false, Compile sends without the preview dialog; steps that want the preview
    // set it true and register a Responder for "frmDDLPreview".
    kxOption.ShowDDL = false;
    kxOption.CloseDDL = true;
    kxOption.SaveBeforeSrc = false;
    kxOption.SaveAfterSrc = false;
    server = db::sim::Server::sample();
    obj = LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("<SAMPLE>")});
    ASSERT_NE(obj, nullptr);
    // The log is cleared after logon, so statements() holds only what the test itself causes.
    server->clearLog();
  }
  void TearDown() override {
    // Each recorded name is dropped with force => TRUE through tryExec, whose errors are ignored,
    // since a recorded job may never have been created (a failed compile, or an editor that never
    // saved).
    for (const QString& j : made) tryExec(QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_JOB('SCOTT.%1', force => TRUE); END;").arg(j));
    if (server) server->clearScripts();
    ObjListFixture::TearDown();
    kxOption = saved;
  }
  // Runs SQL and ignores any std::exception; it does nothing when obj is null, as after a failed
  // logon in SetUp.
  void tryExec(const QString& sql) {
    try {
      if (obj) obj->ExecuteSQL(sql);
    } catch (const std::exception&) {
    }
  }
  // Creates a disabled PLSQL_BLOCK job with action NULL; and auto_drop FALSE in the session's
  // schema, then records it for TearDown; unlike tryExec, an error here propagates.
  void makeJob(const QString& name) {
    obj->ExecuteSQL(QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_JOB(job_name => '%1', job_type => 'PLSQL_BLOCK', "
                                   "job_action => 'NULL;', enabled => FALSE, auto_drop => FALSE); END;")
                        .arg(name));
    made << name;
  }
  // Returns the first row's fields as strings, or an empty list when there is no row; value(0) on
  // that empty list gives an empty string.
  QStringList row(const QString& sql) {
    db::Query& q = obj->OpenSQL(sql);
    QStringList out;
    if (!q.eof())
      for (int i = 0; i < q.fieldCount(); ++i) out << q.field(i).asString();
    q.close();
    return out;
  }
  // The calls sent (not the dictionary reads), CR LF made LF.
  QStringList calls() const {
    QStringList out;
    // A statement counts as a call unless its trimmed text begins with SELECT, in any case; the
    // line-break replace works on a copy, since s is const.
    for (const QString& s : server->statements())
      if (!s.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
        out << QString(s).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return out;
  }
  // First-column text of each top-level item, in list order.
  static QStringList names(TkxListView* l) {
    QStringList out;
    for (int i = 0; i < l->topLevelItemCount(); ++i) out << l->topLevelItem(i)->text(0);
    return out;
  }
  // Clears the selection, then selects the rows whose first column is in which; names not listed
  // are ignored.
  static void select(TkxListView* l, const QStringList& which) {
    l->clearSelection();
    for (int i = 0; i < l->topLevelItemCount(); ++i)
      if (which.contains(l->topLevelItem(i)->text(0))) l->topLevelItem(i)->setSelected(true);
  }
  // Opens an empty job editor and types the name; the name is recorded even if Open returns null
  // or the job is never saved, so TearDown tries to drop it either way.
  TfrmJob* newJob(const QString& name) {
    TfrmJob* w = TfrmJob::Open(obj, QStringLiteral("SCOTT"), QString(), 0);
    if (w) w->txtName()->setText(name);
    made << name;
    return w;
  }

  // Lives for the whole test; FailedCreate calls close() on it before a compile and reads its
  // lastLog() afterwards.
  kx::test::DdlExecUser execUser;
  TkxOption saved;
  TfrmObject* obj = nullptr;
  // Shared handle used for clearLog, statements, injectError and clearScripts.
  std::shared_ptr<db::sim::Server> server;
  QStringList made;
};

TEST_F(JobWindows, EveryTabListsTheSampleObjects) {
  TfrmJobList* w = TfrmJobList::Create(obj);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "ジョブ情報 - SCOTT @ <SAMPLE>");
  EXPECT_EQ(w->pagJobList->currentWidget(), w->Tab(jkJob));
  EXPECT_TRUE(names(w->List(jkJob)).contains("RAISE_SAL_JOB"));
  // indexOf gives -1 for a missing name and topLevelItem(-1) returns null, which the ASSERT
  // catches before any text is read.
  const QTreeWidgetItem* job = w->List(jkJob)->topLevelItem(int(names(w->List(jkJob)).indexOf("RAISE_SAL_JOB")));
  ASSERT_NE(job, nullptr);
  // 名前, タイプ, アクション, 引数の数, プログラム名, スケジュール名 ...
  // A job that runs a program keeps no argument count of its own (NULL).
  EXPECT_EQ(job->text(3), "0");
  EXPECT_EQ(job->text(4), "SCOTT.RAISE_SAL_PROG");
  EXPECT_EQ(job->text(5), "SCOTT.NIGHTLY");
  // The last column is compared, whatever the column count, so the check holds if columns are
  // added in between.
  EXPECT_EQ(job->text(w->List(jkJob)->columnCount() - 1), "Nightly raise");
  // Each tab's listed rows must number exactly as many as the matching dictionary view reports; an
  // empty expected name means only the count is checked.
  struct Tab {
    int kind;
    QString view, expected;
  } tabs[] = {
      {jkProgram, "ALL_SCHEDULER_PROGRAMS WHERE OWNER = 'SCOTT'", "RAISE_SAL_PROG"},
      {jkSchedule, "ALL_SCHEDULER_SCHEDULES WHERE OWNER = 'SCOTT'", "NIGHTLY"},
      {jkCredential, "ALL_SCHEDULER_CREDENTIALS WHERE OWNER = 'SCOTT'", "SCOTT_OS"},
      {jkJobClass, "ALL_SCHEDULER_JOB_CLASSES", ""},
      {jkFileWatcher, "ALL_SCHEDULER_FILE_WATCHERS WHERE OWNER = 'SCOTT'", ""},
      {jkChain, "ALL_SCHEDULER_CHAINS WHERE OWNER = 'SCOTT'", ""},
  };
  for (const Tab& t : tabs) {
    w->pagJobList->setCurrentWidget(w->Tab(t.kind));
    const QStringList listed = names(w->List(t.kind));
    // COUNT(*) comes back as text, so the listed size is turned into text to compare, such as "1"
    // with "1".
    const QString count = row("SELECT COUNT(*) FROM " + t.view).value(0);
    EXPECT_EQ(QString::number(listed.size()), count) << t.view.toStdString();
    if (!t.expected.isEmpty()) {
      EXPECT_TRUE(listed.contains(t.expected)) << t.view.toStdString();
    }
  }
  // The find box keeps the matching names only; the same text twice reloads once.
  w->pagJobList->setCurrentWidget(w->Tab(jkJob));
  // The job is made after the list was loaded, so the find must read the server again to show it.
  makeJob("MY_ABC_JOB");
  w->FindBox(jkJob)->setText("abc");
  // The log is cleared just before the first find, so reads counts only that search's statements.
  server->clearLog();
  w->btnFindClick();
  EXPECT_EQ(names(w->List(jkJob)), QStringList{"MY_ABC_JOB"});
  const int reads = int(server->statements().size());
  // The same text searched again must send no new statement.
  w->btnFindClick();
  EXPECT_EQ(int(server->statements().size()), reads);
  // One list per connection.
  EXPECT_EQ(TfrmJobList::Create(obj), nullptr);
}

TEST_F(JobWindows, NewBlockJobCompilesIsListedAndTakesACommentChange) {
  TfrmJob* w = newJob("KX_ONCE");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "JOB - 新規");
  w->fraPLSQL->txtSQL()->SetText("NULL;");
  w->cmbRunTimeType->setCurrentText("1回");
  EXPECT_TRUE(w->txtStDate->isVisibleTo(w));
  EXPECT_FALSE(w->txtEdDate->isVisibleTo(w));
  EXPECT_TRUE(w->txtStDate->text().startsWith("TO_TIMESTAMP_TZ('")) << w->txtStDate->text().toStdString();
  EXPECT_TRUE(w->txtStDate->text().endsWith(",'YYYY/MM/DD HH24:MI:SS TZR')"));
  // With ShowDDL false the new job is created without a preview; afterwards the window is no
  // longer new or modified and its title names the job.
  w->Compile();
  EXPECT_FALSE(w->IsNew());
  EXPECT_FALSE(w->Modified());
  EXPECT_EQ(w->windowTitle(), "JOB - SCOTT.KX_ONCE @ <SAMPLE>");
  // The block is sent as typed, followed by a line break.
  EXPECT_EQ(row("SELECT JOB_TYPE, JOB_ACTION, SCHEDULE_TYPE FROM ALL_SCHEDULER_JOBS WHERE JOB_NAME = 'KX_ONCE'"),
            (QStringList{"PLSQL_BLOCK", "NULL;\r\n", "ONCE"}));
  // Loaded back: the date in the loaded mask's form, with its zone.
  EXPECT_EQ(w->cmbRunTimeType->currentText(), "1回");
  EXPECT_TRUE(w->txtStDate->text().endsWith(",'YYYY-MM-DD HH24:MI:SS TZR')")) << w->txtStDate->text().toStdString();

  // No job list existed yet for this connection, so Create succeeds and its fresh read must
  // include the job just made.
  TfrmJobList* list = TfrmJobList::Create(obj);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(names(list->List(jkJob)).contains("KX_ONCE"));

  // A comment-only change: one COMMENTS call in the preview, read back.
  w->txtComment->setText("nightly run");
  EXPECT_TRUE(w->Modified());
  // Run is disabled while the window holds unsaved edits and is enabled again once the compile
  // below saves them.
  EXPECT_FALSE(w->actRun->isEnabled());
  kxOption.ShowDDL = true;
  QString preview;
  // The handler copies the preview text and accepts, so the compile goes on to send it.
  Responder::instance().dialog("frmDDLPreview", [&](QDialog& d) {
    preview = static_cast<sqlexec::TfrmDDLPreview&>(d).txtLog()->PlainText();
    return int(QDialog::Accepted);
  });
  server->clearLog();
  w->Compile();
  // Exactly one DBMS_SCHEDULER call appears, naming the COMMENTS attribute, and the new value
  // reads back from the dictionary.
  EXPECT_EQ(preview.count("DBMS_SCHEDULER."), 1) << preview.toStdString();
  EXPECT_TRUE(preview.contains("'COMMENTS'")) << preview.toStdString();
  EXPECT_EQ(row("SELECT COMMENTS FROM ALL_SCHEDULER_JOBS WHERE JOB_NAME = 'KX_ONCE'").value(0), "nightly run");
  EXPECT_EQ(w->txtComment->text(), "nightly run");
  EXPECT_FALSE(w->Modified());
  EXPECT_TRUE(w->actRun->isEnabled());

  // A cancelled preview sends nothing and keeps the edit.
  w->txtComment->setText("other");
  // This handler rejects the preview, so the compile must stop with nothing sent and the edit
  // still pending.
  Responder::instance().dialog("frmDDLPreview", [](QDialog&) { return int(QDialog::Rejected); });
  server->clearLog();
  w->Compile();
  EXPECT_TRUE(calls().isEmpty()) << calls().join("\n").toStdString();
  EXPECT_TRUE(w->Modified());

  // The same job opened again brings this window forward.
  EXPECT_EQ(TfrmJob::Open(obj, "SCOTT", "KX_ONCE", 0), nullptr);
}

TEST_F(JobWindows, ProcedureJobListsAndStoresItsArguments) {
  // The sample's procedure as SCOTT compiles it: the stand-in's fixture rows
  // of the sample units carry no ids or arguments, a compiled unit does.
  obj->ExecuteSQL("CREATE OR REPLACE PROCEDURE RAISE_SAL(P_EMPNO IN NUMBER, P_PCT IN NUMBER) IS\nBEGIN\n"
                  "  UPDATE EMP SET SAL = SAL * (1 + P_PCT / 100) WHERE EMPNO = P_EMPNO;\nEND;");
  TfrmJob* w = newJob("KX_RAISE");
  ASSERT_NE(w, nullptr);
  // Choosing STORED_PROCEDURE shows the object panel, and typing schema and object fills the
  // argument grid from the procedure's declared parameters.
  w->cmbType->setCurrentText("STORED_PROCEDURE");
  EXPECT_TRUE(w->pnlObject->isVisibleTo(w));
  w->cmbObjSchema->setEditText("SCOTT");
  w->cmbObjObject->setEditText("RAISE_SAL");
  w->pagObject()->setCurrentWidget(w->tabArgument);
  TkxStringGrid* g = w->grdArgument;
  // Three rows are the header and the two parameters; Cells takes column then row with row 0 the
  // header, while item takes row then column counting data rows only, so item(0, 2) is P_EMPNO's
  // value cell, read back later as Cells(2, 1).
  ASSERT_EQ(g->RowCount(), 3);
  EXPECT_EQ(g->Header(), (QStringList{"名前", "データ型", "値"}));
  EXPECT_EQ(g->Cells(0, 1), "P_EMPNO");
  EXPECT_EQ(g->Cells(1, 1), "NUMBER");
  EXPECT_EQ(g->Cells(0, 2), "P_PCT");
  EXPECT_EQ(w->txtFncName->text(), "RAISE_SAL");
  // Only the value column takes typing.
  EXPECT_FALSE(g->item(0, 0)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(g->item(0, 2)->flags() & Qt::ItemIsEditable);
  g->item(0, 2)->setText("7369");
  g->item(1, 2)->setText("5");
  EXPECT_TRUE(w->Modified());
  w->Compile();
  ASSERT_FALSE(w->IsNew());
  // Stored values come back ordered by position: the grid's first data row becomes position 1,
  // "1=7369", the second position 2, "2=5".
  db::Query& q = obj->OpenSQL(
      "SELECT ARGUMENT_POSITION, VALUE FROM ALL_SCHEDULER_JOB_ARGS WHERE OWNER = 'SCOTT' AND JOB_NAME = 'KX_RAISE' "
      "ORDER BY ARGUMENT_POSITION");
  QStringList values;
  while (!q.eof()) {
    values << q.field(0).asString() + "=" + q.field(1).asString();
    q.next();
  }
  q.close();
  EXPECT_EQ(values, (QStringList{"1=7369", "2=5"}));
  // The reloaded page shows the stored values beside the declared names.
  EXPECT_EQ(g->Cells(0, 1), "P_EMPNO");
  EXPECT_EQ(g->Cells(2, 1), "7369");
  EXPECT_EQ(g->Cells(2, 2), "5");
  // After the reload the bare procedure name selects the procedure radio.
  EXPECT_TRUE(w->rdoProcedure->isChecked());

  // Changing only a value: one call for that argument.
  g->item(1, 2)->setText("7");
  kxOption.ShowDDL = true;
  QString preview;
  Responder::instance().dialog("frmDDLPreview", [&](QDialog& d) {
    preview = static_cast<sqlexec::TfrmDDLPreview&>(d).txtLog()->PlainText();
    return int(QDialog::Accepted);
  });
  w->Compile();
  // Changing one value sends SET_JOB_ARGUMENT_VALUE for it alone, and JOB_ACTION is not sent
  // again.
  EXPECT_TRUE(preview.contains("SET_JOB_ARGUMENT_VALUE")) << preview.toStdString();
  EXPECT_FALSE(preview.contains("JOB_ACTION")) << preview.toStdString();
}

TEST_F(JobWindows, ListDropsTwoJobsInOneCall) {
  makeJob("KX_D1");
  makeJob("KX_D2");
  TfrmJobList* w = TfrmJobList::Create(obj);
  ASSERT_NE(w, nullptr);
  select(w->List(jkJob), {"KX_D1", "KX_D2"});
  // UpdateActions is called after the selection is set in code, so Delete's enabled state reflects
  // the two selected rows.
  w->UpdateActions();
  ASSERT_TRUE(w->actDelete->isEnabled());
  server->clearLog();
  // The question is answered Yes with both its check boxes ticked, then the notice that follows
  // the drop is expected.
  Responder::instance().messageWithChecks("オブジェクトを削除しますか？", {true, true}, ui::IDYES);
  Responder::instance().message("オブジェクトが削除されました。");
  w->actDelete->trigger();
  const QStringList sent = calls();
  // Both jobs go in one DROP_JOB call: a single quoted list "SCOTT.KX_D1, SCOTT.KX_D2", with TRUE
  // among its arguments.
  ASSERT_EQ(sent.size(), 1) << sent.join("\n").toStdString();
  EXPECT_EQ(sent[0].count("DROP_JOB("), 1);
  EXPECT_TRUE(sent[0].contains("'SCOTT.KX_D1, SCOTT.KX_D2'")) << sent[0].toStdString();
  EXPECT_TRUE(sent[0].contains("TRUE")) << sent[0].toStdString();
  EXPECT_FALSE(names(w->List(jkJob)).contains("KX_D1"));
  EXPECT_FALSE(names(w->List(jkJob)).contains("KX_D2"));
  EXPECT_EQ(row("SELECT COUNT(*) FROM ALL_SCHEDULER_JOBS WHERE JOB_NAME LIKE 'KX_D%'").value(0), "0");

  // A question answered No sends nothing.
  makeJob("KX_D3");
  // The list is reloaded so the job made after it was opened can be selected.
  w->Reload(w);
  select(w->List(jkJob), {"KX_D3"});
  server->clearLog();
  // Answering No must leave the statement log empty.
  Responder::instance().messageWithChecks("オブジェクトを削除しますか？", {true, true}, ui::IDNO);
  w->actDelete->trigger();
  EXPECT_TRUE(calls().isEmpty());
}

TEST_F(JobWindows, StopAndRunShowTheServersAnswer) {
  makeJob("KX_IDLE");
  TfrmJobList* w = TfrmJobList::Create(obj);
  ASSERT_NE(w, nullptr);
  select(w->List(jkJob), {"KX_IDLE"});
  w->UpdateActions();
  ASSERT_TRUE(w->actStop->isEnabled());
  // A job that is not running cannot be stopped.
  Responder::instance().messageWithChecks("ジョブを停止しますか？", {false}, ui::IDYES);
  Responder::instance().message("ORA-27366");
  w->actStop->trigger();
  // The stand-in runs no job: it refuses by name.
  select(w->List(jkJob), {"KX_IDLE"});
  Responder::instance().messageWithChecks("ジョブを実行しますか？", {false}, ui::IDYES);
  Responder::instance().message("ORA-03001");
  w->actRun->trigger();
  // Program and schedule tabs run nothing; schedules and classes are never enabled.
  w->pagJobList->setCurrentWidget(w->Tab(jkProgram));
  select(w->List(jkProgram), {"RAISE_SAL_PROG"});
  w->UpdateActions();
  EXPECT_FALSE(w->actRun->isEnabled());
  EXPECT_TRUE(w->actEnable->isEnabled());
  w->pagJobList->setCurrentWidget(w->Tab(jkSchedule));
  select(w->List(jkSchedule), {"NIGHTLY"});
  w->UpdateActions();
  EXPECT_FALSE(w->actEnable->isEnabled());
  EXPECT_FALSE(w->actStop->isEnabled());
}

TEST_F(JobWindows, LowerCaseLogonListsAndCreatesInTheRealSchema) {
  // A second connection to the same schema, logged on with the user name in lower case.
  TfrmObject* lower = LogonAs({QStringLiteral("scott"), QStringLiteral("TIGER"), QStringLiteral("<SAMPLE>")});
  ASSERT_NE(lower, nullptr);
  // A list is first opened on the first connection, so the second Create shows each connection
  // gets its own.
  TfrmJobList* first = TfrmJobList::Create(obj);
  ASSERT_NE(first, nullptr);
  // A second connection gets its own list, bound to it.
  TfrmJobList* w = TfrmJobList::Create(lower);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->OwnerLink(), static_cast<IObjectListWindow*>(lower));
  // The session user comes back in upper case even though the logon used lower case.
  EXPECT_EQ(w->SessionUser(), "SCOTT");
  EXPECT_TRUE(names(w->List(jkJob)).contains("RAISE_SAL_JOB"));
  w->actNew->trigger();
  bool found = false;
  // Among every job editor under the main window, one must be new with SCOTT as its schema.
  for (TfrmJob* e : main->findChildren<TfrmJob*>())
    if (e->IsNew() && e->cmbSchema()->currentText() == "SCOTT") found = true;
  EXPECT_TRUE(found);
}

TEST_F(JobWindows, FailedCreateLeavesTheWindowNewAndModified) {
  TfrmJob* w = newJob("KX_FAIL");
  ASSERT_NE(w, nullptr);
  w->fraPLSQL->txtSQL()->SetText("NULL;");
  // CREATE_JOB is made to fail with the given error, so the compile must leave the window new and
  // modified, with the error text in the execution log.
  server->injectError("CREATE_JOB", 27477, "ORA-27477: \"SCOTT.KX_FAIL\" already exists");
  execUser.close();
  Responder::instance().message("スクリプトの実行中にエラーが発生しました。");
  w->Compile();
  EXPECT_TRUE(w->IsNew());
  EXPECT_TRUE(w->Modified());
  EXPECT_TRUE(execUser.lastLog().join("\n").contains("ORA-27477")) << execUser.lastLog().join("\n").toStdString();

  // Bad input: the field is named, nothing is sent.
  w->fraPLSQL->txtSQL()->SetText("  ");
  server->clearLog();
  Responder::instance().message("PL/SQLブロックを入力して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
  EXPECT_TRUE(calls().isEmpty());
}

TEST_F(JobWindows, ClipboardAndWorkbookOfTheSelectedRows) {
  for (const char* n : {"KX_C1", "KX_C2", "KX_C3", "KX_C4"}) makeJob(n);
  TfrmJobList* w = TfrmJobList::Create(obj);
  ASSERT_NE(w, nullptr);
  TkxListView* l = w->List(jkJob);
  // Five rows: the sample's RAISE_SAL_JOB and the four jobs just made.
  ASSERT_EQ(l->topLevelItemCount(), 5);
  select(l, {"KX_C1", "KX_C3"});
  // PasteDialog on makes the copy ask first; the answer below is Yes with the first check box
  // ticked and the second clear.
  kxOption.PasteDialog = true;
  kxOption.PasteCompDialog = false;
  Responder::instance().messageWithChecks("結果をクリップボードにコピーしますか？", {true, false}, ui::IDYES);
  w->actOutputClipboard->trigger();
  const QString text = QApplication::clipboard()->text();
  const QStringList lines = text.split("\r\n");
  // The header and two selected rows each end with CR LF, so splitting gives four parts and the
  // last one is empty.
  ASSERT_EQ(lines.size(), 4) << text.toStdString();  // three lines, each ended by CR LF
  EXPECT_TRUE(lines[0].startsWith("名前\tタイプ\tアクション\t引数の数"));
  EXPECT_TRUE(lines[1].startsWith("KX_C1\tPLSQL_BLOCK\tNULL;\t0\t"));
  EXPECT_TRUE(lines[2].startsWith("KX_C3\t"));
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(kxOption.PasteColumn, 0);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The file dialog is answered with a path without extension, and the workbook is read back from
  // jobs.xlsx.
  Responder::instance().file(dir.path() + "/jobs");
  Responder::instance().message("ファイルに出力しました。");
  w->actOutputExcel->trigger();
  const auto cells = xlsx::ReadSheet(dir.path() + "/jobs.xlsx");
  EXPECT_EQ(cells.value("A1").text, "名前");
  EXPECT_EQ(cells.value("A2").text, "KX_C1");
  EXPECT_EQ(cells.value("D2").text, "0");
  EXPECT_EQ(cells.value("A3").text, "KX_C3");
  // Cells A4 to D6 read empty, and A7 has no entry in the sheet at all.
  for (const char* empty : {"A4", "A5", "A6", "D6"}) EXPECT_TRUE(cells.value(empty).text.isEmpty()) << empty;
  EXPECT_FALSE(cells.contains("A7"));
}


// Stored-procedure actions resolve against the dictionary: a package member,
// a bare name in the job's schema, and a name that resolves to nothing (kept
// as a remote procedure).
TEST_F(JobWindows, ActionsResolveAgainstTheDictionary) {
  obj->ExecuteSQL("CREATE OR REPLACE PACKAGE KX_PKG IS\nPROCEDURE PROC(P_ID IN NUMBER);\nEND KX_PKG;");
  obj->ExecuteSQL("CREATE OR REPLACE PACKAGE BODY KX_PKG IS\nPROCEDURE PROC(P_ID IN NUMBER) IS\nBEGIN\n  NULL;\nEND;\nEND KX_PKG;");
  obj->ExecuteSQL("CREATE OR REPLACE PROCEDURE RAISE_SAL(P_EMPNO IN NUMBER, P_PCT IN NUMBER) IS\nBEGIN\n"
                  "  UPDATE EMP SET SAL = SAL * (1 + P_PCT / 100) WHERE EMPNO = P_EMPNO;\nEND;");
  // Each case gives a job's stored action and the radio, schema, package, object and remote text
  // the editor must show when it opens that job.
  struct Case {
    const char* job;
    const char* action;
    const char* radio;
    QString schema, package, object, remote;
  } cases[] = {
      {"KX_R_PKG", "SCOTT.KX_PKG.PROC", "rdoPackage", "SCOTT", "KX_PKG", "PROC", ""},
      {"KX_R_BARE", "RAISE_SAL", "rdoProcedure", "SCOTT", "", "RAISE_SAL", ""},
      {"KX_R_NONE", "NO_SUCH_PROC@FARAWAY", "rdoRemote", "", "", "", "NO_SUCH_PROC@FARAWAY"},
  };
  for (const Case& c : cases) {
    // The job is created straight through SQL, so what is tested is how the editor reads an
    // existing action.
    obj->ExecuteSQL(QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_JOB(job_name => '%1', job_type => 'STORED_PROCEDURE', "
                                   "job_action => '%2', enabled => FALSE); END;")
                        .arg(c.job, c.action));
    made << c.job;
    TfrmJob* w = TfrmJob::Open(obj, "SCOTT", c.job, 0);
    ASSERT_NE(w, nullptr) << c.job;
    EXPECT_EQ(w->cmbType->currentText(), "STORED_PROCEDURE");
    EXPECT_TRUE(w->findChild<TkxRadioButton*>(c.radio)->isChecked()) << c.job;
    EXPECT_EQ(w->cmbObjSchema->currentText(), c.schema) << c.job;
    EXPECT_EQ(w->cmbObjPackage->currentText(), c.package) << c.job;
    EXPECT_EQ(w->cmbObjObject->currentText(), c.object) << c.job;
    EXPECT_EQ(w->txtRemote->text(), c.remote) << c.job;
    // The package combo is shown only for the package case.
    EXPECT_EQ(w->cmbObjPackage->isVisibleTo(w), QString(c.radio) == "rdoPackage") << c.job;
    EXPECT_FALSE(w->Modified());
    w->actExitExecute();
  }
  // Only the package is dropped here; the jobs go in TearDown.
  tryExec("DROP PACKAGE KX_PKG");
}

// Escape pressed while the selected rows are gathered sends nothing.
TEST_F(JobWindows, EscapeWhileGatheringSendsNothing) {
  makeJob("KX_E1");
  TfrmJobList* w = TfrmJobList::Create(obj);
  ASSERT_NE(w, nullptr);
  // The window is shown, so the posted Escape key has a visible target.
  w->show();
  select(w->List(jkJob), {"KX_E1", "RAISE_SAL_JOB"});
  server->clearLog();
  // The question is answered Yes with both check boxes clear; the Escape must still stop the
  // delete before anything is sent.
  Responder::instance().messageWithChecks("オブジェクトを削除しますか？", {false, false}, ui::IDYES);
  kx::test::postEscapeKey(w);
  w->actDelete->trigger();
  EXPECT_TRUE(calls().isEmpty()) << calls().join("\n").toStdString();
  // KX_E1 still exists afterwards, counted once.
  EXPECT_EQ(row("SELECT COUNT(*) FROM ALL_SCHEDULER_JOBS WHERE JOB_NAME = 'KX_E1'").value(0), "1");
}
}  // namespace
}  // namespace kx::sched
