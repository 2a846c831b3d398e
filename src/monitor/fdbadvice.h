#pragma once
// The memory advisor dialogs of the database information window's memory
// page: the shared pool (library cache hit rates and its advisory), the
// buffer cache (hit rate and its advisory), the PGA target advisory, and the
// SGA figures as a two-level list. Each reads its figures once when it opens.
#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QTableWidget;
class QTreeWidget;

namespace kx {
class TfrmObject;
}

namespace kx::monitor {

// Rows of an advisory grid: the row of the key value is drawn blue.
void MarkAdviceRows(QTableWidget* grid, int keyColumn, double key);

class TfrmSharedAdvice : public QDialog {
  Q_OBJECT
 public:
  static void ShowWindow(TfrmObject* AOwner, qint64 CurrentSize);
  TfrmSharedAdvice(TfrmObject* owner, qint64 currentSize);
  void Fill();
  TfrmObject* FOwner = nullptr;
  qint64 FCurrentSize = 0;
  QTableWidget *grdHits = nullptr, *grdData = nullptr;
};

class TfrmCacheAdvice : public QDialog {
  Q_OBJECT
 public:
  static void ShowWindow(TfrmObject* AOwner, qint64 CurrentSize);
  TfrmCacheAdvice(TfrmObject* owner, qint64 currentSize);
  void Fill();
  TfrmObject* FOwner = nullptr;
  qint64 FCurrentSize = 0;
  QLabel *pnlRequests = nullptr, *pnlDiskReads = nullptr, *pnlHitRate = nullptr;
  QCheckBox* chkCacheAdvice = nullptr;
  QTableWidget* grdData = nullptr;
};

class TfrmPGAAdvice : public QDialog {
  Q_OBJECT
 public:
  static void ShowWindow(TfrmObject* AOwner, qint64 CurrentSize);
  TfrmPGAAdvice(TfrmObject* owner, qint64 currentSize);
  void Fill();
  TfrmObject* FOwner = nullptr;
  qint64 FCurrentSize = 0;
  QTableWidget* grdData = nullptr;
};

struct TPerformHintLine {
  QString name, value;
  bool child = false;
};

class TfrmPerformHint : public QDialog {
  Q_OBJECT
 public:
  static void ShowWindow(QWidget* AOwner, const QList<TPerformHintLine>& lines);
  TfrmPerformHint(QWidget* owner, const QList<TPerformHintLine>& lines);
  QTreeWidget* lstValues = nullptr;
};

}  // namespace kx::monitor
