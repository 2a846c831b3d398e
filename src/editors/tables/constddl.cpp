#include "editors/tables/constddl.h"

#include "common/kxutils.h"
#include "editors/storage/storagehost.h"

namespace kx::tables {

int ConstKindOf(const QString& t) {
  if (t == QStringLiteral("P")) return ckPrimary;
  if (t == QStringLiteral("U")) return ckUnique;
  if (t == QStringLiteral("R")) return ckForeign;
  if (t == QStringLiteral("C")) return ckCheck;
  return -1;
}

int ConstDeleteActionOf(const QString& rule) {
  if (rule == QStringLiteral("CASCADE")) return 0;
  if (rule == QStringLiteral("SET NULL")) return 1;
  return 2;
}

bool ConstQueryUsesLiterals(int dbVer) { return dbVer >= 120100; }

QString ConstQuerySQL(int dbVer, const QString& schema, const QString& name) {
  const QString head = QStringLiteral(
      "SELECT TABLE_NAME, CONSTRAINT_TYPE, SEARCH_CONDITION, R_OWNER, R_CONSTRAINT_NAME, DELETE_RULE, STATUS "
      "FROM ALL_CONSTRAINTS WHERE OWNER = ");
  if (ConstQueryUsesLiterals(dbVer))
    return head + QuoteLiteral(schema) + QStringLiteral(" AND CONSTRAINT_NAME = ") + QuoteLiteral(name);
  return head + QStringLiteral(":OWNER AND CONSTRAINT_NAME = :CONST");
}

QString ConstIndexSQL(int dbVer, bool dbaMode) {
  auto ver = [dbVer](int bound, const char* a, const char* b) {
    return QString::fromUtf8(dbVer >= bound ? a : b);
  };
  return QStringLiteral("SELECT PCT_FREE, INI_TRANS, MAX_TRANS, TABLESPACE_NAME, INITIAL_EXTENT, NEXT_EXTENT, "
                        "MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, ") +
         ver(70200, "FREELISTS, FREELIST_GROUPS, ", "' ' FREELISTS, ' ' FREELIST_GROUPS, ") +
         ver(80000, "BUFFER_POOL, LOGGING, ", "' ' BUFFER_POOL, ' ' LOGGING, ") +
         ver(80100, "DURATION ", "' ' DURATION ") +
         (dbaMode ? QStringLiteral("FROM DBA_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME")
                  : QStringLiteral("FROM ALL_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME"));
}

QString ConstConsColSQL() {
  return QStringLiteral(
      "SELECT OWNER, TABLE_NAME, COLUMN_NAME FROM ALL_CONS_COLUMNS WHERE OWNER = :OWNER AND CONSTRAINT_NAME = :NAME "
      "ORDER BY POSITION");
}

QString ConstOwnFkColSQL() {
  return QStringLiteral(
      "SELECT COLUMN_NAME FROM ALL_CONS_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME AND CONSTRAINT_NAME = :CONST "
      "ORDER BY POSITION");
}

QString ConstRefIndexSQL() {
  return QStringLiteral("SELECT INDEX_NAME FROM ALL_INDEXES WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :NAME");
}

QString ConstCheckLine(const QString& condition) {
  // Every line break, the one after the last line too, becomes one blank.
  QStringList lines = condition.split(QLatin1Char('\n'));
  for (QString& l : lines)
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return QStringLiteral("CHECK (") + lines.join(QLatin1Char(' ')) + QStringLiteral(" )");
}

QStringList ConstAddScript(const ConstDef& d, const ConstDdlContext& c, const IStorageFrame* storage) {
  QStringList s;
  s << QStringLiteral("ALTER TABLE ") + c.tablePrefix + QuoteName(d.table) + QStringLiteral(" ADD CONSTRAINT ") +
           QuoteName(d.name);
  auto keyList = [](const QStringList& cols) {
    QStringList q;
    for (const QString& col : cols) q << QuoteName(col);
    return q.join(QStringLiteral(", "));
  };
  switch (d.type) {
    case ckCheck:
      s << ConstCheckLine(d.condition);
      break;
    case ckPrimary:
    case ckUnique:
      s << (d.type == ckPrimary ? QStringLiteral("PRIMARY KEY (") : QStringLiteral("UNIQUE (")) + keyList(d.columns) +
               QStringLiteral(")");
      if (c.usingIndex) {
        s << QStringLiteral("USING INDEX");
        if (storage) storage->GetSourceCreate(s);
      }
      break;
    case ckForeign: {
      QStringList mine, theirs;
      for (const auto& p : d.fkColumns) {
        theirs << p.first;
        mine << p.second;
      }
      QString line = QStringLiteral("FOREIGN KEY (") + keyList(mine) + QStringLiteral(") REFERENCES ") + c.refPrefix +
                     QuoteName(d.refTable) + QStringLiteral("(") + keyList(theirs) + QStringLiteral(")");
      if (d.deleteAction == 0) line += QStringLiteral(" ON DELETE CASCADE");
      else if (d.deleteAction == 1) line += QStringLiteral(" ON DELETE SET NULL");
      s << line;
      break;
    }
    default:
      break;
  }
  s << (d.enabled ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE")) << QStringLiteral("/");
  return s;
}

QStringList ConstDropScript(const ConstDef& d) {
  return {QStringLiteral("ALTER TABLE ") + QuoteName(d.schema) + QStringLiteral(".") + QuoteName(d.table) +
              QStringLiteral(" DROP CONSTRAINT ") + QuoteName(d.name),
          QStringLiteral("/")};
}

QStringList ConstStatusScript(const ConstDef& d) {
  return {QStringLiteral("ALTER TABLE ") + QuoteName(d.schema) + QStringLiteral(".") + QuoteName(d.table) +
              (d.enabled ? QStringLiteral(" ENABLE CONSTRAINT ") : QStringLiteral(" DISABLE CONSTRAINT ")) +
              QuoteName(d.name),
          QStringLiteral("/")};
}

QStringList ConstUsingIndexLines(const QStringList& addScript) {
  QStringList out;
  bool after = false;
  for (const QString& l : addScript) {
    if (l == QStringLiteral("/")) break;
    if (after) out << QStringLiteral("        ") + l;
    else if (l == QStringLiteral("USING INDEX")) after = true;
  }
  return out;
}

}  // namespace kx::tables
