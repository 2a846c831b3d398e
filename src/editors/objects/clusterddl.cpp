#include "editors/objects/clusterddl.h"

#include "common/kxutils.h"

namespace kx::objeditors {
namespace {

QString clusterSizeClause(const ClusterDefinition& d) {
  if (d.size.trimmed().isEmpty()) return {};
  QString unit;
  if (d.sizeUnit == QLatin1String("TB")) unit = QStringLiteral("T");
  else if (d.sizeUnit == QLatin1String("GB")) unit = QStringLiteral("G");
  else if (d.sizeUnit == QLatin1String("MB")) unit = QStringLiteral("M");
  else if (d.sizeUnit == QLatin1String("KB")) unit = QStringLiteral("K");
  return QStringLiteral("SIZE ") + d.size.trimmed() + unit;
}

}  // namespace

QString ClusterQuerySQL(int dbVer) {
  return QStringLiteral("SELECT CLUSTER_TYPE, HASHKEYS, KEY_SIZE, CACHE, PCT_FREE, PCT_USED, INI_TRANS, MAX_TRANS, "
                        "TABLESPACE_NAME, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, "
                        "FREELISTS, FREELIST_GROUPS, ") +
         (dbVer >= 80000 ? QStringLiteral("BUFFER_POOL ") : QStringLiteral("' ' BUFFER_POOL ")) +
         QStringLiteral("FROM ALL_CLUSTERS WHERE OWNER = :OWNER AND CLUSTER_NAME = :NAME");
}

QString ClusterHashQuerySQL() {
  return QStringLiteral("SELECT HASH_EXPRESSION FROM ALL_CLUSTER_HASH_EXPRESSIONS WHERE OWNER = :OWNER AND "
                        "CLUSTER_NAME = :NAME");
}

QString ClusterColumnsQuerySQL(int dbVer) {
  return QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, ") +
         (dbVer >= 90000 ? QStringLiteral("CHAR_LENGTH, ") : QStringLiteral("DATA_LENGTH, ")) +
         (dbVer >= 90000 ? QStringLiteral("CHAR_USED ") : QStringLiteral("'B' CHAR_USED ")) +
         QStringLiteral("FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_ID");
}

QString ClusterTablesQuerySQL(bool dbaMode) {
  // Oracle keeps the mapping in DBA_ and USER_CLU_COLUMNS only: without the
  // DBA views just the user's own clusters can be listed, never another
  // owner's cluster of the same name.
  return dbaMode ? QStringLiteral("SELECT TABLE_NAME, TAB_COLUMN_NAME, CLU_COLUMN_NAME FROM DBA_CLU_COLUMNS "
                                  "WHERE OWNER = :OWNER AND CLUSTER_NAME = :NAME")
                 : QStringLiteral("SELECT TABLE_NAME, TAB_COLUMN_NAME, CLU_COLUMN_NAME FROM USER_CLU_COLUMNS "
                                  "WHERE CLUSTER_NAME = :NAME AND :OWNER = USER");
}

QString ClusterKeyLine(const ClusterKeyColumn& c) {
  QString line = QStringLiteral("    ") + QuoteName(c.name);
  const int pad = 31 - GetDBCSByteLength(QuoteName(c.name));
  if (pad > 0) line += QString(pad, QLatin1Char(' '));
  if (!line.endsWith(QLatin1Char(' '))) line += QLatin1Char(' ');
  line += c.type;
  if (!c.size.trimmed().isEmpty()) line += QLatin1Char('(') + c.size.trimmed() + QLatin1Char(')');
  return line + QLatin1Char(',');
}

QStringList ClusterCreateScript(const QString& qualified, const ClusterDefinition& d, const QStringList& storage,
                                bool withCache) {
  QStringList s;
  s << QStringLiteral("CREATE CLUSTER ") + qualified;
  s << QStringLiteral("(");
  for (const ClusterKeyColumn& c : d.columns)
    if (!c.name.trimmed().isEmpty()) s << ClusterKeyLine(c);
  s.last().chop(1);
  s << QStringLiteral(")");
  if (!d.hash) {
    s << QStringLiteral("INDEX");
  } else {
    // An empty HASHKEYS is not written: the server would refuse the line.
    QString line;
    if (!d.hashKeys.trimmed().isEmpty()) line = QStringLiteral("HASHKEYS ") + d.hashKeys.trimmed();
    if (!d.hashIs.trimmed().isEmpty())
      line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("HASH IS ") + d.hashIs.trimmed();
    if (!line.isEmpty()) s << line;
  }
  const QString size = clusterSizeClause(d);
  if (!size.isEmpty()) s << size;
  s << storage;
  if (withCache) s << (d.cache ? QStringLiteral("CACHE") : QStringLiteral("NOCACHE"));
  s << QStringLiteral("/");
  return s;
}

bool ClusterNeedsCreate(const ClusterDefinition& loaded, const ClusterDefinition& now) {
  if (loaded.hash != now.hash || loaded.hashKeys != now.hashKeys || loaded.hashIs != now.hashIs) return true;
  if (loaded.columns.size() != now.columns.size()) return true;
  for (size_t i = 0; i < now.columns.size(); ++i)
    if (loaded.columns[i].name != now.columns[i].name || loaded.columns[i].type != now.columns[i].type ||
        loaded.columns[i].size != now.columns[i].size)
      return true;
  return false;
}

QStringList ClusterAlterScript(const QString& head, const ClusterDefinition& loaded, const ClusterDefinition& now,
                               const QStringList& storageAlter) {
  QStringList list;
  if ((loaded.size != now.size || loaded.sizeUnit != now.sizeUnit) && !now.size.trimmed().isEmpty())
    list << clusterSizeClause(now);
  list << storageAlter;
  if (loaded.cache != now.cache) list << (now.cache ? QStringLiteral("CACHE") : QStringLiteral("NOCACHE"));
  QStringList s;
  if (list.isEmpty()) return s;
  s << head << list << QStringLiteral("/");
  return s;
}

QString ClusterCheckColumns(const std::vector<ClusterKeyColumn>& rows, int* row, int* col) {
  static const QStringList kNeedSize{QStringLiteral("VARCHAR2"), QStringLiteral("NVARCHAR2"), QStringLiteral("RAW")};
  int keys = 0;
  for (int i = 0; i < int(rows.size()); ++i) {
    const ClusterKeyColumn& c = rows[size_t(i)];
    *row = i;
    if (c.name.trimmed().isEmpty()) {
      if (c.type.trimmed().isEmpty() && c.size.trimmed().isEmpty()) continue;
      *col = 0;
      return QStringLiteral("列の名前を指定して下さい。");
    }
    ++keys;
    if (c.type.trimmed().isEmpty()) {
      *col = 1;
      return QStringLiteral("列の型を指定して下さい。");
    }
    if (c.size.trimmed().isEmpty() && kNeedSize.contains(c.type.trimmed())) {
      *col = 2;
      return QStringLiteral("列の長さを指定して下さい。");
    }
  }
  if (keys == 0) {
    *row = 0;
    *col = 0;
    return QStringLiteral("クラスタキー列を１つ以上指定して下さい。");
  }
  return {};
}

}  // namespace kx::objeditors
