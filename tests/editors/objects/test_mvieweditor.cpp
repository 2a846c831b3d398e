// The materialized view editor on "<SAMPLE>" (the stand-in answers as
// Oracle would for a materialized view it does not have yet): a schedule
// change is one ALTER, a query change drops, creates and gives the grants
// back, a new one is created, the data page shows its rows read-only.
#include <QAction>
#include <QBuffer>
#include <QTabWidget>
#include <QToolButton>

#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "editors/objects/mvieweditor.h"
#include "editors/objects/objed_fixture.h"
#include "editors/objects/wherepanel.h"
#include "platform/db/query.h"

namespace {

using kx::test::Responder;
using namespace kx;
using namespace kx::objeditors;

class MViewEditor : public kx::test::ObjEdFixture {
 protected:
  void SetUp() override {
    ObjEdFixture::SetUp();
    QStringList cols{"REFRESH_METHOD", "REFRESH_MODE", "UPDATABLE", "RM2", "QUERY", "CLUSTER_NAME", "PCT_FREE",
                     "PCT_USED", "INI_TRANS", "MAX_TRANS", "TABLESPACE_NAME", "INITIAL_EXTENT", "NEXT_EXTENT",
                     "MIN_EXTENTS", "MAX_EXTENTS", "PCT_INCREASE", "LOGGING", "CACHE", "COMPRESSION",
                     "ON_QUERY_COMPUTATION", "REWRITE_ENABLED"};
    server->script("FROM ALL_MVIEWS A, ALL_TABLES B",
                   db::sim::Response::rowsOf(cols, {{"FAST", "DEMAND", "N", "FAST",
                                                     "SELECT DEPTNO, COUNT(*) CNT FROM EMP GROUP BY DEPTNO", QVariant(),
                                                     10, 40, 2, 255, "USERS", 65536, QVariant(), 1, 2147483645,
                                                     QVariant(), "YES", "N", "DISABLED", "N", "N"}}),
                   -1);
    server->script("FROM ALL_REFRESH_CHILDREN", db::sim::Response::rowsOf({"NEXT_DATE", "INTERVAL"},
                                                                           {{"2024/01/05", "SYSDATE + 1"}}),
                   -1);
    // The storage frame's partition read needs views the stand-in lacks:
    // a table without partitions has none.
    server->script("FROM ALL_TAB_PARTITIONS", db::sim::Response::rowsOf({"PARTITION_NAME"}, {}), -1);
    server->script("FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :TABLENAME",
                   db::sim::Response::rowsOf({"COLUMN_NAME", "DATA_TYPE"}, {{"DEPTNO", "NUMBER"}, {"CNT", "NUMBER"}}),
                   -1);
  }
  TfrmMView* open(int mode = 0) {
    return qobject_cast<TfrmMView*>(obj->OpenObject(otMView, "SCOTT", "DEPT_CNT_MV", mode, false, 0));
  }
};

TEST_F(MViewEditor, LoadsAndAltersTheSchedule) {
  TfrmMView* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->cmbType()->currentIndex(), 1);
  EXPECT_TRUE(w->rdoDemand()->isChecked());
  EXPECT_TRUE(w->txtStartDate()->isEnabled());
  EXPECT_EQ(w->txtNextDate()->text(), "SYSDATE + 1");
  EXPECT_EQ(w->txtQuery()->Lines().first(), "SELECT DEPTNO, COUNT(*) CNT FROM EMP GROUP BY DEPTNO");
  EXPECT_FALSE(w->Modified());
  EXPECT_TRUE(w->actMVRefresh()->isEnabled());
  w->txtNextDate()->setText("SYSDATE + 7");
  EXPECT_FALSE(w->actMVRefresh()->isEnabled());
  accept("^ALTER MATERIALIZED VIEW");
  w->Compile();
  const QString alter = "ALTER MATERIALIZED VIEW SCOTT.DEPT_CNT_MV\nREFRESH  ON DEMAND\n"
                        "START WITH TO_DATE('2024/01/05', '" + kxOption.DateFormat + "') NEXT SYSDATE + 7";
  EXPECT_EQ(ddl(), QStringList{alter + (obj->DBVerEx() >= 12020001 ? "\nDISABLE ON QUERY COMPUTATION" : "")});
}

TEST_F(MViewEditor, QueryChangeRecreatesWithGrants) {
  server->insertRow("DBA_TAB_PRIVS", {{"GRANTEE", "HR"}, {"OWNER", "SCOTT"}, {"TABLE_NAME", "DEPT_CNT_MV"},
                                      {"GRANTOR", "SCOTT"}, {"PRIVILEGE", "SELECT"}, {"GRANTABLE", "NO"},
                                      {"TYPE", "MATERIALIZED VIEW"}});
  TfrmMView* w = open();
  ASSERT_NE(w, nullptr);
  w->txtQuery()->SetText("SELECT DEPTNO, SUM(SAL) S FROM EMP GROUP BY DEPTNO");
  accept("^DROP MATERIALIZED VIEW SCOTT\\.DEPT_CNT_MV");
  accept("^CREATE MATERIALIZED VIEW SCOTT\\.DEPT_CNT_MV");
  accept("^GRANT SELECT ON SCOTT\\.DEPT_CNT_MV TO HR");
  w->Compile();
  const QStringList got = ddl();
  ASSERT_EQ(got.size(), 3) << got.join(" | ").toStdString();
  EXPECT_EQ(got[0], "DROP MATERIALIZED VIEW SCOTT.DEPT_CNT_MV");
  EXPECT_TRUE(got[1].startsWith("CREATE MATERIALIZED VIEW SCOTT.DEPT_CNT_MV\n")) << got[1].toStdString();
  EXPECT_TRUE(got[1].contains("\nREFRESH FAST ON DEMAND\n")) << got[1].toStdString();
  EXPECT_TRUE(got[1].endsWith("AS\nSELECT DEPTNO, SUM(SAL) S FROM EMP GROUP BY DEPTNO"));
  EXPECT_EQ(got[2], "GRANT SELECT ON SCOTT.DEPT_CNT_MV TO HR");
}

TEST_F(MViewEditor, NewNeedsAQueryAndModeRules) {
  auto* w = qobject_cast<TfrmMView*>(obj->OpenObject(otMView, "SCOTT", "", 0, false, 0));
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->pagObject()->isTabVisible(w->pagObject()->indexOf(w->tabData())));
  w->txtName()->setText("MV2");
  Responder::instance().message("問合せを入力して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
  // Leaving FAST moves ON STATEMENT back to ON COMMIT.
  w->cmbType()->setCurrentIndex(1);
  EXPECT_TRUE(w->rdoStatement()->isEnabled());
  w->rdoStatement()->setChecked(true);
  w->cmbType()->setCurrentIndex(2);
  EXPECT_TRUE(w->rdoCommit()->isChecked());
  EXPECT_FALSE(w->rdoStatement()->isEnabled());
  EXPECT_FALSE(w->txtStartDate()->isEnabled());
  w->txtQuery()->SetText("SELECT * FROM DEPT");
  accept("^CREATE MATERIALIZED VIEW SCOTT\\.MV2");
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"CREATE MATERIALIZED VIEW SCOTT.MV2\nREFRESH FORCE ON COMMIT\nAS\nSELECT * FROM DEPT"});
}

TEST_F(MViewEditor, DataPageIsReadOnly) {
  server->script("FROM \"SCOTT\".\"DEPT_CNT_MV\"", db::sim::Response::rowsOf({"DEPTNO", "CNT"}, {{10, 3}, {20, 5}}), -1);
  TfrmMView* w = open(2);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->pagObject()->currentWidget(), w->tabData());
  EXPECT_EQ(w->fraData()->SQL(), "SELECT \"DEPTNO\", \"CNT\" FROM \"SCOTT\".\"DEPT_CNT_MV\"");
  EXPECT_TRUE(w->fraData()->qryData->active());
  EXPECT_FALSE(w->fraData()->btnUpdate->isEnabled());
  EXPECT_FALSE(w->actDelete()->isEnabled());
}

TEST_F(MViewEditor, ScriptOutputWithoutAWindow) {
  QBuffer buf;
  buf.open(QIODevice::WriteOnly);
  obj->OutputScript(otMView, "SCOTT", "DEPT_CNT_MV", buf, QString(), QString());
  const QString text = QString::fromUtf8(buf.data());
  EXPECT_TRUE(text.startsWith("CREATE MATERIALIZED VIEW DEPT_CNT_MV\r\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("\r\nREFRESH FAST ON DEMAND\r\n")) << text.toStdString();
  EXPECT_TRUE(text.endsWith("AS\r\nSELECT DEPTNO, COUNT(*) CNT FROM EMP GROUP BY DEPTNO\r\n/\r\n")) << text.toStdString();
}

}  // namespace
