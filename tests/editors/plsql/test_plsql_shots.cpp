// Screenshots of the source editor with its error list, the sample window,
// the filtered template picker and the comment check, for a person to look
// at: written only when KX_SCREENSHOT_DIR names a folder (run under Xvfb).
#include <QCoreApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QSplitter>

#include "common/objtypes.h"
#include "editor/editor.h"
#include "editors/objects/objed_fixture.h"
#include "editors/plsql/commentwindow.h"
#include "editors/plsql/registerplsql.h"
#include "editors/plsql/samplewindow.h"
#include "editors/plsql/sourceeditor.h"
#include "editors/plsql/templatewindow.h"

namespace {

using kx::test::Responder;
using namespace kx;
using namespace kx::plsql;

// Fixture for the screenshot test; nothing is drawn or written unless KX_SCREENSHOT_DIR holds a
// folder path, and each image lands in that folder under the name passed to shoot.
class PlsqlShots : public kx::test::ObjEdFixture {
 protected:
  // The skip comes before the base SetUp, so a run without the variable does no fixture work at
  // all. The PL/SQL editors are registered after it so that OpenObject can hand back the
  // TfrmSource the test casts to.
  void SetUp() override {
    dir = qEnvironmentVariable("KX_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "KX_SCREENSHOT_DIR not set";
    ObjEdFixture::SetUp();
    plsql::RegisterEditors();
  }
  // Shows the widget at the given size, then pumps events twenty times with a 10 ms pause each
  // (about 200 ms) so layout and painting settle before grab() renders it. The assertion fails the
  // test when the PNG cannot be saved.
  void shoot(QWidget* w, const QString& file, QSize size = {1000, 620}) {
    w->resize(size);
    w->show();
    for (int i = 0; i < 20; ++i) {
      QCoreApplication::processEvents();
      QThread::msleep(10);
    }
    ASSERT_TRUE(w->grab().save(dir + "/" + file));
  }
  QString dir;
};

TEST_F(PlsqlShots, SourceEditorSampleTemplatesAndComments) {
  main->resize(1200, 800);
  main->show();
  // Opens the package body of SCOTT.EMP_PKG in source mode; qobject_cast yields nullptr if some
  // other editor type answers.
  auto* w = qobject_cast<TfrmSource*>(obj->OpenObject(otPackageBody, "SCOTT", "EMP_PKG", omSource, false, 0));
  ASSERT_NE(w, nullptr);
  w->parentWidget()->showMaximized();
  QCoreApplication::processEvents();
  // The search needs the exact indented line "    RETURN N;". Requiring an index above 0
  // guarantees there is a line before it for the second PutLine to overwrite. Dropping both
  // semicolons makes the compile fail, so the error list has entries to show.
  const int ret = int(w->txtSQL()->Lines().indexOf("    RETURN N;"));
  ASSERT_GT(ret, 0);
  w->txtSQL()->PutLine(ret, "    RETURN N");
  w->txtSQL()->PutLine(ret - 1, "    SELECT COUNT(*) INTO N FROM EMP WHERE DEPTNO = P_DEPTNO  -- 部署の人数");
  // The compile-error message is queued before the trigger so that the Responder answers the
  // dialog the compile raises.
  Responder::instance().message("コンパイルエラーが発生しました。");
  w->actCompile()->trigger();
  ASSERT_GT(w->lstError()->count(), 0);
  // Runs the double-click handler on the first error so the screenshot shows the editor after that
  // handler.
  w->lstError()->setCurrentRow(0);
  w->lstErrorDblClick();
  shoot(w->window(), "source_errors.png", {1200, 800});

  // The samples come from the repository's resources folder, next to the fixtures, and must be
  // installed before the sample action can find a file.
  TfrmSample::InstallSamples(QStringLiteral(KX_TEST_FIXTURES) + "/../../resources/sample");
  w->actSample()->trigger();
  ASSERT_NE(w->SampleWindow(), nullptr);
  shoot(w->SampleWindow(), "sample.png", {640, 480});

  // Opens the template picker already filtered by the word "loop".
  TfrmTemplate* t =
      TfrmTemplate::ShowWindow("loop", QStringLiteral(KX_TEST_FIXTURES) + "/../../resources/templates");
  ASSERT_NE(t, nullptr);
  shoot(t, "templates.png", {900, 560});
  t->close();

  // The procedure mixes a line comment, a block comment that spans two lines and ends before code
  // on the same line, a string literal holding "--", and a tab-indented trailing comment, so the
  // comment check has each case to list.
  obj->ExecuteSQL(
      "CREATE OR REPLACE PROCEDURE SCOTT.CMT_PROC IS\n"
      "  -- 担当者: 山田 (2026/12)\n"
      "  X NUMBER := 1; /* 初期値は 1\n"
      "     呼び出し側で変える */ Y VARCHAR2(10) := '--';\n"
      "BEGIN\n"
      "\tNULL; -- TODO: 後で消す\n"
      "END;");
  TfrmComment* c = TfrmComment::Open(obj, {{otProcedure, "SCOTT", "CMT_PROC"},
                                           {otPackageBody, "SCOTT", "EMP_PKG"},
                                           {otProcedure, "SCOTT", "BROKEN_PROC"}});
  ASSERT_NE(c, nullptr);
  c->parentWidget()->showMaximized();
  shoot(c->window(), "comments.png", {1200, 800});
}

}  // namespace
