#include "common/kxreg.h"

#include <QRegularExpression>

namespace kx {

// Every read error of the store is swallowed here: settings readers must
// carry on with their defaults.
int TkxRegistry::GetInteger(const QString& Name, int Default) const {
  try {
    if (GetDataType(Name) != RegDataType::rdInteger) return Default;
    return ReadInteger(Name);
  } catch (...) {
    return Default;
  }
}

bool TkxRegistry::GetBool(const QString& Name, bool Default) const {
  try {
    if (GetDataType(Name) != RegDataType::rdInteger) return Default;
    return ReadInteger(Name) != 0;
  } catch (...) {
    return Default;
  }
}

QString TkxRegistry::GetString(const QString& Name, const QString& Default) const {
  try {
    const RegDataType t = GetDataType(Name);
    if (t != RegDataType::rdString && t != RegDataType::rdExpandString) return Default;
    const QString s = ReadString(Name);
    return s.isEmpty() ? Default : s;
  } catch (...) {
    return Default;
  }
}

double TkxRegistry::GetFloat(const QString& Name, double Default) const {
  try {
    if (GetDataType(Name) != RegDataType::rdBinary || GetDataSize(Name) != 8) return Default;
    return ReadFloat(Name);
  } catch (...) {
    return Default;
  }
}

qint64 TkxRegistry::GetCurrency(const QString& Name, qint64 Default) const {
  try {
    if (GetDataType(Name) != RegDataType::rdBinary || GetDataSize(Name) != 8) return Default;
    return ReadCurrency(Name);
  } catch (...) {
    return Default;
  }
}

QStringList TkxRegistry::GetStrings(const QString& Name, const QStringList& Default) const {
  const QString s = GetString(Name, QString());
  if (s.isEmpty()) return Default;
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
  QStringList lines = s.split(breaks);
  // The joined form ends with a line break after the last line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

void TkxRegistry::WriteStrings(const QString& Name, const QStringList& Lines) {
  QString s;
  for (const QString& l : Lines) s += l + QStringLiteral("\r\n");
  WriteString(Name, s);
}

TkxRegistry& SharedRegistry() {
  static TkxRegistry reg(RegRoot::HKEY_CURRENT_USER, KEY_ALL_ACCESS);
  return reg;
}

}  // namespace kx
