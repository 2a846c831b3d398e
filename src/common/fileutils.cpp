#include "common/fileutils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include "common/kxfolders.h"
#include "common/kxoption.h"

namespace kx {
namespace {

const char* const kKnownExts[] = {
    ".doc", ".docx", ".docm", ".xls", ".xlsx", ".xlsm", ".ppt", ".pptx", ".pptm", ".mdb", ".accdb",
    ".txt", ".pdf", ".csv", ".html", ".htm", ".asp", ".xml", ".css", ".wav", ".wma", ".mp3", ".ogg",
    ".m4a", ".cda", ".bmp", ".gif", ".jpeg", ".jpg", ".tiff", ".tif", ".png", ".wmv", ".avi", ".mpeg",
    ".mpg", ".vob", ".ogm", ".mov", ".rm", ".divx", ".lzh", ".zip", ".exe", ".com", ".bat", ".dll",
    ".ini", ".sql", ".dmp", ".log", ".lst", ".kxmcr"};

constexpr int kMaxWhere = 20;
const QString kWhereSection = QStringLiteral("WHERE");

int nameStart(const QString& path) {
  return static_cast<int>(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')))) + 1;
}

// Splits at the last dot of the file-name part: ("dir/list", ".xls").
std::pair<QString, QString> splitExt(const QString& path) {
  const int start = nameStart(path);
  const int dot = static_cast<int>(path.lastIndexOf(QLatin1Char('.')));
  if (dot < start) return {path, QString()};
  return {path.left(dot), path.mid(dot)};
}

QString workFolder(const QString& folder) {
  QString f = folder;
  if (f.isEmpty()) f = kxOption.TempDir;
  if (f.isEmpty())
    f = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kestrix/temp/");
  if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
  return f;
}

void makeFolder(const QString& folder) {
  if (!MakePrivateFolder(folder)) throw EFileError(QStringLiteral("フォルダを作成できません: ") + folder);
}

// Values that a plain ini line cannot hold (line breaks, outer blanks, a
// leading quote) are written in double quotes with backslash escapes.
QString encodeValue(const QString& v) {
  const bool plain = !v.contains(QLatin1Char('\n')) && !v.contains(QLatin1Char('\r')) &&
                     !v.startsWith(QLatin1Char('"')) && v.trimmed().size() == v.size();
  if (plain) return v;
  QString out = QStringLiteral("\"");
  for (QChar c : v) {
    if (c == QLatin1Char('\\')) out += QStringLiteral("\\\\");
    else if (c == QLatin1Char('"')) out += QStringLiteral("\\\"");
    else if (c == QLatin1Char('\n')) out += QStringLiteral("\\n");
    else if (c == QLatin1Char('\r')) out += QStringLiteral("\\r");
    else out += c;
  }
  return out + QLatin1Char('"');
}

QString decodeValue(const QString& v) {
  if (v.size() < 2 || !v.startsWith(QLatin1Char('"')) || !v.endsWith(QLatin1Char('"'))) return v;
  QString out;
  for (int i = 1; i < v.size() - 1; ++i) {
    QChar c = v[i];
    if (c == QLatin1Char('\\') && i + 1 < v.size() - 1) {
      const QChar e = v[++i];
      if (e == QLatin1Char('n')) c = QLatin1Char('\n');
      else if (e == QLatin1Char('r')) c = QLatin1Char('\r');
      else c = e;
    }
    out += c;
  }
  return out;
}

struct IniSection {
  QString name;
  QStringList lines;  // raw lines of the section, header excluded
};

// The sections of an ini file in order; a missing file gives none.
QList<IniSection> readIni(const QString& path) {
  QList<IniSection> sections;
  QFile f(path);
  if (!f.exists()) return sections;
  if (!f.open(QIODevice::ReadOnly)) throw EFileError(QStringLiteral("ファイルを読み込めません: ") + path);
  QByteArray bytes = f.readAll();
  QString text;
  text::Encoding bom;
  if (text::detectBom(bytes, &bom)) {
    text = text::decode(bytes, bom);
  } else {
    QStringDecoder utf8(QStringConverter::Utf8);
    text = utf8.decode(bytes);
    if (utf8.hasError()) text = text::fromAnsi(bytes);  // a file of the ANSI days
  }
  sections.append({QString(), {}});
  for (QString line : text.split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
      sections.append({t.mid(1, t.size() - 2).trimmed(), {}});
    } else if (!t.isEmpty()) {
      sections.last().lines << line;
    }
  }
  return sections;
}

}  // namespace

QString RemoveInvalidFileChars(const QString& name) {
  static const QString bad = QStringLiteral("/*?\\:<>\"|");
  QString out;
  out.reserve(name.size());
  for (QChar c : name)
    if (!bad.contains(c)) out += c;
  return out;
}

QString GetUniqueFileName(const QString& fileName) {
  if (!QFileInfo::exists(fileName)) return fileName;
  const auto [base, ext] = splitExt(fileName);
  // Past 99 the numbers go on: a numbered name is never one that exists.
  for (int n = 1;; ++n) {
    const QString candidate = base + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) + ext;
    if (!QFileInfo::exists(candidate)) return candidate;
  }
}

bool IsKnownFileExt(const QString& fileName) {
  const QString ext = splitExt(fileName).second.toLower();
  if (ext.isEmpty()) return false;
  for (const char* e : kKnownExts)
    if (ext == QLatin1String(e)) return true;
  return false;
}

text::Encoding GetFileEncoding() { return GetFileEncoding(kxOption.Encoding); }
text::Encoding GetFileEncoding(int encodingOption) { return text::encodingFromOption(encodingOption); }

QString ConvertToFileEncoding(const QString& text) { return ConvertToFileEncoding(text, kxOption.Encoding); }

QString ConvertToFileEncoding(const QString& text, int encodingOption) {
  if (GetFileEncoding(encodingOption) != text::Encoding::Ansi) return text;
  return text::fromAnsi(text::toAnsi(text));
}

QString WhereHistoryFileName(const QString& folder, const QString& schema, const QString& objectName) {
  QString name = RemoveInvalidFileChars(schema + QLatin1Char('.') + objectName);
  // Keep within what a file system takes for one name.
  if (name.toUtf8().size() > 200) {
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    while (name.toUtf8().size() > 180) name.chop(1);
    name += QLatin1Char('~') + QString::fromLatin1(hash);
  }
  // Control characters have no business in a file name either.
  for (QChar& c : name)
    if (c.unicode() < 32) c = QLatin1Char('_');
  return workFolder(folder) + name + QStringLiteral(".ini");
}

void LoadWhereHistory(const QString& schema, const QString& objectName, QStringList& conditions) {
  LoadWhereHistory(QString(), schema, objectName, conditions);
}

void LoadWhereHistory(const QString& folder, const QString& schema, const QString& objectName,
                      QStringList& conditions) {
  conditions.clear();
  if (objectName.isEmpty()) return;
  makeFolder(workFolder(folder));
  const auto sections = readIni(WhereHistoryFileName(folder, schema, objectName));
  QMap<QString, QString> values;
  for (const IniSection& s : sections) {
    if (s.name.compare(kWhereSection, Qt::CaseInsensitive) != 0) continue;
    for (const QString& line : s.lines) {
      const int eq = static_cast<int>(line.indexOf(QLatin1Char('=')));
      if (eq <= 0) continue;
      const QString key = line.left(eq).trimmed();
      if (!values.contains(key)) values.insert(key, decodeValue(line.mid(eq + 1)));
    }
  }
  for (int i = 0; i < kMaxWhere; ++i) {
    const QString v = values.value(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    if (!v.isEmpty()) conditions << v;
  }
}

void SaveWhereHistory(const QString& schema, const QString& objectName, const QStringList& conditions) {
  SaveWhereHistory(QString(), schema, objectName, conditions);
}

void SaveWhereHistory(const QString& folder, const QString& schema, const QString& objectName,
                      const QStringList& conditions) {
  makeFolder(workFolder(folder));
  const QString path = WhereHistoryFileName(folder, schema, objectName);
  const auto sections = readIni(path);
  QString out;
  for (const IniSection& s : sections) {
    if (s.name.compare(kWhereSection, Qt::CaseInsensitive) == 0) continue;
    if (s.name.isNull() && s.lines.isEmpty()) continue;
    if (!s.name.isNull()) out += QLatin1Char('[') + s.name + QStringLiteral("]\n");
    for (const QString& l : s.lines) out += l + QLatin1Char('\n');
  }
  out += QLatin1Char('[') + kWhereSection + QStringLiteral("]\n");
  for (int i = 0; i < conditions.size() && i < kMaxWhere; ++i)
    out += QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')) + QLatin1Char('=') + encodeValue(conditions[i]) +
           QLatin1Char('\n');
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(out.toUtf8()) < 0 || !f.commit())
    throw EFileError(QStringLiteral("ファイルを書き込めません: ") + path);
  KeepFilePrivate(path);
}

}  // namespace kx
