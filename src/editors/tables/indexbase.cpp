#include "editors/tables/indexbase.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "app/objectlink.h"
#include "common/kxoption.h"
#include "editors/storage/storagehost.h"
#include "editors/storage/storagemodel.h"

namespace kx::tables {

TfrmKeyEditor::TfrmKeyEditor(IObjectListWindow* owner, const Kind& kind, QWidget* parent)
    : TfrmObjectEditor(owner, kind, parent) {}

void TfrmKeyEditor::BuildKeyFrame() {
  BuildFrame();
  FtabStorage = new QWidget;
  FtabStorage->setObjectName(QStringLiteral("tabStorage"));
  auto* stl = new QVBoxLayout(FtabStorage);
  stl->setContentsMargins(0, 0, 0, 0);
  FfraStorage = new TfraStorage(this, FtabStorage);
  connect(FfraStorage, &TfraStorage::changed, this, [this] { SetModifiedByUser(); });
  stl->addWidget(FfraStorage);
  pagObject()->addTab(FtabStorage, QStringLiteral("領域情報"));
}

StorageModel TfrmKeyEditor::DdlStorage() const {
  StorageModel m = FfraStorage->Model();
  StorageHostContext& c = m.ctx;
  c.objType = FKind.objType == 66 ? 66 : 46;
  c.dbVer = DBVer();
  c.dbVerEx = OwnerLink() ? OwnerLink()->DBVerEx() : 0;
  c.sourceMode = SourceMode == smText ? StorageSourceMode::smText : StorageSourceMode::smShow;
  // What the editor runs always carries the storage clauses it changes;
  // the option only decides what the windows show.
  c.showStorageSource = true;
  c.useLowerName = UseLowerName();
  c.groups.Pct = ScriptOption.Pct;
  c.groups.Trn = ScriptOption.Trn;
  c.groups.TBS = ScriptOption.TBS;
  c.groups.Storage = ScriptOption.Storage;
  c.groups.CacheLog = ScriptOption.CacheLog;
  return m;
}

}  // namespace kx::tables
