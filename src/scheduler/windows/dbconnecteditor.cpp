/*
 * Edits one scheduler database destination in the same way as the credential editor: ShowDefine
 * resets the form, ShowRow fills it, AfterLoad snapshots each control, and CurrentDestination
 * reads either the live values or those snapshots for BuildCreate and BuildAlter. The agent is
 * named by an object and, when agentOwners holds, an agent schema; the object combo's drop-down
 * list follows that same rule. The frame's schema combo is disabled, and the source tab is hidden
 * whenever the new state changes.
 */
#include "scheduler/windows/jobdrop.h"
#include "scheduler/windows/jobeditlogic.h"
#include "scheduler/windows/dbconnecteditor.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <memory>

#include "app/objectlink.h"
#include "common/kxdialogs.h"
#include "controls/kxedits.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::sched {
// Returns nullptr when BringForward reports the destination as already handled; the unique_ptr
// deletes the window if Start throws, and ShowChild takes it only after Start returns.
TfrmJobDBConnect* TfrmJobDBConnect::Open(IObjectListWindow* connection, const QString& owner, const QString& name,
                                         int openMode) {
  if (BringForward(QStringLiteral("DATABASE DESTINATION"), connection, owner, name)) return nullptr;
  std::unique_ptr<TfrmJobDBConnect> w(new TfrmJobDBConnect(connection));
  w->Start(owner, name, openMode);
  TfrmJobDBConnect* out = w.release();
  ShowChild(out);
  return out;
}

TfrmJobDBConnect::TfrmJobDBConnect(IObjectListWindow* connection, QWidget* parent)
    : TfrmObjectEditor(connection, [] {
        Kind k;
        k.captionWord = QStringLiteral("DATABASE DESTINATION");
        k.layoutKey = QStringLiteral("JOBDBCONNECT");
        k.objType = 167;
        k.formName = QStringLiteral("frmJobDBConnect");
        return k;
      }(),
                       parent) {
  BuildFrame();
  resize(820, 320);
  QWidget* page = tabDefine();
  auto* g = new QGridLayout(page);
  g->setContentsMargins(12, 12, 12, 12);
  // Each agent combo is editable, forces upper case and is watched for changes.
  auto combo = [this](const char* name, QWidget* parent) {
    auto* c = new TJobDropCombo(parent);
    c->setObjectName(QLatin1String(name));
    c->SetEditable(true);
    c->SetCharCase(ecUpperCase);
    WatchChanges(c);
    return c;
  };
  auto* grpAgent = new QGroupBox(QStringLiteral("エージェント"), page);
  grpAgent->setObjectName(QStringLiteral("grpAgent"));
  auto* ga = new QGridLayout(grpAgent);
  lblAgtSchema = new QLabel(QStringLiteral("スキーマ"), grpAgent);
  ga->addWidget(lblAgtSchema, 0, 0);
  cmbAgtSchema = combo("cmbAgtSchema", grpAgent);
  cmbAgtSchema->OnDropDown = [this] { return JobLookupUsers(OwnerForm()); };
  ga->addWidget(cmbAgtSchema, 0, 1);
  ga->addWidget(new QLabel(QStringLiteral("オブジェクト"), grpAgent), 1, 0);
  cmbAgtObject = combo("cmbAgtObject", grpAgent);
  // Without agentOwners every destination is listed; otherwise the list is filtered by OWNER LIKE
  // the schema text, so % or _ typed there act as wildcards.
  cmbAgtObject->OnDropDown = [this] {
    if (!agentOwners())
      return JobLookupNames(OwnerForm(),
                            QStringLiteral("SELECT DESTINATION_NAME FROM ALL_SCHEDULER_EXTERNAL_DESTS ORDER BY DESTINATION_NAME"),
                            {});
    return JobLookupNames(OwnerForm(),
                          QStringLiteral("SELECT DESTINATION_NAME FROM ALL_SCHEDULER_EXTERNAL_DESTS WHERE OWNER LIKE :OWNER "
                                         "ORDER BY DESTINATION_NAME"),
                          {cmbAgtSchema->currentText()});
  };
  ga->addWidget(cmbAgtObject, 1, 1);
  g->addWidget(grpAgent, 0, 0, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("接続情報"), page), 1, 0);
  txtConnect = new TkxStrEdit(page);
  txtConnect->setObjectName(QStringLiteral("txtConnect"));
  WatchChanges(txtConnect);
  g->addWidget(txtConnect, 1, 1);
  chkEnabled = new TkxCheckBox(QStringLiteral("使用可能"), page);
  chkEnabled->setObjectName(QStringLiteral("chkEnabled"));
  WatchChanges(chkEnabled, true);
  g->addWidget(chkEnabled, 2, 1);
  g->addWidget(new QLabel(QStringLiteral("コメント"), page), 3, 0);
  txtComment = new TkxStrEdit(page);
  txtComment->setObjectName(QStringLiteral("txtComment"));
  WatchChanges(txtComment);
  g->addWidget(txtComment, 3, 1);
  // Row 4 takes the spare height, keeping the fields at the top.
  g->setRowStretch(4, 1);
}

// No owner link gives 0, and then agentOwners is false.
int TfrmJobDBConnect::dbVerEx() const { return OwnerLink() ? OwnerLink()->DBVerEx() : 0; }
// The agent schema field, its check and the object filter all depend on this one test.
bool TfrmJobDBConnect::agentOwners() const { return dbVerEx() > 12010001; }

void TfrmJobDBConnect::BeforeStart() { cmbSchema()->setEnabled(false); }

void TfrmJobDBConnect::IsNewChanged() {
  pagObject()->setTabVisible(pagObject()->indexOf(tabSource()), false);
}

QString TfrmJobDBConnect::QuerySQL() const {
  QString sql;
  GetJobSQL(sql, sqlSelDBConnect, TJobStructure(), dbVerEx());
  return sql;
}

void TfrmJobDBConnect::ShowDefine() {
  SetLoading(true);
  struct Done {
    TfrmJobDBConnect* w;
    ~Done() { w->SetLoading(false); }
  } done{this};
  // Label and combo are hidden together; the combo is still cleared.
  lblAgtSchema->setVisible(agentOwners());
  cmbAgtSchema->setVisible(agentOwners());
  cmbAgtSchema->setEditText(QString());
  cmbAgtObject->setEditText(QString());
  txtConnect->clear();
  chkEnabled->setChecked(false);
  txtComment->clear();
  TfrmObjectEditor::ShowDefine();
}

void TfrmJobDBConnect::ShowRow(db::Query& q) {
  // OWNER, DESTINATION_NAME, CONNECT_INFO, AGENT_OWNER, AGENT, ENABLED, COMMENTS.
  txtConnect->setText(q.field(2).asString());
  // The agent schema is set even while hidden; CurrentDestination drops it in that case.
  cmbAgtSchema->setEditText(q.field(3).asString());
  cmbAgtObject->setEditText(q.field(4).asString());
  chkEnabled->setChecked(q.field(5).asString() == QLatin1String("TRUE"));
  txtComment->setText(q.field(6).asString());
}

void TfrmJobDBConnect::AfterLoad() {
  // These snapshots are read back by CurrentDestination(true) as the old values.
  cmbAgtSchema->Save();
  cmbAgtObject->Save();
  txtConnect->Save();
  chkEnabled->Save();
  txtComment->Save();
}

void TfrmJobDBConnect::CheckInput() {
  QWidget* focus = nullptr;
  QString message;
  // The schema is required only while shown, the object name always; only the first missing field
  // is reported before Abort.
  if (agentOwners() && cmbAgtSchema->IsNull()) {
    message = QStringLiteral("エージェントのスキーマ名を入力して下さい。");
    focus = cmbAgtSchema;
  } else if (cmbAgtObject->IsNull()) {
    message = QStringLiteral("エージェントのオブジェクト名を入力して下さい。");
    focus = cmbAgtObject;
  }
  if (!focus) return;
  AppMessageBox(message, ui::MB_ICONWARNING);
  focus->setFocus();
  Abort();
}

TDBConnectInf TfrmJobDBConnect::CurrentDestination(bool old) const {
  TDBConnectInf d;
  d.sSchema = SchemaText();
  d.sObject = NameText();
  // Example: with agentOwners false, sAgtSchema is empty in both the new and the old copy, so the
  // two never differ on it.
  d.sAgtSchema = agentOwners() ? (old ? cmbAgtSchema->SaveValue : cmbAgtSchema->currentText()) : QString();
  d.sAgtObject = old ? cmbAgtObject->SaveValue : cmbAgtObject->currentText();
  d.sConnect = old ? txtConnect->SaveValue : txtConnect->text();
  // Unlike the credential editor, the enabled flag here is not tied to the version.
  d.bEnabled = old ? chkEnabled->SaveValue == Qt::Checked : chkEnabled->isChecked();
  d.sComment = old ? txtComment->SaveValue : txtComment->text();
  return d;
}

void TfrmJobDBConnect::BuildCreate(QStringList& s) {
  TJobStructure job;
  job.DBConnectInf.push_back(CurrentDestination(false));
  AppendJobBlock(s, sqlCreateDBConnect, job, dbVerEx());
}

void TfrmJobDBConnect::BuildAlter(QStringList& s) {
  TJobStructure job;
  job.DBConnectInf.push_back(CurrentDestination(false));
  // The pair gives AppendJobBlock the values from before and after the edit.
  job.DBConnectInfOld.push_back(CurrentDestination(true));
  AppendJobBlock(s, sqlAlterDBConnect, job, dbVerEx(), true);
}

void TfrmJobDBConnect::actDeleteExecute() {
  DropJobObject(this, QStringLiteral("データベース接続先"), sqlDropDBConnect, dbVerEx(), false, &TJobStructure::DBConnectInf);
}

}  // namespace kx::sched
