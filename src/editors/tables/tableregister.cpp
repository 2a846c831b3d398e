/*
 * Registers the table editor for otTable. open forwards to TfrmTable::Open and drops the unnamed
 * bool, and script writes a table's script into a stream through TfrmTable::GetScript, passing on
 * any new schema and name.
 */
#include <QIODevice>

#include "app/frmobject.h"
#include "common/objtypes.h"
#include "editors/tables/registertables.h"
#include "editors/tables/tableeditor.h"

namespace kx::tables {

void RegisterTableEditor() {
  ObjectEditorEntry table;
  table.open = [](TfrmObject* owner, const QString& schema, const QString& name, int mode, bool,
                  int defTopRecord) -> QWidget* { return TfrmTable::Open(owner, schema, name, mode, defTopRecord); };
  table.script = [](TfrmObject* owner, const QString& schema, const QString& name, QIODevice& stream,
                    const QString& newSchema, const QString& newName) {
    TfrmTable::GetScript(owner, schema, name, stream, newSchema, newName);
  };
  RegisterObjectEditor(otTable, table);
}

}  // namespace kx::tables
