/*
 * Searches plain text for a pattern one candidate start at a time, forward or backward, and hands
 * regular-expression searches to SearchRegExp. Without match case the pattern is upper-cased once
 * and only selected text letters are folded. On failure info.Start may already have moved to the
 * first candidate.
 */
#include "editor/core/textsearch.h"

#include <vector>

namespace kx {
namespace {

// Lowercase Latin, full-width Latin, Greek (except final sigma) and Cyrillic letters; only these
// text characters are upper-cased when case is ignored.
bool SearchFoldable(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= 0xFF41 && c <= 0xFF5A) || (c >= 0x03B1 && c <= 0x03C9 && c != 0x03C2) ||
         (c >= 0x0430 && c <= 0x044F) || c == 0x0451;
}

char16_t SearchUpper(char16_t c) {
  if (c >= u'a' && c <= u'z') return c - 32;
  if (c < 0x80) return c;
  return QChar::toUpper(c);
}

}  // namespace

bool SearchText(QStringView text, TSearchInfo& info, QStringView pat0, TSearchOptions opt,
                const TCharSet& delimiters) {
  if (opt & sfrRegExp) return SearchRegExp(text, info, pat0, opt, delimiters);
  if (pat0.isEmpty() || text.isEmpty()) return false;
  const int len = static_cast<int>(text.size());
  if (info.Start < 0 || info.Start > len || info.Length < 0) return false;
  const bool down = opt & sfrDown, matchCase = opt & sfrMatchCase, whole = opt & sfrWholeWord,
             noZen = opt & sfrNoMatchZenkaku, incCrlf = opt & sfrIncludeCRLF, incSpace = opt & sfrIncludeSpace;
  std::u16string pat(pat0.size(), u'\0');
  for (qsizetype i = 0; i < pat0.size(); ++i)
    pat[i] = matchCase ? pat0[i].unicode() : SearchUpper(pat0[i].unicode());
  const int patLen = static_cast<int>(pat.size());
  int patUnits = patLen;
  if (noZen) {
    patUnits = 0;
    for (int i = 0; i < patLen; ++i, ++patUnits)
      if (QChar::isHighSurrogate(pat[i]) && i + 1 < patLen && QChar::isLowSurrogate(pat[i + 1])) ++i;
  }
  // Second characters of two-character units (surrogate pairs).
  std::vector<bool> second(len + 1, false);
  for (int i = 0; i + 1 < len; ++i)
    if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
      second[i + 1] = true;
      ++i;
    }
  // Positions outside the text count as delimiters, so a word may touch either end; characters
  // from 256 up never do.
  auto isDelim = [&](int i) {
    if (i < 0 || i >= len) return true;
    char16_t c = text[i].unicode();
    return c < 256 && delimiters.test(c);
  };
  int start, remaining;
  if (down) {
    // Starts after the current hit; remaining counts the starts left after this one, e.g. length
    // 10, start 0, pattern 3 gives 7, trying starts 0 to 7.
    start = info.Start + info.Length;
    if (start < len && second[start]) ++start;
    remaining = len - start - (noZen ? patUnits : patLen);
    if (remaining < 0) return false;
  } else {
    if (noZen) {
      start = info.Start;
      for (int u = 0; u < patUnits && start > 0; ++u) {
        --start;
        if (start > 0 && second[start]) --start;
      }
    } else {
      // The first start tried leaves room for the pattern before info.Start, e.g. Start 10 and a
      // 3-character pattern try 7 down to 0.
      start = info.Start - patLen;
      if (start >= 0 && start < len && second[start]) --start;
    }
    remaining = start;
  }
  if (start < 0 || start > len) return false;
  info.Start = start;
  const int dir = down ? 1 : -1;
  int cand = start;
  auto step = [&](int& pos) {
    pos += dir;
    --remaining;
    if (pos >= 0 && pos < len && second[pos]) {
      pos += dir;
      --remaining;
    }
  };
  while (remaining >= 0) {
    // For whole words the candidate jumps to a word start, using up remaining as it goes.
    if (whole && remaining > 0) {
      if (down) {
        bool atStart = !isDelim(cand) && (cand == 0 || isDelim(cand - 1));
        if (!atStart) {
          while (remaining > 0 && cand < len && !isDelim(cand)) {
            ++cand;
            --remaining;
          }
          while (remaining > 0 && cand < len && isDelim(cand)) {
            ++cand;
            --remaining;
          }
        }
      } else {
        while (remaining > 0 && cand > 0 && isDelim(cand)) {
          --cand;
          --remaining;
        }
        while (remaining > 0 && cand > 0 && !isDelim(cand - 1)) {
          --cand;
          --remaining;
        }
        if (isDelim(cand) && cand < len) {
          ++cand;
          ++remaining;
        }
      }
      if (cand < len && second[cand]) {
        cand += dir;
        --remaining;
      }
      if (remaining < 0) return false;
    }
    int ti = cand, skip = 0;
    bool ok = true;
    for (int k = 0; k < patLen && ok;) {
      if (ti >= len) {
        ok = false;
        break;
      }
      char16_t t = text[ti].unicode();
      bool eq;
      if (matchCase || noZen) eq = t == pat[k];
      else eq = (SearchFoldable(t) ? SearchUpper(t) : t) == pat[k];
      if (eq) {
        ++ti;
        ++k;
        continue;
      }
      // Breaks and spaces are skipped only after the first character matched, so no match starts
      // with one; skipped characters count in the match length.
      if (k > 0) {
        if (incCrlf && (t == u'\r' || t == u'\n')) {
          ++ti;
          ++skip;
          continue;
        }
        if (incSpace && (t == u'\t' || t == u' ')) {
          ++ti;
          ++skip;
          continue;
        }
        if (incSpace && t == 0x30FB && ti + 1 < len && text[ti + 1] == u'@') {
          ti += 2;
          skip += 2;
          continue;
        }
      }
      ok = false;
    }
    if (ok) {
      // A whole-word match is rejected when a word character follows it, unless this is the last
      // candidate.
      if (!(whole && remaining != 0 && !isDelim(ti))) {
        info.Start = cand;
        info.Length = ti - cand;
        return true;
      }
    }
    step(cand);
    if (cand < 0 || cand > len) break;
  }
  return false;
}

}  // namespace kx
