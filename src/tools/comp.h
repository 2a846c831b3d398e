#pragma once
// TfrmComp: the schema comparison window. Two places (a connection and a
// schema, or every schema) are compared object by object by the DDL the
// program generates; the list shows equal, different and one-sided objects,
// opens either side and goes to Excel or the clipboard.
#include <QList>

#include "app/kxforms.h"
#include "tools/compare.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;

namespace kx {
class TkxComboBox;
class TkxListView;
}  // namespace kx

namespace kx::tools {

class TfrmComp : public TkxForm {
  Q_OBJECT
 public:
  // owner: the current connection's object list window.
  explicit TfrmComp(IObjectListWindow* owner, QWidget* parent = nullptr);
  ~TfrmComp() override;
  // Creates and shows a new window (each call opens another one).
  static TfrmComp* ShowWindow(IObjectListWindow* owner);

  IObjectListWindow* OwnerForm2 = nullptr;

  QToolBar* tolCmd = nullptr;
  QToolButton *btnExec = nullptr, *btnOutput = nullptr, *btnExit = nullptr;
  QWidget* pnlPersonalColor = nullptr;
  QWidget* pnlComp = nullptr;
  QGroupBox *grpOption = nullptr, *grpComp1 = nullptr, *grpComp2 = nullptr;
  QCheckBox *chkEqurl = nullptr, *chkNotEqurl = nullptr, *chkOnly1 = nullptr, *chkOnly2 = nullptr;
  QComboBox *cmbDBName1 = nullptr, *cmbDBName2 = nullptr;
  TkxComboBox *cmbSchema1 = nullptr, *cmbSchema2 = nullptr;
  QToolBar* pnlNewObj = nullptr;
  QList<QToolButton*> kindButtons;  // in the order of CompKinds()
  TkxListView* lstComp = nullptr;
  QMenu* popObject = nullptr;
  QAction *mnuOpen = nullptr, *mnuOpen1 = nullptr, *mnuOpen2 = nullptr;
  QMenu* popOutput = nullptr;
  QAction *actOutput = nullptr, *actExcel = nullptr, *actCopy = nullptr;

  void btnExecClick();
  void cmbDBName1Change();
  void cmbDBName2Change();
  void cmbSchema1DropDown();
  void cmbSchema2DropDown();
  void popObjectPopup();
  void mnuOpenClick();
  void mnuOpen1Click();
  void mnuOpen2Click();
  void actExcelExecute();
  void actCopyExecute();
  void updateActions();

  // The rows of the list, in list order.
  QList<CompRow> Rows() const;

  void DBChange(QObject* sender) override;
  void LoadLayout() override;
  void SaveLayout() override;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool CloseQuery() override;

 private:
  void RunCompare();
  QList<CompEntry> ReadObjects(IObjectListWindow* place, const QString& schema, bool* stopped);
  void OpenRows(bool place1, bool place2);
  void pnlCompResize();
  void fillConnections(QComboBox* combo, const QString& select);
  void addRow(const CompRow& row, int kind);
};

}  // namespace kx::tools
