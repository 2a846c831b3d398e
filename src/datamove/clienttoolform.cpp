#include "datamove/clienttoolform.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/mainwin.h"
#include "app/objectlink.h"
#include "common/consoletool.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "common/oraclient.h"
#include "controls/kxedits.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::datamove {

namespace {

// The runner's lines go to the log page as they come.
class LogOutput : public TConsoleOutput {
 public:
  explicit LogOutput(QPlainTextEdit* memo) : memo_(memo) {}
  void AddLine(const QString& line) override { memo_->appendPlainText(line); }
  void Repaint() override { memo_->repaint(); }

 private:
  QPlainTextEdit* memo_;
};

bool readTextFile(const QString& path, QString* text, QString* error) {
  QFile f(path);
  if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
    *error = path.isEmpty() ? QStringLiteral("ログファイル名がありません。") : f.errorString();
    return false;
  }
  *text = QString::fromLocal8Bit(f.readAll());
  return true;
}

}  // namespace

TfrmClientTool::TfrmClientTool(ClientTool tool, QObject* owner, QWidget* parent)
    : TkxForm(owner, parent), FTool(tool) {
  buildShared();
}

TfrmClientTool::~TfrmClientTool() = default;

void TfrmClientTool::buildShared() {
  const ClientToolSpec& spec = Spec(FTool);
  resize(spec.presetWidth > 0 ? spec.presetWidth : 640, 520);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  auto* tol = new QToolBar(this);
  tol->setObjectName(QStringLiteral("tolCmd"));
  tol->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  auto* actExec = new QAction(QIcon::fromTheme(QStringLiteral("media-playback-start")), QStringLiteral("実行(&E)"), this);
  actExec->setObjectName(QStringLiteral("btnExec"));
  tol->addAction(actExec);
  auto* actExit = new QAction(QIcon::fromTheme(QStringLiteral("application-exit")), QStringLiteral("終了(&X)"), this);
  actExit->setObjectName(QStringLiteral("btnExit"));
  connect(actExit, &QAction::triggered, this, &QWidget::close);
  tol->addAction(actExit);
  tol->addSeparator();
  tol->addWidget(new QLabel(QStringLiteral("\u3000データベース"), this));
  cmbDBName = new QComboBox(this);
  cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
  cmbDBName->setMinimumWidth(181);
  cmbDBName->setFocusPolicy(Qt::NoFocus);
  connect(cmbDBName, &QComboBox::activated, this, [this] { ui::guarded([this] { cmbDBNameChange(); }); });
  tol->addWidget(cmbDBName);
  lay->addWidget(tol);

  pagMain = new QTabWidget(this);
  pagMain->setObjectName(QStringLiteral("pagMain"));
  lay->addWidget(pagMain, 1);
  tabLog = new QWidget(pagMain);
  tabLog->setObjectName(QStringLiteral("tabLog"));
  auto* logLay = new QVBoxLayout(tabLog);
  txtLog = new QPlainTextEdit(tabLog);
  txtLog->setObjectName(QStringLiteral("txtLog"));
  txtLog->setReadOnly(true);
  txtLog->setLineWrapMode(QPlainTextEdit::NoWrap);
  logLay->addWidget(txtLog);
  pagMain->addTab(tabLog, QStringLiteral("結果ログ"));
  connect(pagMain, &QTabWidget::currentChanged, this, [this] { pageChanged(); });

  // The shared option controls; the window places the box on its option page.
  FSharedOptions = new QWidget(this);
  auto* g = new QGridLayout(FSharedOptions);
  g->setContentsMargins(0, 0, 0, 0);
  int row = 0;
  auto edit = [&](const char* name) {
    auto* e = new TkxStrEdit(FSharedOptions);
    e->setObjectName(QLatin1String(name));
    return e;
  };
  auto browse = [&](const char* name) {
    auto* b = new QToolButton(FSharedOptions);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("..."));
    return b;
  };
  auto* users = new QGroupBox(QStringLiteral(" 接続ユーザーID "), FSharedOptions);
  users->setObjectName(QStringLiteral("rdoUserID"));
  auto* ug = new QGridLayout(users);
  rdoCurrentUser = new QRadioButton(QStringLiteral("現行ユーザーIDを使用"), users);
  rdoGivenUser = new QRadioButton(QStringLiteral("ユーザーIDを指定"), users);
  rdoCurrentUser->setChecked(true);
  lblUserID = new QLabel(QStringLiteral("(ユーザーID)"), users);
  lblPass = new QLabel(FTool == ClientTool::Loader ? QStringLiteral("(パスワードﾞ)") : QStringLiteral("(パスワード)"),
                       users);
  txtUserID = new TkxStrEdit(users);
  txtUserID->setObjectName(QStringLiteral("txtUserID"));
  txtPass = new TkxStrEdit(users);
  txtPass->setObjectName(QStringLiteral("txtPass"));
  txtPass->setEchoMode(QLineEdit::Password);
  ug->addWidget(rdoCurrentUser, 0, 0, 1, 2);
  ug->addWidget(rdoGivenUser, 1, 0, 1, 2);
  ug->addWidget(lblUserID, 2, 0);
  ug->addWidget(txtUserID, 2, 1);
  ug->addWidget(lblPass, 3, 0);
  ug->addWidget(txtPass, 3, 1);
  connect(rdoCurrentUser, &QRadioButton::toggled, this, [this] { rdoUserIDClick(); });
  g->addWidget(users, row++, 0, 1, 3);

  if (Spec(FTool).nlsLang) {
    g->addWidget(new QLabel(QStringLiteral("NLS_LANG"), FSharedOptions), row, 0);
    txtNLSLANG = edit("txtNLSLANG");
    g->addWidget(txtNLSLANG, row++, 1, 1, 2);
  }
  const bool classic = FTool == ClientTool::Exp || FTool == ClientTool::Imp;
  chkBackground = new QCheckBox(classic ? QStringLiteral("バッググラウンド実行") : QStringLiteral("バックグラウンド実行"),
                                FSharedOptions);
  chkBackground->setObjectName(QStringLiteral("chkBackground"));
  g->addWidget(chkBackground, row++, 0, 1, 3);
  if (FTool != ClientTool::Loader) {
    chkLog = new QCheckBox(QStringLiteral("ログ出力"), FSharedOptions);
    chkLog->setObjectName(QStringLiteral("chkLog"));
    txtLogFile = edit("txtLogFile");
    btnLogFile = browse("btnLogFile");
    g->addWidget(chkLog, row, 0);
    g->addWidget(txtLogFile, row, 1);
    g->addWidget(btnLogFile, row++, 2);
    connect(chkLog, &QCheckBox::toggled, this, [this] { chkLogClick(); });
    connect(btnLogFile, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnLogFileClick(); }); });
    // Data Pump logs into a directory object on the server: nothing to browse here.
    if (FTool == ClientTool::Expdp || FTool == ClientTool::Impdp) btnLogFile->hide();
  }
  g->addWidget(new QLabel(QStringLiteral("使用ツール"), FSharedOptions), row, 0);
  txtPgm = edit("txtPgm");
  btnPgm = browse("btnPgm");
  g->addWidget(txtPgm, row, 1);
  g->addWidget(btnPgm, row++, 2);
  connect(btnPgm, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnPgmClick(); }); });
  rdoUserIDClick();
}

QGridLayout* TfrmClientTool::MakeOptionPage() {
  tabOption = new QWidget(pagMain);
  tabOption->setObjectName(QStringLiteral("tabOption"));
  return new QGridLayout(tabOption);
}

void TfrmClientTool::FinishOptionPage(QGridLayout* grid, int rows) {
  grid->addWidget(FSharedOptions, 0, grid->columnCount(), rows, 1);
  grid->setRowStretch(rows, 1);
  AddPage(tabOption, QStringLiteral("オプション"));
}

QGroupBox* TfrmClientTool::AddObjectBoxes(QGridLayout* grid, int row, const QString& title) {
  auto* box = new QGroupBox(title, tabOption);
  auto* lay = new QHBoxLayout(box);
  auto check = [&](const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, box);
    c->setObjectName(QLatin1String(name));
    lay->addWidget(c);
    return c;
  };
  chkGrants = check("chkGrants", QStringLiteral("権限"));
  chkIndexes = check("chkIndexes", QStringLiteral("索引"));
  chkRows = check("chkRows", QStringLiteral("データ行"));
  chkConstraints = check("chkConstraints", QStringLiteral("制約"));
  grid->addWidget(box, row, 0, 1, 3);
  return box;
}

void TfrmClientTool::SetObjectBoxes(bool grants, bool indexes, bool rows, bool constraints) {
  chkGrants->setChecked(grants);
  chkIndexes->setChecked(indexes);
  chkRows->setChecked(rows);
  chkConstraints->setChecked(constraints);
}

TkxNumEdit* TfrmClientTool::AddNumberBox(QGridLayout* grid, int row, const char* name, const QString& label) {
  grid->addWidget(new QLabel(label, tabOption), row, 0);
  auto* e = new TkxNumEdit(tabOption);
  e->setObjectName(QLatin1String(name));
  grid->addWidget(e, row, 1, 1, 2);
  return e;
}

QButtonGroup* TfrmClientTool::AddRadioGroup(QGridLayout* grid, int row, const char* name, const QString& title,
                                            const QStringList& items) {
  auto* box = new QGroupBox(title, tabOption);
  box->setObjectName(QLatin1String(name));
  auto* lay = new QHBoxLayout(box);
  auto* group = new QButtonGroup(box);
  for (int i = 0; i < items.size(); ++i) {
    auto* r = new QRadioButton(items[i], box);
    group->addButton(r, i);
    lay->addWidget(r);
  }
  grid->addWidget(box, row, 0, 1, 3);
  return group;
}

QCheckBox* TfrmClientTool::AddCheck(QGridLayout* grid, int row, const char* name, const QString& caption) {
  auto* c = new QCheckBox(caption, tabOption);
  c->setObjectName(QLatin1String(name));
  grid->addWidget(c, row, 0, 1, 3);
  return c;
}

void TfrmClientTool::FillDirectories(TkxComboBox* combo, const QString& stored, const QString& sql) {
  combo->clear();
  if (TfrmObject* o = OwnerForm()) {
    try {
      db::Query& q = o->OpenSQL(sql);
      while (!q.eof()) {
        combo->addItem(q.field(0).asString());
        q.next();
      }
      q.close();
    } catch (const std::exception& e) {
      AppMessageBox(QString::fromUtf8(e.what()), ui::MB_ICONERROR);
    }
  }
  // The stored name itself first; a name merely containing it only when it is gone.
  int i = stored.isEmpty() ? -1 : combo->findText(stored, Qt::MatchExactly);
  if (i < 0 && !stored.isEmpty()) i = combo->findText(stored, Qt::MatchContains | Qt::MatchCaseSensitive);
  combo->setCurrentIndex(i < 0 ? (combo->count() ? 0 : -1) : i);
}

bool TfrmClientTool::BringForward(const QMetaObject& cls, ClientTool tool, IObjectListWindow* owner) {
  TfrmMain* m = frmMain();
  return m && m->FindWindow(cls, Spec(tool).title + QStringLiteral(" - ") + owner->ConnectionKey(), true);
}

void TfrmClientTool::ShowChild(TfrmClientTool* w) {
  if (TfrmMain* m = frmMain()) m->AddChildWindow(w);
  else w->show();
}

void TfrmClientTool::AddPage(QWidget* page, const QString& caption) {
  pagMain->insertTab(pagMain->indexOf(tabLog), page, caption);
}

void TfrmClientTool::FinishCreate() {
  pagMain->setCurrentIndex(0);
  InitForm();
  CreateTaskButton();
  SetFormIcon(Spec(FTool).icon);
  CopyConnectionList(cmbDBName);
  cmbDBNameChange();
}

void TfrmClientTool::SetSharedOptions(const QString& program, const QString& userID, const QString& password,
                                      const QString& logFile, bool background) {
  txtPgm->setText(DefaultProgram(FTool, program, OracleHomeDir));
  if (txtNLSLANG) txtNLSLANG->setText(kxOption.NLS_LANG);
  if (!userID.trimmed().isEmpty()) {
    rdoGivenUser->setChecked(true);
    txtUserID->setText(userID);
    txtPass->setText(password);
  } else {
    rdoCurrentUser->setChecked(true);
  }
  rdoUserIDClick();
  if (chkLog) {
    chkLog->setChecked(!logFile.isEmpty());
    chkLogClick();
    txtLogFile->setText(logFile);
  }
  chkBackground->setChecked(background);
}

QString TfrmClientTool::CaptionKey() const {
  return OwnerLink() ? OwnerLink()->ConnectionKey() : QString();
}

void TfrmClientTool::rdoUserIDClick() {
  const bool given = rdoGivenUser->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{txtUserID, txtPass, lblUserID, lblPass}) w->setEnabled(given);
  if (!given) {
    txtUserID->clear();
    txtPass->clear();
  }
}

void TfrmClientTool::chkLogClick() {
  if (!chkLog) return;
  txtLogFile->setEnabled(chkLog->isChecked());
  btnLogFile->setEnabled(chkLog->isChecked());
  if (!chkLog->isChecked()) txtLogFile->clear();
}

void TfrmClientTool::btnPgmClick() {
  const QString chosen = ui::getOpenFileName(this, QStringLiteral("使用ツールの選択"), txtPgm->text(),
                                             QStringLiteral("実行ファイル(*);;すべてのファイル(*)"));
  if (!chosen.isEmpty()) txtPgm->setText(chosen);
}

void TfrmClientTool::btnLogFileClick() {
  QString chosen = ui::getSaveFileName(this, QStringLiteral("ログ出力の設定"), txtLogFile->text(),
                                       QStringLiteral("ログファイル(*.LOG *.log);;すべてのファイル(*)"));
  if (chosen.isEmpty()) return;
  if (!IsKnownFileExt(chosen)) chosen += QStringLiteral(".LOG");
  txtLogFile->setText(chosen);
}

void TfrmClientTool::pageChanged() {
  if (pagMain->currentWidget() != tabLog || !isEnabled() || !txtLogFile) return;
  const QString name = txtLogFile->text().trimmed();
  if (name.isEmpty()) return;
  QString text, error;
  if (readTextFile(name, &text, &error)) txtLog->setPlainText(text);
}

void TfrmClientTool::cmbDBNameChange() {
  if (cmbDBName->currentIndex() >= 0) {
    auto* link = reinterpret_cast<IObjectListWindow*>(cmbDBName->currentData().value<quintptr>());
    if (link) SetOwnerForm(link);
    SelectOwnerConnection();
  }
  const QString key = CaptionKey();
  setWindowTitle(Spec(FTool).title + QStringLiteral(" - ") + key);
  SetTaskCaption(key);
  ConnectionChanged();
}

void TfrmClientTool::DBChange(QObject*) {
  CopyConnectionList(cmbDBName);
  if (cmbDBName->currentIndex() < 0) close();
}

void TfrmClientTool::LoadLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\") + Spec(FTool).layoutKey, true)) return;
  if (!isMaximized() && !isMinimized())
    resize(r.GetInteger(QStringLiteral("Width"), width()), r.GetInteger(QStringLiteral("Height"), height()));
  r.CloseKey();
}

void TfrmClientTool::SaveLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\") + Spec(FTool).layoutKey, true)) return;
  if (!isMaximized() && !isMinimized()) {
    r.WriteInteger(QStringLiteral("Width"), width());
    r.WriteInteger(QStringLiteral("Height"), height());
  }
  r.CloseKey();
}

void TfrmClientTool::Refuse(const QString& message, QWidget* control) {
  AppMessageBox(message, ui::MB_ICONWARNING);
  for (QWidget* w = control; w; w = w->parentWidget()) {
    const int i = pagMain->indexOf(w);
    if (i >= 0) {
      pagMain->setCurrentIndex(i);
      break;
    }
  }
  if (control) control->setFocus();
}

QString TfrmClientTool::logonText() const {
  if (rdoGivenUser->isChecked()) {
    TfrmObject* o = OwnerForm();
    const QString database = o ? o->dbsMain().params().value(QStringLiteral("Database")) : QString();
    return GivenUserLogon(FTool, txtUserID->text(), txtPass->text(), database);
  }
  TfrmObject* o = OwnerForm();
  return o ? GetConnectString(o->dbsMain()) : QString();
}

void TfrmClientTool::RunClientProgram(const QStringList& parameterLines) {
  const ClientToolSpec& spec = Spec(FTool);
  const QString nls = txtNLSLANG ? txtNLSLANG->text().trimmed() : QString();
  QString error;
  if (!WriteParameterFile(kxOption.TempDir, spec.parFile, parameterLines, nls, &error)) {
    AppMessageBox(error, ui::MB_ICONERROR);
    return;
  }
  txtLog->clear();
  TConsoleCommand cmd;
  cmd.Program = txtPgm->text();
  cmd.ConnectString = logonText();
  cmd.ParFileLines = parameterLines;
  if (chkBackground->isChecked()) {
    if (!StartConsoleTool(cmd, nls, &error))
      AppMessageBox(txtPgm->text() + QStringLiteral(" の実行に失敗しました。"), ui::MB_ICONWARNING);
    else
      AppMessageBox(StartMessage(FTool), ui::MB_ICONINFORMATION);
    return;
  }
  pagMain->setCurrentWidget(tabLog);
  LogOutput out(txtLog);
  TConsoleResult result;
  const bool started = ExecConsoleTool(cmd, &out, nls, &result);
  const RunVerdict v = CapturedRunVerdict(FTool, txtPgm->text(), started, result.Crashed, result.ExitCode);
  const QString logName = txtLogFile ? txtLogFile->text().trimmed() : QString();
  if (spec.ruleB) {
    if (started && !txtLog->toPlainText().trimmed().isEmpty() && !logName.isEmpty()) {
      QString text;
      if (readTextFile(logName, &text, &error)) txtLog->setPlainText(text);
    }
    AppMessageBox(v.message, v.ok ? ui::MB_ICONINFORMATION : ui::MB_ICONWARNING);
    return;
  }
  AppMessageBox(v.message, v.ok ? ui::MB_ICONINFORMATION : ui::MB_ICONWARNING);
  if (txtLog->toPlainText().trimmed().isEmpty()) {
    QString text;
    if (readTextFile(logName, &text, &error))
      txtLog->setPlainText(text);
    else
      AppMessageBox(error, ui::MB_ICONERROR);
  }
}

}  // namespace kx::datamove
