// The user-list and object-search dialogs of the object list window.
#include <QButtonGroup>
#include <QListWidget>

#include "app/schemasel.h"
#include "common/kxreg.h"
#include "test_objlist_fixture.h"

namespace kx {
namespace {

using test::Responder;

class ObjListDialogs : public test::ObjListFixture {
 protected:
  QString schema(TfrmObject* f) {
    TkxRegistry reg;
    if (!reg.OpenKeyReadOnly(f->ObjectTreeKey())) return QStringLiteral("<none>");
    return reg.GetString(QStringLiteral("Schema"), QString());
  }
  static QListWidgetItem* item(QDialog& d, const QString& text) {
    auto* l = d.findChild<QListWidget*>(QStringLiteral("chkUserList"));
    for (int i = 0; i < l->count(); ++i)
      if (l->item(i)->text() == text) return l->item(i);
    return nullptr;
  }
};

TEST_F(ObjListDialogs, UserListKeepsKnownUsersAndStoresTheChoice) {
  TfrmObject* f = LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("<SAMPLE>")});
  ASSERT_NE(f, nullptr);
  {
    TkxRegistry reg;
    ASSERT_TRUE(reg.OpenKey(f->ObjectTreeKey(), true));
    // GONE no longer exists; "hr" differs from HR only in case.
    reg.WriteString(QStringLiteral("Schema"), QStringLiteral("GONE\r\nhr\r\nSCOTT\r\n"));
  }
  bool hrChecked = true, publicListed = false;
  Responder::instance().dialog(QStringLiteral("frmProject"), [&](QDialog& d) {
    hrChecked = item(d, QStringLiteral("HR"))->checkState() == Qt::Checked;
    publicListed = item(d, QStringLiteral("PUBLIC")) != nullptr;
    item(d, QStringLiteral("PUBLIC"))->setCheckState(Qt::Checked);
    d.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    return d.result();
  });
  EXPECT_TRUE(TfrmProject::ShowWindow(f));
  EXPECT_FALSE(hrChecked);
  EXPECT_TRUE(publicListed);
  EXPECT_EQ(schema(f), QStringLiteral("PUBLIC\r\nSCOTT\r\n"));
}

TEST_F(ObjListDialogs, UserListNeedsOneUserAndCancelWritesNothing) {
  TfrmObject* f = LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("<SAMPLE>")});
  ASSERT_NE(f, nullptr);
  bool stayed = false;
  Responder::instance()
      .dialog(QStringLiteral("frmProject"),
              [&](QDialog& d) {
                d.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
                stayed = d.result() != QDialog::Accepted;
                d.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
                return d.result();
              })
      .message(QStringLiteral("所属するユーザーを最低一つは選択して下さい。"));
  EXPECT_FALSE(TfrmProject::ShowWindow(f));
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(schema(f).isEmpty() || schema(f) == QStringLiteral("<none>"));
}

TEST_F(ObjListDialogs, SearchOptions) {
  struct Row {
    const char* typed;
    bool charCase;
    int mode;
    const char* expected;
  } rows[] = {{"abc", false, 2, "ABC"}, {"abc", true, 3, "abc"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    QString word = QStringLiteral("old");
    int mode = 1;
    bool charCase = true;
    bool boxAtOpen = true;
    Responder::instance().dialog(QStringLiteral("frmGrep"), [&](QDialog& d) {
      auto& g = static_cast<TfrmGrep&>(d);
      boxAtOpen = g.chkCharCase->isChecked();
      EXPECT_EQ(g.rdoObject->checkedId(), 1);
      g.txtGrepWord->setText(QString::fromUtf8(r.typed));
      g.rdoObject->button(r.mode)->setChecked(true);
      g.chkCharCase->setChecked(r.charCase);
      g.btnOk->click();
      return d.result();
    });
    EXPECT_TRUE(TfrmGrep::ShowWindow(word, mode, charCase));
    EXPECT_FALSE(boxAtOpen);
    EXPECT_EQ(word, QString::fromUtf8(r.expected));
    EXPECT_EQ(mode, r.mode);
    EXPECT_EQ(charCase, r.charCase);
  }
}

TEST_F(ObjListDialogs, SearchOfBlanksIsRefusedAndCancelKeepsTheValues) {
  QString word = QStringLiteral("keep");
  int mode = 2;
  bool charCase = true;
  Responder::instance()
      .dialog(QStringLiteral("frmGrep"),
              [](QDialog& d) {
                auto& g = static_cast<TfrmGrep&>(d);
                g.txtGrepWord->setText(QStringLiteral("   "));
                g.btnOk->click();
                EXPECT_NE(d.result(), int(QDialog::Accepted));
                g.btnCancel->click();
                return d.result();
              })
      .message(QStringLiteral("検索する文字列を指定して下さい。"));
  EXPECT_FALSE(TfrmGrep::ShowWindow(word, mode, charCase));
  EXPECT_EQ(word, QStringLiteral("keep"));
  EXPECT_EQ(mode, 2);
  EXPECT_TRUE(charCase);
}

}  // namespace
}  // namespace kx
