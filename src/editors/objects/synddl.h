#pragma once
// Synonym definitions and their statements, without widgets. The CREATE
// always replaces, so changing a synonym never leaves it dropped.
#include <QString>
#include <QStringList>

namespace kx::objeditors {

struct SynonymDefinition {
  bool isPublic = false;
  QString schema;       // owner of the synonym ("PUBLIC" for a public one)
  QString name;
  QString targetOwner;
  QString targetName;
  QString dbLink;       // empty for a local target
};

// The dictionary query (binds :AOWNER, :ANAME); the DBA_ view in DBA mode.
QString SynonymQuerySQL(bool dbaMode);
// The target's object type (binds :AOWNER, :ANAME).
QString SynonymTargetTypeSQL();
// The target types the editor offers, in order.
QStringList SynonymTargetTypes(int dbVer);

// schemaPrefix and targetPrefix: the qualifiers to write ("SCOTT." or empty).
QStringList SynonymCreateScript(const SynonymDefinition& d, const QString& schemaPrefix,
                                const QString& targetPrefix);
QString SynonymDropStatement(const QString& schema, const QString& name);

}  // namespace kx::objeditors
