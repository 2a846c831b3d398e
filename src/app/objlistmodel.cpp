#include "app/objlistmodel.h"

#include <QCollator>
#include <QDate>
#include <QMimeData>
#include <algorithm>
#include <cstring>
#include <limits>

#include "app/images.h"
#include "controls/listviewcompare.h"

namespace kx {
namespace {

constexpr char kObjListModelSep = TObjectListModel::kCellSeparator;

}  // namespace

TObjectListModel::TObjectListModel(QObject* parent) : QAbstractTableModel(parent) {}

void TObjectListModel::SetColumns(const QStringList& captions, const QList<bool>& rightAligned) {
  beginResetModel();
  captions_ = captions;
  rightAligned_ = rightAligned;
  rows_.clear();
  rows_.shrink_to_fit();
  arena_.clear();
  arena_.squeeze();
  shown_ = 0;
  editableRow_ = -1;
  endResetModel();
}

void TObjectListModel::Clear() {
  beginResetModel();
  rows_.clear();
  rows_.shrink_to_fit();
  arena_ = QByteArray();
  shown_ = 0;
  editableRow_ = -1;
  endResetModel();
}

void TObjectListModel::appendCells(const QStringList& cells, Row& row) {
  const qsizetype start = arena_.size();
  row.setStart(quint32(start));
  row.cells = quint8(std::min<qsizetype>(cells.size(), kMaxCells));
  for (int i = 0; i < row.cells; ++i) {
    if (i) arena_.append(kObjListModelSep);
    const QString& s = cells[i];
    // Most names are ASCII: one byte per character, written in place.
    const qsizetype at = arena_.size();
    arena_.resize(at + s.size());
    char* out = arena_.data() + at;
    const QChar* d = s.constData();
    qsizetype k = 0;
    for (; k < s.size(); ++k) {
      const char16_t u = d[k].unicode();
      if (u >= 0x80) break;
      out[k] = u == char16_t(kObjListModelSep) ? ' ' : char(u);
    }
    if (k < s.size()) {
      arena_.truncate(at + k);
      QByteArray rest = QStringView(s).mid(k).toUtf8();
      rest.replace(kObjListModelSep, ' ');
      arena_.append(rest);
    }
  }
  if (arena_.size() - start > qsizetype(kMaxRowBytes)) arena_.truncate(start + qsizetype(kMaxRowBytes));
  row.setBytes(quint32(arena_.size() - start));
}

void TObjectListModel::AddRow(int image, const QStringList& cells) {
  Row r{};
  r.image = qint16(image);
  appendCells(cells, r);
  rows_.push_back(r);
}

void TObjectListModel::AddRowUtf8(int image, std::string_view joined, int cells) {
  Row r{};
  r.image = qint16(image);
  r.setStart(quint32(arena_.size()));
  r.cells = quint8(std::clamp(cells, 0, kMaxCells));
  const size_t n = std::min<size_t>(joined.size(), kMaxRowBytes);
  // Grown by half when full and written in place: append() costs more a
  // row than the copy itself. Squeeze gives the spare room back.
  const qsizetype at = arena_.size();
  if (arena_.capacity() < at + qsizetype(n)) arena_.reserve(std::max(at + qsizetype(n), at + at / 2 + 4096));
  arena_.resize(at + qsizetype(n));
  if (n) std::memcpy(arena_.data() + at, joined.data(), n);
  r.setBytes(quint32(n));
  rows_.push_back(r);
}

bool TObjectListModel::AppendDateUtf8(qint64 naiveMs, std::string& out) {
  // Objects made by one script share their times, and a row's two dates are
  // often one: the last date's text is kept and appended again.
  struct Last {
    bool set = false;
    unsigned char len = 0;
    qint64 ms = 0;
    char text[19];
  };
  thread_local Last last;
  if (last.set && last.ms == naiveMs) {
    out.append(last.text, last.len);
    return true;
  }
  constexpr qint64 kDay = 86400000;
  qint64 days = naiveMs / kDay, rest = naiveMs % kDay;
  if (rest < 0) {
    rest += kDay;
    --days;
  }
  // Days since 1970-01-01 to the proleptic Gregorian date QDate uses, by
  // 400-year eras, in 32-bit unsigned steps (a list of 100,000 rows writes
  // two dates a row).
  if (days < -719162 || days > 2932896) return false;  // 0001/01/01 .. 9999/12/31
  const unsigned z = unsigned(days + 719468);
  const unsigned era = z / 146097;
  const unsigned doe = z - era * 146097;
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const unsigned y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  const unsigned secs = unsigned(rest) / 1000;
  static constexpr char kPairs[] =
      "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
      "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";
  char buf[19];
  auto pair = [&buf](int at, unsigned v) {
    buf[at] = kPairs[2 * v];
    buf[at + 1] = kPairs[2 * v + 1];
  };
  pair(0, y / 100);
  pair(2, y % 100);
  buf[4] = '/';
  pair(5, m);
  buf[7] = '/';
  pair(8, d);
  if (rest == 0) {   // midnight: the date alone
    out.append(buf, 10);
    last.set = true, last.ms = naiveMs, last.len = 10;
    std::memcpy(last.text, buf, 10);
    return true;
  }
  buf[10] = ' ';
  pair(11, secs / 3600);
  buf[13] = ':';
  pair(14, secs / 60 % 60);
  buf[16] = ':';
  pair(17, secs % 60);
  out.append(buf, 19);
  last.set = true, last.ms = naiveMs, last.len = 19;
  std::memcpy(last.text, buf, 19);
  return true;
}

void TObjectListModel::CommitRows() {
  const int total = int(rows_.size());
  if (total == shown_) return;
  beginInsertRows(QModelIndex(), shown_, total - 1);
  shown_ = total;
  endInsertRows();
}

void TObjectListModel::Squeeze() {
  rows_.shrink_to_fit();
  arena_.squeeze();
}

QByteArray TObjectListModel::cellBytes(const Row& r, int column) const {
  if (column < 0 || column >= r.cells) return QByteArray();
  const char* p = arena_.constData() + r.start();
  const char* end = p + r.bytes();
  for (int c = 0; c < column; ++c) {
    p = static_cast<const char*>(std::memchr(p, kObjListModelSep, size_t(end - p)));
    if (!p) return QByteArray();
    ++p;
  }
  const char* e = static_cast<const char*>(std::memchr(p, kObjListModelSep, size_t(end - p)));
  return QByteArray::fromRawData(p, (e ? e : end) - p);
}

void TObjectListModel::textInto(const Row& r, int column, QString& out) const {
  const QByteArray b = cellBytes(r, column);
  const qsizetype n = b.size();
  // ASCII (most names) widened straight into the kept buffer; resize keeps its room
  out.resize(n);
  char16_t* d = reinterpret_cast<char16_t*>(out.data());
  const unsigned char* s = reinterpret_cast<const unsigned char*>(b.constData());
  for (qsizetype k = 0; k < n; ++k) {
    if (s[k] >= 0x80) {
      out = QString::fromUtf8(b);
      return;
    }
    d[k] = char16_t(s[k]);
  }
}

QString TObjectListModel::Text(int row, int column) const {
  if (row < 0 || row >= int(rows_.size())) return QString();
  return QString::fromUtf8(cellBytes(rows_[size_t(row)], column));
}

QStringList TObjectListModel::Texts(int row) const {
  QStringList out;
  const int n = CellCount(row);
  for (int c = 0; c < n; ++c) out << Text(row, c);
  return out;
}

int TObjectListModel::CellCount(int row) const {
  return row < 0 || row >= int(rows_.size()) ? 0 : rows_[size_t(row)].cells;
}

int TObjectListModel::Image(int row) const {
  return row < 0 || row >= int(rows_.size()) ? -1 : rows_[size_t(row)].image;
}

void TObjectListModel::SetText(int row, int column, const QString& text) {
  if (row < 0 || row >= int(rows_.size()) || column < 0) return;
  QStringList cells = Texts(row);
  while (cells.size() <= column) cells << QString();
  cells[column] = text;
  // The old texts stay in the arena until the list is emptied: edits are rare.
  appendCells(cells, rows_[size_t(row)]);
  if (row < shown_) emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
}

void TObjectListModel::SetImage(int row, int image) {
  if (row < 0 || row >= int(rows_.size())) return;
  rows_[size_t(row)].image = qint16(image);
  if (row < shown_) emit dataChanged(index(row, 0), index(row, 0));
}

void TObjectListModel::RemoveRow(int row) {
  if (row < 0 || row >= int(rows_.size())) return;
  const bool shown = row < shown_;
  if (shown) beginRemoveRows(QModelIndex(), row, row);
  rows_.erase(rows_.begin() + row);
  if (editableRow_ == row) editableRow_ = -1;
  else if (editableRow_ > row) --editableRow_;
  if (shown) {
    --shown_;
    endRemoveRows();
  }
}

int TObjectListModel::FindRow(const QString& caption, const QString& owner, int from) const {
  for (int r = std::max(0, from); r < shown_; ++r)
    if (Text(r, 0) == caption && (owner.isNull() || Text(r, 1) == owner)) return r;
  return -1;
}

std::vector<int> TObjectListModel::SortedOrder(int sortColumn) const {
  std::vector<int> order(static_cast<size_t>(shown_));
  for (int i = 0; i < shown_; ++i) order[size_t(i)] = i;
  const int c = std::abs(sortColumn) - 1;
  if (sortColumn == 0 || c >= ColumnCount() || shown_ < 2) return order;
  const bool descending = sortColumn < 0;
  if (RightAligned(c)) {
    std::vector<QString> texts(static_cast<size_t>(shown_));
    for (int i = 0; i < shown_; ++i) texts[size_t(i)] = Text(i, c);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      const int r = CompareNumberTexts(texts[size_t(a)], texts[size_t(b)]);
      return descending ? r > 0 : r < 0;
    });
    return order;
  }
  const QCollator collator;
  // The dictionary mostly returns the rows in order already: one pass finds
  // that, and the sort is skipped.
  // Two texts are kept and rewritten in place: no string is allocated a row.
  bool inOrder = true;
  QString previous, next;
  textInto(rows_[0], c, previous);
  for (int i = 1; i < shown_ && inOrder; ++i) {
    textInto(rows_[size_t(i)], c, next);
    const int r = collator.compare(previous, next);
    inOrder = descending ? r >= 0 : r <= 0;
    previous.swap(next);
  }
  if (inOrder) return order;
  // The collation keys are computed once per row, not once per comparison.
  std::vector<QCollatorSortKey> keys;
  keys.reserve(size_t(shown_));
  for (int i = 0; i < shown_; ++i) keys.push_back(collator.sortKey(Text(i, c)));
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const int r = keys[size_t(a)].compare(keys[size_t(b)]);
    return descending ? r > 0 : r < 0;
  });
  return order;
}

void TObjectListModel::Sort(int sortColumn) {
  const std::vector<int> order = SortedOrder(sortColumn);
  bool moved = false;
  for (size_t i = 0; i < order.size() && !moved; ++i) moved = order[i] != int(i);
  if (!moved) return;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  std::vector<int> newPosition(order.size());
  for (size_t i = 0; i < order.size(); ++i) newPosition[size_t(order[i])] = int(i);
  std::vector<Row> sorted;
  sorted.reserve(rows_.size());
  for (int old : order) sorted.push_back(rows_[size_t(old)]);
  // Rows not yet shown keep their place after the shown ones.
  for (size_t i = order.size(); i < rows_.size(); ++i) sorted.push_back(rows_[i]);
  rows_.swap(sorted);
  if (editableRow_ >= 0 && editableRow_ < shown_) editableRow_ = newPosition[size_t(editableRow_)];
  const QModelIndexList from = persistentIndexList();
  QModelIndexList to;
  to.reserve(from.size());
  for (const QModelIndex& i : from)
    to << (i.row() < shown_ ? index(newPosition[size_t(i.row())], i.column()) : i);
  changePersistentIndexList(from, to);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int TObjectListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_; }

int TObjectListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount();
}

QVariant TObjectListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= shown_) return QVariant();
  const Row& r = rows_[size_t(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      if (index.column() >= r.cells) return QVariant();
      return QString::fromUtf8(cellBytes(r, index.column()));
    case Qt::TextAlignmentRole:
      return int((RightAligned(index.column()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::DecorationRole:
      if (index.column() == 0 && r.image >= 0) return app::MainImage(r.image);
      return QVariant();
    case Qt::UserRole:
      if (index.column() == 0) return int(r.image);
      return QVariant();
    default:
      return QVariant();
  }
}

bool TObjectListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole || index.column() != 0 || index.row() != editableRow_) return false;
  const QString text = value.toString();
  if (text == Text(index.row(), 0)) return true;
  SetText(index.row(), 0, text);
  if (OnCaptionEdited) OnCaptionEdited(index.row(), text);
  return true;
}

QVariant TObjectListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount()) return QVariant();
  if (role == Qt::DisplayRole) return captions_[section];
  if (role == Qt::TextAlignmentRole)
    return int((RightAligned(section) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  return QVariant();
}

Qt::ItemFlags TObjectListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
  if (index.column() == 0 && index.row() == editableRow_) f |= Qt::ItemIsEditable;
  return f;
}

QStringList TObjectListModel::mimeTypes() const { return {QStringLiteral("text/plain")}; }

// A drag carries "OWNER.NAME" lines; the targets take the objects from the
// list's selection itself.
QMimeData* TObjectListModel::mimeData(const QModelIndexList& indexes) const {
  std::vector<int> rows;
  for (const QModelIndex& i : indexes)
    if (i.isValid() && i.row() < shown_) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  QStringList lines;
  for (int r : rows) lines << Text(r, 1) + QLatin1Char('.') + Text(r, 0);
  auto* m = new QMimeData;
  m->setText(lines.join(QStringLiteral("\r\n")));
  return m;
}

}  // namespace kx
