#pragma once
// The storage frame as its hosts (table, index, constraint, cluster,
// materialized view and materialized view log editors) see it.
//
// Protocol, in this order:
//   1. construction: new TfraStorage(hostWindow, parent); index and
//      constraint hosts also call SetBaseTableSource.
//   2. load: Init(schema, name, isNew); the host writes the segment
//      attributes of its own dictionary row (SetSegment, or the controls);
//      optionally SetTableName / SetIsIOT; ShowDefine() (for a new object it
//      reads nothing and keeps the user's choices); after all of its own
//      loading the host's snapshot calls Save().
//   3. editing: the frame sets the host's Modified and emits changed(); the
//      host may ask IsCreate(), IsChangeHybrid(), ActiveStorageType(),
//      IsBlockChain().
//   4. compile: Check() (warns, focuses and aborts silently); IsCreate();
//      then GetSourceCreate, or GetSourceAlterN (clause lines the host wraps
//      into its own ALTER statement), the host's COMPRESS clause,
//      GetSourceAlterP, GetSourceAlterE, GetSourceAlterEPJCol; the table's
//      move action GetSourceAlterM (empty: report
//      StorageNothingToMoveMessage()).
//   5. InitObjInf() when a modified table page is left without compiling.
// Every builder appends complete lines; statements it writes end with "/".
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "editors/storage/storagecontext.h"
#include "editors/storage/storagetypes.h"

class QGroupBox;
class QLabel;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QTreeWidget;

namespace kx {

class TkxForm;
class TkxCheckBox;
class TkxComboBox;
class TkxNumEdit;
class TkxRadioButton;
class TkxStrEdit;
class TkxStringGrid;
class StorageModel;
struct GTEXPTInf;

// The segment attributes of the host's own dictionary row, as it hands them
// to the frame before ShowDefine. Sizes are byte counts (shown with the
// largest unit that divides them); empty texts leave the box empty.
struct StorageSegment {
  QString tablespace;
  QString pctFree, pctUsed, iniTrans, maxTrans;
  QString initialBytes, nextBytes;
  QString minExtents, maxExtents, pctIncrease, freeLists, freeListGroups;
  QString bufferPool;  // "KEEP", "RECYCLE", "DEFAULT" or empty
  bool logging = true;
  bool cache = false;
  // Tables only.
  QString cluster;       // the cluster the table is stored in
  bool rowMovement = false;
  bool isIOT = false;    // IOT_TYPE is "IOT"
  bool compress = false;
  QString duration;      // temporary table: "SYS$SESSION" keeps rows to the session's end
};

// The external-table page: the table editors' external-table frame.
// The storage frame embeds whatever the registered factory makes: Widget()
// is parented into the frame; a page that is not itself a QWidget is deleted
// with the frame.
class IStorageExternalPage {
 public:
  virtual ~IStorageExternalPage() = default;
  virtual QWidget* Widget() = 0;
  virtual bool Prepared() const = 0;  // prcCreate ran
  virtual void Prepare() = 0;         // prcCreate
  virtual void SetInf(const GTEXPTInf& inf) = 0;
  virtual void ShowData(const QString& schema, const QString& table) = 0;
  virtual bool IsDropCreate() const = 0;
  virtual void GetSourceCreate(QStringList& source) = 0;
  virtual void GetSourceAlter(QStringList& source) = 0;
  virtual void GetSourceAlterPJCol(QStringList& source, bool forced) = 0;
};
using StorageExternalPageFactory = std::function<IStorageExternalPage*(TkxForm* host, QWidget* parent)>;
// Registered by the table editors' folder at start-up.
void SetStorageExternalPageFactory(StorageExternalPageFactory factory);

class TfraStorage : public QWidget {
  Q_OBJECT
 public:
  explicit TfraStorage(TkxForm* host, QWidget* parent = nullptr);
  ~TfraStorage() override;

  // --- protocol ---------------------------------------------------------
  void Init(const QString& schema, const QString& objectName, bool newObj);
  void SetSegment(const StorageSegment& seg);
  void ShowDefine();
  void ShowLocalPartInit();
  // Warns, focuses the field and throws the silent cancel (EAbort) when the
  // definition is incomplete.
  void Check();
  void Save();
  bool IsCreate();
  void GetSourceCreate(QStringList& source);
  void GetSourceAlterN(QStringList& source);
  void GetSourceAlterP(QStringList& source);
  void GetSourceAlterM(QStringList& source, bool moveOnline);
  void GetSourceAlterE(QStringList& source);
  void GetSourceAlterEPJCol(QStringList& source);
  void MakeStorageType(TMakeStorageType kind);
  void InitObjInf();

  TStorageType ActiveStorageType() const;
  bool IsHybrid() const;
  bool IsBlockChain() const;
  bool IsChangeHybrid();

  // The table whose partitions, key columns and external settings are read
  // (the object name unless the host says otherwise; the materialized view
  // log host names its log table). Set between Init and ShowDefine.
  QString TableName() const;
  void SetTableName(const QString& name);
  // Partitioning of an index's or constraint's base table.
  TStorageType BaseMode() const;
  void SetIsIOT(bool iot);
  // Index and constraint hosts: where their base table's owner and name are.
  void SetBaseTableSource(std::function<void(QString& owner, QString& table)> source);
  // Table host: its own columns that sit on the cluster key, in key order
  // (the CLUSTER clause names the table's columns; without them the
  // cluster's key column names are written).
  void SetClusterTableColumns(std::function<QStringList()> source);

  // --- controls (names as the frame's resource has them) -----------------
  TkxComboBox* cmbStorageType() const;
  TkxCheckBox* chkCache() const;
  TkxCheckBox* chkLogging() const;
  TkxCheckBox* chkRowMovement() const;
  TkxCheckBox* chkCompress() const;
  QToolButton* btnHybrid() const;
  QToolButton* btnBlockChain() const;
  QStackedWidget* pagStorage() const;
  QWidget* tabDefault() const;
  QWidget* tabPartition() const;
  QWidget* tabCluster() const;
  QWidget* tabTemporary() const;
  QWidget* tabExternal() const;
  TkxNumEdit* txtPctFree() const;
  TkxNumEdit* txtPctUsed() const;
  TkxNumEdit* txtTrnInit() const;
  TkxNumEdit* txtTrnMax() const;
  TkxComboBox* cmbTBS() const;
  TkxNumEdit* txtInit() const;
  TkxComboBox* cmbInit() const;
  TkxNumEdit* txtNext() const;
  TkxComboBox* cmbNext() const;
  TkxNumEdit* txtPctInc() const;
  TkxNumEdit* txtMin() const;
  TkxNumEdit* txtMax() const;
  TkxNumEdit* txtList() const;
  TkxNumEdit* txtListG() const;
  TkxComboBox* cmbBufPool() const;
  TkxCheckBox* chkMapping() const;
  TkxCheckBox* chkOverFlow() const;
  TkxNumEdit* txtPctThreshold() const;
  QGroupBox* grpOverFlow() const;
  TkxComboBox* cmbIOTTBS() const;
  TkxStrEdit* txtPartItem() const;
  TkxStrEdit* txtSubPartItem() const;
  TkxStringGrid* grdPartition() const;
  TkxStringGrid* grdSubPartition() const;
  QWidget* pnlSubPartition() const;
  QToolButton* btnField() const;
  QToolButton* btnPartIns() const;
  QToolButton* btnPartDel() const;
  QToolButton* btnSubField() const;
  QToolButton* btnSubPartIns() const;
  QToolButton* btnSubPartDel() const;
  TkxComboBox* cmbCluster() const;
  QTreeWidget* lstColumn() const;
  TkxRadioButton* rdoTransaction() const;
  TkxRadioButton* rdoSession() const;
  QWidget* ActivePage() const;

  // The model as the controls stand now (for hosts' own questions and tests).
  const StorageModel& Model();

  // Handlers a user reaches through buttons and cells.
  void btnHybridClick();
  void btnBlockChainClick();
  void EditExternalPartition();
  void EditPartitionInMemory(TkxStringGrid* sender);
  void btnPartInsClick(bool sub);
  void btnPartDelClick(bool sub);
  void btnFieldClick(bool sub);

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 signals:
  // Any edit of the frame (the host's Modified is already set).
  void changed();

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace kx
