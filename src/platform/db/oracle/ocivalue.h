#pragma once
// The byte forms of values that cross the client library's buffers: Oracle
// NUMBER as VARNUM (a length byte, then the number's own bytes) and the
// seven-byte DATE. Exact: decimals travel as text, never through a double.
#include <QByteArray>
#include <cstdint>

namespace kx::db::oci {

// Decimal text ("-12.5", "1E+40", " 7 ") to the NUMBER bytes, without the
// length byte (1 to 21 bytes). Returns false for text that is not a number.
// More than 40 significant digits are rounded, as the server rounds them.
bool numberFromText(const QByteArray& text, QByteArray& out);
// NUMBER bytes (without the length byte) to plain decimal text: no exponent,
// no trailing zeros after the point, "0" for zero.
QByteArray numberToText(const uint8_t* p, int len);
// The same bytes as a whole number when they hold one below 10^18.
bool numberToInt64(const uint8_t* p, int len, qint64& out);

// The seven-byte DATE: century and year (each +100), month, day, hour,
// minute and second (each +1). Milliseconds since 1970-01-01 of the clock
// time as it is, without zone.
void dateToBytes(qint64 msecsNaive, uint8_t out[7]);
qint64 dateFromBytes(const uint8_t in[7]);

}  // namespace kx::db::oci
