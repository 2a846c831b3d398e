/*
 * A modal question that confirms running a chain and gathers how to run it. One mode takes a
 * chosen set of steps, moved between an available list and a target list; the other starts from
 * the middle, with a grid giving each step a state and an error number. ShowData must run after
 * the owner and chain names are set, and it fills both lists and the grid from the chain's steps.
 * Yes checks the grid only in the middle mode, and RunOption then turns the visible mode into a
 * TRunChainOption. RunChainAsked shows the dialog, builds and executes the run statement once the
 * dialog is gone, and reports the result.
 */
#include "scheduler/windows/chainrundialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/objectlink.h"
#include "common/findnext.h"
#include "common/kxdialogs.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "controls/stringgrid.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::sched {

TfrmJobRunMsg::TfrmJobRunMsg(IObjectListWindow* connection, QWidget* parent)
    : QDialog(parent), FConnection(connection) {
  setObjectName(QStringLiteral("frmJobRunMsg"));
  setWindowTitle(ui::applicationTitle());
  // The dialog stays above other windows while it asks.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);
  resize(684, 351);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(8, 8, 8, 8);

  auto* pnlMsg = new QWidget(this);
  pnlMsg->setObjectName(QStringLiteral("pnlMsg"));
  auto* mh = new QHBoxLayout(pnlMsg);
  mh->setContentsMargins(0, 0, 0, 0);
  auto* imgIcon = new QLabel(pnlMsg);
  imgIcon->setObjectName(QStringLiteral("imgIcon"));
  imgIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  imgIcon->setFixedSize(32, 32);
  mh->addWidget(imgIcon);
  // ShowData replaces "@CHAINNAME" once; later calls find no placeholder.
  lblMsg = new QLabel(QStringLiteral("チェーン「@CHAINNAME」を実行しますか？"), pnlMsg);
  lblMsg->setObjectName(QStringLiteral("lblMsg"));
  QFont big = lblMsg->font();
  big.setPixelSize(16);
  lblMsg->setFont(big);
  lblMsg->setWordWrap(true);
  mh->addWidget(lblMsg, 1);
  v->addWidget(pnlMsg);

  auto* pnlCommon = new QWidget(this);
  pnlCommon->setObjectName(QStringLiteral("pnlCommon"));
  auto* ch = new QHBoxLayout(pnlCommon);
  ch->setContentsMargins(0, 0, 0, 0);
  auto* rdoRunType = new QGroupBox(QStringLiteral("実行タイプ"), pnlCommon);
  rdoRunType->setObjectName(QStringLiteral("rdoRunType"));
  auto* rl = new QVBoxLayout(rdoRunType);
  rdoSpecify = new QRadioButton(QStringLiteral("指定したチェーン・ステップを実行する"), rdoRunType);
  rdoSpecify->setObjectName(QStringLiteral("rdoSpecify"));
  rdoMiddle = new QRadioButton(QStringLiteral("チェーンを途中から開始する"), rdoRunType);
  rdoMiddle->setObjectName(QStringLiteral("rdoMiddle"));
  rl->addWidget(rdoSpecify);
  rl->addWidget(rdoMiddle);
  // Only rdoSpecify is connected. Both buttons share one group box, so auto-exclusive switching
  // toggles rdoSpecify on either choice and the panels follow.
  connect(rdoSpecify, &QRadioButton::toggled, this, [this] { rdoRunTypeClick(); });
  ch->addWidget(rdoRunType, 1);
  auto* grpJobName = new QGroupBox(QStringLiteral("作成するジョブ名"), pnlCommon);
  grpJobName->setObjectName(QStringLiteral("grpJobName"));
  auto* jl = new QVBoxLayout(grpJobName);
  txtJobName = new TkxStrEdit(grpJobName);
  txtJobName->setObjectName(QStringLiteral("txtJobName"));
  jl->addWidget(txtJobName);
  ch->addWidget(grpJobName, 1);
  v->addWidget(pnlCommon);

  // The chosen steps (left) and the other steps (right).
  pnlSpecify = new QWidget(this);
  pnlSpecify->setObjectName(QStringLiteral("pnlSpecify"));
  auto* sg = new QGridLayout(pnlSpecify);
  sg->setContentsMargins(0, 0, 0, 0);
  auto makeList = [this](const char* name) {
    auto* l = new TkxListView(pnlSpecify);
    l->setObjectName(QLatin1String(name));
    l->setColumnCount(1);
    l->setHeaderLabels({QStringLiteral("ステップ名")});
    l->setColumnWidth(0, 200);
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->setRootIsDecorated(false);
    // Key presses in both lists go through eventFilter: Enter in lstAll adds, Delete in lstSelect
    // removes.
    l->installEventFilter(this);
    return l;
  };
  sg->addWidget(new QLabel(QStringLiteral("対象ステップ"), pnlSpecify), 0, 0);
  lstSelect = makeList("lstSelect");
  sg->addWidget(lstSelect, 1, 0, 2, 1);
  auto* buttons = new QVBoxLayout;
  auto button = [this](const QString& caption, const QString& hint, const char* name, void (TfrmJobRunMsg::*run)()) {
    auto* b = new QPushButton(caption, pnlSpecify);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    // Each click calls its member function through the pointer run, under ui::guarded.
    connect(b, &QPushButton::clicked, this, [this, run] { ui::guarded([this, run] { (this->*run)(); }); });
    return b;
  };
  buttons->addStretch(1);
  btnInsAll = button(QStringLiteral("全て追加"), QStringLiteral("全てのステップを対象にします。"), "btnInsAll",
                     &TfrmJobRunMsg::btnInsAllClick);
  btnIns = button(QStringLiteral("追加"), QStringLiteral("選択したステップを対象にします。"), "btnIns",
                  &TfrmJobRunMsg::btnInsClick);
  btnDel = button(QStringLiteral("削除"), QStringLiteral("選択したステップを対象から外します。"), "btnDel",
                  &TfrmJobRunMsg::btnDelClick);
  btnDelAll = button(QStringLiteral("全て削除"), QStringLiteral("全てのステップを対象から外します。"), "btnDelAll",
                     &TfrmJobRunMsg::btnDelAllClick);
  for (QPushButton* b : {btnInsAll, btnIns, btnDel, btnDelAll}) buttons->addWidget(b);
  buttons->addStretch(1);
  sg->addLayout(buttons, 1, 1, 2, 1);
  sg->addWidget(new QLabel(QStringLiteral("選択可能ステップ"), pnlSpecify), 0, 2);
  auto* find = new QHBoxLayout;
  txtFind = new TkxStrEdit(pnlSpecify);
  txtFind->setObjectName(QStringLiteral("txtFind"));
  // Enter in the find box searches, through eventFilter.
  txtFind->installEventFilter(this);
  btnFind = new QToolButton(pnlSpecify);
  btnFind->setObjectName(QStringLiteral("btnFind"));
  btnFind->setIcon(app::MainImage(23));
  btnFind->setToolTip(QStringLiteral("選択可能オブジェクトを検索"));
  connect(btnFind, &QToolButton::clicked, this, [this] { btnFindClick(); });
  find->addWidget(txtFind, 1);
  find->addWidget(btnFind);
  sg->addLayout(find, 1, 2);
  lstAll = makeList("lstAll");
  sg->addWidget(lstAll, 2, 2);
  sg->setColumnStretch(0, 1);
  sg->setColumnStretch(2, 1);
  sg->setRowStretch(2, 1);
  // A double-click moves one item, the same way as the Add and Remove buttons.
  connect(lstAll, &QTreeWidget::itemDoubleClicked, this, [this] { btnInsClick(); });
  connect(lstSelect, &QTreeWidget::itemDoubleClicked, this, [this] { btnDelClick(); });
  v->addWidget(pnlSpecify, 1);

  // The start states of a run from the middle.
  pnlMiddle = new QWidget(this);
  pnlMiddle->setObjectName(QStringLiteral("pnlMiddle"));
  auto* mv = new QVBoxLayout(pnlMiddle);
  mv->setContentsMargins(0, 0, 0, 0);
  auto* tops = new QHBoxLayout;
  auto* grpState = new QGroupBox(QStringLiteral("状態"), pnlMiddle);
  grpState->setObjectName(QStringLiteral("grpState"));
  auto* gs = new QHBoxLayout(grpState);
  cmbState = new TkxComboBox(grpState);
  cmbState->setObjectName(QStringLiteral("cmbState"));
  // Not editable, so a state can only be taken from the list.
  cmbState->SetEditable(false);
  cmbState->addItems(L_sStateList);
  cmbState->setMinimumWidth(140);
  btnAllState = new QPushButton(QStringLiteral("一括"), grpState);
  btnAllState->setObjectName(QStringLiteral("btnAllState"));
  btnAllState->setAutoDefault(false);
  connect(btnAllState, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnAllStateClick(); }); });
  gs->addWidget(cmbState, 1);
  gs->addWidget(btnAllState);
  auto* grpErrNo = new QGroupBox(QStringLiteral("エラー番号"), pnlMiddle);
  grpErrNo->setObjectName(QStringLiteral("grpErrNo"));
  auto* ge = new QHBoxLayout(grpErrNo);
  txtErrNo = new TkxNumEdit(grpErrNo);
  txtErrNo->setObjectName(QStringLiteral("txtErrNo"));
  // A negative error number can be typed.
  txtErrNo->SetAllowMinus(true);
  btnAllErrNo = new QPushButton(QStringLiteral("一括"), grpErrNo);
  btnAllErrNo->setObjectName(QStringLiteral("btnAllErrNo"));
  btnAllErrNo->setAutoDefault(false);
  connect(btnAllErrNo, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnAllErrNoClick(); }); });
  ge->addWidget(txtErrNo, 1);
  ge->addWidget(btnAllErrNo);
  tops->addWidget(grpState);
  tops->addWidget(grpErrNo);
  tops->addStretch(1);
  mv->addLayout(tops);
  grdSelect = new TkxStringGrid(pnlMiddle);
  grdSelect->setObjectName(QStringLiteral("grdSelect"));
  // Column 0 is the step name, 1 the state, 2 the error number; row 0 is the header and steps
  // start at row 1.
  grdSelect->SetColCount(3);
  grdSelect->SetHeader({QStringLiteral("ステップ名"), QStringLiteral("状態"), QStringLiteral("エラー番号")});
  grdSelect->setColumnWidth(0, 158);
  grdSelect->setColumnWidth(1, 99);
  grdSelect->setColumnWidth(2, 92);
  grdSelect->verticalHeader()->setDefaultSectionSize(17);
  grdSelect->verticalHeader()->hide();
  grdSelect->SetGridMode(geAccess);
  // Column 1 edits through a pick list filled by OnGetPickListitems.
  grdSelect->SetEditStyles(1, gePickList);
  grdSelect->OnGetPickListitems = [this](int col, int, QStringList& items) {
    if (col == 1) items = L_sStateList;
  };
  // Only the state and the error number are typed in; the step name stays.
  grdSelect->OnSelectCell = [](TkxStringGrid* g, int col, int) {
    if (col == 1 || col == 2) {
      g->SetCanEdit(true);
    } else {
      g->SetEditorMode(false);
      g->SetCanEdit(false);
    }
  };
  // Typed states are raised to upper case with the cursor kept. CheckChainRunRows compares states
  // exactly, so "failed" would be refused.
  grdSelect->OnShowEditor = [](TkxStringGrid*, int col, int, TkxInplaceEditor* ed) {
    if (col != 1) return;
    QObject::connect(ed, &QLineEdit::textEdited, ed, [ed](const QString& t) {
      if (t != t.toUpper()) {
        const int at = ed->cursorPosition();
        ed->setText(t.toUpper());
        ed->setCursorPosition(at);
      }
    });
  };
  mv->addWidget(grdSelect, 1);
  v->addWidget(pnlMiddle, 1);

  auto* pnlButton = new QHBoxLayout;
  pnlButton->addStretch(1);
  btnYes = new QPushButton(QStringLiteral("はい"), this);
  btnYes->setObjectName(QStringLiteral("btnYes"));
  btnNo = new QPushButton(QStringLiteral("いいえ"), this);
  btnNo->setObjectName(QStringLiteral("btnNo"));
  btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  for (QPushButton* b : {btnYes, btnNo, btnCancel}) {
    b->setAutoDefault(false);
    pnlButton->addWidget(b);
  }
  v->addLayout(pnlButton);
  connect(btnYes, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnYesClick(); }); });
  // No and Cancel close at once with their codes; only Yes runs checks first.
  connect(btnNo, &QPushButton::clicked, this, [this] { done(ui::IDNO); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(ui::IDCANCEL); });
  setTabOrder(btnYes, btnNo);
  setTabOrder(btnNo, btnCancel);
  // Starts in the chosen-steps mode, with its panel shown.
  rdoSpecify->setChecked(true);
  rdoRunTypeClick();
}

void TfrmJobRunMsg::ShowData() {
  lblMsg->setText(lblMsg->text().replace(QStringLiteral("@CHAINNAME"), L_sChainName));
  // Every ShowData resets the mode to chosen steps.
  SetRunType(0);
  ui::WaitCursor wait;
  lstAll->clear();
  lstSelect->clear();
  grdSelect->Clear();
  // The chain's steps sorted by name; the two binds are the owner, then the chain name.
  const QString sql = QStringLiteral(" SELECT STEP_NAME FROM   ALL_SCHEDULER_CHAIN_STEPS WHERE  OWNER       = :OWNER "
                                     "AND    CHAIN_NAME  = :NAME ORDER BY     STEP_NAME");
  QStringList steps;
  // Without a connection window, the lists stay empty and the grid keeps only its header row.
  TfrmObject* o = FConnection ? FConnection->Self() : nullptr;
  if (o) {
    db::Query& q = o->OpenSQL(sql, {L_sOwnerName, L_sChainName});
    // The query is closed on both the error path and the normal path; the error goes on to the
    // caller.
    try {
      while (!q.eof()) {
        steps << q.field(0).asString();
        q.next();
      }
    } catch (...) {
      q.close();
      throw;
    }
    q.close();
  }
  QList<QTreeWidgetItem*> items;
  for (const QString& s : steps) items << new QTreeWidgetItem(QStringList{s});
  lstAll->addTopLevelItems(items);
  // One row per step plus the header row, so three steps give four rows.
  grdSelect->SetRowCount(int(steps.size()) + 1);
  for (int r = 0; r < steps.size(); ++r) {
    grdSelect->SetCells(0, r + 1, steps[r]);
    // State and error number start blank, which CheckChainRunRows accepts and ChainMiddleSteps
    // leaves out.
    grdSelect->SetCells(1, r + 1, QString());
    grdSelect->SetCells(2, r + 1, QString());
  }
  // The first step's state cell becomes current.
  if (!steps.isEmpty()) grdSelect->SetCurrent(1, 1);
}

// 0 is chosen steps and 1 is a start from the middle; SetRunType uses the same numbers.
int TfrmJobRunMsg::RunType() const { return rdoMiddle->isChecked() ? 1 : 0; }

// Other indices set neither button but still refresh the panels.
void TfrmJobRunMsg::SetRunType(int index) {
  if (index == 0) rdoSpecify->setChecked(true);
  if (index == 1) rdoMiddle->setChecked(true);
  rdoRunTypeClick();
}

void TfrmJobRunMsg::rdoRunTypeClick() {
  pnlSpecify->setVisible(!rdoMiddle->isChecked());
  pnlMiddle->setVisible(rdoMiddle->isChecked());
}

QList<ChainRunRow> TfrmJobRunMsg::GridRows() const {
  QList<ChainRunRow> rows;
  // Grid row r becomes list index r - 1; btnYesClick adds the 1 back when it moves to a refused
  // cell.
  for (int r = 1; r < grdSelect->RowCount(); ++r)
    rows << ChainRunRow{grdSelect->Cells(0, r), grdSelect->Cells(1, r), grdSelect->Cells(2, r)};
  return rows;
}

// Steps come in the target list's current order, which moveItems keeps sorted.
QStringList TfrmJobRunMsg::SelectedSteps() const {
  QStringList out;
  for (int i = 0; i < lstSelect->topLevelItemCount(); ++i) out << lstSelect->topLevelItem(i)->text(0);
  return out;
}

TRunChainOption TfrmJobRunMsg::RunOption() const {
  TRunChainOption o;
  o.sChainSchema = L_sOwnerName;
  o.sChainName = L_sChainName;
  // Exactly one of bSpecify and bMiddle is set, following the radio buttons.
  o.bSpecify = RunType() == 0;
  o.bMiddle = RunType() == 1;
  o.sJobName = txtJobName->text();
  if (o.bSpecify) {
    for (const QString& s : SelectedSteps()) {
      TStepInf st;
      st.sStepName = s;
      o.wStepInf.push_back(st);
    }
  } else {
    // The middle mode sends only the SUCCEEDED and FAILED rows, in grid order.
    o.wStepInf = ChainMiddleSteps(GridRows());
  }
  return o;
}

void TfrmJobRunMsg::btnYesClick() {
  grdSelect->SetEditorMode(false);  // a typed cell counts
  // The grid is checked only in the middle mode, and only when it has step rows.
  if (RunType() == 1 && grdSelect->RowCount() > 1) {
    const ChainRunRefusal bad = CheckChainRunRows(GridRows());
    if (bad.row >= 0) {
      AppMessageBox(bad.message, ui::MB_ICONWARNING);
      grdSelect->setFocus();
      // Example: a refused error number at list index 0 puts the cursor at column 2, grid row 1.
      grdSelect->SetCurrent(bad.column, bad.row + 1);
      return;
    }
  }
  done(ui::IDYES);
}

void TfrmJobRunMsg::moveItems(TkxListView* from, TkxListView* to, bool all) {
  // Runs backwards, so taking an item out never shifts one not yet visited.
  for (int i = from->topLevelItemCount() - 1; i >= 0; --i) {
    QTreeWidgetItem* it = from->topLevelItem(i);
    if (!all && !it->isSelected()) continue;
    // A new item with the same text goes to the other list, and the original is deleted.
    to->addTopLevelItem(new QTreeWidgetItem(QStringList{it->text(0)}));
    delete from->takeTopLevelItem(i);
  }
  // Only the receiving list is sorted; the source keeps its order.
  to->SortItems();
}

void TfrmJobRunMsg::btnInsClick() { moveItems(lstAll, lstSelect, false); }
void TfrmJobRunMsg::btnInsAllClick() { moveItems(lstAll, lstSelect, true); }
void TfrmJobRunMsg::btnDelClick() { moveItems(lstSelect, lstAll, false); }
void TfrmJobRunMsg::btnDelAllClick() { moveItems(lstSelect, lstAll, true); }
void TfrmJobRunMsg::btnFindClick() { FindInListView(txtFind, lstAll); }

void TfrmJobRunMsg::btnAllStateClick() {
  // Asks first, with No as the default.
  if (AppMessageBox(QStringLiteral("状態の一括変更を行いますか？"),
                    ui::MB_ICONQUESTION | ui::MB_YESNO | ui::MB_DEFBUTTON2) != ui::IDYES)
    return;
  grdSelect->SetEditorMode(false);
  // Every step row gets the combo's current state.
  for (int r = 1; r < grdSelect->RowCount(); ++r) grdSelect->SetCells(1, r, cmbState->currentText());
}

void TfrmJobRunMsg::btnAllErrNoClick() {
  if (AppMessageBox(QStringLiteral("エラー番号の一括変更を行いますか？"),
                    ui::MB_ICONQUESTION | ui::MB_YESNO | ui::MB_DEFBUTTON2) != ui::IDYES)
    return;
  grdSelect->SetEditorMode(false);
  // The text is written unchecked; it is checked only when Yes is pressed in the middle mode.
  for (int r = 1; r < grdSelect->RowCount(); ++r) grdSelect->SetCells(2, r, txtErrNo->text());
}

bool TfrmJobRunMsg::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Both Return and the keypad's Enter count.
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (o == txtFind && enter) {
      btnFindClick();
      return true;
    }
    if (o == lstAll && enter) {
      btnInsClick();
      return true;
    }
    if (o == lstSelect && k->key() == Qt::Key_Delete) {
      btnDelClick();
      return true;
    }
  }
  // Other events and keys take the normal route.
  return QDialog::eventFilter(o, e);
}

// Returns IDYES, IDNO or IDCANCEL. It returns IDYES even when the run itself failed, since that
// failure has already been shown.
int RunChainAsked(IObjectListWindow* connection, QWidget* parent, const QString& owner, const QString& chain) {
  TRunChainOption option;
  int answer;
  {
    // The dialog lives only in this block: the option is copied out, and the dialog is gone before
    // the statement runs.
    TfrmJobRunMsg dlg(connection, parent);
    dlg.L_sOwnerName = owner;
    dlg.L_sChainName = chain;
    dlg.ShowData();
    answer = ui::execDialog(dlg);
    // Any other result, such as closing without pressing a button, counts as Cancel.
    if (answer != ui::IDYES && answer != ui::IDNO) answer = ui::IDCANCEL;
    if (answer == ui::IDYES) option = dlg.RunOption();
  }
  if (answer != ui::IDYES) return answer;
  // The statement is built for the connection's server version.
  const QString sql = ChainRunStatement(option, connection->DBVerEx());
  try {
    ui::WaitCursor wait;
    connection->ExecuteSQL(sql);
  } catch (const db::EDbError& e) {
    AppMessageBox(QStringLiteral("ジョブチェーンの実行に失敗しました。\n") + e.message(), ui::MB_ICONINFORMATION);
    return answer;
  }
  AppMessageBox(QStringLiteral("ジョブチェーンを実行しました。\n実行状況はジョブ実行履歴画面でご確認ください。"),
                ui::MB_ICONINFORMATION);
  return answer;
}

}  // namespace kx::sched
