/*
 * Edits one step of a scheduler chain. The constructor lays out the step type combo, a
 * schema/object pair for the target, five check boxes, and credential and destination pairs, and
 * it wires each drop-down to a lookup that runs when the list opens. Loading clears the controls
 * in ShowDefine, fills them from the step row in ShowRow and snapshots every control in AfterLoad.
 * CurrentStep then reads either those snapshots or the live values, so BuildAlter can hand both
 * sides to GetJobSQL, while BuildCreate and the delete path use the live side. The step type
 * decides which lookup the target drop-down runs and which query columns fill the target pair.
 */
#include "scheduler/windows/chainstepeditor.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <memory>

#include "app/frmobject.h"
#include "app/objectlink.h"
#include "common/kxdialogs.h"
#include "common/kxutils.h"
#include "controls/kxedits.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "scheduler/windows/chainlogic.h"
#include "scheduler/windows/jobeditor.h"

namespace kx::sched {

// Returns null in two cases: a window for this step is already open and is brought forward
// instead, or the guarded start fails, in which case the unique_ptr deletes the half-built window.
TfrmJobStep* TfrmJobStep::Open(IObjectListWindow* connection, const QString& chainOwner, const QString& chain,
                               const QString& name, int openMode) {
  if (BringForward(PartKey(QStringLiteral("STEP"), chain), connection, chainOwner, name)) return nullptr;
  std::unique_ptr<TfrmJobStep> w(new TfrmJobStep(connection, chain));
  if (!StartGuarded(w.get(), chainOwner, name, openMode)) return nullptr;
  // Ownership leaves the unique_ptr only after StartGuarded succeeded, so a failed start never
  // leaves a live window behind.
  TfrmJobStep* out = w.release();
  ShowChild(out);
  return out;
}

TfrmJobStep::TfrmJobStep(IObjectListWindow* connection, const QString& chain, QWidget* parent)
    : TfrmChainPartEditor(connection, [] {
        Kind k;
        k.captionWord = QStringLiteral("STEP");
        k.layoutKey = QStringLiteral("JOBSTEP");
        k.objType = 171;
        k.formName = QStringLiteral("frmJobStep");
        return k;
      }(),
                          chain, parent) {
  BuildChainFrame();
  resize(1060, 560);
  QWidget* page = tabDefine();
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(12, 12, 12, 12);
  auto* typeRow = new QHBoxLayout;
  auto* lblStepType = new QLabel(QStringLiteral("タイプ"), page);
  lblStepType->setObjectName(QStringLiteral("lblStepType"));
  typeRow->addWidget(lblStepType);
  cmbStepType = new TkxComboBox(page);
  cmbStepType->setObjectName(QStringLiteral("cmbStepType"));
  cmbStepType->SetEditable(false);
  // The item order matters: targetNames treats index 0 as programs, 1 as event schedules and 2 as
  // chains.
  cmbStepType->addItems(ChainStepTypeItems());
  cmbStepType->setCurrentIndex(0);
  cmbStepType->setMinimumWidth(220);
  typeRow->addWidget(cmbStepType);
  typeRow->addStretch(1);
  v->addLayout(typeRow);
  // Each type change retitles the target group to the new type caption and marks the editor as
  // modified by the user.
  connect(cmbStepType, &QComboBox::currentIndexChanged, this, [this] { cmbStepTypeChange(); });

  // Every combo is editable and upper-cased, and WatchChanges registers it so edits count toward
  // the modified state.
  auto combo = [this](const char* name, QWidget* parent) {
    auto* c = new TJobDropCombo(parent);
    c->setObjectName(QLatin1String(name));
    c->SetEditable(true);
    c->SetCharCase(ecUpperCase);
    c->setMaxVisibleItems(20);
    c->setMinimumWidth(240);
    WatchChanges(c);
    return c;
  };
  // The schema and object combos are returned through reference parameters, so the fields are set
  // as each group is built; the schema list is fetched from the owner form each time it drops down
  // and stays empty when there is no owner form.
  auto group = [&](const QString& title, const char* name, TJobDropCombo*& schema, const char* sName,
                   TJobDropCombo*& object, const char* oName) {
    auto* box = new QGroupBox(title, page);
    box->setObjectName(QLatin1String(name));
    auto* l = new QGridLayout(box);
    l->addWidget(new QLabel(QStringLiteral("スキーマ"), box), 0, 0);
    schema = combo(sName, box);
    schema->OnDropDown = [this] {
      QStringList users;
      if (TfrmObject* o = OwnerForm()) o->GetUser(users, true);
      return users;
    };
    l->addWidget(schema, 0, 1);
    l->addWidget(new QLabel(QStringLiteral("オブジェクト"), box), 1, 0);
    object = combo(oName, box);
    l->addWidget(object, 1, 1);
    l->setColumnStretch(1, 1);
    v->addWidget(box);
    return box;
  };
  // The title starts as the first type's caption; cmbStepTypeChange and ShowRow keep it in step
  // with the combo afterwards.
  grpProgram = group(ChainStepTypeItems().value(0), "grpProgram", cmbProgramSchema, "cmbProgramSchema",
                     cmbProgramObject, "cmbProgramObject");
  // The lookup is chosen when the list opens, so it follows the step type selected at that moment.
  cmbProgramObject->OnDropDown = [this] { return targetNames(); };

  // Check boxes are appended below the program group in creation order, ahead of the credential
  // and destination groups.
  auto check = [this, page, v](const QString& caption, const char* name) {
    auto* c = new TkxCheckBox(caption, page);
    c->setObjectName(QLatin1String(name));
    WatchChanges(c, true);
    v->addWidget(c);
    return c;
  };
  chkSkip = check(QStringLiteral("スキップ (SKIP)"), "chkSkip");
  chkPause = check(QStringLiteral("一時停止 (PAUSE)"), "chkPause");
  chkPauseBefore = check(QStringLiteral("一時停止:開始前 (PAUSE_BEFORE)"), "chkPauseBefore");
  chkRestartOnRecovery = check(QStringLiteral("リカバリ時に再起動 (RESTART_ON_RECOVERY)"), "chkRestartOnRecovery");
  chkRestartOnFailure = check(QStringLiteral("失敗時に再起動 (RESTART_ON_FAILURE)"), "chkRestartOnFailure");

  grpCredentioal = group(QStringLiteral("資格証明"), "grpCredentioal", cmbCreSchema, "cmbCreSchema", cmbCreObject,
                         "cmbCreObject");
  // The schema text is bound to a LIKE, so a wildcard typed in the schema box widens the
  // credential list.
  cmbCreObject->OnDropDown = [this] {
    return JobLookupNames(OwnerForm(),
                          QStringLiteral("SELECT CREDENTIAL_NAME FROM ALL_SCHEDULER_CREDENTIALS WHERE OWNER LIKE :OWNER "
                                         "ORDER BY CREDENTIAL_NAME"),
                          {cmbCreSchema->currentText()});
  };
  grpDestination = group(QStringLiteral("宛先"), "grpDestination", cmbDesSchema, "cmbDesSchema", cmbDesObject,
                         "cmbDesObject");
  cmbDesObject->OnDropDown = [this] {
    return JobLookupNames(OwnerForm(),
                          QStringLiteral("SELECT DESTINATION_NAME FROM ALL_SCHEDULER_DB_DESTS WHERE OWNER LIKE :OWNER "
                                         "ORDER BY DESTINATION_NAME"),
                          {cmbDesSchema->currentText()});
  };
  v->addStretch(1);
}

// Index 0 lists programs, from the DBA view in DBA mode; index 1 lists schedules whose type is
// EVENT; index 2 lists chains. Any other index gives an empty list.
QStringList TfrmJobStep::targetNames() const {
  const QString owner = cmbProgramSchema->currentText();
  switch (cmbStepType->currentIndex()) {
    case 0:
      return JobLookupNames(OwnerForm(),
                            DBAMode() ? QStringLiteral("SELECT PROGRAM_NAME FROM DBA_SCHEDULER_PROGRAMS WHERE OWNER LIKE "
                                                       ":OWNER ORDER BY PROGRAM_NAME")
                                      : QStringLiteral("SELECT PROGRAM_NAME FROM ALL_SCHEDULER_PROGRAMS WHERE OWNER LIKE "
                                                       ":OWNER ORDER BY PROGRAM_NAME"),
                            {owner});
    case 1:
      return JobLookupNames(OwnerForm(),
                            QStringLiteral("SELECT SCHEDULE_NAME FROM ALL_SCHEDULER_SCHEDULES WHERE OWNER LIKE :OWNER "
                                           "AND SCHEDULE_TYPE = ") +
                                QuoteLiteral(QStringLiteral("EVENT")) + QStringLiteral(" ORDER BY SCHEDULE_NAME"),
                            {owner});
    case 2: {
      // A chain never runs itself as a step (by name, whatever the owner).
      QStringList names = JobLookupNames(
          OwnerForm(),
          QStringLiteral("SELECT CHAIN_NAME FROM ALL_SCHEDULER_CHAINS WHERE OWNER LIKE :OWNER ORDER BY CHAIN_NAME"),
          {owner});
      // The match is on the exact chain name text. For example, while editing a step of chain C1,
      // every chain named C1 is dropped from the list.
      names.removeAll(ChainNameText());
      return names;
    }
    default:
      return {};
  }
}

// Pause-before needs a version of at least 11020002, while restart-on-failure and the credential
// and destination groups need at least 11020000; below that they are hidden.
void TfrmJobStep::BeforeStart() {
  TfrmChainPartEditor::BeforeStart();
  const int ver = dbVerEx();
  chkPauseBefore->setVisible(ver >= 11020002);
  chkRestartOnFailure->setVisible(ver >= 11020000);
  grpCredentioal->setVisible(ver >= 11020000);
  grpDestination->setVisible(ver >= 11020000);
}

void TfrmJobStep::cmbStepTypeChange() {
  grpProgram->setTitle(cmbStepType->currentText());
  SetModifiedByUser();
}

// Called whenever the new state changes. For an existing step, the type and the target
// schema/object combos are disabled.
void TfrmJobStep::IsNewChanged() {
  // An existing step's type and target stay as they are.
  cmbStepType->setEnabled(IsNew());
  cmbProgramSchema->setEnabled(IsNew());
  cmbProgramObject->setEnabled(IsNew());
}

// GetJobSQL gets an empty structure here, so only the server version shapes the SELECT text.
QString TfrmJobStep::QuerySQL() const {
  QString sql;
  GetJobSQL(sql, sqlSelChainStep, TJobStructure(), dbVerEx());
  return sql;
}

void TfrmJobStep::BindQuery(db::Query& q) { BindChainPart(q, "STEP_NAME"); }

// The Done destructor lowers the loading flag on every exit, including when the base ShowDefine
// throws.
void TfrmJobStep::ShowDefine() {
  SetLoading(true);
  struct Done {
    TfrmJobStep* w;
    ~Done() { w->SetLoading(false); }
  } done{this};
  for (TkxComboBox* c : {static_cast<TkxComboBox*>(cmbProgramSchema), static_cast<TkxComboBox*>(cmbProgramObject),
                         static_cast<TkxComboBox*>(cmbCreSchema), static_cast<TkxComboBox*>(cmbCreObject),
                         static_cast<TkxComboBox*>(cmbDesSchema), static_cast<TkxComboBox*>(cmbDesObject)})
    c->setCurrentText(QString());
  for (TkxCheckBox* c : {chkSkip, chkPause, chkRestartOnRecovery, chkRestartOnFailure}) c->setChecked(false);
  TfrmObjectEditor::ShowDefine();
}

// Column layout: 3/4 credential, 5 destination (split into owner and name), 6–10 the switches, 11
// the type word, 12/13 the target for most types and 14/15 for type index 1. A switch is on only
// for trimmed, upper-cased TRUE, so " true " checks it and "YES" does not.
void TfrmJobStep::ShowRow(db::Query& q) {
  const int ver = dbVerEx();
  auto text = [&q](int i) { return q.field(i).asString(); };
  auto flag = [&](int i) { return text(i).trimmed().toUpper() == QLatin1String("TRUE"); };
  cmbCreSchema->setCurrentText(text(3));
  cmbCreObject->setCurrentText(text(4));
  QString desOwner, desName;
  SplitStepDestination(text(5), desOwner, desName);
  cmbDesSchema->setCurrentText(desOwner);
  cmbDesObject->setCurrentText(desName);
  chkSkip->setChecked(flag(6));
  chkPause->setChecked(flag(7));
  // Column 8 is read at the same version that shows chkPauseBefore.
  if (ver >= 11020002) chkPauseBefore->setChecked(flag(8));
  chkRestartOnRecovery->setChecked(flag(9));
  chkRestartOnFailure->setChecked(flag(10));
  // An unknown type word gives a negative item, which leaves the combo as it was; the title is
  // refreshed either way.
  const int item = ChainStepTypeItem(text(11));
  if (item >= 0) cmbStepType->setCurrentIndex(item);
  grpProgram->setTitle(cmbStepType->currentText());
  if (cmbStepType->currentIndex() == 1) {
    cmbProgramSchema->setCurrentText(text(14));
    cmbProgramObject->setCurrentText(text(15));
  } else {
    cmbProgramSchema->setCurrentText(text(12));
    cmbProgramObject->setCurrentText(text(13));
  }
}

// The snapshots taken here become the old side of an alter through CurrentStep(true); FLoadedType
// is empty for a new step.
void TfrmJobStep::AfterLoad() {
  cmbChainSchema()->Save();
  for (TkxComboBox* c : {static_cast<TkxComboBox*>(cmbProgramSchema), static_cast<TkxComboBox*>(cmbProgramObject),
                         static_cast<TkxComboBox*>(cmbCreSchema), static_cast<TkxComboBox*>(cmbCreObject),
                         static_cast<TkxComboBox*>(cmbDesSchema), static_cast<TkxComboBox*>(cmbDesObject)})
    c->Save();
  for (TkxCheckBox* c : {chkSkip, chkPause, chkPauseBefore, chkRestartOnRecovery, chkRestartOnFailure}) c->Save();
  FLoadedType = IsNew() ? QString() : ChainStepTypeWord(cmbStepType->currentIndex());
}

// The message starts with the program group's title, which is the current step type caption.
void TfrmJobStep::CheckInput() {
  auto refuse = [this](QWidget* w, const QString& tail) {
    AppMessageBox(grpProgram->title() + tail, ui::MB_ICONWARNING);
    w->setFocus();
    Abort();
  };
  if (cmbProgramSchema->IsNull()) refuse(cmbProgramSchema, QStringLiteral(" のスキーマを入力して下さい。"));
  if (cmbProgramObject->IsNull()) refuse(cmbProgramObject, QStringLiteral(" のオブジェクトを入力して下さい。"));
}

// With old set, the chain schema, the combos, the switches and the type come from the snapshots,
// while the step name, owner and chain name always come from the live text. A partially checked
// box counts as off, because only Qt::Checked is on.
TChainStepInf TfrmJobStep::CurrentStep(bool old) const {
  TChainStepInf s;
  s.sSchema = ChainOwnerText();
  s.sObject = NameText();
  s.sChainSchema = old ? cmbChainSchema()->SaveValue : ChainOwnerText();
  s.sChainObject = ChainNameText();
  auto pick = [old](const TkxComboBox* c) { return old ? c->SaveValue : c->currentText(); };
  auto on = [old](const TkxCheckBox* c) { return (old ? c->SaveValue : c->checkState()) == Qt::Checked; };
  s.sCreSchema = pick(cmbCreSchema);
  s.sCreObject = pick(cmbCreObject);
  s.sDesSchema = pick(cmbDesSchema);
  s.sDesObject = pick(cmbDesObject);
  s.bSkip = on(chkSkip);
  s.bPause = on(chkPause);
  s.bPauseBefore = on(chkPauseBefore);
  s.bRestartOnRecovery = on(chkRestartOnRecovery);
  s.bRestartOnFailure = on(chkRestartOnFailure);
  s.sStepType = old ? FLoadedType : ChainStepTypeWord(cmbStepType->currentIndex());
  s.sProgramSchema = pick(cmbProgramSchema);
  s.sProgramObject = pick(cmbProgramObject);
  return s;
}

// A create sends the live side alone; BuildAlter adds the snapshot side as the old entry.
void TfrmJobStep::BuildCreate(QStringList& s) {
  TJobStructure job;
  job.ChainStepInf.push_back(CurrentStep(false));
  QString text;
  GetJobSQL(text, sqlCreateChainStep, job, dbVerEx());
  AppendBlock(s, text);
}

void TfrmJobStep::BuildAlter(QStringList& s) {
  TJobStructure job;
  job.ChainStepInf.push_back(CurrentStep(false));
  job.ChainStepInfOld.push_back(CurrentStep(true));
  QString text;
  GetJobSQL(text, sqlAlterChainStep, job, dbVerEx());
  AppendBlock(s, text);
}

void TfrmJobStep::actDeleteExecute() {
  // The lambda receives the FORCE choice and returns GetJobSQL's result for a drop of the current
  // step.
  DeleteWith(QStringLiteral("ステップを削除しますか？"), QStringLiteral("ステップが削除されました。"), [this](bool force) {
    TJobStructure job;
    job.ChainStepInf.push_back(CurrentStep(false));
    job.DropOption.bForce = force;
    QString text;
    return GetJobSQL(text, sqlDropChainStep, job, dbVerEx());
  });
}

}  // namespace kx::sched
