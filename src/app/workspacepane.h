#pragma once
// The workspace pane: favourite objects of the open connections, stored in
// the settings (WORKSPACE\<n>), opened with a double click.
#include <QWidget>
#include <QStringList>

class QStackedWidget;
class QListView;
class QTreeView;
class QStandardItemModel;
class QMenu;
class QAbstractItemView;
class QModelIndex;

namespace kx {

class TfrmMain;
struct ObjectListItem;

class TkxWorkSpacePane : public QWidget {
  Q_OBJECT
 public:
  enum ViewStyle { vsIcon = 0, vsSmallIcon = 1, vsList = 2, vsReport = 3 };

  explicit TkxWorkSpacePane(TfrmMain* main);

  // Reloads the stored entries and shows those whose connection key is listed.
  void Refill(const QStringList& openKeys);

  int ViewStyleValue() const { return style_; }
  void SetViewStyle(int style);

  // Items as shown: title, object name, schema, connection, type.
  struct Item {
    QString Title, ObjectName, Schema, Connect;
    int ObjectType = 0;
  };
  QList<Item> Items() const;
  QList<int> SelectedRows() const;
  void SelectRows(const QList<int>& rows);
  QAbstractItemView* CurrentView() const;

  // Handlers of the pane and its popup.
  void OpenSelected(int openMode);           // -1: the option OpenMode
  void OpenSelectedDataTop();
  void ExecSelected();
  void DeleteSelected();
  void RenameSelected();
  // The caption of row was edited to text.
  void Edited(int row, const QString& text);
  // Adds the objects of the object list window (the drop); true when any was new.
  bool DropObjects(const QString& connectionKey, const QList<ObjectListItem>& objects);
  QMenu* popWorkSpace() const { return pop_; }
  void UpdatePopup();

 signals:
  // A side was chosen in the popup: 1 top, 2 bottom, 3 left, 4 right.
  void alignRequested(int side);

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void buildPopup();
  struct ItemKey;
  QList<int> entriesOfSelection() const;

  TfrmMain* main_;
  QStackedWidget* stack_ = nullptr;
  QListView* list_ = nullptr;
  QTreeView* tree_ = nullptr;
  QStandardItemModel* model_ = nullptr;
  QMenu* pop_ = nullptr;
  int style_ = vsSmallIcon;
  bool refilling_ = false;
};

}  // namespace kx
