#pragma once
// Workbook output: .xlsx files only. A new workbook is written with
// libxlsxwriter; a template workbook is filled by copying its package and
// editing the sheet's XML, so its other sheets, styles and pictures stay.
// Every value is a typed cell (text, number or date-time), never a formula:
// a text starting with "=" stays text. Rows and columns count from 0.
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

namespace kx::xlsx {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxCols = 16384;
inline constexpr int kMaxTextLength = 32767;  // characters a cell can hold

class EXlsxError : public std::runtime_error {
 public:
  explicit EXlsxError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  QString message() const { return message_; }

 private:
  QString message_;
};

// A sheet name Excel accepts: the characters [ ] : * ? / \ become "_", no
// apostrophe at either end, at most 31 characters, not empty, and unlike
// every name of `existing` (compared without regard to case): a clash gets
// " (2)", " (3)", ... within the 31 characters.
QString MakeSheetName(const QString& name, const QStringList& existing = {});

// "A", "B", ..., "Z", "AA", ... for a 0-based column.
QString ColumnLetters(int col);
// "B3" for row 2, column 1.
QString CellRef(int row, int col);

// One sheet being written. Cells of a new workbook opened in row order must
// come row by row (any order within a row).
class SheetWriter {
 public:
  virtual ~SheetWriter() = default;
  virtual void SetColumnWidth(int col, double width) = 0;
  // The column (or row) keeps typed entries as text ("@").
  virtual void SetColumnTextFormat(int col) = 0;
  virtual void SetRowTextFormat(int row) = 0;
  // A longer text is cut to kMaxTextLength characters (the cell's limit).
  virtual void WriteText(int row, int col, const QString& text) = 0;
  // The same for text already in UTF-8 (well-formed), as a fetched row holds
  // it: a writer that streams the cells skips the round trip through QString.
  virtual void WriteTextUtf8(int row, int col, const char* utf8, qsizetype len) {
    WriteText(row, col, QString::fromUtf8(utf8, len));
  }
  virtual void WriteNumber(int row, int col, double value) = 0;
  virtual void WriteDateTime(int row, int col, const QDateTime& value) = 0;
  // The same for a date and clock time in its parts (the proleptic Gregorian
  // calendar, no year 0), as a fetched row holds it: a writer that streams
  // the cells skips the round trip through QDateTime.
  struct DateTimeParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  };
  virtual void WriteDateTimeParts(int row, int col, const DateTimeParts& p) {
    WriteDateTime(row, col, QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec), Qt::UTC));
  }
  // Repeats the cell formats of the block of `rows` x `cols` cells at
  // (row, col), and the heights of its rows, onto the block at (toRow,
  // toCol); values are not copied. Copies are made in the order asked, each
  // seeing the earlier ones, before the values are written. A new workbook
  // has no formats to repeat and ignores it.
  virtual void CopyBlockStyles(int row, int col, int rows, int cols, int toRow, int toCol) {
    (void)row, (void)col, (void)rows, (void)cols, (void)toRow, (void)toCol;
  }
  // Writes the file; EXlsxError when it cannot.
  virtual void Save() = 0;
};

// A new workbook with one sheet (empty name: Excel's "Sheet1"). With
// rowOrder the rows go to disk as they are finished, so memory does not grow
// with the row count.
std::unique_ptr<SheetWriter> CreateWorkbook(const QString& path, const QString& sheetName, bool rowOrder);

// A new workbook of several sheets. Sheets are added in order; with rowOrder
// only the last added sheet may be written, row by row. Save (of the book or
// of any of its sheets) writes the whole file.
class WorkbookWriter {
 public:
  virtual ~WorkbookWriter() = default;
  // A new sheet, its name made valid and unlike the earlier sheets' names
  // (MakeSheetName); the workbook owns it.
  virtual SheetWriter& AddSheet(const QString& name) = 0;
  // The names the sheets were given, in order.
  virtual QStringList SheetNames() const = 0;
  virtual void Save() = 0;
};
std::unique_ptr<WorkbookWriter> CreateWorkbookSheets(const QString& path, bool rowOrder);

// A copy of the template written to `path`, filling the sheet of that name
// (empty: the template's active sheet); a name the template lacks adds a new
// sheet. The filled sheet becomes the active one. EXlsxError when the
// template cannot be read.
std::unique_ptr<SheetWriter> FillTemplate(const QString& templatePath, const QString& path,
                                          const QString& sheetName);

// What a workbook holds, for checks and for reading templates.
struct CellValue {
  enum Kind { Text, Number, Boolean, Error, Formula };
  Kind kind = Text;
  QString text;   // the text, or the stored number as written
  int style = 0;  // index of the cell format
};
// The sheet names in workbook order.
QStringList SheetNames(const QString& path);
// The active sheet's name.
QString ActiveSheetName(const QString& path);
// Cells of a sheet by reference ("B3"); empty name: the first sheet.
QMap<QString, CellValue> ReadSheet(const QString& path, const QString& sheetName = {});
// The number format code of a cell format index ("@", "General", ...).
QString CellFormatCode(const QString& path, int style);

}  // namespace kx::xlsx
