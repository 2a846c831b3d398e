#pragma once
// The print preview: the pages of the last recorded job one at a time, on the
// paper with its margins, at a chosen zoom.
#include <QDialog>

class QAction;
class QLabel;
class QScrollArea;
class QToolBar;

namespace kx {

class TfrmPreview : public QDialog {
  Q_OBJECT
 public:
  // True when the user chose Print.
  static bool ShowWindow();

  explicit TfrmPreview(QWidget* parent = nullptr);

  int FPage = 1;
  double FRate = 1.0;
  QToolBar* tolCmd;
  QScrollArea* scrPreview;
  QLabel* imgPreview;
  QAction* actPrint;
  QAction* actPrevPage;
  QAction* actNextPage;
  QAction* actZoomUp;
  QAction* actZoomDown;
  QAction* actExit;

  void DrawPage();
  void UpdateActions();
};

}  // namespace kx
