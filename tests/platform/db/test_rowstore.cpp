// The row store: rows written in place into chunks read back cell for cell,
// across chunk ends, rows larger than a chunk, fetched batches and edits.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <QDateTime>

#include "platform/db/rowstore.h"

namespace kx::db {
namespace {

// A row of the test: text of a length, an int, a double, a NULL, a date and
// a second text (so that chunk ends fall inside rows too).
struct Expect {
  std::string text;
  qint64 i;
  double d;
  qint64 ms;
  std::string tail;
};

Expect rowOf(int r, size_t textLen) {
  std::string t(textLen, char('a' + r % 26));
  if (!t.empty()) t[0] = char('0' + r % 10);
  return {t, qint64(r) * 1000003 - 5000000, r / 7.0, qint64(r) * 86400000 - 1, std::string(size_t(r * 7 % 500), 'z')};
}

void add(RowStore& s, const Expect& e) {
  s.beginRow();
  s.addText(e.text.data(), uint32_t(e.text.size()));
  s.addInt(e.i);
  s.addDouble(e.d);
  s.addNull();
  s.addDateTime(e.ms);
  s.addText(e.tail.data(), uint32_t(e.tail.size()));
}

void check(const RowStore& s, int r, const Expect& e) {
  RowStore::Cell c[6];
  s.decode(r, c);
  ASSERT_EQ(c[0].kind, RowStore::kText) << r;
  EXPECT_EQ(std::string(c[0].data, c[0].len), e.text) << r;
  ASSERT_EQ(c[1].kind, RowStore::kInt);
  EXPECT_EQ(c[1].toInt(), e.i) << r;
  EXPECT_EQ(c[2].toDouble(), e.d) << r;
  EXPECT_EQ(c[3].kind, RowStore::kNull);
  EXPECT_EQ(c[4].dateMs(), e.ms) << r;
  EXPECT_EQ(s.cell(r, 4).dateMs(), e.ms);
  EXPECT_EQ(std::string(c[5].data, c[5].len), e.tail) << r;
}

TEST(RowStore, RowsOfEverySizeReadBackAcrossChunkEnds) {
  // Short rows fill many chunks; some rows are a quarter of a chunk or
  // larger than a whole one (their cells need varint lengths).
  const size_t sizes[] = {0, 1, 30, 31, 127, 128, 16383, 16384, 700000, 3u << 20, 40};
  RowStore s(6);
  std::vector<Expect> want;
  for (int r = 0; r < 60000; ++r) {
    const size_t len = r % 997 == 5 ? sizes[size_t(r / 997) % std::size(sizes)] : size_t(r % 90);
    want.push_back(rowOf(r, len));
    add(s, want.back());
    s.endRow();
  }
  ASSERT_EQ(s.rowCount(), int(want.size()));
  for (int r = 0; r < s.rowCount(); ++r) check(s, r, want[size_t(r)]);
  // Memory stays near the rows' own bytes (the chunks' unused ends and the
  // row table are the rest).
  EXPECT_GE(s.bytesUsed(), s.rowBytes());
  EXPECT_LT(double(s.bytesUsed()), 1.3 * double(s.rowBytes()) + double(8u << 20));
}

TEST(RowStore, IntegersTakeTheFewestBytesThatKeepTheirSign) {
  // The value and its sign bit fit; zero takes no byte at all.
  const struct { qint64 v; uint32_t bytes; } cases[] = {
      {0, 0}, {1, 1}, {-1, 1}, {127, 1}, {-128, 1}, {128, 2}, {-129, 2}, {255, 2}, {32767, 2}, {-32768, 2},
      {32768, 3}, {8388607, 3}, {8388608, 4}, {2147483647, 4}, {-2147483648LL, 4}, {2147483648LL, 5},
      {(qint64(1) << 55) - 1, 7}, {qint64(1) << 55, 8}, {std::numeric_limits<qint64>::max(), 8},
      {std::numeric_limits<qint64>::min(), 8}, {-(qint64(1) << 55), 7}, {-(qint64(1) << 55) - 1, 8}};
  RowStore s(std::size(cases));
  s.beginRow();
  for (const auto& c : cases) s.addInt(c.v);
  s.endRow();
  std::vector<RowStore::Cell> cells(std::size(cases));
  s.decode(0, cells.data());
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cells[i].kind, RowStore::kInt) << cases[i].v;
    EXPECT_EQ(cells[i].len, cases[i].bytes) << cases[i].v;
    EXPECT_EQ(cells[i].toInt(), cases[i].v);
  }
}

TEST(RowStore, ScaledDecimalsReadBackAsTheirTextAndDouble) {
  // A NUMBER(p,s) value is a whole number of units of 10^-s; its text drops
  // the places' trailing zeros and keeps a zero before the point (SQL
  // Language Reference, "Data Types", NUMBER: precision and scale). Cells
  // sit between nulls and texts so a wrong length shows in the next cell.
  const struct { qint64 mantissa; int places; const char* text; double value; } cases[] = {
      {1230, 2, "12.3", 12.3},
      {5, 2, "0.05", 0.05},
      {-5, 2, "-0.05", -0.05},
      {-123450, 2, "-1234.5", -1234.5},
      {10000, 2, "100", 100.0},
      {7, 0, "7", 7.0},
      {-128, 0, "-128", -128.0},
      {128, 3, "0.128", 0.128},
      {1, 9, "0.000000001", 1e-9},
      {99999999999999, 2, "999999999999.99", 999999999999.99},
      {-999999999999999, 15, "-0.999999999999999", -0.999999999999999},
      {123456789012345, 15, "0.123456789012345", 0.123456789012345},
      {-999999999999999, 0, "-999999999999999", -999999999999999.0},
  };
  RowStore s(3 * int(std::size(cases)));
  s.beginRow();
  for (const auto& c : cases) {
    s.addNull();
    s.addScaled(c.mantissa, c.places);
    s.addText(c.text, uint32_t(std::strlen(c.text)));
  }
  s.endRow();
  std::vector<RowStore::Cell> cells(3 * std::size(cases));
  s.decode(0, cells.data());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const RowStore::Cell& c = cells[3 * i + 1];
    SCOPED_TRACE(cases[i].text);
    EXPECT_EQ(cells[3 * i].kind, RowStore::kNull);
    ASSERT_EQ(c.kind, RowStore::kScaled);
    EXPECT_EQ(c.mantissa(), cases[i].mantissa);
    EXPECT_EQ(c.places(), cases[i].places);
    char t[RowStore::kScaledTextMax];
    EXPECT_EQ(c.scaledText(t), QByteArrayView(cases[i].text));
    EXPECT_EQ(c.scaledDouble(), cases[i].value);
    EXPECT_EQ(cells[3 * i + 2].bytes(), QByteArrayView(cases[i].text));
  }
}

TEST(RowStore, MissingCellsAreNullAndAnUnfinishedRowIsWrittenOver) {
  RowStore s(3);
  s.beginRow();
  s.addInt(7);
  s.endRow();
  s.beginRow();
  s.addText("abandoned", 9);
  s.beginRow();  // started again: the first attempt is gone
  s.addText("kept", 4);
  s.addInt(-1);
  s.addInt(0);
  s.endRow();
  RowStore::Cell c[3];
  s.decode(0, c);
  EXPECT_EQ(c[0].toInt(), 7);
  EXPECT_EQ(c[1].kind, RowStore::kNull);
  EXPECT_EQ(c[2].kind, RowStore::kNull);
  s.decode(1, c);
  EXPECT_EQ(std::string(c[0].data, c[0].len), "kept");
  EXPECT_EQ(c[1].toInt(), -1);
  EXPECT_EQ(c[2].kind, RowStore::kInt);
  EXPECT_EQ(c[2].toInt(), 0);
}

TEST(RowStore, BatchesMoveIntoTheStoreAndReuseTheirChunk) {
  RowStore main(6), batch;
  std::vector<Expect> want;
  int r = 0;
  for (int b = 0; b < 30; ++b) {
    batch.startBatchAfter(main);
    for (int k = 0; k < 1500; ++k, ++r) {
      want.push_back(rowOf(r, size_t(r % 200) + (r % 4000 == 3 ? 900000 : 0)));
      add(batch, want.back());
      batch.endRow();
    }
    main.appendRows(batch);
    EXPECT_EQ(batch.rowCount(), 0);
    // rows read while the next batch is written over the batch's chunk
    check(main, r - 1, want.back());
  }
  ASSERT_EQ(main.rowCount(), r);
  for (int i = 0; i < r; ++i) check(main, i, want[size_t(i)]);
}

TEST(RowStore, EditedRowsReplaceInsertAndRemove) {
  RowStore s(6);
  std::vector<Expect> want;
  for (int r = 0; r < 100; ++r) {
    want.push_back(rowOf(r, 10));
    add(s, want.back());
    s.endRow();
  }
  const Expect changed = rowOf(500, 2000000), inserted = rowOf(501, 3);
  add(s, changed);
  s.endRowReplace(10);
  add(s, inserted);
  s.endRowInsert(0);
  s.removeRow(50);
  want[10] = changed;
  want.insert(want.begin(), inserted);
  want.erase(want.begin() + 50);
  ASSERT_EQ(s.rowCount(), int(want.size()));
  for (int r = 0; r < s.rowCount(); ++r) check(s, r, want[size_t(r)]);
  s.reset(6);
  EXPECT_EQ(s.rowCount(), 0);
  add(s, want[0]);
  s.endRow();
  check(s, 0, want[0]);
}

// A stored date's parts decoded in place equal what QDateTime makes of the
// same milliseconds: calendar ends, leap days, the years around 1 and
// before it, and times before 1970 (negative milliseconds).
TEST(RowStore, DatePartsMatchQDateTime) {
  auto ms = [](int y, int mo, int d, int h, int mi, int s, int z) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, z), Qt::UTC).toMSecsSinceEpoch();
  };
  struct Case {
    qint64 ms;
    DateParts want;
  } cases[] = {
      {0, {1970, 1, 1, 0, 0, 0, 0}},
      {-1, {1969, 12, 31, 23, 59, 59, 999}},
      {ms(2024, 2, 29, 12, 0, 0, 5), {2024, 2, 29, 12, 0, 0, 5}},
      {ms(1900, 3, 1, 0, 0, 0, 0), {1900, 3, 1, 0, 0, 0, 0}},
      {ms(1600, 2, 29, 23, 59, 59, 0), {1600, 2, 29, 23, 59, 59, 0}},
      {ms(1, 1, 1, 0, 0, 0, 0), {1, 1, 1, 0, 0, 0, 0}},
      {ms(1, 1, 1, 0, 0, 0, 0) - 1, {-1, 12, 31, 23, 59, 59, 999}},
      {ms(-4712, 1, 1, 0, 0, 0, 0), {-4712, 1, 1, 0, 0, 0, 0}},
      {ms(9999, 12, 31, 23, 59, 59, 999), {9999, 12, 31, 23, 59, 59, 999}},
  };
  for (const Case& c : cases) {
    const DateParts d = datePartsOf(c.ms);
    EXPECT_EQ(std::vector<int>({d.year, d.month, d.day, d.hour, d.minute, d.second, d.msec}),
              std::vector<int>({c.want.year, c.want.month, c.want.day, c.want.hour, c.want.minute, c.want.second, c.want.msec}))
        << c.ms;
  }
  // every 997th hour and a bit from 4713 BC to 9999 AD against QDateTime
  const qint64 from = ms(-4713, 1, 1, 0, 0, 0, 0), to = ms(9999, 12, 31, 23, 59, 59, 999);
  const qint64 step = 997LL * 3600 * 1000 + 61001;
  for (qint64 t = from; t <= to; t += step) {
    const QDateTime q = QDateTime::fromMSecsSinceEpoch(t, Qt::UTC);
    const DateParts d = datePartsOf(t);
    ASSERT_EQ(QDateTime(QDate(d.year, d.month, d.day), QTime(d.hour, d.minute, d.second, d.msec), Qt::UTC), q) << t;
  }
  // a cell holds the date it was given
  RowStore s(1);
  s.beginRow();
  s.addDateTime(ms(2023, 7, 8, 9, 10, 11, 0));
  s.endRow();
  const DateParts d = s.cell(0, 0).dateParts();
  EXPECT_EQ(std::vector<int>({d.year, d.month, d.day, d.hour, d.minute, d.second}), std::vector<int>({2023, 7, 8, 9, 10, 11}));
  EXPECT_TRUE(d.isValid());
  EXPECT_TRUE(d.hasTime());
  EXPECT_FALSE(DateParts().isValid());
}

// The fetch loop's writing in place: short cells without checks, longer
// text through the checked adds in the middle of a row (its room made again
// after), rows across chunk ends and larger than a chunk, and rows of the
// checked adds between them, all read back cell for cell.
TEST(RowStore, RowsWrittenInPlaceReadBackAcrossChunkEnds) {
  const size_t large[] = {31, 127, 16384, 700000, 3u << 20};
  auto textOf = [](int r, size_t len, char base) {
    std::string t(len, char(base + r % 26));
    if (!t.empty()) t[0] = char('0' + r % 10);
    return t;
  };
  struct Row {
    std::string head, tail;
    qint64 i, mantissa;
    int places;
    DateParts date;
  };
  const int kCols = 7;
  const size_t need = kCols * RowStore::kInPlaceCell;
  RowStore s(kCols);
  std::vector<Row> rows;
  auto putText = [&s, need](char* w, const std::string& t) {
    if (t.size() <= RowStore::kInPlaceText) return RowStore::textAt(w, RowStore::kText, t.data(), uint32_t(t.size()));
    s.leaveInPlace(w);
    s.addText(t.data(), uint32_t(t.size()));
    return s.enterInPlace(need);
  };
  for (int r = 0; r < 5000; ++r) {
    Row x;
    // lengths either side of the longest text written in place; now and
    // then one far longer, at the start or the end of the row
    x.head = textOf(r, r % 97 == 0 ? large[(r / 97) % 5] : size_t(r % 40), 'a');
    x.tail = textOf(r, r % 89 == 0 ? large[(r / 89) % 5] : size_t((r * 7) % 33), 'A');
    x.i = (r % 2 ? -1 : 1) * (qint64(r) << (r % 48));
    x.mantissa = (r % 3 ? 1 : -1) * (qint64(r) * 1000003 % 999999999999999LL + 1);
    x.places = r % 16;
    x.date = {r % 3 ? 1 + r % 9999 : -4712 + r % 4712, 1 + r % 12, 1 + r % 28, r % 24, r % 60, (r * 7) % 60, r % 1000};
    if (r % 5 == 4) {
      // the checked adds between rows written in place
      s.beginRow();
      s.addText(x.head.data(), uint32_t(x.head.size()));
      s.addInt(x.i);
      s.addNull();
      s.addScaled(x.mantissa, x.places);
      s.addDateParts(x.date.year, x.date.month, x.date.day, x.date.hour, x.date.minute, x.date.second, x.date.msec);
      s.addText(x.tail.data(), uint32_t(x.tail.size()));
      s.addInt(0);
      s.endRow();
    } else {
      char* w = s.beginRowAt(need);
      w = putText(w, x.head);
      w = RowStore::intAt(w, x.i);
      w = RowStore::nullAt(w);
      w = RowStore::scaledAt(w, x.mantissa, x.places);
      w = RowStore::datePartsAt(w, x.date.year, x.date.month, x.date.day, x.date.hour, x.date.minute, x.date.second, x.date.msec);
      w = putText(w, x.tail);
      w = RowStore::intAt(w, 0);
      s.endRowAt(w);
    }
    rows.push_back(std::move(x));
  }
  ASSERT_EQ(s.rowCount(), int(rows.size()));
  RowStore::Cell c[kCols];
  for (int r = 0; r < s.rowCount(); ++r) {
    const Row& x = rows[size_t(r)];
    s.decode(r, c);
    ASSERT_EQ(c[0].kind, RowStore::kText) << r;
    ASSERT_EQ(std::string(c[0].data, c[0].len), x.head) << r;
    ASSERT_EQ(c[1].kind, RowStore::kInt) << r;
    EXPECT_EQ(c[1].toInt(), x.i) << r;
    EXPECT_EQ(c[2].kind, RowStore::kNull) << r;
    ASSERT_EQ(c[3].kind, RowStore::kScaled) << r;
    EXPECT_EQ(c[3].mantissa(), x.mantissa) << r;
    EXPECT_EQ(c[3].places(), x.places) << r;
    ASSERT_EQ(c[4].kind, RowStore::kDateTime) << r;
    const DateParts d = c[4].dateParts();
    EXPECT_EQ(std::vector<int>({d.year, d.month, d.day, d.hour, d.minute, d.second, d.msec}),
              std::vector<int>({x.date.year, x.date.month, x.date.day, x.date.hour, x.date.minute, x.date.second, x.date.msec}))
        << r;
    ASSERT_EQ(std::string(c[5].data, c[5].len), x.tail) << r;
    EXPECT_EQ(c[6].kind, RowStore::kInt) << r;
    EXPECT_EQ(c[6].toInt(), 0) << r;
  }
  // a longer text first, then short cells filling most of the room made
  // for the row: wherever the longer text ends a chunk, the room for the
  // cells after it is made again
  for (const size_t len : {150, 175, 200, 225, 250}) {
    SCOPED_TRACE(len);
    const int cols = 8;
    RowStore t(cols);
    const std::string shortText(RowStore::kInPlaceText, 's');
    for (int r = 0; r < 300; ++r) {
      const std::string head = textOf(r, len, 'a');
      char* w = t.beginRowAt(cols * RowStore::kInPlaceCell);
      t.leaveInPlace(w);
      t.addText(head.data(), uint32_t(head.size()));
      w = t.enterInPlace(cols * RowStore::kInPlaceCell);
      for (int k = 0; k < cols - 2; ++k) w = RowStore::textAt(w, RowStore::kText, shortText.data(), uint32_t(shortText.size()));
      w = RowStore::intAt(w, -r);
      t.endRowAt(w);
    }
    RowStore::Cell e[cols];
    for (int r = 0; r < t.rowCount(); ++r) {
      t.decode(r, e);
      ASSERT_EQ(std::string(e[0].data, e[0].len), textOf(r, len, 'a')) << r;
      for (int k = 1; k < cols - 1; ++k) ASSERT_EQ(std::string(e[k].data, e[k].len), shortText) << r;
      ASSERT_EQ(e[cols - 1].toInt(), -r) << r;
    }
  }
}

TEST(RowStore, DatesWrittenByTheirPartsReadBackAsPartsAndMilliseconds) {
  // Oracle's DATE runs from January 1, 4712 BC to December 31, 9999 AD
  // (SQL Language Reference, "DATE Data Type"); the year before 1 AD is
  // 1 BC, held here as -1 (there is no year 0). Each row's date is written
  // by its parts between two texts (the cell's length must not shift its
  // neighbours) and read back both ways, against QDateTime's arithmetic.
  const DateParts cases[] = {
      {-4712, 1, 1, 0, 0, 0, 0},            // the first DATE
      {9999, 12, 31, 23, 59, 59, 999},      // the last, to the millisecond
      {-1, 12, 31, 23, 59, 59, 0},          // the last day of 1 BC
      {1, 1, 1, 0, 0, 0, 0},                // the next day
      {2000, 2, 29, 12, 30, 0, 0},          // a leap day of a 400th year
      {1900, 2, 28, 1, 2, 3, 0},            // 1900 has no leap day
      {1969, 12, 31, 23, 59, 59, 999},      // just before 1970, a negative count
      {1970, 1, 1, 0, 0, 0, 0},             // zero
      {2024, 3, 1, 0, 0, 0, 1},             // the day after a leap day
      {-4713, 2, 29, 6, 7, 8, 9},           // a leap year before the first DATE
      {RowStore::kPackedYearMax, 12, 31, 23, 59, 59, 999},   // the widest year the parts hold
      {-RowStore::kPackedYearMax, 1, 1, 0, 0, 0, 0},
  };
  RowStore s(3);
  for (const DateParts& d : cases) {
    s.beginRow();
    s.addText("ab", 2);
    s.addDateParts(d.year, d.month, d.day, d.hour, d.minute, d.second, d.msec);
    s.addText("xyz", 3);
    s.endRow();
  }
  for (int r = 0; r < s.rowCount(); ++r) {
    const DateParts& want = cases[r];
    RowStore::Cell c[3];
    s.decode(r, c);
    ASSERT_EQ(c[1].kind, RowStore::kDateTime) << r;
    const DateParts got = c[1].dateParts();
    EXPECT_EQ(std::vector<int>({got.year, got.month, got.day, got.hour, got.minute, got.second, got.msec}),
              std::vector<int>({want.year, want.month, want.day, want.hour, want.minute, want.second, want.msec}))
        << r;
    const QDateTime q(QDate(want.year, want.month, want.day), QTime(want.hour, want.minute, want.second, want.msec), Qt::UTC);
    EXPECT_EQ(c[1].dateMs(), q.toMSecsSinceEpoch()) << r;
    EXPECT_EQ(msOfDateParts(want), q.toMSecsSinceEpoch()) << r;
    EXPECT_EQ(std::string(c[2].data, c[2].len), "xyz") << r;
  }
  // every 997th hour and a bit from 4713 BC to 9999 AD: parts to
  // milliseconds is the inverse of milliseconds to parts
  const qint64 from = QDateTime(QDate(-4713, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
  const qint64 to = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC).toMSecsSinceEpoch();
  for (qint64 t = from; t <= to; t += 997LL * 3600 * 1000 + 61001) ASSERT_EQ(msOfDateParts(datePartsOf(t)), t) << t;
}

}  // namespace
}  // namespace kx::db
