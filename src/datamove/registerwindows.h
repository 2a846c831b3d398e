#pragma once
// Registers the data movement windows with the main window's and the object
// list's commands.
namespace kx::datamove {
void RegisterWindows();
}
