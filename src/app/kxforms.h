#pragma once
// TkxForm: the base of the editor and tool windows. Binds a window to one
// connection (its owner object list window), gives it a task-bar button, the
// new/modified state editors use, the virtual operations the main window and
// the object list call without knowing the class, and the shared keys
// (Ctrl+PgUp/PgDn page switching).
//
// Use: a derived constructor builds its controls, then calls InitForm(),
// which applies the settings to the controls, binds the owner's connection,
// and calls LoadLayout(). Window messages WM_DBCHANGE and WM_RELOAD run
// DBChange and Reload.
#include <QWidget>
#include <QString>

class QTabWidget;
class QToolButton;
class QComboBox;

namespace kx {

class TfrmObject;
class IObjectListWindow;

enum TSourceMode { smShow, smText };

class TkxForm : public QWidget {
  Q_OBJECT
 public:
  // owner: the creating object: an object list window (it becomes the owner),
  // the main window (its current connection becomes the owner), another
  // TkxForm (its owner is passed on), or anything else (no owner).
  explicit TkxForm(QObject* owner, QWidget* parent = nullptr);
  ~TkxForm() override;

  TfrmObject* OwnerForm() const;
  IObjectListWindow* OwnerLink() const { return FOwnerForm; }
  // Rebinds the window to another open connection; the same value does nothing.
  void SetOwnerForm(IObjectListWindow* form);

  int ObjType() const { return FObjType; }
  void SetObjType(int value);          // changes the icon when the value differs
  bool IsNew() const { return FIsNew; }
  void SetIsNew(bool value);           // always calls ChangedIsNew
  bool Modified() const { return FModified; }
  void SetModified(bool value) { FModified = value; }
  bool UseLowerName() const { return FUseLowerName; }
  QString TaskCaption() const;
  void SetTaskCaption(const QString& value);  // more than 12 characters: 12 and "…"

  TSourceMode SourceMode = smShow;

  // The window's button on the main window's task bar (created once).
  void CreateTaskButton();
  QToolButton* TaskButton() const { return FTaskButton; }
  // The window icon (and task button image) from the main image list.
  void SetFormIcon(int imageIndex);
  // The schema qualifier of generated DDL ("SCOTT." or empty).
  QString GetSchemaPrefix(const QString& schema) const { return GetSchemaPrefix(schema, schema); }
  QString GetSchemaPrefix(const QString& schema, const QString& compareSchema) const;
  // After the user switched the window to another connection (SetOwnerForm first).
  void SelectOwnerConnection();
  // The target of Ctrl+PgUp/PgDn: the first tab widget found in the window.
  QTabWidget* PageControl() const { return FPageControl; }
  int WindowKeyValue() const { return L_SELFINSTANCE_VALUE; }

  // The virtual operations; all empty here.
  virtual void ChangedIsNew() {}
  virtual void Compile(QObject* sender) {}
  virtual void Reload(QObject* sender) {}
  virtual void DBChange(QObject* sender) {}
  virtual void LoadLayout() {}
  virtual void SaveLayout() {}

  // Asks whether the window may close: a modified window offers to compile.
  // Saves the layout when closing is allowed.
  virtual bool CloseQuery();
  // The close was already allowed (the main window asked first): the next
  // close event does not ask again.
  void MarkCloseAllowed() { FClosing = true; }

  // The window became the active one: selects its connection in the main
  // window's selector (without the change handler) and presses its task button.
  void Activated();

  // Fills a connection combo box from the main window's selector and selects
  // the owner's entry (tool windows' DBChange uses it).
  void CopyConnectionList(QComboBox* combo) const;

 signals:
  // The owner changed: queries of the window rebind to its connection.
  void ownerFormChanged(kx::IObjectListWindow* owner);

 protected:
  // The rest of the creation, after the derived constructor built its controls.
  void InitForm();
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  // What CloseQuery asks before the question (a descendant's own test).
  virtual bool CanCloseForm() { return true; }

 private:
  void pageStep(int delta);

  IObjectListWindow* FOwnerForm = nullptr;
  int FObjType = 0;
  bool FIsNew = false;
  bool FModified = false;
  bool FUseLowerName = false;
  QToolButton* FTaskButton = nullptr;
  QTabWidget* FPageControl = nullptr;
  int L_SELFINSTANCE_VALUE = 0;
  bool FClosing = false;
};

}  // namespace kx
