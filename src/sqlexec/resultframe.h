#pragma once
// TfraData: the result-grid frame. Shows the rows of one query in a grid of
// records as rows (grdData1) or as columns (grdData2), lets the user sort by
// a title, edit, insert, delete, copy and paste records, ask for column
// figures, edit long values in dialogs, and write the whole result to the
// clipboard, a CSV file or an .xlsx workbook.
//
// Hosts: set TableName and SQL, call Prepare, fill qryData's parameters,
// call Open. A host that opens qryData itself calls qryDataAfterOpenClose
// afterwards (and qryDataBeforeClose before closing it).
#include <QString>
#include <QWidget>
#include <memory>

class QMenu;
class QAction;
class QToolButton;
class QToolBar;
class QDateTimeEdit;

namespace kx::db {
class Query;
class Field;
}  // namespace kx::db

namespace kx {

class TkxDBGrid;
class TkxDBGridV;
class TkxDBGridH;
class TDBGridColumns;
struct TOutputField;
enum class TColumnFigure;

// The window a frame sits in.
enum class TResultHostKind { hkSQL, hkTable, hkView, hkMView, hkNameTable, hkDataGenerate, hkOther };

// What the frame asks of its host window. Every answer has a neutral default.
class IResultHost {
 public:
  virtual ~IResultHost() = default;
  virtual TResultHostKind ResultHostKind() const { return TResultHostKind::hkOther; }
  // The row-count edit of the table, view and materialized view editors.
  virtual QString RowLimitText() const { return {}; }
  // The comment of a column of the host's column list, by column name.
  virtual QString ColumnComment(const QString& column) const { return {}; }
  // The data type the host's column list shows for a column ("TIMESTAMP(6)").
  virtual QString ColumnDataType(const QString& column) const { return {}; }
  // Reads the result again: the SQL window runs its statements, other hosts
  // reload.
  virtual void RereadResult() {}
  // The server version of the host's connection (major*10000+minor*100+patch).
  virtual int HostDBVer() const { return 0; }
};

class TfraData : public QWidget {
  Q_OBJECT
 public:
  explicit TfraData(QWidget* AOwner, IResultHost* host = nullptr);
  ~TfraData() override;

  IResultHost* Host() const { return host_; }
  void SetHost(IResultHost* host);
  TResultHostKind HostKind() const;

  QString SQL() const { return FSQL; }
  void SetSQL(const QString& sql);  // clears the sort
  QString TableName() const { return FTableName; }
  void SetTableName(const QString& name) { FTableName = name; }
  bool GridType() const { return FGridType; }
  void SetGridType(bool v) { FGridType = v; }
  QString SortColumn() const { return FSort; }
  bool SortDescending() const { return FDesc; }

  void Prepare();
  void Open();
  // Closes qryData with the before-close and after-close steps.
  void CloseData();
  void qryDataAfterOpenClose();
  void qryDataBeforeClose();
  // The query's read-only option and the grids' editing follow btnUpdate.
  void applyEditMode();

  // 6.107
  void btnGridTypeClick();
  void TitleClick(int field);
  // 6.108
  void btnUpdateClick();
  void btnInsClick();
  void btnDelClick();
  void btnFirstClick();
  void btnPrevClick();
  void btnNextClick();
  void btnLastClick();
  void mnuCopyClick();
  void mnuPasteClick();
  void mnuSortClick();
  void ColumnFigure(TColumnFigure figure);
  // 6.109
  void grdData1EditButtonClick();
  // 6.117 - 6.119
  void btnCopyClick();
  void btnCSVClick();
  void btnExcelClick();

  // The visible grid and its selected field (-1 when none).
  TkxDBGrid* VisibleGrid() const;
  int SelectedField() const;
  // The field the column menu acts on.
  int SelectedColumnField() const { return FSelectedField; }
  void SetSelectedColumnField(int f) { FSelectedField = f; }
  // The fields written by the outputs (hidden ones left out) with their
  // titles: names, or comments of the host's column list by name.
  QList<TOutputField> OutputFields(bool comments) const;

  std::unique_ptr<db::Query> qryData;
  TkxDBGridV* grdData1 = nullptr;
  TkxDBGridH* grdData2 = nullptr;
  QToolBar* tolLeft = nullptr;
  QToolButton *btnUpdate = nullptr, *btnGridType = nullptr, *btnExcel = nullptr, *btnCopy = nullptr,
              *btnCSV = nullptr, *btnIns = nullptr, *btnDel = nullptr, *btnFirst = nullptr, *btnPrev = nullptr,
              *btnNext = nullptr, *btnLast = nullptr;
  QAction *btnS1 = nullptr, *btnS2 = nullptr;
  QMenu* popRecord = nullptr;
  QMenu* popColumn = nullptr;
  QAction *mnuIns = nullptr, *mnuCopy = nullptr, *mnuPaste = nullptr, *mnuDel = nullptr, *mnuSort = nullptr;
  QAction *mnuCount = nullptr, *mnuSum = nullptr, *mnuAverage = nullptr, *mnuMax = nullptr, *mnuMin = nullptr;
  QDateTimeEdit* dtpInputDate = nullptr;

  QString FSQL;
  QString FTableName;

 signals:
  // After every open and close of qryData.
  void dataOpenedOrClosed();

 private:
  void buildTools();
  void connectGrid(TkxDBGrid* g);
  void applyColumnWidths();
  void prepareKeepingParams();
  bool editCell(int field);
  bool EditTextCell(db::Field& f, int field);
  bool EditDateCell(db::Field& f, int field);
  bool EditLobCell(db::Field& f, int field);
  void dtpInputDateCloseUp();
  void writeClobDirect(int field, const QString& text);
  QString lobColumnDataType(const QString& column);
  void reread();
  void progressMessage(int n, int total);
  void endMessage(const QString& text);

  IResultHost* host_ = nullptr;
  std::unique_ptr<IResultHost> ownHost_;
  // The host is usually the window the frame sits in, and is gone by the
  // time the frame is freed: its kind is remembered for the last close.
  mutable TResultHostKind lastHostKind_ = TResultHostKind::hkOther;
  bool destroying_ = false;
  QString FSort;
  bool FDesc = false;
  bool FGridType = false;
  int FSelectedField = 0;
  int dateField_ = -1;
  std::unique_ptr<TDBGridColumns> FReadOnlyColumns;
};

}  // namespace kx
