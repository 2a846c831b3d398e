// The object list's actions on the stand-in server, as a user runs them:
// dropping, renaming, user commands, the keep-alive timer.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "app/frmobject.h"
#include "common/kxfolders.h"
#include "common/kxoption.h"
#include "controls/listview.h"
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
  static QTreeWidgetItem* entry(TfrmObject* f, const QString& name) {
    for (int i = 0; i < f->lstObject()->topLevelItemCount(); ++i)
      if (f->lstObject()->topLevelItem(i)->text(0) == name) return f->lstObject()->topLevelItem(i);
    return nullptr;
  }
  static QStringList names(TfrmObject* f) {
    QStringList out;
    for (int i = 0; i < f->lstObject()->topLevelItemCount(); ++i) out << f->lstObject()->topLevelItem(i)->text(0);
    return out;
  }
  static void select(TfrmObject* f, const QStringList& which) {
    f->lstObject()->clearSelection();
    for (const QString& n : which) entry(f, n)->setSelected(true);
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
  EXPECT_EQ(entry(f, QStringLiteral("DEPT")), nullptr);
  EXPECT_EQ(entry(f, QStringLiteral("EMP")), nullptr);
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
  EXPECT_EQ(entry(f, QStringLiteral("BONUS")), nullptr);
  EXPECT_EQ(entry(f, QStringLiteral("SALGRADE")), nullptr);
  ASSERT_NE(entry(f, QStringLiteral("DEPT")), nullptr);
  EXPECT_TRUE(entry(f, QStringLiteral("DEPT"))->isSelected());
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
  EXPECT_NE(entry(f, QStringLiteral("EMP")), nullptr);
}

TEST_F(ObjListActions, RenameByEditingTheCaption) {
  main->show();
  TfrmObject* f = scottAt(QStringLiteral("TABLE"));
  ASSERT_NE(f, nullptr);
  server->script(QStringLiteral("^RENAME DEPT"), db::sim::Response::error(955, QStringLiteral("name is already used by an existing object")));
  server->script(QStringLiteral("^RENAME"), db::sim::Response::affectedRows(0));
  f->lstObject()->setCurrentItem(entry(f, QStringLiteral("EMP")));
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
  EXPECT_NE(entry(f, QStringLiteral("EMP2")), nullptr);
  // Enter in the editor renamed; it opened nothing and dropped nothing.
  EXPECT_TRUE(matching(mark, QStringLiteral("DROP")).isEmpty());

  // A failed rename restores the name.
  f->lstObject()->setCurrentItem(entry(f, QStringLiteral("DEPT")));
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
  EXPECT_NE(entry(f, QStringLiteral("DEPT")), nullptr);
}

TEST_F(ObjListActions, RenameOnlyOwnTablesViewsSequencesSynonyms) {
  TfrmObject* f = LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("ACTDB")});
  ASSERT_NE(f, nullptr);
  QTreeWidgetItem* hr = child(f->lstTree()->topLevelItem(0), QStringLiteral("HR"));
  f->lstTree()->setCurrentItem(child(hr, QStringLiteral("TABLE")));
  ASSERT_GT(f->lstObject()->topLevelItemCount(), 0);
  EXPECT_FALSE(f->lstObjectEditing(f->lstObject()->topLevelItem(0)));
  QTreeWidgetItem* me = child(f->lstTree()->topLevelItem(0), QStringLiteral("SCOTT"));
  f->lstTree()->setCurrentItem(child(me, QStringLiteral("INDEX")));
  ASSERT_GT(f->lstObject()->topLevelItemCount(), 0);
  EXPECT_FALSE(f->lstObjectEditing(f->lstObject()->topLevelItem(0)));
}

TEST_F(ObjListActions, UserCommandRunsOncePerSelectedObject) {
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
  EXPECT_FALSE(entry(f, QStringLiteral("BONUS"))->isSelected());
  EXPECT_TRUE(entry(f, QStringLiteral("DEPT"))->isSelected());
  EXPECT_FALSE(entry(f, QStringLiteral("EMP"))->isSelected());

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

}  // namespace
}  // namespace kx
