#pragma once
// TfrmSource: the editor of one stored program's source (procedure,
// function, package, package body, type, type body, Java source). The text
// in the editor is the one CREATE OR REPLACE statement that recreates the
// program, and compiling sends it unchanged; the server's compile errors are
// listed under the editor and a double click jumps to one. A new program
// starts from a skeleton once it is named. Privilege and dependency pages
// as the other object editors.
#include <QPointer>
#include <functional>

#include "editors/tables/editorskeleton.h"

class QListWidget;
class QMenu;
class QSplitter;

namespace kx::plsql {

class TfrmSource : public TfrmObjectEditor {
  Q_OBJECT
 public:
  // The window for the program (nullptr when one was already open: it is
  // brought forward). An empty name opens a new program of that type.
  static TfrmSource* Open(IObjectListWindow* owner, const QString& schema, const QString& name, int objType,
                          int openMode);
  // Writes the program's CREATE OR REPLACE text to the stream in the given
  // encoding, without a window; false (nothing written, no box) when the
  // program's source cannot be read.
  static bool GetScript(IObjectListWindow* owner, const QString& schema, const QString& name, int objType,
                        QIODevice& stream, text::Encoding encoding);

  // The program runner (a later window) plugs in here; without one the run
  // action stays disabled.
  using Runner = std::function<void(IObjectListWindow* owner, const QString& schema, const QString& name,
                                    int objType)>;
  static void SetRunner(Runner runner);

  ~TfrmSource() override;

  void Compile(QObject* sender = nullptr) override;

  // Refills the error list; true when it lists an error.
  bool ShowError();
  // Double click on an error entry: caret to its line and column.
  void lstErrorDblClick();
  // Refills the schema list with the server's users (not PUBLIC).
  void cmbSchemaDropDown();
  // The exit handler of the schema and name boxes (skeleton or renaming).
  void txtNameExit(QWidget* box);

  QListWidget* lstError() const { return FlstError; }
  QSplitter* spl1() const { return Fspl1; }
  QAction* actExec() const { return FactExec; }
  QAction* actOutput() const { return FactOutput; }
  QAction* actPrint() const { return FactPrint; }
  QAction* actSave() const { return FactSave; }
  QAction* actSample() const { return FactSample; }
  QMenu* popOutput() const { return FpopOutput; }
  int SaveHeight() const { return FSaveHeight; }
  // The sample window that belongs to this editor (set by that window).
  QWidget* SampleWindow() const { return FSampleWindow; }
  void SetSampleWindow(QWidget* w) { FSampleWindow = w; }

 protected:
  TfrmSource(IObjectListWindow* owner, int objType, QWidget* parent = nullptr);

  void ShowDefine() override;
  void BuildCreate(QStringList& s) override;
  QString DeleteStatement() const override;
  QList<DeleteOption> DeleteOptions() const override;
  void IsNewChanged() override;
  void UpdateEditorActions() override;
  QWidget* FirstPage(int openMode) const override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  // The program's text as the statement that recreates it (Abort when the
  // dictionary holds none).
  QStringList LoadSource();
  // The error list's height (negative: half the source page).
  void setErrorListHeight(int h);
  int halfPage() const;
  void actExecExecute();
  void actOutputExecute();

  QListWidget* FlstError = nullptr;
  QSplitter* Fspl1 = nullptr;
  QAction* FactExec = nullptr;
  QAction* FactOutput = nullptr;
  QAction* FactPrint = nullptr;
  QAction* FactSave = nullptr;
  QAction* FactSample = nullptr;
  QAction* FsepSample = nullptr;
  QMenu* FpopOutput = nullptr;
  QPointer<QWidget> FSampleWindow;
  int FSaveHeight = 0;
  static constexpr int kNoPending = 0;
  int FPendingErrorHeight = kNoPending;
  bool FShown = false;
  QString FSavedSchema, FSavedName;
};

}  // namespace kx::plsql
