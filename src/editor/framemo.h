#pragma once
// TfraMemo: the SQL and source editor that windows embed. The editor txtSQL,
// a tool bar of the main window's edit commands, and a tool palette at the
// right edge with the object tree, the reference search and the conversion
// of SQL into program strings. Everything it asks of the database goes
// through the connection window of its host (the host's OwnerForm).
//
// Use: create it inside a page of a TkxForm (the host is the nearest TkxForm
// above it unless given), call ShowData() when the page becomes visible,
// DBChanged() after switching the host's connection, and use txtSQL() for
// the text.
#include <QPointer>
#include <QWidget>
#include <memory>

class QAction;
class QLabel;
class QSpinBox;
class QToolBar;
class QToolButton;

namespace kx {

namespace db {
class Query;
}
class TfrmObject;
class TkxForm;
class TkxMemo;
class TkxCategoryPanel;
class TfraSQLSource;
class TfraObjTree;
class TfraRefSearch;

class TfraMemo : public QWidget {
  Q_OBJECT

 public:
  explicit TfraMemo(QWidget* parent = nullptr, TkxForm* host = nullptr);
  ~TfraMemo() override;

  // The host window: the one given, else the nearest TkxForm above the frame.
  TkxForm* Host() const;
  TfrmObject* OwnerForm() const { return L_wOwnerForm; }

  // Prepares the frame for its host: settings, palette, rules, object tree.
  void ShowData();
  // The host switched to another connection.
  void DBChanged();
  // Gives the editor the user's editor settings; the font-size box follows.
  void ApplyEditorSettings();

  TkxMemo* txtSQL() const { return FtxtSQL; }
  int StrByteLength(const QString& text) const;

  // The palette.
  void actHidePaletteExecute();
  void actShowPaletteExecute();
  bool PaletteOpen() const;
  int PaletteWidth() const;
  void SetPaletteWidth(int width);
  int RememberedPaletteWidth() const { return L_wPaletteWidth; }

  // "名前を付けて保存": asks for the file and writes the text.
  void actSaveNewFileExecute();
  // The proposed file name from the host's object type and name boxes.
  QString DefaultFileName() const;
  void actOpenEditOptionExecute();

  // Inserts a text at the caret as the palette's insert commands do.
  void InsertTextAtCaret(const QString& text);
  // Puts a text where a drag ends: at the editor's client point.
  void DropText(const QString& text, const QPoint& pos);

  int SchemaDisp() const { return L_nSchemaDisp; }
  void SetSchemaDisp(int value) { L_nSchemaDisp = value; }
  bool ObjRtnKey() const { return L_bObjRtnKey; }
  void SetObjRtnKey(bool on) { L_bObjRtnKey = on; }

  // Controls (named as the tests and hosts find them).
  QWidget* pnlHeader = nullptr;
  QToolBar* tlbHeader = nullptr;
  QLabel* pnlPaletteOpen = nullptr;
  QWidget* splPalette = nullptr;
  QWidget* pnlToolPalette = nullptr;
  TkxCategoryPanel* cpnlObjTree = nullptr;
  TkxCategoryPanel* cpnlRefSearch = nullptr;
  TkxCategoryPanel* cpnlConvert = nullptr;
  TfraObjTree* fraObjTree = nullptr;
  TfraRefSearch* fraRefSearch = nullptr;
  TfraSQLSource* fraConvert = nullptr;
  QWidget* pnlToolPaletteFooter = nullptr;
  QSpinBox* spnFontSize = nullptr;
  QToolButton* btnToolPaletteClose = nullptr;
  QAction* actSaveNewFile = nullptr;
  QAction* actOpenEditOption = nullptr;

  db::Query& qryObjTree() const { return *FqryObjTree; }
  db::Query& qryObjList() const { return *FqryObjList; }

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  void BuildToolBar();
  void BuildPalette();
  void cpnlExpand(TkxCategoryPanel* panel);
  void FrameResize();
  void BindQueries();
  void CodeAssistRequest(int x, int y);
  void UpdateActions();
  void DragMoveCaret(const QPoint& pos);
  QString DragText(QObject* source) const;

  TkxMemo* FtxtSQL = nullptr;
  QPointer<TkxForm> FHost;
  TfrmObject* L_wOwnerForm = nullptr;
  int L_wPaletteWidth = 0;
  int L_nSchemaDisp = 1;
  bool L_bObjRtnKey = false;
  std::unique_ptr<db::Query> FqryObjTree, FqryObjList;
};

}  // namespace kx
