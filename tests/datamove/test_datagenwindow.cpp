// The test-data generator window on a stand-in server of its own: plain
// runs, child rows, updates, the test in a temporary table, the settings
// file, the checks, and the editors that open it.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QStackedWidget>
#include <QDir>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QFile>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTreeWidget>
#include <QUuid>

#include "app/apphooks.h"
#include "app/frmobject.h"
#include "app/test_objlist_fixture.h"
#include "common/kxfolders.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "datamove/fdatagen.h"
#include "datamove/registerwindows.h"
#include "editors/objects/vieweditor.h"
#include "editors/tables/tableeditor.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "platform/ui/modal.h"
#include "sqlexec/resultframe.h"
#include "support/testenv.h"

using namespace kx;
using namespace kx::datamove;
using kx::test::Responder;
using kx::objeditors::TfrmView;
using kx::tables::TfrmTable;

namespace {

class DataGenWindow : public kx::test::ObjListFixture {
 protected:
  // Each test gets its own sample database under a fresh random name, so rows and logs from one
  // test never reach another; the global options are saved first because several tests change the
  // commit size. The template folder is emptied and the server log cleared so that template lists
  // and statement checks see only what the test itself creates.
  void SetUp() override {
    ObjListFixture::SetUp();
    saved = kxOption;
    server = db::sim::makeSampleServer();
    dbName = QStringLiteral("DATAGEN_") + QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
    db::sim::Server::registerDatabase(dbName, server);
    obj = LogonAs({"SCOTT", "TIGER", dbName});
    ASSERT_NE(obj, nullptr);
    QDir(CommonDataFolder() + "DATAGEN").removeRecursively();
    server->clearLog();
  }
  // The window is deleted before the options are restored and the database is unregistered, while
  // the connection it uses still exists.
  void TearDown() override {
    delete w;
    kxOption = saved;
    ObjListFixture::TearDown();
    db::sim::Server::unregisterDatabase(dbName);
  }
  // FirstShow runs after show so that the window loads its columns and proposed rules with its
  // final size; tests then read rules and tree items straight away.
  TfrmDataGenerate* open(const QString& table) {
    w = new TfrmDataGenerate(obj, "SCOTT", table);
    w->resize(900, 700);
    w->show();
    w->FirstShow();
    return w;
  }
  // Each row comes back as its fields joined by '|', for example "7782|TESTER|777", so whole
  // result sets can be compared as string lists.
  QStringList rows(const QString& sql) {
    QStringList out;
    db::Query& q = obj->OpenSQL(sql);
    for (; !q.eof(); q.next()) {
      QStringList f;
      for (int i = 0; i < q.fieldCount(); ++i) f << q.field(i).asString();
      out << f.join('|');
    }
    q.close();
    return out;
  }
  // Reads the first field of the first row, so it only suits single-column queries: a joined row
  // such as "1|2" does not parse and gives 0, as does an empty result.
  int count(const QString& sql) { return rows(sql).value(0).toInt(); }
  QStringList logLines() const { return w->txtLog->toPlainText().split('\n'); }
  // Statements are trimmed and matched case-insensitively on their start, so "COMMIT" also matches
  // "COMMIT WORK".
  QStringList statementsLike(const QString& start) const {
    QStringList out;
    for (const QString& s : server->statements())
      if (s.trimmed().startsWith(start, Qt::CaseInsensitive)) out << s.trimmed();
    return out;
  }
  // The assertion fails early when the column's combo does not offer the kind, because the offered
  // kinds depend on the column. The selection handler is then called so that the column's rule
  // takes the chosen kind.
  void choose(const QString& column, const QString& kind) {
    w->SelectColumn(column);
    ASSERT_GE(w->cmbSetType->findText(kind), 0) << kind.toStdString();
    w->cmbSetType->setCurrentIndex(w->cmbSetType->findText(kind));
    w->cmbSetTypeSelect();
  }
  // On a missing column it records a failure and returns a static empty rule, so the test keeps
  // running without a dangling reference.
  const TColParams& rule(const QString& column) const {
    for (const TColParams& c : w->ColParams)
      if (c.ColumnName == column) return c;
    static TColParams none;
    ADD_FAILURE() << "no column " << column.toStdString();
    return none;
  }

  // Copy of the global options taken in SetUp and written back in TearDown.
  TkxOption saved;
  std::shared_ptr<db::sim::Server> server;
  QString dbName;
  TfrmObject* obj = nullptr;
  TfrmDataGenerate* w = nullptr;
};

// With a commit size of 1000 and 2500 rows, commits are logged at 1000, 2000 and the remaining
// 2500, which makes three COMMIT statements.
TEST_F(DataGenWindow, PlainRunInsertsInBatchesAndCommitsEachBatch) {
  kxOption.DataGenCommit = 1000;
  open("EMP");
  // The one-column foreign key proposes child rows of DEPT.
  EXPECT_TRUE(w->rdoMaster->isChecked());
  EXPECT_EQ(w->cmbMasterTable->currentText(), "DEPT");
  EXPECT_EQ(int(rule("DEPTNO").SetType), int(TSetType::stMaster));
  EXPECT_EQ(w->ColumnItem("EMPNO")->text(3), "連番");
  EXPECT_EQ(w->ColumnItem("EMPNO")->text(1), "NUMBER(4,0)");
  EXPECT_EQ(w->ColumnItem("EMPNO")->text(2), "Y");
  // Switching to plain inserts drops the DEPTNO parent rule, leaving its summary cell empty.
  w->rdoNormal->click();
  EXPECT_EQ(int(rule("DEPTNO").SetType), int(TSetType::stNone));
  EXPECT_EQ(w->ColumnItem("DEPTNO")->text(3), "");
  w->txtCount->setText("2500");
  // KX_SHOTS names a folder for pictures of the window (looked at by hand)
  const QString shots = qEnvironmentVariable("KX_SHOTS");
  if (!shots.isEmpty()) {
    w->SelectColumn("ENAME");
    w->grab().save(shots + "/datagen_columns.png");
    w->SelectColumn("HIREDATE");
    w->grab().save(shots + "/datagen_columns_date.png");
  }
  // Queues the answer to the confirmation that btnExecClick asks before it starts.
  Responder::instance().message("データを生成します。よろしいですか？", ui::IDYES);
  w->btnExecClick();
  if (!shots.isEmpty()) w->grab().save(shots + "/datagen_result.png");
  const QStringList log = logLines();
  SCOPED_TRACE(w->txtLog->toPlainText().toStdString());
  QStringList commits;
  for (const QString& l : log)
    if (l.contains("件のデータを確定")) commits << l.section(' ', 0, 0);
  EXPECT_EQ(commits, (QStringList{"1000", "2000", "2500"}));
  EXPECT_EQ(log.first(), "SQL 文の生成中...");
  EXPECT_EQ(log.last(), "データ作成処理が終了しました。");
  // 2514 is the 14 sample rows plus the 2500 new ones; EMPNO runs from 1 to 2500 because the
  // sequence starts at 1.
  EXPECT_EQ(count("SELECT COUNT(*) FROM EMP"), 2514);
  EXPECT_EQ(count("SELECT COUNT(*) FROM EMP WHERE EMPNO BETWEEN 1 AND 2500"), 2500);
  EXPECT_EQ(count("SELECT COUNT(*) FROM EMP WHERE EMPNO <= 2500 AND (LENGTH(ENAME) > 10 OR ENAME IS NULL)"), 0);
  // Only EMPNO, ENAME and JOB appear in the insert, bound by position as COL0 to COL2.
  EXPECT_EQ(statementsLike("INSERT INTO").value(0),
            "INSERT INTO \"SCOTT\".\"EMP\"(\"EMPNO\", \"ENAME\", \"JOB\") VALUES (:COL0, :COL1, :COL2)");
  EXPECT_EQ(statementsLike("COMMIT").size(), 3);
  // After the last commit no transaction is left open, and the run has written its settings file
  // and switched to the log page.
  EXPECT_FALSE(obj->dbsMain().inTransaction());
  EXPECT_TRUE(QFile::exists(w->SettingsFile()));
  EXPECT_EQ(w->pagGenerate->currentWidget(), w->tabLog);
}

// Batches of five starting at 7360: the first batch, 7360 to 7364, commits; the second fails at
// 7369, which already exists.
TEST_F(DataGenWindow, AFailingBatchAsksAndKeepsWhatWasInserted) {
  kxOption.DataGenCommit = 5;
  open("EMP");
  w->rdoNormal->click();
  w->txtCount->setText("20");
  w->SelectColumn("EMPNO");
  w->txtNumFrom->setText("7360");  // the tenth row meets SMITH's 7369
  // The error dialog has one check box, left unticked here, and the answer no ends the run.
  Responder::instance()
      .message("データを生成します。", ui::IDYES)
      .messageWithChecks("データ生成中にエラーが発生しました。", {false}, ui::IDNO);
  w->btnExecClick();
  // Rows 7365 to 7368, which came before the failure in the second batch, are kept, which gives 9
  // new rows and 23 in all.
  EXPECT_EQ(count("SELECT COUNT(*) FROM EMP WHERE EMPNO BETWEEN 7360 AND 7368"), 9);
  EXPECT_EQ(count("SELECT COUNT(*) FROM EMP"), 23);
  EXPECT_TRUE(w->txtLog->toPlainText().contains("ORA-00001"));
  QStringList commits;
  for (const QString& l : logLines())
    if (l.contains("件のデータを確定")) commits << l.section(' ', 0, 0);
  // The logged totals are 5 and then 9, the second covering the rows kept before the failure.
  EXPECT_EQ(commits, (QStringList{"5", "9"}));

  // Ticking the box asks once; later errors are only logged.
  w->txtNumFrom->setText("7890");
  Responder::instance()
      .message("データを生成します。", ui::IDYES)
      .messageWithChecks("データ生成中にエラーが発生しました。", {true}, ui::IDYES);
  w->btnExecClick();
  // Of the twenty numbers from 7890 to 7909, the count skips the sample rows 7900 and 7902.
  // Expecting 15 rather than 18 shows that, after the error, not every remaining number of the
  // failing batch gets inserted.
  EXPECT_EQ(count("SELECT COUNT(*) FROM EMP WHERE EMPNO BETWEEN 7890 AND 7909 AND EMPNO NOT IN (7900, 7902)"), 15);
}

// Random numbers that press Escape once the run has drawn enough of them.
class EscapeAfter : public TRandom {
 public:
  // Counts down the random draws the run makes; the counter reaches zero only once, so Escape is
  // posted a single time and is handled when the run next processes events.
  EscapeAfter(QWidget* w, int draws) : w_(w), left_(draws) {}
  quint64 Below(quint64 n) override {
    if (left_-- == 0) kx::test::postEscapeKey(w_);
    return TRandom::Below(n);
  }

 private:
  QWidget* w_;
  int left_;
};

// With no batch commits, cancelling after 100 random draws must roll back every inserted row, so
// DEPT is left with its four sample rows and no COMMIT is sent.
TEST_F(DataGenWindow, EscapeRollsBackWhatIsNotCommitted) {
  kxOption.DataGenCommit = 0;  // every row on its own, one commit at the end
  open("DEPT");
  w->txtCount->setText("45");
  w->SelectColumn("DEPTNO");
  w->txtNumFrom->setText("50");
  EscapeAfter rnd(w, 100);
  w->SetRandom(&rnd);
  Responder::instance().message("データを生成します。", ui::IDYES);
  w->btnExecClick();
  w->SetRandom(nullptr);
  EXPECT_TRUE(logLines().contains("処理を中断しました。"));
  EXPECT_EQ(logLines().last(), "データ作成処理が終了しました。");
  EXPECT_GT(statementsLike("INSERT INTO").size(), 2);
  EXPECT_TRUE(server->statements().contains("ROLLBACK"));
  EXPECT_TRUE(statementsLike("COMMIT").isEmpty());
  EXPECT_EQ(count("SELECT COUNT(*) FROM DEPT"), 4);
}

// Random numbers that press Escape once, as soon as the log shows a commit.
class EscapeAfterCommit : public TRandom {
 public:
  explicit EscapeAfterCommit(TfrmDataGenerate* w) : w_(w) {}
  // Checks the log on each draw and posts Escape on the first draw after any commit line appears;
  // the flag keeps it from posting again.
  quint64 Below(quint64 n) override {
    if (!pressed_ && w_->txtLog->toPlainText().contains(QStringLiteral("件のデータを確定"))) {
      pressed_ = true;
      kx::test::postEscapeKey(w_);
    }
    return TRandom::Below(n);
  }

 private:
  TfrmDataGenerate* w_;
  bool pressed_ = false;
};

// 2500 rows in batches of 1000: Escape arrives while the second batch is still being filled.
TEST_F(DataGenWindow, EscapeKeepsCommittedBatchesAndDropsTheUnfinishedOne) {
  obj->ExecuteSQL("CREATE TABLE GEN_ESC (ID NUMBER(6) NOT NULL, NAME VARCHAR2(10), "
                  "CONSTRAINT PK_GEN_ESC PRIMARY KEY (ID))");
  kxOption.DataGenCommit = 1000;
  open("GEN_ESC");
  w->txtCount->setText("2500");
  choose("NAME", "乱数値(文字)");
  EscapeAfterCommit rnd(w);
  w->SetRandom(&rnd);
  // Clears the log after CREATE TABLE so that the statement counts below cover the run alone.
  server->clearLog();
  Responder::instance().message("データを生成します。", ui::IDYES);
  w->btnExecClick();
  w->SetRandom(nullptr);
  SCOPED_TRACE(w->txtLog->toPlainText().toStdString());

  QStringList commits;
  for (const QString& l : logLines())
    if (l.contains("件のデータを確定")) commits << l.section(' ', 0, 0);
  EXPECT_EQ(commits, (QStringList{"1000"}));
  const QStringList log = logLines();
  const int stopped = log.indexOf("処理を中断しました。");
  ASSERT_GT(stopped, 0);
  // The stop message must come after the first commit line, which shows the cancel happened after
  // that commit and not before it.
  EXPECT_GT(stopped, log.indexOf(QRegularExpression("^1000 件のデータを確定")));
  EXPECT_EQ(log.last(), "データ作成処理が終了しました。");
  // The second batch was still being filled: it never reached the server.
  EXPECT_EQ(statementsLike("INSERT INTO").size(), 1);
  EXPECT_EQ(statementsLike("COMMIT").size(), 1);
  EXPECT_EQ(statementsLike("ROLLBACK").size(), 1);
  EXPECT_FALSE(obj->dbsMain().inTransaction());

  // Another session sees the first batch whole and nothing of the second.
  db::Connection other;
  other.params().add("User_Name=SCOTT");
  other.params().add("Password=TIGER");
  other.params().add("Database=" + dbName);
  other.params().add("AuthMode=Normal");
  other.open();
  db::Query q(&other);
  q.setSQL("SELECT COUNT(*), MIN(ID), MAX(ID) FROM GEN_ESC");
  q.open();
  EXPECT_EQ(q.field(0).asInteger(), 1000);
  EXPECT_EQ(q.field(1).asInteger(), 1);
  EXPECT_EQ(q.field(2).asInteger(), 1000);
  q.close();
  other.close();
  EXPECT_EQ(count("SELECT COUNT(*) FROM GEN_ESC"), 1000);
  obj->ExecuteSQL("DROP TABLE GEN_ESC PURGE");
}

TEST_F(DataGenWindow, LinkedTablesAndTemplates) {
  // The three columns are 14, 13 and 12 bytes long, so values from DEPT and from the templates
  // have to fit or be cut.
  obj->ExecuteSQL("CREATE TABLE KX_LINKED (A VARCHAR2(14), B VARCHAR2(13), N VARCHAR2(12))");
  QDir().mkpath(CommonDataFolder() + "DATAGEN");
  QFile f(CommonDataFolder() + "DATAGEN/sei.txt");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The two template files differ in line endings, and the second also starts with a marker before
  // its first name, so reading them has to cope with both forms.
  f.write("山田\r\n佐藤\r\n");
  f.close();
  QFile g(CommonDataFolder() + "DATAGEN/mei.txt");
  ASSERT_TRUE(g.open(QIODevice::WriteOnly));
  g.write("\xEF\xBB\xBF太郎\n花子\n");
  g.close();
  open("KX_LINKED");
  EXPECT_EQ(w->cmbTemplate1->itemText(0), "");  // an empty first entry, then the files
  EXPECT_GE(w->cmbTemplate1->findText("sei"), 1);
  EXPECT_GE(w->cmbTemplate2->findText("mei"), 1);
  choose("A", "リンクテーブル値");
  EXPECT_EQ(w->cmbLinkOwner->currentText(), "SCOTT");
  // The table list is filled when the popup opens, and the column list is filled the same way for
  // the table typed in.
  w->cmbLinkTable->showPopup();  // the schema's tables and views
  EXPECT_GE(w->cmbLinkTable->findText("EMP_DEPT_V"), 0);
  w->cmbLinkTable->hidePopup();
  w->cmbLinkTable->setEditText("DEPT");
  w->cmbLinkColumn->showPopup();
  w->cmbLinkColumn->hidePopup();
  // DEPT's three columns are listed in table order, so DNAME is at index 1.
  EXPECT_EQ(w->cmbLinkColumn->count(), 3);
  EXPECT_EQ(w->cmbLinkColumn->itemText(1), "DNAME");
  w->cmbLinkColumn->setEditText("DNAME");
  choose("B", "リンクテーブル値");
  w->cmbLinkTable->setEditText("DEPT");
  w->cmbLinkColumn->setEditText("LOC");
  // The summary cell for a linked column shows owner, table and column joined with dots.
  EXPECT_EQ(w->ColumnItem("B")->text(4), "SCOTT.DEPT.LOC");
  choose("N", "テンプレート");
  w->cmbTemplate1->setCurrentIndex(w->cmbTemplate1->findText("sei"));
  w->cmbTemplate2->setCurrentIndex(w->cmbTemplate2->findText("mei"));
  w->txtTemplateSep->setText(" ");
  EXPECT_EQ(rule("N").TemplateName2, "mei");
  w->txtCount->setText("10");
  Responder::instance().message("データを生成します。", ui::IDYES);
  w->btnExecClick();
  SCOPED_TRACE(w->txtLog->toPlainText().toStdString());
  EXPECT_EQ(count("SELECT COUNT(*) FROM KX_LINKED"), 10);
  // Both linked columns come from one row of DEPT, whose four rows repeat.
  EXPECT_EQ(count("SELECT COUNT(*) FROM KX_LINKED T WHERE NOT EXISTS (SELECT 1 FROM DEPT D WHERE D.DNAME = T.A "
                  "AND D.LOC = T.B)"),
            0);
  // Twelve bytes hold "山田 太" but not "山田 太郎" (13 bytes in AL32UTF8).
  EXPECT_EQ(count("SELECT COUNT(*) FROM KX_LINKED WHERE N NOT IN ('山田 太', '山田 花', '佐藤 太', '佐藤 花')"), 0);
  // The two linked columns from the same table are read with a single query that selects both.
  EXPECT_TRUE(server->statements().contains("SELECT DNAME, LOC FROM SCOTT.DEPT"));
  obj->ExecuteSQL("DROP TABLE KX_LINKED PURGE");
}

TEST_F(DataGenWindow, ChildRowsForEveryParentRow) {
  obj->ExecuteSQL("CREATE TABLE DEPT_NOTE (DEPTNO NUMBER(2) NOT NULL, LINE NUMBER(3) NOT NULL, TEXT VARCHAR2(20), "
                  "CONSTRAINT PK_DEPT_NOTE PRIMARY KEY (DEPTNO, LINE), "
                  "CONSTRAINT FK_DEPT_NOTE FOREIGN KEY (DEPTNO) REFERENCES DEPT (DEPTNO))");
  kxOption.DataGenCommit = 3;
  // The one-column foreign key makes the window propose child rows, link DEPTNO to the parent's
  // DEPTNO and number LINE.
  open("DEPT_NOTE");
  ASSERT_TRUE(w->rdoMaster->isChecked());
  EXPECT_EQ(rule("DEPTNO").LinkColumn, "DEPTNO");
  EXPECT_EQ(int(rule("LINE").SetType), int(TSetType::stSeqNum));
  w->txtCountFrom->setText("2");
  w->txtCountTo->setText("2");
  Responder::instance().message("データを生成します。", ui::IDYES);
  w->btnExecClick();
  // Two children for each of the four departments gives 8 rows; with a commit size of 3, commits
  // are logged at 3, 6 and 8.
  EXPECT_EQ(rows("SELECT DEPTNO, LINE FROM DEPT_NOTE ORDER BY 1, 2"),
            (QStringList{"10|1", "10|2", "20|1", "20|2", "30|1", "30|2", "40|1", "40|2"}));
  QStringList commits;
  for (const QString& l : logLines())
    if (l.contains("件のデータを確定")) commits << l.section(' ', 0, 0);
  EXPECT_EQ(commits, (QStringList{"3", "6", "8"}));

  // From 1 to 3 rows a parent, numbered from 1 for each.
  obj->ExecuteSQL("DELETE FROM DEPT_NOTE");
  obj->ExecuteSQL("COMMIT");
  w->txtCountFrom->setText("1");
  w->txtCountTo->setText("3");
  Responder::instance().message("データを生成します。", ui::IDYES);
  w->btnExecClick();
  // The count of each group equals its highest LINE only if numbering restarts at 1 for every
  // parent with no gaps.
  for (const QString& r : rows("SELECT DEPTNO, COUNT(*), MAX(LINE) FROM DEPT_NOTE GROUP BY DEPTNO ORDER BY 1")) {
    const QStringList f = r.split('|');
    EXPECT_GE(f[1].toInt(), 1);
    EXPECT_LE(f[1].toInt(), 3);
    EXPECT_EQ(f[1], f[2]);
  }
  EXPECT_EQ(count("SELECT COUNT(DISTINCT DEPTNO) FROM DEPT_NOTE"), 4);
  obj->ExecuteSQL("DROP TABLE DEPT_NOTE PURGE");
}

// A commit size of 2 over the three DEPTNO 10 rows gives commits logged at 2 and 3.
TEST_F(DataGenWindow, UpdateWithACondition) {
  kxOption.DataGenCommit = 2;
  open("EMP");
  w->rdoUpdate->click();
  w->txtWhere->setPlainText("DEPTNO = 10");
  // An unspecified column is left out of the SET clause altogether, so ENAME keeps its value.
  choose("ENAME", "未指定");
  choose("JOB", "選択値");
  w->grdIn->setItem(0, 0, new QTableWidgetItem("TESTER"));
  choose("SAL", "乱数値(数値)");
  w->txtNumFrom->setText("100");
  w->txtNumTo->setText("200");
  choose("COMM", "固定値");
  w->txtVariable->setPlainText("777");
  EXPECT_EQ(w->ColumnItem("JOB")->text(4), "TESTER");
  // The random-number summary shows the range as its two bounds; the SAL < 200 check below shows
  // the upper bound is never produced.
  EXPECT_EQ(w->ColumnItem("SAL")->text(4), "100～200");
  Responder::instance().message("データを更新します。よろしいですか？", ui::IDYES);
  w->btnExecClick();
  EXPECT_EQ(rows("SELECT EMPNO, JOB, COMM FROM EMP WHERE DEPTNO = 10 ORDER BY 1"),
            (QStringList{"7782|TESTER|777", "7839|TESTER|777", "7934|TESTER|777"}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM EMP WHERE DEPTNO = 10 AND SAL >= 100 AND SAL < 200"), 3);
  // A row outside the condition keeps its original JOB and SAL.
  EXPECT_EQ(rows("SELECT JOB, SAL FROM EMP WHERE EMPNO = 7369"), (QStringList{"CLERK|800"}));
  const QStringList updates = statementsLike("UPDATE");
  ASSERT_FALSE(updates.isEmpty());
  // Bind names follow the column's position in EMP (JOB is 2, SAL is 5). The fixed value is
  // written into the statement as it is, and each row is addressed by its key.
  EXPECT_EQ(updates.first(),
            "UPDATE \"SCOTT\".\"EMP\" SET \"JOB\" = :COL2, \"SAL\" = :COL5, \"COMM\" = 777\nWHERE \"EMPNO\" = :KEY0");
  // The keys are selected first, with the condition text appended after a new line, and the
  // updates then run row by row.
  EXPECT_TRUE(server->statements().contains("SELECT \"EMPNO\" FROM \"SCOTT\".\"EMP\"\nWHERE DEPTNO = 10"));
  QStringList commits;
  for (const QString& l : logLines())
    if (l.contains("件のデータを確定")) commits << l.section(' ', 0, 0);
  EXPECT_EQ(commits, (QStringList{"2", "3"}));
  EXPECT_EQ(logLines().last(), "データ更新処理が終了しました。");

  // A condition the server refuses: the error in the log and a message.
  w->txtWhere->setPlainText("NO_SUCH_COLUMN = 1");
  Responder::instance()
      .message("データを更新します。", ui::IDYES)
      .message("エラーが発生しました。WHERE句の指定に誤りがないかご確認ください。");
  w->btnExecClick();
  EXPECT_TRUE(w->txtLog->toPlainText().contains("ORA-00904"));
}

// The fixed clock makes the temporary table's name predictable: the table name followed by the
// clock's month, day, hour, minute and second.
TEST_F(DataGenWindow, TestShowsAtMostAHundredRowsAndLeavesNoTable) {
  open("EMP");
  w->rdoNormal->click();
  w->txtCount->setText("500");
  w->SetClock([] { return QDateTime(QDate(2026, 12, 14), QTime(15, 30, 5)); });
  Responder::instance().message("データ生成のテストを行い", ui::IDYES);
  w->btnTestClick();
  if (const QString shots = qEnvironmentVariable("KX_SHOTS"); !shots.isEmpty()) w->grab().save(shots + "/datagen_test.png");
  // The test asks for 500 rows, but the result grid holds only 100 of them.
  EXPECT_EQ(w->fraData->qryData->recordCount(), 100);
  EXPECT_TRUE(w->fraData->isVisible());
  EXPECT_EQ(w->pagGenerate->currentWidget(), w->tabLog);
  EXPECT_TRUE(server->statements().contains(
      "CREATE GLOBAL TEMPORARY TABLE \"EMP1214153005\" ON COMMIT DELETE ROWS AS SELECT * FROM \"SCOTT\".\"EMP\""));
  EXPECT_TRUE(server->statements().contains("DROP TABLE \"EMP1214153005\""));
  EXPECT_EQ(statementsLike("INSERT INTO").value(0),
            "INSERT INTO \"EMP1214153005\"(\"EMPNO\", \"ENAME\", \"JOB\") VALUES (:COL0, :COL1, :COL2)");
  EXPECT_EQ(count("SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME LIKE 'EMP1%'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM EMP"), 14);
  EXPECT_FALSE(obj->dbsMain().inTransaction());
}

TEST_F(DataGenWindow, TestOfTheUpdateModeShowsTheChangedRows) {
  open("DEPT");
  w->rdoUpdate->click();
  choose("DNAME", "未指定");
  choose("LOC", "選択値");
  w->grdIn->setItem(0, 0, new QTableWidgetItem("TOKYO"));
  Responder::instance().message("データ生成のテストを行い", ui::IDYES);
  w->btnTestClick();
  QStringList shown;
  db::Query& q = *w->fraData->qryData;
  for (q.first(); !q.eof(); q.next()) shown << q.fieldByName("DEPTNO").asString() + "|" + q.fieldByName("LOC").asString();
  // The grid shows the temporary copy with every LOC changed, while the real DEPT row still reads
  // NEW YORK.
  EXPECT_EQ(shown, (QStringList{"10|TOKYO", "20|TOKYO", "30|TOKYO", "40|TOKYO"}));
  EXPECT_EQ(rows("SELECT LOC FROM DEPT WHERE DEPTNO = 10"), (QStringList{"NEW YORK"}));
  // DEPT is the only matching table left, so the temporary copy was dropped.
  EXPECT_EQ(count("SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME LIKE 'DEPT%'"), 1);
}

// Creating the temporary table is DDL, which would commit the session's open change, so the window
// asks first. Answering no creates nothing.
TEST_F(DataGenWindow, TestAsksBeforeItsTableCommitsPendingChanges) {
  open("DEPT");
  w->txtCount->setText("5");
  obj->ExecuteSQL("UPDATE DEPT SET LOC = 'KYOTO' WHERE DEPTNO = 10");
  server->clearLog();
  Responder::instance()
      .message("データ生成のテストを行い", ui::IDYES)
      .message("確定されていない変更があります。", ui::IDNO);
  w->btnTestClick();
  EXPECT_TRUE(statementsLike("CREATE").isEmpty());
  // The rollback brings back NEW YORK, which proves the pending update was never committed.
  obj->ExecuteSQL("ROLLBACK");
  EXPECT_EQ(rows("SELECT LOC FROM DEPT WHERE DEPTNO = 10"), (QStringList{"NEW YORK"}));
}

TEST_F(DataGenWindow, SettingsAreOfferedAgainAndBrokenFilesIgnored) {
  open("EMP");
  w->rdoNormal->click();
  w->txtCount->setText("7");
  w->SelectColumn("EMPNO");
  w->txtNumFrom->setText("5000");
  // Saving writes the current mode, row count and rules to the file that the next open offers to
  // read back.
  w->SaveSettings();
  const QString file = w->SettingsFile();
  delete w;
  w = nullptr;

  Responder::instance().message("前回の設定値を読み込みますか？", ui::IDYES);
  open("EMP");
  EXPECT_TRUE(w->rdoNormal->isChecked());
  EXPECT_EQ(w->txtCount->text(), "7");
  EXPECT_EQ(rule("EMPNO").NumFrom, 5000);
  // The summary for a sequence shows the start value followed by the step in brackets.
  EXPECT_EQ(w->ColumnItem("EMPNO")->text(4), "5000～(1)");
  EXPECT_EQ(int(rule("DEPTNO").SetType), int(TSetType::stNone));
  delete w;
  w = nullptr;

  // Answering no gives the default rules.
  Responder::instance().message("前回の設定値を読み込みますか？", ui::IDNO);
  open("EMP");
  // With the saved settings declined, EMPNO's sequence starts at its default of 1.
  EXPECT_EQ(rule("EMPNO").NumFrom, 1);
  delete w;
  w = nullptr;

  // Text that is not a document at all and a document this reader does not accept both leave every
  // column rule at none, with no error shown.
  for (const QByteArray& broken : {QByteArray("not a document"), QByteArray("<KXDOC KXDOC-VERSION=\"2.5\"><DATAGEN "
                                                                            "MODE=\"0\"><COL0 NAME=\"EMPNO\" SETTYPE=\"3\"/>"
                                                                            "</DATAGEN></KXDOC>")}) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(broken);
    f.close();
    Responder::instance().message("前回の設定値を読み込みますか？", ui::IDYES);
    open("EMP");
    for (const TColParams& c : w->ColParams) EXPECT_EQ(int(c.SetType), int(TSetType::stNone)) << c.ColumnName.toStdString();
    delete w;
    w = nullptr;
  }
}

TEST_F(DataGenWindow, ChecksStopARunBeforeAnythingStarts) {
  open("EMP");
  w->rdoNormal->click();
  w->txtCount->clear();
  // A run with no row count stops on a message before anything else happens.
  Responder::instance().message("作成件数を入力して下さい。");
  w->btnExecClick();
  w->txtCount->setText("5");
  w->SelectColumn("EMPNO");
  // 10000 does not fit NUMBER(4,0), whose largest value is 9999; the check also selects the column
  // at fault in the list.
  w->txtNumFrom->setText("10000");
  Responder::instance().message("開始値の値が大きすぎます。");
  w->btnExecClick();
  EXPECT_EQ(w->lstColumn->currentItem()->text(0), "EMPNO");
  w->txtNumFrom->setText("1");
  choose("HIREDATE", "固定値");
  w->txtVariable->setPlainText("NO_SUCH_FUNCTION(");
  server->clearLog();
  // A fixed value is tried inside savepoint SV1 and rolled back to it, so an invalid expression
  // stops the run before any insert and before the settings file is written.
  Responder::instance().message("固定値として設定された値が無効です。");
  w->btnExecClick();
  EXPECT_TRUE(server->statements().contains("SAVEPOINT SV1"));
  EXPECT_TRUE(server->statements().contains("ROLLBACK WORK TO SV1"));
  EXPECT_TRUE(statementsLike("INSERT").isEmpty());
  EXPECT_FALSE(QFile::exists(w->SettingsFile()));

  w->rdoUpdate->click();
  for (const char* c : {"ENAME", "JOB", "HIREDATE"}) choose(QString::fromLatin1(c), "未指定");
  // In update mode with every column unspecified, there is nothing to set and the run is refused.
  Responder::instance().message("いずれかの項目に設定値を指定して下さい。");
  w->btnExecClick();
}

TEST_F(DataGenWindow, RuleEditorFollowsTheColumn) {
  open("EMP");
  w->SelectColumn("EMPNO");
  // A NOT NULL key column: neither 未指定 nor random kinds, no NULL ratio.
  QStringList kinds;
  for (int i = 0; i < w->cmbSetType->count(); ++i) kinds << w->cmbSetType->itemText(i);
  // The offered kinds depend on the column: for this key column the list holds just these four.
  EXPECT_EQ(kinds, (QStringList{"連番", "固定値", "リンクテーブル値", "親テーブル値"}));
  EXPECT_FALSE(w->txtNull->isEnabled());
  EXPECT_EQ(w->pagSetType->currentWidget(), w->tabNumber);
  EXPECT_FALSE(w->txtNumTo->isEnabled());
  EXPECT_FALSE(w->chkZeros->isEnabled());
  choose("ENAME", "乱数値(文字)");
  EXPECT_TRUE(w->txtNull->isEnabled());
  // The NULL ratio is capped at 100, both in the field and in the rule.
  w->txtNull->setText("150");
  EXPECT_EQ(w->txtNull->text(), "100");
  EXPECT_EQ(rule("ENAME").NullPar, 100);
  EXPECT_EQ(w->ColumnItem("ENAME")->text(4), "英字のみ NULL100%");
  // A length of 0 is cleared, and choosing full-width characters disables the length field.
  w->txtStrDigit->setText("0");
  EXPECT_EQ(w->txtStrDigit->text(), "");
  w->chkStrFull->setChecked(true);
  EXPECT_FALSE(w->txtStrDigit->isEnabled());
  choose("HIREDATE", "連番(日付)");
  EXPECT_EQ(w->pagSetType->currentWidget(), w->tabDate);
  // The date sequence uses only a start date, so the end date stays hidden.
  EXPECT_FALSE(w->dtpDateTo->isVisible());
  EXPECT_EQ(rule("HIREDATE").DateType, 1);
}

TEST_F(DataGenWindow, TableAndViewEditorsOpenTheGenerator) {
  // Registering the windows connects the editors' data-generation action to this window. The
  // handler is cleared at the end of the test.
  RegisterWindows();
  TfrmTable* t = TfrmTable::Open(obj, "SCOTT", "EMP", 0);
  ASSERT_NE(t, nullptr);
  QAction* a = t->findChild<QAction*>("actDataGenerate");
  ASSERT_NE(a, nullptr);
  t->UpdateActions();
  EXPECT_TRUE(a->isEnabled());
  QString seen;
  // The dialog is caught by its object name and rejected at once, after the schema and object it
  // was opened for have been recorded.
  Responder::instance().dialog("frmDataGenerate", [&](QDialog& d) {
    auto& g = static_cast<TfrmDataGenerate&>(d);
    seen = g.windowTitle() + "|" + g.cmbSchema->currentText() + "." + g.txtName->text();
    return int(QDialog::Rejected);
  });
  a->trigger();
  EXPECT_EQ(seen, "データ生成ツール|SCOTT.EMP");
  delete t;

  // A view's editor offers the same action and passes the view's name to the window.
  TfrmView* v = TfrmView::Open(obj, "SCOTT", "EMP_DEPT_V", 0);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->actDataGenerate(), nullptr);
  v->UpdateActions();
  EXPECT_TRUE(v->actDataGenerate()->isEnabled());
  Responder::instance().dialog("frmDataGenerate", [&](QDialog& d) {
    seen = static_cast<TfrmDataGenerate&>(d).txtName->text();
    return int(QDialog::Rejected);
  });
  v->actDataGenerate()->trigger();
  EXPECT_EQ(seen, "EMP_DEPT_V");
  delete v;
  app::SetDataGenerateHandler(nullptr);
}

}  // namespace
