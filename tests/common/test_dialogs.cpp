/*
 * Checks the helpers for message boxes, message formatting, message boxes with check boxes, input
 * queries and combo queries, in two ways. The first group goes through the Responder, which
 * answers each modal request by its kind and text and shows no widget. RealDialogs removes the
 * responder so that real dialogs appear. Its run() acts on the active modal widget from a timer
 * while the helper blocks in the dialog. Buttons, check boxes and fields are found by object name.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "common/kxdialogs.h"
#include "platform/ui/modal.h"
#include "support/responder.h"

using namespace kx;
using kx::test::Responder;

// ---------------------------------------------------------------------------
// Through the responder

TEST(Dialogs, MessageBoxPassesTextFlagsAndTitle) {
  // The responder key lacks the final question mark yet still matches the message; seen keeps a
  // copy of the request for the checks below.
  ui::ModalRequest seen;
  Responder::instance().any(ui::ModalRequest::Kind::MessageBox, QStringLiteral("削除しますか"),
                            [&](ui::ModalRequest& r) {
                              seen = r;
                              return int(ui::IDNO);
                            });
  EXPECT_EQ(AppMessageBox(QStringLiteral("削除しますか?"), 0x124), ui::IDNO);
  EXPECT_EQ(seen.flags, 0x124u);
  EXPECT_EQ(seen.caption, ui::applicationTitle());
  // AppMessageBoxFmt fills %s and %d before the box is shown, so the responder sees the finished
  // text.
  Responder::instance().message(QStringLiteral("表 EMP を 3 件"), ui::IDOK);
  EXPECT_EQ(AppMessageBoxFmt(QStringLiteral("表 %s を %d 件"), {QStringLiteral("EMP"), 3}, 0x40), ui::IDOK);
}

TEST(Dialogs, FormatMessageTable) {
  struct Case {
    const char* format;
    QVariantList args;
    const char* expected;
  } cases[] = {
      {"%s:%d", {QStringLiteral("A"), 12}, "A:12"},
      {"100%%", {}, "100%"},
      {"[%5s][%-5s]", {QStringLiteral("ab"), QStringLiteral("cd")}, "[   ab][cd   ]"},
      {"%.2f", {3.14159}, "3.14"},
      {"%x", {255}, "FF"},
      {"%1:s %0:s", {QStringLiteral("a"), QStringLiteral("b")}, "b a"},
      {"%n", {1234567.5}, "1,234,567.50"},
      {"%.3d", {7}, "007"},
      {"%s and %s", {QStringLiteral("one")}, "one and %s"},  // a missing argument keeps the placeholder
  };
  // Covers %% as a literal, width and left alignment, precision, upper-case hex, argument indices
  // as in %1:s, %n with thousands separators and two decimals, and zero padding by %.3d.
  for (const auto& c : cases)
    EXPECT_EQ(FormatMessage(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected)) << c.format;
}

TEST(Dialogs, MessageWithChecksWritesStatesBackOnEveryAnswer) {
  for (int answer : {ui::IDYES, ui::IDNO, ui::IDCLOSE}) {
    bool overwrite = true, backup = false;
    // The responder sets the boxes to {false, true} whatever it answers, so every answer, Close
    // included, must write those states back.
    Responder::instance().messageWithChecks(QStringLiteral("ファイルを読み込みますか?"), {false, true}, answer);
    const int rc = MessageBoxWithChecks(QStringLiteral("ファイルを読み込みますか?"), 0x124,
                                        {{QStringLiteral("既存の接続先と同じものは上書きする"), &overwrite},
                                         {QStringLiteral("バックアップ"), &backup}});
    EXPECT_EQ(rc, answer);
    EXPECT_FALSE(overwrite) << answer;
    EXPECT_TRUE(backup) << answer;
  }
}

TEST(Dialogs, MessageWithChecksReadsOnlyItsFlagsAndMapsOtherResultsTo8) {
  bool flag = true;
  ui::ModalRequest seen;
  Responder::instance().any(ui::ModalRequest::Kind::MessageWithChecks, QString(), [&](ui::ModalRequest& r) {
    seen = r;
    return 42;
  });
  // 0x40 | 0x134 | 0x1000 is 0x1174, yet the responder sees only 0x134, and its answer 42 comes
  // back as 8.
  EXPECT_EQ(MessageBoxWithChecks(QStringLiteral("x"), 0x40 | 0x134 | 0x1000, {{QStringLiteral("c"), &flag}}), 8);
  EXPECT_EQ(seen.flags, 0x134u);
  EXPECT_EQ(seen.checkCaptions, QStringList{QStringLiteral("c")});
  // The check states go in from the bools, here {true}.
  EXPECT_EQ(seen.checks, QList<bool>{true});
  EXPECT_TRUE(flag);
}

TEST(Dialogs, InputQueryOkWritesValueAndChecks) {
  QString value = QStringLiteral("old");
  bool a = false, b = true;
  // The responder types 25 and ticks {true, false}; OK writes both back.
  Responder::instance().input(QStringLiteral("件数"), QStringLiteral("25"), true, {true, false});
  EXPECT_TRUE(InputQueryWithChecks(QStringLiteral("表示"), QStringLiteral("件数"), value,
                                   {{QStringLiteral("A"), &a}, {QStringLiteral("B"), &b}}, {true, false}));
  EXPECT_EQ(value, QStringLiteral("25"));
  EXPECT_TRUE(a);
  EXPECT_FALSE(b);
}

TEST(Dialogs, InputQueryCancelLeavesEverythingUntouched) {
  QString value = QStringLiteral("old");
  bool a = false, b = true;
  // The responder changes the value and the checks, then cancels, so none of its changes may reach
  // value, a or b.
  Responder::instance().any(ui::ModalRequest::Kind::InputQuery, QStringLiteral("件数"), [](ui::ModalRequest& r) {
    // The user typed and ticked, then cancelled.
    r.value = QStringLiteral("new");
    r.checks = {true, false};
    return int(ui::IDCANCEL);
  });
  EXPECT_FALSE(InputQueryWithChecks(QStringLiteral("表示"), QStringLiteral("件数"), value,
                                    {{QStringLiteral("A"), &a}, {QStringLiteral("B"), &b}}));
  EXPECT_EQ(value, QStringLiteral("old"));
  EXPECT_FALSE(a);
  EXPECT_TRUE(b);
}

TEST(Dialogs, ComboQuery) {
  const QStringList items{QStringLiteral("SCOTT"), QStringLiteral("HR")};
  Responder::instance().combo(QStringLiteral("スキーマ"), 1);
  EXPECT_EQ(InputComboQuery(QStringLiteral("選択"), QStringLiteral("スキーマ"), 0, items), 1);
  Responder::instance().combo(QStringLiteral("スキーマ"), -1);
  EXPECT_EQ(InputComboQuery(QStringLiteral("選択"), QStringLiteral("スキーマ"), 0, items), -1);
  Responder::instance().any(ui::ModalRequest::Kind::ComboQuery, QString(), [](ui::ModalRequest& r) {
    EXPECT_EQ(r.itemIndex, -1);
    return int(ui::IDOK);  // OK without a selection
  });
  // OK with nothing chosen gives -1.
  EXPECT_EQ(InputComboQuery(QStringLiteral("選択"), QStringLiteral("スキーマ"), -1, items), -1);
}

// ---------------------------------------------------------------------------
// The real dialogs, driven as a user would

namespace {

// Runs `call` with the real dialogs and `act` on the modal widget once it shows.
class RealDialogs : public ::testing::Test {
 protected:
  // setResponder returns the responder it replaces, and TearDown puts that one back for the other
  // tests.
  void SetUp() override { saved_ = ui::setResponder(nullptr); }
  void TearDown() override { ui::setResponder(saved_); }

  // The helper in call() blocks in the dialog's event loop, so act runs from a timer that fires
  // every 5 ms inside that loop and waits up to 500 ticks for a modal widget. acted proves that
  // act ran. The dialog is rejected if act left it open, so that call() can return.
  template <typename Call>
  auto run(std::function<void(QWidget*)> act, Call call) {
    bool acted = false;
    // Pending events run before the box appears, so wait for it.
    QTimer poll;
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w && ++tries < 500) return;
      poll.stop();
      if (!w) {
        ADD_FAILURE() << "no modal dialog";
        return;
      }
      acted = true;
      act(w);
      // Never leave a dialog open when the check above bailed out.
      if (QApplication::activeModalWidget() == w) static_cast<QDialog*>(w)->reject();
    });
    poll.start(5);
    auto rc = call();
    poll.stop();
    EXPECT_TRUE(acted);
    return rc;
  }

  // Buttons are named Button followed by their ui:: result id.
  static QPushButton* button(QWidget* w, int id) {
    return w->findChild<QPushButton*>(QStringLiteral("Button%1").arg(id));
  }
  // Collects every default button, so a test can require exactly one default or none.
  static QList<QPushButton*> defaults(QWidget* w) {
    QList<QPushButton*> out;
    for (auto* b : w->findChildren<QPushButton*>())
      if (b->isDefault()) out << b;
    return out;
  }

  ui::ModalResponder* saved_ = nullptr;
};

}  // namespace

TEST_F(RealDialogs, MessageBoxDefaultButtonFromTheFlags) {
  struct Case {
    unsigned flags;
    int defaultId;
  } cases[] = {
      {0x124, ui::IDNO},  {0x24, ui::IDYES},     {0x23, ui::IDYES}, {0x223, ui::IDCANCEL},
      {0x30, ui::IDOK},   {0x301, ui::IDOK},     // a default beyond the buttons falls back to the first
  };
  // From the cases, 0x100 moves the default to the second button (0x124 gives No) and 0x200 to the
  // third (0x223 gives Cancel). 0x301 names a button the box lacks, so the default falls back to
  // the first. Clicking the default returns its id.
  for (const auto& c : cases) {
    const int rc = run(
        [&](QWidget* w) {
          auto* box = qobject_cast<QMessageBox*>(w);
          ASSERT_NE(box, nullptr);
          ASSERT_NE(box->defaultButton(), nullptr);
          EXPECT_EQ(box->defaultButton(), button(w, c.defaultId)) << std::hex << c.flags;
          box->defaultButton()->click();
        },
        [&] { return AppMessageBox(QStringLiteral("msg"), c.flags); });
    EXPECT_EQ(rc, c.defaultId) << std::hex << c.flags;
  }
}

TEST_F(RealDialogs, MessageBoxIconAndWindowTitle) {
  run(
      [](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        EXPECT_EQ(box->windowTitle(), ui::applicationTitle());
        // 0x34 gives the warning icon and two buttons.
        EXPECT_EQ(box->buttons().size(), 2);
        button(w, ui::IDYES)->click();
      },
      [] { return AppMessageBox(QStringLiteral("msg"), 0x34); });
}

TEST_F(RealDialogs, ChecksDialogWritesStatesBackOnNo) {
  bool a = true, b = false;
  const int rc = run(
      [](QWidget* w) {
        auto* c0 = w->findChild<QCheckBox*>(QStringLiteral("Check0"));
        auto* c1 = w->findChild<QCheckBox*>(QStringLiteral("Check1"));
        ASSERT_TRUE(c0 && c1);
        // Check boxes are named Check0, Check1 in the given order and start from the bools passed
        // in.
        EXPECT_TRUE(c0->isChecked());
        EXPECT_FALSE(c1->isChecked());
        EXPECT_EQ(c0->text(), QStringLiteral("上書きする"));
        // The boxes stand under the text.
        auto* msg = w->findChild<QLabel*>(QStringLiteral("Message"));
        ASSERT_NE(msg, nullptr);
        // The top of the first box, in dialog coordinates, is at or below the bottom of the
        // message label.
        EXPECT_GE(c0->mapTo(w, QPoint(0, 0)).y(), msg->mapTo(w, QPoint(0, msg->height())).y());
        EXPECT_GT(c1->y(), c0->y());
        c0->setChecked(false);
        c1->setChecked(true);
        // With 0x134, No is the only default button.
        EXPECT_EQ(defaults(w), QList<QPushButton*>{button(w, ui::IDNO)});
        button(w, ui::IDNO)->click();
      },
      [&] {
        return MessageBoxWithChecks(QStringLiteral("読み込みますか?"), 0x134,
                                    {{QStringLiteral("上書きする"), &a}, {QStringLiteral("退避する"), &b}});
      });
  EXPECT_EQ(rc, ui::IDNO);
  // Answering No still writes the changed states back.
  EXPECT_FALSE(a);
  EXPECT_TRUE(b);
}

TEST_F(RealDialogs, ChecksDialogWithADefaultBeyondItsButtonsHasNoDefault) {
  bool a = false;
  const int rc = run(
      [](QWidget* w) {
        // 0x324 names a default beyond the two buttons. Unlike the message box, which falls back
        // to its first button, this dialog then has no default at all.
        EXPECT_TRUE(defaults(w).isEmpty());
        EXPECT_EQ(w->findChildren<QPushButton*>().size(), 2);
        button(w, ui::IDYES)->click();
      },
      [&] { return MessageBoxWithChecks(QStringLiteral("q"), 0x324, {{QStringLiteral("c"), &a}}); });
  EXPECT_EQ(rc, ui::IDYES);
}

TEST_F(RealDialogs, ChecksDialogIconsAndOtherCloses) {
  struct Case {
    unsigned flags;
    int icon;
  } cases[] = {{0x30, QMessageBox::Warning}, {0x40, QMessageBox::Information}, {0x0, QMessageBox::Information},
               {0x10, QMessageBox::Critical}, {0x24, QMessageBox::Question}};
  for (const auto& c : cases) {
    run(
        [&](QWidget* w) {
          // The icon is read from the kxIcon property of the Image label; 0x0 shows Information,
          // like 0x40.
          EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Image"))->property("kxIcon").toInt(), c.icon)
              << std::hex << c.flags;
          static_cast<QDialog*>(w)->reject();  // closed without a button
        },
        [&] {
          const int rc = MessageBoxWithChecks(QStringLiteral("m"), c.flags);
          // Closing without a button gives 8 whatever the icon.
          EXPECT_EQ(rc, 8);
          return rc;
        });
  }
  // Escape in a Yes/No dialog answers No.
  bool a = true;
  const int rc = run([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); },
                     [&] { return MessageBoxWithChecks(QStringLiteral("m"), 0x24, {{QStringLiteral("c"), &a}}); });
  EXPECT_EQ(rc, ui::IDNO);
  // The untouched box still writes back true.
  EXPECT_TRUE(a);
}

TEST_F(RealDialogs, NumberInputWithoutMinus) {
  QString value = QStringLiteral("5");
  bool keep = false;
  const bool ok = run(
      [](QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>(QStringLiteral("Edit"));
        ASSERT_NE(edit, nullptr);
        // The starting value is selected, so typing replaces it.
        EXPECT_EQ(edit->selectedText(), QStringLiteral("5"));
        EXPECT_EQ(edit->maxLength(), 9);
        QTest::keyClicks(edit, QStringLiteral("-1.2.3"));
        // The minus is refused and only the first dot is kept, so -1.2.3 becomes 12.3.
        EXPECT_EQ(edit->text(), QStringLiteral("12.3"));
        auto* check = w->findChild<QCheckBox*>(QStringLiteral("Check0"));
        ASSERT_NE(check, nullptr);
        EXPECT_GT(check->y(), edit->y());
        check->setChecked(true);
        auto* okButton = w->findChild<QPushButton*>(QStringLiteral("btnOK"));
        auto* cancel = w->findChild<QPushButton*>(QStringLiteral("btnCancel"));
        EXPECT_TRUE(okButton->isDefault());
        // The check box sits below the edit. OK and Cancel share one row below it, with Cancel on
        // the right, and OK is the default.
        EXPECT_GT(okButton->y(), check->y());
        EXPECT_EQ(okButton->y(), cancel->y());
        EXPECT_GT(cancel->x(), okButton->x());
        okButton->click();
      },
      [&] {
        return InputQueryWithChecks(QStringLiteral("件数"), QStringLiteral("表示件数"), value,
                                    {{QStringLiteral("保存"), &keep}}, {true, false});
      });
  EXPECT_TRUE(ok);
  EXPECT_EQ(value, QStringLiteral("12.3"));
  EXPECT_TRUE(keep);
}

TEST_F(RealDialogs, InputCancelKeepsValueAndChecks) {
  QString value = QStringLiteral("abc");
  bool keep = true;
  const bool ok = run(
      [](QWidget* w) {
        w->findChild<QLineEdit*>(QStringLiteral("Edit"))->setText(QStringLiteral("zzz"));
        w->findChild<QCheckBox*>(QStringLiteral("Check0"))->setChecked(false);
        w->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
      },
      [&] {
        return InputQueryWithChecks(QStringLiteral("名前"), QStringLiteral("名前"), value,
                                    {{QStringLiteral("保存"), &keep}});
      });
  EXPECT_FALSE(ok);
  // Cancel keeps the value and the check as they were, despite the edits made in the dialog.
  EXPECT_EQ(value, QStringLiteral("abc"));
  EXPECT_TRUE(keep);
}

TEST_F(RealDialogs, ComboWithoutSelectionGivesMinusOne) {
  const int rc = run(
      [](QWidget* w) {
        auto* combo = w->findChild<QComboBox*>(QStringLiteral("Combo"));
        ASSERT_NE(combo, nullptr);
        // The list is fixed and has no current item when the initial index is -1. OK then gives
        // -1, and choosing index 1 gives 1.
        EXPECT_FALSE(combo->isEditable());
        EXPECT_EQ(combo->currentIndex(), -1);
        EXPECT_EQ(combo->count(), 2);
        w->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
      },
      [] { return InputComboQuery(QStringLiteral("c"), QStringLiteral("p"), -1, {QStringLiteral("A"), QStringLiteral("B")}); });
  EXPECT_EQ(rc, -1);
  const int chosen = run(
      [](QWidget* w) {
        w->findChild<QComboBox*>(QStringLiteral("Combo"))->setCurrentIndex(1);
        w->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
      },
      [] { return InputComboQuery(QStringLiteral("c"), QStringLiteral("p"), 0, {QStringLiteral("A"), QStringLiteral("B")}); });
  EXPECT_EQ(chosen, 1);
}
