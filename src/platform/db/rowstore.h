#pragma once
// Compact storage of fetched rows: each row is one run of bytes in a chunked
// arena (a header byte per cell, then its payload), with a pointer per row.
// A million rows of ten short columns cost about a hundred bytes a row.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace kx::db {

namespace drv { class LobLocator; }

// A stored date and clock time in its parts, as QDate and QTime count them
// (the proleptic Gregorian calendar, no year 0: the year before 1 is -1).
// Invalid (month 0) for a value that is not a date.
struct DateParts {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  bool isValid() const { return month != 0; }
  bool hasTime() const { return hour || minute || second || msec; }
};

// Milliseconds since 1970-01-01 00:00 of a clock time without a zone, in
// parts: the calendar arithmetic of days-from-civil run backwards, a few
// divisions instead of a QDateTime and its zone handling.
inline DateParts datePartsOf(qint64 ms) {
  qint64 days = ms / 86400000, rest = ms % 86400000;
  if (rest < 0) rest += 86400000, --days;
  DateParts d;
  // within a day and within an era everything fits 32 unsigned bits, whose
  // divisions by constants are the cheapest
  uint32_t r = uint32_t(rest);
  d.msec = int(r % 1000);
  r /= 1000;
  d.second = int(r % 60);
  r /= 60;
  d.minute = int(r % 60);
  d.hour = int(r / 60);
  const qint64 z = days + 719468;
  const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
  const uint32_t doe = uint32_t(z - era * 146097);                          // [0, 146096]
  const uint32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const uint32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);              // [0, 365]
  const uint32_t mp = (5 * doy + 2) / 153;                                    // [0, 11], March first
  d.day = int(doy - (153 * mp + 2) / 5 + 1);
  d.month = int(mp < 10 ? mp + 3 : mp - 9);
  qint64 y = qint64(yoe) + era * 400 + (d.month <= 2);
  if (y <= 0) --y;  // astronomical year 0 is 1 BC
  d.year = int(y);
  return d;
}

// Milliseconds since 1970-01-01 00:00 of a date and clock time in parts
// (the inverse of datePartsOf).
inline qint64 msOfDateParts(const DateParts& d) {
  // years counted from March: the leap day ends a year
  const qint64 y = qint64(d.year < 0 ? d.year + 1 : d.year) - (d.month <= 2);
  const qint64 era = (y >= 0 ? y : y - 399) / 400;
  const uint32_t yoe = uint32_t(y - era * 400);                                       // [0, 399]
  const uint32_t doy = (153 * uint32_t(d.month > 2 ? d.month - 3 : d.month + 9) + 2) / 5 + uint32_t(d.day) - 1;
  const uint32_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;                          // [0, 146096]
  const qint64 days = era * 146097 + qint64(doe) - 719468;
  return days * 86400000 + ((qint64(d.hour) * 60 + d.minute) * 60 + d.second) * 1000 + d.msec;
}

class RowStore {
 public:
  // Bytes left unused at the end of every chunk, so that a cell of up to
  // eight bytes can be read with one word load wherever it ends.
  static constexpr size_t kSlack = 8;
  // The length of a date cell holding its parts (eight: milliseconds).
  static constexpr uint32_t kPackedDateLen = 7;

  // kScaled: an exact decimal of at most fifteen digits held as a whole
  // number and its places (a NUMBER(p,s) the server keeps as binary): its
  // text is made when it is read, not when it is fetched.
  enum CellKind : uint8_t { kNull = 0, kText = 1, kInt = 2, kDouble = 3, kDecimal = 4, kDateTime = 5, kBytes = 6, kLob = 7, kScaled = 8 };
  // The longest text of a kScaled cell: sign, fifteen digits, point, a
  // leading zero, with room to spare.
  static constexpr int kScaledTextMax = 24;
  static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  // The shortest decimal text of whole / 10^places (places 0 to 15, |whole|
  // below 10^15), written at the end of buf (kScaledTextMax bytes).
  static QByteArrayView scaledDigits(qint64 whole, int places, char* buf);

  struct Cell {
    CellKind kind = kNull;
    const char* data = nullptr;
    uint32_t len = 0;
    // kInt: little-endian, sign-extended from len bytes (a date's word is
    // read with dateMs or dateParts)
    qint64 toInt() const {
      if (len == 0 || len > 8) return 0;
      uint64_t v;
      if constexpr (std::endian::native == std::endian::little) {
        // one word load: the store keeps kSlack bytes after every cell
        std::memcpy(&v, data, 8);
      } else {
        v = 0;
        for (uint32_t i = 0; i < len; ++i) v |= uint64_t(uint8_t(data[i])) << (8 * i);
      }
      const unsigned unused = 64 - 8 * len;
      return qint64(v << unused) >> unused;
    }
    double toDouble() const;    // kDouble
    uint32_t lobIndex() const;  // kLob
    // kScaled: the places (0 to 15) and the whole number; the value is
    // mantissa / 10^places.
    int places() const { return int(uint8_t(data[0])); }
    qint64 mantissa() const {
      uint64_t v;
      std::memcpy(&v, data + 1, 8);  // within the slack after the cell
      if constexpr (std::endian::native != std::endian::little) v = __builtin_bswap64(v);
      const unsigned unused = 64 - 8 * (len - 1);
      return qint64(v << unused) >> unused;
    }
    // kScaled: the nearest double (the one the number was read from) and
    // the decimal text, shortest form ("12.5", "0.05", "-3"), written at the
    // end of buf (kScaledTextMax bytes).
    double scaledDouble() const {
      // both exact below 2^53: the one rounding of the division gives the
      // double the decimal was read from
      return double(mantissa()) / kPow10[places() & 15];
    }
    QByteArrayView scaledText(char* buf) const;
    // kText (UTF-8 as fetched), kDecimal (ASCII digits), kBytes: the stored
    // bytes in place.
    QByteArrayView bytes() const { return {data, qsizetype(len)}; }
    // kDateTime: the date and time in parts, and as milliseconds since
    // 1970-01-01 00:00 (UTC-naive). A date is held in one of two forms: its
    // parts packed into seven bytes (what fetches write), or eight bytes of
    // milliseconds (a value from elsewhere, or a year the parts cannot hold).
    DateParts dateParts() const {
      if (len != kPackedDateLen) return datePartsOf(toInt());
      const uint64_t v = uint64_t(toInt());
      DateParts d;
      d.msec = int(v & 1023);
      d.second = int((v >> 10) & 63);
      d.minute = int((v >> 16) & 63);
      d.hour = int((v >> 22) & 31);
      d.day = int((v >> 27) & 31);
      d.month = int((v >> 32) & 15);
      d.year = int(qint64(v) >> 36);  // the sign of the packed word is the year's
      return d;
    }
    qint64 dateMs() const { return len == kPackedDateLen ? msOfDateParts(dateParts()) : toInt(); }
  };

  explicit RowStore(int columns = 0);
  ~RowStore();
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;

  void reset(int columns);
  int columnCount() const { return cols_; }
  int rowCount() const { return int(rows_.size()); }

  // Appending: beginRow, one add per column in order, endRow.
  // The common cases are written in place here; the rest goes through put.
  void beginRow() {
    // a row begun and not ended is written over
    pos_ = row_;
    added_ = 0;
  }
  void addNull() {
    if (pos_ == end_) room(1);
    *pos_++ = char(uint8_t(kNull) << 5);
    ++added_;
  }
  [[gnu::always_inline]] void addText(const char* utf8, uint32_t len) { put(kText, utf8, len); }
  void addText(const QString& s);
  void addInt(qint64 v) {
    // little-endian without redundant sign bytes: as many bytes as the value
    // and its sign bit need, none for zero
    const uint64_t mag = v < 0 ? ~uint64_t(v) : uint64_t(v);
    const uint32_t n = v == 0 ? 0 : mag == 0 ? 1 : uint32_t(64 - __builtin_clzll(mag) + 1 + 7) / 8;
    putWord(kInt, uint64_t(v), n);
  }
  void addDouble(double v) { put(kDouble, reinterpret_cast<const char*>(&v), sizeof v); }
  // An exact decimal mantissa / 10^places, places 0 to 15, the mantissa
  // not zero and under 10^15 in magnitude. Stored as a null's header with a
  // length (no null has one): the places, then the mantissa in as few
  // little-endian bytes as it needs.
  void addScaled(qint64 mantissa, int places) {
    const uint64_t mag = mantissa < 0 ? ~uint64_t(mantissa) : uint64_t(mantissa);
    const uint32_t n = mag == 0 ? 1 : uint32_t(64 - __builtin_clzll(mag) + 1 + 7) / 8;
    if (size_t(end_ - pos_) > 9) {
      pos_[0] = char(n + 1);
      pos_[1] = char(places);
      storeWord(pos_ + 2, uint64_t(mantissa));
      pos_ += n + 2;
      ++added_;
    } else {
      char buf[9];
      buf[0] = char(places);
      for (int i = 0; i < 8; ++i) buf[i + 1] = char(uint64_t(mantissa) >> (8 * i));
      putLong(kNull, buf, n + 1);
    }
  }
  [[gnu::always_inline]] void addDecimal(const char* ascii, uint32_t len) { put(kDecimal, ascii, len); }
  void addDateTime(qint64 msecsNaive) { putWord(kDateTime, uint64_t(msecsNaive), 8); }
  // A date by its parts, as DateParts counts them (month 1 to 12, day 1 to
  // 31, the rest within their clock ranges), the year within kPackedYearMax
  // either side of 0. Read back with Cell::dateParts without a division.
  void addDateParts(int year, int month, int day, int hour, int minute, int second, int msec) {
    putWord(kDateTime, packDate(year, month, day, hour, minute, second, msec), kPackedDateLen);
  }
  static constexpr int kPackedYearMax = (1 << 19) - 1;
  void addBytes(const char* p, uint32_t len) { put(kBytes, p, len); }
  void addLob(std::shared_ptr<drv::LobLocator> lob);

  // Writing a row in place, for a fetch loop: the cursor stays in a
  // register instead of going through the store for every cell. beginRowAt
  // makes room for the whole row (need: kInPlaceCell a column), the *At
  // writers put one short cell each and return where the next goes, and
  // endRowAt ends the row (every column written). A cell that may be longer
  // goes through the checked adds between leaveInPlace and enterInPlace.
  static constexpr size_t kInPlaceCell = 32;
  static constexpr uint32_t kInPlaceText = 30;  // the longest text the *At writers take
  [[gnu::always_inline]] char* beginRowAt(size_t need) {
    pos_ = row_;
    added_ = 0;
    if (size_t(end_ - pos_) < need) room(need);
    return pos_;
  }
  [[gnu::always_inline]] static char* nullAt(char* p) {
    *p = char(uint8_t(kNull) << 5);
    return p + 1;
  }
  // len at most kInPlaceText
  [[gnu::always_inline]] static char* textAt(char* p, CellKind k, const char* s, uint32_t len) {
    *p = char((uint8_t(k) << 5) | uint8_t(len));
    copyShort(p + 1, s, len);
    return p + 1 + len;
  }
  [[gnu::always_inline]] static char* intAt(char* p, qint64 v) {
    const uint64_t mag = v < 0 ? ~uint64_t(v) : uint64_t(v);
    const uint32_t n = v == 0 ? 0 : mag == 0 ? 1 : uint32_t(64 - __builtin_clzll(mag) + 1 + 7) / 8;
    *p = char((uint8_t(kInt) << 5) | uint8_t(n));
    storeWord(p + 1, uint64_t(v));
    return p + 1 + n;
  }
  // as addScaled
  [[gnu::always_inline]] static char* scaledAt(char* p, qint64 mantissa, int places) {
    const uint64_t mag = mantissa < 0 ? ~uint64_t(mantissa) : uint64_t(mantissa);
    const uint32_t n = mag == 0 ? 1 : uint32_t(64 - __builtin_clzll(mag) + 1 + 7) / 8;
    p[0] = char(n + 1);
    p[1] = char(places);
    storeWord(p + 2, uint64_t(mantissa));
    return p + n + 2;
  }
  // as addDateParts
  [[gnu::always_inline]] static char* datePartsAt(char* p, int year, int month, int day, int hour, int minute, int second,
                                                  int msec) {
    *p = char((uint8_t(kDateTime) << 5) | uint8_t(kPackedDateLen));
    storeWord(p + 1, packDate(year, month, day, hour, minute, second, msec));
    return p + 1 + kPackedDateLen;
  }
  void leaveInPlace(char* p) {
    pos_ = p;
    added_ = 0;
  }
  [[gnu::always_inline]] char* enterInPlace(size_t need) {
    if (size_t(end_ - pos_) < need) room(need);
    return pos_;
  }
  [[gnu::always_inline]] void endRowAt(char* p) {
    rows_.push_back(row_);
    rowBytes_ += size_t(p - row_);
    pos_ = row_ = p;
  }

  void endRow() {
    if (added_ == cols_ && pos_ != end_) {
      rows_.push_back(row_);
      rowBytes_ += size_t(pos_ - row_);
      row_ = pos_;
    } else {
      rows_.push_back(commit());
    }
  }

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
  // Inlined into each fetch loop: a call costs as much as the copy.
  [[gnu::always_inline]] void put(CellKind k, const char* p, uint32_t len) {
    if (len < 31 && size_t(end_ - pos_) > len) {
      *pos_++ = char((uint8_t(k) << 5) | uint8_t(len));
      copyShort(pos_, p, len);
      pos_ += len;
      ++added_;
    } else {
      putLong(k, p, len);
    }
  }
  // Up to 30 bytes copied by overlapping word loads and stores, none past
  // either end: a library copy call costs as much as the short cell itself.
  // An empty value's pointer may be null and is not read.
  [[gnu::always_inline]] static void copyShort(char* d, const char* s, uint32_t n) {
    auto copy8 = [](char* to, const char* from) {
      uint64_t w;
      std::memcpy(&w, from, 8);
      std::memcpy(to, &w, 8);
    };
    if (n >= 8) {
      copy8(d, s);
      copy8(d + n - 8, s + n - 8);
      if (n > 16) {
        copy8(d + 8, s + 8);
        copy8(d + n - 16, s + n - 16);
      }
    } else if (n >= 4) {
      uint32_t a, b;
      std::memcpy(&a, s, 4);
      std::memcpy(&b, s + n - 4, 4);
      std::memcpy(d, &a, 4);
      std::memcpy(d + n - 4, &b, 4);
    } else if (n) {
      d[0] = s[0];
      d[n / 2] = s[n / 2];
      d[n - 1] = s[n - 1];
    }
  }
  // Little-endian bytes of a word, all eight stored (those past the cell
  // are written over by the next one or lie in the slack).
  [[gnu::always_inline]] static void storeWord(char* d, uint64_t v) {
    if constexpr (std::endian::native != std::endian::little) v = __builtin_bswap64(v);
    std::memcpy(d, &v, 8);
  }
  // A cell of the first n (at most 8) bytes of v.
  [[gnu::always_inline]] void putWord(CellKind k, uint64_t v, uint32_t n) {
    if (size_t(end_ - pos_) > 8) {
      *pos_ = char((uint8_t(k) << 5) | uint8_t(n));
      storeWord(pos_ + 1, v);
      pos_ += n + 1;
      ++added_;
    } else {
      char buf[8];
      for (int i = 0; i < 8; ++i) buf[i] = char(v >> (8 * i));
      putLong(k, buf, n);
    }
  }
  [[gnu::always_inline]] static uint64_t packDate(int year, int month, int day, int hour, int minute, int second, int msec) {
    return uint64_t(msec) | uint64_t(second) << 10 | uint64_t(minute) << 16 | uint64_t(hour) << 22 | uint64_t(day) << 27 |
           uint64_t(month) << 32 | uint64_t(int64_t(year)) << 36;
  }
  void putLong(CellKind k, const char* p, uint32_t len);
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
