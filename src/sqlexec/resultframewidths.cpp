#include "sqlexec/resultframewidths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "common/fileutils.h"
#include "common/kxfolders.h"

namespace kx {
namespace {

struct WidthIniSection {
  QString name;
  QList<QPair<QString, QString>> keys;
};

QList<WidthIniSection> readWidthIni(const QString& path) {
  QList<WidthIniSection> out;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return out;
  QByteArray data = f.readAll();
  if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
  for (QString line : QString::fromUtf8(data).split(u'\n')) {
    if (line.endsWith(u'\r')) line.chop(1);
    const QString t = line.trimmed();
    if (t.startsWith(u'[') && t.endsWith(u']')) {
      out.append({t.mid(1, t.size() - 2), {}});
      continue;
    }
    const int eq = line.indexOf(u'=');
    if (eq < 0) continue;
    if (out.isEmpty()) out.append({QString(), {}});
    out.last().keys.append({line.left(eq), line.mid(eq + 1)});
  }
  return out;
}

WidthIniSection* widthSection(QList<WidthIniSection>& s, const QString& name) {
  for (WidthIniSection& x : s)
    if (x.name.compare(name, Qt::CaseInsensitive) == 0) return &x;
  s.append({name, {}});
  return &s.last();
}

void setWidthKey(WidthIniSection* s, const QString& key, const QString& value) {
  for (auto& k : s->keys)
    if (k.first.compare(key, Qt::CaseInsensitive) == 0) {
      k.second = value;
      return;
    }
  s->keys.append({key, value});
}

}  // namespace

int TColumnWidths::Width(const QString& title) const {
  for (const auto& c : Columns)
    if (c.first.compare(title, Qt::CaseInsensitive) == 0) return c.second;
  return 0;
}

QString ColumnWidthFileName(const QString& folder, const QString& tableName) {
  QString dir = folder;
  if (!dir.isEmpty() && !dir.endsWith(u'/')) dir += u'/';
  return dir + RemoveInvalidFileChars(tableName) + QStringLiteral(".ini");
}

TColumnWidths LoadColumnWidths(const QString& path) {
  MakePrivateFolder(QFileInfo(path).absolutePath());
  TColumnWidths w;
  for (const WidthIniSection& s : readWidthIni(path)) {
    if (s.name.compare(QLatin1String("COLWIDTH_V"), Qt::CaseInsensitive) == 0) {
      for (const auto& k : s.keys) w.Columns.append({k.first, k.second.trimmed().toInt()});
    } else if (s.name.compare(QLatin1String("COLWIDTH_H"), Qt::CaseInsensitive) == 0) {
      for (const auto& k : s.keys)
        if (k.first.compare(QLatin1String("(ALL)"), Qt::CaseInsensitive) == 0) w.DefaultWidthH = k.second.trimmed().toInt();
    }
  }
  return w;
}

void SaveColumnWidths(const QString& path, const TColumnWidths& widths) {
  if (!MakePrivateFolder(QFileInfo(path).absolutePath()))
    throw EFileError(QStringLiteral("フォルダを作成できません: %1").arg(QFileInfo(path).absolutePath()));
  QList<WidthIniSection> s = readWidthIni(path);
  WidthIniSection* v = widthSection(s, QStringLiteral("COLWIDTH_V"));
  for (const auto& c : widths.Columns) setWidthKey(v, c.first, QString::number(c.second));
  setWidthKey(widthSection(s, QStringLiteral("COLWIDTH_H")), QStringLiteral("(ALL)"), QString::number(widths.DefaultWidthH));
  QString out;
  for (const WidthIniSection& x : s) {
    if (!x.name.isNull()) out += u'[' + x.name + QStringLiteral("]\r\n");
    for (const auto& k : x.keys) out += k.first + u'=' + k.second + QStringLiteral("\r\n");
  }
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write("\xEF\xBB\xBF") != 3 || f.write(out.toUtf8()) < 0 || !f.commit())
    throw EFileError(QStringLiteral("ファイルに書き込めません: %1").arg(path));
  KeepFilePrivate(path);
}

}  // namespace kx
