#include "editors/objects/fileobjddl.h"

#include "common/kxutils.h"

namespace kx::objeditors {
namespace {

QString fileobjUsing(const QString& directory, const QString& fileName) {
  return QStringLiteral("USING BFILE (") + QuoteName(directory) + QStringLiteral(", ") + QuoteLiteral(fileName) +
         QStringLiteral(")");
}

}  // namespace

QStringList JavaClassCreateScript(bool isNew, bool compile, const QString& schema, const QString& directory,
                                  const QString& fileName) {
  QString head = QStringLiteral("CREATE ");
  if (!isNew) head += QStringLiteral("OR REPLACE ");
  if (compile) head += QStringLiteral("AND COMPILE ");
  head += QStringLiteral("JAVA CLASS ");
  if (!schema.isEmpty()) head += QStringLiteral("SCHEMA ") + QuoteName(schema);
  return QStringList{head, fileobjUsing(directory, fileName), QStringLiteral("/")};
}

QStringList JavaResourceCreateScript(bool isNew, const QString& qualifiedName, const QString& directory,
                                     const QString& fileName) {
  return QStringList{(isNew ? QStringLiteral("CREATE JAVA RESOURCE NAMED ")
                            : QStringLiteral("CREATE OR REPLACE JAVA RESOURCE NAMED ")) +
                         qualifiedName,
                     fileobjUsing(directory, fileName), QStringLiteral("/")};
}

QString JavaDropStatement(bool resource, const QString& schema, const QString& name) {
  return (resource ? QStringLiteral("DROP JAVA RESOURCE ") : QStringLiteral("DROP JAVA CLASS ")) + QuoteName(schema) +
         QLatin1Char('.') + QuoteName(name);
}

QString LibraryQuerySQL(int dbVer, const QString& schema, const QString& name) {
  if (dbVer >= 120100)
    return QStringLiteral("SELECT FILE_SPEC FROM ALL_LIBRARIES WHERE OWNER = ") + QuoteLiteral(schema) +
           QStringLiteral(" AND LIBRARY_NAME = ") + QuoteLiteral(name);
  return QStringLiteral("SELECT FILE_SPEC FROM ALL_LIBRARIES WHERE OWNER = :OWNER AND LIBRARY_NAME = :NAME");
}

QStringList LibraryCreateScript(bool isNew, const QString& qualifiedName, const QString& fileSpec) {
  return QStringList{(isNew ? QStringLiteral("CREATE LIBRARY ") : QStringLiteral("CREATE OR REPLACE LIBRARY ")) +
                         qualifiedName,
                     QStringLiteral("AS ") + QuoteLiteral(fileSpec), QStringLiteral("/")};
}

QString LibraryDropStatement(const QString& schema, const QString& name) {
  return QStringLiteral("DROP LIBRARY ") + QuoteName(schema) + QLatin1Char('.') + QuoteName(name);
}

QString DirectoryQuerySQL(int dbVer, const QString& name) {
  if (dbVer >= 120100)
    return QStringLiteral("SELECT DIRECTORY_PATH FROM ALL_DIRECTORIES WHERE OWNER = 'SYS' AND DIRECTORY_NAME = ") +
           QuoteLiteral(name);
  return QStringLiteral("SELECT DIRECTORY_PATH FROM ALL_DIRECTORIES WHERE OWNER = 'SYS' AND DIRECTORY_NAME = :NAME");
}

QStringList DirectoryCreateScript(bool isNew, bool managedService, const QString& name, const QString& path) {
  if (managedService)
    return QStringList{QStringLiteral("BEGIN"),
                       QStringLiteral("  RDSADMIN.RDSADMIN_UTIL.CREATE_DIRECTORY(") + QuoteLiteral(name) +
                           QStringLiteral(");"),
                       QStringLiteral("END;"), QStringLiteral("/")};
  return QStringList{(isNew ? QStringLiteral("CREATE DIRECTORY ") : QStringLiteral("CREATE OR REPLACE DIRECTORY ")) +
                         QuoteName(name),
                     QStringLiteral("AS ") + QuoteLiteral(path), QStringLiteral("/")};
}

QString DirectoryDropStatement(const QString& name) { return QStringLiteral("DROP DIRECTORY ") + QuoteName(name); }

}  // namespace kx::objeditors
