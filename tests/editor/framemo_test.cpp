// The editor frame: its decisions as tables, and the frame in a window on
// "<SAMPLE>" driven as a user drives it (palette, font size, save as, the
// object tree and the reference search).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTest>
#include <QWheelEvent>

#include "app/kxforms.h"
#include "app/test_objlist_fixture.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "editor/codeassistpopup.h"
#include "editor/framemo.h"
#include "editor/framemologic.h"
#include "editor/kxmemo.h"
#include "editor/objtreelogic.h"
#include "editor/objtreepanel.h"
#include "editor/palettepanel.h"
#include "platform/db/sim/simserver.h"
#include "platform/ui/modal.h"

namespace kx {
namespace {

using test::Responder;

// --- Decisions -----------------------------------------------------------------

TEST(FramemoLogic, ProposedFileNames) {
  // Each row gives an object type code, a schema and a name, and the file name that
  // DefaultSaveFileName must propose for them. Rows with an empty name, and types 0 and 160, fall
  // back to "Script.sql". Type 68 and type 127 give only the name. Type 45 joins the schema and
  // the name with a dot, and leaves out an empty schema.
  struct Case {
    int type;
    QString schema, name, expected;
  } cases[] = {
      {45, "SCOTT", "EMP", "SCOTT.EMP.sql"}, {45, "", "EMP", "EMP.sql"}, {45, "SCOTT", "", "Script.sql"},
      {62, "SCOTT", "EMP", "SCOTT.EMP.sql"}, {68, "SCOTT", "R1", "R1.sql"},  {127, "", "PDB1", "PDB1.sql"},
      {0, "SCOTT", "EMP", "Script.sql"},     {160, "SCOTT", "JOB1", "Script.sql"},
      // A name never leads the file into another folder.
      {45, "A/B", "../X", "AB...X.sql"},
  };
  // The last row shows that separators are removed and dots are kept. "A/B" becomes "AB" and
  // "../X" becomes "..X", and the two are joined by one dot into "AB...X.sql". The type and the
  // name go into the failure message so that a failing row can be found.
  for (const Case& c : cases)
    EXPECT_EQ(framemo::DefaultSaveFileName(c.type, c.schema, c.name), c.expected) << c.type << " " << c.name.toStdString();
}

// The expected values show these rules. A name with no extension gets the extension of the chosen
// filter: filter 0 gives .sql and filter 1 gives .txt. An unknown extension such as .abc keeps its
// text and gets .sql added for filters 0 and 2. The extensions .log and .SQL stay as typed even
// when the filter differs, and the check ignores case.
TEST(FramemoLogic, ExtensionOfTheSavedName) {
  struct Case {
    QString chosen;
    int filter;
    QString expected;
  } cases[] = {{"/t/emp", 1, "/t/emp.txt"},        {"/t/emp.abc", 0, "/t/emp.abc.sql"}, {"/t/emp.abc", 2, "/t/emp.abc.sql"},
               {"/t/emp.log", 0, "/t/emp.log"},    {"/t/emp.SQL", 1, "/t/emp.SQL"},     {"/t/emp", 0, "/t/emp.sql"}};
  for (const Case& c : cases) EXPECT_EQ(framemo::SaveFileNameWithExt(c.chosen, c.filter), c.expected);
}

// The widths are counted in columns. A wide character such as the one on the next line counts as
// two.
TEST(FramemoLogic, WidthsAndDrops) {
  EXPECT_EQ(framemo::StrByteLength("AB", 4), 2);
  EXPECT_EQ(framemo::StrByteLength(QString::fromUtf16(u"表"), 4), 2);
  EXPECT_EQ(framemo::StrByteLength("A\t", 8), 9);  // a TAB counts the tab width wherever it stands
  // A width that fits the window is kept, as 250 of 800 is. Both 80 and 900 (wider than the window
  // of 800) fall back to 300.
  EXPECT_EQ(framemo::PaletteOpenWidth(250, 800), 250);
  EXPECT_EQ(framemo::PaletteOpenWidth(80, 800), 300);
  EXPECT_EQ(framemo::PaletteOpenWidth(900, 800), 300);
  // A drop past the end of a five-character line pads it with 15 spaces so that "X" lands at
  // column 20. A drop inside the line inserts at the given column, so "ABCDE" at column 2 gives
  // "ABXCDE".
  EXPECT_EQ(framemo::DropIntoLine("ABCDE", 5, 20, 5, "X"), "ABCDE" + QString(15, ' ') + "X");
  EXPECT_EQ(framemo::DropIntoLine("ABCDE", 5, 2, 2, "X"), "ABXCDE");
  // The cases show that a point counts as inside only after the start and before the end, with
  // both ends left out. For one, on row 1, column 3 is inside while columns 2 and 6 are not. For
  // many, any column of middle row 2 is inside, row 1 is inside only after column 4, and row 3
  // only before column 2.
  const framemo::TSelRange one{1, 1, 2, 6}, many{1, 3, 4, 2};
  struct Case {
    framemo::TSelRange s;
    int row, col;
    bool inside;
  } cases[] = {{one, 1, 3, true},   {one, 1, 2, false},  {one, 1, 6, false}, {one, 0, 3, false},
               {many, 1, 5, true},  {many, 1, 4, false}, {many, 2, 0, true}, {many, 3, 1, true},
               {many, 3, 2, false}, {many, 4, 0, false}};
  for (const Case& c : cases) EXPECT_EQ(framemo::DropInsideSelection(c.s, c.row, c.col), c.inside) << c.row << "," << c.col;
}

// An owner without a wildcard, such as "A_B", is compared with =. Under LIKE, the underscore would
// match any character. "%" is compared with LIKE. With 190000 and false, the query joins the table
// comments and leaves out objects in the user's recycle bin. With 90200 and true, it has neither.
// With 190000 and true, it reads DBA_RECYCLEBIN instead.
TEST(ObjTreeLogic, ObjectsQueryComparesAConcreteOwnerExactly) {
  const QString q = objtree::ObjectsQuery("A_B", "TABLE", 190000, false);
  EXPECT_TRUE(q.startsWith(" SELECT A.OBJECT_NAME FROM   ALL_OBJECTS           A INNER JOIN ALL_TAB_COMMENTS  B"));
  EXPECT_TRUE(q.contains("A.OWNER       =     :OWNER")) << q.toStdString();
  EXPECT_TRUE(q.contains("A.OBJECT_TYPE =     :TYPENAME"));
  EXPECT_TRUE(q.contains("NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN)"));
  const QString any = objtree::ObjectsQuery("%", "VIEW", 90200, true);
  EXPECT_TRUE(any.contains("A.OWNER       LIKE  :OWNER"));
  EXPECT_FALSE(any.contains("RECYCLEBIN"));
  EXPECT_FALSE(any.contains("ALL_TAB_COMMENTS"));
  EXPECT_TRUE(objtree::ObjectsQuery("X", "VIEW", 190000, true).contains("DBA_RECYCLEBIN"));
  // The column query reads ALL_TAB_COLUMNS for 90200. For 110000 it switches to ALL_TAB_COLS and
  // filters out hidden columns.
  EXPECT_TRUE(objtree::ColumnsQuery(90200).contains(" ALL_TAB_COLUMNS A"));
  EXPECT_FALSE(objtree::ColumnsQuery(90200).contains("HIDDEN_COLUMN"));
  EXPECT_TRUE(objtree::ColumnsQuery(110000).contains(" ALL_TAB_COLS A") &&
              objtree::ColumnsQuery(110000).contains("HIDDEN_COLUMN = 'NO'"));
}

// With the flag on, the login user moves to the front even when it is given in lower case. The
// other schemas keep their order. With the flag off, the list comes back unchanged.
TEST(ObjTreeLogic, SchemaOrder) {
  EXPECT_EQ(objtree::OrderSchemas({"ADAMS", "PUBLIC", "SCOTT", "SYS"}, "scott", true),
            QStringList({"SCOTT", "ADAMS", "PUBLIC", "SYS"}));
  EXPECT_EQ(objtree::OrderSchemas({"ADAMS", "SCOTT"}, "SCOTT", false), QStringList({"ADAMS", "SCOTT"}));
}

// kxOption is global, so the case of names is set here and not taken from whatever an earlier test
// left. All the texts expected below are in upper case.
TEST(ObjTreeLogic, InsertTextOfASelection) {
  using N = objtree::TNodeSelInfo;
  kxOption.UseLowerName = false;
  // Two tables of another user.
  EXPECT_EQ(objtree::NodeSelText({N{"EMP", "SCOTT", 45, 3, 0, 0, true}, N{"DEPT", "SCOTT", 45, 3, 1, 0, true}}),
            "SCOTT.EMP, SCOTT.DEPT");
  // The login user's node and two of its tables.
  EXPECT_EQ(objtree::NodeSelText({N{"EMP", "", 45, 3, 2, 0, true}, N{"ME", "", 3, 1, 0, 0, true},
                                  N{"DEPT", "", 45, 3, 1, 0, true}}),
            "ME.DEPT, ME.EMP");
  // A table and two of its columns.
  EXPECT_EQ(objtree::NodeSelText({N{"EMP", "", 45, 3, 0, 0, true}, N{"EMPNO", "", 138, 4, 0, 0, true},
                                  N{"ENAME", "", 138, 4, 1, 0, true}}),
            "EMP EMPNO, ENAME");
  // A node in a collapsed branch is left out.
  EXPECT_EQ(objtree::NodeSelText({N{"EMP", "", 45, 3, 0, 0, true}, N{"EMPNO", "", 138, 4, 0, 0, false}}), "EMP");
  // A mixed-case name is quoted.
  EXPECT_EQ(objtree::NodeSelText({N{"Emp", "", 45, 3, 0, 0, true}}), "\"Emp\"");
}

// One bind is made per schema, so a count of 2 gives :S0 and :S1. The search text is bound as a
// pattern and is not written into the SQL.
TEST(ObjTreeLogic, ReferenceSearchBindsNamesAndText) {
  const QString q = objtree::RefSearchQuery(2, 190000);
  EXPECT_TRUE(q.contains("a.owner IN (:S0,:S1)"));
  EXPECT_TRUE(q.contains("UPPER(a.name) LIKE :PATTERN"));
  EXPECT_TRUE(q.contains("a.referenced_owner = b.owner"));
  EXPECT_TRUE(q.contains("mv.owner = col.owner AND mv.mview_name = col.table_name"));
  EXPECT_TRUE(q.contains(" ALL_TAB_COLS COL"));
  EXPECT_TRUE(objtree::RefSearchQuery(1, 100200).contains(" ALL_TAB_COLUMNS COL"));
  // The pattern is put in upper case and wrapped in % on both sides. The quote and the underscore
  // pass through unchanged, because the pattern is bound.
  EXPECT_EQ(objtree::RefSearchPattern("e'm_"), "%E'M_%");
  // An owner that equals the login user is dropped. Other owners are put in front with a dot, and
  // a link is added after @.
  EXPECT_EQ(objtree::RefSelText({{"EMP", "SCOTT", ""}, {"DEPT", "HR", ""}, {"T", "HR", "LINK1"}}, "SCOTT"),
            "EMP HR.DEPT HR.T@LINK1");
}

// --- The frame in a window --------------------------------------------------------

class FrameHost : public TkxForm {
 public:
  // A bare form whose only content is the frame. InitForm runs after the frame is in the layout.
  // The code assist test below expects the creation of the window to have reached the frame's
  // editor.
  explicit FrameHost(QObject* owner) : TkxForm(owner) {
    frame = new TfraMemo(this);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(frame);
    InitForm();
  }
  TfraMemo* frame = nullptr;
};

// Each test gets a simulated sample database registered under kDb, a logon as SCOTT, and a shown
// 1000x700 host whose frame is kept in f.
class Framemo : public test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    server = db::sim::makeSampleServer();
    // the tests create views in SCOTT's schema, as a DBA lets a developer
    server->grantSystemPrivilege(QStringLiteral("SCOTT"), QStringLiteral("CREATE VIEW"));
    db::sim::Server::registerDatabase(kDb, server);
    obj = LogonAs({"SCOTT", "TIGER", kDb});
    ASSERT_NE(obj, nullptr);
    host = std::make_unique<FrameHost>(obj);
    host->resize(1000, 700);
    host->show();
    f = host->frame;
  }
  // The host was made on obj, so it is destroyed first. The base fixture then tears down, and the
  // database name is unregistered last.
  void TearDown() override {
    host.reset();
    ObjListFixture::TearDown();
    db::sim::Server::unregisterDatabase(kDb);
  }
  // The name the simulated server is registered under, and the database part of every logon in
  // these tests.
  const QString kDb = QStringLiteral("EDFRAME_FRAME");
  std::shared_ptr<db::sim::Server> server;
  // Returns the first child whose first column equals text. A null node or no match gives nullptr,
  // so a nested call returns nullptr instead of dereferencing.
  QTreeWidgetItem* child(QTreeWidgetItem* n, const QString& text) {
    for (int i = 0; n && i < n->childCount(); ++i)
      if (n->child(i)->text(0) == text) return n->child(i);
    return nullptr;
  }
  TfrmObject* obj = nullptr;
  std::unique_ptr<FrameHost> host;
  TfraMemo* f = nullptr;
};

// ShowToolPalette is a global option. It is set before ShowData because ShowData opens the palette
// from it.
TEST_F(Framemo, ShowDataOpensTheLoginUsersTree) {
  ShowToolPalette = true;
  f->ShowData();
  EXPECT_EQ(f->OwnerForm(), obj);
  EXPECT_TRUE(f->PaletteOpen());
  EXPECT_EQ(f->PaletteWidth(), 300);  // set to 320, then opened at the default width
  EXPECT_FALSE(f->cpnlObjTree->Collapsed());
  EXPECT_TRUE(f->cpnlRefSearch->Collapsed());
  EXPECT_TRUE(f->cpnlConvert->Collapsed());
  QTreeWidget* t = f->fraObjTree->trvObject;
  ASSERT_EQ(t->topLevelItemCount(), 1);
  QTreeWidgetItem* db = t->topLevelItem(0);
  EXPECT_EQ(db->text(0), obj->DatabaseName());
  ASSERT_EQ(db->childCount(), 1);
  QTreeWidgetItem* scott = db->child(0);
  EXPECT_EQ(scott->text(0), "SCOTT");
  EXPECT_EQ(TfraObjTree::Kind(scott), 3);
  EXPECT_TRUE(scott->isExpanded());
  ASSERT_EQ(scott->childCount(), 6);
  QStringList folders;
  for (int i = 0; i < 6; ++i) {
    folders << scott->child(i)->text(0);
    // Each folder starts with one "dummy" child, so it can be expanded before its objects have
    // been read.
    EXPECT_EQ(scott->child(i)->childCount(), 1);
    EXPECT_EQ(scott->child(i)->child(0)->text(0), "dummy");
  }
  EXPECT_EQ(folders, QStringList({"TABLE", "VIEW", "MATERIALIZED VIEW", "SYNONYM", "PROCEDURE", "FUNCTION"}));

  // Tables and then the columns of EMP are read when opened.
  QTreeWidgetItem* tables = scott->child(0);
  // Expanding the folder is what reads the tables. Expanding EMP then reads its columns.
  tables->setExpanded(true);
  QTreeWidgetItem* emp = child(tables, "EMP");
  ASSERT_NE(emp, nullptr);
  EXPECT_NE(child(tables, "DEPT"), nullptr);
  emp->setExpanded(true);
  ASSERT_NE(child(emp, "EMPNO"), nullptr);
  EXPECT_EQ(TfraObjTree::Kind(child(emp, "EMPNO")), 138);

  // The palette closes and opens again with its width.
  f->SetPaletteWidth(250);
  f->btnToolPaletteClose->click();
  EXPECT_FALSE(f->PaletteOpen());
  EXPECT_EQ(f->pnlPaletteOpen->width() > 0 || f->pnlPaletteOpen->maximumWidth() == 26, true);
  f->actShowPaletteExecute();
  EXPECT_EQ(f->PaletteWidth(), 250);
  // A second ShowData takes the palette from the option again.
  ShowToolPalette = false;
  f->cpnlConvert->Expand();
  EXPECT_TRUE(f->cpnlObjTree->Collapsed());
  f->ShowData();
  EXPECT_FALSE(f->PaletteOpen());
  EXPECT_FALSE(f->cpnlObjTree->Collapsed());
  EXPECT_TRUE(f->cpnlConvert->Collapsed());
  ShowToolPalette = true;
}

// The caret sits at column 7, between the two spaces of "SELECT  FROM". The inserted "EMP EMPNO,
// ENAME" is 16 characters long, so the caret ends at 23.
TEST_F(Framemo, InsertsSelectedNodesAtTheCaret) {
  f->ShowData();
  QTreeWidgetItem* scott = f->fraObjTree->trvObject->topLevelItem(0)->child(0);
  QTreeWidgetItem* tables = scott->child(0);
  tables->setExpanded(true);
  QTreeWidgetItem* emp = child(tables, "EMP");
  ASSERT_NE(emp, nullptr);
  emp->setExpanded(true);
  f->fraObjTree->trvObject->clearSelection();
  emp->setSelected(true);
  child(emp, "EMPNO")->setSelected(true);
  child(emp, "ENAME")->setSelected(true);
  f->txtSQL()->SetText("SELECT  FROM");
  f->txtSQL()->SetRowCol(0, 7);
  f->fraObjTree->actInsertNodeText->trigger();
  EXPECT_EQ(f->txtSQL()->Text(), "SELECT EMP EMPNO, ENAME FROM");
  EXPECT_EQ(f->txtSQL()->Col(), 7 + 16);
}

TEST_F(Framemo, FontSizeFollowsCtrlWheelWithinItsRange) {
  f->ShowData();
  f->spnFontSize->setValue(12);
  EXPECT_EQ(f->txtSQL()->font().pointSize(), 12);
  // Sends a Ctrl+wheel to the frame. By Qt's convention a delta of 120 is one notch up and -120 is
  // one notch down.
  auto wheel = [this](int dy) {
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::ControlModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(f, &e);
  };
  wheel(120);
  EXPECT_EQ(f->spnFontSize->value(), 13);
  // 50 is the top of the range, so a further notch up leaves it there. 6 is the bottom, and the
  // editor font follows the spin box at both ends.
  f->spnFontSize->setValue(50);
  wheel(120);
  EXPECT_EQ(f->spnFontSize->value(), 50);
  f->spnFontSize->setValue(6);
  wheel(-120);
  EXPECT_EQ(f->spnFontSize->value(), 6);
  EXPECT_EQ(f->txtSQL()->font().pointSize(), 6);
}

TEST_F(Framemo, SaveAsAsksAboutTheFileItWrites) {
  f->ShowData();
  // Save as is disabled while the editor is empty and enabled once it has text.
  EXPECT_FALSE(f->actSaveNewFile->isEnabled());
  f->txtSQL()->SetText("SELECT 1 FROM DUAL");
  EXPECT_TRUE(f->actSaveNewFile->isEnabled());
  f->txtSQL()->SetModified(true);
  QTemporaryDir dir;
  const QString existing = dir.filePath("emp.sql");
  {
    QFile x(existing);
    ASSERT_TRUE(x.open(QIODevice::WriteOnly));
    x.write("keep");
  }
  QString proposed;
  // "emp" with the SQL filter becomes emp.sql, which exists: the question
  // names it, No keeps it and the dialog comes again; the text filter then
  // writes emp.txt.
  Responder::instance()
      .any(ui::ModalRequest::Kind::FileDialog, "",
           [&](ui::ModalRequest& r) {
             proposed = r.value;
             // The dialog returns "emp" without an extension, and the frame asks about the
             // existing file itself after adding the extension. So the dialog must not confirm an
             // overwrite on its own.
             EXPECT_FALSE(r.confirmOverwrite);
             r.value = dir.filePath("emp");
             r.itemIndex = 0;
             return int(ui::IDOK);
           })
      .message("emp.sql は既に存在します。", ui::IDNO)
      .any(ui::ModalRequest::Kind::FileDialog, "",
           [&](ui::ModalRequest& r) {
             r.value = dir.filePath("emp");
             r.itemIndex = 1;
             return int(ui::IDOK);
           })
      .message("ファイルに出力しました。");
  f->actSaveNewFile->trigger();
  // The host has no object name here, so the default "Script.sql" is offered.
  EXPECT_EQ(proposed, "Script.sql");
  EXPECT_EQ(test::readFile(existing), QByteArray("keep"));
  EXPECT_EQ(test::readFile(dir.filePath("emp.txt")), QByteArray("SELECT 1 FROM DUAL"));
  // The existing file keeps its content. The saved text goes to emp.txt, and saving clears the
  // modified flag.
  EXPECT_FALSE(f->txtSQL()->Modified());
}

// DefaultFileName takes the host's object type and the children named cmbSchema and txtName.
// Switching to type 68 drops the schema, as in the table above.
TEST_F(Framemo, SaveAsProposesTheHostsObjectName) {
  host->SetObjType(45);
  auto* schema = new QComboBox(host.get());
  schema->setObjectName("cmbSchema");
  schema->addItem("SCOTT");
  auto* name = new QLineEdit(host.get());
  name->setObjectName("txtName");
  name->setText("EMP");
  EXPECT_EQ(f->DefaultFileName(), "SCOTT.EMP.sql");
  host->SetObjType(68);
  name->setText("R1");
  EXPECT_EQ(f->DefaultFileName(), "R1.sql");
}

// Each result row holds the object in column 0 and the matching column in column 1. Inserting a
// column row gives only its table. The owner is the login user, so it has no prefix.
TEST_F(Framemo, ReferenceSearchFindsColumnsAndInsertsTheirTables) {
  f->ShowData();
  TfraRefSearch* r = f->fraRefSearch;
  r->txtListSearch->setText("empno");
  r->btnListSearch->click();
  QTreeWidgetItem* hit = nullptr;
  for (int i = 0; i < r->lstObject->topLevelItemCount(); ++i) {
    QTreeWidgetItem* it = r->lstObject->topLevelItem(i);
    if (it->text(0) == "EMP" && it->text(1) == "EMPNO") hit = it;
  }
  ASSERT_NE(hit, nullptr);
  hit->setSelected(true);
  EXPECT_EQ(r->SelectionText(), "EMP");
  f->txtSQL()->SetText("");
  r->actInsertListText->trigger();
  EXPECT_EQ(f->txtSQL()->Text(), "EMP");
}

TEST_F(Framemo, DropsFillTheLinesUpToTheDropPoint) {
  f->ShowData();
  TkxMemo* m = f->txtSQL();
  m->SetText("ABCDE");
  // Maps a row and a column to a pixel one past the top-left corner of that character cell.
  auto at = [m](int row, int col) {
    return QPoint(m->LeftMargin() + col * m->ColWidth() + 1, m->TopMargin() + row * m->RowHeight() + 1);
  };
  // Five characters plus 15 spaces put X at column 20, and the caret ends after it, at 21.
  f->DropText("X", at(0, 20));
  EXPECT_EQ(m->Lines().value(0), "ABCDE" + QString(15, ' ') + "X");
  EXPECT_EQ(m->Col(), 21);
  m->SetText("A");
  // A drop below the last line adds empty lines up to row 3.
  f->DropText("EMP", at(3, 0));
  EXPECT_EQ(m->Lines().mid(0, 4), QStringList({"A", "", "", "EMP"}));
  // Inside the selection the text replaces it.
  m->SetText("SELECT ABC FROM T");
  // Selecting from index 7 with length 3 covers "ABC". Column 8 lies inside it, so the dropped
  // text replaces the selection instead of being inserted.
  m->SetSelIndex(0, 7);
  m->TEditor::SetSelLength(3);
  f->DropText("EMP", at(0, 8));
  EXPECT_EQ(m->Text(), "SELECT EMP FROM T");
}

TEST_F(Framemo, CodeAssistThroughTheHostsConnection) {
  f->ShowData();
  TkxMemo* m = f->txtSQL();
  // The popup opens on the dot and without a delay, so it exists as soon as keyClicks returns.
  m->CodeAssistCallOfDot = true;
  m->CodeAssistDelayShow = false;
  m->setFocus();
  QTest::keyClicks(m, "select * from EMP e where e.");
  TkxCodeAssist* p = m->CodeAssistPopup();
  ASSERT_NE(p, nullptr);
  // The alias e resolves to EMP through the host's connection, so EMP's columns appear and DEPT's
  // DNAME does not.
  EXPECT_TRUE(p->CaptionList().contains("EMPNO"));
  EXPECT_FALSE(p->CaptionList().contains("DNAME"));
  m->CloseCodeAssist();
}

TEST_F(Framemo, TheOpenPanelFillsThePalette) {
  f->ShowData();
  // Events are processed so the layout has set the panel heights before they are read.
  QApplication::processEvents();
  const int group = f->cpnlObjTree->parentWidget()->height();
  // The open panel takes the group's height minus the two collapsed headers and 8 pixels. A
  // collapsed panel keeps only its header.
  EXPECT_EQ(f->cpnlObjTree->height(), group - 2 * TkxCategoryPanel::kHeaderHeight - 8);
  EXPECT_EQ(f->cpnlRefSearch->height(), TkxCategoryPanel::kHeaderHeight);
  // Opening the reference search collapses the object tree and takes over its height, so one panel
  // is open at a time.
  f->cpnlRefSearch->Header()->click();
  QApplication::processEvents();
  EXPECT_TRUE(f->cpnlObjTree->Collapsed());
  EXPECT_EQ(f->cpnlRefSearch->height(), group - 2 * TkxCategoryPanel::kHeaderHeight - 8);
}

TEST_F(Framemo, ScopeOfTheTree) {
  f->ShowData();
  QTreeWidget* t = f->fraObjTree->trvObject;
  auto schemas = [t] {
    QStringList l;
    QTreeWidgetItem* db = t->topLevelItem(0);
    for (int i = 0; db && i < db->childCount(); ++i) l << db->child(i)->text(0);
    return l;
  };
  // All users with the login user first, PUBLIC last.
  kxOption.UserFirst = true;
  // The tests emit activated themselves, because setCurrentIndex alone does not emit it.
  f->fraObjTree->cmbTree->setCurrentIndex(0);
  emit f->fraObjTree->cmbTree->activated(0);
  QStringList all = schemas();
  ASSERT_GE(all.size(), 3);
  EXPECT_EQ(all.first(), "SCOTT");
  EXPECT_EQ(all.last(), "PUBLIC");
  // The users between SCOTT and PUBLIC must already be in sorted order.
  QStringList middle = all.mid(1, all.size() - 2);
  QStringList sorted = middle;
  sorted.sort();
  EXPECT_EQ(middle, sorted);
  EXPECT_EQ(f->SchemaDisp(), 0);
  kxOption.UserFirst = false;
  {
    TkxRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software\\Quellmark\\KXO21\\EDITOR", true));
    EXPECT_EQ(r.GetInteger("SchemaDisp", -1), 0);
  }
  // Cancelling the user choice leaves the tree and the scope as they were.
  Responder::instance().dialog("frmProject", [](QDialog&) { return int(QDialog::Rejected); });
  f->fraObjTree->cmbTree->setCurrentIndex(2);
  emit f->fraObjTree->cmbTree->activated(2);
  EXPECT_EQ(f->fraObjTree->cmbTree->currentIndex(), 0);
  EXPECT_EQ(schemas(), all);
  // Choosing users shows them.
  Responder::instance().dialog("frmProject", [](QDialog& d) {
    auto* l = d.findChild<QListWidget*>("chkUserList");
    for (int i = 0; i < l->count(); ++i)
      if (l->item(i)->text() == "SCOTT" || l->item(i)->text() == "PUBLIC") l->item(i)->setCheckState(Qt::Checked);
    d.findChild<QPushButton*>("btnOk")->click();
    return d.result();
  });
  f->fraObjTree->cmbTree->setCurrentIndex(2);
  emit f->fraObjTree->cmbTree->activated(2);
  EXPECT_EQ(schemas(), QStringList({"PUBLIC", "SCOTT"}));
  // Users picked in the dialog are listed in sorted order, and their nodes have kind 2. The login
  // user's node in the first test had kind 3.
  EXPECT_EQ(TfraObjTree::Kind(t->topLevelItem(0)->child(0)), 2);
  EXPECT_EQ(f->SchemaDisp(), 2);
  // The next ShowData opens with the stored scope.
  f->ShowData();
  EXPECT_EQ(f->fraObjTree->cmbTree->currentIndex(), 2);
  EXPECT_EQ(schemas(), QStringList({"PUBLIC", "SCOTT"}));
}

TEST_F(Framemo, TreeKeysAndCommands) {
  f->ShowData();
  TfraObjTree* o = f->fraObjTree;
  QTreeWidgetItem* scott = o->trvObject->topLevelItem(0)->child(0);
  QTreeWidgetItem* tables = scott->child(0);
  tables->setExpanded(true);
  QTreeWidgetItem* dept = child(tables, "DEPT");
  ASSERT_NE(dept, nullptr);
  o->trvObject->clearSelection();
  o->trvObject->setCurrentItem(dept);
  // UpdateActions sets the enabled actions from the current item. For a table node, selecting all
  // columns and opening the definition are on, and collapsing everything is off.
  o->UpdateActions();
  EXPECT_TRUE(o->actTreeSelectAllCol->isEnabled());
  EXPECT_TRUE(o->actOpenDefineForTree->isEnabled());
  EXPECT_FALSE(o->actTreeCollapseAllNode->isEnabled());
  // Enter inserts the selection; an Enter that went down elsewhere does not.
  f->txtSQL()->SetText("");
  o->trvObject->setFocus();
  // A release alone inserts nothing. The Return must also have been pressed in the tree.
  QTest::keyRelease(o->trvObject, Qt::Key_Return);
  EXPECT_EQ(f->txtSQL()->Text(), "");
  QTest::keyClick(o->trvObject, Qt::Key_Return);
  EXPECT_EQ(f->txtSQL()->Text(), "DEPT");
  // Ctrl+Z in the tree undoes in the editor.
  QTest::keyClick(o->trvObject, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(f->txtSQL()->Text(), "");
  // All columns of the table, read on the way (the tree is the active control).
  QApplication::setActiveWindow(host.get());
  o->trvObject->setFocus();
  ASSERT_TRUE(o->trvObject->hasFocus());
  o->actTreeSelectAllColExecute();
  EXPECT_TRUE(dept->isExpanded());
  // DEPT's columns are read, and the node plus its three columns end up selected. They insert as
  // "DEPT DEPTNO, DNAME, LOC".
  EXPECT_EQ(o->trvObject->selectedItems().size(), 1 + dept->childCount());
  EXPECT_EQ(o->SelectionText(), "DEPT DEPTNO, DNAME, LOC");
  // Expanding everything asks first.
  o->trvObject->clearSelection();
  o->trvObject->setCurrentItem(scott);
  // Answering No to the confirmation leaves nodes closed. Answering Yes opens everything, down to
  // EMP's columns.
  Responder::instance().message("ノードをすべて開きますか？", ui::IDNO);
  o->actTreeExpandAllNodeExecute();
  EXPECT_FALSE(scott->child(1)->isExpanded());
  Responder::instance().message("ノードをすべて開きますか？", ui::IDYES);
  o->actTreeExpandAllNodeExecute();
  EXPECT_TRUE(child(child(tables, "EMP"), "EMPNO") != nullptr);
  // Collapsing all closes every level, including the schema node itself.
  o->actTreeCollapseAllNodeExecute();
  EXPECT_FALSE(scott->isExpanded());
  EXPECT_FALSE(tables->isExpanded());
}

TEST_F(Framemo, ReferenceSearchScopeAndPlaceholder) {
  f->ShowData();
  TfraRefSearch* r = f->fraRefSearch;
  // The scope starts at index 1, and the empty box shows its placeholder.
  EXPECT_EQ(r->cmbList->currentIndex(), 1);
  EXPECT_EQ(r->txtListSearch->placeholderText(), "(検索)");
  // The button with the placeholder showing lists everything of the scope.
  r->btnListSearch->click();
  const int all = r->lstObject->topLevelItemCount();
  EXPECT_GT(all, 5);
  // A quote in the text is part of the name looked for, nothing more.
  r->txtListSearch->setText("EMP' OR 'A'='A");
  r->btnListSearch->click();
  EXPECT_EQ(r->lstObject->topLevelItemCount(), 0);
  r->txtListSearch->setText("emp");
  // Return in the search box runs the search just as the button does. Every row's column must
  // contain EMP, in any case.
  QTest::keyClick(r->txtListSearch, Qt::Key_Return);
  EXPECT_GT(r->lstObject->topLevelItemCount(), 0);
  for (int i = 0; i < r->lstObject->topLevelItemCount(); ++i)
    EXPECT_TRUE(r->lstObject->topLevelItem(i)->text(1).contains("EMP", Qt::CaseInsensitive));
  // A new connection empties the list.
  f->DBChanged();
  EXPECT_EQ(r->lstObject->topLevelItemCount(), 0);
}

TEST_F(Framemo, AWindowsEditorTakesTheUsersCodeAssistSettings) {
  // The code assist settings are globals. They are saved here and restored at the end so the other
  // tests keep their values.
  const bool dot = CodeAssistCallOfDot;
  const int delay = CodeAssistDelayTime;
  CodeAssistCallOfDot = false;
  CodeAssistDelayTime = 1400;
  FrameHost other(obj);  // the window's creation applies the settings to its editors
  EXPECT_FALSE(other.frame->txtSQL()->CodeAssistCallOfDot);
  EXPECT_EQ(other.frame->txtSQL()->CodeAssistDelayTime, 1400);
  // The editor also takes the shared editor popup menu from main.
  EXPECT_EQ(other.frame->txtSQL()->PopupMenu, main->popEditor());
  CodeAssistCallOfDot = dot;
  CodeAssistDelayTime = delay;
}

TEST_F(Framemo, LeavingTheProgramEndsABoxSelection) {
  f->ShowData();
  TkxMemo* m = f->txtSQL();
  m->SetSelectionMode(smBox);
  m->KeyDownAltKey = true;
  // When the program goes inactive, a box selection falls back to line mode and the flag for the
  // held Alt key is cleared.
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);
  EXPECT_EQ(m->SelectionMode(), smLine);
  EXPECT_FALSE(m->KeyDownAltKey);
}

TEST_F(Framemo, ALoginUserTypedInLowerCaseStillHasItsObjects) {
  // A second logon, with the user name in lower case. Its host h is destroyed when the test ends,
  // before TearDown runs.
  TfrmObject* lower = LogonAs({"scott", "TIGER", kDb});
  ASSERT_NE(lower, nullptr);
  FrameHost h(lower);
  h.frame->ShowData();
  QTreeWidgetItem* db = h.frame->fraObjTree->trvObject->topLevelItem(0);
  ASSERT_EQ(db->childCount(), 1);
  QTreeWidgetItem* scott = db->child(0);
  // The tree still shows the user in upper case, as the login user's node with kind 3, and lists
  // its tables.
  EXPECT_EQ(scott->text(0), "SCOTT");
  EXPECT_EQ(TfraObjTree::Kind(scott), 3);
  scott->child(0)->setExpanded(true);
  EXPECT_NE(child(scott->child(0), "EMP"), nullptr);
}

TEST_F(Framemo, ReferenceSearchListsAPartitionedTablesColumnOnce) {
  // A table with two partitions, and a view that uses its PTKEY column.
  obj->ExecuteSQL("CREATE TABLE PT (PTKEY NUMBER, PTNAME VARCHAR2(10)) PARTITION BY RANGE (PTKEY) "
                  "(PARTITION P1 VALUES LESS THAN (10), PARTITION P2 VALUES LESS THAN (MAXVALUE))");
  obj->ExecuteSQL("CREATE VIEW PTV AS SELECT PTKEY FROM PT");
  f->ShowData();
  TfraRefSearch* r = f->fraRefSearch;
  r->txtListSearch->setText("ptkey");
  r->btnListSearch->click();
  QStringList rows;
  for (int i = 0; i < r->lstObject->topLevelItemCount(); ++i)
    rows << r->lstObject->topLevelItem(i)->text(0) + "." + r->lstObject->topLevelItem(i)->text(1);
  // The rows are sorted so the check does not depend on the query's order. PT.PTKEY must appear
  // only once, even though PT has two partitions.
  rows.sort();
  EXPECT_EQ(rows, QStringList({"PT.PTKEY", "PTV.PTKEY"}));
}

TEST_F(Framemo, TheToolBarCarriesTheEditCommands) {
  QStringList names;
  // Only buttons that carry an action are counted, and 25 are expected.
  for (QToolButton* b : f->tlbHeader->findChildren<QToolButton*>())
    if (b->defaultAction()) names << b->objectName();
  EXPECT_EQ(names.size(), 25) << names.join(" ").toStdString();
  auto* find = f->tlbHeader->findChild<QToolButton*>("btnFind");
  ASSERT_NE(find, nullptr);
  // Find is the main window's action, shared with the tool bar. The button takes no focus when
  // clicked.
  EXPECT_EQ(find->defaultAction(), main->Action("actEditFind"));
  EXPECT_EQ(find->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(f->tlbHeader->findChild<QToolButton*>("btnSaveNewFile")->defaultAction(), f->actSaveNewFile);
}

}  // namespace
}  // namespace kx
