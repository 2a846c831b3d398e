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
  chkGrants->setChecked(o.Grants);
  chkIndexes->setChecked(o.Indexes);
  chkRows->setChecked(o.Rows);
  chkConstraints->setChecked(o.Constraints);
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

  tabOption = new QWidget(pagMain);
  tabOption->setObjectName(QStringLiteral("tabOption"));
  auto* ol = new QGridLayout(tabOption);
  auto* objects = new QGroupBox(QStringLiteral(" 同時にエクスポートするオブジェクト "), tabOption);
  auto* objl = new QHBoxLayout(objects);
  auto check = [&](const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, objects);
    c->setObjectName(QLatin1String(name));
    objl->addWidget(c);
    return c;
  };
  chkGrants = check("chkGrants", QStringLiteral("権限"));
  chkIndexes = check("chkIndexes", QStringLiteral("索引"));
  chkRows = check("chkRows", QStringLiteral("データ行"));
  chkConstraints = check("chkConstraints", QStringLiteral("制約"));
  ol->addWidget(objects, 0, 0, 1, 2);
  // The log goes into a directory object too: its list sits beside the log name.
  chkLog->setText(QStringLiteral("ログファイルの生成"));
  auto* logBox = new QGroupBox(QStringLiteral(" ログ "), tabOption);
  auto* ll = new QGridLayout(logBox);
  ll->addWidget(new QLabel(QStringLiteral("ディレクトリオブジェクト"), logBox), 0, 0);
  cmbExpdpLogDirObj = new TkxComboBox(logBox);
  cmbExpdpLogDirObj->setObjectName(QStringLiteral("cmbExpdpLogDirObj"));
  cmbExpdpLogDirObj->setMaxVisibleItems(20);
  ll->addWidget(cmbExpdpLogDirObj, 0, 1);
  ol->addWidget(logBox, 1, 0, 1, 2);
  connect(chkLog, &QCheckBox::toggled, this, [this](bool on) { cmbExpdpLogDirObj->setEnabled(on); });
  ol->addWidget(new QLabel(QStringLiteral("パラメータ"), tabOption), 2, 0, 1, 2);
  txtParam = new QPlainTextEdit(tabOption);
  txtParam->setObjectName(QStringLiteral("txtParam"));
  ol->addWidget(txtParam, 3, 0, 1, 2);
  ol->addWidget(SharedOptions(), 0, 2, 4, 1);
  ol->setRowStretch(3, 1);
  AddPage(tabOption, QStringLiteral("オプション"));
  if (QAction* exec = findChild<QAction*>(QStringLiteral("btnExec")))
    connect(exec, &QAction::triggered, this, [this] { ui::guarded([this] { btnExecClick(); }); });
}

TfrmExpdp* TfrmExpdp::ShowWindow(IObjectListWindow* owner, int mode, const QString& item) {
  if (!owner) return nullptr;
  const QString caption = Spec(ClientTool::Expdp).title + QStringLiteral(" - ") + owner->ConnectionKey();
  TfrmMain* m = frmMain();
  if (m && m->FindWindow<TfrmExpdp>(caption, true)) return nullptr;
  auto* w = new TfrmExpdp(dynamic_cast<QObject*>(owner->Widget()));
  if (m) m->AddChildWindow(w);
  else w->show();
  w->Preselect(mode, item);
  return w;
}

QStringList TfrmExpdp::GetExpdpDirectoryObject() {
  QStringList names;
  TfrmObject* o = OwnerForm();
  if (!o) return names;
  try {
    db::Query& q = o->OpenSQL(QStringLiteral("SELECT DIRECTORY_NAME FROM ALL_DIRECTORIES ORDER BY DIRECTORY_NAME"));
    while (!q.eof()) {
      names << q.field(0).asString();
      q.next();
    }
    q.close();
  } catch (const std::exception& e) {
    AppMessageBox(QString::fromUtf8(e.what()), ui::MB_ICONERROR);
  }
  return names;
}

void TfrmExpdp::fillDirectories(TkxComboBox* combo, const QString& stored) {
  combo->clear();
  combo->addItems(GetExpdpDirectoryObject());
  // The stored name itself first; a name merely containing it only when it is gone.
  int i = stored.isEmpty() ? -1 : combo->findText(stored, Qt::MatchExactly);
  if (i < 0 && !stored.isEmpty()) i = combo->findText(stored, Qt::MatchContains | Qt::MatchCaseSensitive);
  combo->setCurrentIndex(i < 0 ? (combo->count() ? 0 : -1) : i);
}

void TfrmExpdp::ConnectionChanged() {
  TfrmExportBase::ConnectionChanged();
  // Both lists follow the connection: a directory of another database means nothing here.
  fillDirectories(cmbExpdpDirObj, cmbExpdpDirObj->count() ? cmbExpdpDirObj->currentText() : ExpdpOption.ExpdpDirObj);
  fillDirectories(cmbExpdpLogDirObj,
                  cmbExpdpLogDirObj->count() ? cmbExpdpLogDirObj->currentText() : ExpdpOption.ExpdpLogDirObj);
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
