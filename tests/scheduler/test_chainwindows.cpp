// The chain window, its rule and step editors and the run dialog on
// "<SAMPLE>" as SCOTT: what they send and what reads back from
// ALL_SCHEDULER_CHAINS, _CHAIN_RULES and _CHAIN_STEPS (PL/SQL Packages and
// Types Reference: DBMS_SCHEDULER.CREATE_CHAIN, DEFINE_CHAIN_RULE,
// DEFINE_CHAIN_STEP, ALTER_CHAIN, DROP_CHAIN_RULE, DROP_CHAIN_STEP, RUN_CHAIN).
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "sched_editor_fixture.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "controls/stringgrid.h"
#include "platform/ui/kxui.h"
#include "scheduler/windows/chainrundialog.h"
#include "scheduler/windows/chainruleeditor.h"
#include "scheduler/windows/chainstepeditor.h"
#include "scheduler/windows/chainwindow.h"
#include "scheduler/windows/jobattributemsg.h"
#include "scheduler/windows/jobeditor.h"
#include "scheduler/windows/joblist.h"
#include "sqlexec/ddlexec.h"
#include "sqlexec/ddlpreview.h"
#include "sqlexec/sqlmemo.h"
#include "support/testenv.h"

namespace kx::sched {
namespace {

using kx::test::Responder;

// Fixture that logs on as SCOTT, hands its base class the KX_CH1 drop, and adds program KX_CP1,
// which every step made here runs.
class ChainWindows : public test::SchedEditorFixture {
 protected:
  ChainWindows()
      : SchedEditorFixture("SCOTT", "TIGER", "BEGIN DBMS_SCHEDULER.DROP_CHAIN('SCOTT.KX_CH1', force => TRUE); END;") {}
  void SetUp() override {
    SchedEditorFixture::SetUp();
    obj->ExecuteSQL(
        "BEGIN DBMS_SCHEDULER.CREATE_PROGRAM(program_name => 'KX_CP1', program_type => 'PLSQL_BLOCK', "
        "program_action => 'BEGIN NULL; END;', enabled => TRUE); END;");
  }
  // Server scripts are cleared before the cleanup drops run. Each drop has its own try, so an
  // object one test never made, such as KX_CH2 or the credential, cannot stop the drops after it.
  void TearDown() override {
    if (server) server->clearScripts();
    try {
      if (obj) obj->ExecuteSQL("BEGIN DBMS_SCHEDULER.DROP_CHAIN('SCOTT.KX_CH1', force => TRUE); END;");
    } catch (const std::exception&) {
    }
    for (const char* drop : {"BEGIN DBMS_SCHEDULER.DROP_CHAIN('SCOTT.KX_CH2', force => TRUE); END;",
                             "BEGIN DBMS_SCHEDULER.DROP_PROGRAM('SCOTT.KX_CP1', force => TRUE); END;",
                             "BEGIN DBMS_CREDENTIAL.DROP_CREDENTIAL('SCOTT.KX_CR', force => TRUE); END;"})
      try {
        if (obj) obj->ExecuteSQL(drop);
      } catch (const std::exception&) {
      }
    SchedEditorFixture::TearDown();
  }
  // Joins each row's fields with "|". For example, one step row gives
  // "PROGRAM|SCOTT|KX_CP1|TRUE|FALSE". An empty result gives an empty list. The query is closed
  // before returning.
  QStringList rows(const QString& sql) {
    db::Query& q = obj->OpenSQL(sql);
    QStringList out;
    while (!q.eof()) {
      QStringList r;
      for (int i = 0; i < q.fieldCount(); ++i) r << q.field(i).asString();
      out << r.join("|");
      q.next();
    }
    q.close();
    return out;
  }
  // The calls sent (not the dictionary reads).
  QStringList calls() const {
    QStringList out;
    for (const QString& s : server->statements())
      if (!s.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
        out << QString(s).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return out;
  }
  // Column 0 of each top-level item, in list order.
  static QStringList names(TkxListView* l) {
    QStringList out;
    for (int i = 0; i < l->topLevelItemCount(); ++i) out << l->topLevelItem(i)->text(0);
    return out;
  }
  // The old selection is cleared first. Names with no matching item are ignored.
  static void select(TkxListView* l, const QStringList& which) {
    l->clearSelection();
    for (int i = 0; i < l->topLevelItemCount(); ++i)
      if (which.contains(l->topLevelItem(i)->text(0))) l->topLevelItem(i)->setSelected(true);
  }
  // A chain made through its window, with steps S1 and S2 on KX_CP1 and the
  // rule R1, each made through its editor.
  TfrmJobChain* makeChain() {
    TfrmJobChain* w = TfrmJobChain::Open(obj, "SCOTT", QString(), 0);
    if (!w) return nullptr;
    w->txtName()->setText("KX_CH1");
    w->txtComment->setText("kx chain");
    w->Compile();
    for (const char* name : {"S1", "S2"}) {
      TfrmJobStep* s = TfrmJobStep::Open(obj, "SCOTT", "KX_CH1", QString(), 0);
      if (!s) return nullptr;
      s->txtName()->setText(name);
      s->cmbProgramSchema->setCurrentText("SCOTT");
      s->cmbProgramObject->setCurrentText("KX_CP1");
      s->Compile();
      s->close();
    }
    TfrmJobRule* r = TfrmJobRule::Open(obj, "SCOTT", "KX_CH1", QString(), 0);
    if (!r) return nullptr;
    r->txtName()->setText("R1");
    r->txtCondition->setText("S1 SUCCEEDED");
    r->txtAction->setText("START S2");
    r->txtComment->setText("first");
    r->Compile();
    r->close();
    return w;
  }
};

TEST_F(ChainWindows, ChainWithTwoStepsAndOneRule) {
  TfrmJobChain* w = TfrmJobChain::Open(obj, "SCOTT", QString(), 0);
  ASSERT_NE(w, nullptr);
  // A new chain's title reads "CHAIN - " followed by the editor's new-object caption.
  EXPECT_EQ(w->windowTitle(), "CHAIN - 新規");
  // A new chain offers only its definition page.
  EXPECT_FALSE(w->pagObject()->isTabVisible(w->pagObject()->indexOf(w->tabRule)));
  // Running needs a saved chain, so the action stays off until the first Compile.
  EXPECT_FALSE(w->actRun->isEnabled());
  w->txtName()->setText("KX_CH1");
  w->txtComment->setText("kx chain");
  w->Compile();
  ASSERT_FALSE(w->IsNew());
  EXPECT_EQ(w->windowTitle(), "CHAIN - SCOTT.KX_CH1 @ <SAMPLE>");
  // No enable box was ticked, so the chain is stored disabled, and it has no steps yet.
  EXPECT_EQ(row("SELECT COMMENTS, ENABLED, NUMBER_OF_STEPS FROM ALL_SCHEDULER_CHAINS WHERE OWNER = 'SCOTT' AND "
                "CHAIN_NAME = 'KX_CH1'"),
            "kx chain|FALSE|0");
  EXPECT_TRUE(w->pagObject()->isTabVisible(w->pagObject()->indexOf(w->tabStep)));
  EXPECT_TRUE(w->actRun->isEnabled());

  // A step names what it runs; the refusal names the group's caption.
  TfrmJobStep* s = TfrmJobStep::Open(obj, "SCOTT", "KX_CH1", QString(), 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->windowTitle(), "STEP - 新規");
  s->txtName()->setText("S1");
  // Index 2 is the subchain type, and the program group's caption follows it. Index 0 goes back to
  // a program step.
  s->cmbStepType->setCurrentIndex(2);
  EXPECT_EQ(s->grpProgram->title(), "チェーン");
  s->cmbStepType->setCurrentIndex(0);
  // The expected refusal is queued before each Compile that throws EAbort. The schema is checked
  // first, then the object.
  Responder::instance().message("プログラム のスキーマを入力して下さい。");
  EXPECT_THROW(s->Compile(), EAbort);
  s->cmbProgramSchema->setCurrentText("SCOTT");
  Responder::instance().message("プログラム のオブジェクトを入力して下さい。");
  EXPECT_THROW(s->Compile(), EAbort);
  s->cmbProgramObject->setCurrentText("KX_CP1");
  s->chkSkip->setChecked(true);
  s->Compile();
  ASSERT_FALSE(s->IsNew());
  EXPECT_EQ(s->windowTitle(), "STEP - SCOTT.KX_CH1.S1 @ <SAMPLE>");
  // A saved step's type can no longer be changed.
  EXPECT_FALSE(s->cmbStepType->isEnabled());
  EXPECT_EQ(rows("SELECT STEP_TYPE, PROGRAM_OWNER, PROGRAM_NAME, SKIP, PAUSE FROM ALL_SCHEDULER_CHAIN_STEPS "
                 "WHERE OWNER = 'SCOTT' AND CHAIN_NAME = 'KX_CH1'"),
            QStringList{"PROGRAM|SCOTT|KX_CP1|TRUE|FALSE"});
  // Only the switch that changed is sent.
  s->chkSkip->setChecked(false);
  s->chkPause->setChecked(true);
  // The log is cleared so that calls() holds only this Compile. SKIP must be sent, but
  // RESTART_ON_RECOVERY, which did not change, must not.
  server->clearLog();
  s->Compile();
  const QString sent = calls().join("\n");
  EXPECT_TRUE(sent.contains("'SKIP'", Qt::CaseInsensitive)) << sent.toStdString();
  EXPECT_FALSE(sent.contains("RESTART_ON_RECOVERY", Qt::CaseInsensitive)) << sent.toStdString();
  EXPECT_EQ(rows("SELECT SKIP, PAUSE FROM ALL_SCHEDULER_CHAIN_STEPS WHERE CHAIN_NAME = 'KX_CH1' AND STEP_NAME = 'S1'"),
            QStringList{"FALSE|TRUE"});
  EXPECT_TRUE(s->chkPause->isChecked());
  // Nothing changed: nothing is sent.
  Responder::instance().message("変更箇所が見つかりませんでした。");
  s->Compile();
  s->close();

  // S2 gives the rule an action target, "START S2".
  TfrmJobStep* s2 = TfrmJobStep::Open(obj, "SCOTT", "KX_CH1", QString(), 0);
  ASSERT_NE(s2, nullptr);
  s2->txtName()->setText("S2");
  s2->cmbProgramSchema->setCurrentText("SCOTT");
  s2->cmbProgramObject->setCurrentText("KX_CP1");
  s2->Compile();
  s2->close();

  TfrmJobRule* r = TfrmJobRule::Open(obj, "SCOTT", "KX_CH1", QString(), 0);
  ASSERT_NE(r, nullptr);
  r->txtName()->setText("R1");
  // Condition and action are each required. The condition is checked before the action.
  Responder::instance().message("条件を入力して下さい。");
  EXPECT_THROW(r->Compile(), EAbort);
  r->txtCondition->setText("S1 SUCCEEDED");
  Responder::instance().message("アクションを入力して下さい。");
  EXPECT_THROW(r->Compile(), EAbort);
  r->txtAction->setText("START S2");
  r->Compile();
  ASSERT_FALSE(r->IsNew());
  EXPECT_EQ(r->windowTitle(), "RULE - SCOTT.KX_CH1.R1 @ <SAMPLE>");
  EXPECT_EQ(rows("SELECT RULE_NAME, CONDITION, ACTION FROM ALL_SCHEDULER_CHAIN_RULES WHERE OWNER = 'SCOTT' AND "
                 "CHAIN_NAME = 'KX_CH1'"),
            QStringList{"R1|S1 SUCCEEDED|START S2"});
  r->close();

  // The chain window lists both and opens the rule from its page.
  w->pagObject()->setCurrentWidget(w->tabStep);
  EXPECT_EQ(names(w->lstStep), (QStringList{"S1", "S2"}));
  EXPECT_EQ(w->lstStep->topLevelItem(0)->text(1), "SCOTT.KX_CP1");
  // The window's own delete stays off while the step page is shown.
  EXPECT_FALSE(w->actDelete()->isEnabled());
  w->pagObject()->setCurrentWidget(w->tabRule);
  EXPECT_EQ(names(w->lstRule), QStringList{"R1"});
  EXPECT_EQ(w->lstRule->topLevelItem(0)->text(1), "S1 SUCCEEDED");
  select(w->lstRule, {"R1"});
  w->actlstOpen->trigger();
  // Rule editors are found by kind and chain joined with the \x1e character, so rules of different
  // chains with the same name stay apart.
  auto* opened = qobject_cast<TfrmJobRule*>(TfrmObjectEditor::FindOpen("RULE\x1eKX_CH1", obj, "SCOTT", "R1"));
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->txtCondition->text(), "S1 SUCCEEDED");
  EXPECT_EQ(opened->txtAction->text(), "START S2");
  // Opening a rule clears the list's selection.
  EXPECT_TRUE(w->lstRule->selectedItems().isEmpty());
  // Opened again: the same window comes forward.
  select(w->lstRule, {"R1"});
  w->actlstOpen->trigger();
  // The second open finds the editor already registered under that key and returns the same window
  // instead of opening a new one.
  EXPECT_EQ(TfrmObjectEditor::FindOpen("RULE\x1eKX_CH1", obj, "SCOTT", "R1"), opened);
  opened->close();

  // The chain's own attributes change attribute by attribute.
  w->pagObject()->setCurrentWidget(w->tabDefine());
  w->txtComment->setText("second");
  w->chkEnabled->setChecked(true);
  w->Compile();
  EXPECT_EQ(row("SELECT COMMENTS, ENABLED FROM ALL_SCHEDULER_CHAINS WHERE CHAIN_NAME = 'KX_CH1'"), "second|TRUE");
}

// A step that runs another chain; a credential on a step; the chain's
// evaluation interval (INTERVAL DAY(3) TO SECOND(0) in ALL_SCHEDULER_CHAINS).
TEST_F(ChainWindows, SubchainStepCredentialAndInterval) {
  TfrmJobChain* w = TfrmJobChain::Open(obj, "SCOTT", QString(), 0);
  ASSERT_NE(w, nullptr);
  w->txtName()->setText("KX_CH1");
  // The box takes "0 00:10:00" and, after the reload, shows the server's form "+000 00:10:00" with
  // three day digits. Clearing the box later stores an empty interval.
  w->txtEvaluationInterval->setText("0 00:10:00");
  w->Compile();
  ASSERT_FALSE(w->IsNew());
  EXPECT_EQ(row("SELECT EVALUATION_INTERVAL FROM ALL_SCHEDULER_CHAINS WHERE CHAIN_NAME = 'KX_CH1'"), "+000 00:10:00");
  EXPECT_EQ(w->txtEvaluationInterval->text(), "+000 00:10:00");
  w->txtEvaluationInterval->setText("0 00:30:00");
  w->Compile();
  EXPECT_EQ(row("SELECT EVALUATION_INTERVAL FROM ALL_SCHEDULER_CHAINS WHERE CHAIN_NAME = 'KX_CH1'"), "+000 00:30:00");
  w->txtEvaluationInterval->clear();
  w->Compile();
  EXPECT_EQ(row("SELECT EVALUATION_INTERVAL FROM ALL_SCHEDULER_CHAINS WHERE CHAIN_NAME = 'KX_CH1'"), "");

  // KX_CH2 is made by plain SQL so that a second chain exists to offer as a subchain.
  obj->ExecuteSQL("BEGIN DBMS_SCHEDULER.CREATE_CHAIN(chain_name => 'KX_CH2'); END;");
  TfrmJobStep* s = TfrmJobStep::Open(obj, "SCOTT", "KX_CH1", QString(), 0);
  ASSERT_NE(s, nullptr);
  s->txtName()->setText("SUB");
  s->cmbStepType->setCurrentIndex(2);
  s->cmbProgramSchema->setCurrentText("SCOTT");
  // A chain is never offered as a step of itself.
  const QStringList chains = s->cmbProgramObject->OnDropDown();
  EXPECT_TRUE(chains.contains("KX_CH2")) << chains.join(",").toStdString();
  EXPECT_FALSE(chains.contains("KX_CH1")) << chains.join(",").toStdString();
  s->cmbProgramObject->setCurrentText("KX_CH2");
  s->Compile();
  ASSERT_FALSE(s->IsNew());
  EXPECT_EQ(row("SELECT STEP_TYPE, PROGRAM_OWNER, PROGRAM_NAME FROM ALL_SCHEDULER_CHAIN_STEPS WHERE CHAIN_NAME = "
                "'KX_CH1' AND STEP_NAME = 'SUB'"),
            "SUBCHAIN|SCOTT|KX_CH2");
  s->close();
  TfrmJobStep* again = TfrmJobStep::Open(obj, "SCOTT", "KX_CH1", "SUB", 0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->cmbStepType->currentIndex(), 2);
  EXPECT_EQ(again->grpProgram->title(), "チェーン");
  EXPECT_EQ(again->cmbProgramObject->currentText(), "KX_CH2");
  // The program object of a saved step is locked.
  EXPECT_FALSE(again->cmbProgramObject->isEnabled());
  if (obj->DBVerEx() >= 12010002) {
    obj->ExecuteSQL("BEGIN DBMS_CREDENTIAL.CREATE_CREDENTIAL('KX_CR', 'batch', 'pw'); END;");
    again->cmbCreSchema->setCurrentText("SCOTT");
    again->cmbCreObject->setCurrentText("KX_CR");
    again->Compile();
    EXPECT_EQ(row("SELECT CREDENTIAL_OWNER, CREDENTIAL_NAME FROM ALL_SCHEDULER_CHAIN_STEPS WHERE CHAIN_NAME = 'KX_CH1' "
                  "AND STEP_NAME = 'SUB'"),
              "SCOTT|KX_CR");
    EXPECT_EQ(again->cmbCreObject->currentText(), "KX_CR");
  }
  // Delete with FORCE as ticked.
  server->clearLog();
  // The ticked box in the confirmation is the force choice, and the sent block must carry "force
  // => TRUE" in its aligned layout.
  Responder::instance().messageWithChecks("ステップを削除しますか？", {true}, ui::IDYES);
  Responder::instance().message("ステップが削除されました。");
  again->actDeleteExecute();
  EXPECT_TRUE(calls().join("\n").contains("force       => TRUE")) << calls().join("\n").toStdString();
  EXPECT_EQ(row("SELECT COUNT(*) FROM ALL_SCHEDULER_CHAIN_STEPS WHERE CHAIN_NAME = 'KX_CH1'"), "0");
}

// An event-schedule step (seeded: the stand-in has no event queue) loads
// with its schedule in the target boxes; the find box filters the list.
TEST_F(ChainWindows, EventStepAndFind) {
  TfrmJobChain* w = makeChain();
  ASSERT_NE(w, nullptr);
  // The row is seeded straight into DBA_SCHEDULER_CHAIN_STEPS instead of through an editor. The
  // quoted DESTINATION must come back split into schema "SCOTT" and object "DEST1", without
  // quotes.
  server->insertRow("DBA_SCHEDULER_CHAIN_STEPS",
                    {{"OWNER", "SCOTT"}, {"CHAIN_NAME", "KX_CH1"}, {"STEP_NAME", "XWAITY"},
                     {"EVENT_SCHEDULE_OWNER", "SCOTT"}, {"EVENT_SCHEDULE_NAME", "KX_EVT"}, {"SKIP", "FALSE"},
                     {"PAUSE", "TRUE"}, {"PAUSE_BEFORE", "FALSE"}, {"RESTART_ON_RECOVERY", "FALSE"},
                     {"RESTART_ON_FAILURE", "TRUE"}, {"DESTINATION", "\"SCOTT\".\"DEST1\""},
                     {"STEP_TYPE", "EVENT_SCHEDULE"}});
  TfrmJobStep* s = TfrmJobStep::Open(obj, "SCOTT", "KX_CH1", "XWAITY", 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->cmbStepType->currentText(), "イベント・スケジュール");
  EXPECT_EQ(s->grpProgram->title(), "イベント・スケジュール");
  EXPECT_EQ(s->cmbProgramSchema->currentText(), "SCOTT");
  EXPECT_EQ(s->cmbProgramObject->currentText(), "KX_EVT");
  EXPECT_FALSE(s->cmbStepType->isEnabled());
  EXPECT_TRUE(s->chkPause->isChecked());
  EXPECT_TRUE(s->chkRestartOnFailure->isChecked());
  EXPECT_EQ(s->cmbDesSchema->currentText(), "SCOTT");
  EXPECT_EQ(s->cmbDesObject->currentText(), "DEST1");
  // Nothing changed: nothing is sent.
  Responder::instance().message("変更箇所が見つかりませんでした。");
  server->clearLog();
  s->Compile();
  // calls() ignores the SELECTs, so this checks that no changing call was sent at all.
  EXPECT_TRUE(calls().isEmpty()) << calls().join("\n").toStdString();
  s->close();

  w->pagObject()->setCurrentWidget(w->tabStep);
  EXPECT_EQ(names(w->lstStep), (QStringList{"S1", "S2", "XWAITY"}));
  // Column 2 holds an event-schedule step's schedule, where program steps use column 1.
  EXPECT_EQ(w->lstStep->topLevelItem(2)->text(2), "SCOTT.KX_EVT");
  // Lowercase "wait" finds XWAITY, so the search ignores case and matches part of the name.
  w->txtStepFind->setText("wait");
  w->btnFindClick();
  EXPECT_EQ(names(w->lstStep), QStringList{"XWAITY"});
  // The same text again reads nothing.
  server->clearLog();
  // server->statements() counts SELECTs as well, so repeating the same search must not even reread
  // the list.
  w->btnFindClick();
  EXPECT_TRUE(server->statements().isEmpty());
  w->txtStepFind->clear();
  w->btnFindClick();
  EXPECT_EQ(names(w->lstStep), (QStringList{"S1", "S2", "XWAITY"}));
}

// An existing rule is dropped and defined again in two blocks; a new one is
// only defined.
TEST_F(ChainWindows, RulePreviewDropsAndDefines) {
  // With ShowDDL on, each Compile opens the preview dialog. The capture lambda stores its text and
  // accepts it, so the statements still run.
  ASSERT_NE(makeChain(), nullptr);
  kxOption.ShowDDL = true;
  QStringList previews;
  auto capture = [&](QDialog& d) {
    previews << static_cast<sqlexec::TfrmDDLPreview&>(d).txtLog()->PlainText();
    return int(QDialog::Accepted);
  };
  TfrmJobRule* r = TfrmJobRule::Open(obj, "SCOTT", "KX_CH1", "R1", 0);
  ASSERT_NE(r, nullptr);
  r->txtComment->setText("only the comment");
  Responder::instance().dialog("frmDDLPreview", capture);
  r->Compile();
  ASSERT_EQ(previews.size(), 1);
  // Empty lines are removed before indexing. The expected shape is BEGIN, the DROP_CHAIN_RULE
  // call, then END;, a "/" line and a second block starting BEGIN with the DEFINE_CHAIN_RULE call.
  QStringList lines = previews[0].split('\n');
  lines.removeAll(QString());
  ASSERT_GE(lines.size(), 7);
  EXPECT_EQ(lines[0], "BEGIN");
  EXPECT_TRUE(lines[1].startsWith("DBMS_SCHEDULER.DROP_CHAIN_RULE(")) << previews[0].toStdString();
  const int slash = int(lines.indexOf("/"));
  ASSERT_GT(slash, 0) << previews[0].toStdString();
  EXPECT_EQ(lines[slash - 1], "END;");
  EXPECT_EQ(lines[slash + 1], "BEGIN");
  EXPECT_TRUE(lines[slash + 2].startsWith("DBMS_SCHEDULER.DEFINE_CHAIN_RULE(")) << previews[0].toStdString();
  // The drop before redefining the rule carries no force argument.
  EXPECT_FALSE(previews[0].contains("force")) << previews[0].toStdString();
  EXPECT_EQ(row("SELECT COMMENTS FROM ALL_SCHEDULER_CHAIN_RULES WHERE RULE_NAME = 'R1'"), "only the comment");
  r->close();
  TfrmJobRule* n = TfrmJobRule::Open(obj, "SCOTT", "KX_CH1", QString(), 0);
  ASSERT_NE(n, nullptr);
  n->txtName()->setText("R2");
  n->txtCondition->setText("S2 COMPLETED");
  n->txtAction->setText("END");
  Responder::instance().dialog("frmDDLPreview", capture);
  n->Compile();
  ASSERT_EQ(previews.size(), 2);
  // A new rule is previewed as one block, with no drop and no "/" separator.
  EXPECT_FALSE(previews[1].contains("DROP_CHAIN_RULE")) << previews[1].toStdString();
  EXPECT_FALSE(previews[1].contains("\n/")) << previews[1].toStdString();
  EXPECT_TRUE(previews[1].startsWith("BEGIN")) << previews[1].toStdString();
  n->close();
}

// A rule redefined with a failing definition is defined again as it was,
// whether the execution window's stop box stays ticked or is cleared.
class RuleRestore : public ChainWindows, public ::testing::WithParamInterface<bool> {};

// Runs once with the stop box left alone and once with it cleared. The test expects the changed
// DEFINE_CHAIN_RULE to fail and the definition restoring the rule to succeed.
TEST_P(RuleRestore, RuleExistsAgainWithItsOldCondition) {
  const bool clearBox = GetParam();
  TfrmJobChain* w = makeChain();
  ASSERT_NE(w, nullptr);
  TfrmJobRule* r = TfrmJobRule::Open(obj, "SCOTT", "KX_CH1", "R1", 0);
  ASSERT_NE(r, nullptr);
  r->txtCondition->setText("S1 SUCCEEDED");
  r->txtAction->setText("START S2");
  r->txtComment->setText("changed");
  server->injectError("DEFINE_CHAIN_RULE", 1031, "insufficient privileges", -1, 1);
  // With interval 0 the timer fires on each pass of the execution window's event loop. `tried`
  // makes sure the box is clicked only once.
  QTimer t;
  bool tried = false;
  if (clearBox) {
    // The user clears the box as soon as the window shows.
    t.setInterval(0);
    QObject::connect(&t, &QTimer::timeout, [&] {
      if (sqlexec::TfrmDDLExec* x = sqlexec::TfrmDDLExec::Instance(); x && !tried) {
        x->chkErrorStop()->click();
        tried = true;
      }
    });
    t.start();
  }
  // Runs against the execution window. The box reads ticked again whatever the user did, and the
  // window is not halted, so the run cannot be resumed past the failure.
  execUser.then([](sqlexec::TfrmDDLExec& x) {
    // The run stopped at the failed definition, whatever the box said, and
    // cannot be resumed past it.
    EXPECT_TRUE(x.chkErrorStop()->isChecked());
    EXPECT_FALSE(x.Halted());
  });
  server->clearLog();
  EXPECT_THROW(r->Compile(), EAbort);
  t.stop();
  if (clearBox) {
    EXPECT_TRUE(tried);
  }
  // The rule's old comment "first" is back, and the editor reloaded it, leaving nothing modified.
  EXPECT_EQ(rows("SELECT CONDITION, ACTION, COMMENTS FROM ALL_SCHEDULER_CHAIN_RULES WHERE CHAIN_NAME = 'KX_CH1' AND "
                 "RULE_NAME = 'R1'"),
            QStringList{"S1 SUCCEEDED|START S2|first"});
  EXPECT_EQ(r->txtComment->text(), "first");
  EXPECT_FALSE(r->IsNew());
  EXPECT_FALSE(r->Modified());
  // Dropped, defined (failed), defined again.
  const QString sent = calls().join("\n");
  // The expected sequence is one drop, the failed definition and the restoring definition.
  EXPECT_EQ(sent.count("DROP_CHAIN_RULE"), 1) << sent.toStdString();
  EXPECT_EQ(sent.count("DEFINE_CHAIN_RULE"), 2) << sent.toStdString();
  r->close();
}

INSTANTIATE_TEST_SUITE_P(StopBox, RuleRestore, ::testing::Values(false, true));

TEST_F(ChainWindows, FailedRestoreShowsTheOldDefinition) {
  ASSERT_NE(makeChain(), nullptr);
  TfrmJobRule* r = TfrmJobRule::Open(obj, "SCOTT", "KX_CH1", "R1", 0);
  ASSERT_NE(r, nullptr);
  r->txtAction->setText("END");
  // Both definitions are expected to fail here: the changed one and the one restoring R1.
  server->injectError("DEFINE_CHAIN_RULE", 1031, "insufficient privileges", -1, 2);
  execUser.close().close();
  QString shown;
  // Catches the message box whose text begins with this prefix. The text must carry the old
  // condition and action in the aligned parameter layout, so the user can define the rule again by
  // hand.
  Responder::instance().any(ui::ModalRequest::Kind::MessageBox, "ルールを元の定義で作成し直せませんでした。",
                            [&](ui::ModalRequest& m) {
                              shown = m.text;
                              return int(ui::IDOK);
                            });
  EXPECT_THROW(r->Compile(), EAbort);
  EXPECT_TRUE(shown.contains("condition           => 'S1 SUCCEEDED'")) << shown.toStdString();
  EXPECT_TRUE(shown.contains("action              => 'START S2'")) << shown.toStdString();
  // With both definitions failed, the chain is left without R1.
  EXPECT_EQ(row("SELECT COUNT(*) FROM ALL_SCHEDULER_CHAIN_RULES WHERE CHAIN_NAME = 'KX_CH1'"), "0");
  // The user's edit is still there to be compiled again.
  EXPECT_TRUE(r->Modified());
  EXPECT_EQ(r->txtAction->text(), "START S2");
  // Answering No to the close question closes the editor without compiling again.
  Responder::instance().message("情報が変更されています。コンパイルしますか？", ui::IDNO);
  r->close();
}

TEST_F(ChainWindows, RuleDeleteAndListDelete) {
  TfrmJobChain* w = makeChain();
  ASSERT_NE(w, nullptr);
  TfrmJobRule* r = TfrmJobRule::Open(obj, "SCOTT", "KX_CH1", "R1", 0);
  ASSERT_NE(r, nullptr);
  // The force box is left unticked for the rule's delete.
  Responder::instance().messageWithChecks("ルールを削除しますか？", {false}, ui::IDYES);
  Responder::instance().message("ルールが削除されました。");
  r->actDeleteExecute();
  EXPECT_EQ(row("SELECT COUNT(*) FROM ALL_SCHEDULER_CHAIN_RULES WHERE CHAIN_NAME = 'KX_CH1'"), "0");

  w->pagObject()->setCurrentWidget(w->tabStep);
  ASSERT_EQ(names(w->lstStep), (QStringList{"S1", "S2"}));
  // Escape while the names are gathered sends nothing.
  select(w->lstStep, {"S1", "S2"});
  server->clearLog();
  Responder::instance().messageWithChecks("オブジェクトを削除しますか？", {true}, ui::IDYES);
  // The Escape key is posted before the trigger. It reaches the window while the names are being
  // gathered after the confirmation, which cancels the delete before anything is sent.
  kx::test::postEscapeKey(w);
  w->actlstDelete->trigger();
  EXPECT_TRUE(calls().isEmpty()) << calls().join("\n").toStdString();
  // Both in one statement, FORCE as ticked.
  select(w->lstStep, {"S1", "S2"});
  Responder::instance().messageWithChecks("オブジェクトを削除しますか？", {true}, ui::IDYES);
  Responder::instance().message("オブジェクトが削除されました。");
  w->actlstDelete->trigger();
  ASSERT_EQ(calls().size(), 1);
  // Both drops go into one block, so the count is one call holding two DROP_CHAIN_STEP.
  EXPECT_EQ(calls()[0].count("DROP_CHAIN_STEP"), 2) << calls()[0].toStdString();
  EXPECT_TRUE(calls()[0].contains("force       => TRUE")) << calls()[0].toStdString();
  EXPECT_TRUE(w->lstStep->topLevelItemCount() == 0);
  EXPECT_EQ(row("SELECT NUMBER_OF_STEPS FROM ALL_SCHEDULER_CHAINS WHERE CHAIN_NAME = 'KX_CH1'"), "0");
}

// Several steps change one attribute in one call, chosen in the attribute
// dialog the job history also uses (in chain mode here).
TEST_F(ChainWindows, StepAttributeChangedTogether) {
  TfrmJobChain* w = makeChain();
  ASSERT_NE(w, nullptr);
  w->pagObject()->setCurrentWidget(w->tabStep);
  select(w->lstStep, {"S1", "S2"});
  // UpdateActions is called directly after the selection so the attribute action's state is
  // current before the ASSERT.
  w->UpdateActions();
  ASSERT_TRUE(w->actlstChangeAttribute->isEnabled());
  // The dialog callback checks that the chain mode hides the state choice and lists the selected
  // steps. It then picks PAUSE = TRUE and confirms.
  Responder::instance().dialog("frmJobAttributeMsg", [&](QDialog& d) {
    auto& m = static_cast<TfrmJobAttributeMsg&>(d);
    EXPECT_EQ(m.L_sChainName, "KX_CH1");
    EXPECT_FALSE(m.rdoItems[jsaState]->isVisibleTo(&m));  // a defined chain's steps have no state
    QStringList chosen;
    for (int i = 0; i < m.lstSelect->topLevelItemCount(); ++i) chosen << m.lstSelect->topLevelItem(i)->text(0);
    EXPECT_EQ(chosen, (QStringList{"S1", "S2"}));
    m.rdoItems[jsaPause]->click();
    m.cmbAttrValue->setCurrentText("TRUE");
    m.btnYes->click();
    return m.result();
  });
  server->clearLog();
  Responder::instance().message("属性変更を実行しました。");
  w->actlstChangeAttribute->trigger();
  ASSERT_EQ(calls().size(), 1) << calls().join("\n").toStdString();
  EXPECT_EQ(calls()[0].count("ALTER_CHAIN"), 1) << calls()[0].toStdString();
  // The steps go in one ALTER_CHAIN as a single comma-and-space list. SKIP stays FALSE.
  EXPECT_TRUE(calls()[0].contains("'S1, S2'")) << calls()[0].toStdString();
  EXPECT_EQ(rows("SELECT STEP_NAME, PAUSE, SKIP FROM ALL_SCHEDULER_CHAIN_STEPS WHERE CHAIN_NAME = 'KX_CH1' ORDER BY 1"),
            (QStringList{"S1|TRUE|FALSE", "S2|TRUE|FALSE"}));
  // The list shows the change after the reload.
  EXPECT_EQ(w->lstStep->topLevelItem(0)->text(6), "TRUE");
}

// Run from the middle: the dialog checks the grid, the block carries the
// states; the stand-in runs no job, so the run fails and the window reloads.
TEST_F(ChainWindows, RunFromTheMiddle) {
  TfrmJobChain* w = makeChain();
  ASSERT_NE(w, nullptr);
  // `round` counts passes through the callback, and the test expects a single pass.
  int round = 0;
  QString failure;
  Responder::instance().dialog("frmJobRunMsg", [&](QDialog& d) {
    auto& m = static_cast<TfrmJobRunMsg&>(d);
    EXPECT_EQ(m.lblMsg->text(), "チェーン「KX_CH1」を実行しますか？");
    EXPECT_EQ(m.grdSelect->RowCount(), 3);
    EXPECT_EQ(m.grdSelect->Cells(0, 1), "S1");
    m.SetRunType(1);
    EXPECT_TRUE(m.pnlMiddle->isVisibleTo(&m));
    EXPECT_FALSE(m.pnlSpecify->isVisibleTo(&m));
    m.grdSelect->SetCells(1, 1, "SUCCEEDED");
    m.grdSelect->SetCells(1, 2, "FAILED");
    // The FAILED row's number "1.5" is not an integer. Yes is refused, the dialog stays open with
    // result 0, and the cursor lands on row 2, column 2.
    m.grdSelect->SetCells(2, 2, "1.5");
    // A FAILED state's number must be an integer: refused on that cell.
    Responder::instance().message("エラー番号が数値ではありません。");
    m.btnYes->click();
    EXPECT_EQ(m.result(), 0);
    EXPECT_EQ(m.grdSelect->Row(), 2);
    EXPECT_EQ(m.grdSelect->Col(), 2);
    // The cell editor is closed before the cell is rewritten, so the new value is not replaced by
    // the open editor's text.
    m.grdSelect->SetEditorMode(false);
    m.grdSelect->SetCells(2, 2, "1");
    ++round;
    // The stand-in runs no job: the run fails with its refusal.
    Responder::instance().any(ui::ModalRequest::Kind::MessageBox, "ジョブチェーンの実行に失敗しました。",
                              [&](ui::ModalRequest& r) {
                                failure = r.text;
                                return int(ui::IDOK);
                              });
    m.btnYes->click();
    return m.result();
  });
  server->clearLog();
  w->actRun->trigger();
  EXPECT_EQ(round, 1);
  EXPECT_TRUE(failure.startsWith("ジョブチェーンの実行に失敗しました。\nORA-03001")) << failure.toStdString();
  QStringList runs;
  for (const QString& c : calls())
    if (c.contains("RUN_CHAIN")) runs << c;
  ASSERT_EQ(runs.size(), 1) << calls().join("\n").toStdString();
  // The middle start is sent as a DECLARE block with a step list variable. A FAILED state carries
  // its number in one string, here 'FAILED 1'.
  EXPECT_TRUE(runs[0].startsWith("DECLARE wStepList sys.scheduler$_step_type_list; BEGIN ")) << runs[0].toStdString();
  EXPECT_TRUE(runs[0].contains("'FAILED 1'")) << runs[0].toStdString();
  // The window read its definition again after the run.
  bool reread = false;
  for (const QString& s : server->statements())
    if (s.contains("ALL_SCHEDULER_CHAINS")) reread = true;
  EXPECT_TRUE(reread);
}

TEST_F(ChainWindows, RunDialogMovesStepsAndChecksStates) {
  ASSERT_NE(makeChain(), nullptr);
  TfrmJobRunMsg m(obj, nullptr);
  m.L_sOwnerName = "SCOTT";
  m.L_sChainName = "KX_CH1";
  m.ShowData();
  EXPECT_EQ(names(m.lstAll), (QStringList{"S1", "S2"}));
  // btnInsAll moves every candidate into the targets. btnDel moves the selected targets back, and
  // SelectedSteps returns what is left in the targets.
  m.btnInsAll->click();
  EXPECT_EQ(names(m.lstSelect), (QStringList{"S1", "S2"}));
  EXPECT_EQ(m.lstAll->topLevelItemCount(), 0);
  select(m.lstSelect, {"S1"});
  m.btnDel->click();
  EXPECT_EQ(names(m.lstAll), QStringList{"S1"});
  EXPECT_EQ(m.SelectedSteps(), QStringList{"S2"});
  m.btnDelAll->click();
  EXPECT_EQ(names(m.lstAll), (QStringList{"S1", "S2"}));
  // Keys: Enter in the candidates adds, Delete in the targets removes, Enter
  // in the search box finds.
  auto key = [](QWidget* w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
  };
  // Return in the search box selects the matching candidate, ignoring case. Return in the
  // candidate list then adds it.
  m.txtFind->setText("s2");
  key(m.txtFind, Qt::Key_Return);
  ASSERT_EQ(m.lstAll->selectedItems().size(), 1);
  EXPECT_EQ(m.lstAll->selectedItems()[0]->text(0), "S2");
  key(m.lstAll, Qt::Key_Return);
  EXPECT_EQ(m.SelectedSteps(), QStringList{"S2"});
  select(m.lstSelect, {"S2"});
  key(m.lstSelect, Qt::Key_Delete);
  EXPECT_TRUE(m.SelectedSteps().isEmpty());
  EXPECT_EQ(names(m.lstAll), (QStringList{"S1", "S2"}));
  // The bulk state, after its question.
  m.SetRunType(1);
  m.cmbState->setCurrentText("SUCCEEDED");
  // After the question is answered Yes, the bulk state fills column 1 of every row.
  Responder::instance().message("状態の一括変更を行いますか？", ui::IDYES);
  m.btnAllState->click();
  EXPECT_EQ(m.grdSelect->Cells(1, 1), "SUCCEEDED");
  EXPECT_EQ(m.grdSelect->Cells(1, 2), "SUCCEEDED");
  // Row 2's state is changed away from the bulk one, and Yes is refused with the cursor on that
  // cell (row 2, column 1).
  m.grdSelect->SetCells(1, 2, "DONE");
  Responder::instance().message("異なる状態が指定されています。");
  m.btnYes->click();
  EXPECT_EQ(m.result(), 0);
  EXPECT_EQ(m.grdSelect->Row(), 2);
  EXPECT_EQ(m.grdSelect->Col(), 1);
}

// The job list's chain tab opens the chain window and runs through the dialog.
TEST_F(ChainWindows, JobListOpensAndRunsChains) {
  ASSERT_NE(makeChain(), nullptr);
  TfrmJobList* l = TfrmJobList::Create(obj);
  ASSERT_NE(l, nullptr);
  l->show();
  l->pagJobList->setCurrentWidget(l->Tab(jkChain));
  // The chain tab is reloaded directly so that KX_CH1, made just before, is in its list.
  l->Reload(l);
  select(l->List(jkChain), {"KX_CH1"});
  l->UpdateActions();
  EXPECT_TRUE(l->actRun->isEnabled());
  EXPECT_TRUE(l->actNew->isEnabled());
  // No: nothing runs for that chain.
  Responder::instance().dialog("frmJobRunMsg", [](QDialog& d) {
    static_cast<TfrmJobRunMsg&>(d).btnNo->click();
    return d.result();
  });
  server->clearLog();
  l->actRunExecute();
  for (const QString& c : calls()) EXPECT_FALSE(c.contains("RUN_CHAIN")) << c.toStdString();
  // Open: the chain's window (already open from makeChain: it comes forward).
  select(l->List(jkChain), {"KX_CH1"});
  // The chain window left open by makeChain is found, not a second one opened.
  l->actOpenExecute();
  EXPECT_NE(TfrmObjectEditor::FindOpen("CHAIN", obj, "SCOTT", "KX_CH1"), nullptr);
  // New: a new chain's window on the session's schema.
  l->actNewExecute();
  bool opened = false;
  // The new window is found among the main window's children by its new state, its SCOTT schema
  // and its new-object title.
  for (TfrmJobChain* c : main->findChildren<TfrmJobChain*>())
    if (c->IsNew() && c->cmbSchema()->currentText() == "SCOTT" && c->windowTitle() == "CHAIN - 新規") opened = true;
  EXPECT_TRUE(opened);
  l->close();
}

}  // namespace
}  // namespace kx::sched

namespace kx::sched {
namespace {

// Older servers: the step list and the step editor leave out what the
// server's views do not have (ALL_SCHEDULER_CHAIN_STEPS: credential,
// destination and RESTART_ON_FAILURE from 11.2, PAUSE_BEFORE from 11.2.0.2).
struct OldServerCase {
  const char* version;
  int columns;
};

// Builds its own simulated server at the given version, with a DBA user KX_OLD, and registers it
// as KXCHAINOLD for the logon. TearDown unregisters it only after the fixture's teardown has
// finished.
class ChainOldServer : public kx::test::ObjListFixture, public ::testing::WithParamInterface<OldServerCase> {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    RegisterSchedulerWindows();
    db::sim::ServerSettings s;
    s.version = QString::fromUtf8(GetParam().version);
    s.versionFull = s.version;
    server = std::make_shared<db::sim::Server>(s);
    db::sim::UserDef u;
    u.name = "KX_OLD";
    u.password = "pw";
    server->addUser(u);
    server->grantRole("KX_OLD", "DBA");
    db::sim::Server::registerDatabase("KXCHAINOLD", server);
    obj = LogonAs({"KX_OLD", "pw", "KXCHAINOLD"});
  }
  void TearDown() override {
    ObjListFixture::TearDown();
    db::sim::Server::unregisterDatabase("KXCHAINOLD");
  }
  std::shared_ptr<db::sim::Server> server;
  TfrmObject* obj = nullptr;
};

TEST_P(ChainOldServer, StepColumnsAndBoxesByVersion) {
  ASSERT_NE(obj, nullptr);
  const int ver = obj->DBVerEx();
  // The chain and its step are inserted directly as rows, without going through the editors.
  server->insertRow("DBA_SCHEDULER_CHAINS", {{"OWNER", "KX_OLD"}, {"CHAIN_NAME", "C1"}, {"NUMBER_OF_RULES", 0},
                                              {"NUMBER_OF_STEPS", 1}, {"ENABLED", "TRUE"}, {"USER_RULE_SET", "FALSE"}});
  server->insertRow("DBA_SCHEDULER_CHAIN_STEPS",
                    {{"OWNER", "KX_OLD"}, {"CHAIN_NAME", "C1"}, {"STEP_NAME", "S1"}, {"PROGRAM_OWNER", "KX_OLD"},
                     {"PROGRAM_NAME", "P1"}, {"SKIP", "FALSE"}, {"PAUSE", "TRUE"}, {"RESTART_ON_RECOVERY", "TRUE"},
                     {"STEP_TYPE", "PROGRAM"}});
  TfrmJobChain* w = TfrmJobChain::Open(obj, "KX_OLD", "C1", 0);
  ASSERT_NE(w, nullptr);
  w->pagObject()->setCurrentWidget(w->tabStep);
  EXPECT_EQ(w->lstStep->columnCount(), GetParam().columns) << ver;
  ASSERT_EQ(w->lstStep->topLevelItemCount(), 1);
  EXPECT_EQ(w->lstStep->topLevelItem(0)->text(1), "KX_OLD.P1");
  TfrmJobStep* s = TfrmJobStep::Open(obj, "KX_OLD", "C1", "S1", 0);
  ASSERT_NE(s, nullptr);
  // Each box is shown only from the version that added its column: PAUSE_BEFORE from 11020002, and
  // restart on failure, credential and destination from 11020000.
  EXPECT_EQ(s->chkPauseBefore->isVisibleTo(s), ver >= 11020002);
  EXPECT_EQ(s->chkRestartOnFailure->isVisibleTo(s), ver >= 11020000);
  EXPECT_EQ(s->grpCredentioal->isVisibleTo(s), ver >= 11020000);
  EXPECT_EQ(s->grpDestination->isVisibleTo(s), ver >= 11020000);
  EXPECT_TRUE(s->chkPause->isChecked());
  EXPECT_TRUE(s->chkRestartOnRecovery->isChecked());
}

// Going from 6 to 9 columns adds the three 11.2 columns, and going from 9 to 10 adds PAUSE_BEFORE
// at 11.2.0.4.
INSTANTIATE_TEST_SUITE_P(Versions, ChainOldServer,
                         ::testing::Values(OldServerCase{"11.1.0.7.0", 6}, OldServerCase{"11.2.0.1.0", 9},
                                           OldServerCase{"11.2.0.4.0", 10}));

}  // namespace
}  // namespace kx::sched
