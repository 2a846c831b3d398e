/*
 * Keeps the process-wide registries behind the editor, chain-run and history look-ups. Each
 * registry is a function-local static created on first use, so registration works whatever order
 * the registering code runs in.
 */
#include "scheduler/windows/jobeditors.h"

#include <QHash>

namespace kx::sched {
namespace {

QHash<int, JobEditorOpener>& jobEditorOpeners() {
  static QHash<int, JobEditorOpener> h;
  return h;
}
ChainRunner& chainRunner() {
  static ChainRunner r;
  return r;
}
JobListHook& jobHistoryHook() {
  static JobListHook h;
  return h;
}

}  // namespace

void RegisterJobEditor(int kind, JobEditorOpener opener) { jobEditorOpeners().insert(kind, std::move(opener)); }
// An unregistered kind yields an empty std::function, which callers must test before calling it;
// registering the same kind again replaces its opener.
JobEditorOpener JobEditorFor(int kind) { return jobEditorOpeners().value(kind); }
void RegisterChainRunner(ChainRunner runner) { chainRunner() = std::move(runner); }
ChainRunner ChainRun() { return chainRunner(); }
void RegisterJobHistory(JobListHook hook) { jobHistoryHook() = std::move(hook); }
JobListHook JobHistory() { return jobHistoryHook(); }

}  // namespace kx::sched
