/*
 * Tests the kx input controls through what they show and report: change tracking against a saved
 * value, blank detection, the numeric edit's character filter and value conversions, keyboard
 * focus moves, forced character case, saving on focus and list selection. Tests that need real
 * focus build a Form, which shows a window and focuses the control so QTest key clicks reach it
 * and the resulting focus widget can be read back. Value and filter tests use bare controls
 * without a window. Table tests loop over cases and stream the input into the failure message so a
 * failing row can be identified.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "controls/kxedits.h"

using namespace kx;

namespace {

// A window with a plain edit before and after the control under test, so a
// focus move either way lands somewhere visible.
template <typename T>
struct Form {
  // Owns the three edits through Qt parenting, so destroying the Form deletes every child widget
  // with it.
  QWidget window;
  QLineEdit* before;
  T* control;
  QLineEdit* after;
  // Widgets are created in the order before, control, after, which is Qt's default tab order, so a
  // forward focus move from the control lands on after and a backward one on before.
  Form() {
    auto* lay = new QVBoxLayout(&window);
    before = new QLineEdit(&window);
    control = new T(&window);
    after = new QLineEdit(&window);
    lay->addWidget(before);
    lay->addWidget(control);
    lay->addWidget(after);
    window.show();
    // A widget only holds keyboard focus inside the active window, so the window is activated and
    // pending events are flushed before any test reads the focus widget.
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    control->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
  }
  // Reads the application-wide focus widget, which is what every navigation test compares against.
  QWidget* focused() const { return QApplication::focusWidget(); }
};

}  // namespace

// Fresh controls start equal to their saved value; setting any value makes them differ until Save
// copies the current value into SaveValue.
TEST(InputControls, NewControlsCountAsChangedOnceTheyHoldAValue) {
  TkxStrEdit s;
  TkxNumEdit n;
  TkxComboBox c;
  TkxCheckBox b;
  TkxRadioButton r;
  EXPECT_FALSE(s.IsChanged() || n.IsChanged() || c.IsChanged() || b.IsChanged() || r.IsChanged());
  s.setText(QStringLiteral("A"));
  n.setText(QStringLiteral("1"));
  c.SetEditable(true);
  c.setEditText(QStringLiteral("X"));
  // The partially checked state counts as a value of its own, distinct from unchecked.
  b.setCheckState(Qt::PartiallyChecked);
  r.setChecked(true);
  EXPECT_TRUE(s.IsChanged());
  EXPECT_TRUE(n.IsChanged());
  EXPECT_TRUE(c.IsChanged());
  EXPECT_TRUE(b.IsChanged());
  EXPECT_TRUE(r.IsChanged());
  // The comma expression calls all five Save methods in order.
  s.Save(), n.Save(), c.Save(), b.Save(), r.Save();
  EXPECT_FALSE(s.IsChanged() || n.IsChanged() || c.IsChanged() || b.IsChanged() || r.IsChanged());
  b.setCheckState(Qt::Checked);  // grayed saved, now checked
  EXPECT_TRUE(b.IsChanged());
  // SaveValue still holds the grayed state stored by the earlier Save, not the new checked state.
  EXPECT_EQ(b.SaveValue, Qt::PartiallyChecked);
}

// Change detection compares text exactly, so both a case change and a trailing space count as
// changed.
TEST(InputControls, TextComparisonsAndNull) {
  TkxStrEdit s;
  s.setText(QStringLiteral("A"));
  s.Save();
  s.setText(QStringLiteral("a"));
  EXPECT_TRUE(s.IsChanged());
  s.setText(QStringLiteral("A "));
  EXPECT_TRUE(s.IsChanged());
  struct Case {
    QString text;
    bool null;
  } cases[] = {
      {QString(), true},
      {QStringLiteral(" "), true},
      {QStringLiteral("\t\r\n "), true},
      {QStringLiteral("　"), false},  // full-width blank
      {QStringLiteral(" x "), false},
  };
  // IsNull is true for empty text or text made only of ASCII spaces, tabs and line breaks; the
  // full-width blank and text with content between spaces are not null.
  for (const auto& c : cases) {
    s.setText(c.text);
    EXPECT_EQ(s.IsNull(), c.null) << c.text.toStdString();
  }
  // For a combo box the current item's text decides: the empty first item is null, the item EMP is
  // not.
  TkxComboBox combo;
  combo.addItems({QString(), QStringLiteral("EMP")});
  combo.setCurrentIndex(0);
  EXPECT_TRUE(combo.IsNull());
  combo.setCurrentIndex(1);
  EXPECT_FALSE(combo.IsNull());
}

// Each case gives the filtered text: only the last decimal point stays ("1.2.3" becomes "12.3"),
// grouping commas, letters, exponents and full-width digits are dropped, and with minus allowed
// one minus moves to the front ("-1-2" becomes "-12"), while without it the minus is dropped.
TEST(NumEdit, FilterTable) {
  struct Case {
    const char* in;
    bool allowMinus;
    const char* out;
  } cases[] = {
      {"1.2.3", false, "12.3"}, {"1,234.5", false, "1234.5"}, {"12-", true, "-12"},
      {"12-", false, "12"},     {"1E5", false, "15"},         {"-1-2", true, "-12"},
      {"abc", false, ""},       {"..", false, "."},           {"１２", false, ""},
      {"-", true, "-"},
  };
  TkxNumEdit n;
  for (const auto& c : cases) {
    // The minus permission is set before the text so the filter applies this case's rule, not the
    // previous case's.
    n.SetAllowMinus(c.allowMinus);
    n.setText(QString::fromUtf8(c.in));
    EXPECT_EQ(n.text(), QString::fromUtf8(c.out)) << c.in;
  }
}

TEST(NumEdit, TypedTextIsFilteredBeforeTheWindowHearsOfIt) {
  Form<TkxNumEdit> f;
  f.control->setText(QStringLiteral("1.2"));
  f.control->setCursorPosition(3);
  // The spy is attached after the setup text so it records only signals caused by the typed key.
  QSignalSpy spy(f.control, &QLineEdit::textChanged);
  // Typing a point after "1.2" gives "1.2.", which the filter turns into "12." by keeping only the
  // last point.
  QTest::keyClicks(f.control, QStringLiteral("."));
  EXPECT_EQ(f.control->text(), QStringLiteral("12."));
  // Every textChanged emission already carries the filtered text, so a listener never sees the
  // unfiltered "1.2.".
  for (const auto& args : spy) EXPECT_EQ(args.at(0).toString(), QStringLiteral("12."));
  EXPECT_GE(spy.count(), 1);
  // With minus off, "-" and "x" are dropped and only "5" is appended.
  QTest::keyClicks(f.control, QStringLiteral("-x5"));
  EXPECT_EQ(f.control->text(), QStringLiteral("12.5"));
}

// Empty or unparseable text, including a lone point, reads as 0; ValueInt rounds halves to the
// even integer, as 2.5 reads as 2 and 3.5 as 4; a trailing point as in "5." still reads as 5.
TEST(NumEdit, ValueReadTable) {
  struct Case {
    const char* text;
    bool allowMinus;
    int valueInt;
    double valueFloat;
  } cases[] = {
      {"", false, 0, 0},     {"abc", false, 0, 0},  {".", false, 0, 0},   {"2.5", false, 2, 2.5},
      {"3.5", false, 4, 3.5}, {"-7", true, -7, -7}, {"0.25", false, 0, 0.25}, {"5.", false, 5, 5},
  };
  TkxNumEdit n;
  for (const auto& c : cases) {
    n.SetAllowMinus(c.allowMinus);
    n.setText(QString::fromUtf8(c.text));
    EXPECT_EQ(n.ValueInt(), c.valueInt) << c.text;
    EXPECT_DOUBLE_EQ(n.ValueFloat(), c.valueFloat) << c.text;
  }
}

// Writing zero into an empty edit keeps it empty, but writing zero over existing text shows "0".
TEST(NumEdit, ValueWriteKeepsAMissingNumberMissing) {
  TkxNumEdit n;
  n.SetValueInt(0);
  EXPECT_EQ(n.text(), QString());
  n.SetValueFloat(0.0);
  EXPECT_EQ(n.text(), QString());
  n.SetValueInt(12);
  EXPECT_EQ(n.text(), QStringLiteral("12"));
  n.setText(QStringLiteral("5"));
  n.SetValueInt(0);
  EXPECT_EQ(n.text(), QStringLiteral("0"));
  // With minus off the sign is filtered away, so -5 shows as "5".
  n.SetValueInt(-5);  // minus not allowed
  EXPECT_EQ(n.text(), QStringLiteral("5"));
  n.SetAllowMinus(true);
  n.SetValueInt(-5);
  EXPECT_EQ(n.text(), QStringLiteral("-5"));
  // 0.1 + 0.2 is not exactly 0.3 as a double; the expected text shows the written value drops that
  // representation error.
  n.SetValueFloat(0.1 + 0.2);
  EXPECT_EQ(n.text(), QStringLiteral("0.3"));
  // A large value is written in plain digits without an exponent and reads back as the same
  // double.
  n.SetValueFloat(1e20);
  EXPECT_EQ(n.text(), QStringLiteral("100000000000000000000"));
  EXPECT_DOUBLE_EQ(n.ValueFloat(), 1e20);
}

// StrToFloatDefault returns the fallback 9 when the text does not parse: grouping commas, a second
// point, letters and empty text all fail, while surrounding spaces and an exponent are accepted.
TEST(StrToFloatDefault, Table) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {{"1.5", 1.5}, {" 2 ", 2}, {"1E3", 1000}, {"-0.5", -0.5}, {"abc", 9}, {"", 9}, {"1,234", 9}, {"1.2.3", 9}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(StrToFloatDefault(QString::fromUtf8(c.text), 9), c.expected) << c.text;
}

// Left moves focus out only when the caret is already at position 0, Right only when it is at the
// end of the text.
TEST(InputControls, ArrowKeysMoveTheFocusAtTheEndsOfTheText) {
  Form<TkxStrEdit> f;
  ASSERT_EQ(f.focused(), f.control);
  f.control->setText(QStringLiteral("ABC"));
  f.control->setCursorPosition(1);
  QTest::keyClick(f.control, Qt::Key_Left);
  EXPECT_EQ(f.focused(), f.control);  // caret went to 0, focus stays
  QTest::keyClick(f.control, Qt::Key_Left);
  EXPECT_EQ(f.focused(), f.before);

  f.control->setFocus();
  f.control->selectAll();  // selection starts at 0: Right does not move
  QTest::keyClick(f.control, Qt::Key_Right);
  EXPECT_EQ(f.focused(), f.control);
  f.control->setCursorPosition(3);
  QTest::keyClick(f.control, Qt::Key_Right);
  EXPECT_EQ(f.focused(), f.after);

  f.control->setFocus();
  f.control->setCursorPosition(1);
  // Up and Down move focus whatever the caret position.
  QTest::keyClick(f.control, Qt::Key_Down);
  EXPECT_EQ(f.focused(), f.after);
  f.control->setFocus();
  QTest::keyClick(f.control, Qt::Key_Up);
  EXPECT_EQ(f.focused(), f.before);

  f.control->setFocus();
  // With WantArrow off the edit keeps the arrow keys and focus never moves, even from position 0.
  f.control->WantArrow = false;
  f.control->setCursorPosition(0);
  QTest::keyClick(f.control, Qt::Key_Left);
  QTest::keyClick(f.control, Qt::Key_Up);
  EXPECT_EQ(f.focused(), f.control);
}

// Enter moves focus to the next control and is consumed, so returnPressed never fires; with
// WantReturns off the key reaches the base QLineEdit instead.
TEST(InputControls, EnterMovesOnUnlessTurnedOff) {
  Form<TkxStrEdit> f;
  QSignalSpy returns(f.control, &QLineEdit::returnPressed);
  QTest::keyClick(f.control, Qt::Key_Return);
  EXPECT_EQ(f.focused(), f.after);
  EXPECT_EQ(returns.count(), 0);  // consumed
  f.control->setFocus();
  f.control->WantReturns = false;
  QTest::keyClick(f.control, Qt::Key_Return);
  EXPECT_EQ(f.focused(), f.control);
  EXPECT_EQ(returns.count(), 1);  // the base control got it

  // Check boxes and radio buttons follow the same Enter rule as the edit.
  Form<TkxCheckBox> c;
  QTest::keyClick(c.control, Qt::Key_Return);
  EXPECT_EQ(c.focused(), c.after);
  Form<TkxRadioButton> r;
  r.control->WantReturns = false;
  QTest::keyClick(r.control, Qt::Key_Return);
  EXPECT_EQ(r.focused(), r.control);
}

// Tab moves focus by default; with WantTabs on the edit keeps focus.
TEST(InputControls, WantTabsKeepsTheFocus) {
  Form<TkxStrEdit> f;
  QTest::keyClick(f.control, Qt::Key_Tab);
  EXPECT_EQ(f.focused(), f.after);
  f.control->setFocus();
  f.control->WantTabs = true;
  QTest::keyClick(f.control, Qt::Key_Tab);
  EXPECT_EQ(f.focused(), f.control);
}

// In a non-editable combo, Left and Right move focus without changing the current item, which
// stays at index 1.
TEST(ComboBox, ArrowsInDropDownListAndEditableCombos) {
  Form<TkxComboBox> f;
  f.control->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
  f.control->setCurrentIndex(1);
  QTest::keyClick(f.control, Qt::Key_Left);
  EXPECT_EQ(f.focused(), f.before);
  EXPECT_EQ(f.control->currentIndex(), 1);
  f.control->setFocus();
  QTest::keyClick(f.control, Qt::Key_Right);
  EXPECT_EQ(f.focused(), f.after);
  EXPECT_EQ(f.control->currentIndex(), 1);

  // Making the combo editable leaves it without a completer.
  f.control->SetEditable(true);
  EXPECT_EQ(f.control->completer(), nullptr);
  f.control->setFocus();
  QApplication::processEvents();
  f.control->setEditText(QStringLiteral("ABC"));
  f.control->lineEdit()->setCursorPosition(2);
  QTest::keyClick(f.control, Qt::Key_Left);
  // With the caret at 2 Left stays inside; focus may sit on the combo or on its inner line edit.
  EXPECT_TRUE(f.focused() == f.control || f.focused() == f.control->lineEdit());
  f.control->lineEdit()->setCursorPosition(0);
  // With the caret at 0 the same key moves focus to the previous control.
  QTest::keyClick(f.control, Qt::Key_Left);
  EXPECT_EQ(f.focused(), f.before);
}

// Enter in an editable combo moves focus on without adding the typed text as an item: the count
// stays 1 while the typed text stays current.
TEST(ComboBox, EnterDoesNotInsertTypedText) {
  Form<TkxComboBox> f;
  f.control->SetEditable(true);
  f.control->addItems({QStringLiteral("A")});
  f.control->setEditText(QStringLiteral("NEW"));
  QTest::keyClick(f.control, Qt::Key_Return);
  EXPECT_EQ(f.control->count(), 1);
  EXPECT_EQ(f.focused(), f.after);
  EXPECT_EQ(f.control->currentText(), QStringLiteral("NEW"));
  // The drop-down list shows up to 20 items.
  EXPECT_EQ(f.control->maxVisibleItems(), 20);
}

// Upper case is forced on text set from code as well as typed text; ecNormal leaves text as given.
TEST(InputControls, CharCase) {
  TkxStrEdit s;
  s.SetCharCase(ecUpperCase);
  s.setText(QStringLiteral("emp"));
  EXPECT_EQ(s.text(), QStringLiteral("EMP"));
  s.SetCharCase(ecNormal);
  s.setText(QStringLiteral("Emp"));
  EXPECT_EQ(s.text(), QStringLiteral("Emp"));
  // The editable combo applies the same case rule to its edit text.
  TkxComboBox c;
  c.SetEditable(true);
  c.SetCharCase(ecUpperCase);
  c.setEditText(QStringLiteral("dept"));
  EXPECT_EQ(c.currentText(), QStringLiteral("DEPT"));
}

// With AutoSave on, gaining focus saves the current value, so the text set before the focus move
// becomes SaveValue, and the numeric edit also selects all its text.
TEST(InputControls, AutoSaveOnFocusAndNumberSelectsAll) {
  Form<TkxNumEdit> f;
  // Focus is moved away first so the later setFocus is a real focus-in event.
  f.after->setFocus();
  f.control->AutoSave = true;
  f.control->setText(QStringLiteral("42"));
  EXPECT_TRUE(f.control->IsChanged());
  f.control->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_FALSE(f.control->IsChanged());
  EXPECT_EQ(f.control->SaveValue, QStringLiteral("42"));
  EXPECT_EQ(f.control->selectedText(), QStringLiteral("42"));

  Form<TkxCheckBox> c;
  c.after->setFocus();
  c.control->AutoSave = true;
  c.control->setChecked(true);
  c.control->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_FALSE(c.control->IsChanged());
}

// A disabled edit paints its Base role with the application palette's Button colour; enabling it
// again restores the application's Base colour.
TEST(InputControls, DisabledLookUsesButtonFace) {
  TkxStrEdit s;
  s.setEnabled(false);
  EXPECT_EQ(s.palette().color(QPalette::Active, QPalette::Base),
            QApplication::palette(&s).color(QPalette::Active, QPalette::Button));
  s.setEnabled(true);
  EXPECT_EQ(s.palette().color(QPalette::Active, QPalette::Base),
            QApplication::palette(&s).color(QPalette::Active, QPalette::Base));
}

// SetSel(0, -1) selects every item only in a multi-selection list; (0, 5) selects nothing, and a
// list in single-selection mode selects nothing either.
TEST(ListBox, SelectAllRequestOnlyWithZeroAndMinusOne) {
  TkxListBox l;
  l.addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
  l.setSelectionMode(QAbstractItemView::ExtendedSelection);
  l.SetSel(0, 5);
  EXPECT_EQ(l.selectedItems().size(), 0);
  l.SetSel(0, -1);
  EXPECT_EQ(l.selectedItems().size(), 3);
  TkxListBox single;
  single.addItems({QStringLiteral("A"), QStringLiteral("B")});
  single.SetSel(0, -1);
  EXPECT_EQ(single.selectedItems().size(), 0);
}
