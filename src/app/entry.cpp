#include "app/entry.h"

#include <QFont>
#include <QFontDatabase>
#include <QLocale>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "app/apphooks.h"
#include "app/logon.h"
#include "app/mainwin.h"
#include "common/kxfolders.h"
#include "platform/db/sim/simserver.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx {

int RunProgram(int argc, char** argv) {
  ui::KxApplication app(argc, argv);
  InitCommonUnit();
  // "<SAMPLE>" keeps the user's work in the data folder; "/RESETSAMPLE"
  // starts it afresh from the sample schema
  db::sim::Server::useSampleFolder(CommonDataFolder() + QStringLiteral("sample"),
                                   QCoreApplication::arguments().contains(QStringLiteral("/RESETSAMPLE"), Qt::CaseInsensitive));
  ui::setApplicationTitle(QStringLiteral("QM Kestrix for Oracle"));
  QApplication::setApplicationName(QStringLiteral("kestrix"));
  app::RegisterWindows();
  int rc = 0;
  {
    TfrmMain main;
    main.show();
    // KX_GRAB_PNG=<file>: writes a picture of the main window shortly after
    // start and quits (checks of the rendering under a virtual display).
    const QString grab = QString::fromLocal8Bit(qgetenv("KX_GRAB_PNG"));
    if (!grab.isEmpty()) {
      QTimer::singleShot(2500, &main, [&main, grab] {
        QPixmap pm = main.screen() ? main.screen()->grabWindow(0) : QPixmap();
        if (pm.isNull()) pm = main.grab();
        pm.save(grab, "PNG");
        QApplication::exit(0);
      });
    }
    rc = app.exec();
  }
  return rc;
}

}  // namespace kx
