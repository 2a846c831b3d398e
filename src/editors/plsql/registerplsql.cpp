#include "editors/plsql/registerplsql.h"

#include <QApplication>
#include <QIODevice>

#include "app/apphooks.h"
#include "app/editorlink.h"
#include "app/frmobject.h"
#include "common/fileutils.h"
#include "common/objtypes.h"
#include "editors/plsql/commentwindow.h"
#include "editors/plsql/execproc.h"
#include "editors/plsql/samplewindow.h"
#include "editors/plsql/templatewindow.h"
#include "editors/plsql/sourceeditor.h"

namespace kx::plsql {

void RegisterEditors() {
  for (const int code : {int(otJavaSource), int(otProcedure), int(otFunction), int(otPackage), int(otPackageBody),
                         int(otType), int(otTypeBody)}) {
    ObjectEditorEntry e;
    e.open = [code](TfrmObject* owner, const QString& schema, const QString& name, int mode, bool,
                    int) -> QWidget* { return TfrmSource::Open(owner, schema, name, code, mode); };
    // The object list reads its scripts back in the file encoding.
    e.script = [code](TfrmObject* owner, const QString& schema, const QString& name, QIODevice& stream,
                      const QString&, const QString&) {
      TfrmSource::GetScript(owner, schema, name, code, stream, GetFileEncoding());
    };
    RegisterObjectEditor(code, e);
  }
  // The runner, from the object list, the workspace pane and the source editor.
  RegisterRunner();
  // The program's own samples, for a user who has none yet.
  TfrmSample::InstallSamples(QStringLiteral(":/sample/"));

  // The templates search for the words selected in the active editor.
  app::RegisterOpener(QStringLiteral("actViewTemplate"), [](IObjectListWindow*) {
    QString word;
    QWidget* f = QApplication::focusWidget();
    if (auto* ed = f ? dynamic_cast<IEditorCommands*>(f) : nullptr) word = ed->SelText();
    TfrmTemplate::ShowWindow(word);
  });
  RegisterObjectListTool(QStringLiteral("actComment"), [](const ObjectListToolCall& c) {
    if (!c.items.isEmpty()) TfrmComment::Open(c.owner, c.items);
  });
}

}  // namespace kx::plsql
