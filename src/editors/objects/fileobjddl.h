#pragma once
// Statements of the objects made from a server file: Java classes and
// resources, libraries and directories (also on the managed cloud service,
// whose administration package creates directories).
#include <QString>
#include <QStringList>

namespace kx::objeditors {

QStringList JavaClassCreateScript(bool isNew, bool compile, const QString& schema, const QString& directory,
                                  const QString& fileName);
QStringList JavaResourceCreateScript(bool isNew, const QString& qualifiedName, const QString& directory,
                                     const QString& fileName);
QString JavaDropStatement(bool resource, const QString& schema, const QString& name);

// Binds :OWNER, :NAME below 12.1; literals from 12.1.
QString LibraryQuerySQL(int dbVer, const QString& schema, const QString& name);
QStringList LibraryCreateScript(bool isNew, const QString& qualifiedName, const QString& fileSpec);
QString LibraryDropStatement(const QString& schema, const QString& name);

QString DirectoryQuerySQL(int dbVer, const QString& name);
// managedService: created through the service's administration package
// (no path; the name as a string literal).
QStringList DirectoryCreateScript(bool isNew, bool managedService, const QString& name, const QString& path);
QString DirectoryDropStatement(const QString& name);

}  // namespace kx::objeditors
