// DBMS_APPLICATION_INFO: the session's module, action and client information,
// kept in its V$SESSION row where monitors read them. Longer names are cut
// to what the package keeps: module 48 bytes, action 32, client_info 64.
#include "platform/db/sim/packages/builtin.h"
#include <sqlite3.h>

namespace kx::db::sim::pkg {

namespace {

// The first `bytes` bytes of the text, never half a character.
QString cutTo(const QString& s, int bytes) {
  QByteArray u = s.toUtf8();
  if (u.size() <= bytes) return s;
  int n = bytes;
  while (n > 0 && (static_cast<unsigned char>(u[n]) & 0xC0) == 0x80) --n;
  return QString::fromUtf8(u.left(n));
}

void writeColumn(Session& s, const char* column, const Value& v, int bytes) {
  sqlite3_stmt* st = nullptr;
  const QByteArray q = QByteArray("UPDATE main.V$SESSION SET ") + column + " = ?1 WHERE SID = ?2";
  if (sqlite3_prepare_v2(s.d->db, q.constData(), int(q.size()), &st, nullptr) != SQLITE_OK) return;
  const QByteArray t = cutTo(v.text, bytes).toUtf8();
  if (v.isNull() || t.isEmpty()) sqlite3_bind_null(st, 1);
  else sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(st, 2, s.ctx.sid);
  sqlite3_step(st);
  sqlite3_finalize(st);
}

Value readColumn(Session& s, const char* column) {
  sqlite3_stmt* st = nullptr;
  const QByteArray q = QByteArray("SELECT ") + column + " FROM main.V$SESSION WHERE SID = ?1";
  Value out;
  if (sqlite3_prepare_v2(s.d->db, q.constData(), int(q.size()), &st, nullptr) != SQLITE_OK) return out;
  sqlite3_bind_int(st, 1, s.ctx.sid);
  if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
    out = Value::of(Value::Text, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
  sqlite3_finalize(st);
  return out;
}

}  // namespace

void registerAppInfo() {
  const QString P = QStringLiteral("DBMS_APPLICATION_INFO");
  auto in = [](const char* n) { return Param{QLatin1String(n), false, true, {}}; };
  auto out = [](const char* n) { return Param{QLatin1String(n), true, false, {}}; };
  add(P, QStringLiteral("SET_MODULE"), {in("MODULE_NAME"), in("ACTION_NAME")}, [](Session& s, Args& a) {
    writeColumn(s, "MODULE", a["MODULE_NAME"], 48);
    writeColumn(s, "ACTION", a["ACTION_NAME"], 32);
  });
  add(P, QStringLiteral("SET_ACTION"), {in("ACTION_NAME")}, [](Session& s, Args& a) { writeColumn(s, "ACTION", a["ACTION_NAME"], 32); });
  add(P, QStringLiteral("SET_CLIENT_INFO"), {in("CLIENT_INFO")}, [](Session& s, Args& a) { writeColumn(s, "CLIENT_INFO", a["CLIENT_INFO"], 64); });
  add(P, QStringLiteral("READ_MODULE"), {out("MODULE_NAME"), out("ACTION_NAME")}, [](Session& s, Args& a) {
    a.out("MODULE_NAME") = readColumn(s, "MODULE");
    a.out("ACTION_NAME") = readColumn(s, "ACTION");
  });
  add(P, QStringLiteral("READ_CLIENT_INFO"), {out("CLIENT_INFO")}, [](Session& s, Args& a) { a.out("CLIENT_INFO") = readColumn(s, "CLIENT_INFO"); });
  // the package has it; V$SESSION_LONGOPS is not kept
  add(P, QStringLiteral("SET_SESSION_LONGOPS"), {Param{QStringLiteral("*"), false, false, {}}}, [](Session&, Args&) {
    raise(3001, QStringLiteral("unimplemented feature: DBMS_APPLICATION_INFO.SET_SESSION_LONGOPS is not supported by the stand-in server"));
  });
}

}  // namespace kx::db::sim::pkg
