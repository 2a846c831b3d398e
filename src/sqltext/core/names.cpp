#include "sqltext/core/names.h"

namespace kx {

QString UnquoteName(const QString& Name) {
  if (Name.isEmpty() || Name.at(0) != QLatin1Char('"')) return Name;
  QString r;
  r.reserve(Name.size());
  const qsizetype n = Name.size();
  for (qsizetype i = 1; i < n; ++i) {
    const QChar c = Name.at(i);
    if (c == QLatin1Char('"')) {
      if (i + 1 < n && Name.at(i + 1) == QLatin1Char('"')) {
        r.append(c);
        ++i;
        continue;
      }
      return r;
    }
    r.append(c);
  }
  return r;
}

QString ToDictionaryName(const QString& Name, bool UseLowerName) {
  if (Name.contains(QLatin1Char('"'))) {
    QString r = Name;
    r.remove(QLatin1Char('"'));
    return r;
  }
  return UseLowerName ? Name : Name.toUpper();
}

QString NormalizeParsedName(const QString& Name) {
  QString s = Name;
  if (s.endsWith(QLatin1Char(';'))) s.chop(1);
  if (s.startsWith(QLatin1Char('"'))) return UnquoteName(s);
  return s.toUpper();
}

}  // namespace kx
