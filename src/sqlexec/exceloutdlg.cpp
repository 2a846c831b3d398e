#include "sqlexec/exceloutdlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "platform/ui/modal.h"
#include "platform/xlsx/xlsxbook.h"
#include "sqlexec/csvoutdlg.h"

namespace kx {

TfrmXlsSQL::TfrmXlsSQL(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmXlsSQL"));
  setWindowTitle(QStringLiteral("Excel出力"));
  auto* lay = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  auto* row = new QHBoxLayout;
  txtSaveFile = new QLineEdit(this);
  txtSaveFile->setObjectName(QStringLiteral("txtSaveFile"));
  row->addWidget(txtSaveFile, 1);
  btnSaveFile = outdlg::Browse(this, row);
  form->addRow(QStringLiteral("保存ファイル名"), row);
  txtSheet = new QLineEdit(kxOption.ExcelSheet, this);
  txtSheet->setObjectName(QStringLiteral("txtSheet"));
  form->addRow(QStringLiteral("シート名"), txtSheet);
  auto* row2 = new QHBoxLayout;
  txtFormFile = new QLineEdit(kxOption.ExcelForm, this);
  txtFormFile->setObjectName(QStringLiteral("txtFormFile"));
  row2->addWidget(txtFormFile, 1);
  btnFormFile = outdlg::Browse(this, row2);
  form->addRow(QStringLiteral("フォームファイル"), row2);
  lay->addLayout(form);
  auto* start = new QGroupBox(QStringLiteral("開始位置"), this);
  auto* sl = new QHBoxLayout(start);
  cmbColumn = new QComboBox(start);
  cmbColumn->setObjectName(QStringLiteral("cmbColumn"));
  for (int i = 0; i < 256; ++i) cmbColumn->addItem(xlsx::ColumnLetters(i));
  cmbColumn->setCurrentIndex(std::clamp(kxOption.ExcelLeft, 0, 255));
  txtRow = new QSpinBox(start);
  txtRow->setObjectName(QStringLiteral("txtRow"));
  txtRow->setRange(0, 999999999);
  txtRow->setValue(kxOption.ExcelTop + 1);
  sl->addWidget(new QLabel(QStringLiteral("桁"), start));
  sl->addWidget(cmbColumn);
  sl->addWidget(new QLabel(QStringLiteral("行"), start));
  sl->addWidget(txtRow);
  lay->addWidget(start);
  rdoExcel = outdlg::Radios(this, lay, QStringLiteral("出力方向"), {QStringLiteral("縦方向"), QStringLiteral("横方向")},
                          kxOption.ExcelMode, QStringLiteral("rdoExcel"));
  rdoExcelTitle = outdlg::Radios(this, lay, QStringLiteral(" 列タイトル出力 "),
                               {QStringLiteral("項目名を使用"), QStringLiteral("コメントを使用"), QStringLiteral("出力しない")},
                               int(kxOption.ExcelTitle), QStringLiteral("rdoExcelTitle"));
  chkRefresh = outdlg::RefreshBox(this, lay, kxOption.ExcelRefresh);
  btnOk = outdlg::StartCancelRow(this, lay, &btnCancel);
  connect(btnSaveFile, &QPushButton::clicked, this, &TfrmXlsSQL::btnSaveFileClick);
  connect(btnFormFile, &QPushButton::clicked, this, &TfrmXlsSQL::btnFormFileClick);
  connect(btnOk, &QPushButton::clicked, this, &TfrmXlsSQL::btnOkClick);
}

void TfrmXlsSQL::btnSaveFileClick() {
  QString t = txtSaveFile->text();
  if (t.endsWith(u'/')) t.chop(1);
  QString name = ui::getSaveFileName(this, QStringLiteral("名前を付けて保存"), t,
                                     QStringLiteral("Excelファイル(*.xlsx);;すべてのファイル(*.*)"));
  if (name.isEmpty()) return;
  if (QFileInfo(name).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0) name += QStringLiteral(".xlsx");
  txtSaveFile->setText(name);
}

void TfrmXlsSQL::btnFormFileClick() {
  QString t = txtFormFile->text();
  if (t.endsWith(u'/')) t.chop(1);
  const QString name = ui::getOpenFileName(this, QStringLiteral("フォームファイルの選択"), t,
                                           QStringLiteral("Excelファイル(*.xlsx);;すべてのファイル(*.*)"));
  if (!name.isEmpty()) txtFormFile->setText(name);
}

void TfrmXlsSQL::btnOkClick() {
  if (!outdlg::CheckFile(txtSaveFile, ui::MB_ICONWARNING)) return;
  if (QFileInfo(txtSaveFile->text()).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0) {
    AppMessageBox(QStringLiteral("xls 形式のファイルには出力できません。xlsx 形式のファイル名を指定して下さい。"),
                  ui::MB_OK | ui::MB_ICONWARNING);
    txtSaveFile->setFocus();
    return;
  }
  if (txtRow->value() < 1 || txtRow->value() > 65536) {
    AppMessageBox(QStringLiteral("行は 1 ～ 65536 の範囲で指定して下さい。"), ui::MB_OK | ui::MB_ICONWARNING);
    txtRow->setFocus();
    return;
  }
  if (!txtFormFile->text().isEmpty() && !QFileInfo::exists(txtFormFile->text())) {
    AppMessageBox(txtFormFile->text() + QStringLiteral(" が存在しません。"), ui::MB_OK | ui::MB_ICONWARNING);
    txtFormFile->setFocus();
    return;
  }
  if (!outdlg::ConfirmOverwrite(txtSaveFile->text())) return;
  kxOption.ExcelSheet = txtSheet->text();
  kxOption.ExcelForm = txtFormFile->text();
  kxOption.ExcelMode = std::max(0, rdoExcel->checkedId());
  kxOption.ExcelTitle = TTitleMode(std::max(0, rdoExcelTitle->checkedId()));
  kxOption.ExcelRefresh = chkRefresh->isChecked();
  kxOption.ExcelTop = txtRow->value() - 1;
  kxOption.ExcelLeft = cmbColumn->currentIndex();
  accept();
}

}  // namespace kx
