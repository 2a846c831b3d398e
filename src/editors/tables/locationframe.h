#pragma once
// TfraLocation: the LOCATION list of an external table (inside the
// external-table frame) or of one external partition (in its dialog, with
// the partition's default directory): an ordered grid of directory and file,
// always ending in an empty new-entry row.
#include <QList>
#include <QStringList>
#include <QWidget>

#include "common/ctrlsettings.h"
#include "editors/tables/locationddl.h"

class QAction;
class QComboBox;
class QLabel;
class QTableWidget;

namespace kx {

class TkxForm;

class TfraLocation : public QWidget {
  Q_OBJECT
 public:
  // owner: the window marked modified by edits.
  TfraLocation(TkxForm* owner, tables::TActionType mode, QWidget* parent = nullptr);

  void SetDirList(const QStringList& dirs);
  const QStringList& DirList() const { return L_sDirList; }
  void prcCreate();
  void ShowData(const QString& Schema, const QString& ObjName, const GTEXPTInf& EXInf);
  // Appends the clause line (nothing for an empty list).
  void GetSource(QStringList& Source) const;
  bool IsChanged() const;
  // The entries (grid rows without the new-entry row).
  QList<GTEXPTLocationInf> Rows() const;
  QString DefaultDirectory() const;

  // Grid and actions as the user uses them.
  QTableWidget* grdLocation() const { return FgrdLocation; }
  QComboBox* cmbDefDir() const { return FcmbDefDir; }
  QLabel* lblDefDir() const { return FlblDefDir; }
  QAction* actRowInsert() const { return FactRowInsert; }
  QAction* actRowDelete() const { return FactRowDelete; }
  QAction* actRowUp() const { return FactRowUp; }
  QAction* actRowDown() const { return FactRowDown; }
  // Types into a cell as the cell editor does.
  void SetCellText(int row, int col, const QString& text);
  void actRowInsertExecute();
  void actRowDeleteExecute();
  void actRowUpExecute();
  void actRowDownExecute();
  void UpdateActions();

 private:
  void grdLocationSetEditText(int row, int col);
  QList<QStringList> gridCells() const;
  void markModified(bool changed);
  void setRowCells(int row, const QString& dir, const QString& file);

  TkxForm* FOwnerForm = nullptr;
  tables::TActionType L_wActionType;
  QString FSchema, FObjName;
  QStringList L_sDirList;
  bool L_bLoad = false;
  bool FSetting = false;
  QTableWidget* FgrdLocation = nullptr;
  QComboBox* FcmbDefDir = nullptr;
  QLabel* FlblDefDir = nullptr;
  QAction *FactRowInsert = nullptr, *FactRowDelete = nullptr, *FactRowUp = nullptr, *FactRowDown = nullptr;
  QString FSavedDefDir;
  QList<QStringList> FSavedGrid;
};

}  // namespace kx
