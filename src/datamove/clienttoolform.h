#pragma once
// TfrmClientTool: the shared part of the export, import and loader windows:
// the program box, NLS_LANG, background run, the user to connect as, the log
// file, the log page, the connection selector, and the run itself (the
// parameter file in the temporary-files folder, then the program, captured or
// in the background). A window adds its pages and its parameter lines.
#include "app/kxforms.h"
#include "datamove/clienttool.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace kx {
class TkxComboBox;
class TkxNumEdit;
class TkxStrEdit;
}

namespace kx::datamove {

class TfrmClientTool : public TkxForm {
  Q_OBJECT
 public:
  TfrmClientTool(ClientTool tool, QObject* owner, QWidget* parent = nullptr);
  ~TfrmClientTool() override;

  ClientTool Tool() const { return FTool; }

  QComboBox* cmbDBName = nullptr;
  QTabWidget* pagMain = nullptr;
  QWidget* tabLog = nullptr;
  QPlainTextEdit* txtLog = nullptr;
  TkxStrEdit* txtPgm = nullptr;
  QToolButton* btnPgm = nullptr;
  TkxStrEdit* txtNLSLANG = nullptr;
  QCheckBox* chkBackground = nullptr;
  QRadioButton* rdoCurrentUser = nullptr;
  QRadioButton* rdoGivenUser = nullptr;
  TkxStrEdit* txtUserID = nullptr;
  TkxStrEdit* txtPass = nullptr;
  QLabel* lblUserID = nullptr;
  QLabel* lblPass = nullptr;
  QCheckBox* chkLog = nullptr;
  TkxStrEdit* txtLogFile = nullptr;
  QToolButton* btnLogFile = nullptr;
  QWidget* tabOption = nullptr;
  // What goes out or comes in with the objects (the export and import windows).
  QCheckBox *chkGrants = nullptr, *chkIndexes = nullptr, *chkRows = nullptr, *chkConstraints = nullptr;

  void rdoUserIDClick();
  void chkLogClick();
  void btnPgmClick();
  void btnLogFileClick();
  void pageChanged();
  void cmbDBNameChange();
  void DBChange(QObject* sender) override;
  void LoadLayout() override;
  void SaveLayout() override;

  // Writes the parameter file and runs the program; the logon goes to the
  // program in a private file, never into the parameter file or argv.
  void RunClientProgram(const QStringList& parameterLines);

 protected:
  // Builds the shared controls into the window; the derived constructor adds
  // its pages before the log page and calls FinishCreate().
  void FinishCreate();
  // The shared option controls, laid out in a grid the window places.
  QWidget* SharedOptions() const { return FSharedOptions; }
  // Fills the shared controls from a window's settings.
  void SetSharedOptions(const QString& program, const QString& userID, const QString& password,
                        const QString& logFile, bool background);
  // The log page comes last; a window adds its own pages in front of it.
  void AddPage(QWidget* page, const QString& caption);
  // The connection changed: refill what depends on it.
  virtual void ConnectionChanged() {}
  // Shows a validation warning, brings the control's page forward and focuses it.
  void Refuse(const QString& message, QWidget* control);
  QString CaptionKey() const;

  // The option page: the window's own controls in the returned grid's first
  // columns, the shared ones placed at its right by FinishOptionPage.
  QGridLayout* MakeOptionPage();
  void FinishOptionPage(QGridLayout* grid, int rows);
  QGroupBox* AddObjectBoxes(QGridLayout* grid, int row, const QString& title);
  void SetObjectBoxes(bool grants, bool indexes, bool rows, bool constraints);
  TkxNumEdit* AddNumberBox(QGridLayout* grid, int row, const char* name, const QString& label);
  QButtonGroup* AddRadioGroup(QGridLayout* grid, int row, const char* name, const QString& title,
                              const QStringList& items);
  QCheckBox* AddCheck(QGridLayout* grid, int row, const char* name, const QString& caption);
  // Directory objects from the query (one name a row); the stored name is
  // selected, else the first name containing it, else the first.
  void FillDirectories(TkxComboBox* combo, const QString& stored, const QString& sql);
  // The window of this kind already open on the owner's connection comes
  // forward: true then, and nothing new is made.
  static bool BringForward(const QMetaObject& cls, ClientTool tool, IObjectListWindow* owner);
  // Shows a new window as a child of the main window.
  static void ShowChild(TfrmClientTool* w);

 private:
  void buildShared();
  QString logonText() const;

  ClientTool FTool;
  QWidget* FSharedOptions = nullptr;
};

}  // namespace kx::datamove
