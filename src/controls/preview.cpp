#include "controls/preview.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPicture>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/kxoption.h"
#include "controls/printer.h"
#include "platform/ui/modal.h"

namespace kx {

namespace {
QAction* makeAction(QObject* owner, const char* name, const QString& caption, const QString& shortHint,
                    const QString& longHint) {
  auto* a = new QAction(caption, owner);
  a->setObjectName(QString::fromLatin1(name));
  a->setToolTip(shortHint);
  a->setStatusTip(longHint);
  return a;
}
}  // namespace

TfrmPreview::TfrmPreview(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmPreview"));
  setWindowTitle(QStringLiteral("印刷プレビュー"));
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  tolCmd = new QToolBar(this);
  tolCmd->setObjectName(QStringLiteral("tolCmd"));
  tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  lay->addWidget(tolCmd);
  scrPreview = new QScrollArea(this);
  scrPreview->setObjectName(QStringLiteral("scrPreview"));
  imgPreview = new QLabel;
  imgPreview->setObjectName(QStringLiteral("imgPreview"));
  scrPreview->setWidget(imgPreview);
  lay->addWidget(scrPreview, 1);

  actPrint = makeAction(this, "actPrint", QStringLiteral("印刷(&P)"), QStringLiteral("印刷"),
                        QStringLiteral("ダイアグラムを印刷します。"));
  actPrevPage = makeAction(this, "actPrevPage", QStringLiteral("前頁(&R)"), QStringLiteral("前頁"),
                           QStringLiteral("前のページを表示します。"));
  actNextPage = makeAction(this, "actNextPage", QStringLiteral("次頁(&N)"), QStringLiteral("次頁"),
                           QStringLiteral("次のページを表示します。"));
  actZoomUp = makeAction(this, "actZoomUp", QStringLiteral("拡大(&U)"), QStringLiteral("拡大"),
                         QStringLiteral("印刷イメージを拡大します。"));
  actZoomDown = makeAction(this, "actZoomDown", QStringLiteral("縮小(&D)"), QStringLiteral("縮小"),
                           QStringLiteral("印刷イメージを縮小します。"));
  actExit = makeAction(this, "actExit", QStringLiteral("終了(&X)"), QStringLiteral("終了"),
                       QStringLiteral("プレビュー画面を閉じます。"));
  for (QAction* a : {actPrint, actPrevPage, actNextPage, actZoomUp, actZoomDown, actExit}) tolCmd->addAction(a);

  connect(actPrint, &QAction::triggered, this, [this] { accept(); });
  connect(actExit, &QAction::triggered, this, [this] { reject(); });
  connect(actPrevPage, &QAction::triggered, this, [this] {
    if (FPage > 1) { --FPage; DrawPage(); }
  });
  connect(actNextPage, &QAction::triggered, this, [this] {
    if (FPage < PrintDataStore().PageCount()) { ++FPage; DrawPage(); }
  });
  connect(actZoomUp, &QAction::triggered, this, [this] {
    if (FRate < 2) { FRate += 0.25; DrawPage(); }
  });
  connect(actZoomDown, &QAction::triggered, this, [this] {
    if (FRate > 0.5) { FRate -= 0.25; DrawPage(); }
  });
}

void TfrmPreview::UpdateActions() {
  const int count = PrintDataStore().PageCount();
  actPrevPage->setEnabled(FPage > 1);
  actNextPage->setEnabled(FPage < count);
  actZoomUp->setEnabled(FRate < 2);
  actZoomDown->setEnabled(FRate > 0.5);
}

void TfrmPreview::DrawPage() {
  TkxPrinter& prn = TkxPrinter::Instance();
  prn.Refresh();
  const int x0 = std::max(prn.MMToDPIX(kxPrintOption.MMLeftMargin), prn.LeftMargin());
  const int y0 = std::max(prn.MMToDPIY(kxPrintOption.MMTopMargin), prn.TopMargin());
  const QSize paper(prn.PaperSize().Width, prn.PaperSize().Height);
  // The paper at its physical size on the screen, times the zoom.
  const double screenDpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
  const double scale = screenDpi / std::max(1, prn.DPIX()) * FRate;
  const QSize size(qRound((paper.width() + 150) * scale), qRound((paper.height() + 150) * scale));
  QPixmap pix(size.expandedTo(QSize(1, 1)));
  pix.fill(Qt::lightGray);
  {
    QPainter p(&pix);
    p.scale(scale, scale);
    p.fillRect(QRect(QPoint(0, 0), paper + QSize(150, 150)), QColor(0xC0, 0xC0, 0xC0));
    p.fillRect(QRect(QPoint(100, 100), paper), Qt::gray);
    p.setBrush(Qt::white);
    p.drawRect(QRect(QPoint(50, 50), paper));
    const TkxPrintdata& store = PrintDataStore();
    if (FPage >= 1 && FPage <= store.PageCount()) PlayPage(&p, x0 + 50, y0 + 50, store.GetPage(FPage - 1), prn.DPIX(), prn.DPIY());
  }
  imgPreview->setPixmap(pix);
  imgPreview->resize(pix.size());
  UpdateActions();
}

bool TfrmPreview::ShowWindow() {
  QWidget* main = QApplication::activeWindow();
  TfrmPreview dlg(main);
  dlg.FPage = 1;
  dlg.FRate = 1.0;
  dlg.DrawPage();
  const bool wasVisible = main && main->isVisible();
  if (main) {
    dlg.setWindowState(main->windowState());
    dlg.setGeometry(main->geometry());
  }
  if (wasVisible) main->hide();
  struct Restore {
    QWidget* w;
    bool on;
    ~Restore() {
      if (on && w) w->show();
    }
  } restore{main, wasVisible};
  return ui::execDialog(dlg) == QDialog::Accepted;
}

}  // namespace kx
