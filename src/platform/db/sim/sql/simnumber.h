#pragma once
// Exact decimals of up to 38 digits for the stand-in's arithmetic.
#include <QString>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace kx::db::sim {

namespace sql { struct IntervalValue; }

struct SimDecimal {
  __int128 mant = 0;   // value = mant / 10^scale; at most 38 digits
  int scale = 0;       // negative only for integers of more than 38 digits
};

// Text to a decimal, rounded to 38 significant digits as Oracle keeps them.
bool simDecimalParse(const QString& text, SimDecimal& d);
// A value as a number: INTEGER, REAL, a stored exact number or numeric text.
bool simDecimalOf(sqlite3_value* v, SimDecimal& d);
// INTEGER, REAL or a stored exact number (not text).
bool simIsNumberValue(sqlite3_value* v);
// Values that neither an int64 nor a double keep exactly are stored as a
// BLOB in this byte-comparable form (memcmp orders them as numbers).
bool simIsExactNumber(const void* data, int size);
QByteArray simDecimalKey(const SimDecimal& d);
bool simDecimalFromKey(const void* data, int size, SimDecimal& d);
// Whether SQLite's INTEGER or REAL holds the decimal exactly.
bool simDecimalIsNative(const SimDecimal& d);
int simDecimalCompare(const SimDecimal& a, const SimDecimal& b);
SimDecimal simDecimalAdd(SimDecimal a, SimDecimal b);
SimDecimal simDecimalMul(const SimDecimal& a, const SimDecimal& b);
SimDecimal simDecimalDiv(SimDecimal a, SimDecimal b);
// Digits left of the point (0 for |d| < 1).
int simDecimalIntDigits(const SimDecimal& d);
double simDecimalToDouble(const SimDecimal& d);
// "0.5" or, oracleStyle, ".5" as Oracle writes a number as text
QString simDecimalText(const SimDecimal& d, bool oracleStyle);
// A REAL read from a NUMBER column as the client shows it: the shortest
// digits that read back as the same double, written without an exponent
// (1e+22 is written out). scaleHint, the column's scale (any value), lets
// most values skip the general shortest-digits search. Writes to out (at
// least kRealTextMax bytes) and returns the length.
constexpr int kRealTextMax = 400;
int simRealDecimalText(double v, int scaleHint, char* out);
// The value as SQLite keeps it: INTEGER, REAL, or the exact form (then true).
bool simDecimalResult(sqlite3_context* c, const SimDecimal& d);
// A number value as TO_CHAR(n) writes it.
QString simNumberText(sqlite3_value* v);
void registerNumberFunctions(sqlite3* db);
// The store keeps an interval as the text Oracle shows for it; a value of an
// INTERVAL type carries this subtype so that character text that happens to
// read like one stays text.
constexpr unsigned kIntervalSubtype = 'I';
// A value typed INTERVAL, read back; false for any other value.
bool simIntervalValue(sqlite3_value* v, sql::IntervalValue& out);
// TO_CHAR(number, format); error set to the ORA- text when the model is bad.
QString simFormatNumberText(const SimDecimal& value, const QString& format, QString& error);
// The same on a SQLite value; raises the error on the context.
QString simFormatNumber(sqlite3_context* c, sqlite3_value* v, const QString& format);

}  // namespace kx::db::sim
