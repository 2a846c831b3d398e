#include "platform/db/rowstore.h"
#include "platform/db/driver.h"
#include <cstring>

namespace kx::db {

namespace {
constexpr size_t kChunk = 1u << 20;

inline void putVarint(std::string& s, uint32_t v) {
  while (v >= 0x80) { s.push_back(char(uint8_t(v) | 0x80)); v >>= 7; }
  s.push_back(char(v));
}
inline uint32_t getVarint(const char*& p) {
  uint32_t v = 0; int shift = 0;
  for (;;) {
    const uint8_t b = uint8_t(*p++);
    v |= uint32_t(b & 0x7f) << shift;
    if (!(b & 0x80)) return v;
    shift += 7;
  }
}
// A cell: header byte (kind << 5 | small length, 31 = varint length follows),
// then the payload.
inline const char* readCell(const char* p, RowStore::Cell& c) {
  const uint8_t h = uint8_t(*p++);
  c.kind = RowStore::CellKind(h >> 5);
  uint32_t len = h & 31;
  if (len == 31) len = getVarint(p);
  c.data = p;
  c.len = len;
  return p + len;
}
}  // namespace

qint64 RowStore::Cell::toInt() const {
  // little-endian, sign-extended from len bytes
  if (len == 0) return 0;
  uint64_t v = 0;
  for (uint32_t i = 0; i < len; ++i) v |= uint64_t(uint8_t(data[i])) << (8 * i);
  if (len < 8 && (uint8_t(data[len - 1]) & 0x80)) v |= ~uint64_t(0) << (8 * len);
  return qint64(v);
}

double RowStore::Cell::toDouble() const {
  double d = 0;
  if (len == sizeof d) std::memcpy(&d, data, sizeof d);
  return d;
}

uint32_t RowStore::Cell::lobIndex() const { return uint32_t(toInt()); }

RowStore::RowStore(int columns) : cols_(columns) {}
RowStore::~RowStore() = default;

void RowStore::reset(int columns) {
  cols_ = columns;
  rows_.clear();
  rows_.shrink_to_fit();
  chunks_.clear();
  chunkUsed_ = chunkSize_ = 0;
  lobs_.clear();
  lobBase_ = 0;
  scratch_.clear();
}

void RowStore::startBatchAfter(const RowStore& main) {
  // keeps its chunks: the next batch reuses them
  cols_ = main.cols_;
  rows_.clear();
  if (chunkSize_ == kChunk && !chunks_.empty()) {
    // the last chunk is the one rows are added to; big rows had their own
    std::unique_ptr<char[]> keep = std::move(chunks_.back());
    chunks_.clear();
    chunks_.push_back(std::move(keep));
  } else {
    chunks_.clear();
    chunkSize_ = 0;
  }
  chunkUsed_ = 0;
  lobs_.clear();
  lobBase_ = main.lobCount();
}

void RowStore::appendRows(RowStore& batch) {
  for (const char* p : batch.rows_) {
    // the row's length: its cells in order
    const char* e = p;
    Cell c;
    for (int i = 0; i < cols_; ++i) e = readCell(e, c);
    scratch_.assign(p, size_t(e - p));
    added_ = cols_;
    rows_.push_back(commit());
  }
  for (auto& l : batch.lobs_) lobs_.push_back(std::move(l));
  batch.rows_.clear();
  batch.lobs_.clear();
}

void RowStore::beginRow() { scratch_.clear(); added_ = 0; }

void RowStore::put(CellKind k, const char* p, uint32_t len) {
  if (len < 31) {
    scratch_.push_back(char((uint8_t(k) << 5) | uint8_t(len)));
  } else {
    scratch_.push_back(char((uint8_t(k) << 5) | 31));
    putVarint(scratch_, len);
  }
  scratch_.append(p, len);
  ++added_;
}

void RowStore::addNull() { put(kNull, nullptr, 0); }
void RowStore::addText(const char* utf8, uint32_t len) { put(kText, utf8, len); }
void RowStore::addText(const QString& s) {
  const QByteArray b = s.toUtf8();
  put(kText, b.constData(), uint32_t(b.size()));
}
void RowStore::addInt(qint64 v) {
  char buf[8];
  uint32_t n = 8;
  for (int i = 0; i < 8; ++i) buf[i] = char(uint64_t(v) >> (8 * i));
  // drop redundant sign bytes
  while (n > 1) {
    const uint8_t top = uint8_t(buf[n - 1]), next = uint8_t(buf[n - 2]);
    if ((top == 0 && !(next & 0x80)) || (top == 0xff && (next & 0x80))) --n; else break;
  }
  if (n == 1 && buf[0] == 0) n = 0;
  put(kInt, buf, n);
}
void RowStore::addDouble(double v) { put(kDouble, reinterpret_cast<const char*>(&v), sizeof v); }
void RowStore::addDecimal(const char* ascii, uint32_t len) { put(kDecimal, ascii, len); }
void RowStore::addDateTime(qint64 ms) {
  char buf[8];
  for (int i = 0; i < 8; ++i) buf[i] = char(uint64_t(ms) >> (8 * i));
  put(kDateTime, buf, 8);
}
void RowStore::addBytes(const char* p, uint32_t len) { put(kBytes, p, len); }
void RowStore::addLob(std::shared_ptr<drv::LobLocator> lob) {
  const uint32_t idx = lobBase_ + uint32_t(lobs_.size());
  lobs_.push_back(std::move(lob));
  char buf[4];
  for (int i = 0; i < 4; ++i) buf[i] = char(idx >> (8 * i));
  put(kLob, buf, 4);
}

const char* RowStore::commit() {
  while (added_ < cols_) addNull();
  const size_t n = scratch_.size();
  if (n > kChunk / 4) {
    // big rows get a chunk of their own
    chunks_.emplace_back(new char[n]);
    std::memcpy(chunks_.back().get(), scratch_.data(), n);
    char* p = chunks_.back().get();
    if (chunks_.size() >= 2) std::swap(chunks_[chunks_.size() - 1], chunks_[chunks_.size() - 2]);
    return p;
  }
  if (chunks_.empty() || chunkUsed_ + n > chunkSize_) {
    chunks_.emplace_back(new char[kChunk]);
    chunkSize_ = kChunk;
    chunkUsed_ = 0;
  }
  char* p = chunks_.back().get() + chunkUsed_;
  std::memcpy(p, scratch_.data(), n);
  chunkUsed_ += n;
  return p;
}

void RowStore::endRow() { rows_.push_back(commit()); }
void RowStore::endRowReplace(int r) { rows_[size_t(r)] = commit(); }
void RowStore::endRowInsert(int at) { rows_.insert(rows_.begin() + at, commit()); }
void RowStore::removeRow(int r) { rows_.erase(rows_.begin() + r); }

void RowStore::decode(int r, Cell* out) const {
  const char* p = rows_[size_t(r)];
  for (int c = 0; c < cols_; ++c) p = readCell(p, out[c]);
}

RowStore::Cell RowStore::cell(int r, int c) const {
  const char* p = rows_[size_t(r)];
  Cell x;
  for (int i = 0; i <= c; ++i) p = readCell(p, x);
  return x;
}

size_t RowStore::bytesUsed() const {
  return chunks_.size() * kChunk + rows_.capacity() * sizeof(const char*);
}

}  // namespace kx::db
