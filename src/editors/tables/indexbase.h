#pragma once
// TfrmKeyEditor: the object-editor skeleton with the storage page of an
// index or a key ("領域情報", the storage frame after the source page), for
// the index and constraint editors.
#include "editors/tables/editorskeleton.h"

namespace kx {
class StorageModel;
class TfraStorage;
}  // namespace kx

namespace kx::tables {

class TfrmKeyEditor : public TfrmObjectEditor {
  Q_OBJECT
 public:
  QWidget* tabStorage() const { return FtabStorage; }
  TfraStorage* fraStorage() const { return FfraStorage; }
  // The storage clauses as the editor runs them: every changed attribute is
  // written, whatever the display option says.
  StorageModel DdlStorage() const;

 protected:
  TfrmKeyEditor(IObjectListWindow* owner, const Kind& kind, QWidget* parent = nullptr);
  // The skeleton's frame and the storage page.
  void BuildKeyFrame();

 private:
  QWidget* FtabStorage = nullptr;
  TfraStorage* FfraStorage = nullptr;
};

}  // namespace kx::tables
