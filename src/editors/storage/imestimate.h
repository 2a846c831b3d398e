#pragma once
// The In-Memory size estimate: compression ratios, rounding to the ratio
// grid, bytes per row and the table's size in whole blocks. 64-bit sizes.
#include <QList>
#include <QString>
#include <QtGlobal>

namespace kx {

struct ImEstimateColumn {
  bool use = true;   // the column's use cell is on
  QString comp;      // the column's own compression
  QString type;      // data type name
  QString length;    // length text as the column grid shows it
};

struct ImEstimateInput {
  QList<ImEstimateColumn> columns;
  bool columnLevel = false;  // column-level settings on
  QString tableComp;         // the table-level compression text
  QString recCount;          // expected row count as typed
  qint64 dataPercent = 40;   // share of a character column's length that holds data
  qint64 pctFree = 10;
  qint64 iniTrans = 1;
  qint64 blockSize = 8192;
};

struct ImEstimateResult {
  bool ok = false;
  QString message;  // why there is no estimate
  qint64 rowDataBytes = 0;
  qint64 rowBytes = 0;
  qint64 blocks = 0;
  qint64 totalBytes = 0;
  QString text;  // what the status box shows
};

double ImCompRate(const QString& compKind, const QString& dataType, qint64 dataLen, qint64 recCount);
qint64 ImRoundDataLen(const QString& dataType, qint64 dataLen);
qint64 ImRoundRecCount(qint64 recCount);
qint64 ImRoundUp(double value);
QString ImSizeText(double bytes);
// Bytes of one row's data; false when a NUMBER/FLOAT length is not a number.
bool ImRowDataSize(const ImEstimateInput& in, qint64 recCount, qint64& bytes);
ImEstimateResult ImCalcSize(const ImEstimateInput& in);

}  // namespace kx
