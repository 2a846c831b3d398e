/*
 * Estimates a table's storage size from its column list, expected row count, PCTFREE, INITRANS and
 * block size. ImCalcSize checks the row count and PCTFREE, then ImRowDataSize adds up each
 * column's data bytes. Each column's bytes are scaled by a ratio that ImCompRate finds after
 * ImRoundDataLen and ImRoundRecCount snap the length and row count onto the ratio grid. Column and
 * row header bytes are added, and rows are packed into blocks that lose a fixed overhead and
 * PCTFREE space. ImSizeText formats the block total; every helper is stateless over read-only
 * tables.
 */
#include "editors/storage/imestimate.h"

#include <QLocale>
#include <cmath>

namespace kx {
namespace {

// rates is indexed by step, the rounded row count divided by 10000 minus one. len is compared with
// the rounded length from ImRoundDataLen, which is 0 for DATE.
struct ImRateRow {
  const char* kind;  // nullptr: every compression kind
  const char* type;
  int len;
  double rates[10];  // row counts 10000 .. 100000
};

// The ratios that are known; every other combination counts as 1.0.
const ImRateRow kImRates[] = {
    {nullptr, "NUMBER", 5, {8.62, 9.13, 9.03, 8.98, 9.12, 9.07, 9.04, 9.01, 8.08, 7.19}},
    {nullptr, "NUMBER", 10, {8.62, 8.42, 5.62, 8.29, 6.63, 5.60, 4.74, 4.18, 3.72, 3.34}},
    {nullptr, "NUMBER", 15, {7.00, 3.39, 2.33, 3.37, 2.74, 3.35, 2.88, 2.52, 2.24, 2.02}},
    {nullptr, "NUMBER", 20, {5.89, 3.03, 3.98, 3.00, 2.41, 1.99, 1.71, 1.50, 1.33, 1.20}},
    {nullptr, "DATE", 0, {8.00, 7.82, 5.21, 3.91, 4.64, 3.87, 3.32, 2.01, 1.79, 1.61}},
    {"NO MEMCOMPRESS", "CHAR", 100, {0.97, 0.95, 0.94, 0.94, 0.94, 1.08, 1.06, 1.04, 1.02, 1.00}},
    {"FOR DML", "CHAR", 100, {0.97, 0.95, 1.23, 1.15, 1.11, 1.08, 1.06, 1.04, 1.02, 1.00}},
    {"FOR QUERY LOW", "CHAR", 100, {0.97, 1.39, 1.23, 1.15, 1.11, 1.08, 1.06, 1.04, 1.02, 1.00}},
    {"FOR QUERY HIGH", "CHAR", 100, {0.97, 1.41, 1.25, 1.37, 1.28, 1.22, 1.18, 1.15, 1.12, 1.09}},
    {"FOR CAPACITY LOW", "CHAR", 100, {0.97, 0.95, 0.94, 1.15, 1.11, 1.08, 1.06, 1.04, 1.02, 1.00}},
    {"FOR CAPACITY HIGH", "CHAR", 100, {0.97, 0.95, 0.94, 0.94, 0.94, 0.93, 1.06, 1.04, 1.02, 1.00}},
    {"NO MEMCOMPRESS", "NVARCHAR2", 400, {0.93, 1.26, 1.08, 1.02, 0.98, 1.10, 1.06, 1.03, 1.02, 0.95}},
    {"FOR DML", "NVARCHAR2", 400, {0.93, 0.87, 0.85, 0.84, 0.84, 0.83, 0.83, 0.84, 0.85, 0.80}},
    {"FOR QUERY LOW", "NVARCHAR2", 400, {0.93, 0.87, 0.85, 1.25, 1.16, 1.10, 1.06, 1.03, 1.12, 1.04}},
    {"FOR QUERY HIGH", "NVARCHAR2", 400, {1.51, 0.93, 0.89, 0.87, 0.86, 0.85, 0.96, 0.94, 0.94, 0.88}},
    {"FOR CAPACITY LOW", "NVARCHAR2", 400, {0.59, 0.59, 0.59, 0.58, 0.61, 0.60, 0.60, 0.58, 0.58, 0.55}},
    {"FOR CAPACITY HIGH", "NVARCHAR2", 400, {0.36, 0.36, 0.36, 0.35, 0.38, 0.37, 0.37, 0.37, 0.37, 0.35}},
};

// The one further known figure: VARCHAR2 100 at 10000 rows under FOR QUERY LOW.
constexpr double kImVarchar100QueryLow10000 = 0.97;

// Only these kinds get a ratio; ImCompRate returns 1.0 for any other text.
const char* const kImKinds[] = {"NO MEMCOMPRESS", "FOR DML", "FOR QUERY LOW", "FOR QUERY HIGH", "FOR CAPACITY LOW",
                                "FOR CAPACITY HIGH"};

// Half-open range, so hi itself belongs to the next bucket.
bool ImInRange(qint64 v, qint64 lo, qint64 hi) { return lo <= v && v < hi; }

bool ImIsKind(const QString& kind) {
  for (const char* k : kImKinds)
    if (kind == QLatin1String(k)) return true;
  return false;
}

// Text that is not a whole number, such as "" or "5.5", yields 0.
qint64 ImIntOr0(const QString& text) {
  bool ok = false;
  const qint64 v = text.trimmed().toLongLong(&ok);
  return ok ? v : 0;
}

}  // namespace

// Character lengths snap to 100/200/300/400, so 180 gives 200; 350 and above, and negatives, give
// 400. NUMBER snaps to 5/10/15/20, DATE to 0, and other types keep their length.
qint64 ImRoundDataLen(const QString& t, qint64 len) {
  if (t == u"CHAR" || t == u"VARCHAR2" || t == u"NCHAR" || t == u"NVARCHAR2") {
    if (ImInRange(len, 0, 150)) return 100;
    if (ImInRange(len, 150, 250)) return 200;
    if (ImInRange(len, 250, 350)) return 300;
    return 400;
  }
  if (t == u"NUMBER") {
    if (ImInRange(len, 0, 8)) return 5;
    if (ImInRange(len, 8, 13)) return 10;
    if (ImInRange(len, 13, 18)) return 15;
    return 20;
  }
  if (t == u"DATE") return 0;
  return len;
}

// 37000 lies in [35000,45000) and gives 40000. Counts of 95000 and above, and negatives, give
// 100000.
qint64 ImRoundRecCount(qint64 n) {
  if (ImInRange(n, 0, 15000)) return 10000;
  for (qint64 lo = 15000; lo < 95000; lo += 10000)
    if (ImInRange(n, lo, lo + 10000)) return lo + 5000;
  return 100000;
}

// The first matching row wins, and rows with a null kind match any listed kind. For example, FOR
// DML with CHAR 120 at 23000 rows rounds to 100 and 20000, which is step 1, so the ratio is 0.95.
double ImCompRate(const QString& kind, const QString& type, qint64 len, qint64 recCount) {
  if (!ImIsKind(kind)) return 1.0;
  const qint64 l = ImRoundDataLen(type, len);
  const int step = static_cast<int>(ImRoundRecCount(recCount) / 10000 - 1);
  for (const ImRateRow& row : kImRates) {
    if (row.kind && kind != QLatin1String(row.kind)) continue;
    if (type == QLatin1String(row.type) && l == row.len) return row.rates[step];
  }
  // VARCHAR2 has no table row, so this single figure is its only ratio other than 1.0.
  if (kind == u"FOR QUERY LOW" && type == u"VARCHAR2" && l == 100 && step == 0) return kImVarchar100QueryLow10000;
  return 1.0;
}

// Ceiling for positive values, so 2.3 gives 3 and 4.0 stays 4.
qint64 ImRoundUp(double v) {
  const double whole = std::trunc(v);
  return static_cast<qint64>(whole) + (v != whole ? 1 : 0);
}

// The unit is chosen by size in MB: under 10240 MB shows MB, under 10240000 MB shows GB, and
// anything larger shows TB, each with two decimals.
QString ImSizeText(double bytes) {
  QLocale c = QLocale::c();
  c.setNumberOptions(QLocale::NumberOptions());  // thousands separators
  const double m = bytes / 1048576.0;
  if (m < 10240) return c.toString(m, 'f', 2) + QStringLiteral("MB");
  if (m < 10240000) return c.toString(bytes / 1073741824.0, 'f', 2) + QStringLiteral("GB");
  return c.toString(bytes / (1048576.0 * 1048576.0), 'f', 2) + QStringLiteral("TB");
}

bool ImRowDataSize(const ImEstimateInput& in, qint64 n, qint64& sum) {
  sum = 0;
  const double p = static_cast<double>(in.dataPercent);
  for (const ImEstimateColumn& col : in.columns) {
    if (in.columnLevel && !col.use) continue;
    const QString& t = col.type;
    qint64 len = 0;
    if (t == u"NUMBER" || t == u"FLOAT") {
      // A blank NUMBER/FLOAT length counts as 18, and a comma works as the decimal point.
      if (col.length.trimmed().isEmpty()) {
        len = 18;
      } else {
        bool ok = false;
        const double d = QString(col.length).replace(QChar(','), QChar('.')).trimmed().toDouble(&ok);
        if (!ok) return false;
        len = static_cast<qint64>(std::trunc(d));
      }
    } else {
      len = ImIntOr0(col.length);
    }
    QString comp = in.columnLevel ? col.comp : in.tableComp;
    // DEFAULT and the placeholder label both fall back to FOR QUERY LOW.
    if (comp == u"未指定" || comp == u"DEFAULT") comp = QStringLiteral("FOR QUERY LOW");
    const auto r = [&](const char* type) { return ImCompRate(comp, QLatin1String(type), len, n); };
    const double l = static_cast<double>(len);
    // NUMBER 10 under FOR QUERY LOW at 10000 rows uses ratio 8.62: 86.2 rounds up to 87, plus 1
    // gives 88. CHAR 100 under FOR DML at 20000 rows with dataPercent 40 gives 100×0.95×40/100 =
    // 38.
    if (t == u"NUMBER" || t == u"FLOAT")
      sum += ImRoundUp(l * r("NUMBER")) + 1;
    else if (t == u"CHAR")
      sum += ImRoundUp(((l * r("CHAR")) * p) / 100.0);
    else if (t == u"NCHAR" || t == u"RAW")
      sum += ImRoundUp(((2 * l * r("NCHAR")) * p) / 100.0);
    else if (t == u"VARCHAR2")
      sum += static_cast<qint64>(std::trunc(((l * r("VARCHAR2")) * p) / 100.0));
    else if (t == u"NVARCHAR2")
      sum += ImRoundUp(((2 * l * r("NVARCHAR2")) * p) / 100.0);
    else if (t == u"LONG" || t == u"LONG RAW")
      sum += 1024;
    else if (t == u"DATE" || t.contains(QStringLiteral("TIMESTAMP")))
      sum += ImRoundUp(7 * r("DATE"));
    else
      sum += 1;
  }
  return true;
}

ImEstimateResult ImCalcSize(const ImEstimateInput& in) {
  ImEstimateResult res;
  bool ok = false;
  const qint64 nt = in.recCount.trimmed().toLongLong(&ok);
  if (!ok || nt < 0) {
    res.message = QStringLiteral("想定レコード数を0以上の整数で指定して下さい。");
    return res;
  }
  if (in.pctFree < 0 || in.pctFree >= 100) {
    res.message = QStringLiteral("PCTFREEは0～99の範囲で指定して下さい。");
    return res;
  }
  const qint64 b = in.blockSize > 0 ? in.blockSize : 8192;
  if (!ImRowDataSize(in, nt, res.rowDataBytes)) {
    res.message = QStringLiteral("数値型の長さが正しくありません。");
    return res;
  }
  qint64 small = 0, great = 0;
  // Every listed column, used or not, adds a 1-byte length header if its length is at most 250 and
  // 3 bytes otherwise. A length that is not a whole number counts as small.
  for (const ImEstimateColumn& col : in.columns) (ImIntOr0(col.length) <= 250 ? small : great)++;
  res.rowBytes = res.rowDataBytes + small + 3 * great + 3;
  // With 8192-byte blocks and INITRANS 1, overhead is 90. PCTFREE 10 reserves ceil(810.2) = 811
  // bytes, which leaves 7291 usable.
  const qint64 overhead = in.iniTrans + 89;
  const qint64 freeSpace = ImRoundUp(static_cast<double>(b - overhead) * (static_cast<double>(in.pctFree) / 100.0));
  const qint64 usable = b - overhead - freeSpace;
  if (usable <= 0) {
    res.message = QStringLiteral("PCTFREEは0～99の範囲で指定して下さい。");
    return res;
  }
  // A 15000-byte row needs ceil(15000/7291) = 3 blocks, and each row gets its own.
  if (res.rowBytes > usable) {
    const qint64 k = ImRoundUp(static_cast<double>(res.rowBytes) / static_cast<double>(usable));
    res.blocks = k * nt;
  } else {
    // A 100-byte row fits 72 per block, so 1000 rows need ceil(13.89) = 14 blocks. rowBytes is at
    // least 3, so the division is defined.
    const qint64 q = qMax<qint64>(1, usable / res.rowBytes);
    res.blocks = ImRoundUp(static_cast<double>(nt) / static_cast<double>(q));
  }
  res.totalBytes = res.blocks * b;
  res.text = ImSizeText(static_cast<double>(res.totalBytes));
  res.ok = true;
  return res;
}

}  // namespace kx
