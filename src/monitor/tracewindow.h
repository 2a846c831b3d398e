#pragma once
// TfrmTraceWindow: what the two readers of the server's trace files (the SQL
// catch and the table access matrix) share: the trace commands, the output
// menu, the "from" date and time, and the statement list's explain and copy.
#include <QDateTime>

#include "monitor/monitorform.h"

class QDateEdit;
class QMenu;
class QSplitter;
class QTimeEdit;

namespace kx {
class TkxListView;
}

namespace kx::monitor {

class TfrmTraceWindow : public TfrmMonitor {
  Q_OBJECT
 public:
  QDateEdit* dtpFromDate = nullptr;
  QTimeEdit* dtpFromTime = nullptr;
  QSplitter* spl1 = nullptr;
  QAction *actStartTrace = nullptr, *actEndTrace = nullptr, *actRefresh = nullptr, *actSelectFolder = nullptr,
          *actOutput = nullptr, *actExit = nullptr, *actExplan = nullptr, *actSQLCopy = nullptr,
          *actExcel = nullptr, *actCopy = nullptr;
  QMenu *popOutput = nullptr, *popTrace = nullptr;

  // The folder selection; true when a folder was stored.
  virtual bool actSelectFolderExecute() = 0;
  void actExplanExecute();
  void actSQLCopyExecute();
  void UpdateActions();
  QDateTime Threshold() const;

 protected:
  explicit TfrmTraceWindow(QObject* owner);
  // The tool bar's commands and the output menu; refreshHint is 表示's hint.
  void AddTraceCommands(const QString& refreshHint);
  // The list whose rows hold statements in column sqlColumn: its pop-up
  // menu, double-click to explain, and the commands that follow its rows.
  void SetStatementList(TkxListView* list, int sqlColumn);
  QString database() const;

 private:
  TkxListView* FStatements = nullptr;
  int FSqlColumn = 0;
};

}  // namespace kx::monitor
