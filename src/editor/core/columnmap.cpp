/*
 * Builds and reads the per-column code map of a screen row. ColumnMap turns text into one code per
 * column, using the tab width, wrap limit, delimiter set and wide-character rule of TColumnRules.
 * The other functions walk such a map to convert between columns and character indexes, find the
 * edges of a box selection, expand tabs and measure indentation. A map never holds more than
 * MapLimit columns, so every reader of a map sees at most that width.
 */
#include "editor/core/columnmap.h"

#include "editor/core/editchars.h"

namespace kx {

TCharSet TColumnRules::DefaultDelimiters() {
  TCharSet d;
  auto range = [&](int a, int b) {
    for (int i = a; i <= b; ++i) d.set(i);
  };
  // The ranges are inclusive and cover code units 0..255 only. Every value outside them stays a
  // word character.
  range(0, 47);
  range(58, 64);
  range(91, 94);
  range(96, 96);
  range(123, 128);
  range(160, 165);
  range(253, 255);
  return d;
}

QByteArray ColumnMap(QStringView s, const TColumnRules& rules) {
  QByteArray map;
  const int limit = rules.MapLimit();
  map.reserve(std::min<qsizetype>(s.size() + 8, limit + 8));
  const qsizetype n = s.size();
  // The loop stops once the map reaches the limit. A tab or a wide character can still step past
  // the limit, and the truncate at the end cuts the map back to it.
  for (qsizetype i = 0; i < n && map.size() < limit; ++i) {
    char16_t u = s[i].unicode();
    if (u < 0x80) {
      map.append(rules.Delimiters.test(u) ? '2' : '1');
      if (u == u'\t') {
        // The tab's own column is already appended, hence the minus one. With 8-column tabs, a tab
        // reached at column 5 takes 3 columns: its own code and then 2 '3' fillers, so the next
        // character starts at column 8.
        int fill = rules.TabWidthAt(map.size() - 1) - 1;
        map.append(fill, '3');
      }
      continue;
    }
    // Only a complete pair takes two units and two columns. A lone surrogate falls through to the
    // width test below.
    if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
      map.append('6');
      map.append('5');
      ++i;
      continue;
    }
    if (IsWideCodePoint(u, rules.AmbiguousWide)) {
      map.append('4');
      map.append('5');
    } else {
      map.append(u < 256 && rules.Delimiters.test(u) ? '2' : '1');
    }
  }
  if (map.size() > limit) map.truncate(limit);
  return map;
}

int ExpandTabLength(QStringView s, const TColumnRules& rules) {
  // Plain text of narrow characters is as wide as it is long.
  bool plain = true;
  for (QChar c : s) {
    char16_t u = c.unicode();
    if (u == u'\t' || u >= 0x1100 || (u >= 0xA1 && rules.AmbiguousWide)) {
      plain = false;
      break;
    }
  }
  // This fast test must agree with ColumnMap. Below U+1100 only units from U+00A1 can be wide, and
  // only when AmbiguousWide is set. Surrogates lie above U+1100, so they always take the full map.
  if (plain) return std::min<int>(s.size(), rules.MapLimit());
  return ColumnMap(s, rules).size();
}

int FillerColumns(const QByteArray& map, int column) {
  int n = 0;
  const int lim = std::min<int>(column, map.size());
  for (int i = 0; i < lim; ++i) {
    char c = map[i];
    // A '3' column holds no character of its own. The first half of a wide character counts only
    // when the column lies past its second half. For map "1451", columns 2 and 3 both give
    // character 2. A '6' pair needs no correction, because its two columns match its two UTF-16
    // units.
    if (c == '3') ++n;
    else if (c == '4' && i < column - 1) ++n;
  }
  return n;
}

int BoxLeftCharIndex(const QByteArray& map, int column) {
  int c = column;
  // The left edge moves right: off the second half of a wide character, or past tab filler. A
  // character that the box covers only in part is therefore left out.
  if (c >= 1 && c <= map.size() && map[c - 1] == '5') ++c;
  else
    while (c >= 1 && c <= map.size() && map[c - 1] == '3') ++c;
  return c - FillerColumns(map, c);
}

int BoxRightCharIndex(const QByteArray& map, int column) {
  int c = column;
  // The right edge moves back: from a second half onto its first half, or from filler back to the
  // tab itself. A partly covered wide character or tab is therefore included.
  if (c >= 1 && c <= map.size() && map[c - 1] == '5') --c;
  if (!(c >= 1 && c <= map.size() && IsFirstHalfCode(map[c - 1])))
    while (c > 1 && c <= map.size() && map[c - 1] == '3') --c;
  return c - FillerColumns(map, c);
}

QString ExpandTab(const QString& s, const TColumnRules& rules) {
  if (!s.contains(u'\t')) return s;
  QString out;
  out.reserve(s.size() + 16);
  QByteArray map = ColumnMap(s, rules);
  int col = 0;
  for (qsizetype i = 0; i < s.size(); ++i) {
    QChar c = s[i];
    if (c == u'\t') {
      int w = rules.TabWidthAt(col);
      // Each tab becomes one U+001B per column it fills, so the tab's width shows up in the
      // string's length.
      out.append(QString(w, QChar(0x1B)));
      col += w;
    } else {
      out.append(c);
      if (col < map.size() && IsFirstHalfCode(map[col])) {
        col += 2;
        // The low unit of a pair is copied together with its high unit, so both of the pair's map
        // columns are passed at once.
        if (map[col - 2] == '6' && i + 1 < s.size()) out.append(s[++i]);
      } else {
        ++col;
      }
    }
  }
  return out;
}

int IndentWidth(QStringView s, const TColumnRules& rules) {
  if (s.isEmpty()) return -1;
  int w = 0;
  for (qsizetype i = 0; i < s.size(); ++i) {
    QChar c = s[i];
    if (c == u' ') ++w;
    else if (c == u'\t') w += rules.TabWidthAt(w);
    else if (c.unicode() == 0x30FB && i + 1 < s.size() && s[i + 1] == u'@') {
      w += 2;
      ++i;
    } else break;
  }
  return w;
}

int CharIndexOfColumn(const QByteArray& map, int col) {
  // col + 1 is the 1-based column. Past the end of the map no fillers are subtracted, so the index
  // keeps growing one per column.
  return col - FillerColumns(map, col + 1);
}

int ColumnOfCharIndex(const QByteArray& map, int n) {
  // Walk the map counting characters until n have been passed.
  int chars = 0;
  int col = 0;
  const int sz = map.size();
  while (col < sz && chars < n) {
    char c = map[col];
    // A '4' is one unit over two columns. A '6' is two units over two columns.
    if (c == '4') {
      col += 2;
      ++chars;
    } else if (c == '6') {
      col += 2;
      chars += 2;
    } else if (c == '3') {
      ++col;
    } else {
      ++col;
      ++chars;
      while (col < sz && map[col] == '3') ++col;
    }
  }
  // Characters past the end of the map add one column each. For map "1" and n = 3, the loop ends
  // at col 1 with chars 1, giving 3.
  return col + std::max(0, n - chars);
}

}  // namespace kx
