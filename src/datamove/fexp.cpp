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

namespace {

QButtonGroup* radioGroup(QWidget* box, QGridLayout* lay, const QStringList& captions, int columns) {
  auto* group = new QButtonGroup(box);
  for (int i = 0; i < captions.size(); ++i) {
    auto* r = new QRadioButton(captions[i], box);
    group->addButton(r, i);
    lay->addWidget(r, i / columns, i % columns);
  }
  return group;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& caption) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(QLatin1String(name));
  return c;
}

}  // namespace

TfrmExp::TfrmExp(QObject* owner, QWidget* parent) : TfrmExportBase(ClientTool::Exp, owner, parent) {
  setObjectName(QStringLiteral("frmExp"));
  buildPages();
  const TExpOption& o = ExpOption;
  txtExpFile->setText(o.ExpFile);
  txtBufSize->setText(QString::number(o.BufSize));
  txtRecSize->setText(QString::number(o.RecSize));
  chkGrants->setChecked(o.Grants);
  chkIndexes->setChecked(o.Indexes);
  chkRows->setChecked(o.Rows);
  chkConstraints->setChecked(o.Constraints);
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

  tabOption = new QWidget(pagMain);
  tabOption->setObjectName(QStringLiteral("tabOption"));
  auto* ol = new QGridLayout(tabOption);
  auto num = [&](const char* name, const QString& label, int row) {
    ol->addWidget(new QLabel(label, tabOption), row, 0);
    auto* e = new TkxNumEdit(tabOption);
    e->setObjectName(QLatin1String(name));
    ol->addWidget(e, row, 1);
    return e;
  };
  txtBufSize = num("txtBufSize", QStringLiteral("バッファ長(バイト)"), 0);
  txtRecSize = num("txtRecSize", QStringLiteral("レコード長(バイト)"), 1);
  auto* objects = new QGroupBox(QStringLiteral(" 同時にエクスポートするオブジェクト "), tabOption);
  auto* objl = new QHBoxLayout(objects);
  chkGrants = check(objects, "chkGrants", QStringLiteral("権限"));
  chkIndexes = check(objects, "chkIndexes", QStringLiteral("索引"));
  chkRows = check(objects, "chkRows", QStringLiteral("データ行"));
  chkConstraints = check(objects, "chkConstraints", QStringLiteral("制約"));
  for (QCheckBox* c : {chkGrants, chkIndexes, chkRows, chkConstraints}) objl->addWidget(c);
  ol->addWidget(objects, 2, 0, 1, 2);
  auto* inc = new QGroupBox(QStringLiteral(" 増分エクスポートの種類 "), tabOption);
  inc->setObjectName(QStringLiteral("rdoIncType"));
  auto* incl = new QGridLayout(inc);
  rdoIncType = radioGroup(inc, incl,
                          {QStringLiteral("なし"), QStringLiteral("完全"), QStringLiteral("累積"), QStringLiteral("増分")}, 4);
  ol->addWidget(inc, 3, 0, 1, 2);
  chkRecord = check(tabOption, "chkRecord", QStringLiteral("結果をDB表に記録"));
  ol->addWidget(chkRecord, 4, 0, 1, 2);
  auto* stat = new QGroupBox(QStringLiteral(" オブジェクトの分析 "), tabOption);
  stat->setObjectName(QStringLiteral("rdoStatics"));
  auto* statl = new QGridLayout(stat);
  rdoStatics = radioGroup(stat, statl, {QStringLiteral("なし"), QStringLiteral("見積"), QStringLiteral("完全")}, 3);
  ol->addWidget(stat, 5, 0, 1, 2);
  chkCompress = check(tabOption, "chkCompress", QStringLiteral("エクステント圧縮"));
  chkConsistent = check(tabOption, "chkConsistent", QStringLiteral("表相互の一貫性"));
  ol->addWidget(chkCompress, 6, 0);
  ol->addWidget(chkConsistent, 6, 1);
  ol->addWidget(SharedOptions(), 0, 2, 7, 1);
  ol->setRowStretch(7, 1);
  AddPage(tabOption, QStringLiteral("オプション"));

  if (QAction* exec = findChild<QAction*>(QStringLiteral("btnExec")))
    connect(exec, &QAction::triggered, this, [this] { ui::guarded([this] { btnExecClick(); }); });
}

TfrmExp* TfrmExp::ShowWindow(IObjectListWindow* owner, int mode, const QString& item) {
  if (!owner) return nullptr;
  const QString caption = Spec(ClientTool::Exp).title + QStringLiteral(" - ") + owner->ConnectionKey();
  TfrmMain* m = frmMain();
  if (m && m->FindWindow<TfrmExp>(caption, true)) return nullptr;
  auto* w = new TfrmExp(dynamic_cast<QObject*>(owner->Widget()));
  if (m) m->AddChildWindow(w);
  else w->show();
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
