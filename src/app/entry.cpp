#include "app/entry.h"

#include <QDebug>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "app/apphooks.h"
#include "app/cmdline.h"
#include "app/images.h"
#include "app/mainwin_p.h"
#include "platform/process/toolprocess.h"
#include "app/logon.h"
#include "app/mainwin.h"
#include "common/kxdialogs.h"
#include "common/kxfolders.h"
#include "platform/db/dberror.h"
#include "platform/db/sim/simserver.h"
#include "platform/registry/registry.h"
#include "platform/secrets/secrets.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx {

namespace app {

void InstallErrorHandler() {
  ui::KxApplication::setErrorHandler([](std::exception_ptr e) {
    QString text;
    try {
      std::rethrow_exception(e);
    } catch (const db::EDbError& ex) {
      text = ex.message();
    } catch (const std::exception& ex) {
      text = QString::fromUtf8(ex.what());
    } catch (...) {
      text = QStringLiteral("予期しないエラーが発生しました。");
    }
    if (text.isEmpty()) text = QStringLiteral("予期しないエラーが発生しました。");
    try {
      AppMessageBox(text, ui::MB_OK | ui::MB_ICONERROR);
    } catch (...) {
      qWarning() << "Unhandled exception:" << text;
    }
  });
}

void OpenSettingsStore() {
  const QString problem = regstore::check();
  if (problem.isEmpty()) return;
  regstore::useMemory();
  AppMessageBox(problem + QStringLiteral("\n\n既定の設定で起動します。この実行中の設定は保存されません。"),
                ui::MB_OK | ui::MB_ICONERROR);
}

QObject* InstallQtTranslations() {
  auto* tr = new QTranslator(QCoreApplication::instance());
  if (!tr->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete tr;
    return nullptr;
  }
  QCoreApplication::installTranslator(tr);
  return tr;
}

}  // namespace app

int RunProgram(int argc, char** argv) {
  ui::KxApplication app(argc, argv);
  // The arguments are copied before the password is wiped from them.
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  WipeCommandLinePasswords(argc, argv);
  app::InstallErrorHandler();
  app::InstallQtTranslations();
  app::UseIconTheme();
  process::RemoveLeftoverPrivateFiles();
  ui::setApplicationTitle(QStringLiteral("QM Kestrix for Oracle"));
  app::OpenSettingsStore();
  InitCommonUnit();
  // "<SAMPLE>" keeps the user's work in the data folder; "/RESETSAMPLE"
  // starts it afresh from the sample schema
  db::sim::Server::useSampleFolder(CommonDataFolder() + QStringLiteral("sample"),
                                   arguments.contains(QStringLiteral("/RESETSAMPLE"), Qt::CaseInsensitive));
  // SYS of "<SAMPLE>" connects AS SYSDBA with the password the keyring keeps
  // under "sample/SYS"; without one SYS does not connect
  if (const secrets::Result sys = secrets::readSecret(QStringLiteral("sample/SYS"), 2000); sys.ok())
    db::sim::Server::useSampleSysPassword(sys.value);
  QApplication::setApplicationName(QStringLiteral("kestrix"));
  app::RegisterWindows();
  int rc = 0;
  {
    TfrmMain main;
    main.d()->commandLine = arguments;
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
