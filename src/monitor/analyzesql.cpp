#include "monitor/analyzesql.h"

#include <QRegularExpression>

#include "common/kxutils.h"

namespace kx::monitor {

bool IsSamplePercent(const QString& text) {
  static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
  const QString t = text.trimmed();
  if (!number.match(t).hasMatch()) return false;
  const double v = t.toDouble();
  return v > 0 && v <= 100;
}

QString AnalyzeStatement(int objectType, TAnalyzeOption option, const QString& owner, const QString& name,
                         const QString& sample, bool cascade) {
  const QString p = sample.trimmed();
  // Names go into the call as literals of the quoted name: a quote in a name
  // cannot end the literal.
  const QString o = QuoteLiteral(QuoteName(owner));
  const QString n = QuoteLiteral(QuoteName(name));
  const QString qualified = QuoteName(owner) + QLatin1Char('.') + QuoteName(name);
  auto call = [&o](const char* procedure, const QString& rest) -> QString {
    return QStringLiteral("BEGIN DBMS_STATS.") + QLatin1String(procedure) + QStringLiteral("(OWNNAME => ") + o +
           rest + QStringLiteral("); END;");
  };
  switch (objectType) {
    case kAnalyzeTable:
      switch (option) {
        case TAnalyzeOption::Compute:
          return call("GATHER_TABLE_STATS",
                      QStringLiteral(", TABNAME => ") + n + QStringLiteral(", METHOD_OPT => 'FOR ALL INDEXED', CASCADE => FALSE"));
        case TAnalyzeOption::Estimate:
          return call("GATHER_TABLE_STATS", QStringLiteral(", TABNAME => ") + n + QStringLiteral(", ESTIMATE_PERCENT => ") +
                                                p + QStringLiteral(", METHOD_OPT => 'FOR ALL INDEXED', CASCADE => FALSE"));
        case TAnalyzeOption::Delete:
          return call("DELETE_TABLE_STATS", QStringLiteral(", TABNAME => ") + n);
        case TAnalyzeOption::Check:
          return QStringLiteral("ANALYZE TABLE ") + qualified + QStringLiteral(" VALIDATE STRUCTURE ") +
                 (cascade ? QStringLiteral("CASCADE ") : QString());
        case TAnalyzeOption::Chain:
          return QStringLiteral("ANALYZE TABLE ") + qualified + QStringLiteral(" LIST CHAINED ROWS ");
      }
      break;
    case kAnalyzeIndex:
      switch (option) {
        case TAnalyzeOption::Compute:
          return call("GATHER_INDEX_STATS", QStringLiteral(", INDNAME => ") + n);
        case TAnalyzeOption::Estimate:
          return call("GATHER_INDEX_STATS", QStringLiteral(", INDNAME => ") + n + QStringLiteral(", ESTIMATE_PERCENT => ") + p);
        case TAnalyzeOption::Delete:
          return call("DELETE_INDEX_STATS", QStringLiteral(", INDNAME => ") + n);
        case TAnalyzeOption::Check:
          return QStringLiteral("ANALYZE INDEX ") + qualified + QStringLiteral(" VALIDATE STRUCTURE ");
        case TAnalyzeOption::Chain:
          return {};
      }
      break;
    case kAnalyzeCluster: {
      const QString head = QStringLiteral("ANALYZE CLUSTER ") + qualified;
      switch (option) {
        case TAnalyzeOption::Compute:
          return head + QStringLiteral(" COMPUTE STATISTICS ");
        case TAnalyzeOption::Estimate:
          return head + QStringLiteral(" ESTIMATE STATISTICS SAMPLE ") + p + QStringLiteral(" PERCENT");
        case TAnalyzeOption::Delete:
          return head + QStringLiteral(" DELETE STATISTICS ");
        case TAnalyzeOption::Check:
          return head + QStringLiteral(" VALIDATE STRUCTURE ") + (cascade ? QStringLiteral("CASCADE ") : QString());
        case TAnalyzeOption::Chain:
          return head + QStringLiteral(" LIST CHAINED ROWS ");
      }
      break;
    }
    default:
      break;
  }
  return {};
}

}  // namespace kx::monitor
