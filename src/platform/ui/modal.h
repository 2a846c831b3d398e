#pragma once
// The one seam through which every modal dialog of the program is shown.
// The program shows them for real; tests install a responder that answers
// each expected dialog and fails on an unexpected one.
#include <QString>
#include <QStringList>
#include <QList>
#include <functional>

class QDialog;
class QFileDialog;
class QWidget;

namespace kx::ui {

// Button identifiers returned by message boxes, as the platform numbers them.
enum : int {
  IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7, IDCLOSE = 8
};

// Message-box flags (16-bit).
enum : unsigned {
  MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
  MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200, MB_DEFBUTTON4 = 0x300
};

struct ModalRequest {
  enum class Kind {
    MessageBox,        // AppMessageBox
    MessageWithChecks, // MessageBoxWithChecks
    InputQuery,        // InputQueryWithChecks / plain input query
    ComboQuery,        // InputComboQuery
    Dialog,            // any other modal dialog (QDialog::exec through the seam)
    FileDialog         // open / save file or folder pickers
  };
  Kind kind = Kind::MessageBox;
  QString caption;
  QString text;             // message text or prompt
  unsigned flags = 0;       // message-box flags
  QStringList checkCaptions;
  QList<bool> checks;       // in: initial states; out: states to write back
  QString value;            // input query value in/out; file dialog: chosen path out
  bool isNumber = false;
  bool allowMinus = false;
  QStringList items;        // combo items; file dialog: name filters
  int itemIndex = -1;       // combo selection in/out
  QDialog* dialog = nullptr;    // Kind::Dialog: the built dialog, ready to be driven
  QString dialogName;           // Kind::Dialog: the dialog's objectName
  bool saveMode = false;        // FileDialog: save rather than open
  bool folderMode = false;      // FileDialog: choose a folder
  bool confirmOverwrite = true; // FileDialog (save): the dialog asks before overwriting
};

// Answers dialogs in place of a user. Returns the dialog's result: a button
// identifier for message boxes, IDOK/IDCANCEL for queries, the QDialog result
// code for dialogs (QDialog::Accepted / Rejected or a custom code).
class ModalResponder {
 public:
  virtual ~ModalResponder() = default;
  virtual int respond(ModalRequest& request) = 0;
};

// Installs a responder (nullptr restores the real dialogs). Returns the previous one.
ModalResponder* setResponder(ModalResponder* responder);
ModalResponder* responder();

// Shows the request: through the responder when one is installed, else for real.
int show(ModalRequest& request);

// Runs a built dialog modally through the seam. Use instead of QDialog::exec().
int execDialog(QDialog& dialog);

// File pickers through the seam. Empty result on cancel.
QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                        const QString& filter);
QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                        const QString& filter);
// A save picker that also reports the chosen filter (itemIndex, in and out)
// and leaves the overwrite question to the caller, who may still change the
// name (e.g. append an extension) before asking.
QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                        const QString& filter, int& filterIndex, bool confirmOverwrite);
QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir);

// The name filters of a file picker, one per entry. Takes Qt's form
// ("SQLファイル(*.sql);;すべてのファイル(*.*)") and the Windows form
// ("SQLファイル(*.sql)|*.sql|すべてのファイル(*.*)|*.*"); "*.*" means every file.
QStringList FileFilterList(const QString& filter);
// The file picker the program shows: Qt's own dialog in Japanese (texts,
// dates and sizes), the filters given, the first selected unless `selected`
// names another. Owned by the caller.
QFileDialog* CreateFileDialog(QWidget* parent, const QString& caption, const QString& path,
                              const QStringList& filters, bool save, int selected = -1);

// The application title used as the caption of every message box.
QString applicationTitle();

// Window managers cut a title wider than its window: a small dialog or
// message box gets at least the width its title needs.
void MakeRoomForTitle(QWidget& w, const QString& title);
void setApplicationTitle(const QString& title);

}  // namespace kx::ui
