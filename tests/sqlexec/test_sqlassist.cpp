// Code assist in the SQL window on the sample schema: the editor's request
// reaches the window, which lists candidates from its connection's
// dictionary; the user filters and accepts one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "app/frmobject.h"
#include "app/test_objlist_fixture.h"
#include "common/kxoption.h"
#include "editor/codeassistpopup.h"
#include "platform/db/sim/simserver.h"
#include "sqlexec/sqlmemo.h"
#include "sqlexec/sqlwindow.h"

namespace kx::sqlexec {
namespace {

class SqlWindowAssist : public kx::test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    savedAssist = kxOption.CodeAssist;
    kxOption.CodeAssist = true;
    savedCallOfDot = kx::CodeAssistCallOfDot;
    savedDelayShow = kx::CodeAssistDelayShow;
    kx::CodeAssistCallOfDot = true;  // the user's settings: a dot asks at once
    kx::CodeAssistDelayShow = false;
    assistServer = db::sim::makeSampleServer();
    db::sim::Server::registerDatabase(dbName, assistServer);
    obj = LogonAs({"SCOTT", "TIGER", dbName});
    ASSERT_NE(obj, nullptr);
    w = TfrmSQL::ShowWindow(obj);
    ASSERT_NE(w, nullptr);
    w->window()->show();
    w->txtSQL()->setFocus();
  }
  void TearDown() override {
    if (w) w->txtSQL()->CloseCodeAssist();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ObjListFixture::TearDown();
    db::sim::Server::unregisterDatabase(dbName);
    kxOption.CodeAssist = savedAssist;
    kx::CodeAssistCallOfDot = savedCallOfDot;
    kx::CodeAssistDelayShow = savedDelayShow;
  }
  static QStringList shownRows(TkxCodeAssist* p) {
    QStringList r;
    for (int i = 0; i < p->topLevelItemCount(); ++i) r << p->topLevelItem(i)->text(0);
    return r;
  }

  const QString dbName = QStringLiteral("SQLWINDOW_ASSIST");
  std::shared_ptr<db::sim::Server> assistServer;
  bool savedAssist = true;
  bool savedCallOfDot = true;
  bool savedDelayShow = true;
  TfrmObject* obj = nullptr;
  TfrmSQL* w = nullptr;
};

TEST_F(SqlWindowAssist, AliasDotListsTheTablesColumnsAndEnterInsertsTheFilteredOne) {
  TSqlMemo* memo = w->txtSQL();
  QTest::keyClicks(memo, "SELECT * FROM EMP e WHERE e.");
  TkxCodeAssist* p = memo->CodeAssistPopup();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->isVisible());
  const QStringList all = p->CaptionList();
  for (const char* c : {"EMPNO", "ENAME", "JOB", "MGR", "HIREDATE", "SAL", "COMM", "DEPTNO"})
    EXPECT_TRUE(all.contains(QString::fromLatin1(c))) << c;
  EXPECT_FALSE(all.contains(QStringLiteral("DNAME")));
  QTest::keyClicks(p, "en");
  EXPECT_EQ(shownRows(p), QStringList{QStringLiteral("ENAME")});
  QTest::keyClick(p, Qt::Key_Return);
  EXPECT_EQ(memo->PlainText(), QStringLiteral("SELECT * FROM EMP e WHERE e.ENAME"));
  EXPECT_EQ(memo->CodeAssistPopup(), nullptr);
}

TEST_F(SqlWindowAssist, CtrlSpaceAfterASchemaListsItsObjects) {
  TSqlMemo* memo = w->txtSQL();
  memo->SetPlainText(QStringLiteral("SELECT * FROM SCOTT.DE"));
  memo->SetRowCol(0, 22);
  QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
  TkxCodeAssist* p = memo->CodeAssistPopup();
  if (p) {
    // More than one candidate: the popup shows them filtered by "DE".
    EXPECT_TRUE(shownRows(p).contains(QStringLiteral("DEPT")));
    EXPECT_FALSE(shownRows(p).contains(QStringLiteral("EMP")));
    QTest::keyClick(p, Qt::Key_Return);
  }
  EXPECT_EQ(memo->PlainText(), QStringLiteral("SELECT * FROM SCOTT.DEPT"));
}

TEST_F(SqlWindowAssist, StepPastTheNewestHistoryEntryEmptiesTheWholeEditor) {
  TSqlMemo* memo = w->txtSQL();
  memo->SetPlainText(QStringLiteral("SELECT 1 FROM DUAL\nSELECT 2 FROM DUAL"));
  memo->SetRowCol(0, 3);  // a caret, nothing selected
  w->FLog = 0;
  w->actNextExecute();
  EXPECT_EQ(memo->PlainText(), QString());
  EXPECT_FALSE(memo->Modified());
}

}  // namespace
}  // namespace kx::sqlexec
