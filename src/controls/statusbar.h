#pragma once
// A status bar that never shows hints by itself: its panels show only what
// the windows put there.
#include <QStatusBar>

namespace kx {

class TkxStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  explicit TkxStatusBar(QWidget* parent = nullptr);

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void watchWindow();
  QObject* watched_ = nullptr;
};

}  // namespace kx
