/*
 * Builds a spreadsheet report of a table from an XLSDEF definition. ReadTabReportDef reads header
 * items, two lists of body items, the body's top row and its block height. LayOutTabReport turns
 * these and the table data into a list of cells keyed by position, copying the template's body
 * block once for each extra block. WriteTabReportCells writes that list into a sheet.
 * TabReportTemplate and TabReportFileName pick the template and the output file.
 */
#include "editors/tables/tabreport.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>

#include "app/objactionlogic.h"
#include "common/fileutils.h"
#include "common/kxdoc.h"
#include "common/kxfolders.h"
#include "common/kxoption.h"
#include "platform/xlsx/xlsxbook.h"

namespace kx::tables {

namespace {

// SEQ and PK answer through number, so they become numeric cells; every other key gives text, and
// an unknown key gives empty text. A size of "10,2" gives LENGTH "10" and SCALE "2", while "20"
// gives an empty SCALE.
QString tabReportColumnValue(const QString& key, const TabReportColumn& c, int seq, const TabReportData& d,
                             QVariant* number) {
  if (key == QLatin1String("SEQ")) {
    *number = seq;
    return QString();
  }
  if (key == QLatin1String("COMMENT")) return c.comment;  // a text cell: "=..." stays text
  if (key == QLatin1String("COLUMNNAME")) return c.name;
  if (key == QLatin1String("DTYPE")) return c.type;
  if (key == QLatin1String("LENGTH")) return c.size.section(QLatin1Char(','), 0, 0);
  if (key == QLatin1String("SCALE")) return c.size.contains(QLatin1Char(',')) ? c.size.section(QLatin1Char(','), 1) : QString();
  if (key == QLatin1String("NOTNULL")) return c.notNull ? QStringLiteral("Y") : QString();
  if (key == QLatin1String("DEFAULT")) return c.defaultText;
  if (key == QLatin1String("PK")) {
    if (c.pkPosition > 0) *number = c.pkPosition;
    return QString();
  }
  // The In-Memory keys stay blank unless the table is In-Memory.
  if (key == QLatin1String("IMCOLUSE")) return d.inMemory && d.imColUse ? QStringLiteral("Y") : QString();
  if (key == QLatin1String("IMCOLCOMP")) return d.inMemory ? c.imComp : QString();
  return QString();
}

QString tabReportEntryValue(const QString& key, const TabReportEntry& e, int seq, QVariant* number) {
  if (key == QLatin1String("SEQ")) {
    *number = seq;
    return QString();
  }
  if (key == QLatin1String("CONSTNAME")) return e.name;
  if (key == QLatin1String("CONSTVALUE")) return e.value;
  if (key == QLatin1String("INDEXSTATUS")) return e.monitoring;
  if (key == QLatin1String("INDEXSDATE")) return e.startMonitoring;
  if (key == QLatin1String("INDEXEDATE")) return e.endMonitoring;
  if (key == QLatin1String("INDEXUSED")) return e.used;
  return QString();
}

// Header keys that are skipped when the table is not In-Memory.
const QStringList& tabReportImHeaderKeys() {
  static const QStringList k{QStringLiteral("IMTBLUSE"), QStringLiteral("IMTBLCOMP"), QStringLiteral("IMTBLPRIORITY"),
                             QStringLiteral("IMTBLDISTRIBUTE"), QStringLiteral("IMTBLDUPLICATE")};
  return k;
}

}  // namespace

// def is reset first. When a check fails, def keeps whatever fields were already read.
bool ReadTabReportDef(const QString& path, TabReportDef* def, QString* error) {
  *def = TabReportDef();
  const kxdoc::Document doc = kxdoc::Read(path, QStringLiteral("XLSDEF"));
  // A document without elements is reported as a parse failure.
  if (!doc.ok() || doc.contents.isEmpty()) {
    *error = doc.ok() ? kxdoc::ParseMessage() : doc.message();
    return false;
  }
  const kxdoc::Element x = doc.contents.first();
  bool topOk = false, countOk = false;
  def->type = x.value(QStringLiteral("TYPE"));
  def->xlsFile = x.value(QStringLiteral("XLSFILE"));
  def->bodyTop = x.value(QStringLiteral("BODYTOP")).trimmed().toInt(&topOk);
  def->bodyCount = x.value(QStringLiteral("BODYCOUNT")).trimmed().toInt(&countOk);
  // Children named other than HEADER, BODY or BODY2 are ignored.
  for (const kxdoc::Element& c : x.children) {
    TabReportItem it{c.value(QStringLiteral("NAME")), c.intValue(QStringLiteral("ROW")), c.intValue(QStringLiteral("COL"))};
    if (c.name == QLatin1String("HEADER")) def->header << it;
    else if (c.name == QLatin1String("BODY")) def->body << it;
    else if (c.name == QLatin1String("BODY2")) def->body2 << it;
  }
  if (!topOk || def->bodyTop < 1) {
    *error = QStringLiteral("レポート定義の BODYTOP には1以上の整数を指定して下さい。");
    return false;
  }
  if (!countOk || def->bodyCount < 1) {
    *error = QStringLiteral("レポート定義の BODYCOUNT には1以上の整数を指定して下さい。");
    return false;
  }
  return true;
}

// W is the widest column used, N the rows per column record and M the rows per entry. P or E is 0
// when its item list is empty, and R counts the runs of entries that share an image.
TabReportLayout LayOutTabReport(const TabReportDef& def, const TabReportData& d, const QList<TabReportCell>& templateBlock) {
  TabReportLayout out;
  int W = 1, N = 1, M = 1;
  for (const TabReportItem& i : def.header) W = std::max(W, i.col);
  for (const TabReportItem& i : def.body) W = std::max(W, i.col), N = std::max(N, i.row);
  for (const TabReportItem& i : def.body2) W = std::max(W, i.col), M = std::max(M, i.row);
  const int P = def.body.isEmpty() ? 0 : int(d.columns.size());
  const int E = def.body2.isEmpty() ? 0 : int(d.entries.size());
  int R = 0;
  for (int i = 0; i < E; ++i)
    if (i == 0 || d.entries[i].image != d.entries[i - 1].image) ++R;
  const int T = def.bodyTop, K = std::max(1, def.bodyCount);
  // C is the number of blocks: the rows needed divided by K, rounded up. For example, P=3, N=1,
  // E=4 in two image runs, M=1 and K=5 give (3+4+2+4)/5 = 2.
  const int C = std::max(1, (P * N + E * M + R + K - 1) / K);
  out.blocks = C;

  // Cells by position: later ones replace earlier ones, as assignments do.
  std::map<std::pair<int, int>, QVariant> grid;
  // Template cells inside the body range [T, T+K), up to column 255, are copied down by s*K rows
  // for each extra block. With T=10 and K=5, row 11 is copied to row 16.
  for (int s = 1; s < C; ++s)
    for (const TabReportCell& c : templateBlock)
      if (c.row >= T && c.row < T + K && c.col <= 255) grid[{c.row + s * K, c.col}] = c.value;
  for (const TabReportItem& h : def.header) {
    if (h.row < 1 || h.col < 1 || !d.header.contains(h.key)) continue;
    if (!d.inMemory && tabReportImHeaderKeys().contains(h.key)) continue;
    grid[{h.row, h.col}] = d.header.value(h.key);
  }
  // The body: every element of the array is assigned, empty ones too.
  const int rows = P * N + (E + R) * M;
  // Every body cell starts as an empty string, so writing the body overwrites the copied template
  // cells at those positions.
  std::vector<std::vector<QVariant>> body(size_t(std::max(0, rows)), std::vector<QVariant>(size_t(W), QString()));
  for (const TabReportItem& b : def.body) {
    if (b.row < 1 || b.col < 1) continue;
    for (int k = 0; k < P; ++k) {
      QVariant number;
      const QString text = tabReportColumnValue(b.key, d.columns[k], k + 1, d, &number);
      // Column k's item lands at (b.row - 1) + k*N. For example, with N=2, k=3 and b.row=2 this
      // gives row 7.
      const int r = (b.row - 1) + k * N;
      if (r < rows) body[size_t(r)][size_t(b.col - 1)] = number.isValid() ? number : QVariant(text);
    }
  }
  for (const TabReportItem& b : def.body2) {
    if (b.row < 1 || b.col < 1) continue;
    // Entries start after the column rows at offset b.row. A change of image adds one row and each
    // entry advances M rows.
    int idx = P * N + b.row;
    for (int i = 0; i < E; ++i) {
      if (i > 0 && d.entries[i].image != d.entries[i - 1].image) ++idx;
      QVariant number;
      const QString text = tabReportEntryValue(b.key, d.entries[i], i + 1, &number);
      if (idx < rows) body[size_t(idx)][size_t(b.col - 1)] = number.isValid() ? number : QVariant(text);
      idx += M;
    }
  }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < W; ++c) grid[{T + r, c + 1}] = body[size_t(r)][size_t(c)];
  // The map's order yields the cells sorted by row, then by column.
  for (const auto& [pos, v] : grid) out.cells << TabReportCell{pos.first, pos.second, v};
  return out;
}

// Cell positions are 1-based and the sheet's are 0-based. An empty text value is not written, so
// the sheet's existing content stays there.
void WriteTabReportCells(xlsx::SheetWriter& sheet, const QList<TabReportCell>& cells) {
  for (const TabReportCell& c : cells) {
    const QVariant& v = c.value;
    switch (v.typeId()) {
      case QMetaType::Bool:
        sheet.WriteText(c.row - 1, c.col - 1, v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        break;
      case QMetaType::Int:
      case QMetaType::LongLong:
      case QMetaType::Double:
        sheet.WriteNumber(c.row - 1, c.col - 1, v.toDouble());
        break;
      default:
        if (!v.toString().isEmpty()) sheet.WriteText(c.row - 1, c.col - 1, v.toString());
    }
  }
}

QString TabReportFolder() { return CommonDataFolder() + QStringLiteral("xlsdef/"); }

// Only the file name of XLSFILE is used. XLSFILE "a/rep.xls" with output "x.xlsx" tries "rep.xlsx"
// in the folder first, then "rep.xls", and gives an empty string when neither is a file.
QString TabReportTemplate(const TabReportDef& def, const QString& outputPath) {
  const QString name = QFileInfo(def.xlsFile.trimmed()).fileName();
  if (name.isEmpty()) return QString();
  const QString folder = TabReportFolder();
  const QString preferred = folder + QFileInfo(name).completeBaseName() + QStringLiteral(".") + QFileInfo(outputPath).suffix();
  if (QFileInfo(preferred).isFile()) return preferred;
  if (QFileInfo(folder + name).isFile()) return folder + name;
  return QString();
}

QString TabReportFileName(const QString& folder, const QString& table) {
  QString ext = kxOption.ExcelExt.toLower();
  // An empty option or ".xls" becomes ".xlsx", so an ExcelExt of ".XLS" also gives ".xlsx".
  if (ext.isEmpty() || ext == QStringLiteral(".xls")) ext = QStringLiteral(".xlsx");
  return GetUniqueFileName(objact::JoinInside(folder, {objact::SafeFileNamePart(table) + ext}));
}

}  // namespace kx::tables
