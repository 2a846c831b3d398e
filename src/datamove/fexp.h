#pragma once
// TfrmExp: exports a whole database, chosen users, tables or tablespaces with
// the classic export program, one window per connection.
#include "datamove/clienttoolform.h"

class QButtonGroup;
class QGroupBox;

namespace kx {
class TkxNumEdit;
}

namespace kx::datamove {

class TSelectionLists;

class TfrmExp : public TfrmClientTool {
  Q_OBJECT
 public:
  explicit TfrmExp(QObject* owner, QWidget* parent = nullptr);
  ~TfrmExp() override;

  // Opens the window on the owner's connection in the given mode (0 whole
  // database, 1 users, 2 tables, 3 tablespaces) with the entries of Item
  // (lines: user names, or owner "." table) chosen. Nothing when the window
  // of that connection is open already.
  static TfrmExp* ShowWindow(IObjectListWindow* owner, int mode, const QString& item);

  QButtonGroup* rdoMode = nullptr;
  TkxStrEdit* txtExpFile = nullptr;
  TSelectionLists* lists = nullptr;
  TkxNumEdit* txtBufSize = nullptr;
  TkxNumEdit* txtRecSize = nullptr;
  QCheckBox *chkGrants = nullptr, *chkIndexes = nullptr, *chkRows = nullptr, *chkConstraints = nullptr;
  QButtonGroup* rdoIncType = nullptr;
  QCheckBox* chkRecord = nullptr;
  QButtonGroup* rdoStatics = nullptr;
  QCheckBox* chkCompress = nullptr;
  QCheckBox* chkConsistent = nullptr;
  QWidget* tabSelect = nullptr;
  QWidget* tabOption = nullptr;

  void SetMode(int mode);
  void rdoModeClick();
  void btnExpFileClick();
  void btnExecClick();
  void RunExport();
  // The settings as the controls hold them.
  ExpSettings Settings() const;

 protected:
  void ConnectionChanged() override;

 private:
  void buildPages();
  void chooseItems(int mode, const QString& item);
  void writeBackOptions();
  QGroupBox* FModeBox = nullptr;
};

}  // namespace kx::datamove
