#include "datamove/fimpdp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "app/frmobject.h"
#include "app/mainwin.h"
#include "common/consoletool.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "controls/kxedits.h"
#include "datamove/impdata.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::datamove {

namespace {

const QString kListingQuestion = QStringLiteral(
    "全DBを出力した場合など、Dumpファイルのサイズにより、\r\n一覧表示まで数分～数十分かかる場合があります。よろしいですか？");


// The listing's program output is not shown: it only feeds the SQL file.
class SilentOutput : public TConsoleOutput {
 public:
  void AddLine(const QString&) override {}
};

}  // namespace

TfrmImpdp::TfrmImpdp(QObject* owner, QWidget* parent) : TfrmImportBase(ClientTool::Impdp, owner, parent) {
  setObjectName(QStringLiteral("frmImpdp"));
  buildPages();
  const TImpdpOption& o = ImpdpOption;
  txtImpdpFile->setText(o.ImpFile);
  SetObjectBoxes(o.Grants, o.Indexes, o.Rows, o.Constraints);
  chkInfo->setChecked(!o.IndexFile.isEmpty());
  txtIndexFile->setText(o.IndexFile);
  chkIgnore->setChecked(o.Ignore);
  if (QAbstractButton* b = rdoIgnore->button(o.IgnoreItem)) b->setChecked(true);
  chkSkipError->setChecked(o.SkipError);
  txtParam->setPlainText(o.Parameter);
  SetSharedOptions(o.ImpPgm, o.UserID, o.Pass, o.LogFile, o.Background);
  SetUserLines(o.UserList.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
  SetTableLines(o.TableList.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
  cmbImpdpLogDirObj->setEnabled(chkLog->isChecked());
  txtIndexFile->setEnabled(chkInfo->isChecked());
  cmbImpdpInfoDirObj->setEnabled(chkInfo->isChecked());
  updateIgnoreControls();
  FinishCreate();
  // The skip-error option exists from 18c.
  chkSkipError->setVisible(OwnerForm() && OwnerForm()->DBVer() >= 180000);
}

TfrmImpdp::~TfrmImpdp() = default;

void TfrmImpdp::buildPages() {
  FileRow()->addWidget(new QLabel(QStringLiteral("ディレクトリオブジェクト"), tabSelect));
  cmbImpdpDirObj = new TkxComboBox(tabSelect);
  cmbImpdpDirObj->setObjectName(QStringLiteral("cmbImpdpDirObj"));
  FileRow()->addWidget(cmbImpdpDirObj, 1);
  FileRow()->addWidget(new QLabel(QStringLiteral("ファイル名"), tabSelect));
  txtImpdpFile = new TkxStrEdit(tabSelect);
  txtImpdpFile->setObjectName(QStringLiteral("txtImpdpFile"));
  connect(txtImpdpFile, &QLineEdit::textChanged, this, [this] { ClearLists(); });
  FileRow()->addWidget(txtImpdpFile, 1);
  FileRow()->addWidget(btnList);

  QGridLayout* ol = MakeOptionPage();
  AddObjectBoxes(ol, 0, QStringLiteral(" 同時にインポートするオブジェクト "));
  chkInfo = new QCheckBox(QStringLiteral("表/索引情報"), tabOption);
  chkInfo->setObjectName(QStringLiteral("chkInfo"));
  cmbImpdpInfoDirObj = new TkxComboBox(tabOption);
  cmbImpdpInfoDirObj->setObjectName(QStringLiteral("cmbImpdpInfoDirObj"));
  txtIndexFile = new TkxStrEdit(tabOption);
  txtIndexFile->setObjectName(QStringLiteral("txtIndexFile"));
  connect(chkInfo, &QCheckBox::toggled, this, [this](bool on) {
    txtIndexFile->setEnabled(on);
    cmbImpdpInfoDirObj->setEnabled(on);
    if (!on) txtIndexFile->clear();
  });
  ol->addWidget(chkInfo, 1, 0);
  ol->addWidget(cmbImpdpInfoDirObj, 1, 1);
  ol->addWidget(txtIndexFile, 1, 2);
  chkIgnore = AddCheck(ol, 2, "chkIgnore", QStringLiteral("表が存在する場合に実行する処理"));
  connect(chkIgnore, &QCheckBox::toggled, this, [this] { updateIgnoreControls(); });
  rdoIgnore = AddRadioGroup(ol, 3, "rdoIgnore", QString(),
                            {QStringLiteral("スキップ"), QStringLiteral("追加"), QStringLiteral("切捨て"),
                             QStringLiteral("置換")});
  chkDestroy = AddCheck(ol, 4, "chkDestroy", QStringLiteral("表領域データ・ファイルの上書き"));
  chkLog->setText(QStringLiteral("ログ出力"));
  ol->addWidget(new QLabel(QStringLiteral("ログのディレクトリオブジェクト"), tabOption), 5, 0);
  cmbImpdpLogDirObj = new TkxComboBox(tabOption);
  cmbImpdpLogDirObj->setObjectName(QStringLiteral("cmbImpdpLogDirObj"));
  ol->addWidget(cmbImpdpLogDirObj, 5, 1, 1, 2);
  connect(chkLog, &QCheckBox::toggled, this, [this](bool on) { cmbImpdpLogDirObj->setEnabled(on); });
  chkSkipError = AddCheck(ol, 6, "chkSkipError",
                          QStringLiteral("実行時のエラーをスキップする(CONTINUE_LOAD_ON_FORMAT_ERRORオプション)"));
  ol->addWidget(new QLabel(QStringLiteral("パラメータ"), tabOption), 7, 0, 1, 3);
  txtParam = new QPlainTextEdit(tabOption);
  txtParam->setObjectName(QStringLiteral("txtParam"));
  ol->addWidget(txtParam, 8, 0, 1, 3);
  FinishOptionPage(ol, 9);
  ol->setRowStretch(8, 1);
  if (QAction* exec = findChild<QAction*>(QStringLiteral("btnExec")))
    connect(exec, &QAction::triggered, this, [this] { ui::guarded([this] { btnExecClick(); }); });
}

TfrmImpdp* TfrmImpdp::ShowWindow(IObjectListWindow* owner) {
  if (!owner || BringForward(staticMetaObject, ClientTool::Impdp, owner)) return nullptr;
  auto* w = new TfrmImpdp(dynamic_cast<QObject*>(owner->Widget()));
  ShowChild(w);
  return w;
}

void TfrmImpdp::updateIgnoreControls() {
  // Tables mode never replaces, appends or reuses: those apply to whole schemas only.
  const int mode = rdoMode->checkedId();
  const bool wide = mode == 0 || mode == 1;
  chkIgnore->setEnabled(wide);
  chkDestroy->setEnabled(wide);
  if (!wide) chkDestroy->setChecked(false);
  for (QAbstractButton* b : rdoIgnore->buttons()) b->setEnabled(wide && chkIgnore->isChecked());
}

void TfrmImpdp::rdoModeClick() {
  TfrmImportBase::rdoModeClick();
  updateIgnoreControls();
}

void TfrmImpdp::ConnectionChanged() {
  TfrmImportBase::ConnectionChanged();
  // Every directory list follows the connection: another database's directories mean nothing here.
  static const QString sql = QStringLiteral("SELECT DIRECTORY_NAME FROM DBA_DIRECTORIES ORDER BY DIRECTORY_NAME");
  const TImpdpOption& o = ImpdpOption;
  FillDirectories(cmbImpdpDirObj, cmbImpdpDirObj->count() ? cmbImpdpDirObj->currentText() : o.ImpdpDirObj, sql);
  FillDirectories(cmbImpdpInfoDirObj,
                  cmbImpdpInfoDirObj->count() ? cmbImpdpInfoDirObj->currentText() : o.ImpdpInfoDirObj, sql);
  FillDirectories(cmbImpdpLogDirObj, cmbImpdpLogDirObj->count() ? cmbImpdpLogDirObj->currentText() : o.ImpdpLogDirObj,
                  sql);
}

void TfrmImpdp::GetImportFilePath() {
  TfrmObject* o = OwnerForm();
  if (!o) return;
  try {
    db::Query& q = o->OpenSQL(QStringLiteral("SELECT DIRECTORY_PATH FROM DBA_DIRECTORIES WHERE DIRECTORY_NAME = :NAME"),
                              QStringList{cmbImpdpDirObj->currentText()});
    if (!q.eof()) {
      ImpdpFilePath = q.field(0).asString();
      if (!ImpdpFilePath.endsWith(QLatin1Char('/')) && !ImpdpFilePath.endsWith(QLatin1Char('\\')))
        ImpdpFilePath += QLatin1Char('/');
    }
    q.close();
  } catch (const std::exception&) {
    // The path keeps its last value: the listing then reports the missing file.
  }
}

bool TfrmImpdp::ConfirmReread() {
  return AppMessageBox(kListingQuestion, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) == ui::IDYES;
}

void TfrmImpdp::btnListClick() {
  GetImportFilePath();
  if (ImpdpFilePath + txtImpdpFile->text() != FImpdpBack) {
    if (!ConfirmReread() || !ReadData()) return;
  }
  TfrmImpList::ShowWindow(this);
}

bool TfrmImpdp::ReadData() {
  GetImportFilePath();
  TfrmObject* o = OwnerForm();
  if (!o) return false;
  const QString dir = cmbImpdpDirObj->currentText();
  const bool cloud = o->AcsPoint() != 0;
  // SQLFILE overwrites: a name not present in the folder keeps the user's files.
  const QString sqlFile = ListingSqlFileName(txtImpdpFile->text(), [&](const QString& name) {
    return !cloud && !ImpdpFilePath.isEmpty() && QFileInfo::exists(ImpdpFilePath + name);
  });
  TConsoleCommand cmd;
  cmd.Program = txtPgm->text();
  cmd.ConnectString = GetConnectString(o->dbsMain());
  cmd.ParFileLines = {QStringLiteral("DUMPFILE=\"") + dir + QLatin1Char(':') + txtImpdpFile->text() + QLatin1Char('"'),
                      QStringLiteral("SQLFILE=\"") + dir + QLatin1Char(':') + sqlFile + QLatin1Char('"'),
                      QStringLiteral("NOLOGFILE=YES")};
  SilentOutput silent;
  TConsoleResult result;
  if (!ExecConsoleTool(cmd, &silent, QString(), &result)) {
    AppMessageBox(txtPgm->text() + QStringLiteral(" の実行に失敗しました。"), ui::MB_ICONWARNING);
    return false;
  }
  return cloud ? readListingCloud(sqlFile) : readListingFile(sqlFile);
}

bool TfrmImpdp::readListingFile(const QString& sqlFile) {
  const QString path = ImpdpFilePath + sqlFile;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    AppMessageBox(QStringLiteral("ファイル %1 は開けません。%2").arg(path, f.errorString()), ui::MB_ICONERROR);
    return false;
  }
  ui::WaitCursor wait;
  TfrmMain* m = frmMain();
  if (m) m->SetLoopMessage(0, 0);
  const DumpContent c = ScanSqlFileTables(f, [] { return ui::IsEscapePressed(); });
  if (m) m->SetDefMessage();
  f.close();
  QFile::remove(path);  // the listing's own file: nothing of the user's
  FUserList = c.users;
  FTableList = c.tables;
  FImpdpBack = ImpdpFilePath + txtImpdpFile->text();
  return true;
}

bool TfrmImpdp::readListingCloud(const QString& sqlFile) {
  TfrmObject* o = OwnerForm();
  const QString dir = cmbImpdpDirObj->currentText();
  {
    db::Query& q = o->OpenSQL(QStringLiteral("SELECT FILENAME FROM TABLE(RDSADMIN.RDS_FILE_UTIL.LISTDIR(:DIR))"
                                             " WHERE  TYPE = 'file' AND    FILENAME = :FNAME"),
                              QStringList{dir, sqlFile});
    const bool found = !q.eof();
    q.close();
    if (!found) {
      AppMessageBox(QStringLiteral("ファイル ") + ImpdpFilePath + sqlFile +
                        QStringLiteral(" は開けません。指定されたファイルが見つかりません。 "),
                    ui::MB_ICONERROR);
      return false;
    }
  }
  ui::WaitCursor wait;
  TfrmMain* m = frmMain();
  if (m) m->SetLoopMessage(0, 0);
  CreateTableCollector tables;
  try {
    db::Query& q = o->OpenSQL(
        QStringLiteral("SELECT TEXT FROM TABLE(RDSADMIN.RDS_FILE_UTIL.READ_TEXT_FILE(:DIR, :FNAME))"),
        QStringList{dir, sqlFile});
    while (!q.eof() && !ui::IsEscapePressed()) {
      tables.addLine(q.field(0).asString());
      q.next();
    }
    q.close();
  } catch (...) {
    if (m) m->SetDefMessage();
    FImpdpBack = ImpdpFilePath + txtImpdpFile->text();
    throw;
  }
  if (m) m->SetDefMessage();
  const DumpContent c = tables.result();
  FUserList = c.users;
  FTableList = c.tables;
  FImpdpBack = ImpdpFilePath + txtImpdpFile->text();
  return true;
}

ImpdpSettings TfrmImpdp::Settings() const {
  ImpdpSettings s;
  s.mode = rdoMode->checkedId();
  s.dirObj = cmbImpdpDirObj->currentText();
  s.file = txtImpdpFile->text();
  s.log = chkLog->isChecked();
  s.logDirObj = cmbImpdpLogDirObj->currentText();
  s.logFile = txtLogFile->text();
  s.grants = chkGrants->isChecked();
  s.indexes = chkIndexes->isChecked();
  s.rows = chkRows->isChecked();
  s.constraints = chkConstraints->isChecked();
  s.infoDirObj = cmbImpdpInfoDirObj->currentText();
  s.sqlFile = txtIndexFile->text();
  s.existsAction = chkIgnore->isChecked() && chkIgnore->isEnabled();
  s.existsItem = qMax(0, rdoIgnore->checkedId());
  s.reuseDatafiles = chkDestroy->isChecked() && chkDestroy->isEnabled();
  s.skipErrors = OwnerForm() && OwnerForm()->DBVer() >= 180000 && chkSkipError->isChecked();
  s.userLines = UserLines();
  s.tableLines = TableLines();
  s.parameters = txtParam->toPlainText();
  return s;
}

void TfrmImpdp::btnExecClick() {
  if (!CheckSelection(txtImpdpFile)) return;
  if (AppMessageBox(QStringLiteral("インポートを開始します。よろしいですか？"),
                    ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
    return;
  TImpdpOption& o = ImpdpOption;
  o.ImpdpDirObj = cmbImpdpDirObj->currentText();
  o.ImpFile = txtImpdpFile->text();
  o.UserID = txtUserID->text();
  o.Pass = txtPass->text();
  o.Grants = chkGrants->isChecked();
  o.Indexes = chkIndexes->isChecked();
  o.Rows = chkRows->isChecked();
  o.Constraints = chkConstraints->isChecked();
  o.ImpdpInfoDirObj = cmbImpdpInfoDirObj->currentText().trimmed();
  o.IndexFile = txtIndexFile->text();
  o.Ignore = chkIgnore->isChecked();
  o.IgnoreItem = qMax(0, rdoIgnore->checkedId());
  o.Destroy = chkDestroy->isChecked();
  o.ImpPgm = txtPgm->text();
  o.Background = chkBackground->isChecked();
  o.ImpdpLogDirObj = cmbImpdpLogDirObj->currentText().trimmed();
  o.LogFile = txtLogFile->text().trimmed();
  o.UserList = UserListText();
  o.TableList = TableListText();
  o.SkipError = chkSkipError->isChecked();
  o.Parameter = txtParam->toPlainText();
  kxOption.NLS_LANG = txtNLSLANG->text().trimmed();
  RunImpdp();
}

void TfrmImpdp::RunImpdp() { RunClientProgram(ImpdpParameterLines(Settings(), kxOption.UseLowerName)); }

}  // namespace kx::datamove
