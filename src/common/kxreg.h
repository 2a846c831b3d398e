#pragma once
// The settings store with getters that never fail: a value that is missing,
// of another kind or (for strings) empty gives the caller's default.
#include "platform/registry/registry.h"

namespace kx {

class TkxRegistry : public TRegistry {
 public:
  using TRegistry::TRegistry;

  int GetInteger(const QString& Name, int Default) const;
  bool GetBool(const QString& Name, bool Default) const;
  QString GetString(const QString& Name, const QString& Default) const;
  double GetFloat(const QString& Name, double Default) const;
  double GetDate(const QString& Name, double Default) const { return GetFloat(Name, Default); }
  double GetTime(const QString& Name, double Default) const { return GetFloat(Name, Default); }
  double GetDateTime(const QString& Name, double Default) const { return GetFloat(Name, Default); }
  qint64 GetCurrency(const QString& Name, qint64 Default) const;  // units of 1/10000
  // A string value holding lines joined with CR LF; Default when missing or empty.
  QStringList GetStrings(const QString& Name, const QStringList& Default) const;
  void WriteStrings(const QString& Name, const QStringList& Lines);
};

// The one shared store object (root HKEY_CURRENT_USER, full access).
TkxRegistry& SharedRegistry();

// The product key under HKEY_CURRENT_USER.
inline const QString kProductKey = QStringLiteral("\\Software\\Quellmark\\KXO21");

}  // namespace kx
