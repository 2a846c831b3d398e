#include "app/logon.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QValidator>
#include <QVBoxLayout>

#include "app/connimport.h"
#include "app/frmlogon.h"
#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "common/kxcommondata.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "common/oraclient.h"
#include "controls/listview.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx {
namespace {

TfrmObject* g_lastCreated = nullptr;

// Yes/No (No the default) with one check box whose state comes back in `check`.
int messageWithCheck(const QString& text, const QString& caption, bool& check) {
  return MessageBoxWithChecks(text, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2,
                              TCheckList{TCheckItem{caption, &check}});
}

QString errorText(const std::exception& e) {
  if (auto* d = dynamic_cast<const db::EDbError*>(&e)) return d->message();
  return QString::fromUtf8(e.what());
}

void showError(const std::exception& e) { AppMessageBox(errorText(e), ui::MB_OK | ui::MB_ICONERROR); }

const QString kLogonGui = kProductKey + QStringLiteral("\\GUI\\LOGON");

quint32 rgb(int r, int g, int b) { return quint32(r) | (quint32(g) << 8) | (quint32(b) << 16); }

// The net service names, and "<SAMPLE>" for the stand-in server. Without an
// Oracle client the discovery is skipped quietly: the sample still works.
QStringList netServiceNames() {
  QStringList names;
  FindOracleHome();
  const bool haveClient = OCIPath.contains(QLatin1Char('/')) ? QFileInfo::exists(OCIPath)
                                                              : !OracleHomeDir.isEmpty();
  if (haveClient) {
    try {
      GetTnsNames(names);
    } catch (const EAbort&) {
    }
  }
  names << QStringLiteral("<SAMPLE>");
  return names;
}

// Database names are typed in upper case, as the dictionary keeps them.
class LogonUpperCase : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

}  // namespace

QStringList LogonCharacterSets() {
  return {QStringLiteral("UTF8"),          QStringLiteral("AR8ISO8859P6"),  QStringLiteral("AR8MSWIN1256"),
          QStringLiteral("BLT8ISO8859P13"), QStringLiteral("BLT8MSWIN1257"), QStringLiteral("CL8ISO8859P5"),
          QStringLiteral("CL8MSWIN1251"),  QStringLiteral("EE8ISO8859P2"),  QStringLiteral("EE8MSWIN1250"),
          QStringLiteral("EL8ISO8859P7"),  QStringLiteral("EL8MSWIN1253"),  QStringLiteral("IW8ISO8859P8"),
          QStringLiteral("IW8MSWIN1255"),  QStringLiteral("JA16EUC"),       QStringLiteral("JA16EUCTILDE"),
          QStringLiteral("JA16SJIS"),      QStringLiteral("JA16SJISTILDE"), QStringLiteral("KO16MSWIN949"),
          QStringLiteral("NE8ISO8859P10"), QStringLiteral("NEE8ISO8859P4"), QStringLiteral("TH8TISASCII"),
          QStringLiteral("TR8MSWIN1254"),  QStringLiteral("VN8MSWIN1258"),  QStringLiteral("WE8ISO8859P15"),
          QStringLiteral("WE8ISO8859P9"),  QStringLiteral("WE8MSWIN1252"),  QStringLiteral("ZHS16GBK"),
          QStringLiteral("ZHT16HKSCS"),    QStringLiteral("ZHT16MSWIN950"), QStringLiteral("ZHT32EUC")};
}

TfrmLogonDlg::TfrmLogonDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmLogon"));
  setWindowTitle(QStringLiteral("ログオン"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setMinimumHeight(480);
  auto* root = new QVBoxLayout(this);

  lstUserID = new TkxListView(this);
  lstUserID->setObjectName(QStringLiteral("lstUserID"));
  lstUserID->setRootIsDecorated(false);
  lstUserID->setSelectionMode(QAbstractItemView::SingleSelection);
  lstUserID->setSelectionBehavior(QAbstractItemView::SelectRows);
  lstUserID->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstUserID->setHeaderLabels({QStringLiteral("ユーザーID"), QStringLiteral("データベース"), QStringLiteral("コメント")});
  lstUserID->SetSortColumn(0);
  root->addWidget(lstUserID, 1);

  auto makeAction = [this](const QString& name, const QString& caption, int image) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    a->setToolTip(caption);
    if (image >= 0) a->setIcon(app::ActionImage(image));
    return a;
  };
  actOk = makeAction(QStringLiteral("actOk"), QStringLiteral("接続"), -1);
  actCancel = makeAction(QStringLiteral("actCancel"), QStringLiteral("キャンセル"), -1);
  actUp = makeAction(QStringLiteral("actUp"), QStringLiteral("上へ移動"), 35);
  actDown = makeAction(QStringLiteral("actDown"), QStringLiteral("下へ移動"), 36);
  actDel = makeAction(QStringLiteral("actDel"), QStringLiteral("削除"), 41);
  actImport = makeAction(QStringLiteral("actImport"), QStringLiteral("接続先リストの取込"), 8);
  actWrite = makeAction(QStringLiteral("actWrite"), QStringLiteral("接続先リスト書込"), 18);
  actRead = makeAction(QStringLiteral("actRead"), QStringLiteral("接続先リスト読込"), 17);
  auto* bars = new QHBoxLayout();
  auto* bar1 = new QToolBar(this);
  bar1->addAction(actUp);
  bar1->addAction(actDown);
  bar1->addAction(actDel);
  auto* bar2 = new QToolBar(this);
  bar2->addAction(actImport);
  bar2->addAction(actWrite);
  bar2->addAction(actRead);
  bars->addWidget(bar1);
  bars->addStretch(1);
  bars->addWidget(bar2);
  root->addLayout(bars);

  auto* form = new QFormLayout();
  chkOS = new QCheckBox(QStringLiteral("OS認証"), this);
  chkOS->setObjectName(QStringLiteral("chkOS"));
  form->addRow(QString(), chkOS);
  txtUserID = new QLineEdit(this);
  txtUserID->setObjectName(QStringLiteral("txtUserID"));
  txtUserID->setMaxLength(255);
  form->addRow(QStringLiteral("ユーザーＩＤ"), txtUserID);
  txtPassword = new QLineEdit(this);
  txtPassword->setObjectName(QStringLiteral("txtPassword"));
  txtPassword->setMaxLength(255);
  txtPassword->setEchoMode(QLineEdit::Password);
  form->addRow(QStringLiteral("パスワード"), txtPassword);
  cmbDatabase = new QComboBox(this);
  cmbDatabase->setObjectName(QStringLiteral("cmbDatabase"));
  cmbDatabase->setEditable(true);
  cmbDatabase->setInsertPolicy(QComboBox::NoInsert);
  cmbDatabase->lineEdit()->setMaxLength(255);
  cmbDatabase->lineEdit()->setValidator(new LogonUpperCase(cmbDatabase));
  form->addRow(QStringLiteral("データベース"), cmbDatabase);
  txtComment = new QLineEdit(this);
  txtComment->setObjectName(QStringLiteral("txtComment"));
  txtComment->setMaxLength(255);
  form->addRow(QStringLiteral("コメント"), txtComment);
  cmbMode = new QComboBox(this);
  cmbMode->setObjectName(QStringLiteral("cmbMode"));
  cmbMode->addItems({QStringLiteral("NORMAL"), QStringLiteral("SYSDBA"), QStringLiteral("SYSOPER")});
  form->addRow(QStringLiteral("接続モード"), cmbMode);
  cmbCharacterSet = new QComboBox(this);
  cmbCharacterSet->setObjectName(QStringLiteral("cmbCharacterSet"));
  cmbCharacterSet->addItems(LogonCharacterSets());
  form->addRow(QStringLiteral("文字コード"), cmbCharacterSet);
  cmbAccessPoint = new QComboBox(this);
  cmbAccessPoint->setObjectName(QStringLiteral("cmbAccessPoint"));
  cmbAccessPoint->addItems({QStringLiteral("通常接続"), QStringLiteral("AMAZON RDS への接続")});
  form->addRow(QStringLiteral("接続先"), cmbAccessPoint);
  cbxPersonalColor = new QComboBox(this);
  cbxPersonalColor->setObjectName(QStringLiteral("cbxPersonalColor"));
  form->addRow(QStringLiteral("識別色"), cbxPersonalColor);
  chkSave = new QCheckBox(QStringLiteral("接続先リストに登録する"), this);
  chkSave->setObjectName(QStringLiteral("chkSave"));
  form->addRow(QString(), chkSave);
  root->addLayout(form);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  btnOk = new QPushButton(QStringLiteral("接続"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  root->addLayout(buttons);

  // The colour box: the custom entry, then the fixed colours.
  cbxPersonalColor->addItem(QStringLiteral("カスタム..."), QVariant());
  const std::pair<const char*, quint32> colors[] = {
      {"デフォルト", TkxConectionMgr::clBtnFace}, {"ゲインズボロ", rgb(220, 220, 220)},
      {"ライトイエロー", rgb(255, 255, 224)},     {"ピーチパフ", rgb(255, 218, 185)},
      {"マネーグリーン", rgb(192, 220, 192)},     {"ライトグリーン", rgb(144, 238, 144)},
      {"ライトシアン", rgb(224, 255, 255)},       {"スカイブルー", rgb(166, 202, 240)},
      {"ライトブルー", rgb(173, 216, 230)},       {"プラム", rgb(221, 160, 221)}};
  for (const auto& [name, c] : colors) cbxPersonalColor->addItem(QString::fromUtf8(name), QVariant::fromValue<quint32>(c));
  SelectColor(TkxConectionMgr::clBtnFace);

  connect(btnOk, &QPushButton::clicked, actOk, &QAction::trigger);
  connect(btnCancel, &QPushButton::clicked, actCancel, &QAction::trigger);
  connect(actOk, &QAction::triggered, this, [this] { ui::guarded([this] { actOkExecute(); }); });
  connect(actCancel, &QAction::triggered, this, [this] {
    SaveLayout();
    reject();
  });
  connect(actUp, &QAction::triggered, this, [this] { actUpExecute(); });
  connect(actDown, &QAction::triggered, this, [this] { actDownExecute(); });
  connect(actDel, &QAction::triggered, this, [this] { ui::guarded([this] { actDelExecute(); }); });
  connect(actWrite, &QAction::triggered, this, [this] { ui::guarded([this] { actWriteExecute(); }); });
  connect(actRead, &QAction::triggered, this, [this] { ui::guarded([this] { actReadExecute(); }); });
  connect(actImport, &QAction::triggered, this, [this] { ui::guarded([this] { actImportExecute(); }); });
  connect(chkOS, &QCheckBox::toggled, this, [this] { chkOSClick(); });
  connect(txtUserID, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
  connect(txtPassword, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
  // Only an entry the user picks fills the fields: the list taking the focus
  // makes its first row current without selecting it, and must not replace
  // what was typed or restored.
  connect(lstUserID, &QTreeWidget::itemSelectionChanged, this, [this] {
    UpdateActions();
    const int row = SelectedRow();
    if (row >= 0) FillFromItem(row);
  });
  connect(lstUserID, &QTreeWidget::itemDoubleClicked, this, [this] { actOk->trigger(); });
  connect(cbxPersonalColor, qOverload<int>(&QComboBox::activated), this, [this](int i) { colorChosen(i); });
  UpdateActions();
}

void TfrmLogonDlg::UpdateActions() {
  actOk->setEnabled(chkOS->isChecked() || (!txtUserID->text().isEmpty() && !txtPassword->text().isEmpty()));
  btnOk->setEnabled(actOk->isEnabled());
  const int row = SelectedRow();
  const int n = lstUserID->topLevelItemCount();
  actUp->setEnabled(row > 0);
  actDown->setEnabled(row >= 0 && row < n - 1);
  actDel->setEnabled(row >= 0);
}

int TfrmLogonDlg::SelectedRow() const {
  const QList<QTreeWidgetItem*> sel = lstUserID->selectedItems();
  return sel.isEmpty() ? -1 : lstUserID->indexOfTopLevelItem(sel.first());
}

void TfrmLogonDlg::chkOSClick() {
  const bool os = chkOS->isChecked();
  txtUserID->setEnabled(!os);
  txtPassword->setEnabled(!os);
  if (os) {
    txtUserID->clear();
    txtPassword->clear();
  }
  UpdateActions();
}

quint32 TfrmLogonDlg::SelectedColor() const {
  const QVariant v = cbxPersonalColor->currentData();
  return v.isValid() ? v.value<quint32>() : TkxConectionMgr::clBtnFace;
}

void TfrmLogonDlg::SelectColor(quint32 color) {
  for (int i = 1; i < cbxPersonalColor->count(); ++i)
    if (cbxPersonalColor->itemData(i).value<quint32>() == color) {
      cbxPersonalColor->setCurrentIndex(i);
      lastColorIndex_ = i;
      return;
    }
  const QColor c(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
  cbxPersonalColor->addItem(c.name(), QVariant::fromValue<quint32>(color));
  cbxPersonalColor->setCurrentIndex(cbxPersonalColor->count() - 1);
  lastColorIndex_ = cbxPersonalColor->currentIndex();
}

void TfrmLogonDlg::colorChosen(int index) {
  if (index != 0) {
    lastColorIndex_ = index;
    return;
  }
  QColorDialog dlg(this);
  dlg.setObjectName(QStringLiteral("ColorDialog"));
  if (ui::execDialog(dlg) == QDialog::Accepted) {
    const QColor c = dlg.selectedColor();
    SelectColor(rgb(c.red(), c.green(), c.blue()));
  } else {
    cbxPersonalColor->setCurrentIndex(lastColorIndex_);
  }
}

void TfrmLogonDlg::SelectCharSet(const QString& charSet) {
  const int i = cmbCharacterSet->findText(charSet, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (i >= 0) cmbCharacterSet->setCurrentIndex(i);
}

QList<savedconn::SavedConnection> TfrmLogonDlg::Items() const { return items_; }

void TfrmLogonDlg::LoadList() {
  const QString typed = cmbDatabase->currentText();
  cmbDatabase->clear();
  cmbDatabase->addItems(netServiceNames());
  cmbDatabase->setEditText(typed);
  items_ = savedconn::LoadList();
  lstUserID->clear();
  for (const auto& c : items_) {
    auto* it = new QTreeWidgetItem(lstUserID);
    it->setText(0, c.UserID);
    it->setText(1, c.Database);
    it->setText(2, c.Comment);
  }
  for (const auto& c : items_) {
    if (!c.sameAs(txtUserID->text(), cmbDatabase->currentText())) continue;
    txtComment->setText(c.Comment);
    txtPassword->setText(c.Password);
    if (cmbMode->isEnabled()) cmbMode->setCurrentIndex(qBound(0, c.Mode, 2));
    SelectCharSet(c.CharSet);
    if (cmbAccessPoint->isEnabled()) cmbAccessPoint->setCurrentIndex(qBound(0, c.AccessPoint, 1));
    SelectColor(c.BackgroundColor);
  }
  UpdateActions();
}

void TfrmLogonDlg::FillFromItem(int row) {
  if (row < 0 || row >= items_.size()) return;
  const auto& c = items_[row];
  chkOS->setChecked(c.osAuth());
  txtUserID->setText(c.UserID);
  cmbDatabase->setEditText(c.Database);
  txtComment->setText(c.Comment);
  txtPassword->setText(c.Password);
  if (cmbMode->isEnabled()) cmbMode->setCurrentIndex(qBound(0, c.Mode, 2));
  cmbCharacterSet->setCurrentIndex(0);
  SelectCharSet(c.CharSet);
  if (cmbAccessPoint->isEnabled()) cmbAccessPoint->setCurrentIndex(qBound(0, c.AccessPoint, 1));
  SelectColor(c.BackgroundColor);
  UpdateActions();
}

bool TfrmLogonDlg::SaveList(bool afterLogon) {
  const QString os = chkOS->isChecked() ? QStringLiteral("-1") : QStringLiteral("0");
  const quint32 bg = SelectedColor();
  quint32 bgRgb = 0;
  const quint32 fg = ColorToRGB(bg, &bgRgb) ? TkxConectionMgr::L_fncGetInvertColor(bgRgb) : 0;
  if (afterLogon) {
    savedconn::LastLogon v;
    v.UserID = txtUserID->text();
    v.Database = cmbDatabase->currentText();
    v.OS = os;
    v.CharSet = cmbCharacterSet->currentText();
    v.AccessPoint = cmbAccessPoint->currentIndex();
    v.ForegroundColor = fg;
    v.BackgroundColor = bg;
    savedconn::WriteLastLogon(v);
  }
  savedconn::WriteSort(items_);
  if (!chkSave->isChecked()) return true;
  savedconn::SavedConnection c;
  const savedconn::SavedConnection* match = nullptr;
  for (const auto& e : items_)
    if (e.sameAs(txtUserID->text(), cmbDatabase->currentText())) {
      match = &e;
      break;
    }
  if (match) {
    c = *match;
  } else {
    if (!afterLogon) return true;
    c.UserID = txtUserID->text();
    c.Database = cmbDatabase->currentText();
    // KeyName stays empty: the first free one is taken as it is written.
  }
  c.Password = txtPassword->text();
  c.Comment = txtComment->text();
  c.Mode = cmbMode->currentIndex();
  c.OS = os;
  c.CharSet = cmbCharacterSet->currentText();
  c.AccessPoint = cmbAccessPoint->currentIndex();
  c.ForegroundColor = fg;
  c.BackgroundColor = bg;
  return savedconn::WriteConnection(c, true);
}

void TfrmLogonDlg::LoadLayout() {
  TkxRegistry reg;
  if (reg.OpenKeyReadOnly(kLogonGui))
    resize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
  const int defaults[] = {85, 100, 119};
  const char* names[] = {"UserID", "Database", "Comment"};
  TkxRegistry cols;
  const bool open = cols.OpenKeyReadOnly(kLogonGui + QStringLiteral("\\LISTCOLWIDTH"));
  for (int i = 0; i < 3; ++i)
    lstUserID->setColumnWidth(i, open ? cols.GetInteger(QString::fromLatin1(names[i]), defaults[i]) : defaults[i]);
}

void TfrmLogonDlg::SaveLayout() {
  TkxRegistry reg;
  if (reg.OpenKey(kLogonGui, true)) {
    reg.WriteInteger(QStringLiteral("Width"), width());
    reg.WriteInteger(QStringLiteral("Height"), height());
  }
  TkxRegistry cols;
  if (cols.OpenKey(kLogonGui + QStringLiteral("\\LISTCOLWIDTH"), true)) {
    cols.WriteInteger(QStringLiteral("UserID"), lstUserID->columnWidth(0));
    cols.WriteInteger(QStringLiteral("Database"), lstUserID->columnWidth(1));
    cols.WriteInteger(QStringLiteral("Comment"), lstUserID->columnWidth(2));
  }
}

void TfrmLogonDlg::actOkExecute() {
  if (!actOk->isEnabled()) return;
  txtUserID->setText(txtUserID->text().trimmed());
  txtPassword->setText(txtPassword->text().trimmed());
  cmbDatabase->setEditText(cmbDatabase->currentText().trimmed());
  if (!chkOS->isChecked() && txtUserID->text().isEmpty()) {
    AppMessageBox(QStringLiteral("ユーザー名を入力して下さい。"), ui::MB_OK | ui::MB_ICONWARNING);
    txtUserID->setFocus();
    return;
  }
  if (cmbDatabase->currentText().isEmpty()) {
    AppMessageBox(QStringLiteral("データベースを入力して下さい。"), ui::MB_OK | ui::MB_ICONWARNING);
    cmbDatabase->setFocus();
    return;
  }
  accept();
}

void TfrmLogonDlg::actUpExecute() {
  const int row = SelectedRow();
  if (row <= 0) return;
  items_.move(row, row - 1);
  QTreeWidgetItem* it = lstUserID->takeTopLevelItem(row);
  lstUserID->insertTopLevelItem(row - 1, it);
  lstUserID->setCurrentItem(it);
  UpdateActions();
}

void TfrmLogonDlg::actDownExecute() {
  const int row = SelectedRow();
  if (row < 0 || row >= lstUserID->topLevelItemCount() - 1) return;
  items_.move(row, row + 1);
  QTreeWidgetItem* it = lstUserID->takeTopLevelItem(row);
  lstUserID->insertTopLevelItem(row + 1, it);
  lstUserID->setCurrentItem(it);
  UpdateActions();
}

void TfrmLogonDlg::actDelExecute() {
  const int row = SelectedRow();
  if (row < 0) return;
  savedconn::DeleteConnection(items_[row].KeyName);
  items_.removeAt(row);
  delete lstUserID->takeTopLevelItem(row);
  UpdateActions();
}

QWidget* TfrmLogonDlg::FirstEmptyField() const {
  if (!chkOS->isChecked()) {
    if (txtUserID->text().trimmed().isEmpty()) return txtUserID;
    if (txtPassword->text().isEmpty()) return txtPassword;
  }
  if (cmbDatabase->currentText().trimmed().isEmpty()) return cmbDatabase;
  return btnOk;
}

void TfrmLogonDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The list comes first in the tab order but is rarely where typing goes.
  if (!e->spontaneous()) FirstEmptyField()->setFocus(Qt::OtherFocusReason);
}

void TfrmLogonDlg::keyPressEvent(QKeyEvent* e) {
  if (lstUserID->hasFocus()) {
    if (e->key() == Qt::Key_Delete) {
      actDel->trigger();
      return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      actOk->trigger();
      return;
    }
  }
  if (e->key() == Qt::Key_Escape) {
    actCancel->trigger();
    return;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    actOk->trigger();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TfrmLogonDlg::actWriteExecute() {
  if (items_.isEmpty()) {
    AppMessageBox(QStringLiteral("出力する接続先リストがありません。"), ui::MB_OK | ui::MB_ICONINFORMATION);
    return;
  }
  // Passwords leave the keyring only when the user asks for it.
  bool withPasswords = false;
  if (messageWithCheck(QStringLiteral("接続先リストを出力しますか?"), QStringLiteral("パスワードも出力する(暗号化)"),
                       withPasswords) != ui::IDYES)
    return;
  const QString dir = kxOption.FileDir.isEmpty() ? QDir::homePath() + QLatin1Char('/') : kxOption.FileDir;
  QString path = ui::getSaveFileName(this, QStringLiteral("名前を付けて保存"), dir + QStringLiteral("kx_connections.xml"),
                                     QStringLiteral("XMLファイル(*.xml)"));
  if (path.isEmpty()) return;
  path = savedconn::WithXmlExtension(path);
  QString error;
  if (!savedconn::WriteListFile(path, items_, withPasswords, &error)) {
    AppMessageBox(error, ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  AppMessageBox(QStringLiteral("接続先リストを出力しました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
  kxOption.FileDir = QFileInfo(path).absolutePath() + QLatin1Char('/');
}

void TfrmLogonDlg::actReadExecute() {
  bool overwrite = true;
  if (messageWithCheck(QStringLiteral("ファイルを読み込みますか?"), QStringLiteral("既存の接続先と同じものは上書きする"),
                       overwrite) != ui::IDYES)
    return;
  const QString dir = kxOption.FileDir.isEmpty() ? QDir::homePath() + QLatin1Char('/') : kxOption.FileDir;
  const QString path = ui::getOpenFileName(this, QStringLiteral("ファイルの選択"), dir + QStringLiteral("kx_connections.xml"),
                                           QStringLiteral("XMLファイル(*.xml)"));
  if (path.isEmpty()) return;
  QList<savedconn::SavedConnection> incoming;
  switch (savedconn::ReadListFile(path, &incoming)) {
    case savedconn::ReadStatus::Ok:
      break;
    case savedconn::ReadStatus::NotXml:
    case savedconn::ReadStatus::IoError:
      AppMessageBox(QStringLiteral("指定されたファイルの形式を認識できません。"), ui::MB_OK | ui::MB_ICONERROR);
      return;
    case savedconn::ReadStatus::Unsupported:
      AppMessageBox(QStringLiteral("このバージョンのファイルには対応していません。"), ui::MB_OK | ui::MB_ICONERROR);
      return;
  }
  try {
    savedconn::MergeIntoStore(incoming, items_, overwrite);
  } catch (const std::exception& e) {
    LoadList();
    showError(e);
    return;
  }
  LoadList();
  AppMessageBox(QStringLiteral("接続先リストを読み込みました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
}

void TfrmLogonDlg::actImportExecute() {
  const bool was = chkSave->isChecked();
  chkSave->setChecked(true);
  SaveList(false);
  chkSave->setChecked(was);
  LoadList();
  if (TfrmConnection::ShowWindow(items_)) LoadList();
}

// --- entry points ---------------------------------------------------------------

TfrmObject* TfrmLogon::LastCreated() { return g_lastCreated; }

bool TfrmLogon::ShowWindow(const QString& DBName, const QString& UserID, const QString& Password, int Mode,
                           const QString& i_sCharSet, bool OS, bool AutoPass, int p_nAcsPoint) {
  g_lastCreated = nullptr;
  QString db, user, password, charSet;
  int mode = 0, acsPoint = 0;
  bool os = false;
  {
    TfrmLogonDlg dlg(frmMain());
    QString charSetToSelect;
    // An operating-system logon has no user: the OS flag alone says the
    // caller's values (a retry after a failure) are to be shown.
    if (!UserID.isEmpty() || OS) {
      dlg.txtUserID->setText(UserID.trimmed());
      dlg.cmbDatabase->setEditText(DBName.trimmed());
      dlg.txtPassword->setText(Password.trimmed());
      dlg.chkOS->setChecked(OS);
      dlg.cmbMode->setCurrentIndex(qBound(0, Mode, 2));
      dlg.cmbAccessPoint->setCurrentIndex(qBound(0, p_nAcsPoint, 1));
      charSetToSelect = i_sCharSet;
    } else {
      const savedconn::LastLogon last = savedconn::ReadLastLogon();
      if (last.exists) {
        dlg.chkOS->setChecked(last.OS != QLatin1String("0"));
        dlg.txtUserID->setText(last.UserID);
        dlg.cmbDatabase->setEditText(last.Database);
        dlg.txtComment->setText(last.Comment);
        charSetToSelect = last.CharSet;
        dlg.cmbAccessPoint->setCurrentIndex(qBound(0, last.AccessPoint, 1));
      }
    }
    dlg.SelectColor(TkxConectionMgr::clBtnFace);
    dlg.LoadList();
    // A password given by the caller wins over the saved one.
    if (!UserID.isEmpty() && !Password.trimmed().isEmpty()) dlg.txtPassword->setText(Password.trimmed());
    if (AutoPass) {
      dlg.cmbMode->setCurrentIndex(qBound(0, Mode, 2));
      dlg.cmbAccessPoint->setCurrentIndex(qBound(0, p_nAcsPoint, 1));
    }
    dlg.SelectCharSet(charSetToSelect);
    dlg.LoadLayout();
    if (auto* c = dlg.cmbDatabase->completer()) c->setCompletionMode(QCompleter::InlineCompletion);
    dlg.UpdateActions();
    if (!AutoPass && ui::execDialog(dlg) != QDialog::Accepted) return false;

    dlg.SaveLayout();
    db = dlg.cmbDatabase->currentText();
    user = dlg.txtUserID->text();
    password = dlg.txtPassword->text();
    mode = dlg.cmbMode->currentIndex();
    charSet = dlg.cmbCharacterSet->currentText();
    acsPoint = dlg.cmbAccessPoint->currentIndex();
    os = dlg.chkOS->isChecked();
    try {
      auto* f = new TfrmObject(frmMain(), db, os ? QString() : user, os ? QString() : password, mode, charSet,
                               acsPoint, dlg.SelectedColor());
      g_lastCreated = f;
      if (!dlg.SaveList(true))
        AppMessageBox(QStringLiteral("キーリングが使用できないため、パスワードは保存されませんでした。"),
                ui::MB_OK | ui::MB_ICONINFORMATION);
      return true;
    } catch (const EAbort&) {
      return false;
    } catch (const std::exception& e) {
      showError(e);
    }
  }
  return ShowWindow(db, user, password, mode, charSet, os, false, acsPoint);
}

bool TfrmLogon::ShowWindow(db::Connection& DB, bool AutoConnect, int p_nAcsPoint) {
  TfrmLogonDlg dlg(frmMain());
  dlg.txtUserID->setText(DB.params().value(QStringLiteral("User_Name")));
  dlg.cmbDatabase->setEditText(DB.params().value(QStringLiteral("Database")));
  dlg.txtPassword->setText(DB.params().value(QStringLiteral("Password")));
  dlg.cmbMode->setCurrentIndex(1);
  dlg.cmbMode->setEnabled(false);
  dlg.cmbAccessPoint->setCurrentIndex(qBound(0, p_nAcsPoint, 1));
  dlg.LoadList();
  dlg.LoadLayout();
  dlg.UpdateActions();
  if (!AutoConnect && ui::execDialog(dlg) != QDialog::Accepted) return false;
  dlg.SaveLayout();
  try {
    DB.params().setValue(QStringLiteral("Database"), dlg.cmbDatabase->currentText());
    DB.params().setValue(QStringLiteral("User_Name"), dlg.txtUserID->text());
    DB.params().setValue(QStringLiteral("Password"), dlg.txtPassword->text());
    DB.params().setValue(QStringLiteral("AuthMode"), QStringLiteral("SysDBA"));
    DB.open();
    dlg.SaveList(true);
    return true;
  } catch (const EAbort&) {
    return false;
  } catch (const std::exception& e) {
    showError(e);
  }
  return ShowWindow(DB, false, p_nAcsPoint);
}

TfrmObject* Logon(const QString& user, const QString& password, const QString& database, int mode,
                  const QString& charSet, int accessPoint) {
  return new TfrmObject(frmMain(), database, user, password, mode, charSet, accessPoint,
                        TkxConectionMgr::clBtnFace);
}

}  // namespace kx
