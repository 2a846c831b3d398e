// A new one-sheet workbook written row by row straight into its package.
// libxlsxwriter still makes every part but the sheet's cells (styles, theme,
// workbook, properties, the sheet's columns and view) as a small workbook of
// its own; its sheet XML is split around the cell data, and the rows are
// deflated into the real package as they are finished. The library's own
// row-order mode keeps the rows in a temporary file as XML text and deflates
// them at zlib's default level when the workbook closes: several times the
// time for a large result.
#include <minizip/zip.h>
#include <xlsxwriter.h>

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/xlsx/xlsxbook.h"
#include "platform/xlsx/xlsxparts.h"

namespace kx::xlsx::detail {
namespace {

constexpr size_t kStreamFlush = size_t(256) << 10;
constexpr char kDateFormat[] = "yyyy/mm/dd hh:mm:ss";
// The frame's formats: the library numbers formats in the order first used,
// after its default one; makeFrame uses the text format first, then the
// date format, and checks the numbers.
constexpr int kTextXf = 1;
constexpr int kDateXf = 2;

// The parts libxlsxwriter makes for a sheet with these columns, the sheet's
// XML around its cell data, and the cell formats to use.
struct SheetFrame {
  std::vector<PackagePart> parts;  // every part but the sheet
  QString sheetPart;
  QByteArray head;  // up to and including <sheetData>
  QByteArray tail;  // from </sheetData>
  int textXf = 0;
  int dateXf = 0;
};

int xfWithNumFmt(const QDomElement& styles, int numFmtId) {
  QDomElement xfs = styles.firstChildElement(QStringLiteral("cellXfs"));
  int i = 0;
  for (QDomElement xf = xfs.firstChildElement(QStringLiteral("xf")); !xf.isNull(); xf = xf.nextSiblingElement(QStringLiteral("xf")), ++i)
    if (xf.attribute(QStringLiteral("numFmtId")).toInt() == numFmtId) return i;
  return -1;
}

SheetFrame makeFrame(const QString& path, const QString& sheetName, const std::map<int, double>& widths,
                     const std::map<int, bool>& textCols) {
  QString skeleton;
  {
    QTemporaryFile t(QFileInfo(path).absolutePath() + QStringLiteral("/.kx-frame-XXXXXX.xlsx"));
    t.setAutoRemove(false);
    if (!t.open()) throw EXlsxError(QStringLiteral("ブックを作成できません: %1").arg(path));
    skeleton = t.fileName();
  }
  struct Remove {
    QString p;
    ~Remove() { QFile::remove(p); }
  } remove{skeleton};
  const QByteArray file = QFile::encodeName(skeleton);
  lxw_workbook* wb = workbook_new(file.constData());
  if (!wb) throw EXlsxError(QStringLiteral("ブックを作成できません: %1").arg(path));
  const QByteArray name = sheetName.toUtf8();
  lxw_worksheet* ws = workbook_add_worksheet(wb, name.isEmpty() ? nullptr : name.constData());
  lxw_format* text = workbook_add_format(wb);
  format_set_num_format(text, "@");
  lxw_format* date = workbook_add_format(wb);
  format_set_num_format(date, kDateFormat);
  if (!ws) {
    lxw_workbook_free(wb);
    throw EXlsxError(QStringLiteral("シートを作成できません。"));
  }
  // Blank cells make both formats part of the styles; the cells themselves
  // are dropped with the rest of the frame's cell data.
  worksheet_write_blank(ws, 0, 0, text);
  worksheet_write_blank(ws, 0, 1, date);
  std::map<int, bool> cols;
  for (const auto& w : widths) cols[w.first] = true;
  for (const auto& t : textCols) cols[t.first] = true;
  for (const auto& c : cols) {
    const auto w = widths.find(c.first);
    worksheet_set_column(ws, lxw_col_t(c.first), lxw_col_t(c.first), w != widths.end() ? w->second : LXW_DEF_COL_WIDTH,
                         textCols.count(c.first) ? text : nullptr);
  }
  const lxw_error e = workbook_close(wb);
  if (e != LXW_NO_ERROR)
    throw EXlsxError(QStringLiteral("ブックを保存できません: %1").arg(QString::fromUtf8(lxw_strerror(e))));

  SheetFrame f;
  f.sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
  for (PackagePart& p : ReadPackageParts(skeleton)) {
    if (p.name == f.sheetPart) {
      const QByteArray& x = p.data;
      const qsizetype open = x.indexOf("<sheetData");
      if (open < 0) throw EXlsxError(QStringLiteral("シートの形式が正しくありません。"));
      const qsizetype empty = x.indexOf("<sheetData/>", open);
      const qsizetype close = x.indexOf("</sheetData>", open);
      if (empty == open) {
        f.tail = x.mid(open + 12);
      } else if (close >= 0) {
        f.tail = x.mid(close + 12);
      } else {
        throw EXlsxError(QStringLiteral("シートの形式が正しくありません。"));
      }
      f.head = x.left(open);
      // The used range is not known until the last row: the optional
      // dimension goes.
      const qsizetype dim = f.head.indexOf("<dimension ");
      if (dim >= 0) {
        const qsizetype end = f.head.indexOf("/>", dim);
        if (end > dim) f.head.remove(dim, end + 2 - dim);
      }
      f.head += "<sheetData>";
      f.tail.prepend("</sheetData>");
      continue;
    }
    if (p.name == QLatin1String("xl/styles.xml")) {
      QDomDocument d;
      if (!d.setContent(p.data, false)) throw EXlsxError(QStringLiteral("ブックの内容を読めません: %1").arg(p.name));
      const QDomElement root = d.documentElement();
      // "@" is the built-in format 49, though the library may define it anew
      int dateFmt = -1, textFmt = 49;
      const QDomElement fmts = root.firstChildElement(QStringLiteral("numFmts"));
      for (QDomElement n = fmts.firstChildElement(QStringLiteral("numFmt")); !n.isNull(); n = n.nextSiblingElement(QStringLiteral("numFmt"))) {
        const QString code = n.attribute(QStringLiteral("formatCode"));
        if (code == QLatin1String(kDateFormat)) dateFmt = n.attribute(QStringLiteral("numFmtId")).toInt();
        if (code == QLatin1String("@")) textFmt = n.attribute(QStringLiteral("numFmtId")).toInt();
      }
      f.textXf = xfWithNumFmt(root, textFmt);
      f.dateXf = dateFmt < 0 ? -1 : xfWithNumFmt(root, dateFmt);
      if (f.textXf != kTextXf || f.dateXf != kDateXf) throw EXlsxError(QStringLiteral("ブックの書式を作成できません。"));
    }
    f.parts.push_back(std::move(p));
  }
  if (f.head.isEmpty()) throw EXlsxError(QStringLiteral("シートが見つかりません: %1").arg(f.sheetPart));
  return f;
}

// Appends text as XML character data in UTF-8: markup characters as
// entities, control characters (which XML cannot carry) and anything that
// reads like such an escape as Excel's _xHHHH_ form.
void appendXmlText(std::string& out, const QChar* s, qsizetype n) {
  static constexpr char hex[] = "0123456789ABCDEF";
  auto escapeCode = [&](unsigned v) {
    out += "_x";
    out += hex[(v >> 12) & 15];
    out += hex[(v >> 8) & 15];
    out += hex[(v >> 4) & 15];
    out += hex[v & 15];
    out += '_';
  };
  auto isHex = [](char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); };
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = s[i].unicode();
    if (c < 0x80) {
      switch (c) {
        case u'&': out += "&amp;"; break;
        case u'<': out += "&lt;"; break;
        case u'>': out += "&gt;"; break;
        case u'_':
          if (i + 6 < n && s[i + 1] == u'x' && isHex(s[i + 2].unicode()) && isHex(s[i + 3].unicode()) &&
              isHex(s[i + 4].unicode()) && isHex(s[i + 5].unicode()) && s[i + 6] == u'_')
            escapeCode(u'_');
          else
            out += '_';
          break;
        default:
          if (c < 0x20 && c != u'\t' && c != u'\n') escapeCode(c);
          else out += char(c);
      }
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (QChar::isHighSurrogate(c) && i + 1 < n && s[i + 1].isLowSurrogate()) {
      const char32_t u = QChar::surrogateToUcs4(c, s[i + 1].unicode());
      ++i;
      out += char(0xF0 | (u >> 18));
      out += char(0x80 | ((u >> 12) & 0x3F));
      out += char(0x80 | ((u >> 6) & 0x3F));
      out += char(0x80 | (u & 0x3F));
    } else if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
      out += "\xEF\xBF\xBD";  // a lone half of a pair, or a non-character: U+FFFD
    } else {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
}

// The same for well-formed UTF-8: runs of plain bytes are copied whole.
void appendXmlUtf8(std::string& out, const char* s, size_t n) {
  static constexpr char hex[] = "0123456789ABCDEF";
  auto plain = [](unsigned char c) { return c >= 0x20 && c != '&' && c != '<' && c != '>' && c != '_' && c != 0xEF; };
  auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); };
  size_t i = 0;
  while (i < n) {
    size_t j = i;
    while (j < n && plain((unsigned char)s[j])) ++j;
    out.append(s + i, j - i);
    if (j == n) break;
    const unsigned char c = (unsigned char)s[j];
    i = j + 1;
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '_':
        if (j + 6 < n && s[j + 1] == 'x' && isHex(s[j + 2]) && isHex(s[j + 3]) && isHex(s[j + 4]) && isHex(s[j + 5]) &&
            s[j + 6] == '_')
          out += "_x005F_";
        else
          out += '_';
        break;
      case 0xEF:
        // U+FFFE and U+FFFF cannot be in XML
        if (j + 2 < n && (unsigned char)s[j + 1] == 0xBF && ((unsigned char)s[j + 2] & 0xFE) == 0xBE) {
          out += "\xEF\xBF\xBD";
          i = j + 3;
        } else {
          out += char(c);
        }
        break;
      default:
        if (c == '\t' || c == '\n') {
          out += char(c);
        } else {
          out += "_x00";
          out += hex[c >> 4];
          out += hex[c & 15];
          out += '_';
        }
    }
  }
}

// A number as the library writes it ("%.16G"), without the locale's
// decimal separator.
void appendNumber(std::string& out, double v) {
  char buf[40];
  char* end;
  if (v == double(qint64(v)) && v > -1e15 && v < 1e15) {
    end = std::to_chars(buf, buf + sizeof buf, qint64(v)).ptr;
    if (v == 0 && std::signbit(v)) {
      out += "-0";
      return;
    }
  } else {
    end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 16).ptr;
    for (char* p = buf; p < end; ++p)
      if (*p == 'e') *p = 'E';
  }
  out.append(buf, size_t(end - buf));
}

class StreamedSheetWriter : public SheetWriter {
 public:
  StreamedSheetWriter(const QString& path, const QString& sheetName) : path_(path), sheetName_(sheetName) {
    buf_.reserve(kStreamFlush + 4096);
  }
  ~StreamedSheetWriter() override {
    if (zip_) {
      // Not saved: no half-written workbook stays behind.
      zipCloseFileInZip(zip_);
      zipClose(zip_, nullptr);
      QFile::remove(path_);
    }
  }

  void SetColumnWidth(int col, double width) override {
    checkColumn(col);
    widths_[col] = width;
  }
  void SetColumnTextFormat(int col) override {
    checkColumn(col);
    textCols_[col] = true;
  }
  void SetRowTextFormat(int row) override {
    if (row < 0 || row >= kMaxRows) fail(QString::fromUtf8(lxw_strerror(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)));
    textRows_[row] = true;
  }
  void WriteText(int row, int col, const QString& text) override {
    if (text.isEmpty()) return blank(row, col);
    place(row, col);
    qsizetype n = text.size();
    if (n > kMaxTextLength) {
      n = kMaxTextLength;
      if (text.at(n - 1).isHighSurrogate()) --n;
    }
    std::string& o = cellBuf_;
    o += "<c r=\"";
    appendRef(o, row, col);
    o += '"';
    const int st = textCols_.count(col) || textRows_.count(row) ? kTextXf : 0;
    appendStyle(o, st);
    const QChar* s = text.constData();
    const bool preserve = n > 0 && (isSpace(s[0]) || isSpace(s[n - 1]));
    o += preserve ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">" : " t=\"inlineStr\"><is><t>";
    appendXmlText(o, s, n);
    o += "</t></is></c>";
    endCell(col);
  }
  void WriteTextUtf8(int row, int col, const char* utf8, qsizetype len) override {
    // a text that may be over a cell's length is cut by characters
    if (len > kMaxTextLength) {
      WriteText(row, col, QString::fromUtf8(utf8, len));
      return;
    }
    if (len == 0) return blank(row, col);
    place(row, col);
    std::string& o = cellBuf_;
    o += "<c r=\"";
    appendRef(o, row, col);
    o += '"';
    appendStyle(o, textCols_.count(col) || textRows_.count(row) ? kTextXf : 0);
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const bool preserve = len > 0 && (space(utf8[0]) || space(utf8[len - 1]));
    o += preserve ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">" : " t=\"inlineStr\"><is><t>";
    appendXmlUtf8(o, utf8, size_t(len));
    o += "</t></is></c>";
    endCell(col);
  }
  void WriteNumber(int row, int col, double value) override {
    place(row, col);
    std::string& o = cellBuf_;
    o += "<c r=\"";
    appendRef(o, row, col);
    o += '"';
    // like the library, a cell without a format of its own takes its row's
    // or column's
    appendStyle(o, textRows_.count(row) || textCols_.count(col) ? kTextXf : 0);
    if (std::isfinite(value)) {
      o += "><v>";
      appendNumber(o, value);
      o += "</v></c>";
    } else {
      o += "/>";
    }
    endCell(col);
  }
  void WriteDateTime(int row, int col, const QDateTime& value) override {
    const QDate d = value.date();
    const QTime t = value.time();
    if (d.year() < 1900 || d.year() > 9999) {
      WriteText(row, col, value.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
      return;
    }
    WriteDateTimeParts(row, col, {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()});
  }
  void WriteDateTimeParts(int row, int col, const DateTimeParts& p) override {
    if (p.year < 1900 || p.year > 9999) {
      // outside Excel's dates: the text, as rare as it is made slowly
      SheetWriter::WriteDateTimeParts(row, col, p);
      return;
    }
    place(row, col);
    lxw_datetime dt{p.year, p.month, p.day, p.hour, p.minute, p.second + p.msec / 1000.0};
    std::string& o = cellBuf_;
    o += "<c r=\"";
    appendRef(o, row, col);
    o += '"';
    appendStyle(o, kDateXf);
    o += "><v>";
    appendNumber(o, lxw_datetime_to_excel_datetime(&dt));
    o += "</v></c>";
    endCell(col);
  }

  void Save() override {
    if (saved_) throw EXlsxError(QStringLiteral("ブックは保存済みです。"));
    start();
    flushRow();
    // rows formatted after the last written one
    for (auto it = textRows_.upper_bound(lastRow_); it != textRows_.end(); ++it) emptyFormattedRow(it->first);
    buf_.append(frame_.tail.constData(), size_t(frame_.tail.size()));
    write();
    zipFile z = zip_;
    zip_ = nullptr;
    saved_ = true;
    const bool ok = zipCloseFileInZip(z) == ZIP_OK;
    if (zipClose(z, nullptr) != ZIP_OK || !ok) {
      QFile::remove(path_);
      raise(QStringLiteral("ブックを保存できません: %1").arg(path_));
    }
  }

 private:
  struct Cell {
    int col;
    uint32_t off, len;
  };

  // An empty text, as the library writes it: a cell only where a format
  // shows, empty.
  void blank(int row, int col) {
    place(row, col);
    const bool formatted = textCols_.count(col) || textRows_.count(row);
    if (formatted) {
      cellBuf_ += "<c r=\"";
      appendRef(cellBuf_, row, col);
      cellBuf_ += '"';
      appendStyle(cellBuf_, kTextXf);
      cellBuf_ += "/>";
    }
    endCell(col);
  }

  static bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

  void checkColumn(int col) {
    if (col < 0 || col >= kMaxCols) fail(QString::fromUtf8(lxw_strerror(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)));
    if (zip_ || saved_) raise(QStringLiteral("列の設定は2行目を書く前に行って下さい。"));
  }

  // Rows come in order; a cell before the current row is refused as the
  // library refuses it.
  void place(int row, int col) {
    if (row < 0 || row >= kMaxRows || col < 0 || col >= kMaxCols || row < curRow_)
      fail(QString::fromUtf8(lxw_strerror(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)));
    if (saved_) raise(QStringLiteral("ブックは保存済みです。"));
    if (row != curRow_) {
      flushRow();
      curRow_ = row;
      setRowText(row);
    }
    cellStart_ = uint32_t(cellBuf_.size());
  }
  void endCell(int col) {
    if (!cells_.empty() && cells_.back().col >= col) inOrder_ = false;
    cells_.push_back({col, cellStart_, uint32_t(cellBuf_.size()) - cellStart_});
  }

  void appendStyle(std::string& o, int xf) {
    if (xf <= 0) return;
    o += " s=\"";
    char b[12];
    o.append(b, size_t(std::to_chars(b, b + sizeof b, xf).ptr - b));
    o += '"';
  }
  // The current row's number is made once per row.
  void appendRef(std::string& o, int row, int col) {
    if (size_t(col) >= letters_.size()) letters_.resize(size_t(col) + 1);
    std::string& l = letters_[size_t(col)];
    if (l.empty()) l = ColumnLetters(col).toStdString();
    o += l;
    o += rowText_;
    (void)row;
  }

  void rowOpen(int row, bool formatted) {
    char b[12];
    buf_ += "<row r=\"";
    buf_.append(b, size_t(std::to_chars(b, b + sizeof b, row + 1).ptr - b));
    if (formatted) {
      buf_ += "\" s=\"";
      buf_.append(b, size_t(std::to_chars(b, b + sizeof b, kTextXf).ptr - b));
      buf_ += "\" customFormat=\"1";
    }
    buf_ += "\">";
  }
  void emptyFormattedRow(int row) {
    rowOpen(row, true);
    buf_ += "</row>";
  }

  void flushRow() {
    if (curRow_ < 0 || cells_.empty()) return;
    // the columns are settled once a first row is finished
    start();
    for (auto it = textRows_.upper_bound(lastRow_); it != textRows_.end() && it->first < curRow_; ++it)
      emptyFormattedRow(it->first);
    rowOpen(curRow_, textRows_.count(curRow_) > 0);
    if (inOrder_) {
      buf_ += cellBuf_;
    } else {
      // cells in column order; the last written of a column wins
      std::stable_sort(cells_.begin(), cells_.end(), [](const Cell& a, const Cell& b) { return a.col < b.col; });
      for (size_t i = 0; i < cells_.size(); ++i)
        if (i + 1 == cells_.size() || cells_[i + 1].col != cells_[i].col) buf_.append(cellBuf_, cells_[i].off, cells_[i].len);
    }
    buf_ += "</row>";
    lastRow_ = curRow_;
    cells_.clear();
    cellBuf_.clear();
    inOrder_ = true;
    if (buf_.size() >= kStreamFlush) write();
  }

  // The frame and the package, when the first row is finished (or at Save).
  void start() {
    if (zip_ || saved_) return;
    frame_ = makeFrame(path_, sheetName_, widths_, textCols_);
    const QByteArray file = QFile::encodeName(path_);
    zip_ = zipOpen64(file.constData(), APPEND_STATUS_CREATE);
    if (!zip_) raise(QStringLiteral("ブックを作成できません: %1").arg(path_));
    for (const PackagePart& p : frame_.parts) {
      openEntry(p.name, 6);
      if (!p.data.isEmpty() && zipWriteInFileInZip(zip_, p.data.constData(), unsigned(p.data.size())) != ZIP_OK)
        raise(QStringLiteral("ブックに書き込めません: %1").arg(path_));
      if (zipCloseFileInZip(zip_) != ZIP_OK) raise(QStringLiteral("ブックに書き込めません: %1").arg(path_));
    }
    frame_.parts.clear();
    // The cells deflate at the fastest level: XML compresses well at any
    // level, and the default one costs most of the time of a large sheet.
    openEntry(frame_.sheetPart, 1);
    buf_.append(frame_.head.constData(), size_t(frame_.head.size()));
  }
  void openEntry(const QString& name, int level) {
    zip_fileinfo zi{};
    const QByteArray n = name.toUtf8();
    if (zipOpenNewFileInZip64(zip_, n.constData(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, level, 1) != ZIP_OK)
      raise(QStringLiteral("ブックに書き込めません: %1").arg(path_));
  }
  void write() {
    if (buf_.empty()) return;
    if (zipWriteInFileInZip(zip_, buf_.data(), unsigned(buf_.size())) != ZIP_OK)
      raise(QStringLiteral("ブックに書き込めません: %1").arg(path_));
    buf_.clear();
  }

  [[noreturn]] static void raise(const QString& message) { throw EXlsxError(message); }
  [[noreturn]] void fail(const QString& why) { throw EXlsxError(QStringLiteral("ブックに書き込めません: %1").arg(why)); }

  void setRowText(int row) {
    char b[12];
    rowText_.assign(b, size_t(std::to_chars(b, b + sizeof b, row + 1).ptr - b));
  }

  QString path_, sheetName_;
  std::map<int, double> widths_;
  std::map<int, bool> textCols_, textRows_;
  SheetFrame frame_;
  zipFile zip_ = nullptr;
  bool saved_ = false;
  int curRow_ = -1, lastRow_ = -1;
  std::string buf_, cellBuf_, rowText_;
  std::vector<Cell> cells_;
  std::vector<std::string> letters_;
  uint32_t cellStart_ = 0;
  bool inOrder_ = true;
};

}  // namespace

std::unique_ptr<SheetWriter> CreateStreamedWorkbook(const QString& path, const QString& validSheetName) {
  return std::make_unique<StreamedSheetWriter>(path, validSheetName);
}

}  // namespace kx::xlsx::detail
