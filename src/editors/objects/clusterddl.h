#pragma once
// Cluster statements without widgets: key column lines aligned by display
// width, index or hash clusters, SIZE with its unit letter; CACHE alone and
// SIZE are altered, the rest needs DROP + CREATE.
#include <QString>
#include <QStringList>
#include <vector>

namespace kx::objeditors {

struct ClusterKeyColumn {
  QString name;
  QString type;
  QString size;  // as shown ("10", "7,2", "10 CHAR")
};

struct ClusterDefinition {
  bool hash = false;
  QString hashKeys;
  QString hashIs;
  QString size;      // number
  QString sizeUnit;  // "TB", "GB", "MB", "KB", "B"
  bool cache = false;
  std::vector<ClusterKeyColumn> columns;
};

// Binds :OWNER, :NAME.
QString ClusterQuerySQL(int dbVer);
QString ClusterHashQuerySQL();
QString ClusterColumnsQuerySQL(int dbVer);
// The tables stored in the cluster and their key columns.
QString ClusterTablesQuerySQL(bool dbaMode);

// One key column line: four blanks, the quoted name padded to display
// width 31, at least one blank, the type and "(size)", ",".
QString ClusterKeyLine(const ClusterKeyColumn& c);
// storage: the storage frame's lines; withCache: the CACHE/NOCACHE line.
QStringList ClusterCreateScript(const QString& qualified, const ClusterDefinition& d,
                                const QStringList& storage = {}, bool withCache = true);
// True when the change needs DROP + CREATE (CACHE and SIZE alone do not).
bool ClusterNeedsCreate(const ClusterDefinition& loaded, const ClusterDefinition& now);
// head: "ALTER CLUSTER SCHEMA.NAME".
QStringList ClusterAlterScript(const QString& head, const ClusterDefinition& loaded, const ClusterDefinition& now,
                               const QStringList& storageAlter = {});
// Key grid checks: empty text when fine, else the message; *row/*col the cell.
QString ClusterCheckColumns(const std::vector<ClusterKeyColumn>& rows, int* row, int* col);

}  // namespace kx::objeditors
