#pragma once
// What the main window and the base window read and call of an object list
// window (TfrmObject). TfrmObject derives from IObjectListWindow and hands
// itself to the main window's connection selector (TfrmMain::AddConnection).
// Kept abstract so that the main window can be built and tested before and
// without the object list window.
#include <QList>
#include <QString>

class QAction;
class QWidget;

namespace kx {

class TfrmObject;

// One object of an object list (image index = object type code).
struct ObjectListItem {
  int ObjectType = 0;
  QString Schema;
  QString ObjectName;
};

class IObjectListWindow {
 public:
  virtual ~IObjectListWindow() = default;

  // The object list window itself, and its widget (the MDI child content).
  virtual TfrmObject* Self() = 0;
  virtual QWidget* Widget() = 0;

  // Connection parameters "User_Name" and "Database" of the main connection.
  virtual QString UserName() const = 0;
  virtual QString DatabaseName() const = 0;
  // The connection key: user, " @ ", database.
  QString ConnectionKey() const { return UserName() + QStringLiteral(" @ ") + DatabaseName(); }

  virtual int MYSID() const = 0;      // session id
  virtual int DBVer() const = 0;      // major*10000+minor*100+patch
  virtual int DBVerEx() const = 0;    // major*1000000+minor*10000+patch*100+fourth
  virtual bool DBAMODE() const = 0;   // the connection has the DBA role
  // 0 dbtNomal, 1 dbtPDB, 2 dbtCDB (the order of TDBType).
  virtual int DBType() const = 0;
  virtual int AcsPoint() const = 0;   // 0 ordinary server, 1 managed cloud service

  // The object list (lstObject): its widget, item count, selected count and
  // selected objects in list order.
  virtual QWidget* ObjectListWidget() = 0;
  virtual int ObjectCount() const = 0;
  virtual int SelectedObjectCount() const = 0;
  virtual QList<ObjectListItem> SelectedObjects() const = 0;
  // List (false) or details (true) style of lstObject.
  virtual void SetListStyle(bool details) = 0;

  // Connection services. ExecuteSQL raises the database error.
  virtual void ExecuteSQL(const QString& sql) = 0;
  virtual bool chkDirObjGrant() = 0;
  // Opens the editor of the object type code; openMode is a TOpenMode value.
  virtual QWidget* OpenObject(int objectType, const QString& schema, const QString& objectName,
                              int openMode, bool showRefObject, int defTopRecord) = 0;
  // actNewExecute for a new-object button: a new object of that type code.
  virtual void NewObject(int objectType) = 0;

  // Copies of the main window's user-command and report menus and shortcuts.
  virtual void SetCommandList() = 0;
  virtual void SetReportList() = 0;
  virtual void SetShortCut() = 0;
  // Runs the user command / report of the main window's menu item.
  virtual void UserCommandClick(QAction* item) = 0;
  virtual void ReportClick(QAction* item) = 0;
};

}  // namespace kx
