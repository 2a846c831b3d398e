/*
 * Creates new .xlsx workbooks through libxlsxwriter and provides the sheet-name and cell-reference
 * helpers that the template code also uses. NewBookCore owns the library workbook and one text
 * format and one date-time format, which every sheet of that book reuses. NewSheetWriter writes
 * cells into one worksheet, either borrowing a book or owning one for a one-sheet workbook;
 * NewWorkbookWriter owns a book and hands out any number of sheet writers on it. Text formatting
 * is tracked per column and per row, so cell writes that come after a mark pick it up. Nothing
 * reaches the file until Save closes the library workbook, and after that the book cannot be
 * written again.
 */
#include "platform/xlsx/xlsxbook.h"
#include "platform/xlsx/xlsxparts.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace kx::xlsx {
namespace {

// The library's workbook and the formats every sheet shares.
class NewBookCore {
 public:
  // Opens the library workbook and registers the two shared formats. A failed open throws, so a
  // NewBookCore never exists without a workbook.
  NewBookCore(const QString& path, bool rowOrder) {
    pathBytes_ = QFile::encodeName(path);
    // The library's temporary files go in the output file's own directory instead of the system
    // default.
    tmpBytes_ = QFile::encodeName(QFileInfo(path).absolutePath());
    lxw_workbook_options opt{};
    // In libxlsxwriter's constant-memory mode each row is flushed once a later row is written, so
    // cells must then arrive in row order.
    opt.constant_memory = rowOrder ? LXW_TRUE : LXW_FALSE;
    opt.tmpdir = tmpBytes_.data();
    opt.use_zip64 = LXW_TRUE;
    wb = workbook_new_opt(pathBytes_.constData(), &opt);
    if (!wb) throw EXlsxError(QStringLiteral("ブックを作成できません: %1").arg(path));
    text = workbook_add_format(wb);
    // "@" is the text number format, so cells with it show their content as typed.
    format_set_num_format(text, "@");
    date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy/mm/dd hh:mm:ss");
  }
  ~NewBookCore() {
    // Not saved: the library still owns temporary files; closing removes them.
    if (wb) lxw_workbook_free(wb);
  }
  // Copying is deleted because the destructor frees wb, and two copies would free it twice.
  NewBookCore(const NewBookCore&) = delete;
  NewBookCore& operator=(const NewBookCore&) = delete;

  // The pointer is cleared before workbook_close is called. Whether or not the close succeeds, the
  // destructor never frees a closed workbook and a second Save throws.
  void Save() {
    if (!wb) throw EXlsxError(QStringLiteral("ブックは保存済みです。"));
    lxw_workbook* w = wb;
    wb = nullptr;
    const lxw_error e = workbook_close(w);
    if (e != LXW_NO_ERROR)
      throw EXlsxError(QStringLiteral("ブックを保存できません: %1").arg(QString::fromUtf8(lxw_strerror(e))));
  }

  // Null once Save has run. Both formats belong to the workbook and are shared by all of its
  // sheets.
  lxw_workbook* wb = nullptr;
  lxw_format* text = nullptr;
  lxw_format* date = nullptr;

 private:
  // The encoded path and temporary directory are kept for the book's lifetime because the pointers
  // passed to workbook_new_opt point into them.
  QByteArray pathBytes_, tmpBytes_;
};

class NewSheetWriter : public SheetWriter {
 public:
  // A sheet of a book the caller owns.
  NewSheetWriter(NewBookCore* book, const QString& validName) : book_(book) { addSheet(validName); }
  // A workbook of this one sheet.
  NewSheetWriter(const QString& path, const QString& sheetName, bool rowOrder)
      : owned_(std::make_unique<NewBookCore>(path, rowOrder)), book_(owned_.get()) {
    // An empty name becomes a null name below, which lets the library choose its default. Any
    // other name is sanitised, with no other sheet names to avoid.
    addSheet(sheetName.isEmpty() ? QString() : MakeSheetName(sheetName));
  }

  // colFormat keeps a text column's format when its width changes. The width is remembered so that
  // a later SetColumnTextFormat does not reset it.
  void SetColumnWidth(int col, double width) override {
    check(worksheet_set_column(ws_, lxw_col_t(col), lxw_col_t(col), width, colFormat(col)));
    widths_[col] = width;
  }
  void SetColumnTextFormat(int col) override {
    textCols_.insert(col, true);
    // A column with no width set yet gets the library's default width.
    check(worksheet_set_column(ws_, lxw_col_t(col), lxw_col_t(col), widths_.value(col, LXW_DEF_COL_WIDTH), text_));
  }
  void SetRowTextFormat(int row) override {
    textRows_.insert(row, true);
    check(worksheet_set_row(ws_, lxw_row_t(row), LXW_DEF_ROW_HEIGHT, text_));
  }
  void WriteText(int row, int col, const QString& text) override {
    QString t = text;
    // If kMaxTextLength were 5 and the fifth unit a high surrogate, only four units are kept, so
    // the cut never leaves half a surrogate pair.
    if (t.size() > kMaxTextLength) {
      int n = kMaxTextLength;
      if (t.at(n - 1).isHighSurrogate()) --n;
      t.truncate(n);
    }
    const QByteArray u = t.toUtf8();
    // The text format applies only if the row or column was marked before this write; marking it
    // later does not change cells already written.
    check(worksheet_write_string(ws_, lxw_row_t(row), lxw_col_t(col), u.constData(), cellFormat(row, col)));
  }
  void WriteNumber(int row, int col, double value) override {
    // Numbers always get no format, even in text-marked rows or columns.
    check(worksheet_write_number(ws_, lxw_row_t(row), lxw_col_t(col), value, nullptr));
  }
  void WriteDateTime(int row, int col, const QDateTime& value) override {
    const QDate d = value.date();
    // Years outside 1900–9999 are written as text in the same pattern instead of as a date.
    if (d.year() < 1900 || d.year() > 9999) {
      WriteText(row, col, value.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
      return;
    }
    const QTime t = value.time();
    // Milliseconds become the fractional part of the seconds, so 12 s 250 ms becomes 12.25.
    lxw_datetime dt{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
    check(worksheet_write_datetime(ws_, lxw_row_t(row), lxw_col_t(col), &dt, date_));
  }
  void Save() override { book_->Save(); }

 private:
  // A null name lets the library pick its default name. A failure throws, and the shared formats
  // are cached from the book for later writes.
  void addSheet(const QString& name) {
    const QByteArray n = name.toUtf8();
    ws_ = workbook_add_worksheet(book_->wb, n.isEmpty() ? nullptr : n.constData());
    if (!ws_) fail(QStringLiteral("シートを作成できません。"));
    text_ = book_->text;
    date_ = book_->date;
  }
  lxw_format* colFormat(int col) const { return textCols_.contains(col) ? text_ : nullptr; }
  lxw_format* cellFormat(int row, int col) const {
    return textCols_.contains(col) || textRows_.contains(row) ? text_ : nullptr;
  }
  // Every library call funnels through here, so any library error surfaces as EXlsxError with the
  // library's message.
  void check(lxw_error e) {
    if (e == LXW_NO_ERROR) return;
    fail(QString::fromUtf8(lxw_strerror(e)));
  }
  [[noreturn]] void fail(const QString& why) {
    throw EXlsxError(QStringLiteral("ブックに書き込めません: %1").arg(why));
  }

  std::unique_ptr<NewBookCore> owned_;
  NewBookCore* book_ = nullptr;
  lxw_worksheet* ws_ = nullptr;
  lxw_format* text_ = nullptr;
  lxw_format* date_ = nullptr;
  // Used as sets: only the presence of a key matters.
  QMap<int, bool> textCols_, textRows_;
  QMap<int, double> widths_;
};

// Each sheet writer points into book_, so sheets stay usable only while this writer lives.
class NewWorkbookWriter : public WorkbookWriter {
 public:
  NewWorkbookWriter(const QString& path, bool rowOrder) : book_(path, rowOrder) {}
  SheetWriter& AddSheet(const QString& name) override {
    // Each name is made unique against all earlier ones, ignoring case, so asking twice for "Data"
    // gives "Data" and then "Data (2)".
    const QString valid = MakeSheetName(name, names_);
    names_ << valid;
    sheets_.push_back(std::make_unique<NewSheetWriter>(&book_, valid));
    // Each sheet lives on the heap, so the returned reference stays valid when the vector grows.
    return *sheets_.back();
  }
  QStringList SheetNames() const override { return names_; }
  void Save() override { book_.Save(); }

 private:
  NewBookCore book_;  // destroyed after the sheets that point into it
  std::vector<std::unique_ptr<NewSheetWriter>> sheets_;
  QStringList names_;
};

}  // namespace

// Forbidden characters become "_", and leading and trailing apostrophes are dropped. The result is
// cut to 31 UTF-16 units without splitting a surrogate pair, and a blank result becomes "Sheet1".
// A name that is already taken, ignoring case, gets a numbered suffix.
QString MakeSheetName(const QString& name, const QStringList& existing) {
  QString n = name;
  for (QChar& c : n)
    if (QStringLiteral("[]:*?/\\").contains(c)) c = u'_';
  while (n.startsWith(u'\'')) n.remove(0, 1);
  while (n.endsWith(u'\'')) n.chop(1);
  auto cut = [](QString s, int max) {
    if (s.size() > max) {
      int k = max;
      if (s.at(k - 1).isHighSurrogate()) --k;
      s.truncate(k);
    }
    return s;
  };
  n = cut(n, 31);
  if (n.trimmed().isEmpty()) n = QStringLiteral("Sheet1");
  auto taken = [&](const QString& s) {
    for (const QString& e : existing)
      if (e.compare(s, Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  if (!taken(n)) return n;
  // The base is shortened to leave room for the suffix. For a taken 31-unit name, " (2)" takes 4
  // units, so 27 units of the base are kept.
  for (int i = 2;; ++i) {
    const QString suffix = QStringLiteral(" (%1)").arg(i);
    const QString c = cut(n, 31 - int(suffix.size())) + suffix;
    if (!taken(c)) return c;
  }
}

// The column index is zero-based and the letters use bijective base 26: 0 gives "A", 25 gives "Z",
// and 26 gives c = 27, first 'A' from (26 % 26) and then 'A' from c = 1, so "AA".
QString ColumnLetters(int col) {
  QString s;
  for (int c = col + 1; c > 0; c = (c - 1) / 26) s.prepend(QChar(u'A' + (c - 1) % 26));
  return s;
}

// Both row and column are zero-based, so CellRef(0, 0) is "A1".
QString CellRef(int row, int col) { return ColumnLetters(col) + QString::number(row + 1); }

std::unique_ptr<SheetWriter> CreateWorkbook(const QString& path, const QString& sheetName, bool rowOrder) {
  // Row by row, the sheet streams into the package; otherwise the library
  // keeps the cells until Save.
  if (rowOrder) return detail::CreateStreamedWorkbook(path, sheetName.isEmpty() ? QString() : MakeSheetName(sheetName));
  // rowOrder is false here, so the sheet is built in normal memory mode.
  return std::make_unique<NewSheetWriter>(path, sheetName, rowOrder);
}

// Always a libxlsxwriter book; rowOrder switches it to constant-memory mode for every sheet.
std::unique_ptr<WorkbookWriter> CreateWorkbookSheets(const QString& path, bool rowOrder) {
  return std::make_unique<NewWorkbookWriter>(path, rowOrder);
}

}  // namespace kx::xlsx
