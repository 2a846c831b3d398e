#pragma once
// TfrmStatsPack: the Statspack repository of a connection whose user owns
// it: the snapshot list, a new snapshot at a chosen level, and reports,
// purges and truncation through SQL*Plus with the logon on its standard input.
#include <QStringList>

#include "monitor/monitorform.h"

class QLineEdit;
class QMenu;
class QPushButton;

namespace kx {
class TkxMemo;
}

namespace kx::monitor {

class TfrmStatsPack : public TfrmMonitor {
  Q_OBJECT
 public:
  // Opens the window (EAbort when one exists, or when the user does not own
  // Statspack, or when its snapshots cannot be read).
  static TfrmStatsPack* ShowWindow(IObjectListWindow* owner);
  ~TfrmStatsPack() override;

  QAction *actExec = nullptr, *actView = nullptr, *actDelete = nullptr, *actPurge = nullptr, *actTruncate = nullptr,
          *actExit = nullptr;
  QMenu* popStatspack = nullptr;
  TkxListView* lstSnapshot = nullptr;
  QLineEdit *txtStatsPack = nullptr, *txtReportFile = nullptr, *txtPurge = nullptr, *txtTruncate = nullptr;
  QPushButton *btnStatsPack = nullptr, *btnReportFile = nullptr, *btnPurge = nullptr, *btnTruncate = nullptr;
  TkxMemo* txtLog = nullptr;
  QString FSQLPlus;
  QStringList ValueList, DescList;

  void DBChange(QObject* sender) override;
  void LoadLayout() override;
  void SaveLayout() override;
  void switchConnection();
  void ReadSnapshotList();
  void actExecExecute();
  void actViewExecute();
  void actPurgeExecute();
  void actTruncateExecute();
  void UpdateActions();
  // The explanation of the section name at a position of the report, empty when none.
  QString SectionHintAt(int line, int column) const;
  void txtLogClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit TfrmStatsPack(IObjectListWindow* owner);
  void build();
  bool ownsStatspack();
  // Runs SQL*Plus with the input after the CONNECT; true when it started
  // and ended with exit code 0.
  bool runSQLPlus(const QString& input);

  bool FIsCreate = false;
  int FIndex = -1;
};

void RegisterStatsPackWindow();

}  // namespace kx::monitor
