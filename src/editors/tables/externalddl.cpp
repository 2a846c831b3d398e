#include "editors/tables/externalddl.h"

#include "common/kxutils.h"

namespace kx::tables {

namespace {
bool externalHasParam(const GTEXPTInf& v) { return !v.sParam.isEmpty(); }

QString externalLimitLine(const GTEXPTInf& v) {
  if (v.bUnlimited) return QStringLiteral("REJECT LIMIT UNLIMITED");
  if (!v.sLimit.isEmpty()) return QStringLiteral("REJECT LIMIT ") + v.sLimit;
  return QString();
}
}  // namespace

QStringList ExternalDriverTypes(int dbVerEx) {
  QStringList t{QString(), QStringLiteral("ORACLE_LOADER"), QStringLiteral("ORACLE_DATAPUMP"),
                QStringLiteral("ORACLE_BIGDATA")};
  if (dbVerEx >= 18000000) t << QStringLiteral("ORACLE_HDFS") << QStringLiteral("ORACLE_HIVE");
  return t;
}

QStringList ExternalCreateClause(TActionType mode, const GTEXPTInf& v, bool useLowerName) {
  QStringList s;
  const QString tab = QStringLiteral("\t");
  s << (mode == eEXTERNAL ? QStringLiteral("ORGANIZATION EXTERNAL") : QStringLiteral("EXTERNAL PARTITION ATTRIBUTES"));
  s << QStringLiteral("(");
  if (!v.sDriverType.isEmpty()) s << tab + QStringLiteral("TYPE ") + v.sDriverType;
  if (!v.sDefDir.isEmpty()) s << tab + QStringLiteral("DEFAULT DIRECTORY ") + QuoteName(v.sDefDir, useLowerName);
  if (externalHasParam(v)) {
    s << tab + (v.bUsedCLOB ? QStringLiteral("ACCESS PARAMETERS USING CLOB") : QStringLiteral("ACCESS PARAMETERS"));
    s << tab + QStringLiteral("(") << v.sParam << tab + QStringLiteral(")");
  }
  const QString limit = externalLimitLine(v);
  if (mode == eEXTERNAL) {
    const QString loc = LocationLine(eEXTERNAL, QString(), v.wLocationInf, useLowerName);
    if (!loc.isEmpty()) s << loc;
    s << QStringLiteral(")");
    if (!limit.isEmpty()) s << limit;
  } else {
    if (!limit.isEmpty()) s << tab + limit;
    s << QStringLiteral(")");
  }
  return s;
}

QStringList ExternalAlter(TActionType mode, const QString& schema, const QString& table, const GTEXPTInf& cur,
                          const GTEXPTInf& saved, bool locationsChanged, bool useLowerName) {
  const bool dirChanged = cur.sDefDir != saved.sDefDir;
  const bool limitChanged = cur.bUnlimited != saved.bUnlimited || cur.sLimit != saved.sLimit;
  const bool paramChanged = cur.sParam != saved.sParam;
  if (!dirChanged && !limitChanged && !paramChanged && !locationsChanged) return {};
  QStringList s;
  s << QStringLiteral("ALTER TABLE ") + QuoteName(schema, useLowerName) + QStringLiteral(".") +
           QuoteName(table, useLowerName);
  if (dirChanged) s << QStringLiteral("DEFAULT DIRECTORY ") + QuoteName(cur.sDefDir, useLowerName);
  if (externalHasParam(cur) && paramChanged) {
    s << (cur.bUsedCLOB ? QStringLiteral("ACCESS PARAMETERS USING CLOB") : QStringLiteral("ACCESS PARAMETERS"));
    s << QStringLiteral("(") << cur.sParam << QStringLiteral(")");
  }
  if (mode == eEXTERNAL && locationsChanged) {
    QString loc = LocationLine(eEXTERNAL, QString(), cur.wLocationInf, useLowerName);
    loc.remove(QLatin1Char('\t')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    if (!loc.isEmpty()) s << loc;
  }
  if (limitChanged) {
    const QString limit = externalLimitLine(cur);
    if (!limit.isEmpty()) s << limit;
  }
  s << QStringLiteral("/");
  return s;
}

QStringList ExternalProjectColumn(const QString& schema, const QString& table, const GTEXPTInf& cur,
                                  const GTEXPTInf& saved, bool forced, bool useLowerName) {
  const QString c = cur.sPJCol;
  const bool write = (!c.isEmpty() && c != saved.sPJCol) || (forced && !c.isEmpty() && c != QStringLiteral("ALL"));
  if (!write) return {};
  return {QStringLiteral("ALTER TABLE ") + QuoteName(schema, useLowerName) + QStringLiteral(".") +
          QuoteName(table, useLowerName) + QStringLiteral(" PROJECT COLUMN ") + c};
}

bool ExternalDropCreate(const GTEXPTInf& cur, const GTEXPTInf& saved) { return cur.sDriverType != saved.sDriverType; }

}  // namespace kx::tables
