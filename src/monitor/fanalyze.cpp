/*
 * A modal dialog that runs one statement per object chosen in the object list, for the option
 * picked among five radio buttons. updateEnabled enables the sample percent only for Estimate and
 * the cascade box only for Check. btnOkClick checks the sample, then takes objects from the front
 * of FItems, builds each statement with AnalyzeStatement and executes it through the owner,
 * showing loop progress in the main window. A chained-row run over any table or cluster then lists
 * CHAINED_ROWS in the grid.
 */
#include "monitor/fanalyze.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/mainwin.h"
#include "common/kxdialogs.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::monitor {

TfrmAnalyze::TfrmAnalyze(TfrmObject* owner, const QList<ObjectListItem>& items)
    : QDialog(owner ? owner->Widget() : nullptr), FItems(items), FOwner(owner) {
  setObjectName(QStringLiteral("frmAnalyze"));
  setWindowTitle(QStringLiteral("統計情報"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  resize(432, 313);
  auto* lay = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  rdoComp = new QRadioButton(QStringLiteral("正確な統計を収集する"), this);
  rdoComp->setObjectName(QStringLiteral("rdoComp"));
  rdoComp->setChecked(true);
  rdoEst = new QRadioButton(QStringLiteral("推定の統計を収集する"), this);
  rdoEst->setObjectName(QStringLiteral("rdoEst"));
  rdoDel = new QRadioButton(QStringLiteral("統計情報を削除する"), this);
  rdoDel->setObjectName(QStringLiteral("rdoDel"));
  rdoCheck = new QRadioButton(QStringLiteral("構造のチェックを行う"), this);
  rdoCheck->setObjectName(QStringLiteral("rdoCheck"));
  rdoChain = new QRadioButton(QStringLiteral("移行行・連鎖行を表示する"), this);
  rdoChain->setObjectName(QStringLiteral("rdoChain"));
  chkCascade = new QCheckBox(QStringLiteral("従属オブジェクトも対象にする"), this);
  chkCascade->setObjectName(QStringLiteral("chkCascade"));
  txtSample = new QLineEdit(QStringLiteral("100"), this);
  txtSample->setObjectName(QStringLiteral("txtSample"));
  txtSample->setAlignment(Qt::AlignRight);
  txtSample->setMaximumWidth(60);
  auto* sample = new QHBoxLayout;
  sample->addWidget(new QLabel(QStringLiteral("割合"), this));
  sample->addWidget(txtSample);
  sample->addWidget(new QLabel(QStringLiteral("％"), this));
  sample->addStretch(1);
  g->addWidget(rdoComp, 0, 0);
  g->addWidget(rdoEst, 1, 0);
  g->addLayout(sample, 1, 1);
  g->addWidget(rdoDel, 2, 0);
  g->addWidget(rdoCheck, 3, 0);
  g->addWidget(chkCascade, 3, 1);
  g->addWidget(rdoChain, 4, 0);
  lay->addLayout(g);
  grdChain = new QTableWidget(this);
  grdChain->setObjectName(QStringLiteral("grdChain"));
  grdChain->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lay->addWidget(grdChain, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOk = new QPushButton(QStringLiteral("開始"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  lay->addLayout(buttons);
  for (QRadioButton* r : {rdoComp, rdoEst, rdoDel, rdoCheck, rdoChain})
    connect(r, &QRadioButton::toggled, this, [this] { updateEnabled(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnOkClick(); }); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  updateEnabled();
}

void TfrmAnalyze::ShowWindow(TfrmObject* owner, const QList<ObjectListItem>& items) {
  if (!owner) return;
  // The dialog lives on the stack and is run modally; ShowWindow returns when it closes.
  TfrmAnalyze dlg(owner, items);
  ui::execDialog(dlg);
}

void TfrmAnalyze::updateEnabled() {
  txtSample->setEnabled(rdoEst->isChecked());
  chkCascade->setEnabled(rdoCheck->isChecked());
}

TAnalyzeOption TfrmAnalyze::Option() const {
  if (rdoEst->isChecked()) return TAnalyzeOption::Estimate;
  if (rdoDel->isChecked()) return TAnalyzeOption::Delete;
  if (rdoCheck->isChecked()) return TAnalyzeOption::Check;
  if (rdoChain->isChecked()) return TAnalyzeOption::Chain;
  return TAnalyzeOption::Compute;
}

void TfrmAnalyze::btnOkClick() {
  const TAnalyzeOption option = Option();
  // The sample is checked only for Estimate; the other options ignore the text box.
  if (option == TAnalyzeOption::Estimate && !IsSamplePercent(txtSample->text())) {
    AppMessageBox(QStringLiteral("割合には 0 より大きく 100 以下の数値を入力して下さい。"), ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  // The grid is emptied before each run so rows from an earlier listing do not remain.
  grdChain->clear();
  grdChain->setRowCount(0);
  grdChain->setColumnCount(0);
  TfrmMain* m = frmMain();
  // Rest's destructor runs on every exit, including an exception thrown from ExecuteSQL, so the
  // default status message always comes back.
  struct Rest {
    TfrmMain* m;
    ~Rest() {
      if (m) m->SetDefMessage();
    }
  } rest{m};
  // The total is the count at this click; after Escape, a second click counts only the objects
  // that are left.
  const int total = int(FItems.size());
  int done = 0;
  bool chained = false;
  // An error ends the run (the application shows it) and no completion follows.
  while (!FItems.isEmpty() && !ui::IsEscapePressed()) {
    // A copy is taken because the item is removed from the list below.
    const ObjectListItem item = FItems.first();
    ++done;
    if (m) m->SetLoopMessage(done, total);
    const QString sql = AnalyzeStatement(item.ObjectType, option, item.Schema, item.ObjectName, txtSample->text(),
                                         chkCascade->isChecked());
    // An empty statement is skipped, but the object still counts as done and is removed.
    if (!sql.isEmpty()) FOwner->ExecuteSQL(sql);
    // The chained-row grid is filled only when a table or cluster was listed.
    if (option == TAnalyzeOption::Chain && (item.ObjectType == kAnalyzeCluster || item.ObjectType == kAnalyzeTable))
      chained = true;
    // The item is removed only after its statement ran, so an exception leaves the failed object
    // first in FItems.
    FItems.removeFirst();
  }
  QString message;
  switch (option) {
    case TAnalyzeOption::Compute:
    case TAnalyzeOption::Estimate:
      message = QStringLiteral("統計情報の収集が完了しました。");
      break;
    case TAnalyzeOption::Delete:
      message = QStringLiteral("統計情報を削除しました。");
      break;
    case TAnalyzeOption::Check:
      message = QStringLiteral("構造チェックを完了しました。");
      break;
    case TAnalyzeOption::Chain:
      message = QStringLiteral("連鎖行チェックを完了しました。");
      break;
  }
  // The completion message also appears when Escape ended the loop early.
  AppMessageBox(message, ui::MB_OK | ui::MB_ICONINFORMATION);
  if (chained) showChainedRows();
}

// The grid takes its columns from the query's field names and shows every row of CHAINED_ROWS as
// text, not only the rows of the objects just listed.
void TfrmAnalyze::showChainedRows() {
  db::Query q(&FOwner->dbsMain());
  q.setSQL(QStringLiteral("SELECT * FROM CHAINED_ROWS"));
  q.open();
  const int cols = q.fieldCount();
  grdChain->setColumnCount(cols);
  QStringList heads;
  for (int c = 0; c < cols; ++c) heads << q.field(c).fieldName();
  grdChain->setHorizontalHeaderLabels(heads);
  while (!q.eof()) {
    const int r = grdChain->rowCount();
    grdChain->insertRow(r);
    for (int c = 0; c < cols; ++c) grdChain->setItem(r, c, new QTableWidgetItem(q.field(c).asString()));
    q.next();
  }
  q.close();
}

}  // namespace kx::monitor
