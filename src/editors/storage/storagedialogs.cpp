#include "editors/storage/storagedialogs.h"

#include "common/kxutils.h"

namespace kx {
namespace {

QString BlockChainNoDropLine(const BCTInf& inf) {
  const QString days = inf.sTableInactive.trimmed();
  if (days.isEmpty()) return QStringLiteral("NO DROP");
  return QStringLiteral("NO DROP UNTIL ") + days + QStringLiteral(" DAYS IDLE");
}

QString BlockChainNoDeleteLine(const BCTInf& inf) {
  const QString days = inf.sRowRetent.trimmed();
  QString line = days.isEmpty() ? QStringLiteral("NO DELETE")
                                : QStringLiteral("NO DELETE UNTIL ") + days + QStringLiteral(" DAYS AFTER INSERT");
  if (inf.bLocked) line += QStringLiteral(" LOCKED");
  return line;
}

}  // namespace

void AddExternalLocationRow(GTEXPTInf& inf, const QString& defDir, const QString& dir, const QString& location,
                            bool locationIsNull) {
  inf.sDefDir = defDir;
  if (locationIsNull) return;
  inf.wLocationInf.append(GTEXPTLocationInf{dir, location});
}

GTEXPTInf ExternalPartitionFromDialog(const QString& defDir, const QList<GTEXPTLocationInf>& rows) {
  GTEXPTInf inf;
  for (const GTEXPTLocationInf& row : rows)
    if (!row.sDir.trimmed().isEmpty() || !row.sLocation.trimmed().isEmpty()) inf.wLocationInf.append(row);
  inf.bUsed = !defDir.trimmed().isEmpty() || !inf.wLocationInf.isEmpty();
  if (inf.bUsed) inf.sDefDir = defDir;
  return inf;
}

void ExternalPartitionScript(const GTEXPTInf& inf, QStringList& source, bool useLowerName) {
  if (inf.wLocationInf.isEmpty()) return;
  QStringList entries;
  for (const GTEXPTLocationInf& loc : inf.wLocationInf) {
    if (loc.sDir.trimmed().isEmpty())
      entries << QuoteLiteral(loc.sLocation);
    else
      entries << QuoteName(loc.sDir, useLowerName) + QChar(':') + QuoteLiteral(loc.sLocation);
  }
  QString line = QStringLiteral("\t\tEXTERNAL ");
  if (!inf.sDefDir.trimmed().isEmpty())
    line += QStringLiteral("DEFAULT DIRECTORY ") + QuoteName(inf.sDefDir, useLowerName) + QChar(' ');
  line += QStringLiteral("LOCATION(") + entries.join(QStringLiteral(", ")) + QChar(')');
  source << line;
}

QStringList BlockChainCreateLines(const BCTInf& inf, bool useLowerName) {
  return {BlockChainNoDropLine(inf), BlockChainNoDeleteLine(inf),
          QStringLiteral("HASHING USING \"") + inf.sHashAlg + QStringLiteral("\" VERSION ") +
              QuoteName(inf.sVersion, useLowerName)};
}

QStringList BlockChainAlterLines(const BCTInf& inf, const BCTInf& saved, const QString& schema,
                                 const QString& table, bool useLowerName) {
  const bool dropChanged = inf.sTableInactive != saved.sTableInactive;
  const bool deleteChanged = inf.sRowRetent != saved.sRowRetent || inf.bLocked != saved.bLocked;
  QStringList lines;
  if (!dropChanged && !deleteChanged) return lines;
  lines << QStringLiteral("ALTER TABLE ") + QuoteName(schema, useLowerName) + QChar('.') +
               QuoteName(table, useLowerName);
  if (dropChanged) lines << BlockChainNoDropLine(inf);
  if (deleteChanged) lines << BlockChainNoDeleteLine(inf);
  return lines;
}

}  // namespace kx
