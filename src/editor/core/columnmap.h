#pragma once
// Columns of a screen row: one code per single-width cell, from which the
// editor converts columns, character indexes and offsets.
//
// Codes: '1' a character, '2' a delimiter character, '3' tab filler,
// '4' first column of a double-width character of one UTF-16 unit,
// '6' first column of a surrogate pair (the pair is one character of two
// columns), '5' the second column of either. Column c (0-based) is map
// position c + 1; character indexes returned here are 1-based.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <bitset>

namespace kx {

using TCharSet = std::bitset<256>;

struct TColumnRules {
  int TabSpaceCount = 8;
  bool WordWrap = false;
  int WrapByte = 80;
  bool AmbiguousWide = false;
  TCharSet Delimiters = DefaultDelimiters();

  static TCharSet DefaultDelimiters();
  // Columns after which the map stops.
  int MapLimit() const { return WordWrap ? WrapByte + 3 : 10000; }
  // Columns a tab at column col (0-based) fills, its own included.
  int TabWidthAt(int col) const {
    int n = TabSpaceCount - col % TabSpaceCount;
    if (WordWrap) n = std::min(n, WrapByte - col % WrapByte);
    return n;
  }
};

inline bool IsFirstHalfCode(char c) { return c == '4' || c == '6'; }

QByteArray ColumnMap(QStringView s, const TColumnRules& rules);
// The width of S in columns (the length of its map).
int ExpandTabLength(QStringView s, const TColumnRules& rules);
// Column - FillerColumns is the 1-based index of the character covering the
// 1-based column.
int FillerColumns(const QByteArray& map, int column);
int BoxLeftCharIndex(const QByteArray& map, int column);
int BoxRightCharIndex(const QByteArray& map, int column);
// Tabs replaced by the filler character U+001B, one per column they fill.
QString ExpandTab(const QString& s, const TColumnRules& rules);
// Width of the leading white space; -1 for an empty text.
int IndentWidth(QStringView s, const TColumnRules& rules);
// Character index (0-based, not limited to the row length) under a 0-based
// column: col - FillerColumns(map, col + 1).
int CharIndexOfColumn(const QByteArray& map, int col);
// Width in columns of the first n characters of a row.
int ColumnOfCharIndex(const QByteArray& map, int n);

}  // namespace kx
