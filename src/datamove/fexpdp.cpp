#include "datamove/fexpdp.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "app/frmobject.h"
#include "app/mainwin.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "datamove/selectlists.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::datamove {

TfrmExpdp::TfrmExpdp(QObject* owner, QWidget* parent) : TfrmExportBase(ClientTool::Expdp, owner, parent) {
  setObjectName(QStringLiteral("frmExpdp"));
  buildPages();
  const TExpdpOption& o = ExpdpOption;
  txtExpdpFile->setText(o.ExpdpFile);
  SetObjectBoxes(o.Grants, o.Indexes, o.Rows, o.Constraints);
  txtParam->setPlainText(o.Parameter);
  SetSharedOptions(o.ExpPgm, o.UserID, o.Pass, o.LogFile, o.Background);
  cmbExpdpLogDirObj->setEnabled(chkLog->isChecked());
  FinishCreate();  // the connection's directories are filled there
}

TfrmExpdp::~TfrmExpdp() = default;

void TfrmExpdp::buildPages() {
  FileRow()->addWidget(new QLabel(QStringLiteral("ディレクトリオブジェクト"), tabSelect));
  cmbExpdpDirObj = new TkxComboBox(tabSelect);
  cmbExpdpDirObj->setObjectName(QStringLiteral("cmbExpdpDirObj"));
  cmbExpdpDirObj->setMaxVisibleItems(20);
  FileRow()->addWidget(cmbExpdpDirObj, 1);
  FileRow()->addWidget(new QLabel(QStringLiteral("ファイル名"), tabSelect));
  txtExpdpFile = new TkxStrEdit(tabSelect);
  txtExpdpFile->setObjectName(QStringLiteral("txtExpdpFile"));
  FileRow()->addWidget(txtExpdpFile, 1);

  QGridLayout* ol = MakeOptionPage();
  AddObjectBoxes(ol, 0, QStringLiteral(" 同時にエクスポートするオブジェクト "));
  // The log goes into a directory object too: its list sits above the log name.
  chkLog->setText(QStringLiteral("ログファイルの生成"));
  ol->addWidget(new QLabel(QStringLiteral("ログのディレクトリオブジェクト"), tabOption), 1, 0);
  cmbExpdpLogDirObj = new TkxComboBox(tabOption);
  cmbExpdpLogDirObj->setObjectName(QStringLiteral("cmbExpdpLogDirObj"));
  cmbExpdpLogDirObj->setMaxVisibleItems(20);
  ol->addWidget(cmbExpdpLogDirObj, 1, 1, 1, 2);
  connect(chkLog, &QCheckBox::toggled, this, [this](bool on) { cmbExpdpLogDirObj->setEnabled(on); });
  ol->addWidget(new QLabel(QStringLiteral("パラメータ"), tabOption), 2, 0, 1, 3);
  txtParam = new QPlainTextEdit(tabOption);
  txtParam->setObjectName(QStringLiteral("txtParam"));
  ol->addWidget(txtParam, 3, 0, 1, 3);
  FinishOptionPage(ol, 4);
  ol->setRowStretch(3, 1);
  if (QAction* exec = findChild<QAction*>(QStringLiteral("btnExec")))
    connect(exec, &QAction::triggered, this, [this] { ui::guarded([this] { btnExecClick(); }); });
}

TfrmExpdp* TfrmExpdp::ShowWindow(IObjectListWindow* owner, int mode, const QString& item) {
  if (!owner || BringForward(staticMetaObject, ClientTool::Expdp, owner)) return nullptr;
  auto* w = new TfrmExpdp(dynamic_cast<QObject*>(owner->Widget()));
  ShowChild(w);
  w->Preselect(mode, item);
  return w;
}

void TfrmExpdp::ConnectionChanged() {
  TfrmExportBase::ConnectionChanged();
  // Both lists follow the connection: a directory of another database means nothing here.
  static const QString sql = QStringLiteral("SELECT DIRECTORY_NAME FROM ALL_DIRECTORIES ORDER BY DIRECTORY_NAME");
  FillDirectories(cmbExpdpDirObj, cmbExpdpDirObj->count() ? cmbExpdpDirObj->currentText() : ExpdpOption.ExpdpDirObj,
                  sql);
  FillDirectories(cmbExpdpLogDirObj,
                  cmbExpdpLogDirObj->count() ? cmbExpdpLogDirObj->currentText() : ExpdpOption.ExpdpLogDirObj, sql);
}

ExpdpSettings TfrmExpdp::Settings() const {
  ExpdpSettings s;
  s.mode = rdoMode->checkedId();
  s.dirObj = cmbExpdpDirObj->currentText();
  s.file = txtExpdpFile->text();
  s.log = chkLog->isChecked();
  s.logDirObj = cmbExpdpLogDirObj->currentText();
  s.logFile = txtLogFile->text();
  s.grants = chkGrants->isChecked();
  s.indexes = chkIndexes->isChecked();
  s.rows = chkRows->isChecked();
  s.constraints = chkConstraints->isChecked();
  s.parameters = txtParam->toPlainText();
  s.selected = lists->Selected();
  return s;
}

void TfrmExpdp::btnExecClick() {
  const int mode = rdoMode->checkedId();
  if (mode < 0) return Refuse(QStringLiteral("エクスポート方法を選択して下さい。"), ModeBox());
  if (cmbExpdpDirObj->currentText().trimmed().isEmpty())
    return Refuse(QStringLiteral("ディレクトリオブジェクトを入力して下さい。"), cmbExpdpDirObj);
  if (txtExpdpFile->text().trimmed().isEmpty())
    return Refuse(QStringLiteral("出力ファイル名を入力して下さい。"), txtExpdpFile);
  if (mode >= 1 && lists->lstSelect->topLevelItemCount() == 0)
    return Refuse(QStringLiteral("対象オブジェクトを選択して下さい。"), txtExpdpFile);
  if (cmbExpdpLogDirObj->currentText().trimmed().isEmpty())
    return Refuse(QStringLiteral("ログのディレクトリオブジェクトを入力して下さい。"), cmbExpdpLogDirObj);
  if (chkLog->isChecked() && txtLogFile->text().isEmpty())
    return Refuse(QStringLiteral("ログ出力ファイルを入力して下さい。"), txtLogFile);
  if (AppMessageBox(QStringLiteral("エクスポートを開始します。よろしいですか？"),
                    ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
    return;
  // A dump the workstation can see in the directory's folder is not overwritten.
  try {
    if (TfrmObject* o = OwnerForm()) {
      db::Query& q = o->OpenSQL(QStringLiteral("SELECT DIRECTORY_PATH FROM ALL_DIRECTORIES WHERE DIRECTORY_NAME = ") +
                                QuoteLiteral(cmbExpdpDirObj->currentText()));
      if (!q.eof()) {
        ImpdpFilePath = q.field(0).asString();
        if (!ImpdpFilePath.endsWith(QLatin1Char('/'))) ImpdpFilePath += QLatin1Char('/');
      }
      q.close();
      if (!ImpdpFilePath.isEmpty() && QFileInfo(ImpdpFilePath + txtExpdpFile->text()).isFile()) {
        Refuse(QStringLiteral("指定したファイルは既に存在しています。別名で保存してください。"), txtExpdpFile);
        return;
      }
    }
  } catch (const std::exception&) {
    // The test is a courtesy: a failure of it does not stop the run.
  }
  TExpdpOption& o = ExpdpOption;
  o.ExpdpDirObj = cmbExpdpDirObj->currentText();
  o.ExpdpFile = txtExpdpFile->text();
  o.UserID = txtUserID->text();
  o.Pass = txtPass->text();
  o.ExpPgm = txtPgm->text();
  o.Grants = chkGrants->isChecked();
  o.Indexes = chkIndexes->isChecked();
  o.Rows = chkRows->isChecked();
  o.Constraints = chkConstraints->isChecked();
  o.Background = chkBackground->isChecked();
  o.ExpdpLogDirObj = cmbExpdpLogDirObj->currentText().trimmed();
  o.LogFile = txtLogFile->text().trimmed();
  o.Parameter = txtParam->toPlainText().trimmed();
  kxOption.NLS_LANG = txtNLSLANG->text().trimmed();
  RunExpdp();
}

void TfrmExpdp::RunExpdp() { RunClientProgram(ExpdpParameterLines(Settings(), kxOption.UseLowerName)); }

}  // namespace kx::datamove
