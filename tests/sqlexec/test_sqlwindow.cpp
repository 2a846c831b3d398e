// The SQL window on "<SAMPLE>", driven as a user would: result pages,
// bind variables, the error position, the history and the Escape poll.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QToolBar>
#include <QTimer>
#include <QMenu>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTableWidget>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include "support/testenv.h"
#include "app/test_objlist_fixture.h"
#include "common/kxfolders.h"
#include "common/kxoption.h"
#include "controls/kxdbgrid.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "platform/ui/kxui.h"
#include "sqlexec/sqlmemo.h"
#include "sqlexec/csvoutdlg.h"
#include "sqlexec/resultframe.h"
#include "sqlexec/sqlwindow.h"

using namespace kx;
using namespace kx::sqlexec;
using kx::test::Responder;
using Kind = kx::ui::ModalRequest::Kind;

namespace {

// The text of the first cell the frame's grid shows.
QString firstCell(TfraData* f) {
  return f->grdData1->model()->index(0, 0).data(Qt::DisplayRole).toString();
}

class SqlWindow : public kx::test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    kxOption.TempDir = temp.path() + "/temp/";
    kxOption.SQLBuf = 32;
    kxOption.UsePartial = true;
    SQLHistoryList.clear();
    SQLFavoriteList.clear();
    obj = LogonAs({"SCOTT", "TIGER", "<SAMPLE>"});
    ASSERT_NE(obj, nullptr);
    w = TfrmSQL::ShowWindow(obj);
    ASSERT_NE(w, nullptr);
    server = db::sim::Server::sample();
  }
  void TearDown() override {
    if (server) server->clearScripts();
    SQLHistoryList.clear();
    ObjListFixture::TearDown();
  }
  // Types the text as a user would (the editor is marked modified).
  void type(const QString& text) {
    w->txtSQL()->SelectAll();
    w->txtSQL()->ReplaceSel(text);
  }
  void run() { w->actExecExecute(); }
  QString status() const { return main->StatusText(2); }

  QTemporaryDir temp;
  TfrmObject* obj = nullptr;
  TfrmSQL* w = nullptr;
  std::shared_ptr<db::sim::Server> server;
};

TEST_F(SqlWindow, CaptionNamesTheConnection) {
  EXPECT_EQ(w->windowTitle(), QStringLiteral("SQL 実行 - SCOTT @ <SAMPLE>"));
  EXPECT_EQ(w->cmbDBName()->currentText(), QStringLiteral("SCOTT @ <SAMPLE>"));
}

// A statement of seconds: the main window shows how long it has run and
// stays painted; Escape stops it, the window says so and runs the next one.
TEST_F(SqlWindow, EscapeStopsALongStatementWhileItsTimeShows) {
  main->setGeometry(20, 20, 900, 640);
  main->show();
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
  w->txtSQL()->setFocus();
  // eight copies of EMP: well over the second the check waits, even on a fast machine
  type("SELECT COUNT(*) FROM EMP A, EMP B, EMP C, EMP D, EMP E, EMP F, EMP G, EMP H");
  QString during;
  int paints = 0;
  QTimer repaint;
  QObject::connect(&repaint, &QTimer::timeout, [&] {
    main->repaint();
    ++paints;
  });
  repaint.start(100);
  QTimer::singleShot(1300, main.get(), [&] {
    during = status();
    // KX_SCREENSHOT=file.png keeps a picture of the window at this moment
    if (!qEnvironmentVariableIsEmpty("KX_SCREENSHOT")) main->grab().save(qEnvironmentVariable("KX_SCREENSHOT"));
    kx::test::postEscapeKey(main.get());
  });
  Responder::instance().messageWithChecks("ORA-01013: user requested cancel of current operation", {}, kx::ui::IDOK);
  QElapsedTimer took;
  took.start();
  run();
  repaint.stop();
  EXPECT_LT(took.elapsed(), 4000);
  EXPECT_EQ(during, QStringLiteral("SQL 実行中... 1 秒経過 [ESC]キーを押すと処理を中断"));
  EXPECT_GE(paints, 8);
  // the statement ran once: a stopped statement is not tried again
  EXPECT_EQ(server->statements().filter("EMP H").size(), 1);
  EXPECT_TRUE(status().startsWith(QStringLiteral("処理時間(HH:MM:SS.Ms)：")));
  // a loop that ran the statement would stop on the same Escape
  EXPECT_TRUE(kx::ui::IsEscapePressed());
  type("SELECT 9 FROM DUAL");
  run();
  EXPECT_EQ(firstCell(w->ResultFrame(0)), QStringLiteral("9"));
}

// A narrow, tiled SQL window: what its tool bar cannot show is reached
// through the bar's overflow button.
TEST_F(SqlWindow, NarrowWindowReachesTheBuilderAndDatabaseThroughTheOverflow) {
  main->resize(1100, 760);
  main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
  auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
  ASSERT_NE(sub, nullptr);
  sub->showNormal();
  sub->resize(420, 520);
  QTest::qWait(30);
  auto* bar = w->findChild<QToolBar*>(QStringLiteral("tolCmd"));
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(w->btnShowDesign()->isHidden());
  auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
  ASSERT_NE(more, nullptr);
  ASSERT_FALSE(more->isHidden());
  EXPECT_TRUE(more->isEnabled());
  auto open = [&]() -> QMenu* {
    QTimer::singleShot(3000, w, [] {
      if (QWidget* p = QApplication::activePopupWidget()) p->close();
    });
    QTest::mouseClick(more, Qt::LeftButton);
    QTest::qWait(20);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  };
  auto find = [](QMenu* m, const QString& text) -> QAction* {
    for (QAction* a : m->actions())
      if (a->text() == text) return a;
    return nullptr;
  };
  QMenu* menu = open();
  ASSERT_NE(menu, nullptr);
  QAction* builder = find(menu, QStringLiteral("SQLビルダ"));
  ASSERT_NE(builder, nullptr);
  builder->trigger();
  menu->close();
  EXPECT_TRUE(w->btnShowDesign()->isChecked());
  EXPECT_TRUE(w->pnlBuild()->isVisible());

  menu = open();
  ASSERT_NE(menu, nullptr);
  QAction* db = find(menu, QStringLiteral("データベース"));
  ASSERT_NE(db, nullptr);
  ASSERT_NE(db->menu(), nullptr);
  ASSERT_EQ(db->menu()->actions().size(), 1);
  EXPECT_TRUE(db->menu()->actions().value(0)->text().contains(QStringLiteral("SCOTT")));
  EXPECT_TRUE(db->menu()->actions().value(0)->isChecked());
  menu->close();
}

// Run and save follow the text as it is typed: nothing to run in an empty
// text or a lone empty line, something to save as soon as there is one.
TEST_F(SqlWindow, RunAndSaveFollowTheTypedText) {
  const struct {
    const char* text;
    bool run, save;
  } rows[] = {
      {"", false, false},
      {"\r\n", false, false},  // a last line break makes no line of its own
      {"\r\n\r\n", false, true},
      {"\r\n\r\n\r\n", true, true},
      {"SELECT 1 FROM DUAL", true, true},
      {"SELECT 1\r\nFROM DUAL\r\nWHERE 1 = 1\r\n", true, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    type(QStringLiteral("x"));
    type(QString::fromUtf8(r.text));
    EXPECT_EQ(w->Action(QStringLiteral("actExec"))->isEnabled(), r.run);
    EXPECT_EQ(w->Action(QStringLiteral("actSave"))->isEnabled(), r.save);
  }
}

TEST_F(SqlWindow, ThreeQueriesGiveThreePages) {
  type("SELECT 1 FROM DUAL\n/\nSELECT 2 FROM DUAL;\n/\nSELECT ENAME FROM EMP ORDER BY ENAME");
  run();
  QTabWidget* pages = w->pagData();
  ASSERT_EQ(pages->count(), 3);
  EXPECT_EQ(pages->tabText(0), QStringLiteral("結果"));
  EXPECT_EQ(pages->tabText(1), QStringLiteral("結果2"));
  EXPECT_EQ(pages->tabText(2), QStringLiteral("結果3"));
  EXPECT_FALSE(pages->isHidden());
  ASSERT_EQ(w->ResultFrameCount(), 3);
  ASSERT_TRUE(w->ResultFrame(2)->qryData->active());
  EXPECT_EQ(firstCell(w->ResultFrame(2)), QStringLiteral("ADAMS"));
  EXPECT_EQ(firstCell(w->ResultFrame(1)), QStringLiteral("2"));
  EXPECT_TRUE(status().startsWith(QStringLiteral("処理時間(HH:MM:SS.Ms)：")));
  // The next run drops the extra pages and reuses the first.
  type("SELECT 9 FROM DUAL");
  run();
  EXPECT_EQ(pages->count(), 1);
  EXPECT_EQ(firstCell(w->ResultFrame(0)), QStringLiteral("9"));
}

TEST_F(SqlWindow, OutBindOfABlockIsShownInTheGrid) {
  server->script("^BEGIN\\s+:RESULT := ", db::sim::Response::outs({{"RESULT", "ACCOUNTING"}}));
  type("BEGIN :RESULT := 'x'; END;");
  run();
  // First run: the grid asks for the value, nothing runs.
  QTableWidget* g = w->grdParam();
  EXPECT_FALSE(g->isHidden());
  ASSERT_EQ(g->rowCount(), 1);
  EXPECT_EQ(g->item(0, 0)->text(), QStringLiteral("RESULT"));
  EXPECT_EQ(status(), QStringLiteral("バインド変数値を入力して下さい。"));
  EXPECT_FALSE(server->statements().join("\n").contains(":RESULT := 'x'"));
  // Second run: the block runs and its OUT value shows.
  Responder::instance().messageWithChecks(" SQLを実行しました。", {}, kx::ui::IDOK);
  run();
  EXPECT_EQ(g->item(0, 1)->text(), QStringLiteral("ACCOUNTING"));
  EXPECT_TRUE(server->statements().last().contains("BEGIN :RESULT := 'x'; END;"));
}

TEST_F(SqlWindow, TwoStatementsWithDifferentBindsBothRun) {
  type("SELECT ENAME FROM EMP WHERE EMPNO = :A\n/\nSELECT DNAME FROM DEPT WHERE DEPTNO = :B");
  run();   // stops at :A
  w->grdParam()->item(0, 1)->setText("7839");
  run();   // :A runs, stops at :B
  EXPECT_EQ(w->grdParam()->item(0, 0)->text(), QStringLiteral("B"));
  w->grdParam()->item(0, 1)->setText("10");
  run();   // both run
  ASSERT_EQ(w->pagData()->count(), 2);
  EXPECT_EQ(firstCell(w->ResultFrame(0)), QStringLiteral("KING"));
  EXPECT_EQ(firstCell(w->ResultFrame(1)), QStringLiteral("ACCOUNTING"));
}

TEST_F(SqlWindow, FailingStatementSelectsTheInvalidIdentifier) {
  type("SELECT 1 FROM DUAL\n/\nSELECT ENAME, NOSUCHCOL\n  FROM EMP");
  Responder::instance().messageWithChecks("ORA-00904", {}, kx::ui::IDOK);
  run();
  EXPECT_EQ(w->txtSQL()->SelText(), QStringLiteral("NOSUCHCOL"));
}

TEST_F(SqlWindow, ContinueOnErrorRunsTheRest) {
  server->injectError("FROM NO_SUCH_A", 942, "table or view does not exist", -1, 1);
  server->injectError("FROM NO_SUCH_B", 942, "table or view does not exist", -1, 1);
  Responder::instance()
      .any(Kind::MessageWithChecks, "ORA-00942",
           [](kx::ui::ModalRequest& r) {
             EXPECT_EQ(r.checkCaptions, QStringList{"処理を続行する"});
             EXPECT_FALSE(r.checks.value(0));
             r.checks[0] = true;
             return int(kx::ui::IDOK);
           })
      .any(Kind::MessageWithChecks, "ORA-00942", [](kx::ui::ModalRequest& r) {
        EXPECT_TRUE(r.checks.value(0));   // stays ticked for the rest of the run
        return int(kx::ui::IDOK);
      });
  type("DELETE FROM NO_SUCH_A\n/\nDELETE FROM NO_SUCH_B\n/\nSELECT 3 FROM DUAL");
  run();
  EXPECT_EQ(firstCell(w->ResultFrame(2)), QStringLiteral("3"));
}

TEST_F(SqlWindow, EscapeBetweenStatementsStopsTheRun) {
  QString loop;
  Responder::instance().any(Kind::MessageWithChecks, " SQLを実行しました。", [&](kx::ui::ModalRequest& r) {
    loop = main->StatusText(2);
    EXPECT_EQ(r.checkCaptions, QStringList{"以降の結果ダイアログを表示しない"});
    kx::test::postEscapeKey(w);
    return int(kx::ui::IDOK);
  });
  type("UPDATE EMP SET SAL = SAL WHERE EMPNO = 7839;\n/\nUPDATE EMP SET SAL = SAL + 1 WHERE EMPNO = 7902\n/\nSELECT 1 FROM DUAL");
  run();
  EXPECT_EQ(loop, QStringLiteral("1 / 3 [ESC]キーを押すと処理を中断"));
  const QStringList sent = server->statements();
  EXPECT_TRUE(sent.contains("UPDATE EMP SET SAL = SAL WHERE EMPNO = 7839"));   // ";" removed
  EXPECT_FALSE(sent.join("\n").contains("7902"));
  obj->dbsMain().rollback();
}

TEST_F(SqlWindow, HistoryKeepsTheNewestUnderTheLimit) {
  kxOption.SQLBuf = 3;
  for (const char* t : {"SELECT 1 FROM DUAL", "SELECT 2 FROM DUAL", "SELECT 3 FROM DUAL", "SELECT 4 FROM DUAL"}) {
    type(t);
    run();
  }
  EXPECT_EQ(SQLHistoryList, (QStringList{"SQLLOG1.SQL", "SQLLOG3.SQL", "SQLLOG2.SQL"}));
  // Running unchanged text records nothing.
  run();
  EXPECT_EQ(SQLHistoryList.size(), 3);
  // Back through the history, then forward past the newest to an empty editor.
  EXPECT_EQ(w->FLog, 0);
  w->actPrevExecute();
  EXPECT_EQ(w->txtSQL()->PlainText(), QStringLiteral("SELECT 3 FROM DUAL"));
  w->actPrevExecute();
  w->actPrevExecute();   // the oldest: nothing changes
  EXPECT_EQ(w->txtSQL()->PlainText(), QStringLiteral("SELECT 2 FROM DUAL"));
  w->actNextExecute();
  w->actNextExecute();
  EXPECT_EQ(w->txtSQL()->PlainText(), QStringLiteral("SELECT 4 FROM DUAL"));
  w->actNextExecute();
  EXPECT_TRUE(w->txtSQL()->PlainText().isEmpty());
  EXPECT_EQ(w->FLog, -1);
}

TEST_F(SqlWindow, PartialRunCountsErrorLinesInTheEditor) {
  type("SELECT 1 FROM DUAL\n/\nSELECT NOSUCHCOL FROM DUAL\n/\nSELECT 3 FROM DUAL");
  // Select the second statement's line only.
  w->txtSQL()->SetSelStart(QString("SELECT 1 FROM DUAL\r\n/\r\n").size());
  w->txtSQL()->SetSelLength(QString("SELECT NOSUCHCOL FROM DUAL").size());
  Responder::instance().messageWithChecks("ORA-00904", {}, kx::ui::IDOK);
  run();
  // The identifier is looked for on the statement's own line (2), not on
  // line 0 of the selection.
  EXPECT_EQ(w->txtSQL()->SelText(), QStringLiteral("NOSUCHCOL"));
  EXPECT_EQ(w->txtSQL()->SelStartLine(), 2);
}

}  // namespace

namespace {

TEST_F(SqlWindow, SqlPlusGetsTheLogonOnStandardInputOnly) {
  QTemporaryDir bin;
  const QString program = bin.path() + "/sqlplus";
  {
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/argv.txt\"\ncat > \"$(dirname \"$0\")/stdin.txt\"\n");
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  kxOption.SQLPlus = program;
  kxOption.SQLPlusOP.clear();
  TfrmSQL* w2 = TfrmSQL::ShowWindow(obj);
  ASSERT_TRUE(w2->Action("actSQLPlus")->isEnabled());
  w2->txtSQL()->SetPlainText("SELECT * FROM DUAL");
  w2->Action("actSQLPlus")->trigger();
  // The program runs on its own; wait for its files.
  QString in;
  for (int i = 0; i < 400 && !in.endsWith("SQL\"\n"); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(25);
    QFile f(bin.path() + "/stdin.txt");
    if (f.open(QIODevice::ReadOnly)) in = QString::fromLocal8Bit(f.readAll());
  }
  ASSERT_FALSE(in.isEmpty());
  QFile a(bin.path() + "/argv.txt");
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromLocal8Bit(a.readAll()), QStringLiteral("/nolog\n"));
  const QString script = kxOption.TempDir + "SQLPLUS.SQL";
  EXPECT_EQ(in, QStringLiteral("CONNECT SCOTT/TIGER@<SAMPLE>\n@\"") + script + "\"\n");
  QFile s(script);
  ASSERT_TRUE(s.open(QIODevice::ReadOnly));
  EXPECT_EQ(s.readAll(), QByteArray("SELECT * FROM DUAL;\r\n"));
  kxOption.SQLPlus.clear();
  w2->close();
}

TEST_F(SqlWindow, HistoryDialogChoiceIsLoaded) {
  type("SELECT 11 FROM DUAL");
  run();
  type("SELECT 12 FROM DUAL");
  run();
  Responder::instance().dialog("frmSQLLog", [](QDialog& d) {
    auto* list = d.findChild<QTreeWidget*>("lstSQL");
    list->topLevelItem(1)->setSelected(true);
    list->setCurrentItem(list->topLevelItem(1));
    d.findChild<QPushButton*>("btnSelect")->click();
    return d.result();
  });
  w->actLogExecute();
  EXPECT_EQ(w->FLog, 1);
  EXPECT_EQ(w->txtSQL()->PlainText(), QStringLiteral("SELECT 11 FROM DUAL"));
  EXPECT_FALSE(w->txtSQL()->Modified());
}

}  // namespace

#include "app/apphooks.h"
#include "sqlexec/registerwindows.h"
#include "sqlexec/scriptwindow.h"

namespace {

TEST_F(SqlWindow, MainWindowCommandsOpenTheWindows) {
  kx::sqlexec::RegisterWindows();
  ASSERT_TRUE(kx::app::HasOpener("actViewSQL"));
  ASSERT_TRUE(kx::app::HasOpener("actViewScript"));
  const int before = int(main->ChildWindows().size());
  EXPECT_TRUE(kx::app::RunOpener("actViewSQL", obj));
  EXPECT_TRUE(kx::app::RunOpener("actViewScript", obj));
  const QList<QWidget*> children = main->ChildWindows();
  EXPECT_EQ(children.size(), before + 2);
  int sql = 0, script = 0;
  for (QWidget* c : children) {
    if (qobject_cast<TfrmSQL*>(c)) ++sql;
    if (auto* s = qobject_cast<TfrmExecScript*>(c)) {
      ++script;
      EXPECT_EQ(s->windowTitle(), QStringLiteral("スクリプト実行 - SCOTT @ <SAMPLE>"));
    }
  }
  EXPECT_EQ(sql, 2);   // the fixture's window and the new one
  EXPECT_EQ(script, 1);
}

}  // namespace

#include <QPointer>

namespace {

TEST_F(SqlWindow, ClosingItsConnectionClosesTheWindow) {
  QPointer<TfrmSQL> p = w;
  obj->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(p.isNull());
}

}  // namespace

#include "sqlexec/ddlexec.h"

namespace {

TEST_F(SqlWindow, DdlExecutionDisablesTheMainWindowUntilItCloses) {
  server->injectError("NO_SUCH_TABLE_X", 942, "table or view does not exist");
  QStringList sql = {"COMMENT ON TABLE NO_SUCH_TABLE_X IS 'x'", "/", "COMMENT ON TABLE EMP IS 'x'", "/"};
  EXPECT_THROW(TfrmDDLExec::ShowWindow(obj, sql), EAbort);
  EXPECT_FALSE(main->isEnabled());
  TfrmDDLExec* d = TfrmDDLExec::Instance();
  ASSERT_NE(d, nullptr);
  Responder::instance().message("処理を中断しますか？", kx::ui::IDYES);
  d->btnCancel()->click();
  EXPECT_TRUE(main->isEnabled());
  TfrmDDLExec::WaitProc();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(TfrmDDLExec::Instance(), nullptr);
}

}  // namespace

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include "controls/kxdbgrid.h"

namespace {

QStringList firstColumn(db::Connection& c, const QString& sql) {
  db::Query q(&c);
  q.setExpansion(false);
  q.setSQL(sql);
  q.open();
  QStringList out;
  for (; !q.eof(); q.next()) out << q.field(0).asString();
  return out;
}

TEST_F(SqlWindow, SelectShowsItsRowsInTheResultFrameThatSortsAndEdits) {
  kxOption.UpdateMode = false;
  kxOption.UpdateToCommit = true;
  // A database of its own, so the sample the other cases read stays as it is.
  auto own = db::sim::makeSampleServer();
  db::sim::TableDef t;
  t.owner = "SCOTT";
  t.name = "SQLWIN_EDIT";
  t.columns = {{"ID", "NUMBER(5)", false}, {"NAME", "VARCHAR2(20)"}};
  t.pkName = "SQLWIN_EDIT_PK";
  t.primaryKey = {"ID"};
  t.rows = {{1, "B"}, {2, "C"}, {3, "A"}};
  own->addTable(t);
  db::sim::Server::registerDatabase("SQLWIN_DB", own);
  struct Unregister {
    ~Unregister() { db::sim::Server::unregisterDatabase("SQLWIN_DB"); }
  } unregister;
  TfrmObject* o = LogonAs({"SCOTT", "TIGER", "SQLWIN_DB"});
  ASSERT_NE(o, nullptr);
  w = TfrmSQL::ShowWindow(o);
  ASSERT_NE(w, nullptr);
  // The user picks the database in the window's list.
  const int pick = w->cmbDBName()->findText("SCOTT @ SQLWIN_DB");
  ASSERT_GE(pick, 0);
  w->cmbDBName()->setCurrentIndex(pick);
  w->cmbDBNameSelect();
  db::Connection& c = o->dbsMain();

  type("SELECT ID, NAME FROM SQLWIN_EDIT");
  run();
  TfraData* f = w->ResultFrame(0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f, w->fraData());
  EXPECT_EQ(w->pagData()->widget(0), f);
  EXPECT_EQ(f->TableName(), QStringLiteral("SQL"));
  EXPECT_EQ(f->HostKind(), TResultHostKind::hkSQL);
  ASSERT_TRUE(f->qryData->active());
  EXPECT_FALSE(f->btnUpdate->isChecked());
  EXPECT_FALSE(f->btnIns->isEnabled());   // read-only until the edit button is pressed

  // A click on the title NAME sorts by the second column on the server.
  main->resize(1200, 800);
  main->show();
  w->resize(900, 600);
  w->show();
  QApplication::processEvents();
  TkxDBGrid* g = f->VisibleGrid();
  QHeaderView* titles = g->FieldHeader();
  ASSERT_TRUE(titles->isVisible());
  QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                    QPoint(titles->sectionViewportPosition(1) + titles->sectionSize(1) / 2, titles->height() / 2));
  EXPECT_TRUE(own->statements().last().endsWith("\r\n ORDER BY 2")) << own->statements().last().toStdString();
  db::Query& q = *f->qryData;
  QStringList names;
  for (q.first(); !q.eof(); q.next()) names << q.fieldByName("NAME").asString();
  EXPECT_EQ(names, (QStringList{"A", "B", "C"}));

  // The edit button makes the single-table result writable; a posted cell
  // reaches the table.
  f->btnUpdate->click();
  ASSERT_TRUE(f->btnUpdate->isChecked());
  ASSERT_TRUE(f->btnIns->isEnabled());
  EXPECT_TRUE(q.sql().endsWith(" ORDER BY 2"));   // the sort survives the reopen
  f->grdData1->PostCell(f->grdData1->IndexOf(0, 1), "changed");
  EXPECT_EQ(firstColumn(c, "SELECT NAME FROM SQLWIN_EDIT WHERE ID = 3"), QStringList{"changed"});
  EXPECT_FALSE(c.inTransaction());

  // A join stays read-only even with the edit button down.
  type("SELECT E.ENAME, D.DNAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO");
  run();
  EXPECT_TRUE(w->fraData()->qryData->active());
  EXPECT_FALSE(w->fraData()->btnIns->isEnabled());
}

TEST_F(SqlWindow, EditButtonKeepsTheBindValuesOfTheResult) {
  w->fraData()->btnUpdate->setChecked(false);   // results read-only
  type("SELECT EMPNO, ENAME FROM EMP WHERE EMPNO = :A");
  run();   // asks for :A
  w->grdParam()->item(0, 1)->setText("7839");
  run();
  TfraData* f = w->fraData();
  ASSERT_EQ(f->qryData->recordCount(), 1);
  EXPECT_EQ(firstCell(f), QStringLiteral("7839"));
  EXPECT_FALSE(f->btnIns->isEnabled());
  f->btnUpdate->click();
  EXPECT_TRUE(f->btnUpdate->isChecked());
  ASSERT_TRUE(f->qryData->active());
  EXPECT_EQ(f->qryData->recordCount(), 1);
  EXPECT_EQ(firstCell(f), QStringLiteral("7839"));
  EXPECT_TRUE(f->btnIns->isEnabled());
}

// Writes the frame's result to `path` with the refresh box ticked.
void csvWithRefresh(TfraData* f, const QString& path) {
  Responder::instance().dialog("frmCSVSQL", [path](QDialog& d) {
    auto& c = static_cast<TfrmCSVSQL&>(d);
    c.txtSaveFile->setText(path);
    c.chkRefresh->setChecked(true);
    c.btnOkClick();
    return c.result();
  });
  Responder::instance().message("CSVを出力しました。");
  f->btnCSVClick();
}

TEST_F(SqlWindow, CsvWithRefreshRunsTheWindowOrTheLaterStatementAgain) {
  kxOption.CSVTitle = tmColumnName;
  kxOption.CSVQuotation = 1;
  kxOption.CSVLineBreak = 1;
  kxOption.Encoding = 2;
  type("SELECT DNAME FROM DEPT WHERE DEPTNO = 10\n/\nSELECT LOC FROM DEPT WHERE DEPTNO = 20");
  run();
  ASSERT_EQ(w->ResultFrameCount(), 2);
  auto runs = [&](const QString& text) { return int(server->statements().filter(text).size()); };
  // The first page reads again by running the window's text.
  csvWithRefresh(w->ResultFrame(0), temp.path() + "/first.csv");
  EXPECT_EQ(runs("WHERE DEPTNO = 10"), 2);
  EXPECT_EQ(runs("WHERE DEPTNO = 20"), 2);
  QFile first(temp.path() + "/first.csv");
  ASSERT_TRUE(first.open(QIODevice::ReadOnly));
  EXPECT_EQ(first.readAll(), "\"DNAME\"\n\"ACCOUNTING\"\n");
  // A later page runs only its own statement again, and survives it.
  TfraData* later = w->ResultFrame(1);
  csvWithRefresh(later, temp.path() + "/later.csv");
  EXPECT_EQ(runs("WHERE DEPTNO = 10"), 2);
  EXPECT_EQ(runs("WHERE DEPTNO = 20"), 3);
  EXPECT_EQ(w->ResultFrame(1), later);
  QFile second(temp.path() + "/later.csv");
  ASSERT_TRUE(second.open(QIODevice::ReadOnly));
  EXPECT_EQ(second.readAll(), "\"LOC\"\n\"DALLAS\"\n");
}

// Every output loop gives the status bar back when it ends, however it ends,
// and before it says so: the count and the Escape hint never stand beside
// the completion message.
TEST_F(SqlWindow, OutputsLeaveNoLoopTextInTheStatusBar) {
  kxOption.PasteDialog = false;
  kxOption.PasteCompDialog = true;
  type("SELECT EMPNO FROM EMP\n/\nSELECT DEPTNO FROM DEPT");
  run();
  ASSERT_EQ(w->ResultFrameCount(), 2);
  EXPECT_FALSE(status().contains(QStringLiteral("[ESC]"))) << status().toStdString();
  TfraData* f = w->ResultFrame(0);
  QStringList seen;  // the status text while each message box shows
  const auto noted = [&](const QString& text) {
    Responder::instance().any(Kind::MessageBox, text, [&](ui::ModalRequest&) {
      seen << status();
      if (const QString shots = qEnvironmentVariable("KX_SHOTS"); !shots.isEmpty())
        main->grab().save(shots + "/status-" + QString::number(seen.size()) + ".png");
      return int(ui::IDOK);
    });
  };
  const auto csvTo = [&](const QString& path) {
    Responder::instance().dialog("frmCSVSQL", [path](QDialog& d) {
      auto& c = static_cast<TfrmCSVSQL&>(d);
      c.txtSaveFile->setText(path);
      c.btnOkClick();
      return c.result();
    });
  };
  csvTo(temp.path() + "/emp.csv");
  noted("CSVを出力しました。");
  f->btnCSVClick();
  noted("クリップボードに出力しました。");
  f->btnCopyClick();
  // a file that cannot be written ends the loop too
  ASSERT_TRUE(QDir(temp.path()).mkdir("taken.csv"));
  csvTo(temp.path() + "/taken.csv");
  Responder::instance().message("上書きしますか？", ui::IDYES);
  noted("の保存に失敗しました。");
  f->btnCSVClick();
  ASSERT_EQ(seen.size(), 3);
  for (const QString& s : seen) {
    EXPECT_FALSE(s.contains(QStringLiteral("[ESC]"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("オブジェクト"))) << s.toStdString();
  }
  EXPECT_TRUE(status().contains(QStringLiteral("オブジェクト"))) << status().toStdString();
}

}  // namespace
