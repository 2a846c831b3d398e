#pragma once
// TfrmImpdp: imports a Data Pump dump from a directory object on the server.
// The dump's users and tables come from a listing: impdp writes the dump's
// DDL into a SQL file (importing nothing), which is read for CREATE TABLE.
#include "datamove/fimpbase.h"
#include "datamove/impdata.h"

namespace kx::datamove {

class TfrmImpdp : public TfrmImportBase {
  Q_OBJECT
 public:
  explicit TfrmImpdp(QObject* owner, QWidget* parent = nullptr);
  ~TfrmImpdp() override;

  static TfrmImpdp* ShowWindow(IObjectListWindow* owner);

  TkxComboBox* cmbImpdpDirObj = nullptr;
  TkxStrEdit* txtImpdpFile = nullptr;
  QCheckBox* chkInfo = nullptr;
  TkxComboBox* cmbImpdpInfoDirObj = nullptr;
  TkxStrEdit* txtIndexFile = nullptr;
  QCheckBox* chkIgnore = nullptr;
  QButtonGroup* rdoIgnore = nullptr;
  QCheckBox* chkDestroy = nullptr;
  TkxComboBox* cmbImpdpLogDirObj = nullptr;
  QCheckBox* chkSkipError = nullptr;
  QPlainTextEdit* txtParam = nullptr;

  QString ImpdpFilePath;  // the dump directory's folder, ending with "/"
  QString FImpdpBack;     // the key of the last listing

  void GetImportFilePath();
  void rdoModeClick() override;
  void btnListClick() override;
  bool ReadData() override;
  bool ConfirmReread() override;
  void btnExecClick();
  void RunImpdp();
  ImpdpSettings Settings() const;

 protected:
  void ConnectionChanged() override;
  bool TablesKeepOwner() const override { return true; }

 private:
  void buildPages();
  bool readListingFile(const QString& sqlFile);
  bool readListingCloud(const QString& sqlFile);
  void updateIgnoreControls();
};

}  // namespace kx::datamove
