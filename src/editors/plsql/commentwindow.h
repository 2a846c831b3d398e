#pragma once
// TfrmComment: the comment check. Lists, for the programs selected in the
// object list, every source line that holds comment text, with the comment
// parts coloured; a row opens its program in its editor at that line; the
// list goes to a workbook or to the clipboard.
#include <QList>

#include "app/kxforms.h"
#include "app/objectlink.h"
#include "editors/plsql/commentscan.h"

class QAction;
class QMenu;
class QTableWidget;
class QToolBar;

namespace kx::plsql {

class TfrmComment : public TkxForm {
  Q_OBJECT
 public:
  // A new window for the objects (every call opens one).
  static TfrmComment* Open(IObjectListWindow* owner, const QList<ObjectListItem>& items);

  void Reload(QObject* sender = nullptr) override;
  void LoadLayout() override;
  void SaveLayout() override;

  // Opens the program of the grid's current row at its line.
  void mnuSourceClick();
  void actExcelExecute();
  void actCopyExecute();

  QTableWidget* grdComment() const { return FgrdComment; }
  const QList<CommentProgram>& ProgramList() const { return FPrograms; }
  // The row's attached values.
  const CommentRow& RowData(int row) const { return FRows.at(row); }
  QAction* actRefresh() const { return FactRefresh; }
  QAction* actExcel() const { return FactExcel; }
  QAction* actCopy() const { return FactCopy; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  TfrmComment(IObjectListWindow* owner, const QList<ObjectListItem>& items);
  void fitCommentColumn();

  QList<CommentProgram> FPrograms;
  QList<CommentRow> FRows;
  QTableWidget* FgrdComment = nullptr;
  QToolBar* FtolCmd = nullptr;
  QWidget* FpnlPersonalColor = nullptr;
  QAction* FactRefresh = nullptr;
  QAction* FactOutput = nullptr;
  QAction* FactExcel = nullptr;
  QAction* FactCopy = nullptr;
  QAction* FactExit = nullptr;
  QMenu* FpopOutput = nullptr;
  QMenu* FpopGrid = nullptr;
};

}  // namespace kx::plsql
