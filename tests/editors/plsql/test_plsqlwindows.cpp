// The windows beside the source editor: the sample window, the SQL
// template picker and the comment check, on "<SAMPLE>" as SCOTT.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "common/kxoption.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "editor/editorprop.h"
#include "editor/kxmemo.h"
#include "editors/objects/objed_fixture.h"
#include "editors/plsql/commentwindow.h"
#include "editors/plsql/registerplsql.h"
#include "editors/plsql/samplewindow.h"
#include "editors/plsql/sourceeditor.h"
#include "editors/plsql/templatewindow.h"
#include "platform/xlsx/xlsxbook.h"

namespace {

using kx::test::Responder;
using namespace kx;
using namespace kx::plsql;

// Path of the sample files shipped with the program, reached from the fixture folder.
QString ourSamples() { return QStringLiteral(KX_TEST_FIXTURES) + "/../../resources/sample"; }

// An unreadable or missing file gives an empty QByteArray, so a comparison with it fails instead
// of crashing.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates any missing parent folders first and truncates an existing file, so each call leaves
// exactly the given bytes.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Objects released with deleteLater are destroyed only when their DeferredDelete events are sent.
// Passing nullptr sends them for every object, and the following processEvents handles whatever
// those deletions post.
void flushDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// Fixture for the windows opened from a source editor. kxOption is global, so UseLowerName is
// reset on every SetUp, keeping names in upper case whatever an earlier test left.
class PlsqlWindows : public kx::test::ObjEdFixture {
 protected:
  void SetUp() override {
    ObjEdFixture::SetUp();
    plsql::RegisterEditors();
    kxOption.UseLowerName = false;
  }
  // Opens SCOTT's object of the given type with mode 0; an empty name gives a new, unsaved
  // program.
  TfrmSource* openSource(int type, const QString& name) {
    return qobject_cast<TfrmSource*>(obj->OpenObject(type, "SCOTT", name, 0, false, 0));
  }
};

TEST_F(PlsqlWindows, SamplesInstalledOnceAndShownInOneWindow) {
  // Starting from a removed folder means every file afterwards is either written here or copied by
  // InstallSamples.
  QDir(TfrmSample::SampleFolder()).removeRecursively();
  // Our own six samples, copied when missing; a user's edited file stays.
  writeBytes(TfrmSample::SampleFolder() + "function.sql", "-- mine\n");
  // InstallSamples copies only the files that are missing. function.sql, written just above, keeps
  // its "-- mine" text, while package.sql becomes a byte-for-byte copy of the shipped one.
  TfrmSample::InstallSamples(ourSamples());
  // Walks every type constant from otProcedure to otTypeBody and checks that SampleFileName names
  // an installed file for each.
  for (int t = otProcedure; t <= otTypeBody; ++t)
    EXPECT_TRUE(QFile::exists(TfrmSample::SampleFolder() + TfrmSample::SampleFileName(t))) << t;
  EXPECT_EQ(fileBytes(TfrmSample::SampleFolder() + "function.sql"), "-- mine\n");
  EXPECT_EQ(fileBytes(TfrmSample::SampleFolder() + "package.sql"), fileBytes(ourSamples() + "/package.sql"));

  TfrmSource* w = openSource(otProcedure, "");
  ASSERT_NE(w, nullptr);
  w->actSample()->trigger();
  auto* s = qobject_cast<TfrmSample*>(w->SampleWindow());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->windowTitle(), "PROCEDURE - サンプル");
  EXPECT_TRUE(s->txtSample()->ReadOnly());
  const QString expected = QString::fromUtf8(fileBytes(ourSamples() + "/procedure.sql")).trimmed();
  // The sample window shows the file's text without its trailing newline, line by line.
  EXPECT_EQ(s->txtSample()->Lines().join("\n"), expected);
  // A second trigger reuses the open window instead of making another. findChildren finds it under
  // the editor, so the editor is its parent.
  w->actSample()->trigger();
  EXPECT_EQ(w->SampleWindow(), s);
  EXPECT_EQ(w->findChildren<TfrmSample*>().size(), 1);

  // The same text with a byte-order mark in front shows the same.
  writeBytes(TfrmSample::SampleFolder() + "procedure.sql", "\xEF\xBB\xBF" + expected.toUtf8() + "\n");
  w->actSample()->trigger();
  EXPECT_EQ(s->txtSample()->Lines().join("\n"), expected);

  // A missing file: the warning, and the open window goes too.
  QFile::remove(TfrmSample::SampleFolder() + "procedure.sql");
  // The not-found message is queued before the trigger so that the Responder answers it. The
  // window is then removed through a deferred delete, which is why flushDeletes runs before the
  // checks.
  Responder::instance().message("ファイルが見つかりません。");
  w->actSample()->trigger();
  flushDeletes();
  EXPECT_EQ(w->SampleWindow(), nullptr);
  EXPECT_TRUE(w->findChildren<TfrmSample*>().isEmpty());

  // The sample window belongs to its editor and goes with it.
  writeBytes(TfrmSample::SampleFolder() + "procedure.sql", expected.toUtf8());
  w->actSample()->trigger();
  // QPointer becomes null when its object is destroyed, so it can check both deletions after the
  // editor is gone.
  QPointer<QWidget> sample = w->SampleWindow();
  QPointer<TfrmSource> editor = w;
  ASSERT_FALSE(sample.isNull());
  // Deleting the editor directly must also destroy the sample window, because the window is the
  // editor's child.
  delete w;
  flushDeletes();
  EXPECT_TRUE(editor.isNull());
  EXPECT_TRUE(sample.isNull());
}

// The template tests need only the object-list fixture and no source editor.
class TemplatePicker : public kx::test::ObjListFixture {};

TEST_F(TemplatePicker, SelectedWordFiltersAndShowsTheFirstMatch) {
  QTemporaryDir dir;
  // In a .tpl file, a line starting with "%%%" opens a group and a "【 name 】" line starts a
  // template whose text runs to the next heading. Two version files are written so the picker has
  // to choose one.
  writeBytes(dir.filePath("11g.tpl"), "%%%old\n【 OLD 】\nold text\n");
  writeBytes(dir.filePath("19c.tpl"),
             "%%%繰り返し\n"
             "【 基本 LOOP 】\nLOOP\n  EXIT WHEN done;\nEND LOOP;\n"
             "【 WHILE 】\nwhile x loop null; end loop;\n"
             "【 カーソル 】\nOPEN c;\n<基本 loop>\nCLOSE c;\n"
             "%%%その他\n【 COMMIT 】\nCOMMIT;\n");
  // The search word arrives with spaces and in lower case. The checks below show it trimmed and
  // upper-cased to "LOOP" in the find box.
  TfrmTemplate* w = TfrmTemplate::ShowWindow("  loop ", dir.path());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "SQL テンプレート");
  EXPECT_EQ(w->cmbVersion()->currentText(), "19c");  // the last in sort order
  EXPECT_EQ(w->txtFind()->text(), "LOOP");
  // QTreeWidgetItemIterator visits groups and templates in tree order. Both group headings stay,
  // while WHILE and COMMIT are left out by the filter.
  QStringList shown;
  for (QTreeWidgetItemIterator it(w->lstTemplate()); *it; ++it) shown << (*it)->text(0);
  EXPECT_EQ(shown, (QStringList{"繰り返し", "基本 LOOP", "カーソル", "その他"}));
  ASSERT_NE(w->lstTemplate()->currentItem(), nullptr);
  EXPECT_EQ(w->lstTemplate()->currentItem()->text(0), "基本 LOOP");
  // The first template left by the filter is selected, and its text, heading line included, fills
  // the SQL box.
  EXPECT_EQ(w->txtSQL()->Lines(), (QStringList{"【 基本 LOOP 】", "LOOP", "  EXIT WHEN done;", "END LOOP;"}));

  // Choosing the cursor template shows the one it refers to after it.
  QTreeWidgetItem* cursor = w->lstTemplate()->findItems("カーソル", Qt::MatchRecursive).value(0);
  ASSERT_NE(cursor, nullptr);
  w->lstTemplate()->setCurrentItem(cursor);
  // The selection is set directly, so the change handler is called by hand. "<基本 loop>" names the
  // 基本 LOOP template despite the different case, and that template's text is appended after the
  // cursor template's own.
  w->lstTemplateChange();
  EXPECT_EQ(w->txtSQL()->Lines(), (QStringList{"【 カーソル 】", "OPEN c;", "<基本 loop>", "CLOSE c;", "【 基本 LOOP 】",
                                              "LOOP", "  EXIT WHEN done;", "END LOOP;"}));

  // An emptied search word brings every template back.
  w->txtFind()->setText("");
  // The filter is applied on leaving the find box, so the handler runs explicitly. With an empty
  // word, all three templates of the first group return.
  w->txtFindExit();
  EXPECT_EQ(w->lstTemplate()->topLevelItem(0)->childCount(), 3);
  w->close();
}

TEST_F(TemplatePicker, NoTemplateFileIsAnErrorNamingIt) {
  QTemporaryDir dir;
  // The expected error text is the folder's "*.tpl" pattern, so the message names where it looked.
  // ShowWindow then returns nullptr instead of a window.
  Responder::instance().message(QDir(dir.path()).filePath("*.tpl"));
  EXPECT_EQ(TfrmTemplate::ShowWindow("", dir.path()), nullptr);
}

TEST_F(PlsqlWindows, CommentCheckOfThreePrograms) {
  obj->ExecuteSQL(
      "CREATE OR REPLACE PROCEDURE SCOTT.CMT_PROC IS\n"
      "  -- 担当者メモ\n"
      "  X NUMBER := 1; /* 初期値\n"
      "=SUM(A1:A2)\n"
      "  */ Y VARCHAR2(10) := '--';\n"
      "BEGIN\n"
      "  NULL; -- 'a'\n"
      "END;");
  // Line numbers in the grid follow the left bar's base; with zero base off they count from 1, so
  // the procedure's second line shows as "2".
  prpEditor().Leftbar.SetZeroBase(false);
  QList<ObjectListItem> items = {{otProcedure, "SCOTT", "CMT_PROC"},
                                 {otPackage, "SCOTT", "EMP_PKG"},
                                 {otProcedure, "SCOTT", "BROKEN_PROC"}};
  TfrmComment* w = TfrmComment::Open(obj, items);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "コメントチェック - SCOTT @ " + obj->DatabaseName());
  QTableWidget* g = w->grdComment();
  auto cell = [g](int r, int c) { return g->item(r, c) ? g->item(r, c)->text() : QString("<none>"); };
  // Seven rows: five commented lines of CMT_PROC (2, 3, 4, 5, 7), one row for EMP_PKG and one for
  // BROKEN_PROC. Only a program's first row carries its name.
  ASSERT_EQ(g->rowCount(), 7);
  EXPECT_EQ(cell(0, 0), "CMT_PROC");
  EXPECT_EQ(cell(0, 1), "PROCEDURE");
  EXPECT_EQ(cell(0, 2), "2");
  EXPECT_EQ(cell(0, 3), "  -- 担当者メモ");
  EXPECT_EQ(cell(1, 0), "");
  EXPECT_EQ((QStringList{cell(1, 2), cell(2, 2), cell(3, 2), cell(4, 2)}), (QStringList{"3", "4", "5", "7"}));
  EXPECT_EQ(cell(4, 3), "  NULL; -- 'a'");
  EXPECT_EQ(cell(5, 0), "EMP_PKG");
  // A program with no comment gets one row with "-" as its line and the no-comments text.
  EXPECT_EQ(cell(5, 2), "-");
  EXPECT_EQ(cell(5, 3), "（コメントはありません）");
  EXPECT_EQ(cell(6, 0), "BROKEN_PROC");
  EXPECT_EQ(w->RowData(2).startState, csBlock);

  // The row of line 5 opens the procedure at that line.
  g->setCurrentCell(3, 3);
  w->mnuSourceClick();
  auto* src = qobject_cast<TfrmSource*>(TfrmObjectEditor::FindOpen("PROCEDURE", obj, "SCOTT", "CMT_PROC"));
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(src->txtSQL()->Row(), 4);
  EXPECT_TRUE(src->txtSQL()->Line(4).startsWith("  */ Y VARCHAR2"));
  // Another row of the same program: the open window, at the other line.
  g->setCurrentCell(0, 3);
  w->mnuSourceClick();
  EXPECT_EQ(TfrmObjectEditor::FindOpen("PROCEDURE", obj, "SCOTT", "CMT_PROC"), src);
  EXPECT_EQ(src->txtSQL()->Row(), 1);
  // The row of a program without comments opens it without a jump.
  g->setCurrentCell(5, 0);
  w->mnuSourceClick();
  auto* pkg = qobject_cast<TfrmSource*>(TfrmObjectEditor::FindOpen("PACKAGE", obj, "SCOTT", "EMP_PKG"));
  ASSERT_NE(pkg, nullptr);
  EXPECT_EQ(pkg->txtSQL()->Row(), 0);

  // Excel: the header row in, every cell text (never a formula).
  QTemporaryDir dir;
  // The file answer is given without an extension; the workbook is then read from that name with
  // ".xlsx" added.
  Responder::instance().file(dir.filePath("comments"));
  Responder::instance().message("ファイルに出力しました。");
  w->actExcel()->trigger();
  const auto cells = xlsx::ReadSheet(dir.filePath("comments.xlsx"));
  EXPECT_EQ(cells.value("A1").text, "プログラム名");
  EXPECT_EQ(cells.value("D1").text, "コメント");
  EXPECT_EQ(cells.value("A2").text, "CMT_PROC");
  EXPECT_EQ(cells.value("D4").text, "=SUM(A1:A2)");
  // The line that looks like a formula must be stored as a text cell, not a formula.
  EXPECT_EQ(cells.value("D4").kind, xlsx::CellValue::Text);
  EXPECT_EQ(cells.value("C7").text, "-");

  // Clipboard: tab-separated, the header row left out.
  kxOption.PasteDialog = false;
  kxOption.PasteColumn = 0;
  kxOption.PasteCompDialog = true;
  Responder::instance().message("クリップボードに出力しました。");
  w->actCopy()->trigger();
  const QStringList lines = QApplication::clipboard()->text().split("\r\n");
  // Seven data rows, each ending with CRLF, split into eight pieces, the last one empty; no header
  // line comes first.
  ASSERT_EQ(lines.size(), 8);
  EXPECT_EQ(lines[0], "CMT_PROC\tPROCEDURE\t2\t  -- 担当者メモ");
  EXPECT_EQ(lines[5], "EMP_PKG\tPACKAGE\t-\t（コメントはありません）");
  EXPECT_EQ(lines[7], "");
}

}  // namespace
