#pragma once
// TfrmIndexAdviser: one statement, explained by the server; every table it
// reads with its indexes, marked used or unused by the plan; below, the
// indexes proposed for the statement's conditions, which can be created
// through the DDL preview, renamed, or cost-tested (created for a moment,
// the statement explained before and after, dropped again).
#include <QList>
#include <memory>

#include "monitor/indexadvice.h"
#include "monitor/monitorform.h"

class QMenu;
class QPushButton;
class QSplitter;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kx {
class TkxNumEdit;
namespace db {
class Query;
}
namespace sqlexec {
class TSqlMemo;
}
}  // namespace kx

namespace kx::monitor {

// The indexes the last analysis found in a plan (shared by every adviser window).
extern QList<TkxIndexList> IndexList;

class TfrmIndexAdviser : public TfrmMonitor {
  Q_OBJECT
 public:
  // A new window on the owner's connection (every call opens another one).
  static TfrmIndexAdviser* Create(IObjectListWindow* owner);
  // The hand-off of the capture window and the SQL monitor: the statement
  // into the editor, then the analysis.
  static TfrmIndexAdviser* ShowWithStatement(IObjectListWindow* owner, const QString& sql);
  ~TfrmIndexAdviser() override;

  enum { colName, colType, colParam, colUsed };

  sqlexec::TSqlMemo* txtSQL = nullptr;
  QTableWidget* grdParam = nullptr;
  QTreeWidget* lstIndex = nullptr;
  QTreeWidget* lstNewIndex = nullptr;
  TkxNumEdit* txtColCount = nullptr;
  QPushButton *btnCreate = nullptr, *btnTest = nullptr;
  QSplitter* splMain = nullptr;
  QSplitter* splParam = nullptr;
  QAction *actExec = nullptr, *actPrev = nullptr, *actNext = nullptr, *actLog = nullptr, *actExit = nullptr,
          *actCreate = nullptr, *actTest = nullptr, *actNameChange = nullptr;
  QMenu *popIndex = nullptr, *popNewIndex = nullptr;
  QAction *mnuIndexOpen = nullptr, *mnuIndexDelete = nullptr, *mnuIndexVisible = nullptr, *mnuIndexInvisible = nullptr;
  int FLog = -1;

  void actExecExecute();
  bool ExecutePlan();
  void actPrevExecute();
  void actNextExecute();
  void actLogExecute();
  void actCreateExecute();
  void actTestExecute();
  void actNameChangeExecute();
  void mnuIndexOpenClick();
  void mnuIndexDeleteClick();
  void SetVisibility(bool visible);
  void popIndexPopup();
  void popNewIndexPopup();
  void UpdateActions();
  void Reload(QObject* sender) override;
  void LoadLayout() override;
  void SaveLayout() override;

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  explicit TfrmIndexAdviser(IObjectListWindow* owner);
  void build();
  void Bound() override;
  // false: the user has to fill the grid first (the explain ends silently).
  bool CheckBind(const QStringList& names);
  void LoadHistory(const QString& fileName, bool favorite);
  // The analysis's existing indexes of one FROM item; sets `dual` when DUAL met.
  void AddTableIndexes(const QString& objectName, bool& dual, QList<TAdvisedTable>& existing);
  QString IndexColumns(const QString& owner, const QString& name, bool functionBased);
  // A level-1 proposal node not yet created, or null.
  QTreeWidgetItem* SelectedProposal() const;
  QTreeWidgetItem* SelectedIndex() const;
  // The cost of the editor's statement now; empty when the plan has none.
  // False when the explain failed.
  bool ReadCost(QString& cost);
  QString userName() const;

  std::unique_ptr<db::Query> FqrySQL;
};

}  // namespace kx::monitor
