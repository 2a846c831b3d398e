#include "common/kxdoc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>

namespace kx::kxdoc {

QString ParseMessage() { return QStringLiteral("指定されたファイルの形式を認識できません。"); }
QString VersionMessage() { return QStringLiteral("このバージョンのファイルには対応していません。"); }

bool Element::has(const QString& attr) const {
  for (const auto& a : attributes)
    if (a.first == attr) return true;
  return false;
}

QString Element::value(const QString& attr) const {
  for (const auto& a : attributes)
    if (a.first == attr) return a.second;
  return QString();
}

int Element::intValue(const QString& attr, int fallback) const {
  if (!has(attr)) return fallback;
  bool ok = false;
  const int v = value(attr).trimmed().toInt(&ok);
  return ok ? v : fallback;
}

Element& Element::set(const QString& attr, const QString& v) {
  for (auto& a : attributes)
    if (a.first == attr) {
      a.second = v;
      return *this;
    }
  attributes.append({attr, v});
  return *this;
}

Element& Element::set(const QString& attr, int v) { return set(attr, QString::number(v)); }

Element& Element::add(const QString& childName) {
  children.append(Element(childName));
  return children.last();
}

QString Document::message() const {
  switch (status) {
    case Status::Ok: return QString();
    case Status::ParseError: return ParseMessage();
    case Status::Unsupported: return VersionMessage();
  }
  return QString();
}

namespace {

Element readElement(QXmlStreamReader& r) {
  Element e(r.name().toString());
  for (const QXmlStreamAttribute& a : r.attributes()) e.attributes.append({a.qualifiedName().toString(), a.value().toString()});
  while (!r.atEnd()) {
    const auto t = r.readNext();
    if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference) {
      r.raiseError(QStringLiteral("DTD"));
      break;
    }
    if (t == QXmlStreamReader::StartElement) e.children.append(readElement(r));
    else if (t == QXmlStreamReader::EndElement) break;
  }
  return e;
}

Document parseWith(QXmlStreamReader& r, const QString& contentName, double unreadableVersion) {
  Document doc;
  bool haveRoot = false;
  Element root;
  while (!r.atEnd()) {
    const auto t = r.readNext();
    if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference) return Document{};
    if (t == QXmlStreamReader::StartElement) {
      if (haveRoot) return Document{};  // a second root is not well-formed
      root = readElement(r);
      haveRoot = true;
    }
  }
  if (r.hasError() || !haveRoot) return Document{};
  // Well-formed: from here on the answer is about the version.
  if (root.name != QLatin1String("KXDOC")) {
    doc.status = Status::Unsupported;
    return doc;
  }
  double version = unreadableVersion;
  if (root.has(QStringLiteral("KXDOC-VERSION"))) {
    bool ok = false;
    const double v = root.value(QStringLiteral("KXDOC-VERSION")).toDouble(&ok);
    if (ok) version = v;
  }
  doc.version = version;
  if (!(version <= 2)) {
    doc.status = Status::Unsupported;
    return doc;
  }
  for (const Element& c : root.children)
    if (c.name == contentName) doc.contents.append(c);
  doc.status = Status::Ok;
  return doc;
}

QString escapeAttr(const QString& v) {
  QString out;
  out.reserve(v.size());
  for (const QChar c : v) {
    switch (c.unicode()) {
      case '&': out += QLatin1String("&amp;"); break;
      case '<': out += QLatin1String("&lt;"); break;
      case '>': out += QLatin1String("&gt;"); break;
      case '"': out += QLatin1String("&quot;"); break;
      case '\r': out += QLatin1String("&#13;"); break;
      case '\n': out += QLatin1String("&#10;"); break;
      case '\t': out += QLatin1String("&#9;"); break;
      default: out += c;
    }
  }
  return out;
}

void writeElement(QString& out, const Element& e, int level) {
  out += QString(level * 2, QLatin1Char(' '));
  out += QLatin1Char('<') + e.name;
  for (const auto& a : e.attributes) out += QLatin1Char(' ') + a.first + QLatin1String("=\"") + escapeAttr(a.second) + QLatin1Char('"');
  if (e.children.isEmpty()) {
    out += QLatin1String("/>\n");
    return;
  }
  out += QLatin1String(">\n");
  for (const Element& c : e.children) writeElement(out, c, level + 1);
  out += QString(level * 2, QLatin1Char(' ')) + QLatin1String("</") + e.name + QLatin1String(">\n");
}

}  // namespace

Document Parse(const QByteArray& text, const QString& contentName, double unreadableVersion) {
  QXmlStreamReader r(text);
  return parseWith(r, contentName, unreadableVersion);
}

Document Read(const QString& path, const QString& contentName, double unreadableVersion) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return Document{};
  QXmlStreamReader r(&f);
  return parseWith(r, contentName, unreadableVersion);
}

QByteArray Serialize(const Element& content) {
  Element root(QStringLiteral("KXDOC"));
  root.set(QStringLiteral("KXDOC-VERSION"), 2);
  root.children.append(content);
  QString out;
  writeElement(out, root, 0);
  return out.toUtf8();
}

bool Write(const QString& path, const Element& content, QString* error) {
  const QFileInfo fi(path);
  if (!QDir().mkpath(fi.absolutePath())) {
    if (error) *error = QStringLiteral("フォルダ '%1' を作成できません。").arg(QDir::toNativeSeparators(fi.absolutePath()));
    return false;
  }
  // The old file stays whole until the new one is complete.
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(Serialize(content)) < 0 || !f.commit()) {
    if (error)
      *error = QStringLiteral("ファイル '%1' に書き込めません。\r\n%2").arg(QDir::toNativeSeparators(path), f.errorString());
    return false;
  }
  return true;
}

QString FindFolder(const QString& base, const QString& name) {
  QDir dir(base);
  if (dir.exists(name) && QFileInfo(dir.filePath(name)).isDir()) return dir.filePath(name);
  for (const QString& e : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
    if (e.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(e);
  return QString();
}

QString WriteFolder(const QString& base, const QString& name) {
  QString f = FindFolder(base, name);
  if (f.isEmpty()) f = QDir(base).filePath(name);
  if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
  return f;
}

QStringList List(const QString& folder, const QString& ext) {
  QStringList out;
  if (folder.isEmpty()) return out;
  QDir dir(folder);
  // Plain files only; hidden ones (a leading dot here) are not listed.
  for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted)) {
    if (fi.isHidden() || !fi.isFile()) continue;
    if (fi.suffix().compare(ext, Qt::CaseInsensitive) != 0) continue;
    out << fi.filePath();
  }
  return out;
}

QString FindFile(const QString& folder, const QString& name, const QString& ext) {
  const QStringList docs = List(folder, ext);
  for (const QString& p : docs)
    if (DocumentName(p) == name) return p;
  for (const QString& p : docs)
    if (DocumentName(p).compare(name, Qt::CaseInsensitive) == 0) return p;
  return QString();
}

namespace {
QStringList kxdocFolders(const QString& base, const QString& name) {
  QStringList out;
  QDir dir(base);
  for (const QString& e : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
    if (e.compare(name, Qt::CaseInsensitive) == 0) out << dir.filePath(e);
  return out;
}
}  // namespace

QStringList ListDocuments(const QString& base, const QString& folderName, const QString& ext) {
  QStringList out;
  for (const QString& f : kxdocFolders(base, folderName)) out << List(f, ext);
  return out;
}

QString FindDocument(const QString& base, const QString& folderName, const QString& name, const QString& ext) {
  const QStringList docs = ListDocuments(base, folderName, ext);
  for (const QString& p : docs)
    if (DocumentName(p) == name) return p;
  for (const QString& p : docs)
    if (DocumentName(p).compare(name, Qt::CaseInsensitive) == 0) return p;
  return QString();
}

QString DocumentName(const QString& path) { return QFileInfo(path).completeBaseName(); }

}  // namespace kx::kxdoc
