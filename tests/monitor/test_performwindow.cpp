// The performance window on the sample database as SYSTEM: the four pages
// from the stand-in's V$SYSSTAT, V$SGASTAT, V$PGASTAT and
// V$SEGMENT_STATISTICS, saving a snapshot, its history column and its
// deletion, increments, the find filter, the Excel output and the automatic
// save at disconnect.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "app/apphooks.h"
#include "app/mainwin.h"
#include "monitor/fperform.h"
#include "monitor/fstatlist.h"
#include "monitor/performdata.h"
#include "monitor_fixture.h"
#include "platform/registry/registry.h"
#include "platform/ui/kxui.h"
#include "platform/xlsx/xlsxbook.h"
#include "support/responder.h"

using namespace kx;
using namespace kx::monitor;
using kx::test::Responder;

namespace {

// Saves a picture of the window into the folder named by KX_SHOTS and does nothing when that
// variable is unset or empty. A child widget is grabbed through its parent so that the frame
// around it is in the picture.
void performShot(QWidget* w, const char* name) {
  const QString shots = qEnvironmentVariable("KX_SHOTS");
  if (shots.isEmpty()) return;
  QWidget* frame = w->parentWidget() && !w->isWindow() ? w->parentWidget() : w;
  frame->grab().save(shots + QLatin1Char('/') + QLatin1String(name));
}

// Logs on as SYSTEM and clears the snapshot folder before and after each test, so snapshot files
// written in one test never appear as history columns in another.
class PerformWindow : public kx::test::MonitorFixture {
 protected:
  void SetUp() override {
    MonitorFixture::SetUp();
    // SnapshotFiles and the history columns read this folder, so each test must start with it
    // empty.
    QDir(perform::SnapshotFolder()).removeRecursively();
    // LastAutoSave is global and saving changes it. It is kept here and restored in TearDown so
    // that each auto-save test sees only the value it sets.
    savedLast = LastAutoSave;
    obj = logon("SYSTEM", "MANAGER");
    ASSERT_NE(obj, nullptr);
  }
  void TearDown() override {
    // Clearing the hook keeps the one registered by PerformAutoSaveWindow from running at a
    // disconnect in a later test.
    app::SetPerformAutoSave({});
    LastAutoSave = savedLast;
    QDir(perform::SnapshotFolder()).removeRecursively();
    MonitorFixture::TearDown();
  }
  // Shows the performance window for the logged-on object at a fixed size. Returns null when
  // ShowWindow gives back no window.
  TfrmPerform* open() {
    TfrmPerform* w = TfrmPerform::ShowWindow(obj);
    if (w) {
      w->resize(1000, 560);
      w->show();
    }
    return w;
  }
  // Returns the index of the first top-level row whose text in the given column equals text, or -1
  // when none does. This lets a test find a statistic by name, whatever order the server returned
  // it in.
  static int rowOf(const TkxListView* l, int column, const QString& text) {
    for (int i = 0; i < l->topLevelItemCount(); ++i)
      if (l->topLevelItem(i)->text(column) == text) return i;
    return -1;
  }
  // Plants a snapshot file named kind, then MONDB, then the stamp and ".log", for example
  // PGASTATMONDB202312010900.log. Its contents come from SnapshotBytes, so tests can supply
  // history with chosen values and times.
  void writeSnapshot(const QString& kind, const QString& stamp, const QList<perform::KeyValue>& rows) {
    // mkpath is needed because SetUp removed the folder.
    QDir().mkpath(perform::SnapshotFolder());
    QFile f(perform::SnapshotFolder() + kind + QStringLiteral("MONDB") + stamp + QStringLiteral(".log"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(perform::SnapshotBytes(rows));
  }
  TfrmObject* obj = nullptr;
  double savedLast = 0;
};

TEST_F(PerformWindow, FourPagesFromTheServer) {
  TfrmPerform* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("パフォーマンス情報 - SYSTEM @ MONDB"));
  const int r = rowOf(w->lstSysStat, 2, QStringLiteral("session logical reads"));
  ASSERT_GE(r, 0);
  const QTreeWidgetItem* it = w->lstSysStat->topLevelItem(r);
  // The statistic number is right-aligned to four characters ("%4d"), so its text is four
  // characters long whatever the number.
  EXPECT_EQ(it->text(0).size(), 4);  // "%4d"
  EXPECT_EQ(it->text(0).trimmed(), it->text(0).trimmed().toInt() >= 0 ? it->text(0).trimmed() : QString());
  // Oracle's class of "session logical reads" is 1 (User).
  EXPECT_EQ(it->text(1), QStringLiteral("USER "));
  // Column 3 holds the value, and it must be filled.
  EXPECT_FALSE(it->text(3).isEmpty());
  // Marked rows: Oracle's "consistent gets" carries its explanation.
  const int cg = rowOf(w->lstSysStat, 2, QStringLiteral("consistent gets"));
  ASSERT_GE(cg, 0);
  // A row that has an explanation carries true in UserRole of column 0. HintFor returns that
  // explanation for the row on the given page.
  EXPECT_TRUE(w->lstSysStat->topLevelItem(cg)->data(0, Qt::UserRole).toBool());
  EXPECT_TRUE(w->HintFor(perform::pgSysStat, w->lstSysStat->topLevelItem(cg)).startsWith(QStringLiteral("ブロックに対して")));
  performShot(w, "perform_sysstat.png");

  // Switching pages makes the window read that page. The SGA and PGA lists hold the name in column
  // 1.
  w->pagStat->setCurrentIndex(perform::pgSGAStat);
  EXPECT_GE(rowOf(w->lstSGAStat, 1, QStringLiteral("free memory")), 0);
  w->pagStat->setCurrentIndex(perform::pgPGAStat);
  EXPECT_GE(rowOf(w->lstPGAStat, 1, QStringLiteral("aggregate PGA target parameter")), 0);
  // The find panel is moved onto the current page, so after the switch to PGA its parent is
  // tabPGAStat.
  EXPECT_EQ(w->pnlFind->parentWidget(), w->tabPGAStat);
  // since(mark) returns only the statements sent after this point, which here means those sent for
  // the segment page.
  const int mark = server->statements().size();
  w->pagStat->setCurrentIndex(perform::pgSegStat);
  EXPECT_GT(w->lstSegStat->topLevelItemCount(), 0);
  EXPECT_GE(rowOf(w->lstSegStat, 3, QStringLiteral("logical reads")), 0);
  const QStringList sent = since(mark);
  ASSERT_FALSE(sent.isEmpty());
  // The segment page sums its values by statistic name, so its last statement groups by
  // STATISTIC_NAME.
  EXPECT_TRUE(sent.last().contains(QStringLiteral("GROUP BY STATISTIC_NAME"))) << sent.last().toStdString();
  // The I/O page ignores the find text; with nothing checked nothing is asked.
  for (int i = 0; i < w->chkShowColumn->count(); ++i) w->chkShowColumn->item(i)->setCheckState(Qt::Unchecked);
  const int before = server->statements().size();
  w->actRefresh->trigger();
  // The refresh sends no statement and empties the list rather than keeping the old rows.
  EXPECT_EQ(server->statements().size(), before);
  EXPECT_EQ(w->lstSegStat->topLevelItemCount(), 0);
}

TEST_F(PerformWindow, FindKeepsMatchingStatistics) {
  TfrmPerform* w = open();
  ASSERT_NE(w, nullptr);
  // The find text is in upper case while the names are in lower case, so the match must ignore
  // case.
  w->txtFind->setText(QStringLiteral("SORTS"));
  w->actRefresh->trigger();
  ASSERT_GT(w->lstSysStat->topLevelItemCount(), 0);
  for (int i = 0; i < w->lstSysStat->topLevelItemCount(); ++i)
    EXPECT_TRUE(w->lstSysStat->topLevelItem(i)->text(2).contains(QStringLiteral("sorts"), Qt::CaseInsensitive));
  EXPECT_GE(rowOf(w->lstSysStat, 2, QStringLiteral("sorts (memory)")), 0);
}

TEST_F(PerformWindow, SaveShowsItsColumnAndDeleteRemovesIt) {
  TfrmPerform* w = open();
  ASSERT_NE(w, nullptr);
  w->txtFind->setText(QStringLiteral("SORTS"));
  // Increments are switched on before the save to check that the file still gets absolute values
  // and that the checkbox is set again afterwards.
  w->chkInc->setChecked(true);
  // The save question is answered Yes, then the completion message is expected. verify fails if
  // either one is missing.
  Responder::instance()
      .message(QStringLiteral("現在のパフォーマンス情報を保存しますか？"), ui::IDYES)
      .message(QStringLiteral("保存が完了しました。"));
  w->actSave->trigger();
  Responder::instance().verify();
  const QStringList files =
      perform::SnapshotFiles(perform::SnapshotFolder(), QStringLiteral("SYSSTAT"), QStringLiteral("MONDB"));
  ASSERT_EQ(files.size(), 1);
  // Unfiltered, absolute values; the increments come back, the find text stays empty.
  EXPECT_TRUE(w->chkInc->isChecked());
  EXPECT_TRUE(w->txtFind->text().isEmpty());
  QFile f(perform::SnapshotFolder() + files.at(0));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // The file begins with the UTF-8 byte order mark.
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  const QList<perform::KeyValue> lines = perform::ParseSnapshot(bytes);
  // There is one line per list row. The find text is cleared for the save, so this count is the
  // unfiltered list.
  EXPECT_EQ(lines.size(), w->lstSysStat->topLevelItemCount());
  bool found = false;
  for (const perform::KeyValue& kv : lines)
    if (kv.first.endsWith(QStringLiteral("session logical reads")) && kv.first.size() == 4 + 21) found = true;
  EXPECT_TRUE(found);
  // A manual save sets LastAutoSave as well, so the automatic save counts its days from this save.
  EXPECT_GT(LastAutoSave, 0);
  // The history column is headed by the snapshot's time.
  ASSERT_EQ(w->lstSysStat->columnCount(), 5);
  EXPECT_EQ(w->lstSysStat->headerItem()->text(4), w->FileNameToDate(files.at(0)));
  // FileNameToDate turns the stamp in the file name into a 14-character heading. The next test
  // shows 202312050900 becoming "23/12/05 09:00".
  EXPECT_EQ(w->lstSysStat->headerItem()->text(4).size(), 14);

  // Drives the delete dialog: it must list the one snapshot under its date, and that entry is
  // checked and deleted.
  Responder::instance().dialog(QStringLiteral("TfrmStatList"), [&](QDialog& d) {
    auto* dlg = static_cast<TfrmStatList*>(&d);
    EXPECT_EQ(dlg->lstLog->count(), 1);
    EXPECT_EQ(dlg->lstLog->item(0)->text(), w->FileNameToDate(files.at(0)));
    dlg->lstLog->item(0)->setCheckState(Qt::Checked);
    dlg->btnDelete->click();
    return d.result();
  });
  w->actDelete->trigger();
  Responder::instance().verify();
  EXPECT_TRUE(perform::SnapshotFiles(perform::SnapshotFolder(), QStringLiteral("SYSSTAT"), QStringLiteral("MONDB")).isEmpty());
  // With its file gone, the history column goes too, leaving the four fixed columns.
  EXPECT_EQ(w->lstSysStat->columnCount(), 4);
}

TEST_F(PerformWindow, ThreeNewestSnapshotsAsIncrements) {
  TfrmPerform* w = open();
  ASSERT_NE(w, nullptr);
  w->pagStat->setCurrentIndex(perform::pgPGAStat);
  const int r = rowOf(w->lstPGAStat, 1, QStringLiteral("aggregate PGA target parameter"));
  ASSERT_GE(r, 0);
  const qint64 v = w->lstPGAStat->topLevelItem(r)->text(2).toLongLong();
  // v must exceed 100 so that every value planted below stays positive.
  ASSERT_GT(v, 100);
  const QString key = QStringLiteral("aggregate PGA target parameter");
  // Five PGASTAT snapshots. The three newest hold v-100, v-70 and v-30, which give known
  // increments.
  writeSnapshot(QStringLiteral("PGASTAT"), QStringLiteral("202312010900"), {{key, QStringLiteral("1")}});
  writeSnapshot(QStringLiteral("PGASTAT"), QStringLiteral("202312020900"), {{key, QStringLiteral("2")}});
  writeSnapshot(QStringLiteral("PGASTAT"), QStringLiteral("202312030900"), {{key, QString::number(v - 100)}});
  writeSnapshot(QStringLiteral("PGASTAT"), QStringLiteral("202312040900"), {{key, QString::number(v - 70)}});
  writeSnapshot(QStringLiteral("PGASTAT"), QStringLiteral("202312050900"), {{key, QString::number(v - 30)}});
  // A corrupt file of another kind does not disturb the list.
  writeSnapshot(QStringLiteral("SGASTAT"), QStringLiteral("202312050900"), {});
  // Only the three newest files are shown, so the snapshots holding 1 and 2 never appear.
  w->txtLogCount->setValue(3);
  w->actRefresh->trigger();
  // Three fixed columns plus three history columns, newest first: column 3 is 12/05 and column 5
  // is 12/03.
  ASSERT_EQ(w->lstPGAStat->columnCount(), 6);
  EXPECT_EQ(w->lstPGAStat->headerItem()->text(3), QStringLiteral("23/12/05 09:00"));
  EXPECT_EQ(w->lstPGAStat->headerItem()->text(5), QStringLiteral("23/12/03 09:00"));
  const QTreeWidgetItem* it = w->lstPGAStat->topLevelItem(r);
  EXPECT_EQ(it->text(3), QString::number(v - 30));
  // With increments, each column shows its difference from the next older one. Current v minus
  // (v-30) gives 30, (v-30) minus (v-70) gives 40, and (v-70) minus (v-100) gives 30. The oldest
  // shown column has no base and keeps its full value, v-100.
  w->chkInc->setChecked(true);
  w->actRefresh->trigger();
  it = w->lstPGAStat->topLevelItem(r);
  EXPECT_EQ(it->text(2), QStringLiteral("30"));
  EXPECT_EQ(it->text(3), QStringLiteral("40"));
  EXPECT_EQ(it->text(4), QStringLiteral("30"));
  EXPECT_EQ(it->text(5), QString::number(v - 100));
  // Rows the snapshots lack count 0: their full value shows.
  const int other = r == 0 ? 1 : 0;
  ASSERT_LT(other, w->lstPGAStat->topLevelItemCount());
  EXPECT_TRUE(w->lstPGAStat->topLevelItem(other)->text(5).isEmpty());
  // Increments are switched off, the page is left and re-entered, then increments go back on with
  // a count of 1. That must leave 3 fixed columns + 1 history column = 4.
  w->chkInc->setChecked(false);
  w->pagStat->setCurrentIndex(perform::pgSysStat);
  w->pagStat->setCurrentIndex(perform::pgPGAStat);
  w->chkInc->setChecked(true);
  w->txtLogCount->setValue(1);
  w->actRefresh->trigger();
  EXPECT_EQ(w->lstPGAStat->columnCount(), 4);
  // Returns to three columns of absolute values for the picture and for the checks below.
  w->txtLogCount->setValue(3);
  w->chkInc->setChecked(false);
  w->actRefresh->trigger();
  performShot(w, "perform_history.png");

  // A corrupt newest file leaves its column empty and the others as they were.
  {
    // A newest file whose contents do not parse still gives a heading taken from its name, but its
    // cells stay empty. The older values move one column right unchanged.
    QFile bad(perform::SnapshotFolder() + QStringLiteral("PGASTATMONDB202312060900.log"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray("\xFF\xFE\x00garbage\r\n\x01", 14));
  }
  w->actRefresh->trigger();
  EXPECT_EQ(w->lstPGAStat->headerItem()->text(3), QStringLiteral("23/12/06 09:00"));
  EXPECT_TRUE(w->lstPGAStat->topLevelItem(r)->text(3).isEmpty());
  EXPECT_EQ(w->lstPGAStat->topLevelItem(r)->text(4), QString::number(v - 30));
  // Removing the file and refreshing restores the three earlier columns before the export.
  QFile::remove(perform::SnapshotFolder() + QStringLiteral("PGASTATMONDB202312060900.log"));
  w->actRefresh->trigger();

  // The Excel output: the PGA sheet starts with the names in column A.
  const QString book = dir.path() + QStringLiteral("/out/pga");
  Responder::instance().file(book).message(QStringLiteral("ファイルに出力しました。"));
  w->actExcel->trigger();
  Responder::instance().verify();
  const auto cells = xlsx::ReadSheet(book + QStringLiteral(".xlsx"));
  // Row 1 holds the headings. A statistic at list row r lands on sheet row r + 2, one for the
  // heading row and one because sheet rows start at 1.
  EXPECT_EQ(cells.value("A1").text, QStringLiteral("項目名"));
  EXPECT_EQ(cells.value("B1").text, QStringLiteral("現在値"));
  EXPECT_EQ(cells.value("C1").text, QStringLiteral("23/12/05 09:00"));
  EXPECT_EQ(cells.value(QStringLiteral("A%1").arg(r + 2)).text, key);
  EXPECT_EQ(cells.value(QStringLiteral("C%1").arg(r + 2)).text, QString::number(v - 30));
  // Name, current value and three history columns fill A to E, so F1 must be empty.
  EXPECT_FALSE(cells.contains(QStringLiteral("F1")));
}

TEST_F(PerformWindow, ExcelProposesThePagePrefix) {
  TfrmPerform* w = open();
  ASSERT_NE(w, nullptr);
  // Each page with the file name proposed for its export; the system page uses DBSTAT and the
  // segment page uses IOSTAT.
  struct Case {
    int page;
    const char* name;
  } cases[] = {{perform::pgSysStat, "DBSTAT.xlsx"}, {perform::pgSGAStat, "SGASTAT.xlsx"},
               {perform::pgPGAStat, "PGASTAT.xlsx"}, {perform::pgSegStat, "IOSTAT.xlsx"}};
  // The extension option is set in upper case, yet the expected names end in lower-case ".xlsx".
  kxOption.ExcelExt = QStringLiteral(".XLSX");
  for (const Case& c : cases) {
    w->pagStat->setCurrentIndex(c.page);
    QString proposed;
    // Any file dialog is answered Cancel after its proposed value is recorded, so no workbook is
    // written.
    Responder::instance().any(kx::ui::ModalRequest::Kind::FileDialog, QString(), [&](kx::ui::ModalRequest& r) {
      proposed = r.value;
      return int(ui::IDCANCEL);
    });
    w->actExcel->trigger();
    Responder::instance().verify();
    // The folder of the option and the page's prefix, without a date.
    EXPECT_EQ(proposed, kxOption.ExcelDir + QString::fromLatin1(c.name));
  }
}

// Registers the window as the handler of the automatic save and switches saving on, with a 30-day
// interval and a question before saving.
class PerformAutoSaveWindow : public PerformWindow {
 protected:
  void SetUp() override {
    PerformWindow::SetUp();
    RegisterPerformWindow();
    kxOption.PerformMode = pmSave;
    kxOption.PerformDay = 30;
    kxOption.PerformDialog = true;
  }
  // Counts every file in the snapshot folder, of any kind.
  int snapshotCount() const { return int(QDir(perform::SnapshotFolder()).entryList(QDir::Files).size()); }
};

TEST_F(PerformAutoSaveWindow, CancelStopsTheDisconnect) {
  // A LastAutoSave of 0 makes the save due.
  LastAutoSave = 0;
  // Cancel at the question must stop the logoff. The test then expects no file, a form that is
  // still current, and LastAutoSave unchanged.
  Responder::instance().message(
      QStringLiteral("パフォーマンス情報の自動保存設定が有効になっています。\r\n現在のパフォーマンス情報を保存しますか？"),
      ui::IDCANCEL);
  QAction* logoff = main->findChild<QAction*>(QStringLiteral("actDBLogoff"));
  ASSERT_NE(logoff, nullptr);
  logoff->trigger();
  Responder::instance().verify();
  EXPECT_EQ(snapshotCount(), 0);
  EXPECT_NE(main->CurrentForm(), nullptr);
  EXPECT_EQ(LastAutoSave, 0);
}

TEST_F(PerformAutoSaveWindow, YesSavesTheFourLists) {
  // 31 days ago is past the 30-day PerformDay, so the question used is the one about the overdue
  // save.
  LastAutoSave = TRegistry::toOleDate(QDateTime::currentDateTime()) - 31;
  Responder::instance()
      .message(QStringLiteral("前回の自動保存から30日以上が経過しています。"), ui::IDYES)
      .message(QStringLiteral("保存しました。"));
  app::RunPerformAutoSave(obj);
  Responder::instance().verify();
  // One file for each list; the segment list's kind is SEGSTAL.
  for (const char* kind : {"SYSSTAT", "SGASTAT", "PGASTAT", "SEGSTAL"})
    EXPECT_EQ(perform::SnapshotFiles(perform::SnapshotFolder(), QString::fromLatin1(kind), QStringLiteral("MONDB")).size(),
              1)
        << kind;
  TfrmPerform* w = TfrmPerform::Find(obj);
  ASSERT_NE(w, nullptr);
  // The window's history count is back.
  EXPECT_EQ(w->txtLogCount->value(), 10);
  // LastAutoSave is an OLE date counted in days, so this checks that it was set within the last
  // day.
  EXPECT_GT(LastAutoSave, TRegistry::toOleDate(QDateTime::currentDateTime()) - 1);
}

TEST_F(PerformAutoSaveWindow, NotDueOrSilent) {
  // 29 days: nothing; no DBA role: nothing; the option off: nothing.
  LastAutoSave = TRegistry::toOleDate(QDateTime::currentDateTime()) - 29;
  app::RunPerformAutoSave(obj);
  // With the mode pmNone nothing is written, even when LastAutoSave is 0.
  kxOption.PerformMode = pmNone;
  LastAutoSave = 0;
  app::RunPerformAutoSave(obj);
  EXPECT_EQ(snapshotCount(), 0);
  TfrmObject* scott = logon("SCOTT", "TIGER");
  ASSERT_NE(scott, nullptr);
  kxOption.PerformMode = pmSave;
  // With saving on and LastAutoSave still 0, the SCOTT logon still writes nothing.
  app::RunPerformAutoSave(scott);
  EXPECT_EQ(snapshotCount(), 0);
  // Without the question the save neither asks nor reports and leaves its window open.
  kxOption.PerformDialog = false;
  app::RunPerformAutoSave(obj);
  // Four files, one for each list.
  EXPECT_EQ(snapshotCount(), 4);
  EXPECT_NE(TfrmPerform::Find(obj), nullptr);
}

}  // namespace
