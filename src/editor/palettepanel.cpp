/*
 * Builds a collapsible panel from a fixed-height header button above a body widget that takes all
 * remaining stretch, and clicking the header toggles the collapsed state. SetCollapsed hides or
 * shows the body, turns the arrow, and switches the panel's vertical size policy. A closed panel
 * shrinks to its header, and an open one grows to take spare height.
 */
#include "editor/palettepanel.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace kx {

TkxCategoryPanel::TkxCategoryPanel(const QString& caption, QWidget* parent) : QWidget(parent) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  FHeader = new QToolButton(this);
  FHeader->setObjectName(QStringLiteral("hdr"));
  FHeader->setText(caption);
  FHeader->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FHeader->setArrowType(Qt::DownArrow);
  FHeader->setAutoRaise(false);
  FHeader->setFocusPolicy(Qt::NoFocus);
  FHeader->setFixedHeight(kHeaderHeight);
  FHeader->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  FHeader->setStyleSheet(QStringLiteral("QToolButton { text-align: left; font-weight: bold; }"));
  lay->addWidget(FHeader);
  FBody = new QWidget(this);
  FBody->setObjectName(QStringLiteral("body"));
  lay->addWidget(FBody, 1);
  connect(FHeader, &QToolButton::clicked, this, [this] { SetCollapsed(!FCollapsed); });
}

QString TkxCategoryPanel::Caption() const { return FHeader->text(); }

void TkxCategoryPanel::SetCollapsed(bool on) {
  const bool was = FCollapsed;
  FCollapsed = on;
  FBody->setVisible(!on);
  FHeader->setArrowType(on ? Qt::RightArrow : Qt::DownArrow);
  setSizePolicy(QSizePolicy::Preferred, on ? QSizePolicy::Fixed : QSizePolicy::Expanding);
  // The signal fires only on a change from closed to open, so calling Expand on a panel that is
  // already open emits nothing.
  if (was && !on) emit expanded(this);
}

}  // namespace kx
