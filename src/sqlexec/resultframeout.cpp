// The outputs of the result-grid frame: clipboard, CSV file and workbook.
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLineEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QButtonGroup>
#include <QSpinBox>

#include "app/mainwin.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "controls/kxdbgrid.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "platform/xlsx/xlsxbook.h"
#include "sqlexec/csvout.h"
#include "sqlexec/csvoutdlg.h"
#include "sqlexec/exceloutdlg.h"
#include "sqlexec/excelout.h"
#include "sqlexec/resultframe.h"

namespace kx {

namespace {

QString outStoppedText(const QString& done, int records) {
  return QStringLiteral("ESCキーが押されたため処理を中断しました。%1 件目までを出力しました。\n").arg(records) + done;
}

// Suspends the painting of both grids for the walk.
struct OutSuspend {
  explicit OutSuspend(TfraData* f) : f_(f) {
    f_->grdData1->setUpdatesEnabled(false);
    f_->grdData2->setUpdatesEnabled(false);
  }
  ~OutSuspend() {
    f_->grdData1->setUpdatesEnabled(true);
    f_->grdData2->setUpdatesEnabled(true);
    f_->grdData1->DataModel()->Reload();
    const int rec = f_->qryData->active() ? f_->qryData->recNo() - 1 : -1;
    if (rec >= 0) f_->VisibleGrid()->SetCurrent(rec, std::max(0, f_->SelectedField()));
  }
  TfraData* f_;
};

}  // namespace

QList<TOutputField> TfraData::OutputFields(bool comments) const {
  QList<TOutputField> out;
  if (!qryData->active()) return out;
  for (int i = 0; i < qryData->fieldCount(); ++i) {
    if (grdData1->isColumnHidden(i)) continue;
    db::Field& f = qryData->field(i);
    TOutputField o;
    o.Field = i;
    o.Title = f.fieldName();
    if (comments) {
      const QString c = host_->ColumnComment(f.fieldName());
      if (!c.isEmpty()) o.Title = c;
    }
    o.QuoteAsText = db::isCharType(f.dataType());
    if (o.QuoteAsText && HostKind() == TResultHostKind::hkTable &&
        host_->ColumnDataType(f.fieldName()).trimmed().toUpper().startsWith(QLatin1String("TIMESTAMP")))
      o.QuoteAsText = false;
    out << o;
  }
  return out;
}

void TfraData::progressMessage(int n, int total) {
  if (TfrmMain* m = frmMain()) m->SetLoopMessage(n, total);
}

void TfraData::reread() {
  host_->RereadResult();
}

void TfraData::btnCopyClick() {
  if (!qryData->active()) return;
  bool header = kxOption.PasteTitle == tmColumnName || kxOption.PasteTitle == tmComment;
  bool comma = kxOption.PasteColumn == 1;
  if (kxOption.PasteDialog) {
    const TCheckList checks = {{QStringLiteral("見出しを出力する"), &header},
                               {QStringLiteral("カンマ区切りにする(非チェック時はタブ区切り)"), &comma}};
    if (MessageBoxWithChecks(QStringLiteral("結果をクリップボードにコピーしますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION,
                             checks) != ui::IDYES)
      return;
  }
  ui::WaitCursor wait;
  kxOption.PasteColumn = comma ? 1 : 0;
  const QChar sep = comma ? u',' : u'\t';
  progressMessage(0, 0);
  TOutputResult r;
  QString text;
  {
    OutSuspend suspend(this);
    text = BuildResultCopyText(*qryData, OutputFields(header && kxOption.PasteTitle == tmComment), header, sep,
                               [this](int n, int total) {
                                 progressMessage(n, total);
                                 return !ui::IsEscapePressed();
                               },
                               &r);
  }
  QApplication::clipboard()->setText(text);
  const QString done = QStringLiteral("クリップボードに出力しました。");
  const QString msg = r.Stopped ? outStoppedText(done, r.Records) : done;
  if (kxOption.PasteCompDialog) {
    if (TfrmMain* m = frmMain()) m->SetDefMessage();
    AppMessageBox(msg, ui::MB_OK | ui::MB_ICONINFORMATION);
  } else if (TfrmMain* m = frmMain()) {
    m->SetStatusText(2, msg);
  }
}

void TfraData::btnCSVClick() {
  if (!qryData->active()) return;
  QString file = GetUniqueFileName(kxOption.CSVDir + FTableName + QStringLiteral(".csv"));
  bool refresh = false;
  {
    TfrmCSVSQL dlg(this);
    dlg.chkRefresh->setEnabled(qryData->active());
    dlg.txtSaveFile->setText(file);
    if (ui::execDialog(dlg) != QDialog::Accepted) return;
    file = dlg.txtSaveFile->text();
    refresh = dlg.chkRefresh->isChecked();
  }
  if (!qryData->active() || refresh) reread();
  if (!qryData->active()) {
    AppMessageBox(QStringLiteral("SQL が結果を返しませんでした。"), ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  TCsvSettings s;
  s.Quotation = kxOption.CSVQuotation;
  s.LineBreak = kxOption.CSVLineBreak;
  s.Header = kxOption.CSVTitle != tmNone;
  s.Enc = GetFileEncoding(kxOption.Encoding);
  TOutputResult r;
  {
    ui::WaitCursor wait;
    progressMessage(0, 0);
    OutSuspend suspend(this);
    try {
      r = WriteResultCsv(*qryData, OutputFields(kxOption.CSVTitle == tmComment), s, file, [this](int n, int total) {
        progressMessage(n, total);
        return !ui::IsEscapePressed();
      });
    } catch (const std::exception&) {
      if (TfrmMain* m = frmMain()) m->SetDefMessage();
      AppMessageBox(QFileInfo(file).fileName() +
                        QStringLiteral(" の保存に失敗しました。次のいずれかの理由が考えられます。\r\n"
                                       "・ファイル名またはパスが存在しません。\r\n"
                                       "・ファイルが他のプログラムによって使用されています。\r\n"
                                       "・権限が不足しています。"),
                    ui::MB_OK | ui::MB_ICONERROR);
      return;
    }
  }
  if (TfrmMain* m = frmMain()) m->SetDefMessage();
  const QString done = QStringLiteral("CSVを出力しました。");
  AppMessageBox(r.Stopped ? outStoppedText(done, r.Records) : done, ui::MB_OK | ui::MB_ICONINFORMATION);
}

void TfraData::btnExcelClick() {
  TExcelSettings s;
  const QString ext = QStringLiteral(".xlsx");
  const QString proposed = GetUniqueFileName(kxOption.ExcelDir + FTableName + ext);
  bool refresh = kxOption.ExcelRefresh;
  if (kxOption.ExcelDialog) {
    QString name = ui::getSaveFileName(this, QStringLiteral("名前を付けて保存"), proposed,
                                       QStringLiteral("Excelファイル(*.xlsx);;すべてのファイル(*.*)"));
    if (name.isEmpty()) return;
    if (!IsKnownFileExt(name)) name += ext;
    if (QFileInfo(name).completeBaseName().trimmed().isEmpty()) {
      AppMessageBox(QStringLiteral("ファイル名を入力して下さい。"), ui::MB_OK | ui::MB_ICONWARNING);
      return;
    }
    s.File = name;
  } else {
    TfrmXlsSQL dlg(this);
    dlg.chkRefresh->setEnabled(qryData->active());
    dlg.txtSaveFile->setText(proposed);
    if (ui::execDialog(dlg) != QDialog::Accepted) return;
    s.File = dlg.txtSaveFile->text();
    s.Sheet = dlg.txtSheet->text();
    s.Template = dlg.txtFormFile->text();
    s.Col0 = dlg.cmbColumn->currentIndex();
    s.Row0 = dlg.txtRow->value();
    s.Across = kxOption.ExcelMode == 1;
    refresh = dlg.chkRefresh->isChecked();
  }
  s.Titles = kxOption.ExcelTitle != tmNone;
  if (!qryData->active() || refresh) reread();
  if (!qryData->active()) {
    AppMessageBox(QStringLiteral("SQL が結果を返しませんでした。"), ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  const QList<TOutputField> fields = OutputFields(kxOption.ExcelTitle == tmComment);
  TOutputResult r;
  {
    ui::WaitCursor wait;
    progressMessage(0, 0);
    OutSuspend suspend(this);
    qryData->last();
    const QString refusal = ExcelOutputRefusal(s, int(fields.size()), qryData->recordCount());
    if (!refusal.isEmpty()) {
      if (TfrmMain* m = frmMain()) m->SetDefMessage();
      AppMessageBox(refusal, ui::MB_OK | ui::MB_ICONWARNING);
      return;
    }
    try {
      r = WriteResultWorkbook(*qryData, fields, s, [this](int n, int total) {
        progressMessage(n, total);
        return !ui::IsEscapePressed();
      });
    } catch (const xlsx::EXlsxError& e) {
      if (TfrmMain* m = frmMain()) m->SetDefMessage();
      AppMessageBox(QStringLiteral("Microsoft Excel が必要です。\n") + e.message(), ui::MB_OK | ui::MB_ICONWARNING);
      return;
    }
  }
  if (TfrmMain* m = frmMain()) m->SetDefMessage();
  const QString done = QStringLiteral("ファイルに出力しました。");
  AppMessageBox(r.Stopped ? outStoppedText(done, r.Records) : done, ui::MB_OK | ui::MB_ICONINFORMATION);
}

}  // namespace kx
