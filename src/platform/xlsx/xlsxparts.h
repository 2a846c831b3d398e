#pragma once
// Inside the workbook layer: the parts of a package, and the streamed writer
// of a new one-sheet workbook written row by row.
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "platform/xlsx/xlsxbook.h"

namespace kx::xlsx::detail {

struct PackagePart {
  QString name;
  QByteArray data;
};

// Every part of a package, in stored order; EXlsxError when it cannot be read.
std::vector<PackagePart> ReadPackageParts(const QString& path);

// A new workbook of one sheet whose cells go into the package as they are
// written: the sheet's XML is deflated at a fast level straight into the
// file, with no temporary copy, so time and memory stay low for any row
// count. Column widths and formats must be set before a second row starts.
std::unique_ptr<SheetWriter> CreateStreamedWorkbook(const QString& path, const QString& validSheetName);

}  // namespace kx::xlsx::detail
