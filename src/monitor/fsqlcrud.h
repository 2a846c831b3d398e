#pragma once
// TfrmSQLCRUD: the table access matrix. The distinct statements of the
// server's trace files are explained one by one (each inside a savepoint
// that is rolled back at once) and every table access of their plans becomes
// a row: the table, a mark in C, R (F for a full scan), U or D, and the
// statement. The list is limited to one owner's tables and, optionally, to
// ticked tables.
#include <QDateTime>

#include "monitor/tracewindow.h"

class QCheckBox;
class QDateEdit;
class QListWidget;
class QMenu;
class QSplitter;
class QTimeEdit;

namespace kx {
class TkxComboBox;
}

namespace kx::monitor {

class TfrmSQLCRUD : public TfrmTraceWindow {
  Q_OBJECT
 public:
  static TfrmSQLCRUD* ShowWindow(IObjectListWindow* owner);
  ~TfrmSQLCRUD() override;

  enum { colTable, colC, colR, colU, colD, colSQL };

  QCheckBox* chkPerseSQL = nullptr;
  TkxComboBox* cmbOwner = nullptr;
  QListWidget* lstTable = nullptr;
  TkxListView* lstCRUD = nullptr;

  void Reload(QObject* sender) override;
  void LoadLayout() override;
  void SaveLayout() override;
  void cmbOwnerSelect();
  void ShowCRUDList();
  // The literal remover handed to the trace reading.
  void RemoveLiterals(QString& sql) const;
  bool actSelectFolderExecute() override;
  void actCopyExecute();

 private:
  explicit TfrmSQLCRUD(IObjectListWindow* owner);
  void build();
  QString ResolveFolder();
  void Bound() override;

  bool FRebound = false;  // a rebind fills the owners only
};

}  // namespace kx::monitor
