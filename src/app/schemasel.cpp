/*
 * Two modal dialogs, each opened through its static ShowWindow, each building its widgets in the
 * constructor and checking input in btnOkClick before accepting. TfrmProject lists the owner
 * window's users as checkboxes and pre-checks those stored in the "Schema" value under the owner's
 * ObjectTreeKey. On OK it writes the checked users back to that value. TfrmGrep collects a search
 * text, one of four object scopes and the case option, and hands them back through its reference
 * parameters.
 */
#include "app/schemasel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/mainwin.h"
#include "common/kxdialogs.h"
#include "common/kxreg.h"
#include "platform/ui/modal.h"

namespace kx {

TfrmProject::TfrmProject(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmProject"));
  setWindowTitle(QStringLiteral("表示ユーザー設定"));
  auto* root = new QVBoxLayout(this);
  auto* lbl = new QLabel(QStringLiteral("表示するユーザー"), this);
  lbl->setObjectName(QStringLiteral("lblUserList"));
  root->addWidget(lbl);
  chkUserList = new QListWidget(this);
  chkUserList->setObjectName(QStringLiteral("chkUserList"));
  // Sorting is turned on before items are added, so the list and Checked() come out sorted,
  // whatever order GetUser returned.
  chkUserList->setSortingEnabled(true);
  root->addWidget(chkUserList);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  root->addLayout(buttons);
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Returns the texts of the checked items in the list's sorted order.
QStringList TfrmProject::Checked() const {
  QStringList out;
  for (int i = 0; i < chkUserList->count(); ++i)
    if (chkUserList->item(i)->checkState() == Qt::Checked) out << chkUserList->item(i)->text();
  return out;
}

// Refusing an empty choice means this dialog never writes an empty Schema value.
void TfrmProject::btnOkClick() {
  if (Checked().isEmpty()) {
    AppMessageBox(QStringLiteral("所属するユーザーを最低一つは選択して下さい。"), ui::MB_OK | ui::MB_ICONWARNING);
    chkUserList->setFocus();
    return;
  }
  accept();
}

bool TfrmProject::ShowWindow(TfrmObject* AOwner, const QString& ProjectName) {
  Q_UNUSED(ProjectName);
  // The dialog is parented to the main window, not to AOwner, and lives on the stack for the one
  // exec.
  TfrmProject dlg(frmMain());
  QStringList users;
  AOwner->GetUser(users, true);
  for (const QString& u : users) {
    auto* it = new QListWidgetItem(u, dlg.chkUserList);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
  }
  const QString key = AOwner->ObjectTreeKey();
  {
    TkxRegistry reg;
    if (reg.OpenKeyReadOnly(key)) {
      // Lines split on CRLF or LF, so values written with either ending read alike. The empty
      // piece after the last CRLF matches no user.
      const QStringList lines =
          reg.GetString(QStringLiteral("Schema"), QString()).split(QRegularExpression(QStringLiteral("\r\n|\n")));
      // Names compare exactly, case included. A stored user that GetUser no longer returns is left
      // unchecked and is not written back on OK.
      for (const QString& line : lines)
        for (int i = 0; i < dlg.chkUserList->count(); ++i)
          if (dlg.chkUserList->item(i)->text() == line) dlg.chkUserList->item(i)->setCheckState(Qt::Checked);
    }
  }
  if (ui::execDialog(dlg) != QDialog::Accepted) return false;
  TkxRegistry reg;
  // Cancelling, or a key that cannot be opened for writing, returns false and leaves the stored
  // value as it was.
  if (!reg.OpenKey(key, true)) return false;
  QString text;
  // Each user ends with CRLF, the last one included, so users A and B are stored as "A\r\nB\r\n".
  for (const QString& u : dlg.Checked()) text += u + QStringLiteral("\r\n");
  reg.WriteString(QStringLiteral("Schema"), text);
  return true;
}

TfrmGrep::TfrmGrep(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmGrep"));
  setWindowTitle(QStringLiteral("GREP"));
  auto* root = new QVBoxLayout(this);
  auto* lbl = new QLabel(QStringLiteral("検索文字列"), this);
  lbl->setObjectName(QStringLiteral("lblGrepWord"));
  root->addWidget(lbl);
  txtGrepWord = new QLineEdit(this);
  txtGrepWord->setObjectName(QStringLiteral("txtGrepWord"));
  root->addWidget(txtGrepWord);
  auto* box = new QGroupBox(QStringLiteral(" 対象オブジェクト "), this);
  box->setObjectName(QStringLiteral("rdoObject"));
  auto* bl = new QVBoxLayout(box);
  rdoObject = new QButtonGroup(this);
  const char* items[] = {"現在選択中のオブジェクト", "現在一覧表示されているオブジェクト",
                         "現在選択中のスキーマ、タイプで再検索したオブジェクト", "全てのオブジェクト"};
  // Button ids 0 to 3 follow the order of items and are what ShowWindow hands back as Mode.
  for (int i = 0; i < 4; ++i) {
    auto* r = new QRadioButton(QString::fromUtf8(items[i]), box);
    rdoObject->addButton(r, i);
    bl->addWidget(r);
  }
  // One button is checked from the start in an exclusive group, so checkedId() is one of 0 to 3
  // once the dialog is accepted.
  rdoObject->button(0)->setChecked(true);
  root->addWidget(box);
  chkCharCase = new QCheckBox(QStringLiteral("大文字小文字を区別する"), this);
  chkCharCase->setObjectName(QStringLiteral("chkCharCase"));
  root->addWidget(chkCharCase);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  btnOk = new QPushButton(QStringLiteral("開始"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  root->addLayout(buttons);
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TfrmGrep::btnOkClick() {
  // Text made only of whitespace counts as empty, but ShowWindow returns the text untrimmed.
  if (txtGrepWord->text().trimmed().isEmpty()) {
    AppMessageBox(QStringLiteral("検索する文字列を指定して下さい。"), ui::MB_OK | ui::MB_ICONWARNING);
    txtGrepWord->setFocus();
    return;
  }
  accept();
}

bool TfrmGrep::ShowWindow(QString& GrepWord, int& Mode, bool& CharCase) {
  TfrmGrep dlg(frmMain());
  dlg.txtGrepWord->setText(GrepWord);
  // A Mode outside 0 to 3 has no button, so the first scope stays checked.
  if (QAbstractButton* b = dlg.rdoObject->button(Mode)) b->setChecked(true);
  dlg.chkCharCase->setChecked(false);
  if (ui::execDialog(dlg) != QDialog::Accepted) return false;
  GrepWord = dlg.txtGrepWord->text();
  Mode = dlg.rdoObject->checkedId();
  CharCase = dlg.chkCharCase->isChecked();
  // With case not mattering, the text comes back upper-cased: "abc" returns as "ABC".
  if (!CharCase) GrepWord = GrepWord.toUpper();
  return true;
}

}  // namespace kx
