#include "editors/tables/externalframe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/kxforms.h"
#include "editor/editor.h"
#include "editors/tables/externalddl.h"
#include "editors/tables/locationframe.h"
#include "platform/db/query.h"

namespace kx {

TfraExternal::TfraExternal(TkxForm* owner, tables::TActionType mode, QWidget* parent)
    : QWidget(parent), FOwnerForm(owner), L_wActionType(mode) {
  setObjectName(QStringLiteral("fraExternal"));
  auto* form = new QFormLayout(this);
  FcmbDefDir = new QComboBox(this);
  FcmbDefDir->setObjectName(QStringLiteral("cmbDefDir"));
  FcmbDefDir->setMinimumWidth(200);
  form->addRow(QStringLiteral("デフォルト・ディレクトリ"), FcmbDefDir);
  auto* limitRow = new QWidget(this);
  auto* lh = new QHBoxLayout(limitRow);
  lh->setContentsMargins(0, 0, 0, 0);
  FtxtLimit = new QLineEdit(QStringLiteral("0"), limitRow);
  FtxtLimit->setObjectName(QStringLiteral("txtLimit"));
  FtxtLimit->setMaximumWidth(100);
  FchkUnlimited = new QCheckBox(QStringLiteral("無制限"), limitRow);
  FchkUnlimited->setObjectName(QStringLiteral("chkUnlimited"));
  lh->addWidget(FtxtLimit);
  lh->addWidget(FchkUnlimited);
  lh->addStretch(1);
  form->addRow(QStringLiteral("制限の拒否"), limitRow);
  FcmbDriverType = new QComboBox(this);
  FcmbDriverType->setObjectName(QStringLiteral("cmbDriverType"));
  form->addRow(QStringLiteral("アクセス・ドライバ・タイプ"), FcmbDriverType);
  FchkUsedCLOB = new QCheckBox(QStringLiteral("CLOBを使用する"), this);
  FchkUsedCLOB->setObjectName(QStringLiteral("chkUsedCLOB"));
  form->addRow(QString(), FchkUsedCLOB);
  FtxtParam = new TEditor(this);
  FtxtParam->setObjectName(QStringLiteral("txtParam"));
  FtxtParam->setMinimumHeight(80);
  form->addRow(QStringLiteral("アクセス・パラメータ"), FtxtParam);
  FpnlLocation = new QWidget(this);
  FpnlLocation->setObjectName(QStringLiteral("pnlLocation"));
  auto* pl = new QVBoxLayout(FpnlLocation);
  pl->setContentsMargins(0, 0, 0, 0);
  FfraLocation = new TfraLocation(owner, tables::eEXTERNAL, FpnlLocation);
  pl->addWidget(FfraLocation);
  form->addRow(FpnlLocation);
  FlblPJCol = new QLabel(QStringLiteral("プロジェクト列"), this);
  FcmbPJCol = new QComboBox(this);
  FcmbPJCol->setObjectName(QStringLiteral("cmbPJCol"));
  form->addRow(FlblPJCol, FcmbPJCol);

  connect(FcmbDefDir, &QComboBox::currentTextChanged, this, [this] { OnChange(); });
  connect(FtxtLimit, &QLineEdit::textChanged, this, [this] { OnChange(); });
  connect(FtxtLimit, &QLineEdit::editingFinished, this, [this] { txtLimitExit(); });
  connect(FcmbDriverType, &QComboBox::currentTextChanged, this, [this] { OnChange(); });
  connect(FchkUsedCLOB, &QCheckBox::toggled, this, [this] { OnChange(); });
  connect(FtxtParam, &TEditor::Changed, this, [this] { OnChange(); });
  connect(FcmbPJCol, &QComboBox::currentTextChanged, this, [this] { OnChange(); });
  connect(FchkUnlimited, &QCheckBox::clicked, this, [this] { chkUnlimitedClick(); });
  FSaved = Current();
  FSavedLimit = FtxtLimit->text();
}

bool TfraExternal::useLower() const { return FOwnerForm && FOwnerForm->UseLowerName(); }

void TfraExternal::prcCreate() {
  QStringList dirs;
  if (FOwnerForm && FOwnerForm->OwnerForm()) {
    db::Query q(&FOwnerForm->OwnerForm()->dbsMain());
    q.setExpansion(false);
    q.setSQL(QStringLiteral("SELECT DIRECTORY_NAME FROM ALL_DIRECTORIES ORDER BY DIRECTORY_NAME"));
    q.open();
    while (!q.eof()) {
      dirs << q.field(0).asString();
      q.next();
    }
    q.close();
  }
  prcCreate(dirs);
}

void TfraExternal::prcCreate(const QStringList& directoryNames) {
  L_bLoad = true;
  L_sDirList = QStringList{QString()} + directoryNames;
  FcmbDefDir->clear();
  FcmbDefDir->addItems(L_sDirList);
  FcmbDefDir->setCurrentIndex(0);
  L_bCreate = false;
  FchkUnlimited->setChecked(false);
  const int verEx = FOwnerForm && FOwnerForm->OwnerLink() ? FOwnerForm->OwnerLink()->DBVerEx() : 0;
  FcmbDriverType->clear();
  FcmbDriverType->addItems(tables::ExternalDriverTypes(verEx));
  FcmbDriverType->setCurrentIndex(0);
  FchkUsedCLOB->setChecked(false);
  FtxtParam->SetText(QString());
  const bool hybrid = L_wActionType == tables::eHYBRIDPARTITION;
  FpnlLocation->setVisible(!hybrid);
  FlblPJCol->setVisible(!hybrid);
  FcmbPJCol->setVisible(!hybrid);
  if (!hybrid) {
    FfraLocation->SetDirList(L_sDirList);
    FfraLocation->prcCreate();
    FcmbPJCol->clear();
    FcmbPJCol->addItems({QString(), QStringLiteral("ALL"), QStringLiteral("REFERENCED")});
    FcmbPJCol->setCurrentIndex(0);
  }
  FSaved = Current();
  L_bLoad = false;
}

void TfraExternal::ShowData(const QString& Schema, const QString& ObjName) {
  L_bLoad = true;
  struct Done {
    TfraExternal* f;
    ~Done() { f->L_bLoad = false; }
  } done{this};
  FSchema = Schema;
  FObjName = ObjName;
  const GTEXPTInf& v = L_wValueInf;
  if (int i = FcmbDefDir->findText(v.sDefDir); i >= 0) FcmbDefDir->setCurrentIndex(i);
  FchkUnlimited->setChecked(v.bUnlimited);
  if (!v.bUnlimited) FtxtLimit->setText(v.sLimit);
  chkUnlimitedClick();
  if (int i = FcmbDriverType->findText(v.sDriverType); i >= 0) FcmbDriverType->setCurrentIndex(i);
  FtxtParam->SetText(v.sParam);
  if (int i = FcmbPJCol->findText(v.sPJCol); i >= 0) FcmbPJCol->setCurrentIndex(i);
  FchkUsedCLOB->setChecked(v.bUsedCLOB);
  if (L_wActionType == tables::eEXTERNAL) FfraLocation->ShowData(FSchema, FObjName, L_wValueInf);
  FSaved = Current();
  FSavedLimit = FtxtLimit->text();
}

GTEXPTInf TfraExternal::Current() const {
  GTEXPTInf v;
  v.bUsed = L_wValueInf.bUsed;
  v.sDefDir = FcmbDefDir->currentText();
  v.bUnlimited = FchkUnlimited->isChecked();
  v.sLimit = v.bUnlimited ? QString() : FtxtLimit->text().trimmed();
  v.sDriverType = FcmbDriverType->currentText();
  v.sDriverTypeSave = L_wValueInf.sDriverTypeSave;
  v.bUsedCLOB = FchkUsedCLOB->isChecked();
  v.sParam = FtxtParam->Lines().join(QLatin1Char('\n'));
  if (v.sParam.trimmed().isEmpty()) v.sParam.clear();
  if (L_wActionType == tables::eEXTERNAL) {
    v.wLocationInf = FfraLocation->Rows();
    v.sPJCol = FcmbPJCol->currentText();
  }
  return v;
}

void TfraExternal::SetEnabled(bool on) {
  FcmbDefDir->setEnabled(on);
  FchkUnlimited->setEnabled(on);
  if (!FchkUnlimited->isChecked()) FtxtLimit->setEnabled(on);
  FcmbDriverType->setEnabled(on);
  FchkUsedCLOB->setEnabled(on);
  FtxtParam->setEnabled(on);
  FcmbPJCol->setEnabled(on);
}

void TfraExternal::OnChange() {
  if (L_bLoad || !FOwnerForm) return;
  FOwnerForm->SetModified(true);
}

void TfraExternal::chkUnlimitedClick() {
  if (FchkUnlimited->isChecked()) {
    FtxtLimit->clear();
    FtxtLimit->setEnabled(false);
  } else {
    if (FtxtLimit->text().trimmed().isEmpty()) FtxtLimit->setText(QStringLiteral("0"));
    FtxtLimit->setEnabled(true);
  }
  OnChange();
}

void TfraExternal::txtLimitExit() {
  if (!FchkUnlimited->isChecked() && FtxtLimit->text().isEmpty()) FtxtLimit->setText(FSavedLimit);
}

void TfraExternal::GetSourceCreate(QStringList& Source) const {
  Source << tables::ExternalCreateClause(L_wActionType, Current(), useLower());
}

void TfraExternal::GetSourceAlter(QStringList& Source) const {
  Source << tables::ExternalAlter(L_wActionType, FSchema, FObjName, Current(), FSaved, FfraLocation->IsChanged(),
                                  useLower());
}

void TfraExternal::GetSourceAlterPJCol(QStringList& Source, bool i_bForced) const {
  Source << tables::ExternalProjectColumn(FSchema, FObjName, Current(), FSaved, i_bForced, useLower());
}

bool TfraExternal::IsDropCreate() const { return tables::ExternalDropCreate(Current(), FSaved); }

}  // namespace kx
