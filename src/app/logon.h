#pragma once
// Logging on: the logon dialog, and the object list window that each
// successful logon opens.
#include <QString>

namespace kx {

class TfrmObject;

namespace db { class Connection; }

// Connection modes of the logon dialog's mode box.
enum TLogonMode : int { lmNormal = 0, lmSysDBA = 1, lmSysOper = 2 };

class TfrmLogon {
 public:
  // Shows the logon dialog and creates one TfrmObject on success; returns true
  // when a window was created.
  //  - everything empty: the dialog opens with the last logon's values;
  //  - a user given: the fields are filled from the arguments;
  //  - AutoPass true: no dialog, the connection is opened at once (the
  //    command line "/U=user/password@database"); when it fails the error is
  //    shown and the dialog opens with these values.
  static bool ShowWindow(const QString& DBName = QString(), const QString& UserID = QString(),
                         const QString& Password = QString(), int Mode = lmNormal,
                         const QString& i_sCharSet = QString(), bool OS = false,
                         bool AutoPass = false, int p_nAcsPoint = 0);

  // Logs a connection on as SYSDBA (the trace connection). True when DB was opened.
  static bool ShowWindow(db::Connection& DB, bool AutoConnect, int p_nAcsPoint);

  // The window created by the last successful ShowWindow of the first form
  // (nullptr after a cancel). Lets callers and tests reach it.
  static TfrmObject* LastCreated();
};

// Logs on without any dialog and returns the new object list window; raises
// the connection's error (with the server's ORA- text) when it cannot connect.
TfrmObject* Logon(const QString& user, const QString& password, const QString& database,
                  int mode = lmNormal, const QString& charSet = QString(), int accessPoint = 0);

}  // namespace kx
