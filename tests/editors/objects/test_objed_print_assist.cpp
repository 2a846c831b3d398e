// Printing the view's script, and code assist in the editors' SQL texts
// (the source page, the materialized view's query, the trigger's body) on
// "<SAMPLE>": the request reaches the owner's connection, which lists the
// candidates from its dictionary.
#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "common/kxoption.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "controls/printer.h"
#include "editor/codeassistpopup.h"
#include "editor/editor.h"
#include "editor/kxmemo.h"
#include "editors/objects/mvieweditor.h"
#include "editors/objects/objed_fixture.h"
#include "editors/objects/triggereditor.h"
#include "editors/objects/vieweditor.h"

namespace {

using kx::test::Responder;
using namespace kx;
using namespace kx::objeditors;

class ObjEdPrint : public kx::test::ObjEdFixture {
 protected:
  void SetUp() override {
    ObjEdFixture::SetUp();
    pdf = dir.filePath("out.pdf");
    QPrinter* p = TkxPrinter::Instance().Platform();
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(pdf);
    p->setPageSize(QPageSize(QPageSize::A4));
    TkxPrinter::Instance().Refresh();
  }
  static QString pdfText(const QString& file) {
    QProcess p;
    p.start("pdftotext", {"-layout", file, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
  }
  QTemporaryDir dir{QDir::tempPath() + "/kxobjprint-XXXXXX"};
  QString pdf;
};

TEST_F(ObjEdPrint, ViewScriptIsPrintedAsScriptOutputWritesIt) {
  // Script output leaves the schema out when the option says so.
  const int savedOwner = ScriptOption.Owner;
  ScriptOption.Owner = 2;
  obj->ExecuteSQL("CREATE VIEW SCOTT.PRINT_V AS SELECT DEPTNO, DNAME FROM DEPT");
  obj->ExecuteSQL("COMMENT ON TABLE SCOTT.PRINT_V IS '部門一覧'");
  auto* w = qobject_cast<TfrmView*>(obj->OpenObject(otView, "SCOTT", "PRINT_V", 0, false, 0));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->actPrint()->isEnabled());
  int shown = 0;
  Responder::instance().dialog("TfrmPrint", [&](QDialog& d) {
    ++shown;
    d.findChild<QPushButton*>("btnOk")->click();
    return d.result();
  });
  w->actPrint()->trigger();
  ScriptOption.Owner = savedOwner;
  obj->ExecuteSQL("DROP VIEW SCOTT.PRINT_V");
  EXPECT_EQ(shown, 1);
  ASSERT_TRUE(QFile::exists(pdf));
  // Text taken back out of the PDF may come as compatibility forms of the
  // ideographs: compared in their normal form.
  const QString text = pdfText(pdf).normalized(QString::NormalizationForm_KC);
  QStringList rows;
  for (const QString& l : text.split('\n'))
    if (!l.trimmed().isEmpty()) rows << l.trimmed();
  EXPECT_EQ(rows, (QStringList{"SCOTT.PRINT_V", "CREATE OR REPLACE VIEW PRINT_V", "(DEPTNO,DNAME)", "AS",
                               "SELECT DEPTNO, DNAME FROM DEPT", "/", "COMMENT ON TABLE PRINT_V IS '部門一覧'", "/", "1"}));
  // The window's own source mode is back.
  EXPECT_EQ(w->SourceMode, smShow);
}

TEST_F(ObjEdPrint, NotWhileTheViewHoldsEdits) {
  obj->ExecuteSQL("CREATE VIEW SCOTT.PRINT_V AS SELECT DEPTNO FROM DEPT");
  auto* w = qobject_cast<TfrmView*>(obj->OpenObject(otView, "SCOTT", "PRINT_V", 0, false, 0));
  ASSERT_NE(w, nullptr);
  w->txtComment()->setText("changed");
  EXPECT_FALSE(w->actPrint()->isEnabled());
  EXPECT_FALSE(w->actOutput()->isEnabled());
  w->actPrintExecute();  // nothing is shown: the strict responder would fail
  obj->ExecuteSQL("DROP VIEW SCOTT.PRINT_V");
  auto* n = qobject_cast<TfrmView*>(obj->OpenObject(otView, "SCOTT", "", 0, false, 0));
  ASSERT_NE(n, nullptr);
  EXPECT_FALSE(n->actPrint()->isEnabled());
}

class ObjEdAssist : public kx::test::ObjEdFixture {
 protected:
  void SetUp() override {
    ObjEdFixture::SetUp();
    savedAssist = kxOption.CodeAssist;
    savedDot = kx::CodeAssistCallOfDot;
    savedDelay = kx::CodeAssistDelayShow;
    kxOption.CodeAssist = true;
    kx::CodeAssistCallOfDot = true;  // a dot asks at once
    kx::CodeAssistDelayShow = false;
  }
  void TearDown() override {
    if (memo) memo->CloseCodeAssist();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    kxOption.CodeAssist = savedAssist;
    kx::CodeAssistCallOfDot = savedDot;
    kx::CodeAssistDelayShow = savedDelay;
    ObjEdFixture::TearDown();
  }
  // Types after an alias's dot and returns what the popup offers.
  QStringList offered(QWidget* window, TEditor* editor, const char* text) {
    memo = dynamic_cast<TkxMemo*>(editor);
    if (!memo) {
      ADD_FAILURE() << "not a memo";
      return {};
    }
    window->show();
    memo->setFocus();
    QTest::keyClicks(memo, text);
    TkxCodeAssist* p = memo->CodeAssistPopup();
    if (!p) return {};
    return p->CaptionList();
  }
  TkxMemo* memo = nullptr;
  bool savedAssist = true, savedDot = true, savedDelay = true;
};

TEST_F(ObjEdAssist, SourcePageListsTheColumnsOfATable) {
  auto* w = qobject_cast<TfrmView*>(obj->OpenObject(otView, "SCOTT", "EMP_DEPT_V", 1, false, 0));
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->pagObject()->currentWidget(), w->tabSource());
  w->txtSQL()->SetText("");
  const QStringList got = offered(w, w->txtSQL(), "SELECT * FROM DEPT d WHERE d.");
  for (const char* c : {"DEPTNO", "DNAME", "LOC"}) EXPECT_TRUE(got.contains(QString::fromLatin1(c))) << c;
  EXPECT_FALSE(got.contains("EMPNO"));
}

TEST_F(ObjEdAssist, MaterializedViewQueryEditor) {
  auto* w = qobject_cast<TfrmMView*>(obj->OpenObject(otMView, "SCOTT", "", 0, false, 0));
  ASSERT_NE(w, nullptr);
  const QStringList cols = offered(w, w->txtQuery(), "SELECT * FROM EMP e WHERE e.");
  for (const char* c : {"EMPNO", "ENAME", "SAL"}) EXPECT_TRUE(cols.contains(QString::fromLatin1(c))) << c;
}

TEST_F(ObjEdAssist, TriggerBodyOnTheDefinitionPage) {
  auto* w = qobject_cast<TfrmTrigger*>(obj->OpenObject(otTrigger, "SCOTT", "", 0, false, 0));
  ASSERT_NE(w, nullptr);
  w->txtBody()->SetText("");
  const QStringList got = offered(w, w->txtBody(), "BEGIN SELECT COUNT(*) INTO n FROM SALGRADE s WHERE s.");
  for (const char* c : {"GRADE", "LOSAL", "HISAL"}) EXPECT_TRUE(got.contains(QString::fromLatin1(c))) << c;
}

}  // namespace
