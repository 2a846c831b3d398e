#pragma once
// TfrmSample: the read-only example source of one kind of stored program,
// opened from a source editor's "サンプル" button. It stays on top, belongs
// to the source editor (one at most per editor) and goes with it. The
// samples are files in the data folder's sample/ folder, copied there from
// the program's own texts when missing.
#include <QWidget>

class QToolBar;

namespace kx {
class TkxMemo;
}

namespace kx::plsql {

class TfrmSource;

class TfrmSample : public QWidget {
  Q_OBJECT
 public:
  // Shows the sample of the type in the editor's sample window (made when
  // the editor has none). A missing file: "ファイルが見つかりません。" and
  // no sample window stays open; returns nullptr then.
  static TfrmSample* ShowWindow(TfrmSource* owner, int objType);

  // "procedure.sql" ... "typebody.sql"; empty for a type without a sample.
  static QString SampleFileName(int objType);
  // The folder the samples are read from (the data folder's sample/).
  static QString SampleFolder();
  // Copies each sample of `fromFolder` the sample folder lacks; a user's
  // file is never replaced.
  static void InstallSamples(const QString& fromFolder);

  TkxMemo* txtSample() const { return FtxtSample; }
  QToolBar* tolCmd() const { return FtolCmd; }

  void LoadWindowLayout();
  void SaveWindowLayout();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  explicit TfrmSample(TfrmSource* owner);
  ~TfrmSample() override;

  TfrmSource* FOwner = nullptr;
  TkxMemo* FtxtSample = nullptr;
  QToolBar* FtolCmd = nullptr;
  bool FLayoutSaved = false;
};

}  // namespace kx::plsql
