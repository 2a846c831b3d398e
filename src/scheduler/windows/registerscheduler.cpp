#include "scheduler/windows/registerscheduler.h"

#include "app/apphooks.h"
#include "app/frmobject.h"
#include "scheduler/windows/chainrundialog.h"
#include "scheduler/windows/chainwindow.h"
#include "scheduler/windows/credentialeditor.h"
#include "scheduler/windows/dbconnecteditor.h"
#include "scheduler/windows/filewatchereditor.h"
#include "scheduler/windows/jobclasseditor.h"
#include "scheduler/windows/jobeditor.h"
#include "scheduler/windows/jobeditors.h"
#include "scheduler/windows/joblist.h"
#include "scheduler/windows/programeditor.h"
#include "scheduler/windows/scheduleeditor.h"

namespace kx::sched {

void RegisterSchedulerWindows() {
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
  RegisterJobEditor(jkChain, [](IObjectListWindow* c, const QString& owner, const QString& name, int mode) -> QWidget* {
    return TfrmJobChain::Open(c, owner, name, mode);
  });
  RegisterChainRunner([](IObjectListWindow* c, const QString& owner, const QString& chain) {
    return RunChainAsked(c, c ? c->Widget() : nullptr, owner, chain);
  });
  app::RegisterOpener(QStringLiteral("actAdminJob"), [](IObjectListWindow* current) {
    if (current) TfrmJobList::Create(current);
  });
  RegisterObjectListTool(QStringLiteral("actJob"), [](const ObjectListToolCall& call) {
    if (call.owner) TfrmJobList::Create(call.owner);
  });
}

}  // namespace kx::sched
