// The package side of workbooks: reading the parts of an .xlsx, filling a
// sheet of a template copy, and reading cells back.
#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <cctype>
#include <map>
#include <vector>

#include "platform/xlsx/xlsxbook.h"
#include "platform/xlsx/xlsxparts.h"

namespace kx::xlsx {
namespace {

using PkgPart = detail::PackagePart;

// Every part of a package, in stored order.
std::vector<PkgPart> readPackage(const QString& path) {
  // Every entry is read fully into memory. The buffer is sized from the entry header's
  // uncompressed size and filled in reads of at most 1 MiB. A failed header or open stops the
  // loop, and a short read or a close error marks the package unreadable. An archive with no
  // entries also throws.
  const QByteArray name = QFile::encodeName(path);
  unzFile zf = unzOpen64(name.constData());
  if (!zf) throw EXlsxError(QStringLiteral("ブックを開けません: %1").arg(QFileInfo(path).fileName()));
  std::vector<PkgPart> parts;
  bool ok = true;
  for (int r = unzGoToFirstFile(zf); r == UNZ_OK && ok; r = unzGoToNextFile(zf)) {
    unz_file_info64 info{};
    char fname[1024];
    if (unzGetCurrentFileInfo64(zf, &info, fname, sizeof fname, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(zf) != UNZ_OK) {
      ok = false;
      break;
    }
    QByteArray data;
    data.resize(qsizetype(info.uncompressed_size));
    qsizetype got = 0;
    while (got < data.size()) {
      const int n = unzReadCurrentFile(zf, data.data() + got, unsigned(std::min<qsizetype>(data.size() - got, 1 << 20)));
      if (n <= 0) break;
      got += n;
    }
    // A part read short is still added, but the throw below discards the whole vector.
    if (unzCloseCurrentFile(zf) != UNZ_OK || got != data.size()) ok = false;
    parts.push_back({QString::fromUtf8(fname), data});
  }
  unzClose(zf);
  if (!ok || parts.empty()) throw EXlsxError(QStringLiteral("ブックを読み込めません: %1").arg(QFileInfo(path).fileName()));
  return parts;
}

// Writes the parts in vector order into a newly created archive at path. Each part is deflated at
// level 6 with zip64 enabled, and an empty part gets an entry with no data. zipClose runs even
// after an entry fails, and any failure throws only after it.
void writePackage(const QString& path, const std::vector<PkgPart>& parts) {
  const QByteArray name = QFile::encodeName(path);
  zipFile zf = zipOpen64(name.constData(), APPEND_STATUS_CREATE);
  if (!zf) throw EXlsxError(QStringLiteral("ブックを作成できません: %1").arg(path));
  bool ok = true;
  for (const PkgPart& p : parts) {
    zip_fileinfo zi{};
    const QByteArray n = p.name.toUtf8();
    ok = zipOpenNewFileInZip64(zf, n.constData(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 1) == ZIP_OK &&
         (p.data.isEmpty() || zipWriteInFileInZip(zf, p.data.constData(), unsigned(p.data.size())) == ZIP_OK) &&
         zipCloseFileInZip(zf) == ZIP_OK;
    if (!ok) break;
  }
  if (zipClose(zf, nullptr) != ZIP_OK) ok = false;
  if (!ok) throw EXlsxError(QStringLiteral("ブックを保存できません: %1").arg(path));
}

// Returns the first part whose name matches, ignoring case, or null when there is none. The
// pointer is valid only until parts is resized.
PkgPart* findPart(std::vector<PkgPart>& parts, const QString& name) {
  for (PkgPart& p : parts)
    if (p.name.compare(name, Qt::CaseInsensitive) == 0) return &p;
  return nullptr;
}

// XML is parsed without namespace processing, so tags keep their prefixes; for "x:row" this
// returns "row".
QString localName(const QString& tag) {
  const int i = tag.indexOf(u':');
  return i < 0 ? tag : tag.mid(i + 1);
}

QDomElement childNamed(const QDomElement& e, const QString& local) {
  for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
    if (localName(c.tagName()) == local) return c;
  return {};
}

QList<QDomElement> childrenNamed(const QDomElement& e, const QString& local) {
  QList<QDomElement> out;
  for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
    if (localName(c.tagName()) == local) out << c;
  return out;
}

// The prefix of an element's tag ("x:" or empty), for new siblings.
QString prefixOf(const QDomElement& e) {
  // For "x:c" the result is "x:", colon included, so callers can prepend it directly to a new tag.
  const int i = e.tagName().indexOf(u':');
  return i < 0 ? QString() : e.tagName().left(i + 1);
}

QDomDocument parseXml(const QByteArray& data, const QString& what) {
  QDomDocument doc;
  // Namespace processing is off, so tag and attribute names keep their literal prefixes; the
  // attribute "r:id" is matched by that exact text. A parse failure throws with the part's name.
  if (!doc.setContent(data, false)) throw EXlsxError(QStringLiteral("ブックの内容を読めません: %1").arg(what));
  return doc;
}

QByteArray xmlBytes(const QDomDocument& doc) {
  // -1 adds no indentation whitespace. The declaration is added only when the document did not
  // keep one of its own.
  QByteArray out = doc.toByteArray(-1);
  if (!out.startsWith("<?xml")) out.prepend("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
  return out;
}

// "xl/worksheets/sheet1.xml" from a relationship target of the workbook.
QString resolveTarget(const QString& target) {
  // "/xl/worksheets/sheet2.xml" loses its slash, "worksheets/sheet1.xml" becomes
  // "xl/worksheets/sheet1.xml", and each leading "../" climbs out of "xl/", so "../x.xml" becomes
  // "x.xml".
  if (target.startsWith(u'/')) return target.mid(1);
  QString t = target;
  QString base = QStringLiteral("xl/");
  while (t.startsWith(QLatin1String("../"))) {
    t = t.mid(3);
    base.clear();
  }
  return base + t;
}

struct SheetEntry {
  QString name;
  QString rid;
  QString part;
};

// activeTab is a zero-based index into sheets, which follows the order in workbook.xml.
struct WorkbookInfo {
  std::vector<SheetEntry> sheets;
  int activeTab = 0;
};

// Throws if the workbook part or its relationships are missing. A sheet whose r:id has no
// relationship resolves to the bare "xl/", which matches no part.
WorkbookInfo readWorkbook(std::vector<PkgPart>& parts) {
  PkgPart* wbp = findPart(parts, QStringLiteral("xl/workbook.xml"));
  PkgPart* rel = findPart(parts, QStringLiteral("xl/_rels/workbook.xml.rels"));
  if (!wbp || !rel) throw EXlsxError(QStringLiteral("ブックの形式が正しくありません。"));
  const QDomDocument wb = parseXml(wbp->data, wbp->name);
  const QDomDocument rd = parseXml(rel->data, rel->name);
  QMap<QString, QString> targets;
  for (const QDomElement& r : childrenNamed(rd.documentElement(), QStringLiteral("Relationship")))
    targets.insert(r.attribute(QStringLiteral("Id")), r.attribute(QStringLiteral("Target")));
  WorkbookInfo info;
  for (const QDomElement& s : childrenNamed(childNamed(wb.documentElement(), QStringLiteral("sheets")), QStringLiteral("sheet"))) {
    SheetEntry e;
    e.name = s.attribute(QStringLiteral("name"));
    e.rid = s.attribute(QStringLiteral("r:id"));
    e.part = resolveTarget(targets.value(e.rid));
    info.sheets.push_back(e);
  }
  const QDomElement view = childNamed(childNamed(wb.documentElement(), QStringLiteral("bookViews")), QStringLiteral("workbookView"));
  // A missing view or attribute means the first sheet.
  info.activeTab = view.isNull() ? 0 : view.attribute(QStringLiteral("activeTab"), QStringLiteral("0")).toInt();
  return info;
}

// Reads the leading capital letters of a cell reference. "AB12" gives 1 and then 1*26 + 2 = 28,
// returned as 27; a reference with no letters gives -1.
int columnIndexOf(const QString& ref) {
  int c = 0;
  for (QChar ch : ref) {
    if (ch < u'A' || ch > u'Z') break;
    c = c * 26 + (ch.unicode() - u'A' + 1);
  }
  return c - 1;
}

// textFormat is decided when the cell is written, from the row and column marks made so far.
struct PendingCell {
  enum Kind { Text, Number, Date } kind = Text;
  QString text;
  double number = 0;
  bool textFormat = false;
};

// Whole days since the base date, plus the time as a fraction of a day; a time of 18:00 adds 0.75.
double excelSerial(const QDateTime& dt) {
  const QDate base(1899, 12, 30);
  const qint64 days = base.daysTo(dt.date());
  return double(days) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

class TemplateSheetWriter : public SheetWriter {
 public:
  // The whole template is loaded into memory and nothing is written until Save. With no sheet
  // name, the template's active sheet is filled. Otherwise the sanitised name is looked up, and a
  // new sheet is added if it is not found.
  TemplateSheetWriter(const QString& templatePath, const QString& path, const QString& sheetName)
      : path_(path), parts_(readPackage(templatePath)) {
    WorkbookInfo info = readWorkbook(parts_);
    if (info.sheets.empty()) throw EXlsxError(QStringLiteral("ブックにシートがありません。"));
    int index = -1;
    QString wanted;
    if (sheetName.isEmpty()) {
      // The clamp keeps an out-of-range activeTab inside the list.
      index = std::clamp(info.activeTab, 0, int(info.sheets.size()) - 1);
    } else {
      QStringList names;
      for (const SheetEntry& s : info.sheets) names << s.name;
      wanted = MakeSheetName(sheetName);
      for (int i = 0; i < int(info.sheets.size()); ++i)
        if (info.sheets[size_t(i)].name.compare(wanted, Qt::CaseInsensitive) == 0) index = i;
    }
    // Reached only when a name was given and no sheet matched.
    if (index < 0) index = addSheet(info, wanted);
    sheetIndex_ = index;
    sheetPart_ = info.sheets[size_t(index)].part;
    PkgPart* sp = findPart(parts_, sheetPart_);
    if (!sp) throw EXlsxError(QStringLiteral("シートが見つかりません: %1").arg(sheetPart_));
    // The sheet XML is parsed once here and edited in memory until Save serialises it.
    sheet_ = parseXml(sp->data, sp->name);
  }

  // These only record requests; fillColumns applies them at Save, and only to columns the template
  // does not already define.
  void SetColumnWidth(int col, double width) override { widths_[col] = width; }
  void SetColumnTextFormat(int col) override { textCols_[col] = true; }
  void SetRowTextFormat(int row) override { textRows_[row] = true; }
  void WriteText(int row, int col, const QString& text) override {
    PendingCell c;
    c.text = text.left(kMaxTextLength);
    c.textFormat = textCols_.count(col) || textRows_.count(row);
    // A later write to the same cell replaces the earlier one.
    cells_[row][col] = c;
  }
  void WriteNumber(int row, int col, double value) override {
    PendingCell c;
    c.kind = PendingCell::Number;
    c.number = value;
    cells_[row][col] = c;
  }
  void WriteDateTime(int row, int col, const QDateTime& value) override {
    PendingCell c;
    c.kind = PendingCell::Date;
    c.number = excelSerial(value);
    cells_[row][col] = c;
  }

  void CopyBlockStyles(int row, int col, int rows, int cols, int toRow, int toCol) override {
    if (rows <= 0 || cols <= 0 || toRow < 0 || toCol < 0) return;
    // An empty block or a negative destination is ignored, while a destination that runs past the
    // sheet limits throws. Only styles and row heights are copied later, never values.
    if (toRow + rows > kMaxRows || toCol + cols > kMaxCols) throw EXlsxError(QStringLiteral("シートの範囲を超えています。"));
    blockCopies_.push_back({row, col, rows, cols, toRow, toCol});
  }

  // addStyles runs first so textXf_ and dateXf_ exist before fillSheet and fillColumns use them.
  // copyBlocks runs before fillSheet, so copied styles count as existing styles that new values
  // keep. The sheet is serialised, the workbook view is updated and the calculation chain is
  // dropped before the package is written.
  void Save() override {
    addStyles();
    copyBlocks();
    fillSheet();
    findPart(parts_, sheetPart_)->data = xmlBytes(sheet_);
    activate();
    dropCalcChain();
    writePackage(path_, parts_);
  }

 private:
  int addSheet(WorkbookInfo& info, const QString& name) {
    int n = 1;
    while (findPart(parts_, QStringLiteral("xl/worksheets/sheet%1.xml").arg(n))) ++n;
    const QString part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(n);
    parts_.push_back({part, QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheetData/></worksheet>")});
    // relationship
    PkgPart* rel = findPart(parts_, QStringLiteral("xl/_rels/workbook.xml.rels"));
    QDomDocument rd = parseXml(rel->data, rel->name);
    QString rid;
    for (int k = 1;; ++k) {
      // Tries "rIdKx1", "rIdKx2" and so on until one is not used by any existing relationship.
      rid = QStringLiteral("rIdKx%1").arg(k);
      bool used = false;
      for (const QDomElement& r : childrenNamed(rd.documentElement(), QStringLiteral("Relationship")))
        used = used || r.attribute(QStringLiteral("Id")) == rid;
      if (!used) break;
    }
    QDomElement r = rd.createElement(prefixOf(rd.documentElement()) + QStringLiteral("Relationship"));
    r.setAttribute(QStringLiteral("Id"), rid);
    r.setAttribute(QStringLiteral("Type"), QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"));
    // The target is relative to xl/, the same base that resolveTarget assumes.
    r.setAttribute(QStringLiteral("Target"), QStringLiteral("worksheets/sheet%1.xml").arg(n));
    rd.documentElement().appendChild(r);
    rel->data = xmlBytes(rd);
    // content type
    PkgPart* ct = findPart(parts_, QStringLiteral("[Content_Types].xml"));
    // The override is added only when the content-types part exists.
    if (ct) {
      QDomDocument cd = parseXml(ct->data, ct->name);
      QDomElement o = cd.createElement(prefixOf(cd.documentElement()) + QStringLiteral("Override"));
      o.setAttribute(QStringLiteral("PartName"), u'/' + part);
      o.setAttribute(QStringLiteral("ContentType"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"));
      cd.documentElement().appendChild(o);
      ct->data = xmlBytes(cd);
    }
    // workbook entry
    PkgPart* wbp = findPart(parts_, QStringLiteral("xl/workbook.xml"));
    QDomDocument wb = parseXml(wbp->data, wbp->name);
    QDomElement sheets = childNamed(wb.documentElement(), QStringLiteral("sheets"));
    int maxId = 0;
    QStringList names;
    for (const QDomElement& s : childrenNamed(sheets, QStringLiteral("sheet"))) {
      maxId = std::max(maxId, s.attribute(QStringLiteral("sheetId")).toInt());
      names << s.attribute(QStringLiteral("name"));
    }
    // The displayed name is made unique against the names already in the workbook, ignoring case.
    const QString finalName = MakeSheetName(name, names);
    QDomElement s = wb.createElement(prefixOf(sheets) + QStringLiteral("sheet"));
    s.setAttribute(QStringLiteral("name"), finalName);
    // The new sheetId is one more than the largest existing id.
    s.setAttribute(QStringLiteral("sheetId"), QString::number(maxId + 1));
    s.setAttribute(QStringLiteral("r:id"), rid);
    sheets.appendChild(s);
    wbp->data = xmlBytes(wb);
    info.sheets.push_back({finalName, rid, part});
    return int(info.sheets.size()) - 1;
  }

  // A text format and a date-time format appended to the template's formats.
  void addStyles() {
    PkgPart* sp = findPart(parts_, QStringLiteral("xl/styles.xml"));
    if (!sp) return;  // a package without styles: cells keep the general format
    QDomDocument doc = parseXml(sp->data, sp->name);
    QDomElement root = doc.documentElement();
    const QString px = prefixOf(root);
    QDomElement numFmts = childNamed(root, QStringLiteral("numFmts"));
    if (numFmts.isNull()) {
      numFmts = doc.createElement(px + QStringLiteral("numFmts"));
      // A new numFmts element is inserted as the first child of the styles root.
      root.insertBefore(numFmts, root.firstChildElement());
    }
    // The floor of 163 makes the new id at least 164, above the built-in ids. If the template's
    // custom formats go up to 170, the date format gets 171.
    int maxId = 163;
    for (const QDomElement& f : childrenNamed(numFmts, QStringLiteral("numFmt")))
      maxId = std::max(maxId, f.attribute(QStringLiteral("numFmtId")).toInt());
    QDomElement nf = doc.createElement(px + QStringLiteral("numFmt"));
    nf.setAttribute(QStringLiteral("numFmtId"), QString::number(maxId + 1));
    nf.setAttribute(QStringLiteral("formatCode"), QStringLiteral("yyyy/mm/dd hh:mm:ss"));
    numFmts.appendChild(nf);
    numFmts.setAttribute(QStringLiteral("count"), QString::number(childrenNamed(numFmts, QStringLiteral("numFmt")).size()));
    QDomElement xfs = childNamed(root, QStringLiteral("cellXfs"));
    // Without cellXfs, textXf_ and dateXf_ stay -1, so cells and columns keep their existing
    // formats; the number format added above stays unused.
    if (xfs.isNull()) return;
    auto addXf = [&](int numFmtId) {
      QDomElement xf = doc.createElement(px + QStringLiteral("xf"));
      xf.setAttribute(QStringLiteral("numFmtId"), QString::number(numFmtId));
      xf.setAttribute(QStringLiteral("fontId"), QStringLiteral("0"));
      xf.setAttribute(QStringLiteral("fillId"), QStringLiteral("0"));
      xf.setAttribute(QStringLiteral("borderId"), QStringLiteral("0"));
      xf.setAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
      xf.setAttribute(QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
      xfs.appendChild(xf);
      const int n = int(childrenNamed(xfs, QStringLiteral("xf")).size());
      xfs.setAttribute(QStringLiteral("count"), QString::number(n));
      // The new xf's index is the count minus one; a template with 10 xf entries gets indexes 10
      // and 11.
      return n - 1;
    };
    // Built-in number format 49 is the text format "@".
    textXf_ = addXf(49);
    dateXf_ = addXf(maxId + 1);
    sp->data = xmlBytes(doc);
  }

  void fillSheet() {
    QDomElement root = sheet_.documentElement();
    const QString px = prefixOf(root);
    QDomElement data = childNamed(root, QStringLiteral("sheetData"));
    if (data.isNull()) throw EXlsxError(QStringLiteral("シートの形式が正しくありません。"));
    // The used range changes; the optional dimension would be stale.
    QDomElement dim = childNamed(root, QStringLiteral("dimension"));
    if (!dim.isNull()) root.removeChild(dim);
    // Columns are filled first because they are placed before sheetData.
    fillColumns(root, data, px);
    std::map<int, QDomElement> rows;
    for (const QDomElement& r : childrenNamed(data, QStringLiteral("row")))
      rows[r.attribute(QStringLiteral("r")).toInt() - 1] = r;
    for (auto& [row, cols] : cells_) {
      QDomElement re;
      auto it = rows.find(row);
      if (it != rows.end()) {
        re = it->second;
        // Spans are dropped from reused rows because new cells may fall outside them.
        re.removeAttribute(QStringLiteral("spans"));
      } else {
        re = sheet_.createElement(px + QStringLiteral("row"));
        re.setAttribute(QStringLiteral("r"), QString::number(row + 1));
        // A new row goes before the first higher-numbered row, which keeps rows in ascending
        // order.
        auto next = rows.upper_bound(row);
        if (next == rows.end()) data.appendChild(re);
        else data.insertBefore(re, next->second);
        rows[row] = re;
      }
      std::map<int, QDomElement> cells;
      for (const QDomElement& c : childrenNamed(re, QStringLiteral("c")))
        cells[columnIndexOf(c.attribute(QStringLiteral("r")))] = c;
      for (auto& [col, pc] : cols) {
        QDomElement ce;
        auto ci = cells.find(col);
        if (ci != cells.end()) {
          // An existing cell loses its children (old value, formula or inline string) but keeps
          // its attributes, so the template's style survives.
          ce = ci->second;
          while (!ce.firstChild().isNull()) ce.removeChild(ce.firstChild());
        } else {
          ce = sheet_.createElement(px + QStringLiteral("c"));
          ce.setAttribute(QStringLiteral("r"), CellRef(row, col));
          auto next = cells.upper_bound(col);
          if (next == cells.end()) re.appendChild(ce);
          else re.insertBefore(ce, next->second);
          cells[col] = ce;
        }
        // An existing style, whether from the template or a block copy, wins over the text or date
        // format; a cell with s="5" that receives a date keeps style 5.
        const bool styled = ce.hasAttribute(QStringLiteral("s"));
        if (pc.kind == PendingCell::Text) {
          // Text is stored inline, so the shared-strings part never needs changing.
          ce.setAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
          if (!styled && pc.textFormat && textXf_ >= 0) ce.setAttribute(QStringLiteral("s"), QString::number(textXf_));
          QDomElement is = sheet_.createElement(px + QStringLiteral("is"));
          QDomElement t = sheet_.createElement(px + QStringLiteral("t"));
          // "preserve" keeps leading and trailing spaces of the text.
          t.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
          t.appendChild(sheet_.createTextNode(pc.text));
          is.appendChild(t);
          ce.appendChild(is);
        } else {
          // Any "t" is removed so the cell is read as a number, even if it held a shared or inline
          // string before.
          ce.removeAttribute(QStringLiteral("t"));
          if (pc.kind == PendingCell::Date && !styled && dateXf_ >= 0)
            ce.setAttribute(QStringLiteral("s"), QString::number(dateXf_));
          QDomElement v = sheet_.createElement(px + QStringLiteral("v"));
          // 17 significant digits are enough for the double to read back unchanged.
          v.appendChild(sheet_.createTextNode(QString::number(pc.number, 'g', 17)));
          ce.appendChild(v);
        }
      }
    }
  }

  // The block copies asked for: formats (and row heights) only.
  void copyBlocks() {
    if (blockCopies_.empty()) return;
    QDomElement root = sheet_.documentElement();
    const QString px = prefixOf(root);
    QDomElement data = childNamed(root, QStringLiteral("sheetData"));
    if (data.isNull()) throw EXlsxError(QStringLiteral("シートの形式が正しくありません。"));
    std::map<int, QDomElement> rows;
    for (const QDomElement& r : childrenNamed(data, QStringLiteral("row")))
      rows[r.attribute(QStringLiteral("r")).toInt() - 1] = r;
    // Returns the row's element, creating it in ascending position if it is missing.
    auto rowElement = [&](int row) {
      auto it = rows.find(row);
      if (it != rows.end()) return it->second;
      QDomElement re = sheet_.createElement(px + QStringLiteral("row"));
      re.setAttribute(QStringLiteral("r"), QString::number(row + 1));
      auto next = rows.upper_bound(row);
      if (next == rows.end()) data.appendChild(re);
      else data.insertBefore(re, next->second);
      rows[row] = re;
      return re;
    };
    // Blocks apply in the order they were requested, and each one sees the rows and styles that
    // earlier blocks left.
    for (const BlockCopy& b : blockCopies_) {
      // What the source holds now: row heights and each styled cell's format.
      std::map<int, std::pair<QString, QString>> heights;
      std::map<std::pair<int, int>, QString> styles;
      for (auto it = rows.lower_bound(b.row); it != rows.end() && it->first < b.row + b.rows; ++it) {
        const QDomElement& re = it->second;
        if (re.hasAttribute(QStringLiteral("ht")))
          heights[it->first] = {re.attribute(QStringLiteral("ht")), re.attribute(QStringLiteral("customHeight"))};
        for (const QDomElement& c : childrenNamed(re, QStringLiteral("c"))) {
          const int col = columnIndexOf(c.attribute(QStringLiteral("r")));
          if (col >= b.col && col < b.col + b.cols && c.hasAttribute(QStringLiteral("s")))
            styles[{it->first, col}] = c.attribute(QStringLiteral("s"));
        }
      }
      for (int r = 0; r < b.rows; ++r) {
        const int src = b.row + r, dst = b.toRow + r;
        auto h = heights.find(src);
        // A destination row is created only if there is something to copy. An existing destination
        // row is still visited so its cells can be cleared.
        bool any = h != heights.end() || rows.count(dst);
        for (int c = 0; c < b.cols && !any; ++c) any = styles.count({src, b.col + c}) > 0;
        if (!any) continue;
        QDomElement re = rowElement(dst);
        re.removeAttribute(QStringLiteral("spans"));
        if (h != heights.end()) {
          re.setAttribute(QStringLiteral("ht"), h->second.first);
          // customHeight is set only when the source row had one.
          if (!h->second.second.isEmpty()) re.setAttribute(QStringLiteral("customHeight"), h->second.second);
        }
        std::map<int, QDomElement> cells;
        for (const QDomElement& c : childrenNamed(re, QStringLiteral("c")))
          cells[columnIndexOf(c.attribute(QStringLiteral("r")))] = c;
        for (int c = 0; c < b.cols; ++c) {
          auto st = styles.find({src, b.col + c});
          const int col = b.toCol + c;
          auto ci = cells.find(col);
          if (st == styles.end()) {
            // A destination cell whose source cell has no style loses its own style and falls back
            // to the default format; values are never touched.
            if (ci != cells.end()) ci->second.removeAttribute(QStringLiteral("s"));
            continue;
          }
          QDomElement ce;
          if (ci != cells.end()) {
            ce = ci->second;
          } else {
            ce = sheet_.createElement(px + QStringLiteral("c"));
            ce.setAttribute(QStringLiteral("r"), CellRef(dst, col));
            auto next = cells.upper_bound(col);
            if (next == cells.end()) re.appendChild(ce);
            else re.insertBefore(ce, next->second);
            cells[col] = ce;
          }
          ce.setAttribute(QStringLiteral("s"), st->second);
        }
      }
    }
  }

  // Widths and text formats of columns the template leaves undefined.
  void fillColumns(QDomElement& root, QDomElement& data, const QString& px) {
    // With nothing requested, no cols element is created.
    if (widths_.empty() && textCols_.empty()) return;
    QDomElement cols = childNamed(root, QStringLiteral("cols"));
    if (cols.isNull()) {
      cols = sheet_.createElement(px + QStringLiteral("cols"));
      root.insertBefore(cols, data);
    }
    std::vector<std::pair<int, int>> ranges;
    for (const QDomElement& c : childrenNamed(cols, QStringLiteral("col")))
      ranges.push_back({c.attribute(QStringLiteral("min")).toInt(), c.attribute(QStringLiteral("max")).toInt()});
    std::map<int, bool> wanted;
    for (auto& w : widths_) wanted[w.first] = true;
    for (auto& t : textCols_) wanted[t.first] = true;
    for (auto& [col, _] : wanted) {
      const int n = col + 1;
      bool covered = false;
      for (auto& r : ranges) covered = covered || (n >= r.first && n <= r.second);
      // The template's column definitions win; a range from 1 to 5 covers zero-based columns 0 to
      // 4.
      if (covered) continue;
      QDomElement c = sheet_.createElement(px + QStringLiteral("col"));
      c.setAttribute(QStringLiteral("min"), QString::number(n));
      c.setAttribute(QStringLiteral("max"), QString::number(n));
      auto w = widths_.find(col);
      // A column that only asked for the text format gets a width of 8.43.
      c.setAttribute(QStringLiteral("width"), QString::number(w != widths_.end() ? w->second : 8.43));
      c.setAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
      // The column style is set only when addStyles created the text xf.
      if (textCols_.count(col) && textXf_ >= 0) c.setAttribute(QStringLiteral("style"), QString::number(textXf_));
      // keep the columns in order
      QDomElement before;
      for (const QDomElement& o : childrenNamed(cols, QStringLiteral("col")))
        if (before.isNull() && o.attribute(QStringLiteral("min")).toInt() > n) before = o;
      if (before.isNull()) cols.appendChild(c);
      else cols.insertBefore(c, before);
      ranges.push_back({n, n});
    }
  }

  // Makes the filled sheet the one that opens, creating bookViews before sheets and a workbookView
  // if either is missing.
  void activate() {
    PkgPart* wbp = findPart(parts_, QStringLiteral("xl/workbook.xml"));
    QDomDocument wb = parseXml(wbp->data, wbp->name);
    QDomElement root = wb.documentElement();
    QDomElement views = childNamed(root, QStringLiteral("bookViews"));
    if (views.isNull()) {
      views = wb.createElement(prefixOf(root) + QStringLiteral("bookViews"));
      root.insertBefore(views, childNamed(root, QStringLiteral("sheets")));
    }
    QDomElement view = childNamed(views, QStringLiteral("workbookView"));
    if (view.isNull()) {
      view = wb.createElement(prefixOf(root) + QStringLiteral("workbookView"));
      views.appendChild(view);
    }
    view.setAttribute(QStringLiteral("activeTab"), QString::number(sheetIndex_));
    // A firstSheet past the active tab is removed so the active tab starts out in view.
    if (view.attribute(QStringLiteral("firstSheet")).toInt() > sheetIndex_) view.removeAttribute(QStringLiteral("firstSheet"));
    wbp->data = xmlBytes(wb);
  }

  // Cells that held formulas may have been replaced: the calculation chain
  // would name cells without formulas, which Excel reports as damage.
  void dropCalcChain() {
    // Only the first part named calcChain.xml, ignoring case, is removed.
    bool had = false;
    for (size_t i = 0; i < parts_.size(); ++i)
      if (parts_[i].name.compare(QLatin1String("xl/calcChain.xml"), Qt::CaseInsensitive) == 0) {
        parts_.erase(parts_.begin() + long(i));
        had = true;
        break;
      }
    if (!had) return;
    // Any relationship and content-type override pointing at the removed part are dropped as well.
    if (PkgPart* rel = findPart(parts_, QStringLiteral("xl/_rels/workbook.xml.rels"))) {
      QDomDocument rd = parseXml(rel->data, rel->name);
      for (const QDomElement& r : childrenNamed(rd.documentElement(), QStringLiteral("Relationship")))
        if (r.attribute(QStringLiteral("Target")).endsWith(QLatin1String("calcChain.xml"), Qt::CaseInsensitive))
          rd.documentElement().removeChild(r);
      rel->data = xmlBytes(rd);
    }
    if (PkgPart* ct = findPart(parts_, QStringLiteral("[Content_Types].xml"))) {
      QDomDocument cd = parseXml(ct->data, ct->name);
      for (const QDomElement& o : childrenNamed(cd.documentElement(), QStringLiteral("Override")))
        if (o.attribute(QStringLiteral("PartName")).endsWith(QLatin1String("calcChain.xml"), Qt::CaseInsensitive))
          cd.documentElement().removeChild(o);
      ct->data = xmlBytes(cd);
    }
  }

  QString path_;
  std::vector<PkgPart> parts_;
  int sheetIndex_ = 0;
  QString sheetPart_;
  QDomDocument sheet_;
  // Both stay -1 until addStyles adds the formats, and stay -1 if the styles part is missing.
  int textXf_ = -1, dateXf_ = -1;
  // Source corner, size in rows and columns, and destination corner, all zero-based.
  struct BlockCopy {
    int row, col, rows, cols, toRow, toCol;
  };
  std::vector<BlockCopy> blockCopies_;
  std::map<int, double> widths_;
  std::map<int, bool> textCols_, textRows_;
  // Cells are keyed by row and then by column, both sorted, so fillSheet visits them in sheet
  // order.
  std::map<int, std::map<int, PendingCell>> cells_;
};

// Characters XML cannot carry are written as "_xHHHH_" (and a text that
// looks like one has its "_" written so): the text as the cell holds it.
QString unescapeCellText(const QString& t) {
  // Text without "_x" cannot hold an escape and is returned as it is.
  if (!t.contains(QLatin1String("_x"))) return t;
  QString out;
  out.reserve(t.size());
  for (qsizetype i = 0; i < t.size(); ++i) {
    // An escape takes seven characters, "_x", four hex digits and "_", so "_x0009_" becomes a tab.
    // Anything that does not fully match is copied unchanged.
    if (t[i] == u'_' && i + 6 < t.size() && t[i + 1] == u'x' && t[i + 6] == u'_') {
      bool ok = true;
      // Only ASCII hex digits are accepted, before isxdigit sees the value.
      for (qsizetype k = i + 2; k < i + 6; ++k) ok = ok && t[k].unicode() < 0x80 && isxdigit(t[k].unicode());
      const ushort v = ok ? t.mid(i + 2, 4).toUShort(&ok, 16) : 0;
      if (ok) {
        out += QChar(v);
        i += 6;
        continue;
      }
    }
    out += t[i];
  }
  return out;
}

// Joins the text of direct "t" children and of rich-text "r" runs; any other child of the element
// is skipped.
QString elementText(const QDomElement& e) {
  // <is><t>..</t><r><t>..</t></r></is> or <v>..</v>
  QString s;
  if (localName(e.tagName()) == QLatin1String("t")) return unescapeCellText(e.text());
  for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
    const QString ln = localName(c.tagName());
    if (ln == QLatin1String("t")) s += unescapeCellText(c.text());
    else if (ln == QLatin1String("r")) s += elementText(c);
  }
  return s;
}

}  // namespace

std::vector<detail::PackagePart> detail::ReadPackageParts(const QString& path) { return readPackage(path); }

std::unique_ptr<SheetWriter> FillTemplate(const QString& templatePath, const QString& path, const QString& sheetName) {
  return std::make_unique<TemplateSheetWriter>(templatePath, path, sheetName);
}

// Each call reads and parses the whole package.
QStringList SheetNames(const QString& path) {
  std::vector<PkgPart> parts = readPackage(path);
  QStringList out;
  for (const SheetEntry& s : readWorkbook(parts).sheets) out << s.name;
  return out;
}

QString ActiveSheetName(const QString& path) {
  std::vector<PkgPart> parts = readPackage(path);
  const WorkbookInfo info = readWorkbook(parts);
  if (info.sheets.empty()) return {};
  // The clamp keeps an out-of-range activeTab inside the list.
  return info.sheets[size_t(std::clamp(info.activeTab, 0, int(info.sheets.size()) - 1))].name;
}

QMap<QString, CellValue> ReadSheet(const QString& path, const QString& sheetName) {
  std::vector<PkgPart> parts = readPackage(path);
  const WorkbookInfo info = readWorkbook(parts);
  QString part;
  for (const SheetEntry& s : info.sheets)
    if (part.isEmpty() && (sheetName.isEmpty() || s.name == sheetName)) part = s.part;
  if (part.isEmpty()) throw EXlsxError(QStringLiteral("シートが見つかりません: %1").arg(sheetName));
  QStringList shared;
  if (PkgPart* ss = findPart(parts, QStringLiteral("xl/sharedStrings.xml"))) {
    const QDomDocument d = parseXml(ss->data, ss->name);
    // Shared strings are indexed in document order, which is what t="s" cells refer to.
    for (const QDomElement& si : childrenNamed(d.documentElement(), QStringLiteral("si"))) shared << elementText(si);
  }
  PkgPart* sp = findPart(parts, part);
  if (!sp) throw EXlsxError(QStringLiteral("シートが見つかりません: %1").arg(part));
  const QDomDocument d = parseXml(sp->data, sp->name);
  QMap<QString, CellValue> out;
  const QDomElement data = childNamed(d.documentElement(), QStringLiteral("sheetData"));
  for (const QDomElement& r : childrenNamed(data, QStringLiteral("row")))
    for (const QDomElement& c : childrenNamed(r, QStringLiteral("c"))) {
      CellValue v;
      // A cell with no style attribute reports style 0.
      v.style = c.attribute(QStringLiteral("s"), QStringLiteral("0")).toInt();
      const QString t = c.attribute(QStringLiteral("t"));
      const QDomElement f = childNamed(c, QStringLiteral("f"));
      const QDomElement val = childNamed(c, QStringLiteral("v"));
      // A formula takes priority over any value type, and its formula text is returned, not the
      // cached result.
      if (!f.isNull()) {
        v.kind = CellValue::Formula;
        v.text = f.text();
      } else if (t == QLatin1String("inlineStr")) {
        v.kind = CellValue::Text;
        v.text = elementText(childNamed(c, QStringLiteral("is")));
      } else if (t == QLatin1String("s")) {
        v.kind = CellValue::Text;
        // An index outside the shared list gives an empty text.
        v.text = shared.value(val.text().toInt());
      } else if (t == QLatin1String("str")) {
        v.kind = CellValue::Text;
        v.text = val.text();
      } else if (t == QLatin1String("b")) {
        v.kind = CellValue::Boolean;
        v.text = val.text();
      } else if (t == QLatin1String("e")) {
        v.kind = CellValue::Error;
        v.text = val.text();
      } else {
        if (val.isNull()) continue;  // a styled empty cell
        v.kind = CellValue::Number;
        // The number stays as its stored text.
        v.text = val.text();
      }
      // Keyed by the cell reference as written in the sheet, such as "B3".
      out.insert(c.attribute(QStringLiteral("r")), v);
    }
  return out;
}

// style is an index into cellXfs, as ReadSheet reports it. Without a styles part every cell counts
// as "General".
QString CellFormatCode(const QString& path, int style) {
  std::vector<PkgPart> parts = readPackage(path);
  PkgPart* sp = findPart(parts, QStringLiteral("xl/styles.xml"));
  if (!sp) return QStringLiteral("General");
  const QDomDocument d = parseXml(sp->data, sp->name);
  const QList<QDomElement> xfs = childrenNamed(childNamed(d.documentElement(), QStringLiteral("cellXfs")), QStringLiteral("xf"));
  // An out-of-range style gives an empty string.
  if (style < 0 || style >= xfs.size()) return {};
  const int id = xfs[style].attribute(QStringLiteral("numFmtId"), QStringLiteral("0")).toInt();
  // Custom formats are searched before built-in ids are considered.
  for (const QDomElement& f : childrenNamed(childNamed(d.documentElement(), QStringLiteral("numFmts")), QStringLiteral("numFmt")))
    if (f.attribute(QStringLiteral("numFmtId")).toInt() == id) return f.attribute(QStringLiteral("formatCode"));
  if (id == 49) return QStringLiteral("@");
  if (id == 0) return QStringLiteral("General");
  // Any other built-in id comes back as "#" plus its number, such as "#14".
  return QStringLiteral("#%1").arg(id);
}

}  // namespace kx::xlsx
