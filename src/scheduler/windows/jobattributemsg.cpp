/*
 * A modal dialog that asks which steps of a chain, or of a running chain job, receive which
 * attribute value. ShowData fills the offered choices and the two step lists from the owner form's
 * connection, and the add and remove buttons move names between the candidate list and the chosen
 * list. Yes validates the input and closes the dialog, after which Choice reads the controls into
 * a JobStepAttributeChoice for the caller. The radio group's checked id is the JobStepAttribute
 * index, and rdoChangeAttrClick shows only the value controls that index uses.
 */
#include "scheduler/windows/jobattributemsg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/kxforms.h"
#include "common/findnext.h"
#include "common/kxdialogs.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "scheduler/windows/jobeditor.h"

namespace kx::sched {
namespace {

// Both step lists share this setup: multi-row selection, no editing, and one step-name column 200
// pixels wide.
TkxListView* attributeStepList(QWidget* parent, const char* name) {
  auto* l = new TkxListView(parent);
  l->setObjectName(QLatin1String(name));
  l->setSelectionMode(QAbstractItemView::ExtendedSelection);
  l->setSelectionBehavior(QAbstractItemView::SelectRows);
  l->setEditTriggers(QAbstractItemView::NoEditTriggers);
  l->setRootIsDecorated(false);
  l->setHeaderLabels({QStringLiteral("ステップ名")});
  l->setColumnWidth(0, 200);
  return l;
}

}  // namespace

TfrmJobAttributeMsg::TfrmJobAttributeMsg(TkxForm* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmJobAttributeMsg"));
  setWindowTitle(ui::applicationTitle());
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);
  resize(684, 485);
  // Lookups go through the owner's owner form. With no owner, fOwnerForm stays null, the schema
  // drop-down then returns an empty list, and the version keeps its default.
  fOwnerForm = owner ? owner->OwnerForm() : nullptr;
  if (owner && owner->OwnerLink()) FDBVerEx = owner->OwnerLink()->DBVerEx();

  auto* v = new QVBoxLayout(this);
  auto* msg = new QWidget(this);
  auto* ml = new QHBoxLayout(msg);
  ml->setContentsMargins(0, 0, 0, 0);
  auto* icon = new QLabel(msg);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  ml->addWidget(icon);
  lblMsg = new QLabel(msg);
  lblMsg->setObjectName(QStringLiteral("lblMsg"));
  QFont f = lblMsg->font();
  f.setPixelSize(16);
  lblMsg->setFont(f);
  lblMsg->setWordWrap(true);
  lblMsg->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  ml->addWidget(lblMsg, 1);
  v->addWidget(msg);

  auto* attrs = new QWidget(this);
  auto* al = new QHBoxLayout(attrs);
  al->setContentsMargins(0, 0, 0, 0);
  rdoChangeAttr = new QGroupBox(QStringLiteral("変更する属性"), attrs);
  rdoChangeAttr->setObjectName(QStringLiteral("rdoChangeAttr"));
  auto* rl = new QGridLayout(rdoChangeAttr);
  // Each radio button's id is its position, which follows the JobStepAttribute order, so checkedId
  // doubles as the attribute index.
  FGroup = new QButtonGroup(this);
  const QStringList captions = {
      QStringLiteral("スキップ (SKIP)"), QStringLiteral("一時停止 (PAUSE)"), QStringLiteral("一時停止:開始前 (PAUSE_BEFIRE)"),
      QStringLiteral("リカバリ時に再起動 (RESTART_ON_RECOVERY)"), QStringLiteral("失敗時に再起動 (RESTART_ON_FAILURE)"),
      QStringLiteral("資格情報 (CREDENTIAL_NAME)"), QStringLiteral("宛先 (DESTINATION_NAME)"), QStringLiteral("状態 (STATE)")};
  for (int i = 0; i < captions.size(); ++i) {
    auto* r = new QRadioButton(captions[i], rdoChangeAttr);
    r->setObjectName(QStringLiteral("rdoChangeAttr%1").arg(i));
    FGroup->addButton(r, i);
    rl->addWidget(r, i, 0);
    rdoItems << r;
  }
  connect(FGroup, &QButtonGroup::idClicked, this, [this] { rdoChangeAttrClick(); });
  al->addWidget(rdoChangeAttr, 3);

  auto* grpValue = new QGroupBox(QStringLiteral("属性に設定する値"), attrs);
  grpValue->setObjectName(QStringLiteral("grpValue"));
  auto* gv = new QGridLayout(grpValue);
  cmbAttrValue = new TkxComboBox(grpValue);
  cmbAttrValue->setObjectName(QStringLiteral("cmbAttrValue"));
  cmbAttrValue->SetEditable(false);
  cmbAttrValue->addItems({QStringLiteral("TRUE"), QStringLiteral("FALSE")});
  gv->addWidget(cmbAttrValue, 0, 0, 1, 2);
  lblAttrSchema = new QLabel(QStringLiteral("スキーマ"), grpValue);
  gv->addWidget(lblAttrSchema, 1, 0);
  cmbAttrSchema = new TJobDropCombo(grpValue);
  cmbAttrSchema->setObjectName(QStringLiteral("cmbAttrSchema"));
  cmbAttrSchema->SetEditable(true);
  cmbAttrSchema->SetCharCase(ecUpperCase);
  // The schema list is fetched again on each drop-down from the owner form's users.
  cmbAttrSchema->OnDropDown = [this] {
    QStringList users;
    if (fOwnerForm) fOwnerForm->GetUser(users, true);
    return users;
  };
  gv->addWidget(cmbAttrSchema, 1, 1);
  lblAttrObject = new QLabel(QStringLiteral("オブジェクト"), grpValue);
  gv->addWidget(lblAttrObject, 2, 0);
  cmbAttrObject = new TJobDropCombo(grpValue);
  cmbAttrObject->setObjectName(QStringLiteral("cmbAttrObject"));
  cmbAttrObject->SetEditable(true);
  cmbAttrObject->SetCharCase(ecUpperCase);
  // Object names exist only for the credential and destination choices. The query lists those
  // owned by the schema typed in cmbAttrSchema, matched with LIKE so that text may carry
  // wildcards.
  cmbAttrObject->OnDropDown = [this] {
    const int i = ItemIndex();
    if (i != jsaCredential && i != jsaDestination) return QStringList();
    const QString sql =
        i == jsaCredential
            ? QStringLiteral("SELECT CREDENTIAL_NAME FROM ALL_SCHEDULER_CREDENTIALS WHERE OWNER LIKE :OWNER ORDER BY CREDENTIAL_NAME")
            : QStringLiteral("SELECT DESTINATION_NAME FROM ALL_SCHEDULER_DB_DESTS WHERE OWNER LIKE :OWNER ORDER BY DESTINATION_NAME");
    return JobLookupNames(fOwnerForm, sql, {cmbAttrSchema->currentText()});
  };
  gv->addWidget(cmbAttrObject, 2, 1);
  lblAttrStateValue = new QLabel(QStringLiteral("状態"), grpValue);
  gv->addWidget(lblAttrStateValue, 3, 0);
  cmbAttrStateValue = new TkxComboBox(grpValue);
  cmbAttrStateValue->setObjectName(QStringLiteral("cmbAttrStateValue"));
  cmbAttrStateValue->SetEditable(false);
  cmbAttrStateValue->addItems({QStringLiteral("NOT_STARTED"), QStringLiteral("SUCCEEDED"), QStringLiteral("FAILED")});
  gv->addWidget(cmbAttrStateValue, 3, 1);
  lblErrorCode = new QLabel(QStringLiteral("エラーコード"), grpValue);
  gv->addWidget(lblErrorCode, 4, 0);
  txtErrorCode = new TkxStrEdit(grpValue);
  txtErrorCode->setObjectName(QStringLiteral("txtErrorCode"));
  txtErrorCode->installEventFilter(this);
  gv->addWidget(txtErrorCode, 4, 1);
  gv->setRowStretch(5, 1);
  gv->setColumnStretch(1, 1);
  al->addWidget(grpValue, 2);
  v->addWidget(attrs);
  // The error code follows the state list, not the attribute.
  connect(cmbAttrStateValue, &QComboBox::currentIndexChanged, this, [this](int i) {
    lblErrorCode->setVisible(i == 2);
    txtErrorCode->setVisible(i == 2);
  });

  auto* steps = new QWidget(this);
  auto* sl = new QHBoxLayout(steps);
  sl->setContentsMargins(0, 0, 0, 0);
  auto* left = new QWidget(steps);
  auto* ll = new QVBoxLayout(left);
  ll->setContentsMargins(0, 0, 0, 0);
  ll->addWidget(new QLabel(QStringLiteral("対象ステップ"), left));
  auto* spacer = new QWidget(left);
  spacer->setFixedHeight(24);
  ll->addWidget(spacer);
  lstSelect = attributeStepList(left, "lstSelect");
  lstSelect->installEventFilter(this);
  ll->addWidget(lstSelect, 1);
  sl->addWidget(left, 1);
  auto* mid = new QWidget(steps);
  auto* mdl = new QVBoxLayout(mid);
  mdl->setContentsMargins(0, 0, 0, 0);
  mdl->addStretch(1);
  // Caption beside icon and a fixed 96-pixel width make the four buttons line up in one column.
  auto tool = [mid](const char* name, const QString& caption, int image) {
    auto* b = new QToolButton(mid);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setIcon(app::ActionImage(image));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setFixedWidth(96);
    return b;
  };
  btnInsAll = tool("btnInsAll", QStringLiteral("全て追加"), 31);
  btnIns = tool("btnIns", QStringLiteral("追加"), 32);
  btnDel = tool("btnDel", QStringLiteral("削除"), 33);
  btnDelAll = tool("btnDelAll", QStringLiteral("全て削除"), 34);
  for (QToolButton* b : {btnInsAll, btnIns, btnDel, btnDelAll}) mdl->addWidget(b);
  mdl->addStretch(1);
  sl->addWidget(mid);
  auto* right = new QWidget(steps);
  auto* rl2 = new QVBoxLayout(right);
  rl2->setContentsMargins(0, 0, 0, 0);
  rl2->addWidget(new QLabel(QStringLiteral("選択可能ステップ"), right));
  auto* findRow = new QWidget(right);
  auto* fl = new QHBoxLayout(findRow);
  fl->setContentsMargins(0, 0, 0, 0);
  fl->setSpacing(0);
  txtFind = new TkxStrEdit(findRow);
  txtFind->setObjectName(QStringLiteral("txtFind"));
  txtFind->installEventFilter(this);
  btnFind = new QToolButton(findRow);
  btnFind->setObjectName(QStringLiteral("btnFind"));
  btnFind->setIcon(app::ActionImage(23));
  btnFind->setToolTip(QStringLiteral("選択可能オブジェクトを検索"));
  btnFind->setFixedSize(24, 24);
  fl->addWidget(txtFind, 1);
  fl->addWidget(btnFind);
  rl2->addWidget(findRow);
  lstAll = attributeStepList(right, "lstAll");
  lstAll->installEventFilter(this);
  rl2->addWidget(lstAll, 1);
  sl->addWidget(right, 1);
  v->addWidget(steps, 1);

  auto* buttons = new QWidget(this);
  auto* bl = new QHBoxLayout(buttons);
  bl->addStretch(1);
  btnYes = new QPushButton(QStringLiteral("はい"), buttons);
  btnYes->setObjectName(QStringLiteral("btnYes"));
  btnNo = new QPushButton(QStringLiteral("いいえ"), buttons);
  btnNo->setObjectName(QStringLiteral("btnNo"));
  btnCancel = new QPushButton(QStringLiteral("キャンセル"), buttons);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  for (QPushButton* b : {btnYes, btnNo, btnCancel}) {
    b->setAutoDefault(false);
    b->setFixedWidth(110);
    bl->addWidget(b);
  }
  bl->addStretch(1);
  v->addWidget(buttons);

  // Each handler runs inside ui::guarded, so an error raised by a click is handled there instead
  // of escaping the signal.
  auto click = [this](QAbstractButton* b, std::function<void()> fn) {
    connect(b, &QAbstractButton::clicked, this, [fn] { ui::guarded(fn); });
  };
  click(btnInsAll, [this] { btnInsAllClick(); });
  click(btnIns, [this] { btnInsClick(); });
  click(btnDel, [this] { btnDelClick(); });
  click(btnDelAll, [this] { btnDelAllClick(); });
  click(btnFind, [this] { btnFindClick(); });
  click(btnYes, [this] { btnYesClick(); });
  // No and Cancel close without validation and return their own codes; ShowData hides Cancel in
  // chain mode.
  connect(btnNo, &QPushButton::clicked, this, [this] { done(ui::IDNO); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(ui::IDCANCEL); });
  connect(lstAll, &QTreeWidget::itemDoubleClicked, this, [this] { btnInsClick(); });
  connect(lstSelect, &QTreeWidget::itemDoubleClicked, this, [this] { btnDelClick(); });

  // Sets the choices' visibility from the mode as it stands during construction. ShowData repeats
  // this with the mode current at that call.
  const QList<bool> offered = JobStepAttributeOffered(runningMode(), FDBVerEx);
  for (int i = 0; i < rdoItems.size(); ++i) rdoItems[i]->setVisible(offered[i]);
  SetItemIndex(jsaSkip);
}

// Returns -1 when no button is checked, which hides every value control.
int TfrmJobAttributeMsg::ItemIndex() const { return FGroup->checkedId(); }

// An index with no button leaves the check unchanged, but the visibility is still refreshed.
void TfrmJobAttributeMsg::SetItemIndex(int index) {
  if (QAbstractButton* b = FGroup->button(index)) b->setChecked(true);
  rdoChangeAttrClick();
}

// TRUE/FALSE shows for the five flag attributes, schema and object for credential and destination,
// and the state list for state. The error code follows the state list's FAILED entry, whatever
// attribute is chosen.
void TfrmJobAttributeMsg::rdoChangeAttrClick() {
  const int i = ItemIndex();
  cmbAttrValue->setVisible(i >= jsaSkip && i <= jsaRestartOnFailure);
  const bool names = i == jsaCredential || i == jsaDestination;
  lblAttrSchema->setVisible(names);
  cmbAttrSchema->setVisible(names);
  lblAttrObject->setVisible(names);
  cmbAttrObject->setVisible(names);
  lblAttrStateValue->setVisible(i == jsaState);
  cmbAttrStateValue->setVisible(i == jsaState);
  const bool failed = cmbAttrStateValue->currentIndex() == 2;
  lblErrorCode->setVisible(failed);
  txtErrorCode->setVisible(failed);
}

// The mode decides the message, whether Cancel shows, and the query: the running chain steps of
// the job, or the defined steps of the chain. Both queries bind the owner first, then the job or
// chain name.
void TfrmJobAttributeMsg::ShowData(const QString& i_SelectStepList) {
  const bool running = runningMode();
  const QList<bool> offered = JobStepAttributeOffered(running, FDBVerEx);
  for (int i = 0; i < rdoItems.size(); ++i) rdoItems[i]->setVisible(offered[i]);
  QString sql;
  QStringList binds;
  if (running) {
    lblMsg->setText(QStringLiteral("ジョブ「") + L_sJobName + QStringLiteral("」の指定ステップの属性を変更しますか？"));
    btnCancel->show();
    sql = QStringLiteral("SELECT STEP_NAME FROM ALL_SCHEDULER_RUNNING_CHAINS WHERE OWNER = :OWNER AND JOB_NAME = :NAME "
                         "ORDER BY STEP_NAME");
    binds = {L_sOwnerName, L_sJobName};
  } else {
    lblMsg->setText(QStringLiteral("チェーン「") + L_sChainName + QStringLiteral("」の指定ステップの属性を変更しますか？"));
    btnCancel->hide();
    sql = QStringLiteral("SELECT STEP_NAME FROM ALL_SCHEDULER_CHAIN_STEPS WHERE OWNER = :OWNER AND CHAIN_NAME = :NAME "
                         "ORDER BY STEP_NAME");
    binds = {L_sOwnerName, L_sChainName};
  }
  rdoChangeAttrClick();

  ui::WaitCursor wait;
  lstAll->setUpdatesEnabled(false);
  lstSelect->setUpdatesEnabled(false);
  // Updates are turned back on whenever the function leaves, including when the query throws.
  struct Restore {
    TfrmJobAttributeMsg* d;
    ~Restore() {
      d->lstAll->setUpdatesEnabled(true);
      d->lstSelect->setUpdatesEnabled(true);
    }
  } restore{this};
  lstAll->clear();
  lstSelect->clear();
  if (fOwnerForm) {
    db::Query& q = fOwnerForm->OpenSQL(sql, binds);
    QList<QTreeWidgetItem*> items;
    // Rows read before a failure are still added to lstAll, and the query is closed before the
    // error is rethrown, so the created items are not lost.
    try {
      while (!q.eof()) {
        items << new QTreeWidgetItem(QStringList{q.field(0).asString()});
        q.next();
      }
    } catch (...) {
      q.close();
      lstAll->addTopLevelItems(items);
      throw;
    }
    q.close();
    lstAll->addTopLevelItems(items);
  }
  // The preselected text is CRLF-separated, and empty lines are skipped. Each name goes to
  // lstSelect and its first equal entry is removed from lstAll, so a step sits in only one list. A
  // name not among the candidates is still added to lstSelect.
  for (const QString& line : i_SelectStepList.split(QStringLiteral("\r\n"))) {
    if (line.isEmpty()) continue;
    lstSelect->addTopLevelItem(new QTreeWidgetItem(QStringList{line}));
    for (int i = 0; i < lstAll->topLevelItemCount(); ++i)
      if (lstAll->topLevelItem(i)->text(0) == line) {
        delete lstAll->takeTopLevelItem(i);
        break;
      }
  }
}

void TfrmJobAttributeMsg::moveItems(TkxListView* from, TkxListView* to, bool all) {
  // Walks backwards so that taking an item does not shift the indexes still to visit. Each item is
  // copied by its text into the target and the original is deleted; the target is then re-sorted.
  for (int i = from->topLevelItemCount() - 1; i >= 0; --i) {
    if (!all && !from->topLevelItem(i)->isSelected()) continue;
    QTreeWidgetItem* it = from->takeTopLevelItem(i);
    to->addTopLevelItem(new QTreeWidgetItem(QStringList{it->text(0)}));
    delete it;
  }
  to->SortItems();
}

void TfrmJobAttributeMsg::btnInsAllClick() { moveItems(lstAll, lstSelect, true); }
void TfrmJobAttributeMsg::btnInsClick() { moveItems(lstAll, lstSelect, false); }
void TfrmJobAttributeMsg::btnDelClick() { moveItems(lstSelect, lstAll, false); }
void TfrmJobAttributeMsg::btnDelAllClick() { moveItems(lstSelect, lstAll, true); }
void TfrmJobAttributeMsg::btnFindClick() { FindInListView(txtFind, lstAll); }

// Requires at least one chosen step, and an error code whenever the state list is at FAILED,
// whatever attribute is chosen.
void TfrmJobAttributeMsg::btnYesClick() {
  if (lstSelect->topLevelItemCount() == 0) {
    AppMessageBox(QStringLiteral("対象ステップを選択してください。"), ui::MB_OK);
    return;
  }
  if (cmbAttrStateValue->currentIndex() == 2 && txtErrorCode->text().isEmpty()) {
    AppMessageBox(QStringLiteral("状態にFAILEDを選択した場合はエラーコードを入力してください。"), ui::MB_OK);
    return;
  }
  done(ui::IDYES);
}

// Reads every control regardless of the chosen attribute; the caller picks the fields that
// attribute uses.
JobStepAttributeChoice TfrmJobAttributeMsg::Choice() const {
  JobStepAttributeChoice c;
  for (int i = 0; i < lstSelect->topLevelItemCount(); ++i) c.steps << lstSelect->topLevelItem(i)->text(0);
  c.attribute = ItemIndex();
  c.value = cmbAttrValue->currentText();
  c.schema = cmbAttrSchema->currentText();
  c.object = cmbAttrObject->currentText();
  c.stateIndex = cmbAttrStateValue->currentIndex();
  c.state = cmbAttrStateValue->currentText();
  c.errorCode = txtErrorCode->text();
  return c;
}

// Enter in the find box or the error code box runs the search, Enter in the candidate list adds
// the selected steps, and Delete in the chosen list removes them. Handled keys are consumed and go
// no further.
bool TfrmJobAttributeMsg::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (enter && (o == txtFind || o == txtErrorCode)) {
      ui::guarded([this] { btnFindClick(); });
      return true;
    }
    if (enter && o == lstAll) {
      btnInsClick();
      return true;
    }
    if (k->key() == Qt::Key_Delete && o == lstSelect) {
      btnDelClick();
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

}  // namespace kx::sched
