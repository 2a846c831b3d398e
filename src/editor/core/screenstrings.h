#pragma once
// The editor's text as screen rows: every edit is one replacement of a run
// of rows by a text, which re-wraps the touched logical lines, records one
// undo step and re-parses the colouring state as far as it changed.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "editor/core/columnmap.h"
#include "editor/core/rowlist.h"
#include "editor/core/viewsettings.h"

class QIODevice;

namespace kx {

class TEditorScreenStrings;

// What the row list needs of an editor that shows it.
class TEditorScreenClient {
 public:
  virtual ~TEditorScreenClient() = default;
  virtual int ClientRow() const = 0;
  virtual int ClientCol() const = 0;
  virtual void ClientSetRow(int row) = 0;
  virtual void ClientSetCol(int col) = 0;
  virtual int ClientTopRow() const = 0;
  virtual void ClientSetTopRow(int row) = 0;
  virtual bool ClientHasFocus() const = 0;
  virtual bool ClientSelected() const = 0;
  virtual void ClientCleanSelection() = 0;
  // Called once per finished change; the draw info is valid meanwhile.
  virtual void ClientDoChange() = 0;
  virtual void ClientInvalidateRow(int row) = 0;
  virtual void ClientRefresh() = 0;
  virtual void ClientBeginCaretUpdate() = 0;
  virtual void ClientEndCaretUpdate() = 0;
};

struct TEditorDrawInfo {
  int Start = 0, Delete = 0, Insert = 0, Invalid = 0;
  bool NeedUpdate = false;
  // The colouring pass stopped at its row limit: rows after it are parsed
  // again when painted, so a client repaints everything below the change.
  bool ParseCut = false;
};

struct TUndoData {
  int Row = 0, Col = 0;
  int DataRow = -1;
  int DeleteCount = 0;
  TRowAttribute RowAttribute = raInvalid;
  QString InsertStr;
};

class TEditorUndoObj {
 public:
  explicit TEditorUndoObj(TEditorScreenStrings* list) : FList(list) {}
  TUndoData* AddUndoData();
  void AddRedoData(const TUndoData& r);
  bool CanUndo() const { return !FUndoList.empty(); }
  bool CanRedo() const { return !FRedoList.empty(); }
  void Undo();
  void Redo();
  void Clear() {
    FUndoList.clear();
    FRedoList.clear();
  }
  int ListMax() const { return FListMax; }
  // At least 64.
  void SetListMax(int v) { FListMax = std::max(64, v); }
  // For tests of the limit: the smallest value is not forced.
  void SetListMaxUnchecked(int v) { FListMax = v; }
  int UndoCount() const { return static_cast<int>(FUndoList.size()); }
  int RedoCount() const { return static_cast<int>(FRedoList.size()); }

 private:
  void Apply(bool undo);
  TEditorScreenStrings* FList;
  int FListMax = 64;
  bool FRedoing = false;
  std::vector<std::unique_ptr<TUndoData>> FRedoList, FUndoList;
};

class TEditorScreenStrings : public TRowAttributeStringList {
 public:
  TEditorScreenStrings();
  ~TEditorScreenStrings() override;

  // Clients: the first is the owner editor.
  void AddClient(TEditorScreenClient* c) { FClients.push_back(c); }
  // Returns true when no client remains (the owner then frees the list).
  bool RemoveClient(TEditorScreenClient* c);
  TEditorScreenClient* OwnerEditor() const { return FClients.empty() ? nullptr : FClients.front(); }
  TEditorScreenClient* ActiveClient() const;
  const std::vector<TEditorScreenClient*>& Clients() const { return FClients; }

  // The owner editor's settings that measure rows and colour them.
  TColumnRules Rules() const;
  void SetBaseRules(const TColumnRules& r) { FRules = r; }
  void SetScheme(TEditorScheme* s) { FScheme = s; }
  TEditorScheme* Scheme() const { return FScheme; }
  // Rows parsed beyond an edit or from the top (two screens).
  void SetParseLimitRows(int n) { FParseLimitRows = std::max(1, n); }
  void SetInitBracketsFull(bool on) { FInitBracketsFull = on; }
  void SetLoading(bool on) { FLoading = on; }

  void UpdateList(int index, int count, const QString& s);
  void ReplaceRows(int index, int oldCount, const std::vector<TEditorRow>& rows);
  TRowMarks DeleteRows(int index, int count);
  void GetRowsText(int index, int count, QString& s, int& rows, TRowAttribute& lastAttr) const;
  void AppendLineBreak(int index, QString& s) const;
  int FirstRowOfLine(int index) const;
  int LastRowOfLine(int index) const;
  // Logical lines.
  int LineCount() const;
  int LineToRow(int line) const;
  int RowToLine(int row) const;

  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool v);
  TEditorWrapOption& WrapOption() { return FWrapOption; }
  std::vector<TEditorRow> WrapText(const QString& s) const;
  int WrapCount(const QString& s) const;
  void WrapAll();
  void UnwrapAll();

  void InitBrackets();
  int UpdateBrackets(int index, bool invalidateRows);
  void SetDrawInfo(int start, int del, int ins, int invalid) {
    FDrawInfo = {start, del, ins, invalid, true, FParseCut};
    FParseCut = false;
  }
  const TEditorDrawInfo& DrawInfo() const { return FDrawInfo; }

  void Clear() override;
  // Whole text: clears rows and undo, then wraps and parses anew.
  void SetText(const QString& text);
  QString Text() const;
  // Loads a UTF-8 or UTF-16 (by its byte-order mark) text in chunks.
  void LoadFromDevice(QIODevice& dev);

  TEditorUndoObj& UndoObj() { return *FUndoObj; }
  void Undo() { FUndoObj->Undo(); }
  void Redo() { FUndoObj->Redo(); }

  TRowMarks ValidRowMarks() const { return FValidRowMarks; }
  void IncludeRowMarks(TRowMarks m) { FValidRowMarks |= m; }
  void ExcludeRowMarks(TRowMarks m) { FValidRowMarks &= ~m; }

  void AdjustClientRows();
  void CleanClientSelections();
  void ResetClientCols();
  void RefreshClients();

 protected:
  void SetUpdateState(bool updating) override;

 private:
  friend class TEditorUndoObj;
  void ListChanged();
  void WrapOptionChanged();
  void ParseRow(class TSchemeParser& p, int row, TRowAttributeData& d) const;
  void WrapLine(const QString& line, std::vector<TEditorRow>& out, const TColumnRules& rules) const;
  void BeginLoad();
  void EndLoad(bool endsWithBreak);

  std::vector<TEditorScreenClient*> FClients;
  TEditorDrawInfo FDrawInfo;
  TRowMarks FValidRowMarks = 0;
  std::unique_ptr<TEditorUndoObj> FUndoObj;
  bool FWordWrap = false;
  TEditorWrapOption FWrapOption;
  TColumnRules FRules;
  TEditorScheme* FScheme = nullptr;
  int FParseLimitRows = 200;
  bool FParseCut = false;
  bool FInitBracketsFull = false;
  bool FLoading = false;
};

// Text of rows: each row followed by CR LF when it ends a line.
QString JoinRows(const std::vector<TEditorRow>& rows);

}  // namespace kx
