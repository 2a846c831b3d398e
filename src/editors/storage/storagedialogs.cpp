/*
 * Builds the clause text behind the storage frame's settings dialogs from their records. It covers
 * an external partition's settings and its EXTERNAL line, the retention and hashing lines of a
 * blockchain table, and the table-level external attributes of hybrid partitioning. The ALTER
 * builders compare the current record with a saved one, write only the parts that differ, and
 * return nothing when none does. Two predicates decide from the storage type's caption whether
 * hybrid or blockchain may be switched on. Names go through QuoteName with the caller's lower-case
 * choice, and file names through QuoteLiteral.
 */
#include "editors/storage/storagedialogs.h"

#include "common/kxutils.h"

namespace kx {
namespace {

// An empty or blank inactivity count gives the bare NO DROP; otherwise the trimmed count is
// placed, e.g. " 16 " gives NO DROP UNTIL 16 DAYS IDLE.
QString BlockChainNoDropLine(const BCTInf& inf) {
  const QString days = inf.sTableInactive.trimmed();
  if (days.isEmpty()) return QStringLiteral("NO DROP");
  return QStringLiteral("NO DROP UNTIL ") + days + QStringLiteral(" DAYS IDLE");
}

// Same pattern for row retention, with LOCKED added after either form, e.g. retention 365 with
// bLocked set gives NO DELETE UNTIL 365 DAYS AFTER INSERT LOCKED.
QString BlockChainNoDeleteLine(const BCTInf& inf) {
  const QString days = inf.sRowRetent.trimmed();
  QString line = days.isEmpty() ? QStringLiteral("NO DELETE")
                                : QStringLiteral("NO DELETE UNTIL ") + days + QStringLiteral(" DAYS AFTER INSERT");
  if (inf.bLocked) line += QStringLiteral(" LOCKED");
  return line;
}

}  // namespace

// The default directory is overwritten on every call, so when one partition has several dictionary
// rows the last row's directory stays; locations are appended in call order.
void AddExternalLocationRow(GTEXPTInf& inf, const QString& defDir, const QString& dir, const QString& location,
                            bool locationIsNull) {
  inf.sDefDir = defDir;
  if (locationIsNull) return;
  inf.wLocationInf.append(GTEXPTLocationInf{dir, location});
}

// A row is kept when its directory or its file is non-blank after trimming. bUsed is true when a
// default directory or at least one kept row remains, and the default directory is stored only
// then, so an all-blank dialog yields an empty, unused record.
GTEXPTInf ExternalPartitionFromDialog(const QString& defDir, const QList<GTEXPTLocationInf>& rows) {
  GTEXPTInf inf;
  for (const GTEXPTLocationInf& row : rows)
    if (!row.sDir.trimmed().isEmpty() || !row.sLocation.trimmed().isEmpty()) inf.wLocationInf.append(row);
  inf.bUsed = !defDir.trimmed().isEmpty() || !inf.wLocationInf.isEmpty();
  if (inf.bUsed) inf.sDefDir = defDir;
  return inf;
}

void ExternalPartitionScript(const GTEXPTInf& inf, QStringList& source, bool useLowerName) {
  // Without locations nothing is written, even when a default directory is set.
  if (inf.wLocationInf.isEmpty()) return;
  QStringList entries;
  for (const GTEXPTLocationInf& loc : inf.wLocationInf) {
    // A location without a directory is written as the literal alone; with one, as the quoted
    // directory, a colon and the literal. The entries are joined with ", " inside LOCATION( ).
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
  // Always three lines, in the order NO DROP, NO DELETE, HASHING USING. The hash algorithm goes
  // inside double quotes exactly as stored; the version goes through QuoteName.
  return {BlockChainNoDropLine(inf), BlockChainNoDeleteLine(inf),
          QStringLiteral("HASHING USING \"") + inf.sHashAlg + QStringLiteral("\" VERSION ") +
              QuoteName(inf.sVersion, useLowerName)};
}

QStringList BlockChainAlterLines(const BCTInf& inf, const BCTInf& saved, const QString& schema,
                                 const QString& table, bool useLowerName) {
  // Changes are found by plain string comparison, so a count that differs only in blanks still
  // counts as changed.
  const bool dropChanged = inf.sTableInactive != saved.sTableInactive;
  const bool deleteChanged = inf.sRowRetent != saved.sRowRetent || inf.bLocked != saved.bLocked;
  QStringList lines;
  if (!dropChanged && !deleteChanged) return lines;
  // GetSourceAlterN drops this first head line because its host supplies the head, and
  // GetSourceAlterP adds the closing "/" itself.
  lines << QStringLiteral("ALTER TABLE ") + QuoteName(schema, useLowerName) + QChar('.') +
               QuoteName(table, useLowerName);
  if (dropChanged) lines << BlockChainNoDropLine(inf);
  if (deleteChanged) lines << BlockChainNoDeleteLine(inf);
  return lines;
}

QStringList HybridAttributesCreate(const GTEXPTInf& inf, bool useLowerName) {
  // Each optional part appears only when non-blank. The access parameters are copied untrimmed
  // between their own parentheses, and UNLIMITED wins over a typed limit. With every field blank,
  // the result is just the head and the two parentheses.
  QStringList s{QStringLiteral("EXTERNAL PARTITION ATTRIBUTES"), QStringLiteral("(")};
  if (!inf.sDriverType.trimmed().isEmpty()) s << QStringLiteral("\tTYPE ") + inf.sDriverType.trimmed();
  if (!inf.sDefDir.trimmed().isEmpty())
    s << QStringLiteral("\tDEFAULT DIRECTORY ") + QuoteName(inf.sDefDir.trimmed(), useLowerName);
  if (!inf.sParam.trimmed().isEmpty()) {
    s << (inf.bUsedCLOB ? QStringLiteral("\tACCESS PARAMETERS USING CLOB") : QStringLiteral("\tACCESS PARAMETERS"))
      << QStringLiteral("\t(") << inf.sParam << QStringLiteral("\t)");
  }
  if (inf.bUnlimited)
    s << QStringLiteral("\tREJECT LIMIT UNLIMITED");
  else if (!inf.sLimit.trimmed().isEmpty())
    s << QStringLiteral("\tREJECT LIMIT ") + inf.sLimit.trimmed();
  s << QStringLiteral(")");
  return s;
}

QStringList HybridAttributesAlter(const GTEXPTInf& inf, const GTEXPTInf& saved, const QString& schema,
                                  const QString& table, bool useLowerName) {
  QStringList body;
  // A part is written when it differs from `saved` and is non-blank now, so clearing a value
  // writes nothing for it.
  if (inf.sDefDir != saved.sDefDir && !inf.sDefDir.trimmed().isEmpty())
    body << QStringLiteral("DEFAULT DIRECTORY ") + QuoteName(inf.sDefDir.trimmed(), useLowerName);
  if ((inf.sParam != saved.sParam || inf.bUsedCLOB != saved.bUsedCLOB) && !inf.sParam.trimmed().isEmpty())
    body << (inf.bUsedCLOB ? QStringLiteral("ACCESS PARAMETERS USING CLOB") : QStringLiteral("ACCESS PARAMETERS"))
         << QStringLiteral("(") << inf.sParam << QStringLiteral(")");
  // The limit text is compared only while not unlimited. Switching to UNLIMITED writes REJECT
  // LIMIT UNLIMITED; switching back writes the typed limit, or nothing when it is blank.
  if (inf.bUnlimited != saved.bUnlimited || (!inf.bUnlimited && inf.sLimit != saved.sLimit)) {
    if (inf.bUnlimited)
      body << QStringLiteral("REJECT LIMIT UNLIMITED");
    else if (!inf.sLimit.trimmed().isEmpty())
      body << QStringLiteral("REJECT LIMIT ") + inf.sLimit.trimmed();
  }
  if (body.isEmpty()) return {};
  return QStringList{QStringLiteral("ALTER TABLE ") + QuoteName(schema, useLowerName) + QChar('.') +
                     QuoteName(table, useLowerName)}
         << body << QStringLiteral("/");
}

bool CanUseHybrid(bool newTable, const QString& caption) {
  // Captions are compared as exact strings, so for an existing table any other caption, and an
  // empty one, refuses.
  return newTable || caption == QStringLiteral("レンジパーティション") || caption == QStringLiteral("リストパーティション");
}

bool CanUseBlockChain(bool newTable, const QString& caption) {
  return newTable || caption == QStringLiteral("標準") || caption == QStringLiteral("レンジパーティション") ||
         caption == QStringLiteral("リストパーティション") || caption == QStringLiteral("ハッシュパーティション");
}

}  // namespace kx
