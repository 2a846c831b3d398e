#pragma once
// The one list-output service of the monitoring windows: a list as text on
// the clipboard (comma or tab, headings when chosen) and as a new .xlsx
// workbook under a proposed name of the list's prefix and today's date.
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace kx {
class TkxListView;
}

namespace kx::monitor {

// The headings and the rows of the first `columns` columns as the list shows
// them, in display order.
QStringList ListHeadings(const TkxListView* list, int columns);
QList<QStringList> ListRows(const TkxListView* list, int columns);

// Asks when the option PasteDialog is on (headings, comma), writes the
// separator choice back to PasteColumn and reports the completion.
void OutputClipboard(TkxListView* list, int columns);
// Writes the list's headings and rows into a new workbook at `path`; line
// breaks inside a value (not the caption) become one blank. EXlsxError when
// it cannot be written.
void WriteListWorkbook(const QString& path, const TkxListView* list, int columns);
// Proposes ExcelDir + prefix + YYYYMMDD + ExcelExt, asks for the name and
// writes the workbook. False when nothing was written. `dated` false leaves
// the date out of the proposed name.
bool OutputExcel(QWidget* parent, TkxListView* list, int columns, const QString& prefix, bool dated = true);

}  // namespace kx::monitor
