#pragma once
// TfrmNameTable: the editor of a database's script name table. Registers a
// table (creating it on request), fills it with initial rows and shows its
// rows in the result-grid frame, where they are edited.
#include "app/kxforms.h"
#include "sqlexec/resultframe.h"

class QAction;
class QComboBox;
class QMenu;
class QToolBar;
class QToolButton;

namespace kx {
class TkxComboBox;
}

namespace kx::tools {

class TfrmNameTable : public TkxForm, public IResultHost {
  Q_OBJECT
 public:
  explicit TfrmNameTable(IObjectListWindow* owner, QWidget* parent = nullptr);
  ~TfrmNameTable() override;
  // Shows the editor modally for the connection.
  static void ShowWindow(IObjectListWindow* owner);

  QToolBar* tolCmd = nullptr;
  QToolButton *btnCommit = nullptr, *btnExit = nullptr;
  QMenu* popDataGenerate = nullptr;
  QAction* mnuInstData = nullptr;
  QComboBox* cmbDBName = nullptr;
  TkxComboBox *cmbSchema = nullptr, *cmbName = nullptr;
  TfraData* fraData = nullptr;

  void cmbDBNameSelect();
  void cmbSchemaChange();
  void btnCommitClick();
  void mnuInstDataClick();
  void Reload(QObject* sender) override;
  void DBChange(QObject* sender) override;
  void LoadLayout() override;
  void SaveLayout() override;

  TResultHostKind ResultHostKind() const override { return TResultHostKind::hkNameTable; }
  void RereadResult() override;

 private:
  // The initial fill; false when the user declined.
  bool InitialFill();
  bool TableExists(const QString& owner, const QString& name);
  void ReloadGrid();
  QString DatabaseName() const;
};

}  // namespace kx::tools
