#pragma once
// TfrmField: the tables-and-columns window of one connection. Lists the
// tables, views and synonyms of a schema and the columns of the chosen
// ones, and puts names or statement skeletons on the clipboard.
#include <QWidget>
#include <memory>
#include <vector>

class QListWidget;
class QMenu;
class QToolButton;

namespace kx {
class IObjectListWindow;
class TfrmObject;
class TkxComboBox;
class TkxListView;
class TkxStrEdit;
namespace db { class Query; }
}  // namespace kx

namespace kx::sqlexec {

struct FieldTable;

class TfrmField : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmField(TfrmObject* owner);
  ~TfrmField() override;

  // The connection's window (made on first use) shown with the table selected.
  static TfrmField* ShowWindow(IObjectListWindow* owner, const QString& TableSchema, const QString& TableName);
  // The connection's window when it exists.
  static TfrmField* FieldWindow(IObjectListWindow* owner);

  void ShowTables();
  void ShowColumns();
  void mnuCopyClick();
  void mnuCopySelectClick();
  void mnuCopyInsertClick();
  void mnuCopyUpdateClick();

  QToolButton* btnTable = nullptr;
  QToolButton* btnView = nullptr;
  QToolButton* btnSynonym = nullptr;
  TkxComboBox* cmbOwner = nullptr;
  TkxStrEdit* txtFindTable = nullptr;
  TkxStrEdit* txtFindColumn = nullptr;
  QListWidget* lstTable = nullptr;
  TkxListView* lstColumn = nullptr;
  QMenu* popField = nullptr;
  QAction* mnuCopyInsert = nullptr;
  QAction* mnuCopyUpdate = nullptr;

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  bool selectTable(const QString& name);
  QStringList selectedTables() const;
  QStringList selectedColumnCaptions() const;
  // Asks an alias for each chosen table when there are several; false on Cancel.
  bool askAliases(std::vector<FieldTable>& tables) const;
  QString ownerPrefix() const;
  void LoadWindowLayout();
  void SaveWindowLayout();

  TfrmObject* FOwner;
  std::unique_ptr<db::Query> FQuery;
  QWidget* FActive = nullptr;   // the list last used: what Copy copies
};

}  // namespace kx::sqlexec
