// The Statspack window over a PERFSTAT schema made on the sample database:
// the ownership check, the snapshot list, a snapshot the server refuses, and
// reports, purges and truncation through a fake sqlplus that records its
// arguments and standard input and writes (or not) the report file.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include "editor/kxmemo.h"

#include "common/kxutils.h"
#include "monitor/fstatspack.h"
#include "monitor/statspackrun.h"
#include "monitor_fixture.h"
#include "platform/db/query.h"
#include "platform/process/toolprocess.h"
#include "platform/ui/kxui.h"
#include "support/responder.h"

using namespace kx;
using namespace kx::monitor;
using kx::test::Responder;

namespace {

// PERFSTAT's password; the tests check that it never shows up in sqlplus's arguments or in any
// file the program writes.
constexpr const char* kPassword = "Perf_Secret9";

// Grabs the window only when KX_SHOTS names a folder, and uses the parent of a non-window child.
void statspackShot(QWidget* w, const char* name) {
  const QString shots = qEnvironmentVariable("KX_SHOTS");
  if (shots.isEmpty()) return;
  QWidget* frame = w->parentWidget() && !w->isWindow() ? w->parentWidget() : w;
  frame->grab().save(shots + QLatin1Char('/') + QLatin1String(name));
}

class StatspackWindow : public kx::test::MonitorFixture {
 protected:
  void SetUp() override {
    MonitorFixture::SetUp();
    // StatsOption is shared state and is changed below, so it is saved here and restored in
    // TearDown.
    savedStats = StatsOption;
    // SYSTEM creates PERFSTAT with just the grants needed for one table and one package.
    db::Connection& sys = session(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
    run(sys, QStringLiteral("CREATE USER PERFSTAT IDENTIFIED BY ") + QLatin1String(kPassword));
    run(sys, QStringLiteral("GRANT CREATE SESSION, CREATE TABLE, CREATE PROCEDURE, UNLIMITED TABLESPACE TO PERFSTAT"));
    db::Connection& perf = session(QStringLiteral("PERFSTAT"), QString::fromLatin1(kPassword));
    run(perf, QStringLiteral("CREATE TABLE STATS$SNAPSHOT (SNAP_ID NUMBER, SNAP_TIME DATE, SNAP_LEVEL NUMBER)"));
    // Snapshots 3, 7 and 12, all at level 5. The day comes from id % 9 + 1, so 3 gives 4, 7 gives
    // 8 and 12 gives 4, which keeps each day a single digit.
    for (int id : {3, 7, 12})
      run(perf, QStringLiteral("INSERT INTO STATS$SNAPSHOT VALUES (%1, DATE '2026-12-0%2', 5)").arg(id).arg(id % 9 + 1));
    run(perf, QStringLiteral("COMMIT"));
    // The package without snap: calling it fails as on a broken install.
    run(perf, QStringLiteral("CREATE PACKAGE STATSPACK AS PROCEDURE PURGE_ALL; END;"));
    // The scripts are found by name; their content is SQL*Plus's business.
    for (const char* s : {"spreport.sql", "sppurge.sql", "sptrunc.sql", "myreport.sql"}) {
      // Empty files are enough, because only their presence and names are checked; myreport.sql
      // exists for the name check in ReportChecksComeFirst.
      QFile f(dir.path() + QLatin1Char('/') + QLatin1String(s));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    StatsOption.StatsPack = dir.path() + QStringLiteral("/spreport.sql");
    StatsOption.Purge = dir.path() + QStringLiteral("/sppurge.sql");
    StatsOption.Truncate = dir.path() + QStringLiteral("/sptrunc.sql");
    // The reports folder does not exist yet, so writing the report also depends on the folder
    // being created.
    StatsOption.Report = dir.path() + QStringLiteral("/reports/REPORT.LST");
    // Records argv and standard input (appended per run); writes the report
    // file named on the fifth input line unless KX_NOREPORT is set.
    const QByteArray d = QFile::encodeName(dir.path());
    kxOption.SQLPlus = fakeProgram(QStringLiteral("sqlplus"),
                                   "cat > \"" + d + "/in\"\n"
                                   "cat \"" + d + "/in\" >> \"" + d + "/stdin\"\n"
                                   "echo ---- >> \"" + d + "/stdin\"\n"
                                   "if [ -z \"$KX_NOREPORT\" ]; then\n"
                                   "  r=$(sed -n 5p \"" + d + "/in\" | tr -d '\"')\n"
                                   "  case \"$r\" in /*) printf 'DataBase    DB Id\\fLoad Profile\\n' > \"$r\";; esac\n"
                                   "fi\n"
                                   "exit ${KX_EXIT:-0}\n");
  }
  // The environment switches are cleared so that later tests do not inherit a missing report or a
  // failing exit code.
  void TearDown() override {
    StatsOption = savedStats;
    qunsetenv("KX_NOREPORT");
    qunsetenv("KX_EXIT");
    MonitorFixture::TearDown();
  }
  static void run(db::Connection& c, const QString& sql) {
    db::Query q(&c);
    q.setSQL(sql);
    q.execute();
  }
  // Returns empty when sqlplus never ran, which ReportChecksComeFirst relies on.
  QString stdinText() {
    QFile f(dir.path() + QStringLiteral("/stdin"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // ShowWindow's result is used without a check, because for PERFSTAT the window is expected to
  // open.
  TfrmStatsPack* openAsPerfstat() {
    obj = logon(QStringLiteral("PERFSTAT"), QString::fromLatin1(kPassword));
    if (!obj) return nullptr;
    TfrmStatsPack* w = TfrmStatsPack::ShowWindow(obj);
    w->resize(1016, 551);
    w->show();
    return w;
  }
  // Clears any earlier selection, then selects the rows whose id in column 0 is listed.
  void select(TfrmStatsPack* w, const QStringList& ids) {
    w->lstSnapshot->clearSelection();
    for (int i = 0; i < w->lstSnapshot->topLevelItemCount(); ++i)
      if (ids.contains(w->lstSnapshot->topLevelItem(i)->text(0))) w->lstSnapshot->topLevelItem(i)->setSelected(true);
  }
  // No file the program wrote holds the password.
  void expectNoPasswordInFiles() {
    // Covers the program's temporary folder, the report folder and the private temporary folder,
    // searching subfolders as well.
    QStringList roots = {kxOption.TempDir, dir.path() + QStringLiteral("/reports"), process::PrivateTempFolder()};
    for (const QString& root : roots) {
      QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) { EXPECT_FALSE(f.readAll().contains(kPassword)) << f.fileName().toStdString(); }
      }
    }
  }
  TStatsOption savedStats;
  TfrmObject* obj = nullptr;
};

TEST_F(StatspackWindow, AnotherUserIsRefused) {
  TfrmObject* scott = logon(QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  ASSERT_NE(scott, nullptr);
  Responder::instance().message(QStringLiteral("STATSPACK専用のユーザーで接続してください。"));
  // SCOTT is not the Statspack owner, so a message is shown and the open aborts with EAbort;
  // verify confirms that the expected message appeared.
  EXPECT_THROW(TfrmStatsPack::ShowWindow(scott), EAbort);
  Responder::instance().verify();
}

TEST_F(StatspackWindow, ListsTheSnapshotsAndRefusedSnapshot) {
  TfrmStatsPack* w = openAsPerfstat();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("STATSPACK - PERFSTAT @ MONDB"));
  // Snapshots are listed in ascending id order, each shown at level 5.
  EXPECT_EQ(column(w->lstSnapshot, 0), QStringList({"3", "7", "12"}));
  EXPECT_EQ(column(w->lstSnapshot, 2), QStringList({"LEVEL5", "LEVEL5", "LEVEL5"}));
  // Viewing needs a pair of snapshots, while truncation needs no selection.
  EXPECT_FALSE(w->actView->isEnabled());
  EXPECT_TRUE(w->actTruncate->isEnabled());
  select(w, {"3", "7"});
  EXPECT_TRUE(w->actView->isEnabled());

  const int mark = int(server->statements().size());
  Responder::instance()
      .any(ui::ModalRequest::Kind::ComboQuery, QStringLiteral("取得レベルを選択してください。"),
           [](ui::ModalRequest& r) {
             // The level prompt opens on index 1 (level 5) with five choices at this version;
             // picking index 4 asks for level 10.
             EXPECT_EQ(r.itemIndex, 1);
             EXPECT_EQ(r.items.size(), 5);
             r.itemIndex = 4;
             return int(ui::IDOK);
           })
      .message(QStringLiteral("スナップショットの取得に失敗しました。"));
  // The package has no snap, so the block fails, a message is shown and EAbort is thrown.
  EXPECT_THROW(w->actExecExecute(), EAbort);
  Responder::instance().verify();
  const QStringList sent = since(mark);
  ASSERT_FALSE(sent.isEmpty());
  EXPECT_TRUE(sent.join(QLatin1Char('\n')).contains(QStringLiteral("    RET := statspack.snap(10);")));
  // The failed snapshot adds nothing to the list.
  EXPECT_EQ(column(w->lstSnapshot, 0), QStringList({"3", "7", "12"}));
}

TEST_F(StatspackWindow, ReportThroughSQLPlus) {
  TfrmStatsPack* w = openAsPerfstat();
  ASSERT_NE(w, nullptr);
  // 12 listed above 7: the begin id is still 7.
  w->lstSnapshot->ColumnClick(0);
  ASSERT_EQ(w->lstSnapshot->topLevelItem(0)->text(0), QStringLiteral("12"));
  select(w, {"7", "12"});
  Responder::instance()
      .message(QStringLiteral("STATSPACKのレポート出力を実行しますか？"), ui::IDYES)
      .message(QStringLiteral("STATSPACKの実行が完了しました。"));
  w->actView->trigger();
  Responder::instance().verify();
  const QString report = dir.path() + QStringLiteral("/reports/REPORT.LST");
  // The credentials go through standard input with @MONDB, and the script path is quoted through
  // QuoteName.
  EXPECT_EQ(stdinText(), QStringLiteral("CONNECT PERFSTAT/") + QLatin1String(kPassword) + QStringLiteral("@MONDB\n@") +
                             QuoteName(dir.path() + QStringLiteral("/spreport.sql")) + QStringLiteral("\n7\n12\n\"") +
                             report + QStringLiteral("\"\nEXIT\n----\n"));
  const QStringList args = recordedArgs();
  // sqlplus starts with /nolog, which keeps the password off its command line.
  EXPECT_TRUE(args.contains(QStringLiteral("/nolog")));
  EXPECT_FALSE(args.join(QLatin1Char(' ')).contains(QLatin1String(kPassword)));
  // Form feeds show as blanks.
  EXPECT_EQ(w->txtLog->Line(0), QStringLiteral("DataBase    DB Id Load Profile"));
  EXPECT_EQ(StatsOption.Report, report);
  expectNoPasswordInFiles();
  // The section heading's explanation.
  EXPECT_TRUE(w->SectionHintAt(0, 2).startsWith(QStringLiteral("インスタンス名")));
  EXPECT_TRUE(w->SectionHintAt(0, 15).isEmpty());
  statspackShot(w, "statspack_report.png");

  // A script that writes no report is a failure.
  qputenv("KX_NOREPORT", "1");
  Responder::instance()
      .message(QStringLiteral("STATSPACKのレポート出力を実行しますか？"), ui::IDYES)
      .message(QStringLiteral("STATSPACKの実行に失敗しました。"));
  w->actView->trigger();
  Responder::instance().verify();
  // The log keeps its progress line even when the run fails.
  EXPECT_TRUE(w->txtLog->Text().startsWith(QStringLiteral("レポートファイルの生成中...")));
}

TEST_F(StatspackWindow, ReportChecksComeFirst) {
  TfrmStatsPack* w = openAsPerfstat();
  ASSERT_NE(w, nullptr);
  select(w, {"7"});
  Responder::instance().message(QStringLiteral("スナップショットを2つ選択する必要があります。"));
  EXPECT_THROW(w->actViewExecute(), EAbort);
  select(w, {"3", "7"});
  w->txtStatsPack->setText(dir.path() + QStringLiteral("/missing.sql"));
  Responder::instance().message(QStringLiteral("指定したSQLファイルが存在していません。"));
  EXPECT_THROW(w->actViewExecute(), EAbort);
  w->txtStatsPack->setText(dir.path() + QStringLiteral("/myreport.sql"));
  Responder::instance().message(QStringLiteral("レポート出力用のSQLファイルでない可能性があります。"), ui::IDNO);
  EXPECT_THROW(w->actViewExecute(), EAbort);
  Responder::instance().verify();
  EXPECT_TRUE(stdinText().isEmpty());
}

TEST_F(StatspackWindow, LocalDatabaseAndSysDBA) {
  TfrmStatsPack* w = openAsPerfstat();
  ASSERT_NE(w, nullptr);
  // A database of <LOCAL> drops the @ suffix, and SysDBA appends AS SysDBA to the CONNECT line.
  obj->dbsMain().params().setValue(QStringLiteral("Database"), QStringLiteral("<LOCAL>"));
  obj->dbsMain().params().setValue(QStringLiteral("AuthMode"), QStringLiteral("SysDBA"));
  select(w, {"3", "7"});
  Responder::instance()
      .message(QStringLiteral("STATSPACKのレポート出力を実行しますか？"), ui::IDYES)
      .message(QStringLiteral("STATSPACKの実行が完了しました。"));
  w->actView->trigger();
  Responder::instance().verify();
  // The lower of the two selected ids, 3, is the begin id, and 7 is the end id.
  EXPECT_TRUE(stdinText().contains(QStringLiteral("\n3\n7\n"))) << stdinText().toStdString();
  const QString first = stdinText().section(QLatin1Char('\n'), 0, 0);
  EXPECT_EQ(first, QStringLiteral("CONNECT PERFSTAT/") + QLatin1String(kPassword) + QStringLiteral(" AS SysDBA"));
}

TEST_F(StatspackWindow, PurgeRunsOncePerSnapshotAndReportsWhatIsLeft) {
  TfrmStatsPack* w = openAsPerfstat();
  ASSERT_NE(w, nullptr);
  select(w, {"3", "7", "12"});
  // The fake script deletes nothing: the list read afterwards still has them.
  Responder::instance()
      .message(QStringLiteral("選択したスナップショットを削除しますか？"), ui::IDYES)
      .message(QStringLiteral("削除されなかったスナップショット: 3, 7, 12"));
  w->actDelete->trigger();
  Responder::instance().verify();
  // The ---- separator splits the input into one run per snapshot, each passing its id twice.
  const QStringList runs = stdinText().split(QStringLiteral("----\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(runs.size(), 3);
  const QStringList ids = {"3", "7", "12"};
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(runs.at(i).endsWith(QStringLiteral("sppurge.sql\"\n") + ids.at(i) + QLatin1Char('\n') + ids.at(i) +
                                    QStringLiteral("\nEXIT\n")))
        << runs.at(i).toStdString();
  expectNoPasswordInFiles();
}

TEST_F(StatspackWindow, TruncateFailsOnAnExitCode) {
  TfrmStatsPack* w = openAsPerfstat();
  ASSERT_NE(w, nullptr);
  // A non-zero exit code alone marks the truncation as failed.
  qputenv("KX_EXIT", "3");
  const int mark = int(server->statements().size());
  Responder::instance()
      .message(QStringLiteral("すべてのスナップショットを削除しますか？"), ui::IDYES)
      .message(QStringLiteral("スナップショットの削除に失敗しました。"));
  w->actTruncate->trigger();
  Responder::instance().verify();
  EXPECT_TRUE(stdinText().endsWith(QStringLiteral("sptrunc.sql\"\n\nEXIT\n----\n")));
  // The list is read again anyway.
  EXPECT_TRUE(since(mark).join(QLatin1Char('\n')).contains(QStringLiteral("FROM STATS$SNAPSHOT")));
  // Cleared so that the second run exits with 0 and reports success.
  qunsetenv("KX_EXIT");
  Responder::instance()
      .message(QStringLiteral("すべてのスナップショットを削除しますか？"), ui::IDYES)
      .message(QStringLiteral("スナップショットを削除しました。"));
  w->actTruncate->trigger();
  Responder::instance().verify();
}

}  // namespace
