// The database information window on the stand-in: the SGA board, the
// memory page and its advisors, the parameters, the redo log page and its
// dialog, the version and alert pages and a pluggable database's logging.
// Figures an idle stand-in cannot show (hit rates, advisories) are played
// as Oracle returns them for the statements the window sends.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "../sqlexec/ddlexec_user.h"
#include "monitor/dbinfosql.h"
#include "platform/db/query.h"
#include "monitor/fdb.h"
#include "monitor/fdbadvice.h"
#include "monitor/fredolog.h"
#include "monitor_fixture.h"
#include "platform/ui/kxui.h"
#include "support/responder.h"

using namespace kx;
using namespace kx::monitor;
using kx::test::Responder;
using db::sim::Response;

namespace {

QString exact(const char* sql) { return QLatin1Char('^') + QRegularExpression::escape(QLatin1String(sql)) + QLatin1Char('$'); }

class DbWindow : public kx::test::MonitorFixture {
 protected:
  void SetUp() override {
    MonitorFixture::SetUp();
    kxOption.ShowDDL = false;
    kxOption.AlertLogPas.clear();
  }
  TfrmDB* open(TfrmObject* o) {
    TfrmDB* w = TfrmDB::ShowWindow(o);
    if (w) {
      w->resize(900, 640);
      w->show();
    }
    return w;
  }
  TfrmDB* openAsSystem() {
    obj = logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
    return obj ? open(obj) : nullptr;
  }
  QStringList altersSince(int mark) const {
    QStringList out;
    for (const QString& s : since(mark))
      if (s.startsWith(QLatin1String("ALTER"))) out << s;
    return out;
  }
  TfrmObject* obj = nullptr;
};

TEST_F(DbWindow, SgaBoardOfTheInstance) {
  TfrmDB* w = openAsSystem();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("データベース情報 - SYSTEM @ MONDB"));
  EXPECT_EQ(w->pagDB->currentWidget(), w->tabSGA);
  // the sizes the instance reports, in MB
  db::Connection& c = session(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  db::Query q(&c);
  q.setSQL(QStringLiteral("SELECT SUM(VALUE) FROM V$SGA"));
  q.open();
  const QString sum = q.field(0).asDecimal();
  q.close();
  EXPECT_EQ(w->pnlTotal->text(), FormatDecimalDiv(sum, 1048576, 2));
  EXPECT_EQ(w->pnlFixed->text(), FormatThousands(8897416.0 / 1048576, 0, 12));
  // 19c reports the row cache, not a "dictionary cache" row: the size is a dash
  EXPECT_EQ(w->pnlDictionary->text(), QStringLiteral("-"));
  EXPECT_NE(w->pnlLibrary->text(), QStringLiteral("-"));
  EXPECT_FALSE(w->pnlRedoRetries->text().isEmpty());
  EXPECT_EQ(w->lblDBHint->text(), QStringLiteral("ﾋｯﾄ率が低い場合(80%未満) → DB_CACHE_SIZE を拡大"));
  // a second window for the same caption is not opened
  EXPECT_EQ(TfrmDB::ShowWindow(obj), nullptr);
}

TEST_F(DbWindow, IndicatorColoursOfPlayedFigures) {
  server->script(exact(kLibraryCacheSQL), Response::rowsOf({"P", "R"}, {{0, 0}}));
  server->script(exact(kRowCacheSQL), Response::rowsOf({"G", "M"}, {{1000, 150}}));
  server->script(exact(kBufferReadsSQL), Response::rowsOf({"L", "P"}, {{1000, 100}}));
  const int retries = server->script(exact(kRedoRetriesSQL), Response::rowsOf({"V"}, {{100}}));
  TfrmDB* w = openAsSystem();
  ASSERT_NE(w, nullptr);
  // no pins: 0.00% in red
  EXPECT_EQ(w->pnlLCRate->text(), QStringLiteral("0.00%"));
  EXPECT_EQ(w->pnlLCRate->property("indicator").toInt(), int(TIndicatorColour::Red));
  EXPECT_EQ(w->pnlLCRequests->text(), QStringLiteral("           0"));
  EXPECT_EQ(w->pnlDCRate->text(), QStringLiteral("85.00%"));
  EXPECT_EQ(w->pnlDCRate->property("indicator").toInt(), int(TIndicatorColour::Yellow));
  EXPECT_EQ(w->pnlDBRate->text(), QStringLiteral("90.00%"));
  EXPECT_EQ(w->pnlDBRate->property("indicator").toInt(), int(TIndicatorColour::Normal));
  EXPECT_EQ(w->pnlDBLogical->text(), QStringLiteral("       1,000"));
  EXPECT_EQ(w->pnlRedoRetries->property("indicator").toInt(), int(TIndicatorColour::Yellow));
  EXPECT_EQ(w->pnlRedoRetries->palette().color(QPalette::Window), QColor(Qt::yellow));
  Q_UNUSED(retries);
  server->clearScripts();
  server->script(exact(kRedoRetriesSQL), Response::rowsOf({"V"}, {{101}}));
  w->actRefresh->trigger();
  EXPECT_EQ(w->pnlRedoRetries->text(), QStringLiteral("         101"));
  EXPECT_EQ(w->pnlRedoRetries->property("indicator").toInt(), int(TIndicatorColour::Red));
}

TEST_F(DbWindow, MemoryPageLoadsAndAppliesByRange) {
  TfrmDB* w = openAsSystem();
  ASSERT_NE(w, nullptr);
  w->pagDB->setCurrentWidget(w->tabMemory);
  // db_cache_size 0: the first unit that divides it
  EXPECT_EQ(w->txtBufferCacheSize->text(), QStringLiteral("0"));
  EXPECT_EQ(w->cmbBufferCacheSize->currentText(), QStringLiteral("GB"));
  EXPECT_EQ(w->txtPGAAggregateTarget->text(), QStringLiteral("512"));
  EXPECT_EQ(w->cmbPGAAggregateTarget->currentText(), QStringLiteral("MB"));
  EXPECT_TRUE(w->pnlSGAUsed2->text().endsWith(QStringLiteral(" MB")));
  EXPECT_TRUE(w->txtMemorySize->isEnabled());
  EXPECT_FALSE(w->txtPGAAggregateTarget->isEnabled());

  // nothing changed: nothing sent, no message
  int mark = int(server->statements().size());
  w->btnCommit->click();
  EXPECT_TRUE(altersSince(mark).isEmpty());

  // SGA/PGA: a whole number is sent and read back
  w->rdoKind->button(1)->click();
  EXPECT_TRUE(w->txtPGAAggregateTarget->isEnabled());
  EXPECT_FALSE(w->txtMemorySize->isEnabled());
  w->txtPGAAggregateTarget->setText(QStringLiteral("600"));
  Responder::instance().message(QStringLiteral("設定値を変更しました。"));
  mark = int(server->statements().size());
  w->btnCommit->click();
  EXPECT_EQ(altersSince(mark), QStringList{QStringLiteral("ALTER SYSTEM SET PGA_AGGREGATE_TARGET = 600M")});
  EXPECT_EQ(w->txtPGAAggregateTarget->text(), QStringLiteral("600"));

  // a size with a decimal point: a message naming the parameter, nothing sent, the text kept
  w->txtPGAAggregateTarget->setText(QStringLiteral("1.5"));
  Responder::instance().message(QStringLiteral("PGA_AGGREGATE_TARGET には整数を指定して下さい。"));
  mark = int(server->statements().size());
  w->btnCommit->click();
  EXPECT_TRUE(altersSince(mark).isEmpty());
  EXPECT_EQ(w->txtPGAAggregateTarget->text(), QStringLiteral("1.5"));

  // 全体: the parameter file and the restart notice
  w->actRefresh->trigger();
  w->rdoKind->button(0)->click();
  w->txtMemoryMaxSize->setText(QStringLiteral("4"));
  w->cmbMemoryMaxSize->setCurrentText(QStringLiteral("GB"));
  Responder::instance().message(QStringLiteral("設定値を変更しました。\r\n変更した内容はインスタンス再起動後に有効になります。"));
  mark = int(server->statements().size());
  w->btnCommit->click();
  EXPECT_EQ(altersSince(mark), QStringList{QStringLiteral("ALTER SYSTEM SET MEMORY_MAX_TARGET = 4G SCOPE = SPFILE")});
  EXPECT_EQ(w->txtMemoryMaxSize->text(), QStringLiteral("4"));
  EXPECT_EQ(w->cmbMemoryMaxSize->currentText(), QStringLiteral("GB"));
}

TEST_F(DbWindow, SingleRangeKeepsInMemoryOffOnAPluggableDatabase) {
  db::sim::ServerSettings s;
  s.version = QStringLiteral("12.1.0.2.0");
  s.kind = db::sim::DbKind::Pluggable;
  auto pdb = db::sim::makeSampleServer(s);
  db::sim::Server::registerDatabase(QStringLiteral("PDBDB"), pdb);
  TfrmObject* o = LogonAs({QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"), QStringLiteral("PDBDB")});
  ASSERT_NE(o, nullptr);
  TfrmDB* w = open(o);
  ASSERT_NE(w, nullptr);
  w->pagDB->setCurrentWidget(w->tabMemory);
  w->rdoKind->button(2)->click();
  EXPECT_TRUE(w->txtSharedPoolSize->isEnabled());
  EXPECT_FALSE(w->txtIMSize->isEnabled());
  EXPECT_FALSE(w->cmbIMSize->isEnabled());
  w->close();
  db::sim::Server::unregisterDatabase(QStringLiteral("PDBDB"));
}

TEST_F(DbWindow, AdvisorDialogs) {
  server->script(QStringLiteral("FROM V\\$SHARED_POOL_ADVICE"),
                 Response::rowsOf({"S", "F", "T", "TF"}, {{336, 0.999, 10, 0.9}, {368, 1, 20, 1}, {400, 1.087, 25, 1.1}}));
  server->script(QStringLiteral("FROM V\\$LIBRARYCACHE GROUP BY NAMESPACE"),
                 Response::rowsOf({"N", "P", "H", "R"}, {{"BODY", 0, 0, 0}, {"SQL AREA", 8000000000LL, 6000000000LL, 3}}));
  server->script(QStringLiteral("FROM V\\$PGA_TARGET_ADVICE"),
                 Response::rowsOf({"T", "H", "O"}, {{268435456, 90.5, 2}, {536870912, 99, 0}}));
  TfrmDB* w = openAsSystem();
  ASSERT_NE(w, nullptr);
  w->pagDB->setCurrentWidget(w->tabMemory);
  w->rdoKind->button(2)->click();
  Responder::instance().dialog(QStringLiteral("frmSharedAdvice"), [](QDialog& d) {
    auto* hits = d.findChild<QTableWidget*>(QStringLiteral("grdHits"));
    auto* data = d.findChild<QTableWidget*>(QStringLiteral("grdData"));
    EXPECT_EQ(hits->rowCount(), 2);
    EXPECT_EQ(hits->item(0, 3)->text(), QString());  // no pins: no rate
    EXPECT_EQ(hits->item(1, 1)->text(), QStringLiteral("  8000000000"));
    EXPECT_EQ(hits->item(1, 3)->text(), QStringLiteral("   75.0000"));
    EXPECT_EQ(data->rowCount(), 3);
    EXPECT_EQ(data->item(0, 1)->text(), QStringLiteral("    0.9990"));
    EXPECT_NE(data->item(0, 0)->foreground().color(), QColor(Qt::blue));
    EXPECT_EQ(data->item(1, 0)->foreground().color(), QColor(Qt::blue));
    EXPECT_EQ(data->item(1, 3)->foreground().color(), QColor(Qt::blue));
    return int(QDialog::Accepted);
  });
  w->btnSharedPoolSize->click();
  // the PGA row of the current target in MB
  w->rdoKind->button(1)->click();
  ASSERT_TRUE(w->btnPGAAggregateTarget->isEnabled());
  Responder::instance().dialog(QStringLiteral("frmPGAAdvice"), [](QDialog& d) {
    auto* data = d.findChild<QTableWidget*>(QStringLiteral("grdData"));
    EXPECT_EQ(data->rowCount(), 2);
    EXPECT_EQ(data->item(1, 0)->text(), QStringLiteral("         512"));
    EXPECT_EQ(data->item(1, 0)->foreground().color(), QColor(Qt::blue));
    EXPECT_NE(data->item(0, 0)->foreground().color(), QColor(Qt::blue));
    return int(QDialog::Accepted);
  });
  w->btnPGAAggregateTarget->click();
}

TEST_F(DbWindow, BufferCacheDialogOpensWithoutLogicalReads) {
  server->script(QStringLiteral("FROM V\\$SYSSTAT WHERE NAME IN \\('session logical reads'"),
                 Response::rowsOf({"N", "V"}, {{"session logical reads", 0}, {"physical reads", 0}}));
  TfrmDB* w = openAsSystem();
  ASSERT_NE(w, nullptr);
  w->pagDB->setCurrentWidget(w->tabMemory);
  Responder::instance().dialog(QStringLiteral("frmCacheAdvice"), [](QDialog& d) {
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("pnlHitRate"))->text(), QString());
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("pnlRequests"))->text(), QStringLiteral("         0"));
    // the advisory is on (db_cache_advice ON) but has no rows: the header and one empty row
    EXPECT_TRUE(d.findChild<QCheckBox*>(QStringLiteral("chkCacheAdvice"))->isChecked());
    auto* data = d.findChild<QTableWidget*>(QStringLiteral("grdData"));
    EXPECT_EQ(data->rowCount(), 1);
    EXPECT_EQ(data->item(0, 0), nullptr);
    return int(QDialog::Accepted);
  });
  w->btnBufferCacheSize->click();
}

TEST_F(DbWindow, ParametersFindChangeAndCopy) {
  TfrmDB* w = openAsSystem();
  ASSERT_NE(w, nullptr);
  w->pagDB->setCurrentWidget(w->tabParam);
  const int all = w->lstParameter->topLevelItemCount();
  EXPECT_GT(all, 20);
  EXPECT_TRUE(w->actOutputClipboard->isEnabled());
  w->txtFind->setText(QStringLiteral("SGA"));
  w->btnFind->click();
  const QStringList names = column(w->lstParameter, 1);
  EXPECT_TRUE(names.contains(QStringLiteral("sga_target")));
  EXPECT_TRUE(names.contains(QStringLiteral("sga_max_size")));
  for (const QString& n : names) EXPECT_TRUE(n.contains(QStringLiteral("sga"))) << n.toStdString();
  w->txtFind->clear();
  w->btnFind->click();
  EXPECT_EQ(w->lstParameter->topLevelItemCount(), all);

  const auto select = [w](const QString& name) -> QTreeWidgetItem* {
    for (int i = 0; i < w->lstParameter->topLevelItemCount(); ++i) {
      QTreeWidgetItem* it = w->lstParameter->topLevelItem(i);
      if (it->text(1) == name) {
        w->lstParameter->setCurrentItem(it);
        it->setSelected(true);
        return it;
      }
    }
    return nullptr;
  };
  // a parameter that cannot be changed: nothing happens (the responder fails on any dialog)
  ASSERT_NE(select(QStringLiteral("processes")), nullptr);
  EXPECT_EQ(w->lstParameter->currentItem()->text(3), QStringLiteral("不可"));
  w->lstParameterDblClick();

  // open_cursors changed and read back
  ASSERT_NE(select(QStringLiteral("open_cursors")), nullptr);
  Responder::instance().input(QStringLiteral("open_cursorsの値を変更します。"), QStringLiteral("500"));
  int mark = int(server->statements().size());
  w->lstParameterDblClick();
  EXPECT_EQ(altersSince(mark), QStringList{QStringLiteral("ALTER SYSTEM SET open_cursors=500")});
  QTreeWidgetItem* oc = select(QStringLiteral("open_cursors"));
  ASSERT_NE(oc, nullptr);
  EXPECT_EQ(oc->text(2), QStringLiteral("500"));

  // Ctrl+C copies the selected row
  w->lstParameter->setFocus();
  QTest::keyClick(w->lstParameter, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), oc->text(0) + QStringLiteral("\topen_cursors\t500\t可能"));

  // a deferred parameter
  ASSERT_NE(select(QStringLiteral("sort_area_size")), nullptr);
  Responder::instance().input(QStringLiteral("sort_area_sizeの値を変更します。"), QStringLiteral("65536"));
  mark = int(server->statements().size());
  w->lstParameterDblClick();
  EXPECT_EQ(altersSince(mark), QStringList{QStringLiteral("ALTER SYSTEM SET sort_area_size=65536 DEFERRED")});

  // a string value is quoted; a value that does not fit the type is refused before sending
  ASSERT_NE(select(QStringLiteral("open_cursors")), nullptr);
  Responder::instance()
      .input(QStringLiteral("open_cursorsの値を変更します。"), QStringLiteral("500 SCOPE=SPFILE"))
      .message(QStringLiteral("open_cursors には整数"));
  mark = int(server->statements().size());
  w->lstParameterDblClick();
  EXPECT_TRUE(altersSince(mark).isEmpty());

  // the clipboard output of the list: the outputs are off on other pages
  w->pagDB->setCurrentWidget(w->tabVersion);
  EXPECT_FALSE(w->actOutputClipboard->isEnabled());
  EXPECT_GT(w->lstVersion->count(), 0);
}

TEST_F(DbWindow, RedoTreeMenuAndDialog) {
  server->script(exact(kLogFileSQL),
                 Response::rowsOf({"GROUP#", "MEMBER", "BYTES", "THREAD#", "FIRST_CHANGE#", "FIRST_TIME", "STATUS", "STATUS"},
                                  {{1, "/u01/redo01a.log", 52428800, 1, 1000, "2026-12-14 10:00:00", "INACTIVE", ""},
                                   {1, "/u02/redo01b.log", 52428800, 1, 1000, "2026-12-14 10:00:00", "INACTIVE", ""},
                                   {2, "/u01/redo02a.log", 52428800, 1, 2000, "2026-12-14 11:00:00", "CURRENT", ""}}));
  TfrmDB* w = openAsSystem();
  ASSERT_NE(w, nullptr);
  w->pagDB->setCurrentWidget(w->tabLogFile);
  ASSERT_EQ(w->lstLogFile->topLevelItemCount(), 2);
  QTreeWidgetItem* g1 = w->lstLogFile->topLevelItem(0);
  ASSERT_EQ(g1->childCount(), 2);
  EXPECT_EQ(g1->child(0)->text(1), QStringLiteral("    51,200.0"));
  EXPECT_TRUE(g1->isExpanded());
  QTreeWidgetItem* current = w->lstLogFile->topLevelItem(1)->child(0);
  EXPECT_EQ(current->foreground(0).color(), QColor(Qt::red));
  EXPECT_EQ(current->foreground(6).color(), QColor(Qt::red));
  EXPECT_NE(g1->child(0)->foreground(0).color(), QColor(Qt::red));

  // a member added from a member node takes the parent's group
  w->lstLogFile->setCurrentItem(g1->child(1));
  w->popLogFilePopup();
  EXPECT_TRUE(w->mnuAddMember->isEnabled());
  EXPECT_TRUE(w->mnuDropMember->isEnabled());
  server->script(QStringLiteral("^ALTER DATABASE ADD LOGFILE MEMBER"), Response::affectedRows(0), 1);
  Responder::instance().dialog(QStringLiteral("frmRedoLog"), [](QDialog& d) {
    auto& r = static_cast<TfrmRedoLog&>(d);
    EXPECT_EQ(r.txtGroup->text(), QStringLiteral("1"));
    EXPECT_FALSE(r.txtGroup->isEnabled());
    EXPECT_FALSE(r.txtSize->isEnabled());
    r.txtFileName->setText(QStringLiteral("/u03/redo01c.log"));
    r.btnOk->click();
    return d.result();
  });
  int mark = int(server->statements().size());
  w->mnuAddMemberClick();
  EXPECT_EQ(altersSince(mark).value(0), QStringLiteral("ALTER DATABASE ADD LOGFILE MEMBER '/u03/redo01c.log' TO GROUP 1"));

  // the dialog keeps its entries after a refusal and an empty file name is refused
  Responder::instance().dialog(QStringLiteral("frmRedoLog"), [](QDialog& d) {
    auto& r = static_cast<TfrmRedoLog&>(d);
    EXPECT_EQ(r.cmbSize->currentText(), QStringLiteral("KB"));
    r.txtSize->setText(QStringLiteral("51200"));
    Responder::instance().message(QStringLiteral("ファイル名を指定して下さい。"));
    r.btnOk->click();
    EXPECT_EQ(d.result(), 0);
    r.txtFileName->setText(QStringLiteral("/u01/redo04.log"));
    return int(QDialog::Rejected);
  });
  mark = int(server->statements().size());
  w->mnuAddGroupClick();
  EXPECT_TRUE(altersSince(mark).isEmpty());

  // drop group asks first, No does nothing
  g1 = w->lstLogFile->topLevelItem(0);
  w->lstLogFile->setCurrentItem(g1->child(0));
  Responder::instance().message(QStringLiteral("REDOロググループを削除しますか？"), ui::IDNO);
  mark = int(server->statements().size());
  w->mnuDropGroupClick();
  EXPECT_TRUE(altersSince(mark).isEmpty());
}

TEST_F(DbWindow, RedoMenuDisabledOnAPluggableDatabase) {
  db::sim::ServerSettings s;
  s.kind = db::sim::DbKind::Pluggable;
  auto pdb = db::sim::makeSampleServer(s);
  db::sim::Server::registerDatabase(QStringLiteral("PDBDB"), pdb);
  TfrmObject* o = LogonAs({QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"), QStringLiteral("PDBDB")});
  ASSERT_NE(o, nullptr);
  TfrmDB* w = open(o);
  ASSERT_NE(w, nullptr);
  w->popLogFilePopup();
  for (QAction* a : {w->mnuAddGroup, w->mnuAddMember, w->mnuDropGroup, w->mnuDropMember, w->mnuSwitch})
    EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  w->close();
  db::sim::Server::unregisterDatabase(QStringLiteral("PDBDB"));
}

TEST_F(DbWindow, AlertLogFromTheFolderOfTheDatabase) {
  const QString folder = dir.path() + QStringLiteral("/alert/");
  QDir().mkpath(folder);
  TfrmDB* w = openAsSystem();
  ASSERT_NE(w, nullptr);
  // no folder stored: the folder is asked for first; cancelled, nothing is found
  Responder::instance().file(QString());
  w->pagDB->setCurrentWidget(w->tabAlertLog);
  EXPECT_EQ(w->txtLog->toPlainText(), QStringLiteral("指定先にアラートファイルが存在しません。"));
  EXPECT_TRUE(w->actSelectFolder->isEnabled());
  // chosen: kept for the database
  Responder::instance().file(folder);
  w->actSelectFolder->trigger();
  EXPECT_EQ(kxOption.AlertLogPas, QStringList{QStringLiteral("MONDB=") + folder});
  EXPECT_EQ(w->txtLog->toPlainText(), QStringLiteral("指定先にアラートファイルが存在しません。"));
  QFile f(folder + QStringLiteral("alert_orcl.log"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("Mon Dec 14 10:00:00 2026\nStarting ORACLE instance (normal)\n");
  f.close();
  w->actRefresh->trigger();
  EXPECT_TRUE(w->txtLog->toPlainText().contains(QStringLiteral("Starting ORACLE instance")));
  // a folder that is gone: the message, not an error
  QDir(folder).removeRecursively();
  w->actRefresh->trigger();
  EXPECT_EQ(w->txtLog->toPlainText(), QStringLiteral("指定先にアラートファイルが存在しません。"));
}

class PdbWindow : public DbWindow {
 protected:
  void SetUp() override {
    DbWindow::SetUp();
    db::sim::ServerSettings s;
    s.kind = db::sim::DbKind::Pluggable;
    s.pdbName = QStringLiteral("PDB1");
    pdb = db::sim::makeSampleServer(s);
    db::sim::Server::registerDatabase(QStringLiteral("PDBDB"), pdb);
    o = LogonAs({QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"), QStringLiteral("PDBDB")});
    ASSERT_NE(o, nullptr);
  }
  void TearDown() override {
    DbWindow::TearDown();
    db::sim::Server::unregisterDatabase(QStringLiteral("PDBDB"));
  }
  std::shared_ptr<db::sim::Server> pdb;
  TfrmObject* o = nullptr;
};

TEST_F(PdbWindow, NotRestrictedDisablesEverything) {
  TfrmDB* w = open(o);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->pagDB->isTabVisible(w->pagDB->indexOf(w->tabPdb)));
  w->pagDB->setCurrentWidget(w->tabPdb);
  EXPECT_FALSE(w->btnPdbCommit->isEnabled());
  for (QRadioButton* r : {w->rdoPdbLogging, w->rdoPdbNoLogging, w->rdoPdbForceLoggingYes, w->rdoPdbForceLoggingNo,
                          w->rdoPdbForceNoLoggingYes, w->rdoPdbForceNoLoggingNo})
    EXPECT_FALSE(r->isEnabled());
  EXPECT_FALSE(w->pnlMessage->isHidden());
  EXPECT_EQ(w->L_wPdbStatus->PDBName, QStringLiteral("PDB1"));
}

TEST_F(PdbWindow, AChangeIsReportedDoneOnlyWhenEveryStatementRan) {
  pdb->execNative(QStringLiteral("UPDATE main.V$PDBS SET RESTRICTED = 'YES'"));
  TfrmDB* w = open(o);
  ASSERT_NE(w, nullptr);
  w->pagDB->setCurrentWidget(w->tabPdb);
  ASSERT_TRUE(w->btnPdbCommit->isEnabled());
  EXPECT_TRUE(w->pnlMessage->isHidden());
  // no change
  Responder::instance().message(QStringLiteral("変更箇所が見つかりませんでした。"));
  w->btnPdbCommit->click();
  // coupling of the two force choices
  w->rdoPdbForceLoggingYes->click();
  EXPECT_TRUE(w->rdoPdbForceNoLoggingNo->isChecked());
  w->rdoPdbForceNoLoggingYes->click();
  EXPECT_TRUE(w->rdoPdbForceLoggingNo->isChecked());
  w->rdoPdbForceNoLoggingNo->click();

  // the server refuses the statement: the PDB changed to NOLOGGING after the
  // window read it, so the same value gives ORA-65154 and no success message
  pdb->execNative(QStringLiteral("UPDATE main.DBA_PDBS SET LOGGING = 'NOLOGGING'"));
  w->rdoPdbNoLogging->click();
  {
    kx::test::DdlExecUser user;
    user.close();
    const int mark = int(pdb->statements().size());
    w->btnPdbCommit->click();
    QStringList sent;
    for (const QString& s : pdb->statements().mid(mark))
      if (s.startsWith(QLatin1String("ALTER"))) sent << s;
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.value(0).toStdString(), "ALTER PLUGGABLE DATABASE PDB1\r\n     NOLOGGING \r\n");
  }
  // the window has read the PDB again: back to LOGGING is taken, reported as
  // done and read back
  w->rdoPdbLogging->click();
  {
    kx::test::DdlExecUser user;
    Responder::instance().message(QStringLiteral("PDB1 を更新しました。"));
    w->btnPdbCommit->click();
  }
  db::Connection c;
  c.params().add(QStringLiteral("User_Name=SYSTEM"));
  c.params().add(QStringLiteral("Password=MANAGER"));
  c.params().add(QStringLiteral("Database=PDBDB"));
  c.params().add(QStringLiteral("AuthMode=Normal"));
  c.open();
  db::Query q(&c);
  q.setSQL(QStringLiteral("SELECT LOGGING FROM DBA_PDBS WHERE PDB_NAME = 'PDB1'"));
  q.open();
  EXPECT_EQ(q.field(0).asString(), QStringLiteral("LOGGING"));
  q.close();
  c.close();
}

TEST_F(DbWindow, ContainerRootAndOldServersHaveNoPluggablePage) {
  for (auto [version, kind] : {std::pair{QStringLiteral("19.0.0.0.0"), db::sim::DbKind::Container},
                               std::pair{QStringLiteral("11.2.0.4.0"), db::sim::DbKind::Ordinary}}) {
    db::sim::ServerSettings s;
    s.version = version;
    s.kind = kind;
    auto srv = db::sim::makeSampleServer(s);
    const QString name = QStringLiteral("OTHERDB") + version.left(2);
    db::sim::Server::registerDatabase(name, srv);
    TfrmObject* o = LogonAs({QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"), name});
    ASSERT_NE(o, nullptr);
    TfrmDB* w = open(o);
    ASSERT_NE(w, nullptr) << version.toStdString();
    EXPECT_FALSE(w->pagDB->isTabVisible(w->pagDB->indexOf(w->tabPdb))) << version.toStdString();
    w->pagDB->setCurrentWidget(w->tabVersion);
    EXPECT_GT(w->lstVersion->count(), 0);
    w->close();
    db::sim::Server::unregisterDatabase(name);
  }
}

TEST_F(DbWindow, WithoutRightsTheWindowWarnsAndDoesNotOpen) {
  // the sample's SCOTT reads the instance through SELECT_CATALOG_ROLE: without it
  {
    db::Connection& dba = session(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
    db::Query q(&dba);
    q.setSQL(QStringLiteral("REVOKE SELECT_CATALOG_ROLE FROM SCOTT"));
    q.execute();
  }
  TfrmObject* o = logon(QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  ASSERT_NE(o, nullptr);
  Responder::instance().message(QString::fromUtf8(kNoRightsWarning));
  EXPECT_EQ(TfrmDB::ShowWindow(o), nullptr);
}

}  // namespace

namespace {

// The redo log page against the stand-in's own logs: a group added,
// switched to and dropped, each read back from V$LOG and V$LOGFILE.
TEST_F(DbWindow, RedoGroupAddedSwitchedAndDropped) {
  TfrmDB* w = openAsSystem();
  ASSERT_NE(w, nullptr);
  w->pagDB->setCurrentWidget(w->tabLogFile);
  ASSERT_EQ(w->lstLogFile->topLevelItemCount(), 3);
  EXPECT_EQ(w->lstLogFile->topLevelItem(2)->child(0)->text(5), QStringLiteral("CURRENT"));
  EXPECT_EQ(w->lstLogFile->topLevelItem(2)->child(0)->foreground(0).color(), QColor(Qt::red));

  // add group 4
  w->popLogFilePopup();
  ASSERT_TRUE(w->mnuAddGroup->isEnabled());
  Responder::instance().dialog(QStringLiteral("frmRedoLog"), [](QDialog& d) {
    auto& r = static_cast<TfrmRedoLog&>(d);
    r.txtGroup->setText(QStringLiteral("4"));
    r.txtFileName->setText(QStringLiteral("/u01/app/oracle/oradata/ORCL/redo04.log"));
    r.txtSize->setText(QStringLiteral("51200"));
    r.btnOk->click();
    return d.result();
  });
  w->mnuAddGroupClick();
  ASSERT_EQ(w->lstLogFile->topLevelItemCount(), 4);
  QTreeWidgetItem* g4 = w->lstLogFile->topLevelItem(3);
  EXPECT_EQ(g4->text(0), QStringLiteral("4"));
  EXPECT_EQ(g4->child(0)->text(1), QStringLiteral("    51,200.0"));
  EXPECT_EQ(g4->child(0)->text(5), QStringLiteral("UNUSED"));

  // the current group cannot be dropped: Oracle's error, the page as it was
  QStringList shown;
  ui::KxApplication::setErrorHandler([&shown](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      shown << QString::fromUtf8(ex.what());
    }
  });
  w->lstLogFile->setCurrentItem(w->lstLogFile->topLevelItem(2));
  Responder::instance().message(QStringLiteral("REDOロググループを削除しますか？"), ui::IDYES);
  w->popLogFilePopup();
  w->mnuDropGroup->trigger();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].contains(QStringLiteral("ORA-01623"))) << shown[0].toStdString();

  // switch: group 4 becomes current
  Responder::instance().message(QStringLiteral("REDOロググループを切替ますか？"), ui::IDYES);
  w->popLogFilePopup();
  w->mnuSwitch->trigger();
  EXPECT_EQ(w->lstLogFile->topLevelItem(3)->child(0)->text(5), QStringLiteral("CURRENT"));
  EXPECT_EQ(w->lstLogFile->topLevelItem(3)->child(0)->foreground(0).color(), QColor(Qt::red));
  EXPECT_NE(w->lstLogFile->topLevelItem(2)->child(0)->foreground(0).color(), QColor(Qt::red));

  // drop group 1
  w->lstLogFile->setCurrentItem(w->lstLogFile->topLevelItem(0)->child(0));
  Responder::instance().message(QStringLiteral("REDOロググループを削除しますか？"), ui::IDYES);
  const int mark = int(server->statements().size());
  w->popLogFilePopup();
  w->mnuDropGroup->trigger();
  ui::KxApplication::setErrorHandler({});
  EXPECT_EQ(shown.size(), 1);
  EXPECT_TRUE(since(mark).contains(QStringLiteral("ALTER DATABASE DROP LOGFILE GROUP 1")));
  QStringList groups;
  for (int i = 0; i < w->lstLogFile->topLevelItemCount(); ++i) groups << w->lstLogFile->topLevelItem(i)->text(0);
  EXPECT_EQ(groups, (QStringList{"2", "3", "4"}));
  db::Connection& c = session(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  db::Query q(&c);
  q.setSQL(QStringLiteral("SELECT COUNT(*) FROM V$LOGFILE WHERE GROUP# = 1"));
  q.open();
  EXPECT_EQ(q.field(0).asInteger(), 0);
}

}  // namespace
