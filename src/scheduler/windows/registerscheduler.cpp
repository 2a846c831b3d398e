/*
 * Wires the scheduler windows into the application's registries. Each object kind gets a lambda
 * that opens its editor from the connection window, owner, name and open mode. The job history,
 * the chain runner, the chain step attribute prompt and two job list openers are registered the
 * same way. Nothing is opened here; the windows appear only when a registered callback is later
 * invoked, so the callbacks exist only after RegisterSchedulerWindows has run.
 */
#include "scheduler/windows/registerscheduler.h"

#include "app/apphooks.h"
#include "app/frmobject.h"
#include "app/kxforms.h"
#include "platform/ui/modal.h"
#include "scheduler/windows/chainrundialog.h"
#include "scheduler/windows/chainwindow.h"
#include "scheduler/windows/credentialeditor.h"
#include "scheduler/windows/dbconnecteditor.h"
#include "scheduler/windows/filewatchereditor.h"
#include "scheduler/windows/groupeditor.h"
#include "scheduler/windows/jobattributemsg.h"
#include "scheduler/windows/jobclasseditor.h"
#include "scheduler/windows/jobeditor.h"
#include "scheduler/windows/jobeditors.h"
#include "scheduler/windows/jobhistory.h"
#include "scheduler/windows/joblist.h"
#include "scheduler/windows/programeditor.h"
#include "scheduler/windows/scheduleeditor.h"

namespace kx::sched {

void RegisterSchedulerWindows() {
  // Each editor lambda returns whatever Open returns; the schedule editor's Open returns nullptr
  // when an existing window was brought forward, so callers of these factories must accept a null
  // widget.
  RegisterJobEditor(jkJob, [](IObjectListWindow* c, const QString& owner, const QString& name, int mode) -> QWidget* {
    return TfrmJob::Open(c, owner, name, mode);
  });
  RegisterJobEditor(jkProgram, [](IObjectListWindow* c, const QString& owner, const QString& name, int mode) -> QWidget* {
    return TfrmJobProgram::Open(c, owner, name, mode);
  });
  RegisterJobEditor(jkSchedule, [](IObjectListWindow* c, const QString& owner, const QString& name, int mode) -> QWidget* {
    return TfrmJobSchedule::Open(c, owner, name, mode);
  });
  RegisterJobEditor(jkJobClass, [](IObjectListWindow* c, const QString& owner, const QString& name, int mode) -> QWidget* {
    return TfrmJobClass::Open(c, owner, name, mode);
  });
  RegisterJobEditor(jkCredential, [](IObjectListWindow* c, const QString& owner, const QString& name, int mode) -> QWidget* {
    return TfrmJobCredentials::Open(c, owner, name, mode);
  });
  RegisterJobEditor(jkFileWatcher, [](IObjectListWindow* c, const QString& owner, const QString& name, int mode) -> QWidget* {
    return TfrmJobFileWatcher::Open(c, owner, name, mode);
  });
  RegisterJobEditor(jkDBConnect, [](IObjectListWindow* c, const QString& owner, const QString& name, int mode) -> QWidget* {
    return TfrmJobDBConnect::Open(c, owner, name, mode);
  });
  RegisterJobEditor(jkGroup, [](IObjectListWindow* c, const QString& owner, const QString& name, int mode) -> QWidget* {
    return TfrmJobGroup::Open(c, owner, name, mode);
  });
  // The history opener ignores its widget argument and builds the history window from the
  // connection window alone.
  RegisterJobHistory([](IObjectListWindow* c, QWidget*) { TfrmJobHistory::Create(c); });
  RegisterJobEditor(jkChain, [](IObjectListWindow* c, const QString& owner, const QString& name, int mode) -> QWidget* {
    return TfrmJobChain::Open(c, owner, name, mode);
  });
  RegisterChainRunner([](IObjectListWindow* c, const QString& owner, const QString& chain) {
    // The dialog parent is the connection window's widget, or null when no connection window is
    // given.
    return RunChainAsked(c, c ? c->Widget() : nullptr, owner, chain);
  });
  // the chain window's step attribute change asks through the history's dialog, in chain mode
  RegisterChainStepAttributeAsk([](IObjectListWindow*, QWidget* parent, const QString& owner, const QString& chain,
                                   const QStringList& steps) {
    // Only answer is set unless the user confirms; on any other result steps, item, value, owner
    // and name stay default-constructed.
    ChainStepAttributeAnswer a;
    // The cast yields null when the parent is not a TkxForm, and the dialog then has no form
    // parent.
    TfrmJobAttributeMsg dlg(dynamic_cast<TkxForm*>(parent));
    dlg.L_sOwnerName = owner;
    dlg.L_sChainName = chain;
    dlg.L_sSQLType = sqlAlterChainStep;
    // Each step name goes on its own line, separated by CR LF.
    dlg.ShowData(steps.join(QStringLiteral("\r\n")));
    a.answer = ui::execDialog(dlg);
    if (a.answer == ui::IDYES) {
      const JobStepAttributeChoice c = dlg.Choice();
      a.steps = c.steps;
      a.item = c.attribute;
      a.value = c.value;
      a.owner = c.schema;
      a.name = c.object;
    }
    return a;
  });
  app::RegisterOpener(QStringLiteral("actAdminJob"), [](IObjectListWindow* current) {
    // The menu opener does nothing when there is no current connection window.
    if (current) TfrmJobList::Create(current);
  });
  RegisterObjectListTool(QStringLiteral("actJob"), [](const ObjectListToolCall& call) {
    // Likewise, the object list tool needs a calling window to open the job list from.
    if (call.owner) TfrmJobList::Create(call.owner);
  });
}

}  // namespace kx::sched
