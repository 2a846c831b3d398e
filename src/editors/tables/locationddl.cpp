#include "editors/tables/locationddl.h"

#include "common/kxutils.h"

namespace kx::tables {

QString LocationEntry(const GTEXPTLocationInf& row, bool useLowerName) {
  const QString dir = row.sDir.trimmed();
  if (dir.isEmpty() && row.sLocation.isEmpty()) return QString();
  if (dir.isEmpty()) return QuoteLiteral(row.sLocation);
  return QuoteName(dir, useLowerName) + QStringLiteral(":") + QuoteLiteral(row.sLocation);
}

QString LocationLine(TActionType mode, const QString& defDir, const QList<GTEXPTLocationInf>& rows,
                     bool useLowerName) {
  QStringList entries;
  for (const GTEXPTLocationInf& r : rows) {
    const QString e = LocationEntry(r, useLowerName);
    if (!e.isEmpty()) entries << e;
  }
  if (entries.isEmpty()) return QString();
  const QString list = QStringLiteral("LOCATION(") + entries.join(QStringLiteral(", ")) + QStringLiteral(")");
  if (mode == eEXTERNAL) return QStringLiteral("\t") + list;
  QString dd;
  if (!defDir.isEmpty()) dd = QStringLiteral("DEFAULT DIRECTORY ") + QuoteName(defDir, useLowerName) + QStringLiteral(" ");
  return QStringLiteral("\t\tEXTERNAL ") + dd + list;
}

}  // namespace kx::tables
