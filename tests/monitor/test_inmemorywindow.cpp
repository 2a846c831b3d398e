// The In-Memory manager on the stand-in: the pools and parameters, the
// object settings that a table's INMEMORY clause gives and their removal,
// the find filter, the unit choice, the container root's PDB column and
// the outputs. Populated segments exist only where a fixture adds them (the
// stand-in populates nothing), as Oracle lists only populated segments.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include "monitor/dbinfosql.h"
#include "monitor/finmemorymng.h"
#include "monitor_fixture.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "support/responder.h"

using namespace kx;
using namespace kx::monitor;
using kx::test::Responder;
using db::sim::Response;

namespace {

class InMemoryWindow : public kx::test::MonitorFixture {
 protected:
  // ShowWindow can return null, as it does without the needed rights, so the size and show are
  // only applied to a window that exists.
  TfrmInMemoryMng* open(TfrmObject* o) {
    TfrmInMemoryMng* w = TfrmInMemoryMng::ShowWindow(o);
    if (w) {
      w->resize(1100, 600);
      w->show();
    }
    return w;
  }
  // Logs on as SYSTEM and keeps the object list in obj; returns null without opening a window if
  // the logon fails.
  TfrmInMemoryMng* openAsSystem() {
    obj = logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
    return obj ? open(obj) : nullptr;
  }
  void run(const QString& sql) {
    db::Connection& c = session(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
    db::Query q(&c);
    q.setSQL(sql);
    q.execute();
  }
  // Returns the first column of the first row as a string, or an empty string when the query gives
  // no row.
  QString scalar(const QString& sql) {
    db::Connection& c = session(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
    db::Query q(&c);
    q.setSQL(sql);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
  }
  // Adds a populated segment of SCOTT in USERS directly to V$IM_SEGMENTS, with CON_ID 0; an empty
  // part gives a NULL PARTITION_NAME rather than an empty string.
  void addSegment(const QString& name, const char* type, qint64 imSize, qint64 bytes, const QString& part = {}) {
    server->insertRow(QStringLiteral("V$IM_SEGMENTS"),
                      {{"OWNER", "SCOTT"}, {"SEGMENT_NAME", name}, {"PARTITION_NAME", part.isEmpty() ? QVariant() : QVariant(part)},
                       {"SEGMENT_TYPE", type}, {"TABLESPACE_NAME", "USERS"}, {"INMEMORY_SIZE", imSize}, {"BYTES", bytes},
                       {"BYTES_NOT_POPULATED", 0}, {"POPULATE_STATUS", "COMPLETED"}, {"INMEMORY_PRIORITY", "NONE"},
                       {"INMEMORY_COMPRESSION", "FOR QUERY LOW"}, {"CON_ID", 0}});
  }
  // Set by openAsSystem; stays null in tests that log on another way.
  TfrmObject* obj = nullptr;
};

TEST_F(InMemoryWindow, PoolsAndParametersOfTheInstance) {
  TfrmInMemoryMng* w = openAsSystem();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("インメモリ情報 - SYSTEM @ MONDB"));
  EXPECT_EQ(w->cmbSize->currentText(), QStringLiteral("KB"));
  // The last row is the sum row, so it is coloured differently and carries no icon.
  EXPECT_EQ(column(w->lstDbInfo, 0), (QStringList{"1MB POOL", "64KB POOL", "TOTAL SIZE"}));
  QTreeWidgetItem* total = w->lstDbInfo->topLevelItem(2);
  EXPECT_EQ(total->foreground(1).color(), QColor(Qt::blue));
  EXPECT_TRUE(total->icon(0).isNull());
  // nothing allocated: the usage is 0
  EXPECT_EQ(total->text(4), QStringLiteral("0.00 %"));
  EXPECT_EQ(total->text(1), QStringLiteral("0.00"));
  // the parameters whose names hold inmemory; inmemory_size from the parameter file (not set there)
  const QStringList names = column(w->lstImParam, 1);
  ASSERT_TRUE(names.contains(QStringLiteral("inmemory_size")));
  for (const QString& n : names) EXPECT_TRUE(n.contains(QStringLiteral("inmemory"))) << n.toStdString();
  // The row is found by name because the list's order is not fixed by the test.
  QTreeWidgetItem* size = w->lstImParam->topLevelItem(int(names.indexOf(QStringLiteral("inmemory_size"))));
  EXPECT_EQ(size->text(2), QString());
  EXPECT_EQ(size->text(3), QStringLiteral("可能"));
  // the pool list is never output: the outputs take the parameter list
  Responder::instance().message(QStringLiteral("クリップボードに出力しました。"));
  w->actOutputClipboard->trigger();
  EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("inmemory_size")));
  EXPECT_FALSE(QApplication::clipboard()->text().contains(QStringLiteral("1MB POOL")));
  // The file dialog is answered by recording the proposed name and cancelling, so no workbook is
  // written.
  QString proposed;
  Responder::instance().any(ui::ModalRequest::Kind::FileDialog, QString(), [&proposed](ui::ModalRequest& r) {
    proposed = r.value;
    return int(ui::IDCANCEL);
  });
  w->actOutputExcel->trigger();
  // The proposed name must end in IM_PRM_ plus today's date as yyyyMMdd plus .xlsx, for example
  // IM_PRM_20240105.xlsx.
  EXPECT_TRUE(proposed.endsWith(QStringLiteral("IM_PRM_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                                QStringLiteral(".xlsx")))
      << proposed.toStdString();

  // inmemory_size goes to the parameter file after the restart notice
  w->lstImParam->setCurrentItem(size);
  size->setSelected(true);
  // Queued answers in call order: 2G for the input prompt, then the restart notice, which also
  // shows that the change is not applied at once.
  Responder::instance()
      .input(QStringLiteral("inmemory_sizeの値を変更します。"), QStringLiteral("2G"))
      .message(QStringLiteral("再起動後に設定が反映されます。"));
  // Counts the statements sent so far, so since(mark) sees only those that the change sends.
  const int mark = int(server->statements().size());
  w->actChangeParams->trigger();
  EXPECT_TRUE(since(mark).contains(QStringLiteral("ALTER SYSTEM SET inmemory_size=2G SCOPE=SPFILE")));
  // 2G is stored as 2 × 1024³ = 2147483648 bytes.
  EXPECT_EQ(scalar(QStringLiteral("SELECT VALUE FROM V$SPPARAMETER WHERE NAME = 'inmemory_size'")), QStringLiteral("2147483648"));
  // The row is looked up by name again instead of through size, since the list is read again after
  // the change.
  const int row = int(column(w->lstImParam, 1).indexOf(QStringLiteral("inmemory_size")));
  EXPECT_EQ(w->lstImParam->topLevelItem(row)->text(2), QStringLiteral("2147483648"));
}

TEST_F(InMemoryWindow, ObjectSettingsListAndRemoval) {
  // Runs before the window opens, so the first load of the object list already holds EMP.
  run(QStringLiteral("ALTER TABLE SCOTT.EMP INMEMORY"));
  TfrmInMemoryMng* w = openAsSystem();
  ASSERT_NE(w, nullptr);
  w->pagInMemoryMng->setCurrentWidget(w->tabImObjects);
  ASSERT_EQ(w->lstImObject->topLevelItemCount(), 1);
  QTreeWidgetItem* emp = w->lstImObject->topLevelItem(0);
  EXPECT_EQ(emp->text(0), QStringLiteral("EMP"));
  EXPECT_EQ(emp->text(2), QStringLiteral("SCOTT"));
  EXPECT_EQ(emp->text(3), QStringLiteral("TABLE"));
  EXPECT_EQ(emp->text(5), QStringLiteral("FOR QUERY LOW"));
  // The container root test expects one more column here, the PDB name.
  EXPECT_EQ(w->lstImObject->columnCount(), 8);  // no PDB column outside a container root
  // the find box moved into this page
  EXPECT_TRUE(w->tabImObjects->isAncestorOf(w->pnlFind));

  QString proposed;
  Responder::instance().any(ui::ModalRequest::Kind::FileDialog, QString(), [&proposed](ui::ModalRequest& r) {
    proposed = r.value;
    return int(ui::IDCANCEL);
  });
  w->actOutputExcel->trigger();
  EXPECT_TRUE(proposed.contains(QStringLiteral("IM_OBJ_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))))
      << proposed.toStdString();

  w->lstImObject->setCurrentItem(emp);
  emp->setSelected(true);
  // Called directly so that the actions' enabled state reflects the selection made just above
  // before it is checked.
  w->UpdateActions();
  EXPECT_TRUE(w->actImCancellation->isEnabled());
  // The confirmation is answered IDYES; the completion message must follow for the queue to be
  // used up.
  Responder::instance()
      .message(QStringLiteral("IM列ストアの設定を解除しますか？"), ui::IDYES)
      .message(QStringLiteral("IM列ストアの設定を解除しました。"));
  const int mark = int(server->statements().size());
  w->actImCancellation->trigger();
  EXPECT_TRUE(since(mark).contains(QStringLiteral("ALTER TABLE SCOTT.EMP NO INMEMORY")));
  // The list is read again after the removal, and EMP no longer appears in it.
  EXPECT_EQ(w->lstImObject->topLevelItemCount(), 0);
  EXPECT_EQ(scalar(QStringLiteral("SELECT INMEMORY FROM DBA_TABLES WHERE OWNER = 'SCOTT' AND TABLE_NAME = 'EMP'")),
            QStringLiteral("DISABLED"));
}

TEST_F(InMemoryWindow, OneFailingRowIsAlwaysShown) {
  run(QStringLiteral("ALTER TABLE SCOTT.EMP INMEMORY"));
  run(QStringLiteral("ALTER TABLE SCOTT.DEPT INMEMORY"));
  TfrmInMemoryMng* w = openAsSystem();
  ASSERT_NE(w, nullptr);
  w->pagInMemoryMng->setCurrentWidget(w->tabImObjects);
  ASSERT_EQ(w->lstImObject->topLevelItemCount(), 2);
  // DelErr is turned on to show that a single failing row is still reported despite it.
  kxOption.DelErr = true;
  // one selected row that fails: shown whatever DelErr says, no completion, no reload
  server->injectError(QStringLiteral("^ALTER TABLE SCOTT\\.DEPT NO INMEMORY"), 54, QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired"));
  // DEPT is expected in the first row, ahead of EMP.
  QTreeWidgetItem* dept = w->lstImObject->topLevelItem(0);
  ASSERT_EQ(dept->text(0), QStringLiteral("DEPT"));
  w->lstImObject->setCurrentItem(dept);
  dept->setSelected(true);
  QStringList shown;
  // Collects each error's message instead of showing it, so the test can count what would have
  // been shown.
  ui::KxApplication::setErrorHandler([&shown](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      shown << QString::fromUtf8(ex.what());
    }
  });
  Responder::instance().message(QStringLiteral("IM列ストアの設定を解除しますか？"), ui::IDYES);
  w->actImCancellation->trigger();
  // Restores the default handler so that later steps and tests report errors as usual.
  ui::KxApplication::setErrorHandler({});
  // Only the confirmation was queued, so this checks that no completion message was asked for.
  Responder::instance().verify();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].contains(QStringLiteral("ORA-00054")));
  // Both rows remain because the list was not reloaded after the failure.
  EXPECT_EQ(w->lstImObject->topLevelItemCount(), 2);
  // two selected rows with DelErr: the failing one is skipped silently
  server->injectError(QStringLiteral("^ALTER TABLE SCOTT\\.DEPT NO INMEMORY"), 54, QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired"));
  w->lstImObject->selectAll();
  Responder::instance()
      .message(QStringLiteral("IM列ストアの設定を解除しますか？"), ui::IDYES)
      .message(QStringLiteral("IM列ストアの設定を解除しました。"));
  w->actImCancellation->trigger();
  // EMP was removed and the list reloaded; DEPT's failure was skipped without any error being
  // shown.
  EXPECT_EQ(column(w->lstImObject, 0), QStringList{QStringLiteral("DEPT")});
}

TEST_F(InMemoryWindow, SegmentsInTheChosenUnitAndTheFindFilter) {
  // 1649267441664 bytes is 1.5 TB in memory out of 3 TB on disk, the largest segment.
  addSegment(QStringLiteral("EMP"), "TABLE", 1649267441664LL, 3298534883328LL);
  // A segment of zero bytes, used to check that the rate does not stop the load.
  addSegment(QStringLiteral("EMPTY_SEG"), "TABLE", 0, 0);
  addSegment(QStringLiteral("DEPT"), "TABLE", 1535, 4096);
  TfrmInMemoryMng* w = openAsSystem();
  ASSERT_NE(w, nullptr);
  w->pagInMemoryMng->setCurrentWidget(w->tabImSegment);
  ASSERT_EQ(w->lstImSegment->topLevelItemCount(), 3);
  EXPECT_EQ(w->lstImSegment->topLevelItem(0)->text(0), QStringLiteral("EMP"));  // largest first
  // In KB, 1649267441664 / 1024 = 1610612736, shown with separators and two decimals.
  EXPECT_EQ(w->lstImSegment->topLevelItem(0)->text(5), QStringLiteral("1,610,612,736.00"));
  w->cmbSize->setCurrentText(QStringLiteral("TB"));
  // QComboBox emits activated only on user interaction, so it is emitted by hand to make the
  // window apply the new unit.
  emit w->cmbSize->activated(w->cmbSize->currentIndex());
  // 1649267441664 / 1024⁴ = 1.5.
  EXPECT_EQ(w->lstImSegment->topLevelItem(0)->text(5), QStringLiteral("1.50"));
  w->cmbSize->setCurrentText(QStringLiteral("B"));
  emit w->cmbSize->activated(w->cmbSize->currentIndex());
  // Row 1 is DEPT, since rows run from largest to smallest: EMP, then DEPT at 1535, then EMPTY_SEG
  // at 0. In bytes it is shown without decimals.
  EXPECT_EQ(w->lstImSegment->topLevelItem(1)->text(5), QStringLiteral("1,535"));
  // a segment of 0 bytes has no rate, and the page still loads
  w->pagInMemoryMng->setCurrentWidget(w->tabObjComp);
  ASSERT_EQ(w->lstImObjComp->topLevelItemCount(), 3);
  // Rates are right-aligned in a fixed width. EMPTY_SEG's 0 of 0 gives 0.00 %, and EMP's half of
  // its bytes in memory gives 50.00 %.
  const QStringList rates = column(w->lstImObjComp, 6);
  EXPECT_TRUE(rates.contains(QStringLiteral("    0.00 %")));
  EXPECT_TRUE(rates.contains(QStringLiteral("   50.00 %"))) << rates.join(u'|').toStdString();

  // find: typed in lower case, shown and bound in upper case between two %
  w->txtFind->setFocus();
  // Lower-case input is shown in upper case.
  QTest::keyClicks(w->txtFind, QStringLiteral("dep"));
  EXPECT_EQ(w->txtFind->text(), QStringLiteral("DEP"));
  // The log is emptied so the bind check below sees only the search's own statements.
  server->clearLog();
  QTest::keyClick(w->txtFind, Qt::Key_Return);
  EXPECT_EQ(column(w->lstImObjComp, 0), QStringList{QStringLiteral("DEPT")});
  bool bound = false;
  for (const auto& l : server->log())
    for (const auto& [n, v] : l.binds)
      if (v == QLatin1String("%DEP%")) bound = true;
  EXPECT_TRUE(bound);
  // only blanks: no filter
  w->txtFind->setText(QStringLiteral("   "));
  w->actRefresh->trigger();
  EXPECT_EQ(w->lstImObjComp->topLevelItemCount(), 3);

  // a compression unit of EMP, joined to its object and tablespace
  const QString objd = scalar(QStringLiteral("SELECT OBJECT_ID FROM DBA_OBJECTS WHERE OWNER = 'SCOTT' AND OBJECT_NAME = 'EMP' AND OBJECT_TYPE = 'TABLE'"));
  const QString tsn = scalar(QStringLiteral("SELECT TS# FROM V$TABLESPACE WHERE NAME = 'USERS'"));
  server->insertRow(QStringLiteral("V$IM_HEADER"), {{"OBJD", objd.toLongLong()}, {"TSN", tsn.toLongLong()}, {"ALLOCATED_LEN", 1048576},
                                                    {"NUM_ROWS", 14}, {"NUM_COLS", 8}, {"CON_ID", 0}});
  // The find text is cleared so that it does not filter out EMP on the compression-unit page.
  w->txtFind->clear();
  w->cmbSize->setCurrentText(QStringLiteral("KB"));
  w->pagInMemoryMng->setCurrentWidget(w->tabIMCU);
  ASSERT_EQ(w->lstImcu->topLevelItemCount(), 1);
  QTreeWidgetItem* u = w->lstImcu->topLevelItem(0);
  EXPECT_EQ(u->text(0), QStringLiteral("EMP"));
  EXPECT_EQ(u->text(4), QStringLiteral("USERS"));
  // ALLOCATED_LEN 1048576 / 1024 = 1,024.00 in KB.
  EXPECT_EQ(u->text(5), QStringLiteral("1,024.00"));
  EXPECT_EQ(u->text(6), QStringLiteral("14"));
}

TEST_F(InMemoryWindow, ContainerRootAddsThePdbColumnAndOpensNothing) {
  db::sim::ServerSettings s;
  s.kind = db::sim::DbKind::Container;
  auto cdb = db::sim::makeSampleServer(s);
  // Registered under its own name so that LogonAs can reach the container database beside MONDB.
  db::sim::Server::registerDatabase(QStringLiteral("CDBDB"), cdb);
  TfrmObject* o = LogonAs({QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"), QStringLiteral("CDBDB")});
  ASSERT_NE(o, nullptr);
  TfrmInMemoryMng* w = open(o);
  ASSERT_NE(w, nullptr);
  // the root's own pools only
  EXPECT_EQ(w->lstDbInfo->topLevelItemCount(), 3);
  w->pagInMemoryMng->setCurrentWidget(w->tabImSegment);
  // Eight columns as in ObjectSettingsListAndRemoval, plus the PDB name at index 8.
  EXPECT_EQ(w->lstImSegment->columnCount(), 9);
  EXPECT_EQ(w->lstImSegment->headerItem()->text(8), QStringLiteral("PDB名"));
  w->pagInMemoryMng->setCurrentWidget(w->tabObjComp);
  EXPECT_EQ(w->lstImObjComp->headerItem()->text(9), QStringLiteral("PDB名"));
  w->close();
  // Unregistered so that later tests do not find CDBDB.
  db::sim::Server::unregisterDatabase(QStringLiteral("CDBDB"));
}

TEST_F(InMemoryWindow, WithoutRightsTheWindowWarnsAndDoesNotOpen) {
  // Without this role SCOTT is not allowed to open the window.
  run(QStringLiteral("REVOKE SELECT_CATALOG_ROLE FROM SCOTT"));
  TfrmObject* o = logon(QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  ASSERT_NE(o, nullptr);
  // The only answer queued is the warning; ShowWindow must show it and return null.
  Responder::instance().message(QString::fromUtf8(kNoRightsWarning));
  EXPECT_EQ(TfrmInMemoryMng::ShowWindow(o), nullptr);
}

}  // namespace
