/*
 * Converts SQL text into string-building statements and back, one line at a time, using a rule's
 * line start, line end, string mark and up to three escape pairs, and widens a selection to whole
 * lines. The text is split at CR LF with a flag for a final break, each line is rewritten on its
 * own, and the lines are joined again so a final break survives.
 */
#include "editor/core/sqlsource.h"

#include <QStringList>
#include <algorithm>

namespace kx::sqlsource {

namespace {

const QString kSourceCrLf = QStringLiteral("\r\n");

TSourceRule sourceRule(const char* name, const char* st, const char* ed, const char* mark, bool head,
                       std::initializer_list<std::pair<const char*, const char*>> pairs) {
  TSourceRule r;
  r.Name = QString::fromUtf8(name);
  r.RowSt = QString::fromUtf8(st);
  r.RowEd = QString::fromUtf8(ed);
  r.StrChar = QString::fromUtf8(mark);
  r.HdSpaceOn = head;
  // The pairs fill the escape slots in order; unused slots stay empty and sourceReplace skips
  // them.
  int i = 0;
  for (const auto& p : pairs) {
    r.Before[size_t(i)] = QString::fromUtf8(p.first);
    r.After[size_t(i)] = QString::fromUtf8(p.second);
    ++i;
  }
  return r;
}

// Lines of the text; `endsWithBreak` tells whether the text ends with CR LF.
QStringList sourceLines(const QString& text, bool& endsWithBreak) {
  endsWithBreak = text.endsWith(kSourceCrLf);
  QStringList lines = text.split(kSourceCrLf);
  // split leaves an empty last piece after a final break, e.g. "a\r\nb\r\n" gives a and b with the
  // flag set, while an empty text gives one empty line.
  if (endsWithBreak) lines.removeLast();
  return lines;
}

QString sourceJoin(const QStringList& lines, bool endsWithBreak) {
  QString r = lines.join(kSourceCrLf);
  if (endsWithBreak) r += kSourceCrLf;
  return r;
}

void sourceReplace(QString& s, const QString& from, const QString& to) {
  if (from.isEmpty()) return;
  s.replace(from, to);
}

}  // namespace

const std::vector<TSourceRule>& BuiltInRules() {
  static const std::vector<TSourceRule> rules = [] {
    // The backslash pair is listed first so the backslashes added before quotes are not doubled
    // again: a"b becomes a\"b.
    const std::pair<const char*, const char*> bs{"\\", "\\\\"}, dq{"\"", "\\\""}, vbq{"\"", "\"\""},
        sq{"'", "''"};
    return std::vector<TSourceRule>{
        sourceRule("Java、C++", "sql = sql + ", ";", "\"", true, {bs, dq}),
        sourceRule("Java（StringBuilder）", "sb.Append(", ");", "\"", false, {bs, dq}),
        sourceRule("VB.net", "sql = sql & ", "", "\"", true, {vbq}),
        sourceRule("VB.net（StringBuilder）", "sb.Append(", ")", "\"", false, {vbq}),
        sourceRule("C#", "sql = sql + ", ";", "\"", true, {bs, dq}),
        sourceRule("C#（StringBuilder）", "sb.Append(", ");", "\"", false, {bs, dq}),
        sourceRule("Delphi、Pascal", "sql := sql + ", ";", "'", true, {sq}),
        sourceRule("Delphi（TString）", "sb.Add(", ");", "'", false, {sq}),
        sourceRule("Ruby", "sql = sql + ", "", "\"", true, {bs, dq}),
        sourceRule("Perl", "$sql = $sql . ", ";", "\"", true, {bs, dq}),
        sourceRule("PHP", "$sql = $sql . ", ";", "\"", true, {bs, dq}),
    };
  }();
  return rules;
}

QString SqlToSource(const QString& text, const TSourceRule& rule) {
  bool endsWithBreak;
  QStringList lines = sourceLines(text, endsWithBreak);
  bool head = false;
  // If any line lacks a leading space, every line gets one inside the string, e.g. the Java rule
  // turns SELECT * into sql = sql + " SELECT *";.
  if (rule.HdSpaceOn)
    for (const QString& l : lines)
      if (!l.startsWith(QLatin1Char(' '))) head = true;
  for (QString& l : lines) {
    for (size_t i = 0; i < 3; ++i) sourceReplace(l, rule.Before[i], rule.After[i]);
    l = rule.RowSt + rule.StrChar + (head ? QStringLiteral(" ") : QString()) + l + rule.StrChar + rule.RowEd;
  }
  return sourceJoin(lines, endsWithBreak);
}

QString SourceToSql(const QString& text, const TSourceRule& rule) {
  bool endsWithBreak;
  QStringList lines = sourceLines(text, endsWithBreak);
  for (QString& l : lines) {
    // Escapes are undone first; the line then keeps the text between its first and last string
    // mark, and a line without a mark is left as it is.
    for (size_t i = 0; i < 3; ++i) sourceReplace(l, rule.After[i], rule.Before[i]);
    if (rule.StrChar.isEmpty()) continue;
    const int first = int(l.indexOf(rule.StrChar));
    if (first < 0) continue;
    l = l.mid(first + rule.StrChar.size());
    const int last = int(l.lastIndexOf(rule.StrChar));
    if (last >= 0) l.truncate(last);
  }
  return sourceJoin(lines, endsWithBreak);
}

void WidenToLines(const QString& text, int& start, int& length) {
  start = std::clamp(start, 0, int(text.size()));
  int end = std::clamp(start + std::max(0, length), start, int(text.size()));
  const int lineStart = int(text.lastIndexOf(kSourceCrLf, start - 1 < 0 ? 0 : start - 1));
  int s = start == 0 ? 0 : (lineStart < 0 ? 0 : lineStart + 2);
  if (start >= 2 && text.mid(start - 2, 2) == kSourceCrLf) s = start;
  // An end not just after a CR LF moves on to the next CR LF, which stays outside; in
  // ab\r\ncd\r\nef, selecting d (start 5, length 1) gives start 4, length 2.
  if (!(end > start && text.mid(end - 2, 2) == kSourceCrLf)) {
    const int br = int(text.indexOf(kSourceCrLf, end));
    end = br < 0 ? int(text.size()) : br;
  }
  start = s;
  length = end - s;
}

}  // namespace kx::sqlsource
