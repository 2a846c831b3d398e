#pragma once
// The widget-free side of the storage frame's host protocol: what the frame
// reads of its host and the options, its check result, and the calls of the
// protocol as the model implements them. Hosts include storagehost.h.
#include <QString>
#include <QStringList>

namespace kx {

// How the host is producing text: its own windows (`smShow`) or script output
// of the object list (`smText`), where the script option groups apply.
enum class StorageSourceMode { smShow, smText };

// The script option groups of the storage clauses (the TEXTOUT options).
struct StorageScriptGroups {
  bool Pct = true;
  bool Trn = true;
  bool TBS = true;
  bool Storage = true;
  bool CacheLog = true;
};

// Everything the frame reads of its host window and of the options.
struct StorageHostContext {
  int objType = 45;         // 45 table, 46 index, 59 cluster, 61 mview, 62 mview log, 66 constraint
  int dbVer = 190000;       // server version as the connection window encodes it
  int dbVerEx = 19000000;   // the finer encoding (12.1.0.2 = 12010002)
  StorageSourceMode sourceMode = StorageSourceMode::smShow;
  bool showStorageSource = true;  // the option that puts storage clauses into editor DDL
  bool callFromTable = false;     // set by the table editor while it compiles
  StorageScriptGroups groups;
  bool useLowerName = false;
  // Base table of an index or constraint host (its owner and name controls).
  QString baseOwner;
  QString baseTable;
};

// One validation failure: the message the frame shows and where the focus goes.
// `field` names the control (e.g. "txtPartItem", "grdPartition"); row and
// column are 1-based grid coordinates when the field is a grid.
struct StorageCheckResult {
  bool ok = true;
  QString message;
  QString field;
  int row = -1;
  int col = -1;
  // Set when the failure can be overridden by the user's confirmation
  // (for example dropping a partition whose external flag was cleared).
  bool askToConfirm = false;
};

// The calls a host makes, in protocol order: Init, (host writes the segment
// attributes), ShowDefine, Save after its own load; at compile Check,
// IsCreate, then GetSourceCreate or GetSourceAlterN, GetSourceAlterP,
// GetSourceAlterE, GetSourceAlterEPJCol; the table's move action
// GetSourceAlterM; InitObjInf when a modified table page is left.
class IStorageFrame {
 public:
  virtual ~IStorageFrame() = default;
  virtual void Init(const QString& schema, const QString& objectName, bool newObj) = 0;
  virtual StorageCheckResult Check() const = 0;
  virtual void Save() = 0;
  virtual bool IsCreate() const = 0;
  virtual void GetSourceCreate(QStringList& source) const = 0;
  virtual void GetSourceAlterN(QStringList& source) const = 0;
  virtual void GetSourceAlterP(QStringList& source) const = 0;
  virtual void GetSourceAlterE(QStringList& source) const = 0;
  virtual void GetSourceAlterEPJCol(QStringList& source) const = 0;
  // Empty when nothing can be moved; the host then reports kStorageNothingToMove.
  virtual void GetSourceAlterM(QStringList& source, bool moveOnline) const = 0;
  virtual void InitObjInf() = 0;
};

// The move action's message when the frame has nothing to move.
QString StorageNothingToMoveMessage();

}  // namespace kx
