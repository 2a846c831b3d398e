#include "platform/db/rowstore.h"
#include "platform/db/driver.h"
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace kx::db {

namespace {
constexpr size_t kChunk = size_t(2) << 20;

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
// The kind each header byte stands for: its top three bits, but a null's
// header with a length is a scaled decimal's.
constexpr auto kKindOf = [] {
  std::array<RowStore::CellKind, 256> t{};
  for (int h = 0; h < 256; ++h) t[size_t(h)] = h >= 1 && h < 32 ? RowStore::kScaled : RowStore::CellKind(h >> 5);
  return t;
}();
inline const char* readCell(const char* p, RowStore::Cell& c) {
  const uint8_t h = uint8_t(*p++);
  c.kind = kKindOf[h];
  uint32_t len = h & 31;
  if (len == 31) len = getVarint(p);
  c.data = p;
  c.len = len;
  return p + len;
}
}  // namespace

double RowStore::Cell::toDouble() const {
  double d = 0;
  if (len == sizeof d) std::memcpy(&d, data, sizeof d);
  return d;
}

QByteArrayView RowStore::Cell::scaledText(char* buf) const { return scaledDigits(mantissa(), places(), buf); }

QByteArrayView RowStore::scaledDigits(qint64 r, int places, char* buf) {
  uint64_t m = r < 0 ? 0ull - uint64_t(r) : uint64_t(r);
  int s = places & 15;
  while (s > 0 && m % 10 == 0) { m /= 10; --s; }
  // written backwards in one pass: the places (zeros where the digits run
  // out), the point, then the whole part ("0" when none)
  char* const e = buf + kScaledTextMax;
  char* b = e;
  for (int z = s; z > 0; --z, m /= 10) *--b = char('0' + int(m % 10));
  if (s > 0) *--b = '.';
  if (s > 0 && m == 0) *--b = '0';
  for (; m; m /= 10) *--b = char('0' + int(m % 10));
  if (r < 0) *--b = '-';
  return {b, e - b};
}

uint32_t RowStore::Cell::lobIndex() const { return uint32_t(toInt()); }

namespace {
// Chunks start small (most results are a few rows) and double up to 2 MiB;
// those are aligned and asked for as huge pages where the system has them:
// a million rows then touch fifty pages instead of twenty-five thousand, and
// the first touch of each page is what filling a store costs.
constexpr size_t kHuge = size_t(2) << 20;
constexpr size_t kFirstChunk = size_t(16) << 10;

char* chunkAlloc(size_t size) {
  void* p = size % kHuge == 0 ? std::aligned_alloc(kHuge, size) : std::malloc(size);
  if (!p) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  if (size % kHuge == 0) madvise(p, size, MADV_HUGEPAGE);
#endif
  return static_cast<char*>(p);
}
}  // namespace

RowStore::RowStore(int columns) : cols_(columns) {}
RowStore::~RowStore() { releaseChunks(false); }

void RowStore::releaseChunks(bool keepLast) {
  const size_t keep = keepLast && !chunks_.empty() && chunks_.back().size <= kChunk ? 1 : 0;
  for (size_t i = 0; i + keep < chunks_.size(); ++i) std::free(chunks_[i].data);
  if (keep) {
    Chunk last = chunks_.back();
    chunks_.clear();
    chunks_.push_back(last);
    row_ = pos_ = last.data;
    end_ = last.data + last.size - kSlack;
  } else {
    chunks_.clear();
    row_ = pos_ = end_ = nullptr;
  }
}

void RowStore::reset(int columns) {
  cols_ = columns;
  rows_.clear();
  rows_.shrink_to_fit();
  releaseChunks(false);
  rowBytes_ = 0;
  added_ = 0;
  lobs_.clear();
  lobBase_ = 0;
}

void RowStore::startBatchAfter(const RowStore& main) {
  // keeps its last chunk: the next batch is written over it
  cols_ = main.cols_;
  rows_.clear();
  releaseChunks(true);
  rowBytes_ = 0;
  added_ = 0;
  lobs_.clear();
  lobBase_ = main.lobCount();
}

void RowStore::appendRows(RowStore& batch) {
  for (const char* p : batch.rows_) {
    // the row's length: its cells in order
    const char* e = p;
    Cell c;
    for (int i = 0; i < cols_; ++i) e = readCell(e, c);
    const size_t n = size_t(e - p);
    beginRow();
    room(n);
    std::memcpy(pos_, p, n);
    pos_ += n;
    added_ = cols_;
    rows_.push_back(commit());
  }
  for (auto& l : batch.lobs_) lobs_.push_back(std::move(l));
  batch.rows_.clear();
  batch.lobs_.clear();
}

void RowStore::room(size_t need) {
  if (size_t(end_ - pos_) >= need) return;
  // The row so far moves to a new chunk with room for the rest; a row
  // larger than a chunk gets a chunk of its size.
  const size_t have = size_t(pos_ - row_);
  size_t size = chunks_.empty() ? kFirstChunk : std::min(kChunk, chunks_.back().size * 2);
  const size_t want = have + need + kSlack;
  while (size < kChunk && size < want * 2) size *= 2;
  if (want > kChunk / 4) size = std::max(kChunk, (want * 3 / 2 + kHuge - 1) / kHuge * kHuge);
  char* p = chunkAlloc(size);
  if (have) std::memcpy(p, row_, have);
  if (!chunks_.empty() && row_ == chunks_.back().data) {
    // the row filled its chunk alone: nothing else lives there
    std::free(chunks_.back().data);
    chunks_.back() = {p, size};
  } else {
    chunks_.push_back({p, size});
  }
  row_ = p;
  pos_ = p + have;
  end_ = p + size - kSlack;
}

void RowStore::putLong(CellKind k, const char* p, uint32_t len) {
  room(size_t(len) + 6);
  if (len < 31) {
    *pos_++ = char((uint8_t(k) << 5) | uint8_t(len));
  } else {
    *pos_++ = char((uint8_t(k) << 5) | 31);
    uint32_t v = len;
    while (v >= 0x80) { *pos_++ = char(uint8_t(v) | 0x80); v >>= 7; }
    *pos_++ = char(v);
  }
  if (len) std::memcpy(pos_, p, len);
  pos_ += len;
  ++added_;
}

void RowStore::addText(const QString& s) {
  const QByteArray b = s.toUtf8();
  put(kText, b.constData(), uint32_t(b.size()));
}
void RowStore::addLob(std::shared_ptr<drv::LobLocator> lob) {
  const uint32_t idx = lobBase_ + uint32_t(lobs_.size());
  lobs_.push_back(std::move(lob));
  char buf[4];
  for (int i = 0; i < 4; ++i) buf[i] = char(idx >> (8 * i));
  put(kLob, buf, 4);
}

const char* RowStore::commit() {
  while (added_ < cols_) addNull();
  // an empty store's row of no columns still needs an address
  room(1);
  const char* p = row_;
  rowBytes_ += size_t(pos_ - row_);
  row_ = pos_;
  return p;
}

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
  size_t n = rows_.capacity() * sizeof(const char*);
  for (const Chunk& c : chunks_) n += c.size;
  return n;
}

}  // namespace kx::db
