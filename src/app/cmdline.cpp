#include "app/cmdline.h"

#include <cstring>

namespace kx {

CommandLine ParseCommandLine(const QStringList& params) {
  CommandLine cl;
  for (const QString& p : params) {
    const QString u = p.toUpper();
    if (u.startsWith(QStringLiteral("/U="))) {
      const QString r = p.mid(3);  // in the case it was written
      cl.User.clear();
      cl.Password.clear();
      cl.Database.clear();
      const int slash = r.indexOf(QLatin1Char('/'));
      const int at = r.indexOf(QLatin1Char('@'));
      if (slash >= 0) {
        cl.User = r.left(slash);
        cl.Password = r.mid(slash + 1);
        const int pat = cl.Password.indexOf(QLatin1Char('@'));
        if (pat >= 0) cl.Password = cl.Password.left(pat);
      } else if (at >= 0) {
        cl.User = r.left(at);
      } else {
        cl.User = r;
      }
      if (at >= 0) cl.Database = r.mid(at + 1);
    }
    if (u == QStringLiteral("/SYSDBA")) cl.Mode = 1;
    if (u == QStringLiteral("/SYSOPER")) cl.Mode = 2;
    if (u.startsWith(QStringLiteral("/CHARSET="))) cl.CharSet = u.mid(9);
    if (u.startsWith(QStringLiteral("/RDS"))) cl.AcsPoint = 1;
    if (u.startsWith(QStringLiteral("/V="))) {
      bool ok = false;
      const int v = u.mid(3).toInt(&ok);
      cl.ForcedVersion = ok ? v : 0;
    }
    if (u == QStringLiteral("/D")) cl.Debug = true;
  }
  return cl;
}

void WipeCommandLinePasswords(int argc, char** argv) {
  for (int i = 1; i < argc && argv; ++i) {
    char* a = argv[i];
    if (!a || std::strlen(a) < 3 || a[0] != '/' || (a[1] != 'U' && a[1] != 'u') || a[2] != '=') continue;
    char* slash = std::strchr(a + 3, '/');
    if (!slash) continue;
    // The password runs to the first '@' after the slash, as the parser reads it.
    char* end = std::strchr(slash + 1, '@');
    if (!end) end = slash + 1 + std::strlen(slash + 1);
    for (char* p = slash + 1; p < end; ++p) *p = '*';
  }
}

}  // namespace kx
