#pragma once
// The front-end's view of a session's dictionary: tables, views and their
// columns with Oracle types, read from the store.
#include "platform/db/sim/sql/resolver.h"

struct sqlite3;

namespace kx::db::sim::sql {

// conn: the session's connection; schema: its CURRENT_SCHEMA; impl: the
// server's inside (Server::Impl*), which must outlive the catalog.
Catalog storeCatalog(void* impl, sqlite3* conn, const QString& schema);

// Names the session gave calls of qualified functions and DBMS_RANDOM's
// (calls: what is called -> the word standing for it in the text), typed
// by their declarations; wraps the catalog's routine lookups.
void addNamedCalls(Catalog& cat, sqlite3* conn, const QHash<QString, QString>& calls);

// Whether owner's function (of package when not empty) may be called from
// SQL without arguments: every parameter has a default.
bool callableWithoutArguments(sqlite3* conn, const QString& owner, const QString& package, const QString& name);

// The object a private synonym owner.name stands for: its owner (table set
// to its name), empty when owner has no such synonym.
QString privateSynonymTarget(sqlite3* conn, const QString& owner, const QString& name, QString& table);

}  // namespace kx::db::sim::sql
