#pragma once
// The storage frame's state without widgets: every control as a value with
// its snapshot, the partition grids as rows, and the validation, change
// detection and DDL builders that work on them.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "common/ctrlsettings.h"
#include "editors/storage/storagedialogs.h"
#include "editors/storage/storagecontext.h"
#include "editors/storage/storagetypes.h"

namespace kx {

// A text box or combo: its text, its item index (units, buffer pool) and
// the values of the last snapshot.
struct StorageValue {
  QString text;
  int index = -1;
  bool visible = true;
  QString savedText;
  int savedIndex = -1;
  bool IsChanged() const { return text != savedText || index != savedIndex; }
  bool IsNull() const { return text.trimmed().isEmpty(); }
  void Save() {
    savedText = text;
    savedIndex = index;
  }
};

struct StorageFlag {
  bool checked = false;
  bool visible = true;
  bool saved = false;
  bool IsChanged() const { return checked != saved; }
  void Save() { saved = checked; }
};

// Columns of the partition grid.
enum StoragePartCol {
  spcName = 0, spcBound, spcPctFree, spcPctUsed, spcIniTrans, spcMaxTrans, spcExternal, spcInMemory,
  spcTablespace, spcInitial, spcNext, spcMinExt, spcMaxExt, spcPctInc, spcFreeLists, spcFreeListGroups,
  spcBufferPool, spcPartColCount
};
// Columns of the subpartition grid.
enum StorageSubCol { sscPartition = 0, sscName, sscBound, sscInMemory, sscTablespace, sscSubColCount };

struct StorageGridRow {
  QStringList cells;
  int loadPos = 0;  // position at load; 0 for a row added in the grid
  std::shared_ptr<GTEXPTObjInf> ext;  // partition grid column 6
  std::shared_ptr<GTIMPTObjInf> im;   // column 7 (partition) or 3 (subpartition)
};

// A grid: data rows (the trailing empty row included, as the grid keeps it)
// and a positional snapshot of the cells.
class StorageGrid {
 public:
  explicit StorageGrid(int cols, bool keepsEmptyRow = true) : cols_(cols), keepsEmptyRow_(keepsEmptyRow) { Clear(); }
  int Cols() const { return cols_; }
  int Count() const { return static_cast<int>(rows.size()); }
  QString Cell(int row, int col) const;
  void SetCell(int row, int col, const QString& text);
  bool IsNull(int row, int col) const { return Cell(row, col).trimmed().isEmpty(); }
  bool ChangedCell(int row, int col) const;
  QString SavedCell(int row, int col) const;
  bool ChangedRow(int row) const;
  bool IsChanged() const;
  int SaveCount() const { return static_cast<int>(saved_.size()); }
  void Save();
  // Only the trailing empty row (no row at all for a grid that keeps none).
  void Clear();
  // Appends a data row (before the trailing empty row).
  int AddRow(const QStringList& cells, int loadPos = 0);
  QList<StorageGridRow> rows;

 private:
  int cols_;
  bool keepsEmptyRow_;
  QList<QStringList> saved_;
};

class StorageModel : public IStorageFrame {
 public:
  explicit StorageModel(const StorageHostContext& ctx = {});

  StorageHostContext ctx;
  QString schema, objectName;
  bool newObj = true;

  QStringList typeList;  // the storage-type combo's items
  StorageValue storageType;
  StorageFlag chkCache, chkLogging, chkRowMovement, chkCompress, chkMapping, chkOverFlow;
  StorageValue txtPctFree, txtPctUsed, txtTrnInit, txtTrnMax, cmbTBS, txtInit, cmbInit, txtNext, cmbNext,
      txtPctInc, txtMin, txtMax, txtList, txtListG, cmbBufPool;
  StorageValue txtPctThreshold;
  StorageValue txtIOTPctFree, txtIOTPctUsed, txtIOTTrnInit, txtIOTTrnMax, cmbIOTTBS, txtIOTInit, cmbIOTInit,
      txtIOTNext, cmbIOTNext, txtIOTPctInc, txtIOTMin, txtIOTMax, txtIOTList, txtIOTListG, cmbIOTBufPool;
  StorageValue txtPartItem, txtSubPartItem, cmbCluster;
  StorageGrid grdPartition{spcPartColCount};
  StorageGrid grdSubPartition{sscSubColCount};
  QStringList clusterColumns;       // the cluster's key columns (lstColumn)
  QStringList clusterTableColumns;  // the table's columns on the cluster key, in key order
  StorageFlag rdoTransaction, rdoSession;
  TStorageType baseMode = TStorageType::ptNormal;

  bool blockChain = false;
  BCTInf bct, bctSaved;
  bool hybrid = false;
  GTEXPTObjInf hypt;
  QStringList sqlHybridCreate, sqlHybridAlter;  // lines the hybrid dialog wrote
  QStringList externalCreate;                   // the external-table frame's CREATE block
  QStringList externalPJColForced;              // its PROJECT COLUMN statement for a new table
  QStringList externalAlter, externalAlterPJCol;  // its ALTER statements for the changes
  bool externalDropCreate = false;              // its access driver type changed
  // Set by the frame after the user agreed to drop partitions whose external
  // flag was cleared.
  bool dropExternalConfirmed = false;

  // IStorageFrame
  void Init(const QString& schema, const QString& objectName, bool newObj) override;
  StorageCheckResult Check() const override;
  void Save() override;
  bool IsCreate() const override;
  void GetSourceCreate(QStringList& source) const override;
  void GetSourceAlterN(QStringList& source) const override;
  void GetSourceAlterP(QStringList& source) const override;
  void GetSourceAlterM(QStringList& source, bool moveOnline) const override;
  void InitObjInf() override;
  void GetSourceAlterE(QStringList& source) const override;
  void GetSourceAlterEPJCol(QStringList& source) const override;

  TStorageType ActiveStorageType() const { return StorageTypeFromCaption(storageType.text); }
  StoragePage ActivePage() const { return StoragePageOf(ActiveStorageType()); }
  // Chooses a type as the user does: partitions typed so far are dropped.
  void SelectStorageType(TStorageType type);
  void MakeStorageType(TMakeStorageType kind);
  // Visibility of the controls by host kind, version and storage type.
  void ApplyVisibility();
  // A new partition row with its default bound; returns its row index.
  int AddPartition(const QString& name);
  bool IsChangeHybrid() const;

 private:
  bool Group(bool flag) const;
  bool Gate() const;
  QString Q(const QString& name) const;
  QString Head(bool forMove) const;
  QString TableStorageText(bool iot) const;
  QString PartStorageText(int row, bool onlyChanged, bool withFreeLists) const;
  void AppendPartAttrs(int row, QStringList& out) const;
  void AppendInMemory(const std::shared_ptr<GTIMPTObjInf>& im, const QString& indent, bool versionGate,
                      bool onlyChanged, QStringList& out) const;
  QString SubPartitionText(const QString& partName, bool forLocal, bool onlyChangedIm) const;
  void AppendNewPartition(int row, const QString& head, QStringList& out) const;
  void AlterExistingPartition(int row, const QString& head, QStringList& out) const;
  void MoveChangedPartition(int row, const QString& head, bool online, QStringList& out) const;
};

}  // namespace kx
