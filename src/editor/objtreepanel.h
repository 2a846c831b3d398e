#pragma once
// The palette panels of the editor frame that read the dictionary: the
// object tree (schemas, their objects and columns, read when expanded) and
// the reference search (objects, columns and synonyms by part of a name,
// listed with the object they belong to). Both insert names into the
// frame's editor and open the editor window of an object.
#include <QWidget>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kx {

class TfraMemo;
class TfrmObject;

class TfraObjTree : public QWidget {
  Q_OBJECT

 public:
  explicit TfraObjTree(TfraMemo* frame);

  // Shows the scope without acting on it.
  void ShowSchemaDisp(int index);
  void BuildTree();
  // The names the selected nodes insert.
  QString SelectionText() const;
  bool IsDragSource(QObject* source) const;
  // After a drop: only the current node stays selected.
  void KeepPrimarySelection();

  void actInsertNodeTextExecute();
  void actTreeSelectAllColExecute();
  void actTreeExpandAllNodeExecute();
  void actTreeCollapseAllNodeExecute();
  void actOpenDefineForTreeExecute();
  void UpdateActions();
  // The tree's node kinds (image index) and depth.
  static int Kind(const QTreeWidgetItem* item);
  static int Level(const QTreeWidgetItem* item);

  QComboBox* cmbTree = nullptr;
  QTreeWidget* trvObject = nullptr;
  QMenu* popObjTree = nullptr;
  QAction *actInsertNodeText = nullptr, *actTreeSelectAllCol = nullptr, *actTreeExpandAllNode = nullptr,
          *actTreeCollapseAllNode = nullptr, *actRefreshObjectTree = nullptr, *actOpenDefineForTree = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void cmbTreeChange(int index);
  void NodeExpanding(QTreeWidgetItem* item);
  void ExpandAll(QTreeWidgetItem* item);
  QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& text, int kind);

  TfraMemo* FFrame;
  bool FBuilding = false;
};

class TfraRefSearch : public QWidget {
  Q_OBJECT

 public:
  explicit TfraRefSearch(TfraMemo* frame);

  // The scope back to the login user and the box to its placeholder.
  void Prepare();
  void ClearList();
  void Search(const QString& text);
  QString SelectionText() const;
  bool IsDragSource(QObject* source) const;

  void actInsertListTextExecute();
  void actOpenDefineforListExecute();
  void UpdateActions();

  QComboBox* cmbList = nullptr;
  QLineEdit* txtListSearch = nullptr;
  QToolButton* btnListSearch = nullptr;
  QTreeWidget* lstObject = nullptr;
  QMenu* popObjList = nullptr;
  QAction *actInsertListText = nullptr, *actOpenDefineforList = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void cmbListChange(int index);
  TfraMemo* FFrame;
};

// The schemas of a scope (0 all users and PUBLIC, 1 the login user, 2 the
// users chosen for the database) of the frame's connection.
QStringList ObjTreeSchemas(TfraMemo* frame, int scope);
// The login user as the dictionary names it.
QString ObjTreeLoginUser(TfrmObject* owner);

}  // namespace kx
