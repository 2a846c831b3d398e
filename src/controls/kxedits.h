#pragma once
// The program's input controls: Qt's controls with a saved value (Save,
// SaveValue, AutoSave, IsChanged), an emptiness test on the text controls
// and keyboard navigation (arrows at the ends of the text and Enter move to
// the previous or next control), so a form can be filled without the mouse.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

namespace kx {

// Letter case forced on typed text.
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// Text as a double with the program's format settings; `def` when it is not a number.
double StrToFloatDefault(const QString& text, double def);

// True when the text is empty after removing leading and trailing
// characters of code 32 and below (U+3000 is not removed).
bool IsNullText(const QString& text);

class TkxStrEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TkxStrEdit(QWidget* parent = nullptr);

  QString SaveValue;
  bool AutoSave = false;
  bool WantArrow = true;
  bool WantReturns = true;
  bool WantTabs = false;

  void Save() { SaveValue = text(); }
  bool IsChanged() const { return text() != SaveValue; }
  bool IsNull() const { return IsNullText(text()); }

  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase c);

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void changeEvent(QEvent* e) override;
  void applyFilter();
  virtual QString filterText(const QString& text) const;

 private:
  friend class TkxTextFilter;
  TEditCharCase charCase_ = ecNormal;
};

class TkxNumEdit : public TkxStrEdit {
  Q_OBJECT
 public:
  explicit TkxNumEdit(QWidget* parent = nullptr);

  bool AllowMinus() const { return allowMinus_; }
  void SetAllowMinus(bool allow);

  double ValueFloat() const;
  void SetValueFloat(double value);
  int ValueInt() const;
  void SetValueInt(int value);

 protected:
  void focusInEvent(QFocusEvent* e) override;
  QString filterText(const QString& text) const override;

 private:
  bool allowMinus_ = false;
};

class TkxComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TkxComboBox(QWidget* parent = nullptr);

  QString SaveValue;
  bool AutoSave = false;
  bool WantArrow = true;
  bool WantReturns = true;
  bool WantTabs = false;

  void Save() { SaveValue = currentText(); }
  bool IsChanged() const { return currentText() != SaveValue; }
  bool IsNull() const { return IsNullText(currentText()); }

  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase c);
  // Editable (with an edit part) or a fixed drop-down list; keeps the settings.
  void SetEditable(bool editable);

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void setupEdit();
  TEditCharCase charCase_ = ecNormal;
};

class TkxCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit TkxCheckBox(QWidget* parent = nullptr);
  explicit TkxCheckBox(const QString& text, QWidget* parent = nullptr);

  Qt::CheckState SaveValue = Qt::Unchecked;
  bool AutoSave = false;
  bool WantArrow = true;
  bool WantReturns = true;
  bool WantTabs = false;

  void Save() { SaveValue = checkState(); }
  bool IsChanged() const { return checkState() != SaveValue; }

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
};

class TkxRadioButton : public QRadioButton {
  Q_OBJECT
 public:
  explicit TkxRadioButton(QWidget* parent = nullptr);
  explicit TkxRadioButton(const QString& text, QWidget* parent = nullptr);

  bool SaveValue = false;
  bool AutoSave = false;
  bool WantArrow = true;
  bool WantReturns = true;
  bool WantTabs = false;

  void Save() { SaveValue = isChecked(); }
  bool IsChanged() const { return isChecked() != SaveValue; }

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
};

class TkxListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit TkxListBox(QWidget* parent = nullptr);
  // The select-all request of the main window (start 0, end -1 selects
  // every item of a multi-select list; any other range adds nothing).
  void SetSel(int start, int end);
};

}  // namespace kx
