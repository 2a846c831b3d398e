/*
 * Builds and runs the editor window for a scheduler file watcher on top of TfrmObjectEditor. The
 * constructor lays out the Define tab and registers each input with WatchChanges. ShowDefine
 * blanks the fields for a new watcher, ShowRow fills them from the query that QuerySQL supplies,
 * and AfterLoad copies every value into its SaveValue. CurrentWatcher reads either the live values
 * or those copies into a TFileWatcherInf. BuildCreate sends only the live record, while BuildAlter
 * sends the live record and the saved record together. The database version from the owner link
 * picks the query variants and decides whether the destination schema is shown.
 */
#include "scheduler/windows/jobdrop.h"
#include "scheduler/windows/jobeditlogic.h"
#include "scheduler/windows/filewatchereditor.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "app/objectlink.h"
#include "common/dicthelpers.h"
#include "common/kxdialogs.h"
#include "controls/kxedits.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::sched {
namespace {

// A single static list feeds both the unit combo and watcherBytes, so a unit has the same index in
// both places.
const QStringList& watcherUnits() {
  static const QStringList units = {QStringLiteral("TB"), QStringLiteral("GB"), QStringLiteral("MB"),
                                    QStringLiteral("KB"), QStringLiteral("B")};
  return units;
}

// A size text with its unit in bytes, as the size boxes read it.
qint64 watcherBytes(const QString& size, const QString& unit) {
  // Throwaway widgets let GetSizeWithUnit, which reads from an edit and a combo, convert text that
  // may come from SaveValue snapshots rather than from the live controls.
  QLineEdit number;
  QComboBox units;
  units.addItems(watcherUnits());
  number.setText(size);
  // A unit that is not in the list gives index -1, which leaves the combo with no current item.
  units.setCurrentIndex(int(watcherUnits().indexOf(unit)));
  return GetSizeWithUnit(&number, &units, 0);
}

}  // namespace

TfrmJobFileWatcher* TfrmJobFileWatcher::Open(IObjectListWindow* connection, const QString& owner, const QString& name,
                                             int openMode) {
  // If a window for this object is already open it is brought forward and the caller gets nullptr
  // instead of a new window.
  if (BringForward(QStringLiteral("FILE WATCHER"), connection, owner, name)) return nullptr;
  // The unique_ptr frees the window if Start throws. Ownership leaves it only after Start has
  // returned.
  std::unique_ptr<TfrmJobFileWatcher> w(new TfrmJobFileWatcher(connection));
  w->Start(owner, name, openMode);
  TfrmJobFileWatcher* out = w.release();
  ShowChild(out);
  return out;
}

TfrmJobFileWatcher::TfrmJobFileWatcher(IObjectListWindow* connection, QWidget* parent)
    : TfrmObjectEditor(connection, [] {
        Kind k;
        k.captionWord = QStringLiteral("FILE WATCHER");
        k.layoutKey = QStringLiteral("JOBFILEWATCHER");
        k.objType = 166;
        k.formName = QStringLiteral("frmJobFileWatcher");
        return k;
      }(),
                       parent) {
  BuildFrame();
  resize(800, 460);
  QWidget* page = tabDefine();
  auto* g = new QGridLayout(page);
  g->setContentsMargins(12, 12, 12, 12);
  auto label = [page](const QString& text, const char* name) {
    auto* l = new QLabel(text, page);
    l->setObjectName(QLatin1String(name));
    return l;
  };
  // Every edit made through this helper is registered with WatchChanges, like the combos and check
  // boxes below.
  auto edit = [this, page](const char* name) {
    auto* e = new TkxStrEdit(page);
    e->setObjectName(QLatin1String(name));
    WatchChanges(e);
    return e;
  };
  // Drop-down combos accept free text besides their lists and upper-case what is typed.
  auto combo = [this](const char* name, QWidget* parent) {
    auto* c = new TJobDropCombo(parent);
    c->setObjectName(QLatin1String(name));
    c->SetEditable(true);
    c->SetCharCase(ecUpperCase);
    WatchChanges(c);
    return c;
  };
  int row = 0;
  g->addWidget(label(QStringLiteral("ディレクトリ・パス"), "lblDirPath"), row, 0);
  auto* dir = new QHBoxLayout;
  txtDirPath = edit("txtDirPath");
  btnDirPath = new QToolButton(page);
  btnDirPath->setObjectName(QStringLiteral("btnDirPath"));
  btnDirPath->setText(QStringLiteral("..."));
  btnDirPath->setFocusPolicy(Qt::NoFocus);
  // The path is replaced only when the dialog returns a non-empty folder, so cancelling keeps
  // whatever was typed.
  connect(btnDirPath, &QToolButton::clicked, this, [this] {
    ui::guarded([this] {
      const QString chosen = ui::getExistingDirectory(this, QStringLiteral("フォルダ選択"), txtDirPath->text());
      if (!chosen.isEmpty()) txtDirPath->setText(chosen);
    });
  });
  dir->addWidget(txtDirPath, 1);
  dir->addWidget(btnDirPath);
  g->addLayout(dir, row++, 1);
  g->addWidget(label(QStringLiteral("ファイル名"), "lblFile"), row, 0);
  txtFile = edit("txtFile");
  g->addWidget(txtFile, row++, 1);
  // Builds one schema/object group box that spans both grid columns and advances row. The schema
  // drop-down always lists users; the caller sets the object drop-down after the call. schemaLabel
  // is optional and receives the schema label when the caller has to show or hide it later.
  auto group = [&](const QString& title, const char* name, TJobDropCombo*& schema, const char* sName,
                   TJobDropCombo*& object, const char* oName, QLabel** schemaLabel) {
    auto* box = new QGroupBox(title, page);
    box->setObjectName(QLatin1String(name));
    auto* l = new QGridLayout(box);
    auto* sl = new QLabel(QStringLiteral("スキーマ"), box);
    l->addWidget(sl, 0, 0);
    if (schemaLabel) *schemaLabel = sl;
    schema = combo(sName, box);
    schema->OnDropDown = [this] { return JobLookupUsers(OwnerForm()); };
    l->addWidget(schema, 0, 1);
    l->addWidget(new QLabel(QStringLiteral("オブジェクト"), box), 1, 0);
    object = combo(oName, box);
    l->addWidget(object, 1, 1);
    g->addWidget(box, row++, 0, 1, 2);
  };
  group(QStringLiteral("資格証明"), "grpCredentials", cmbCreSchema, "cmbCreSchema", cmbCreObject, "cmbCreObject", nullptr);
  // The credential schema text is matched with LIKE, so a wildcard typed there widens the list of
  // credential names.
  cmbCreObject->OnDropDown = [this] {
    return JobLookupNames(OwnerForm(),
                          QStringLiteral("SELECT CREDENTIAL_NAME FROM ALL_SCHEDULER_CREDENTIALS WHERE OWNER LIKE :OWNER "
                                         "ORDER BY CREDENTIAL_NAME"),
                          {cmbCreSchema->currentText()});
  };
  group(QStringLiteral("宛先"), "grpDestination", cmbDesSchema, "cmbDesSchema", cmbDesObject, "cmbDesObject",
        &lblDesSchema);
  cmbDesObject->OnDropDown = [this] {
    // The test dbVerEx() < 12010002 here and the test > 12010001 in ShowDefine mark the same
    // integer boundary. The unfiltered query therefore always goes with a hidden destination
    // schema box, and the owner-filtered query with a visible one.
    if (dbVerEx() < 12010002)
      return JobLookupNames(OwnerForm(),
                            QStringLiteral("SELECT DESTINATION_NAME FROM ALL_SCHEDULER_EXTERNAL_DESTS ORDER BY DESTINATION_NAME"),
                            {});
    return JobLookupNames(OwnerForm(),
                          QStringLiteral("SELECT DESTINATION_NAME FROM ALL_SCHEDULER_EXTERNAL_DESTS WHERE OWNER LIKE :OWNER "
                                         "ORDER BY DESTINATION_NAME"),
                          {cmbDesSchema->currentText()});
  };
  g->addWidget(label(QStringLiteral("ファイル最小サイズ"), "lblFileMinSize"), row, 0);
  auto* size = new QHBoxLayout;
  txtFileMinSize = new TkxNumEdit(page);
  txtFileMinSize->setObjectName(QStringLiteral("txtFileMinSize"));
  WatchChanges(txtFileMinSize);
  // An emptied size reads as zero.
  connect(txtFileMinSize, &QLineEdit::textChanged, this, [this](const QString& t) {
    // The Loading() test stops load code from being overwritten. For example, ShowDefine's clear()
    // leaves the box empty instead of turning it into 0.
    if (!Loading() && t.trimmed().isEmpty()) txtFileMinSize->setText(QStringLiteral("0"));
  });
  // The unit combo is not editable, so its text is always one of the five entries of watcherUnits.
  cmbFileMinSize = new TkxComboBox(page);
  cmbFileMinSize->setObjectName(QStringLiteral("cmbFileMinSize"));
  cmbFileMinSize->SetEditable(false);
  cmbFileMinSize->addItems(watcherUnits());
  WatchChanges(cmbFileMinSize);
  size->addWidget(txtFileMinSize, 1);
  size->addWidget(cmbFileMinSize);
  g->addLayout(size, row++, 1);
  g->addWidget(label(QStringLiteral("ファイル安定期間"), "lblFilePeriod"), row, 0);
  auto* period = new QHBoxLayout;
  chkFilePeriod = new TkxCheckBox(QString(), page);
  chkFilePeriod->setObjectName(QStringLiteral("chkFilePeriod"));
  WatchChanges(chkFilePeriod, true);
  // Toggling the period box swaps between the value edit and the (null) label.
  connect(chkFilePeriod, &QAbstractButton::toggled, this, [this] { showPeriod(); });
  txtFilePeriodValue = edit("txtFilePeriodValue");
  lblFilePeriodNull = label(QStringLiteral("(null)"), "lblFilePeriodNull");
  period->addWidget(chkFilePeriod);
  period->addWidget(txtFilePeriodValue, 1);
  period->addWidget(lblFilePeriodNull, 1);
  g->addLayout(period, row++, 1);
  chkEnabled = new TkxCheckBox(QStringLiteral("使用可能"), page);
  chkEnabled->setObjectName(QStringLiteral("chkEnabled"));
  WatchChanges(chkEnabled, true);
  g->addWidget(chkEnabled, row++, 1);
  g->addWidget(label(QStringLiteral("コメント"), "lblComment"), row, 0);
  txtComment = edit("txtComment");
  g->addWidget(txtComment, row++, 1);
  g->setRowStretch(row, 1);
}

// Without an owner link the version is 0, which falls below the boundary above. The editor then
// uses the unfiltered destination query and hides the destination schema.
int TfrmJobFileWatcher::dbVerEx() const { return OwnerLink() ? OwnerLink()->DBVerEx() : 0; }

// The schema box is disabled before Start, so the owner cannot be changed in this editor.
void TfrmJobFileWatcher::BeforeStart() { cmbSchema()->setEnabled(false); }

void TfrmJobFileWatcher::IsNewChanged() {
  // The Source tab is hidden for new and existing watchers alike.
  pagObject()->setTabVisible(pagObject()->indexOf(tabSource()), false);
}

// Exactly one of the value edit and the (null) label is visible, following the check box.
void TfrmJobFileWatcher::showPeriod() {
  txtFilePeriodValue->setVisible(chkFilePeriod->isChecked());
  lblFilePeriodNull->setVisible(!chkFilePeriod->isChecked());
}

// The select text comes from the shared job SQL builder for this version, called with an empty
// TJobStructure.
QString TfrmJobFileWatcher::QuerySQL() const {
  QString sql;
  GetJobSQL(sql, sqlSelFileWatcher, TJobStructure(), dbVerEx());
  return sql;
}

// Loading stays on while the fields are reset, and the Done guard turns it off even if a step
// throws. The defaults are an empty path, the KB unit, no period and a disabled watcher.
void TfrmJobFileWatcher::ShowDefine() {
  SetLoading(true);
  struct Done {
    TfrmJobFileWatcher* w;
    ~Done() { w->SetLoading(false); }
  } done{this};
  txtDirPath->clear();
  txtFile->clear();
  for (QComboBox* c : {static_cast<QComboBox*>(cmbCreSchema), static_cast<QComboBox*>(cmbCreObject),
                       static_cast<QComboBox*>(cmbDesSchema), static_cast<QComboBox*>(cmbDesObject)})
    c->setEditText(QString());
  const bool v12 = dbVerEx() > 12010001;
  lblDesSchema->setVisible(v12);
  cmbDesSchema->setVisible(v12);
  txtFileMinSize->clear();
  cmbFileMinSize->setCurrentText(QStringLiteral("KB"));
  txtFilePeriodValue->clear();
  chkFilePeriod->setChecked(false);
  showPeriod();
  chkEnabled->setChecked(false);
  txtComment->clear();
  // The base ShowDefine still runs with Loading on, because the guard clears it only when this
  // function returns.
  TfrmObjectEditor::ShowDefine();
}

void TfrmJobFileWatcher::ShowRow(db::Query& q) {
  // Columns of the load: OWNER, FILE_WATCHER_NAME, ENABLED, DESTINATION_OWNER,
  // DESTINATION, DIRECTORY_PATH, FILE_NAME, CREDENTIAL_OWNER, CREDENTIAL_NAME,
  // MIN_FILE_SIZE, STEADY_STATE_DURATION, COMMENTS.
  txtDirPath->setText(q.field(5).asString());
  txtFile->setText(q.field(6).asString());
  cmbCreSchema->setEditText(q.field(7).asString());
  cmbCreObject->setEditText(q.field(8).asString());
  cmbDesSchema->setEditText(q.field(3).asString());
  cmbDesObject->setEditText(q.field(4).asString());
  const QString size = q.field(9).asString();
  bool ok = false;
  // Any size that is not a whole number above zero is shown as 0 KB, for example empty text, "0"
  // or "abc", for which toLongLong returns 0. Any other size is split into a number and a unit by
  // SetSizeWithUnit.
  if (size.trimmed().toLongLong(&ok) > 0 && ok) {
    SetSizeWithUnit(size, txtFileMinSize, cmbFileMinSize);
  } else {
    txtFileMinSize->setText(QStringLiteral("0"));
    cmbFileMinSize->setCurrentText(QStringLiteral("KB"));
  }
  // A null duration leaves the period check box and its value untouched. This method only ever
  // switches the box on.
  if (!q.field(10).isNull()) {
    txtFilePeriodValue->setText(q.field(10).asString());
    chkFilePeriod->setChecked(true);
  }
  showPeriod();
  // Only the exact text TRUE checks the box; any other text leaves it unchecked.
  chkEnabled->setChecked(q.field(2).asString() == QLatin1String("TRUE"));
  txtComment->setText(q.field(11).asString());
}

// Copies every field into its SaveValue. CurrentWatcher(true), and so BuildAlter, reads these
// copies as the values before editing.
void TfrmJobFileWatcher::AfterLoad() {
  for (TkxStrEdit* e : {txtDirPath, txtFile, static_cast<TkxStrEdit*>(txtFileMinSize), txtFilePeriodValue, txtComment})
    e->Save();
  for (TkxComboBox* c : {static_cast<TkxComboBox*>(cmbCreSchema), static_cast<TkxComboBox*>(cmbCreObject),
                         static_cast<TkxComboBox*>(cmbDesSchema), static_cast<TkxComboBox*>(cmbDesObject),
                         cmbFileMinSize})
    c->Save();
  chkFilePeriod->Save();
  chkEnabled->Save();
}

// Each failed check shows its warning, moves focus to its field and calls Abort, in table order.
// Only the directory path and both credential names are required; the file name and the
// destination are not.
void TfrmJobFileWatcher::CheckInput() {
  struct Check {
    bool failed;
    const char* message;
    QWidget* focus;
  } const checks[] = {
      {txtDirPath->IsNull(), "ディレクトリ・パスを入力して下さい。", txtDirPath},
      {cmbCreSchema->IsNull(), "資格証明のスキーマ名を入力して下さい。", cmbCreSchema},
      {cmbCreObject->IsNull(), "資格証明のオブジェクト名を入力して下さい。", cmbCreObject},
  };
  for (const Check& c : checks) {
    if (!c.failed) continue;
    AppMessageBox(QString::fromUtf8(c.message), ui::MB_ICONWARNING);
    c.focus->setFocus();
    Abort();
  }
}

// The old flag chooses between the SaveValue copies and the live control text for every field
// except schema and name. Those two come from the editor header in both cases.
TFileWatcherInf TfrmJobFileWatcher::CurrentWatcher(bool old) const {
  TFileWatcherInf f;
  f.sSchema = SchemaText();
  f.sObject = NameText();
  auto text = [old](const TkxComboBox* c) { return old ? c->SaveValue : c->currentText(); };
  auto etext = [old](const TkxStrEdit* e) { return old ? e->SaveValue : e->text(); };
  f.sDirPath = etext(txtDirPath);
  f.sFile = etext(txtFile);
  f.sCreSchema = text(cmbCreSchema);
  f.sCreObject = text(cmbCreObject);
  f.sDesSchema = text(cmbDesSchema);
  f.sDesObject = text(cmbDesObject);
  // Size and unit are merged into a single byte count through watcherBytes, so the record carries
  // no unit.
  f.iFileMinSize = watcherBytes(etext(txtFileMinSize), text(cmbFileMinSize));
  f.sFilePeriod = etext(txtFilePeriodValue);
  // For copies, the tri-state SaveValue is compared with Qt::Checked, so a partially checked copy
  // counts as no period and as disabled.
  f.bFilePeriodNull = old ? chkFilePeriod->SaveValue != Qt::Checked : !chkFilePeriod->isChecked();
  f.bEnabled = old ? chkEnabled->SaveValue == Qt::Checked : chkEnabled->isChecked();
  f.sComment = etext(txtComment);
  return f;
}

// A create needs only the live record.
void TfrmJobFileWatcher::BuildCreate(QStringList& s) {
  TJobStructure job;
  job.FileWatcherInf.push_back(CurrentWatcher(false));
  AppendJobBlock(s, sqlCreateFileWatcher, job, dbVerEx());
}

// The alter builder receives the new and old records in the parallel FileWatcherInf and
// FileWatcherInfOld vectors.
void TfrmJobFileWatcher::BuildAlter(QStringList& s) {
  TJobStructure job;
  job.FileWatcherInf.push_back(CurrentWatcher(false));
  job.FileWatcherInfOld.push_back(CurrentWatcher(true));
  AppendJobBlock(s, sqlAlterFileWatcher, job, dbVerEx(), true);
}

// Deletion is done here through DropJobObject and the drop template, not through DeleteStatement,
// which is empty for this editor.
void TfrmJobFileWatcher::actDeleteExecute() {
  DropJobObject(this, QStringLiteral("ファイル・ウォッチャ"), sqlDropFileWatcher, dbVerEx(), true, &TJobStructure::FileWatcherInf);
}

}  // namespace kx::sched
