#include "datamove/fimp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/mainwin.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "controls/kxedits.h"
#include "datamove/impdata.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::datamove {

TfrmImp::TfrmImp(QObject* owner, QWidget* parent) : TfrmImportBase(ClientTool::Imp, owner, parent) {
  setObjectName(QStringLiteral("frmImp"));
  buildPages();
  const TImpOption& o = ImpOption;
  txtImpFile->setText(o.ImpFile);  // empties the lists, so it comes first
  SetUserLines(o.UserList.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
  SetTableLines(o.TableList.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
  txtBufSize->setText(QString::number(o.BufSize));
  txtRecSize->setText(QString::number(o.RecSize));
  SetObjectBoxes(o.Grants, o.Indexes, o.Rows, o.Constraints);
  if (QAbstractButton* b = rdoIncType->button(o.IncType)) b->setChecked(true);
  txtIndexFile->setText(o.IndexFile);
  chkIgnore->setChecked(o.Ignore);
  chkCommit->setChecked(o.Commit);
  chkDestroy->setChecked(o.Destroy);
  SetSharedOptions(o.ImpPgm, o.UserID, o.Pass, o.LogFile, o.Background);
  FinishCreate();
}

TfrmImp::~TfrmImp() = default;

void TfrmImp::buildPages() {
  FileRow()->addWidget(new QLabel(QStringLiteral("ファイル名"), tabSelect));
  txtImpFile = new TkxStrEdit(tabSelect);
  txtImpFile->setObjectName(QStringLiteral("txtImpFile"));
  connect(txtImpFile, &QLineEdit::textChanged, this, [this] { ClearLists(); });
  FileRow()->addWidget(txtImpFile, 1);
  auto* btnImpFile = new QToolButton(tabSelect);
  btnImpFile->setObjectName(QStringLiteral("btnImpFile"));
  btnImpFile->setText(QStringLiteral("..."));
  connect(btnImpFile, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnImpFileClick(); }); });
  FileRow()->addWidget(btnImpFile);
  FileRow()->addWidget(btnList);

  QGridLayout* ol = MakeOptionPage();
  txtBufSize = AddNumberBox(ol, 0, "txtBufSize", QStringLiteral("バッファ長(バイト)"));
  txtRecSize = AddNumberBox(ol, 1, "txtRecSize", QStringLiteral("レコード長(バイト)"));
  AddObjectBoxes(ol, 2, QStringLiteral(" 同時にインポートするオブジェクト "));
  rdoIncType = AddRadioGroup(ol, 3, "rdoIncType", QStringLiteral(" 増分インポートの種類 "),
                             {QStringLiteral("なし"), QStringLiteral("復元"), QStringLiteral("システム")});
  ol->addWidget(new QLabel(QStringLiteral("表/索引情報"), tabOption), 4, 0);
  txtIndexFile = new TkxStrEdit(tabOption);
  txtIndexFile->setObjectName(QStringLiteral("txtIndexFile"));
  ol->addWidget(txtIndexFile, 4, 1);
  auto* btnIndexFile = new QToolButton(tabOption);
  btnIndexFile->setObjectName(QStringLiteral("btnIndexFile"));
  btnIndexFile->setText(QStringLiteral("..."));
  connect(btnIndexFile, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnIndexFileClick(); }); });
  ol->addWidget(btnIndexFile, 4, 2);
  chkIgnore = AddCheck(ol, 5, "chkIgnore", QStringLiteral("作成時エラー無視"));
  chkCommit = AddCheck(ol, 6, "chkCommit", QStringLiteral("配列挿入後にコミット"));
  chkDestroy = AddCheck(ol, 7, "chkDestroy", QStringLiteral("表領域データ・ファイルの上書き"));
  FinishOptionPage(ol, 8);

  if (QAction* exec = findChild<QAction*>(QStringLiteral("btnExec")))
    connect(exec, &QAction::triggered, this, [this] { ui::guarded([this] { btnExecClick(); }); });
}

TfrmImp* TfrmImp::ShowWindow(IObjectListWindow* owner) {
  if (!owner || BringForward(staticMetaObject, ClientTool::Imp, owner)) return nullptr;
  auto* w = new TfrmImp(dynamic_cast<QObject*>(owner->Widget()));
  ShowChild(w);
  return w;
}

void TfrmImp::btnImpFileClick() {
  const QString chosen = ui::getOpenFileName(this, QStringLiteral("インポートするファイルの選択"), txtImpFile->text(),
                                             QStringLiteral("エクスポートファイル(*.DMP *.dmp);;すべてのファイル(*)"));
  if (chosen.isEmpty()) return;
  txtImpFile->setText(chosen);
  ClearLists();
}

void TfrmImp::btnIndexFileClick() {
  QString chosen = ui::getSaveFileName(this, QStringLiteral("表/索引情報の設定"), txtIndexFile->text(),
                                       QStringLiteral("SQLファイル(*.sql);;すべてのファイル(*)"));
  if (chosen.isEmpty()) return;
  if (!IsKnownFileExt(chosen)) chosen += QStringLiteral(".sql");
  txtIndexFile->setText(chosen);
}

bool TfrmImp::ReadData() {
  QFile f(txtImpFile->text());
  if (txtImpFile->text().isEmpty() || !f.open(QIODevice::ReadOnly)) {
    AppMessageBox(txtImpFile->text().isEmpty() ? QStringLiteral("入力ファイル名を入力して下さい。") : f.errorString(),
                  ui::MB_ICONERROR);
    return false;
  }
  ui::WaitCursor wait;
  TfrmMain* m = frmMain();
  if (m) m->SetLoopMessage(0, 0);
  const DumpContent c = ScanClassicDump(f, [] { return ui::IsEscapePressed(); });
  if (m) m->SetDefMessage();
  FUserList = c.users;
  FTableList = c.tables;
  FImpBack = txtImpFile->text();
  return true;
}

void TfrmImp::btnListClick() {
  if (txtImpFile->text() != FImpBack && !ReadData()) return;
  TfrmImpList::ShowWindow(this);
}

void TfrmImp::btnExecClick() {
  if (!CheckSelection(txtImpFile)) return;
  const int mode = rdoMode->checkedId();
  if (mode == 2 && lstUser->count() > 1) {
    // imp applies TABLES to every FROMUSER: say which other tables of the dump come along.
    QStringList sources;
    for (const QString& l : UserLines()) sources << MappingSource(l);
    const QStringList extra = AlsoImportedTables(FTableList, sources, TableLines(), FChosenTables);
    if (!extra.isEmpty() &&
        AppMessageBox(QStringLiteral("次のテーブルも同時にインポートされます。よろしいですか？\r\n") +
                          extra.join(QStringLiteral("\r\n")),
                      ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
      return;
  }
  if (AppMessageBox(QStringLiteral("インポートを開始します。よろしいですか？"),
                    ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
    return;
  TImpOption& o = ImpOption;
  o.ImpFile = txtImpFile->text();
  o.UserID = txtUserID->text();
  o.Pass = txtPass->text();
  o.IndexFile = txtIndexFile->text();
  o.ImpPgm = txtPgm->text();
  o.BufSize = txtBufSize->ValueInt();
  o.RecSize = txtRecSize->ValueInt();
  o.Grants = chkGrants->isChecked();
  o.Indexes = chkIndexes->isChecked();
  o.Rows = chkRows->isChecked();
  o.Constraints = chkConstraints->isChecked();
  o.IncType = qMax(0, rdoIncType->checkedId());
  o.Ignore = chkIgnore->isChecked();
  o.Commit = chkCommit->isChecked();
  o.Destroy = chkDestroy->isChecked();
  o.Background = chkBackground->isChecked();
  o.LogFile = txtLogFile->text().trimmed();
  o.UserList = UserListText();
  o.TableList = TableListText();
  kxOption.NLS_LANG = txtNLSLANG->text().trimmed();
  RunImport();
}

void TfrmImp::RunImport() {
  ImpSettings s;
  s.mode = rdoMode->checkedId();
  s.impFile = txtImpFile->text();
  s.log = chkLog->isChecked();
  s.logFile = txtLogFile->text();
  s.bufSize = txtBufSize->text();
  s.recSize = txtRecSize->text();
  s.grants = chkGrants->isChecked();
  s.indexes = chkIndexes->isChecked();
  s.rows = chkRows->isChecked();
  s.constraints = chkConstraints->isChecked();
  s.incType = qMax(0, rdoIncType->checkedId());
  s.indexFile = txtIndexFile->text();
  s.ignore = chkIgnore->isChecked();
  s.commit = chkCommit->isChecked();
  s.destroy = chkDestroy->isChecked();
  s.userLines = UserLines();
  s.tableLines = TableLines();
  RunClientProgram(ImpParameterLines(s, kxOption.UseLowerName));
}

}  // namespace kx::datamove
