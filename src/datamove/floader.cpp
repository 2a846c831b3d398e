#include "datamove/floader.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

#include "app/frmobject.h"
#include "app/mainwin.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "datamove/loaderdata.h"
#include "datamove/selectlists.h"
#include "platform/db/connection.h"
#include "platform/db/dbtypes.h"
#include "platform/db/query.h"
#include "platform/text/encoding.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::datamove {

namespace {

QString numberText(int value) { return value == 0 ? QString() : QString::number(value); }

}  // namespace

TfrmLoader::TfrmLoader(QObject* owner, QWidget* parent) : TfrmClientTool(ClientTool::Loader, owner, parent) {
  setObjectName(QStringLiteral("frmLoader"));
  buildPages();
  const TLoadOption& o = LoadOption;
  txtSaveDir->setText(o.SaveDir);
  chkCtlFile->setChecked(o.WriteCtlFile);
  chkDataFile->setChecked(o.WriteDataFile);
  txtControlFile->setText(o.ControlFile);
  txtDataFile->setText(o.DataFile);
  txtBadFile->setText(o.BadFile);
  txtDiscardFile->setText(o.DiscardFile);
  txtDiscard->setText(numberText(o.Discard));
  txtSkip->setText(numberText(o.Skip));
  txtLoad->setText(numberText(o.Load));
  txtErrors->setText(numberText(o.Errors));
  txtRows->setText(numberText(o.Rows));
  txtBindSize->setText(numberText(o.BindSize));
  chkDirect->setChecked(o.Direct);
  SetSharedOptions(o.Loader, o.UserID, o.Pass, QString(), o.Background);
  txtLogFile->setText(o.LogFile);
  FinishCreate();
}

TfrmLoader::~TfrmLoader() = default;

void TfrmLoader::buildPages() {
  tabUnload = new QWidget(pagMain);
  tabUnload->setObjectName(QStringLiteral("tabUnload"));
  auto* ul = new QVBoxLayout(tabUnload);
  auto* dirRow = new QHBoxLayout();
  dirRow->addWidget(new QLabel(QStringLiteral("保存先"), tabUnload));
  txtSaveDir = new TkxStrEdit(tabUnload);
  txtSaveDir->setObjectName(QStringLiteral("txtSaveDir"));
  dirRow->addWidget(txtSaveDir, 1);
  auto* btnDir = new QToolButton(tabUnload);
  btnDir->setObjectName(QStringLiteral("btnExpFile"));
  btnDir->setText(QStringLiteral("..."));
  connect(btnDir, &QToolButton::clicked, this, [this] {
    const QString d = ui::getExistingDirectory(this, QStringLiteral("出力先を選択して下さい。"), txtSaveDir->text());
    if (!d.isEmpty()) txtSaveDir->setText(d);
  });
  dirRow->addWidget(btnDir);
  ul->addLayout(dirRow);
  chkCtlFile = new QCheckBox(QStringLiteral("制御ファイルを出力する(*.CTL)"), tabUnload);
  chkCtlFile->setObjectName(QStringLiteral("chkCtlFile"));
  chkDataFile = new QCheckBox(QStringLiteral("データファイルを出力する(*.DAT)"), tabUnload);
  chkDataFile->setObjectName(QStringLiteral("chkDataFile"));
  ul->addWidget(chkCtlFile);
  ul->addWidget(chkDataFile);
  lists = new TSelectionLists(tabUnload);
  lists->SetTwoColumns(true);
  ul->addWidget(lists, 1);
  AddPage(tabUnload, QStringLiteral("DB→ファイル"));

  tabLoad = new QWidget(pagMain);
  tabLoad->setObjectName(QStringLiteral("tabLoad"));
  auto* ll = new QGridLayout(tabLoad);
  int row = 0;
  auto fileBox = [&](const char* name, const QString& label) {
    ll->addWidget(new QLabel(label, tabLoad), row, 0);
    auto* e = new TkxStrEdit(tabLoad);
    e->setObjectName(QLatin1String(name));
    ll->addWidget(e, row++, 1, 1, 2);
    return e;
  };
  // A "..." button beside a box, choosing an existing file for it.
  auto browse = [&](TkxStrEdit* box, const char* name, const QString& title, const QString& filter,
                    std::function<void()> chosen) {
    ll->removeWidget(box);
    ll->addWidget(box, row - 1, 1);
    auto* b = new QToolButton(tabLoad);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("..."));
    ll->addWidget(b, row - 1, 2);
    connect(b, &QToolButton::clicked, this, [this, box, title, filter, chosen] {
      const QString f = ui::getOpenFileName(this, title, box->text(), filter);
      if (f.isEmpty()) return;
      box->setText(f);
      if (chosen) chosen();
    });
  };
  txtControlFile = fileBox("txtControlFile", QStringLiteral("制御ファイル"));
  connect(txtControlFile, &QLineEdit::editingFinished, this, [this] { txtControlFileExit(); });
  browse(txtControlFile, "btnLoadFile", QStringLiteral("制御ファイルの選択"),
         QStringLiteral("制御ファイル(*.CTL *.ctl);;すべてのファイル(*)"), [this] { txtControlFileExit(); });
  txtDataFile = fileBox("txtDataFile", QStringLiteral("データファイル"));
  browse(txtDataFile, "btnDataFile", QStringLiteral("データファイルの選択"),
         QStringLiteral("データファイル(*.DAT *.dat);;すべてのファイル(*)"), nullptr);
  txtLogFile = fileBox("txtLogFile", QStringLiteral("ログファイル"));
  txtBadFile = fileBox("txtBadFile", QStringLiteral("不良ファイル"));
  txtDiscardFile = fileBox("txtDiscardFile", QStringLiteral("廃棄ファイル"));
  auto num = [&](const char* name, const QString& label) {
    ll->addWidget(new QLabel(label, tabLoad), row, 0);
    auto* e = new TkxNumEdit(tabLoad);
    e->setObjectName(QLatin1String(name));
    ll->addWidget(e, row++, 1);
    return e;
  };
  txtDiscard = num("txtDiscard", QStringLiteral("許容廃棄レコード数"));
  txtSkip = num("txtSkip", QStringLiteral("読み飛ばすレコード数"));
  txtLoad = num("txtLoad", QStringLiteral("ロードするレコード数"));
  txtErrors = num("txtErrors", QStringLiteral("許容エラー数"));
  txtRows = num("txtRows", QStringLiteral("コミットあたり行数"));
  txtBindSize = num("txtBindSize", QStringLiteral("バインド配列数(バイト)"));
  chkDirect = new QCheckBox(QStringLiteral("ダイレクトロード"), tabLoad);
  chkDirect->setObjectName(QStringLiteral("chkDirect"));
  ll->addWidget(chkDirect, row++, 0, 1, 2);
  ll->addWidget(SharedOptions(), 0, 3, row, 1);
  ll->setRowStretch(row, 1);
  AddPage(tabLoad, QStringLiteral("ファイル→DB"));
  if (QAction* exec = findChild<QAction*>(QStringLiteral("btnExec")))
    connect(exec, &QAction::triggered, this, [this] { ui::guarded([this] { btnExecClick(); }); });
}

TfrmLoader* TfrmLoader::ShowWindow(IObjectListWindow* owner, const QString& item) {
  if (!owner || BringForward(staticMetaObject, ClientTool::Loader, owner)) return nullptr;
  auto* w = new TfrmLoader(dynamic_cast<QObject*>(owner->Widget()));
  ShowChild(w);
  for (const QString& line : item.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
    const int dot = line.indexOf(QLatin1Char('.'));
    if (dot <= 0) continue;
    w->lists->AddSelected(line.left(dot), line.mid(dot + 1));
    w->lists->TakeAvailable(line.left(dot), line.mid(dot + 1));
  }
  return w;
}

void TfrmLoader::ConnectionChanged() { LoadTableList(); }

void TfrmLoader::LoadTableList() {
  ui::WaitCursor wait;
  lists->Clear();
  TfrmObject* o = OwnerForm();
  if (!o) return;
  try {
    db::Query& q = o->OpenSQL(QStringLiteral("SELECT RTRIM(OWNER), OBJECT_NAME FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'TABLE'"));
    while (!q.eof()) {
      lists->AddAvailable(q.field(0).asString(), q.field(1).asString());
      q.next();
    }
    q.close();
  } catch (const std::exception& e) {
    AppMessageBox(QString::fromUtf8(e.what()), ui::MB_ICONERROR);
  }
  lists->lstAll->SortItems();
}

void TfrmLoader::txtControlFileExit() {
  const QString ctl = txtControlFile->text();
  if (ctl.trimmed().isEmpty()) return;
  const QFileInfo fi(ctl);
  txtDataFile->setText(fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".DAT"));
  QString logDir = QFileInfo(LoadOption.LogFile).path();
  if (LoadOption.LogFile.isEmpty() || logDir == QLatin1String(".")) logDir = kxOption.TempDir;
  if (!logDir.endsWith(QLatin1Char('/'))) logDir += QLatin1Char('/');
  txtLogFile->setText(logDir + fi.completeBaseName() + QStringLiteral(".LOG"));
}

void TfrmLoader::btnExecClick() {
  if (pagMain->currentWidget() == tabUnload) {
    if (txtSaveDir->text().trimmed().isEmpty())
      return Refuse(QStringLiteral("保存先ディレクトリ名を入力して下さい。"), txtSaveDir);
    if (kxOption.Encoding == 1) {
      AppMessageBox(QStringLiteral("オプション設定がUTF-7に設定されている為、出力できません。"), ui::MB_ICONWARNING);
      return;
    }
    if (AppMessageBox(QStringLiteral("データベースの内容をファイルに書き込みます。よろしいですか？"),
                      ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
      return;
    if (!txtSaveDir->text().endsWith(QLatin1Char('/'))) txtSaveDir->setText(txtSaveDir->text().trimmed() + QLatin1Char('/'));
    LoadOption.SaveDir = txtSaveDir->text();
    LoadOption.WriteCtlFile = chkCtlFile->isChecked();
    LoadOption.WriteDataFile = chkDataFile->isChecked();
    UnloadTables();
    return;
  }
  if (pagMain->currentWidget() != tabLoad) return;
  if (txtControlFile->text().trimmed().isEmpty())
    return Refuse(QStringLiteral("制御ファイル名を入力して下さい。"), txtControlFile);
  if (!QFileInfo(txtControlFile->text()).isFile())
    return Refuse(QStringLiteral("制御ファイルが見つかりません。"), txtControlFile);
  if (!txtDataFile->text().trimmed().isEmpty() && !QFileInfo(txtDataFile->text()).isFile())
    return Refuse(QStringLiteral("データファイルが見つかりません。"), txtDataFile);
  if (AppMessageBox(QStringLiteral("ファイルの内容をデータベースに読み込みます。よろしいですか？"),
                    ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
    return;
  TLoadOption& o = LoadOption;
  o.ControlFile = txtControlFile->text();
  o.DataFile = txtDataFile->text();
  o.LogFile = txtLogFile->text();
  o.BadFile = txtBadFile->text();
  o.DiscardFile = txtDiscardFile->text();
  o.UserID = txtUserID->text();
  o.Pass = txtPass->text();
  o.Discard = txtDiscard->ValueInt();
  o.Skip = txtSkip->ValueInt();
  o.Load = txtLoad->ValueInt();
  o.Errors = txtErrors->ValueInt();
  o.Rows = txtRows->ValueInt();
  o.BindSize = txtBindSize->ValueInt();
  o.Direct = chkDirect->isChecked();
  o.Background = chkBackground->isChecked();
  o.Loader = txtPgm->text();
  RunLoader();
}

void TfrmLoader::RunLoader() {
  LoadSettings s;
  s.controlFile = txtControlFile->text();
  s.dataFile = txtDataFile->text();
  s.logFile = txtLogFile->text();
  s.badFile = txtBadFile->text();
  s.discardFile = txtDiscardFile->text();
  s.discard = txtDiscard->text();
  s.skip = txtSkip->text();
  s.load = txtLoad->text();
  s.errors = txtErrors->text();
  s.rows = txtRows->text();
  s.bindSize = txtBindSize->text();
  s.direct = chkDirect->isChecked();
  RunClientProgram(LoadParameterLines(s));
}

int TfrmLoader::unloadTable(const QString& owner, const QString& table, const QString& saveDir) {
  TfrmObject* o = OwnerForm();
  std::vector<LoaderColumn> columns;
  {
    db::Query& q = o->OpenSQL(LoaderColumnQuery(o->DBVer()), QStringList{owner, table});
    while (!q.eof()) {
      columns.push_back({q.field(0).asString(), q.field(1).asString(),
                         q.field(2).asString() == QLatin1String("YES"), q.field(3).asInteger()});
      q.next();
    }
    q.close();
  }
  const LoaderTable t = BuildLoaderTable(owner, table, columns, kxOption.Encoding);
  const QString base = saveDir + owner + QLatin1Char('.') + table;
  if (LoadOption.WriteCtlFile) {
    QFile ctl(base + QStringLiteral(".CTL"));
    if (!ctl.open(QIODevice::WriteOnly | QIODevice::Truncate))
      throw std::runtime_error(ctl.errorString().toStdString());
    ctl.write(text::toAnsi(JoinLinesCrLf(t.controlLines)));
  }
  if (!LoadOption.WriteDataFile) return 0;
  QFile dat(base + QStringLiteral(".DAT"));
  if (!dat.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error(dat.errorString().toStdString());
  const text::Encoding enc = GetFileEncoding(kxOption.Encoding);
  dat.write(text::byteOrderMark(enc));
  db::Query q(&o->dbsMain());
  q.setExpansion(false);
  q.options().rowsetSize = 1000;
  // rows already written are let go: a table of any size unloads in little memory
  q.options().forwardOnly = true;
  q.setSQL(LoaderDataQuery(owner, table, t.selectList));
  q.open();
  const int withBreaks = WriteLoaderData(q, t, enc, dat);
  q.close();
  return withBreaks;
}

void TfrmLoader::UnloadTables() {
  QStringList broken;
  try {
    ui::WaitCursor wait;
    for (const auto& [owner, table] : lists->Selected()) {
      const int n = unloadTable(owner, table, txtSaveDir->text());
      if (n > 0) broken << QStringLiteral("%1.%2: %3").arg(owner, table).arg(n);
    }
  } catch (...) {
    AppMessageBox(QStringLiteral("処理を完了しました。"), ui::MB_ICONINFORMATION);
    throw;
  }
  // A line break inside a value ends the record for the loader: say where they are.
  if (broken.isEmpty())
    AppMessageBox(QStringLiteral("処理を完了しました。"), ui::MB_ICONINFORMATION);
  else
    AppMessageBox(QStringLiteral("処理を完了しました。\r\n改行を含む値があります。ロードできない行があります。\r\n") +
                      broken.join(QStringLiteral("\r\n")),
                  ui::MB_ICONWARNING);
}

}  // namespace kx::datamove
