#include "platform/db/sim/plsql/triggercompile.h"
#include "platform/db/sim/plsql/interpimpl.h"
#include "platform/db/sim/plsql/plparser.h"
#include "platform/db/sim/plsql/simplsql.h"
#include "platform/db/sim/simimpl.h"
#include <QRegularExpression>
#include <sqlite3.h>

namespace kx::db::sim::pl {

namespace {

struct StoredTrigger {
  bool found = false;
  QString tableOwner, table, baseType, type, refNew = QStringLiteral("NEW"), refOld = QStringLiteral("OLD"), action, body;
};

StoredTrigger readTrigger(sqlite3* db, const QString& owner, const QString& name) {
  StoredTrigger t;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT TABLE_OWNER, TABLE_NAME, BASE_OBJECT_TYPE, TRIGGER_TYPE, REFERENCING_NAMES, ACTION_TYPE, TRIGGER_BODY "
                             "FROM main.DBA_TRIGGERS WHERE OWNER = ?1 AND TRIGGER_NAME = ?2",
                         -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return t;
  }
  const QByteArray o = owner.toUtf8(), n = name.toUtf8();
  sqlite3_bind_text(st, 1, o.constData(), int(o.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
  auto txt = [st](int i) {
    const auto* p = sqlite3_column_text(st, i);
    return p ? QString::fromUtf8(reinterpret_cast<const char*>(p)) : QString();
  };
  if (sqlite3_step(st) == SQLITE_ROW) {
    t.found = true;
    t.tableOwner = txt(0);
    t.table = txt(1);
    t.baseType = txt(2);
    t.type = txt(3);
    static const QRegularExpression refRe(QStringLiteral("NEW AS (\\S+) OLD AS (\\S+)"));
    const auto m = refRe.match(txt(4));
    if (m.hasMatch()) {
      t.refNew = m.captured(1).toUpper();
      t.refOld = m.captured(2).toUpper();
    }
    t.action = txt(5);
    t.body = txt(6);
  }
  sqlite3_finalize(st);
  return t;
}

// A row of the table as a record of its columns, every field NULL.
Value emptyRow(const std::vector<SqlColumn>& cols) {
  auto rt = std::make_shared<RecordType>();
  for (const auto& c : cols) {
    rt->names << c.name;
    rt->types.push_back(c.type);
  }
  Value v;
  v.k = Value::Rec;
  v.rec = std::make_shared<Record>();
  v.rec->type = rt;
  v.rec->fields.resize(cols.size());
  return v;
}

bool ignoredRow(const QString& text) {
  return text == QLatin1String("PL/SQL: Statement ignored") || text == QLatin1String("PL/SQL: SQL Statement ignored") ||
         text == QLatin1String("PL/SQL: Item ignored") || text == QLatin1String("PL/SQL: Declaration ignored");
}

}  // namespace

std::vector<CompileError> certainErrors(const QString& message) {
  static const QRegularExpression part(QStringLiteral("ORA-06550: line (\\d+), column (\\d+):\\n([^\\n]*)"));
  // what the checker finds for certain; anything else may be a construct it
  // does not take, which the run refuses by name
  static const QStringList certain = {QStringLiteral("PLS-00049"), QStringLiteral("PLS-00201"), QStringLiteral("PLS-00302"),
                                      QStringLiteral("PLS-00306"), QStringLiteral("PLS-00320"), QStringLiteral("PLS-00364"),
                                      QStringLiteral("PLS-00382"), QStringLiteral("PLS-00394"), QStringLiteral("PLS-00403")};
  std::vector<CompileError> parts;
  for (auto it = part.globalMatch(message); it.hasNext();) {
    const auto m = it.next();
    parts.push_back({m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3)});
  }
  std::vector<CompileError> out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (ignoredRow(parts[i].text)) continue;
    const bool sure = certain.contains(parts[i].text.left(9)) || parts[i].text.startsWith(QLatin1String("PL/SQL: ORA-"));
    const bool followed = i + 1 < parts.size() && ignoredRow(parts[i + 1].text);
    if (sure) {
      out.push_back(parts[i]);
      if (followed) out.push_back(parts[i + 1]);
    }
    if (followed) ++i;
  }
  return out;
}

bool Interp::checkTriggerAction(const QString& text, const TriggerRun& trigger, PlError& error) {
  std::unique_ptr<Unit> u;
  try {
    u = parseAnonymous(text);
  } catch (const PlError&) {
    return true;   // the syntax is the dictionary's check's; the rest is left for the run
  }
  trig_ = &trigger;
  // names are the owner's schema's, whoever compiles the unit
  struct Schema {
    Host& h;
    QString was;
    ~Schema() { h.setCurrentSchema(was); }
  } schema{host_, host_.currentSchema()};
  host_.setCurrentSchema(trigger.owner);
  u->owner = trigger.owner;
  u->name = trigger.name;
  prepare(u->top.get(), nullptr);
  Frame top(u->top.get(), nullptr, u.get());
  QStringList noted;
  noted_ = &noted;
  notedUnit_.clear();
  struct StopNoting {
    Interp* in;
    ~StopNoting() { in->noted_ = nullptr; }
  } stop{this};
  return compiledClean(noted, error, [&] { checkBlock(u->top.get(), &top, true); });
}

std::vector<CompileError> triggerErrors(void* impl, Host& host, const QString& owner, const QString& name) {
  auto* d = static_cast<Server::Impl*>(impl);
  const StoredTrigger t = readTrigger(d->db, owner, name);
  // a CALL action, compound triggers and triggers on events are not compiled here
  if (!t.found || t.action != QLatin1String("PL/SQL") || t.type == QLatin1String("COMPOUND") || t.body.isEmpty()) return {};
  {
    // a trigger whose text does not parse has those errors first
    QString source;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(d->db, "SELECT TEXT FROM main.DBA_SOURCE WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = 'TRIGGER' ORDER BY LINE", -1, &st,
                           nullptr) == SQLITE_OK) {
      const QByteArray o = owner.toUtf8(), n = name.toUtf8();
      sqlite3_bind_text(st, 1, o.constData(), int(o.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
      while (sqlite3_step(st) == SQLITE_ROW)
        if (const auto* p = sqlite3_column_text(st, 0)) source += QString::fromUtf8(reinterpret_cast<const char*>(p));
    }
    sqlite3_finalize(st);
    std::vector<CompileError> syntax;
    for (const plsql::Error& e : plsql::analyze(source).errors) syntax.push_back({e.line, e.position, e.text});
    if (!syntax.empty()) return syntax;
  }
  std::vector<HostBind> binds;
  if (t.type.endsWith(QLatin1String("EACH ROW")) && !t.table.isEmpty()) {
    const Value row = emptyRow(host.tableColumns(t.tableOwner, t.table));
    HostBind nb;
    nb.name = t.refNew;
    nb.value = row.deep();
    nb.out = true;
    binds.push_back(nb);
    HostBind ob;
    ob.name = t.refOld;
    ob.value = row.deep();
    binds.push_back(ob);
  }
  TriggerRun run;
  run.owner = owner;
  run.name = name;
  run.event = QStringLiteral("INSERT");
  Interp in(host, &binds);
  PlError err;
  try {
    if (in.checkTriggerAction(t.body, run, err)) return {};
  } catch (...) {
    return {};   // what the check could not do is left for the run
  }
  return certainErrors(err.message);
}

bool compileStoredTrigger(void* impl, Host& host, const QString& owner, const QString& name) {
  const std::vector<CompileError> errors = triggerErrors(impl, host, owner, name);
  if (errors.empty()) return true;
  recordCompileErrors(impl, owner, name, QStringLiteral("TRIGGER"), errors);
  return false;
}

void recordCompileErrors(void* impl, const QString& owner, const QString& name, const QString& type, const std::vector<CompileError>& errors) {
  auto* d = static_cast<Server::Impl*>(impl);
  auto run = [d](const char* q, const QVariantList& args) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(d->db, q, -1, &st, nullptr) != SQLITE_OK) {
      sqlite3_finalize(st);
      return;
    }
    for (int i = 0; i < args.size(); ++i) {
      if (args[i].typeId() == QMetaType::Int) {
        sqlite3_bind_int(st, i + 1, args[i].toInt());
      } else {
        const QByteArray b = args[i].toString().toUtf8();
        sqlite3_bind_text(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
      }
    }
    sqlite3_step(st);
    sqlite3_finalize(st);
  };
  run("DELETE FROM main.DBA_ERRORS WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = ?3", {owner, name, type});
  int seq = 0;
  for (const CompileError& e : errors) {
    const int number = e.text.startsWith(QLatin1String("PLS-")) ? e.text.mid(4, 5).toInt() : 0;
    run("INSERT INTO main.DBA_ERRORS (OWNER, NAME, TYPE, SEQUENCE, LINE, POSITION, TEXT, ATTRIBUTE, MESSAGE_NUMBER) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'ERROR', ?8)",
        {owner, name, type, ++seq, e.line, e.position, e.text, number});
  }
  run("UPDATE main.DBA_OBJECTS SET STATUS = 'INVALID' WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = ?3", {owner, name, type});
}

}  // namespace kx::db::sim::pl
