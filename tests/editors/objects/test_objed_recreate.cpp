// Editors that drop an object before creating it again, on "<SAMPLE>": when
// the CREATE after the DROP fails, the user reads the failure in the
// execution window, closes it, and is told the object may be gone with the
// definition it had; the window keeps the edits for another try. The
// objects are made for each test and removed afterwards (the sample is
// shared by the whole run).
#include <QListWidget>
#include <QTabWidget>

#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "editors/objects/clustereditor.h"
#include "editors/objects/mvieweditor.h"
#include "editors/objects/mvlogeditor.h"
#include "editors/objects/objed_fixture.h"
#include "editors/objects/refresheditor.h"
#include "editors/objects/seqeditor.h"
#include "platform/db/query.h"

namespace {

using kx::test::Responder;
using namespace kx;
using namespace kx::objeditors;

class ObjEdRecreate : public kx::test::ObjEdFixture {
 protected:
  void TearDown() override {
    for (const QString& sql : cleanup) {
      try {
        obj->ExecuteSQL(sql);
      } catch (const std::exception&) {
        // already gone
      }
    }
    ObjEdFixture::TearDown();
  }
  // Runs setup DDL on the sample and remembers how to undo it.
  void make(const QString& create, const QString& drop) {
    obj->ExecuteSQL(create);
    cleanup.prepend(drop);
  }
  int count(const QString& sql) {
    db::Query& q = obj->OpenSQL(sql);
    const int n = q.eof() ? -1 : q.field(0).asInteger();
    q.close();
    return n;
  }
  // The failure the user reads in the execution window before closing it.
  void expectFailureLogged(const QString& error) {
    ASSERT_EQ(execUser.logs().size(), 1);
    EXPECT_TRUE(execUser.lastLog().contains(error)) << execUser.lastLog().join("\n").toStdString();
    EXPECT_TRUE(execUser.lastLog().contains("《エラー》"));
  }
  // The message after the run: the object may be gone, and its definition.
  QString shownAfterRun() const {
    const QStringList shown = Responder::instance().shown();
    return shown.isEmpty() ? QString() : shown.last();
  }

  QStringList cleanup;
};

const QString kMayBeGone = QStringLiteral("オブジェクトは削除されたままの可能性があります。");

TEST_F(ObjEdRecreate, SequenceFromTheSourcePage) {
  make("CREATE SEQUENCE SCOTT.RC_SEQ INCREMENT BY 5 START WITH 10 MAXVALUE 500", "DROP SEQUENCE SCOTT.RC_SEQ");
  auto* w = qobject_cast<TfrmSeq*>(obj->OpenObject(otSequence, "SCOTT", "RC_SEQ", 1, false, 0));
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->pagObject()->currentWidget(), w->tabSource());
  w->txtSQL()->SetText("CREATE SEQUENCE SCOTT.RC_SEQ INCREMENT BY 5 START WITH 10 MAXVALUE 50\n/");
  server->script("^CREATE SEQUENCE SCOTT\\.RC_SEQ", db::sim::Response::error(4009, "MAXVALUE cannot be made to be less than the current value"));
  execUser.close();
  Responder::instance().message(kMayBeGone);
  w->Compile();
  expectFailureLogged("ORA-04009: MAXVALUE cannot be made to be less than the current value");
  EXPECT_TRUE(shownAfterRun().contains("削除前の定義:\n\nCREATE SEQUENCE SCOTT.RC_SEQ\nINCREMENT BY 5\nSTART WITH 10\n"
                                       "MAXVALUE 500\n"))
      << shownAfterRun().toStdString();
  EXPECT_EQ(count("SELECT COUNT(*) FROM ALL_SEQUENCES WHERE SEQUENCE_OWNER = 'SCOTT' AND SEQUENCE_NAME = 'RC_SEQ'"), 0);
  EXPECT_TRUE(w->Modified());
  EXPECT_TRUE(w->txtSQL()->Lines().join("\n").contains("MAXVALUE 50"));
}

TEST_F(ObjEdRecreate, ClusterKeyChange) {
  make("CREATE CLUSTER SCOTT.RC_CLU (DEPTNO NUMBER(2)) SIZE 1024", "DROP CLUSTER SCOTT.RC_CLU INCLUDING TABLES");
  auto* w = qobject_cast<TfrmCluster*>(obj->OpenObject(otCluster, "SCOTT", "RC_CLU", 0, false, 0));
  ASSERT_NE(w, nullptr);
  w->SetKeyRow(1, {"DNAME", "VARCHAR2", "14"});
  server->script("^CREATE CLUSTER SCOTT\\.RC_CLU", db::sim::Response::error(1031, "insufficient privileges"));
  execUser.close();
  Responder::instance().message(kMayBeGone);
  w->Compile();
  expectFailureLogged("ORA-01031: insufficient privileges");
  const QString shown = shownAfterRun();
  EXPECT_TRUE(shown.contains("削除前の定義:\n\nCREATE CLUSTER SCOTT.RC_CLU\n(\n    DEPTNO ")) << shown.toStdString();
  EXPECT_FALSE(shown.contains("DNAME")) << shown.toStdString();  // the loaded key, not the edited one
  EXPECT_EQ(count("SELECT COUNT(*) FROM ALL_CLUSTERS WHERE OWNER = 'SCOTT' AND CLUSTER_NAME = 'RC_CLU'"), 0);
  EXPECT_TRUE(w->Modified());
}

TEST_F(ObjEdRecreate, MaterializedViewQueryChange) {
  make("CREATE MATERIALIZED VIEW SCOTT.RC_MV REFRESH COMPLETE ON DEMAND AS SELECT DEPTNO, DNAME FROM DEPT",
       "DROP MATERIALIZED VIEW SCOTT.RC_MV");
  auto* w = qobject_cast<TfrmMView*>(obj->OpenObject(otMView, "SCOTT", "RC_MV", 0, false, 0));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->txtQuery()->Lines().join("\n"), "SELECT DEPTNO, DNAME FROM DEPT");
  w->txtQuery()->SetText("SELECT DEPTNO, LOC FROM DEPT");
  server->script("^CREATE MATERIALIZED VIEW SCOTT\\.RC_MV", db::sim::Response::error(942, "table or view does not exist"));
  execUser.close();
  Responder::instance().message(kMayBeGone);
  w->Compile();
  expectFailureLogged("ORA-00942: table or view does not exist");
  const QString shown = shownAfterRun();
  EXPECT_TRUE(shown.contains("削除前の定義:\n\nCREATE MATERIALIZED VIEW SCOTT.RC_MV\n")) << shown.toStdString();
  EXPECT_TRUE(shown.contains("\nREFRESH COMPLETE ON DEMAND\n")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("AS\nSELECT DEPTNO, DNAME FROM DEPT\n/")) << shown.toStdString();
  EXPECT_EQ(count("SELECT COUNT(*) FROM ALL_MVIEWS WHERE OWNER = 'SCOTT' AND MVIEW_NAME = 'RC_MV'"), 0);
  EXPECT_TRUE(w->Modified());
  EXPECT_EQ(w->txtQuery()->Lines().join("\n"), "SELECT DEPTNO, LOC FROM DEPT");
}

TEST_F(ObjEdRecreate, MaterializedViewLogChange) {
  make("CREATE MATERIALIZED VIEW LOG ON SCOTT.DEPT WITH PRIMARY KEY INCLUDING NEW VALUES",
       "DROP MATERIALIZED VIEW LOG ON SCOTT.DEPT");
  auto* w = qobject_cast<TfrmMViewlog*>(obj->OpenObject(otMViewLog, "SCOTT", "DEPT", 0, false, 0));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->chkNewValues()->isChecked());
  w->chkNewValues()->setChecked(false);
  server->script("^CREATE MATERIALIZED VIEW LOG ON SCOTT\\.DEPT", db::sim::Response::error(1031, "insufficient privileges"));
  execUser.close();
  Responder::instance().message(kMayBeGone);
  w->Compile();
  expectFailureLogged("ORA-01031: insufficient privileges");
  const QString shown = shownAfterRun();
  EXPECT_TRUE(shown.contains("削除前の定義:\n\nCREATE MATERIALIZED VIEW LOG ON SCOTT.DEPT\n")) << shown.toStdString();
  EXPECT_TRUE(shown.contains("\nINCLUDING NEW VALUES")) << shown.toStdString();
  EXPECT_EQ(count("SELECT COUNT(*) FROM ALL_MVIEW_LOGS WHERE LOG_OWNER = 'SCOTT' AND MASTER = 'DEPT'"), 0);
  EXPECT_TRUE(w->Modified());
}

TEST_F(ObjEdRecreate, RefreshGroupMadeAgainFromTheSourcePage) {
  // The stand-in has no DBMS_REFRESH: the group and its member are answered
  // by script, as Oracle would list them.
  server->script("FROM ALL_MVIEWS", db::sim::Response::rowsOf({"OWNER", "MVIEW_NAME"}, {{"SCOTT", "A_MV"}}), -1);
  server->script("FROM ALL_REFRESH WHERE", db::sim::Response::rowsOf(
      {"NEXT_DATE", "INTERVAL", "ROLLBACK_SEG", "PUSH_DEFERRED_RPC", "REFRESH_AFTER_ERRORS"},
      {{QVariant(), "SYSDATE + 1", QVariant(), "Y", "N"}}), -1);
  server->script("FROM ALL_REFRESH_CHILDREN", db::sim::Response::rowsOf({"OWNER", "NAME"}, {{"SCOTT", "A_MV"}}), -1);
  auto* w = qobject_cast<TfrmRefresh*>(obj->OpenObject(otRefreshGroup, "SCOTT", "GRP1", 1, false, 0));
  ASSERT_NE(w, nullptr);
  accept("^BEGIN SYS\\.DBMS_REFRESH\\.DESTROY");
  server->script("^BEGIN\\s+SYS\\.DBMS_REFRESH\\.MAKE", db::sim::Response::error(23403, "refresh group \"SCOTT\".\"GRP1\" already exists"));
  execUser.close();
  Responder::instance().message(kMayBeGone);
  w->Compile();
  expectFailureLogged("ORA-23403: refresh group \"SCOTT\".\"GRP1\" already exists");
  const QString shown = shownAfterRun();
  EXPECT_TRUE(shown.contains("削除前の定義:\n\nBEGIN\n  SYS.DBMS_REFRESH.MAKE(\n    'SCOTT.GRP1',\n    'SCOTT.A_MV',"))
      << shown.toStdString();
  // The COMMIT after the failed block never ran.
  EXPECT_FALSE(ddl().contains("COMMIT"));
}

}  // namespace
