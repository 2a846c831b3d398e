#pragma once
// A collapsible panel of the editor frame's tool palette: a header bar with
// the caption that opens and closes the body below it.
#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace kx {

class TkxCategoryPanel : public QWidget {
  Q_OBJECT

 public:
  TkxCategoryPanel(const QString& caption, QWidget* parent = nullptr);

  QString Caption() const;
  bool Collapsed() const { return FCollapsed; }
  void SetCollapsed(bool on);
  void Expand() { SetCollapsed(false); }
  void Collapse() { SetCollapsed(true); }
  // The body; panels put their controls into its layout.
  QWidget* Body() const { return FBody; }
  QToolButton* Header() const { return FHeader; }
  static constexpr int kHeaderHeight = 18;

 signals:
  // The user or the program opened the panel.
  void expanded(kx::TkxCategoryPanel* panel);

 private:
  QToolButton* FHeader = nullptr;
  QWidget* FBody = nullptr;
  bool FCollapsed = false;
};

}  // namespace kx
