#pragma once
// TfrmImportBase: what the classic and Data Pump import windows share: the
// import mode, the user mappings and table entries, the dump's content as
// last listed, and the list dialog (TfrmImpList) that chooses from it.
#include <QDialog>

#include "datamove/clienttoolform.h"

class QButtonGroup;
class QGroupBox;
class QHBoxLayout;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace kx {
class TkxComboBox;
}

namespace kx::datamove {

class TfrmImportBase : public TfrmClientTool {
  Q_OBJECT
 public:
  TfrmImportBase(ClientTool tool, QObject* owner, QWidget* parent = nullptr);
  ~TfrmImportBase() override;

  QButtonGroup* rdoMode = nullptr;
  QPushButton* btnList = nullptr;
  QGroupBox* grpUser = nullptr;
  TkxStrEdit* txtFromUser = nullptr;
  TkxComboBox* cmbToUser = nullptr;
  QListWidget* lstUser = nullptr;
  QGroupBox* grpTable = nullptr;
  QPlainTextEdit* txtFromTable = nullptr;
  QListWidget* lstTable = nullptr;
  QWidget* tabSelect = nullptr;

  // What the dump holds, as last listed: users, and tables as owner "." table.
  QStringList FUserList, FTableList;

  virtual void rdoModeClick();
  virtual void btnListClick() = 0;
  // Reads the dump's content again; false (after saying why) when it cannot.
  virtual bool ReadData() = 0;
  // The list dialog's refresh may ask first.
  virtual bool ConfirmReread() { return true; }
  // The list dialog's choice: users (mode 1) or "owner.table" entries (mode 2).
  void TakeChoice(const QStringList& chosen);

  void btnAddUserClick();
  void btnDelUserClick();
  void lstUserClick();
  void cmbToUserChange();
  void btnAddTableClick();
  void btnDelTableClick();

  QStringList UserLines() const;
  QStringList TableLines() const;
  void SetUserLines(const QStringList& lines);
  // The lists as the settings keep them: every line followed by CR LF.
  QString UserListText() const;
  QString TableListText() const;
  void SetTableLines(const QStringList& lines);

 protected:
  void ConnectionChanged() override;
  // The row under the mode, for the dump file's controls; "一覧" ends it.
  QHBoxLayout* FileRow() const { return FFileRow; }
  // Whether chosen tables keep their owner: impdp reads a bare TABLES entry
  // as the importing user's, imp refuses qualified names.
  virtual bool TablesKeepOwner() const = 0;
  void ClearLists();
  // The checks before a run shared by both windows; false after a warning.
  bool CheckSelection(QWidget* fileBox);
  QStringList FChosenTables;  // the "owner.table" entries picked in the list dialog

 private:
  QHBoxLayout* FFileRow = nullptr;
};

// The dump's users or tables for a multiple choice.
class TfrmImpList : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmImpList(TfrmImportBase* owner);
  ~TfrmImpList() override;
  // Shows the list for the import window's mode and hands the choice over on OK.
  static void ShowWindow(TfrmImportBase* owner);

  QListWidget* lstObject = nullptr;
  void Refill();
  void btnRefreshClick();

 private:
  QString layoutKey() const;
  void loadLayout();
  void saveLayout();
  TfrmImportBase* FOwner;
};

}  // namespace kx::datamove
