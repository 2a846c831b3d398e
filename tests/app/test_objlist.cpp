// The object list window on the stand-in server: its probes, its tree in
// both orders, the lists of each object type and the connection services.
#include <QDate>
#include <QBuffer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>

#include "app/kxforms.h"
#include "platform/registry/registry.h"

#include "app/objqueries.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "app/objlistmodel.h"
#include "app/objlistview.h"
#include "controls/treeview.h"
#include "test_objlist_fixture.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"

namespace kx {
namespace {

using test::Responder;

class ObjList : public test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    savedOptions = kxOption;
    server = db::sim::Server::sample();
  }
  void TearDown() override {
    ObjListFixture::TearDown();
    kxOption = savedOptions;
    ForcedServerVersion = 0;
  }
  TfrmObject* scott() { return LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("<SAMPLE>")}); }

  static QTreeWidgetItem* child(QTreeWidgetItem* n, const QString& text) {
    for (int i = 0; i < n->childCount(); ++i)
      if (n->child(i)->text(0) == text) return n->child(i);
    return nullptr;
  }
  static QStringList children(QTreeWidgetItem* n) {
    QStringList out;
    for (int i = 0; i < n->childCount(); ++i) out << n->child(i)->text(0);
    return out;
  }
  static QStringList names(TfrmObject* f) {
    QStringList out;
    for (int i = 0; i < f->lstObject()->RowCount(); ++i) out << f->lstObject()->RowText(i, 0);
    out.sort();
    return out;
  }
  static QStringList headers(TfrmObject* f) {
    QStringList out;
    for (int i = 0; i < f->lstObject()->ColumnCount(); ++i) out << f->lstObject()->ColumnCaption(i);
    return out;
  }
  // The statements the server received after `mark`.
  QStringList since(int mark) { return server->statements().mid(mark); }

  TkxOption savedOptions;
  std::shared_ptr<db::sim::Server> server;
};

TEST_F(ObjList, TreeShowsUsersThenTypesWithTheLoginUserSelected) {
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  QTreeWidgetItem* root = f->lstTree()->topLevelItem(0);
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->text(0).startsWith(QStringLiteral("<SAMPLE>(")));
  const QStringList users = children(root);
  EXPECT_TRUE(users.contains(QStringLiteral("SCOTT")));
  EXPECT_TRUE(users.contains(QStringLiteral("HR")));
  EXPECT_EQ(users.last(), QStringLiteral("PUBLIC"));
  QTreeWidgetItem* me = child(root, QStringLiteral("SCOTT"));
  EXPECT_EQ(me->data(0, Qt::UserRole).toInt(), 3);
  EXPECT_EQ(child(root, QStringLiteral("HR"))->data(0, Qt::UserRole).toInt(), 2);
  EXPECT_EQ(f->lstTree()->currentItem(), me);
  EXPECT_EQ(children(child(root, QStringLiteral("PUBLIC"))),
            (QStringList{QStringLiteral("SYNONYM"), QStringLiteral("DATABASE LINK")}));
  const QStringList types = children(me);
  EXPECT_EQ(types.first(), QStringLiteral("TABLE"));
  EXPECT_EQ(types.last(), QStringLiteral("CONSTRAINT"));
  EXPECT_EQ(types.size(), 22);
  // The list after logon holds the login user's objects.
  EXPECT_TRUE(names(f).contains(QStringLiteral("EMP")));
  EXPECT_TRUE(names(f).contains(QStringLiteral("RAISE_SAL")));
  EXPECT_FALSE(names(f).contains(QStringLiteral("REGIONS")));
}

TEST_F(ObjList, TreeShowsTypesThenUsers) {
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  f->btnTree2()->click();
  QTreeWidgetItem* root = f->lstTree()->topLevelItem(0);
  EXPECT_EQ(children(root).first(), QStringLiteral("TABLE"));
  QTreeWidgetItem* tables = child(root, QStringLiteral("TABLE"));
  ASSERT_NE(tables, nullptr);
  EXPECT_TRUE(children(tables).contains(QStringLiteral("HR")));
  EXPECT_EQ(child(tables, QStringLiteral("SCOTT"))->data(0, Qt::UserRole).toInt(), 3);
  // PUBLIC only through the configured list.
  EXPECT_EQ(child(child(root, QStringLiteral("SYNONYM")), QStringLiteral("PUBLIC")), nullptr);
  EXPECT_EQ(f->lstTree()->currentItem(), root);

  // Selecting SCOTT under TABLE lists SCOTT's tables.
  f->lstTree()->setCurrentItem(child(tables, QStringLiteral("SCOTT")));
  EXPECT_EQ(names(f), (QStringList{QStringLiteral("BONUS"), QStringLiteral("DEPT"), QStringLiteral("DOCS"),
                                   QStringLiteral("EMP"), QStringLiteral("SALGRADE")}));
}

// The schema node lists every object once: the catalogue holds database
// links as objects too, beside the links' own view.
TEST_F(ObjList, SchemaNodeListsEachDatabaseLinkOnce) {
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  f->lstTree()->setCurrentItem(child(f->lstTree()->topLevelItem(0), QStringLiteral("SCOTT")));
  const QStringList all = names(f);
  EXPECT_EQ(all.count(QStringLiteral("REMOTE.EXAMPLE.COM")), 1);
  EXPECT_EQ(all.count(QStringLiteral("EMP")), 1);  // tables still come from the catalogue
  EXPECT_EQ(f->ObjectCount(), all.size());
  EXPECT_EQ(main->StatusText(2), QString::number(all.size()) + QStringLiteral("個のオブジェクトがあります。"));
}

// A tool window of the connection, as the SQL window is.
class ToolWindow : public TkxForm {
 public:
  explicit ToolWindow(QObject* owner) : TkxForm(owner) { InitForm(); }
};

// A maximised list with another window in front (the frame shows that one
// maximised) is still the maximised list when the program ends, and comes
// back maximised.
TEST_F(ObjList, MaximisedListComesBackMaximisedWhenClosedBehindAnotherWindow) {
  main->resize(1000, 720);
  main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget());
  ASSERT_NE(sub, nullptr);
  sub->showMaximized();
  main->AddChildWindow(new ToolWindow(f));
  QTest::qWait(20);
  ASSERT_EQ(main->MdiArea()->subWindowList().size(), 2);
  ASSERT_NE(main->MdiArea()->activeSubWindow(), sub);
  EXPECT_TRUE(main->close());
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Quellmark\\KXO21\\GUI\\OBJECT")));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("WindowState")), 2);
  }
  main = std::make_unique<TfrmMain>();
  main->resize(1000, 720);
  main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
  f = scott();
  ASSERT_NE(f, nullptr);
  sub = qobject_cast<QMdiSubWindow*>(f->parentWidget());
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->isMaximized());
}

TEST_F(ObjList, EachObjectTypeListsItsObjectsWithItsColumns) {
  kxOption.TreeData = true;
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  QTreeWidgetItem* me = child(f->lstTree()->topLevelItem(0), QStringLiteral("SCOTT"));
  const struct {
    const char* type;
    QStringList expected;
    const char* layout;
    const char* secondHeader;
  } rows[] = {
      {"TABLE", {"BONUS", "DEPT", "DOCS", "EMP", "SALGRADE"}, "TABLE", "スキーマ"},
      {"VIEW", {"EMP_DEPT_V"}, "SOURCE", "スキーマ"},
      {"SEQUENCE", {"EMP_SEQ"}, "SEQUENCE", "スキーマ"},
      {"SYNONYM", {"EMPLOYEE"}, "SYNONYM", "スキーマ"},
      {"PROCEDURE", {"BROKEN_PROC", "RAISE_SAL"}, "SOURCE", "スキーマ"},
      {"FUNCTION", {"GET_DNAME"}, "SOURCE", "スキーマ"},
      {"PACKAGE", {"EMP_PKG"}, "SOURCE", "スキーマ"},
      {"TRIGGER", {"EMP_BIU"}, "TRIGGER", "スキーマ"},
      {"DATABASE LINK", {"REMOTE.EXAMPLE.COM"}, "DATABASELINK", "スキーマ"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.type);
    QTreeWidgetItem* node = child(me, QString::fromUtf8(r.type));
    ASSERT_NE(node, nullptr);
    const int mark = int(server->statements().size());
    f->lstTree()->setCurrentItem(node);
    EXPECT_EQ(names(f), r.expected);
    EXPECT_EQ(f->FViewType, QString::fromUtf8(r.layout));
    EXPECT_EQ(headers(f).value(1), QString::fromUtf8(r.secondHeader));
    // The statement the server received is the one the builder gives.
    objlist::QueryInput in;
    in.typeText = QString::fromUtf8(r.type);
    in.ownerCondition = QStringLiteral("= 'SCOTT'");
    in.nameFilter = QStringLiteral("%");
    in.userName = QStringLiteral("SCOTT");
    in.ownObjects = true;
    in.DBVer = f->DBVer();
    in.DBVerEx = f->DBVerEx();
    in.TreeData = true;
    EXPECT_TRUE(since(mark).contains(objlist::BuildObjectListQuery(in).sql));
    // Row model: caption, owner, type text, image = type code.
    EXPECT_EQ(f->lstObject()->RowText(0, 1), QStringLiteral("SCOTT"));
    EXPECT_EQ(f->lstObject()->RowText(0, 2), QString::fromUtf8(r.type));
  }
}

TEST_F(ObjList, IndexListWithoutDetailsDropsThePlaceholder) {
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  QTreeWidgetItem* me = child(f->lstTree()->topLevelItem(0), QStringLiteral("SCOTT"));
  f->lstTree()->setCurrentItem(child(me, QStringLiteral("INDEX")));
  EXPECT_TRUE(names(f).contains(QStringLiteral("PK_EMP")));
  EXPECT_EQ(f->FViewType, QStringLiteral("SOURCE"));
  EXPECT_EQ(f->lstObject()->RowText(0, 2), QStringLiteral("INDEX"));
  EXPECT_NE(f->lstObject()->RowText(0, 3), QStringLiteral("0"));  // the status, not the placeholder
  EXPECT_EQ(f->lstObject()->RowImage(0), 46);
}

TEST_F(ObjList, OtherUsersNodeListsThatUsersObjectsWithAnExactOwner) {
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  QTreeWidgetItem* hr = child(f->lstTree()->topLevelItem(0), QStringLiteral("HR"));
  const int mark = int(server->statements().size());
  f->lstTree()->setCurrentItem(child(hr, QStringLiteral("TABLE")));
  EXPECT_EQ(names(f), (QStringList{QStringLiteral("COUNTRIES"), QStringLiteral("REGIONS")}));
  bool exact = false;
  for (const QString& s : since(mark)) exact = exact || s.contains(QStringLiteral("B.OWNER = 'HR'"));
  EXPECT_TRUE(exact);
}

TEST_F(ObjList, LowerCaseLoginListsItsOwnObjects) {
  TfrmObject* f = LogonAs({QStringLiteral("scott"), QStringLiteral("TIGER"), QStringLiteral("<SAMPLE>")});
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), QStringLiteral("オブジェクトリスト - scott @ <SAMPLE>"));
  QTreeWidgetItem* me = child(f->lstTree()->topLevelItem(0), QStringLiteral("SCOTT"));
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(me->data(0, Qt::UserRole).toInt(), 3);
  f->lstTree()->setCurrentItem(child(me, QStringLiteral("SEQUENCE")));
  EXPECT_EQ(names(f), QStringList{QStringLiteral("EMP_SEQ")});
}

// Each fetched name fills its own cell: a cell separator inside a name
// shows as a blank and does not split the row, a name beyond ASCII comes
// whole, and the cells after it stay in their columns.
TEST_F(ObjList, NamesWithControlAndWideCharactersFillTheirOwnCells) {
  server->addSequence(QStringLiteral("SCOTT"), QStringLiteral("A") + QChar(0x1F) + QStringLiteral("B"));
  server->addSequence(QStringLiteral("SCOTT"), QStringLiteral("順序１"));
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  QTreeWidgetItem* me = child(f->lstTree()->topLevelItem(0), QStringLiteral("SCOTT"));
  f->lstTree()->setCurrentItem(child(me, QStringLiteral("SEQUENCE")));
  EXPECT_EQ(names(f), (QStringList{QStringLiteral("A B"), QStringLiteral("EMP_SEQ"), QStringLiteral("順序１")}));
  for (int i = 0; i < f->lstObject()->RowCount(); ++i) {
    SCOPED_TRACE(f->lstObject()->RowText(i, 0).toStdString());
    EXPECT_EQ(f->lstObject()->RowText(i, 1), QStringLiteral("SCOTT"));
    EXPECT_EQ(f->lstObject()->RowText(i, 2), QStringLiteral("SEQUENCE"));
    // the dates as the list writes them
    EXPECT_TRUE(QDate::fromString(f->lstObject()->RowText(i, 4).left(10), QStringLiteral("yyyy/MM/dd")).isValid());
  }
}

TEST_F(ObjList, RootWithLevelZeroOffEmptiesTheList) {
  kxOption.ShowLevel0 = false;
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  f->lstTree()->setCurrentItem(f->lstTree()->topLevelItem(0));
  EXPECT_EQ(f->lstObject()->RowCount(), 0);
  EXPECT_EQ(f->lstObject()->ColumnCount(), 0);
}

TEST_F(ObjList, FindTextIsWrappedInWildcardsAndKeptInHistory) {
  kxOption.Find = true;
  kxOption.FindAuto = true;
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  QTreeWidgetItem* me = child(f->lstTree()->topLevelItem(0), QStringLiteral("SCOTT"));
  f->lstTree()->setCurrentItem(child(me, QStringLiteral("TABLE")));
  f->cmbFind()->setEditText(QStringLiteral("EM"));
  f->ShowObject(false);
  EXPECT_EQ(names(f), (QStringList{QStringLiteral("EMP")}));
  EXPECT_EQ(f->cmbFind()->itemText(0), QStringLiteral("EM"));
  kxOption.FindAuto = false;
  f->cmbFind()->setEditText(QStringLiteral("EM"));
  f->ShowObject(false);
  EXPECT_TRUE(names(f).isEmpty());  // used as typed: an exact name
  EXPECT_EQ(f->cmbFind()->count(), 1);
}

TEST_F(ObjList, ColumnWidthsAreKeptPerLayout) {
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  QTreeWidgetItem* me = child(f->lstTree()->topLevelItem(0), QStringLiteral("SCOTT"));
  f->lstTree()->setCurrentItem(child(me, QStringLiteral("SEQUENCE")));
  ASSERT_EQ(f->FViewType, QStringLiteral("SOURCE"));
  f->lstObject()->setColumnWidth(0, 321);
  kxOption.TreeData = true;
  f->lstTree()->setCurrentItem(child(me, QStringLiteral("TABLE")));
  EXPECT_EQ(f->FViewType, QStringLiteral("TABLE"));
  EXPECT_EQ(f->lstObject()->columnWidth(0), 200);
  kxOption.TreeData = false;
  f->lstTree()->setCurrentItem(child(me, QStringLiteral("VIEW")));
  EXPECT_EQ(f->lstObject()->columnWidth(0), 321);
}

TEST_F(ObjList, ConfiguredListFiltersTheTree) {
  {
    TkxRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kProductKey + QStringLiteral("\\OBJECTTREE\\<SAMPLE>"), true));
    reg.WriteInteger(QStringLiteral("Disp"), 2);
    reg.WriteString(QStringLiteral("Schema"), QStringLiteral("HR\r\nPUBLIC\r\n"));
  }
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Disp, 2);
  EXPECT_EQ(children(f->lstTree()->topLevelItem(0)), (QStringList{QStringLiteral("HR"), QStringLiteral("PUBLIC")}));
  // The root lists the configured owners with IN.
  const int mark = int(server->statements().size());
  ASSERT_EQ(f->lstTree()->currentItem(), f->lstTree()->topLevelItem(0));
  f->ShowObject(false);
  bool in = false;
  for (const QString& s : since(mark)) in = in || s.contains(QStringLiteral("A.OWNER IN ('HR','PUBLIC')"));
  EXPECT_TRUE(in);
}

TEST_F(ObjList, ClosingGivesTheConnectionBack) {
  TfrmObject* a = scott();
  TfrmObject* b = scott();
  ASSERT_NE(b, nullptr);
  const int sessions = server->sessionCount();
  a->close();
  EXPECT_EQ(main->ConnectionCount(), 1);
  EXPECT_EQ(main->CurrentForm(), b);
  EXPECT_EQ(server->sessionCount(), sessions - 1);
  b->close();
  EXPECT_EQ(main->ConnectionCount(), 0);
  TkxRegistry reg;
  EXPECT_TRUE(reg.OpenKeyReadOnly(kProductKey + QStringLiteral("\\OBJECTTREE\\<SAMPLE>")));
}

// --- connection services ------------------------------------------------------

TEST_F(ObjList, ScriptRunsBlocksBetweenSlashLines) {
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  // the stand-in does not apply DDL: the script answers it
  server->script(QStringLiteral("^CREATE TABLE T[123] "), db::sim::Response::affectedRows(0));
  const int mark = int(server->statements().size());
  f->ExecuteSQL(QStringList{QStringLiteral("CREATE TABLE T1 (A NUMBER)"), QStringLiteral("/"), QStringLiteral("/"),
                            QStringLiteral("CREATE TABLE T2 (A NUMBER)"), QStringLiteral(" / "),
                            QStringLiteral("CREATE TABLE T3 (A NUMBER) /x"), QStringLiteral("")},
                false);
  EXPECT_EQ(since(mark), (QStringList{QStringLiteral("CREATE TABLE T1 (A NUMBER)"),
                                      QStringLiteral("CREATE TABLE T2 (A NUMBER)"),
                                      QStringLiteral("CREATE TABLE T3 (A NUMBER) /x\n")}));
}

TEST_F(ObjList, ScriptErrorStopsUnlessIgnored) {
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  const QStringList script{QStringLiteral("SELECT 1 FROM DUAL"), QStringLiteral("/"),
                           QStringLiteral("SELECT * FROM NO_SUCH_TABLE"), QStringLiteral("/"),
                           QStringLiteral("SELECT 3 FROM DUAL")};
  int mark = int(server->statements().size());
  EXPECT_THROW(f->ExecuteSQL(script, false), db::EDbError);
  EXPECT_FALSE(since(mark).contains(QStringLiteral("SELECT 3 FROM DUAL")));
  mark = int(server->statements().size());
  EXPECT_NO_THROW(f->ExecuteSQL(script, true));
  EXPECT_TRUE(since(mark).contains(QStringLiteral("SELECT 3 FROM DUAL")));
  EXPECT_FALSE(f->qryExec().active());
}

TEST_F(ObjList, ColonInAStatementIsSentAsText) {
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  const QString trig = QStringLiteral(
      "CREATE OR REPLACE TRIGGER T_BI BEFORE INSERT ON EMP FOR EACH ROW BEGIN :NEW.ENAME := UPPER(:NEW.ENAME); END;");
  server->script(QStringLiteral("^CREATE OR REPLACE TRIGGER T_BI "), db::sim::Response::affectedRows(0));
  const int mark = int(server->statements().size());
  f->ExecuteSQL(trig);
  EXPECT_EQ(since(mark), QStringList{trig});
  EXPECT_EQ(f->qryExec().params().count(), 0);
}

TEST_F(ObjList, LookupsWithoutTheDbaRoleRunNothing) {
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  const int mark = int(server->statements().size());
  QStringList l{QStringLiteral("stale")};
  f->GetRole(l);
  EXPECT_TRUE(l.isEmpty());
  f->GetProfile(l);
  f->GetRBS(l);
  EXPECT_TRUE(since(mark).isEmpty());
  f->GetObjectSchemaRequired(l, QStringLiteral("  "), QStringLiteral("TABLE"));
  EXPECT_TRUE(l.isEmpty());
  EXPECT_TRUE(since(mark).isEmpty());
  f->GetObject(l, QString(), QStringLiteral("TABLE"));
  EXPECT_TRUE(l.contains(QStringLiteral("EMP")));
  EXPECT_TRUE(l.contains(QStringLiteral("REGIONS")));
  f->GetUser(l, true);
  EXPECT_EQ(l.last(), QStringLiteral("PUBLIC"));
  // A user who may not read DBA_DIRECTORIES gets false, not an error.
  server->injectError(QStringLiteral("DBA_DIRECTORIES"), 942, QStringLiteral("table or view does not exist"));
  EXPECT_FALSE(f->chkDirObjGrant());
}

TEST_F(ObjList, DataTypesByObjectKind) {
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  QStringList l;
  f->GetDataType(l, 59);
  EXPECT_EQ(l.size(), 9);
  f->GetDataType(l, 55);
  EXPECT_FALSE(l.contains(QStringLiteral("LONG")));
  EXPECT_TRUE(l.contains(QStringLiteral("SCOTT.ADDRESS_T")));
  f->GetDataType(l, 45);
  EXPECT_EQ(l.indexOf(QStringLiteral("VIRTUAL")) + 1, l.indexOf(QStringLiteral("CLOB")));
}

TEST_F(ObjList, VerStrComparesShortBoundsWithDBVerAndLongOnesWithDBVerEx) {
  ForcedServerVersion = 120100;
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->DBVer(), 120100);
  EXPECT_EQ(f->DBVerEx(), 120100);
  EXPECT_EQ(f->DBType(), int(dbtNomal));
  EXPECT_EQ(f->VerStr(110000, QStringLiteral("new"), QStringLiteral("old")), QStringLiteral("new"));
  EXPECT_EQ(f->VerStr(12010002, QStringLiteral("new"), QStringLiteral("old")), QStringLiteral("old"));
  EXPECT_EQ(f->VerStr(120100, QStringLiteral("new"), QStringLiteral("old")), QStringLiteral("new"));
}

TEST(ServerVersion, Parsing) {
  const struct {
    const char* text;
    int ver, verEx;
  } rows[] = {
      {"12.1.0.2.0", 120100, 12010002}, {"19.0.0.0.0", 190000, 19000000}, {"11.2.0.4.0", 110200, 11020004},
      {"19.3.0.0", 999999, 99999999},   {"", 999999, 99999999},           {"12.x.0.2.0", 999999, 99999999},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    int v = 0, ve = 0;
    ParseServerVersion(QString::fromUtf8(r.text), &v, &ve);
    EXPECT_EQ(v, r.ver);
    EXPECT_EQ(ve, r.verEx);
  }
}

TEST_F(ObjList, OpenObjectUsesTheRegisteredEditor) {
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  QString opened;
  ObjectEditorEntry e;
  e.open = [&](TfrmObject*, const QString& schema, const QString& name, int, bool, int) -> QWidget* {
    opened = schema + QLatin1Char('.') + name;
    return f;
  };
  RegisterObjectEditor(45, e);
  EXPECT_EQ(f->OpenObject(73, QStringLiteral("SCOTT"), QStringLiteral("EMP.P1"), 0, false, 0), f);
  EXPECT_EQ(opened, QStringLiteral("SCOTT.EMP"));
  EXPECT_EQ(f->OpenObject(71, QStringLiteral("SCOTT"), QStringLiteral("X"), 0, false, 0), nullptr);
  UnregisterObjectEditor(45);
  EXPECT_EQ(f->OpenObject(45, QStringLiteral("SCOTT"), QStringLiteral("EMP"), 0, false, 0), nullptr);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

class ObjListDba : public test::ObjListFixture {
 protected:
  void TearDown() override {
    ObjListFixture::TearDown();
    kxOption.TreeData = false;
  }
};

TEST_F(ObjListDba, DbaSessionReadsTheDbaViews) {
  kxOption.TreeData = true;
  auto server = db::sim::Server::sample();
  TfrmObject* f = LogonAs({QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"), QStringLiteral("<SAMPLE>")});
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->DBAMODE());
  EXPECT_TRUE(f->chkDirObjGrant());
  QTreeWidgetItem* root = f->lstTree()->topLevelItem(0);
  QTreeWidgetItem* hr = nullptr;
  for (int i = 0; i < root->childCount(); ++i)
    if (root->child(i)->text(0) == QLatin1String("HR")) hr = root->child(i);
  ASSERT_NE(hr, nullptr);
  QTreeWidgetItem* idx = nullptr;
  for (int i = 0; i < hr->childCount(); ++i)
    if (hr->child(i)->text(0) == QLatin1String("INDEX")) idx = hr->child(i);
  ASSERT_NE(idx, nullptr);
  const int mark = int(server->statements().size());
  f->lstTree()->setCurrentItem(idx);
  bool dba = false;
  for (const QString& s : server->statements().mid(mark)) dba = dba || s.contains(QStringLiteral("FROM DBA_INDEXES A"));
  EXPECT_TRUE(dba);
  QStringList names;
  for (int i = 0; i < f->lstObject()->RowCount(); ++i) names << f->lstObject()->RowText(i, 0);
  EXPECT_TRUE(names.contains(QStringLiteral("REG_ID_PK")));
  // Usage columns of indexes never monitored read "(NULL)".
  EXPECT_EQ(f->lstObject()->RowText(0, 7), QStringLiteral("(NULL)"));
}

TEST_F(ObjListDba, FindHistoryIsKeptAcrossWindows) {
  kxOption.Find = true;
  TfrmObject* f = LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("<SAMPLE>")});
  ASSERT_NE(f, nullptr);
  f->cmbFind()->setEditText(QStringLiteral("DEPT"));
  f->ShowObject(false);
  TfrmObject* g = LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("<SAMPLE>")});
  ASSERT_NE(g, nullptr);
  ASSERT_GE(g->cmbFind()->count(), 1);
  EXPECT_EQ(g->cmbFind()->itemText(0), QStringLiteral("DEPT"));
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

class ObjListProbe : public test::ObjListFixture {
 protected:
  void TearDown() override {
    ObjListFixture::TearDown();
    db::sim::Server::unregisterDatabase(QStringLiteral("PROBE"));
  }
};

TEST_F(ObjListProbe, VersionAndDatabaseKindByServer) {
  const struct {
    const char* version;
    const char* versionFull;
    db::sim::DbKind kind;
    int ver, verEx;
    TDBType type;
    bool readsFull;
  } rows[] = {
      {"11.2.0.4.0", "11.2.0.4.0", db::sim::DbKind::Ordinary, 110200, 11020004, dbtNomal, false},
      {"12.1.0.2.0", "12.1.0.2.0", db::sim::DbKind::Pluggable, 120100, 12010002, dbtPDB, false},
      {"12.1.0.2.0", "12.1.0.2.0", db::sim::DbKind::Container, 120100, 12010002, dbtCDB, false},
      {"19.0.0.0.0", "19.12.0.0.0", db::sim::DbKind::Ordinary, 191200, 19120000, dbtNomal, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.version);
    db::sim::ServerSettings s;
    s.version = QString::fromUtf8(r.version);
    s.versionFull = QString::fromUtf8(r.versionFull);
    s.kind = r.kind;
    auto server = std::make_shared<db::sim::Server>(s);
    db::sim::UserDef u;
    u.name = QStringLiteral("SCOTT");
    u.password = QStringLiteral("TIGER");
    server->addUser(u);
    // the database kind comes from V$DATABASE, which needs the role
    server->grantRole(QStringLiteral("SCOTT"), QStringLiteral("SELECT_CATALOG_ROLE"));
    db::sim::Server::registerDatabase(QStringLiteral("PROBE"), server);
    TfrmObject* f = LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("PROBE")});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->DBVer(), r.ver);
    EXPECT_EQ(f->DBVerEx(), r.verEx);
    EXPECT_EQ(f->DBType(), int(r.type));
    bool full = false;
    for (const QString& st : server->statements()) full = full || st.contains(QStringLiteral("VERSION_FULL"));
    EXPECT_EQ(full, r.readsFull);
    f->close();
    db::sim::Server::unregisterDatabase(QStringLiteral("PROBE"));
  }
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

class ObjListReconnect : public test::ObjListFixture {
 protected:
  void TearDown() override {
    ObjListFixture::TearDown();
    kxOption.UpdateToCommit = true;
  }
};

TEST_F(ObjListReconnect, ManagedCloudReconnectRecommendsAutoCommitOnlyWhenItIsOff) {
  auto server = db::sim::Server::sample();
  for (bool autoCommit : {false, true}) {
    SCOPED_TRACE(autoCommit);
    kxOption.UpdateToCommit = autoCommit;
    ASSERT_TRUE(TfrmLogon::ShowWindow(QStringLiteral("<SAMPLE>"), QStringLiteral("SCOTT"), QStringLiteral("TIGER"), 0,
                                      QString(), false, true, 1));
    TfrmObject* f = TfrmLogon::LastCreated();
    ASSERT_NE(f, nullptr);
    server->killSessions();
    if (!autoCommit) Responder::instance().message(QStringLiteral("Amazon RDSへの接続が切断され再接続されました。"));
    EXPECT_NO_THROW(f->ExecuteSQL(QStringLiteral("SELECT 1 FROM DUAL")));
    EXPECT_EQ(Responder::instance().pending(), 0);
    f->close();
  }
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

class ObjListGrants : public test::ObjListFixture {
 protected:
  void TearDown() override {
    ObjListFixture::TearDown();
    db::sim::Server::unregisterDatabase(QStringLiteral("GRANTS"));
    ScriptOption.Owner = 2;
  }
};

TEST_F(ObjListGrants, GrantStatementsNameTheObjectByTheOwnerOption) {
  auto server = std::make_shared<db::sim::Server>();
  db::sim::UserDef u;
  u.name = QStringLiteral("SYSTEM");
  u.password = QStringLiteral("MANAGER");
  u.dba = true;
  server->addUser(u);
  for (const auto& [priv, grantable] : {std::pair{"SELECT", "YES"}, std::pair{"UPDATE", "NO"}})
    server->insertRow(QStringLiteral("DBA_TAB_PRIVS"),
                      {{QStringLiteral("GRANTEE"), QStringLiteral("HR")}, {QStringLiteral("OWNER"), QStringLiteral("SCOTT")},
                       {QStringLiteral("TABLE_NAME"), QStringLiteral("EMP")}, {QStringLiteral("GRANTOR"), QStringLiteral("SCOTT")},
                       {QStringLiteral("PRIVILEGE"), QString::fromLatin1(priv)},
                       {QStringLiteral("GRANTABLE"), QString::fromLatin1(grantable)}});
  db::sim::Server::registerDatabase(QStringLiteral("GRANTS"), server);
  TfrmObject* f = LogonAs({QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"), QStringLiteral("GRANTS")});
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->DBAMODE());
  const struct {
    int owner;
    const char* schema;
    const char* expected;
  } rows[] = {
      {0, "SCOTT", "GRANT SELECT ON SCOTT.EMP TO HR WITH GRANT OPTION\r\n/\r\nGRANT UPDATE ON SCOTT.EMP TO HR\r\n/\r\n"},
      {1, "SCOTT", "GRANT SELECT ON SCOTT.EMP TO HR WITH GRANT OPTION\r\n/\r\nGRANT UPDATE ON SCOTT.EMP TO HR\r\n/\r\n"},
      {2, "SCOTT", "GRANT SELECT ON EMP TO HR WITH GRANT OPTION\r\n/\r\nGRANT UPDATE ON EMP TO HR\r\n/\r\n"},
      {0, "NOBODY", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.owner);
    ScriptOption.Owner = r.owner;
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    f->OutputGrant(QString::fromLatin1(r.schema), QStringLiteral("EMP"), buf);
    EXPECT_EQ(buf.data(), QByteArray(r.expected));
  }
}

// The script of one object grants only what was granted on it: "_" in a
// name is no wildcard, and a directory's grants name the directory.
TEST_F(ObjListGrants, GrantStatementsOfExactlyTheObjectAndOfDirectories) {
  auto server = std::make_shared<db::sim::Server>();
  db::sim::UserDef u;
  u.name = QStringLiteral("SYSTEM");
  u.password = QStringLiteral("MANAGER");
  u.dba = true;
  server->addUser(u);
  auto grant = [&](const char* owner, const char* table, const char* priv, const char* grantee) {
    server->insertRow(QStringLiteral("DBA_TAB_PRIVS"),
                      {{QStringLiteral("GRANTEE"), QString::fromLatin1(grantee)},
                       {QStringLiteral("OWNER"), QString::fromLatin1(owner)},
                       {QStringLiteral("TABLE_NAME"), QString::fromLatin1(table)},
                       {QStringLiteral("GRANTOR"), QString::fromLatin1(owner)},
                       {QStringLiteral("PRIVILEGE"), QString::fromLatin1(priv)},
                       {QStringLiteral("GRANTABLE"), QStringLiteral("NO")}});
  };
  grant("SCOTT", "A_B", "SELECT", "HR");
  grant("SCOTT", "AXB", "DELETE", "HR");
  grant("SCOTTX", "A_B", "UPDATE", "HR");
  grant("SYS", "DIR1", "READ", "SCOTT");
  grant("SYS", "DIR1", "WRITE", "PUBLIC");
  db::sim::Server::registerDatabase(QStringLiteral("GRANTS"), server);
  TfrmObject* f = LogonAs({QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"), QStringLiteral("GRANTS")});
  ASSERT_NE(f, nullptr);
  ScriptOption.Owner = 0;
  const struct {
    const char* schema;
    const char* name;
    bool directory;
    const char* expected;
  } rows[] = {
      {"SCOTT", "A_B", false, "GRANT SELECT ON SCOTT.A_B TO HR\r\n/\r\n"},
      {"SCOTT", "A%", false, ""},
      {"SCOTT_", "A_B", false, ""},
      {"%", "DIR1", false, ""},
      {"SYS", "DIR1", true, "GRANT WRITE ON DIRECTORY DIR1 TO PUBLIC\r\n/\r\nGRANT READ ON DIRECTORY DIR1 TO SCOTT\r\n/\r\n"},
      {"%", "DIR1", true, "GRANT WRITE ON DIRECTORY DIR1 TO PUBLIC\r\n/\r\nGRANT READ ON DIRECTORY DIR1 TO SCOTT\r\n/\r\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.schema) + "." + r.name);
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    f->OutputGrant(QString::fromLatin1(r.schema), QString::fromLatin1(r.name), buf, r.directory);
    EXPECT_EQ(buf.data(), QByteArray(r.expected));
  }
}

}  // namespace
}  // namespace kx
