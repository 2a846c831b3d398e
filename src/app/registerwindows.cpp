// The windows of other subsystems that the main window opens, registered
// once at start-up. A subsystem's window is added here when it is in the build.
#include "app/apphooks.h"

namespace kx::app {

void RegisterWindows() {
  // The logon dialog (TfrmLogon::ShowWindow) is registered here once it is
  // part of the build: SetLogonHandler(...).
}

}  // namespace kx::app
