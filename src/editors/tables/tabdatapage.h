#pragma once
// TfraTabData: the table editor's data page ("データ"): the shown columns,
// the condition grid, the free condition with its history, the row limit,
// the bind values and the result grid. The table editor embeds it, gives it
// the table and its columns (SetTable) and calls Run when the page shows.
#include <QList>
#include <QWidget>

#include "editors/tables/tabdatasql.h"
#include "sqlexec/resultframe.h"

class QComboBox;
class QLineEdit;
class QSplitter;
class QTableWidget;
class QToolButton;

namespace kx {

class TfrmObject;

class TfraTabData : public QWidget, public IResultHost {
  Q_OBJECT
 public:
  TfraTabData(TfrmObject* owner, QWidget* parent = nullptr);
  ~TfraTabData() override;

  // The table and its columns (name, type as the column grid shows it).
  // Condition cells of columns that stay are kept; the shown columns
  // become all columns when the user had not chosen.
  void SetTable(const QString& schema, const QString& table, const QList<tables::TabDataColumn>& columns);
  void SetShowFields(const QStringList& fields);
  QStringList ShowFields() const { return FShowFld; }

  // Builds the statement, binds its values and opens the result. Abort
  // after the message when the row limit is invalid or values are missing.
  void Run();
  // The statement as Run builds it (history updated, sort cells renumbered).
  QString GetSelectSQL();
  // Puts the statement without ROWID on the clipboard.
  void btnExecSQLClick();
  void btnGrdWhereClearClick();
  void btnWhereClick();
  // Binds the values of grdParam; Abort when they are missing.
  void BindParams();

  QTableWidget* grdWhere() const { return FgrdWhere; }
  QTableWidget* grdParam() const { return FgrdParam; }
  QComboBox* cmbWhere() const { return FcmbWhere; }
  QLineEdit* txtRecord() const { return FtxtRecord; }
  QToolButton* btnWhere() const { return FbtnWhere; }
  TfraData* fraData() const { return FfraData; }

  // IResultHost
  TResultHostKind ResultHostKind() const override { return TResultHostKind::hkTable; }
  QString RowLimitText() const override;
  QString ColumnDataType(const QString& column) const override;
  void RereadResult() override { Run(); }
  int HostDBVer() const override;

 private:
  tables::TabDataInput input() const;
  void writeBackSortCells(const tables::TabDataInput& in);
  void rememberCondition(const QString& text);

  TfrmObject* FOwner = nullptr;
  QString FSchema, FTable;
  QList<tables::TabDataColumn> FColumns;
  QStringList FShowFld;
  bool FShowChosen = false;
  bool WhereCopy = false;
  QToolButton *FbtnExec = nullptr, *FbtnWhere = nullptr, *FbtnGrdWhereClear = nullptr, *FbtnExecSQL = nullptr;
  QComboBox* FcmbWhere = nullptr;
  QLineEdit* FtxtRecord = nullptr;
  QTableWidget* FgrdWhere = nullptr;
  QTableWidget* FgrdParam = nullptr;
  TfraData* FfraData = nullptr;
};

}  // namespace kx
