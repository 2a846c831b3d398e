#include "editor/sqlsourcepanel.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/kxdialogs.h"
#include "common/kxreg.h"
#include "editor/kxmemo.h"
#include "platform/ui/modal.h"

namespace kx {

namespace {

const QString& sourcePanelKey() {
  static const QString key = kProductKey + QStringLiteral("\\EDITOR");
  return key;
}

QString sourceSlotKey(int slot) { return sourcePanelKey() + QStringLiteral("\\USER_RULE") + QString::number(slot); }

bool sourceSlotFree(const sqlsource::TSourceRule& r) { return r.Name.trimmed().isEmpty(); }

}  // namespace

TfraSQLSource::TfraSQLSource(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("fraSQLSource"));
  auto* top = new QVBoxLayout(this);
  auto* ruleRow = new QHBoxLayout;
  ruleRow->addWidget(new QLabel(QStringLiteral("ルール")));
  cmbRule = new QComboBox;
  cmbRule->setObjectName(QStringLiteral("cmbRule"));
  ruleRow->addWidget(cmbRule, 1);
  auto tool = [&](const char* name, const QString& hint, const QString& text) {
    auto* b = new QToolButton;
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setText(text);
    ruleRow->addWidget(b);
    return b;
  };
  btnRuleAdd = tool("btnRuleAdd", QStringLiteral("ルールの追加"), QStringLiteral("+"));
  btnRuleDel = tool("btnRuleDel", QStringLiteral("ルールの削除"), QStringLiteral("−"));
  btnRuleUpd = tool("btnRuleUpd", QStringLiteral("ルールの更新"), QStringLiteral("↻"));
  top->addLayout(ruleRow);

  auto* form = new QFormLayout;
  auto edit = [](const char* name) {
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    return e;
  };
  txtRowSt = edit("txtRowSt");
  txtRowEd = edit("txtRowEd");
  txtStrChar = edit("txtStrChar");
  txtStrChar->setMaximumWidth(40);
  form->addRow(QStringLiteral("行頭テキスト"), txtRowSt);
  form->addRow(QStringLiteral("行末テキスト"), txtRowEd);
  form->addRow(QStringLiteral("文字列記号"), txtStrChar);
  top->addLayout(form);

  auto* grp = new QGroupBox(QStringLiteral("文字列のエスケープ"));
  auto* g = new QGridLayout(grp);
  g->addWidget(new QLabel(QStringLiteral("変換前")), 0, 0);
  g->addWidget(new QLabel(QStringLiteral("変換後")), 0, 2);
  for (int i = 0; i < 3; ++i) {
    txtBefore[size_t(i)] = new QLineEdit;
    txtBefore[size_t(i)]->setObjectName(QStringLiteral("txtBefore%1").arg(i + 1));
    txtAfter[size_t(i)] = new QLineEdit;
    txtAfter[size_t(i)]->setObjectName(QStringLiteral("txtAfter%1").arg(i + 1));
    g->addWidget(txtBefore[size_t(i)], i + 1, 0);
    g->addWidget(new QLabel(QStringLiteral("→")), i + 1, 1);
    g->addWidget(txtAfter[size_t(i)], i + 1, 2);
  }
  top->addWidget(grp);
  chkHdSpaceOn = new QCheckBox(QStringLiteral("ソース出力時に先頭空白を付加する"));
  chkHdSpaceOn->setObjectName(QStringLiteral("chkHdSpaceOn"));
  top->addWidget(chkHdSpaceOn);
  auto* btnSource = new QPushButton(QStringLiteral("ソースの出力"));
  btnSource->setObjectName(QStringLiteral("btnSource"));
  auto* btnSQL = new QPushButton(QStringLiteral("SQLに戻す"));
  btnSQL->setObjectName(QStringLiteral("btnSQL"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnSource);
  buttons->addWidget(btnSQL);
  top->addLayout(buttons);
  top->addStretch();

  connect(cmbRule, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!FLoading) ApplyEntry(i);
  });
  connect(btnRuleAdd, &QToolButton::clicked, this, &TfraSQLSource::RuleAdd);
  connect(btnRuleUpd, &QToolButton::clicked, this, &TfraSQLSource::RuleUpdate);
  connect(btnRuleDel, &QToolButton::clicked, this, &TfraSQLSource::RuleDelete);
  connect(btnSource, &QPushButton::clicked, this, &TfraSQLSource::ToSource);
  connect(btnSQL, &QPushButton::clicked, this, &TfraSQLSource::ToSql);
}

sqlsource::TSourceRule TfraSQLSource::WorkingRule() const {
  sqlsource::TSourceRule r;
  r.RowSt = txtRowSt->text();
  r.RowEd = txtRowEd->text();
  r.StrChar = txtStrChar->text();
  r.HdSpaceOn = chkHdSpaceOn->isChecked();
  for (size_t i = 0; i < 3; ++i) {
    r.Before[i] = txtBefore[i]->text();
    r.After[i] = txtAfter[i]->text();
  }
  return r;
}

void TfraSQLSource::SetWorkingRule(const sqlsource::TSourceRule& r) {
  txtRowSt->setText(r.RowSt);
  txtRowEd->setText(r.RowEd);
  txtStrChar->setText(r.StrChar);
  chkHdSpaceOn->setChecked(r.HdSpaceOn);
  for (size_t i = 0; i < 3; ++i) {
    txtBefore[i]->setText(r.Before[i]);
    txtAfter[i]->setText(r.After[i]);
  }
}

void TfraSQLSource::ShowData() {
  TkxRegistry reg;
  int index = 0;
  if (reg.OpenKey(sourcePanelKey(), true)) index = reg.GetInteger(QStringLiteral("ItemIndex"), 0);
  reg.CloseKey();
  for (int n = 0; n < kUserRuleMax; ++n) {
    if (!reg.OpenKey(sourceSlotKey(n), true)) continue;
    sqlsource::TSourceRule& r = FSlots[size_t(n)];
    auto s = [&](const char* name) { return reg.GetString(QLatin1String(name), QString()); };
    r.Name = s("RuleNm");
    r.RowSt = s("RowSt");
    r.RowEd = s("RowEd");
    r.StrChar = s("StrChar");
    r.HdSpaceOn = reg.GetBool(QStringLiteral("HdSpaceOn"), false);
    for (size_t i = 0; i < 3; ++i) {
      r.Before[i] = s(i == 0 ? "Before1" : i == 1 ? "Before2" : "Before3");
      r.After[i] = s(i == 0 ? "After1" : i == 1 ? "After2" : "After3");
    }
    reg.CloseKey();
  }
  FLoading = true;
  cmbRule->clear();
  for (const auto& r : sqlsource::BuiltInRules()) cmbRule->addItem(r.Name);
  for (const auto& r : FSlots)
    if (!sourceSlotFree(r)) cmbRule->addItem(r.Name);
  cmbRule->setCurrentIndex(index < cmbRule->count() ? index : -1);
  FLoading = false;
  ApplyEntry(cmbRule->currentIndex());
}

void TfraSQLSource::ApplyEntry(int index) {
  const int builtIn = int(sqlsource::BuiltInRules().size());
  if (index >= 0 && index < builtIn) {
    SetWorkingRule(sqlsource::BuiltInRules()[size_t(index)]);
  } else if (index >= builtIn && !cmbRule->currentText().isEmpty()) {
    for (const auto& r : FSlots)
      if (r.Name == cmbRule->currentText()) SetWorkingRule(r);
  }
  btnRuleUpd->setEnabled(index >= builtIn);
  btnRuleDel->setEnabled(index >= builtIn);
  TkxRegistry reg;
  if (reg.OpenKey(sourcePanelKey(), true)) reg.WriteInteger(QStringLiteral("ItemIndex"), index);
}

void TfraSQLSource::WriteSlots() {
  TkxRegistry reg;
  for (int n = 0; n < kUserRuleMax; ++n) {
    if (!reg.OpenKey(sourceSlotKey(n), true)) continue;
    const auto& r = FSlots[size_t(n)];
    reg.WriteString(QStringLiteral("RuleNm"), r.Name);
    reg.WriteString(QStringLiteral("RowSt"), r.RowSt);
    reg.WriteString(QStringLiteral("RowEd"), r.RowEd);
    reg.WriteString(QStringLiteral("StrChar"), r.StrChar);
    reg.WriteBool(QStringLiteral("HdSpaceOn"), r.HdSpaceOn);
    for (size_t i = 0; i < 3; ++i) {
      reg.WriteString(QStringLiteral("Before%1").arg(i + 1), r.Before[i]);
      reg.WriteString(QStringLiteral("After%1").arg(i + 1), r.After[i]);
    }
    reg.CloseKey();
  }
}

void TfraSQLSource::RuleAdd() {
  if (cmbRule->count() >= int(sqlsource::BuiltInRules().size()) + kUserRuleMax) {
    AppMessageBox(QStringLiteral("ルールの追加は最大30件です。"), ui::MB_ICONWARNING);
    return;
  }
  QString name;
  if (!InputQueryWithChecks(QStringLiteral("ルール名の入力"), QStringLiteral("ルール名を入力して下さい。"), name)) return;
  if (name.trimmed().isEmpty()) {
    AppMessageBox(QStringLiteral("ルール名の空白は指定できません。"), ui::MB_ICONWARNING);
    return;
  }
  for (const auto& r : FSlots)
    if (!sourceSlotFree(r) && r.Name.trimmed() == name.trimmed()) {
      AppMessageBox(QStringLiteral("ルール名【") + name + QStringLiteral("】は既に登録されています。"), ui::MB_ICONWARNING);
      return;
    }
  for (auto& r : FSlots)
    if (sourceSlotFree(r)) {
      r = WorkingRule();
      r.Name = name;
      break;
    }
  WriteSlots();
  FLoading = true;
  cmbRule->addItem(name);
  cmbRule->setCurrentIndex(cmbRule->count() - 1);
  FLoading = false;
  ApplyEntry(cmbRule->currentIndex());
  AppMessageBox(QStringLiteral("ルールを追加しました。"), ui::MB_ICONINFORMATION);
}

void TfraSQLSource::RuleUpdate() {
  const QString entry = cmbRule->currentText();
  if (AppMessageBox(QStringLiteral("ルール【") + entry + QStringLiteral("】を更新しますか？"),
                    ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    return;
  for (auto& r : FSlots)
    if (!sourceSlotFree(r) && r.Name.trimmed() == entry) {
      r = WorkingRule();
      r.Name = entry;
      break;
    }
  WriteSlots();
  AppMessageBox(QStringLiteral("ルールを更新しました。"), ui::MB_ICONINFORMATION);
}

void TfraSQLSource::RuleDelete() {
  const QString entry = cmbRule->currentText();
  if (AppMessageBox(QStringLiteral("ルール【") + entry + QStringLiteral("】を削除しますか？"),
                    ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    return;
  for (auto& r : FSlots)
    if (!sourceSlotFree(r) && r.Name.trimmed() == entry) {
      r = sqlsource::TSourceRule();
      break;
    }
  WriteSlots();
  FLoading = true;
  cmbRule->removeItem(cmbRule->currentIndex());
  FLoading = false;
  AppMessageBox(QStringLiteral("ルールを削除しました。"), ui::MB_ICONINFORMATION);
  FLoading = true;
  cmbRule->setCurrentIndex(0);
  FLoading = false;
  ApplyEntry(0);
}

QString TfraSQLSource::ConvertRange(int& start, int& length) const {
  const QString text = FMemo->Text();
  if (!FMemo->TEditor::Selected()) {
    start = 0;
    length = int(text.size());
    return text;
  }
  start = FMemo->TEditor::SelStart();
  length = FMemo->TEditor::SelLength();
  sqlsource::WidenToLines(text, start, length);
  FMemo->TEditor::SetSelStart(start);
  FMemo->TEditor::SetSelLength(length);
  return text.mid(start, length);
}

void TfraSQLSource::ToSource() {
  if (!FMemo) return;
  int start, length;
  const QString out = sqlsource::SqlToSource(ConvertRange(start, length), WorkingRule());
  QGuiApplication::clipboard()->setText(out);
  AppMessageBox(QStringLiteral("エディタの文字列をソース化してクリップボードへ転送しました。"), ui::MB_ICONINFORMATION);
}

void TfraSQLSource::ToSql() {
  if (!FMemo || FMemo->ReadOnly()) return;
  const bool selected = FMemo->TEditor::Selected();
  int start, length;
  const QString out = sqlsource::SourceToSql(ConvertRange(start, length), WorkingRule());
  if (!selected) FMemo->TEditor::SelectAll();
  FMemo->SetSelTextBuf(out);
  if (!selected) {
    FMemo->TEditor::SetSelStart(0);
    FMemo->TEditor::SetSelLength(int(out.size()));
  }
}

}  // namespace kx
