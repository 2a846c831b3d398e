// The object list's actions on the stand-in server, as a user runs them:
// dropping, renaming, user commands, the keep-alive timer.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QDomDocument>
#include <QMap>
#include <QTemporaryDir>

#include "platform/xlsx/xlsxbook.h"

#include "app/frmobject.h"
#include "app/usermenus.h"
#include "common/kxfolders.h"
#include "common/kxoption.h"
#include "common/objtypes.h"
#include "app/objlistmodel.h"
#include "app/objlistview.h"
#include "controls/treeview.h"
#include "platform/db/dberror.h"
#include "platform/db/sim/simserver.h"
#include "platform/ui/kxui.h"
#include "test_objlist_fixture.h"

namespace kx {
namespace {

using test::Responder;

class ObjListActions : public test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    savedOptions = kxOption;
    server = db::sim::makeSampleServer();
    db::sim::Server::registerDatabase(QStringLiteral("ACTDB"), server);
  }
  void TearDown() override {
    ObjListFixture::TearDown();
    db::sim::Server::unregisterDatabase(QStringLiteral("ACTDB"));
    kxOption = savedOptions;
  }
  TfrmObject* scottAt(const QString& type) {
    TfrmObject* f = LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("ACTDB")});
    if (!f) return nullptr;
    QTreeWidgetItem* me = child(f->lstTree()->topLevelItem(0), QStringLiteral("SCOTT"));
    f->lstTree()->setCurrentItem(child(me, type));
    return f;
  }
  static QTreeWidgetItem* child(QTreeWidgetItem* n, const QString& text) {
    for (int i = 0; n && i < n->childCount(); ++i)
      if (n->child(i)->text(0) == text) return n->child(i);
    return nullptr;
  }
  // The row of the named object; -1 when it is not listed.
  static int entry(TfrmObject* f, const QString& name) {
    for (int i = 0; i < f->lstObject()->RowCount(); ++i)
      if (f->lstObject()->RowText(i, 0) == name) return i;
    return -1;
  }
  static QStringList names(TfrmObject* f) {
    QStringList out;
    for (int i = 0; i < f->lstObject()->RowCount(); ++i) out << f->lstObject()->RowText(i, 0);
    return out;
  }
  static void select(TfrmObject* f, const QStringList& which) {
    f->lstObject()->clearSelection();
    for (const QString& n : which) {
      ASSERT_GE(entry(f, n), 0) << n.toStdString();
      f->lstObject()->SetRowSelected(entry(f, n), true);
    }
  }
  QStringList since(int mark) { return server->statements().mid(mark); }
  QStringList matching(int mark, const QString& head) {
    QStringList out;
    for (const QString& s : since(mark))
      if (s.startsWith(head)) out << s;
    return out;
  }

  TkxOption savedOptions;
  std::shared_ptr<db::sim::Server> server;
};

TEST_F(ObjListActions, DropRepeatsPassesWhileTheyDropMore) {
  TfrmObject* f = scottAt(QStringLiteral("TABLE"));
  ASSERT_NE(f, nullptr);
  select(f, {QStringLiteral("DEPT"), QStringLiteral("EMP")});
  // The parent fails while the child still refers to it.
  server->script(QStringLiteral("^DROP TABLE SCOTT\\.DEPT$"),
                 db::sim::Response::error(2449, QStringLiteral("unique/primary keys in table referenced by foreign keys")), 1);
  server->script(QStringLiteral("^DROP TABLE"), db::sim::Response::affectedRows(0));
  server->clearLog();
  const int mark = 0;
  Responder::instance()
      .messageWithChecks(QStringLiteral("オブジェクトを削除しますか？"), {true, false, false}, ui::IDYES)
      .message(QStringLiteral("オブジェクトが削除されました。"));
  f->actDeleteExecute();
  EXPECT_EQ(matching(mark, QStringLiteral("DROP")),
            (QStringList{QStringLiteral("DROP TABLE SCOTT.DEPT"), QStringLiteral("DROP TABLE SCOTT.EMP"),
                         QStringLiteral("DROP TABLE SCOTT.DEPT")}));
  EXPECT_EQ(entry(f, QStringLiteral("DEPT")), -1);
  EXPECT_EQ(entry(f, QStringLiteral("EMP")), -1);
  EXPECT_TRUE(kxOption.DelErr);
}

TEST_F(ObjListActions, DropReportsWhatStayedAndNeverSuccess) {
  TfrmObject* f = scottAt(QStringLiteral("TABLE"));
  ASSERT_NE(f, nullptr);
  select(f, {QStringLiteral("BONUS"), QStringLiteral("DEPT"), QStringLiteral("SALGRADE")});
  server->script(QStringLiteral("^DROP TABLE SCOTT\\.DEPT"),
                 db::sim::Response::error(2449, QStringLiteral("unique/primary keys in table referenced by foreign keys")));
  // Someone else dropped SALGRADE already.
  server->script(QStringLiteral("^DROP TABLE SCOTT\\.SALGRADE"), db::sim::Response::error(942, QStringLiteral("table or view does not exist")));
  server->script(QStringLiteral("^DROP TABLE"), db::sim::Response::affectedRows(0));
  Responder::instance()
      .messageWithChecks(QStringLiteral("オブジェクトを削除しますか？"), {true, false, false}, ui::IDYES);
  // The last one left fails on its own: its error ends the run.
  EXPECT_THROW(f->actDeleteExecute(), db::EDbError);
  EXPECT_FALSE(Responder::instance().shown().join(QLatin1Char('|')).contains(QStringLiteral("オブジェクトが削除されました。")));
  EXPECT_EQ(entry(f, QStringLiteral("BONUS")), -1);
  EXPECT_EQ(entry(f, QStringLiteral("SALGRADE")), -1);
  ASSERT_GE(entry(f, QStringLiteral("DEPT")), 0);
  EXPECT_TRUE(f->lstObject()->IsRowSelected(entry(f, QStringLiteral("DEPT"))));
}

TEST_F(ObjListActions, DropWithoutTheSwitchStopsAtTheFirstError) {
  TfrmObject* f = scottAt(QStringLiteral("TABLE"));
  ASSERT_NE(f, nullptr);
  select(f, {QStringLiteral("DEPT"), QStringLiteral("EMP")});
  server->script(QStringLiteral("^DROP TABLE SCOTT\\.DEPT"),
                 db::sim::Response::error(2449, QStringLiteral("unique/primary keys in table referenced by foreign keys")));
  server->script(QStringLiteral("^DROP TABLE"), db::sim::Response::affectedRows(0));
  server->clearLog();
  const int mark = 0;
  Responder::instance()
      .messageWithChecks(QStringLiteral("オブジェクトを削除しますか？"), {false, true, true}, ui::IDYES);
  EXPECT_THROW(f->actDeleteExecute(), db::EDbError);
  EXPECT_EQ(matching(mark, QStringLiteral("DROP")), QStringList{QStringLiteral("DROP TABLE SCOTT.DEPT CASCADE CONSTRAINTS PURGE")});
  EXPECT_GE(entry(f, QStringLiteral("EMP")), 0);
}

TEST_F(ObjListActions, RenameByEditingTheCaption) {
  main->show();
  TfrmObject* f = scottAt(QStringLiteral("TABLE"));
  ASSERT_NE(f, nullptr);
  server->script(QStringLiteral("^RENAME DEPT"), db::sim::Response::error(955, QStringLiteral("name is already used by an existing object")));
  server->script(QStringLiteral("^RENAME"), db::sim::Response::affectedRows(0));
  f->lstObject()->SetCurrentRow(entry(f, QStringLiteral("EMP")));
  select(f, {QStringLiteral("EMP")});
  f->mnuObjectClick();
  EXPECT_TRUE(f->Action(QStringLiteral("actRename"))->isEnabled());
  server->clearLog();
  const int mark = 0;
  // Offscreen windows get no focus by themselves.
  QApplication::setActiveWindow(main.get());
  f->lstObject()->setFocus();
  QTest::keyClick(f->lstObject(), Qt::Key_F2);
  auto* editor = f->lstObject()->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("emp2"));
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the edit is committed from the event loop
  EXPECT_EQ(matching(mark, QStringLiteral("RENAME")), QStringList{QStringLiteral("RENAME EMP TO EMP2")});
  EXPECT_GE(entry(f, QStringLiteral("EMP2")), 0);
  // Enter in the editor renamed; it opened nothing and dropped nothing.
  EXPECT_TRUE(matching(mark, QStringLiteral("DROP")).isEmpty());

  // A failed rename restores the name.
  f->lstObject()->SetCurrentRow(entry(f, QStringLiteral("DEPT")));
  select(f, {QStringLiteral("DEPT")});
  Responder::instance().message(QStringLiteral("ORA-00955"));
  f->lstObject()->setFocus();
  QCoreApplication::processEvents();  // the first editor goes
  f->Action(QStringLiteral("actRename"))->trigger();
  editor = f->lstObject()->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("BONUS"));
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the edit is committed from the event loop
  EXPECT_GE(entry(f, QStringLiteral("DEPT")), 0);
}

TEST_F(ObjListActions, RenameOnlyOwnTablesViewsSequencesSynonyms) {
  TfrmObject* f = LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("ACTDB")});
  ASSERT_NE(f, nullptr);
  QTreeWidgetItem* hr = child(f->lstTree()->topLevelItem(0), QStringLiteral("HR"));
  f->lstTree()->setCurrentItem(child(hr, QStringLiteral("TABLE")));
  ASSERT_GT(f->lstObject()->RowCount(), 0);
  EXPECT_FALSE(f->lstObjectEditing(0));
  QTreeWidgetItem* me = child(f->lstTree()->topLevelItem(0), QStringLiteral("SCOTT"));
  f->lstTree()->setCurrentItem(child(me, QStringLiteral("INDEX")));
  ASSERT_GT(f->lstObject()->RowCount(), 0);
  EXPECT_FALSE(f->lstObjectEditing(0));
}

TEST_F(ObjListActions, UserCommandRunsOncePerSelectedObject) {
  // Later tests of this program read the same folder.
  const auto cleanup = qScopeGuard([] { QDir(CommonDataFolder() + QStringLiteral("usercmd")).removeRecursively(); });
  QDir().mkpath(CommonDataFolder() + QStringLiteral("usercmd"));
  QFile doc(CommonDataFolder() + QStringLiteral("usercmd/DROPIT.cmd"));
  ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
  doc.write("<?xml version=\"1.0\"?><KXDOC KXDOC-VERSION=\"2\"><USERCMD DIALOG=\"0\" SQLWINDOW=\"0\" ERROR=\"1\" "
            "SQL=\"DROP TABLE &amp;OWNER.&amp;name\"/></KXDOC>");
  doc.close();
  TfrmObject* f = scottAt(QStringLiteral("TABLE"));
  ASSERT_NE(f, nullptr);
  server->script(QStringLiteral("^DROP TABLE SCOTT\\.DEPT"), db::sim::Response::error(2449, QStringLiteral("referenced")));
  server->script(QStringLiteral("^DROP TABLE"), db::sim::Response::affectedRows(0));
  select(f, {QStringLiteral("BONUS"), QStringLiteral("DEPT"), QStringLiteral("EMP")});
  server->clearLog();
  const int mark = 0;
  Responder::instance().message(QStringLiteral("DEPT: ORA-02449"));
  f->RunUserCommand(QStringLiteral("DROPIT"));
  EXPECT_EQ(matching(mark, QStringLiteral("DROP")),
            (QStringList{QStringLiteral("DROP TABLE SCOTT.BONUS"), QStringLiteral("DROP TABLE SCOTT.DEPT"),
                         QStringLiteral("DROP TABLE SCOTT.EMP")}));
  EXPECT_FALSE(f->lstObject()->IsRowSelected(entry(f, QStringLiteral("BONUS"))));
  EXPECT_TRUE(f->lstObject()->IsRowSelected(entry(f, QStringLiteral("DEPT"))));
  EXPECT_FALSE(f->lstObject()->IsRowSelected(entry(f, QStringLiteral("EMP"))));

  // A document with a DTD is not read.
  QFile evil(CommonDataFolder() + QStringLiteral("usercmd/EVIL.cmd"));
  ASSERT_TRUE(evil.open(QIODevice::WriteOnly));
  evil.write("<?xml version=\"1.0\"?><!DOCTYPE KXDOC [<!ENTITY x \"DROP TABLE SCOTT.EMP\">]>"
             "<KXDOC KXDOC-VERSION=\"2\"><USERCMD SQL=\"&x;\"/></KXDOC>");
  evil.close();
  server->clearLog();
  const int mark2 = 0;
  EXPECT_THROW(f->RunUserCommand(QStringLiteral("EVIL")), EAbort);
  EXPECT_TRUE(since(mark2).isEmpty());
}

// A folder and a file spelt in another case, as the Tool menu lists them,
// run as well.
TEST_F(ObjListActions, UserCommandFoundWithoutRegardToCase) {
  const QString folder = CommonDataFolder() + QStringLiteral("USERCMD");
  const auto cleanup = qScopeGuard([folder] { QDir(folder).removeRecursively(); });
  QDir().mkpath(folder);
  QFile doc(folder + QStringLiteral("/DropBonus.CMD"));
  ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
  doc.write("<?xml version=\"1.0\"?><KXDOC KXDOC-VERSION=\"2\"><USERCMD DIALOG=\"0\" SQLWINDOW=\"0\" ERROR=\"1\" "
            "SQL=\"DROP TABLE &amp;OWNER.&amp;name\"/></KXDOC>");
  doc.close();
  const auto listed = app::ReadUserCommands(CommonDataFolder());
  ASSERT_EQ(listed.size(), 1);
  EXPECT_EQ(listed[0].Name, QStringLiteral("DropBonus"));
  TfrmObject* f = scottAt(QStringLiteral("TABLE"));
  ASSERT_NE(f, nullptr);
  server->script(QStringLiteral("^DROP TABLE"), db::sim::Response::affectedRows(0));
  select(f, {QStringLiteral("BONUS")});
  server->clearLog();
  Responder::instance().message(QStringLiteral("コマンドを実行しました。"));
  f->RunUserCommand(listed[0].Name);
  EXPECT_EQ(matching(0, QStringLiteral("DROP")), QStringList{QStringLiteral("DROP TABLE SCOTT.BONUS")});
  select(f, {QStringLiteral("BONUS")});
  server->clearLog();
  Responder::instance().message(QStringLiteral("コマンドを実行しました。"));
  f->RunUserCommand(QStringLiteral("dropbonus"));
  EXPECT_EQ(matching(0, QStringLiteral("DROP")), QStringList{QStringLiteral("DROP TABLE SCOTT.BONUS")});
  EXPECT_THROW(f->RunUserCommand(QStringLiteral("Missing")), EAbort);
}

TEST_F(ObjListActions, KeepAlivePingsWhileOnAndStopsWithTheWindow) {
  TfrmObject* f = LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("ACTDB")});
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->tmrConnect()->isActive());
  kxOption.KeepAliveEnabled = true;
  kxOption.KeepAliveInterval = 1;
  f->SetOptionKeepAlive();
  EXPECT_EQ(f->tmrConnect()->interval(), 1000);
  server->clearLog();
  const int mark = 0;
  QTest::qWait(1300);
  EXPECT_TRUE(since(mark).contains(QStringLiteral("SELECT 1 FROM DUAL")));
  // A dropped session: the next tick fails silently and the timer goes on.
  kxOption.KeepAliveEnabled = false;
  f->SetOptionKeepAlive();
  EXPECT_FALSE(f->tmrConnect()->isActive());
  kxOption.KeepAliveEnabled = true;
  f->SetOptionKeepAlive();
  QPointer<QTimer> timer = f->tmrConnect();
  f->close();
  ASSERT_FALSE(timer.isNull());
  EXPECT_FALSE(timer->isActive());
  server->clearLog();
  const int mark3 = 0;
  QTest::qWait(1200);
  EXPECT_FALSE(since(mark3).contains(QStringLiteral("SELECT 1 FROM DUAL")));
}

// The cells of a written workbook's sheet (1-based) by reference ("A3").
QMap<QString, QString> sheetCells(const QString& path, int sheet, QString* sheetName) {
  QMap<QString, QString> cells;
  const QStringList names = kx::xlsx::SheetNames(path);
  if (sheet < 1 || sheet > names.size()) return cells;
  *sheetName = names.at(sheet - 1);
  const auto read = kx::xlsx::ReadSheet(path, *sheetName);
  for (auto it = read.begin(); it != read.end(); ++it) cells[it.key()] = it.value().text;
  return cells;
}

TEST_F(ObjListActions, ObjectReportWritesEachObjectsRowsOnItsGroupsSheet) {
  for (int i = 1; i <= 6; ++i) server->addSequence(QStringLiteral("SCOTT"), QStringLiteral("S%1").arg(i));
  const auto cleanup = qScopeGuard([] { QDir(CommonDataFolder() + QStringLiteral("xlsdef")).removeRecursively(); });
  QDir().mkpath(CommonDataFolder() + QStringLiteral("xlsdef"));
  QFile def(CommonDataFolder() + QStringLiteral("xlsdef/OBJREP.def"));
  ASSERT_TRUE(def.open(QIODevice::WriteOnly));
  def.write("<?xml version=\"1.0\"?><KXDOC KXDOC-VERSION=\"2\"><XLSDEF XLSFILE=\"\" BODYTOP=\"3\" BODYCOUNT=\"5\">"
            "<HEADER NAME=\"OBJECTTYPE\" ROW=\"1\" COL=\"1\"/><HEADER NAME=\"SCHEMA\" ROW=\"1\" COL=\"2\"/>"
            "<BODY NAME=\"SEQ\" ROW=\"1\" COL=\"1\"/><BODY NAME=\"OBJECTNAME\" ROW=\"1\" COL=\"2\"/>"
            "<BODY NAME=\"SCHEMA\" ROW=\"2\" COL=\"2\"/></XLSDEF></KXDOC>");
  def.close();
  TfrmObject* f = scottAt(QStringLiteral("SEQUENCE"));
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->lstObject()->RowCount(), 7);
  f->lstObject()->selectAll();
  QTemporaryDir out;
  const QString path = out.path() + QStringLiteral("/rep.xlsx");
  Responder::instance().message(QStringLiteral("OBJREP の出力が完了しました。"));
  f->RunObjectReport(QStringLiteral("OBJREP"), path);
  EXPECT_EQ(f->SelectedObjectCount(), 0);
  QString sheetName;
  const QMap<QString, QString> cells = sheetCells(path, 1, &sheetName);
  EXPECT_EQ(sheetName, QStringLiteral("SEQUENCE.SCOTT"));
  EXPECT_EQ(cells.value(QStringLiteral("A1")), QStringLiteral("SEQUENCE"));
  EXPECT_EQ(cells.value(QStringLiteral("B1")), QStringLiteral("SCOTT"));
  const QStringList sorted{QStringLiteral("EMP_SEQ"), QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3"),
                           QStringLiteral("S4"), QStringLiteral("S5"), QStringLiteral("S6")};
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    const int row = 3 + k * 2;  // two sheet rows per object
    EXPECT_EQ(cells.value(QStringLiteral("A%1").arg(row)), QString::number(k + 1));
    EXPECT_EQ(cells.value(QStringLiteral("B%1").arg(row)), sorted[k]);
    EXPECT_EQ(cells.value(QStringLiteral("B%1").arg(row + 1)), QStringLiteral("SCOTT"));
    EXPECT_FALSE(cells.contains(QStringLiteral("A%1").arg(row + 1)));
  }
  EXPECT_FALSE(cells.contains(QStringLiteral("A17")));
  EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
}


TEST_F(ObjListActions, OpenWalksTheSelectionInListOrder) {
  QStringList opened;
  ObjectEditorEntry e;
  e.open = [&](TfrmObject*, const QString& schema, const QString& name, int mode, bool, int top) -> QWidget* {
    opened << QStringLiteral("%1.%2/%3/%4").arg(schema, name).arg(mode).arg(top);
    return nullptr;
  };
  RegisterObjectEditor(otTable, e);
  TfrmObject* f = scottAt(QStringLiteral("TABLE"));
  ASSERT_NE(f, nullptr);
  select(f, {QStringLiteral("SALGRADE"), QStringLiteral("DEPT"), QStringLiteral("EMP")});
  f->Action(QStringLiteral("actOpenData"))->trigger();
  EXPECT_EQ(opened, (QStringList{QStringLiteral("SCOTT.DEPT/2/0"), QStringLiteral("SCOTT.EMP/2/0"),
                                 QStringLiteral("SCOTT.SALGRADE/2/0")}));
  EXPECT_EQ(f->SelectedObjectCount(), 0);
  // With a row limit, made the default.
  opened.clear();
  select(f, {QStringLiteral("EMP")});
  Responder::instance().input(QStringLiteral("レコード件数"), QStringLiteral("500"), true, {true});
  f->Action(QStringLiteral("actOpenDataTop"))->trigger();
  EXPECT_EQ(opened, QStringList{QStringLiteral("SCOTT.EMP/2/500")});
  EXPECT_EQ(kxOption.DefTopRecord, 500);
  UnregisterObjectEditor(otTable);
}

TEST_F(ObjListActions, RecompileTouchesOnlyInvalidObjects) {
  TfrmObject* f = scottAt(QStringLiteral("PROCEDURE"));
  ASSERT_NE(f, nullptr);
  select(f, {QStringLiteral("BROKEN_PROC"), QStringLiteral("RAISE_SAL")});
  server->script(QStringLiteral("^ALTER PROCEDURE"), db::sim::Response::affectedRows(0));
  server->clearLog();
  Responder::instance()
      .message(QStringLiteral("オブジェクトを再コンパイルしますか？"), ui::IDYES)
      .message(QStringLiteral("オブジェクトが再コンパイルされました。"));
  f->Action(QStringLiteral("actCompile"))->trigger();
  EXPECT_EQ(matching(0, QStringLiteral("ALTER")), QStringList{QStringLiteral("ALTER PROCEDURE SCOTT.BROKEN_PROC COMPILE")});
}

TEST_F(ObjListActions, AvailabilityFollowsTheSelectionAndTheTree) {
  TfrmObject* f = scottAt(QStringLiteral("CONSTRAINT"));
  ASSERT_NE(f, nullptr);
  f->mnuObjectClick();
  EXPECT_TRUE(f->Action(QStringLiteral("actConstEnable"))->isVisible());
  EXPECT_FALSE(f->Action(QStringLiteral("actOpen"))->isEnabled());
  EXPECT_TRUE(f->Action(QStringLiteral("actNew"))->isVisible());
  EXPECT_EQ(f->Action(QStringLiteral("actNew"))->data().toInt(), otConstraint);
  QTreeWidgetItem* hr = child(f->lstTree()->topLevelItem(0), QStringLiteral("HR"));
  f->lstTree()->setCurrentItem(child(hr, QStringLiteral("TABLE")));
  f->lstObject()->SetCurrentRow(0);
  f->lstObject()->SetRowSelected(0, true);
  f->mnuObjectClick();
  EXPECT_FALSE(f->Action(QStringLiteral("actConstEnable"))->isVisible());
  EXPECT_TRUE(f->Action(QStringLiteral("actOpen"))->isEnabled());
  EXPECT_FALSE(f->Action(QStringLiteral("actRename"))->isEnabled());  // another user's table
  // The tree's pop-up on the database root.
  f->popTreePopup(f->lstTree()->topLevelItem(0));
  EXPECT_TRUE(f->Action(QStringLiteral("actSession"))->isVisible());
  EXPECT_FALSE(f->Action(QStringLiteral("actLogon"))->isVisible());
  f->popTreePopup(hr);
  EXPECT_TRUE(f->Action(QStringLiteral("actLogon"))->isVisible());
  EXPECT_FALSE(f->Action(QStringLiteral("actSession"))->isVisible());
}

TEST_F(ObjListActions, MainWindowShortcutsGovernTheListsActions) {
  TfrmObject* f = scottAt(QStringLiteral("TABLE"));
  ASSERT_NE(f, nullptr);
  QAction* mainDelete = main->Action(QStringLiteral("actEditDelete"));
  ASSERT_NE(mainDelete, nullptr);
  mainDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  main->SetShortCut();
  EXPECT_EQ(f->Action(QStringLiteral("actDelete"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
  // The find box's Ctrl+C is its own; back in the list, it copies objects.
  QFocusEvent in(QEvent::FocusIn);
  QCoreApplication::sendEvent(f->cmbFind(), &in);
  EXPECT_TRUE(f->Action(QStringLiteral("actCopy"))->shortcut().isEmpty());
  QCoreApplication::sendEvent(f->lstObject(), &in);
  EXPECT_FALSE(f->Action(QStringLiteral("actCopy"))->shortcut().isEmpty());
}

TEST_F(ObjListActions, AddingToTheWorkspaceTwiceAddsOnce) {
  TfrmObject* f = scottAt(QStringLiteral("TABLE"));
  ASSERT_NE(f, nullptr);
  const int before = int(WorkSpace.size());
  select(f, {QStringLiteral("EMP")});
  f->actAddWorkSpaceExecute();
  f->actAddWorkSpaceExecute();
  ASSERT_EQ(int(WorkSpace.size()), before + 1);
  EXPECT_EQ(WorkSpace.last().Title, QStringLiteral("EMP (SCOTT)"));
  EXPECT_EQ(WorkSpace.last().Connect, QStringLiteral("SCOTT @ ACTDB"));
  EXPECT_EQ(WorkSpace.last().ObjectType, otTable);
  EXPECT_TRUE(f->lstObject()->IsRowSelected(entry(f, QStringLiteral("EMP"))));
}

TEST_F(ObjListActions, TraceFileNameOfASession) {
  TfrmObject* f = LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("ACTDB")});
  ASSERT_NE(f, nullptr);
  TrcOption.Path = QStringList{QStringLiteral("OTHER=/x/"), QStringLiteral("ACTDB=/trace/")};
  server->script(QStringLiteral("FROM V\\$PARAMETER"),
                 db::sim::Response::rowsOf({QStringLiteral("VALUE")}, {{QStringLiteral("ORCL")}}));
  server->script(QStringLiteral("FROM V\\$PROCESS"),
                 db::sim::Response::rowsOf({QStringLiteral("SPID")}, {{QStringLiteral(" 4711 ")}}));
  EXPECT_EQ(f->GetTraceFileName(12, 34), QStringLiteral("/trace/ORCL_ora_4711.trc"));
  bool bound = false;
  for (const auto& l : server->log())
    if (l.sql.contains(QStringLiteral("V$PROCESS")))
      bound = l.binds.size() == 2 && l.binds[0].second == QStringLiteral("12") && l.binds[1].second == QStringLiteral("34");
  EXPECT_TRUE(bound);
  TrcOption.Path.clear();
}

TEST_F(ObjListActions, ConstraintsOfTheConstraintListByTheirTable) {
  TfrmObject* f = scottAt(QStringLiteral("CONSTRAINT"));
  ASSERT_NE(f, nullptr);
  const int fk = entry(f, QStringLiteral("FK_DEPTNO"));
  ASSERT_GE(fk, 0);
  ASSERT_EQ(f->lstObject()->RowText(fk, 4), QStringLiteral("EMP"));  // the table column
  server->script(QStringLiteral("^ALTER TABLE"), db::sim::Response::affectedRows(0));
  server->clearLog();
  select(f, {QStringLiteral("FK_DEPTNO")});
  Responder::instance()
      .messageWithChecks(QStringLiteral("制約を有効にしますか？"), {true}, ui::IDYES)
      .message(QStringLiteral("制約を有効にしました。"));
  f->Action(QStringLiteral("actConstEnable"))->trigger();
  EXPECT_EQ(matching(0, QStringLiteral("ALTER")),
            QStringList{QStringLiteral("ALTER TABLE SCOTT.EMP ENABLE NOVALIDATE CONSTRAINT FK_DEPTNO")});
  EXPECT_EQ(f->lstObject()->RowText(entry(f, QStringLiteral("FK_DEPTNO")), 5), QStringLiteral("ENABLED"));
  server->clearLog();
  select(f, {QStringLiteral("FK_DEPTNO")});
  Responder::instance()
      .messageWithChecks(QStringLiteral("オブジェクトを削除しますか？"), {}, ui::IDYES)
      .message(QStringLiteral("オブジェクトが削除されました。"));
  f->actDeleteExecute();
  EXPECT_EQ(matching(0, QStringLiteral("ALTER")), QStringList{QStringLiteral("ALTER TABLE SCOTT.EMP DROP CONSTRAINT FK_DEPTNO")});
}

// The statement names the index with its owner, and a dot in the index's
// name stays inside the name.
TEST_F(ObjListActions, IndexMonitoringNamesTheIndexWithItsOwner) {
  TfrmObject* f = scottAt(QStringLiteral("INDEX"));
  ASSERT_NE(f, nullptr);
  f->ExecuteSQL(QStringLiteral("CREATE INDEX SCOTT.\"HR.EMP_IX\" ON SCOTT.EMP (MGR, JOB)"));
  f->ShowObject(false);
  server->script(QStringLiteral("^ALTER INDEX"), db::sim::Response::affectedRows(0));
  server->clearLog();
  select(f, {QStringLiteral("HR.EMP_IX"), QStringLiteral("PK_EMP")});
  Responder::instance()
      .messageWithChecks(QStringLiteral("インデックスの監視を開始しますか？\r\n(ALTER INDEX ～ MONITORING USAGE)"), {false},
                         ui::IDYES)
      .message(QStringLiteral("インデックスの監視を開始しました。"));
  f->Action(QStringLiteral("actIndexMonitoring"))->trigger();
  QStringList got = matching(0, QStringLiteral("ALTER INDEX"));
  got.sort();
  EXPECT_EQ(got, (QStringList{QStringLiteral("ALTER INDEX SCOTT.\"HR.EMP_IX\" MONITORING USAGE"),
                             QStringLiteral("ALTER INDEX SCOTT.PK_EMP MONITORING USAGE")}));
}

}  // namespace
}  // namespace kx
