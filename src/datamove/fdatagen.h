#pragma once
// TfrmDataGenerate: the test-data generator of one table or view. Every
// column gets a generation rule; a run inserts rows (plain, or child rows of
// every row of a parent table) or updates existing rows, and a test shows
// up to 100 generated rows made in a temporary table.
#include <QDateTime>
#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "datamove/datagenrules.h"
#include "sqlexec/resultframe.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace kx {
class IObjectListWindow;
class TfrmObject;
class TkxNumEdit;
class TkxStrEdit;
namespace db {
class Query;
}
}  // namespace kx

namespace kx::datamove {

class TfrmDataGenerate : public QDialog, public IResultHost {
  Q_OBJECT
 public:
  TfrmDataGenerate(TfrmObject* owner, const QString& schema, const QString& objectName, QWidget* parent = nullptr);
  ~TfrmDataGenerate() override;

  // Opens the window modally for the object; returns when it closes.
  static void ShowWindow(IObjectListWindow* owner, const QString& schema, const QString& objectName);

  // IResultHost
  TResultHostKind ResultHostKind() const override { return TResultHostKind::hkDataGenerate; }

  // The window's work (public for the tests, which drive it as a user would).
  void PrepareQueries();
  void LoadColumns();
  void SetDefaultRules();
  void ShowRule();
  void StoreRule();
  void LoadSettings();
  void SaveSettings();
  void ClearColumns();
  bool InputCheck();
  void rdoNormalClick();
  void cmbMasterTableSelect();
  void lstColumnSelectItem();
  void cmbSetTypeSelect();
  void btnExecClick();
  void btnTestClick();
  // The first show and activation: the character set, then the settings.
  void FirstShow();

  QString SettingsFile() const;
  // The window's size under GUI\DATAGENERATE, kept in its normal state only.
  void LoadLayout();
  void SaveLayout();
  // Seams for the tests: the random source and the clock of the test table.
  void SetRandom(TRandom* rnd);
  void SetClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

  // The column list's item of a column (nullptr when none).
  QTreeWidgetItem* ColumnItem(const QString& column) const;
  void SelectColumn(const QString& column);

  QList<TColParams> ColParams;
  TKeyInfo Keys;
  bool IsSJIS = false;

  QToolBar* tolCmd = nullptr;
  QAction *btnExec = nullptr, *btnTest = nullptr, *btnExit = nullptr;
  QWidget* pnlPersonalColor = nullptr;
  QComboBox* cmbSchema = nullptr;
  QLineEdit* txtName = nullptr;
  QTabWidget* pagGenerate = nullptr;
  QWidget *tabOption = nullptr, *tabLog = nullptr;
  QRadioButton *rdoNormal = nullptr, *rdoMaster = nullptr, *rdoUpdate = nullptr;
  QLabel *lblCount = nullptr, *lblMaster = nullptr, *lblCount2 = nullptr, *lblCount3 = nullptr;
  TkxNumEdit *txtCount = nullptr, *txtCountFrom = nullptr, *txtCountTo = nullptr;
  QComboBox *cmbMasterSchema = nullptr, *cmbMasterTable = nullptr;
  QPlainTextEdit* txtWhere = nullptr;
  QTreeWidget* lstColumn = nullptr;
  QWidget* pnlBottom = nullptr;
  QLabel *lblSetType = nullptr, *lblNull = nullptr, *lblMarume = nullptr, *lblStrDigit = nullptr;
  QComboBox* cmbSetType = nullptr;
  TkxNumEdit* txtNull = nullptr;
  QSpinBox* updNull = nullptr;
  QStackedWidget* pagSetType = nullptr;
  QWidget *tabNone = nullptr, *tabNumber = nullptr, *tabStr = nullptr, *tabDate = nullptr, *tabIn = nullptr,
          *tabVariable = nullptr, *tabTemplate = nullptr, *tabLinkColumn = nullptr, *tabMasterColumn = nullptr;
  TkxNumEdit *txtNumFrom = nullptr, *txtNumTo = nullptr, *txtMarume = nullptr, *txtStrDigit = nullptr;
  QCheckBox *chkZeros = nullptr, *chkPrefix = nullptr, *chkStrFull = nullptr;
  TkxStrEdit* txtPrefix = nullptr;
  QComboBox *cmbStrType = nullptr, *cmbDateType = nullptr;
  QDateTimeEdit *dtpDateFrom = nullptr, *dtpDateTo = nullptr;
  QTableWidget* grdIn = nullptr;
  QPlainTextEdit* txtVariable = nullptr;
  QComboBox *cmbTemplate1 = nullptr, *cmbTemplate2 = nullptr;
  QLineEdit* txtTemplateSep = nullptr;
  QComboBox *cmbLinkOwner = nullptr, *cmbLinkTable = nullptr, *cmbLinkColumn = nullptr, *cmbColumn = nullptr;
  QStackedWidget* pnlResult = nullptr;
  QPlainTextEdit* txtLog = nullptr;
  TfraData* fraData = nullptr;
  QStatusBar* stsDatagen = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void buildUi();
  QWidget* buildRuleEditor(QWidget* parent);
  int selectedIndex() const;
  void refreshItem(int index);
  void updateParamControls();
  bool evaluateFixed(const TColParams& c);
  void failCheck(const QString& message, QWidget* focus);
  QString schema() const;
  QString table() const;

  // Runs.
  void log(const QString& line);
  void logError(const QString& message);
  bool askContinue(const QString& text);
  void execSQL(const QString& sql);
  void prepareExec(const QString& sql, int arraySize);
  void SetRowValues(qint64 rowNo, int arrayIndex, bool update);
  void OpenLinkQueries();
  void AdvanceLinkQueries();
  void CloseLinkQueries();
  void InsertRows();
  void InsertChildRows();
  void UpdateRows();
  void loadTemplates();
  void finishRun();
  int batchSize() const;

  TfrmObject* FOwner;
  bool FChanging = false;
  bool FShown = false;
  bool FLoaded = false;
  bool FIgnore = false;
  std::unique_ptr<db::Query> qryExec, qryMaster, qryUpdRec, qryAux;
  std::vector<std::unique_ptr<db::Query>> FLinkQuery;
  std::vector<int> FLinkEmpty;
  TRandom ownRandom_;
  TRandom* rnd_ = &ownRandom_;
  std::unique_ptr<TValueGen> gen_;
  std::function<QDateTime()> clock_;
};

}  // namespace kx::datamove
