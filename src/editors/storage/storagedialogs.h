#pragma once
// Clause text of the storage frame's settings dialogs, without the dialogs:
// an external partition's EXTERNAL line and the blockchain table clauses.
#include <QString>
#include <QStringList>

#include "common/ctrlsettings.h"

namespace kx {

struct BCTInf {
  bool bChanged = false;
  bool bCreate = false;
  bool bUsed = false;
  QString sTableInactive;
  QString sRowRetent;
  bool bLocked = false;
  QString sHashAlg = QStringLiteral("SHA2_512");
  QString sVersion = QStringLiteral("v1");
};

// One row of a partition's external settings read from the dictionary: the
// default directory is taken, a NULL location adds no entry.
void AddExternalLocationRow(GTEXPTInf& inf, const QString& defDir, const QString& dir, const QString& location,
                            bool locationIsNull);

// The external-partition dialog's OK: the settings from its default
// directory and location rows (directory, file). Rows with neither are left
// out, so no empty LOCATION entry is written.
GTEXPTInf ExternalPartitionFromDialog(const QString& defDir, const QList<GTEXPTLocationInf>& rows);

// The partition's EXTERNAL line (two tabs in front) appended to `source`;
// nothing when the record has no location.
void ExternalPartitionScript(const GTEXPTInf& inf, QStringList& source, bool useLowerName = false);

// NO DROP, NO DELETE and HASHING USING lines of a new blockchain table.
QStringList BlockChainCreateLines(const BCTInf& inf, bool useLowerName = false);
// The ALTER TABLE head and the changed retention lines (no "/"): empty when
// neither retention nor LOCKED differs from `saved`.
QStringList BlockChainAlterLines(const BCTInf& inf, const BCTInf& saved, const QString& schema,
                                 const QString& table, bool useLowerName = false);

// The table-level external attributes of hybrid partitioning as the CREATE
// block ("EXTERNAL PARTITION ATTRIBUTES", "(", ..., ")").
QStringList HybridAttributesCreate(const GTEXPTInf& inf, bool useLowerName = false);
// The ALTER TABLE statement (with its "/") for the attributes that differ
// from `saved`; empty when none does.
QStringList HybridAttributesAlter(const GTEXPTInf& inf, const GTEXPTInf& saved, const QString& schema,
                                  const QString& table, bool useLowerName = false);
// Hybrid partitioning can be switched on for a new table, or for a range or
// list partitioned one; blockchain for a new table or standard, range, list
// or hash storage.
bool CanUseHybrid(bool newTable, const QString& storageCaption);
bool CanUseBlockChain(bool newTable, const QString& storageCaption);

}  // namespace kx
