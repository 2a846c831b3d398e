#pragma once
// The condition panel of the data pages (view and materialized view):
// per-column conditions and sort order, a free condition with its history,
// the row limit, the bind-variable grid; it builds the page's SELECT.
#include <QStringList>
#include <QWidget>
#include <functional>

#include "editors/objects/viewddl.h"

class QTableWidget;
class QToolButton;

namespace kx {
class TkxComboBox;
class TkxNumEdit;
namespace db {
class Query;
}
}  // namespace kx

namespace kx::objeditors {

class TfraWherePanel : public QWidget {
  Q_OBJECT
 public:
  // run: what Enter in the free condition or the row limit, and the show
  // button, do (the host reloads its page).
  TfraWherePanel(QWidget* parent, std::function<void()> run);

  // After a load: the columns and their types; conditions follow their
  // column by name, the shown columns are pruned (all when none is left).
  void SetColumns(const QStringList& names, const QStringList& types);
  // The SELECT of the page; validates the row limit (warns, Abort()),
  // renumbers the sort cells, keeps the free condition's history.
  QString GetDataSQL(const QString& schema, const QString& name);
  // Shows the bind grid for the prepared query's parameters and binds their
  // values; false (with the status text) when values must be typed first.
  bool SetBindParams(db::Query& q);
  void btnWhereClick();
  void btnGrdWhereClearClick();
  void btnExecSQLClick(const QString& schema, const QString& name);
  void LoadHistory(const QString& schema, const QString& name);
  QString ColumnType(const QString& column) const;

  QStringList& ShowFld() { return FShowFld; }
  QString RowLimitText() const;
  QTableWidget* grdWhere() const { return FgrdWhere; }
  QTableWidget* grdParam() const { return FgrdParam; }
  TkxComboBox* cmbWhere() const { return FcmbWhere; }
  TkxNumEdit* txtRecord() const { return FtxtRecord; }
  QToolButton* btnWhere() const { return FbtnWhere; }
  QToolButton* btnExecSQL() const { return FbtnExecSQL; }
  // "表示項目の指定": the host picks the shown columns.
  QToolButton* btnField() const { return FbtnField; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  std::vector<ViewWhereRow> whereRows() const;
  void setWhereRows(const std::vector<ViewWhereRow>& rows);

  std::function<void()> FRun;
  QToolButton* FbtnWhere = nullptr;
  QToolButton* FbtnClear = nullptr;
  QToolButton* FbtnExecSQL = nullptr;
  QToolButton* FbtnField = nullptr;
  TkxComboBox* FcmbWhere = nullptr;
  TkxNumEdit* FtxtRecord = nullptr;
  QTableWidget* FgrdWhere = nullptr;
  QTableWidget* FgrdParam = nullptr;
  QWidget* FpnlWhere2 = nullptr;
  QStringList FShowFld;
  QStringList FTypes;
};

}  // namespace kx::objeditors
