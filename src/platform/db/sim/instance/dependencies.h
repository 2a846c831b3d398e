#pragma once
// DBA_DEPENDENCIES rows of the objects whose references the server knows
// without compiling code: a view on what its query names after FROM and
// JOIN, a synonym on its object, a trigger on its table, a package or type
// body on its package or type header (and, as every stored unit, SYS.STANDARD).
// Units compiled by DDL record theirs through the compile check.
#include "platform/db/sim/simserver.h"
#include <QString>
#include <QStringList>

namespace kx::db::sim::instance {

// The names a query reads from ("NAME" or "OWNER.NAME"), in order, once each.
QStringList queryReferences(const QString& selectText);

void viewDependencies(Server::Impl* d, const QString& owner, const QString& view, const QString& selectText,
                      const QString& type = QStringLiteral("VIEW"));
void synonymDependency(Server::Impl* d, const QString& owner, const QString& synonym, const QString& targetOwner, const QString& target);
void triggerDependency(Server::Impl* d, const QString& owner, const QString& trigger, const QString& tableOwner, const QString& table);
// A unit a fixture stores: SYS.STANDARD, a body's package or type header, and the
// objects its code names.
void unitDependencies(Server::Impl* d, const QString& owner, const QString& name, const QString& type, const QString& source);
// The rows of an object that goes.
void dependenciesDropped(Server::Impl* d, const QString& owner, const QString& name, const QString& type);

}  // namespace kx::db::sim::instance
