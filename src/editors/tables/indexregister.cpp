#include <QIODevice>

#include "app/frmobject.h"
#include "common/objtypes.h"
#include "editors/tables/consteditor.h"
#include "editors/tables/storageexternalpage.h"
#include "editors/tables/indexeditor.h"
#include "editors/tables/registertables.h"
#include "editors/tables/tabreport.h"

namespace kx::tables {

void RegisterIndexConstraintEditors() {
  RegisterStorageExternalPage();
  RegisterTableReportTools();
  ObjectEditorEntry index;
  index.open = [](TfrmObject* owner, const QString& schema, const QString& name, int mode, bool, int) -> QWidget* {
    return TfrmIndex::Open(owner, schema, name, mode);
  };
  index.script = [](TfrmObject* owner, const QString& schema, const QString& name, QIODevice& stream, const QString&,
                    const QString&) { TfrmIndex::GetScript(owner, schema, name, stream); };
  RegisterObjectEditor(otIndex, index);

  ObjectEditorEntry cons;
  cons.open = [](TfrmObject* owner, const QString& schema, const QString& name, int, bool, int) -> QWidget* {
    return TfrmConst::Open(owner, schema, name);
  };
  cons.script = [](TfrmObject* owner, const QString& schema, const QString& name, QIODevice& stream, const QString&,
                   const QString&) { TfrmConst::GetScript(owner, schema, name, stream); };
  RegisterObjectEditor(otConstraint, cons);
}

}  // namespace kx::tables
