/*
 * Copies a monitoring list to the clipboard or into an Excel workbook. Both paths read the same
 * headings and top-level rows through ListHeadings and ListRows. The clipboard path joins them
 * with ListText. The workbook path asks for a file name proposed by ExcelProposal and writes
 * through the xlsx layer.
 */
#include "monitor/listoutput.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/mainwin.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "controls/listview.h"
#include "monitor/monitorsql.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "platform/xlsx/xlsxbook.h"

namespace kx::monitor {

QStringList ListHeadings(const TkxListView* list, int columns) {
  QStringList h;
  const QTreeWidgetItem* head = list->headerItem();
  for (int c = 0; c < columns; ++c) h << head->text(c);
  return h;
}

// Only top-level items are read; child items of a tree never reach the output.
QList<QStringList> ListRows(const TkxListView* list, int columns) {
  QList<QStringList> rows;
  rows.reserve(list->topLevelItemCount());
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* it = list->topLevelItem(i);
    QStringList r;
    for (int c = 0; c < columns; ++c) r << it->text(c);
    rows << r;
  }
  return rows;
}

void OutputClipboard(TkxListView* list, int columns) {
  // The starting choices come from the options, and the dialog may change them. Any answer but yes
  // leaves without copying. Only the separator choice is stored back.
  bool heading = kxOption.PasteTitle != tmNone;
  bool comma = kxOption.PasteColumn == 1;
  if (kxOption.PasteDialog &&
      MessageBoxWithChecks(QStringLiteral("結果をクリップボードにコピーしますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION,
                           {{QStringLiteral("見出しを出力する"), &heading},
                            {QStringLiteral("カンマ区切りにする(非チェック時はタブ区切り)"), &comma}}) != ui::IDYES)
    return;
  TfrmMain* m = frmMain();
  {
    // The wait cursor's scope ends before the completion message is shown.
    ui::WaitCursor wait;
    const QString sep = comma ? QStringLiteral(",") : QStringLiteral("\t");
    kxOption.PasteColumn = comma ? 1 : 0;
    if (m) m->SetLoopMessage(0, 0);
    QApplication::clipboard()->setText(ListText(ListHeadings(list, columns), ListRows(list, columns), sep, heading));
  }
  if (kxOption.PasteCompDialog) {
    AppMessageBox(QStringLiteral("クリップボードに出力しました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
    if (m) m->SetDefMessage();
  } else if (m) {
    m->SetStatusText(2, QStringLiteral("クリップボードに出力しました。"));
  }
}

void WriteListWorkbook(const QString& path, const TkxListView* list, int columns) {
  auto sheet = xlsx::CreateWorkbook(path, QString(), true);
  const QStringList heads = ListHeadings(list, columns);
  // Headings fill row 0, so list item i lands in row i + 1.
  for (int c = 0; c < heads.size(); ++c) sheet->WriteText(0, c, heads.at(c));
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* it = list->topLevelItem(i);
    for (int c = 0; c < columns; ++c) {
      QString v = it->text(c);
      // A cell keeps its value on one line; the caption stays as it is.
      if (c > 0) v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
      sheet->WriteText(i + 1, c, v);
    }
  }
  sheet->Save();
}

bool OutputExcel(QWidget* parent, TkxListView* list, int columns, const QString& prefix, bool dated) {
  // workbooks are always .xlsx; an .xls setting proposes .xlsx too
  QString ext = kxOption.ExcelExt.isEmpty() ? QStringLiteral(".xlsx") : kxOption.ExcelExt.toLower();
  if (ext == QLatin1String(".xls")) ext = QStringLiteral(".xlsx");
  // An invalid QDate formats to an empty string, which is how `dated` false drops the date.
  const QString proposal = ExcelProposal(kxOption.ExcelDir, prefix, ext, dated ? QDate::currentDate() : QDate());
  const QString filter = (ExcelFileFilter.isEmpty() ? QStringLiteral("Excelファイル(*.xlsx)|*.xlsx") : ExcelFileFilter) +
                         QStringLiteral("|すべてのファイル(*.*)|*.*");
  QString name = ui::getSaveFileName(parent, QStringLiteral("名前を付けて保存"), proposal, filter);
  if (name.isEmpty()) return false;
  // A name without a known extension gets the proposed one appended, so "report" becomes
  // "report.xlsx".
  if (!IsKnownFileExt(name)) name += ext;
  if (QFileInfo(name).completeBaseName().trimmed().isEmpty()) {
    AppMessageBox(QStringLiteral("ファイル名を入力して下さい。"), ui::MB_OK | ui::MB_ICONWARNING);
    return false;
  }
  TfrmMain* m = frmMain();
  // Its destructor restores the default status message on every exit from here on, including an
  // exception that is not EXlsxError.
  struct Reset {
    TfrmMain* m;
    ~Reset() {
      if (m) m->SetDefMessage();
    }
  } reset{m};
  try {
    ui::WaitCursor wait;
    QDir().mkpath(QFileInfo(name).absolutePath());
    // Any file of that name is removed first, so the workbook is written new.
    if (QFile::exists(name)) QFile::remove(name);
    WriteListWorkbook(name, list, columns);
  } catch (const xlsx::EXlsxError&) {
    AppMessageBox(QStringLiteral("Microsoft Excel が必要です。"), ui::MB_OK | ui::MB_ICONWARNING);
    return false;
  }
  AppMessageBox(QStringLiteral("ファイルに出力しました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
  return true;
}

}  // namespace kx::monitor
