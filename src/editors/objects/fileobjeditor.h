#pragma once
// The editors of objects made from a server file: Java class and resource
// (directory and file), library (its file on the server) and directory (path).
// None is altered: a change replaces the object (CREATE OR REPLACE).
#include "editors/objects/fileobjddl.h"
#include "editors/tables/editorskeleton.h"

namespace kx {
class TkxCheckBox;
}

namespace kx::objeditors {

class TfrmFileObject : public TfrmObjectEditor {
  Q_OBJECT
 public:
  enum class FileKind { JavaClass, JavaResource, Library, Directory };
  static TfrmFileObject* Open(FileKind kind, IObjectListWindow* owner, const QString& schema, const QString& name,
                              int openMode);
  static void GetScript(FileKind kind, IObjectListWindow* owner, const QString& schema, const QString& name,
                        QIODevice& stream);

  FileKind FileObjectKind() const { return FFileKind; }
  TkxComboBox* cmbDirectory() const { return FcmbDirectory; }
  TkxStrEdit* txtFileName() const { return FtxtFileName; }
  TkxCheckBox* chkCompile() const { return FchkCompile; }

 protected:
  TfrmFileObject(FileKind kind, IObjectListWindow* owner, QWidget* parent = nullptr);

  QString QuerySQL() const override;
  void BindQuery(db::Query& q) override;
  void ShowRow(db::Query& q) override;
  void AfterLoad() override;
  void BuildCreate(QStringList& s) override;
  void BuildDrop(QStringList& s) override;
  void BuildLoadedCreate(QStringList& s) override { BuildCreate(s); }
  bool DropsBeforeCreate() const override { return false; }
  void CheckInput() override;
  QString DeleteStatement() const override;
  void IsNewChanged() override;

 private:
  static Kind kindOf(FileKind k);
  bool managed() const;

  FileKind FFileKind;
  TkxComboBox* FcmbDirectory = nullptr;
  TkxStrEdit* FtxtFileName = nullptr;
  TkxCheckBox* FchkCompile = nullptr;
};

}  // namespace kx::objeditors
