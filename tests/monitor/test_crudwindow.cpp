// The table access matrix over a folder of trace files written here: every
// statement is explained by the stand-in between SAVEPOINT SV1 and ROLLBACK
// WORK TO SV1, and the plan rows give the C, R, U and D marks.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QDir>
#include <QListWidget>
#include <QTimeEdit>

#include "controls/kxedits.h"
#include "monitor/fsqlcrud.h"
#include "monitor/sqlcrud.h"
#include "monitor_fixture.h"
#include "platform/db/query.h"
#include "support/responder.h"

using namespace kx;
using namespace kx::monitor;
using kx::test::Responder;

namespace {

void crudShot(QWidget* w, const char* name) {
  const QString shots = qEnvironmentVariable("KX_SHOTS");
  if (shots.isEmpty()) return;
  QWidget* frame = w->parentWidget() && !w->isWindow() ? w->parentWidget() : w;
  frame->grab().save(shots + QLatin1Char('/') + QLatin1String(name));
}

QByteArray cursorBlock(int cursor, const QString& sql) {
  return "=====================\n"
         "PARSING IN CURSOR #" + QByteArray::number(cursor) + " len=" + QByteArray::number(sql.size()) +
         " dep=0 uid=84 oct=3 lid=84 tim=1 hv=1 ad='0' sqlid='a'\n" + sql.toUtf8() +
         "\nEND OF STMT\n"
         "EXEC #" + QByteArray::number(cursor) + ":c=10,e=20,p=0,cr=1,cu=0,mis=0,r=0,dep=0,og=1,plh=1,tim=2\n";
}

class CrudWindow : public kx::test::MonitorFixture {
 protected:
  void SetUp() override {
    MonitorFixture::SetUp();
    db::Connection& scott = session(QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
    for (const char* ddl : {"CREATE TABLE CUSTOMERS (ID NUMBER PRIMARY KEY, NAME VARCHAR2(30))",
                            "CREATE TABLE ORDERS (ID NUMBER PRIMARY KEY, CUST_ID NUMBER, QTY NUMBER)",
                            "CREATE TABLE \"OrderLog\" (ID NUMBER)"}) {
      db::Query q;
      q.setConnection(&scott);
      q.setSQL(QString::fromLatin1(ddl));
      q.execute();
    }
    folder = dir.path() + QStringLiteral("/trc/");
    QDir().mkpath(folder);
    const QByteArray stamp = "*** " + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1() +
                             " 09:00:00.000\n";
    QByteArray t = "orcl_ora_4242.trc\n" + stamp;
    t += cursorBlock(1, QStringLiteral("UPDATE ORDERS SET QTY = 5 WHERE CUST_ID IN "
                                        "(SELECT ID FROM CUSTOMERS WHERE NAME = 'ABC')"));
    t += cursorBlock(2, QStringLiteral("SELECT * FROM EMP WHERE EMPNO = 7369"));
    t += cursorBlock(12, QStringLiteral("SELECT * FROM EMP WHERE EMPNO = 7499"));
    t += cursorBlock(3, QStringLiteral("INSERT INTO \"OrderLog\" (ID) VALUES (1)"));
    t += cursorBlock(4, QStringLiteral("BEGIN NULL; END;"));
    t += cursorBlock(5, QStringLiteral("DELETE FROM ORDERS WHERE ID = 3"));
    t += cursorBlock(6, QStringLiteral("SELECT COUNT(*) FROM SYS.DUAL"));
    writeTrace(QStringLiteral("orcl_ora_4242.trc"), t, QDateTime::currentDateTime());
    // Binary garbage and a block cut short read as nothing.
    static const char garbage[] = "\x00\xff\xfe\x01 PARSING IN CURSOR #9\n=====================\nPARSING IN";
    writeTrace(QStringLiteral("orcl_ora_9.trc"), QByteArray(garbage, sizeof garbage - 1), QDateTime::currentDateTime());
    TrcOption = TTrcOption{};
    TrcOption.Path = {QStringLiteral("MONDB=") + folder};
    obj = logon("SCOTT", "TIGER");
    ASSERT_NE(obj, nullptr);
  }
  void writeTrace(const QString& name, const QByteArray& bytes, const QDateTime& mtime) {
    QFile f(folder + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.flush();
    ASSERT_TRUE(f.setFileTime(mtime, QFileDevice::FileModificationTime));
  }
  TfrmSQLCRUD* open() {
    TfrmSQLCRUD* w = TfrmSQLCRUD::ShowWindow(obj);
    if (w) {
      w->resize(1000, 500);
      w->show();
    }
    return w;
  }
  static QString dump(const QList<QStringList>& rows) {
    QStringList lines;
    for (const QStringList& r : rows) lines << r.join(QStringLiteral(" | "));
    return lines.join(QLatin1Char('\n'));
  }
  static QList<QStringList> rows(TfrmSQLCRUD* w) {
    QList<QStringList> out;
    for (int i = 0; i < w->lstCRUD->topLevelItemCount(); ++i) {
      QStringList r;
      for (int c = 0; c < 6; ++c) r << w->lstCRUD->topLevelItem(i)->text(c);
      out << r;
    }
    return out;
  }
  // Plan rows are private to a session: read them on the window's own.
  int planRows() {
    db::Query& q = obj->OpenSQL(QStringLiteral("SELECT COUNT(*) FROM PLAN_TABLE"));
    const int n = q.field(0).asInteger();
    q.close();
    return n;
  }
  TfrmObject* obj = nullptr;
  QString folder;
};

const QString kUpdate = QStringLiteral("UPDATE ORDERS SET QTY = 0 WHERE CUST_ID IN (SELECT ID FROM CUSTOMERS WHERE NAME = '')");

TEST_F(CrudWindow, EachTableAccessOfTheExplainedPlansIsARow) {
  TfrmSQLCRUD* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("テーブルアクセス表 - SCOTT @ MONDB"));
  EXPECT_EQ(w->cmbOwner->currentText(), QStringLiteral("SCOTT"));
  ASSERT_GT(w->lstTable->count(), 3);
  EXPECT_EQ(w->lstTable->item(0)->text(), QStringLiteral("*"));
  EXPECT_EQ(w->lstTable->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(w->lstCRUD->topLevelItemCount(), 0);  // nothing read before the first refresh

  const int mark = server->statements().size();
  w->actRefresh->trigger();
  const QList<QStringList> r = rows(w);
  // Sorted by table name; the literals are blanked, so EMP's two queries are one.
  const QString emp = QStringLiteral("SELECT * FROM EMP WHERE EMPNO = 0");
  ASSERT_EQ(r.size(), 5) << dump(r).toStdString();
  EXPECT_EQ(r.at(0).mid(0, 5), (QStringList{"CUSTOMERS", "", r.at(0).at(2), "", ""}));
  EXPECT_TRUE(r.at(0).at(2) == "F" || r.at(0).at(2) == "*") << r.at(0).at(2).toStdString();
  EXPECT_EQ(r.at(0).at(5), kUpdate);
  EXPECT_EQ(r.at(1).mid(0, 2), (QStringList{"EMP", ""}));
  EXPECT_EQ(r.at(1).at(5), emp);
  // The quoted target keeps its case.
  EXPECT_EQ(r.at(2), (QStringList{"OrderLog", "*", "", "", "", "INSERT INTO \"OrderLog\" (ID) VALUES (0)"}));
  // The updated and deleted table: U and D rows, no R row of its own statement.
  EXPECT_EQ(r.at(3), (QStringList{"ORDERS", "", "", "*", "", kUpdate}));
  EXPECT_EQ(r.at(4), (QStringList{"ORDERS", "", "", "", "*", "DELETE FROM ORDERS WHERE ID = 0"}));

  // Each statement in its own savepoint, rolled back at once; nothing committed.
  const QStringList sent = since(mark);
  EXPECT_EQ(sent.count(QStringLiteral("SAVEPOINT SV1")), 6) << sent.join('\n').toStdString();
  EXPECT_EQ(sent.count(QStringLiteral("ROLLBACK WORK TO SV1")), 6);
  EXPECT_TRUE(sent.contains(QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = 'VKX' INTO PLAN_TABLE FOR ") + emp));
  EXPECT_FALSE(sent.contains(QStringLiteral("COMMIT")));
  EXPECT_EQ(planRows(), 0);
  // Nothing of the user's is pending: the explains were rolled back.
  EXPECT_FALSE(obj->dbsMain().inTransaction());
  crudShot(w, "sqlcrud.png");

  // Without blanking, the two EMP queries are explained once each.
  w->chkPerseSQL->setChecked(false);
  w->actRefresh->trigger();
  EXPECT_EQ(rows(w).size(), 6);

  // One ticked table, "*" not ticked: only that table's rows.
  for (int i = 0; i < w->lstTable->count(); ++i)
    w->lstTable->item(i)->setCheckState(w->lstTable->item(i)->text() == "ORDERS" ? Qt::Checked : Qt::Unchecked);
  w->actRefresh->trigger();
  const QList<QStringList> only = rows(w);
  ASSERT_EQ(only.size(), 2);
  EXPECT_EQ(only.at(0).at(0), QStringLiteral("ORDERS"));
  EXPECT_EQ(only.at(1).at(0), QStringLiteral("ORDERS"));

  // The statement of a row to the clipboard, and the whole list without headings.
  w->lstCRUD->setCurrentItem(w->lstCRUD->topLevelItem(1));
  ASSERT_TRUE(w->actSQLCopy->isEnabled());
  w->actSQLCopy->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("DELETE FROM ORDERS WHERE ID = 3"));
  kxOption.PasteColumn = 1;
  Responder::instance().message(QStringLiteral("クリップボードに出力しました。"));
  w->actCopy->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(),
            QStringLiteral("ORDERS,,,*,,UPDATE ORDERS SET QTY = 5 WHERE CUST_ID IN (SELECT ID FROM CUSTOMERS WHERE "
                           "NAME = 'ABC')\r\nORDERS,,,,*,DELETE FROM ORDERS WHERE ID = 3\r\n"));
}

TEST_F(CrudWindow, NoTickedTableAndAnUnusablePlanTableAreWarned) {
  TfrmSQLCRUD* w = open();
  ASSERT_NE(w, nullptr);
  w->lstTable->item(0)->setCheckState(Qt::Unchecked);
  Responder::instance().message(QStringLiteral("対象テーブルを選択して下さい。"));
  const int mark = server->statements().size();
  w->actRefresh->trigger();
  EXPECT_TRUE(since(mark).filter(QStringLiteral("EXPLAIN")).isEmpty());
  w->lstTable->item(0)->setCheckState(Qt::Checked);

  // A plan table that does not exist: the DELETE fails, the warning names it.
  kxOption.PlanTable = QStringLiteral("NO_SUCH_PLAN");
  Responder::instance().message(QStringLiteral("NO_SUCH_PLANを使用できません。\r\n添付のスクリプトを実行して"));
  w->actRefresh->trigger();
  EXPECT_EQ(w->lstCRUD->topLevelItemCount(), 0);

  // A name that is no [schema.]name never reaches the server.
  kxOption.PlanTable = QStringLiteral("PLAN_TABLE WHERE 1=1 OR ID");
  Responder::instance().message(QStringLiteral("を使用できません。"));
  const int before = server->statements().size();
  w->actRefresh->trigger();
  EXPECT_TRUE(since(before).filter(QStringLiteral("PLAN_TABLE WHERE 1=1")).isEmpty()) << since(before).join('\n').toStdString();
  EXPECT_EQ(w->lstCRUD->topLevelItemCount(), 0);
}

TEST_F(CrudWindow, AnotherOwnerListsOnlyItsTables) {
  TfrmSQLCRUD* w = open();
  ASSERT_NE(w, nullptr);
  const int at = w->cmbOwner->findText(QStringLiteral("SYSTEM"));
  ASSERT_GE(at, 0);
  w->cmbOwner->setCurrentIndex(at);
  w->cmbOwnerSelect();
  EXPECT_TRUE(w->lstTable->findItems(QStringLiteral("ORDERS"), Qt::MatchExactly).isEmpty());
  w->actRefresh->trigger();
  // SCOTT's reads are not SYSTEM's; SCOTT's unqualified insert target is no
  // table of SYSTEM's either, yet it is named without an owner (no owner test).
  for (const QStringList& r : rows(w)) EXPECT_EQ(r.at(1), QStringLiteral("*")) << r.join(',').toStdString();
}

// The rows of one explain round without a window, with a server that fails
// the explain of the second statement.
TEST(CrudExplainRound, AFailedExplainAddsNothingAndTheSavepointIsAlwaysRolledBack) {
  QStringList sent;
  TCRUDServices s;
  s.exec = [&](const QString& sql) {
    sent << sql;
    if (sql.startsWith("EXPLAIN") && sql.contains("BEGIN")) throw std::runtime_error("ORA-00905");
  };
  s.plan = [](const QString&) {
    return QList<TPlanRow>{{0, "SELECT STATEMENT", "", "", ""}, {1, "TABLE ACCESS", "FULL", "SCOTT", "EMP"}};
  };
  QList<TCRUDRow> rows;
  EXPECT_EQ(ExplainStatements({"SELECT * FROM EMP", "BEGIN NULL; END;"}, "SCOTT", {}, "PLAN_TABLE", "VKX", true, s,
                              rows),
            TCRUDOutcome::done);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.at(0).R, QStringLiteral("F"));
  EXPECT_EQ(sent.count("ROLLBACK WORK TO SV1"), 2);
  EXPECT_EQ(sent.last(), QStringLiteral("ROLLBACK WORK TO SV1"));
  EXPECT_EQ(CRUDPlanSQL("PLAN_TABLE", "VKX", false),
            QStringLiteral("SELECT LEVEL - 1, OPERATION, OPTIONS, OBJECT_OWNER, OBJECT_NAME, ' ', ' ', OPTIMIZER FROM "
                           "PLAN_TABLE START WITH ID = 0 AND STATEMENT_ID = 'VKX' CONNECT BY PRIOR ID = PARENT_ID AND "
                           "STATEMENT_ID = 'VKX' ORDER BY ID, PARENT_ID, POSITION"));
  // Escape before the first statement: nothing explained.
  sent.clear();
  s.stopped = [] { return true; };
  EXPECT_EQ(ExplainStatements({"SELECT 1 FROM DUAL"}, "SCOTT", {}, "PLAN_TABLE", "VKX", true, s, rows),
            TCRUDOutcome::stopped);
  EXPECT_TRUE(sent.isEmpty());
}

}  // namespace
