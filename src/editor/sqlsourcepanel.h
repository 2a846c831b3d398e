#pragma once
// The palette panel that turns the editor's SQL into program statements on
// the clipboard and back, by a built-in rule or one of up to 30 rules of the
// user's own kept in the settings store.
#include <QWidget>
#include <array>

#include "editor/core/sqlsource.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace kx {

class TkxMemo;

class TfraSQLSource : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kUserRuleMax = 30;

  explicit TfraSQLSource(QWidget* parent = nullptr);
  void SetEditor(TkxMemo* memo) { FMemo = memo; }

  // Reads the chosen entry and the user rules, lists them and applies the entry.
  void ShowData();
  // The rule the boxes hold (the conversions always use it).
  sqlsource::TSourceRule WorkingRule() const;
  void SetWorkingRule(const sqlsource::TSourceRule& rule);

  void RuleAdd();
  void RuleUpdate();
  void RuleDelete();
  void ToSource();
  void ToSql();

  QComboBox* cmbRule = nullptr;
  QToolButton *btnRuleAdd = nullptr, *btnRuleDel = nullptr, *btnRuleUpd = nullptr;
  QLineEdit *txtRowSt = nullptr, *txtRowEd = nullptr, *txtStrChar = nullptr;
  std::array<QLineEdit*, 3> txtBefore{}, txtAfter{};
  QCheckBox* chkHdSpaceOn = nullptr;

 private:
  void ApplyEntry(int index);
  void WriteSlots();
  QString ConvertRange(int& start, int& length) const;

  TkxMemo* FMemo = nullptr;
  std::array<sqlsource::TSourceRule, kUserRuleMax> FSlots;
  bool FLoading = false;
};

}  // namespace kx
