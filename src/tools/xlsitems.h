#pragma once
// The report item table: the caption the report definition editor shows and
// the key word a definition file stores, per item. Rows 0 to 3 are report
// kinds, rows 4 to 55 the items of a sheet's header and detail parts.
#include <QList>
#include <QString>

namespace kx::tools {

using TXlsItem = quint8;
inline constexpr int kXlsItemCount = 56;

struct XlsItemRow {
  const char* caption;
  const char* key;
};
// The table, rows 0 to 55.
const XlsItemRow* XlsItemTable();

// The row whose caption (column 0) or key (column 1) equals `text` exactly;
// 0 when none does.
TXlsItem GetXlsItemIndex(const QString& text, int column);
QString XlsItemCaption(int row);
QString XlsItemKey(int row);

// The report kinds the editor offers (rows 0, 1, 2) and, per kind and part
// (0 header, 1 detail part 1, 2 detail part 2), the rows its pick list offers
// in ascending order.
QList<int> XlsItemsOf(int kind, int part);

}  // namespace kx::tools
