#include "controls/printer.h"

#include <QPageLayout>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

#include "controls/listerror.h"

namespace kx {

namespace {
// Rounds to the nearest integer, halves to even.
int roundEven(double v) { return static_cast<int>(std::nearbyint(v)); }
}  // namespace

TkxPrinter& TkxPrinter::Instance() {
  static TkxPrinter p;
  return p;
}

TkxPrinter::TkxPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}
TkxPrinter::~TkxPrinter() = default;

QStringList TkxPrinter::PrinterNames() const { return QPrinterInfo::availablePrinterNames(); }

int TkxPrinter::PrinterIndex() const { return PrinterNames().indexOf(printer_->printerName()); }

void TkxPrinter::SetPrinterIndex(int index) {
  const QStringList names = PrinterNames();
  if (index == PrinterIndex() || index < 0 || index >= names.size()) return;
  // A newly chosen printer starts from its own defaults.
  printer_ = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(names[index]), QPrinter::HighResolution);
}

int TkxPrinter::Orientation() const {
  return printer_->pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
}

void TkxPrinter::SetOrientation(int o) {
  printer_->setPageOrientation(o == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void TkxPrinter::Refresh() {
  TkxPrinterGeometry g;
  g.DPIX = printer_->logicalDpiX();
  g.DPIY = printer_->logicalDpiY();
  const QRect paper = printer_->paperRect(QPrinter::DevicePixel).toRect();
  const QRect page = printer_->pageRect(QPrinter::DevicePixel).toRect();
  g.PaperSize = {paper.width(), paper.height()};
  g.PrintableSize = {page.width(), page.height()};
  g.LeftMargin = page.left() - paper.left();
  g.TopMargin = page.top() - paper.top();
  g.RightMargin = g.PaperSize.Width - g.PrintableSize.Width - g.LeftMargin;
  g.BottomMargin = g.PaperSize.Height - g.PrintableSize.Height - g.TopMargin;
  g.ScaleFactor = 100;
  g.SupportColor = true;
  g.SupportCopies = printer_->supportsMultipleCopies();
  g.SupportCollate = g.SupportCopies;
  g.MaxCopies = 999;
  g_ = g;
}

void TkxPrinter::BeginSetting() {
  SettingCopies = printer_->copyCount();
  SettingCollate = printer_->collateCopies();
}

void TkxPrinter::EndSetting() {
  printer_->setCopyCount(std::max(1, SettingCopies));
  printer_->setCollateCopies(SettingCollate);
}

TSizeD TkxPrinter::MMPrintableSize() const {
  return {DPIXToMM(g_.PrintableSize.Width), DPIYToMM(g_.PrintableSize.Height)};
}
TSizeD TkxPrinter::MMPaperSize() const { return {DPIXToMM(g_.PaperSize.Width), DPIYToMM(g_.PaperSize.Height)}; }

int TkxPrinter::MMToDPIX(double mm) const { return roundEven(mm * g_.DPIX / 25.4); }
int TkxPrinter::MMToDPIY(double mm) const { return roundEven(mm * g_.DPIY / 25.4); }
double TkxPrinter::DPIXToMM(int dots) const { return double(dots) / g_.DPIX * 25.4; }
double TkxPrinter::DPIYToMM(int dots) const { return double(dots) / g_.DPIY * 25.4; }
double TkxPrinter::ScreenToPrinterRate() const { return printer_->logicalDpiY() / 96.0; }
double TkxPrinter::PrinterToScreenRate() const { return 96.0 / printer_->logicalDpiY(); }

int TkxPrinter::GetPrintableWidth(double mmLeft, double mmRight) const {
  return g_.PaperSize.Width - std::max(MMToDPIX(mmLeft), g_.LeftMargin) - std::max(MMToDPIX(mmRight), g_.RightMargin);
}

int TkxPrinter::GetPrintableHeight(double mmTop, double mmBottom) const {
  return g_.PaperSize.Height - std::max(MMToDPIY(mmTop), g_.TopMargin) -
         std::max(MMToDPIY(mmBottom), g_.BottomMargin);
}

// ---------------------------------------------------------------- page store

TkxPrintdata::TkxPrintdata() = default;

TkxPrintdata::~TkxPrintdata() { releaseCanvas(); }

void TkxPrintdata::releaseCanvas() {
  if (canvas_) {
    canvas_->end();
    canvas_.reset();
  }
}

void TkxPrintdata::BeginDoc() {
  if (printing_) throw TkxPrintdataError(QStringLiteral("既に印刷が開始されています。"));
  pages_.clear();
  printing_ = true;
  NewPage();
}

void TkxPrintdata::NewPage() {
  if (!printing_) throw TkxPrintdataError(QStringLiteral("印刷が開始されていません。"));
  auto page = std::make_unique<QPicture>();
  auto canvas = std::make_unique<QPainter>(page.get());
  // Pictures keep their own resolution and are scaled to the device's when
  // played back; the canvas takes printer dots.
  TkxPrinter& prn = TkxPrinter::Instance();
  canvas->scale(double(page->logicalDpiX()) / prn.DPIX(), double(page->logicalDpiY()) / prn.DPIY());
  if (canvas_) {
    canvas->setFont(canvas_->font());
    canvas->setPen(canvas_->pen());
    canvas->setBrush(canvas_->brush());
    canvas->setCompositionMode(canvas_->compositionMode());
    canvas->setLayoutDirection(canvas_->layoutDirection());
    releaseCanvas();
  } else {
    // 9 points at the printer's resolution: the pages are drawn in printer dots.
    QFont f = canvas->font();
    f.setPixelSize(std::max(1, roundEven(9.0 * prn.DPIY() / 72.0)));
    canvas->setFont(f);
  }
  pages_.push_back(std::move(page));
  canvas_ = std::move(canvas);
}

void TkxPrintdata::EndDoc() {
  if (!printing_) throw TkxPrintdataError(QStringLiteral("印刷が開始されていません。"));
  releaseCanvas();
  printing_ = false;
}

QPainter* TkxPrintdata::Canvas() const {
  if (!printing_) throw TkxPrintdataError(QStringLiteral("印刷が開始されていません。"));
  return canvas_.get();
}

const QPicture& TkxPrintdata::GetPage(int index) const {
  if (printing_) throw TkxPrintdataError(QStringLiteral("印刷が完了していません。"));
  if (index < 0 || index >= PageCount()) throw EListIndexError(index);
  return *pages_[index];
}

void PlayPage(QPainter* painter, int x, int y, const QPicture& page, int printerDpiX, int printerDpiY) {
  painter->save();
  painter->translate(x, y);
  QPaintDevice* dev = painter->device();
  painter->scale(double(printerDpiX) / dev->logicalDpiX(), double(printerDpiY) / dev->logicalDpiY());
  painter->drawPicture(0, 0, page);
  painter->restore();
}

TkxPrintdata& PrintDataStore() {
  static TkxPrintdata store;
  return store;
}

}  // namespace kx
