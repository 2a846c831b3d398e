#pragma once
// TfrmTemplate: the stay-on-top browser of the SQL templates ("*.tpl"
// beside the program): the template files as versions, their groups and
// titles as a tree filtered by a search word, and the chosen template's
// text, with the templates it refers to, in a read-only pane. It runs no
// SQL and inserts nothing: the user copies from the pane.
#include <QWidget>

#include "editors/plsql/templatedata.h"

class QLabel;
class QSplitter;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace kx {
class TkxComboBox;
class TkxMemo;
class TkxStrEdit;
}  // namespace kx

namespace kx::plsql {

class TfrmTemplate : public QWidget {
  Q_OBJECT
 public:
  // A new window with the word to search for (upper-cased, trimmed). The
  // templates are read from `folder` (empty: the program's folder). No
  // template file, or one that cannot be read: an error naming the file,
  // no window (nullptr).
  static TfrmTemplate* ShowWindow(const QString& selectWord, const QString& folder = QString());
  // The template files' names without ".tpl", sorted.
  static QStringList TemplateVersions(const QString& folder);

  // Reads the selected version's file; false (after the error box) when it
  // cannot be read.
  bool LoadTemplateFile();
  void ShowTemplateList();
  // The text shown for a node: empty for a top-level node.
  QStringList GetTemplateText(QTreeWidgetItem* node) const;
  void lstTemplateChange();
  void txtFindExit();

  TkxComboBox* cmbVersion() const { return FcmbVersion; }
  TkxStrEdit* txtFind() const { return FtxtFind; }
  QTreeWidget* lstTemplate() const { return FlstTemplate; }
  TkxMemo* txtSQL() const { return FtxtSQL; }
  const TemplateData& Data() const { return FData; }

  void LoadWindowLayout();
  void SaveWindowLayout();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  explicit TfrmTemplate(QWidget* parent);

  QString FFolder;
  TemplateData FData;
  QString FFindSaved;
  bool FNotify = true;
  TkxComboBox* FcmbVersion = nullptr;
  TkxStrEdit* FtxtFind = nullptr;
  QTreeWidget* FlstTemplate = nullptr;
  QSplitter* Fspl1 = nullptr;
  TkxMemo* FtxtSQL = nullptr;
  QTimer* FChangeDelay = nullptr;
};

}  // namespace kx::plsql
