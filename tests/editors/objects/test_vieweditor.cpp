// The view editor on "<SAMPLE>": the sample view's columns and comment, a
// column comment changed and compiled with the view's triggers after it,
// the source page's script, a new view from its template, the data page's
// conditions and the plan page.
#include <QAction>
#include <QBuffer>
#include <QTabWidget>
#include <QTableWidget>

#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "editors/objects/objed_fixture.h"
#include "controls/checklistbox.h"
#include "controls/listview.h"
#include "editors/objects/vieweditor.h"
#include "editors/tables/crossframe.h"
#include "editors/tables/grantframe.h"
#include "platform/db/query.h"
#include "platform/xlsx/xlsxbook.h"
#include "sqlexec/explainframe.h"
#include "sqlexec/fieldlist.h"
#include "sqlexec/longtextdlg.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QPushButton>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using kx::test::Responder;
using namespace kx;
using namespace kx::objeditors;

class ViewEditor : public kx::test::ObjEdFixture {
 protected:
  void SetUp() override {
    ObjEdFixture::SetUp();
    kxOption.ShowColumnSource = true;
    kxOption.WhereAutoQuote = true;
  }
  TfrmView* open(int mode = 0) {
    return qobject_cast<TfrmView*>(obj->OpenObject(otView, "SCOTT", "EMP_DEPT_V", mode, false, 0));
  }
};

TEST_F(ViewEditor, ColumnsAndCommentsLoad) {
  TfrmView* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "VIEW - SCOTT.EMP_DEPT_V @ " + obj->DatabaseName());
  EXPECT_EQ(w->txtComment()->text(), "社員と部門");
  ASSERT_EQ(w->grdColumn()->rowCount(), 3);
  EXPECT_EQ(w->grdColumn()->item(0, 0)->text(), "EMPNO");
  EXPECT_EQ(w->grdColumn()->item(2, 0)->text(), "DNAME");
  EXPECT_FALSE(w->Modified());
  EXPECT_FALSE(w->actCompile()->isEnabled());
}

TEST_F(ViewEditor, ClearedColumnCommentRunsWithTheViewsTriggers) {
  // The view's trigger, as the dictionary lists it.
  server->script("FROM ALL_TRIGGERS WHERE TABLE_OWNER", db::sim::Response::rowsOf({"OWNER", "TRIGGER_NAME"},
                                                                                  {{"SCOTT", "EMP_DEPT_V_IO"}}));
  server->script("FROM ALL_TRIGGERS WHERE OWNER", db::sim::Response::rowsOf(
      {"OWNER", "TRIGGER_NAME", "TRIGGER_TYPE", "TRIGGERING_EVENT", "TABLE_OWNER", "TABLE_NAME", "REFERENCING_NAMES",
       "WHEN_CLAUSE", "STATUS", "DESCRIPTION", "TRIGGER_BODY", "ACTION_TYPE"},
      {{"SCOTT", "EMP_DEPT_V_IO", "INSTEAD OF", "INSERT", "SCOTT", "EMP_DEPT_V", "REFERENCING NEW AS NEW OLD AS OLD",
        QVariant(), "ENABLED", "", "BEGIN\n  NULL;\nEND;", "PL/SQL"}}));
  TfrmView* w = open();
  ASSERT_NE(w, nullptr);
  w->grdColumn()->item(1, 5)->setText("氏名");
  EXPECT_TRUE(w->Modified());
  accept("^COMMENT ON COLUMN");
  accept("^CREATE OR REPLACE TRIGGER");
  w->Compile();
  const QStringList got = ddl();
  ASSERT_EQ(got.size(), 2) << got.join(" | ").toStdString();
  EXPECT_EQ(got[0], "COMMENT ON COLUMN SCOTT.EMP_DEPT_V.ENAME IS '氏名'");
  EXPECT_TRUE(got[1].startsWith("CREATE OR REPLACE TRIGGER EMP_DEPT_V_IO\nINSTEAD OF INSERT \nON EMP_DEPT_V"))
      << got[1].toStdString();
  EXPECT_TRUE(got[1].endsWith("END;"));  // the last trigger keeps its END;
  EXPECT_FALSE(w->Modified());
}

TEST_F(ViewEditor, CommentCellButtonEditsInTheDialog) {
  // A view made by DDL: the stand-in lists its columns itself.
  server->clearScripts();
  obj->ExecuteSQL("CREATE VIEW SCOTT.CMT_V AS SELECT EMPNO, ENAME FROM EMP");
  struct Drop {
    TfrmObject* o;
    ~Drop() { o->ExecuteSQL("DROP VIEW SCOTT.CMT_V"); }
  } drop{obj};
  server->clearLog();
  auto* w = qobject_cast<TfrmView*>(obj->OpenObject(otView, "SCOTT", "CMT_V", 0, false, 0));
  ASSERT_NE(w, nullptr);
  QTableWidget* g = w->grdColumn();
  g->setCurrentCell(0, 5);
  g->editItem(g->item(0, 5));
  auto* typed = g->findChild<QLineEdit*>("txtCell");
  auto* button = g->findChild<QToolButton*>("btnEllipsis");
  ASSERT_NE(typed, nullptr);
  ASSERT_NE(button, nullptr);
  typed->setText("番号");
  QString shown;
  Responder::instance().dialog("frmMemo", [&](QDialog& d) {
    auto& m = static_cast<TfrmMemo&>(d);
    shown = m.txtComment->Lines().join("\n");
    m.txtComment->SetText("社員番号\n(4桁)");
    m.btnOk->click();
    return d.result();
  });
  button->click();
  EXPECT_EQ(shown, "番号");  // what was typed in the cell goes to the dialog
  EXPECT_EQ(g->item(0, 5)->text(), "社員番号\n(4桁)");
  EXPECT_TRUE(w->Modified());
  EXPECT_TRUE(w->actCompile()->isEnabled());
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"COMMENT ON COLUMN SCOTT.CMT_V.EMPNO IS '社員番号\n(4桁)'"});
  // Read back from the dictionary into the reloaded grid (the script's
  // lines are sent with CR LF, the literal's line break too).
  EXPECT_EQ(g->item(0, 5)->text(), "社員番号\r\n(4桁)");
  EXPECT_FALSE(w->Modified());
  // Cancelled, the dialog changes nothing.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  g->editItem(g->item(1, 5));
  Responder::instance().dialog("frmMemo", [](QDialog& d) {
    static_cast<TfrmMemo&>(d).btnCancel->click();
    return d.result();
  });
  ASSERT_NE(g->findChild<QToolButton*>("btnEllipsis"), nullptr);
  g->findChild<QToolButton*>("btnEllipsis")->click();
  EXPECT_FALSE(w->Modified());
}

TEST_F(ViewEditor, SourcePageHoldsTheWholeScript) {
  TfrmView* w = open(1);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->pagObject()->currentWidget(), w->tabSource());
  EXPECT_EQ(w->txtSQL()->Lines(),
            (QStringList{"CREATE OR REPLACE VIEW SCOTT.EMP_DEPT_V", "    (EMPNO,ENAME,DNAME)", "AS",
                         "SELECT E.EMPNO, E.ENAME, D.DNAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO", "/",
                         "COMMENT ON TABLE SCOTT.EMP_DEPT_V IS '社員と部門'", "/"}));
  accept("^CREATE OR REPLACE VIEW");
  accept("^COMMENT ON TABLE");
  w->Compile();
  EXPECT_EQ(ddl().size(), 2);
}

TEST_F(ViewEditor, NewViewStartsFromTheTemplate) {
  auto* w = qobject_cast<TfrmView*>(obj->OpenObject(otView, "SCOTT", "", 0, false, 0));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->IsNew());
  EXPECT_EQ(w->pagObject()->currentWidget(), w->tabSource());
  EXPECT_FALSE(w->pagObject()->isTabVisible(w->pagObject()->indexOf(w->tabDefine())));
  EXPECT_FALSE(w->pagObject()->isTabVisible(w->pagObject()->indexOf(w->tabData())));
  w->txtName()->setText("V1");
  w->txtNameExit(false);
  EXPECT_EQ(w->txtSQL()->Lines(), (QStringList{"CREATE VIEW SCOTT.V1 AS", "SELECT"}));
  w->cmbSchema()->setCurrentText("HR");
  w->txtNameExit(true);
  EXPECT_EQ(w->txtSQL()->Lines().first(), "CREATE VIEW HR.V1 AS");
  w->cmbSchema()->setCurrentText("SCOTT");
  w->txtNameExit(true);
  w->txtSQL()->SetText("CREATE VIEW SCOTT.V1 AS\nSELECT ENAME FROM EMP;\n");
  accept("^CREATE VIEW SCOTT\\.V1 AS\\s+SELECT ENAME FROM EMP\\s*$");
  server->script("FROM ALL_VIEWS", db::sim::Response::rowsOf({"TEXT"}, {{"SELECT ENAME FROM EMP"}}));
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"CREATE VIEW SCOTT.V1 AS\nSELECT ENAME FROM EMP"});
  EXPECT_FALSE(w->IsNew());
}

TEST_F(ViewEditor, DataPageQueriesWithConditionsAndSort) {
  TfrmView* w = open(2);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->pagObject()->currentWidget(), w->tabData());
  ASSERT_TRUE(w->fraData()->qryData);
  EXPECT_TRUE(w->fraData()->qryData->active());
  EXPECT_EQ(w->fraData()->SQL(), "SELECT \"EMPNO\", \"ENAME\", \"DNAME\" FROM \"SCOTT\".\"EMP_DEPT_V\"");
  ASSERT_EQ(w->grdWhere()->rowCount(), 3);
  w->grdWhere()->item(2, 1)->setText("SALES");   // quoted: a character column
  w->grdWhere()->item(0, 6)->setText("2");
  w->grdWhere()->item(1, 6)->setText("1 desc");
  w->txtRecord()->setText("5");
  server->clearLog();
  w->Reload();
  EXPECT_EQ(w->fraData()->SQL(), "SELECT \"EMPNO\", \"ENAME\", \"DNAME\" FROM \"SCOTT\".\"EMP_DEPT_V\" WHERE DNAME = "
                                 "'SALES'  ORDER BY ENAME DESC,EMPNO");
  EXPECT_EQ(w->grdWhere()->item(2, 1)->text(), "'SALES'");
  EXPECT_EQ(w->grdWhere()->item(1, 6)->text(), "1 DESC");
  EXPECT_TRUE(all().join("\n").contains("WHERE ROWNUM <= 5")) << all().join("\n").toStdString();
  int rows = 0;
  for (w->fraData()->qryData->first(); !w->fraData()->qryData->eof(); w->fraData()->qryData->next()) ++rows;
  EXPECT_EQ(rows, 5);
  // A zero row limit is refused.
  w->txtRecord()->setText("0");
  Responder::instance().message("表示件数には1以上の整数を入力して下さい。");
  EXPECT_THROW(w->Reload(), EAbort);
}

TEST_F(ViewEditor, ShownColumnsFromThePicker) {
  TfrmView* w = open(2);
  ASSERT_NE(w, nullptr);
  // The stand-in lists no columns of views yet.
  server->script("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER",
                 db::sim::Response::rowsOf({"COLUMN_NAME"}, {{"EMPNO"}, {"ENAME"}, {"DNAME"}}));
  Responder::instance().dialog("frmFieldList", [](QDialog& dlg) {
    auto& f = static_cast<sqlexec::TfrmFieldList&>(dlg);
    f.btnDelAllClick();
    for (const char* c : {"ENAME", "DNAME"}) {
      f.lstAll->clearSelection();
      f.lstAll->findItems(c, Qt::MatchExactly).value(0)->setSelected(true);
      f.btnInsClick();
    }
    dlg.findChild<QPushButton*>("btnSelect")->click();
    return dlg.result();
  });
  w->btnFieldClick();
  EXPECT_EQ(w->ShowFld(), (QStringList{"ENAME", "DNAME"}));
  EXPECT_EQ(w->fraData()->SQL().toStdString(), "SELECT \"ENAME\", \"DNAME\" FROM \"SCOTT\".\"EMP_DEPT_V\"");
}

TEST_F(ViewEditor, BindVariablesAskForValuesFirst) {
  TfrmView* w = open(2);
  ASSERT_NE(w, nullptr);
  w->cmbWhere()->setCurrentText("EMPNO = :A");
  EXPECT_THROW(w->Reload(), EAbort);
  EXPECT_FALSE(w->grdParam()->isHidden());
  ASSERT_EQ(w->grdParam()->rowCount(), 1);
  EXPECT_EQ(w->grdParam()->item(0, 0)->text(), "A");
  w->grdParam()->item(0, 1)->setText("7369");
  w->Reload();
  EXPECT_TRUE(w->fraData()->qryData->active());
  EXPECT_EQ(w->cmbWhere()->itemText(0), "EMPNO = :A");
}

TEST_F(ViewEditor, DefinitionDocumentFromTheWindow) {
  QDir().mkpath(ViewDocFolder());
  {
    QFile f(ViewDocFolder() + "ビュー定義.def");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<KXDOC KXDOC-VERSION=\"2\"><XLSDEF TYPE=\"VIEW\" BODYTOP=\"4\" BODYCOUNT=\"2\">"
            "<HEADER NAME=\"VIEWNAME\" ROW=\"1\" COL=\"1\"/><HEADER NAME=\"DDL\" ROW=\"2\" COL=\"1\"/>"
            "<BODY NAME=\"COLUMNNAME\" ROW=\"1\" COL=\"1\"/><BODY NAME=\"LENGTH\" ROW=\"1\" COL=\"2\"/>"
            "<BODY NAME=\"SCALE\" ROW=\"1\" COL=\"3\"/></XLSDEF></KXDOC>");
  }
  TfrmView* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ReportNames(), QStringList{"ビュー定義"});
  QTemporaryDir out;
  const QString file = out.filePath("EMP_DEPT_V.xlsx");
  Responder::instance().file(file).message("ファイルが出力されました。");
  w->ReportClick("ビュー定義");
  const auto cells = xlsx::ReadSheet(file);
  EXPECT_EQ(cells.value("A1").text, "EMP_DEPT_V");
  EXPECT_TRUE(cells.value("A2").text.startsWith("CREATE OR REPLACE VIEW ")) << cells.value("A2").text.toStdString();
  EXPECT_EQ(cells.value("A4").text, "EMPNO");
  EXPECT_EQ(cells.value("B4").text, "4");
  EXPECT_EQ(cells.value("C4").text, "0");
  EXPECT_EQ(cells.value("A6").text, "DNAME");
  EXPECT_EQ(cells.value("B6").text, "14");
  // Nothing written: no success message.
  Responder::instance().file(out.filePath("none/x.xlsx")).message("指定されたファイルの形式を認識できません。");
  w->ReportClick("missing");
  EXPECT_FALSE(QFile::exists(out.filePath("none/x.xlsx")));
}

TEST_F(ViewEditor, GrantPageRunsItsStatementsAlone) {
  server->insertRow("DBA_TAB_PRIVS", {{"GRANTEE", "HR"}, {"OWNER", "SCOTT"}, {"TABLE_NAME", "EMP_DEPT_V"},
                                      {"GRANTOR", "SCOTT"}, {"PRIVILEGE", "SELECT"}, {"GRANTABLE", "NO"},
                                      {"TYPE", "VIEW"}});
  TfrmView* w = open(4);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->pagObject()->currentWidget(), w->tabGrant());
  TkxListView* l = w->fraGrant()->lstGrant();
  ASSERT_EQ(l->topLevelItemCount(), 1);
  l->topLevelItem(0)->setSelected(true);
  int select = -1;
  for (int i = 0; i < w->fraGrant()->chkGrant()->count(); ++i)
    if (w->fraGrant()->chkGrant()->item(i)->text().startsWith("SELECT")) select = i;
  ASSERT_GE(select, 0);
  w->fraGrant()->chkGrant()->ToggleL(select);
  EXPECT_TRUE(w->Modified());
  accept("^REVOKE SELECT ON SCOTT\\.EMP_DEPT_V FROM HR");
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"REVOKE SELECT ON SCOTT.EMP_DEPT_V FROM HR"});
  // The dependency page loads too.
  auto* c = qobject_cast<TfrmView*>(obj->OpenObject(otView, "SCOTT", "EMP_DEPT_V", 3, false, 0));
  EXPECT_EQ(c, nullptr);  // the open window comes forward
  w->pagObject()->setCurrentWidget(w->tabCross());
  EXPECT_EQ(w->pagObject()->currentWidget(), w->tabCross());
}

TEST_F(ViewEditor, ScriptOutputAndCopy) {
  QBuffer buf;
  buf.open(QIODevice::WriteOnly);
  ScriptOption.ViewForce = true;
  obj->OutputScript(otView, "SCOTT", "EMP_DEPT_V", buf, "HR", "EMP_DEPT_COPY");
  ScriptOption.ViewForce = false;
  const QString text = QString::fromUtf8(buf.data());
  EXPECT_TRUE(text.startsWith("CREATE OR REPLACE FORCE VIEW EMP_DEPT_COPY\r\n    (EMPNO,ENAME,DNAME)\r\nAS\r\n"))
      << text.toStdString();
  EXPECT_TRUE(text.contains("COMMENT ON TABLE EMP_DEPT_COPY IS '社員と部門'"));
}

}  // namespace
