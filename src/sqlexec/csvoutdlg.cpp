#include "sqlexec/csvoutdlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "platform/ui/modal.h"

namespace kx {

namespace outdlg {

QButtonGroup* Radios(QWidget* parent, QVBoxLayout* lay, const QString& caption, const QStringList& items, int index,
             const QString& name) {
  auto* box = new QGroupBox(caption, parent);
  auto* h = new QHBoxLayout(box);
  auto* g = new QButtonGroup(parent);
  g->setObjectName(name);
  for (int i = 0; i < items.size(); ++i) {
    auto* r = new QRadioButton(items[i], box);
    g->addButton(r, i);
    h->addWidget(r);
  }
  if (g->button(index)) g->button(index)->setChecked(true);
  lay->addWidget(box);
  return g;
}

QString FolderOf(const QString& path) {
  const int slash = path.lastIndexOf(u'/');
  return slash < 0 ? QString() : path.left(slash);
}

// The common checks of both dialogs; false keeps the dialog open.
bool CheckFile(QLineEdit* edit, unsigned icon) {
  const QString path = edit->text();
  if (QFileInfo(path).completeBaseName().trimmed().isEmpty() || path.endsWith(u'/')) {
    AppMessageBox(QStringLiteral("ファイル名を入力して下さい。"), ui::MB_OK | icon);
    edit->setFocus();
    return false;
  }
  const QString folder = FolderOf(path);
  if (folder.isEmpty() || !QDir(folder).exists()) {
    AppMessageBox(QStringLiteral("指定されたフォルダは存在しないか、無効です。"), ui::MB_OK | icon);
    edit->setFocus();
    return false;
  }
  return true;
}

bool ConfirmOverwrite(const QString& path) {
  if (!QFileInfo::exists(path)) return true;
  return AppMessageBox(path + QStringLiteral(" はすでに存在します。\r\n上書きしますか？"),
                       ui::MB_YESNO | ui::MB_ICONWARNING | ui::MB_DEFBUTTON2) == ui::IDYES;
}

QPushButton* Browse(QWidget* parent, QHBoxLayout* row) {
  auto* b = new QPushButton(QStringLiteral("..."), parent);
  b->setFocusPolicy(Qt::NoFocus);
  b->setFixedWidth(28);
  row->addWidget(b);
  return b;
}

QCheckBox* RefreshBox(QWidget* parent, QVBoxLayout* lay, bool checked) {
  auto* box = new QCheckBox(QStringLiteral("最新のデータを読み直してから出力する"), parent);
  box->setObjectName(QStringLiteral("chkRefresh"));
  box->setChecked(checked);
  lay->addWidget(box);
  return box;
}

QPushButton* StartCancelRow(QDialog* dlg, QVBoxLayout* lay, QPushButton** cancel) {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton(QStringLiteral("開始"), dlg);
  ok->setObjectName(QStringLiteral("btnOk"));
  *cancel = new QPushButton(QStringLiteral("キャンセル"), dlg);
  buttons->addWidget(ok);
  buttons->addWidget(*cancel);
  lay->addLayout(buttons);
  QObject::connect(*cancel, &QPushButton::clicked, dlg, &QDialog::reject);
  return ok;
}
}  // namespace outdlg

TfrmCSVSQL::TfrmCSVSQL(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmCSVSQL"));
  setWindowTitle(QStringLiteral("CSV出力"));
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(new QLabel(QStringLiteral("保存ファイル名"), this));
  auto* row = new QHBoxLayout;
  txtSaveFile = new QLineEdit(kxOption.CSVDir, this);
  txtSaveFile->setObjectName(QStringLiteral("txtSaveFile"));
  row->addWidget(txtSaveFile, 1);
  btnSaveFile = outdlg::Browse(this, row);
  lay->addLayout(row);
  auto* fmt = new QGroupBox(QStringLiteral("ファイル形式"), this);
  auto* fl = new QFormLayout(fmt);
  cmbEncoding = new QComboBox(fmt);
  cmbEncoding->setObjectName(QStringLiteral("cmbEncoding"));
  cmbEncoding->addItems({QStringLiteral("SHIFT-JIS"), QStringLiteral("UTF-7"), QStringLiteral("UTF-8"),
                         QStringLiteral("UTF-16 (LE)"), QStringLiteral("UTF-16 (BE)")});
  cmbEncoding->setCurrentIndex(std::clamp(kxOption.Encoding, 0, 4));
  cmbLineBreak = new QComboBox(fmt);
  cmbLineBreak->setObjectName(QStringLiteral("cmbLineBreak"));
  cmbLineBreak->addItems({QStringLiteral("CR+LF (Windows)"), QStringLiteral("LF (UNIX)")});
  cmbLineBreak->setCurrentIndex(std::clamp(kxOption.CSVLineBreak, 0, 1));
  fl->addRow(QStringLiteral("文字コード"), cmbEncoding);
  fl->addRow(QStringLiteral("改行コード"), cmbLineBreak);
  lay->addWidget(fmt);
  rdoTitleIndex = outdlg::Radios(this, lay, QStringLiteral(" 列タイトル出力 "),
                               {QStringLiteral("項目名を使用"), QStringLiteral("コメントを使用"), QStringLiteral("出力しない")},
                               int(kxOption.CSVTitle), QStringLiteral("rdoTitleIndex"));
  rdoQuotation = outdlg::Radios(this, lay, QStringLiteral("二重引用符 (\") で値を囲う条件"),
                              {QStringLiteral("すべて囲う"), QStringLiteral("文字列型のみ囲う"), QStringLiteral("必要なときのみ囲う")},
                              kxOption.CSVQuotation, QStringLiteral("rdoQuotation"));
  chkRefresh = outdlg::RefreshBox(this, lay, kxOption.CSVRefresh);
  btnOk = outdlg::StartCancelRow(this, lay, &btnCancel);
  connect(btnSaveFile, &QPushButton::clicked, this, &TfrmCSVSQL::btnSaveFileClick);
  connect(btnOk, &QPushButton::clicked, this, &TfrmCSVSQL::btnOkClick);
}

void TfrmCSVSQL::btnSaveFileClick() {
  QString t = txtSaveFile->text();
  if (t.endsWith(u'/')) t.chop(1);
  QString name = ui::getSaveFileName(this, QStringLiteral("名前を付けて保存"), t,
                                     QStringLiteral("CSVファイル(*.csv);;すべてのファイル(*.*)"));
  if (name.isEmpty()) return;
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".csv");
  txtSaveFile->setText(name);
}

void TfrmCSVSQL::btnOkClick() {
  if (!outdlg::CheckFile(txtSaveFile, ui::MB_ICONERROR)) return;
  if (!outdlg::ConfirmOverwrite(txtSaveFile->text())) return;
  kxOption.CSVTitle = TTitleMode(std::max(0, rdoTitleIndex->checkedId()));
  kxOption.CSVRefresh = chkRefresh->isChecked();
  kxOption.CSVQuotation = std::max(0, rdoQuotation->checkedId());
  kxOption.CSVLineBreak = cmbLineBreak->currentIndex();
  kxOption.Encoding = cmbEncoding->currentIndex();
  kxOption.CSVDir = outdlg::FolderOf(txtSaveFile->text()) + u'/';
  accept();
}

}  // namespace kx
