#pragma once
// TfrmAnalyze: gathers or deletes optimizer statistics of the tables, indexes
// and clusters chosen in the object list, or checks their structure and
// chained rows, one statement per object with progress in the status bar.
#include <QDialog>

#include "app/objectlink.h"
#include "monitor/analyzesql.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace kx {
class TfrmObject;
}

namespace kx::monitor {

class TfrmAnalyze : public QDialog {
  Q_OBJECT
 public:
  static void ShowWindow(TfrmObject* owner, const QList<ObjectListItem>& items);

  QRadioButton *rdoComp = nullptr, *rdoEst = nullptr, *rdoDel = nullptr, *rdoCheck = nullptr, *rdoChain = nullptr;
  QCheckBox* chkCascade = nullptr;
  QLineEdit* txtSample = nullptr;
  QTableWidget* grdChain = nullptr;
  QPushButton *btnOk = nullptr, *btnCancel = nullptr;

  void btnOkClick();
  TAnalyzeOption Option() const;
  // The objects not yet processed.
  QList<ObjectListItem> FItems;

 private:
  TfrmAnalyze(TfrmObject* owner, const QList<ObjectListItem>& items);
  void updateEnabled();
  void showChainedRows();
  TfrmObject* FOwner;
};

}  // namespace kx::monitor
