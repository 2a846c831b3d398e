#pragma once
// TfrmMatrix: the dependency matrix of the objects selected in an object
// list window, on three pages, to Excel or the clipboard.
#include "app/kxforms.h"
#include "tools/matrix.h"

class QAction;
class QMenu;
class QTabBar;
class QTableWidget;
class QToolButton;

namespace kx::tools {

class TfrmMatrix : public TkxForm {
  Q_OBJECT
 public:
  explicit TfrmMatrix(IObjectListWindow* owner, QWidget* parent = nullptr);
  ~TfrmMatrix() override;
  static TfrmMatrix* ShowWindow(IObjectListWindow* owner);

  QTabBar* pagMatrix = nullptr;
  QTableWidget* grdMatrix = nullptr;
  QToolButton *btnRefresh = nullptr, *btnOutput = nullptr, *btnExit = nullptr;
  QMenu* popOutput = nullptr;
  QAction *actExcel = nullptr, *actCopy = nullptr;
  bool L_bAccessDbaTable = false;

  MatrixPage Page() const;
  const DependencyMatrix& Matrix() const { return FMatrix; }
  void Reload(QObject* sender) override;
  void actExcelExecute();
  void actCopyExecute();
  void LoadLayout() override;
  void SaveLayout() override;

 private:
  void show_();
  DependencyMatrix FMatrix;
};

}  // namespace kx::tools
