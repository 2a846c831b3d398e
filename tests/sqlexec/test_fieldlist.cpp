// The column picker: how the two lists open, moving columns, and what the
// caller's list holds afterwards.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include "support/testenv.h"
#include "app/test_objlist_fixture.h"
#include "sqlexec/fieldlist.h"

using namespace kx;
using namespace kx::sqlexec;
using kx::test::Responder;

namespace {

TEST(FieldListSplit, ChosenInColumnOrderAndAFullListOpensEmpty) {
  const QStringList cols{"C1", "C2", "C3", "Mixed"};
  struct Case {
    QStringList given, select, all;
  } cases[] = {
      {{}, {}, {"C1", "C2", "C3", "Mixed"}},
      {{"C3", "C1"}, {"C1", "C3"}, {"C2", "Mixed"}},
      {{"c2", "\"Mixed\""}, {"C2", "Mixed"}, {"C1", "C3"}},   // case ignored, quoted names match
      {{"Mixed", "C3", "C2", "C1"}, {}, {"C1", "C2", "C3", "Mixed"}},
      {{"GONE", "C2"}, {"C2"}, {"C1", "C3", "Mixed"}},
  };
  for (const Case& c : cases) {
    const FieldListSplit s = SplitFieldList(cols, c.given);
    EXPECT_EQ(s.Select, c.select) << c.given.join(',').toStdString();
    EXPECT_EQ(s.All, c.all) << c.given.join(',').toStdString();
  }
}

class FieldListWindow : public kx::test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    obj = LogonAs({"SCOTT", "TIGER", "<SAMPLE>"});
    ASSERT_NE(obj, nullptr);
  }
  static QStringList texts(QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
  }
  static void pick(QListWidget* l, const QString& name) {
    l->clearSelection();
    l->findItems(name, Qt::MatchExactly).value(0)->setSelected(true);
  }
  TfrmObject* obj = nullptr;
};

TEST_F(FieldListWindow, MovedColumnsComeBackInTheChosenOrder) {
  QStringList list{"ENAME", "EMPNO", "NOLONGER"};
  Responder::instance().dialog("frmFieldList", [](QDialog& dlg) {
    auto& w = static_cast<TfrmFieldList&>(dlg);
    EXPECT_EQ(dlg.windowTitle(), "項目一覧 - SCOTT.EMP @ <SAMPLE>");
    EXPECT_EQ(texts(w.lstSelect), QStringList({"EMPNO", "ENAME"}));
    EXPECT_EQ(texts(w.lstAll).first(), "JOB");
    pick(w.lstAll, "JOB");
    w.btnInsClick();
    pick(w.lstSelect, "ENAME");
    w.btnDelClick();
    EXPECT_EQ(texts(w.lstAll).last(), "ENAME");  // back at the end, not in column order
    dlg.findChild<QPushButton*>("btnSelect")->click();
    return dlg.result();
  });
  TfrmFieldList::ShowWindow(obj, "SCOTT", "EMP", list);
  EXPECT_EQ(list, QStringList({"EMPNO", "JOB"}));
}

TEST_F(FieldListWindow, CloseOrAnEmptyChoiceKeepsTheList) {
  QStringList list{"ENAME"};
  Responder::instance().dialog("frmFieldList", [](QDialog& dlg) {
    static_cast<TfrmFieldList&>(dlg).btnInsAllClick();
    dlg.findChild<QPushButton*>("btnExit")->click();
    return dlg.result();
  });
  TfrmFieldList::ShowWindow(obj, "SCOTT", "EMP", list);
  EXPECT_EQ(list, QStringList{"ENAME"});
  Responder::instance().dialog("frmFieldList", [](QDialog& dlg) {
    static_cast<TfrmFieldList&>(dlg).btnDelAllClick();
    dlg.findChild<QPushButton*>("btnSelect")->click();
    return dlg.result();
  });
  TfrmFieldList::ShowWindow(obj, "SCOTT", "EMP", list);
  EXPECT_EQ(list, QStringList{"ENAME"});
}

}  // namespace
