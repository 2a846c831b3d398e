#include "app/entry.h"

#include <QMainWindow>
#include <QMdiArea>

#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx {

int RunProgram(int argc, char** argv) {
  ui::KxApplication app(argc, argv);
  ui::setApplicationTitle(QStringLiteral("QM Kestrix for Oracle"));
  QMainWindow w;
  w.setWindowTitle(ui::applicationTitle());
  w.setCentralWidget(new QMdiArea(&w));
  w.resize(1024, 768);
  w.show();
  return app.exec();
}

}  // namespace kx
