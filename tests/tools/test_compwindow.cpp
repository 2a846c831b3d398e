// The schema comparison window on a sample database: SCOTT's EMP copied
// unchanged into HR and DEPT with one column changed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/mainwin.h"
#include "app/test_objlist_fixture.h"
#include "common/fileutils.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "editors/objects/registereditors.h"
#include "editors/tables/registertables.h"
#include "platform/db/sim/simserver.h"
#include "platform/text/encoding.h"
#include "platform/xlsx/xlsxbook.h"
#include "tools/comp.h"

using namespace kx;
using namespace kx::tools;
using kx::test::Responder;

namespace {

// Each test registers a new sample database, logs on as SCOTT and HR, copies EMP unchanged and
// DEPT with LOC widened from 13 to 20 into HR, and saves the three global option sets so TearDown
// can undo whatever a test or the window changed.
class CompWindow : public kx::test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    tables::RegisterEditors();
    objeditors::RegisterEditors();
    savedOption = kxOption;
    savedScript = ScriptOption;
    savedComp = CompOption;
    server = db::sim::makeSampleServer();
    // The counter makes each test's database name new, so no two tests in the run share a
    // registered database.
    dbName = QStringLiteral("COMPDB_%1").arg(++counter);
    db::sim::Server::registerDatabase(dbName, server);
    // Oracle's answer for the sample's tables, which have no column privileges.
    server->script("FROM (ALL|DBA)_COL_PRIVS", db::sim::Response::rowsOf({"GRANTEE"}, {}));
    scott = LogonAs({"SCOTT", "TIGER", dbName});
    ASSERT_NE(scott, nullptr);
    hr = LogonAs({"HR", "HR", dbName});
    ASSERT_NE(hr, nullptr);
    copyTable("DEPT", "(LOC\\s+)VARCHAR2\\(13\\)", "\\1VARCHAR2(20)");
    copyTable("EMP", QString(), QString());
    // The trailing slash matters: after an export the window stores the chosen folder in the same
    // form, checked later as ".../out/".
    kxOption.ExcelDir = dir.path() + "/";
    kxOption.ExcelExt = ".XLSX";
    kxOption.PasteDialog = false;
    kxOption.PasteCompDialog = true;
    // Tables made by DDL get storage clauses the sample's own tables lack.
    ScriptOption.Storage = false;
  }
  // The window goes first and the database is unregistered last, after the fixture's own teardown
  // has run.
  void TearDown() override {
    delete w;
    kxOption = savedOption;
    ScriptOption = savedScript;
    CompOption = savedComp;
    ObjListFixture::TearDown();
    db::sim::Server::unregisterDatabase(dbName);
  }
  // SCOTT's table as the program writes it, created in HR (one column changed
  // when `from` is given).
  void copyTable(const QString& name, const QString& from, const QString& to) {
    // The script options are changed only around OutputScript and put back at once, so each test
    // starts from the options SetUp leaves; index, insert and grant output are turned off so HR
    // receives only the CREATE TABLE.
    const TScriptOption keep = ScriptOption;
    ScriptOption.Owner = 3;
    ScriptOption.Index = false;
    ScriptOption.Insert = false;
    ScriptOption.Grant = false;
    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    scott->OutputScript(45, "SCOTT", name, buf);
    ScriptOption = keep;
    // OutputScript writes bytes in the file encoding, so they are decoded with the same encoding
    // before the text is edited.
    QString ddl = text::decode(buf.data(), GetFileEncoding());
    ASSERT_FALSE(ddl.isEmpty());
    if (!from.isEmpty()) {
      const QRegularExpression re(from);
      // The DDL is printed on failure so a changed script layout shows why the pattern missed; the
      // capture group keeps the spacing after LOC.
      ASSERT_TRUE(ddl.contains(re)) << ddl.toStdString();
      ddl.replace(re, to);
    }
    // The script is split on CRLF or LF into the lines ExecuteSQL takes, one entry per line.
    hr->ExecuteSQL(ddl.split(QRegularExpression("\r\n|\n")), false);
  }
  void open() {
    w = TfrmComp::ShowWindow(scott);
    ASSERT_NE(w, nullptr);
    w->resize(900, 560);
  }
  void choose(const QString& schema1, IObjectListWindow* place2, const QString& schema2) {
    // Place 2 is chosen by finding the connection key's text among the combo's entries.
    w->cmbDBName2->setCurrentIndex(w->cmbDBName2->findText(place2->ConnectionKey()));
    w->cmbSchema1->setEditText(schema1);
    w->cmbSchema2->setEditText(schema2);
  }
  void onlyKind(const char* button) {
    // Exactly one kind button ends up checked, matched on its objectName; all others are cleared.
    for (QToolButton* b : w->kindButtons) b->setChecked(b->objectName() == QLatin1String(button));
  }
  void run() {
    // The finishing message is registered before the click, since the run raises it as a modal box
    // that must be answered.
    Responder::instance().message("オブジェクト比較を終了しました。");
    w->btnExec->click();
  }
  QStringList rowTexts() const {
    QStringList out;
    // Rows become "name|schema|type|result", the form the tests assert against.
    for (const CompRow& r : w->Rows()) out << r.name + "|" + r.schema + "|" + r.type + "|" + r.result;
    return out;
  }

  static inline int counter = 0;
  QTemporaryDir dir;
  std::shared_ptr<db::sim::Server> server;
  QString dbName;
  TfrmObject* scott = nullptr;
  TfrmObject* hr = nullptr;
  TfrmComp* w = nullptr;
  TkxOption savedOption;
  TScriptOption savedScript;
  TCompOption savedComp;
};

TEST_F(CompWindow, TablesOfTwoSchemasOnTwoConnections) {
  open();
  // A new window starts on the owner connection with every schema on both sides.
  EXPECT_EQ(w->cmbDBName1->currentText(), scott->ConnectionKey());
  EXPECT_EQ(w->cmbDBName2->currentText(), scott->ConnectionKey());
  EXPECT_EQ(w->cmbSchema1->currentText(), "(全て)");
  // Both sides still name the same connection and schema, so the run is refused with this message
  // and the list stays empty.
  Responder::instance().message("比較先が同一の場所を示しています。");
  w->btnExec->click();
  EXPECT_EQ(w->lstComp->topLevelItemCount(), 0);

  choose("SCOTT", hr, "HR");
  onlyKind("btnTable");
  // Options differing from copyTable's are set here so the check after the run shows the window
  // restored them.
  ScriptOption.Owner = 0;
  ScriptOption.Index = true;
  // Cleared so only this run's statements are counted below.
  server->clearLog();
  run();
  const QStringList rows = rowTexts();
  EXPECT_TRUE(rows.contains("EMP|SCOTT|TABLE|内容一致")) << rows.join("\n").toStdString();
  EXPECT_TRUE(rows.contains("DEPT|SCOTT|TABLE|内容不一致")) << rows.join("\n").toStdString();
  EXPECT_TRUE(rows.contains("SALGRADE|SCOTT|TABLE|比較先１にのみ存在"));
  EXPECT_TRUE(rows.contains("REGIONS|HR|TABLE|比較先２にのみ存在"));
  // Sorted by name; only tables were read, by each place's own session.
  QStringList names;
  for (const CompRow& r : w->Rows()) names << r.name;
  QStringList sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(names, sorted);
  int listQueries = 0;
  for (const auto& s : server->log())
    if (s.sql.contains("FROM ALL_OBJECTS WHERE OBJECT_TYPE = ")) {
      ++listQueries;
      EXPECT_EQ(s.sql, QString("SELECT OBJECT_TYPE, OBJECT_NAME, OWNER FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'TABLE'\r\n"
                               " AND OWNER = '%1'\r\nORDER BY 1, 2, 3")
                           .arg(s.user));
    }
  EXPECT_EQ(listQueries, 2);
  // The run's own script options were put back.
  EXPECT_EQ(ScriptOption.Owner, 0);
  EXPECT_TRUE(ScriptOption.Index);

  // Filters: only the one-sided rows of place 2.
  w->chkEqurl->setChecked(false);
  w->chkNotEqurl->setChecked(false);
  w->chkOnly1->setChecked(false);
  run();
  for (const CompRow& r : w->Rows()) EXPECT_EQ(r.result, "比較先２にのみ存在") << r.name.toStdString();
  EXPECT_GT(w->Rows().size(), 0);
  EXPECT_FALSE(CompOption.Only1);
  // No filter at all is refused before anything runs.
  w->chkOnly2->setChecked(false);
  Responder::instance().message("表示するオブジェクト条件を指定して下さい。");
  w->btnExec->click();

  // Set only when screenshots are wanted: all four filters are turned back on first so the image
  // shows every result kind.
  const QString shots = qEnvironmentVariable("KX_SHOTS");
  if (!shots.isEmpty()) {
    w->chkEqurl->setChecked(true);
    w->chkNotEqurl->setChecked(true);
    w->chkOnly1->setChecked(true);
    w->chkOnly2->setChecked(true);
    run();
    w->grab().save(shots + "/comparison.png");
  }
}

TEST_F(CompWindow, OpensEitherSideAndWritesExcelAndClipboard) {
  open();
  choose("SCOTT", hr, "HR");
  onlyKind("btnTable");
  run();
  // Selects the row whose first column equals the name and deselects all others.
  auto select = [this](const QString& name) {
    for (int i = 0; i < w->lstComp->topLevelItemCount(); ++i)
      w->lstComp->topLevelItem(i)->setSelected(w->lstComp->topLevelItem(i)->text(0) == name);
  };
  // Each open adds one MDI sub-window; a row that exists only in place 1 adds none on the place 2
  // side.
  const int before = main->MdiArea()->subWindowList().size();
  select("EMP");
  w->mnuOpen1Click();
  EXPECT_EQ(main->MdiArea()->subWindowList().size(), before + 1);
  w->mnuOpen2Click();
  EXPECT_EQ(main->MdiArea()->subWindowList().size(), before + 2);
  // A row only in place 1 opens nothing on place 2.
  select("SALGRADE");
  w->mnuOpen2Click();
  EXPECT_EQ(main->MdiArea()->subWindowList().size(), before + 2);

  // Excel: the proposed name has no date; an existing one gets 01.
  QFile old(dir.path() + "/OBJECTCOMP.xlsx");
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.close();
  QString proposed;
  // The dialog handler records the proposed name and answers with a path that has no extension and
  // lies in a folder not yet made; the workbook appears as result.xlsx under out.
  Responder::instance().any(ui::ModalRequest::Kind::FileDialog, "", [&](ui::ModalRequest& r) {
    proposed = r.value;
    r.value = dir.path() + "/out/result";
    return ui::IDOK;
  });
  Responder::instance().message("ファイルに出力しました。");
  w->actExcel->trigger();
  EXPECT_TRUE(proposed.endsWith("OBJECTCOMP01.xlsx")) << proposed.toStdString();
  const auto cells = xlsx::ReadSheet(dir.path() + "/out/result.xlsx");
  const QList<CompRow> rows = w->Rows();
  EXPECT_EQ(cells.value("C1").text, "タイプ");
  // Data rows start at sheet row 2, in the window's own row order.
  for (int i = 0; i < rows.size(); ++i) {
    const QString r = QString::number(i + 2);
    EXPECT_EQ(cells.value("A" + r).text, rows[i].name);
    EXPECT_EQ(cells.value("B" + r).text, rows[i].schema);
    EXPECT_EQ(cells.value("D" + r).text, rows[i].result);
  }
  EXPECT_EQ(kxOption.ExcelDir, dir.path() + "/out/");

  // Clipboard: asked first, comma-separated by the box, no header.
  kxOption.PasteDialog = true;
  // With PasteDialog on, the question is asked; answering yes with its check box ticked gives
  // comma separation and stores PasteColumn as 1.
  Responder::instance().messageWithChecks("結果をクリップボードにコピーしますか？", {true}, ui::IDYES);
  Responder::instance().message("クリップボードに出力しました。");
  w->actCopy->trigger();
  const QStringList lines = QApplication::clipboard()->text().split("\r\n", Qt::SkipEmptyParts);
  // No header line is copied, so the line count equals the row count.
  ASSERT_EQ(lines.size(), rows.size());
  EXPECT_EQ(lines[0], rows[0].name + "," + rows[0].schema + "," + rows[0].type + "," + rows[0].result);
  EXPECT_EQ(kxOption.PasteColumn, 1);
}

TEST_F(CompWindow, FailedScriptIsNeverEqual) {
  open();
  choose("SCOTT", hr, "HR");
  onlyKind("btnTable");
  // With both one-sided filters off only paired rows are listed.
  w->chkOnly1->setChecked(false);
  w->chkOnly2->setChecked(false);
  // The column query of HR's EMP fails: no script can be made for it.
  server->injectError("ALL_TAB_(COLS|COLUMNS)", 1013, "user requested cancel of current operation", -1, 1);
  // The listing is sorted by name; EMP stays unequal because its place 2 script failed, with the
  // error appended after the place.
  run();
  // EMP, the first pair, failed on place 2; DEPT differs by its column.
  EXPECT_EQ(rowTexts(), (QStringList{"DEPT|SCOTT|TABLE|内容不一致",
                                     "EMP|SCOTT|TABLE|内容不一致 (比較先２: ORA-01013: user requested cancel of current operation)"}));
}

}  // namespace
