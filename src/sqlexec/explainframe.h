#pragma once
// TfraExplan: the execution plan of one statement (EXPLAIN PLAN into the
// plan table, read back as a tree) and the session statistics of one real
// run of it, both inside a savepoint that is rolled back afterwards.
#include <QWidget>
#include <memory>

class QToolButton;
class QTreeWidget;

namespace kx::db {
class Connection;
class Query;
}  // namespace kx::db

namespace kx {
class TkxForm;
}

namespace kx::sqlexec {

class TfraExplan : public QWidget {
  Q_OBJECT
 public:
  // host: the window whose connection the frame uses.
  TfraExplan(TkxForm* host, QWidget* parent = nullptr);
  ~TfraExplan() override;

  void SetConnection(db::Connection* c);
  // Trims the text, drops one final ";", switches bind creation off for
  // CREATE statements.
  void SetSQL(const QString& text);
  QString SQL() const { return FSQL; }
  db::Query& qryData() { return *FqryData; }

  void ShowData();
  void ShowPlan();
  void ShowStat();
  void InitStat();
  void btnCopyClick();
  void lstPlanDblClick();

  QTreeWidget* lstPlan() const { return FlstPlan; }
  QTreeWidget* lstStat() const { return FlstStat; }
  QToolButton* btnPlan() const { return FbtnPlan; }
  QToolButton* btnStat() const { return FbtnStat; }
  // The plan as copied to the clipboard, one line per node.
  QString PlanText(const QString& separator) const;

 private:
  void exec(const QString& sql);
  TkxForm* FHost;
  QString FSQL;
  std::unique_ptr<db::Query> FqryData, FqryPlan;
  db::Connection* FConn = nullptr;
  QToolButton *FbtnStat = nullptr, *FbtnPlan = nullptr, *FbtnExcel = nullptr, *FbtnCopy = nullptr;
  QTreeWidget* FlstStat = nullptr;
  QTreeWidget* FlstPlan = nullptr;
};

}  // namespace kx::sqlexec
