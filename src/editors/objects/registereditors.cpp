#include "editors/objects/registereditors.h"

#include <QIODevice>

#include "app/frmobject.h"
#include "common/objtypes.h"
#include "editors/objects/clustereditor.h"
#include "editors/objects/dblinkeditor.h"
#include "editors/objects/fileobjeditor.h"
#include "editors/objects/mvieweditor.h"
#include "editors/objects/mvlogeditor.h"
#include "editors/objects/refresheditor.h"
#include "editors/objects/seqeditor.h"
#include "editors/objects/syneditor.h"
#include "editors/objects/triggereditor.h"
#include "editors/objects/vieweditor.h"

namespace kx::objeditors {

void RegisterEditors() {
  ObjectEditorEntry seq;
  seq.open = [](TfrmObject* owner, const QString& schema, const QString& name, int mode, bool, int) -> QWidget* {
    return TfrmSeq::Open(owner, schema, name, mode);
  };
  seq.script = [](TfrmObject* owner, const QString& schema, const QString& name, QIODevice& stream, const QString&,
                  const QString&) { TfrmSeq::GetScript(owner, schema, name, stream); };
  RegisterObjectEditor(otSequence, seq);

  ObjectEditorEntry syn;
  syn.open = [](TfrmObject* owner, const QString& schema, const QString& name, int mode, bool showRef,
                int) -> QWidget* {
    TfrmSynonym* w = TfrmSynonym::Open(owner, schema, name, mode);
    if (w && showRef) w->actOpenExecute();
    return w;
  };
  syn.script = [](TfrmObject* owner, const QString& schema, const QString& name, QIODevice& stream, const QString&,
                  const QString&) { TfrmSynonym::GetScript(owner, schema, name, stream); };
  RegisterObjectEditor(otSynonym, syn);

  ObjectEditorEntry link;
  link.open = [](TfrmObject* owner, const QString& schema, const QString& name, int mode, bool, int) -> QWidget* {
    return TfrmDBLink::Open(owner, schema, name, mode);
  };
  link.script = [](TfrmObject* owner, const QString& schema, const QString& name, QIODevice& stream, const QString&,
                   const QString&) { TfrmDBLink::GetScript(owner, schema, name, stream); };
  RegisterObjectEditor(otDBLink, link);

  ObjectEditorEntry trg;
  trg.open = [](TfrmObject* owner, const QString& schema, const QString& name, int mode, bool, int) -> QWidget* {
    return TfrmTrigger::Open(owner, schema, name, mode);
  };
  trg.script = [](TfrmObject* owner, const QString& schema, const QString& name, QIODevice& stream, const QString&,
                  const QString&) { TfrmTrigger::GetScript(owner, schema, name, stream); };
  RegisterObjectEditor(otTrigger, trg);

  ObjectEditorEntry view;
  view.open = [](TfrmObject* owner, const QString& schema, const QString& name, int mode, bool,
                 int defTopRecord) -> QWidget* { return TfrmView::Open(owner, schema, name, mode, defTopRecord); };
  view.script = [](TfrmObject* owner, const QString& schema, const QString& name, QIODevice& stream,
                   const QString& newSchema, const QString& newName) {
    TfrmView::GetScript(owner, schema, name, stream, newSchema, newName);
  };
  RegisterObjectEditor(otView, view);

  ObjectEditorEntry mview;
  mview.open = [](TfrmObject* owner, const QString& schema, const QString& name, int mode, bool,
                  int defTopRecord) -> QWidget* { return TfrmMView::Open(owner, schema, name, mode, defTopRecord); };
  mview.script = [](TfrmObject* owner, const QString& schema, const QString& name, QIODevice& stream, const QString&,
                    const QString&) { TfrmMView::GetScript(owner, schema, name, stream); };
  RegisterObjectEditor(otMView, mview);

  ObjectEditorEntry clu;
  clu.open = [](TfrmObject* owner, const QString& schema, const QString& name, int mode, bool, int) -> QWidget* {
    return TfrmCluster::Open(owner, schema, name, mode);
  };
  clu.script = [](TfrmObject* owner, const QString& schema, const QString& name, QIODevice& stream, const QString&,
                  const QString&) { TfrmCluster::GetScript(owner, schema, name, stream); };
  RegisterObjectEditor(otCluster, clu);

  ObjectEditorEntry mlog;
  mlog.open = [](TfrmObject* owner, const QString& schema, const QString& name, int mode, bool, int) -> QWidget* {
    return TfrmMViewlog::Open(owner, schema, name, mode);
  };
  mlog.script = [](TfrmObject* owner, const QString& schema, const QString& name, QIODevice& stream, const QString&,
                   const QString&) { TfrmMViewlog::GetScript(owner, schema, name, stream); };
  RegisterObjectEditor(otMViewLog, mlog);

  ObjectEditorEntry grp;
  grp.open = [](TfrmObject* owner, const QString& schema, const QString& name, int mode, bool, int) -> QWidget* {
    return TfrmRefresh::Open(owner, schema, name, mode);
  };
  grp.script = [](TfrmObject* owner, const QString& schema, const QString& name, QIODevice& stream, const QString&,
                  const QString&) { TfrmRefresh::GetScript(owner, schema, name, stream); };
  RegisterObjectEditor(otRefreshGroup, grp);

  using FK = TfrmFileObject::FileKind;
  for (const auto& [code, kind] : {std::pair{int(otJavaClass), FK::JavaClass}, std::pair{int(otJavaResource), FK::JavaResource},
                                   std::pair{int(otLibrary), FK::Library}, std::pair{int(otDirectory), FK::Directory}}) {
    ObjectEditorEntry e;
    const FK k = kind;
    e.open = [k](TfrmObject* owner, const QString& schema, const QString& name, int mode, bool, int) -> QWidget* {
      return TfrmFileObject::Open(k, owner, schema, name, mode);
    };
    e.script = [k](TfrmObject* owner, const QString& schema, const QString& name, QIODevice& stream, const QString&,
                   const QString&) { TfrmFileObject::GetScript(k, owner, schema, name, stream); };
    RegisterObjectEditor(code, e);
  }
}

}  // namespace kx::objeditors
