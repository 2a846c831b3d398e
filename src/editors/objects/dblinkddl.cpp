#include "editors/objects/dblinkddl.h"

#include <QRegularExpression>

#include "common/kxutils.h"

namespace kx::objeditors {
namespace {

QString dblinkAsciiUpper(const QString& s) {
  QString r = s;
  for (QChar& c : r)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
  return r;
}

}  // namespace

bool DbLinkNameValid(const QString& name) {
  static const QRegularExpression re(QStringLiteral(
      "^[A-Za-z][A-Za-z0-9_$#]*(\\.[A-Za-z][A-Za-z0-9_$#]*)*(@[A-Za-z][A-Za-z0-9_$#]*)?$"));
  return re.match(name.trimmed()).hasMatch();
}

QString DbLinkPasswordPlaceholder() { return QString(10, QLatin1Char(' ')); }

QString DbLinkQuerySQL(bool dbaMode) {
  return dbaMode ? QStringLiteral("SELECT USERNAME, HOST FROM DBA_DB_LINKS WHERE OWNER = :OWNER AND DB_LINK = :NAME")
                 : QStringLiteral("SELECT USERNAME, HOST FROM ALL_DB_LINKS WHERE OWNER = :OWNER AND DB_LINK = :NAME");
}

bool DbLinkNeedsPassword(const QString& user) {
  const QString u = user.trimmed();
  return !u.isEmpty() && u.compare(QLatin1String("CURRENT_USER"), Qt::CaseInsensitive) != 0;
}

QString DbLinkPasswordProblem(const QString& password) {
  if (password.contains(QLatin1Char('"')))
    return QStringLiteral("パスワードに二重引用符（\"）は使用できません。");
  if (password.contains(QLatin1Char('\n')) || password.contains(QLatin1Char('\r')))
    return QStringLiteral("パスワードに改行は使用できません。");
  return QString();
}

QStringList DbLinkCreateScript(const DbLinkDefinition& d, bool masked) {
  QStringList s;
  s << (d.isPublic ? QStringLiteral("CREATE PUBLIC DATABASE LINK ") : QStringLiteral("CREATE DATABASE LINK ")) +
           d.name.trimmed();
  const QString user = d.user.trimmed();
  if (!user.isEmpty()) {
    if (DbLinkNeedsPassword(user)) {
      s << QStringLiteral("CONNECT TO ") + QuoteName(user);
      const QString pw = masked || d.password.trimmed().isEmpty() ? DbLinkPasswordPlaceholder() : d.password;
      s << QStringLiteral("IDENTIFIED BY \"") + pw + QStringLiteral("\"");
    } else {
      s << QStringLiteral("CONNECT TO CURRENT_USER");
    }
  }
  if (!d.usingText.trimmed().isEmpty()) s << QStringLiteral("USING ") + QuoteLiteral(d.usingText.trimmed());
  s << QStringLiteral("/");
  return s;
}

QString DbLinkDropStatement(bool isPublic, const QString& name) {
  return (isPublic ? QStringLiteral("DROP PUBLIC DATABASE LINK ") : QStringLiteral("DROP DATABASE LINK ")) +
         name.trimmed();
}

bool DbLinkScriptHasPasswords(const QStringList& lines) {
  static const QString kIdent = QStringLiteral("IDENTIFIED BY");
  for (const QString& line : lines) {
    if (!line.contains(kIdent, Qt::CaseInsensitive)) continue;
    QString rest = line;
    rest.remove(kIdent, Qt::CaseInsensitive);
    rest = rest.trimmed();
    if (rest.isEmpty()) return false;
    if (rest.size() >= 2 && rest.startsWith(QLatin1Char('"')) && rest.endsWith(QLatin1Char('"')) &&
        rest.mid(1, rest.size() - 2).trimmed().isEmpty())
      return false;
  }
  return true;
}

QString DbLinkTestSQL(const QString& name) {
  return QStringLiteral("SELECT COUNT(*) FROM DUAL@") + name.trimmed();
}

QString DbLinkStoredName(const QString& typed, const QString& domain) {
  QString n = dblinkAsciiUpper(typed.trimmed());
  if (n.contains(QLatin1Char('.'))) return n;
  const QString d = dblinkAsciiUpper(domain.trimmed());
  return d.isEmpty() ? n : n + QLatin1Char('.') + d;
}

}  // namespace kx::objeditors
