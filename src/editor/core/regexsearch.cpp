// Regular-expression search of the editor through PCRE2 (UTF-16 code units,
// so offsets are the editor's own).
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <memory>

#include "editor/core/textsearch.h"

namespace kx {

namespace {

struct RegexCodeFree {
  void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct RegexMatchFree {
  void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
};

bool regexIsDelim(QStringView text, qsizetype i, const TCharSet& delimiters) {
  if (i < 0 || i >= text.size()) return true;
  const char16_t c = text[i].unicode();
  return c < 256 && delimiters.test(c);
}

}  // namespace

bool SearchRegExp(QStringView text, TSearchInfo& info, QStringView pattern, TSearchOptions opt,
                  const TCharSet& delimiters, QString* error) {
  if (pattern.isEmpty() || text.isEmpty()) return false;
  const qsizetype len = text.size();
  if (info.Start < 0 || info.Start > len || info.Length < 0) return false;
  uint32_t flags = PCRE2_UTF | PCRE2_MULTILINE | PCRE2_MATCH_INVALID_UTF;
  if (!(opt & sfrMatchCase)) flags |= PCRE2_CASELESS;
  int code = 0;
  PCRE2_SIZE offset = 0;
  std::unique_ptr<pcre2_code, RegexCodeFree> re(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()), flags, &code, &offset,
                    nullptr));
  if (!re) {
    if (error) {
      PCRE2_UCHAR buf[256];
      pcre2_get_error_message(code, buf, 256);
      *error = QString::fromUtf16(reinterpret_cast<const char16_t*>(buf)) +
               QStringLiteral(" (%1)").arg(qulonglong(offset) + 1);
    }
    return false;
  }
  std::unique_ptr<pcre2_match_data, RegexMatchFree> md(pcre2_match_data_create_from_pattern(re.get(), nullptr));
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.utf16());
  const bool down = opt & sfrDown, whole = opt & sfrWholeWord;
  const qsizetype from = down ? info.Start + info.Length : 0;
  qsizetype bestStart = -1, bestLen = 0;
  for (qsizetype pos = from; pos <= len;) {
    const int rc = pcre2_match(re.get(), subject, PCRE2_SIZE(len), PCRE2_SIZE(pos), 0, md.get(), nullptr);
    if (rc < 0) break;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
    const qsizetype s = qsizetype(ov[0]), e = qsizetype(ov[1]);
    if (!down && s >= info.Start) break;
    const bool bounded = !whole || ((s == 0 || regexIsDelim(text, s - 1, delimiters)) &&
                                    regexIsDelim(text, e, delimiters) && !regexIsDelim(text, s, delimiters));
    if (e > s && bounded) {
      bestStart = s;
      bestLen = e - s;
      if (down) break;
    }
    // Matches do not overlap, so going up finds the last of a left-to-right scan.
    pos = e > s ? e : s + 1;
    if (pos < len && text[pos].isLowSurrogate()) ++pos;
  }
  if (bestStart < 0) return false;
  info.Start = int(bestStart);
  info.Length = int(bestLen);
  return true;
}

}  // namespace kx
