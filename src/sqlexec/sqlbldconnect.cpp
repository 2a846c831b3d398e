#include "sqlexec/sqlbldconnect.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/mainwin.h"
#include "controls/kxedits.h"
#include "platform/ui/modal.h"
#include "sqlexec/querydesign.h"

namespace kx::sqlexec {

TfrmSQLBldConnect::TfrmSQLBldConnect(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSQLBldConnect"));
  setWindowTitle(QStringLiteral("結合"));
  QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
  f.setPixelSize(12);
  setFont(f);
  resize(532, 193);
  auto* lay = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  lay->addLayout(row, 1);
  auto side = [this, row](const char* group, const char* combo, const char* check, TkxComboBox*& cmb,
                          TkxCheckBox*& chk) {
    auto* g = new QGroupBox(this);
    g->setObjectName(QLatin1String(group));
    auto* v = new QVBoxLayout(g);
    cmb = new TkxComboBox(g);
    cmb->setObjectName(QLatin1String(combo));
    cmb->setEditable(false);
    cmb->setMaxVisibleItems(20);
    chk = new TkxCheckBox(g);
    chk->setObjectName(QLatin1String(check));
    chk->setText(QStringLiteral("全行表示"));
    v->addWidget(cmb);
    v->addWidget(chk);
    v->addStretch(1);
    return g;
  };
  grpTable1 = side("grpTable1", "cmbColumn1", "chkLeftFull", cmbColumn1, chkLeftFull);
  row->addWidget(grpTable1, 1);
  rdoConnectType = new QGroupBox(QStringLiteral(" 結合条件 "), this);
  rdoConnectType->setObjectName(QStringLiteral("rdoConnectType"));
  FConnectTypes = new QButtonGroup(this);
  auto* rv = new QVBoxLayout(rdoConnectType);
  const char* items[] = {"＝", "＞", ">=", "＜", "<=", "!="};
  for (int i = 0; i < 6; ++i) {
    auto* b = new QRadioButton(QString::fromUtf8(items[i]), rdoConnectType);
    FConnectTypes->addButton(b, i);
    rv->addWidget(b);
  }
  row->addWidget(rdoConnectType);
  grpTable2 = side("grpTable2", "cmbColumn2", "chkRightFull", cmbColumn2, chkRightFull);
  row->addWidget(grpTable2, 1);
  // at most one side shows all rows
  connect(chkLeftFull, &QCheckBox::toggled, this, [this](bool on) { if (on) chkRightFull->setChecked(false); });
  connect(chkRightFull, &QCheckBox::toggled, this, [this](bool on) { if (on) chkLeftFull->setChecked(false); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto button = [this, buttons](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    buttons->addWidget(b);
    return b;
  };
  QPushButton* ok = button("btnOk", QStringLiteral("OK"));
  QPushButton* del = button("btnDelete", QStringLiteral("削除"));
  QPushButton* cancel = button("btnCancel", QStringLiteral("キャンセル"));
  ok->setDefault(true);
  lay->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(del, &QPushButton::clicked, this, [this] {
    // deleting is immediate; Cancel cannot bring the join back
    if (FDesign && FConnect >= 0 && FConnect < int(FDesign->Joins.size()))
      FDesign->Joins.erase(FDesign->Joins.begin() + FConnect);
    FConnect = -1;
    accept();
  });
}

int TfrmSQLBldConnect::ConnectTypeIndex() const { return FConnectTypes->checkedId(); }

void TfrmSQLBldConnect::SetConnectTypeIndex(int index) {
  if (QAbstractButton* b = FConnectTypes->button(index)) b->setChecked(true);
}

bool TfrmSQLBldConnect::ShowWindow(QueryDesign& design, int join) {
  if (join < 0 || join >= int(design.Joins.size())) return false;
  TfrmSQLBldConnect dlg(frmMain());
  dlg.FDesign = &design;
  dlg.FConnect = join;
  const DesignJoin& j = design.Joins[size_t(join)];
  auto fill = [&design](QGroupBox* g, TkxComboBox* cmb, int table, const QString& column) {
    const DesignTable& t = design.Tables[size_t(table)];
    g->setTitle(QStringLiteral(" ") + t.TableName + QStringLiteral(" の列選択 "));
    for (const QString& item : t.Items)
      if (item != QLatin1String("*")) cmb->addItem(item);
    cmb->setCurrentIndex(cmb->findText(column, Qt::MatchExactly | Qt::MatchCaseSensitive));
  };
  fill(dlg.grpTable1, dlg.cmbColumn1, j.From, j.FromColumn);
  fill(dlg.grpTable2, dlg.cmbColumn2, j.To, j.ToColumn);
  dlg.SetConnectTypeIndex(int(j.ConnectType));
  dlg.chkLeftFull->setChecked(j.JoinType == jtLeftOuter);
  dlg.chkRightFull->setChecked(j.JoinType == jtRightOuter);
  const bool ok = ui::execDialog(dlg) == QDialog::Accepted;
  if (ok && dlg.FConnect >= 0) {
    DesignJoin& e = design.Joins[size_t(dlg.FConnect)];
    e.FromColumn = dlg.cmbColumn1->currentText();
    e.ToColumn = dlg.cmbColumn2->currentText();
    e.ConnectType = TkxSQLBuildConnectType(std::max(0, dlg.ConnectTypeIndex()));
    e.JoinType = jtInner;
    if (dlg.chkLeftFull->isChecked()) e.JoinType = jtLeftOuter;
    if (dlg.chkRightFull->isChecked()) e.JoinType = jtRightOuter;
  }
  return ok;
}

}  // namespace kx::sqlexec
