#pragma once
// The editors the scheduler list opens, by object kind: each scheduler
// editor registers its opener here, so the list's New and Open reach every
// kind that has one (a kind without one offers neither).
#include <QString>
#include <functional>

class QWidget;

namespace kx {
class IObjectListWindow;
}

namespace kx::sched {

// Opens the editor of (owner, name) on the connection; an empty name opens a
// new object. Returns nullptr when an open window came forward instead.
using JobEditorOpener =
    std::function<QWidget*(IObjectListWindow* connection, const QString& owner, const QString& name, int openMode)>;
void RegisterJobEditor(int kind, JobEditorOpener opener);
JobEditorOpener JobEditorFor(int kind);

// The chain tab's run of one chain (its dialog and call): returns the
// dialog's answer, 2 (Cancel) ending the walk over the selected chains.
using ChainRunner = std::function<int(IObjectListWindow* connection, const QString& owner, const QString& chain)>;
void RegisterChainRunner(ChainRunner runner);
ChainRunner ChainRun();

// The history window, which the history registers.
using JobListHook = std::function<void(IObjectListWindow* connection, QWidget* list)>;
void RegisterJobHistory(JobListHook hook);
JobListHook JobHistory();

}  // namespace kx::sched
