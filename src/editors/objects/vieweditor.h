#pragma once
// The view editor: the view's columns with their comments (only comments
// change on the definition page), the script from the stored view text, a
// new view written as text from a template, the view's triggers re-created
// after it, and the data and plan pages over one condition panel.
#include "editors/tables/editorskeleton.h"
#include "editors/objects/viewddl.h"
#include "editors/objects/viewdoc.h"
#include "editors/objects/wherepanel.h"
#include "sqlexec/resultframe.h"

class QLineEdit;
class QTableWidget;
class QToolButton;
class QSplitter;

class QAction;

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
  void btnGrdWhereClearClick();
  // The shown columns picked in the column picker, then the page again.
  void btnFieldClick();
  void grdColumnEditComment(int row);
  // Writes the definition document of the report definition to a file the
  // user names.
  void ReportClick(const QString& repName);
  void actSaveExecute();
  // Prints the view's CREATE script (as script output writes it).
  void actPrintExecute();
  QAction* actPrint() const { return FactPrint; }
  QAction* actOutput() const { return FactOutput; }
  QAction* actDataGenerate() const { return FactDataGenerate; }
  // The report entries of the output menu (definitions of kind VIEW).
  QStringList ReportNames() const { return FReportNames; }
  // The document's values as the window holds them.
  ViewDocData DocumentData();

  QLineEdit* txtComment() const { return FtxtComment; }
  QTableWidget* grdColumn() const { return FgrdColumn; }
  TfraWherePanel* pnlWhere() const { return FpnlWhere; }
  QTableWidget* grdWhere() const;
  QTableWidget* grdParam() const;
  TkxComboBox* cmbWhere() const;
  TkxNumEdit* txtRecord() const;
  QWidget* tabData() const { return FtabData; }
  QWidget* tabExplan() const { return FtabExplan; }
  TfraData* fraData() const { return FfraData; }
  sqlexec::TfraExplan* fraExplan() const { return FfraExplan; }
  QStringList& ShowFld();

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
  QString qualified() const;

  QLineEdit* FtxtComment = nullptr;
  QTableWidget* FgrdColumn = nullptr;
  QWidget* FtabData = nullptr;
  QWidget* FtabExplan = nullptr;
  TfraWherePanel* FpnlWhere = nullptr;
  TfraData* FfraData = nullptr;
  sqlexec::TfraExplan* FfraExplan = nullptr;
  QString FLoadedComment;
  QStringList FLoadedColumnComments;
  QString FSavedSchema;
  QString FSavedName;
  QString FCopySchema;
  QString FCopyView;
  QStringList FReportNames;
  QAction* FactPrint = nullptr;
  QAction* FactOutput = nullptr;
  QAction* FactDataGenerate = nullptr;
};

}  // namespace kx::objeditors
