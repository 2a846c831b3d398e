#pragma once
// TfrmOption: the options dialog. Ten pages over the option records, the
// shortcuts of the main window's commands, the checks on OK, and the
// settings open windows follow at once.
#include <QDialog>
#include <QList>
#include <functional>

#include "common/kxoption.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QShortcut;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kx {
class TkxNumEdit;
class TkxStrEdit;
}  // namespace kx

namespace kx::tools {

class TfrmOption : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmOption(QWidget* parent = nullptr);
  ~TfrmOption() override;
  // Creates, runs and frees the dialog; true on OK.
  static bool ShowWindow();
  // SQL*Plus of the home in use when the configured program does not exist.
  static void GetProgramPath();

  QTabWidget* pagOption = nullptr;
  QPushButton *btnOk = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;
  QTreeWidget* lstShortCut = nullptr;
  // F1 opens the dialog's help, except while the shortcut list has the
  // focus: there F1 is a key to assign.
  QShortcut* FHelpKey = nullptr;
  QComboBox* cmbSQLLeft = nullptr;
  QRadioButton *rdoKeyOnly = nullptr, *rdoAll = nullptr;
  QPlainTextEdit* txtFormat = nullptr;

  // A control of a page by its name.
  template <class T>
  T* control(const QString& name) const {
    return findChild<T*>(name);
  }

  void LoadOptionValues();
  void StoreOptionValues();
  void btnOkClick();
  // The shortcut page's key handling: the released key with its modifiers.
  void lstShortCutKeyUp(int qtKey, Qt::KeyboardModifiers mods);
  void FormatChange();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  struct Binding {
    std::function<void()> load, store;
  };
  QList<Binding> FBindings;
  QList<std::function<void()>> FEnablers;
  TSQLFormatOption FFormatSnapshot;
  int FTreeSortBefore = 0;
  QString FSampleSQL;

  QWidget* page(const QString& name, const QString& caption);
  void buildPages();
  void buildShortCuts();
  void applyAtOnce(int treeSortBefore);
};

}  // namespace kx::tools
