#pragma once
// Compact storage of fetched rows: each row is one run of bytes in a chunked
// arena (a header byte per cell, then its payload), with a pointer per row.
// A million rows of ten short columns cost about a hundred bytes a row.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

namespace kx::db {

namespace drv { class LobLocator; }

class RowStore {
 public:
  enum CellKind : uint8_t { kNull = 0, kText = 1, kInt = 2, kDouble = 3, kDecimal = 4, kDateTime = 5, kBytes = 6, kLob = 7 };

  struct Cell {
    CellKind kind = kNull;
    const char* data = nullptr;
    uint32_t len = 0;
    qint64 toInt() const;       // kInt, kDateTime (msecs since epoch, UTC-naive)
    double toDouble() const;    // kDouble
    uint32_t lobIndex() const;  // kLob
  };

  explicit RowStore(int columns = 0);
  ~RowStore();
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;

  void reset(int columns);
  int columnCount() const { return cols_; }
  int rowCount() const { return int(rows_.size()); }

  // Appending: beginRow, one add per column in order, endRow.
  void beginRow();
  void addNull();
  void addText(const char* utf8, uint32_t len);
  void addText(const QString& s);
  void addInt(qint64 v);
  void addDouble(double v);
  void addDecimal(const char* ascii, uint32_t len);
  void addDateTime(qint64 msecsNaive);
  void addBytes(const char* p, uint32_t len);
  void addLob(std::shared_ptr<drv::LobLocator> lob);
  void endRow();

  // The start of a row's bytes; cells are decoded in order.
  const char* row(int r) const { return rows_[size_t(r)]; }
  // Decodes the cells of a row into out (columnCount entries).
  void decode(int r, Cell* out) const;
  Cell cell(int r, int c) const;
  drv::LobLocator* lob(uint32_t index) const { return lobs_[index - lobBase_].get(); }
  uint32_t lobCount() const { return lobBase_ + uint32_t(lobs_.size()); }

  // A batch fetched apart (on a worker while readers use this store): its
  // LOB numbers continue this store's, and appendRows moves its rows here
  // and empties it.
  void startBatchAfter(const RowStore& main);
  void appendRows(RowStore& batch);

  // Edits: the new row is built with beginRow/add.../ and placed by these
  // instead of endRow.
  void endRowReplace(int r);
  void endRowInsert(int at);
  void removeRow(int r);

  // Memory held: the chunks and the row table.
  size_t bytesUsed() const;
  // The bytes of the rows themselves.
  size_t rowBytes() const { return rowBytes_; }

 private:
  struct Chunk {
    char* data = nullptr;
    size_t size = 0;
  };
  void put(CellKind k, const char* p, uint32_t len);
  void room(size_t need);
  const char* commit();
  void releaseChunks(bool keepLast);
  int cols_ = 0;
  std::vector<const char*> rows_;
  // Rows are written in place at the end of the last chunk: row_ is where
  // the row being built starts, pos_ where its next cell goes.
  std::vector<Chunk> chunks_;
  char* row_ = nullptr;
  char* pos_ = nullptr;
  char* end_ = nullptr;
  size_t rowBytes_ = 0;
  int added_ = 0;
  std::vector<std::shared_ptr<drv::LobLocator>> lobs_;
  uint32_t lobBase_ = 0;
};

}  // namespace kx::db
