// The index editor: statements from definitions (tables of cases) and the
// window on the stand-in, driven as a user would.
#include <gtest/gtest.h>

#include "editors/tables/tablesfixture.h"

#include <QAction>
#include <QBuffer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "editors/storage/storagemodel.h"
#include "editors/tables/indexddl.h"
#include "editors/tables/indexeditor.h"
#include "editors/tables/indexstorage.h"
#include "editors/tables/registertables.h"
#include "platform/ui/kxui.h"
#include "sqlexec/ddlexec.h"
#include "app/mainwin.h"

namespace {

using namespace kx;
using namespace kx::tables;
using kx::test::Responder;

IndexDef empIndex() {
  IndexDef d;
  d.schema = "SCOTT";
  d.name = "EMP_IX";
  d.tableOwner = "SCOTT";
  d.tableName = "EMP";
  d.columns = {"ENAME", "Job"};
  return d;
}

IndexDdlContext ctx(int ver = 190000) { return IndexDdlContext{ver, "SCOTT.", "SCOTT."}; }

TEST(IndexDdl, KindAndSwitchesFromTheDictionary) {
  struct Case {
    QString tableType, indexType;
    int kind;
    bool bitmap, reverse;
  } cases[] = {
      {"TABLE", "NORMAL", ikTable, false, false},
      {"TABLE", "NORMAL/REV", ikTable, false, true},
      {"TABLE", "BITMAP", ikTable, true, false},
      {"TABLE", "FUNCTION-BASED BITMAP", ikFunction, true, false},
      {"TABLE", "FUNCTION-BASED NORMAL", ikFunction, false, false},
      {"TABLE", "DOMAIN", ikFunction, false, false},
      {"CLUSTER", "CLUSTER", ikCluster, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IndexKindOf(c.tableType, c.indexType), c.kind) << c.indexType.toStdString();
    EXPECT_EQ(IndexTypeIsBitmap(c.indexType), c.bitmap) << c.indexType.toStdString();
    EXPECT_EQ(IndexTypeIsReverse(c.indexType), c.reverse) << c.indexType.toStdString();
  }
}

TEST(IndexDdl, FunctionBasedExpressionLines) {
  struct Case {
    QString text, expected;
  } cases[] = {
      {"UPPER(NAME)\nCODE DESC", "UPPER(NAME), CODE DESC"},
      {"A,\nB", "A,B"},
      {"\n  UPPER(NAME)  \n\n\tCODE\n", "UPPER(NAME), CODE"},
      {"\"ENAME\"\nSAL*12 DESC", "\"ENAME\", SAL*12 DESC"},
  };
  for (const Case& c : cases) EXPECT_EQ(IndexExpressionList(c.text), c.expected) << c.text.toStdString();

  IndexDef d = empIndex();
  d.kind = ikFunction;
  d.expressions = "UPPER(NAME)\nCODE DESC";
  d.reverse = true;
  EXPECT_EQ(IndexCreateScript(d, ctx(), nullptr),
            (QStringList{"CREATE INDEX SCOTT.EMP_IX", "ON SCOTT.EMP", "(UPPER(NAME), CODE DESC) REVERSE", "VISIBLE", "/"}));
}

TEST(IndexDdl, CreateByKindAndVersion) {
  IndexDef d = empIndex();
  d.unique = true;
  EXPECT_EQ(IndexCreateScript(d, ctx(), nullptr),
            (QStringList{"CREATE UNIQUE INDEX SCOTT.EMP_IX", "ON SCOTT.EMP", "(ENAME, \"Job\")", "VISIBLE", "/"}));
  d.visible = false;
  EXPECT_EQ(IndexCreateScript(d, ctx(110100), nullptr)[3], "INVISIBLE");
  // Below 11.1 there is no visibility clause.
  EXPECT_EQ(IndexCreateScript(d, ctx(110000), nullptr),
            (QStringList{"CREATE UNIQUE INDEX SCOTT.EMP_IX", "ON SCOTT.EMP", "(ENAME, \"Job\")", "/"}));
  // A cluster index never gets UNIQUE or BITMAP, nor a column list.
  d.kind = ikCluster;
  d.bitmap = true;
  d.tableName = "EMP_CLU";
  EXPECT_EQ(IndexCreateScript(d, IndexDdlContext{100000, "", ""}, nullptr),
            (QStringList{"CREATE INDEX EMP_IX", "ON CLUSTER EMP_CLU", "/"}));
  // A domain index keeps its index type and parameters.
  IndexDef t = empIndex();
  t.kind = ikFunction;
  t.expressions = "\"NOTE\"";
  t.indexTypeOwner = "CTXSYS";
  t.indexTypeName = "CONTEXT";
  t.parameters = "SYNC (ON COMMIT) STOPLIST 'x'";
  EXPECT_EQ(IndexCreateScript(t, ctx(), nullptr),
            (QStringList{"CREATE INDEX SCOTT.EMP_IX", "ON SCOTT.EMP", "(\"NOTE\")", "INDEXTYPE IS CTXSYS.CONTEXT",
                         "PARAMETERS ('SYNC (ON COMMIT) STOPLIST ''x''')", "VISIBLE", "/"}));
}

TEST(IndexDdl, AlterCarriesAttributesAndVisibilityAsItsOwnStatement) {
  IndexDef loaded = empIndex();
  IndexDef now = loaded;
  StorageHostContext hc;
  hc.objType = 46;
  hc.dbVer = 190000;
  hc.dbVerEx = 19000000;
  StorageModel m(hc);
  m.Init("SCOTT", "EMP_IX", false);
  m.txtPctFree.text = "10";
  m.Save();
  EXPECT_TRUE(IndexAlterScript(loaded, now, ctx(), &m).isEmpty());  // nothing changed: no statement
  now.visible = false;
  EXPECT_EQ(IndexAlterScript(loaded, now, ctx(), &m), (QStringList{"ALTER INDEX SCOTT.EMP_IX", "INVISIBLE", "/"}));
  m.txtTrnInit.text = "4";
  EXPECT_EQ(IndexAlterScript(loaded, now, ctx(), &m),
            (QStringList{"ALTER INDEX SCOTT.EMP_IX", "INITRANS 4", "/", "ALTER INDEX SCOTT.EMP_IX", "INVISIBLE", "/"}));
  EXPECT_EQ(IndexAlterScript(loaded, now, ctx(110000), &m), (QStringList{"ALTER INDEX SCOTT.EMP_IX", "INITRANS 4", "/"}));
  // PCTFREE of an existing index changes only with a rebuild.
  m.txtPctFree.text = "20";
  EXPECT_EQ(IndexAlterScript(loaded, loaded, ctx(), &m),
            (QStringList{"ALTER INDEX SCOTT.EMP_IX", "INITRANS 4", "/", "ALTER INDEX SCOTT.EMP_IX REBUILD", "PCTFREE 20", "/"}));
  // so do its extents; a buffer pool changes in place
  m.txtInit.text = "128";
  EXPECT_EQ(IndexAlterScript(loaded, loaded, ctx(), &m),
            (QStringList{"ALTER INDEX SCOTT.EMP_IX", "INITRANS 4", "/", "ALTER INDEX SCOTT.EMP_IX REBUILD", "PCTFREE 20", "STORAGE(INITIAL 128)", "/"}));
  m.txtInit.text = m.txtInit.savedText;
  m.txtPctFree.text = "10";
  m.cmbBufPool.index = 0;
  EXPECT_EQ(IndexAlterScript(loaded, loaded, ctx(), &m),
            (QStringList{"ALTER INDEX SCOTT.EMP_IX", "INITRANS 4", "STORAGE( BUFFER_POOL KEEP)", "/"}));
  EXPECT_FALSE(IndexNeedsCreate(loaded, now, m.IsCreate()));
  m.cmbTBS.text = "OTHER";
  EXPECT_TRUE(IndexNeedsCreate(loaded, now, m.IsCreate()));
  now = loaded;
  now.columns = QStringList{"Job", "ENAME"};
  EXPECT_TRUE(IndexNeedsCreate(loaded, now, false));
  EXPECT_EQ(IndexDropScript(now), (QStringList{"DROP INDEX SCOTT.EMP_IX", "/"}));
}

class IndexEditor : public kx::test::TablesFixture {
 protected:
  void SetUp() override {
    TablesFixture::SetUp();
    RegisterEditors();
    kxOption.ShowDDL = false;
    kxOption.CloseDDL = true;
    obj = Logon();
    ASSERT_NE(obj, nullptr);
  }
  TfrmIndex* open(const QString& name, int mode = 0) {
    return qobject_cast<TfrmIndex*>(obj->OpenObject(otIndex, "SCOTT", name, mode, false, 0));
  }
  static QStringList items(QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
  }
  TfrmObject* obj = nullptr;
};

TEST_F(IndexEditor, LoadsTheIndexOncePerConnection) {
  TfrmIndex* w = open("EMP_ENAME_IX");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "INDEX - SCOTT.EMP_ENAME_IX @ " + obj->DatabaseName());
  EXPECT_EQ(w->cmbIndexType()->currentText(), "テーブル索引");
  EXPECT_FALSE(w->chkUnique()->isChecked());
  EXPECT_EQ(w->cmbTableOwner()->currentText(), "SCOTT");
  EXPECT_EQ(w->cmbTableName()->currentText(), "EMP");
  EXPECT_EQ(items(w->lstIdxCol()), QStringList{"ENAME"});
  EXPECT_EQ(items(w->lstTabCol()).value(0), "EMPNO");
  EXPECT_TRUE(w->chkVisibility()->isVisibleTo(w));
  EXPECT_TRUE(w->chkVisibility()->isChecked());
  EXPECT_EQ(w->fraStorage()->txtPctFree()->text(), "10");
  EXPECT_FALSE(w->Modified());
  EXPECT_FALSE(w->actCompile()->isEnabled());
  EXPECT_EQ(open("EMP_ENAME_IX"), nullptr);
  // The user is the schema and not a DBA: the row comes from USER_INDEXES.
  EXPECT_TRUE(server->statements().join("\n").contains("FROM USER_INDEXES WHERE INDEX_NAME = :NAME"));
}

TEST_F(IndexEditor, VisibilityChangeAlone_IsItsOwnAlter) {
  TfrmIndex* w = open("EMP_ENAME_IX");
  ASSERT_NE(w, nullptr);
  server->clearLog();
  w->chkVisibility()->click();
  EXPECT_TRUE(w->Modified());
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"ALTER INDEX SCOTT.EMP_ENAME_IX\nINVISIBLE"});
  EXPECT_FALSE(w->chkVisibility()->isChecked());  // read back after the reload
  EXPECT_FALSE(w->Modified());
}

TEST_F(IndexEditor, AttributeEditsSurviveWithTheStorageOptionOff) {
  kxOption.ShowStorageSource = false;
  TfrmIndex* w = open("EMP_ENAME_IX");
  ASSERT_NE(w, nullptr);
  server->clearLog();
  w->fraStorage()->txtTrnInit()->setText("4");
  EXPECT_TRUE(w->Modified());
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"ALTER INDEX SCOTT.EMP_ENAME_IX\nINITRANS 4"});
  EXPECT_FALSE(w->Modified());
  kxOption.ShowStorageSource = true;
}

TEST_F(IndexEditor, ColumnChangeDropsAndCreatesAgain) {
  TfrmIndex* w = open("EMP_ENAME_IX");
  ASSERT_NE(w, nullptr);
  QList<QListWidgetItem*> job = w->lstTabCol()->findItems("JOB", Qt::MatchExactly);
  ASSERT_EQ(job.size(), 1);
  job[0]->setSelected(true);
  w->btnInsClick();
  w->btnInsClick();  // a column already listed is not added twice
  EXPECT_EQ(items(w->lstIdxCol()), (QStringList{"ENAME", "JOB"}));
  server->clearLog();
  w->Compile();
  EXPECT_EQ(ddl(), (QStringList{"DROP INDEX SCOTT.EMP_ENAME_IX",
                                "CREATE INDEX SCOTT.EMP_ENAME_IX\nON SCOTT.EMP\n(ENAME, JOB)\nPCTFREE 10\nINITRANS 2\n"
                                "MAXTRANS 255\nTABLESPACE USERS\nSTORAGE( BUFFER_POOL DEFAULT)\nLOGGING\nVISIBLE"}));
  EXPECT_EQ(items(w->lstIdxCol()), (QStringList{"ENAME", "JOB"}));  // as the server now has it
}

TEST_F(IndexEditor, FailedCreateAfterTheDropShowsTheDroppedDefinition) {
  TfrmIndex* w = open("EMP_ENAME_IX");
  ASSERT_NE(w, nullptr);
  w->cmbIndexType()->setCurrentIndex(0);
  w->chkUnique()->click();
  server->injectError("^CREATE UNIQUE INDEX", 1452, "cannot CREATE UNIQUE INDEX; duplicate keys found");
  QTimer t;
  t.setInterval(5);
  QObject::connect(&t, &QTimer::timeout, [] {
    sqlexec::TfrmDDLExec* x = sqlexec::TfrmDDLExec::Instance();
    if (x && x->btnOK()->isEnabled() && !x->Closed()) x->btnCancel()->click();
  });
  t.start();
  Responder::instance().message("処理を中断しますか？", kx::ui::IDYES);
  Responder::instance().message("削除前の定義:\n\nCREATE INDEX SCOTT.EMP_ENAME_IX\nON SCOTT.EMP\n(ENAME)");
  w->Compile();
  t.stop();
  EXPECT_TRUE(w->Modified());  // the edits stay for another try
}

TEST_F(IndexEditor, NewIndexOnATable) {
  auto* w = qobject_cast<TfrmIndex*>(TfrmIndex::Open(obj, "SCOTT", "", 0, "EMP"));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "INDEX - 新規");
  EXPECT_FALSE(w->pagObject()->isTabVisible(w->pagObject()->indexOf(w->tabSource())));
  w->txtName()->setText("EMP_JOB_IX");
  Responder::instance().message("インデックス列を指定して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
  w->lstTabCol()->findItems("JOB", Qt::MatchExactly)[0]->setSelected(true);
  w->btnInsClick();
  server->clearLog();
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"CREATE INDEX SCOTT.EMP_JOB_IX\nON SCOTT.EMP\n(JOB)\nLOGGING\nVISIBLE"});
  EXPECT_FALSE(w->IsNew());
  EXPECT_EQ(w->windowTitle(), "INDEX - SCOTT.EMP_JOB_IX @ " + obj->DatabaseName());
  EXPECT_EQ(items(w->lstIdxCol()), QStringList{"JOB"});
}

TEST_F(IndexEditor, FunctionBasedIndexShowsExpressionsAndQuotedColumns) {
  server->insertRow("DBA_INDEXES", {{"OWNER", "SCOTT"}, {"INDEX_NAME", "EMP_UPPER_IX"},
                                    {"INDEX_TYPE", "FUNCTION-BASED NORMAL"}, {"TABLE_OWNER", "SCOTT"},
                                    {"TABLE_NAME", "EMP"}, {"TABLE_TYPE", "TABLE"}, {"UNIQUENESS", "NONUNIQUE"},
                                    {"TABLESPACE_NAME", "USERS"}, {"LOGGING", "YES"}, {"VISIBILITY", "VISIBLE"}});
  int pos = 1;
  for (const char* c : {"SYS_NC00009$", "DEPTNO", "SYS_NC00010$"})
    server->insertRow("DBA_IND_COLUMNS", {{"INDEX_OWNER", "SCOTT"}, {"INDEX_NAME", "EMP_UPPER_IX"},
                                          {"TABLE_OWNER", "SCOTT"}, {"TABLE_NAME", "EMP"}, {"COLUMN_NAME", c},
                                          {"COLUMN_POSITION", pos++}, {"COLUMN_LENGTH", 22},
                                          {"DESCEND", QString(c) == "SYS_NC00010$" ? "DESC" : "ASC"}});
  // The stand-in has no ALL_IND_EXPRESSIONS: the rows Oracle returns for it.
  server->script("FROM ALL_IND_EXPRESSIONS", db::sim::Response::rowsOf({"COLUMN_EXPRESSION", "DESCEND"},
                                                                        {{"UPPER(\"ENAME\")", "ASC"}}), 1);
  server->script("FROM ALL_IND_EXPRESSIONS", db::sim::Response::rowsOf({"COLUMN_EXPRESSION", "DESCEND"},
                                                                        {{"\"SAL\"*12", "DESC"}}), 1);
  TfrmIndex* w = open("EMP_UPPER_IX");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->cmbIndexType()->currentText(), "ファンクション索引");
  EXPECT_EQ(w->pagIndexType()->currentWidget()->objectName(), "tabFunc");
  EXPECT_EQ(w->txtFunc()->Lines(), (QStringList{"UPPER(\"ENAME\")", "\"DEPTNO\"", "\"SAL\"*12 DESC"}));
  QStringList s;
  s << IndexCreateScript(w->CurrentDef(), IndexDdlContext{190000, "SCOTT.", "SCOTT."}, nullptr);
  EXPECT_EQ(s[2], "(UPPER(\"ENAME\"), \"DEPTNO\", \"SAL\"*12 DESC)");
}

TEST_F(IndexEditor, ScriptOutputLeavesNoWindow) {
  auto editors = [] {
    int n = 0;
    for (QWidget* w : QApplication::allWidgets()) n += qobject_cast<TfrmIndex*>(w) ? 1 : 0;
    return n;
  };
  const int before = editors();
  const TScriptOption keep = ScriptOption;
  // Owner 2: a name in the schema of its own object is not qualified.
  ScriptOption = TScriptOption();
  ScriptOption.Owner = 2;
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  TfrmIndex::GetScript(obj, "SCOTT", "EMP_ENAME_IX", b);
  EXPECT_EQ(QString::fromUtf8(b.data()),
            "CREATE INDEX EMP_ENAME_IX\r\nON EMP\r\n(ENAME)\r\nPCTFREE 10\r\nINITRANS 2\r\nMAXTRANS 255\r\n"
            "TABLESPACE USERS\r\nSTORAGE( BUFFER_POOL DEFAULT)\r\nLOGGING\r\nVISIBLE\r\n/\r\n");
  // Owner 0 always qualifies; only the tablespace of the storage groups.
  ScriptOption.Owner = 0;
  ScriptOption.Pct = ScriptOption.Trn = ScriptOption.Storage = ScriptOption.CacheLog = false;
  QBuffer b2;
  b2.open(QIODevice::WriteOnly);
  TfrmIndex::GetScript(obj, "SCOTT", "EMP_ENAME_IX", b2);
  ScriptOption = keep;
  EXPECT_EQ(QString::fromUtf8(b2.data()),
            "CREATE INDEX SCOTT.EMP_ENAME_IX\r\nON SCOTT.EMP\r\n(ENAME)\r\nTABLESPACE USERS\r\nVISIBLE\r\n/\r\n");
  EXPECT_THROW(TfrmIndex::GetScript(obj, "SCOTT", "NO_SUCH_IX", b), EAbort);
  EXPECT_EQ(editors(), before);
}

}  // namespace

namespace {

// 終了(X) closes the main window's child with the editor: nothing is left
// in the window list.
TEST_F(IndexEditor, ExitLeavesNoEmptyChildWindow) {
  TfrmIndex* w = open("EMP_ENAME_IX");
  ASSERT_NE(w, nullptr);
  QMdiArea* mdi = main->MdiArea();
  const int before = int(mdi->subWindowList().size());
  auto* exit = w->findChild<QAction*>("actExit");
  ASSERT_NE(exit, nullptr);
  exit->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(mdi->subWindowList().size(), before - 1);
  for (QMdiSubWindow* s : mdi->subWindowList()) EXPECT_NE(s->widget(), nullptr);
  // The same index opens again in a window of its own.
  EXPECT_NE(open("EMP_ENAME_IX"), nullptr);
}

// The editor as it shows: its pages render; with KX_SCREENSHOT_DIR set the
// pictures are kept for a look.
TEST_F(IndexEditor, RendersItsPages) {
  TfrmIndex* w = open("EMP_ENAME_IX");
  ASSERT_NE(w, nullptr);
  w->resize(760, 420);
  w->show();
  QApplication::processEvents();
  const QString dir = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  QImage define = w->grab().toImage();
  EXPECT_EQ(define.size(), w->size());
  if (!dir.isEmpty()) define.save(dir + "/index_define.png");
  w->pagObject()->setCurrentWidget(w->tabStorage());
  QApplication::processEvents();
  if (!dir.isEmpty()) w->grab().save(dir + "/index_storage.png");
  w->pagObject()->setCurrentWidget(w->tabSource());
  QApplication::processEvents();
  EXPECT_TRUE(w->txtSQL()->Text().startsWith("CREATE INDEX SCOTT.EMP_ENAME_IX"));
  if (!dir.isEmpty()) w->grab().save(dir + "/index_source.png");
}

}  // namespace
