#pragma once
// The tablespace editor: one tablespace of one connection (or a new one),
// its kind, flags, default storage, extent and segment management, data
// files, contents, free space and In-Memory default. Statements come from
// the widget-free TbsScriptModel.
#include <QString>
#include <memory>

#include "app/kxforms.h"

class QAction;
class QIODevice;
class QTabWidget;
class QWidget;

namespace kx {

class IObjectListWindow;
class TEditor;
class TfraInMemory;
class TkxCheckBox;
class TkxComboBox;
class TkxListView;
class TkxNumEdit;
class TkxStrEdit;
class TkxStringGrid;
class TfrmObject;

class TfrmTBS : public TkxForm {
  Q_OBJECT
 public:
  // Opens (or brings forward) the editor; nullptr when one was already open.
  static TfrmTBS* Open(TfrmObject* owner, const QString& name, int openMode);
  // The CREATE script of an existing tablespace, without a window.
  static void GetScript(TfrmObject* owner, const QString& name, QIODevice& stream);
  ~TfrmTBS() override;

  void ChangedIsNew() override;
  void Compile(QObject* sender = nullptr) override;
  void Reload(QObject* sender = nullptr) override;
  void LoadLayout() override;
  void SaveLayout() override;

  void actCoalesceExecute();
  void actDeleteExecute();
  void popOpenClick();
  void popDelClick();

  TkxStrEdit* txtName() const;
  TkxComboBox* cmbType() const;
  TkxCheckBox* chkOnline() const;
  TkxCheckBox* chkLogging() const;
  TkxCheckBox* chkReadOnly() const;
  TkxNumEdit* txtInit() const;
  TkxComboBox* cmbInit() const;
  TkxNumEdit* txtNext() const;
  TkxNumEdit* txtMin() const;
  TkxNumEdit* txtMax() const;
  TkxNumEdit* txtPctInc() const;
  TkxNumEdit* txtLocalSize() const;
  TkxComboBox* cmbLocalSize() const;
  TkxNumEdit* txtBlockSize() const;
  TkxComboBox* cmbBlockSize() const;
  TkxComboBox* cmbExtManagement() const;
  TkxComboBox* cmbSegManagement() const;
  TkxStringGrid* grdFile() const;
  TkxListView* lstObject() const;
  TkxListView* lstFreeSpace() const;
  TfraInMemory* fraInMemory() const;
  TEditor* txtSQL() const;
  QTabWidget* pagObject() const;
  QWidget* tabDefine() const;
  QWidget* tabSource() const;
  QWidget* tabContents() const;
  QWidget* tabFreeSpace() const;
  QWidget* tabInMemory() const;
  QAction* actCompile() const;
  QAction* actCoalesce() const;
  QAction* actDelete() const;
  QAction* actRefresh() const;

  // The load of the active page (also after compile, reload and coalesce).
  void pagObjectChange();

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  TfrmTBS(TfrmObject* owner, const QString& name, bool scriptOnly);
  struct Impl;
  std::unique_ptr<Impl> d;
};

// Registers the tablespace editor with the object list (type code 69).
void RegisterStorageEditors();

}  // namespace kx
