#pragma once
// Identifier quoting and small string and conversion helpers. All are free
// functions without state; the quoting rules fix the shape of all generated SQL.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

class QVariant;

namespace kx {

// One identifier as it may stand in a statement. A plain upper-case
// identifier (letter first, then letters, digits, "_", "$", "#"), not a
// reserved word, stays as it is, and so does one complete double-quoted
// identifier ("Emp Tab"). Everything else, a dot included, is enclosed in
// double quotes with inner double quotes doubled, so a name can never change
// what a statement does or name another schema's object. With `useLowerName`
// every name that is not already quoted is quoted. The one-argument form
// reads the option UseLowerName.
QString QuoteName(const QString& name);
QString QuoteName(const QString& name, bool useLowerName);

// A name chain the user typed (SCOTT.EMP, "Scott"."Emp Tab"): its parts are
// split at dots outside double quotes.
QStringList SplitNameChain(const QString& typed);
// Each part of a typed chain, trimmed, through QuoteName, joined by dots.
// Only for text the user typed as owner.name; a dictionary name goes to
// QuoteName whole.
QString QuoteNameChain(const QString& typed);
QString QuoteNameChain(const QString& typed, bool useLowerName);

// A database link's name (REMOTE.EXAMPLE.COM): its dots belong to the
// name. Plain upper-case parts stay as they are; anything else is quoted
// whole, so the name never changes what a statement does.
QString QuoteDbLinkName(const QString& name);

// The text in single quotes, inner single quotes doubled.
QString QuoteLiteral(const QString& text);

// Mode 1: both parts through QuoteName. Empty (after trimming) name gives an
// empty result; an empty schema gives the name alone.
QString QualifyName(const QString& schema, const QString& name, int mode = 1);
QString QualifyName(const QString& schema, const QString& name, int mode, bool useLowerName);

// True for a word the Oracle SQL language reserves (upper case expected).
bool IsOracleReservedWord(const QString& word);

// Characters First..Last inclusive, 1-based.
QString CopyRange(const QString& text, int first, int last);
// Removes leading and trailing TAB, LF, CR and space only.
QString TrimWhite(const QString& text);
bool StrInArray(const QString& text, const QStringList& items);
bool StrInArrayEx(const QString& text, const QStringList& items, bool exact);

// 1-based byte position of subText in text (CP932 bytes) at or after
// offset, never starting on the second byte of a double-byte character; 0
// when none.
int AnsiPosFrom(const QByteArray& subText, const QByteArray& text, int offset);

// Width in the double-byte code page: 1 for printable ASCII and half-width
// katakana, 2 for every other UTF-16 code unit.
int GetDBCSByteLength(const QString& text);

// Upper-case hex of the UTF-16LE bytes; maxBytes >= 0 cuts or zero-pads first.
QString StrToUnicodeHex(const QString& text, int maxBytes);

double VarToFloatDef(const QVariant& value, double def);
int VarToIntDef(const QVariant& value, int def);
QDateTime VarToDateTimeDef(const QVariant& value, const QDateTime& def);

// Optional leading spaces, optional sign, decimal digits (must fit 32 bits
// signed) or hex after "$", "x" or "0x" (must fit 32 bits).
bool IsInteger(const QString& text);
// The value IsInteger accepts; false otherwise.
bool TryStrToInt(const QString& text, int* value);

QString ConvertToFullWidth(const QString& text);
QString ConvertToHalfWidth(const QString& text);

// Removes exactly empty lines when the script option NullLine is on.
void DeleteBlankLines(QStringList& lines);
void DeleteBlankLines(QStringList& lines, bool nullLine);

// The CP932 form of the text; QByteArray keeps a terminating zero byte.
QByteArray StrToAnsiBuffer(const QString& text);

}  // namespace kx
