#pragma once
// TfrmPdb: creates one pluggable database, new from the seed, as a clone, by
// plugging in a manifest or as a proxy; shows the statement on its ソース page.
#include "admin/containerlists.h"
#include "app/kxforms.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class QToolBar;

namespace kx::admin {

class TfrmPdb : public TkxForm {
  Q_OBJECT
 public:
  // Opens a new dialog (every request a new one); nullptr when it could not
  // open (no PDB to clone, the link list unreadable).
  static TfrmPdb* Create(TfrmObject* owner, const QString& objectName, TPdbProcMode mode);
  TfrmPdb(QObject* owner, TPdbProcMode mode);

  QToolBar* tolCmd = nullptr;
  QAction *actCompile = nullptr, *actExit = nullptr;
  QLineEdit* txtName = nullptr;
  QTabWidget* pagPdb = nullptr;
  QWidget *tabNomal = nullptr, *tabClone = nullptr, *tabPlugIn = nullptr, *tabProxy = nullptr, *tabStorage = nullptr,
          *tabSource = nullptr;
  QLineEdit *txtUser = nullptr, *txtPassword1 = nullptr, *txtPassword2 = nullptr, *txtDefTbsName = nullptr;
  QComboBox *cmbSourcePdb = nullptr, *cmbDbLink = nullptr;
  QLineEdit* txtXmlFile = nullptr;
  QComboBox* cmbDefChangePath = nullptr;
  QTableWidget* grdDefChangePath = nullptr;
  QComboBox* cmbDbLinkProxy = nullptr;
  QLineEdit *txtRefDbName = nullptr, *txtPortProxy = nullptr;
  QLineEdit* txtCreateDir = nullptr;
  QCheckBox *chkSizeLimitTotal = nullptr, *chkSizeLimitTemp = nullptr;
  QLineEdit *txtSizeLimitTotal = nullptr, *txtSizeLimitTemp = nullptr;
  QComboBox *cmbSizeLimitTotalUnit = nullptr, *cmbSizeLimitTempUnit = nullptr;
  QComboBox* cmbFileConv = nullptr;
  QTableWidget* grdFiles = nullptr;
  QPlainTextEdit* txtSQL = nullptr;

  TPdbProcMode Mode() const { return L_wPdbProcMode; }
  // What the controls hold.
  PdbCreateInput Input() const;
  QStringList GetSourceCreate() const;
  void Compile(QObject* sender) override;
  void LoadLayout() override;
  void SaveLayout() override;
  void cmbFileConvSelect();

 private:
  bool CheckInput();
  void ShowCreateDir();
  void ShowSourcePdb(const QString& name);
  void ShowDbLink();
  void ShowDbLinkProxy();
  void ShowSource();
  QString textWithPassword(const QString& shown) const;
  TPdbProcMode L_wPdbProcMode;
  QString L_wBeforeCreateDir;
  QWidget* FLastPage = nullptr;
};

}  // namespace kx::admin
