// The constraint editor: ADD / DROP / ENABLE statements from definitions and
// the window on the stand-in.
#include <gtest/gtest.h>

#include "editors/tables/tablesfixture.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "editors/storage/storagemodel.h"
#include "editors/tables/constddl.h"
#include "editors/tables/consteditor.h"
#include "editors/tables/registertables.h"
#include "platform/ui/kxui.h"
#include "sqlexec/ddlexec.h"

namespace {

using namespace kx;
using namespace kx::tables;
using kx::test::Responder;

ConstDef key(int type) {
  ConstDef d;
  d.schema = "SCOTT";
  d.name = "EMP_K";
  d.table = "EMP";
  d.type = type;
  d.columns = {"EMPNO", "Ename"};
  return d;
}

TEST(ConstDdl, AddScriptOfEachKind) {
  const ConstDdlContext c{"SCOTT.", "SCOTT.", false};
  EXPECT_EQ(ConstAddScript(key(ckPrimary), c, nullptr),
            (QStringList{"ALTER TABLE SCOTT.EMP ADD CONSTRAINT EMP_K", "PRIMARY KEY (EMPNO, \"Ename\")", "ENABLE", "/"}));
  ConstDef u = key(ckUnique);
  u.enabled = false;
  EXPECT_EQ(ConstAddScript(u, c, nullptr),
            (QStringList{"ALTER TABLE SCOTT.EMP ADD CONSTRAINT EMP_K", "UNIQUE (EMPNO, \"Ename\")", "DISABLE", "/"}));
  ConstDef ck = key(ckCheck);
  ck.condition = "SAL > 0 AND\nCOMM >= 0";
  EXPECT_EQ(ConstAddScript(ck, c, nullptr)[1], "CHECK (SAL > 0 AND COMM >= 0 )");
  ConstDef fk = key(ckForeign);
  fk.refTable = "DEPT";
  fk.fkColumns = {{"DEPTNO", "DEPTNO"}, {"LOC", "Loc"}};
  struct Case {
    int action;
    QString tail;
  } cases[] = {{0, " ON DELETE CASCADE"}, {1, " ON DELETE SET NULL"}, {2, ""}};
  for (const Case& k : cases) {
    fk.deleteAction = k.action;
    EXPECT_EQ(ConstAddScript(fk, ConstDdlContext{"", "HR.", true}, nullptr)[1],
              "FOREIGN KEY (DEPTNO, \"Loc\") REFERENCES HR.DEPT(DEPTNO, LOC)" + k.tail);
  }
}

TEST(ConstDdl, KeysCarryTheirIndexStorageAfterUsingIndex) {
  StorageHostContext hc;
  hc.objType = 66;
  hc.dbVer = 190000;
  hc.dbVerEx = 19000000;
  StorageModel m(hc);
  m.Init("SCOTT", "EMP_K", false);
  m.cmbTBS.text = "USERS";
  m.txtPctFree.text = "10";
  const QStringList add = ConstAddScript(key(ckPrimary), ConstDdlContext{"SCOTT.", "SCOTT.", true}, &m);
  EXPECT_EQ(add, (QStringList{"ALTER TABLE SCOTT.EMP ADD CONSTRAINT EMP_K", "PRIMARY KEY (EMPNO, \"Ename\")",
                              "USING INDEX", "PCTFREE 10", "TABLESPACE USERS", "LOGGING", "ENABLE", "/"}));
  EXPECT_EQ(ConstUsingIndexLines(add),
            (QStringList{"        PCTFREE 10", "        TABLESPACE USERS", "        LOGGING", "        ENABLE"}));
  EXPECT_TRUE(ConstUsingIndexLines(ConstAddScript(key(ckCheck), ConstDdlContext{}, nullptr)).isEmpty());
  EXPECT_EQ(ConstStatusScript(key(ckPrimary)), (QStringList{"ALTER TABLE SCOTT.EMP ENABLE CONSTRAINT EMP_K", "/"}));
  EXPECT_EQ(ConstDropScript(key(ckPrimary)), (QStringList{"ALTER TABLE SCOTT.EMP DROP CONSTRAINT EMP_K", "/"}));
}

TEST(ConstDdl, DictionaryRowFromTwelveOneUsesLiterals) {
  EXPECT_EQ(ConstQuerySQL(120100, "SCOTT", "O'K"),
            "SELECT TABLE_NAME, CONSTRAINT_TYPE, SEARCH_CONDITION, R_OWNER, R_CONSTRAINT_NAME, DELETE_RULE, STATUS "
            "FROM ALL_CONSTRAINTS WHERE OWNER = 'SCOTT' AND CONSTRAINT_NAME = 'O''K'");
  EXPECT_TRUE(ConstQuerySQL(112000, "SCOTT", "X").endsWith("WHERE OWNER = :OWNER AND CONSTRAINT_NAME = :CONST"));
  EXPECT_EQ(ConstKindOf("R"), ckForeign);
  EXPECT_EQ(ConstKindOf("O"), -1);
  EXPECT_EQ(ConstDeleteActionOf("SET NULL"), 1);
  EXPECT_EQ(ConstDeleteActionOf("NO ACTION"), 2);
}

class ConstEditor : public kx::test::TablesFixture {
 protected:
  void SetUp() override {
    TablesFixture::SetUp();
    RegisterEditors();
    kxOption.ShowDDL = false;
    kxOption.CloseDDL = true;
    storageOption = kxOption.ShowStorageSource;
    kxOption.ShowStorageSource = false;
    obj = Logon();
    ASSERT_NE(obj, nullptr);
  }
  void TearDown() override {
    kxOption.ShowStorageSource = storageOption;
    TablesFixture::TearDown();
  }
  TfrmConst* open(const QString& name) {
    return qobject_cast<TfrmConst*>(obj->OpenObject(otConstraint, "SCOTT", name, 0, false, 0));
  }
  static QStringList items(QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
  }
  TfrmObject* obj = nullptr;
  bool storageOption = true;
};

TEST_F(ConstEditor, PrimaryKeyLoadsAndAStatusChangeIsOneStatement) {
  TfrmConst* w = open("PK_EMP");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "CONSTRAINT - SCOTT.PK_EMP @ " + obj->DatabaseName());
  EXPECT_EQ(w->cmbTableName()->currentText(), "EMP");
  EXPECT_EQ(w->cmbConstType()->currentText(), "PRIMARY KEY");
  EXPECT_EQ(items(w->lstIdxCol()), QStringList{"EMPNO"});
  EXPECT_EQ(items(w->lstTabCol()).size(), 8);
  EXPECT_TRUE(w->chkEnabled()->isChecked());
  EXPECT_TRUE(w->pagObject()->isTabVisible(w->pagObject()->indexOf(w->tabStorage())));
  EXPECT_FALSE(w->Modified());
  // From 12.1 the row is read with the names as literals.
  EXPECT_TRUE(server->statements().join("\n").contains("WHERE OWNER = 'SCOTT' AND CONSTRAINT_NAME = 'PK_EMP'"));

  server->clearLog();
  w->chkEnabled()->click();
  EXPECT_TRUE(w->Modified());
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"ALTER TABLE SCOTT.EMP DISABLE CONSTRAINT PK_EMP"});
  EXPECT_FALSE(w->chkEnabled()->isChecked());  // read back after the reload
}

TEST_F(ConstEditor, KeyChangeDropsAndAddsAndAFailedAddShowsTheDroppedDefinition) {
  TfrmConst* w = open("PK_EMP");
  ASSERT_NE(w, nullptr);
  w->lstTabCol()->findItems("ENAME", Qt::MatchExactly)[0]->setSelected(true);
  w->btnInsClick();
  EXPECT_EQ(items(w->lstIdxCol()), (QStringList{"EMPNO", "ENAME"}));
  server->clearLog();
  server->injectError("ADD CONSTRAINT", 1408, "such column list already indexed");
  QTimer t;
  t.setInterval(5);
  QObject::connect(&t, &QTimer::timeout, [] {
    sqlexec::TfrmDDLExec* x = sqlexec::TfrmDDLExec::Instance();
    if (x && x->btnOK()->isEnabled() && !x->Closed()) x->btnCancel()->click();
  });
  t.start();
  Responder::instance().message("処理を中断しますか？", kx::ui::IDYES);
  Responder::instance().message(
      "削除前の定義:\n\nALTER TABLE SCOTT.EMP ADD CONSTRAINT PK_EMP\nPRIMARY KEY (EMPNO)\nENABLE");
  w->Compile();
  t.stop();
  const QStringList run = ddl();
  ASSERT_GE(run.size(), 2);
  EXPECT_EQ(run[0], "ALTER TABLE SCOTT.EMP DROP CONSTRAINT PK_EMP");
  EXPECT_EQ(run[1], "ALTER TABLE SCOTT.EMP ADD CONSTRAINT PK_EMP\nPRIMARY KEY (EMPNO, ENAME)\nENABLE");
  EXPECT_TRUE(w->Modified());
}

TEST_F(ConstEditor, ForeignKeyLoadsItsReferenceAndColumnPairs) {
  TfrmConst* w = open("FK_DEPTNO");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->cmbConstType()->currentText(), "FOREIGN KEY");
  EXPECT_EQ(w->pagType()->currentWidget()->objectName(), "tabForeign");
  EXPECT_FALSE(w->pagObject()->isTabVisible(w->pagObject()->indexOf(w->tabStorage())));
  EXPECT_EQ(w->cmbRefSchema()->currentText(), "SCOTT");
  EXPECT_EQ(w->cmbRefTable()->currentText(), "DEPT");
  EXPECT_EQ(w->cmbRefIndex()->currentText(), "PK_DEPT");
  ASSERT_EQ(w->grdForeign()->rowCount(), 1);
  EXPECT_EQ(w->grdForeign()->item(0, 0)->text(), "DEPTNO");
  const ConstDef d = w->CurrentDef();
  ASSERT_EQ(d.fkColumns.size(), 1);
  EXPECT_EQ(d.fkColumns[0].second, "DEPTNO");
  w->rdoDeleteAction(0)->click();
  QStringList s;
  s << ConstAddScript(w->CurrentDef(), ConstDdlContext{"SCOTT.", "SCOTT.", false}, nullptr);
  EXPECT_EQ(s[1], "FOREIGN KEY (DEPTNO) REFERENCES SCOTT.DEPT(DEPTNO) ON DELETE CASCADE");
  EXPECT_TRUE(w->Modified());
}

TEST_F(ConstEditor, NewCheckConstraintAndValidation) {
  TfrmConst* w = TfrmConst::Open(obj, "SCOTT", "", "EMP");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "CONSTRAINT - 新規");
  w->cmbConstType()->setCurrentIndex(ckCheck);
  w->cmbConstTypeChange(true);
  Responder::instance().message("名前を入力して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
  w->txtName()->setText("EMP_SAL_CK");
  w->txtCheck()->SetText("SAL > 0\nOR SAL IS NULL");
  server->clearLog();
  w->Compile();
  EXPECT_FALSE(w->IsNew());
  EXPECT_EQ(w->cmbConstType()->currentText(), "CHECK");
  EXPECT_EQ(ddl(), QStringList{"ALTER TABLE SCOTT.EMP ADD CONSTRAINT EMP_SAL_CK\nCHECK (SAL > 0 OR SAL IS NULL )\nENABLE"});
}

TEST_F(ConstEditor, StorageScriptForTheTableEditorAndScriptOutput) {
  kxOption.ShowStorageSource = true;
  const QStringList lines = TfrmConst::GetStorageScript(obj, false, "SCOTT", "PK_EMP");
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.last(), "        ENABLE");
  EXPECT_TRUE(lines.contains("        TABLESPACE USERS"));
  EXPECT_TRUE(TfrmConst::GetStorageScript(obj, false, "SCOTT", "FK_DEPTNO").isEmpty());
  kxOption.ShowStorageSource = false;
  EXPECT_TRUE(TfrmConst::GetStorageScript(obj, false, "SCOTT", "PK_EMP").isEmpty());

  const TScriptOption keep = ScriptOption;
  ScriptOption = TScriptOption();
  ScriptOption.Owner = 1;  // the connected user's schema is left out
  ScriptOption.Pct = ScriptOption.Trn = ScriptOption.Storage = ScriptOption.CacheLog = false;
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  TfrmConst::GetScript(obj, "SCOTT", "PK_EMP", b);
  ScriptOption = keep;
  EXPECT_EQ(QString::fromUtf8(b.data()),
            "ALTER TABLE EMP ADD CONSTRAINT PK_EMP\r\nPRIMARY KEY (EMPNO)\r\nUSING INDEX\r\nTABLESPACE USERS\r\nENABLE\r\n/\r\n");
}

}  // namespace

namespace {

TEST_F(ConstEditor, ChangingTheReferencedKeyRebuildsTheColumnPairs) {
  TfrmConst* w = open("FK_DEPTNO");
  ASSERT_NE(w, nullptr);
  w->cmbRefTable()->setCurrentText("EMP");
  w->cmbRefIndex()->setCurrentText("PK_EMP");
  w->cmbRefSchemaExit();
  ASSERT_EQ(w->grdForeign()->rowCount(), 1);
  EXPECT_EQ(w->grdForeign()->item(0, 0)->text(), "EMPNO");
  EXPECT_EQ(w->CurrentDef().fkColumns.value(0).second, "");  // the choices made before are gone
  w->SetForeignColumn(0, "MGR");
  EXPECT_EQ(w->CurrentDef().fkColumns.value(0), qMakePair(QString("EMPNO"), QString("MGR")));
  EXPECT_TRUE(w->Modified());
}

TEST_F(ConstEditor, LeavingAModifiedPageAsksAndNoReloads) {
  TfrmConst* w = open("PK_EMP");
  ASSERT_NE(w, nullptr);
  w->btnDelAllClick();
  EXPECT_TRUE(w->Modified());
  Responder::instance().message("情報が変更されています。コンパイルしますか？", kx::ui::IDNO);
  w->pagObject()->setCurrentWidget(w->tabStorage());
  EXPECT_EQ(w->pagObject()->currentWidget(), w->tabStorage());
  EXPECT_FALSE(w->Modified());
  EXPECT_EQ(items(w->lstIdxCol()), QStringList{"EMPNO"});  // read again from the dictionary
}

// The editor as it shows: its pages render; with KX_SCREENSHOT_DIR set the
// pictures are kept for a look.
TEST_F(ConstEditor, RendersItsPages) {
  TfrmConst* w = open("PK_EMP");
  ASSERT_NE(w, nullptr);
  w->resize(760, 440);
  w->show();
  QApplication::processEvents();
  const QString dir = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  QImage define = w->grab().toImage();
  EXPECT_EQ(define.size(), w->size());
  if (!dir.isEmpty()) define.save(dir + "/const_define.png");
  w->pagObject()->setCurrentWidget(w->tabStorage());
  QApplication::processEvents();
  if (!dir.isEmpty()) w->grab().save(dir + "/const_storage.png");
  TfrmConst* f = open("FK_DEPTNO");
  ASSERT_NE(f, nullptr);
  f->resize(760, 440);
  f->show();
  QApplication::processEvents();
  if (!dir.isEmpty()) f->grab().save(dir + "/const_foreign.png");
}

}  // namespace
