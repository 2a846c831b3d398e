#include "platform/db/sim/sql/dicttypes.h"
#include "platform/db/sim/dictionary/dictionary.h"
#include <QHash>
#include <QSet>

namespace kx::db::sim::sql {

namespace {

struct DictTypes {
  QHash<QString, QHash<QString, Type>> byView;   // a described table or form: its columns' types
  QHash<QString, Type> byName;                   // a column name the descriptions give one kind of type wherever it appears
};

// The types the dictionary's descriptions give (written from the Database
// Reference): a form's columns are its table's, under the names it shows.
DictTypes describedTypes() {
  DictTypes out;
  QSet<QString> mixed;
  for (const DictTable& t : dictionary()) {
    // (each view's types built apart: a reference into byView would not survive its growing)
    QHash<QString, Type> cols;
    for (const DictColumn& c : t.columns) {
      const Type ty = parseTypeText(c.type);
      cols.insert(c.name, ty);
      const auto seen = out.byName.constFind(c.name);
      if (seen == out.byName.constEnd()) out.byName.insert(c.name, ty);
      else if (seen->kind != ty.kind) mixed.insert(c.name);
    }
    out.byView.insert(t.name, cols);
    for (const DictForm& f : t.forms) {
      if (f.columns.isEmpty()) {
        out.byView.insert(f.name, cols);
        continue;
      }
      QHash<QString, Type> form;
      for (const QString& spec : f.columns) {
        // "NAME", "NAME@since" or "NAME SHOWN": the table's column under the name shown
        const QStringList w = spec.split(u' ');
        const QString col = w[0].section(u'@', 0, 0);
        const auto it = cols.constFind(col);
        if (it != cols.constEnd()) form.insert(w.size() > 1 ? w[1] : col, *it);
      }
      out.byView.insert(f.name, form);
    }
  }
  for (const QString& n : mixed) out.byName.remove(n);
  return out;
}

// Computed columns of views the descriptions above do not list, as the
// Database Reference types them.
const QHash<QString, QString>& referenceTypes() {
  static const QHash<QString, QString> t = {
      {QStringLiteral("V$NLS_PARAMETERS.PARAMETER"), QStringLiteral("VARCHAR2(64)")},
      {QStringLiteral("V$NLS_PARAMETERS.VALUE"), QStringLiteral("VARCHAR2(64)")},
      {QStringLiteral("V$NLS_PARAMETERS.CON_ID"), QStringLiteral("NUMBER")},
      {QStringLiteral("USER_ROLE_PRIVS.OS_GRANTED"), QStringLiteral("VARCHAR2(3)")},
  };
  return t;
}

// Views and SYS's tables the descriptions above do not cover, column by
// column: V$DATAFILE_HEADER as the Database Reference gives it; TS$ and
// TSQ$ are internal tables, typed as their columns hold numbers and names.
const QHash<QString, QHash<QString, QString>>& tableTypes() {
  static const QHash<QString, QHash<QString, QString>> t = {
      {QStringLiteral("V$DATAFILE_HEADER"),
       {{QStringLiteral("FILE#"), QStringLiteral("NUMBER")}, {QStringLiteral("STATUS"), QStringLiteral("VARCHAR2(7)")},
        {QStringLiteral("ERROR"), QStringLiteral("VARCHAR2(18)")}, {QStringLiteral("FORMAT"), QStringLiteral("NUMBER")},
        {QStringLiteral("RECOVER"), QStringLiteral("VARCHAR2(3)")}, {QStringLiteral("FUZZY"), QStringLiteral("VARCHAR2(3)")},
        {QStringLiteral("CREATION_CHANGE#"), QStringLiteral("NUMBER")}, {QStringLiteral("CREATION_TIME"), QStringLiteral("DATE")},
        {QStringLiteral("TABLESPACE_NAME"), QStringLiteral("VARCHAR2(30)")}, {QStringLiteral("TS#"), QStringLiteral("NUMBER")},
        {QStringLiteral("RFILE#"), QStringLiteral("NUMBER")}, {QStringLiteral("RESETLOGS_CHANGE#"), QStringLiteral("NUMBER")},
        {QStringLiteral("RESETLOGS_TIME"), QStringLiteral("DATE")}, {QStringLiteral("CHECKPOINT_CHANGE#"), QStringLiteral("NUMBER")},
        {QStringLiteral("CHECKPOINT_TIME"), QStringLiteral("DATE")}, {QStringLiteral("CHECKPOINT_COUNT"), QStringLiteral("NUMBER")},
        {QStringLiteral("BYTES"), QStringLiteral("NUMBER")}, {QStringLiteral("BLOCKS"), QStringLiteral("NUMBER")},
        {QStringLiteral("NAME"), QStringLiteral("VARCHAR2(513)")}, {QStringLiteral("SPACE_HEADER"), QStringLiteral("VARCHAR2(40)")},
        {QStringLiteral("LAST_DEALLOC_CHANGE#"), QStringLiteral("VARCHAR2(16)")}, {QStringLiteral("CON_ID"), QStringLiteral("NUMBER")}}},
      {QStringLiteral("TS$"),
       {{QStringLiteral("TS#"), QStringLiteral("NUMBER")}, {QStringLiteral("NAME"), QStringLiteral("VARCHAR2(128)")},
        {QStringLiteral("ONLINE$"), QStringLiteral("NUMBER")}, {QStringLiteral("BLOCKSIZE"), QStringLiteral("NUMBER")}}},
      {QStringLiteral("TSQ$"),
       {{QStringLiteral("TS#"), QStringLiteral("NUMBER")}, {QStringLiteral("USER#"), QStringLiteral("NUMBER")},
        {QStringLiteral("MAXBLOCKS"), QStringLiteral("NUMBER")}, {QStringLiteral("BLOCKS"), QStringLiteral("NUMBER")}}},
  };
  return t;
}

}  // namespace

void typeDictionaryColumns(const QString& view, std::vector<ColumnInfo>& columns) {
  bool unknown = false;
  for (const ColumnInfo& c : columns) unknown = unknown || !c.type.known();
  if (!unknown) return;
  static const DictTypes known = describedTypes();
  const auto own = known.byView.constFind(view);
  // the CDB_ form of a view: the DBA_ view's columns and the container's number
  const auto dba = view.startsWith(QLatin1String("CDB_")) ? known.byView.constFind(QStringLiteral("DBA_") + view.mid(4)) : known.byView.constEnd();
  const auto table = tableTypes().constFind(view);
  for (ColumnInfo& c : columns) {
    if (c.type.known()) continue;
    if (table != tableTypes().constEnd() && table->contains(c.name)) {
      c.type = parseTypeText(table->value(c.name));
      continue;
    }
    const auto ref = referenceTypes().constFind(view + u'.' + c.name);
    if (ref != referenceTypes().constEnd()) c.type = parseTypeText(*ref);
    else if (own != known.byView.constEnd() && own->contains(c.name)) c.type = own->value(c.name);
    else if (dba != known.byView.constEnd() && dba->contains(c.name)) c.type = dba->value(c.name);
    else if (known.byName.contains(c.name)) c.type = known.byName.value(c.name);
  }
}

}  // namespace kx::db::sim::sql
