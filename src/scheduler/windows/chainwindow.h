#pragma once
// TfrmJobChain: one scheduler chain: its own attributes on the definition
// page, its rules and steps listed on two pages, from which the rule and
// step editors open, several rules or steps drop in one call and several
// steps change one attribute together; Run starts the chain through the run
// dialog.
#include <functional>

#include "editors/tables/editorskeleton.h"
#include "scheduler/model/kxjob.h"

class QMenu;
class QToolButton;
class QTreeWidgetItem;

namespace kx {
class TkxCheckBox;
class TkxListView;
class TkxStrEdit;
}  // namespace kx

namespace kx::sched {

// The step attribute dialog, registered by the window that provides it: asks
// about `steps` of the chain; on Yes (ui::IDYES) it gives the steps it ended
// with and the one attribute chosen (item and value as ChainAttributeEntries
// takes them).
struct ChainStepAttributeAnswer {
  int answer = 0;
  QStringList steps;
  int item = 0;
  QString value, owner, name;
};
using ChainStepAttributeAsk = std::function<ChainStepAttributeAnswer(
    IObjectListWindow* connection, QWidget* parent, const QString& owner, const QString& chain,
    const QStringList& steps)>;
void RegisterChainStepAttributeAsk(ChainStepAttributeAsk ask);

class TfrmJobChain : public TfrmObjectEditor {
  Q_OBJECT
 public:
  static TfrmJobChain* Open(IObjectListWindow* connection, const QString& owner, const QString& name, int openMode);

  TChainInf CurrentChain(bool fromSnapshots) const;

  void actRunExecute();
  void actlstOpenExecute();
  void actNewExecute();
  void actlstDeleteExecute();
  void actlstChangeAttributeExecute();
  void btnFindClick();

  TkxStrEdit* txtEvaluationInterval = nullptr;
  TkxStrEdit* txtComment = nullptr;
  TkxCheckBox* chkEnabled = nullptr;
  QWidget* tabRule = nullptr;
  QWidget* tabStep = nullptr;
  TkxListView* lstRule = nullptr;
  TkxListView* lstStep = nullptr;
  TkxStrEdit* txtRuleFind = nullptr;
  TkxStrEdit* txtStepFind = nullptr;
  QMenu* mnuObject = nullptr;
  QAction *actRun = nullptr, *actlstOpen = nullptr, *actlstChangeAttribute = nullptr, *actNew = nullptr,
          *actlstDelete = nullptr;

 protected:
  explicit TfrmJobChain(IObjectListWindow* connection, QWidget* parent = nullptr);
  QString QuerySQL() const override;
  void ShowRow(db::Query& q) override;
  void AfterLoad() override;
  void ShowDefine() override;
  void BuildCreate(QStringList& s) override;
  void BuildAlter(QStringList& s) override;
  bool IsCreate() const override { return IsNew(); }
  bool DropsBeforeCreate() const override { return false; }
  QString DeleteStatement() const override { return QString(); }
  void actDeleteExecute() override;
  void IsNewChanged() override;
  void UpdateEditorActions() override;
  void PageShown() override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  int dbVerEx() const;
  bool onDefinePage() const;
  // The list of the active page (rule or step), else nullptr.
  TkxListView* activeList() const;
  TkxStrEdit* activeFind() const;
  void fillList(bool rules);
  QWidget* buildListPage(const char* page, const char* list, const char* find, TkxListView*& lst, TkxStrEdit*& edit);
  QList<QTreeWidgetItem*> selectedInOrder(TkxListView* list) const;
};

}  // namespace kx::sched
