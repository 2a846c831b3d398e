#include "datamove/fexp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/mainwin.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "datamove/selectlists.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::datamove {


TfrmExp::TfrmExp(QObject* owner, QWidget* parent) : TfrmExportBase(ClientTool::Exp, owner, parent) {
  setObjectName(QStringLiteral("frmExp"));
  buildPages();
  const TExpOption& o = ExpOption;
  txtExpFile->setText(o.ExpFile);
  txtBufSize->setText(QString::number(o.BufSize));
  txtRecSize->setText(QString::number(o.RecSize));
  SetObjectBoxes(o.Grants, o.Indexes, o.Rows, o.Constraints);
  if (QAbstractButton* b = rdoIncType->button(o.IncType)) b->setChecked(true);
  chkRecord->setChecked(o.Records);
  if (QAbstractButton* b = rdoStatics->button(o.Statics)) b->setChecked(true);
  chkCompress->setChecked(o.Compress);
  chkConsistent->setChecked(o.Consistent);
  SetSharedOptions(o.ExpPgm, o.UserID, o.Pass, o.LogFile, o.Background);
  FinishCreate();
}

TfrmExp::~TfrmExp() = default;

void TfrmExp::buildPages() {
  FileRow()->addWidget(new QLabel(QStringLiteral("ファイル名"), tabSelect));
  txtExpFile = new TkxStrEdit(tabSelect);
  txtExpFile->setObjectName(QStringLiteral("txtExpFile"));
  FileRow()->addWidget(txtExpFile, 1);
  auto* btnExpFile = new QToolButton(tabSelect);
  btnExpFile->setObjectName(QStringLiteral("btnExpFile"));
  btnExpFile->setText(QStringLiteral("..."));
  connect(btnExpFile, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnExpFileClick(); }); });
  FileRow()->addWidget(btnExpFile);

  QGridLayout* ol = MakeOptionPage();
  txtBufSize = AddNumberBox(ol, 0, "txtBufSize", QStringLiteral("バッファ長(バイト)"));
  txtRecSize = AddNumberBox(ol, 1, "txtRecSize", QStringLiteral("レコード長(バイト)"));
  AddObjectBoxes(ol, 2, QStringLiteral(" 同時にエクスポートするオブジェクト "));
  rdoIncType = AddRadioGroup(ol, 3, "rdoIncType", QStringLiteral(" 増分エクスポートの種類 "),
                             {QStringLiteral("なし"), QStringLiteral("完全"), QStringLiteral("累積"), QStringLiteral("増分")});
  chkRecord = AddCheck(ol, 4, "chkRecord", QStringLiteral("結果をDB表に記録"));
  rdoStatics = AddRadioGroup(ol, 5, "rdoStatics", QStringLiteral(" オブジェクトの分析 "),
                             {QStringLiteral("なし"), QStringLiteral("見積"), QStringLiteral("完全")});
  chkCompress = AddCheck(ol, 6, "chkCompress", QStringLiteral("エクステント圧縮"));
  chkConsistent = AddCheck(ol, 7, "chkConsistent", QStringLiteral("表相互の一貫性"));
  FinishOptionPage(ol, 8);

  if (QAction* exec = findChild<QAction*>(QStringLiteral("btnExec")))
    connect(exec, &QAction::triggered, this, [this] { ui::guarded([this] { btnExecClick(); }); });
}

TfrmExp* TfrmExp::ShowWindow(IObjectListWindow* owner, int mode, const QString& item) {
  if (!owner || BringForward(staticMetaObject, ClientTool::Exp, owner)) return nullptr;
  auto* w = new TfrmExp(dynamic_cast<QObject*>(owner->Widget()));
  ShowChild(w);
  w->Preselect(mode, item);
  return w;
}

void TfrmExp::btnExpFileClick() {
  QString chosen = ui::getSaveFileName(this, QStringLiteral("エクスポートするファイル名の設定"), txtExpFile->text(),
                                       QStringLiteral("エクスポートファイル(*.DMP *.dmp);;すべてのファイル(*)"));
  if (chosen.isEmpty()) return;
  if (!IsKnownFileExt(chosen)) chosen += QStringLiteral(".DMP");
  txtExpFile->setText(chosen);
}

ExpSettings TfrmExp::Settings() const {
  ExpSettings s;
  s.mode = rdoMode->checkedId();
  s.expFile = txtExpFile->text();
  s.log = chkLog->isChecked();
  s.logFile = txtLogFile->text();
  s.bufSize = txtBufSize->text();
  s.recSize = txtRecSize->text();
  s.compress = chkCompress->isChecked();
  s.grants = chkGrants->isChecked();
  s.indexes = chkIndexes->isChecked();
  s.rows = chkRows->isChecked();
  s.constraints = chkConstraints->isChecked();
  s.incType = qMax(0, rdoIncType->checkedId());
  s.record = chkRecord->isChecked();
  s.consistent = chkConsistent->isChecked();
  s.statics = qMax(0, rdoStatics->checkedId());
  s.selected = lists->Selected();
  return s;
}

void TfrmExp::writeBackOptions() {
  TExpOption& o = ExpOption;
  o.ExpFile = txtExpFile->text();
  o.UserID = txtUserID->text();
  o.Pass = txtPass->text();
  o.BufSize = txtBufSize->ValueInt();
  o.RecSize = txtRecSize->ValueInt();
  o.Grants = chkGrants->isChecked();
  o.Indexes = chkIndexes->isChecked();
  o.Rows = chkRows->isChecked();
  o.Constraints = chkConstraints->isChecked();
  o.IncType = qMax(0, rdoIncType->checkedId());
  o.Records = chkRecord->isChecked();
  o.Statics = qMax(0, rdoStatics->checkedId());
  o.Compress = chkCompress->isChecked();
  o.Consistent = chkConsistent->isChecked();
  o.Background = chkBackground->isChecked();
  o.LogFile = txtLogFile->text().trimmed();
  o.ExpPgm = txtPgm->text();
  kxOption.NLS_LANG = txtNLSLANG->text().trimmed();
}

void TfrmExp::btnExecClick() {
  const int mode = rdoMode->checkedId();
  if (mode < 0) return Refuse(QStringLiteral("エクスポート方法を選択して下さい。"), ModeBox());
  if (txtExpFile->text().trimmed().isEmpty())
    return Refuse(QStringLiteral("出力ファイル名を入力して下さい。"), txtExpFile);
  if (mode >= 1 && lists->lstSelect->topLevelItemCount() == 0)
    return Refuse(QStringLiteral("対象オブジェクトを選択して下さい。"), txtExpFile);
  if (chkLog->isChecked() && txtLogFile->text().isEmpty())
    return Refuse(QStringLiteral("ログ出力ファイルを入力して下さい。"), txtLogFile);
  if (AppMessageBox(QStringLiteral("エクスポートを開始します。よろしいですか？"),
                    ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
    return;
  if (QFileInfo::exists(txtExpFile->text()) &&
      AppMessageBox(QStringLiteral("指定したファイルは既に存在しています。上書きしますか？"),
                    ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES) {
    pagMain->setCurrentWidget(tabSelect);
    txtExpFile->setFocus();
    return;
  }
  writeBackOptions();
  RunExport();
}

void TfrmExp::RunExport() { RunClientProgram(ExpParameterLines(Settings(), kxOption.UseLowerName)); }

}  // namespace kx::datamove
