#pragma once
// Registers the SQL execution windows with the main window's commands.
namespace kx::sqlexec {
void RegisterWindows();
}
