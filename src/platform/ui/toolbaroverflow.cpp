#include "platform/ui/toolbaroverflow.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace kx::ui {
namespace {

const char* const kOverflowHandled = "kxOverflowHandled";

class ToolBarOverflow : public QObject {
 public:
  ToolBarOverflow(QToolBar* bar, QToolButton* extension) : QObject(bar), bar_(bar), extension_(extension) {
    extension_->installEventFilter(this);
    keepEnabled();
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != extension_) return false;
    switch (e->type()) {
      case QEvent::EnabledChange:
        keepEnabled();
        return false;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return false;
        showMenu();
        return true;
      default:
        return false;
    }
  }

 private:
  // The bar disables the button when the cut-off items are all widgets;
  // they are offered here, so it stays usable.
  void keepEnabled() {
    if (busy_ || !extension_->testAttribute(Qt::WA_ForceDisabled)) return;
    busy_ = true;
    extension_->setEnabled(true);
    busy_ = false;
  }

  void showMenu() {
    // A fresh menu each time: the entries stand for what is cut off now.
    if (menu_) menu_->deleteLater();
    menu_ = new QMenu(bar_);
    menu_->setObjectName(QStringLiteral("kxToolBarOverflow"));
    fill(menu_);
    if (menu_->isEmpty()) return;
    const QPoint at = bar_->orientation() == Qt::Horizontal ? QPoint(0, extension_->height())
                                                             : QPoint(extension_->width(), 0);
    menu_->popup(extension_->mapToGlobal(at));
  }

  void fill(QMenu* m) {
    QString caption;  // a placed label's text, for the next list after it
    bool separator = false;
    auto add = [&](QAction* a) {
      if (separator && !m->isEmpty()) m->addSeparator();
      separator = false;
      m->addAction(a);
    };
    for (QAction* a : bar_->actions()) {
      if (!a->isVisible()) continue;
      QWidget* w = bar_->widgetForAction(a);
      if (!w || !w->isHidden()) {
        if (qobject_cast<QLabel*>(w) || qobject_cast<QComboBox*>(w)) caption.clear();
        continue;
      }
      if (a->isSeparator()) {
        separator = true;
        continue;
      }
      auto* wa = qobject_cast<QWidgetAction*>(a);
      if (!wa || wa->defaultWidget() != w) {
        add(a);
      } else if (auto* label = qobject_cast<QLabel*>(w)) {
        caption = label->text().trimmed();
        continue;
      } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        add(listEntry(m, combo, caption));
        caption.clear();
      } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        add(buttonEntry(m, button));
      }
    }
  }

  static QAction* buttonEntry(QMenu* m, QAbstractButton* b) {
    auto* tb = qobject_cast<QToolButton*>(b);
    if (tb && tb->defaultAction()) return tb->defaultAction();
    const QString text = b->text().isEmpty() ? b->toolTip() : b->text();
    auto* x = new QAction(b->icon(), text, m);
    x->setToolTip(b->toolTip());
    x->setStatusTip(b->statusTip());
    x->setEnabled(b->isEnabled());
    if (tb && tb->menu() && tb->popupMode() == QToolButton::InstantPopup) {
      x->setMenu(tb->menu());
      return x;
    }
    x->setCheckable(b->isCheckable());
    x->setChecked(b->isChecked());
    QPointer<QAbstractButton> target(b);
    QObject::connect(x, &QAction::triggered, m, [target] {
      if (target) target->click();
    });
    return x;
  }

  static QAction* listEntry(QMenu* m, QComboBox* combo, const QString& caption) {
    QString title = caption;
    if (title.isEmpty()) title = combo->toolTip();
    if (title.isEmpty()) title = combo->currentText();
    auto* sub = new QMenu(title, m);
    sub->setEnabled(combo->isEnabled());
    auto* group = new QActionGroup(sub);
    QPointer<QComboBox> target(combo);
    for (int i = 0; i < combo->count(); ++i) {
      QAction* x = sub->addAction(combo->itemIcon(i), combo->itemText(i));
      x->setCheckable(true);
      x->setChecked(i == combo->currentIndex());
      group->addAction(x);
      QObject::connect(x, &QAction::triggered, sub, [target, i] {
        if (!target || i >= target->count()) return;
        target->setCurrentIndex(i);
        emit target->activated(i);
        emit target->textActivated(target->itemText(i));
      });
    }
    return sub->menuAction();
  }

  QToolBar* bar_;
  QToolButton* extension_;
  QPointer<QMenu> menu_;
  bool busy_ = false;
};

class ToolBarOverflowInstaller : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Polish)
      if (auto* bar = qobject_cast<QToolBar*>(o)) EnableToolBarOverflow(bar);
    return false;
  }
};

}  // namespace

void EnableToolBarOverflow(QToolBar* bar) {
  // Docked in a main window, the bar expands in place to show everything.
  if (!bar || bar->property(kOverflowHandled).toBool() || qobject_cast<QMainWindow*>(bar->parentWidget())) return;
  auto* extension = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly);
  if (!extension) return;
  bar->setProperty(kOverflowHandled, true);
  new ToolBarOverflow(bar, extension);
}

void InstallToolBarOverflow() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || app->property(kOverflowHandled).toBool()) return;
  app->setProperty(kOverflowHandled, true);
  app->installEventFilter(new ToolBarOverflowInstaller(app));
}

}  // namespace kx::ui
