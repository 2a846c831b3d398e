#pragma once
// TfrmExp: exports a whole database, chosen users, tables or tablespaces with
// the classic export program, one window per connection.
#include "datamove/fexpbase.h"

class QButtonGroup;
class QGroupBox;

namespace kx {
class TkxNumEdit;
}

namespace kx::datamove {

class TfrmExp : public TfrmExportBase {
  Q_OBJECT
 public:
  explicit TfrmExp(QObject* owner, QWidget* parent = nullptr);
  ~TfrmExp() override;

  // Opens the window on the owner's connection in the given mode (0 whole
  // database, 1 users, 2 tables, 3 tablespaces) with the entries of Item
  // (lines: user names, or owner "." table) chosen. Nothing when the window
  // of that connection is open already.
  static TfrmExp* ShowWindow(IObjectListWindow* owner, int mode, const QString& item);

  TkxStrEdit* txtExpFile = nullptr;
  TkxNumEdit* txtBufSize = nullptr;
  TkxNumEdit* txtRecSize = nullptr;
  QButtonGroup* rdoIncType = nullptr;
  QCheckBox* chkRecord = nullptr;
  QButtonGroup* rdoStatics = nullptr;
  QCheckBox* chkCompress = nullptr;
  QCheckBox* chkConsistent = nullptr;

  void btnExpFileClick();
  void btnExecClick();
  void RunExport();
  // The settings as the controls hold them.
  ExpSettings Settings() const;

 private:
  void buildPages();
  void writeBackOptions();
};

}  // namespace kx::datamove
