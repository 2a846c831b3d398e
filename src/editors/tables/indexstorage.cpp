#include "editors/tables/indexstorage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>

#include "editors/storage/storagemodel.h"

namespace kx {

namespace {

const char* const kKeyStorageUnits[] = {"TB", "GB", "MB", "KB", "B"};
const char* const kKeyStoragePools[] = {"KEEP", "RECYCLE", "DEFAULT"};

// A byte count as number and unit index: the largest unit dividing it.
void keyStorageSize(const QString& value, StorageValue& number, StorageValue& unit) {
  const QString t = value.trimmed();
  if (t.isEmpty()) {
    number.text.clear();
    unit.index = -1;
    unit.text.clear();
    return;
  }
  const qint64 n = t.toLongLong();
  const qint64 sizes[] = {1LL << 40, 1LL << 30, 1LL << 20, 1LL << 10};
  for (int i = 0; i < 4; ++i) {
    if (n != 0 && n % sizes[i] == 0) {
      number.text = QString::number(n / sizes[i]);
      unit.index = i;
      unit.text = QLatin1String(kKeyStorageUnits[i]);
      return;
    }
  }
  number.text = QString::number(n);
  unit.index = 4;
  unit.text = QStringLiteral("B");
}

}  // namespace

void LoadKeyStorage(StorageModel& m, const KeyStorageRow& r) {
  auto set = [](StorageValue& v, const QString& s) { v.text = s.trimmed(); };
  set(m.txtPctFree, r.pctFree);
  set(m.txtTrnInit, r.iniTrans);
  set(m.txtTrnMax, r.maxTrans);
  set(m.cmbTBS, r.tablespace);
  keyStorageSize(r.initial, m.txtInit, m.cmbInit);
  keyStorageSize(r.next, m.txtNext, m.cmbNext);
  set(m.txtMin, r.minExtents);
  set(m.txtMax, r.maxExtents);
  set(m.txtPctInc, r.pctIncrease);
  set(m.txtList, r.freeLists);
  set(m.txtListG, r.freeListGroups);
  m.cmbBufPool.index = -1;
  m.cmbBufPool.text.clear();
  for (int i = 0; i < 3; ++i)
    if (r.bufferPool.trimmed() == QLatin1String(kKeyStoragePools[i])) {
      m.cmbBufPool.index = i;
      m.cmbBufPool.text = r.bufferPool.trimmed();
    }
  m.chkLogging.checked = r.logging.trimmed() == QStringLiteral("YES");
  m.rdoSession.checked = r.duration.trimmed() == QStringLiteral("SYS$SESSION");
  m.rdoTransaction.checked = !m.rdoSession.checked;
}

TfraKeyStorage::TfraKeyStorage(StorageModel& model, QWidget* parent) : QWidget(parent), FModel(model) {
  setObjectName(QStringLiteral("fraStorage"));
  auto* form = new QFormLayout(this);
  auto edit = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setMaximumWidth(120);
    connect(e, &QLineEdit::textEdited, this, [this] { apply(); });
    return e;
  };
  auto units = [this](const char* name) {
    auto* c = new QComboBox(this);
    c->setObjectName(QLatin1String(name));
    for (const char* u : kKeyStorageUnits) c->addItem(QLatin1String(u));
    connect(c, &QComboBox::activated, this, [this] { apply(); });
    return c;
  };
  FcmbTBS = new QComboBox(this);
  FcmbTBS->setObjectName(QStringLiteral("cmbTBS"));
  FcmbTBS->setEditable(true);
  FcmbTBS->setMinimumWidth(200);
  connect(FcmbTBS, &QComboBox::editTextChanged, this, [this] { apply(); });
  form->addRow(QStringLiteral("表領域"), FcmbTBS);
  FtxtPctFree = edit("txtPctFree");
  form->addRow(QStringLiteral("PCTFREE"), FtxtPctFree);
  FtxtTrnInit = edit("txtTrnInit");
  form->addRow(QStringLiteral("INITRANS"), FtxtTrnInit);
  FtxtTrnMax = edit("txtTrnMax");
  form->addRow(QStringLiteral("MAXTRANS"), FtxtTrnMax);
  auto sized = [&](const char* label, QLineEdit* e, QComboBox* u) {
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(e);
    h->addWidget(u);
    h->addStretch(1);
    form->addRow(QString::fromUtf8(label), row);
  };
  FtxtInit = edit("txtInit");
  FcmbInit = units("cmbInit");
  sized("初期サイズ(INITIAL)", FtxtInit, FcmbInit);
  FtxtNext = edit("txtNext");
  FcmbNext = units("cmbNext");
  sized("次サイズ(NEXT)", FtxtNext, FcmbNext);
  FtxtMin = edit("txtMin");
  form->addRow(QStringLiteral("MINEXTENTS"), FtxtMin);
  FtxtMax = edit("txtMax");
  form->addRow(QStringLiteral("MAXEXTENTS"), FtxtMax);
  FtxtPctInc = edit("txtPctInc");
  form->addRow(QStringLiteral("PCTINCREASE"), FtxtPctInc);
  FcmbBufPool = new QComboBox(this);
  FcmbBufPool->setObjectName(QStringLiteral("cmbBufPool"));
  for (const char* p : kKeyStoragePools) FcmbBufPool->addItem(QLatin1String(p));
  connect(FcmbBufPool, &QComboBox::activated, this, [this] { apply(); });
  form->addRow(QStringLiteral("バッファ・プール"), FcmbBufPool);
  FchkLogging = new QCheckBox(QStringLiteral("ロギング(LOGGING)"), this);
  FchkLogging->setObjectName(QStringLiteral("chkLogging"));
  connect(FchkLogging, &QCheckBox::clicked, this, [this] { apply(); });
  form->addRow(QString(), FchkLogging);
}

void TfraKeyStorage::ShowModel() {
  FShowing = true;
  FcmbTBS->setEditText(FModel.cmbTBS.text);
  FtxtPctFree->setText(FModel.txtPctFree.text);
  FtxtTrnInit->setText(FModel.txtTrnInit.text);
  FtxtTrnMax->setText(FModel.txtTrnMax.text);
  FtxtInit->setText(FModel.txtInit.text);
  FcmbInit->setCurrentIndex(FModel.cmbInit.index);
  FtxtNext->setText(FModel.txtNext.text);
  FcmbNext->setCurrentIndex(FModel.cmbNext.index);
  FtxtMin->setText(FModel.txtMin.text);
  FtxtMax->setText(FModel.txtMax.text);
  FtxtPctInc->setText(FModel.txtPctInc.text);
  FcmbBufPool->setCurrentIndex(FModel.cmbBufPool.index);
  FchkLogging->setChecked(FModel.chkLogging.checked);
  FchkLogging->setVisible(FModel.chkLogging.visible);
  FShowing = false;
}

void TfraKeyStorage::apply() {
  if (FShowing) return;
  FModel.cmbTBS.text = FcmbTBS->currentText().trimmed();
  FModel.txtPctFree.text = FtxtPctFree->text().trimmed();
  FModel.txtTrnInit.text = FtxtTrnInit->text().trimmed();
  FModel.txtTrnMax.text = FtxtTrnMax->text().trimmed();
  FModel.txtInit.text = FtxtInit->text().trimmed();
  FModel.cmbInit.index = FcmbInit->currentIndex();
  FModel.cmbInit.text = FcmbInit->currentText();
  FModel.txtNext.text = FtxtNext->text().trimmed();
  FModel.cmbNext.index = FcmbNext->currentIndex();
  FModel.cmbNext.text = FcmbNext->currentText();
  FModel.txtMin.text = FtxtMin->text().trimmed();
  FModel.txtMax.text = FtxtMax->text().trimmed();
  FModel.txtPctInc.text = FtxtPctInc->text().trimmed();
  FModel.cmbBufPool.index = FcmbBufPool->currentIndex();
  FModel.cmbBufPool.text = FcmbBufPool->currentText();
  FModel.chkLogging.checked = FchkLogging->isChecked();
  if (OnChange) OnChange();
}

}  // namespace kx
