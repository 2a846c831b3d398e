#pragma once
// TfrmSQLBldConnect: the join dialog of the query designer. Edits the two
// columns, the comparison and the outer-join side of one join, or deletes it.
#include <QDialog>

class QButtonGroup;
class QGroupBox;

namespace kx {
class TkxComboBox;
class TkxCheckBox;
}  // namespace kx

namespace kx::sqlexec {

class QueryDesign;

class TfrmSQLBldConnect : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSQLBldConnect(QWidget* parent = nullptr);

  // Edits join `join` of the design. True when the dialog closed with OK or
  // through Delete (the join is then gone from the design).
  static bool ShowWindow(QueryDesign& design, int join);

  QGroupBox* grpTable1 = nullptr;
  TkxComboBox* cmbColumn1 = nullptr;
  TkxCheckBox* chkLeftFull = nullptr;
  QGroupBox* rdoConnectType = nullptr;
  QButtonGroup* FConnectTypes = nullptr;
  QGroupBox* grpTable2 = nullptr;
  TkxComboBox* cmbColumn2 = nullptr;
  TkxCheckBox* chkRightFull = nullptr;

  int ConnectTypeIndex() const;
  void SetConnectTypeIndex(int index);

 private:
  QueryDesign* FDesign = nullptr;
  int FConnect = -1;   // the join edited; -1 after a delete
};

}  // namespace kx::sqlexec
