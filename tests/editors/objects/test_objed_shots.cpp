// Screenshots of the sequence, view, trigger and materialized view editors for a person to look at:
// written only when KX_SCREENSHOT_DIR names a folder (run under Xvfb).
#include <QCoreApplication>
#include <QTableWidget>
#include <QTabWidget>
#include <QThread>

#include "common/objtypes.h"
#include "editors/objects/mvieweditor.h"
#include "editors/objects/objed_fixture.h"
#include "editors/objects/seqeditor.h"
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
  // Column comments for the picture, taken away again afterwards.
  const char* comments[][2] = {{"EMPNO", "社員番号"}, {"ENAME", "氏名"}, {"DNAME", "部門名"}};
  for (const auto& c : comments)
    obj->ExecuteSQL(QStringLiteral("COMMENT ON COLUMN SCOTT.EMP_DEPT_V.%1 IS '%2'").arg(QString::fromUtf8(c[0]), QString::fromUtf8(c[1])));
  struct Clear {
    TfrmObject* o;
    ~Clear() {
      for (const char* col : {"EMPNO", "ENAME", "DNAME"})
        o->ExecuteSQL(QStringLiteral("COMMENT ON COLUMN SCOTT.EMP_DEPT_V.%1 IS ''").arg(QString::fromUtf8(col)));
    }
  } clear{obj};
  auto* v = qobject_cast<TfrmView*>(obj->OpenObject(otView, "SCOTT", "EMP_DEPT_V", 0, false, 0));
  ASSERT_NE(v, nullptr);
  shoot(v, "view_define.png");
  // The comment cell being edited, with its button to the long-text dialog.
  v->grdColumn()->setCurrentCell(1, 5);
  v->grdColumn()->editItem(v->grdColumn()->item(1, 5));
  shoot(v, "view_comment_edit.png");
  v->grdColumn()->setCurrentCell(0, 0);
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


TEST_F(ObjEdShots, SequenceEditor) {
  auto* s = qobject_cast<TfrmSeq*>(obj->OpenObject(otSequence, "SCOTT", "EMP_SEQ", 0, false, 0));
  ASSERT_NE(s, nullptr);
  shoot(s, "seq_define.png");
  s->pagObject()->setCurrentWidget(s->tabSource());
  shoot(s, "seq_source.png");
  s->pagObject()->setCurrentWidget(s->tabGrant());
  shoot(s, "seq_grant.png");
  s->close();
}

}  // namespace
