/*
 * Tests TDBGridColumns, the per-field settings for caption, width, visibility, read-only, pick
 * list and button style, and how the grids apply them. The first group checks the collection on
 * its own: JSON save and load through streams and files, refusal of bad input without changes,
 * case-insensitive field matching, Move and RestoreDefaults. DBGridColumnsFixture then applies
 * settings to the grid over T_GRID. SetColumns orders, hides, sizes and titles the header
 * sections, StoreColumnsFromView reads a user's layout back, and the column decides which cell
 * editor opens.
 */
#include <gtest/gtest.h>

#include "dbgrid_fixture.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>

#include "common/kxoption.h"
#include "controls/dbgridcolumns.h"
#include "controls/kxdbgrid.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"

using namespace kx;

namespace {

// Uses values away from the defaults: a non-ASCII caption, pick items holding a comma, quotes and
// a tab, a hidden read-only column with an ellipsis button, and a zero width.
TDBGridColumns sampleColumns() {
  TDBGridColumns cols;
  TColumn& a = cols.Add("NOTE");
  a.TitleCaption = "備考";
  a.Width = 180;
  a.PickList = {"first", "second, with comma", "\"quoted\"\ttab"};
  a.DropDownRows = 3;
  TColumn& b = cols.Add("ID");
  b.Visible = false;
  b.ReadOnly = true;
  b.ButtonStyle = TColumnButtonStyle::cbsEllipsis;
  TColumn& c = cols.Add("NAME");
  c.ButtonStyle = TColumnButtonStyle::cbsNone;
  c.Width = 0;
  return cols;
}

// Saves into an in-memory buffer and returns the bytes.
QByteArray saved(const TDBGridColumns& cols) {
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  cols.SaveToStream(b);
  return b.data();
}

void loadBytes(TDBGridColumns& cols, const QByteArray& bytes) {
  QBuffer b;
  b.setData(bytes);
  b.open(QIODevice::ReadOnly);
  cols.LoadFromStream(b);
}

TEST(DBGridColumns, StreamReadsBackEverySetting) {
  const TDBGridColumns cols = sampleColumns();
  TDBGridColumns back;
  back.Add("OTHER");
  // == compares every setting, so each one must survive the round trip.
  loadBytes(back, saved(cols));  // loading replaces, not merges
  ASSERT_EQ(back.Count(), 3);
  EXPECT_TRUE(back == cols);
  EXPECT_EQ(back.GetColumn(0).Caption(), "備考");
  EXPECT_EQ(back.GetColumn(2).Caption(), "NAME");  // no caption: the field name

  TDBGridColumns empty;
  loadBytes(back, saved(empty));
  // Loading a saved empty set returns the collection to its default state.
  EXPECT_EQ(back.State(), TDBGridColumnsState::csDefault);
}

TEST(DBGridColumns, FileSurvivesARestart) {
  QTemporaryDir dir;
  const QString path = dir.filePath("grid.columns");
  sampleColumns().SaveToFile(path);
  TDBGridColumns fresh;  // as a new process would
  fresh.LoadFromFile(path);
  EXPECT_TRUE(fresh == sampleColumns());

  // A save that cannot be written keeps the last good file.
  EXPECT_THROW(TDBGridColumns().SaveToFile(dir.filePath("missing/dir/grid.columns")), EInvalidGridOperation);
  TDBGridColumns none;
  // A missing file throws and leaves the collection empty.
  EXPECT_THROW(none.LoadFromFile(dir.filePath("absent.columns")), EInvalidGridOperation);
  EXPECT_TRUE(none.IsEmpty());
}

TEST(DBGridColumns, BadTextIsRefusedAndChangesNothing) {
  const QByteArray good = saved(sampleColumns());
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"not JSON", "Columns=ID,NAME"},
      {"empty", ""},
      {"other format", R"({"Format":"Other","Version":1,"Columns":[]})"},
      {"newer version", R"({"Format":"KestrixGridColumns","Version":2,"Columns":[]})"},
      {"no columns", R"({"Format":"KestrixGridColumns","Version":1})"},
      {"no field name", R"({"Format":"KestrixGridColumns","Version":1,"Columns":[{"Width":5}]})"},
      {"field twice", R"({"Format":"KestrixGridColumns","Version":1,"Columns":[{"FieldName":"A"},{"FieldName":"a"}]})"},
      {"bad width", R"({"Format":"KestrixGridColumns","Version":1,"Columns":[{"FieldName":"A","Width":-7}]})"},
      {"no rows", R"({"Format":"KestrixGridColumns","Version":1,"Columns":[{"FieldName":"A","DropDownRows":0}]})"},
      {"bad style", R"({"Format":"KestrixGridColumns","Version":1,"Columns":[{"FieldName":"A","ButtonStyle":"x"}]})"},
      {"cut short", good.left(good.size() / 2)},
  };
  // Each load either fails completely or succeeds: after the throw the collection still equals the
  // sample. Field names compare without case, so "A" and "a" count as the same field.
  for (const Case& c : cases) {
    TDBGridColumns cols = sampleColumns();
    EXPECT_THROW(loadBytes(cols, c.bytes), EInvalidGridOperation) << c.what;
    EXPECT_TRUE(cols == sampleColumns()) << c.what;
  }
}

TEST(DBGridColumns, AWidthThatIsNoWholeNumberIsAnErrorInJapanese) {
  const char* widths[] = {R"("wide")", "12.5", "true", "null", "[]"};
  // A quoted word, a fraction, a boolean, null and an array are all rejected, and the message
  // names the NAME column's width.
  for (const char* w : widths) {
    TDBGridColumns cols = sampleColumns();
    const QByteArray text = QByteArray(R"({"Format":"KestrixGridColumns","Version":1,"Columns":[{"FieldName":"NAME","Width":)") +
                            w + "}]}";
    try {
      loadBytes(cols, text);
      ADD_FAILURE() << "width " << w << " was taken";
    } catch (const EInvalidGridOperation& e) {
      const QString msg = QString::fromUtf8(e.what());
      EXPECT_TRUE(msg.contains(QStringLiteral("NAME の幅"))) << msg.toStdString();
    }
    EXPECT_TRUE(cols == sampleColumns()) << w;
  }
  TDBGridColumns cols;
  try {
    // Text that does not parse gets a message about the format instead.
    loadBytes(cols, "{ not json");
    ADD_FAILURE();
  } catch (const EInvalidGridOperation& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("書式"))) << e.what();
  }
}

TEST(DBGridColumns, OneColumnPerFieldWhateverTheCase) {
  TDBGridColumns cols;
  cols.Add("Name").Width = 40;
  // Add with a name already present in another case returns the existing column, so the second
  // width overwrites the first.
  cols.Add("NAME").Width = 50;  // the same field
  ASSERT_EQ(cols.Count(), 1);
  EXPECT_EQ(cols.GetColumn(0).Width, 50);
  EXPECT_EQ(cols.IndexOf("name"), 0);
  EXPECT_EQ(cols.Find("NOTE"), nullptr);
  cols.Add("NOTE");
  cols.Move(1, 0);
  EXPECT_EQ(cols.GetColumn(0).FieldName, "NOTE");
  cols.GetColumn(1).PickList = {"x"};
  // RestoreDefaults keeps the order and the first spelling "Name" but resets the settings, giving
  // width -1 and an empty pick list.
  cols.RestoreDefaults();
  EXPECT_EQ(cols.GetColumn(1).FieldName, "Name");
  EXPECT_EQ(cols.GetColumn(1).Width, -1);
  EXPECT_TRUE(cols.GetColumn(1).PickList.isEmpty());
}

class DBGridColumnsFixture : public test::GridOnTable {
 protected:
  // Field names in the order shown, hidden ones left out.
  static QStringList shown(TkxDBGrid& g) {
    QHeaderView* h = g.FieldHeader();
    QStringList r;
    // Walks the visual positions, maps each one to its field through logicalIndex and skips hidden
    // sections.
    for (int v = 0; v < h->count(); ++v) {
      const int f = h->logicalIndex(v);
      if (!h->isSectionHidden(f)) r << g.DataSet()->field(f).fieldName();
    }
    return r;
  }
  QString serverNote(int id) {
    // value(0) gives an empty string when no row comes back.
    return committed(QStringLiteral("SELECT NOTE FROM T_GRID WHERE ID = %1").arg(id)).value(0);
  }
};

TEST_F(DBGridColumnsFixture, SettingsOrderHideSizeAndTitleTheFields) {
  EXPECT_EQ(shown(grid), QStringList({"ID", "NAME", "NOTE"}));
  TDBGridColumns cols;
  cols.Add("note").Width = 150;  // names match without regard to case
  cols.GetColumn(0).TitleCaption = "備考";
  cols.Add("GONE");  // a field this query lacks
  cols.Add("ID").Visible = false;
  grid.SetColumns(cols);
  // Listed fields come first in the listed order, hidden ID drops out, and the unlisted NAME
  // follows.
  EXPECT_EQ(shown(grid), QStringList({"NOTE", "NAME"}));  // unlisted fields follow
  EXPECT_EQ(grid.FieldHeader()->sectionSize(2), 150);
  EXPECT_EQ(grid.FieldHeader()->sectionSize(1), grid.DefaultColWidth());
  EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(), "備考");
  EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), "NAME");
  // GONE has no field to show, but it stays in the settings in case a later query has it.
  EXPECT_EQ(grid.Columns().IndexOf("GONE"), 1);  // kept for later
  // Only columns without their own width follow the new default; NOTE keeps 150.
  grid.SetDefaultColWidth(90);
  EXPECT_EQ(grid.FieldHeader()->sectionSize(2), 150);
  EXPECT_EQ(grid.FieldHeader()->sectionSize(1), 90);
  EXPECT_EQ(shown(grid), QStringList({"NOTE", "NAME"}));

  // A reopened query keeps the layout.
  q->close();
  q->open();
  grid.DataModel()->Reload();
  EXPECT_EQ(shown(grid), QStringList({"NOTE", "NAME"}));
  EXPECT_EQ(grid.FieldHeader()->sectionSize(2), 150);

  // No settings: the fields as they come.
  grid.SetColumns(TDBGridColumns());
  EXPECT_EQ(shown(grid), QStringList({"ID", "NAME", "NOTE"}));
  EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(), "NOTE");
}

TEST_F(DBGridColumnsFixture, LayoutTheUserMadeIsSavedAndRestoredInAnotherGrid) {
  QHeaderView* h = grid.FieldHeader();
  // Moves NOTE (field 2) to the front, sizes NAME (field 1) to 222 and hides ID (field 0).
  h->moveSection(h->visualIndex(2), 0);  // NOTE first, as a drag would
  h->resizeSection(1, 222);
  h->setSectionHidden(0, true);
  grid.Columns().Add("NOTE").PickList = {"x", "y"};
  // Reads columns in visual order (NOTE, ID, NAME) and keeps settings the view cannot show, such
  // as the pick list.
  grid.StoreColumnsFromView();
  const TDBGridColumns& c = grid.Columns();
  ASSERT_EQ(c.Count(), 3);
  EXPECT_EQ(c.GetColumn(0).FieldName, "NOTE");
  EXPECT_EQ(c.GetColumn(0).PickList, QStringList({"x", "y"}));  // kept
  // A section left at the default width is stored as -1.
  EXPECT_EQ(c.GetColumn(0).Width, -1);                          // never sized
  EXPECT_EQ(c.GetColumn(1).FieldName, "ID");
  EXPECT_FALSE(c.GetColumn(1).Visible);
  EXPECT_EQ(c.GetColumn(2).FieldName, "NAME");
  EXPECT_EQ(c.GetColumn(2).Width, 222);

  QTemporaryDir dir;
  const QString path = dir.filePath("t_grid.columns");
  c.SaveToFile(path);

  TkxDBGridV other;
  other.SetDataSource(q.get());
  other.resize(600, 300);
  other.show();
  TDBGridColumns loaded;
  loaded.LoadFromFile(path);
  other.SetColumns(loaded);
  // A second grid on the same query, loaded from the file, shows the same order, sizes and hidden
  // field.
  EXPECT_EQ(shown(other), QStringList({"NOTE", "NAME"}));
  EXPECT_EQ(other.FieldHeader()->sectionSize(1), 222);
  EXPECT_TRUE(other.Columns() == grid.Columns());
}

TEST_F(DBGridColumnsFixture, EnterFollowsTheShownOrderOverHiddenFields) {
  TDBGridColumns cols;
  cols.Add("NOTE");
  cols.Add("NAME").Visible = false;
  cols.Add("ID");
  grid.SetColumns(cols);
  // The shown order is NOTE then ID, with NAME hidden.
  grid.SetCurrent(0, 2);  // NOTE, shown first
  QTest::keyClick(&grid, Qt::Key_Return);
  EXPECT_EQ(grid.SelectedField(), 0);  // NAME is hidden: on to ID
  QTest::keyClick(&grid, Qt::Key_Return);
  EXPECT_EQ(grid.SelectedField(), 0);  // the last shown field does not wrap

  // Hiding the current field moves the current cell to a shown one.
  grid.SetCurrent(1, 0);
  grid.Columns().GetColumn(2).Visible = false;
  // Column 2 is ID, the current field. Once it is hidden, the current cell moves to NOTE in the
  // same record.
  grid.ApplyColumns();
  EXPECT_EQ(grid.SelectedField(), 2);
  EXPECT_EQ(grid.CurrentRecord(), 1);
}

TEST_F(DBGridColumnsFixture, PickListColumnEditsWithADropDown) {
  TDBGridColumns cols;
  TColumn& note = cols.Add("NOTE");
  note.PickList = {"alpha", "beta", "gamma"};
  note.DropDownRows = 2;
  grid.SetColumns(cols);

  grid.SetCurrent(1, 2);
  // A pick list makes the editor a combo, and DropDownRows becomes its visible item count.
  grid.edit(grid.currentIndex());
  auto* cb = qobject_cast<TDBGridPickEdit*>(focused());
  ASSERT_NE(cb, nullptr);
  ASSERT_EQ(cb->count(), 3);
  EXPECT_EQ(cb->itemText(1), "beta");
  EXPECT_EQ(cb->maxVisibleItems(), 2);
  EXPECT_EQ(cb->currentText(), "");  // record 2 has no note
  cb->setCurrentIndex(1);
  // Choosing item 1 and pressing Return posts "beta", which is committed.
  emit cb->activated(1);
  QTest::keyClick(cb, Qt::Key_Return);
  EXPECT_EQ(grid.model()->index(1, 2).data().toString(), "beta");
  EXPECT_EQ(serverNote(2), "beta");

  // Text outside the list may still be typed.
  grid.SetCurrent(0, 2);
  grid.edit(grid.currentIndex());
  cb = qobject_cast<TDBGridPickEdit*>(focused());
  ASSERT_NE(cb, nullptr);
  EXPECT_EQ(cb->currentText(), "first");
  cb->lineEdit()->selectAll();
  QTest::keyClicks(cb->lineEdit(), "own");
  QTest::keyClick(cb->lineEdit(), Qt::Key_Return);  // as typed: the key reaches the text first
  EXPECT_EQ(serverNote(1), "own");
  // Free text is posted and committed, but it does not join the pick list.
  EXPECT_EQ(cb->count(), 3);  // nothing added to the list
}

TEST_F(DBGridColumnsFixture, PickListEditorPastesRecordsAsTheCellEditorDoes) {
  TDBGridColumns cols;
  cols.Add("NAME").PickList = {"A", "B"};
  grid.SetColumns(cols);
  grid.SetCurrent(0, 1);
  grid.edit(grid.currentIndex());
  auto* cb = qobject_cast<TDBGridPickEdit*>(focused());
  ASSERT_NE(cb, nullptr);
  QApplication::clipboard()->setText("4\tD\tfourth\r\n5\tE\t\r\n");
  // Record text pastes as two new records, and the combo keeps its own text.
  QTest::keyClick(cb->lineEdit(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(grid.model()->rowCount(), 5);
  EXPECT_EQ(serverNote(4), "fourth");
  EXPECT_EQ(cb->currentText(), "A");  // the records went in, not the text

  QApplication::clipboard()->setText("plain");
  grid.SetCurrent(1, 1);
  grid.edit(grid.currentIndex());
  cb = qobject_cast<TDBGridPickEdit*>(focused());
  ASSERT_NE(cb, nullptr);
  cb->lineEdit()->selectAll();
  // Plain text goes into the editor, and no records are added.
  QTest::keyClick(cb->lineEdit(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(cb->currentText(), "plain");
  EXPECT_EQ(grid.model()->rowCount(), 5);
}

TEST_F(DBGridColumnsFixture, SelectAllInThePickListEditorTakesTheTextThenTheRecords) {
  TDBGridColumns cols;
  cols.Add("NAME").PickList = {"A", "B"};
  grid.SetColumns(cols);
  grid.SetCurrent(0, 1);
  grid.edit(grid.currentIndex());
  auto* cb = qobject_cast<TDBGridPickEdit*>(focused());
  ASSERT_NE(cb, nullptr);
  // The grid can be found from the combo or from its line edit.
  EXPECT_EQ(TkxDBGrid::OfCellEditor(cb->lineEdit()), &grid);
  EXPECT_EQ(TkxDBGrid::OfCellEditor(cb), &grid);
  cb->lineEdit()->setText("Alpha");
  cb->lineEdit()->setCursorPosition(2);
  // The first Ctrl+A selects the editor's text. The second, with all text already selected,
  // selects every record.
  QTest::keyClick(cb->lineEdit(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(cb->lineEdit()->selectedText(), "Alpha");
  EXPECT_TRUE(grid.SelectedRecords().isEmpty());
  QTest::keyClick(cb->lineEdit(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(grid.SelectedRecords(), (QList<int>{0, 1, 2}));
}

TEST_F(DBGridColumnsFixture, EditorKindFollowsTheColumn) {
  struct Case {
    const char* what;
    QStringList pick;
    TColumnButtonStyle style;
    bool combo;
  };
  const Case cases[] = {
      {"pick list", {"a"}, TColumnButtonStyle::cbsAuto, true},
      {"no pick list", {}, TColumnButtonStyle::cbsAuto, false},
      {"ellipsis column", {"a"}, TColumnButtonStyle::cbsEllipsis, false},
      {"no button", {"a"}, TColumnButtonStyle::cbsNone, false},
  };
  // Only a pick list with cbsAuto gives the combo; an ellipsis or no button gives the line editor.
  for (const Case& c : cases) {
    TDBGridColumns cols;
    cols.Add("NAME").PickList = c.pick;
    cols.GetColumn(0).ButtonStyle = c.style;
    grid.SetColumns(cols);
    grid.SetCurrent(0, 1);
    grid.edit(grid.currentIndex());
    QWidget* ed = focused();
    EXPECT_EQ(qobject_cast<TDBGridPickEdit*>(ed) != nullptr, c.combo) << c.what;
    EXPECT_EQ(qobject_cast<TDBGridInplaceEdit*>(ed) != nullptr, !c.combo) << c.what;
    // Focusing the grid closes the editor before the next case.
    grid.setFocus();
    QApplication::processEvents();
  }
}

TEST_F(DBGridColumnsFixture, ReadOnlyColumnRefusesTheEditor) {
  TDBGridColumns cols;
  cols.Add("NAME").ReadOnly = true;
  grid.SetColumns(cols);
  EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable);
  EXPECT_TRUE(grid.model()->flags(grid.model()->index(0, 2)) & Qt::ItemIsEditable);
  // The read-only NAME column is refused while NOTE stays editable, and NAME has a non-empty
  // reason.
  EXPECT_FALSE(grid.DataModel()->ReadOnlyReason(1).isEmpty());
}

TEST_F(DBGridColumnsFixture, ColumnGridOrdersAndHidesFieldRows) {
  TkxDBGridH h;
  h.SetDataSource(q.get());
  TDBGridColumns cols;
  cols.Add("NOTE");
  cols.Add("ID").Visible = false;
  h.SetColumns(cols);
  // In the column grid the fields are rows, so the field header is the vertical one, and the same
  // order and hide rules apply.
  EXPECT_EQ(h.FieldHeader(), h.verticalHeader());
  EXPECT_EQ(shown(h), QStringList({"NOTE", "NAME"}));
  h.StoreColumnsFromView();
  EXPECT_EQ(h.Columns().GetColumn(1).FieldName, "ID");
  EXPECT_FALSE(h.Columns().GetColumn(1).Visible);
}

}  // namespace
