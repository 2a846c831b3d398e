#pragma once
// TfrmImp: imports a classic export dump with the classic import program:
// everything, chosen users' objects or chosen tables, each source user mapped
// to a target user. The dump's users and tables are read from the file.
#include "datamove/fimpbase.h"

namespace kx {
class TkxNumEdit;
}

namespace kx::datamove {

class TfrmImp : public TfrmImportBase {
  Q_OBJECT
 public:
  explicit TfrmImp(QObject* owner, QWidget* parent = nullptr);
  ~TfrmImp() override;

  static TfrmImp* ShowWindow(IObjectListWindow* owner);

  TkxStrEdit* txtImpFile = nullptr;
  TkxNumEdit* txtBufSize = nullptr;
  TkxNumEdit* txtRecSize = nullptr;
  QButtonGroup* rdoIncType = nullptr;
  TkxStrEdit* txtIndexFile = nullptr;
  QCheckBox *chkIgnore = nullptr, *chkCommit = nullptr, *chkDestroy = nullptr;
  QString FImpBack;  // the file name the dump was last read under

  void btnImpFileClick();
  void btnIndexFileClick();
  void btnListClick() override;
  bool ReadData() override;
  void btnExecClick();
  void RunImport();

 protected:
  bool TablesKeepOwner() const override { return false; }

 private:
  void buildPages();
};

}  // namespace kx::datamove
