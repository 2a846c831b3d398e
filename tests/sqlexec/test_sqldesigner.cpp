// The SQL window's design pane on "<SAMPLE>", driven as a user would:
// tables picked, a column dragged onto another table's column, columns
// taken into the grid, the join edited in its dialog, the statement run.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include "support/testenv.h"
#include "app/test_objlist_fixture.h"
#include "app/objectlink.h"
#include "common/kxoption.h"
#include "common/objtypes.h"
#include "controls/kxdbgrid.h"
#include "controls/kxedits.h"
#include "controls/stringgrid.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "sqlexec/resultframe.h"
#include "sqlexec/sqldesigner.h"
#include "sqlexec/sqlmemo.h"
#include "sqlexec/sqlwindow.h"
#include "sqlexec/tablelist.h"

using namespace kx;
using namespace kx::sqlexec;
using kx::test::Responder;

namespace {

class DesignPane : public kx::test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    kxOption.TempDir = temp.path() + "/temp/";
    obj = LogonAs({"SCOTT", "TIGER", "<SAMPLE>"});
    ASSERT_NE(obj, nullptr);
    w = TfrmSQL::ShowWindow(obj);
    ASSERT_NE(w, nullptr);
    main->resize(1300, 1000);
    main->show();
    w->show();
    w->resize(1000, 760);
    if (QWidget* frame = w->parentWidget()) frame->resize(1020, 800);  // the MDI frame
    w->btnShowDesign()->click();
    ASSERT_TRUE(w->pnlBuild()->isVisibleTo(w));
    d = w->SQLDesign();
  }
  // Picks the named tables of SCOTT in the table picker.
  void pickTables(const QStringList& names) {
    Responder::instance().dialog("frmTableList", [names](QDialog& dlg) {
      auto* list = dlg.findChild<QListWidget*>("lstTable");
      for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(names.contains(list->item(i)->text()));
      if (const QString shots = qEnvironmentVariable("KX_SHOTS"); !shots.isEmpty()) dlg.grab().save(shots + "/tablelist.png");
      return int(QDialog::Accepted);
    });
    w->Action("actInsTable")->trigger();
  }
  // Drops column `from` of box `a` onto column `to` of box `b`, as the mouse would.
  void dropColumn(int a, const QString& from, int b, const QString& to) {
    QListWidget* src = d->Table(a)->ItemList();
    QListWidget* dst = d->Table(b)->ItemList();
    const int fromRow = int(src->row(src->findItems(from, Qt::MatchExactly).value(0)));
    const int toRow = int(dst->row(dst->findItems(to, Qt::MatchExactly).value(0)));
    src->setCurrentRow(fromRow);
    QCoreApplication::processEvents();
    auto* mime = new QMimeData;
    mime->setData(DesignColumnMime, QStringLiteral("%1;%2;%2").arg(a).arg(fromRow).toUtf8());
    const QPoint at = dst->visualItemRect(dst->item(toRow)).center();
    // the drag manager delivers moves and drops to the widget that took the enter
    QDragEnterEvent enter(at, Qt::LinkAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dst->viewport(), &enter);
    QDragMoveEvent move(at, Qt::LinkAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dst->viewport(), &move);
    ASSERT_TRUE(move.isAccepted());
    QDropEvent drop(at, Qt::LinkAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dst->viewport(), &drop);
    delete mime;
  }
  // Double-clicks columns of a box (they go into the grid).
  void takeColumns(int box, const QStringList& columns) {
    QListWidget* l = d->Table(box)->ItemList();
    l->clearSelection();
    for (const QString& c : columns) l->findItems(c, Qt::MatchExactly).value(0)->setSelected(true);
    QList<int> rows;
    for (int i = 0; i < l->count(); ++i)
      if (l->item(i)->isSelected()) rows << i;
    d->AddColumnsToGrid(box, rows, false);
  }
  QString text() const { return w->txtSQL()->Text(); }
  // The text on one line, commas without blanks (the layout is the user's formatter setting).
  std::string squeezed() const {
    return text().simplified().replace(" ,", ",").replace(", ", ",").toUpper().toStdString();
  }

  QTemporaryDir temp;
  TfrmObject* obj = nullptr;
  TfrmSQL* w = nullptr;
  TkxSQLDesigner* d = nullptr;
};

TEST_F(DesignPane, PickedTablesJoinedAndRunInTheWindow) {
  pickTables({"EMP", "DEPT"});
  ASSERT_EQ(d->TableCount(), 2);
  // the picker's list is sorted: DEPT comes first and gets the first alias
  EXPECT_EQ(d->Model().Tables[0].TableName, "DEPT");
  EXPECT_EQ(d->Table(0)->AliasEdit()->text(), "a");
  EXPECT_EQ(d->Table(1)->AliasEdit()->text(), "b");
  EXPECT_EQ(d->Table(0)->ItemList()->item(0)->text(), "*");
  // the key column is drawn bold
  EXPECT_TRUE(d->Table(0)->ItemList()->findItems("DEPTNO", Qt::MatchExactly).value(0)->font().bold());
  EXPECT_FALSE(d->Table(1)->ItemList()->findItems("DEPTNO", Qt::MatchExactly).value(0)->font().bold());
  EXPECT_EQ(squeezed(), "SELECT FROM DEPT A,EMP B");

  dropColumn(1, "DEPTNO", 0, "DEPTNO");
  ASSERT_EQ(d->Model().Joins.size(), 1u);
  takeColumns(0, {"DNAME"});
  takeColumns(1, {"ENAME"});
  EXPECT_EQ(squeezed(), "SELECT A.DNAME,B.ENAME FROM DEPT A,EMP B WHERE B.DEPTNO = A.DEPTNO");
  // the grid keeps one empty row for new input
  TkxStringGrid* g = w->grdColumn();
  EXPECT_EQ(g->RowCount(), 4);
  EXPECT_EQ(g->Cells(0, 1), "a.DNAME");
  EXPECT_EQ(g->Cells(2, 1), "1");
  EXPECT_EQ(g->Cells(0, 3), "");

  // KX_SHOTS names a folder for a picture of the pane (looked at by hand)
  if (const QString shots = qEnvironmentVariable("KX_SHOTS"); !shots.isEmpty()) {
    d->Table(1)->move(230, 30);
    QCoreApplication::processEvents();
    w->grab().save(shots + "/designer.png");
  }
  w->actExecExecute();
  TfraData* f = w->ResultFrame(0);
  ASSERT_TRUE(f->qryData->active());
  EXPECT_EQ(f->qryData->recordCount(), 14);
}

TEST_F(DesignPane, DragOntoTheStarOrWithinOneBoxMakesNoJoin) {
  pickTables({"EMP", "DEPT"});
  QListWidget* dst = d->Table(0)->ItemList();
  auto* mime = new QMimeData;
  mime->setData(DesignColumnMime, QStringLiteral("1;0;0").toUtf8());  // EMP's "*"
  d->Table(1)->ItemList()->setCurrentRow(0);
  const QPoint at = dst->visualItemRect(dst->item(1)).center();
  QDragEnterEvent enter(at, Qt::LinkAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(dst->viewport(), &enter);
  QDragMoveEvent star(at, Qt::LinkAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(dst->viewport(), &star);
  EXPECT_FALSE(star.isAccepted());
  mime->setData(DesignColumnMime, QStringLiteral("0;1;1").toUtf8());  // from the same box
  d->Table(0)->ItemList()->setCurrentRow(1);
  QDragMoveEvent self(at, Qt::LinkAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(dst->viewport(), &self);
  EXPECT_FALSE(self.isAccepted());
  delete mime;
  EXPECT_EQ(d->DropColumnOnTable(1, 0, 0, 1), -1);
  EXPECT_TRUE(d->Model().Joins.empty());
}

TEST_F(DesignPane, JoinDialogMakesAnOuterJoinAndDeleteRemovesIt) {
  pickTables({"EMP", "DEPT"});
  dropColumn(1, "DEPTNO", 0, "DEPTNO");
  takeColumns(1, {"ENAME"});
  // a double-click on the line opens the dialog for that join
  const auto line = d->CalcLines(0);
  const QPoint mid((line[1].x() + line[2].x()) / 2, (line[1].y() + line[2].y()) / 2);
  ASSERT_TRUE(d->HitTest(0, mid));
  Responder::instance().dialog("frmSQLBldConnect", [](QDialog& dlg) {
    EXPECT_EQ(dlg.findChild<QGroupBox*>("grpTable1")->title(), " EMP の列選択 ");
    auto* cmb = dlg.findChild<TkxComboBox*>("cmbColumn1");
    EXPECT_EQ(cmb->currentText(), "DEPTNO");
    EXPECT_EQ(cmb->findText("*"), -1);
    auto* left = dlg.findChild<QCheckBox*>("chkLeftFull");
    auto* right = dlg.findChild<QCheckBox*>("chkRightFull");
    right->setChecked(true);
    left->setChecked(true);
    EXPECT_FALSE(right->isChecked());  // only one side shows every row
    dlg.findChild<QPushButton*>("btnOk")->click();
    return dlg.result();
  });
  d->SurfaceDoubleClick(mid);
  EXPECT_EQ(d->Model().Joins[0].JoinType, jtLeftOuter);
  EXPECT_NE(squeezed().find("B.DEPTNO = A.DEPTNO(+)"), std::string::npos) << squeezed();

  Responder::instance().dialog("frmSQLBldConnect", [](QDialog& dlg) {
    dlg.findChild<QPushButton*>("btnDelete")->click();
    return dlg.result();
  });
  d->SurfaceDoubleClick(mid);
  EXPECT_TRUE(d->Model().Joins.empty());
  EXPECT_EQ(squeezed().find("WHERE"), std::string::npos);
}

TEST_F(DesignPane, HandEditedTextIsTakenOverAndRemovingABoxDropsItsRows) {
  w->txtSQL()->SetText("SELECT e.ENAME, d.DNAME FROM EMP e, DEPT d WHERE e.DEPTNO = d.DEPTNO ORDER BY e.ENAME DESC");
  ASSERT_TRUE(d->SQLToDesign());
  ASSERT_EQ(d->TableCount(), 2);
  EXPECT_EQ(d->Table(0)->HeaderPanel()->text(), "SCOTT.EMP");
  ASSERT_EQ(d->Model().Joins.size(), 1u);
  EXPECT_EQ(w->grdColumn()->Cells(3, 1), QStringLiteral("降順"));
  // boxes are greyed while the text is out of step with the design
  EXPECT_TRUE(d->Table(0)->isEnabled());
  w->txtSQL()->SetText(w->txtSQL()->Text() + " ");
  EXPECT_FALSE(d->Table(0)->isEnabled());
  ASSERT_TRUE(d->SQLToDesign());
  EXPECT_TRUE(d->Table(0)->isEnabled());

  d->SetSelected(1);
  EXPECT_TRUE(w->Action("actDelTable")->isEnabled());
  w->Action("actDelTable")->trigger();
  EXPECT_EQ(d->TableCount(), 1);
  EXPECT_TRUE(d->Model().Joins.empty());
  EXPECT_EQ(squeezed(), "SELECT E.ENAME FROM EMP E ORDER BY E.ENAME DESC");
}

TEST_F(DesignPane, StatementThatCannotBeShownWarnsAndEmptiesTheDesign) {
  pickTables({"EMP"});
  w->txtSQL()->SetText("SELECT 1 FROM DUAL UNION SELECT 2 FROM DUAL");
  Responder::instance().message("この SQL は、SQLビルダ上に表示する事は出来ません。");
  EXPECT_FALSE(d->SQLToDesign());
  EXPECT_EQ(d->TableCount(), 0);
  EXPECT_EQ(w->txtSQL()->Text(), "SELECT 1 FROM DUAL UNION SELECT 2 FROM DUAL");  // the text itself is never changed
}

TEST_F(DesignPane, ChangingTheKindAsksBeforeTheTextGoes) {
  pickTables({"EMP"});
  takeColumns(0, {"ENAME"});
  const QString before = text();
  Responder::instance().message("消去されます", ui::IDNO);
  w->mnuSQLSelectClick(sqltUpdate);
  EXPECT_EQ(text(), before);
  EXPECT_EQ(d->SQLType(), sqltSelect);
  EXPECT_EQ(d->TableCount(), 1);

  // CREATE VIEW keeps the design and puts the view line first
  Responder::instance().input("ビュー名", "V_EMP");
  w->mnuSQLSelectClick(sqltCreateView);
  EXPECT_EQ(squeezed(), "CREATE VIEW V_EMP AS SELECT A.ENAME FROM EMP A");
  EXPECT_EQ(d->TableCount(), 1);

  Responder::instance().message("消去されます", ui::IDYES);
  w->mnuSQLSelectClick(sqltUpdate);
  EXPECT_EQ(d->SQLType(), sqltUpdate);
  EXPECT_EQ(d->TableCount(), 0);
  EXPECT_EQ(text(), "");
  EXPECT_EQ(w->grdColumn()->Cells(1, 0), QStringLiteral("値"));
  // INSERT and UPDATE take only the first picked table
  pickTables({"EMP", "DEPT"});
  EXPECT_EQ(d->TableCount(), 1);
  EXPECT_FALSE(w->Action("actInsTable")->isEnabled());
}

TEST_F(DesignPane, GridRowsMoveButTheEmptyLastRowStays) {
  pickTables({"EMP"});
  takeColumns(0, {"EMPNO", "ENAME", "JOB"});
  TkxStringGrid* g = w->grdColumn();
  ASSERT_EQ(g->RowCount(), 5);
  g->SetCurrent(0, 3);
  d->MoveGridRowDown();  // the row above the empty one does not move
  EXPECT_EQ(g->Cells(0, 3), "a.JOB");
  d->MoveGridRowUp();
  EXPECT_EQ(g->Cells(0, 2), "a.JOB");
  EXPECT_EQ(squeezed(), "SELECT A.EMPNO,A.JOB,A.ENAME FROM EMP A");
  g->SetCurrent(0, 4);
  d->DeleteGridRow();  // the empty last row only empties
  EXPECT_EQ(g->RowCount(), 5);
  g->SetCurrent(0, 1);
  d->DeleteGridRow();
  EXPECT_EQ(g->RowCount(), 4);
  EXPECT_EQ(squeezed(), "SELECT A.JOB,A.ENAME FROM EMP A");
}

TEST_F(DesignPane, ObjectsDroppedFromTheObjectListAddOnlyTablesAndViews) {
  QList<ObjectListItem> objects;
  objects.append({otTable, "SCOTT", "EMP"});
  objects.append({otView, "SCOTT", "EMP_VIEW"});
  objects.append({otProcedure, "SCOTT", "RAISE_SAL"});
  w->SQLDesignDragDrop(objects);
  ASSERT_EQ(d->TableCount(), 2);
  EXPECT_EQ(d->Model().Tables[1].TableName, "EMP_VIEW");
  EXPECT_EQ(d->Table(1)->AliasEdit()->text(), "b");
}

// The grid belongs to the window around the designer and may go first: the
// designer then neither touches it nor filters its viewport's last events.
TEST(SqlDesignerGrid, EitherMayBeFreedFirst) {
  {
    QWidget host;
    auto* grid = new TkxStringGrid(&host);  // made first, freed first
    auto* designer = new TkxSQLDesigner(&host);
    designer->SetGrid(grid);
    host.resize(600, 400);
    host.show();
    QApplication::processEvents();
    delete grid;
    EXPECT_EQ(designer->Grid(), nullptr);
  }
  {
    QWidget host;
    auto* designer = new TkxSQLDesigner(&host);
    auto* grid = new TkxStringGrid(&host);
    designer->SetGrid(grid);
    ASSERT_TRUE(grid->OnSelectCell);
    delete designer;
    // no handler is left that would call the freed designer
    EXPECT_FALSE(grid->OnSelectCell);
    EXPECT_FALSE(grid->OnSetEditText);
    EXPECT_FALSE(grid->OnGetPickListitems);
  }
}

TEST(TableListVersion, TextsOfAtLeastFourParts) {
  EXPECT_EQ(TableListVersion("19.3.0.0.0"), 190300);
  EXPECT_EQ(TableListVersion("9.2.0.8"), 90200);
  EXPECT_EQ(TableListVersion("19.3"), 999999);
  EXPECT_EQ(TableListVersion(""), 999999);
}

}  // namespace
