#pragma once
// TfrmJobRule: one rule of a scheduler chain (condition, action, comment).
// A rule has no alter call: a change drops the rule and defines it again,
// and when the new definition fails the rule is defined again as it was
// loaded.
#include "scheduler/windows/chainparteditor.h"

namespace kx::sched {

class TfrmJobRule : public TfrmChainPartEditor {
  Q_OBJECT
 public:
  // The rule `name` of the chain (owner.chain); an empty name opens a new
  // rule. nullptr when an open window came forward or the rule could not be
  // read (its message has been shown).
  static TfrmJobRule* Open(IObjectListWindow* connection, const QString& chainOwner, const QString& chain,
                           const QString& name, int openMode);

  void Compile(QObject* sender = nullptr) override;
  void actDeleteExecute() override;
  // The rule as the boxes hold it, or as it was loaded.
  TChainRuleInf CurrentRule(bool fromSnapshots) const;

  TkxStrEdit* txtCondition = nullptr;
  TkxStrEdit* txtAction = nullptr;
  TkxStrEdit* txtComment = nullptr;

 protected:
  TfrmJobRule(IObjectListWindow* connection, const QString& chain, QWidget* parent = nullptr);
  QString QuerySQL() const override;
  void BindQuery(db::Query& q) override;
  void ShowRow(db::Query& q) override;
  void AfterLoad() override;
  void ShowDefine() override;
  void BuildCreate(QStringList& s) override;
  void BuildDrop(QStringList& s) override;
  QString DeleteStatement() const override { return QString(); }
  void CheckInput() override;

 private:
  void buildDefinition(QStringList& s, bool fromSnapshots) const;
  bool ruleExists();
  // After a failed redefinition: the loaded rule defined again.
  void restoreLoaded();
};

}  // namespace kx::sched
