/*
 * Declares the rollback segment editor: accessors for its widgets, Current() to gather the
 * controls into an RbsDefinition, and overrides through which FUndoAuto locks changes and FLoaded
 * decides between alter and create.
 */
#pragma once
// The rollback segment editor: public, tablespace, storage, online; shrink.
// Under automatic undo management the segment is only shown.
#include "admin/admineditor.h"
#include "admin/adminddl.h"

namespace kx {
class TkxCheckBox;
class TkxComboBox;
class TkxNumEdit;
}  // namespace kx

namespace kx::admin {

class TfrmRBS : public TfrmAdminEditor {
  Q_OBJECT
 public:
  static TfrmRBS* Open(IObjectListWindow* owner, const QString& name, int openMode);
  static void GetScript(IObjectListWindow* owner, const QString& name, QIODevice& stream);
  explicit TfrmRBS(IObjectListWindow* owner, QWidget* parent = nullptr);

  // Reads every control into one definition, taking numbers and units as the text shown, which is
  // empty where nothing is set.
  RbsDefinition Current() const;
  bool UndoAuto() const { return FUndoAuto; }
  void actShrinkExecute();

  TkxCheckBox* chkPublic() const { return FchkPublic; }
  TkxCheckBox* chkOnline() const { return FchkOnline; }
  TkxComboBox* cmbTBS() const { return FcmbTBS; }
  TkxNumEdit* txtInit() const { return FtxtInit; }
  TkxComboBox* cmbInit() const { return FcmbInit; }
  TkxNumEdit* txtNext() const { return FtxtNext; }
  TkxComboBox* cmbNext() const { return FcmbNext; }
  TkxNumEdit* txtMin() const { return FtxtMin; }
  TkxNumEdit* txtMax() const { return FtxtMax; }
  TkxNumEdit* txtOptimal() const { return FtxtOptimal; }
  TkxComboBox* cmbOptimal() const { return FcmbOptimal; }
  QAction* actShrink() const { return FactShrink; }

 protected:
  QString QuerySQL() const override;
  void ShowRow(db::Query& q) override;
  void AfterLoad() override;
  void BeforeStart() override;
  void AddToolButtons() override;
  void BuildCreate(QStringList& s) override;
  void BuildAlter(QStringList& s) override;
  void BuildDrop(QStringList& s) override;
  // Overridden so that an existing segment can still be scripted as a create.
  bool IsCreate() const override;
  bool NoChangeReloads() const override { return false; }
  // Changes are locked for the whole window when automatic undo management is on, because
  // FUndoAuto is set only once, in BeforeStart.
  bool ChangesLocked() const override { return FUndoAuto; }
  void UpdateEditorActions() override;
  QString DeleteStatement() const override;

 private:
  TkxCheckBox* FchkPublic = nullptr;
  TkxCheckBox* FchkOnline = nullptr;
  TkxComboBox* FcmbTBS = nullptr;
  TkxNumEdit* FtxtInit = nullptr;
  TkxComboBox* FcmbInit = nullptr;
  TkxNumEdit* FtxtNext = nullptr;
  TkxComboBox* FcmbNext = nullptr;
  TkxNumEdit* FtxtMin = nullptr;
  TkxNumEdit* FtxtMax = nullptr;
  TkxNumEdit* FtxtOptimal = nullptr;
  TkxComboBox* FcmbOptimal = nullptr;
  // Created in AddToolButtons and null until then, which UpdateEditorActions checks for.
  QAction* FactShrink = nullptr;
  // Set in BeforeStart from IsAutoUndoManagement and never changed afterwards.
  bool FUndoAuto = false;
  // Current() as of the last AfterLoad; it is the baseline for RbsAlterScript and
  // RbsNeedsRecreate.
  RbsDefinition FLoaded;
};

}  // namespace kx::admin
