/*
 * Edits one scheduler job class: the constructor lays out five fields on the define tab, and the
 * editor base calls the overrides to load, show and save it. A load binds NAME (and OWNER from
 * 12010002 on), ShowRow fills the fields from result columns 2 to 6, and AfterLoad snapshots them.
 * CurrentClass(true) reads those snapshots so that BuildAlter can pass old and new values
 * together. The server version from dbVerEx decides both the log-level list and whether OWNER is
 * bound.
 */
#include "scheduler/windows/jobclasseditor.h"

#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <memory>

#include "app/objectlink.h"
#include "common/kxdialogs.h"
#include "controls/kxedits.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "scheduler/windows/jobdrop.h"
#include "scheduler/windows/jobeditlogic.h"

namespace kx::sched {
TfrmJobClass* TfrmJobClass::Open(IObjectListWindow* connection, const QString& owner, const QString& name,
                                 int openMode) {
  // When BringForward reports true, no new window is made and null is returned.
  if (BringForward(QStringLiteral("JOB CLASS"), connection, owner, name)) return nullptr;
  // The unique_ptr deletes the window if Start throws; ShowChild receives it only after Start has
  // returned.
  std::unique_ptr<TfrmJobClass> w(new TfrmJobClass(connection));
  w->Start(owner, name, openMode);
  TfrmJobClass* out = w.release();
  ShowChild(out);
  return out;
}

TfrmJobClass::TfrmJobClass(IObjectListWindow* connection, QWidget* parent)
    : TfrmObjectEditor(connection, [] {
        Kind k;
        k.captionWord = QStringLiteral("JOB CLASS");
        k.layoutKey = QStringLiteral("JOBCLASS");
        k.objType = 161;
        k.formName = QStringLiteral("frmJobClass");
        return k;
      }(),
                       parent) {
  BuildFrame();
  resize(760, 300);
  QWidget* page = tabDefine();
  auto* f = new QFormLayout(page);
  f->setContentsMargins(12, 12, 12, 12);
  // Every text box made here is parented to the define tab and registered with WatchChanges.
  auto edit = [this](const char* name) {
    auto* e = new TkxStrEdit(tabDefine());
    e->setObjectName(QLatin1String(name));
    WatchChanges(e);
    return e;
  };
  txtResource = edit("txtResource");
  txtService = edit("txtService");
  cmbLogLevel = new TkxComboBox(page);
  cmbLogLevel->setObjectName(QStringLiteral("cmbLogLevel"));
  cmbLogLevel->SetEditable(false);
  cmbLogLevel->setMaxVisibleItems(20);
  WatchChanges(cmbLogLevel);
  txtLogHistory = new TkxNumEdit(page);
  txtLogHistory->setObjectName(QStringLiteral("txtLogHistory"));
  txtLogHistory->SetAllowMinus(true);
  WatchChanges(txtLogHistory);
  txtComment = edit("txtComment");
  f->addRow(new QLabel(QStringLiteral("リソースコンシューマグループ"), page), txtResource);
  f->addRow(new QLabel(QStringLiteral("データベースサービス"), page), txtService);
  f->addRow(new QLabel(QStringLiteral("ログ情報量"), page), cmbLogLevel);
  f->addRow(new QLabel(QStringLiteral("ログ保持日数"), page), txtLogHistory);
  f->addRow(new QLabel(QStringLiteral("コメント"), page), txtComment);
}

// Without an owner link the version is 0, so the log-level list leaves out LOGGING_FAILED_RUNS and
// the load binds no OWNER.
int TfrmJobClass::dbVerEx() const { return OwnerLink() ? OwnerLink()->DBVerEx() : 0; }

void TfrmJobClass::BeforeStart() {
  cmbSchema()->setEnabled(false);
  // The blocker keeps clear and addItems from emitting the combo's change signals while the list
  // is refilled.
  const QSignalBlocker block(cmbLogLevel);
  cmbLogLevel->clear();
  cmbLogLevel->addItems(JobClassLogLevels(dbVerEx()));
}

void TfrmJobClass::IsNewChanged() { pagObject()->setTabVisible(pagObject()->indexOf(tabSource()), false); }

QString TfrmJobClass::QuerySQL() const {
  QString sql;
  GetJobSQL(sql, sqlSelJobCls, TJobStructure(), dbVerEx());
  return sql;
}

void TfrmJobClass::BindQuery(db::Query& q) {
  // Before 12.1.0.2 every class is SYS's and the load selects by name alone.
  if (dbVerEx() >= 12010002) q.paramByName(QStringLiteral("OWNER")).setAsWideString(SchemaText());
  q.paramByName(QStringLiteral("NAME")).setAsWideString(NameText());
}

void TfrmJobClass::ShowDefine() {
  SetLoading(true);
  // Done resets the loading flag on every way out of this method, exceptions included.
  struct Done {
    TfrmJobClass* w;
    ~Done() { w->SetLoading(false); }
  } done{this};
  txtResource->clear();
  txtService->clear();
  // A new class starts at LOGGING_RUNS with a log history of 1.
  cmbLogLevel->setCurrentText(QStringLiteral("LOGGING_RUNS"));
  txtLogHistory->setText(QStringLiteral("1"));
  txtComment->clear();
  TfrmObjectEditor::ShowDefine();
}

void TfrmJobClass::ShowRow(db::Query& q) {
  txtResource->setText(q.field(2).asString());
  txtService->setText(q.field(3).asString());
  // The stored level has no LOGGING_ prefix; JobClassLogLevelText maps, for example, "FAILED RUNS"
  // to LOGGING_FAILED_RUNS.
  cmbLogLevel->setCurrentText(JobClassLogLevelText(q.field(4).asString()));
  bool ok = false;
  // A blank or non-numeric column shows as 0: " 30 " gives 30, and "" gives 0.
  const int days = q.field(5).asString().trimmed().toInt(&ok);
  txtLogHistory->setText(QString::number(ok ? days : 0));
  txtComment->setText(q.field(6).asString());
}

// Must run after ShowRow, because these snapshots become the old values that CurrentClass(true)
// reports.
void TfrmJobClass::AfterLoad() {
  txtResource->Save();
  txtService->Save();
  cmbLogLevel->Save();
  txtLogHistory->Save();
  txtComment->Save();
}

void TfrmJobClass::CheckInput() {
  // The accepted range is 0 to 1000000: "-1" and "1000001" are rejected, and "0" passes.
  if (JobClassLogHistoryValid(txtLogHistory->text())) return;
  AppMessageBox(QStringLiteral("ログ保持日数は 0～1000000 の整数で設定してください。"), ui::MB_ICONWARNING);
  txtLogHistory->setFocus();
  Abort();
}

// old selects the snapshots taken in AfterLoad instead of the current texts; a log history that
// does not parse becomes 0.
TJobClassInf TfrmJobClass::CurrentClass(bool old) const {
  TJobClassInf c;
  c.sSchema = SchemaText();
  c.sObject = NameText();
  c.sResource = old ? txtResource->SaveValue : txtResource->text();
  c.sService = old ? txtService->SaveValue : txtService->text();
  c.wLogLevel = JobClassLogLevel(old ? cmbLogLevel->SaveValue : cmbLogLevel->currentText());
  c.iLogHistory = (old ? txtLogHistory->SaveValue : txtLogHistory->text()).trimmed().toInt();
  c.sComment = old ? txtComment->SaveValue : txtComment->text();
  return c;
}

void TfrmJobClass::BuildCreate(QStringList& s) {
  TJobStructure job;
  job.JobClassInf.push_back(CurrentClass(false));
  AppendJobBlock(s, sqlCreateJobCls, job, dbVerEx());
}

void TfrmJobClass::BuildAlter(QStringList& s) {
  TJobStructure job;
  job.JobClassInf.push_back(CurrentClass(false));
  job.JobClassInfOld.push_back(CurrentClass(true));
  // The trailing true drops the block when the generated text is blank.
  AppendJobBlock(s, sqlAlterJobCls, job, dbVerEx(), true);
}

void TfrmJobClass::actDeleteExecute() {
  // Offers the FORCE option and puts the class into the request's JobClassInf list.
  DropJobObject(this, QStringLiteral("ジョブクラス"), sqlDropJobCls, dbVerEx(), true, &TJobStructure::JobClassInf);
}

}  // namespace kx::sched
