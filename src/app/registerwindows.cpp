// The windows of other subsystems that the main window opens, registered
// once at start-up. A subsystem's window is added here when it is in the build.
#include "app/apphooks.h"
#include "app/logon.h"

namespace kx::app {

void RegisterWindows() {
  SetLogonHandler([](const LogonParams& p) {
    return TfrmLogon::ShowWindow(p.DBName, p.UserID, p.Password, p.Mode, p.CharSet, p.OS, p.AutoPass,
                                 p.AcsPoint);
  });
}

}  // namespace kx::app
