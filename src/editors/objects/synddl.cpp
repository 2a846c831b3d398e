#include "editors/objects/synddl.h"

#include "common/kxutils.h"

namespace kx::objeditors {

QString SynonymQuerySQL(bool dbaMode) {
  return QStringLiteral("SELECT TABLE_OWNER, TABLE_NAME, DB_LINK FROM ") +
         (dbaMode ? QStringLiteral("DBA_SYNONYMS") : QStringLiteral("ALL_SYNONYMS")) +
         QStringLiteral(" WHERE OWNER = :AOWNER AND SYNONYM_NAME = :ANAME");
}

QString SynonymTargetTypeSQL() {
  return QStringLiteral("SELECT OBJECT_TYPE FROM ALL_OBJECTS WHERE OWNER = :AOWNER AND OBJECT_NAME = :ANAME");
}

QStringList SynonymTargetTypes(int dbVer) {
  QStringList t{QStringLiteral("TABLE"), QStringLiteral("VIEW"), QStringLiteral("PROCEDURE"),
                QStringLiteral("FUNCTION"), QStringLiteral("PACKAGE")};
  if (dbVer >= 80000) t << QStringLiteral("TYPE");
  t << QStringLiteral("SEQUENCE") << QStringLiteral("SYNONYM");
  return t;
}

QStringList SynonymCreateScript(const SynonymDefinition& d, const QString& schemaPrefix,
                                const QString& targetPrefix) {
  QStringList s;
  if (d.isPublic)
    s << QStringLiteral("CREATE OR REPLACE PUBLIC SYNONYM ") + QuoteName(d.name);
  else
    s << QStringLiteral("CREATE OR REPLACE SYNONYM ") + schemaPrefix + QuoteName(d.name);
  QString target = QStringLiteral(" FOR ") + targetPrefix + QuoteName(d.targetName);
  if (!d.dbLink.trimmed().isEmpty()) target += QStringLiteral("@") + QuoteDbLinkName(d.dbLink.trimmed());
  s << target;
  s << QStringLiteral("/");
  return s;
}

QString SynonymDropStatement(const QString& schema, const QString& name) {
  if (schema == QLatin1String("PUBLIC")) return QStringLiteral("DROP PUBLIC SYNONYM ") + QuoteName(name);
  return QStringLiteral("DROP SYNONYM ") + QuoteName(schema) + QStringLiteral(".") + QuoteName(name);
}

}  // namespace kx::objeditors
