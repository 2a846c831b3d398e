#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QKeyEvent>

#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "support/responder.h"

using namespace kx;
using kx::test::Responder;

TEST(ModalSeam, ResponderAnswersInOrderAndRecordsWhatWasShown) {
  Responder::instance().message(QStringLiteral("保存"), ui::IDNO).input(QStringLiteral("名前"), QStringLiteral("EMP"));
  ui::ModalRequest a;
  a.text = QStringLiteral("保存しますか？");
  a.flags = ui::MB_YESNO | ui::MB_ICONQUESTION;
  EXPECT_EQ(ui::show(a), ui::IDNO);
  EXPECT_EQ(a.caption, ui::applicationTitle());
  ui::ModalRequest b;
  b.kind = ui::ModalRequest::Kind::InputQuery;
  b.text = QStringLiteral("名前を入力");
  EXPECT_EQ(ui::show(b), ui::IDOK);
  EXPECT_EQ(b.value, QStringLiteral("EMP"));
  EXPECT_EQ(Responder::instance().shown().size(), 2);
}

TEST(ModalSeam, DialogsAreDrivenThroughTheSeam) {
  QDialog dlg;
  dlg.setObjectName(QStringLiteral("frmTest"));
  auto* edit = new QLineEdit(&dlg);
  edit->setObjectName(QStringLiteral("txtName"));
  Responder::instance().dialog(QStringLiteral("frmTest"), [](QDialog& d) {
    d.findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("DEPT"));
    return int(QDialog::Accepted);
  });
  EXPECT_EQ(ui::execDialog(dlg), QDialog::Accepted);
  EXPECT_EQ(edit->text(), QStringLiteral("DEPT"));
}

TEST(EventGuard, AbortIsSilentOtherErrorsReachTheHandler) {
  int handled = 0;
  ui::KxApplication::setErrorHandler([&](std::exception_ptr) { ++handled; });
  ui::guarded([] { throw EAbort(); });
  EXPECT_EQ(handled, 0);
  ui::guarded([] { throw std::runtime_error("x"); });
  EXPECT_EQ(handled, 1);
  ui::KxApplication::setErrorHandler(nullptr);
}

TEST(EscapePoll, KeyPressSetsTheFlagUntilCleared) {
  ui::ClearEscapePressed();
  EXPECT_FALSE(ui::IsEscapePressed());
  QWidget w;
  w.show();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&w, &press);
  EXPECT_TRUE(ui::IsEscapePressed());
  ui::ClearEscapePressed();
  EXPECT_FALSE(ui::IsEscapePressed());
}
