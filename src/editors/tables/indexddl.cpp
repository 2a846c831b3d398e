#include "editors/tables/indexddl.h"

#include "common/kxutils.h"
#include "editors/storage/storagehost.h"

namespace kx::tables {

namespace {
QString indexVer(int dbVer, int bound, const QString& s1, const QString& s2) { return dbVer >= bound ? s1 : s2; }
}  // namespace

int IndexKindOf(const QString& tableType, const QString& indexType) {
  if (tableType == QStringLiteral("CLUSTER")) return ikCluster;
  if (indexType.contains(QStringLiteral("FUNCTION-BASED")) || indexType.contains(QStringLiteral("DOMAIN")))
    return ikFunction;
  return ikTable;
}

bool IndexTypeIsBitmap(const QString& indexType) { return indexType.contains(QStringLiteral("BITMAP")); }
bool IndexTypeIsReverse(const QString& indexType) { return indexType.contains(QStringLiteral("/REV")); }

QString IndexQuerySQL(int dbVer, bool dbaMode, bool userForm) {
  QString s = QStringLiteral("SELECT UNIQUENESS, TABLE_TYPE, ") +
              indexVer(dbVer, 80000, QStringLiteral("INDEX_TYPE, "), QStringLiteral("' ' INDEX_TYPE, ")) +
              QStringLiteral("TABLE_OWNER, TABLE_NAME, ") +
              QStringLiteral("PCT_FREE, INI_TRANS, MAX_TRANS, TABLESPACE_NAME, INITIAL_EXTENT, NEXT_EXTENT, ") +
              QStringLiteral("MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, ") +
              indexVer(dbVer, 70200, QStringLiteral("FREELISTS, FREELIST_GROUPS, "),
                       QStringLiteral("' ' FREELISTS, ' ' FREELIST_GROUPS, ")) +
              indexVer(dbVer, 80000, QStringLiteral("BUFFER_POOL, LOGGING, "),
                       QStringLiteral("' ' BUFFER_POOL, ' ' LOGGING, ")) +
              indexVer(dbVer, 80100, QStringLiteral("DURATION "), QStringLiteral("' ' DURATION ")) +
              QStringLiteral(", ") +
              indexVer(dbVer, 110100, QStringLiteral("VISIBILITY "), QStringLiteral("' ' VISIBILITY ")) +
              // The index type of a domain index, so that a re-create keeps it.
              indexVer(dbVer, 80100, QStringLiteral(", ITYP_OWNER, ITYP_NAME, PARAMETERS "),
                       QStringLiteral(", ' ' ITYP_OWNER, ' ' ITYP_NAME, ' ' PARAMETERS "));
  if (dbaMode) return s + QStringLiteral("FROM DBA_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME");
  if (userForm) return s + QStringLiteral("FROM USER_INDEXES WHERE INDEX_NAME = :NAME");
  return s + QStringLiteral("FROM ALL_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME");
}

QString IndexTabColSQL() {
  return QStringLiteral("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_ID");
}

QString IndexIdxColSQL() {
  return QStringLiteral(
      "SELECT COLUMN_NAME FROM ALL_IND_COLUMNS WHERE INDEX_OWNER = :OWNER AND INDEX_NAME = :NAME ORDER BY COLUMN_POSITION");
}

QString IndexIdxExpSQL() {
  return QStringLiteral(
      "SELECT A.COLUMN_EXPRESSION, B.DESCEND FROM ALL_IND_EXPRESSIONS A, ALL_IND_COLUMNS B "
      "WHERE A.INDEX_OWNER = :OWNER AND A.INDEX_NAME = :NAME AND B.INDEX_OWNER = :OWNER AND B.INDEX_NAME = :NAME "
      "AND A.COLUMN_POSITION = B.COLUMN_POSITION AND B.COLUMN_NAME = :COLUMN_NAME ORDER BY A.COLUMN_POSITION");
}

QString IndexExpressionList(const QString& text) {
  QString out;
  for (const QString& raw : text.split(QLatin1Char('\n'))) {
    const QString line = TrimWhite(raw);
    if (line.isEmpty()) continue;
    if (!out.isEmpty() && !out.endsWith(QLatin1Char(','))) out += QStringLiteral(", ");
    out += line;
  }
  return out;
}

QStringList IndexCreateScript(const IndexDef& d, const IndexDdlContext& c, const IStorageFrame* storage) {
  QStringList s;
  const bool keys = d.kind != ikCluster && !d.IsDomain();
  s << QStringLiteral("CREATE ") + (keys && d.unique ? QStringLiteral("UNIQUE ") : QString()) +
           (keys && d.bitmap ? QStringLiteral("BITMAP ") : QString()) + QStringLiteral("INDEX ") + c.indexPrefix +
           QuoteName(d.name);
  const QString reverse = d.reverse && !d.IsDomain() ? QStringLiteral(" REVERSE") : QString();
  if (d.kind == ikCluster) {
    s << QStringLiteral("ON CLUSTER ") + c.tablePrefix + QuoteName(d.tableName);
  } else {
    s << QStringLiteral("ON ") + c.tablePrefix + QuoteName(d.tableName);
    if (d.kind == ikTable) {
      QStringList cols;
      for (const QString& col : d.columns) cols << QuoteName(col);
      s << QStringLiteral("(") + cols.join(QStringLiteral(", ")) + QStringLiteral(")") + reverse;
    } else {
      s << QStringLiteral("(") + IndexExpressionList(d.expressions) + QStringLiteral(")") + reverse;
    }
  }
  if (d.IsDomain()) {
    s << QStringLiteral("INDEXTYPE IS ") + QuoteName(d.indexTypeOwner) + QStringLiteral(".") +
             QuoteName(d.indexTypeName);
    if (!d.parameters.trimmed().isEmpty()) s << QStringLiteral("PARAMETERS (") + QuoteLiteral(d.parameters) + QStringLiteral(")");
  } else if (storage) {
    storage->GetSourceCreate(s);
  }
  if (IndexHasVisibility(c.dbVer)) s << (d.visible ? QStringLiteral("VISIBLE") : QStringLiteral("INVISIBLE"));
  s << QStringLiteral("/");
  return s;
}

QStringList IndexAlterScript(const IndexDef& loaded, const IndexDef& now, const IndexDdlContext& c,
                             const IStorageFrame* storage) {
  QStringList s;
  const QString head = QStringLiteral("ALTER INDEX ") + QuoteName(now.schema) + QStringLiteral(".") + QuoteName(now.name);
  QStringList clauses;
  if (storage) storage->GetSourceAlterN(clauses);
  // Oracle changes an index's PCTFREE, and the extents of its segment, only
  // when it rebuilds the index.
  auto needsRebuild = [](const QString& clause) {
    if (clause.startsWith(QStringLiteral("PCTFREE "))) return true;
    if (!clause.startsWith(QStringLiteral("STORAGE("))) return false;
    for (const char* w : {"INITIAL ", "NEXT ", "MINEXTENTS ", "MAXEXTENTS ", "PCTINCREASE ", "FREELISTS ", "FREELIST GROUPS "})
      if (clause.contains(QLatin1String(w))) return true;
    return false;
  };
  QStringList rebuild;
  for (int i = clauses.size() - 1; i >= 0; --i)
    if (needsRebuild(clauses[i])) rebuild.prepend(clauses.takeAt(i));
  if (!clauses.isEmpty()) s << head << clauses << QStringLiteral("/");
  if (!rebuild.isEmpty()) s << head + QStringLiteral(" REBUILD") << rebuild << QStringLiteral("/");
  if (IndexHasVisibility(c.dbVer) && loaded.visible != now.visible)
    s << head << (now.visible ? QStringLiteral("VISIBLE") : QStringLiteral("INVISIBLE")) << QStringLiteral("/");
  if (storage) storage->GetSourceAlterP(s);
  return s;
}

QStringList IndexDropScript(const IndexDef& d) {
  return {QStringLiteral("DROP INDEX ") + QuoteName(d.schema) + QStringLiteral(".") + QuoteName(d.name),
          QStringLiteral("/")};
}

bool IndexNeedsCreate(const IndexDef& loaded, const IndexDef& now, bool storageIsCreate) {
  if (storageIsCreate) return true;
  return loaded.kind != now.kind || loaded.unique != now.unique || loaded.bitmap != now.bitmap ||
         loaded.reverse != now.reverse || loaded.tableOwner != now.tableOwner || loaded.tableName != now.tableName ||
         loaded.columns != now.columns || loaded.expressions != now.expressions;
}

}  // namespace kx::tables
