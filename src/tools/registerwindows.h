#pragma once
// Registers the comparison, report, option and support windows with the
// main window's and the object list's commands.
namespace kx::tools {
void RegisterWindows();
}
