// The Escape poll of the object list's fill: an Escape pressed before a fill
// never cuts it short.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

#include "app/objlistmodel.h"
#include "app/objlistview.h"
#include "controls/treeview.h"
#include "platform/db/sim/simserver.h"
#include "test_objlist_fixture.h"

namespace kx {
namespace {

using test::Responder;

class EscapeFill : public test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    server = db::sim::Server::sample();
  }
  std::shared_ptr<db::sim::Server> server;
};

TEST_F(EscapeFill, EscapeOnTheLogonDialogDoesNotStopTheFirstFill) {
  Responder::instance().dialog(QStringLiteral("frmLogon"), [](QDialog& d) {
    d.show();
    // The user presses Escape once in the dialog, then logs on.
    QCoreApplication::postEvent(d.windowHandle(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::processEvents();
    d.setVisible(false);
    return test::FillLogon(d, {QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("<SAMPLE>")});
  });
  ASSERT_TRUE(TfrmLogon::ShowWindow());
  TfrmObject* f = TfrmLogon::LastCreated();
  ASSERT_NE(f, nullptr);
  EXPECT_GT(f->lstObject()->RowCount(), 5);
}

}  // namespace
}  // namespace kx
