// The table editor window on "<SAMPLE>", driven as a user would: load,
// pages, grid rules, tree, compile by ALTER, CREATE and re-creation.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QPushButton>
#include <QDialog>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "controls/checklistbox.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "controls/stringgrid.h"
#include "controls/treeview.h"
#include "editor/editor.h"
#include "editors/tables/table_fixture.h"
#include "editors/tables/table_print.h"
#include "controls/kxedits.h"
#include "editors/storage/storagehost.h"
#include "editors/storage/storagemodel.h"
#include "editors/tables/grantframe.h"
#include "editors/tables/tableddl.h"

namespace {

using namespace kx;
using namespace kx::tables;
using kx::test::Responder;

class TableEditor : public kx::test::TableEditorFixture {
 protected:
  static QStringList row(TfrmTable* w, int r) {
    QStringList s;
    for (int c = 0; c < tgcCount; ++c) s << w->grdColumn()->Cells(c, r);
    return s;
  }
  static QStringList children(TfrmTable* w, int root) {
    QStringList s;
    QTreeWidgetItem* it = w->lstConst()->topLevelItem(root);
    for (int i = 0; it && i < it->childCount(); ++i)
      s << it->child(i)->text(0) + "|" + it->child(i)->text(1) + "|" + it->child(i)->text(2) + "|" + it->child(i)->text(3);
    return s;
  }
  static void type(TfrmTable* w, int col, int r, const QString& text) { w->grdColumn()->StoreEditText(col, r, text); }
};

// The column grid with the mouse: focus that arrived on a check box leaves
// the other cells open to typing, and focus that arrived on an editable cell
// does not open the cells that cannot be edited (the size of a DATE column,
// the type of the empty entry row): clicks there, on the titles or below the
// rows change nothing.
TEST_F(TableEditor, ColumnGridDecidesTypingPerCellAndReadOnlyClicksChangeNothing) {
  main->resize(1200, 800);
  main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
  TfrmTable* w = open("EMP");
  ASSERT_NE(w, nullptr);
  if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->showMaximized();
  QTest::qWait(20);
  TkxStringGrid* g = w->grdColumn();
  ASSERT_TRUE(g->isVisible());
  ASSERT_EQ(g->Cells(tgcName, 5), "HIREDATE");
  auto at = [g](int c, int r) { return g->visualRect(g->model()->index(r - 1, c)).center(); };
  auto focusOn = [g](int c, int r) {
    g->SetEditorMode(false);
    g->clearFocus();
    g->SetCurrent(c, r);
    g->setFocus();
    QTest::qWait(10);
  };

  focusOn(tgcName, 3);
  ASSERT_TRUE(g->hasFocus());
  for (const QPoint p : {at(tgcSize, 5), at(tgcType, 9)}) {
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
    QTest::qWait(10);
    EXPECT_FALSE(g->EditorMode());
    QTest::keyClick(g, Qt::Key_F2);
    QTest::keyClick(g, Qt::Key_Down);
  }
  // Nor do the column titles or the blank space below the rows, with a check
  // box current.
  focusOn(tgcKey, 2);
  QHeaderView* titles = g->horizontalHeader();
  QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(titles->sectionPosition(tgcName) + 5, 5));
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(at(tgcName, 9).x(), g->viewport()->height() - 4));
  EXPECT_EQ(row(w, 2), (QStringList{"", "ENAME", "VARCHAR2", "10", "", "", "社員名"}));
  EXPECT_EQ(row(w, 5), (QStringList{"", "HIREDATE", "DATE", "", "", "", ""}));
  EXPECT_EQ(row(w, 9), QStringList(tgcCount));
  EXPECT_EQ(g->RowCount(), 10);
  EXPECT_FALSE(w->Modified());

  // The comment of ENAME takes what is typed after a click.
  focusOn(tgcNotNull, 2);
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at(tgcComment, 2));
  QTest::qWait(10);
  ASSERT_TRUE(g->EditorMode());
  ASSERT_NE(g->InplaceEditor(), nullptr);
  g->InplaceEditor()->selectAll();
  QTest::keyClicks(g->InplaceEditor(), "name");
  QTest::keyClick(g->InplaceEditor(), Qt::Key_Up);
  EXPECT_EQ(g->Cells(tgcComment, 2), "name");
  EXPECT_TRUE(w->Modified());
}

TEST_F(TableEditor, OpensEmpWithItsColumnsAndTree) {
  TfrmTable* w = open("EMP");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "TABLE - SCOTT.EMP @ " + obj->DatabaseName());
  EXPECT_EQ(w->txtComment()->text(), "社員");
  EXPECT_EQ(w->grdColumn()->RowCount(), 10);
  EXPECT_EQ(row(w, 1), (QStringList{"1", "EMPNO", "NUMBER", "4,0", "1", "", "社員番号"}));
  EXPECT_EQ(row(w, 8), (QStringList{"", "DEPTNO", "NUMBER", "2,0", "", "", ""}));
  EXPECT_EQ(row(w, 9), QStringList(tgcCount));
  EXPECT_EQ(w->Primary(), QStringList{"EMPNO"});
  ASSERT_EQ(w->lstConst()->topLevelItemCount(), 3);
  EXPECT_EQ(w->lstConst()->topLevelItem(0)->text(0), "CONSTRAINT");
  EXPECT_EQ(children(w, 0), (QStringList{"PK_EMP|PRIMARY KEY|(EMPNO)|ENABLED",
                                         "FK_DEPTNO|FOREIGN KEY|(DEPTNO) REFERENCES SCOTT.DEPT (DEPTNO)|ENABLED"}));
  EXPECT_EQ(children(w, 1), QStringList{"EMP_ENAME_IX|NONUNIQUE INDEX|ENAME|ENABLED"});
  EXPECT_EQ(children(w, 2), QStringList{"EMP_BIU|TRIGGER||ENABLED"});
  EXPECT_FALSE(w->Modified());
  EXPECT_FALSE(w->actCompile()->isEnabled());
  EXPECT_TRUE(w->actDelete()->isEnabled());
  EXPECT_FALSE(w->pnlName()->isEnabled());
  EXPECT_EQ(open("EMP"), nullptr);  // the open editor comes forward instead
}

TEST_F(TableEditor, SourcePageShowsTheCreateScript) {
  TfrmTable* w = open("DEPT");
  ASSERT_NE(w, nullptr);
  w->pagObject()->setCurrentWidget(w->tabSource());
  const QStringList s = w->txtSQL()->Lines();
  ASSERT_GE(s.size(), 8);
  EXPECT_EQ(s.mid(0, 6), (QStringList{"CREATE TABLE SCOTT.DEPT", "(", "    DEPTNO" + QString(25, ' ') + "NUMBER(2,0) NOT NULL,",
                                      "    DNAME" + QString(26, ' ') + "VARCHAR2(14),", "    LOC" + QString(28, ' ') + "VARCHAR2(13),",
                                      "    CONSTRAINT PK_DEPT PRIMARY KEY (DEPTNO) USING INDEX"}));
  EXPECT_TRUE(s.contains("COMMENT ON TABLE SCOTT.DEPT IS '部門'"));
  EXPECT_TRUE(s.contains("COMMENT ON COLUMN SCOTT.DEPT.DNAME IS '部門名'"));
  EXPECT_TRUE(w->actCompile()->isEnabled());  // the source page compiles as it stands
}

TEST_F(TableEditor, GridRulesKeyAndEntryRow) {
  TfrmTable* w = open("DEPT");
  ASSERT_NE(w, nullptr);
  type(w, tgcKey, 2, "1");
  EXPECT_EQ(w->grdColumn()->Cells(tgcNotNull, 2), "1");
  type(w, tgcNotNull, 2, "");
  EXPECT_EQ(w->grdColumn()->Cells(tgcNotNull, 2), "1");  // a key column stays mandatory
  EXPECT_TRUE(w->Modified());
  const int entry = w->grdColumn()->RowCount() - 1;
  type(w, tgcName, entry, "NOTE");
  EXPECT_EQ(w->grdColumn()->RowCount(), entry + 2);  // exactly one new entry row
  type(w, tgcType, entry, "VARCHAR2");
  type(w, tgcSize, entry, "20");
  type(w, tgcType, entry, "DATE");
  EXPECT_EQ(w->grdColumn()->Cells(tgcSize, entry), "");  // DATE has no size
  w->grdColumn()->SetCurrent(tgcName, w->grdColumn()->RowCount() - 1);
  w->btnColDeleteClick();  // the entry row cannot go
  EXPECT_EQ(w->grdColumn()->RowCount(), entry + 2);
}

TEST_F(TableEditor, AppendedColumnsAreAddedByAlter) {
  TfrmTable* w = open("DEPT");
  ASSERT_NE(w, nullptr);
  int r = w->grdColumn()->RowCount() - 1;
  type(w, tgcName, r, "NOTE");
  type(w, tgcType, r, "VARCHAR2");
  type(w, tgcSize, r, "100");
  r = w->grdColumn()->RowCount() - 1;
  type(w, tgcName, r, "Since");
  type(w, tgcType, r, "DATE");
  type(w, tgcDefault, r, "SYSDATE");
  w->txtComment()->setText("部門表");
  EXPECT_FALSE(w->IsCreate());
  accept("^ALTER TABLE");
  accept("^COMMENT ON");
  w->Compile();
  EXPECT_EQ(ddl(), (QStringList{"ALTER TABLE SCOTT.DEPT\nADD(NOTE" + QString(27, ' ') + "VARCHAR2(100))\nADD(\"Since\"" +
                                    QString(24, ' ') + "DATE DEFAULT SYSDATE)",
                                "COMMENT ON TABLE SCOTT.DEPT IS '部門表'"}));
  EXPECT_FALSE(w->Modified());
}

TEST_F(TableEditor, ColumnChecksStopTheCompile) {
  TfrmTable* w = open("DEPT");
  ASSERT_NE(w, nullptr);
  const int r = w->grdColumn()->RowCount() - 1;
  type(w, tgcName, r, "X");
  Responder::instance().message("列の型を指定して下さい。");
  w->actCompile()->trigger();
  EXPECT_EQ(w->grdColumn()->Row(), r);
  EXPECT_EQ(w->grdColumn()->Col(), int(tgcType));
  EXPECT_TRUE(ddl().isEmpty());
  EXPECT_TRUE(w->Modified());
}

TEST_F(TableEditor, NewTableShowsNoExistingPages) {
  TfrmTable* w = open("");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "TABLE - 新規");
  EXPECT_TRUE(w->pnlName()->isEnabled());
  QTabWidget* p = w->pagObject();
  EXPECT_FALSE(p->isTabVisible(p->indexOf(w->tabSource())));
  EXPECT_FALSE(p->isTabVisible(p->indexOf(w->tabGrant())));
  EXPECT_TRUE(p->isTabVisible(p->indexOf(w->tabStorage())));
  EXPECT_EQ(w->lstConst()->topLevelItemCount(), 3);
  EXPECT_EQ(w->lstConst()->topLevelItem(0)->childCount(), 0);
  EXPECT_EQ(w->grdColumn()->RowCount(), 2);
  w->txtName()->setText("T_NEW");
  type(w, tgcName, 1, "ID");
  type(w, tgcType, 1, "NUMBER");
  type(w, tgcKey, 1, "1");
  const TableModel m = w->CurrentModel();
  QStringList s;
  GetSourceCreate(m, s);
  EXPECT_EQ(s.mid(0, 4), (QStringList{"CREATE TABLE SCOTT.T_NEW", "(", "    ID" + QString(29, ' ') + "NUMBER NOT NULL,",
                                      "    CONSTRAINT PK_T_NEW PRIMARY KEY (ID) USING INDEX"}));
}

TEST_F(TableEditor, TreeMenuFollowsTheEntry) {
  TfrmTable* w = open("EMP");
  ASSERT_NE(w, nullptr);
  QTreeWidgetItem* idx = w->lstConst()->topLevelItem(1)->child(0);
  w->lstConst()->setCurrentItem(idx);
  w->popConstPopup();
  EXPECT_TRUE(w->mnuConstOpen()->isEnabled());
  // On 10.2 an index is neither made visible nor invisible.
  EXPECT_FALSE(w->mnuConstEnable()->isEnabled());
  EXPECT_FALSE(w->mnuConstDisable()->isEnabled());
  w->lstConst()->setCurrentItem(w->lstConst()->topLevelItem(0));
  w->popConstPopup();
  EXPECT_FALSE(w->mnuConstOpen()->isEnabled());
  EXPECT_TRUE(w->mnuConstNew()->isEnabled());
  // Disabling a trigger runs at once and reloads the tree.
  w->lstConst()->setCurrentItem(w->lstConst()->topLevelItem(2)->child(0));
  accept("^ALTER TRIGGER");
  Responder::instance().message("トリガーを無効にしますか？", kx::ui::IDYES);
  w->mnuConstDisableClick();
  EXPECT_EQ(ddl(), QStringList{"ALTER TRIGGER SCOTT.EMP_BIU DISABLE"});
}

// The tree's enable and disable commands on a constraint and a trigger.
TEST_F(TableEditor, TreeEnablesAndDisablesConstraintsAndTriggers) {
  TfrmTable* w = open("EMP");
  ASSERT_NE(w, nullptr);
  auto child = [w](int root, const QString& name) -> QTreeWidgetItem* {
    QTreeWidgetItem* r = w->lstConst()->topLevelItem(root);
    for (int i = 0; r && i < r->childCount(); ++i)
      if (r->child(i)->text(0) == name) return r->child(i);
    return nullptr;
  };
  accept("^ALTER (TABLE|TRIGGER)");
  struct Case {
    int root;
    const char* name;
    bool enable;
    const char* question;
    const char* statement;
  } cases[] = {
      {0, "FK_DEPTNO", false, "制約を無効にしますか？", "ALTER TABLE SCOTT.EMP DISABLE CONSTRAINT FK_DEPTNO"},
      {0, "FK_DEPTNO", true, "制約を有効にしますか？", "ALTER TABLE SCOTT.EMP ENABLE CONSTRAINT FK_DEPTNO"},
      {2, "EMP_BIU", true, "トリガーを有効にしますか？", "ALTER TRIGGER SCOTT.EMP_BIU ENABLE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    QTreeWidgetItem* it = child(c.root, c.name);
    ASSERT_NE(it, nullptr);
    w->lstConst()->setCurrentItem(it);
    server->clearLog();
    Responder::instance().message(c.question, kx::ui::IDYES);
    if (c.enable)
      w->mnuConstEnableClick();
    else
      w->mnuConstDisableClick();
    EXPECT_EQ(ddl(), QStringList{c.statement});
  }
}

TEST_F(TableEditor, DeleteAsksWithItsOptionsAndCloses) {
  TfrmTable* w = open("EMP");
  ASSERT_NE(w, nullptr);
  Responder::instance().messageWithChecks("オブジェクトを削除しますか？", {true, false}, kx::ui::IDYES);
  accept("^DROP TABLE");
  Responder::instance().message("オブジェクトが削除されました。");
  w->actDeleteExecute();
  EXPECT_EQ(ddl(), QStringList{"DROP TABLE SCOTT.EMP CASCADE CONSTRAINTS"});
}

TEST_F(TableEditor, PageChangeAsksAndNoDiscards) {
  TfrmTable* w = open("DEPT");
  ASSERT_NE(w, nullptr);
  w->txtComment()->setText("changed");
  ASSERT_TRUE(w->Modified());
  Responder::instance().message("情報が変更されています。コンパイルしますか？", kx::ui::IDCANCEL);
  w->pagObject()->setCurrentWidget(w->tabSource());
  EXPECT_EQ(w->pagObject()->currentWidget(), w->tabDefine());  // Cancel keeps the page
  Responder::instance().message("情報が変更されています。コンパイルしますか？", kx::ui::IDNO);
  w->pagObject()->setCurrentWidget(w->tabSource());
  EXPECT_EQ(w->pagObject()->currentWidget(), w->tabSource());
  EXPECT_EQ(w->txtComment()->text(), "部門");  // reloaded from the dictionary
  EXPECT_FALSE(w->Modified());
  EXPECT_TRUE(ddl().isEmpty());
}

TEST_F(TableEditor, RevertAsksOnlyWhenModified) {
  TfrmTable* w = open("DEPT");
  ASSERT_NE(w, nullptr);
  w->Reload();  // nothing to ask
  w->grdColumn()->StoreEditText(tgcComment, 1, "x");
  Responder::instance().message("全ての変更を取り消しますか？", kx::ui::IDNO);
  w->Reload();
  EXPECT_EQ(w->grdColumn()->Cells(tgcComment, 1), "x");
  Responder::instance().message("全ての変更を取り消しますか？", kx::ui::IDYES);
  w->Reload();
  EXPECT_EQ(w->grdColumn()->Cells(tgcComment, 1), "部門番号");
  EXPECT_FALSE(w->Modified());
}

TEST_F(TableEditor, ScriptOutputOfTheObjectList) {
  QBuffer buf;
  buf.open(QIODevice::WriteOnly);
  kxOption.Encoding = 2;
  const int owner = ScriptOption.Owner;
  ScriptOption.Owner = 0;  // always qualified
  obj->OutputScript(45, "SCOTT", "DEPT", buf);
  const QString text = QString::fromUtf8(buf.data());
  EXPECT_TRUE(text.startsWith("CREATE TABLE SCOTT.DEPT\r\n(\r\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("COMMENT ON TABLE SCOTT.DEPT IS '部門'\r\n/\r\n"));
  // A copy under another name keeps the key under a name of its own.
  QBuffer copy;
  copy.open(QIODevice::WriteOnly);
  obj->OutputScript(45, "SCOTT", "DEPT", copy, "SCOTT", "DEPT2");
  EXPECT_TRUE(QString::fromUtf8(copy.data()).startsWith("CREATE TABLE SCOTT.DEPT2\r\n"));
  // Rows into the same stream, then the index scripts.
  ScriptOption.Insert = true;
  ScriptOption.InsertMode = 0;
  ScriptOption.OneScript = false;
  ScriptOption.Index = true;
  QBuffer full;
  full.open(QIODevice::WriteOnly);
  obj->OutputScript(45, "SCOTT", "EMP", full);
  const QString all = QString::fromUtf8(full.data());
  const int ins = int(all.indexOf("INSERT INTO SCOTT.EMP"));
  const int idx = int(all.indexOf("CREATE INDEX SCOTT.EMP_ENAME_IX"));
  EXPECT_GT(ins, 0) << all.toStdString();
  EXPECT_GT(idx, ins) << all.toStdString();
  EXPECT_EQ(all.count("INSERT INTO SCOTT.EMP"), 14);
  ScriptOption.Insert = false;
  ScriptOption.Index = false;
  ScriptOption.Owner = owner;
}

TEST_F(TableEditor, MoveRebuildsEveryIndexOrAsks) {
  TfrmTable* w = open("EMP");
  ASSERT_NE(w, nullptr);
  w->fraStorage()->cmbTBS()->setEditText("USERS2");
  auto choose = [](int radio) {
    return [radio](QDialog& d) {
      EXPECT_FALSE(d.findChild<QCheckBox*>("chkMoveOnline")->isVisibleTo(&d));  // a heap table moves offline
      d.findChild<QRadioButton*>("CmbIndexMove" + QString::number(radio))->setChecked(true);
      return int(QDialog::Accepted);
    };
  };
  Responder::instance().dialog("frmMoveOption", choose(1));
  accept("^ALTER TABLE");
  accept("^ALTER INDEX");
  w->actMoveExecute();
  EXPECT_EQ(ddl(), (QStringList{"ALTER TABLE SCOTT.EMP MOVE\nTABLESPACE USERS2", "ALTER INDEX SCOTT.EMP_ENAME_IX REBUILD ONLINE",
                                "ALTER INDEX SCOTT.PK_EMP REBUILD ONLINE"}));
  // Not rebuilding after an offline move is a question, not a silence.
  server->clearLog();
  w->fraStorage()->cmbTBS()->setEditText("USERS2");
  Responder::instance().dialog("frmMoveOption", choose(2));
  Responder::instance().message("インデックスを再構築しますか？", kx::ui::IDNO);
  w->actMoveExecute();
  EXPECT_EQ(ddl(), QStringList{"ALTER TABLE SCOTT.EMP MOVE\nTABLESPACE USERS2"});
}

TEST_F(TableEditor, LongTextEditorWritesTheCell) {
  TfrmTable* w = open("DEPT");
  ASSERT_NE(w, nullptr);
  w->grdColumn()->SetCurrent(tgcDefault, 1);
  Responder::instance().dialog("frmMemo", [](QDialog& d) {
    // 10.2 has no identity columns: no identity button.
    EXPECT_FALSE(d.findChild<QPushButton*>("btnIdentity")->isVisibleTo(&d));
    d.findChild<TEditor*>("txtComment")->SetText("0");
    return 1;
  });
  w->grdColumn()->OnEditButtonClick(w->grdColumn());
  EXPECT_EQ(w->grdColumn()->Cells(tgcDefault, 1), "0");
  EXPECT_TRUE(w->Modified());
}

TEST_F(TableEditor, SaveWritesTheCreateScript) {
  TfrmTable* w = open("DEPT");
  ASSERT_NE(w, nullptr);
  const QString path = kx::test::tempRoot() + "/dept_script";
  Responder::instance().file(path);
  Responder::instance().message("スクリプトが出力されました。");
  w->actSaveExecute();
  QFile f(path + ".sql");  // the extension is added
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(text.startsWith("CREATE TABLE SCOTT.DEPT\r\n(\r\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("COMMENT ON COLUMN SCOTT.DEPT.LOC IS '所在地'\r\n/"));
}

TEST_F(TableEditor, FramePagesShowTheTable) {
  TfrmTable* w = open("DEPT");
  ASSERT_NE(w, nullptr);
  w->pagObject()->setCurrentWidget(w->tabData());
  bool selected = false;
  for (const QString& st : server->statements())
    selected = selected || (st.contains("FROM \"SCOTT\".\"DEPT\"") && st.contains("ROWID"));
  EXPECT_TRUE(selected) << server->statements().join("\n").toStdString();
  w->pagObject()->setCurrentWidget(w->tabGrant());
  EXPECT_EQ(w->fraGrant()->Schema(), "SCOTT");
  EXPECT_EQ(w->fraGrant()->ObjName(), "DEPT");
  // Nothing marked on the privilege page: nothing to run.
  Responder::instance().message("変更箇所が見つかりませんでした。");
  w->Compile();
  EXPECT_TRUE(ddl().isEmpty());
  w->pagObject()->setCurrentWidget(w->tabCross());
  EXPECT_EQ(w->pagObject()->currentWidget(), w->tabCross());
}

// Ticking a privilege on the privilege page makes 作成(C) available at once.
TEST_F(TableEditor, TickingAPrivilegeEnablesCompile) {
  server->insertRow("DBA_TAB_PRIVS", {{"GRANTEE", "HR"}, {"OWNER", "SCOTT"}, {"TABLE_NAME", "DEPT"},
                                      {"GRANTOR", "SCOTT"}, {"PRIVILEGE", "SELECT"}, {"GRANTABLE", "NO"}});
  TfrmTable* w = open("DEPT");
  ASSERT_NE(w, nullptr);
  w->pagObject()->setCurrentWidget(w->tabGrant());
  EXPECT_FALSE(w->actCompile()->isEnabled());
  TkxListView* l = w->fraGrant()->lstGrant();
  ASSERT_GE(l->topLevelItemCount(), 1);
  l->topLevelItem(0)->setSelected(true);
  int select = -1;
  for (int i = 0; i < w->fraGrant()->chkGrant()->count(); ++i)
    if (w->fraGrant()->chkGrant()->item(i)->text().startsWith("SELECT")) select = i;
  ASSERT_GE(select, 0);
  w->fraGrant()->chkGrant()->ToggleL(select);
  EXPECT_TRUE(w->Modified());
  EXPECT_TRUE(w->actCompile()->isEnabled());
}

}  // namespace

namespace {

// Screenshots of the editor for a person to look at; only with
// KX_SCREENSHOT_DIR set (run under Xvfb). The sample schema on an 18c
// stand-in: from 19c the storage frame reads dictionary columns the
// stand-in does not have yet.
class TableEditorShots : public kx::test::TableEditorFixture {
 protected:
  QString version() const override { return QStringLiteral("18.0.0.0.0"); }
};

TEST_F(TableEditorShots, Screenshots) {
  const QString dir = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "KX_SCREENSHOT_DIR not set";
  TfrmTable* w = open("EMP");
  ASSERT_NE(w, nullptr);
  QWidget* top = w->window();
  top->resize(1200, 760);
  top->show();
  if (w->parentWidget()) w->parentWidget()->showMaximized();
  QTest::qWait(300);
  EXPECT_TRUE(top->grab().save(dir + "/table_emp_columns.png"));
  w->pagObject()->setCurrentWidget(w->tabSource());
  QTest::qWait(300);
  EXPECT_TRUE(top->grab().save(dir + "/table_emp_ddl.png"));
  w->pagObject()->setCurrentWidget(w->tabStorage());
  QTest::qWait(300);
  EXPECT_TRUE(top->grab().save(dir + "/table_emp_storage.png"));
}

}  // namespace
