/*
 * Turns a report definition file and a view's loaded data into workbook cells, then writes the
 * workbook. ReadViewDocDefinition parses the first definition element into header and body items.
 * ViewDocTemplatePath picks a template workbook from the definitions' folder. ViewDocCells maps
 * each item to a (row, col) cell, repeating the template's first body block once for each further
 * block of columns. WriteViewDocument reads the template's cells, gets the cell list from
 * ViewDocCells and saves through a temporary file. Errors reach the caller as EViewDoc, with the
 * message ready to show.
 */
#include "editors/objects/viewdoc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <map>

#include "common/kxdoc.h"
#include "common/kxfolders.h"
#include "platform/xlsx/xlsxbook.h"

namespace kx::objeditors {
namespace {

int viewdocInt(const kxdoc::Element& e, const char* name) { return e.intValue(QLatin1String(name)); }

// Unlike viewdocInt, a value that does not convert after trimming (blank included) is an error,
// and the untrimmed text goes into the message.
int viewdocRequiredInt(const kxdoc::Element& e, const char* name) {
  bool ok = false;
  const QString text = e.value(QLatin1String(name));
  const int v = text.trimmed().toInt(&ok);
  if (!ok) throw EViewDoc(QStringLiteral("'%1' は整数値ではありません。").arg(text));
  return v;
}

// The definition's content elements; a file the framing refuses raises its message.
QList<kxdoc::Element> viewdocContents(const QString& path) {
  const kxdoc::Document doc = kxdoc::Read(path, QStringLiteral("XLSDEF"));
  if (!doc.ok()) throw EViewDoc(doc.message());
  return doc.contents;
}

}  // namespace

// Keys must match exactly, case included. An unknown key gives None, and ViewDocCells then skips
// that item.
ViewDocItemKind ViewDocItemOf(const QString& key) {
  static const std::map<QString, ViewDocItemKind> kItems{
      {QStringLiteral("SEQ"), ViewDocItemKind::Seq},           {QStringLiteral("SCHEMA"), ViewDocItemKind::Schema},
      {QStringLiteral("COMMENT"), ViewDocItemKind::Comment},   {QStringLiteral("CROSS"), ViewDocItemKind::Cross},
      {QStringLiteral("COVERCROSS"), ViewDocItemKind::CoverCross},
      {QStringLiteral("VIEWNAME"), ViewDocItemKind::ViewName}, {QStringLiteral("DDL"), ViewDocItemKind::Ddl},
      {QStringLiteral("COLUMNNAME"), ViewDocItemKind::ColumnName},
      {QStringLiteral("DTYPE"), ViewDocItemKind::DataType},    {QStringLiteral("LENGTH"), ViewDocItemKind::Length},
      {QStringLiteral("SCALE"), ViewDocItemKind::Scale},       {QStringLiteral("NOTNULL"), ViewDocItemKind::NotNull},
      {QStringLiteral("DEFAULT"), ViewDocItemKind::Default}};
  auto it = kItems.find(key);
  return it == kItems.end() ? ViewDocItemKind::None : it->second;
}

QString ViewDocFolder() { return CommonDataFolder() + QStringLiteral("xlsdef/"); }

// Children named other than HEADER or BODY are ignored. A file with no content elements gives the
// defaults, and a BODYCOUNT of 0 or less becomes 1, so ViewDocCells never divides by zero.
ViewDocDefinition ReadViewDocDefinition(const QString& path) {
  const QList<kxdoc::Element> contents = viewdocContents(path);
  ViewDocDefinition d;
  // The report output uses the first definition element (writers write one).
  if (!contents.isEmpty()) {
    const kxdoc::Element& x = contents.first();
    d.type = x.value(QStringLiteral("TYPE"));
    d.templateFile = x.value(QStringLiteral("XLSFILE"));
    d.bodyTop = viewdocRequiredInt(x, "BODYTOP");
    d.bodyCount = viewdocRequiredInt(x, "BODYCOUNT");
    for (const kxdoc::Element& c : x.children) {
      ViewDocItem item{viewdocInt(c, "ROW"), viewdocInt(c, "COL"), ViewDocItemOf(c.value(QStringLiteral("NAME")))};
      if (c.name == QLatin1String("HEADER")) d.header.push_back(item);
      if (c.name == QLatin1String("BODY")) d.body.push_back(item);
    }
  }
  if (d.bodyCount < 1) d.bodyCount = 1;
  return d;
}

// Files are listed sorted by name. A file that cannot be read as a definition is skipped silently,
// so one broken file does not hide the rest.
QStringList ViewDocDefinitionNames(const QString& folder) {
  QStringList out;
  const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.def")}, QDir::Files, QDir::Name);
  for (const QFileInfo& fi : files) {
    try {
      const QList<kxdoc::Element> contents = viewdocContents(fi.filePath());
      if (!contents.isEmpty() && contents.first().value(QStringLiteral("TYPE")) == QLatin1String("VIEW"))
        out << kxdoc::DocumentName(fi.filePath());
    } catch (const EViewDoc&) {
    }
  }
  return out;
}

// The workbook with the output's own extension comes first. For example, with templateFile
// "spec.xls" and output "a.xlsx", folder + "spec.xlsx" is tried, then folder + "spec.xls". If
// neither exists, the result is empty.
QString ViewDocTemplatePath(const QString& folder, const QString& templateFile, const QString& outputPath) {
  const QString t = templateFile.trimmed();
  if (t.isEmpty()) return {};
  // Only a plain file name of the definitions' own folder: a definition
  // cannot make the program open a workbook from anywhere else.
  if (t.contains(QLatin1Char('/')) || t.contains(QLatin1Char('\\')) || t.startsWith(QLatin1Char('.'))) return {};
  const QFileInfo out(outputPath);
  const QString base = QFileInfo(t).completeBaseName();
  const QString sameExt = folder + base + QLatin1Char('.') + out.suffix();
  if (!out.suffix().isEmpty() && QFileInfo::exists(sameExt)) return sameExt;
  if (QFileInfo::exists(folder + t)) return folder + t;
  return {};
}

// Column i's body items go to row bodyTop + item row - 1 + i*h, where h is the tallest body item
// row. bodyCount columns make one block of count*h rows. For example, with bodyTop 5, h 2,
// bodyCount 10 and 25 columns, there are 3 blocks of 20 rows, and column 12's row-1 item lands on
// row 29, inside block 1 (rows 25 to 44).
std::vector<ViewDocCell> ViewDocCells(const ViewDocDefinition& def, const ViewDocData& data,
                                      const std::vector<ViewDocCell>& templateCells) {
  // A map keyed by (row, col), so a later write to the same cell wins and the output comes out
  // sorted by row, then column.
  std::map<std::pair<int, int>, QVariant> cells;
  int h = 1;
  for (const ViewDocItem& b : def.body) h = std::max(h, b.row);
  const int r = int(data.columns.size());
  const int count = std::max(1, def.bodyCount);
  const int blocks = (r + count - 1) / count;
  const int blockRows = count * h;
  // The template's first block repeated below itself.
  for (int p = 1; p < blocks; ++p)
    for (const ViewDocCell& t : templateCells)
      if (t.row >= def.bodyTop && t.row < def.bodyTop + blockRows)
        cells[{t.row + p * blockRows, t.col}] = t.value;
  for (const ViewDocItem& it : def.header) {
    QVariant v;
    switch (it.item) {
      case ViewDocItemKind::Schema: v = data.schema; break;
      case ViewDocItemKind::Comment: v = data.comment; break;
      case ViewDocItemKind::Cross: v = data.cross; break;
      case ViewDocItemKind::CoverCross: v = data.coverCross; break;
      case ViewDocItemKind::ViewName: v = data.name; break;
      case ViewDocItemKind::Ddl: v = data.ddl; break;
      default: continue;
    }
    // Header items outside the sheet (row or column below 1) are dropped.
    if (it.row >= 1 && it.col >= 1) cells[{it.row, it.col}] = v;
  }
  for (const ViewDocItem& it : def.body) {
    if (it.row < 1 || it.col < 1) continue;
    for (int i = 0; i < r; ++i) {
      const ViewDocColumn& c = data.columns[size_t(i)];
      // The size text is "length,scale" when there is a comma. For example, "10,2" gives Length
      // "10" and Scale "2", and "30" gives "30" with an empty scale.
      const int comma = int(c.size.indexOf(QLatin1Char(',')));
      QVariant v;
      switch (it.item) {
        // The sequence number is a double, so it is written as a number, not as text.
        case ViewDocItemKind::Seq: v = double(i + 1); break;
        case ViewDocItemKind::Comment: v = c.comment; break;  // text, never a formula
        case ViewDocItemKind::ColumnName: v = c.name; break;
        case ViewDocItemKind::DataType: v = c.type; break;
        case ViewDocItemKind::Length: v = comma < 0 ? c.size : c.size.left(comma); break;
        case ViewDocItemKind::Scale: v = comma < 0 ? QString() : c.size.mid(comma + 1); break;
        case ViewDocItemKind::NotNull: v = c.required ? QStringLiteral("Y") : QString(); break;
        case ViewDocItemKind::Default: v = c.deflt; break;
        default: continue;
      }
      cells[{def.bodyTop + it.row - 1 + i * h, it.col}] = v;
    }
  }
  std::vector<ViewDocCell> out;
  for (const auto& [rc, v] : cells) out.push_back({rc.first, rc.second, v});
  return out;
}

// The template's cells are read only to repeat them, and only numbers and texts are kept.
void WriteViewDocument(const ViewDocDefinition& def, const ViewDocData& data, const QString& templatePath,
                       const QString& path) {
  std::vector<ViewDocCell> templ;
  if (!templatePath.isEmpty()) {
    const QMap<QString, xlsx::CellValue> t = xlsx::ReadSheet(templatePath, xlsx::ActiveSheetName(templatePath));
    static const QRegularExpression ref(QStringLiteral("^([A-Z]+)([0-9]+)$"));
    for (auto it = t.begin(); it != t.end(); ++it) {
      const QRegularExpressionMatch m = ref.match(it.key());
      if (!m.hasMatch()) continue;
      int col = 0;
      // Column letters are read as base 26. For example, "AB" gives 1*26 + 2 = 28.
      for (QChar ch : m.captured(1)) col = col * 26 + (ch.unicode() - 'A' + 1);
      const int row = m.captured(2).toInt();
      if (it->kind == xlsx::CellValue::Number)
        templ.push_back({row, col, it->text.toDouble()});
      else if (it->kind == xlsx::CellValue::Text)
        templ.push_back({row, col, it->text});
    }
  }
  const std::vector<ViewDocCell> cells = ViewDocCells(def, data, templ);
  // The target's folder is created first, so a new output path works.
  QDir().mkpath(QFileInfo(path).absolutePath());
  // A temporary file, renamed over the target only when it is complete.
  const QString tmp = path + QStringLiteral(".part");
  QFile::remove(tmp);
  {
    std::unique_ptr<xlsx::SheetWriter> w = templatePath.isEmpty() ? xlsx::CreateWorkbook(tmp, QString(), false)
                                                                   : xlsx::FillTemplate(templatePath, tmp, QString());
    for (const ViewDocCell& c : cells) {
      // ViewDocCell rows and columns start at 1, and the writer takes them from 0.
      if (c.value.typeId() == QMetaType::Double)
        w->WriteNumber(c.row - 1, c.col - 1, c.value.toDouble());
      else
        w->WriteText(c.row - 1, c.col - 1, c.value.toString());
    }
    w->Save();
  }
  // The old file is removed first because QFile::rename does not replace an existing file. If the
  // rename still fails, the temporary file is deleted and an EViewDoc is raised.
  QFile::remove(path);
  if (!QFile::rename(tmp, path)) {
    QFile::remove(tmp);
    throw EViewDoc(QStringLiteral("ファイルの書き込みに失敗しました。") + QStringLiteral("\r\n") + path);
  }
}

}  // namespace kx::objeditors
