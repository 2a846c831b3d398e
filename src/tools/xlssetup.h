#pragma once
// TfrmXLSSetup: the editor of the Excel report definitions, one tab per
// definition document. Closing it rebuilds the report menus.
#include <QDialog>

class QAction;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QTabBar;
class QTableWidget;
class QToolButton;

namespace kx {
class TkxNumEdit;
class TkxStrEdit;
}  // namespace kx

namespace kx::tools {

class TfrmXLSSetup : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmXLSSetup(QWidget* parent = nullptr);
  ~TfrmXLSSetup() override;
  static void ShowWindow();

  QTabBar* tabReport = nullptr;
  QComboBox* cmbDataType = nullptr;
  TkxStrEdit *txtName = nullptr, *txtXlsFile = nullptr;
  QToolButton* btnXLSFile = nullptr;
  TkxNumEdit *txtBodyTop = nullptr, *txtBodyCount = nullptr;
  QButtonGroup* rdoOutputType = nullptr;
  QGroupBox* grpOutputType = nullptr;
  QTableWidget *grdHeaderCol = nullptr, *grdBodyCol1 = nullptr, *grdBodyCol2 = nullptr;
  QAction *actOk = nullptr, *actAdd = nullptr, *actDelete = nullptr, *actRefresh = nullptr, *actExit = nullptr;

  bool LoadReportList();
  bool LoadReport();
  bool SaveReport();
  void cmbDataTypeSelect();
  // Sets a grid cell as a user's edit does (a text in the last row adds a row).
  void SetCell(QTableWidget* grid, int row, int col, const QString& text);
  // The pick list of a grid's item column for the selected kind.
  QStringList PickList(QTableWidget* grid) const;
  // The grid actions on a grid's current row.
  void GridAdd(QTableWidget* grid);
  void GridDelete(QTableWidget* grid);
  void GridMove(QTableWidget* grid, int delta);
  bool Changed() const { return FChanged; }
  // Window position, size and the grids' column widths under GUI\XLSSETUP.
  void LoadWindowLayout();
  void SaveWindowLayout();
  void updateActions();

 protected:
  void done(int r) override;

 private:
  QList<QTableWidget*> grids() const;
  void clearGrid(QTableWidget* g);
  void setChanged() {
    FChanged = true;
    updateActions();
  }
  bool tabChanging(int index);
  QString folder() const;
  bool FChanged = false;
  bool FLoading = false;
  QString FLoadedName, FLastKind;
  int FShownTab = -1;
};

}  // namespace kx::tools
