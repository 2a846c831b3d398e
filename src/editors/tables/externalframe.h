#pragma once
// TfraExternal: the access attributes of an external table (inside the
// storage page, with its location list and PROJECT COLUMN) or the external
// attributes of a hybrid partitioned table (in the hybrid-partition
// dialog): default directory, reject limit, access driver, access
// parameters. Writes the CREATE clause, the ALTER TABLE of what changed,
// and tells whether a change forces the table to be created again.
#include <QWidget>

#include "common/ctrlsettings.h"
#include "editors/tables/locationddl.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace kx {

class TEditor;
class TfraLocation;
class TkxForm;
namespace db {
class Connection;
}

class TfraExternal : public QWidget {
  Q_OBJECT
 public:
  // owner: the window marked modified by edits (and whose connection lists
  // the directories).
  TfraExternal(TkxForm* owner, tables::TActionType mode, QWidget* parent = nullptr);

  // Reads the directory names and fills the choices; once per frame.
  void prcCreate();
  // The same with the directory names given (no query).
  void prcCreate(const QStringList& directoryNames);
  bool isCreate() const { return L_bCreate; }
  void SetSettingInf(const GTEXPTInf& inf) { L_wValueInf = inf; }
  const GTEXPTInf& SettingInf() const { return L_wValueInf; }
  void ShowData(const QString& Schema, const QString& ObjName);
  void SetEnabled(bool on);  // isEnabled

  void GetSourceCreate(QStringList& Source) const;
  void GetSourceAlter(QStringList& Source) const;
  void GetSourceAlterPJCol(QStringList& Source, bool i_bForced) const;
  bool IsDropCreate() const;
  // The attributes as the controls show them.
  GTEXPTInf Current() const;

  void chkUnlimitedClick();
  void txtLimitExit();

  QComboBox* cmbDefDir() const { return FcmbDefDir; }
  QCheckBox* chkUnlimited() const { return FchkUnlimited; }
  QLineEdit* txtLimit() const { return FtxtLimit; }
  QComboBox* cmbDriverType() const { return FcmbDriverType; }
  QCheckBox* chkUsedCLOB() const { return FchkUsedCLOB; }
  TEditor* txtParam() const { return FtxtParam; }
  QComboBox* cmbPJCol() const { return FcmbPJCol; }
  TfraLocation* fraLocation() const { return FfraLocation; }
  QWidget* pnlLocation() const { return FpnlLocation; }

 private:
  void OnChange();
  bool useLower() const;

  TkxForm* FOwnerForm = nullptr;
  tables::TActionType L_wActionType;
  QString FSchema, FObjName;
  QStringList L_sDirList;
  bool L_bCreate = true;
  bool L_bLoad = false;
  GTEXPTInf L_wValueInf;
  GTEXPTInf FSaved;       // the controls' snapshot
  QString FSavedLimit;    // what leaving an emptied limit box restores
  QComboBox* FcmbDefDir = nullptr;
  QCheckBox* FchkUnlimited = nullptr;
  QLineEdit* FtxtLimit = nullptr;
  QComboBox* FcmbDriverType = nullptr;
  QCheckBox* FchkUsedCLOB = nullptr;
  TEditor* FtxtParam = nullptr;
  QWidget* FpnlLocation = nullptr;
  TfraLocation* FfraLocation = nullptr;
  QLabel* FlblPJCol = nullptr;
  QComboBox* FcmbPJCol = nullptr;
};

}  // namespace kx
