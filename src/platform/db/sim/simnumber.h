#pragma once
// Exact decimals of up to 38 digits for the stand-in's arithmetic.
#include <QString>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace kx::db::sim {

struct SimDecimal {
  __int128 mant = 0;   // value = mant / 10^scale
  int scale = 0;
};

bool simDecimalParse(const QString& text, SimDecimal& d);
bool simDecimalOf(sqlite3_value* v, SimDecimal& d);
SimDecimal simDecimalDiv(SimDecimal a, SimDecimal b);
double simDecimalToDouble(const SimDecimal& d);
// "0.5" or, oracleStyle, ".5" as Oracle writes a number as text
QString simDecimalText(const SimDecimal& d, bool oracleStyle);
void simDecimalResult(sqlite3_context* c, const SimDecimal& d);
// A number value as TO_CHAR(n) writes it.
QString simNumberText(sqlite3_value* v);
void registerNumberFunctions(sqlite3* db);
// TO_CHAR(number, format); error set to the ORA- text when the model is bad.
QString simFormatNumberText(const SimDecimal& value, const QString& format, QString& error);
// The same on a SQLite value; raises the error on the context.
QString simFormatNumber(sqlite3_context* c, sqlite3_value* v, const QString& format);

}  // namespace kx::db::sim
