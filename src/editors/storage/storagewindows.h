#pragma once
// The storage frame's settings dialogs: an external partition's directory
// and files, the table-level attributes of hybrid partitioning and the
// blockchain table settings. Each is modal (through the modal seam) and
// writes the caller's record back only on OK.
#include <QString>
#include <QStringList>

namespace kx {

class TkxForm;
class TfraStorage;
struct BCTInf;
struct GTEXPTInf;
struct GTEXPTObjInf;

class TfrmExternalPartition {
 public:
  // Dialog "frmExternalPartition": the default directory combo `cmbDefDir`
  // and the location grid `grdLocation` (directory, file).
  static bool ShowWindow(TkxForm* owner, const QString& schema, const QString& objName, GTEXPTInf& inf);
  // The partition's EXTERNAL line; nothing without a location.
  static void GetScript(const GTEXPTInf& inf, QStringList& source, bool useLowerName);
};

class TfrmHybridPartition {
 public:
  // Dialog "frmHybridPartition". On OK the record is marked changed and
  // `sql` holds the CREATE block (bCreate) or the ALTER statement; Cancel
  // leaves record and statements as they were.
  static bool ShowWindow(TkxForm* owner, TfraStorage* frame, const QString& schema, const QString& objName,
                         GTEXPTObjInf& rec, QStringList& sql);
};

class TfrmBlockChain {
 public:
  // Dialog "frmBlockChain"; as the hybrid dialog.
  static bool ShowWindow(TkxForm* owner, TfraStorage* frame, const QString& schema, const QString& objName,
                         BCTInf& rec, QStringList& sql);
};

// The key-column picker: the table's columns as a check list in the order
// given, the chosen ones first. True with `names` replaced (unquoted) when the
// user confirmed a choice of at least one column.
bool StorageChooseColumns(TkxForm* host, const QString& owner, const QString& table, QStringList& names);

}  // namespace kx
