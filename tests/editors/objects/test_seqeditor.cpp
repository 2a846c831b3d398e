// The sequence editor on "<SAMPLE>", driven as a user would: open from the
// object list, alter, restart, create, failure handling and script output.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "app/test_objlist_fixture.h"
#include "common/kxoption.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "editors/objects/registereditors.h"
#include "editors/objects/seqeditor.h"
#include "platform/db/sim/simserver.h"
#include "sqlexec/ddlexec.h"
#include "sqlexec/ddlexec_user.h"

#include "editors/objects/objed_fixture.h"  // PrintTo of QStringList

namespace {

using kx::test::Responder;
using namespace kx;
using namespace kx::objeditors;

class SeqEditor : public kx::test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    RegisterEditors();
    kxOption.ShowDDL = false;
    kxOption.CloseDDL = true;
    obj = LogonAs({"SCOTT", "TIGER", "<SAMPLE>"});
    ASSERT_NE(obj, nullptr);
    server = db::sim::Server::sample();
    server->clearLog();
  }
  void TearDown() override {
    if (server) server->clearScripts();
    ObjListFixture::TearDown();
  }
  TfrmSeq* open(const QString& name, int mode = 0) {
    return qobject_cast<TfrmSeq*>(obj->OpenObject(otSequence, "SCOTT", name, mode, false, 0));
  }
  // The DDL the server received (dictionary reads left out).
  QStringList ddl() const {
    QStringList out;
    for (const QString& s : server->statements())
      if (!s.trimmed().startsWith("SELECT", Qt::CaseInsensitive)) out << QString(s).replace("\r\n", "\n").trimmed();
    return out;
  }
  // Accepts the statements matching the pattern as Oracle would.
  void accept(const QString& pattern) { server->script(pattern, db::sim::Response::affectedRows(0)); }
  // The person at the execution window (a failure makes it wait).
  kx::test::DdlExecUser execUser;

  TfrmObject* obj = nullptr;
  std::shared_ptr<db::sim::Server> server;
};

// The two limit boxes keep their designed captions and tell in Japanese
// what they do when pointed at.
TEST_F(SeqEditor, LimitBoxesExplainThemselvesInJapanese) {
  TfrmSeq* w = open("EMP_SEQ");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->chkNoMin()->text(), "NoMinValue");
  EXPECT_EQ(w->chkNomax()->text(), "NoMaxValue");
  EXPECT_EQ(w->chkNoMin()->toolTip(), "最小値を指定しない (NOMINVALUE)");
  EXPECT_EQ(w->chkNomax()->toolTip(), "最大値を指定しない (NOMAXVALUE)");
}

TEST_F(SeqEditor, OpensTheSequenceOncePerConnection) {
  TfrmSeq* w = open("EMP_SEQ");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "SEQUENCE - SCOTT.EMP_SEQ @ " + obj->DatabaseName());
  EXPECT_EQ(w->txtLastNo()->text(), "8000");
  EXPECT_EQ(w->txtMax()->text(), "9999");
  EXPECT_FALSE(w->chkNomax()->isChecked());
  EXPECT_TRUE(w->txtMax()->isEnabled());
  EXPECT_TRUE(w->chkNoMin()->isChecked());
  EXPECT_FALSE(w->txtMin()->isEnabled());
  EXPECT_EQ(w->txtCache()->text(), "20");
  EXPECT_EQ(w->lblLastNo()->text(), "最終番号");
  EXPECT_FALSE(w->Modified());
  EXPECT_FALSE(w->actCompile()->isEnabled());
  EXPECT_EQ(open("EMP_SEQ"), nullptr);  // the open window comes forward instead

  // A second login to the same database gets its own window.
  TfrmObject* second = LogonAs({"SCOTT", "TIGER", "<SAMPLE>"});
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, obj);
  EXPECT_NE(second->OpenObject(otSequence, "SCOTT", "EMP_SEQ", 0, false, 0), nullptr);
}

TEST_F(SeqEditor, CacheChangeIsOneAlter) {
  TfrmSeq* w = open("EMP_SEQ");
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->actInc()->isEnabled());
  w->txtCache()->setText("50");
  EXPECT_TRUE(w->Modified());
  EXPECT_TRUE(w->actCompile()->isEnabled());
  EXPECT_FALSE(w->actInc()->isEnabled());  // no advance over pending edits
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"ALTER SEQUENCE SCOTT.EMP_SEQ\nCACHE 50"});
  EXPECT_FALSE(w->Modified());  // reloaded after success
  EXPECT_EQ(w->txtCache()->text(), "50");
  // The sample is shared by the whole run: put it back.
  obj->ExecuteSQL("ALTER SEQUENCE SCOTT.EMP_SEQ CACHE 20");
}

TEST_F(SeqEditor, NewStartValueRestartsInsteadOfDropping) {
  TfrmSeq* w = open("EMP_SEQ");
  ASSERT_NE(w, nullptr);
  w->txtLastNo()->setText("123456789012345678901234567");
  w->chkCycle()->setChecked(true);
  accept("^ALTER SEQUENCE");
  w->Compile();
  EXPECT_EQ(ddl(), (QStringList{"ALTER SEQUENCE SCOTT.EMP_SEQ RESTART START WITH 123456789012345678901234567",
                                "ALTER SEQUENCE SCOTT.EMP_SEQ\nCYCLE"}));
}

TEST_F(SeqEditor, NothingChangedSaysSoAndRunsNothing) {
  TfrmSeq* w = open("EMP_SEQ");
  ASSERT_NE(w, nullptr);
  w->chkNomax()->setChecked(true);
  w->chkNomax()->setChecked(false);  // back as loaded: no clause
  Responder::instance().message("変更箇所が見つかりませんでした。");
  w->Compile();
  EXPECT_TRUE(ddl().isEmpty());
}

TEST_F(SeqEditor, FailedAlterKeepsTheEditsAndSavesNothing) {
  TfrmSeq* w = open("EMP_SEQ");
  ASSERT_NE(w, nullptr);
  w->txtCache()->setText("0");
  server->injectError("^ALTER SEQUENCE", 4013, "number to CACHE must be more than 1 cycle");
  execUser.close();
  Responder::instance().message("変更は保存されていません");
  w->Compile();
  EXPECT_TRUE(execUser.lastLog().contains("ORA-04013: number to CACHE must be more than 1 cycle"));
  EXPECT_TRUE(w->Modified());
  EXPECT_EQ(w->txtCache()->text(), "0");
}

TEST_F(SeqEditor, SourcePageDropsCreatesAndGivesGrantsBack) {
  server->insertRow("DBA_TAB_PRIVS", {{"GRANTEE", "ALLEN"}, {"OWNER", "SCOTT"}, {"TABLE_NAME", "EMP_SEQ"},
                                      {"GRANTOR", "SCOTT"}, {"PRIVILEGE", "SELECT"}, {"GRANTABLE", "YES"},
                                      {"TYPE", "SEQUENCE"}});
  TfrmSeq* w = open("EMP_SEQ", 1);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->pagObject()->currentWidget(), w->tabSource());
  EXPECT_EQ(w->txtSQL()->Lines().first(), "CREATE SEQUENCE SCOTT.EMP_SEQ");
  accept("^(DROP|CREATE) SEQUENCE");
  accept("^GRANT ");
  w->Compile();
  const QStringList got = ddl();
  ASSERT_EQ(got.size(), 3) << got.join(" | ").toStdString();
  EXPECT_EQ(got[0], "DROP SEQUENCE SCOTT.EMP_SEQ");
  EXPECT_TRUE(got[1].startsWith("CREATE SEQUENCE SCOTT.EMP_SEQ\nINCREMENT BY 1\nSTART WITH 8000\nMAXVALUE 9999"));
  EXPECT_EQ(got[2], "GRANT SELECT ON SCOTT.EMP_SEQ TO ALLEN WITH GRANT OPTION");
}

TEST_F(SeqEditor, FailedCreateAfterDropShowsTheOldDefinition) {
  TfrmSeq* w = open("EMP_SEQ", 1);
  ASSERT_NE(w, nullptr);
  w->txtSQL()->SetText("CREATE SEQUENCE SCOTT.EMP_SEQ START WITH X\n/");
  accept("^DROP SEQUENCE");
  server->injectError("^CREATE SEQUENCE", 1722, "invalid number");
  execUser.close();
  Responder::instance().message("削除前の定義:\n\nCREATE SEQUENCE SCOTT.EMP_SEQ\nINCREMENT BY 1\nSTART WITH 8000\n");
  w->Compile();
  EXPECT_TRUE(execUser.lastLog().contains("ORA-01722: invalid number"));
  EXPECT_EQ(ddl(), (QStringList{"DROP SEQUENCE SCOTT.EMP_SEQ", "CREATE SEQUENCE SCOTT.EMP_SEQ START WITH X"}));
  EXPECT_TRUE(w->Modified());  // the edited script stays for another try
}

TEST_F(SeqEditor, NewSequenceIsCreatedAndTheWindowTurnsExisting) {
  QWidget* opened = obj->OpenObject(otSequence, "SCOTT", "", 0, false, 0);
  auto* w = qobject_cast<TfrmSeq*>(opened);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->IsNew());
  EXPECT_EQ(w->windowTitle(), "SEQUENCE - 新規");
  EXPECT_EQ(w->lblLastNo()->text(), "初 期 値");
  EXPECT_FALSE(w->pagObject()->isTabVisible(w->pagObject()->indexOf(w->tabSource())));
  w->txtName()->setText("SEQ1");
  struct Drop {
    TfrmObject* o;
    ~Drop() {
      try {
        o->ExecuteSQL("DROP SEQUENCE SCOTT.SEQ1");
      } catch (const std::exception&) {
      }
    }
  } drop{obj};
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"CREATE SEQUENCE SCOTT.SEQ1\nINCREMENT BY 1\nSTART WITH 1\nNOMAXVALUE\nNOMINVALUE\n"
                               "NOCYCLE \nCACHE 20\nNOORDER \nNOSCALE"});
  EXPECT_FALSE(w->IsNew());
  EXPECT_EQ(w->windowTitle(), "SEQUENCE - SCOTT.SEQ1 @ " + obj->DatabaseName());
  // Reloaded from the dictionary: Oracle's largest value for NOMAXVALUE.
  EXPECT_EQ(w->txtMax()->text(), QString(28, '9'));
  EXPECT_EQ(w->txtCache()->text(), "20");
}

TEST_F(SeqEditor, RestartActionTakesLongValuesAndRefusesOthers) {
  TfrmSeq* w = open("EMP_SEQ");
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->actReset()->isEnabled());
  accept("RESTART");
  const QString big = QString(28, '9');
  Responder::instance().input("再開値", big).message("シーケンスをリセットしました。");
  w->actResetExecute();
  Responder::instance().input("再開値", "1e5").message("28桁以内の整数ではありません");
  w->actResetExecute();
  EXPECT_EQ(ddl(), QStringList{"ALTER SEQUENCE SCOTT.EMP_SEQ RESTART START WITH " + big});
}

TEST_F(SeqEditor, ScriptOutputWithoutAWindow) {
  QBuffer buf;
  buf.open(QIODevice::WriteOnly);
  obj->OutputScript(otSequence, "SCOTT", "EMP_SEQ", buf, QString(), QString());
  const QString text = QString::fromUtf8(buf.data());
  EXPECT_TRUE(text.contains("CREATE SEQUENCE")) << text.toStdString();
  EXPECT_TRUE(text.contains("MAXVALUE 9999\r\n"));
  EXPECT_TRUE(text.trimmed().endsWith("/"));
}

}  // namespace
