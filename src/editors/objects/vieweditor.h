#pragma once
// The view editor: the view's columns with their comments (only comments
// change on the definition page), the script from the stored view text, a
// new view written as text from a template, the view's triggers re-created
// after it, and the data and plan pages over one condition panel.
#include "editors/objects/objeditor.h"
#include "editors/objects/viewddl.h"
#include "sqlexec/resultframe.h"

class QLineEdit;
class QTableWidget;
class QToolButton;
class QSplitter;

namespace kx {
class TkxNumEdit;
namespace sqlexec {
class TfraExplan;
}
}  // namespace kx

namespace kx::objeditors {

class TfrmView : public TfrmObjectEditor, public IResultHost {
  Q_OBJECT
 public:
  // defTopRecord > 0 presets the data page's row limit.
  static TfrmView* Open(IObjectListWindow* owner, const QString& schema, const QString& name, int openMode,
                        int defTopRecord = 0);
  // With both newSchema and newName the script creates a copy under them.
  static void GetScript(IObjectListWindow* owner, const QString& schema, const QString& name, QIODevice& stream,
                        const QString& newSchema = {}, const QString& newName = {});

  void Compile(QObject* sender = nullptr) override;
  // Leaving the schema or name box of a new view.
  void txtNameExit(bool schemaBox);
  // The data page's statement (validates the row limit, keeps the history).
  QString GetDataSQL();
  void btnExecSQLClick();
  void btnWhereClick();
  void btnGrdWhereClearClick();
  void grdColumnEditComment(int row);

  QLineEdit* txtComment() const { return FtxtComment; }
  QTableWidget* grdColumn() const { return FgrdColumn; }
  QTableWidget* grdWhere() const { return FgrdWhere; }
  QTableWidget* grdParam() const { return FgrdParam; }
  TkxComboBox* cmbWhere() const { return FcmbWhere; }
  TkxNumEdit* txtRecord() const { return FtxtRecord; }
  QToolButton* btnWhere() const { return FbtnWhere; }
  QWidget* tabData() const { return FtabData; }
  QWidget* tabExplan() const { return FtabExplan; }
  QWidget* tabGrant() const { return FtabGrant; }
  QWidget* tabCross() const { return FtabCross; }
  TfraData* fraData() const { return FfraData; }
  sqlexec::TfraExplan* fraExplan() const { return FfraExplan; }
  QStringList& ShowFld() { return FShowFld; }

  // IResultHost
  TResultHostKind ResultHostKind() const override { return TResultHostKind::hkView; }
  QString RowLimitText() const override;
  QString ColumnComment(const QString& column) const override;
  QString ColumnDataType(const QString& column) const override;
  void RereadResult() override { Reload(); }
  int HostDBVer() const override;

 protected:
  explicit TfrmView(IObjectListWindow* owner, QWidget* parent = nullptr);

  QString QuerySQL() const override { return ViewCommentQuerySQL(); }
  void LoadDefinition() override;
  void ShowRow(db::Query&) override {}
  void AfterLoad() override;
  void BuildCreate(QStringList& s) override;
  void BuildDrop(QStringList&) override {}
  void BuildLoadedCreate(QStringList& s) override { BuildCreate(s); }
  QString DeleteStatement() const override;
  void IsNewChanged() override;
  void UpdateEditorActions() override;
  void PageShown() override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void buildDefine();
  void buildDataPages();
  ViewScriptInput scriptInput() const;
  std::vector<ViewWhereRow> whereRows() const;
  void setWhereRows(const std::vector<ViewWhereRow>& rows);
  // Shows the bind grid for the prepared query's parameters and binds their
  // values; false when values must be typed first.
  bool SetBindParams(db::Query& q);
  QString qualified() const;

  QLineEdit* FtxtComment = nullptr;
  QTableWidget* FgrdColumn = nullptr;
  QWidget* FtabData = nullptr;
  QWidget* FtabExplan = nullptr;
  QWidget* FtabGrant = nullptr;
  QWidget* FtabCross = nullptr;
  QWidget* FpnlWhere = nullptr;
  QToolButton* FbtnWhere = nullptr;
  TkxComboBox* FcmbWhere = nullptr;
  TkxNumEdit* FtxtRecord = nullptr;
  QTableWidget* FgrdWhere = nullptr;
  QTableWidget* FgrdParam = nullptr;
  TfraData* FfraData = nullptr;
  sqlexec::TfraExplan* FfraExplan = nullptr;
  QStringList FShowFld;
  QString FLoadedComment;
  QStringList FLoadedColumnComments;
  QString FSavedSchema;
  QString FSavedName;
  QString FCopySchema;
  QString FCopyView;
};

}  // namespace kx::objeditors
