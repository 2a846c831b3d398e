#pragma once
// Text encodings of the files the program reads and writes. "ANSI" is the
// Japanese double-byte code page CP932 (Windows-31J); it and UTF-7 go
// through iconv, UTF-8 and UTF-16 through Qt.
#include <QByteArray>
#include <QString>

namespace kx::text {

enum class Encoding { Ansi = 0, Utf7 = 1, Utf8 = 2, Utf16LE = 3, Utf16BE = 4 };

// The encoding for an option number: 0 ANSI, 1 UTF-7, 2 UTF-8, 3 UTF-16LE,
// 4 UTF-16BE; anything else counts as ANSI.
Encoding encodingFromOption(int value);

// CP932. Characters the code page lacks become '?' (its default character);
// `lossless` tells whether every character survived.
QByteArray toAnsi(const QString& text, bool* lossless = nullptr);
// Byte sequences that are not CP932 become U+FFFD.
QString fromAnsi(const QByteArray& bytes);

// True for a CP932 lead byte (the first byte of a double-byte character).
bool isAnsiLeadByte(unsigned char byte);

QByteArray toUtf7(const QString& text);
QString fromUtf7(const QByteArray& bytes);

// The byte-order mark of an encoding (empty for ANSI; UTF-7 has one too).
QByteArray byteOrderMark(Encoding encoding);

// Encodes the text, with the byte-order mark in front when `withBom`.
QByteArray encode(const QString& text, Encoding encoding, bool withBom = false);

// Decodes bytes. A leading byte-order mark of any Unicode encoding wins over
// `encoding` and is not part of the result.
QString decode(const QByteArray& bytes, Encoding encoding);

// The encoding a byte-order mark at the start of `bytes` names; false when none.
bool detectBom(const QByteArray& bytes, Encoding* encoding, int* bomLength = nullptr);

}  // namespace kx::text
