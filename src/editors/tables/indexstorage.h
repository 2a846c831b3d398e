#pragma once
// The storage page of the index and constraint editors: the segment
// attributes of one index over the storage model (tablespace, PCTFREE,
// INITRANS, MAXTRANS, INITIAL, NEXT, extents, buffer pool, LOGGING). Each
// edit goes to the model at once; the model writes the clauses.
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace kx {

class StorageModel;

class TfraKeyStorage : public QWidget {
  Q_OBJECT
 public:
  explicit TfraKeyStorage(StorageModel& model, QWidget* parent = nullptr);
  // Shows the model's values (no change is reported meanwhile).
  void ShowModel();
  // Called after every user edit.
  std::function<void()> OnChange;

  QComboBox* cmbTBS() const { return FcmbTBS; }
  QLineEdit* txtPctFree() const { return FtxtPctFree; }
  QLineEdit* txtTrnInit() const { return FtxtTrnInit; }
  QLineEdit* txtTrnMax() const { return FtxtTrnMax; }
  QLineEdit* txtInit() const { return FtxtInit; }
  QComboBox* cmbInit() const { return FcmbInit; }
  QLineEdit* txtNext() const { return FtxtNext; }
  QComboBox* cmbNext() const { return FcmbNext; }
  QCheckBox* chkLogging() const { return FchkLogging; }

 private:
  void apply();
  StorageModel& FModel;
  bool FShowing = false;
  QComboBox* FcmbTBS = nullptr;
  QLineEdit *FtxtPctFree = nullptr, *FtxtTrnInit = nullptr, *FtxtTrnMax = nullptr;
  QLineEdit *FtxtInit = nullptr, *FtxtNext = nullptr, *FtxtMin = nullptr, *FtxtMax = nullptr, *FtxtPctInc = nullptr;
  QComboBox *FcmbInit = nullptr, *FcmbNext = nullptr, *FcmbBufPool = nullptr;
  QCheckBox* FchkLogging = nullptr;
};

// Fills the storage model's segment values from one dictionary row (sizes
// with units, as the editors show them) and snapshots nothing.
struct KeyStorageRow {
  QString pctFree, iniTrans, maxTrans, tablespace, initial, next, minExtents, maxExtents, pctIncrease, freeLists,
      freeListGroups, bufferPool, logging, duration;
};
void LoadKeyStorage(StorageModel& model, const KeyStorageRow& row);

}  // namespace kx
