#pragma once

namespace kx::monitor {
// Registers the monitoring windows' openers with the main window and the object list.
void RegisterWindows();
}
