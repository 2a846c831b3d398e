#include "app/entry.h"

#include <QFont>
#include <QFontDatabase>
#include <QLocale>

#include "app/apphooks.h"
#include "app/logon.h"
#include "app/mainwin.h"
#include "common/kxfolders.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx {

int RunProgram(int argc, char** argv) {
  ui::KxApplication app(argc, argv);
  InitCommonUnit();
  ui::setApplicationTitle(QStringLiteral("QM Kestrix for Oracle"));
  QApplication::setApplicationName(QStringLiteral("kestrix"));
  app::RegisterWindows();
  int rc = 0;
  {
    TfrmMain main;
    main.show();
    rc = app.exec();
  }
  return rc;
}

}  // namespace kx
