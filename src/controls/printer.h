#pragma once
// The printer wrapper (which printer, its geometry in dots and millimetres,
// copies and collation) and the page store that records a print job page by
// page as pictures, to be played back to the printer or into the preview.
#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

class QPainter;
class QPicture;
class QPrinter;

namespace kx {

struct TSizeI {
  int Width = 0;
  int Height = 0;
};
struct TSizeD {
  double Width = 0;
  double Height = 0;
};

// What Refresh reads from the platform printer.
struct TkxPrinterGeometry {
  int DPIX = 96, DPIY = 96;
  TSizeI PrintableSize, PaperSize;
  int LeftMargin = 0, TopMargin = 0, RightMargin = 0, BottomMargin = 0;
  int ScaleFactor = 100;
  bool SupportColor = true, SupportCollate = false, SupportCopies = false;
  int MaxCopies = 999;
};

class TkxPrinter {
 public:
  static TkxPrinter& Instance();
  TkxPrinter();
  ~TkxPrinter();

  QPrinter* Platform() const { return printer_.get(); }

  int PrinterIndex() const;
  void SetPrinterIndex(int index);
  QStringList PrinterNames() const;
  int Orientation() const;  // 0 portrait, 1 landscape
  void SetOrientation(int o);
  void Refresh();
  // Copies and collation are changed between these two.
  void BeginSetting();
  void EndSetting();
  int SettingCopies = 1;
  bool SettingCollate = false;

  const TkxPrinterGeometry& Geometry() const { return g_; }
  void SetGeometry(const TkxPrinterGeometry& g) { g_ = g; }  // tests and Refresh

  int DPIX() const { return g_.DPIX; }
  int DPIY() const { return g_.DPIY; }
  TSizeI PrintableSize() const { return g_.PrintableSize; }
  TSizeI PaperSize() const { return g_.PaperSize; }
  int LeftMargin() const { return g_.LeftMargin; }
  int TopMargin() const { return g_.TopMargin; }
  int RightMargin() const { return g_.RightMargin; }
  int BottomMargin() const { return g_.BottomMargin; }
  TSizeD MMPrintableSize() const;
  TSizeD MMPaperSize() const;
  double MMLeftMargin() const { return DPIXToMM(g_.LeftMargin); }
  double MMTopMargin() const { return DPIYToMM(g_.TopMargin); }
  double MMRightMargin() const { return DPIXToMM(g_.RightMargin); }
  double MMBottomMargin() const { return DPIYToMM(g_.BottomMargin); }
  int ScaleFactor() const { return g_.ScaleFactor; }
  bool SupportColor() const { return g_.SupportColor; }
  bool SupportCollate() const { return g_.SupportCollate; }
  bool SupportCopies() const { return g_.SupportCopies; }
  int MaxCopies() const { return g_.MaxCopies; }

  int MMToDPIX(double mm) const;
  int MMToDPIY(double mm) const;
  double DPIXToMM(int dots) const;
  double DPIYToMM(int dots) const;
  double ScreenToPrinterRate() const;
  double PrinterToScreenRate() const;
  int GetPrintableWidth(double mmLeft, double mmRight) const;
  int GetPrintableHeight(double mmTop, double mmBottom) const;

 private:
  std::unique_ptr<QPrinter> printer_;
  TkxPrinterGeometry g_;
};

class TkxPrintdataError : public std::runtime_error {
 public:
  explicit TkxPrintdataError(const QString& msg) : std::runtime_error(msg.toStdString()) {}
  QString message() const { return QString::fromStdString(what()); }
};

class TkxPrintdata {
 public:
  TkxPrintdata();
  ~TkxPrintdata();

  void BeginDoc();
  void NewPage();
  void EndDoc();
  QPainter* Canvas() const;
  const QPicture& GetPage(int index) const;
  int PageCount() const { return static_cast<int>(pages_.size()); }
  bool Printing() const { return printing_; }

 private:
  void releaseCanvas();
  bool printing_ = false;
  std::vector<std::unique_ptr<QPicture>> pages_;
  std::unique_ptr<QPainter> canvas_;
};

// Draws a recorded page with its origin at (x, y) in printer dots of the
// painter's coordinates.
void PlayPage(QPainter* painter, int x, int y, const QPicture& page, int printerDpiX, int printerDpiY);

// The main window's page store, which every print procedure fills.
TkxPrintdata& PrintDataStore();

}  // namespace kx
