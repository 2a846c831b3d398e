// "Jump to definition" of the main window: the name selected in the editor
// is looked up on the current connection and every object found opens in
// its window, partitions aside.
#include <QAction>
#include <QApplication>
#include <QStatusBar>
#include <QTest>

#include "app/editorlink.h"
#include "common/kxoption.h"
#include "common/objtypes.h"
#include "platform/db/sim/simserver.h"
#include "test_objlist_fixture.h"

namespace kx {
namespace {

// An editor holding only a selection.
class SelectionEditor : public QWidget, public IEditorCommands {
 public:
  // Strong focus lets the editor take keyboard focus, and the main window's jump action reads the
  // selection from the focused editor. Selected() is true only while sel is non-empty.
  SelectionEditor() { setFocusPolicy(Qt::StrongFocus); }
  bool ReadOnly() const override { return false; }
  bool BoxSelection() const override { return false; }
  void SetBoxSelection(bool) override {}
  bool Selected() const override { return !sel.isEmpty(); }
  QString Text() const override { return sel; }
  QString SelText() const override { return sel; }
  int SelStart() const override { return 0; }
  void SetSelStart(int) override {}
  int SelLength() const override { return int(sel.size()); }
  void SetSelLength(int) override {}
  void ReplaceSel(const QString&) override {}
  int MaxLineLength() const override { return int(sel.size()); }
  void Undo() override {}
  void Redo() override {}
  void Cut() override {}
  void Copy() override {}
  void Paste() override {}
  void Clear() override {}
  void SelectAll() override {}
  void ShowSearchDialog() override {}
  void ShowReplaceDialog() override {}
  void NextSearch() override {}
  void PrevSearch() override {}
  void ClearSearch() override {}
  void SelTabIndent() override {}
  void SelTabUnIndent() override {}
  void SelCommentOut() override {}
  int FirstLineNumber() const override { return 1; }
  int GetLineNumberCount() const override { return 1; }
  void Jump(int) override {}
  int MacroStatus() const override { return 0; }
  int MacroCount() const override { return 0; }
  void BeginMacroRec() override {}
  void EndMacroRec() override {}
  void ExecMacro() override {}
  void SaveMacroFile(const QString&) override {}
  bool LoadMacroFile(const QString&) override { return false; }
  QString sel;
};

// These are the object-type codes for which SetUp registers a recording opener. TearDown
// unregisters the same codes.
const int kRecorded[] = {otTable, otPackage, otPackageBody, otSynonym, otView};

class JumpDefine : public test::ObjListFixture {
 protected:
  // The sample server gets a public synonym EMP that points to SCOTT.EMP and a package PKG with
  // its body. It also gets two TABLE PARTITION rows named DEPT, with object ids 90001 and 90002
  // because id is incremented before use.
  void SetUp() override {
    ObjListFixture::SetUp();
    savedOptions = kxOption;
    server = db::sim::makeSampleServer();
    server->addSynonym(QStringLiteral("PUBLIC"), QStringLiteral("EMP"), QStringLiteral("SCOTT"), QStringLiteral("EMP"));
    server->addSource(QStringLiteral("SCOTT"), QStringLiteral("PKG"), QStringLiteral("PACKAGE"),
                      QStringLiteral("PACKAGE PKG AS\nEND;"));
    server->addSource(QStringLiteral("SCOTT"), QStringLiteral("PKG"), QStringLiteral("PACKAGE BODY"),
                      QStringLiteral("PACKAGE BODY PKG AS\nEND;"));
    // A partitioned table: its partitions are objects of the same name.
    int id = 90000;
    for (const char* part : {"P1", "P2"})
      server->insertRow(QStringLiteral("DBA_OBJECTS"),
                        {{QStringLiteral("OBJECT_ID"), ++id},
                         {QStringLiteral("OWNER"), QStringLiteral("SCOTT")},
                         {QStringLiteral("OBJECT_NAME"), QStringLiteral("DEPT")},
                         {QStringLiteral("SUBOBJECT_NAME"), QString::fromLatin1(part)},
                         {QStringLiteral("OBJECT_TYPE"), QStringLiteral("TABLE PARTITION")},
                         {QStringLiteral("STATUS"), QStringLiteral("VALID")},
                         {QStringLiteral("CREATED"), QStringLiteral("2024-01-01 00:00:00")},
                         {QStringLiteral("LAST_DDL_TIME"), QStringLiteral("2024-01-01 00:00:00")}});
    db::sim::Server::registerDatabase(kDb, server);
    for (int code : kRecorded) {
      ObjectEditorEntry e;
      // Each opener logs "code:schema.name:mode:ref:top" and returns nullptr, so no real window is
      // built. For example, SCOTT.EMP with mode 0, ref false and top 0 gives
      // "<code>:SCOTT.EMP:0:0:0", because the bool argument prints as 0 or 1.
      e.open = [this, code](TfrmObject*, const QString& schema, const QString& name, int mode, bool ref,
                            int top) -> QWidget* {
        opened << QStringLiteral("%1:%2.%3:%4:%5:%6").arg(code).arg(schema, name).arg(mode).arg(ref).arg(top);
        return nullptr;
      };
      RegisterObjectEditor(code, e);
    }
  }
  // Openers are removed before the fixture's own teardown, and the saved options are restored
  // last.
  void TearDown() override {
    for (int code : kRecorded) UnregisterObjectEditor(code);
    ObjListFixture::TearDown();
    db::sim::Server::unregisterDatabase(kDb);
    kxOption = savedOptions;
  }
  // Logs SCOTT on, shows the main window with the editor focused.
  void ready() {
    ASSERT_NE(LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), kDb}), nullptr);
    ed = new SelectionEditor;
    main->statusBar()->addWidget(ed);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    QApplication::setActiveWindow(main.get());
    ed->setFocus();
    QApplication::processEvents();
    // Focus must really be on the editor; otherwise the action would not see its selection.
    ASSERT_EQ(QApplication::focusWidget(), ed);
  }
  // UpdateActions runs after the selection is set, so the action's enabled state reflects it. The
  // result is sorted, because the tests check which objects open, not the order they open in.
  QStringList jump(const QString& selection) {
    opened.clear();
    ed->sel = selection;
    main->UpdateActions();
    QAction* a = main->Action(QStringLiteral("actEditJumpDefine"));
    EXPECT_TRUE(a->isEnabled());
    a->trigger();
    QStringList out = opened;
    out.sort();
    return out;
  }

  const QString kDb = QStringLiteral("KXJUMP");
  TkxOption savedOptions;
  std::shared_ptr<db::sim::Server> server;
  SelectionEditor* ed = nullptr;
  QStringList opened;
};

TEST_F(JumpDefine, OpensEveryObjectOfTheName) {
  ready();
  struct Case {
    const char* selection;
    QStringList opened;
  } cases[] = {
      // The user's table and the public synonym of the same name; the
      // object window passes "show the referenced object" on to synonyms only.
      {"emp", {"45:SCOTT.EMP:0:0:0", "60:PUBLIC.EMP:0:1:0"}},
      // With an owner only that owner's objects.
      {"scott.emp", {"45:SCOTT.EMP:0:0:0"}},
      {"Scott.Dept", {"45:SCOTT.DEPT:0:0:0"}},
      // A package with its body opens both.
      {"pkg", {"53:SCOTT.PKG:0:0:0", "54:SCOTT.PKG:0:0:0"}},
      // Partitions of a partitioned table are skipped: one table window.
      {"dept", {"45:SCOTT.DEPT:0:0:0"}},
      {"no_such_object", {}},
      {"hr.emp", {}},
  };
  for (const Case& c : cases) {
    QStringList want = c.opened;
    want.sort();
    // Both sides are sorted before they are compared, matching the sorted list that jump returns.
    EXPECT_EQ(jump(QString::fromLatin1(c.selection)), want) << c.selection;
  }
}

TEST_F(JumpDefine, OpensTheTabOfTheOption) {
  ready();
  // With the data view chosen as the open mode, the mode field of the log becomes 2 instead of 0.
  kxOption.OpenMode = omData;
  EXPECT_EQ(jump(QStringLiteral("scott.emp")), QStringList{QStringLiteral("45:SCOTT.EMP:2:0:0")});
}

TEST_F(JumpDefine, NameIsBoundNotSpliced) {
  ready();
  // Statements are counted before the jump, so that only the statements this jump sent are
  // examined.
  const int mark = int(server->statements().size());
  EXPECT_TRUE(jump(QStringLiteral("emp' or 'x'='x")).isEmpty());
  const QStringList sent = server->statements().mid(mark);
  ASSERT_FALSE(sent.isEmpty());
  // The quotes of the selection must not appear in the SQL: the name and the owner are passed as
  // the binds :NAME and :OWNER.
  EXPECT_EQ(sent.first(),
            QStringLiteral("SELECT OWNER, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_NAME = :NAME AND (OWNER = 'PUBLIC' OR OWNER = :OWNER)"));
}

TEST_F(JumpDefine, FailureInTheDatabaseIsSilent) {
  ready();
  // Any statement containing "FROM ALL_OBJECTS" is made to fail with error 942, and the jump must
  // neither open anything nor show a message.
  server->injectError(QStringLiteral("FROM ALL_OBJECTS"), 942, QStringLiteral("table or view does not exist"));
  // No message: the strict responder fails the test on any dialog.
  EXPECT_TRUE(jump(QStringLiteral("emp")).isEmpty());
  // The next jump works again.
  EXPECT_EQ(jump(QStringLiteral("scott.emp")), QStringList{QStringLiteral("45:SCOTT.EMP:0:0:0")});
}

// There is no LogonAs here, so no connection exists. The action is triggered without first
// checking that it is enabled, and no opener may run.
TEST_F(JumpDefine, WithoutAConnectionNothingHappens) {
  auto* editor = new SelectionEditor;
  main->statusBar()->addWidget(editor);
  main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
  QApplication::setActiveWindow(main.get());
  editor->setFocus();
  QApplication::processEvents();
  editor->sel = QStringLiteral("emp");
  main->UpdateActions();
  main->Action(QStringLiteral("actEditJumpDefine"))->trigger();
  EXPECT_TRUE(opened.isEmpty());
}

}  // namespace
}  // namespace kx
