#include "monitor/tracefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "controls/listerror.h"
#include "monitor/monitorsql.h"

namespace kx::monitor {

// --- TTraceList --------------------------------------------------------------

const TTraceItem& TTraceList::Item(int index) const {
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
  if (FIndexValid && !FIndex.contains(sql)) FIndex.insert(sql, i);
  return i;
}

void TTraceList::Insert(int index, const QString& sql) {
  if (index < 0 || index > Count()) throw EListIndexError(index);
  TTraceItem item;
  item.FSQL = sql;
  FList.insert(FList.begin() + index, std::move(item));
  FIndexValid = false;
}

void TTraceList::Delete(int index) {
  Item(index);
  FList.erase(FList.begin() + index);
  FIndexValid = false;
}

void TTraceList::Clear() {
  FList.clear();
  FIndex.clear();
  FIndexValid = true;
}

void TTraceList::SetSQL(int i, const QString& sql) {
  Item(i).FSQL = sql;
  FIndexValid = false;
}

int TTraceList::IndexOf(const QString& sql) const {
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

const QString kSeparator = QStringLiteral("=====================");
const QString kEndOfStmt = QStringLiteral("END OF STMT");
const QString kCursorLine = QStringLiteral("PARSING IN CURSOR ");
const QString kSessionLine = QStringLiteral("*** SESSION ID:(");
const QString kStars = QStringLiteral("*** ");
const QString kCrLf = QStringLiteral("\r\n");

std::vector<QStringView> splitTraceLines(const QString& text) {
  std::vector<QStringView> lines;
  const QChar* p = text.constData();
  const qsizetype n = text.size();
  qsizetype start = 0;
  // Server trace files end their lines with LF alone: the library's
  // vectorised search finds them much faster than a look at every character.
  const QStringView all(text);
  if (!all.contains(u'\r')) {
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
    if (c == u'\r' && i + 1 < n && p[i + 1].unicode() == u'\n') ++i;
    start = i + 1;
  }
  if (start < n) lines.emplace_back(p + start, n - start);
  return lines;
}

qint64 wholeNumber(QStringView s) {
  bool ok = false;
  const qint64 v = s.toLongLong(&ok);
  return ok ? v : 0;
}

// The value after `key` up to the next "," found from `from` on; 0 when none.
qint64 figureValue(QStringView line, QStringView key) {
  const qsizetype at = line.indexOf(key);
  if (at < 0) return 0;
  const qsizetype begin = at + key.size();
  const qsizetype comma = line.indexOf(u',', at + 1);
  if (comma < 0) return 0;
  return wholeNumber(line.sliced(begin, comma - begin));
}

bool isFigureLine(QStringView line) {
  return line.startsWith(u"PARSE ") || line.startsWith(u"EXEC ") || line.startsWith(u"FETCH ");
}

QString sessionOf(QStringView line) {
  const QStringView rest = line.sliced(kSessionLine.size());
  const qsizetype dot = rest.indexOf(u'.');
  return dot < 0 ? QString() : rest.first(dot).toString();
}

// Reads the statement of the cursor block whose cursor line is lines[at];
// returns the index of the line after "END OF STMT" (or the end).
size_t readStatement(const std::vector<QStringView>& lines, size_t at, QString& sql) {
  size_t j = at + 1;
  qsizetype length = 0;
  size_t k = j;
  for (; k < lines.size() && lines[k] != kEndOfStmt; ++k) length += lines[k].size() + 2;
  sql.clear();
  sql.reserve(length);
  for (; j < k; ++j) {
    if (j > at + 1) sql += kCrLf;
    sql += lines[j];
  }
  return k < lines.size() ? k + 1 : k;
}

bool timestampTakes(QStringView line, const QDateTime& threshold, bool taking) {
  if (!line.startsWith(kStars)) return taking;
  const QDateTime t = TraceTimestamp(line);
  return t.isValid() ? t >= threshold : taking;
}

}  // namespace

TTraceFigures ParseTraceFigures(QStringView line) {
  TTraceFigures f;
  const qsizetype colon = line.indexOf(u":c=");
  if (colon >= 0) {
    const qsizetype comma = line.indexOf(u',', colon);
    if (comma >= 0) f.c = wholeNumber(line.sliced(colon + 3, comma - colon - 3));
  }
  f.e = figureValue(line, u",e=");
  f.p = figureValue(line, u",p=");
  f.cr = figureValue(line, u",cr=");
  f.cu = figureValue(line, u",cu=");
  f.mis = figureValue(line, u",mis=");
  f.r = figureValue(line, u",r=");
  f.dep = figureValue(line, u",dep=");
  f.og = figureValue(line, u",og=");
  const qsizetype tim = line.indexOf(u",tim=");
  if (tim >= 0) f.tim = wholeNumber(line.sliced(tim + 5));
  return f;
}

QStringView TraceCursorKey(QStringView line) {
  const qsizetype hash = line.indexOf(u'#');
  if (hash < 0) return {};
  qsizetype end = hash + 1;
  while (end < line.size() && line[end].isDigit()) ++end;
  return line.sliced(hash + 1, end - hash - 1);
}

QDateTime TraceTimestamp(QStringView line) {
  if (!line.startsWith(kStars) || line.size() < 23) return {};
  const QStringView s = line.sliced(4, 19);
  // yyyy-mm-dd hh:mm:ss; newer servers write a "T" between date and time.
  static const int digits[] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
  for (int d : digits)
    if (s[d] < u'0' || s[d] > u'9') return {};
  if (s[4] != u'-' || s[7] != u'-' || (s[10] != u' ' && s[10] != u'T') || s[13] != u':' || s[16] != u':')
    return {};
  const QDate date(s.sliced(0, 4).toInt(), s.sliced(5, 2).toInt(), s.sliced(8, 2).toInt());
  const QTime time(s.sliced(11, 2).toInt(), s.sliced(14, 2).toInt(), s.sliced(17, 2).toInt());
  if (!date.isValid() || !time.isValid()) return {};
  return QDateTime(date, time);
}

QString ReadTraceText(const QString& path) { return ReadLogText(path); }

void ReadTraceLines(const QString& text, TTraceList& list, const QDateTime& threshold, bool merge) {
  const std::vector<QStringView> lines = splitTraceLines(text);
  bool taking = !lines.empty() && lines[0].startsWith(u'/') && lines[0].contains(u".trc");
  QString sid;
  QString sql;
  size_t i = 0;
  while (i < lines.size()) {
    const QStringView line = lines[i];
    if (line.startsWith(kSessionLine)) sid = sessionOf(line);
    taking = timestampTakes(line, threshold, taking);
    if (!taking || line != kSeparator) {
      ++i;
      continue;
    }
    if (i + 1 >= lines.size() || !lines[i + 1].startsWith(kCursorLine)) {
      i += 2;
      continue;
    }
    const QStringView key = TraceCursorKey(lines[i + 1]);
    size_t j = readStatement(lines, i + 1, sql);
    int index = merge ? list.IndexOf(sql) : -1;
    if (index < 0) index = list.Add(sql);
    TTraceItem& item = list.Item(index);
    for (; j < lines.size() && lines[j] != kSeparator; ++j) {
      const QStringView fig = lines[j];
      if (!isFigureLine(fig) || TraceCursorKey(fig) != key) continue;
      const TTraceFigures f = ParseTraceFigures(fig);
      if (fig.startsWith(u"EXEC ")) ++item.FExecCount;
      if (item.FSID.isEmpty()) item.FSID = sid;
      else if (item.FSID != sid) item.FSID = QStringLiteral("*");
      item.FCPU += f.c;
      item.FElapsed += f.e;
      item.FDisk += f.p;
      item.FQuery += f.cr;
      item.FCurrent += f.cu;
      item.FRows += f.r;
    }
    i = j;
  }
}

void ReadTraceFile(const QString& fileName, TTraceList& list, const QDateTime& threshold, bool merge) {
  ReadTraceLines(ReadTraceText(fileName), list, threshold, merge);
}

bool TStatementSet::add(const QString& sql) {
  const QString key = sql.toLower();
  if (FSeen.contains(key)) return false;
  FSeen.insert(key, int(FTexts.size()));
  FTexts << sql;
  return true;
}

void ReadTraceStatementLines(const QString& text, const QDateTime& threshold, const TNormalize& normalize,
                             TStatementSet& statements) {
  const std::vector<QStringView> lines = splitTraceLines(text);
  bool taking = false;
  QString sql;
  size_t i = 0;
  while (i < lines.size()) {
    const QStringView line = lines[i];
    taking = timestampTakes(line, threshold, taking);
    if (!taking || line != kSeparator) {
      ++i;
      continue;
    }
    if (i + 1 >= lines.size() || !lines[i + 1].startsWith(kCursorLine)) {
      i += 2;
      continue;
    }
    const size_t after = readStatement(lines, i + 1, sql);
    if (normalize) normalize(sql);
    statements.add(sql);
    // Go on with the END OF STMT line: timestamps among the figures count here.
    i = after > i + 2 && after <= lines.size() && lines[after - 1] == kEndOfStmt ? after - 1 : after;
  }
}

void ReadTraceStatements(const QString& fileName, const QDateTime& threshold, const TNormalize& normalize,
                         TStatementSet& statements) {
  ReadTraceStatementLines(ReadTraceText(fileName), threshold, normalize, statements);
}

QStringList TraceFilesSince(const QString& folder, const QDateTime& threshold) {
  QDir dir(folder);
  QStringList out;
  const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.trc")},
                                                QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo& fi : files)
    if (fi.lastModified() >= threshold) out << fi.absoluteFilePath();
  return out;
}

// --- literals ----------------------------------------------------------------

void RemoveLiterals(QString& sql) {
  enum class S { Normal, Number, Block, Line, String, Quoted } state = S::Normal;
  qsizetype a = 0;
  qsizetype i = 0;
  // Whether the digit at i is part of a name rather than a number of its own.
  auto inName = [&sql](qsizetype at) {
    if (at == 0) return false;
    const QChar prev = sql.at(at - 1);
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
      sql.remove(a + 1, i - a - 1);
      sql[a] = u'0';
      state = S::Normal;
      i = a + 1;
      continue;
    }
    const QChar next = i + 1 < sql.size() ? sql.at(i + 1) : QChar();
    if (c == u'\n' || c == u'\r') {
      if (state == S::Line) state = S::Normal;
    } else if (c == u'"') {
      if (state == S::Normal) state = S::Quoted;
      else if (state == S::Quoted) state = S::Normal;
    } else if (c == u'\'') {
      if (state == S::Normal) {
        state = S::String;
        a = i;
      } else if (state == S::String) {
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
  if (state == S::Number) {
    sql.remove(a + 1, sql.size() - a - 1);
    sql[a] = u'0';
  }
}

// --- capture rows ------------------------------------------------------------

QStringList CaptureRow(const TTraceItem& item) {
  QStringList row;
  row << item.FSID << QString::number(item.FExecCount);
  const double n = item.FExecCount >= 2 ? double(item.FExecCount) : 1.0;
  auto seconds = [n](qint64 us) -> QString { return QString::asprintf("%.4f", double(us) / n / 1000000.0); };
  row << seconds(item.FCPU) << seconds(item.FElapsed);
  for (qint64 v : {item.FDisk, item.FQuery, item.FCurrent, item.FRows})
    row << (item.FExecCount >= 2 ? QString::asprintf("%.1f", double(v) / n) : QString::number(v) + QStringLiteral(".0"));
  row << item.FSQL;
  return row;
}

}  // namespace kx::monitor
