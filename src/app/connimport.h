#pragma once
// Importing saved connections from the stores of older versions of the
// program (their keys under \Software\Quellmark beside this version's).
#include <QDialog>
#include <QList>

#include "app/savedconn.h"

namespace kx {

class TkxListView;

struct OlderConnection {
  QString Version;  // the older version's key name ("KX12", "KXO19R", ...)
  savedconn::SavedConnection conn;
};

// The connections kept by older versions found in the settings store, ordered
// by version number, then edition, then the store's order of sub-keys.
QList<OlderConnection> ScanOlderConnections();

// Adds the chosen connections to this version's saved connections: one whose
// user and database (both compared exactly) are already in AList is skipped;
// the others get the first free DBnnn keys and are appended to "Sort".
// Returns the number imported.
int ImportConnections(const QList<OlderConnection>& chosen, QList<savedconn::SavedConnection>& AList);

class TfrmConnection : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmConnection(QWidget* parent = nullptr);
  // True when connections were imported. Shows "取込可能な接続情報が見つかりません。"
  // and cancels silently when there is nothing to import.
  static bool ShowWindow(QList<savedconn::SavedConnection>& AList);

  TkxListView* lstUserID = nullptr;
  QAction* actImport = nullptr;
  QAction* actExit = nullptr;
  QList<OlderConnection> found;
};

}  // namespace kx
