// The script output options dialog and the script name table editor on a
// sample database; the initial fill's PL/SQL block runs on the stand-in.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QToolButton>

#include "app/test_objlist_fixture.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "tools/nametable.h"
#include "tools/scriptoption.h"

using namespace kx;
using namespace kx::tools;
using kx::test::Responder;

namespace {

class NameTableWindow : public kx::test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    savedScript = ScriptOption;
    ScriptOption.NameTable.clear();
    // Logons in any case, as the sample takes them: the fill must not write the typed name.
    db::sim::ServerSettings st;
    st.caseSensitiveLogon = false;
    server = db::sim::makeSampleServer(st);
    dbName = QStringLiteral("NAMETBL_%1").arg(++counter);
    db::sim::Server::registerDatabase(dbName, server);
    scott = LogonAs({"scott", "tiger", dbName});
    ASSERT_NE(scott, nullptr);
    server->clearLog();
  }
  void TearDown() override {
    ScriptOption = savedScript;
    ObjListFixture::TearDown();
    db::sim::Server::unregisterDatabase(dbName);
  }
  QStringList statements(const QString& containing) const {
    QStringList out;
    for (const QString& s : server->statements())
      if (s.contains(containing)) out << s;
    return out;
  }
  // Opens the editor from the options dialog's "設定" and lets `drive` act on it.
  void editNameTable(TfrmScriptOption& d, std::function<void(TfrmNameTable&)> drive) {
    Responder::instance().dialog("dlgNameTable", [drive](QDialog& dlg) {
      auto* w = dlg.findChild<TfrmNameTable*>();
      EXPECT_NE(w, nullptr);
      if (w) drive(*w);
      return int(QDialog::Rejected);
    });
    d.btnNameTable->click();
  }

  static inline int counter = 0;
  std::shared_ptr<db::sim::Server> server;
  QString dbName;
  TfrmObject* scott = nullptr;
  TScriptOption savedScript;
};

TEST_F(NameTableWindow, CreateFillAndRegister) {
  TfrmScriptOption d(scott);
  EXPECT_EQ(d.windowTitle(), "スクリプト出力");
  EXPECT_EQ(d.btnOk->text(), "開始");
  EXPECT_FALSE(d.btnNameTable->isEnabled());
  d.cmbNameTable->setEditText("KX_NAMES");
  EXPECT_TRUE(d.btnNameTable->isEnabled());
  editNameTable(d, [&](TfrmNameTable& w) {
    // A blank schema is the session's user as the server names it.
    EXPECT_EQ(w.cmbSchema->currentText(), "SCOTT");
    EXPECT_EQ(w.cmbName->currentText(), "KX_NAMES");
    EXPECT_EQ(w.windowTitle(), "スクリプト名テーブル編集 - SCOTT.KX_NAMES @ " + dbName);
    EXPECT_FALSE(w.fraData->qryData->active());
    Responder::instance().message("テーブルが見つかりません。新規作成しますか？", ui::IDYES);
    Responder::instance().messageWithChecks("初期データを登録しますか？", {false}, ui::IDYES);
    w.btnCommit->click();
    EXPECT_TRUE(w.fraData->qryData->active());
    EXPECT_TRUE(w.mnuInstData->isEnabled());
    const QString shots = qEnvironmentVariable("KX_SHOTS");
    if (!shots.isEmpty()) w.window()->grab().save(shots + "/nametable.png");
  });
  EXPECT_EQ(statements("CREATE TABLE"),
            QStringList{"CREATE TABLE SCOTT.KX_NAMES(  OWNER       VARCHAR2(255),  OBJECT_NAME VARCHAR2(255),  "
                        "OBJECT_TYPE VARCHAR2(255),  SCRIPT_NAME VARCHAR2(255))"});
  const QStringList block = statements("CURSOR CDATA");
  ASSERT_EQ(block.size(), 1);
  EXPECT_TRUE(block[0].contains("SELECT USER OWNER, OBJECT_NAME, OBJECT_TYPE FROM USER_OBJECTS")) << block[0].toStdString();
  EXPECT_TRUE(block[0].contains("INSERT INTO SCOTT.KX_NAMES"));
  // The block ran on the server: one row per object of the user, named after it.
  {
    db::Query& q = scott->OpenSQL("SELECT OWNER, OBJECT_TYPE, SCRIPT_NAME FROM KX_NAMES WHERE OBJECT_NAME = 'EMP'");
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).asString() + "|" + q.field(1).asString() + "|" + q.field(2).asString(), "SCOTT|TABLE|EMP.SQL");
    q.close();
    db::Query& n = scott->OpenSQL("SELECT (SELECT COUNT(*) FROM KX_NAMES) - (SELECT COUNT(*) FROM USER_OBJECTS WHERE "
                                  "INSTR(OBJECT_TYPE, 'PARTITION') = 0) FROM DUAL");
    EXPECT_EQ(n.field(0).asInteger(), 0);
    n.close();
  }
  // The editor registered the table; the dialog shows the entry.
  EXPECT_EQ(ScriptOption.NameTable, QStringList{dbName + "=SCOTT.KX_NAMES"});
  EXPECT_EQ(d.cmbNameTable->currentText(), "SCOTT.KX_NAMES");
  // Rows typed into the table are what the check and the script output read.
  scott->ExecuteSQL("UPDATE SCOTT.KX_NAMES SET SCRIPT_NAME = 'dept_def.sql' WHERE OBJECT_NAME = 'DEPT' AND "
                    "OBJECT_TYPE = 'TABLE'");
  db::Query& q = scott->OpenSQL("SELECT SCRIPT_NAME FROM SCOTT.KX_NAMES WHERE OWNER = :OWNER AND OBJECT_NAME = "
                                ":OBJECT_NAME AND OBJECT_TYPE = :OBJECT_TYPE",
                                QStringList{"SCOTT", "DEPT", "TABLE"});
  EXPECT_EQ(q.field(0).asString(), "dept_def.sql");
  q.close();
  d.txtDir->setText("/tmp/kx-scripts");
  d.btnOkClick();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(ScriptOption.Path, "/tmp/kx-scripts/");
}

TEST_F(NameTableWindow, LayoutMismatchAndErrorsStoreNothing) {
  scott->ExecuteSQL("CREATE TABLE KX_BAD (OWNER VARCHAR2(30), OBJECT_NAME VARCHAR2(128), OBJECT_TYPE VARCHAR2(30))");
  TfrmScriptOption d(scott);
  d.cmbNameTable->setEditText("KX_BAD");
  // Opening on it already shows the server's error; the editor opens all the same.
  Responder::instance().message("ORA-00904");
  editNameTable(d, [&](TfrmNameTable& w) {
    // An existing table opens at once; one without SCRIPT_NAME is refused.
    Responder::instance().message("テーブルレイアウトが一致しません。");
    w.btnCommit->click();
    // Any other error is shown and ends the registration.
    server->injectError("FROM   ALL_OBJECTS", 1013, "user requested cancel of current operation");
    Responder::instance().message("ORA-01013");
    w.btnCommit->click();
  });
  // Only the text "設定" stored before opening the editor remains.
  EXPECT_EQ(ScriptOption.NameTable, QStringList{dbName + "=KX_BAD"});
  // The dialog's own check refuses the table as well.
  Responder::instance().message("名前TBL名が無効です。\r\nORA-00904");
  d.btnOkClick();
  EXPECT_NE(d.result(), QDialog::Accepted);
}

TEST_F(NameTableWindow, DialogChecksTheNameBeforeAnySql) {
  TfrmScriptOption d(scott);
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"KX_NAMES WHERE 1=0", "名前TBL名が無効です。"},
      {"EMP; DROP TABLE EMP", "名前TBL名が無効です。"},
      {"NO_SUCH_TABLE", "名前TBL名が無効です。\r\nORA-00942"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    server->clearLog();
    d.cmbNameTable->setEditText(QString::fromUtf8(c.text));
    Responder::instance().message(QString::fromUtf8(c.message));
    d.btnOkClick();
    EXPECT_NE(d.result(), QDialog::Accepted);
    const QStringList sent = statements("SCRIPT_NAME FROM");
    if (QString::fromUtf8(c.text).contains(' ')) EXPECT_TRUE(sent.isEmpty());
    else EXPECT_EQ(sent, QStringList{"SELECT OWNER, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME FROM NO_SUCH_TABLE"});
  }
  // One script: no sub-folders and no name table; a blank table removes the entry.
  d.chkOneScript->setChecked(true);
  EXPECT_FALSE(d.chkDir->isChecked());
  EXPECT_FALSE(d.chkDir->isEnabled());
  EXPECT_FALSE(d.cmbNameTable->isEnabled());
  d.chkOneScript->setChecked(false);
  EXPECT_TRUE(d.cmbNameTable->isEnabled());
  ScriptOption.NameTable = {dbName + "=OLD.T"};
  d.cmbNameTable->setEditText("");
  d.txtDir->setText("");
  d.btnOkClick();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(ScriptOption.NameTable.isEmpty());
  EXPECT_EQ(ScriptOption.Path, "");
}

TEST_F(NameTableWindow, MainMenuFormLeavesTheNameTableAlone) {
  ScriptOption.NameTable = {dbName + "=SCOTT.KX_NAMES"};
  const TScriptOption before = ScriptOption;
  TfrmScriptOption d(nullptr);
  EXPECT_EQ(d.windowTitle(), "スクリプト出力オプション");
  EXPECT_EQ(d.btnOk->text(), "OK");
  EXPECT_FALSE(d.cmbNameTable->isEnabled());
  EXPECT_FALSE(d.btnNameTable->isEnabled());
  d.chkOneScript->setChecked(false);
  EXPECT_FALSE(d.cmbNameTable->isEnabled());
  server->clearLog();
  d.btnOkClick();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // Load then store changes nothing.
  EXPECT_EQ(ScriptOption, before);
  EXPECT_TRUE(server->statements().isEmpty());
  const QString shots = qEnvironmentVariable("KX_SHOTS");
  if (!shots.isEmpty()) {
    d.show();
    d.grab().save(shots + "/scriptoption.png");
  }
}

}  // namespace
