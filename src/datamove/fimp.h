#pragma once
// TfrmImp: imports a classic export dump with the classic import program:
// everything, chosen users' objects or chosen tables, each source user mapped
// to a target user. TfrmImpList offers the dump's users or tables.
#include <QDialog>

#include "datamove/clienttoolform.h"

class QButtonGroup;
class QGroupBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace kx {
class TkxComboBox;
class TkxNumEdit;
}

namespace kx::datamove {

class TfrmImp : public TfrmClientTool {
  Q_OBJECT
 public:
  explicit TfrmImp(QObject* owner, QWidget* parent = nullptr);
  ~TfrmImp() override;

  static TfrmImp* ShowWindow(IObjectListWindow* owner);

  QButtonGroup* rdoMode = nullptr;
  TkxStrEdit* txtImpFile = nullptr;
  QPushButton* btnList = nullptr;
  QGroupBox* grpUser = nullptr;
  TkxStrEdit* txtFromUser = nullptr;
  TkxComboBox* cmbToUser = nullptr;
  QListWidget* lstUser = nullptr;
  QGroupBox* grpTable = nullptr;
  QPlainTextEdit* txtFromTable = nullptr;
  QListWidget* lstTable = nullptr;
  TkxNumEdit* txtBufSize = nullptr;
  TkxNumEdit* txtRecSize = nullptr;
  QCheckBox *chkGrants = nullptr, *chkIndexes = nullptr, *chkRows = nullptr, *chkConstraints = nullptr;
  QButtonGroup* rdoIncType = nullptr;
  TkxStrEdit* txtIndexFile = nullptr;
  QCheckBox *chkIgnore = nullptr, *chkCommit = nullptr, *chkDestroy = nullptr;
  QWidget* tabSelect = nullptr;
  QWidget* tabOption = nullptr;

  // What the dump holds, as last read.
  QStringList FUserList, FTableList;
  QString FImpBack;

  void rdoModeClick();
  void btnImpFileClick();
  void btnIndexFileClick();
  void btnListClick();
  void btnAddUserClick();
  void btnDelUserClick();
  void lstUserClick();
  void cmbToUserChange();
  void btnAddTableClick();
  void btnDelTableClick();
  void btnExecClick();
  // Reads the dump named in the file box; false (after saying why) when it cannot.
  bool ReadData();
  void RunImport();
  // The content list's choice: users (mode 1) or "owner.table" entries (mode 2).
  void TakeChoice(const QStringList& chosen);

 protected:
  void ConnectionChanged() override;

 private:
  void buildPages();
  void setListLines(QListWidget* list, const QStringList& lines);
  QStringList listLines(const QListWidget* list) const;
  void clearLists();
  QStringList FChosenTables;  // "owner.table" entries picked in the content list
};

// The dump's users or tables for a multiple choice.
class TfrmImpList : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmImpList(TfrmImp* owner);
  ~TfrmImpList() override;
  // Shows the list for the import window's mode and hands the choice over on OK.
  static void ShowWindow(TfrmImp* owner);

  QListWidget* lstObject = nullptr;
  void Refill();
  void btnRefreshClick();

 private:
  void LoadLayout();
  void SaveLayout();
  TfrmImp* FOwner;
};

}  // namespace kx::datamove
