#include "controls/kxedits.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QTimer>
#include <QValidator>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/text/numfilter.h"

namespace kx {

// Rewrites every change of an edit's text (typed or assigned) before the
// change is announced, so textChanged only ever carries filtered text.
class TkxTextFilter : public QValidator {
 public:
  TkxTextFilter(QObject* parent, std::function<QString(const QString&)> fn) : QValidator(parent), fn_(std::move(fn)) {}
  State validate(QString& input, int& pos) const override {
    const QString f = fn_(input);
    if (f != input) {
      pos = std::clamp(pos - static_cast<int>(input.size() - f.size()), 0, static_cast<int>(f.size()));
      input = f;
    }
    return Acceptable;
  }

 private:
  std::function<QString(const QString&)> fn_;
};

namespace {

QString applyCase(const QString& text, TEditCharCase c) {
  switch (c) {
    case ecUpperCase: return text.toUpper();
    case ecLowerCase: return text.toLower();
    case ecNormal: break;
  }
  return text;
}

// Selection start when something is selected, else the caret: the position
// the arrow rules look at.
int caretOf(const QLineEdit* e) { return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition(); }

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
bool isTab(int key) { return key == Qt::Key_Tab || key == Qt::Key_Backtab; }

void applyEnabledLook(QWidget* w) {
  QPalette p = w->palette();
  const QPalette app = QApplication::palette(w);
  p.setColor(QPalette::Base, w->isEnabled() ? app.color(QPalette::Active, QPalette::Base)
                                            : app.color(QPalette::Active, QPalette::Button));
  w->setPalette(p);
}

// Tab goes to the control itself instead of moving the focus.
bool claimTab(QWidget* w, QEvent* e, bool wantTabs) {
  if (!wantTabs || e->type() != QEvent::KeyPress) return false;
  auto* ke = static_cast<QKeyEvent*>(e);
  return isTab(ke->key()) && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

QString formatFloat(double v) {
  if (v == 0.0) return QStringLiteral("0");
  QString s = QString::number(v, 'g', 15);
  if (s.contains(QLatin1Char('e'))) {
    // Never an exponent: the number filter would turn 1e+20 into 120.
    const int exp = static_cast<int>(std::floor(std::log10(std::fabs(v))));
    s = QString::number(v, 'f', std::max(0, 14 - exp));
    if (s.contains(QLatin1Char('.'))) {
      while (s.endsWith(QLatin1Char('0'))) s.chop(1);
      if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
  }
  return s;
}

}  // namespace

double StrToFloatDefault(const QString& text, double def) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return def;
  QLocale loc;
  loc.setNumberOptions(QLocale::RejectGroupSeparator);
  bool ok = false;
  double d = loc.toDouble(t, &ok);
  if (!ok) {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    d = c.toDouble(t, &ok);
  }
  return ok && std::isfinite(d) ? d : def;
}

bool IsNullText(const QString& text) {
  for (QChar c : text)
    if (c.unicode() > 32) return false;
  return true;
}

// ---------------------------------------------------------------------------

TkxStrEdit::TkxStrEdit(QWidget* parent) : QLineEdit(parent) {
  setValidator(new TkxTextFilter(this, [this](const QString& t) { return filterText(t); }));
}

QString TkxStrEdit::filterText(const QString& text) const { return applyCase(text, charCase_); }

void TkxStrEdit::applyFilter() {
  const QString f = filterText(text());
  if (f != text()) setText(f);
}

void TkxStrEdit::SetCharCase(TEditCharCase c) {
  charCase_ = c;
  applyFilter();
}

bool TkxStrEdit::event(QEvent* e) {
  if (claimTab(this, e, WantTabs)) {
    keyPressEvent(static_cast<QKeyEvent*>(e));
    e->accept();  // an ignored key would travel on to the window
    return true;
  }
  return QLineEdit::event(e);
}

void TkxStrEdit::keyPressEvent(QKeyEvent* e) {
  const int k = e->key();
  if (isEnter(k) && WantReturns) {
    focusNextPrevChild(true);
    e->accept();
    return;
  }
  if (WantArrow) {
    if ((k == Qt::Key_Left && caretOf(this) == 0 && !hasSelectedText()) || k == Qt::Key_Up)
      focusNextPrevChild(false);
    else if ((k == Qt::Key_Right && caretOf(this) == text().size()) || k == Qt::Key_Down)
      focusNextPrevChild(true);
  }
  QLineEdit::keyPressEvent(e);
}

void TkxStrEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  if (AutoSave) Save();
}

void TkxStrEdit::changeEvent(QEvent* e) {
  QLineEdit::changeEvent(e);
  if (e->type() == QEvent::EnabledChange) applyEnabledLook(this);
}

// ---------------------------------------------------------------------------

TkxNumEdit::TkxNumEdit(QWidget* parent) : TkxStrEdit(parent) {}

QString TkxNumEdit::filterText(const QString& text) const { return text::filterNumberText(text, allowMinus_); }

void TkxNumEdit::SetAllowMinus(bool allow) {
  allowMinus_ = allow;
  applyFilter();
}

double TkxNumEdit::ValueFloat() const { return StrToFloatDefault(text(), 0); }

void TkxNumEdit::SetValueFloat(double value) {
  const QString s = formatFloat(value);
  // A missing number stays missing: 0 does not fill an empty box.
  if (text().isEmpty() && s == QLatin1String("0")) return;
  setText(s);
}

int TkxNumEdit::ValueInt() const {
  const double r = std::nearbyint(ValueFloat());  // halves to the even neighbour
  if (r >= 2147483647.0) return 2147483647;
  if (r <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(r);
}

void TkxNumEdit::SetValueInt(int value) {
  if (text().isEmpty() && value == 0) return;
  setText(QString::number(value));
}

void TkxNumEdit::focusInEvent(QFocusEvent* e) {
  TkxStrEdit::focusInEvent(e);
  selectAll();
  // A mouse click places the caret after the focus arrives.
  if (e->reason() == Qt::MouseFocusReason) QTimer::singleShot(0, this, [this] { selectAll(); });
}

// ---------------------------------------------------------------------------

TkxComboBox::TkxComboBox(QWidget* parent) : QComboBox(parent) {
  setMaxVisibleItems(20);
  setInsertPolicy(QComboBox::NoInsert);
}

void TkxComboBox::SetEditable(bool editable) {
  setEditable(editable);
  setupEdit();
}

void TkxComboBox::setupEdit() {
  QLineEdit* le = lineEdit();
  if (!le) return;
  setCompleter(nullptr);
  if (!dynamic_cast<const TkxTextFilter*>(le->validator()))
    le->setValidator(new TkxTextFilter(le, [this](const QString& t) { return applyCase(t, charCase_); }));
}

void TkxComboBox::SetCharCase(TEditCharCase c) {
  charCase_ = c;
  setupEdit();
  if (QLineEdit* le = lineEdit()) {
    const QString f = applyCase(le->text(), c);
    if (f != le->text()) le->setText(f);
  }
}

bool TkxComboBox::event(QEvent* e) {
  if (claimTab(this, e, WantTabs)) {
    keyPressEvent(static_cast<QKeyEvent*>(e));
    e->accept();  // an ignored key would travel on to the window
    return true;
  }
  return QComboBox::event(e);
}

void TkxComboBox::keyPressEvent(QKeyEvent* e) {
  if (lineEdit() && lineEdit()->completer()) setupEdit();
  const int k = e->key();
  if (isEnter(k) && WantReturns) {
    focusNextPrevChild(true);
    e->accept();
    return;
  }
  if (WantArrow && (k == Qt::Key_Left || k == Qt::Key_Right)) {
    const QLineEdit* le = isEditable() ? lineEdit() : nullptr;
    const bool move = k == Qt::Key_Left ? (!le || (caretOf(le) == 0 && !le->hasSelectedText()))
                                        : (!le || caretOf(le) == le->text().size());
    if (move) {
      focusNextPrevChild(k == Qt::Key_Right);
      // Leaving a drop-down list must not also step its selection.
      if (!le) {
        e->accept();
        return;
      }
    }
  }
  QComboBox::keyPressEvent(e);
}

void TkxComboBox::focusInEvent(QFocusEvent* e) {
  if (lineEdit() && lineEdit()->completer()) setupEdit();
  QComboBox::focusInEvent(e);
  if (AutoSave) Save();
}

void TkxComboBox::changeEvent(QEvent* e) {
  QComboBox::changeEvent(e);
  if (e->type() == QEvent::EnabledChange) applyEnabledLook(this);
}

// ---------------------------------------------------------------------------

TkxCheckBox::TkxCheckBox(QWidget* parent) : QCheckBox(parent) {}
TkxCheckBox::TkxCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

bool TkxCheckBox::event(QEvent* e) {
  if (claimTab(this, e, WantTabs)) {
    keyPressEvent(static_cast<QKeyEvent*>(e));
    e->accept();  // an ignored key would travel on to the window
    return true;
  }
  return QCheckBox::event(e);
}

void TkxCheckBox::keyPressEvent(QKeyEvent* e) {
  if (isEnter(e->key()) && WantReturns) {
    focusNextPrevChild(true);
    e->accept();
    return;
  }
  QCheckBox::keyPressEvent(e);
}

void TkxCheckBox::focusInEvent(QFocusEvent* e) {
  QCheckBox::focusInEvent(e);
  if (AutoSave) Save();
}

TkxRadioButton::TkxRadioButton(QWidget* parent) : QRadioButton(parent) {}
TkxRadioButton::TkxRadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {}

bool TkxRadioButton::event(QEvent* e) {
  if (claimTab(this, e, WantTabs)) {
    keyPressEvent(static_cast<QKeyEvent*>(e));
    e->accept();  // an ignored key would travel on to the window
    return true;
  }
  return QRadioButton::event(e);
}

void TkxRadioButton::keyPressEvent(QKeyEvent* e) {
  if (isEnter(e->key()) && WantReturns) {
    focusNextPrevChild(true);
    e->accept();
    return;
  }
  QRadioButton::keyPressEvent(e);
}

void TkxRadioButton::focusInEvent(QFocusEvent* e) {
  QRadioButton::focusInEvent(e);
  if (AutoSave) Save();
}

// ---------------------------------------------------------------------------

TkxListBox::TkxListBox(QWidget* parent) : QListWidget(parent) {}

void TkxListBox::SetSel(int start, int end) {
  const auto mode = selectionMode();
  const bool multi = mode == QAbstractItemView::MultiSelection || mode == QAbstractItemView::ExtendedSelection;
  if (multi && start == 0 && end == -1) selectAll();
}

}  // namespace kx
