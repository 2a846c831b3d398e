// A package header compiled as CREATE PACKAGE compiles it: the types of its
// variables and constants, its cursors' queries and its subprograms'
// parameter types are resolved in the owner's schema; each declaration that
// does not compile is an item ignored and the compiler goes on.
#include "platform/db/sim/plsql/triggercompile.h"
#include "platform/db/sim/plsql/interpimpl.h"
#include "platform/db/sim/plsql/plparser.h"
#include "platform/db/sim/simimpl.h"
#include "platform/db/sqllex.h"
#include <sqlite3.h>

namespace kx::db::sim::pl {

bool Interp::checkPackageSpec(const QString& owner, const QString& name, PlError& error) {
  auto spec = std::make_unique<Unit>();
  spec->owner = owner;
  spec->name = name;
  spec->kind = QStringLiteral("PACKAGE");
  try {
    parsePackage(*spec, host_.storedSource(owner, name, QStringLiteral("PACKAGE")), QString());
  } catch (const PlError&) {
    return true;   // the syntax is the dictionary's check's
  }
  spec->source = host_.storedSource(owner, name, QStringLiteral("PACKAGE"));
  // names are the owner's schema's, whoever compiles the unit
  struct Schema {
    Host& h;
    QString was;
    ~Schema() { h.setCurrentSchema(was); }
  } schema{host_, host_.currentSchema()};
  host_.setCurrentSchema(owner);
  prepare(spec->top.get(), nullptr);
  Frame frame(spec->top.get(), nullptr, spec.get());
  QStringList noted;
  noted_ = &noted;
  notedUnit_ = owner + u'.' + name;
  struct StopNoting {
    Interp* in;
    ~StopNoting() {
      in->noted_ = nullptr;
      in->notedUnit_.clear();
    }
  } stop{this};
  return compiledClean(noted, error, [&] { checkDecls(spec->top.get(), &frame); });
}

std::vector<CompileError> packageSpecErrors(Host& host, const QString& owner, const QString& name) {
  Interp in(host, nullptr);
  PlError err;
  try {
    if (in.checkPackageSpec(owner, name, err)) return {};
  } catch (...) {
    return {};   // what the check could not do is left for the first use
  }
  return certainErrors(err.message);
}

namespace {

std::vector<CompileError> bodyOfInvalidSpecErrors(const QString& bodySource, const QString& owner, const QString& name) {
  // where the body names its package: PACKAGE BODY [schema.]name
  int line = 1, col = 1;
  int words = 0;
  for (const auto& t : lex::tokenize(bodySource)) {
    if (t.kind == lex::Tok::Space || t.kind == lex::Tok::Comment) continue;
    if (++words < 3) continue;
    for (int i = 0; i < t.pos; ++i) {
      if (bodySource[i] == u'\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    break;
  }
  return {{0, 0, QStringLiteral("PL/SQL: Compilation unit analysis terminated")},
          {line, col, QStringLiteral("PLS-00905: object %1.%2 is invalid").arg(owner, name)}};
}

bool listsErrors(sqlite3* db, const QString& owner, const QString& name, const QString& type) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM main.DBA_ERRORS WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = ?3 LIMIT 1", -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return false;
  }
  const QByteArray o = owner.toUtf8(), n = name.toUtf8(), t = type.toUtf8();
  sqlite3_bind_text(st, 1, o.constData(), int(o.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 3, t.constData(), int(t.size()), SQLITE_TRANSIENT);
  const bool found = sqlite3_step(st) == SQLITE_ROW;
  sqlite3_finalize(st);
  return found;
}

}  // namespace

bool compileStoredPackageSpec(void* impl, Host& host, const QString& owner, const QString& name) {
  const std::vector<CompileError> errors = packageSpecErrors(host, owner, name);
  if (errors.empty()) return true;
  recordCompileErrors(impl, owner, name, QStringLiteral("PACKAGE"), errors);
  // an invalid unit is not described, as one created with errors is not
  auto* d = static_cast<Server::Impl*>(impl);
  for (const char* q : {"DELETE FROM main.DBA_ARGUMENTS WHERE OBJECT_ID = (SELECT OBJECT_ID FROM main.DBA_OBJECTS WHERE OWNER = ?1 "
                        "AND OBJECT_NAME = ?2 AND OBJECT_TYPE = 'PACKAGE')",
                        "DELETE FROM main.DBA_PROCEDURES WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = 'PACKAGE'"}) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(d->db, q, -1, &st, nullptr) == SQLITE_OK) {
      const QByteArray o = owner.toUtf8(), n = name.toUtf8();
      sqlite3_bind_text(st, 1, o.constData(), int(o.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
      sqlite3_step(st);
    }
    sqlite3_finalize(st);
  }
  return false;
}

bool compileBodyAgainstSpec(void* impl, Host& host, const QString& owner, const QString& name) {
  auto* d = static_cast<Server::Impl*>(impl);
  if (host.storedStatus(owner, name, QStringLiteral("PACKAGE")) != QLatin1String("INVALID")) return true;
  // a header made invalid by a change it compiles past is compiled again first
  if (!listsErrors(d->db, owner, name, QStringLiteral("PACKAGE")) && compileStoredPackageSpec(impl, host, owner, name)) return true;
  recordCompileErrors(impl, owner, name, QStringLiteral("PACKAGE BODY"),
                      bodyOfInvalidSpecErrors(host.storedSource(owner, name, QStringLiteral("PACKAGE BODY")), owner, name));
  return false;
}

}  // namespace kx::db::sim::pl
