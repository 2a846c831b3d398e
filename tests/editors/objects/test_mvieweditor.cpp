// The materialized view editor on "<SAMPLE>" (a materialized view made for
// each test, read from the stand-in's dictionary): a schedule change is one
// ALTER, a query change drops, creates and gives the grants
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
    // Fast refresh of the aggregate reads the master's log.
    run("CREATE MATERIALIZED VIEW LOG ON SCOTT.EMP WITH ROWID, SEQUENCE (DEPTNO) INCLUDING NEW VALUES");
    run("CREATE MATERIALIZED VIEW SCOTT.DEPT_CNT_MV REFRESH FAST ON DEMAND START WITH TO_DATE('2024/01/05', "
        "'YYYY/MM/DD') NEXT SYSDATE + 1 AS SELECT DEPTNO, COUNT(*) CNT FROM EMP GROUP BY DEPTNO");
    server->clearLog();
  }
  void TearDown() override {
    for (const char* sql : {"DROP MATERIALIZED VIEW SCOTT.DEPT_CNT_MV", "DROP MATERIALIZED VIEW SCOTT.MV2",
                            "DROP MATERIALIZED VIEW LOG ON SCOTT.EMP"}) {
      try {
        obj->ExecuteSQL(sql);
      } catch (const std::exception&) {
        // not there
      }
    }
    ObjEdFixture::TearDown();
  }
  void run(const char* sql) { obj->ExecuteSQL(QString::fromUtf8(sql)); }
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
  // The stand-in does not apply ALTER MATERIALIZED VIEW: accepted as Oracle would.
  accept("^ALTER MATERIALIZED VIEW");
  w->Compile();
  const QString alter = "ALTER MATERIALIZED VIEW SCOTT.DEPT_CNT_MV\nREFRESH  ON DEMAND\n"
                        "START WITH TO_DATE('2024/01/05', '" + kxOption.DateFormat + "') NEXT SYSDATE + 7";
  EXPECT_EQ(ddl(), QStringList{alter + (obj->DBVerEx() >= 12020001 ? "\nDISABLE ON QUERY COMPUTATION" : "")});
}

TEST_F(MViewEditor, QueryChangeRecreatesWithGrants) {
  run("GRANT SELECT ON SCOTT.DEPT_CNT_MV TO HR");
  server->clearLog();
  TfrmMView* w = open();
  ASSERT_NE(w, nullptr);
  w->txtQuery()->SetText("SELECT DEPTNO, SUM(SAL) S FROM EMP GROUP BY DEPTNO");
  w->Compile();
  const QStringList got = ddl();
  ASSERT_EQ(got.size(), 3) << got.join(" | ").toStdString();
  EXPECT_EQ(got[0], "DROP MATERIALIZED VIEW SCOTT.DEPT_CNT_MV");
  EXPECT_TRUE(got[1].startsWith("CREATE MATERIALIZED VIEW SCOTT.DEPT_CNT_MV\n")) << got[1].toStdString();
  EXPECT_TRUE(got[1].contains("\nREFRESH FAST ON DEMAND\n")) << got[1].toStdString();
  EXPECT_TRUE(got[1].endsWith("AS\nSELECT DEPTNO, SUM(SAL) S FROM EMP GROUP BY DEPTNO"));
  EXPECT_EQ(got[2], "GRANT SELECT ON SCOTT.DEPT_CNT_MV TO HR");
  // Read back: the new query, the privilege given back.
  db::Query& q = obj->OpenSQL("SELECT QUERY FROM ALL_MVIEWS WHERE OWNER = 'SCOTT' AND MVIEW_NAME = 'DEPT_CNT_MV'");
  EXPECT_EQ(q.field(0).asString(), "SELECT DEPTNO, SUM(SAL) S FROM EMP GROUP BY DEPTNO");
  q.close();
  db::Query& g = obj->OpenSQL("SELECT COUNT(*) FROM ALL_TAB_PRIVS WHERE TABLE_SCHEMA = 'SCOTT' AND TABLE_NAME = "
                              "'DEPT_CNT_MV' AND GRANTEE = 'HR' AND PRIVILEGE = 'SELECT'");
  EXPECT_EQ(g.field(0).asInteger(), 1);
  g.close();
  EXPECT_EQ(w->txtQuery()->Lines().join("\n"), "SELECT DEPTNO, SUM(SAL) S FROM EMP GROUP BY DEPTNO");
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
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"CREATE MATERIALIZED VIEW SCOTT.MV2\nREFRESH FORCE ON COMMIT\nAS\nSELECT * FROM DEPT"});
}

TEST_F(MViewEditor, DataPageIsReadOnly) {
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
