#pragma once
// TfrmFieldList: chooses some of a table's columns, in an order the user
// sets, by moving them between two lists. The data pages of the table, view
// and materialized-view editors and the trigger editor use it.
#include <QDialog>
#include <QStringList>

class QListWidget;

namespace kx {
class TfrmObject;
class TkxStrEdit;
}  // namespace kx

namespace kx::sqlexec {

// How the two lists open: the table's columns (in column order) that the
// caller's list names, plain or quoted, ignoring case, are chosen; the rest
// are available. A list naming every column opens with none chosen.
struct FieldListSplit {
  QStringList Select;
  QStringList All;
};
FieldListSplit SplitFieldList(const QStringList& TableColumns, const QStringList& FieldList);

class TfrmFieldList : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmFieldList(QWidget* parent = nullptr);

  // On 選択 with at least one chosen column FieldList receives the choice;
  // otherwise it stays as it was. Dictionary errors reach the caller.
  static void ShowWindow(TfrmObject* AOwner, const QString& Schema, const QString& TableName, QStringList& FieldList);

  void btnInsClick();
  void btnDelClick();
  void btnInsAllClick();
  void btnDelAllClick();

  QListWidget* lstSelect = nullptr;
  QListWidget* lstAll = nullptr;
  TkxStrEdit* txtSFind = nullptr;
  TkxStrEdit* txtAFind = nullptr;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void LoadLayout();
  void SaveLayout();
};

}  // namespace kx::sqlexec
