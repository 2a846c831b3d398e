// The index adviser on the sample database as SCOTT: the stand-in explains
// the statement (inside SAVEPOINT SV1 and ROLLBACK WORK TO SV1), the trees
// are read from ALL_INDEXES and ALL_IND_COLUMNS, an index is created through
// the preview and the execution window, and the cost test creates and drops
// its index.
#include <gtest/gtest.h>

#include <QAction>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "controls/kxedits.h"
#include "editor/codeassistpopup.h"
#include "monitor/findexadviser.h"
#include "monitor_fixture.h"
#include "platform/db/query.h"
#include "common/kxfolders.h"
#include "sqlexec/ddlexec_user.h"
#include "sqlexec/ddlpreview.h"
#include "sqlexec/sqlmemo.h"
#include "support/responder.h"

using namespace kx;
using namespace kx::monitor;
using kx::test::Responder;

namespace {

// The join used by several tests: its equality on DEPTNO and its range on SAL give EMP two
// proposed column orders under a limit of 2, and DEPT a single column.
const QString kJoin = QStringLiteral("SELECT * FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO AND E.SAL > 1000");

// Writes a picture only when KX_SHOTS names a folder; when the variable is unset or empty it
// returns before grabbing, so ordinary runs write no files.
void adviserShot(QWidget* w, const char* name) {
  const QString shots = qEnvironmentVariable("KX_SHOTS");
  if (shots.isEmpty()) return;
  // A child widget that is not a window is grabbed through its parent so the picture shows the
  // surrounding frame; a top-level window is grabbed as it is.
  QWidget* frame = w->parentWidget() && !w->isWindow() ? w->parentWidget() : w;
  frame->grab().save(shots + QLatin1Char('/') + QLatin1String(name));
}

// Logs on as SCOTT before each test, and gives helpers that run an analysis, flatten the two index
// trees, and read PLAN_TABLE and EMP's indexes back from the server.
class IndexAdviser : public kx::test::MonitorFixture {
 protected:
  void SetUp() override {
    MonitorFixture::SetUp();
    // ShowDDL is off so that creation skips the DDL preview; the creation test switches it on just
    // before it needs the preview dialog.
    kxOption.ShowDDL = false;
    obj = logon("SCOTT", "TIGER");
    // Every test works through obj, so a failed logon ends the test here.
    ASSERT_NE(obj, nullptr);
  }
  // Opens an adviser on the session, fills the editor, marks it modified and runs the analysis;
  // returns null only when the window cannot be created, which callers assert on.
  TfrmIndexAdviser* analyse(const QString& sql) {
    TfrmIndexAdviser* w = TfrmIndexAdviser::Create(obj);
    if (!w) return nullptr;
    w->resize(1000, 700);
    w->show();
    w->txtSQL->SetPlainText(sql);
    w->txtSQL->SetModified(true);  // as typed
    w->actExec->trigger();
    return w;
  }
  // Each node as "text | type | columns | state", children indented.
  static QStringList tree(const QTreeWidget* t) {
    QStringList out;
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* n = t->topLevelItem(i);
      out << n->text(0);
      for (int j = 0; j < n->childCount(); ++j) {
        const QTreeWidgetItem* c = n->child(j);
        // Only two levels are read, so grandchildren would not be listed; columns 1 to 3 hold the
        // type, the columns and the state, as the expected lists show.
        out << "  " + c->text(0) + " | " + c->text(1) + " | " + c->text(2) + " | " + c->text(3);
      }
    }
    return out;
  }
  // Searches every level for an exact match on the first column and returns the first hit, or null
  // so that callers can assert before they use it.
  static QTreeWidgetItem* find(QTreeWidget* t, const QString& text) {
    const QList<QTreeWidgetItem*> l = t->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return l.isEmpty() ? nullptr : l.first();
  }
  // Counts every row of PLAN_TABLE, not only those of the adviser's statement ID, so a zero shows
  // that the rolled-back explain left nothing behind.
  int planRows() {
    db::Query& q = obj->OpenSQL(QStringLiteral("SELECT COUNT(*) FROM PLAN_TABLE"));
    const int n = q.field(0).asInteger();
    // Each helper closes the query it opened from the session before returning its result.
    q.close();
    return n;
  }
  // EMP's index names with their visibility, sorted, so that two calls can be compared whole to
  // show that the cost test and the drop leave EMP as it was.
  QStringList indexesOfEmp() {
    QStringList out;
    db::Query& q = obj->OpenSQL(QStringLiteral(
        "SELECT INDEX_NAME || ' ' || VISIBILITY FROM ALL_INDEXES WHERE OWNER = 'SCOTT' AND TABLE_NAME = 'EMP' "
        "ORDER BY 1"));
    while (!q.eof()) {
      out << q.field(0).asString();
      q.next();
    }
    q.close();
    return out;
  }
  // Session of the SCOTT logon, set in SetUp and used by every helper.
  TfrmObject* obj = nullptr;
};

// The statement editor asks for code assist as the SQL window's does: the
// candidates come from the window's connection.
TEST_F(IndexAdviser, CodeAssistListsColumnsFromTheConnection) {
  // Created directly rather than through analyse, so nothing is explained before the typing
  // starts.
  TfrmIndexAdviser* w = TfrmIndexAdviser::Create(obj);
  ASSERT_NE(w, nullptr);
  w->resize(1000, 700);
  w->show();
  sqlexec::TSqlMemo* memo = w->txtSQL;
  // Code assist opens on the dot and without a delay, so the popup exists right after keyClicks
  // returns.
  memo->CodeAssistCallOfDot = true;
  memo->CodeAssistDelayShow = false;
  memo->setFocus();
  QTest::keyClicks(memo, "SELECT * FROM DEPT d WHERE d.");
  TkxCodeAssist* p = memo->CodeAssistPopup();
  ASSERT_NE(p, nullptr);
  const QStringList all = p->CaptionList();
  // DEPT's columns must be offered and ENAME, a column of EMP only, must not, which shows that the
  // list follows the alias d.
  for (const char* c : {"DEPTNO", "DNAME", "LOC"}) EXPECT_TRUE(all.contains(QString::fromLatin1(c))) << c;
  EXPECT_FALSE(all.contains(QStringLiteral("ENAME")));
  // Typing "dn" narrows the popup to DNAME, and Return inserts it after the dot.
  QTest::keyClicks(p, "dn");
  QTest::keyClick(p, Qt::Key_Return);
  EXPECT_EQ(memo->PlainText(), QStringLiteral("SELECT * FROM DEPT d WHERE d.DNAME"));
  w->close();
}

TEST_F(IndexAdviser, TheJoinOfEmpAndDeptListsIndexesAndProposals) {
  // since(mark) skips everything sent before the analysis, so only the adviser's own statements
  // are checked.
  const int mark = server->statements().size();
  TfrmIndexAdviser* w = analyse(kJoin);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("インデックスアドバイザ - SCOTT @ MONDB"));
  const QStringList existing = tree(w->lstIndex);
  // The join reaches DEPT through its key; EMP's indexes are not used.
  EXPECT_EQ(existing, (QStringList{"EMP", "  EMP_ENAME_IX | NONUNIQUE INDEX | ENAME | 未使用",
                                   "  PK_EMP | UNIQUE INDEX | EMPNO | 未使用", "DEPT",
                                   "  PK_DEPT | UNIQUE INDEX | DEPTNO | 使用"}));
  // PK_EMP is drawn red because the plan does not use it.
  EXPECT_EQ(find(w->lstIndex, "PK_EMP")->foreground(0).color(), QColor(Qt::red));
  EXPECT_EQ(tree(w->lstNewIndex),
            (QStringList{"EMP", "  IDX_EMP | NONUNIQUE INDEX | DEPTNO, SAL | 未作成",
                         "  IDX_EMP2 | NONUNIQUE INDEX | SAL, DEPTNO | 未作成", "DEPT",
                         "  PK_DEPT | UNIQUE INDEX | DEPTNO | 作成済"}));
  // The created proposal is grey, an unused index red.
  EXPECT_EQ(find(w->lstNewIndex, "PK_DEPT")->foreground(0).color(), QColor(Qt::gray));

  // The explain must run inside the savepoint in exactly this order: delete the earlier rows of ID
  // VKX, explain, read the INDEX operations, then roll back to SV1.
  const QStringList sent = since(mark);
  const qsizetype sp = sent.indexOf(QStringLiteral("SAVEPOINT SV1"));
  ASSERT_GE(sp, 0) << sent.join('\n').toStdString();
  EXPECT_EQ(sent.at(sp + 1), QStringLiteral("DELETE FROM PLAN_TABLE WHERE STATEMENT_ID = 'VKX'"));
  EXPECT_EQ(sent.at(sp + 2), QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = 'VKX' INTO PLAN_TABLE FOR ") + kJoin);
  EXPECT_TRUE(sent.at(sp + 3).startsWith(QStringLiteral("SELECT OBJECT_OWNER, OBJECT_NAME FROM PLAN_TABLE WHERE "
                                                         "OPERATION = 'INDEX'")));
  EXPECT_EQ(sent.at(sp + 4), QStringLiteral("ROLLBACK WORK TO SV1"));
  // After the rollback PLAN_TABLE is empty and no transaction is left open.
  EXPECT_EQ(planRows(), 0);
  EXPECT_FALSE(obj->dbsMain().inTransaction());
  // The statement went into the history.
  ASSERT_FALSE(SQLHistoryList.isEmpty());
  // FLog 0 marks the newest history entry as the current one.
  EXPECT_EQ(w->FLog, 0);
  adviserShot(w, "indexadviser.png");
}

// A function-based index shows its expressions (with DESC) in column order,
// a plain column of it quoted, as the index was created.
TEST_F(IndexAdviser, FunctionBasedIndexesShowTheirExpressions) {
  // Gives the tree a function-based index; it is dropped at the end so that later tests see EMP
  // unchanged.
  obj->ExecuteSQL(QStringLiteral("CREATE INDEX EMP_UPPER_IX ON EMP (UPPER(ENAME), DEPTNO, SAL DESC)"));
  TfrmIndexAdviser* w = analyse(QStringLiteral("SELECT * FROM EMP WHERE UPPER(ENAME) = 'KING'"));
  ASSERT_NE(w, nullptr);
  QTreeWidgetItem* n = find(w->lstIndex, "EMP_UPPER_IX");
  ASSERT_NE(n, nullptr) << tree(w->lstIndex).join('\n').toStdString();
  EXPECT_EQ(n->text(1), QStringLiteral("NONUNIQUE INDEX"));
  // The expected text keeps the column order of the CREATE: the expression first, the plain
  // columns quoted, and DESC kept on SAL.
  EXPECT_EQ(n->text(2), QStringLiteral("UPPER(\"ENAME\"), \"DEPTNO\", \"SAL\" DESC"));
  obj->ExecuteSQL(QStringLiteral("DROP INDEX EMP_UPPER_IX"));
}

// The history buttons walk back through the analysed statements and forward
// again to an empty editor.
TEST_F(IndexAdviser, HistoryButtonsWalkThroughTheAnalysedStatements) {
  const QString first = QStringLiteral("SELECT * FROM DEPT WHERE LOC = 'DALLAS'");
  TfrmIndexAdviser* w = analyse(first);
  ASSERT_NE(w, nullptr);
  // A second statement is analysed in the same window so that the history holds two entries.
  w->txtSQL->SetPlainText(kJoin);
  w->txtSQL->SetModified(true);
  w->actExec->trigger();
  ASSERT_EQ(w->FLog, 0);
  ASSERT_GE(SQLHistoryList.size(), 2);
  // actPrev moves FLog from 0 to 1 and loads the older statement; actNext steps back to 0, then to
  // -1 with an empty editor, and stays at -1 after that.
  w->actPrev->trigger();
  EXPECT_EQ(w->FLog, 1);
  EXPECT_EQ(w->txtSQL->PlainText(), first);
  w->actNext->trigger();
  EXPECT_EQ(w->FLog, 0);
  EXPECT_EQ(w->txtSQL->PlainText(), kJoin);
  w->actNext->trigger();
  EXPECT_EQ(w->FLog, -1);
  EXPECT_EQ(w->txtSQL->PlainText(), QString());
  // nothing before the empty editor
  w->actNext->trigger();
  EXPECT_EQ(w->FLog, -1);
}

TEST_F(IndexAdviser, ACreatedProposalShowsAsCreatedAndTheCostTestLeavesNoIndex) {
  TfrmIndexAdviser* w = analyse(kJoin);
  ASSERT_NE(w, nullptr);
  const QStringList before = indexesOfEmp();

  // The cost test: two costs, and the index is gone afterwards.
  QTreeWidgetItem* p = find(w->lstNewIndex, "IDX_EMP2");
  ASSERT_NE(p, nullptr);
  w->lstNewIndex->setFocus();
  w->lstNewIndex->setCurrentItem(p);
  // UpdateActions is called because the selection was set in code; actTest is asserted enabled
  // before it is triggered.
  w->UpdateActions();
  ASSERT_TRUE(w->actTest->isEnabled());
  QString report;
  // The confirmation is answered yes, and the result box's text is captured so that both costs can
  // be checked.
  Responder::instance().message(QStringLiteral("作成前と作成後でコストを比較します。"), ui::IDYES);
  Responder::instance().any(ui::ModalRequest::Kind::MessageBox, QStringLiteral("【テスト結果】"), [&](ui::ModalRequest& r) {
    report = r.text;
    return int(ui::IDOK);
  });
  const int mark = server->statements().size();
  w->actTest->trigger();
  EXPECT_TRUE(report.contains(QStringLiteral("[インデックス作成前]　　"))) << report.toStdString();
  EXPECT_TRUE(report.contains(QStringLiteral("[インデックス作成後]　　")));
  const QStringList sent = since(mark);
  EXPECT_TRUE(sent.contains(QStringLiteral("CREATE INDEX IDX_EMP2 ON EMP(SAL,DEPTNO)"))) << sent.join('\n').toStdString();
  // Two explains, one before the index is created and one after; the index is then dropped, so
  // EMP's index list and PLAN_TABLE end as before.
  EXPECT_EQ(sent.filter(QStringLiteral("EXPLAIN PLAN")).size(), 2);
  EXPECT_TRUE(sent.contains(QStringLiteral("DROP INDEX IDX_EMP2")));
  EXPECT_EQ(indexesOfEmp(), before);
  EXPECT_EQ(planRows(), 0);

  // With an uncommitted change the test refuses before anything runs.
  obj->ExecuteSQL(QStringLiteral("UPDATE EMP SET SAL = SAL WHERE EMPNO = 7369"));
  Responder::instance().message(QStringLiteral("作成前と作成後でコストを比較します。"), ui::IDYES);
  Responder::instance().message(QStringLiteral("確定されていない変更があります。"));
  // Nothing sent after this mark may contain a CREATE INDEX, because the refusal comes first.
  const int refused = server->statements().size();
  w->actTest->trigger();
  EXPECT_TRUE(since(refused).filter(QStringLiteral("CREATE INDEX")).isEmpty());
  // Ends the open transaction so that no uncommitted change remains for the creation that follows.
  obj->ExecuteSQL(QStringLiteral("ROLLBACK"));

  // Create IDX_EMP through the preview and the execution window.
  QTreeWidgetItem* first = find(w->lstNewIndex, "IDX_EMP");
  ASSERT_NE(first, nullptr);
  w->lstNewIndex->setFocus();
  w->lstNewIndex->setCurrentItem(first);
  w->UpdateActions();
  // With ShowDDL on, creation passes through the preview dialog, whose text is captured before the
  // dialog is accepted.
  kxOption.ShowDDL = true;
  QString preview;
  Responder::instance().dialog("frmDDLPreview", [&](QDialog& d) {
    preview = static_cast<sqlexec::TfrmDDLPreview&>(d).txtLog()->PlainText();
    return int(QDialog::Accepted);
  });
  // Held for the rest of the test while the creation goes through the execution window.
  kx::test::DdlExecUser execUser;
  ASSERT_TRUE(w->actCreate->isEnabled());
  w->actCreate->trigger();
  // The preview has the same three-line form as CreateIndexScript: the name, then ON with the
  // table and its columns without spaces, then a slash.
  EXPECT_EQ(preview, QStringLiteral("CREATE INDEX IDX_EMP\nON EMP(DEPTNO,SAL)\n/"));
  EXPECT_TRUE(indexesOfEmp().contains(QStringLiteral("IDX_EMP VISIBLE")));
  // The analysis ran again: the proposal is the new index now.
  const QStringList proposals = tree(w->lstNewIndex);
  EXPECT_TRUE(proposals.contains(QStringLiteral("  IDX_EMP | NONUNIQUE INDEX | DEPTNO, SAL | 作成済")))
      << proposals.join('\n').toStdString();
  EXPECT_TRUE(find(w->lstIndex, "IDX_EMP") != nullptr);
  adviserShot(w, "indexadviser_created.png");

  // Invisible, then dropped, read back from ALL_INDEXES.
  w->lstIndex->setCurrentItem(find(w->lstIndex, "IDX_EMP"));
  // Sets the menu items for the selected index: a visible index enables the invisible item and
  // disables the visible one.
  w->popIndexPopup();
  EXPECT_TRUE(w->mnuIndexInvisible->isEnabled());
  EXPECT_FALSE(w->mnuIndexVisible->isEnabled());
  Responder::instance().message(QStringLiteral("インデックスを無効にしますか？"), ui::IDYES);
  w->mnuIndexInvisible->trigger();
  // Visibility is read back from ALL_INDEXES after each action rather than taken from the tree.
  EXPECT_TRUE(indexesOfEmp().contains(QStringLiteral("IDX_EMP INVISIBLE")));
  w->lstIndex->setCurrentItem(find(w->lstIndex, "IDX_EMP"));
  Responder::instance().message(QStringLiteral("インデックスを削除しますか？"), ui::IDYES);
  Responder::instance().message(QStringLiteral("インデックスが削除されました。"));
  w->mnuIndexDelete->trigger();
  // Dropping returns EMP's index list to what it was before the test.
  EXPECT_EQ(indexesOfEmp(), before);
}

TEST_F(IndexAdviser, RenamesAreCheckedAndBindsAskForValuesFirst) {
  // Two new bind names: the first run only shows the value grid and explains nothing.
  TfrmIndexAdviser* w = analyse(QStringLiteral("SELECT * FROM EMP WHERE SAL > :LOW AND DEPTNO = :DEPT"));
  ASSERT_NE(w, nullptr);
  // New binds: the grid first, nothing explained.
  EXPECT_FALSE(w->grdParam->isHidden());
  EXPECT_EQ(w->grdParam->rowCount(), 2);
  EXPECT_EQ(w->grdParam->item(0, 0)->text(), QStringLiteral("LOW"));
  EXPECT_EQ(w->lstNewIndex->topLevelItemCount(), 0);
  // The same names again: the analysis goes on.
  w->txtSQL->SetModified(true);
  w->actExec->trigger();
  EXPECT_EQ(tree(w->lstNewIndex).value(1), QStringLiteral("  IDX_EMP | NONUNIQUE INDEX | SAL, DEPTNO | 未作成"));

  QTreeWidgetItem* p = find(w->lstNewIndex, "IDX_EMP");
  ASSERT_NE(p, nullptr);
  w->lstNewIndex->setFocus();
  w->lstNewIndex->setCurrentItem(p);
  w->UpdateActions();
  ASSERT_TRUE(w->actNameChange->isEnabled());
  // Answers are queued in order: a blank name is asked again, a name with a quote gets the
  // invalid-character message, and EMP_SAL_DEPT is accepted.
  Responder::instance().input(QStringLiteral("新しいインデックス名を入力して下さい。"), QStringLiteral("  "));
  Responder::instance().input(QStringLiteral("新しいインデックス名を入力して下さい。"), QStringLiteral("X\" ON DEPT(DNAME) --"));
  Responder::instance().message(QStringLiteral("インデックス名に使用できない文字"));
  Responder::instance().input(QStringLiteral("新しいインデックス名を入力して下さい。"), QStringLiteral("EMP_SAL_DEPT"));
  w->actNameChange->trigger();
  EXPECT_EQ(p->text(0), QStringLiteral("EMP_SAL_DEPT"));
  // A cancelled input leaves the name unchanged.
  Responder::instance().input(QStringLiteral("新しいインデックス名を入力して下さい。"), QString(), false);
  w->actNameChange->trigger();
  EXPECT_EQ(p->text(0), QStringLiteral("EMP_SAL_DEPT"));
}

TEST_F(IndexAdviser, DualAnUnreadableStatementAndALimitOfZeroAreWarned) {
  // Queued before analyse because its run starts at once: a statement on DUAL alone has no table
  // to advise on.
  Responder::instance().message(QStringLiteral("対象のテーブルが見つかりません。\r\n(DUALは対象となりません。)"));
  TfrmIndexAdviser* w = analyse(QStringLiteral("SELECT 1 FROM DUAL"));
  ASSERT_NE(w, nullptr);
  // An INSERT cannot be analysed, so its warning comes before anything is explained.
  Responder::instance().message(QStringLiteral("この SQL を解析することが出来ません。"));
  w->txtSQL->SetPlainText(QStringLiteral("INSERT INTO DEPT VALUES (50, 'X', 'Y')"));
  w->actExec->trigger();
  // An empty column limit is refused, since the limit must be an integer of 1 or more.
  Responder::instance().message(QStringLiteral("作成するインデックス列の上限数は1以上の整数で入力して下さい。"));
  w->txtColCount->setText(QString());
  w->actExec->trigger();
  // A statement the server cannot explain: its message, nothing listed.
  w->txtColCount->setText(QStringLiteral("2"));
  // The server's ORA-00942 is shown; nothing is listed, and the rollback leaves PLAN_TABLE empty.
  Responder::instance().message(QStringLiteral("ORA-00942"));
  w->txtSQL->SetPlainText(QStringLiteral("SELECT * FROM NO_SUCH_TABLE WHERE A = 1"));
  w->actExec->trigger();
  EXPECT_EQ(w->lstNewIndex->topLevelItemCount(), 0);
  EXPECT_EQ(planRows(), 0);
}

}  // namespace
