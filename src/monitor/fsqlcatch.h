#pragma once
// TfrmSQLCatch: the SQL capture window. The sessions of the instance above;
// below, every statement the traced sessions ran, read from the server's
// trace files, with its executions and costs (averages per execution from
// two executions on). A statement opens its plan in a SQL window or goes to
// the clipboard; the list goes to the clipboard or to a workbook.
#include <QDateTime>
#include <memory>

#include "monitor/tracewindow.h"

class QCheckBox;
class QDateEdit;
class QMenu;
class QRadioButton;
class QSplitter;
class QTimeEdit;

namespace kx::db {
class Query;
}

namespace kx::monitor {

// The stored trace folder of a database; empty when none.
QString StoredTraceFolder(const QString& database);

class TfrmSQLCatch : public TfrmTraceWindow {
  Q_OBJECT
 public:
  static TfrmSQLCatch* ShowWindow(IObjectListWindow* owner);
  ~TfrmSQLCatch() override;

  enum { colSid, colCount, colCPU, colElapsed, colDisk, colQuery, colCurrent, colRows, colSQL };
  // The session list's hidden column with the session's trace file.
  enum { colTraceFile = 7 };

  QRadioButton *rdoAll = nullptr, *rdoSelected = nullptr;
  QCheckBox* chkSummary = nullptr;
  TkxListView* lstSession = nullptr;
  TkxListView* lstTrace = nullptr;
  QToolButton *btnUser = nullptr, *btnBG = nullptr;
  QAction* actIndexAdviser = nullptr;

  void Reload(QObject* sender) override;
  void LoadLayout() override;
  void SaveLayout() override;
  void ShowSessionList();
  void ShowTraceList();
  void rdoTraceModeClick();
  bool actSelectFolderExecute() override;

 private:
  explicit TfrmSQLCatch(IObjectListWindow* owner);
  void build();
  // The folder of this run: the stored one, else one chosen now (not
  // stored); empty when the user cancelled.
  QString ResolveFolder();
  void Bound() override;

  bool FRebound = false;  // a rebind reads only the sessions

  std::unique_ptr<db::Query> FqrySession;
};

}  // namespace kx::monitor
