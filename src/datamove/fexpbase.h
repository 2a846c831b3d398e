#pragma once
// TfrmExportBase: what the classic and Data Pump export windows share: the
// export mode, the chosen and available objects, and the entries a caller
// hands over when it opens the window.
#include "datamove/clienttoolform.h"

class QButtonGroup;
class QGroupBox;
class QHBoxLayout;

namespace kx::datamove {

class TSelectionLists;

class TfrmExportBase : public TfrmClientTool {
  Q_OBJECT
 public:
  TfrmExportBase(ClientTool tool, QObject* owner, QWidget* parent = nullptr);
  ~TfrmExportBase() override;

  QButtonGroup* rdoMode = nullptr;
  TSelectionLists* lists = nullptr;
  QWidget* tabSelect = nullptr;

  // Sets the mode (0 whole database, 1 users, 2 tables, 3 tablespaces) and
  // chooses the entries of Item (lines: user names, or owner "." table).
  void Preselect(int mode, const QString& item);
  void rdoModeClick();

 protected:
  void ConnectionChanged() override;
  // The row between the mode and the lists, for the dump file's controls.
  QHBoxLayout* FileRow() const { return FFileRow; }
  QGroupBox* ModeBox() const { return FModeBox; }

 private:
  QGroupBox* FModeBox = nullptr;
  QHBoxLayout* FFileRow = nullptr;
};

}  // namespace kx::datamove
