/*
 * Edits one scheduler schedule: a run-time type that is a repeat interval, an event queue or a
 * file watcher, plus start and end dates and a comment. Open either raises an existing window or
 * builds, starts and shows a new one, whose constructor lays out the define page. The run-time
 * combo drives SetRunTimeControls, which shows one group and clears the others, so hidden values
 * never reach the statements. ShowDefine resets to defaults under the loading flag, ShowRow fills
 * a loaded schedule, and AfterLoad snapshots every control. CurrentSchedule then reads either the
 * live values or those snapshots, and BuildAlter passes both records to AppendJobBlock.
 */
#include "scheduler/windows/scheduleeditor.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

#include "app/frmobject.h"
#include "app/objectlink.h"
#include "common/kxdialogs.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "scheduler/windows/jobdrop.h"
#include "scheduler/windows/jobeditlogic.h"

namespace kx::sched {
TfrmJobSchedule* TfrmJobSchedule::Open(IObjectListWindow* connection, const QString& owner, const QString& name,
                                       int openMode) {
  // When BringForward reports true, no new window is built and nullptr is returned.
  if (BringForward(QStringLiteral("SCHEDULE"), connection, owner, name)) return nullptr;
  // The window stays owned by the unique_ptr until Start returns, so an exception from Start
  // deletes the half-built window instead of leaking it.
  std::unique_ptr<TfrmJobSchedule> w(new TfrmJobSchedule(connection));
  w->Start(owner, name, openMode);
  TfrmJobSchedule* out = w.release();
  ShowChild(out);
  return out;
}

TfrmJobSchedule::TfrmJobSchedule(IObjectListWindow* connection, QWidget* parent)
    : TfrmObjectEditor(connection, [] {
        Kind k;
        k.captionWord = QStringLiteral("SCHEDULE");
        k.layoutKey = QStringLiteral("SCHEDULE");
        k.objType = 163;
        k.formName = QStringLiteral("frmJobSchedule");
        return k;
      }(),
                       parent) {
  BuildFrame();
  resize(780, 440);
  buildDefine();
}

// Returns 0 when there is no owner link, which keeps every version-gated choice (the file watcher
// item) out.
int TfrmJobSchedule::dbVerEx() const { return OwnerLink() ? OwnerLink()->DBVerEx() : 0; }

void TfrmJobSchedule::buildDefine() {
  QWidget* page = tabDefine();
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(8, 8, 8, 8);
  auto label = [](const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
  };
  // Each edit and combo is registered with WatchChanges as soon as it is made, so every field of
  // the page takes part in change tracking.
  auto edit = [this](const char* name, QWidget* parent) {
    auto* e = new TkxStrEdit(parent);
    e->setObjectName(QLatin1String(name));
    WatchChanges(e);
    return e;
  };
  auto combo = [this](const char* name, QWidget* parent) {
    auto* c = new TJobDropCombo(parent);
    c->setObjectName(QLatin1String(name));
    // The lookup combos accept typed text and force it to upper case.
    c->SetEditable(true);
    c->SetCharCase(ecUpperCase);
    WatchChanges(c);
    return c;
  };
  auto* grpRunTime = new QGroupBox(QStringLiteral("実行時期"), page);
  grpRunTime->setObjectName(QStringLiteral("grpRunTime"));
  auto* g = new QGridLayout(grpRunTime);
  cmbRunTimeType = new TkxComboBox(grpRunTime);
  cmbRunTimeType->setObjectName(QStringLiteral("cmbRunTimeType"));
  cmbRunTimeType->SetEditable(false);
  WatchChanges(cmbRunTimeType);
  g->addWidget(cmbRunTimeType, 0, 0, 1, 2);
  lblRepeat = label(QStringLiteral("繰り返し間隔"), "lblRepeat", grpRunTime);
  txtRepeat = edit("txtRepeat", grpRunTime);
  lblStDate = label(QStringLiteral("開始日"), "lblStDate", grpRunTime);
  txtStDate = edit("txtStDate", grpRunTime);
  lblEdDate = label(QStringLiteral("期限日"), "lblEdDate", grpRunTime);
  txtEdDate = edit("txtEdDate", grpRunTime);
  lblCond = label(QStringLiteral("条件"), "lblCond", grpRunTime);
  txtCond = edit("txtCond", grpRunTime);
  int row = 1;
  // The four label/edit pairs fill rows 1 to 4, leaving row at 5, so the queue group lands on row
  // 5 and the file watcher group on row 6.
  for (auto [l, e] : {std::pair<QLabel*, TkxStrEdit*>{lblRepeat, txtRepeat}, {lblStDate, txtStDate},
                      {lblEdDate, txtEdDate}, {lblCond, txtCond}}) {
    g->addWidget(l, row, 0);
    g->addWidget(e, row++, 1);
  }
  grpQue = new QGroupBox(QStringLiteral("キュー"), grpRunTime);
  grpQue->setObjectName(QStringLiteral("grpQue"));
  auto* gq = new QGridLayout(grpQue);
  gq->addWidget(label(QStringLiteral("スキーマ"), "lblQueSchema", grpQue), 0, 0);
  cmbQueSchema = combo("cmbQueSchema", grpQue);
  // The drop-down lists are filled only when opened, by querying through the owner form at that
  // moment.
  cmbQueSchema->OnDropDown = [this] { return JobLookupUsers(OwnerForm()); };
  gq->addWidget(cmbQueSchema, 0, 1);
  gq->addWidget(label(QStringLiteral("オブジェクト"), "lblQueObject", grpQue), 1, 0);
  cmbQueObject = combo("cmbQueObject", grpQue);
  cmbQueObject->OnDropDown = [this] {
    // The queue names are filtered with LIKE on whatever text the schema combo holds at drop-down
    // time, so the schema should be chosen first.
    return JobLookupNames(OwnerForm(), QStringLiteral("SELECT NAME FROM ALL_QUEUES WHERE OWNER LIKE :OWNER ORDER BY NAME"),
                          {cmbQueSchema->currentText()});
  };
  gq->addWidget(cmbQueObject, 1, 1);
  gq->addWidget(label(QStringLiteral("エージェント"), "lblAgent", grpQue), 2, 0);
  cmbAgent = combo("cmbAgent", grpQue);
  cmbAgent->OnDropDown = [this] {
    return JobLookupNames(OwnerForm(), QStringLiteral("SELECT AGENT_NAME FROM DBA_AQ_AGENT_PRIVS ORDER BY AGENT_NAME"), {});
  };
  gq->addWidget(cmbAgent, 2, 1);
  g->addWidget(grpQue, row++, 0, 1, 2);
  grpFileWatcher = new QGroupBox(QStringLiteral("ファイル・ウォッチャ"), grpRunTime);
  grpFileWatcher->setObjectName(QStringLiteral("grpFileWatcher"));
  auto* gf = new QGridLayout(grpFileWatcher);
  gf->addWidget(label(QStringLiteral("スキーマ"), "lblFilSchema", grpFileWatcher), 0, 0);
  cmbFilSchema = combo("cmbFilSchema", grpFileWatcher);
  cmbFilSchema->OnDropDown = [this] { return JobLookupUsers(OwnerForm()); };
  gf->addWidget(cmbFilSchema, 0, 1);
  gf->addWidget(label(QStringLiteral("オブジェクト"), "lblFilObject", grpFileWatcher), 1, 0);
  cmbFilObject = combo("cmbFilObject", grpFileWatcher);
  cmbFilObject->OnDropDown = [this] {
    return JobLookupObjects(OwnerForm(), cmbFilSchema->currentText(), QStringLiteral("FILE WATCHER"));
  };
  gf->addWidget(cmbFilObject, 1, 1);
  g->addWidget(grpFileWatcher, row++, 0, 1, 2);
  v->addWidget(grpRunTime);
  auto* cl = new QGridLayout;
  cl->addWidget(label(QStringLiteral("コメント"), "lblComment", page), 0, 0);
  txtComment = edit("txtComment", page);
  cl->addWidget(txtComment, 0, 1);
  v->addLayout(cl);
  v->addStretch(1);
  // While loading, the change handler is skipped; ShowRow and ClearDefine call SetRunTimeControls
  // themselves after setting the combo.
  connect(cmbRunTimeType, &QComboBox::currentTextChanged, this, [this] {
    if (!Loading()) SetRunTimeControls();
  });
}

void TfrmJobSchedule::BeforeStart() {
  cmbSchema()->setEnabled(false);
  // Blocking signals keeps the clear and refill from firing the run-time handler before any data
  // is loaded.
  const QSignalBlocker block(cmbRunTimeType);
  cmbRunTimeType->clear();
  QStringList items = {QStringLiteral("繰返し"), QStringLiteral("キュー")};
  // The file watcher choice is offered only when dbVerEx() exceeds 11019999; with no owner link
  // (0) the combo has just the repeat and queue items.
  if (dbVerEx() > 11019999) items << QStringLiteral("ファイル・ウォッチャ");
  cmbRunTimeType->addItems(items);
}

void TfrmJobSchedule::IsNewChanged() {
  // The source tab is hidden whether the schedule is new or existing.
  pagObject()->setTabVisible(pagObject()->indexOf(tabSource()), false);
}

void TfrmJobSchedule::SetRunTimeControls() {
  // JobRunTimeShown decides from the combo text and the version which label/edit pairs and which
  // groups are visible.
  const RunTimeShown s = JobRunTimeShown(cmbRunTimeType->currentText(), dbVerEx());
  auto pair = [](QLabel* l, TkxStrEdit* e, bool shown) {
    l->setVisible(shown);
    e->setVisible(shown);
    // A hidden field is emptied, so a value typed under one run-time type is not carried into a
    // schedule of another type.
    if (!shown) e->clear();
  };
  pair(lblRepeat, txtRepeat, s.repeat);
  pair(lblStDate, txtStDate, s.start);
  pair(lblEdDate, txtEdDate, s.end);
  pair(lblCond, txtCond, s.cond);
  grpQue->setVisible(s.queue);
  if (!s.queue)
    for (QComboBox* c : {static_cast<QComboBox*>(cmbQueSchema), static_cast<QComboBox*>(cmbQueObject),
                         static_cast<QComboBox*>(cmbAgent)})
      c->setEditText(QString());
  grpFileWatcher->setVisible(s.fileWatcher);
  if (!s.fileWatcher)
    for (QComboBox* c : {static_cast<QComboBox*>(cmbFilSchema), static_cast<QComboBox*>(cmbFilObject)})
      c->setEditText(QString());
}

void TfrmJobSchedule::ClearDefine() {
  QString defaultDate;
  // The default for both dates comes from the server's CURRENT_DATE and SESSIONTIMEZONE; with no
  // owner form or no row it stays empty.
  if (TfrmObject* o = OwnerForm()) {
    db::Query& q = o->OpenSQL(QStringLiteral("SELECT CURRENT_DATE,SESSIONTIMEZONE FROM DUAL"));
    if (!q.eof()) defaultDate = JobDefaultDate(q.field(0).asDateTime(), q.field(1).asString());
    q.close();
  }
  // Index 0 is the repeat item, the first one BeforeStart adds.
  cmbRunTimeType->setCurrentIndex(0);
  txtRepeat->clear();
  txtStDate->setText(defaultDate);
  txtEdDate->setText(defaultDate);
  // The cursor is set to 0 so that a long date shows from its beginning.
  txtStDate->setCursorPosition(0);
  txtEdDate->setCursorPosition(0);
  txtComment->clear();
  SetRunTimeControls();
}

QString TfrmJobSchedule::QuerySQL() const {
  QString sql;
  // An empty TJobStructure is passed; the select statement needs only its kind and the version.
  GetJobSQL(sql, sqlSelSchedule, TJobStructure(), dbVerEx());
  return sql;
}

void TfrmJobSchedule::ShowDefine() {
  // The defaults first, for new and existing schedules alike.
  SetLoading(true);
  // Done's destructor clears the loading flag on every exit, including when ClearDefine or the
  // base ShowDefine throws.
  struct Done {
    TfrmJobSchedule* w;
    ~Done() { w->SetLoading(false); }
  } done{this};
  ClearDefine();
  TfrmObjectEditor::ShowDefine();
}

void TfrmJobSchedule::ShowRow(db::Query& q) {
  // The run-time text is derived from fields 2 and 10 together with the version, and it selects
  // the combo item.
  const QString runTime = ScheduleRunTimeText(q.field(2).asString(), q.field(10).asString(), dbVerEx());
  cmbRunTimeType->setCurrentText(runTime);
  SetRunTimeControls();
  const TRunTimeType rt = JobRunTimeType(runTime);
  if (rt == rttREPEAT) txtRepeat->setText(q.field(4).asString());
  // The dates with the zone they carry, in the mask's own form.
  db::Query& d = OwnerForm()->OpenSQL(
      QStringLiteral("SELECT TO_CHAR(START_DATE, 'YYYY-MM-DD HH24:MI:SS TZR'), TO_CHAR(END_DATE, 'YYYY-MM-DD HH24:MI:SS TZR') "
                     "FROM ALL_SCHEDULER_SCHEDULES WHERE OWNER = :OWNER AND SCHEDULE_NAME = :NAME"),
      QStringList{SchemaText(), NameText()});
  // If the schedule row is not found, both dates stay empty and JobLoadedDate receives empty
  // strings.
  QString start, end;
  if (!d.eof()) {
    start = d.field(0).asString();
    end = d.field(1).asString();
  }
  d.close();
  txtStDate->setText(JobLoadedDate(start));
  txtEdDate->setText(JobLoadedDate(end));
  txtStDate->setCursorPosition(0);
  txtEdDate->setCursorPosition(0);
  // The condition is loaded only for the queue and file watcher types; a repeat schedule keeps its
  // condition empty.
  if (rt == rttQUE || rt == rttFILEWATCHER) txtCond->setText(q.field(8).asString());
  if (rt == rttQUE) {
    cmbQueSchema->setEditText(q.field(5).asString());
    cmbQueObject->setEditText(q.field(6).asString());
    cmbAgent->setEditText(q.field(7).asString());
  }
  if (rt == rttFILEWATCHER) {
    cmbFilSchema->setEditText(q.field(9).asString());
    cmbFilObject->setEditText(q.field(10).asString());
  }
  txtComment->setText(q.field(12).asString());
}

void TfrmJobSchedule::AfterLoad() {
  // These snapshots are the SaveValue fields that CurrentSchedule(true) reads, so BuildAlter
  // compares against the values as loaded.
  cmbRunTimeType->Save();
  for (TkxStrEdit* e : {txtRepeat, txtStDate, txtEdDate, txtCond}) e->Save();
  for (TkxComboBox* c : {static_cast<TkxComboBox*>(cmbQueSchema), static_cast<TkxComboBox*>(cmbQueObject),
                         static_cast<TkxComboBox*>(cmbAgent), static_cast<TkxComboBox*>(cmbFilSchema),
                         static_cast<TkxComboBox*>(cmbFilObject)})
    c->Save();
  txtComment->Save();
}

void TfrmJobSchedule::CheckInput() {
  // The input is collected for CheckScheduleInput; the end date and the comment are not part of
  // the check.
  ScheduleFormInput in;
  in.runTime = cmbRunTimeType->currentText();
  in.isNew = IsNew();
  in.repeat = txtRepeat->text();
  in.startDate = txtStDate->text();
  in.cond = txtCond->text();
  in.queSchema = cmbQueSchema->currentText();
  in.queObject = cmbQueObject->currentText();
  in.fwSchema = cmbFilSchema->currentText();
  in.fwObject = cmbFilObject->currentText();
  const JobCheck c = CheckScheduleInput(in);
  // An empty message means the input passed. Otherwise the warning is shown, focus moves to the
  // control whose object name the check returned, and Abort is called.
  if (c.message.isEmpty()) return;
  AppMessageBox(c.message, ui::MB_ICONWARNING);
  if (QWidget* target = findChild<QWidget*>(c.control)) target->setFocus();
  Abort();
}

TScheduleInf TfrmJobSchedule::CurrentSchedule(bool old) const {
  TScheduleInf s;
  s.sSchema = SchemaText();
  s.sObject = NameText();
  // When old is true, every value comes from the AfterLoad snapshot instead of the control.
  auto text = [old](const TkxComboBox* c) { return old ? c->SaveValue : c->currentText(); };
  auto etext = [old](const TkxStrEdit* e) { return old ? e->SaveValue : e->text(); };
  s.wRunTimeType = JobRunTimeType(text(cmbRunTimeType));
  switch (s.wRunTimeType) {
    case rttQUE:
      s.sQueSchema = text(cmbQueSchema);
      s.sQueObject = text(cmbQueObject);
      s.sQueAgent = text(cmbAgent);
      s.sCond = etext(txtCond);
      break;
    case rttFILEWATCHER:
      s.sFWSchema = text(cmbFilSchema);
      s.sFWObject = text(cmbFilObject);
      s.sCond = etext(txtCond);
      break;
    // Any text other than queue or file watcher, including one not recognised, is stored as a
    // repeat schedule with its interval.
    default:
      s.wRunTimeType = rttREPEAT;
      s.sRepeat = etext(txtRepeat);
      break;
  }
  // The dates and the comment are included whatever the run-time type is.
  s.sStDate = etext(txtStDate);
  s.sEdDate = etext(txtEdDate);
  s.sComment = etext(txtComment);
  return s;
}

void TfrmJobSchedule::BuildCreate(QStringList& s) {
  TJobStructure job;
  // A create carries only the current record, with no old one to compare against.
  job.ScheduleInf.push_back(CurrentSchedule(false));
  AppendJobBlock(s, sqlCreateSchedule, job, dbVerEx());
}

void TfrmJobSchedule::BuildAlter(QStringList& s) {
  TJobStructure job;
  job.ScheduleInf.push_back(CurrentSchedule(false));
  job.ScheduleInfOld.push_back(CurrentSchedule(true));
  AppendJobBlock(s, sqlAlterSchedule, job, dbVerEx(), true);
}

void TfrmJobSchedule::actDeleteExecute() {
  // The delete goes through the shared drop helper, which is given the schedule list member of
  // TJobStructure.
  DropJobObject(this, QStringLiteral("スケジュール"), sqlDropSchedule, dbVerEx(), true, &TJobStructure::ScheduleInf);
}

}  // namespace kx::sched
