#pragma once
// TfrmTableList: picks tables, views and synonyms of one owner for the
// query designer.
#include <QDialog>
#include <memory>

class QListWidget;
class QToolButton;

namespace kx {
class TfrmObject;
class TkxComboBox;
class TkxStrEdit;
namespace db { class Query; }
}  // namespace kx

namespace kx::sqlexec {

class TfrmTableList : public QDialog {
  Q_OBJECT
 public:
  TfrmTableList(TfrmObject* owner, QWidget* parent = nullptr);
  ~TfrmTableList() override;

  // On OK appends the picked names (owner + "." + name) to TableList.
  static void ShowWindow(TfrmObject* owner, QStringList& TableList);

  void RefreshList();
  // The query text RefreshList runs for the pressed buttons.
  QString ListSQL() const;

  QToolButton* btnTable = nullptr;
  QToolButton* btnView = nullptr;
  QToolButton* btnSynonym = nullptr;
  TkxComboBox* cmbOwner = nullptr;
  TkxStrEdit* txtFindTable = nullptr;
  QListWidget* lstTable = nullptr;
  int DBVer = 0;
  bool DBAMODE = false;

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void LoadLayout();
  void SaveLayout();
  TfrmObject* FOwner;
  std::unique_ptr<db::Query> qryTable;
};

// The server version as major*10000 + minor*100 + patch from a text of at
// least four dot-separated parts; 999999 for any other text.
int TableListVersion(const QString& text);

}  // namespace kx::sqlexec
