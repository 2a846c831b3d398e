#pragma once
// The In-Memory frame's state without widgets and the DDL it writes: the
// table-level clause, column clauses and the ALTER statements for changes.
#include <QString>
#include <QStringList>

#include "common/ctrlsettings.h"
#include "editors/storage/storagecontext.h"
#include "editors/storage/storagemodel.h"

namespace kx {

enum class TObjectType { NONE, TABLE, COLUMN, TABLESPACE, MVIEW, PARTITION, SUBPARTITION };

enum InMemoryCol { imcUse = 0, imcName, imcComp, imcType, imcLength, imcNotNull, imcDefault, imcComment, imcColCount };

struct InMemoryClauseModel {
  int dbVerEx = 19000000;
  bool useLowerName = false;
  TObjectType objType = TObjectType::NONE;
  QString schema, objName;
  bool newObj = false;      // inline mode: clauses inside a CREATE statement
  bool force = false;       // the whole clause, not only the changes
  bool dropCreate = false;  // a materialized view dropped and created again

  StorageFlag chkTBLUse, chkCOLUse;
  StorageValue cmbTBLComp, cmbTBLPriority, cmbTBLDistribute, cmbTBLDuplicate;  // texts; "未指定" = none
  StorageGrid grdColumn{imcColCount, false};

  InMemoryClauseModel();
  bool Active() const { return dbVerEx >= 12010002; }
  bool IsChange() const;
  void Save();
  QString GetTableClause() const;
  // Appends items: a multi-line item holds CR LF between its lines.
  void GetSource(QStringList& s) const;
  // The re-created materialized view loses its column settings: the frame warns.
  bool NeedsDropCreateWarning() const;
  // Known column names of the object (for a table the editor's column grid,
  // its empty entry row included).
  StorageCheckResult Check(const QStringList& knownNames) const;
  // What the In-Memory dialog hands back on OK for a partition or subpartition.
  GTIMPTInf DialogResult() const;
};

}  // namespace kx
