#pragma once
// Excel output of a result, without widgets: every record of the open query
// as typed cells of an .xlsx workbook (text for character and RAW values,
// numbers, dates), down (a record per row) or across (a record per column),
// from a start cell, optionally into a sheet of a template workbook.
#include <QString>

#include "sqlexec/resultcopy.h"

namespace kx {

struct TExcelSettings {
  QString File;       // the workbook written (.xlsx)
  QString Sheet;      // empty: the default (or the template's active sheet)
  QString Template;   // empty: a new workbook
  int Col0 = 0;       // start column, 0 = A
  int Row0 = 1;       // start row, 1-based
  bool Across = false;
  bool Titles = true;
};

// Why an output cannot be made, or empty: the .xls format, or a result
// larger than a sheet.
QString ExcelOutputRefusal(const TExcelSettings& s, int fieldCount, int recordCount);

// Writes the workbook under a temporary name in the target folder and
// renames it at the end. A stop keeps the records written so far. Raises
// xlsx::EXlsxError when the workbook cannot be made; nothing is left under
// the chosen name then.
TOutputResult WriteResultWorkbook(db::Query& q, const QList<TOutputField>& fields, const TExcelSettings& s,
                                  const TOutputProgress& progress);

}  // namespace kx
