#include "sqlexec/csvout.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/fileutils.h"
#include "platform/db/query.h"

namespace kx {

bool CsvNeedsQuoting(const QString& value) {
  for (QChar c : value) {
    switch (c.unicode()) {
      case u',': case u'"': case u' ': case u'\t': case u'\n': case u'\v': case u'\f': case u'\r': case 0x3000:
        return true;
      default:
        break;
    }
  }
  return false;
}

QString CsvValue(const QString& value, int quotation, bool quoteAsText) {
  const bool quote = quotation == 0 || (quotation == 1 && quoteAsText) || (quotation == 2 && CsvNeedsQuoting(value));
  if (!quote) return value;
  return u'"' + QString(value).replace(QLatin1String("\""), QLatin1String("\"\"")) + u'"';
}

namespace {

// Byte classes of a cell's UTF-8 text, ORed over the cell in one pass:
// kQuoteByte for the ASCII characters CsvNeedsQuoting names, kHighByte for
// a byte past ASCII (the UTF-8 check and U+3000, E3 80 80, look closer).
constexpr uint8_t kQuoteByte = 1, kHighByte = 2;
struct CsvByteClasses {
  uint8_t of[256] = {};
  constexpr CsvByteClasses() {
    for (unsigned char c : {',', '"', ' ', '\t', '\n', '\v', '\f', '\r'}) of[c] = kQuoteByte;
    for (int c = 0x80; c < 0x100; ++c) of[c] = kHighByte;
  }
};
constexpr CsvByteClasses kCsvBytes;

// The classes seen in a cell's bytes. Eight bytes are tested at a time:
// a word without a byte past ASCII, below '#' (the blanks, '"') or equal
// to ',' holds none.
uint8_t CsvClassesOf(const char* p, uint32_t n) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  uint8_t seen = 0;
  uint32_t k = 0;
  for (; k + 8 <= n; k += 8) {
    uint64_t w;
    std::memcpy(&w, b + k, 8);
    const uint64_t comma = w ^ (kOnes * ',');
    const uint64_t hit = (w & kHigh) | ((w - kOnes * '#') & ~w & kHigh) | ((comma - kOnes) & ~comma & kHigh);
    if (hit)
      for (uint32_t j = 0; j < 8; ++j) seen |= kCsvBytes.of[b[k + j]];
  }
  for (; k < n; ++k) seen |= kCsvBytes.of[b[k]];
  return seen;
}

// A cell of up to 16 bytes copied to d with two overlapping word loads and
// stores (never reading or writing past either end), when none of its bytes
// asks for a closer look by the test above; false otherwise, with d's bytes
// then undefined. Most cells are this short: it saves a scan and a copy call.
inline bool CsvShortPlain(char* d, const char* p, uint32_t n) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  auto hit = [](uint64_t w) {
    const uint64_t comma = w ^ (kOnes * ',');
    return (w & kHigh) | ((w - kOnes * '#') & ~w & kHigh) | ((comma - kOnes) & ~comma & kHigh);
  };
  if (n >= 8) {
    if (n > 16) return false;
    uint64_t a, b;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + n - 8, 8);
    if (hit(a) | hit(b)) return false;
    std::memcpy(d, &a, 8);
    std::memcpy(d + n - 8, &b, 8);
    return true;
  }
  if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    if (hit(uint64_t(a) | uint64_t(b) << 32)) return false;
    std::memcpy(d, &a, 4);
    std::memcpy(d + n - 4, &b, 4);
    return true;
  }
  for (uint32_t k = 0; k < n; ++k) {
    if (kCsvBytes.of[uchar(p[k])]) return false;
    d[k] = p[k];
  }
  return true;
}

// "yyyy/MM/dd" and " hh:mm:ss" when time is set, as the grid shows a date
// (a year of 1 to 9999); returns the end.
char* CsvDateText(char* d, const db::DateParts& p, bool time) {
  auto put = [&d](int v, int width) {
    for (int k = width - 1; k >= 0; --k, v /= 10) d[k] = char('0' + v % 10);
    d += width;
  };
  put(p.year, 4);
  *d++ = '/';
  put(p.month, 2);
  *d++ = '/';
  put(p.day, 2);
  if (time) {
    *d++ = ' ';
    put(p.hour, 2);
    *d++ = ':';
    put(p.minute, 2);
    *d++ = ':';
    put(p.second, 2);
  }
  return d;
}

bool HasIdeographicSpace(const char* p, size_t n) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  for (size_t i = 0; i + 2 < n; ++i)
    if (b[i] == 0xE3 && b[i + 1] == 0x80 && b[i + 2] == 0x80) return true;
  return false;
}

// Writes p[0..n) at d enclosed in double quotes, doubling the quotes
// inside (at most 2n + 2 bytes); returns the end.
char* CsvQuoted(char* d, const char* p, size_t n) {
  *d++ = '"';
  for (size_t i = 0; i < n; ++i) {
    if (p[i] == '"') *d++ = '"';
    *d++ = p[i];
  }
  *d++ = '"';
  return d;
}

// The file's bytes before they are written: rows are put straight into
// one buffer, reused for the whole file; it grows only for a row larger
// than itself.
class CsvBuffer {
 public:
  explicit CsvBuffer(size_t capacity) : buf_(new char[capacity]), cap_(capacity) {}
  char* begin() { return buf_.get(); }
  size_t size() const { return size_t(w_ - buf_.get()); }
  void clear() { w_ = buf_.get(); }
  // Room for n more bytes where the next byte goes.
  char* room(size_t n) {
    if (size_t(cap_ - size()) < n) grow(n);
    return w_;
  }
  // Marks e (within the room asked for) as the end of what was written.
  void setEnd(char* e) { w_ = e; }
  void put(const char* p, size_t n) {
    std::memcpy(room(n), p, n);
    w_ += n;
  }

 private:
  void grow(size_t n) {
    const size_t used = size();
    const size_t cap = std::max(cap_ * 2, used + n);
    std::unique_ptr<char[]> b(new char[cap]);
    std::memcpy(b.get(), buf_.get(), used);
    buf_ = std::move(b);
    cap_ = cap;
    w_ = buf_.get() + used;
  }
  std::unique_ptr<char[]> buf_;
  size_t cap_;
  char* w_ = buf_.get();
};

}  // namespace

TOutputResult WriteResultCsv(db::Query& q, const QList<TOutputField>& fields, const TCsvSettings& s,
                             const QString& path, const TOutputProgress& progress) {
  auto failed = [](const QString& why) { return EFileError(why); };
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw failed(file.errorString());
  const char* const eol = s.LineBreak == 0 ? "\r\n" : "\n";
  const size_t eolLen = s.LineBreak == 0 ? 2 : 1;
  // One buffer of UTF-8 reused for the whole file: cells go into it straight
  // from the fetched rows; other encodings are converted a block at a time.
  // Half a megabyte a write: each write call pays a system call's fixed
  // price, and a fifth of the calls (against 96 KiB blocks) took about a
  // third off the writes' kernel time. The block still fits a current
  // core's second-level cache beside the rows being read, so the write
  // copies it out from there. A longer row grows it.
  constexpr size_t kBlock = size_t(512) << 10;
  CsvBuffer pending(kBlock + (16 << 10));
  auto flush = [&] {
    if (pending.size() == 0) return;
    if (s.Enc == text::Encoding::Utf8) {
      if (file.write(pending.begin(), qint64(pending.size())) != qint64(pending.size())) throw failed(file.errorString());
    } else {
      const QByteArray bytes = text::encode(QString::fromUtf8(pending.begin(), qsizetype(pending.size())), s.Enc, false);
      if (file.write(bytes) != bytes.size()) throw failed(file.errorString());
    }
    pending.clear();
  };
  if (s.Header) {
    for (int i = 0; i < fields.size(); ++i) {
      if (i > 0) pending.put(",", 1);
      const QByteArray t = CsvValue(fields[i].Title, 0, true).toUtf8();
      pending.put(t.constData(), size_t(t.size()));
    }
    pending.put(eol, eolLen);
  }
  // The columns (references stay valid while the query is open), and the
  // kinds whose text is made apart (binary as hex, large objects empty).
  const int n = int(fields.size());
  const size_t count = static_cast<size_t>(n);
  std::vector<int> at(count);
  std::vector<db::Field*> cols(count);
  std::vector<char> direct(count), quoteAll(count);
  for (int i = 0; i < n; ++i) {
    at[size_t(i)] = fields[i].Field;
    cols[size_t(i)] = &q.field(fields[i].Field);
    quoteAll[size_t(i)] = s.Quotation == 0 || (s.Quotation == 1 && fields[i].QuoteAsText);
    switch (cols[size_t(i)]->dataType()) {
      case db::FieldType::ftMemo: case db::FieldType::ftWideMemo: case db::FieldType::ftOraBlob:
      case db::FieldType::ftOraClob: case db::FieldType::ftBytes: case db::FieldType::ftVarBytes:
        direct[size_t(i)] = 0;
        break;
      default:
        direct[size_t(i)] = 1;
    }
  }
  // The store's columns, and how often one column is chosen at most.
  const int storeCols = q.fieldCount();
  size_t repeat = 1;
  for (size_t i = 0; i < count; ++i) repeat = std::max(repeat, size_t(std::count(at.begin(), at.end(), at[i])));
  const bool quoteNeeded = s.Quotation == 2;
  // One cell's text at w: quoted by the rule, or when it needs it under rule 2.
  auto putText = [&](char* w, int i, const char* p, size_t len, bool needs) -> char* {
    if (quoteAll[size_t(i)] || (quoteNeeded && needs)) return CsvQuoted(w, p, len);
    std::memcpy(w, p, len);
    return w + len;
  };
  // A cell's bytes at most: twice its stored bytes (each doubled in
  // quotes), or an integer's digits, with two quotes and a comma.
  constexpr size_t kCellExtra = 27;
  // One record's line from its stored cells (null when the query is not
  // browsing): the cells straight into the buffer (text that is well-formed
  // UTF-8, decimal digits, integers and dates), anything else through its
  // field's text with the query moved to the record. Room for the whole
  // row is asked for once.
  int current = 0;
  auto putRow = [&](const db::RowStore::Cell* cells, int rec) {
    size_t need = eolLen + count * kCellExtra;
    if (cells) {
      // the row's stored bytes bound its cells' (a column chosen twice
      // counts twice)
      const db::RowStore::Cell& end = cells[storeCols - 1];
      need += 2 * repeat * size_t(end.data + end.len - cells[0].data);
    }
    char* w = pending.room(need);
    // the column tables in locals: the bytes stored through w could alias
    // anything reached through the captures, which would be read afresh
    // after every store
    const int* const atOf = at.data();
    const char* const directOf = direct.data();
    const char* const quoteAllOf = quoteAll.data();
    const int fieldCount = n;
    for (int i = 0; i < fieldCount; ++i) {
      if (i > 0) *w++ = ',';
      if (cells && directOf[i]) {
        const db::RowStore::Cell& c = cells[atOf[i]];
        switch (c.kind) {
          case db::RowStore::kNull:
            // an empty value is never quoted under rule 2
            if (quoteAllOf[i]) {
              *w++ = '"';
              *w++ = '"';
            }
            continue;
          case db::RowStore::kText:
          case db::RowStore::kDecimal:
            // short plain text or digits: copied as they are (in quotes
            // when the rule quotes every value of the column)
            if (quoteAllOf[i]) {
              if (c.len > 0 && CsvShortPlain(w + 1, c.data, c.len)) {
                *w = '"';
                w[c.len + 1] = '"';
                w += c.len + 2;
                continue;
              }
            } else if (CsvShortPlain(w, c.data, c.len)) {
              w += c.len;
              continue;
            }
            if (c.kind == db::RowStore::kDecimal) {
              // a number's digits, sign and point never need quotes
              uint8_t seen = 0;
              for (uint32_t k = 0; k < c.len; ++k) seen |= uchar(c.data[k]);
              if (seen < 0x80) {
                w = putText(w, i, c.data, c.len, false);
                continue;
              }
              break;
            }
            if (const uint8_t seen = CsvClassesOf(c.data, c.len); !(seen & kHighByte)) {
              w = putText(w, i, c.data, c.len, seen & kQuoteByte);
              continue;
            } else if (db::WellFormedUtf8(c.data, c.len)) {
              w = putText(w, i, c.data, c.len, (seen & kQuoteByte) || HasIdeographicSpace(c.data, c.len));
              continue;
            }
            break;
          case db::RowStore::kDateTime: {
            // the grid's text of a date made here from its parts: a blank
            // before the time asks for quotes under rule 2
            const db::DateParts d = c.dateParts();
            if (d.year < 1 || d.year > 9999) break;
            const bool time = d.hasTime();
            const bool quote = quoteAllOf[i] || (quoteNeeded && time);
            if (quote) *w++ = '"';
            w = CsvDateText(w, d, time);
            if (quote) *w++ = '"';
            continue;
          }
          case db::RowStore::kInt: {
            const bool quote = quoteAllOf[i];
            if (quote) *w++ = '"';
            w = std::to_chars(w, w + 24, c.toInt()).ptr;
            if (quote) *w++ = '"';
            continue;
          }
          case db::RowStore::kScaled: {
            // a number held as a whole number and its places: its digits,
            // sign and point never need quotes
            char digits[db::RowStore::kScaledTextMax];
            const QByteArrayView t = c.scaledText(digits);
            const bool quote = quoteAllOf[i];
            if (quote) *w++ = '"';
            std::memcpy(w, t.data(), size_t(t.size()));
            w += t.size();
            if (quote) *w++ = '"';
            continue;
          }
          default:
            break;
        }
      }
      // anything else through its cell text, whose length is known only now
      pending.setEnd(w);
      if (current != rec) {
        q.setRecNo(rec);
        current = rec;
      }
      db::Field& f = *cols[size_t(i)];
      std::string u;
      if (!directOf[i] || !f.appendUtf8(u)) {
        const QByteArray t = ResultCellText(f).toUtf8();
        u.assign(t.constData(), size_t(t.size()));
      }
      bool needs = false;
      for (unsigned char b : u) needs |= kCsvBytes.of[b] == kQuoteByte;
      // room for this text and, as before, the rest of the row
      w = pending.room(2 * u.size() + kCellExtra + need);
      w = putText(w, i, u.data(), u.size(), needs || HasIdeographicSpace(u.data(), u.size()));
    }
    // the line end stored byte by byte: a copy of a length known only at
    // run time is a library call
    if (eolLen == 2) *w++ = '\r';
    *w++ = '\n';
    pending.setEnd(w);
    if (pending.size() >= kBlock) flush();
  };
  // Two rows' cells: the next row is decoded before this one is written.
  // A row's cells are found one after another, each from the length of
  // the one before, a chain of dependent loads; started a row early, the
  // processor can run it beside this row's writing.
  std::vector<db::RowStore::Cell> cellsA(static_cast<size_t>(storeCols)), cellsB(static_cast<size_t>(storeCols));
  constexpr int kEvery = 1024;  // records between progress reports
  TOutputResult r;
  try {
    q.last();  // every record fetched, so the total is known
    const int total = q.recordCount();
    if (progress && !progress(0, total)) {
      r.Stopped = true;
    } else {
      // A run of records between progress reports is read from the store
      // without moving to each; the reports may run events that move the
      // current record or change the query, so each run starts afresh.
      for (int first = 1, last; first <= total; first = last + 1) {
        last = std::min(total, (first - 1) / kEvery * kEvery + kEvery);
        q.setRecNo(first);
        current = first;
        const db::RowStore* store = q.browseStore();
        if (store && store->rowCount() >= last && store->columnCount() == storeCols) {
          db::RowStore::Cell* cur = cellsA.data();
          db::RowStore::Cell* next = cellsB.data();
          store->decode(first - 1, cur);
          for (int n = first; n <= last; ++n) {
            if (n < last) store->decode(n, next);
            putRow(cur, n);
            std::swap(cur, next);
          }
        } else {
          for (int n = first; n <= last; ++n) {
            if (current != n) {
              q.setRecNo(n);
              current = n;
            }
            putRow(q.browseCells(), n);
          }
        }
        // where the walk stands, as when each record was visited
        if (current != last) q.setRecNo(last);
        current = last;
        r.Records = last;
        if (progress && !progress(last, total) && last < total) {
          r.Stopped = true;
          break;
        }
      }
    }
    flush();
  } catch (...) {
    file.cancelWriting();
    throw;
  }
  if (!file.commit()) throw failed(file.errorString());
  return r;
}

}  // namespace kx
