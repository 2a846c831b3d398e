#include "monitor/tracewindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QMenu>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItem>

#include "app/frmobject.h"
#include "controls/listview.h"
#include "editor/editor.h"
#include "monitor/ftraceexec.h"
#include "platform/ui/kxui.h"
#include "sqlexec/sqlmemo.h"
#include "sqlexec/sqlwindow.h"

namespace kx::monitor {

TfrmTraceWindow::TfrmTraceWindow(QObject* owner) : TfrmMonitor(owner) {}

QString TfrmTraceWindow::database() const {
  IObjectListWindow* o = OwnerLink();
  return o ? o->DatabaseName() : QString();
}

void TfrmTraceWindow::AddTraceCommands(const QString& refreshHint) {
  actStartTrace = AddCommand("actStartTrace", QStringLiteral("開始(&S)"), QStringLiteral("トレースを開始します。"),
                             QStringLiteral("media-record"), 108);
  actEndTrace = AddCommand("actEndTrace", QStringLiteral("停止(&E)"), QStringLiteral("トレースを終了します。"),
                           QStringLiteral("media-playback-stop"), 109);
  tolCmd->addSeparator();
  actRefresh = AddCommand("actRefresh", QStringLiteral("表示(&V)"), refreshHint, QStringLiteral("view-refresh"), 86);
  actSelectFolder = AddCommand(
      "actSelectFolder", QStringLiteral("選択(&D)"),
      QStringLiteral("トレースフォルダを選択します。|トレースファイルが格納されているフォルダを選択します。"),
      QStringLiteral("folder-open"), 17);
  actOutput = AddCommand("actOutput", QStringLiteral("出力(&P)"), QStringLiteral("表の結果を外部に出力します。"),
                         QStringLiteral("document-save-as"), 36);
  actExit = AddCommand("actExit", QStringLiteral("終了(&X)"), QStringLiteral("画面を閉じます。"),
                       QStringLiteral("application-exit"), 42);
  actExcel = MakeAction("actExcel", QStringLiteral("Excel出力"), QStringLiteral("Excel出力|実行結果をEXCELに出力します。"),
                        QStringLiteral("x-office-spreadsheet"), 44);
  actCopy = MakeAction("actCopy", QStringLiteral("クリップボード出力"),
                       QStringLiteral("クリップボード出力|実行結果をクリップボードにコピーします。"),
                       QStringLiteral("edit-copy"), 21);
  popOutput = new QMenu(this);
  popOutput->setObjectName(QStringLiteral("popOutput"));
  popOutput->addAction(actExcel);
  popOutput->addAction(actCopy);
  if (auto* b = qobject_cast<QToolButton*>(tolCmd->widgetForAction(actOutput))) {
    b->setMenu(popOutput);
    b->setPopupMode(QToolButton::InstantPopup);
  }
  actExplan = MakeAction("actExplan", QStringLiteral("実行計画(&P)"),
                         QStringLiteral("実行計画|トレース情報内で選択中のSQL文に対する実行計画を表示します。"),
                         QStringLiteral("system-search"), 89);
  actSQLCopy = MakeAction("actSQLCopy", QStringLiteral("SQL文をコピー(&C)"),
                          QStringLiteral("SQL文をコピー|トレース情報内で選択中のSQL文を、クリップボードにコピーします。"),
                          QStringLiteral("edit-copy"), 21);

  connect(actStartTrace, &QAction::triggered, this,
          [this] { ui::guarded([this] { TfrmTraceExec::ShowWindow(OwnerForm(), TfrmTraceExec::emStart); }); });
  connect(actEndTrace, &QAction::triggered, this,
          [this] { ui::guarded([this] { TfrmTraceExec::ShowWindow(OwnerForm(), TfrmTraceExec::emStop); }); });
  connect(actRefresh, &QAction::triggered, this, [this] { ui::guarded([this] { Reload(this); }); });
  connect(actSelectFolder, &QAction::triggered, this, [this] { ui::guarded([this] { actSelectFolderExecute(); }); });
  connect(actExit, &QAction::triggered, this, &QWidget::close);
  connect(actExplan, &QAction::triggered, this, [this] { ui::guarded([this] { actExplanExecute(); }); });
  connect(actSQLCopy, &QAction::triggered, this, [this] { ui::guarded([this] { actSQLCopyExecute(); }); });
}

void TfrmTraceWindow::SetStatementList(TkxListView* list, int sqlColumn) {
  FStatements = list;
  FSqlColumn = sqlColumn;
  popTrace = new QMenu(this);
  popTrace->setObjectName(QStringLiteral("popTrace"));
  popTrace->addAction(actExplan);
  popTrace->addAction(actSQLCopy);
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { popTrace->popup(FStatements->viewport()->mapToGlobal(p)); });
  connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { ui::guarded([this] { actExplanExecute(); }); });
  connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
}

void TfrmTraceWindow::UpdateActions() {
  const bool selected = !FStatements->selectedItems().isEmpty();
  const bool rows = FStatements->topLevelItemCount() > 0;
  actExplan->setEnabled(selected);
  actSQLCopy->setEnabled(selected);
  actOutput->setEnabled(rows);
  actExcel->setEnabled(rows);
  actCopy->setEnabled(rows);
}

QDateTime TfrmTraceWindow::Threshold() const { return QDateTime(dtpFromDate->date(), dtpFromTime->time()); }

void TfrmTraceWindow::actExplanExecute() {
  QTreeWidgetItem* it = FStatements->currentItem();
  if (!it || !it->isSelected() || !OwnerLink()) return;
  sqlexec::TfrmSQL* w = sqlexec::TfrmSQL::ShowWindow(OwnerLink());
  if (!w) return;
  w->txtSQL()->SetText(it->text(FSqlColumn));
  w->btnExplan()->setChecked(true);
  w->btnExplanClick();
  w->actExecExecute();
}

void TfrmTraceWindow::actSQLCopyExecute() {
  QTreeWidgetItem* it = FStatements->currentItem();
  if (!it || !it->isSelected()) return;
  QApplication::clipboard()->setText(it->text(FSqlColumn));
}

}  // namespace kx::monitor
