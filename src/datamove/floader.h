#pragma once
// TfrmLoader: unloads chosen tables into SQL*Loader control and data files,
// and loads a file into the database with the loader program.
#include "datamove/clienttoolform.h"

namespace kx {
class TkxNumEdit;
}

namespace kx::datamove {

class TSelectionLists;

class TfrmLoader : public TfrmClientTool {
  Q_OBJECT
 public:
  explicit TfrmLoader(QObject* owner, QWidget* parent = nullptr);
  ~TfrmLoader() override;

  // Opens the window with the entries of Item (owner "." table lines) chosen.
  static TfrmLoader* ShowWindow(IObjectListWindow* owner, const QString& item);

  QWidget* tabUnload = nullptr;
  QWidget* tabLoad = nullptr;
  TkxStrEdit* txtSaveDir = nullptr;
  QCheckBox* chkCtlFile = nullptr;
  QCheckBox* chkDataFile = nullptr;
  TSelectionLists* lists = nullptr;
  TkxStrEdit* txtControlFile = nullptr;
  TkxStrEdit* txtDataFile = nullptr;
  TkxStrEdit* txtBadFile = nullptr;
  TkxStrEdit* txtDiscardFile = nullptr;
  TkxNumEdit *txtDiscard = nullptr, *txtSkip = nullptr, *txtLoad = nullptr, *txtErrors = nullptr,
             *txtRows = nullptr, *txtBindSize = nullptr;
  QCheckBox* chkDirect = nullptr;

  void LoadTableList();
  void txtControlFileExit();
  void btnExecClick();
  void UnloadTables();
  void RunLoader();

 protected:
  void ConnectionChanged() override;

 private:
  void buildPages();
  // Writes one table's files; the number of values holding a line break.
  int unloadTable(const QString& owner, const QString& table, const QString& saveDir);
};

}  // namespace kx::datamove
