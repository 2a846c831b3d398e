#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMdiArea>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/kxforms.h"
#include "app/mainwin.h"
#include "common/kxcommondata.h"
#include "common/kxoption.h"
#include "fake_objectlist.h"
#include "support/responder.h"
#include "support/testenv.h"

namespace kx {
namespace {

using test::FakeObjectList;
using test::Responder;

class Win : public TkxForm {
  Q_OBJECT
 public:
  explicit Win(QObject* owner, int pages = 0) : TkxForm(owner) {
    auto* lay = new QVBoxLayout(this);
    edit = new QLineEdit(this);
    lay->addWidget(edit);
    if (pages) {
      tabs = new QTabWidget(this);
      for (int i = 0; i < pages; ++i) tabs->addTab(new QWidget, QStringLiteral("p%1").arg(i));
      lay->addWidget(tabs);
    }
    InitForm();
  }
  void ChangedIsNew() override { ++changedIsNew; }
  void Compile(QObject*) override {
    ++compiles;
    if (compileSucceeds) SetModified(false);
  }
  void LoadLayout() override { ++loads; }
  void SaveLayout() override { ++saves; }
  void Reload(QObject*) override { ++reloads; }
  void DBChange(QObject*) override { ++dbChanges; }

  QLineEdit* edit = nullptr;
  QTabWidget* tabs = nullptr;
  int changedIsNew = 0, compiles = 0, loads = 0, saves = 0, reloads = 0, dbChanges = 0;
  bool compileSucceeds = false;
};

class KxForm : public ::testing::Test {
 protected:
  void SetUp() override {
    store = std::make_unique<test::FreshStore>();
    main = std::make_unique<TfrmMain>();
  }
  void TearDown() override {
    main.reset();
    store.reset();
  }
  std::unique_ptr<test::FreshStore> store;
  std::unique_ptr<TfrmMain> main;
};

TEST_F(KxForm, OwnerRuleFollowsTheCreator) {
  Win noConn(main.get());
  EXPECT_EQ(noConn.OwnerLink(), nullptr);
  noConn.CreateTaskButton();
  EXPECT_EQ(noConn.WindowKeyValue(), 0);  // nothing registered without an owner

  FakeObjectList list("SCOTT", "ORCL");
  list.sid = 77;
  main->SetConnectionIndex(main->AddConnection(&list));
  Win fromMain(main.get());
  EXPECT_EQ(fromMain.OwnerLink(), &list);
  Win fromList(&list);
  EXPECT_EQ(fromList.OwnerLink(), &list);
  Win fromForm(&fromMain);
  EXPECT_EQ(fromForm.OwnerLink(), &list);
  EXPECT_EQ(fromMain.loads, 1);

  fromMain.CreateTaskButton();
  ASSERT_TRUE(ConectionMgr);
  EXPECT_EQ(ConectionMgr->L_fncGetSessionID(fromMain.WindowKeyValue()), 77);
}

TEST_F(KxForm, TaskCaptionIsCutAfterTwelveCharacters) {
  Win w(main.get());
  w.SetTaskCaption("abc");
  EXPECT_EQ(w.TaskCaption(), QString());  // no task button yet
  w.CreateTaskButton();
  w.SetTaskCaption("123456789012");
  EXPECT_EQ(w.TaskCaption(), QStringLiteral("123456789012"));
  w.SetTaskCaption("1234567890123");
  EXPECT_EQ(w.TaskCaption(), QStringLiteral("123456789012…"));
}

TEST_F(KxForm, IsNewAlwaysNotifiesObjTypeOnlyOnChange) {
  Win w(main.get());
  w.SetIsNew(false);
  w.SetIsNew(false);
  EXPECT_EQ(w.changedIsNew, 2);
  w.SetObjType(45);
  const qint64 key = w.windowIcon().cacheKey();
  w.SetObjType(45);
  EXPECT_EQ(w.windowIcon().cacheKey(), key);
  EXPECT_EQ(w.ObjType(), 45);
}

TEST_F(KxForm, CloseQueryAsksToCompileAModifiedWindow) {
  const QString q = QStringLiteral("情報が変更されています。コンパイルしますか？");
  {
    Win w(main.get());
    w.SetModified(true);
    Responder::instance().message(q, ui::IDNO);
    EXPECT_TRUE(w.CloseQuery());
    EXPECT_EQ(w.compiles, 0);
    EXPECT_EQ(w.saves, 1);
  }
  {
    Win w(main.get());
    w.SetModified(true);
    Responder::instance().message(q, ui::IDCANCEL);
    EXPECT_FALSE(w.CloseQuery());
    EXPECT_EQ(w.saves, 0);
  }
  {
    Win w(main.get());
    w.SetModified(true);
    Responder::instance().message(q, ui::IDYES);
    EXPECT_FALSE(w.CloseQuery());  // compile failed: still modified
    EXPECT_EQ(w.compiles, 1);
    w.compileSucceeds = true;
    Responder::instance().message(q, ui::IDYES);
    EXPECT_TRUE(w.CloseQuery());
  }
  {
    Win w(main.get());
    EXPECT_TRUE(w.CloseQuery());  // unmodified: no question
    EXPECT_EQ(w.saves, 1);
  }
}

TEST_F(KxForm, SchemaPrefixFollowsTheScriptOption) {
  FakeObjectList list("SCOTT", "ORCL");
  Win w(&list);
  const int saved = ScriptOption.Owner;
  EXPECT_EQ(w.GetSchemaPrefix("HR"), QStringLiteral("HR."));
  EXPECT_EQ(w.GetSchemaPrefix("  "), QString());
  w.SourceMode = smText;
  const struct {
    int option;
    const char* schema;
    const char* compare;
    const char* want;
  } rows[] = {{0, "SCOTT", "SCOTT", "SCOTT."}, {1, "SCOTT", "HR", ""},   {1, "HR", "HR", "HR."},
              {2, "HR", "HR", ""},             {2, "HR", "SCOTT", "HR."}, {3, "HR", "SCOTT", ""}};
  for (const auto& r : rows) {
    ScriptOption.Owner = r.option;
    EXPECT_EQ(w.GetSchemaPrefix(r.schema, r.compare), QString::fromLatin1(r.want))
        << r.option << " " << r.schema << " " << r.compare;
  }
  ScriptOption.Owner = 2;
  EXPECT_EQ(w.GetSchemaPrefix("HR"), QString());  // compared with itself
  ScriptOption.Owner = saved;
}

TEST_F(KxForm, CtrlPageKeysSwitchPagesAndNeverReachTheControl) {
  main->show();
  auto* w = new Win(main.get(), 3);
  main->AddChildWindow(w);
  QApplication::setActiveWindow(main.get());
  w->edit->setFocus();
  w->edit->setText("x");
  QTest::keyClick(w->edit, Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(w->tabs->currentIndex(), 1);
  QTest::keyClick(w->tabs, Qt::Key_PageUp, Qt::ControlModifier);
  QTest::keyClick(w->tabs, Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(w->tabs->currentIndex(), 2);

  auto* single = new Win(main.get(), 1);
  main->AddChildWindow(single);
  single->edit->setFocus();
  QTest::keyClick(single->edit, Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(single->tabs->currentIndex(), 0);
}

TEST_F(KxForm, WindowMessagesRunReloadAndDBChange) {
  FakeObjectList list("SCOTT", "ORCL");
  main->SetConnectionIndex(main->AddConnection(&list));
  main->show();
  auto* w = new Win(main.get());
  main->AddChildWindow(w);
  main->BroadcastDBChange();
  EXPECT_EQ(w->dbChanges, 1);
  main->mnuReloadClick();
  EXPECT_EQ(w->reloads, 1);
}

TEST_F(KxForm, TaskButtonTakesTheSessionColours) {
  FakeObjectList list("SCOTT", "ORCL");
  list.sid = 31;
  ASSERT_TRUE(ConectionMgr);
  ConectionMgr->L_fncAddConnection("SCOTT", "ORCL", 0x00FF0000, 31);  // blue (BBGGRR)
  Win w(&list);
  w.CreateTaskButton();
  main->UpdateActions();
  EXPECT_TRUE(w.TaskButton()->styleSheet().isEmpty());  // no current connection: usual drawing
  main->SetConnectionIndex(main->AddConnection(&list));
  main->UpdateActions();
  EXPECT_TRUE(w.TaskButton()->styleSheet().contains("#0000ff")) << w.TaskButton()->styleSheet().toStdString();
  ConectionMgr->L_prcRemoveConnection(31);
  main->UpdateActions();
  EXPECT_FALSE(w.TaskButton()->styleSheet().contains("#0000ff"));
}

}  // namespace
}  // namespace kx

#include "test_kxform.moc"
