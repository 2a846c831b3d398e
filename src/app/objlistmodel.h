#pragma once
// The rows of the object list: per row its object type code (the image) and
// its texts in one shared UTF-8 arena. No per-row object, no per-cell
// variant: a schema of 100,000 objects must list in well under 200 bytes a
// row. Rows are added in batches (AddRow, then CommitRows shows them).
#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

class TObjectListModel : public QAbstractTableModel {
 public:
  explicit TObjectListModel(QObject* parent = nullptr);

  // --- columns ----------------------------------------------------------------
  // Replaces the columns (and empties the list).
  void SetColumns(const QStringList& captions, const QList<bool>& rightAligned);
  int ColumnCount() const { return int(captions_.size()); }
  QString Caption(int column) const { return captions_.value(column); }
  bool RightAligned(int column) const { return column >= 0 && column < rightAligned_.size() && rightAligned_[column]; }

  // --- rows -------------------------------------------------------------------
  int RowCount() const { return shown_; }
  void Clear();
  // Adds a row after the last one; it shows at the next CommitRows.
  void AddRow(int image, const QStringList& cells);
  // The same from UTF-8 cells already joined by kCellSeparator (a separator
  // inside a cell's own text written as a blank): a fill straight from the
  // fetched rows, without a string per cell.
  static constexpr char kCellSeparator = 0x1F;
  void AddRowUtf8(int image, std::string_view joined, int cells);
  // A date (milliseconds since 1970 on the clock, without zone) as the
  // list shows it: "2024/01/15", or "2024/01/15 10:20:30" when it has a
  // time; false (out unchanged) for a year outside 1..9999.
  static bool AppendDateUtf8(qint64 naiveMs, std::string& out);
  int PendingRows() const { return int(rows_.size()) - shown_; }
  void CommitRows();
  // Gives back the room kept for more rows (after a fill).
  void Squeeze();

  // The text of a cell (caption = column 0); empty when the row has no such cell.
  QString Text(int row, int column) const;
  QStringList Texts(int row) const;
  int CellCount(int row) const;
  int Image(int row) const;
  void SetText(int row, int column, const QString& text);
  void SetImage(int row, int image);
  void RemoveRow(int row);
  // The first row at or after `from` with this caption (and owner, when given); -1 if none.
  int FindRow(const QString& caption, const QString& owner = QString(), int from = 0) const;

  // The rows' order by a column as the list sorts: sortColumn is column + 1,
  // negative for descending, 0 for none; right-aligned columns compare as
  // numbers, the others by the locale's collation; ties keep their order.
  std::vector<int> SortedOrder(int sortColumn) const;
  // Reorders the shown rows so; selection and current row follow their rows.
  void Sort(int sortColumn);

  // The one row whose caption may be edited in place (-1: none).
  void SetEditableRow(int row) { editableRow_ = row; }
  int EditableRow() const { return editableRow_; }
  // Called after an in-place edit stored a new caption.
  std::function<void(int row, const QString& text)> OnCaptionEdited;

  // --- the item model ---------------------------------------------------------
  // The table model's own index() asks rowCount and columnCount through
  // their virtual calls; the view asks for every row at each layout.
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override {
    if (parent.isValid() || row < 0 || row >= shown_ || column < 0 || column >= ColumnCount()) return QModelIndex();
    return createIndex(row, column);
  }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

 private:
  // Ten bytes a row: where its cells start in the arena, their length (up
  // to 16 MB), how many there are (up to 255: the list has a dozen columns
  // at most) and the image.
  struct Row {
    quint16 startLo = 0, startHi = 0;
    quint16 bytesLo = 0;
    quint8 bytesHi = 0;
    quint8 cells = 0;
    qint16 image = 0;
    quint32 start() const { return quint32(startLo) | quint32(startHi) << 16; }
    void setStart(quint32 v) {
      startLo = quint16(v);
      startHi = quint16(v >> 16);
    }
    quint32 bytes() const { return quint32(bytesLo) | quint32(bytesHi) << 16; }
    void setBytes(quint32 v) {
      bytesLo = quint16(v);
      bytesHi = quint8(v >> 16);
    }
  };
  static_assert(sizeof(Row) == 10, "a row's record stays small");
  static constexpr quint32 kMaxRowBytes = 0xFFFFFF;
  static constexpr int kMaxCells = 255;
  void appendCells(const QStringList& cells, Row& row);
  QByteArray cellBytes(const Row& r, int column) const;
  // The cell's text into `out`, reusing its buffer.
  void textInto(const Row& r, int column, QString& out) const;

  QStringList captions_;
  QList<bool> rightAligned_;
  std::vector<Row> rows_;
  QByteArray arena_;
  int shown_ = 0;
  int editableRow_ = -1;
};

}  // namespace kx
