/*
 * An object list window that returns fixed connection details and public counters, and records
 * each call as text. The constructor sets the user, database, version and type values. The public
 * fields sid, objectCount, selectedCount, dirGrant and selected can be set by a test before the
 * code under test reads them. Each command-style method appends a "Name:args" line to calls and
 * does nothing else, so a test can compare calls with the exact sequence it expects.
 */
#pragma once
// A stand-in object list window: the connection state the main window reads,
// and a record of the calls it makes.
#include <QStringList>
#include <QWidget>

#include "app/objectlink.h"

namespace kx::test {

class FakeObjectList : public QWidget, public IObjectListWindow {
 public:
  FakeObjectList(QString user, QString db, int ver = 190000, int verEx = 19000000, int type = 0, int acs = 0)
      : user_(std::move(user)), db_(std::move(db)), ver_(ver), verEx_(verEx), type_(type), acs_(acs) {}

  // No real object window exists behind this class, so Self and ObjectListWidget return null;
  // callers must tolerate null.
  TfrmObject* Self() override { return nullptr; }
  QWidget* Widget() override { return this; }
  QString UserName() const override { return user_; }
  QString DatabaseName() const override { return db_; }
  int MYSID() const override { return sid; }
  int DBVer() const override { return ver_; }
  int DBVerEx() const override { return verEx_; }
  // DBAMODE is fixed to true, unlike the other connection values.
  bool DBAMODE() const override { return true; }
  int DBType() const override { return type_; }
  int AcsPoint() const override { return acs_; }
  QWidget* ObjectListWidget() override { return nullptr; }
  int ObjectCount() const override { return objectCount; }
  int SelectedObjectCount() const override { return selectedCount; }
  QList<ObjectListItem> SelectedObjects() const override { return selected; }
  void SetListStyle(bool details) override { calls << QStringLiteral("SetListStyle:%1").arg(details); }
  void ExecuteSQL(const QString& sql) override { calls << QStringLiteral("ExecuteSQL:") + sql; }
  bool chkDirObjGrant() override { return dirGrant; }
  QWidget* OpenObject(int type, const QString& schema, const QString& name, int mode, bool ref,
                      int top) override {
    // Arguments are joined with colons in call order, with booleans as 0 or 1. Null is returned,
    // so no object window is opened.
    calls << QStringLiteral("OpenObject:%1:%2:%3:%4:%5:%6").arg(type).arg(schema, name).arg(mode).arg(ref).arg(top);
    return nullptr;
  }
  void NewObject(int type) override { calls << QStringLiteral("NewObject:%1").arg(type); }
  void SetCommandList() override { calls << QStringLiteral("SetCommandList"); }
  void SetReportList() override { calls << QStringLiteral("SetReportList"); }
  void SetShortCut() override { calls << QStringLiteral("SetShortCut"); }
  void UserCommandClick(QAction*) override { calls << QStringLiteral("UserCommandClick"); }
  void ReportClick(QAction*) override { calls << QStringLiteral("ReportClick"); }

  int sid = 1;
  int objectCount = 0;
  int selectedCount = 0;
  bool dirGrant = true;
  QList<ObjectListItem> selected;
  // calls lists each recorded call in the order made, so a test can assert the exact sequence.
  QStringList calls;

 private:
  QString user_, db_;
  int ver_, verEx_, type_, acs_;
};

}  // namespace kx::test
