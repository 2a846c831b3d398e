#pragma once
// Registers the scheduler windows: the list's openers (the main window's job
// command and the object list's) and the editors the list opens.
namespace kx::sched {
void RegisterSchedulerWindows();
}
