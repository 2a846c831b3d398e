#include "editors/objects/mviewddl.h"

#include "common/kxutils.h"

namespace kx::objeditors {

QString MViewQuerySQL(int dbVer, int dbVerEx) {
  QString s = QStringLiteral("SELECT A.REFRESH_METHOD, A.REFRESH_MODE, A.UPDATABLE, ");
  s += dbVer >= 80000 ? QStringLiteral("A.REFRESH_METHOD, ") : QStringLiteral("' ' REFRESH_METHOD, ");
  s += QStringLiteral("A.QUERY, B.CLUSTER_NAME, ");
  s += QStringLiteral("B.PCT_FREE, B.PCT_USED, B.INI_TRANS, B.MAX_TRANS, B.TABLESPACE_NAME, B.INITIAL_EXTENT, "
                      "B.NEXT_EXTENT, ");
  s += QStringLiteral("B.MIN_EXTENTS, B.MAX_EXTENTS, B.PCT_INCREASE, ");
  s += dbVer >= 80000 ? QStringLiteral("B.LOGGING, B.CACHE ") : QStringLiteral("' ' LOGGING, ' ' CACHE ");
  s += dbVerEx >= 9020003 ? QStringLiteral(", B.COMPRESSION ") : QStringLiteral(", '' ");
  s += dbVerEx >= 12020001 ? QStringLiteral(", A.ON_QUERY_COMPUTATION, A.REWRITE_ENABLED ")
                           : QStringLiteral(", '', '' ");
  s += QStringLiteral("FROM ALL_MVIEWS A, ALL_TABLES B WHERE A.OWNER = :OWNER AND A.MVIEW_NAME = :NAME AND "
                      "A.OWNER = B.OWNER AND A.MVIEW_NAME = B.TABLE_NAME");
  return s;
}

QString MViewScheduleQuerySQL() {
  return QStringLiteral("SELECT NEXT_DATE, INTERVAL FROM ALL_REFRESH_CHILDREN WHERE OWNER = :OWNER AND NAME = :NAME");
}

QString MViewMethodWord(MViewMethod m) {
  switch (m) {
    case MViewMethod::Complete: return QStringLiteral("COMPLETE");
    case MViewMethod::Fast: return QStringLiteral("FAST");
    case MViewMethod::Force: return QStringLiteral("FORCE");
  }
  return {};
}

namespace {

QString mviewModeWords(MViewMode m) {
  switch (m) {
    case MViewMode::Commit: return QStringLiteral(" ON COMMIT");
    case MViewMode::Demand: return QStringLiteral(" ON DEMAND");
    case MViewMode::Statement: return QStringLiteral(" ON STATEMENT");
    case MViewMode::None: break;
  }
  return {};
}

}  // namespace

QString MViewStartClause(const QString& startDate, const MViewFormats& f) {
  const QString t = startDate.trimmed();
  if (t.isEmpty()) return {};
  if (t.toUpper().contains(QLatin1String("SYSDATE"))) return QStringLiteral("START WITH ") + startDate + QLatin1Char(' ');
  const QString format = t.size() <= f.dateFormat.size() ? f.dateFormat : f.dateFormat + QLatin1Char(' ') + f.timeOracle;
  return QStringLiteral("START WITH TO_DATE(") + QuoteLiteral(t) + QStringLiteral(", ") + QuoteLiteral(format) +
         QStringLiteral(") ");
}

QStringList MViewCreateScript(const QString& qualified, const MViewDefinition& d, int dbVerEx,
                              const MViewFormats& f, const QStringList& inMemory, const QStringList& storage) {
  QStringList s;
  s << QStringLiteral("CREATE MATERIALIZED VIEW ") + qualified;
  s << inMemory;
  s << storage;
  s << QStringLiteral("REFRESH ") + MViewMethodWord(d.method) + mviewModeWords(d.mode);
  if (d.mode == MViewMode::Demand || d.mode == MViewMode::Statement) {
    QString line = MViewStartClause(d.startDate, f);
    if (!d.nextDate.trimmed().isEmpty()) line += QStringLiteral("NEXT ") + d.nextDate.trimmed();
    if (!line.trimmed().isEmpty()) s << line;
  }
  if (d.forUpdate) s << QStringLiteral("FOR UPDATE");
  if (dbVerEx >= 12020001 && d.queryComputation && d.mode == MViewMode::Demand)
    s << QStringLiteral("ENABLE ON QUERY COMPUTATION");
  s << QStringLiteral("AS");
  s << d.query;
  s << QStringLiteral("/");
  return s;
}

bool MViewNeedsCreate(const MViewDefinition& loaded, const MViewDefinition& now) {
  return loaded.method != now.method || loaded.mode != now.mode || loaded.forUpdate != now.forUpdate ||
         loaded.query.join(QLatin1Char('\n')) != now.query.join(QLatin1Char('\n'));
}

QStringList MViewAlterScript(const QString& head, const MViewDefinition& loaded, const MViewDefinition& now,
                             int dbVerEx, const MViewFormats& f, const QStringList& storageAlter,
                             int compressChange) {
  QStringList clauses = storageAlter;
  QString refresh = loaded.method != now.method ? MViewMethodWord(now.method) : QString();
  refresh += mviewModeWords(now.mode);
  if (!refresh.isEmpty()) clauses << QStringLiteral("REFRESH ") + refresh;
  if (now.mode == MViewMode::Demand && !now.startDate.trimmed().isEmpty()) {
    QString line = MViewStartClause(now.startDate, f);
    line += now.nextDate.trimmed().isEmpty() ? QStringLiteral("NEXT NULL") : QStringLiteral("NEXT ") + now.nextDate.trimmed();
    clauses << line;
  }
  if (dbVerEx >= 12020001 && now.mode == MViewMode::Demand)
    clauses << (now.queryComputation ? QStringLiteral("ENABLE ON QUERY COMPUTATION")
                                     : QStringLiteral("DISABLE ON QUERY COMPUTATION"));
  QStringList s;
  if (clauses.isEmpty()) return s;
  if (dbVerEx >= 9020003 && compressChange < 0) s << head << QStringLiteral("MOVE NOCOMPRESS") << QStringLiteral("/");
  s << head << clauses << QStringLiteral("/");
  if (dbVerEx >= 9020003 && compressChange > 0) s << head << QStringLiteral("MOVE COMPRESS") << QStringLiteral("/");
  return s;
}

QString MViewRefreshCall() { return QStringLiteral("BEGIN DBMS_MVIEW.REFRESH(:LIST); END;"); }

}  // namespace kx::objeditors
