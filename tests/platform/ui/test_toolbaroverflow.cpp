// Tool bars laid out in a window's own layout (not docked in a main window):
// the overflow button offers everything that did not fit, buttons and lists
// placed on the bar included, and using an entry acts as the item would.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QAction* entry(QMenu* m, const QString& text) {
  for (QAction* a : m->actions())
    if (a->text() == text) return a;
  return nullptr;
}

struct OverflowBar : ::testing::Test {
  QWidget window;
  QToolBar* bar = nullptr;
  QAction* first = nullptr;
  QAction* hiddenAction = nullptr;
  QToolButton* toggle = nullptr;
  QComboBox* combo = nullptr;
  int toggleClicks = 0;
  int plainRuns = 0;
  QList<int> activated;

  void SetUp() override {
    auto* lay = new QVBoxLayout(&window);
    lay->setContentsMargins(0, 0, 0, 0);
    bar = new QToolBar(&window);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    first = bar->addAction(QStringLiteral("最初のボタン"));
    for (int i = 0; i < 4; ++i) bar->addAction(QStringLiteral("ボタン%1").arg(i));
    hiddenAction = bar->addAction(QStringLiteral("履歴(&L)"));
    QObject::connect(hiddenAction, &QAction::triggered, [this] { ++plainRuns; });
    toggle = new QToolButton(bar);
    toggle->setText(QStringLiteral("SQLビルダ"));
    toggle->setToolTip(QStringLiteral("SQLビルダ"));
    toggle->setCheckable(true);
    QObject::connect(toggle, &QToolButton::clicked, [this] { ++toggleClicks; });
    bar->addWidget(toggle);
    bar->addWidget(new QLabel(QStringLiteral("\u3000データベース"), bar));
    combo = new QComboBox(bar);
    combo->addItems({QStringLiteral("SCOTT@ORCL"), QStringLiteral("HR@ORCL")});
    QObject::connect(combo, &QComboBox::activated, [this](int i) { activated << i; });
    bar->addWidget(combo);
    lay->addWidget(bar);
    lay->addStretch(1);
    window.resize(1200, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override {
    if (QWidget* p = QApplication::activePopupWidget()) p->close();
  }
  QToolButton* extension() const { return bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")); }
  void narrow() {
    window.resize(260, 200);
    QTest::qWait(20);
  }
  // Presses the overflow button; the menu it opens.
  QMenu* open() {
    // A menu run modally inside the press would never come back to the test.
    QTimer::singleShot(3000, &window, [] {
      if (QWidget* p = QApplication::activePopupWidget()) p->close();
    });
    QTest::mouseClick(extension(), Qt::LeftButton);
    QTest::qWait(20);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }
};

TEST_F(OverflowBar, WideEnoughShowsEverythingWithoutTheButton) {
  EXPECT_FALSE(toggle->isHidden());
  EXPECT_FALSE(combo->isHidden());
  ASSERT_NE(extension(), nullptr);
  EXPECT_TRUE(extension()->isHidden());
}

TEST_F(OverflowBar, ButtonsAndListsThatDoNotFitAreOfferedAndAct) {
  narrow();
  ASSERT_TRUE(toggle->isHidden());
  ASSERT_TRUE(combo->isHidden());
  ASSERT_FALSE(extension()->isHidden());
  EXPECT_TRUE(extension()->isEnabled());

  QMenu* m = open();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(entry(m, QStringLiteral("最初のボタン")), nullptr);  // it is on the bar
  QAction* plain = entry(m, QStringLiteral("履歴(&L)"));
  ASSERT_NE(plain, nullptr);
  QAction* builder = entry(m, QStringLiteral("SQLビルダ"));
  ASSERT_NE(builder, nullptr);
  EXPECT_TRUE(builder->isCheckable());
  EXPECT_FALSE(builder->isChecked());
  builder->trigger();
  EXPECT_EQ(toggleClicks, 1);
  EXPECT_TRUE(toggle->isChecked());
  m->close();

  m = open();
  ASSERT_NE(m, nullptr);
  ASSERT_NE(entry(m, QStringLiteral("SQLビルダ")), nullptr);
  EXPECT_TRUE(entry(m, QStringLiteral("SQLビルダ"))->isChecked());
  entry(m, QStringLiteral("履歴(&L)"))->trigger();
  EXPECT_EQ(plainRuns, 1);
  // The list comes under the caption placed before it.
  QAction* db = entry(m, QStringLiteral("データベース"));
  ASSERT_NE(db, nullptr);
  ASSERT_NE(db->menu(), nullptr);
  QStringList items;
  for (QAction* a : db->menu()->actions()) items << a->text();
  EXPECT_EQ(items, (QStringList{QStringLiteral("SCOTT@ORCL"), QStringLiteral("HR@ORCL")}));
  EXPECT_TRUE(db->menu()->actions().value(0)->isChecked());
  db->menu()->actions().value(1)->trigger();
  EXPECT_EQ(combo->currentIndex(), 1);
  EXPECT_EQ(activated, QList<int>{1});
  m->close();
}

}  // namespace
