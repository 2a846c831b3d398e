// The stand-in cursor's fetch: steps the statement and builds each row in
// the row store straight from SQLite's values.
#include "platform/db/sim/simcursor.h"
#include "platform/db/rowstore.h"
#include "platform/db/sim/simimpl.h"
#include "platform/db/sim/security/simprivs.h"
#include "platform/db/sim/sql/rowid.h"
#include "platform/db/sim/sql/simnumber.h"
#include <QDate>
#include <QDateTime>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace kx::db::sim::simdrv {

namespace {
// A REAL of a NUMBER(p,s) column (s from 0 to 15) as the whole number r with
// r / 10^s == v: then the decimal of r at s places is the shortest text
// that reads back as v (no other decimal of fifteen digits reads back as
// the same double), and the row keeps r and s instead of that text. False
// for any other value (zero, more digits, another scale): those are written
// as text.
[[gnu::always_inline]] inline bool scaledOf(double v, int scale, qint64& r) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (unsigned(scale) > 15) return false;
  const double p = kPow10[scale];
  const double scaled = v * p;
  if (!(std::fabs(scaled) < 1e15)) return false;
  // below 2^50 adding a half is exact: truncating rounds half away from zero
  r = static_cast<long long>(scaled + (scaled < 0 ? -0.5 : 0.5));
  return r != 0 && double(r) / p == v;
}

// Days from 1970-01-01 of a valid date in the proleptic Gregorian calendar,
// as QDate counts them.
[[gnu::always_inline]] inline qint64 daysFromCivil(int Y, int M, int D) {
  const int y = M <= 2 ? Y - 1 : Y;
  const int era = y / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return qint64(era) * 146097 + doe - 719468;
}

constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The store's own form "YYYY-MM-DD HH:MM:SS" of a date from year 1: every
// digit and separator checked and the fields read eight bytes at a time.
// False for anything else (the general reader below takes it).
struct StoredDate { int Y, M, D, h, mi, sec; };
[[gnu::always_inline]] inline bool storedDate19(const char* p, StoredDate& out) {
  if constexpr (std::endian::native != std::endian::little) return false;
  uint64_t a, b, c;
  std::memcpy(&a, p, 8);       // YYYY-MM-
  std::memcpy(&b, p + 8, 8);   // DD HH:MI
  std::memcpy(&c, p + 11, 8);  // HH:MI:SS
  // digits become 0-9 and the separators 0; adding 0x76 to a digit or 0x7f
  // to a separator sets no top bit exactly when it is one
  a ^= 0x2d30302d30303030ull;
  b ^= 0x30303a3030203030ull;
  c ^= 0x30303a30303a3030ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  if (((a | (a + 0x7f76767f76767676ull)) & kHigh) || ((b | (b + 0x76767f76767f7676ull)) & kHigh) ||
      ((c | (c + 0x76767f76767f7676ull)) & kHigh))
    return false;
  // each byte with the next: a two-digit number in every even byte
  a = a * 10 + (a >> 8);
  b = b * 10 + (b >> 8);
  c = c * 10 + (c >> 8);
  const int Y = int(a & 0xff) * 100 + int((a >> 16) & 0xff), M = int((a >> 40) & 0xff);
  const int D = int(b & 0xff), h = int((b >> 24) & 0xff), mi = int((b >> 48) & 0xff), sec = int((c >> 48) & 0xff);
  if (Y < 1 || M < 1 || M > 12 || D < 1) return false;
  const bool leap = (Y % 4 == 0 && Y % 100 != 0) || Y % 400 == 0;
  if (D > kMonthDays[M - 1] + (M == 2 && leap)) return false;
  out = {Y, M, D, h, mi, sec};
  return true;
}

// "YYYY-MM-DD HH:MM:SS" -> msecs since the epoch, read as UTC
bool fastDate(const char* p, int n, qint64& out) {
  if (n < 10) return false;
  auto dg = [&](int i, int k) { int v = 0; for (int j = 0; j < k; ++j) { if (p[i + j] < '0' || p[i + j] > '9') return -1; v = v * 10 + (p[i + j] - '0'); } return v; };
  const int Y = dg(0, 4), M = dg(5, 2), D = dg(8, 2);
  int h = 0, mi = 0, s = 0;
  if (Y < 0 || M < 1 || D < 1) return false;
  if (n >= 19) { h = dg(11, 2); mi = dg(14, 2); s = dg(17, 2); if (h < 0 || mi < 0 || s < 0) return false; }
  qint64 days;
  const bool leap = (Y % 4 == 0 && Y % 100 != 0) || Y % 400 == 0;
  if (Y >= 1 && M <= 12 && D <= kMonthDays[M - 1] + (M == 2 && leap)) {
    days = daysFromCivil(Y, M, D);
  } else {
    days = QDate(Y, M, D).toJulianDay() - QDate(1970, 1, 1).toJulianDay();
  }
  out = (days * 86400 + h * 3600 + mi * 60 + s) * 1000;
  // a TIMESTAMP's fraction: its milliseconds
  if (n > 20 && p[19] == '.') {
    int msv = 0, k = 0;
    for (; k < 3; ++k) msv = msv * 10 + (20 + k < n && p[20 + k] >= '0' && p[20 + k] <= '9' ? p[20 + k] - '0' : 0);
    out += msv;
  }
  return true;
}
}  // namespace

// A value of a column the fetch loop does not write in place: floats,
// bytes, ROWIDs, large objects, text held otherwise.
void SimCursor::addOther(RowStore& into, sqlite3_value* v, int t, int i) {
  switch (conv_[size_t(i)]) {
    case cFloat: into.addDouble(sqlite3_value_double(v)); break;
    case cBytes: {
      const char* p = static_cast<const char*>(sqlite3_value_blob(v));
      into.addBytes(p, uint32_t(sqlite3_value_bytes(v)));
      break;
    }
    case cRowId: {
      const QByteArray r = sql::rowidText(rowidObjects_[size_t(i)], sqlite3_value_int64(v)).toLatin1();
      into.addText(r.constData(), uint32_t(r.size()));
      break;
    }
    case cClob: case cBlob: {
      const bool chars = conv_[size_t(i)] == cClob;
      const char* p = chars ? reinterpret_cast<const char*>(sqlite3_value_text(v)) : static_cast<const char*>(sqlite3_value_blob(v));
      const int len = sqlite3_value_bytes(v);
      if (deferLobs_) into.addLob(std::make_shared<SimLob>(QByteArray(p, len), chars));
      else if (chars) into.addText(p, uint32_t(len));
      else into.addBytes(p, uint32_t(len));
      break;
    }
    default: {
      if (t == SQLITE_BLOB) {
        SimDecimal d;
        if (simDecimalFromKey(sqlite3_value_blob(v), sqlite3_value_bytes(v), d)) {
          // a number in a column its first row took for text
          const QByteArray b = simDecimalText(d, true).toLatin1();
          into.addText(b.constData(), uint32_t(b.size()));
          break;
        }
      }
      const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      into.addText(p, uint32_t(sqlite3_value_bytes(v)));
    }
  }
}

int SimCursor::fetch(RowStore& into, int maxRows) {
  if (done_) return 0;
  int got = 0;
  // A scripted answer may hold no rows at all.
  if (!scripted_.empty() || !stmt_) {
    while (got < maxRows && scriptedPos_ < scripted_.size()) {
      const QVariantList& r = scripted_[scriptedPos_++];
      into.beginRow();
      for (int i = 0; i < int(cols_.size()); ++i) {
        const QVariant v = r.value(i);
        if (!v.isValid() || v.isNull()) { into.addNull(); continue; }
        switch (cols_[size_t(i)].type) {
          case FieldType::ftFMTBcd: { const QByteArray b = v.toString().toLatin1(); into.addDecimal(b.constData(), uint32_t(b.size())); break; }
          case FieldType::ftFloat: into.addDouble(v.toDouble()); break;
          case FieldType::ftDateTime: case FieldType::ftOraTimeStamp: {
            QDateTime dt;
            if (v.typeId() == QMetaType::QDateTime) dt = v.toDateTime();
            else simStoredDate(v.toString(), dt);
            into.addDateTime(QDateTime(dt.date(), dt.time(), Qt::UTC).toMSecsSinceEpoch());
            break;
          }
          case FieldType::ftVarBytes: case FieldType::ftOraBlob: case FieldType::ftBlob: { const QByteArray b = v.toByteArray(); into.addBytes(b.constData(), uint32_t(b.size())); break; }
          default: into.addText(v.toString());
        }
      }
      into.endRow();
      ++got;
    }
    if (scriptedPos_ >= scripted_.size()) done_ = true;
    return got;
  }
  auto g = s_->enter();
  privs::SessionScope privScope(s_->d(), s_->ctx());
  SimSession::CallScope callScope(*s_, timeoutMs_);
  ++s_->live().stats.userCalls;
  const int n = int(cols_.size());
  sqlite3_stmt* const st = stmt_;
  const Conv* const conv = conv_.data();
  const size_t need = size_t(n) * RowStore::kInPlaceCell;
  while (got < maxRows) {
    if (!pending_) {
      const int rc = sqlite3_step(st);
      if (rc == SQLITE_DONE) { done_ = true; break; }
      if (rc != SQLITE_ROW) fail(rc);
    }
    pending_ = false;
    // Short cells are written in place at w; anything longer goes through
    // the store's checked adds (between leaveInPlace and enterInPlace).
    char* w = into.beginRowAt(need);
    for (int i = 0; i < n; ++i) {
      // The column's value read in place (the store's connection has no
      // call lock, so the value needs no protection of its own).
      sqlite3_value* const v = sqlite3_column_value(st, i);
      const int t = sqlite3_value_type(v);
      const Conv c = conv[i];
      if (c == cText && t == SQLITE_TEXT) {
        const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const uint32_t len = uint32_t(sqlite3_value_bytes(v));
        if (len <= RowStore::kInPlaceText) {
          w = RowStore::textAt(w, RowStore::kText, p, len);
        } else {
          into.leaveInPlace(w);
          into.addText(p, len);
          w = into.enterInPlace(need);
        }
        continue;
      }
      if (t == SQLITE_NULL) { w = RowStore::nullAt(w); continue; }
      switch (c) {
        case cDecimal:
          if (t == SQLITE_INTEGER) {
            w = RowStore::intAt(w, sqlite3_value_int64(v));
            break;
          }
          if (t == SQLITE_FLOAT) {
            const double x = sqlite3_value_double(v);
            const int scale = cols_[size_t(i)].scale;
            qint64 r;
            if (scaledOf(x, scale, r)) {
              w = RowStore::scaledAt(w, r, scale);
            } else {
              char buf[kRealTextMax];
              const int len = simRealDecimalText(x, scale, buf);
              into.leaveInPlace(w);
              into.addDecimal(buf, uint32_t(len));
              w = into.enterInPlace(need);
            }
            break;
          }
          into.leaveInPlace(w);
          if (t == SQLITE_BLOB) {
            // a number only the exact form holds
            SimDecimal d;
            if (simDecimalFromKey(sqlite3_value_blob(v), sqlite3_value_bytes(v), d)) {
              const QByteArray b = simDecimalText(d, false).toLatin1();
              into.addDecimal(b.constData(), uint32_t(b.size()));
            } else {
              // digits the dictionary keeps as bytes, beyond SQLite's numeric conversions
              into.addDecimal(static_cast<const char*>(sqlite3_value_blob(v)), uint32_t(sqlite3_value_bytes(v)));
            }
          } else {
            const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            into.addDecimal(p, uint32_t(sqlite3_value_bytes(v)));
          }
          w = into.enterInPlace(need);
          break;
        case cDate: {
          const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
          const int len = sqlite3_value_bytes(v);
          StoredDate d;
          qint64 ms = 0;
          if (len == 19 && storedDate19(p, d)) {
            w = RowStore::datePartsAt(w, d.Y, d.M, d.D, d.h, d.mi, d.sec, 0);
            break;
          }
          into.leaveInPlace(w);
          if (fastDate(p, len, ms)) into.addDateTime(ms);
          else into.addNull();
          w = into.enterInPlace(need);
          break;
        }
        default:
          into.leaveInPlace(w);
          addOther(into, v, t, i);
          w = into.enterInPlace(need);
      }
    }
    into.endRowAt(w);
    ++got;
  }
  return got;
}

}  // namespace kx::db::sim::simdrv
