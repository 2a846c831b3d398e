#pragma once
// TfrmSQLLog ("SQL 一覧"): picks a text from the SQL history or the
// favourite SQL, previews it, deletes, moves, searches, renames favourites
// and registers history entries as favourites.
#include <QDialog>

class QLineEdit;
class QTabWidget;
class QTreeWidget;
class QPushButton;

namespace kx {
class TkxForm;
}

namespace kx::sqlexec {

class TSqlMemo;

class TfrmSQLLog : public QDialog {
  Q_OBJECT
 public:
  // "H" or "F" and the chosen row's index; the index is -1 when nothing was chosen.
  static QString ShowWindow(QWidget* AOwner);

  explicit TfrmSQLLog(QWidget* parent = nullptr);
  ~TfrmSQLLog() override;

  QTabWidget* pagSQLList() const { return FpagSQLList; }
  QTreeWidget* lstSQL() const { return FlstSQL; }
  TSqlMemo* txtSQL() const { return FtxtSQL; }
  QLineEdit* txtFind() const { return FtxtFind; }
  QString Result() const;

  void btnSelectClick();
  void btnExitClick();
  void btnDelClick();
  void btnUpClick() { moveRow(-1); }
  void btnDownClick() { moveRow(1); }
  void btnRegistClick();
  void btnFindClick();
  void pagSQLListChange();
  void FillSQLList();
  void UpdateLogButtons();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  bool historyPage() const;
  QStringList& activeList() const;
  QString fileOf(int row) const;
  void preview();
  void moveRow(int delta);
  void itemRenamed(int row, const QString& text);
  void writeFavorites();

  QTabWidget* FpagSQLList = nullptr;
  QTreeWidget* FlstSQL = nullptr;
  TSqlMemo* FtxtSQL = nullptr;
  QLineEdit* FtxtFind = nullptr;
  QPushButton *FbtnSelect = nullptr, *FbtnRegist = nullptr, *FbtnDel = nullptr, *FbtnUp = nullptr,
              *FbtnDown = nullptr;
  bool FIsSelect = false;
  bool FFilling = false;
  int FIndex = -1;
};

}  // namespace kx::sqlexec
