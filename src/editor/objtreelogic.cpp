#include "editor/objtreelogic.h"

#include <algorithm>

#include "common/kxutils.h"

namespace kx::objtree {

const std::vector<int>& FolderTypes() {
  static const std::vector<int> kTypes = {45, 47, 61, 60, 51, 52};
  return kTypes;
}

QString ObjectsQuery(const QString& owner, const QString& typeName, int dbVer, bool dbaMode) {
  auto cmp = [](const QString& v) { return v == QLatin1String("%") ? QStringLiteral("LIKE ") : QStringLiteral("=    "); };
  QString s;
  auto add = [&s](const QString& piece) { s += QLatin1Char(' ') + piece; };
  add(QStringLiteral("SELECT A.OBJECT_NAME"));
  add(QStringLiteral("FROM   ALL_OBJECTS           A"));
  if (typeName == QLatin1String("TABLE")) {
    add(QStringLiteral("INNER JOIN ALL_TAB_COMMENTS  B"));
    add(QStringLiteral(" ON  A.OWNER       = B.OWNER"));
    add(QStringLiteral(" AND A.OBJECT_NAME = B.TABLE_NAME"));
  }
  add(QStringLiteral("WHERE  A.OWNER       ") + cmp(owner) + QStringLiteral(" :OWNER"));
  add(QStringLiteral("AND    A.OBJECT_TYPE ") + cmp(typeName) + QStringLiteral(" :TYPENAME"));
  if (dbVer > 99999)
    s += dbaMode ? QStringLiteral(" AND A.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN)")
                 : QStringLiteral(" AND A.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN)");
  add(QStringLiteral("ORDER"));
  add(QStringLiteral("BY     A.OBJECT_NAME"));
  return s;
}

QString ColumnsQuery(int dbVer) {
  const bool v11 = dbVer >= 110000;
  return QStringLiteral(" SELECT A.COLUMN_NAME FROM") +
         (v11 ? QStringLiteral(" ALL_TAB_COLS A") : QStringLiteral(" ALL_TAB_COLUMNS A")) +
         QStringLiteral(" WHERE 0 = 0") + QStringLiteral(" AND A.OWNER = :OWNER") +
         QStringLiteral(" AND A.TABLE_NAME = :TABLENAME") +
         (v11 ? QStringLiteral(" AND A.HIDDEN_COLUMN = 'NO' ") : QString()) + QStringLiteral(" ORDER BY") +
         QStringLiteral(" A.COLUMN_ID");
}

QStringList OrderSchemas(QStringList names, const QString& loginUser, bool userFirst) {
  if (!userFirst || names.size() <= 1) return names;
  for (int i = 0; i < names.size(); ++i) {
    if (names.at(i).compare(loginUser, Qt::CaseInsensitive) == 0) {
      names.move(i, 0);
      break;
    }
  }
  return names;
}

QString NodeSelText(std::vector<TNodeSelInfo> nodes) {
  std::stable_sort(nodes.begin(), nodes.end(), [](const TNodeSelInfo& a, const TNodeSelInfo& b) {
    if (a.nLevel != b.nLevel) return a.nLevel < b.nLevel;
    if (a.nParentIndex != b.nParentIndex) return a.nParentIndex < b.nParentIndex;
    return a.nIndex < b.nIndex;
  });
  QString text, prefix;
  const TNodeSelInfo* prev = nullptr;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const TNodeSelInfo& n = nodes[i];
    if (!n.bParentExpanded) continue;
    if (!text.isEmpty() && prev) {
      if (n.nLevel > 2 && n.nLevel == prev->nLevel && n.nObjType == prev->nObjType) text += QStringLiteral(", ");
      else if (prev->nObjType != 3) text += QLatin1Char(' ');
    }
    const bool last = i + 1 == nodes.size();
    static const std::vector<int> kNamed = {45, 47, 51, 52, 60, 61};
    if (!n.sSchema.isEmpty()) {
      text += QuoteName(n.sSchema) + QLatin1Char('.') + QuoteName(n.sText);
    } else if (n.nLevel == 3 && std::find(kNamed.begin(), kNamed.end(), n.nObjType) != kNamed.end()) {
      text += (prefix.isEmpty() ? QString() : prefix + QLatin1Char('.')) + QuoteName(n.sText);
    } else if (n.nObjType == 3 && !last) {
      prefix = QuoteName(n.sText);
      if (nodes[i + 1].nObjType == 2) text += prefix + QLatin1Char(' ');
    } else {
      text += QuoteName(n.sText);
    }
    prev = &n;
  }
  return text;
}

QString RefSearchPattern(const QString& text) { return (QLatin1Char('%') + text + QLatin1Char('%')).toUpper(); }

QString RefSearchQuery(int schemaCount, int dbVer) {
  QStringList binds;
  for (int i = 0; i < schemaCount; ++i) binds << QStringLiteral(":S%1").arg(i);
  const QString schemas = binds.join(QLatin1Char(','));
  const QString colTable = dbVer >= 110000 ? QStringLiteral(" ALL_TAB_COLS COL") : QStringLiteral(" ALL_TAB_COLUMNS COL");
  QString s;
  // Dependencies.
  s += QStringLiteral(" SELECT");
  s += QStringLiteral(" a.type                 AS \"OBJ_TYPE\"");
  s += QStringLiteral(" , a.owner                AS \"OBJ_SCHEMA\"");
  s += QStringLiteral(" , a.name                 AS \"OBJ_NAME\"");
  s += QStringLiteral(" , a.referenced_type      AS \"REF_OBJ_TYPE\"");
  s += QStringLiteral(" , a.referenced_owner     AS \"REF_OBJ_SCHEMA\"");
  s += QStringLiteral(" , a.referenced_name      AS \"REF_OBJ_NAME\"");
  s += QStringLiteral(" , a.referenced_link_name AS \"REF_DB_LINK\"");
  s += QStringLiteral(" FROM");
  s += QStringLiteral(" all_dependencies a");
  s += QStringLiteral(" INNER JOIN all_users us ON us.username = a.owner");
  s += QStringLiteral(" LEFT JOIN all_tab_comments b ON a.referenced_owner = b.owner AND a.referenced_name = b.table_name");
  s += QStringLiteral(" WHERE");
  s += QStringLiteral(" a.owner IN (") + schemas + QStringLiteral(")");
  s += QStringLiteral(" AND UPPER(a.name) LIKE :PATTERN");
  s += QStringLiteral(" AND (a.referenced_type NOT LIKE 'TABLE' OR b.owner IS NOT NULL)");
  // Columns of objects that are not tables (a partitioned table's partitions
  // are not objects of their own here).
  s += QStringLiteral(" UNION ALL");
  s += QStringLiteral(" SELECT");
  s += QStringLiteral(" 'COLUMN'             AS \"OBJ_TYPE\"");
  s += QStringLiteral(" , col.owner            AS \"OBJ_SCHEMA\"");
  s += QStringLiteral(" , col.column_name      AS \"OBJ_NAME\"");
  s += QStringLiteral(" , obj.object_type      AS \"REF_OBJ_TYPE\"");
  s += QStringLiteral(" , col.owner            AS \"REF_OBJ_SCHEMA\"");
  s += QStringLiteral(" , col.table_name       AS \"REF_OBJ_NAME\"");
  s += QStringLiteral(" , ''                 AS \"REF_DB_LINK\"");
  s += QStringLiteral(" FROM");
  s += colTable;
  s += QStringLiteral(" INNER JOIN all_users us ON us.username = col.owner");
  s += QStringLiteral(" INNER JOIN all_objects obj ON obj.owner = col.owner AND obj.object_name = col.table_name"
                      " AND obj.object_type NOT IN ('TABLE', 'TABLE PARTITION', 'TABLE SUBPARTITION')");
  s += QStringLiteral(" WHERE");
  s += QStringLiteral(" col.owner IN (") + schemas + QStringLiteral(")");
  s += QStringLiteral(" AND UPPER(col.column_name) LIKE :PATTERN");
  // Columns of tables that are not materialized views of the same owner.
  s += QStringLiteral(" UNION ALL");
  s += QStringLiteral(" SELECT");
  s += QStringLiteral(" 'COLUMN'             AS \"OBJ_TYPE\"");
  s += QStringLiteral(" , col.owner            AS \"OBJ_SCHEMA\"");
  s += QStringLiteral(" , col.column_name      AS \"OBJ_NAME\"");
  s += QStringLiteral(" , 'TABLE'            AS \"REF_OBJ_TYPE\"");
  s += QStringLiteral(" , col.owner            AS \"REF_OBJ_SCHEMA\"");
  s += QStringLiteral(" , col.table_name       AS \"REF_OBJ_NAME\"");
  s += QStringLiteral(" , ''                 AS \"REF_DB_LINK\"");
  s += QStringLiteral(" FROM");
  s += colTable;
  s += QStringLiteral(" INNER JOIN all_users us ON us.username = col.owner");
  s += QStringLiteral(" INNER JOIN all_tables tbl ON tbl.owner = col.owner AND tbl.table_name = col.table_name");
  s += QStringLiteral(" WHERE");
  s += QStringLiteral(" NOT EXISTS (SELECT 1 FROM all_mviews mv WHERE mv.owner = col.owner AND mv.mview_name = col.table_name)");
  s += QStringLiteral(" AND col.owner IN (") + schemas + QStringLiteral(")");
  s += QStringLiteral(" AND UPPER(col.column_name) LIKE :PATTERN");
  // Synonyms whose target exists.
  s += QStringLiteral(" UNION ALL");
  s += QStringLiteral(" SELECT");
  s += QStringLiteral(" 'SYNONYM'            AS \"OBJ_TYPE\"");
  s += QStringLiteral(" , syn.owner            AS \"OBJ_SCHEMA\"");
  s += QStringLiteral(" , syn.synonym_name     AS \"OBJ_NAME\"");
  s += QStringLiteral(" , obj.object_type      AS \"REF_OBJ_TYPE\"");
  s += QStringLiteral(" , syn.table_owner      AS \"REF_OBJ_SCHEMA\"");
  s += QStringLiteral(" , syn.table_name       AS \"REF_OBJ_NAME\"");
  s += QStringLiteral(" , syn.db_link          AS \"REF_DB_LINK\"");
  s += QStringLiteral(" FROM");
  s += QStringLiteral(" all_synonyms syn");
  s += QStringLiteral(" INNER JOIN all_users us ON us.username = syn.table_owner");
  s += QStringLiteral(" INNER JOIN all_objects obj ON obj.owner = syn.table_owner AND obj.object_name = syn.table_name"
                      " AND obj.object_type NOT IN ('TABLE PARTITION', 'TABLE SUBPARTITION')");
  s += QStringLiteral(" WHERE");
  s += QStringLiteral(" syn.owner IN (") + schemas + QStringLiteral(")");
  s += QStringLiteral(" AND UPPER(syn.synonym_name) LIKE :PATTERN");
  s += QStringLiteral(" ORDER BY 6");
  return s;
}

QString RefSelText(const std::vector<TRefRow>& rows, const QString& loginUser) {
  QStringList parts;
  for (const TRefRow& r : rows) {
    QString t = (!r.RefSchema.isEmpty() && r.RefSchema != loginUser)
                    ? QuoteName(r.RefSchema) + QLatin1Char('.') + QuoteName(r.RefName)
                    : QuoteName(r.RefName);
    if (!r.DbLink.isEmpty()) t += QLatin1Char('@') + QuoteDbLinkName(r.DbLink);
    parts << t;
  }
  return parts.join(QLatin1Char(' '));
}

}  // namespace kx::objtree
