// Screenshots of the view, trigger and materialized view editors for a person to look at:
// written only when KX_SCREENSHOT_DIR names a folder (run under Xvfb).
#include <QCoreApplication>
#include <QTableWidget>
#include <QTabWidget>
#include <QThread>

#include "common/objtypes.h"
#include "editors/objects/mvieweditor.h"
#include "editors/objects/objed_fixture.h"
#include "editors/objects/triggereditor.h"
#include "editors/objects/vieweditor.h"

namespace {

using namespace kx;
using namespace kx::objeditors;

class ObjEdShots : public kx::test::ObjEdFixture {
 protected:
  void SetUp() override {
    dir = qEnvironmentVariable("KX_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "KX_SCREENSHOT_DIR not set";
    ObjEdFixture::SetUp();
  }
  void shoot(QWidget* w, const QString& file) {
    w->resize(1000, 560);
    w->show();
    for (int i = 0; i < 20; ++i) {
      QCoreApplication::processEvents();
      QThread::msleep(10);
    }
    ASSERT_TRUE(w->grab().save(dir + "/" + file));
  }
  QString dir;
};

TEST_F(ObjEdShots, ViewAndTriggerEditors) {
  server->script("FROM ALL_TAB_COLS A, ALL_COL_COMMENTS B",
                 db::sim::Response::rowsOf({"COLUMN_NAME", "DATA_TYPE", "DATA_TYPE_OWNER", "DATA_LENGTH",
                                            "DATA_PRECISION", "DATA_SCALE", "REQ", "DATA_DEFAULT", "COMMENTS",
                                            "CHAR_LENGTH", "CHAR_USED", "VIRTUAL_COLUMN"},
                                           {{"EMPNO", "NUMBER", QVariant(), 22, 4, 0, "1", QVariant(), "社員番号", 0,
                                             QVariant(), "NO"},
                                            {"ENAME", "VARCHAR2", QVariant(), 10, QVariant(), QVariant(), " ",
                                             QVariant(), "氏名", 10, "B", "NO"},
                                            {"DNAME", "VARCHAR2", QVariant(), 14, QVariant(), QVariant(), " ",
                                             QVariant(), "部門名", 14, "B", "NO"}}),
                 -1);
  auto* v = qobject_cast<TfrmView*>(obj->OpenObject(otView, "SCOTT", "EMP_DEPT_V", 0, false, 0));
  ASSERT_NE(v, nullptr);
  shoot(v, "view_define.png");
  v->pagObject()->setCurrentWidget(v->tabData());
  v->grdWhere()->item(0, 6)->setText("1 desc");
  v->Reload();
  shoot(v, "view_data.png");
  v->pagObject()->setCurrentWidget(v->tabSource());
  shoot(v, "view_source.png");
  auto* t = qobject_cast<TfrmTrigger*>(obj->OpenObject(otTrigger, "SCOTT", "EMP_BIU", 0, false, 0));
  ASSERT_NE(t, nullptr);
  shoot(t, "trigger_define.png");
}

TEST_F(ObjEdShots, MaterializedViewInMemoryPage) {
  obj->ExecuteSQL("CREATE MATERIALIZED VIEW SCOTT.SHOT_MV INMEMORY MEMCOMPRESS FOR QUERY HIGH PRIORITY MEDIUM "
                  "REFRESH COMPLETE ON DEMAND AS SELECT DEPTNO, DNAME, LOC FROM DEPT");
  auto* m = qobject_cast<TfrmMView*>(obj->OpenObject(otMView, "SCOTT", "SHOT_MV", 0, false, 0));
  ASSERT_NE(m, nullptr);
  m->pagObject()->setCurrentWidget(m->tabInMemory());
  shoot(m, "mview_inmemory.png");
  m->pagObject()->setCurrentWidget(m->tabSource());
  shoot(m, "mview_source.png");
  m->close();
  obj->ExecuteSQL("DROP MATERIALIZED VIEW SCOTT.SHOT_MV");
}

}  // namespace
