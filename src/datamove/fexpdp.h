#pragma once
// TfrmExpdp: exports with Data Pump: the server writes the dump and the log
// into directory objects; further parameters go in as free lines.
#include "datamove/fexpbase.h"

class QPlainTextEdit;

namespace kx {
class TkxComboBox;
}

namespace kx::datamove {

class TfrmExpdp : public TfrmExportBase {
  Q_OBJECT
 public:
  explicit TfrmExpdp(QObject* owner, QWidget* parent = nullptr);
  ~TfrmExpdp() override;

  static TfrmExpdp* ShowWindow(IObjectListWindow* owner, int mode, const QString& item);

  TkxComboBox* cmbExpdpDirObj = nullptr;
  TkxStrEdit* txtExpdpFile = nullptr;
  TkxComboBox* cmbExpdpLogDirObj = nullptr;
  QPlainTextEdit* txtParam = nullptr;
  QString ImpdpFilePath;

  void btnExecClick();
  void RunExpdp();
  ExpdpSettings Settings() const;

 protected:
  void ConnectionChanged() override;

 private:
  void buildPages();
};

}  // namespace kx::datamove
