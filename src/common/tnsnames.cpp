#include "common/tnsnames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "platform/process/toolprocess.h"

namespace kx::tns {

namespace {

bool isNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isNameChar(char c) {
  return isNameStart(c) || c == '_' || c == '#' || c == '$' || c == '.' || c == '-';
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// After an IFILE keyword at pos: reads "= value" on the same line. Returns
// false (pos untouched) when what follows is not an include.
bool readIncludeValue(const QByteArray& d, qsizetype end, qsizetype& pos, QString& value) {
  qsizetype p = pos;
  while (p < end && isBlank(d[p])) ++p;
  if (p >= end || d[p] != '=') return false;
  ++p;
  while (p < end && isBlank(d[p])) ++p;
  if (p >= end || d[p] == '(' || d[p] == '\r' || d[p] == '\n' || d[p] == '#') return false;
  QByteArray v;
  if (d[p] == '"' || d[p] == '\'') {
    const char q = d[p++];
    const qsizetype start = p;
    while (p < end && d[p] != q && d[p] != '\r' && d[p] != '\n') ++p;
    v = d.mid(start, p - start);
    if (p < end && d[p] == q) ++p;
  } else {
    const qsizetype start = p;
    while (p < end && d[p] != '\r' && d[p] != '\n' && d[p] != '#') ++p;
    v = d.mid(start, p - start).trimmed();
  }
  if (v.isEmpty()) return false;
  value = QString::fromLocal8Bit(v);
  pos = p;
  return true;
}

ParseStatus readFile(const QString& path, QStringList& names, QSet<QString>& seen, int depth) {
  const QFileInfo fi(path);
  const QString key = fi.canonicalFilePath();
  if (key.isEmpty() || seen.contains(key) || depth > 16) return ParseStatus::Ok;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return ParseStatus::Ok;
  const QByteArray data = f.readAll();
  f.close();
  seen.insert(key);
  const QString folder = fi.absolutePath();
  return ParseTnsNames(data, names, [&](const QString& target) {
    QString full = QDir::isAbsolutePath(target) ? QDir::cleanPath(target)
                                                : QDir::cleanPath(folder + QLatin1Char('/') + target);
    if (!QFileInfo::exists(full)) {
      const QString found = process::FindPathNoCase(QStringLiteral("/"), full);
      if (found.isEmpty()) return ParseStatus::Ok;
      full = found;
    }
    return readFile(full, names, seen, depth + 1);
  });
}

}  // namespace

ParseStatus ParseTnsNames(const QByteArray& data, QStringList& names,
                          const std::function<ParseStatus(const QString&)>& include) {
  qsizetype end = data.indexOf('\0');
  if (end < 0) end = data.size();
  bool inComment = false;
  bool inQuote = false;
  int depth = 0;
  qsizetype i = 0;
  while (i < end) {
    const char c = data[i];
    if (c == '\r' || c == '\n') {
      inComment = false;
      ++i;
      continue;
    }
    if (inComment) {
      ++i;
      continue;
    }
    if (c == '#' && !inQuote) {
      inComment = true;
      ++i;
      continue;
    }
    if (c == '\'') {
      inQuote = !inQuote;
      ++i;
      continue;
    }
    if (inQuote) {
      ++i;
      continue;
    }
    if (c == '(') {
      ++depth;
      ++i;
      continue;
    }
    if (c == ')') {
      if (--depth < 0) return ParseStatus::ExtraParenthesis;
      ++i;
      continue;
    }
    if (depth == 0 && isNameStart(c)) {
      const qsizetype start = i;
      while (i < end && isNameChar(data[i])) ++i;
      const QByteArray word = data.mid(start, i - start);
      QString target;
      if (word.compare("IFILE", Qt::CaseInsensitive) == 0 && readIncludeValue(data, end, i, target)) {
        if (include) {
          const ParseStatus s = include(target);
          if (s != ParseStatus::Ok) return s;
        }
        continue;
      }
      names.append(QString::fromLocal8Bit(word));
      continue;  // the byte that ended the name is looked at again
    }
    ++i;
  }
  return ParseStatus::Ok;
}

ParseStatus ReadTnsNamesFile(const QString& path, QStringList& names) {
  QSet<QString> seen;
  return readFile(path, names, seen, 0);
}

}  // namespace kx::tns
