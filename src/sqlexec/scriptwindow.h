#pragma once
// TfrmExecScript: runs SQL script files on one connection. The user
// collects files in the run list (from the file panel or by dropping them),
// orders them and runs them; the log shows each file and each failure.
#include <memory>

#include "app/kxforms.h"

class QAction;
class QComboBox;
class QFileSystemModel;
class QListWidget;
class QTreeView;

namespace kx::db { class Query; }

namespace kx::sqlexec {

class TSqlMemo;

class TfrmExecScript : public TkxForm {
  Q_OBJECT
 public:
  explicit TfrmExecScript(QObject* owner, QWidget* parent = nullptr);
  ~TfrmExecScript() override;

  static TfrmExecScript* ShowWindow(IObjectListWindow* current);

  void actExecExecute();
  void actSelectExecute();
  void actUpExecute() { moveEntry(-1); }
  void actDownExecute() { moveEntry(1); }
  void actDeleteExecute();
  // Opens the selected entries in SQL windows of this connection.
  void OpenEntries();
  void AddFiles(const QStringList& paths);
  void SetFolder(const QString& folder);
  void cmbDBNameChange();

  void DBChange(QObject* sender) override;
  void LoadLayout() override;
  void SaveLayout() override;

  QListWidget* lstScript() const { return FlstScript; }
  TSqlMemo* txtLog() const { return FtxtLog; }
  QTreeView* lstFile() const { return FlstFile; }
  QComboBox* cmbDBName() const { return FcmbDBName; }
  QAction* Action(const QString& name) const;
  // The entry's success mark.
  bool Marked(int entry) const;
  // Log rows marked as failures.
  QList<int> FailureRows() const { return FFailureRows; }

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void buildControls();
  void moveEntry(int delta);
  void updateActions();
  void executeStatement(const QString& text);

  QListWidget* FlstScript = nullptr;
  TSqlMemo* FtxtLog = nullptr;
  QTreeView* FlstFile = nullptr;
  QFileSystemModel* FFiles = nullptr;
  QComboBox* FcmbFolder = nullptr;
  QComboBox* FcmbDBName = nullptr;
  std::unique_ptr<db::Query> FqryExec;
  QList<int> FFailureRows;
};

}  // namespace kx::sqlexec
