#include "editors/objects/seqeditor.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "app/frmobject.h"
#include "app/objectlink.h"
#include "common/kxdialogs.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editors/objects/heldgrants.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::objeditors {
namespace {

TkxNumEdit* seqeditorNum(QWidget* parent, const char* name, bool minus) {
  auto* e = new TkxNumEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->SetAllowMinus(minus);
  e->setMaxLength(40);
  e->setMinimumWidth(260);
  return e;
}

}  // namespace

TfrmSeq::TfrmSeq(IObjectListWindow* owner, QWidget* parent)
    : TfrmObjectEditor(owner, Kind{QStringLiteral("SEQUENCE"), QStringLiteral("SEQ"), otSequence}, parent) {
  BuildFrame();
  buildDefine();
}

int TfrmSeq::dbVer() const { return OwnerLink() ? OwnerLink()->DBVer() : 0; }

QString TfrmSeq::fullName() const { return QuoteName(SchemaText()) + QStringLiteral(".") + QuoteName(NameText()); }

void TfrmSeq::buildDefine() {
  QWidget* page = tabDefine();
  auto* g = new QGridLayout(page);
  g->setContentsMargins(12, 12, 12, 12);
  g->setHorizontalSpacing(8);
  int row = 0;
  auto label = [&](const QString& text, const char* name) {
    auto* l = new QLabel(text, page);
    l->setObjectName(QLatin1String(name));
    return l;
  };

  FlblCurrent = label(QStringLiteral("現 在 値"), "lblCurrent");
  FpnlCurrent = new QLabel(page);
  FpnlCurrent->setObjectName(QStringLiteral("pnlCurrent"));
  FpnlCurrent->setFrameShape(QFrame::StyledPanel);
  FpnlCurrent->setMinimumWidth(260);
  FactInc = AddAction("actInc", QStringLiteral("加算(&I)"),
                      QStringLiteral("加算|SEQUENCEの現在値に増分値を加算します。"), [this] { actIncExecute(); });
  FactReset = AddAction("actReset", QStringLiteral("リセット(&S)"), QString(), [this] { actResetExecute(); });
  auto* inc = new QToolButton(page);
  inc->setObjectName(QStringLiteral("btnInc"));
  inc->setDefaultAction(FactInc);
  auto* reset = new QToolButton(page);
  reset->setObjectName(QStringLiteral("btnReset"));
  reset->setDefaultAction(FactReset);
  FbtnInc = inc;
  FbtnReset = reset;
  auto* cur = new QHBoxLayout;
  cur->addWidget(FpnlCurrent);
  cur->addWidget(inc);
  cur->addWidget(reset);
  cur->addStretch(1);
  g->addWidget(FlblCurrent, row, 0);
  g->addLayout(cur, row++, 1, 1, 2);

  FlblLastNo = label(QStringLiteral("最終番号"), "lblLastNo");
  FtxtLastNo = seqeditorNum(page, "txtLastNo", true);
  g->addWidget(FlblLastNo, row, 0);
  g->addWidget(FtxtLastNo, row++, 1);

  FtxtMin = seqeditorNum(page, "txtMin", true);
  FchkNoMin = new TkxCheckBox(QStringLiteral("NoMinValue"), page);
  FchkNoMin->setObjectName(QStringLiteral("chkNoMin"));
  FchkNoMin->setToolTip(QStringLiteral("最小値を指定しない (NOMINVALUE)"));
  g->addWidget(label(QStringLiteral("範囲(最小)"), "lblRange"), row, 0);
  g->addWidget(FtxtMin, row, 1);
  g->addWidget(FchkNoMin, row++, 2);

  FtxtMax = seqeditorNum(page, "txtMax", true);
  FchkNomax = new TkxCheckBox(QStringLiteral("NoMaxValue"), page);
  FchkNomax->setObjectName(QStringLiteral("chkNomax"));
  FchkNomax->setToolTip(QStringLiteral("最大値を指定しない (NOMAXVALUE)"));
  g->addWidget(label(QStringLiteral("\u3000\u3000(最大)"), "Label1"), row, 0);
  g->addWidget(FtxtMax, row, 1);
  g->addWidget(FchkNomax, row++, 2);

  FtxtInc = seqeditorNum(page, "txtInc", true);
  g->addWidget(label(QStringLiteral("増\u3000\u3000分"), "lblInc"), row, 0);
  g->addWidget(FtxtInc, row++, 1);

  FchkCycle = new TkxCheckBox(QStringLiteral("繰り返し"), page);
  FchkCycle->setObjectName(QStringLiteral("chkCycle"));
  FchkOrder = new TkxCheckBox(QStringLiteral("順序保証"), page);
  FchkOrder->setObjectName(QStringLiteral("chkOrder"));
  g->addWidget(FchkCycle, row++, 1);
  g->addWidget(FchkOrder, row++, 1);

  FtxtCache = seqeditorNum(page, "txtCache", false);
  g->addWidget(label(QStringLiteral("キャッシュサイズ"), "lblCache"), row, 0);
  g->addWidget(FtxtCache, row++, 1);

  FchkScalable = new TkxCheckBox(QStringLiteral("スケーラブル"), page);
  FchkScalable->setObjectName(QStringLiteral("chkScalable"));
  FchkExtend = new TkxCheckBox(QStringLiteral("EXTEND"), page);
  FchkExtend->setObjectName(QStringLiteral("chkExtend"));
  FchkExtend->setEnabled(false);
  g->addWidget(FchkScalable, row, 1);
  g->addWidget(FchkExtend, row++, 2);
  g->setRowStretch(row, 1);
  g->setColumnStretch(3, 1);

  for (QWidget* w : {static_cast<QWidget*>(FtxtLastNo), static_cast<QWidget*>(FtxtMin), static_cast<QWidget*>(FtxtMax),
                     static_cast<QWidget*>(FtxtInc), static_cast<QWidget*>(FtxtCache), static_cast<QWidget*>(FchkCycle),
                     static_cast<QWidget*>(FchkOrder), static_cast<QWidget*>(FchkExtend)})
    WatchChanges(w);
  connect(FchkNoMin, &QAbstractButton::toggled, this, [this] {
    FtxtMin->setEnabled(!FchkNoMin->isChecked());
    SetModifiedByUser();
  });
  connect(FchkNomax, &QAbstractButton::toggled, this, [this] {
    FtxtMax->setEnabled(!FchkNomax->isChecked());
    SetModifiedByUser();
  });
  connect(FchkScalable, &QAbstractButton::toggled, this, [this] {
    FchkExtend->setEnabled(FchkScalable->isChecked());
    if (!FchkScalable->isChecked()) FchkExtend->setChecked(false);
    SetModifiedByUser();
  });
  // Inc and reset only on an unchanged existing sequence.
  auto update = [this] {
    const bool idle = !IsNew() && !Modified();
    FactInc->setEnabled(idle);
    FactReset->setEnabled(idle && dbVer() >= 180000);
  };
  connect(FactInc, &QAction::changed, this, [] {});
  for (QWidget* w : {static_cast<QWidget*>(FtxtLastNo), static_cast<QWidget*>(FtxtMin), static_cast<QWidget*>(FtxtMax),
                     static_cast<QWidget*>(FtxtInc), static_cast<QWidget*>(FtxtCache)})
    connect(qobject_cast<QLineEdit*>(w), &QLineEdit::textChanged, this, update);
  for (TkxCheckBox* b : {FchkNoMin, FchkNomax, FchkCycle, FchkOrder, FchkScalable, FchkExtend})
    connect(b, &QAbstractButton::toggled, this, update);
}

SeqDefinition TfrmSeq::Current() const {
  SeqDefinition d;
  d.lastNo = FtxtLastNo->text().trimmed();
  d.minValue = FtxtMin->text().trimmed();
  d.maxValue = FtxtMax->text().trimmed();
  d.increment = FtxtInc->text().trimmed();
  d.cache = FtxtCache->text().trimmed();
  d.noMin = FchkNoMin->isChecked();
  d.noMax = FchkNomax->isChecked();
  d.cycle = FchkCycle->isChecked();
  d.order = FchkOrder->isChecked();
  d.scalable = FchkScalable->isChecked();
  d.extend = d.scalable && FchkExtend->isChecked();
  return d;
}

void TfrmSeq::setDefinition(const SeqDefinition& d) {
  FtxtLastNo->setText(d.lastNo);
  FtxtMin->setText(d.minValue);
  FtxtMax->setText(d.maxValue);
  FtxtInc->setText(d.increment);
  FtxtCache->setText(d.cache);
  FchkNoMin->setChecked(d.noMin);
  FchkNomax->setChecked(d.noMax);
  FchkCycle->setChecked(d.cycle);
  FchkOrder->setChecked(d.order);
  FchkScalable->setChecked(d.scalable);
  FchkExtend->setChecked(d.scalable && d.extend);
}

QString TfrmSeq::QuerySQL() const { return SeqQuerySQL(dbVer()); }

void TfrmSeq::ShowRow(db::Query& q) {
  QStringList row;
  for (int i = 0; i < q.fieldCount(); ++i) row << q.field(i).asString();
  setDefinition(SeqFromDictionary(row, dbVer()));
}

void TfrmSeq::AfterLoad() {
  if (IsNew()) {
    // The controls keep what the user typed for a new sequence; a fresh
    // window starts from the defaults.
    if (FtxtInc->text().isEmpty() && FtxtLastNo->text().isEmpty()) setDefinition(NewSeqDefinition());
  }
  FpnlCurrent->setText(QStringLiteral("(不明)"));
  if (!IsNew() && SourceMode != smText) {
    try {
      db::Query q(Connection());
      q.setExpansion(false);
      q.setSQL(QStringLiteral("SELECT ") + fullName() + QStringLiteral(".CURRVAL FROM DUAL"));
      q.open();
      if (!q.eof()) FpnlCurrent->setText(q.field(0).asString());
      q.close();
    } catch (const std::exception&) {
      // No value before the session's first NEXTVAL.
    }
  }
  applyBoxStates();
  FLoaded = Current();
  for (TkxStrEdit* e : {static_cast<TkxStrEdit*>(FtxtLastNo), static_cast<TkxStrEdit*>(FtxtMin),
                        static_cast<TkxStrEdit*>(FtxtMax), static_cast<TkxStrEdit*>(FtxtInc),
                        static_cast<TkxStrEdit*>(FtxtCache)})
    e->Save();
  for (TkxCheckBox* b : {FchkNoMin, FchkNomax, FchkCycle, FchkOrder, FchkScalable, FchkExtend}) b->Save();
  FactInc->setEnabled(!IsNew());
  FactReset->setEnabled(!IsNew() && dbVer() >= 180000);
}

void TfrmSeq::applyBoxStates() {
  FtxtMin->setEnabled(!FchkNoMin->isChecked());
  FtxtMax->setEnabled(!FchkNomax->isChecked());
  FchkExtend->setEnabled(FchkScalable->isChecked());
}

void TfrmSeq::IsNewChanged() {
  const bool exists = !IsNew();
  const bool v18 = dbVer() >= 180000;
  FlblLastNo->setText(IsNew() ? QStringLiteral("初 期 値") : QStringLiteral("最終番号"));
  FlblCurrent->setVisible(exists);
  FpnlCurrent->setVisible(exists);
  FbtnInc->setVisible(exists);
  FbtnReset->setVisible(exists && v18);
  FchkScalable->setVisible(v18);
  FchkExtend->setVisible(v18);
}

bool TfrmSeq::IsCreate() const {
  if (IsNew() || SourceMode == smText || pagObject()->currentWidget() == tabSource()) return true;
  return FtxtLastNo->IsChanged() && !SeqRestartKeepsObject(dbVer());
}

void TfrmSeq::BuildCreate(QStringList& s) {
  ui::WaitCursor wait;
  s << SeqCreateScript(Current(), QualifiedName(), dbVer());
}

void TfrmSeq::BuildAlter(QStringList& s) {
  const SeqDefinition now = Current();
  if (FtxtLastNo->IsChanged() && SeqRestartKeepsObject(dbVer())) {
    QString sql, error;
    if (!SeqRestartStatement(fullName(), now.lastNo, &sql, &error)) {
      AppMessageBox(error, ui::MB_ICONWARNING);
      FtxtLastNo->setFocus();
      Abort();
    }
    s << sql << QStringLiteral("/");
  }
  s << SeqAlterScript(now, FLoaded, fullName(), dbVer());
}

void TfrmSeq::BuildDrop(QStringList& s) { s << SeqDropScript(fullName()); }

void TfrmSeq::BuildLoadedCreate(QStringList& s) { s << SeqCreateScript(FLoaded, fullName(), dbVer()); }

void TfrmSeq::BuildGrants(QStringList& s) { s << HeldGrantsScript(*this); }

QString TfrmSeq::DeleteStatement() const { return QStringLiteral("DROP SEQUENCE ") + fullName(); }

void TfrmSeq::actIncExecute() {
  if (IsNew() || Modified()) return;
  {
    db::Query q(Connection());
    q.setExpansion(false);
    q.setSQL(QStringLiteral("SELECT ") + fullName() + QStringLiteral(".NEXTVAL FROM DUAL"));
    q.open();
    q.close();
  }
  pagObjectChange();
}

void TfrmSeq::actResetExecute() {
  if (IsNew() || Modified() || dbVer() < 180000) return;
  bool ok = false;
  const int inc = FtxtInc->text().trimmed().toInt(&ok);
  QString value = (ok ? inc : 0) > 0 ? FtxtMin->text() : FtxtMax->text();
  // A plain edit: restart values go up to 28 digits, beyond a numeric box.
  if (!InputQueryWithChecks(QStringLiteral("シーケンスのリセット"), QStringLiteral("再開値"), value)) return;
  QString sql, error;
  if (!SeqRestartStatement(fullName(), value, &sql, &error)) {
    AppMessageBox(error, ui::MB_ICONWARNING);
    return;
  }
  {
    ui::WaitCursor wait;
    OwnerLink()->ExecuteSQL(sql);
    ShowDefine();
  }
  AppMessageBox(QStringLiteral("シーケンスをリセットしました。\r\n※「現在値」は、次に加算されるまで更新されません。"),
                ui::MB_ICONINFORMATION);
}

TfrmSeq* TfrmSeq::Open(IObjectListWindow* owner, const QString& schema, const QString& name, int openMode) {
  if (BringForward(QStringLiteral("SEQUENCE"), owner, schema, name)) return nullptr;
  std::unique_ptr<TfrmSeq> w(new TfrmSeq(owner));
  w->Start(schema, name, openMode);
  TfrmSeq* out = w.release();
  ShowChild(out);
  return out;
}

void TfrmSeq::GetScript(IObjectListWindow* owner, const QString& schema, const QString& name, QIODevice& stream) {
  std::unique_ptr<TfrmSeq> w(new TfrmSeq(owner));
  w->StartScript(schema, name);
  w->WriteScript(stream);
}

}  // namespace kx::objeditors
