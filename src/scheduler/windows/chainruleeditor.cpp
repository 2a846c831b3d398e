/*
 * Loads one rule row of its chain into three text boxes and snapshots them after the load. On
 * compile it sends a drop (for an existing rule) and a create built from the boxes, through a
 * preview and then an execution window. Because the drop runs before the create, a failed create
 * is followed by restoreLoaded. That method checks whether the rule still exists and otherwise
 * defines it again from the snapshots. Deletion goes through DeleteWith, with the FORCE choice
 * passed to the drop.
 */
#include "scheduler/windows/chainruleeditor.h"

#include <QFormLayout>
#include <QLabel>
#include <memory>

#include "app/frmobject.h"
#include "app/objectlink.h"
#include "common/kxdialogs.h"
#include "controls/kxedits.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/ddlexec.h"
#include "sqlexec/ddlpreview.h"

namespace kx::sched {

TfrmJobRule* TfrmJobRule::Open(IObjectListWindow* connection, const QString& chainOwner, const QString& chain,
                               const QString& name, int openMode) {
  // An open window for this rule of this chain came forward, so no new window is made.
  if (BringForward(PartKey(QStringLiteral("RULE"), chain), connection, chainOwner, name)) return nullptr;
  // The unique_ptr deletes the window if the start fails; it is released to ShowChild only after a
  // good start.
  std::unique_ptr<TfrmJobRule> w(new TfrmJobRule(connection, chain));
  if (!StartGuarded(w.get(), chainOwner, name, openMode)) return nullptr;
  TfrmJobRule* out = w.release();
  ShowChild(out);
  return out;
}

TfrmJobRule::TfrmJobRule(IObjectListWindow* connection, const QString& chain, QWidget* parent)
    : TfrmChainPartEditor(connection, [] {
        Kind k;
        k.captionWord = QStringLiteral("RULE");
        k.layoutKey = QStringLiteral("JOBRULE");
        k.objType = 170;
        k.formName = QStringLiteral("frmJobRule");
        return k;
      }(),
                          chain, parent) {
  BuildChainFrame();
  resize(1060, 260);
  QWidget* page = tabDefine();
  auto* f = new QFormLayout(page);
  f->setContentsMargins(12, 12, 12, 12);
  auto edit = [this, page](const char* name) {
    auto* e = new TkxStrEdit(page);
    e->setObjectName(QLatin1String(name));
    WatchChanges(e);
    return e;
  };
  txtCondition = edit("txtCondition");
  txtAction = edit("txtAction");
  txtComment = edit("txtComment");
  f->addRow(new QLabel(QStringLiteral("条件"), page), txtCondition);
  f->addRow(new QLabel(QStringLiteral("アクション"), page), txtAction);
  f->addRow(new QLabel(QStringLiteral("コメント"), page), txtComment);
}

QString TfrmJobRule::QuerySQL() const {
  QString sql;
  // The query takes no job data; its binds come from BindQuery.
  GetJobSQL(sql, sqlSelChainRule, TJobStructure(), dbVerEx());
  return sql;
}

void TfrmJobRule::BindQuery(db::Query& q) { BindChainPart(q, "RULE_NAME"); }

void TfrmJobRule::ShowDefine() {
  SetLoading(true);
  // Done resets the loading flag on every exit, including when the base ShowDefine throws.
  struct Done {
    TfrmJobRule* w;
    ~Done() { w->SetLoading(false); }
  } done{this};
  // The boxes are cleared before the base ShowDefine runs the load.
  txtCondition->clear();
  txtAction->clear();
  txtComment->clear();
  TfrmObjectEditor::ShowDefine();
}

void TfrmJobRule::ShowRow(db::Query& q) {
  // Fields 4 to 6 of the rule query row are condition, action and comment.
  txtCondition->setText(q.field(4).asString());
  txtAction->setText(q.field(5).asString());
  txtComment->setText(q.field(6).asString());
}

void TfrmJobRule::AfterLoad() {
  // These snapshots are what CurrentRule(true) and restoreLoaded go back to.
  txtCondition->Save();
  txtAction->Save();
  txtComment->Save();
}

void TfrmJobRule::CheckInput() {
  auto refuse = [this](TkxStrEdit* e, const QString& message) {
    AppMessageBox(message, ui::MB_ICONWARNING);
    e->setFocus();
    Abort();
  };
  // Condition is checked before action, so when both are empty the condition's message comes
  // first.
  if (txtCondition->IsNull()) refuse(txtCondition, QStringLiteral("条件を入力して下さい。"));
  if (txtAction->IsNull()) refuse(txtAction, QStringLiteral("アクションを入力して下さい。"));
}

TChainRuleInf TfrmJobRule::CurrentRule(bool old) const {
  TChainRuleInf r;
  // A rule takes the chain owner as its own schema.
  r.sSchema = ChainOwnerText();
  r.sObject = NameText();
  r.sChainSchema = ChainOwnerText();
  r.sChainObject = ChainNameText();
  r.sCondition = old ? txtCondition->SaveValue : txtCondition->text();
  r.sAction = old ? txtAction->SaveValue : txtAction->text();
  r.sComment = old ? txtComment->SaveValue : txtComment->text();
  return r;
}

void TfrmJobRule::buildDefinition(QStringList& s, bool old) const {
  TJobStructure job;
  job.ChainRuleInf.push_back(CurrentRule(old));
  QString text;
  GetJobSQL(text, sqlCreateChainRule, job, dbVerEx());
  AppendBlock(s, text);
}

void TfrmJobRule::BuildCreate(QStringList& s) { buildDefinition(s, false); }

void TfrmJobRule::BuildDrop(QStringList& s) {
  TJobStructure job;
  job.ChainRuleInf.push_back(CurrentRule(false));
  // The drop within a compile never forces; only the delete command can.
  job.DropOption.bForce = false;
  QString text;
  GetJobSQL(text, sqlDropChainRule, job, dbVerEx());
  AppendBlock(s, text);
}

bool TfrmJobRule::ruleExists() {
  auto q = NewQuery(QuerySQL());
  BindQuery(*q);
  q->open();
  // Any row found means the rule exists.
  const bool found = !q->eof();
  q->close();
  return found;
}

void TfrmJobRule::restoreLoaded() {
  // The drop failed: the rule stands as it was.
  if (ruleExists()) return;
  // The boxes return to the snapshots under the loading flag, as they are on a load.
  SetLoading(true);
  txtCondition->setText(txtCondition->SaveValue);
  txtAction->setText(txtAction->SaveValue);
  txtComment->setText(txtComment->SaveValue);
  SetLoading(false);
  QStringList s;
  buildDefinition(s, true);
  // A copy kept to show the lost definition if the restore fails as well.
  const QStringList shown = s;
  // Stopped at its first failure whatever the box says: nothing after it runs.
  const sqlexec::TDDLExecResult r = sqlexec::TfrmDDLExec::ExecuteAndWait(OwnerLink(), s, true);
  if (r.ok()) {
    SetModified(false);
    UpdateActions();
    return;
  }
  AppMessageBox(QStringLiteral("ルールを元の定義で作成し直せませんでした。ルールは削除されたままです。\n"
                               "削除前の定義:\n\n") +
                    shown.join(QLatin1Char('\n')),
                ui::MB_ICONERROR);
}

void TfrmJobRule::Compile(QObject*) {
  if (QWidget* f = focusWidget()) f->clearFocus();  // commits a pending edit
  CheckNameAndSchema();
  CheckInput();
  const bool existing = !IsNew();
  QStringList script;
  if (existing) {
    // An existing rule is dropped first, and "/" separates the drop from the create in the script.
    BuildDrop(script);
    script << QStringLiteral("/");
  }
  BuildCreate(script);
  // Cancelling the preview changes nothing.
  if (!sqlexec::TfrmDDLPreview::ShowWindow(script, ChainOwnerText(), NameText())) return;
  TfrmObject* o = OwnerForm();
  // The source before the change is saved only for an existing rule.
  if (existing && o) o->SaveBeforeSource(ChainOwnerText(), NameText(), ObjType());
  // The drop and the definition stop at the first failure whatever the
  // execution window's box says, so a failed definition is always followed
  // by the restore below (a rule dropped and not defined would be lost).
  const sqlexec::TDDLExecResult r = sqlexec::TfrmDDLExec::ExecuteAndWait(OwnerLink(), script, true);
  if (!r.ok()) {
    // A new rule had nothing dropped, so there is nothing to restore.
    if (existing) restoreLoaded();
    Abort();
  }
  if (o) o->SaveAfterSource(ChainOwnerText(), NameText(), ObjType());
  // After a good compile the rule is no longer new.
  SetIsNew(false);
  pagObjectChange();
}

void TfrmJobRule::actDeleteExecute() {
  DeleteWith(QStringLiteral("ルールを削除しますか？"), QStringLiteral("ルールが削除されました。"), [this](bool force) {
    TJobStructure job;
    job.ChainRuleInf.push_back(CurrentRule(false));
    // Here FORCE comes from the delete question's check box.
    job.DropOption.bForce = force;
    QString text;
    return GetJobSQL(text, sqlDropChainRule, job, dbVerEx());
  });
}

}  // namespace kx::sched
