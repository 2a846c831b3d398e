/*
 * Reads SQL trace files in two ways. The capture reading fills a TTraceList, summing each
 * statement's PARSE, EXEC and FETCH figures. The statement reading fills a TStatementSet with
 * distinct statement texts. Both go through withTraceFile: a file that has no byte-order mark and
 * is valid UTF-8 is split as bytes, and any other file is decoded and split as text. TraceWords
 * supplies the literals for each view type, so the same templates serve both kinds of line.
 * TTraceList keeps a lazily rebuilt hash from text to first index for merging, RemoveLiterals
 * normalises statements, and CaptureRow formats an item for the list.
 */
#include "monitor/tracefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "controls/listerror.h"
#include "monitor/monitorsql.h"
#include "platform/text/encoding.h"

#include <cstring>

namespace kx::monitor {

// --- TTraceList --------------------------------------------------------------

const TTraceItem& TTraceList::Item(int index) const {
  // This is also the bounds check that Delete and SetSQL rely on, because they call Item before
  // they change anything.
  if (index < 0 || index >= Count()) throw EListIndexError(index);
  return FList[size_t(index)];
}

TTraceItem& TTraceList::Item(int index) {
  if (index < 0 || index >= Count()) throw EListIndexError(index);
  return FList[size_t(index)];
}

int TTraceList::Add(const QString& sql) {
  const int i = Count();
  TTraceItem item;
  item.FSQL = sql;
  FList.push_back(std::move(item));
  // The hash is patched only while it is valid, and only for a new text, so it keeps the first
  // index: adding "A" as 0 and again as 1 leaves "A" mapped to 0.
  if (FIndexValid && !FIndex.contains(sql)) FIndex.insert(sql, i);
  return i;
}

void TTraceList::Insert(int index, const QString& sql) {
  if (index < 0 || index > Count()) throw EListIndexError(index);
  TTraceItem item;
  item.FSQL = sql;
  FList.insert(FList.begin() + index, std::move(item));
  // Every later item moves up one place, so the hash is marked stale and IndexOf rebuilds it,
  // instead of patching each entry.
  FIndexValid = false;
}

void TTraceList::Delete(int index) {
  // The call is made only for its EListIndexError on a bad index, before erase touches the vector.
  Item(index);
  FList.erase(FList.begin() + index);
  FIndexValid = false;
}

void TTraceList::Clear() {
  FList.clear();
  FIndex.clear();
  // An empty list matches an empty hash, so the index counts as valid again.
  FIndexValid = true;
}

void TTraceList::SetSQL(int i, const QString& sql) {
  Item(i).FSQL = sql;
  FIndexValid = false;
}

int TTraceList::IndexOf(const QString& sql) const {
  // The fields are mutable, so this const lookup can rebuild them; during the rebuild the first
  // index wins for duplicate texts, as in Add.
  if (!FIndexValid) {
    FIndex.clear();
    for (int i = 0; i < Count(); ++i)
      if (!FIndex.contains(FList[size_t(i)].FSQL)) FIndex.insert(FList[size_t(i)].FSQL, i);
    FIndexValid = true;
  }
  return FIndex.value(sql, -1);
}

// --- lines -------------------------------------------------------------------

namespace {

// The words of a trace file, for lines held as UTF-16 text or as UTF-8 bytes.
template <class V>
struct TraceWords;
template <>
struct TraceWords<QStringView> {
  static constexpr QStringView separator = u"=====================";
  static constexpr QStringView endOfStmt = u"END OF STMT";
  static constexpr QStringView cursorLine = u"PARSING IN CURSOR ";
  static constexpr QStringView sessionLine = u"*** SESSION ID:(";
  static constexpr QStringView stars = u"*** ";
  static constexpr QStringView parse = u"PARSE ";
  static constexpr QStringView exec = u"EXEC ";
  static constexpr QStringView fetch = u"FETCH ";
  static constexpr QStringView cpu = u":c=";
  static constexpr QStringView e = u",e=", p = u",p=", cr = u",cr=", cu = u",cu=", mis = u",mis=", r = u",r=", dep = u",dep=",
                               og = u",og=", tim = u",tim=";
  static constexpr QStringView trc = u".trc";
  static constexpr char16_t comma = u',', hash = u'#', dot = u'.', slash = u'/';
  // QChar::isDigit accepts any Unicode decimal digit, while the byte form below accepts only ASCII
  // 0 to 9.
  static bool isDigit(QStringView v, qsizetype i) { return v[i].isDigit(); }
  static void append(QString& to, QStringView line) { to += line; }
};
template <>
struct TraceWords<QByteArrayView> {
  static constexpr QByteArrayView separator = "=====================";
  static constexpr QByteArrayView endOfStmt = "END OF STMT";
  static constexpr QByteArrayView cursorLine = "PARSING IN CURSOR ";
  static constexpr QByteArrayView sessionLine = "*** SESSION ID:(";
  static constexpr QByteArrayView stars = "*** ";
  static constexpr QByteArrayView parse = "PARSE ";
  static constexpr QByteArrayView exec = "EXEC ";
  static constexpr QByteArrayView fetch = "FETCH ";
  static constexpr QByteArrayView cpu = ":c=";
  static constexpr QByteArrayView e = ",e=", p = ",p=", cr = ",cr=", cu = ",cu=", mis = ",mis=", r = ",r=", dep = ",dep=",
                                   og = ",og=", tim = ",tim=";
  static constexpr QByteArrayView trc = ".trc";
  static constexpr char comma = ',', hash = '#', dot = '.', slash = '/';
  static bool isDigit(QByteArrayView v, qsizetype i) { return v[i] >= '0' && v[i] <= '9'; }
  // Byte lines are decoded from UTF-8 only when their text is copied out.
  static void append(QString& to, QByteArrayView line) { to += QString::fromUtf8(line); }
};

// LF, CR LF and a lone CR each end a line, and a final terminator adds no empty line: "a\r\nb\n"
// gives "a" and "b".
std::vector<QStringView> splitTraceLines(QStringView all) {
  std::vector<QStringView> lines;
  const QChar* p = all.data();
  const qsizetype n = all.size();
  qsizetype start = 0;
  // Server trace files end their lines with LF alone: the library's
  // vectorised search finds them much faster than a look at every character.
  if (!all.contains(u'\r')) {
    // The reserve guesses one line per 64 characters; it only saves reallocation.
    lines.reserve(size_t(n / 64));
    for (qsizetype at = all.indexOf(u'\n'); at >= 0; at = all.indexOf(u'\n', start)) {
      lines.emplace_back(p + start, at - start);
      start = at + 1;
    }
    if (start < n) lines.emplace_back(p + start, n - start);
    return lines;
  }
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = p[i].unicode();
    if (c != u'\n' && c != u'\r') continue;
    lines.emplace_back(p + start, i - start);
    // A CR directly followed by LF counts as a single terminator.
    if (c == u'\r' && i + 1 < n && p[i + 1].unicode() == u'\n') ++i;
    start = i + 1;
  }
  if (start < n) lines.emplace_back(p + start, n - start);
  return lines;
}

// memchr finds the next LF. When the file has any CR, a CR before that LF ends the line first:
// "a\rb\n" gives "a", then "b".
std::vector<QByteArrayView> splitTraceLines(QByteArrayView all) {
  std::vector<QByteArrayView> lines;
  const char* p = all.data();
  const qsizetype n = all.size();
  lines.reserve(size_t(n / 64));
  qsizetype start = 0;
  const bool crlf = all.contains('\r');
  while (start < n) {
    const void* hit = std::memchr(p + start, '\n', size_t(n - start));
    qsizetype at = hit ? static_cast<const char*>(hit) - p : n;
    qsizetype next = at + 1;
    if (crlf) {
      // a lone CR ends a line too
      const void* cr = std::memchr(p + start, '\r', size_t(at - start));
      if (cr) {
        at = static_cast<const char*>(cr) - p;
        // If the CR is followed by LF, both are skipped; otherwise the next line begins right
        // after the CR.
        next = at + 1 < n && p[at + 1] == '\n' ? at + 2 : at + 1;
      }
    }
    lines.emplace_back(p + start, at - start);
    start = next;
  }
  return lines;
}

template <class V>
qint64 wholeNumber(V s) {
  bool ok = false;
  // An empty, non-numeric or overflowing slice gives 0, because toLongLong then reports failure.
  const qint64 v = s.toLongLong(&ok);
  return ok ? v : 0;
}

// The value after `key` up to the next "," found from `from` on; 0 when none.
template <class V>
qint64 figureValue(V line, V key) {
  const qsizetype at = line.indexOf(key);
  if (at < 0) return 0;
  const qsizetype begin = at + key.size();
  // The search starts one past the key, so the key's own leading comma is skipped. For
  // ",e=12,p=3", the value is the slice "12" before the comma at 5. A value with no comma after it
  // reads as 0.
  const qsizetype comma = line.indexOf(TraceWords<V>::comma, at + 1);
  if (comma < 0) return 0;
  return wholeNumber(line.sliced(begin, comma - begin));
}

template <class V>
bool isFigureLine(V line) {
  using W = TraceWords<V>;
  return line.startsWith(W::parse) || line.startsWith(W::exec) || line.startsWith(W::fetch);
}

template <class V>
QString sessionOf(V line) {
  using W = TraceWords<V>;
  // Callers pass only lines that start with the session prefix. The result is the text up to the
  // first "."; for "(123.45)" it is "123".
  const V rest = line.sliced(W::sessionLine.size());
  const qsizetype dot = rest.indexOf(W::dot);
  if (dot < 0) return QString();
  QString out;
  W::append(out, rest.first(dot));
  return out;
}

// Reads the statement of the cursor block whose cursor line is lines[at];
// returns the index of the line after "END OF STMT" (or the end).
template <class V>
size_t readStatement(const std::vector<V>& lines, size_t at, QString& sql) {
  using W = TraceWords<V>;
  size_t j = at + 1;
  qsizetype length = 0;
  size_t k = j;
  // A first pass sums each line's length plus 2 for the CR LF joint, so the text is reserved once.
  for (; k < lines.size() && lines[k] != W::endOfStmt; ++k) length += lines[k].size() + 2;
  sql.clear();
  sql.reserve(length);
  for (; j < k; ++j) {
    if (j > at + 1) sql += u"\r\n";
    W::append(sql, lines[j]);
  }
  // The result points past "END OF STMT"; without that line the statement runs to the end of the
  // lines and lines.size() is returned.
  return k < lines.size() ? k + 1 : k;
}

template <class V>
TTraceFigures parseFigures(V line) {
  using W = TraceWords<V>;
  TTraceFigures f;
  const qsizetype colon = line.indexOf(W::cpu);
  if (colon >= 0) {
    const qsizetype comma = line.indexOf(W::comma, colon);
    // The offset 3 is the length of ":c=". For "EXEC #5:c=100,e=200" this gives c = 100.
    if (comma >= 0) f.c = wholeNumber(line.sliced(colon + 3, comma - colon - 3));
  }
  f.e = figureValue(line, V(W::e));
  f.p = figureValue(line, V(W::p));
  f.cr = figureValue(line, V(W::cr));
  f.cu = figureValue(line, V(W::cu));
  f.mis = figureValue(line, V(W::mis));
  f.r = figureValue(line, V(W::r));
  f.dep = figureValue(line, V(W::dep));
  f.og = figureValue(line, V(W::og));
  const qsizetype tim = line.indexOf(W::tim);
  // tim is read to the end of the line, because it is the last field and no comma follows it.
  if (tim >= 0) f.tim = wholeNumber(line.sliced(tim + 5));
  return f;
}

template <class V>
V cursorKey(V line) {
  const qsizetype hash = line.indexOf(TraceWords<V>::hash);
  // An empty view means there is no cursor number. Empty keys compare equal, though, so such lines
  // still match each other.
  if (hash < 0) return {};
  qsizetype end = hash + 1;
  while (end < line.size() && TraceWords<V>::isDigit(line, end)) ++end;
  return line.sliced(hash + 1, end - hash - 1);
}

template <class V>
QDateTime timestampOf(V line) {
  // 23 is the 4 characters of "*** " plus the 19 of the date and time.
  if (!line.startsWith(TraceWords<V>::stars) || line.size() < 23) return {};
  const V s = line.sliced(4, 19);
  // yyyy-mm-dd hh:mm:ss; newer servers write a "T" between date and time.
  static const int digits[] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
  for (int d : digits)
    if (s[d] < '0' || s[d] > '9') return {};
  if (s[4] != '-' || s[7] != '-' || (s[10] != ' ' && s[10] != 'T') || s[13] != ':' || s[16] != ':')
    return {};
  const QDate date(s.sliced(0, 4).toInt(), s.sliced(5, 2).toInt(), s.sliced(8, 2).toInt());
  const QTime time(s.sliced(11, 2).toInt(), s.sliced(14, 2).toInt(), s.sliced(17, 2).toInt());
  // Out-of-range fields such as month 13 make the date or time invalid, so the line is not taken
  // as a timestamp.
  if (!date.isValid() || !time.isValid()) return {};
  return QDateTime(date, time);
}

template <class V>
bool timestampTakes(V line, const QDateTime& threshold, bool taking) {
  // Only "*** " lines can change the state. Such a line that is not a timestamp, like the session
  // line, keeps it. A timestamp at or after the threshold turns taking on, and an earlier one
  // turns it off.
  if (!line.startsWith(TraceWords<V>::stars)) return taking;
  const QDateTime t = timestampOf(line);
  return t.isValid() ? t >= threshold : taking;
}

template <class V>
void readCaptureLines(const std::vector<V>& lines, TTraceList& list, const QDateTime& threshold, bool merge) {
  using W = TraceWords<V>;
  // Taking starts at once when the first line starts with "/" and contains ".trc"; otherwise it
  // waits for a qualifying timestamp.
  bool taking = !lines.empty() && lines[0].startsWith(W::slash) && lines[0].contains(W::trc);
  QString sid;
  QString sql;
  size_t i = 0;
  while (i < lines.size()) {
    const V line = lines[i];
    // The session is tracked even while nothing is taken, so a block taken later still gets the
    // right SID.
    if (line.startsWith(W::sessionLine)) sid = sessionOf(line);
    taking = timestampTakes(line, threshold, taking);
    if (!taking || line != W::separator) {
      ++i;
      continue;
    }
    // A separator that is not followed by a cursor line is skipped together with the line after
    // it.
    if (i + 1 >= lines.size() || !lines[i + 1].startsWith(W::cursorLine)) {
      i += 2;
      continue;
    }
    const V key = cursorKey(lines[i + 1]);
    size_t j = readStatement(lines, i + 1, sql);
    // With merge, a repeat of the exact same text adds to the first item that has it; without
    // merge, each cursor block becomes a new item.
    int index = merge ? list.IndexOf(sql) : -1;
    if (index < 0) index = list.Add(sql);
    TTraceItem& item = list.Item(index);
    // Only figure lines up to the next separator whose cursor number equals the block's are
    // counted. Timestamp and session lines in this range change nothing.
    for (; j < lines.size() && lines[j] != W::separator; ++j) {
      const V fig = lines[j];
      if (!isFigureLine(fig) || cursorKey(fig) != key) continue;
      const TTraceFigures f = parseFigures(fig);
      if (fig.startsWith(W::exec)) ++item.FExecCount;
      // SID is the last session line seen before the block; figures from a second session turn it
      // into "*".
      if (item.FSID.isEmpty()) item.FSID = sid;
      else if (item.FSID != sid) item.FSID = QStringLiteral("*");
      item.FCPU += f.c;
      item.FElapsed += f.e;
      item.FDisk += f.p;
      item.FQuery += f.cr;
      item.FCurrent += f.cu;
      item.FRows += f.r;
    }
    // j rests on the next separator, or on the end, so that separator is examined on the next
    // pass.
    i = j;
  }
}

template <class V>
void readStatementLines(const std::vector<V>& lines, const QDateTime& threshold, const TNormalize& normalize,
                        TStatementSet& statements) {
  using W = TraceWords<V>;
  // Unlike the capture reading, nothing is taken before a timestamp at or after the threshold.
  bool taking = false;
  QString sql;
  size_t i = 0;
  while (i < lines.size()) {
    const V line = lines[i];
    taking = timestampTakes(line, threshold, taking);
    if (!taking || line != W::separator) {
      ++i;
      continue;
    }
    if (i + 1 >= lines.size() || !lines[i + 1].startsWith(W::cursorLine)) {
      i += 2;
      continue;
    }
    const size_t after = readStatement(lines, i + 1, sql);
    if (normalize) normalize(sql);
    // add drops texts already seen, compared without regard to case, after normalisation.
    statements.add(sql);
    // Go on with the END OF STMT line: timestamps among the figures count here.
    i = after > i + 2 && after <= lines.size() && lines[after - 1] == W::endOfStmt ? after - 1 : after;
  }
}

// Whether the bytes are UTF-8 throughout; ASCII runs are passed eight bytes at a time.
bool isUtf8(QByteArrayView bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      quint64 word;
      std::memcpy(&word, p + i, 8);
      // All eight bytes are below 0x80, so they are ASCII and pass together.
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int more = 0;
    quint32 cp = 0;
    // A stray continuation byte (80 to BF), C0, C1 and F5 and above are not valid lead bytes and
    // fail at once.
    if (c >= 0xC2 && c <= 0xDF) { more = 1; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { more = 2; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { more = 3; cp = c & 0x07; }
    else return false;
    // A sequence cut off by the end fails: a three-byte lead at n - 2 gives i + 2 = n.
    if (i + more >= n) return false;
    for (int k = 1; k <= more; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // overlong forms, surrogates and values past U+10FFFF
    if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}

// A trace file's bytes as the readers take them: mapped, and read as bytes
// when they are UTF-8 without a byte-order mark; else decoded to text first
// as ReadTraceText does.
template <class Read>
void withTraceFile(const QString& path, Read read) {
  QFile f(path);
  // If the file cannot be opened, read is never called and the caller's list or set stays as it
  // was.
  if (!f.open(QIODevice::ReadOnly)) return;
  const qint64 size = f.size();
  const uchar* mapped = size > 0 ? f.map(0, size) : nullptr;
  QByteArray whole;
  // If mapping fails, the whole file is read into memory instead.
  if (!mapped && size > 0) whole = f.readAll();
  const QByteArrayView bytes = mapped ? QByteArrayView(reinterpret_cast<const char*>(mapped), size) : QByteArrayView(whole);
  text::Encoding enc;
  int bom = 0;
  // Only up to four bytes are passed to detectBom. The line views point into the mapping, so read
  // must finish before this function returns and the file closes.
  if (!text::detectBom(QByteArray(bytes.data(), qMin<qsizetype>(4, bytes.size())), &enc, &bom) && isUtf8(bytes)) {
    read(splitTraceLines(bytes));
    return;
  }
  // Otherwise the file is read again by path and decoded; the views point into text, which lives
  // until the return.
  const QString text = ReadTraceText(path);
  read(splitTraceLines(QStringView(text)));
}

}  // namespace

TTraceFigures ParseTraceFigures(QStringView line) { return parseFigures(line); }

QStringView TraceCursorKey(QStringView line) { return cursorKey(line); }

QDateTime TraceTimestamp(QStringView line) { return timestampOf(line); }

QString ReadTraceText(const QString& path) { return ReadLogText(path); }

void ReadTraceLines(const QString& text, TTraceList& list, const QDateTime& threshold, bool merge) {
  readCaptureLines(splitTraceLines(QStringView(text)), list, threshold, merge);
}

void ReadTraceFile(const QString& fileName, TTraceList& list, const QDateTime& threshold, bool merge) {
  // The generic lambda is instantiated for both byte lines and text lines.
  withTraceFile(fileName, [&](const auto& lines) { readCaptureLines(lines, list, threshold, merge); });
}

bool TStatementSet::add(const QString& sql) {
  // The key is lower-cased, so the first spelling of a statement is kept and a repeat returns
  // false.
  const QString key = sql.toLower();
  if (FSeen.contains(key)) return false;
  FSeen.insert(key, int(FTexts.size()));
  FTexts << sql;
  return true;
}

void ReadTraceStatementLines(const QString& text, const QDateTime& threshold, const TNormalize& normalize,
                             TStatementSet& statements) {
  readStatementLines(splitTraceLines(QStringView(text)), threshold, normalize, statements);
}

void ReadTraceStatements(const QString& fileName, const QDateTime& threshold, const TNormalize& normalize,
                         TStatementSet& statements) {
  withTraceFile(fileName, [&](const auto& lines) { readStatementLines(lines, threshold, normalize, statements); });
}

QStringList TraceFilesSince(const QString& folder, const QDateTime& threshold) {
  QDir dir(folder);
  QStringList out;
  // Hidden and system files are listed too, sorted by name. A file modified exactly at the
  // threshold is included.
  const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.trc")},
                                                QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo& fi : files)
    if (fi.lastModified() >= threshold) out << fi.absoluteFilePath();
  return out;
}

// --- literals ----------------------------------------------------------------

void RemoveLiterals(QString& sql) {
  // a holds the start of the current number or string literal.
  enum class S { Normal, Number, Block, Line, String, Quoted } state = S::Normal;
  qsizetype a = 0;
  qsizetype i = 0;
  // Whether the digit at i is part of a name rather than a number of its own.
  auto inName = [&sql](qsizetype at) {
    if (at == 0) return false;
    const QChar prev = sql.at(at - 1);
    // Letters, digits, "_", "$" and "#" are checked directly in ASCII, other characters by Unicode
    // class: the "1" of "T1" stays, while "x = 15" becomes "x = 0".
    if (prev.unicode() < 0x80)
      return (prev >= u'A' && prev <= u'Z') || (prev >= u'a' && prev <= u'z') || (prev >= u'0' && prev <= u'9') ||
             prev == u'_' || prev == u'$' || prev == u'#';
    return prev.isLetterOrNumber();
  };
  while (i < sql.size()) {
    const QChar c = sql.at(i);
    if (state == S::Number) {
      if (c >= u'0' && c <= u'9') {
        ++i;
        continue;
      }
      // A digit run collapses to one "0" and scanning resumes after it. "1.5" becomes "0.0",
      // because the "5" after "." starts a number of its own.
      sql.remove(a + 1, i - a - 1);
      sql[a] = u'0';
      state = S::Normal;
      i = a + 1;
      continue;
    }
    const QChar next = i + 1 < sql.size() ? sql.at(i + 1) : QChar();
    if (c == u'\n' || c == u'\r') {
      // A line end finishes a "--" comment but nothing else.
      if (state == S::Line) state = S::Normal;
    } else if (c == u'"') {
      // Double quotes toggle only outside strings and comments, so quoted names keep their digits.
      if (state == S::Normal) state = S::Quoted;
      else if (state == S::Quoted) state = S::Normal;
    } else if (c == u'\'') {
      if (state == S::Normal) {
        state = S::String;
        a = i;
      } else if (state == S::String) {
        // The content between the quotes is removed and i points at the closing quote. A doubled
        // quote splits the literal, so "'it''s'" becomes "''''".
        sql.remove(a + 1, i - a - 1);
        i = a + 1;
        state = S::Normal;
      }
    } else if (c == u'*' && next == u'/' && state == S::Block) {
      state = S::Normal;
      ++i;
    } else if (c == u'-' && next == u'-' && state == S::Normal) {
      state = S::Line;
      ++i;
    } else if (c == u'/' && next == u'*' && state == S::Normal) {
      state = S::Block;
      ++i;
    } else if (c >= u'0' && c <= u'9' && state == S::Normal && !inName(i)) {
      state = S::Number;
      a = i;
    }
    ++i;
  }
  // A number that runs to the end of the text is collapsed here.
  if (state == S::Number) {
    sql.remove(a + 1, sql.size() - a - 1);
    sql[a] = u'0';
  }
}

// --- capture rows ------------------------------------------------------------

QStringList CaptureRow(const TTraceItem& item) {
  QStringList row;
  row << item.FSID << QString::number(item.FExecCount);
  // With none or one execution the divisor is 1, so totals are shown as they are.
  const double n = item.FExecCount >= 2 ? double(item.FExecCount) : 1.0;
  // Microseconds become seconds per execution: a CPU of 3000000 over 2 executions gives "1.5000".
  auto seconds = [n](qint64 us) -> QString { return QString::asprintf("%.4f", double(us) / n / 1000000.0); };
  row << seconds(item.FCPU) << seconds(item.FElapsed);
  for (qint64 v : {item.FDisk, item.FQuery, item.FCurrent, item.FRows})
    row << (item.FExecCount >= 2 ? QString::asprintf("%.1f", double(v) / n) : QString::number(v) + QStringLiteral(".0"));
  row << item.FSQL;
  return row;
}

}  // namespace kx::monitor
