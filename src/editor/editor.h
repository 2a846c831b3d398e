/*
 * Declares the editor widget, which keeps its rows in a TEditorScreenStrings list reached through
 * FList; that list is either owned through FListOwner or taken from another editor by
 * ExchangeList, so two views can share one text, its wrap options and its undo history. The widget
 * also implements TEditorScreenClient, which lets the row list read and move the caret, scroll,
 * drop the selection and ask for repaints. A selection is kept twice: FSelStr holds rows and
 * character indexes for text operations, and FSelDraw holds rows and columns for painting and box
 * work. CalcSelection rebuilds both from the anchor fields and the caret. StartSelection must run
 * before UpdateSelection or ConfirmSelection has any effect.
 */
#pragma once
// The text editor control: fixed-width cells, syntax colouring through a
// scheme, word wrap, line and box selection, undo and redo, row marks, a
// column ruler and a line-number bar, search-text highlighting, selection
// drag and drop, and the code-assist request to its owner window.
//
// Positions: a row is a screen row of the row list (with word wrap on one
// logical line takes several rows); a column is a single-width cell; text
// offsets that windows exchange (SelStart, SelLength, the edit-control
// operations) count a line break as two characters.
#include <QAbstractScrollArea>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <memory>

#include "editor/core/columnmap.h"
#include "editor/core/screenstrings.h"
#include "editor/core/textsearch.h"
#include "editor/core/viewsettings.h"

class QTimer;

namespace kx {

// Start and end of a selection. In FSelStr, Sc and Ec are character indexes and Ec is the last
// selected character, so characters 2..4 give Sc 2 and Ec 4, and an end at the start of a row
// gives Ec -1. In FSelDraw they are columns and Ec is exclusive. FSelRow uses Sc as a flag
// instead.
struct TSelectedPosition {
  int Sr = 0, Er = 0, Sc = 0, Ec = 0;
  bool operator==(const TSelectedPosition&) const = default;
};

enum TEditorSelectionMode { smLine, smBox };
// sstInit means an anchor is set but nothing is confirmed yet. sstHitSelected comes from a search
// hit and is not Selected(), so copy, cut, SelText and DeleteSelection ignore it.
enum TEditorSelectionState { sstNone, sstInit, sstSelected, sstHitSelected };
// For a search hit, hsSelect makes it a normal selection and hsDraw paints it as a selection.
// hsCaret leaves the caret where it was, and HitToSelected later moves the caret to the hit's end.
enum TEditorHitStyle { hsSelect, hsDraw, hsCaret };
enum TEditorSelDragState { sdNone, sdInit, sdDragging };
enum TEditorMouseCursorState { mcClient, mcLeftMargin, mcTopMargin, mcInSel, mcDragging, mcDraggingCopy };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// Row and character index of a point (-1, -1 when none).
struct TEditorStrInfo {
  int Line = -1, CharIndex = -1;
};

// The clipboard format whose presence makes a paste a box paste.
extern const char* const kEditorBoxClipboardFormat;

class TEditor : public QAbstractScrollArea, protected TEditorScreenClient {
  Q_OBJECT

 public:
  explicit TEditor(QWidget* parent = nullptr);
  ~TEditor() override;

  // --- Text -------------------------------------------------------------
  // The whole text; setting it clears the rows and the undo history.
  QString Text() const;
  void SetText(const QString& text);
  bool LoadFromFile(const QString& path);
  // Logical lines (whatever the word-wrap state); every write is one undo step.
  QStringList Lines() const;
  int LineCount() const;
  QString Line(int index) const;
  void PutLine(int index, const QString& s);
  int AddLine(const QString& s);
  void InsertLine(int index, const QString& s);
  void DeleteLine(int index);
  void BeginUpdate();
  void EndUpdate();
  void Clear();
  int GetTextLen() const;

  // --- Settings -----------------------------------------------------------
  TEditorCaret& Caret() { return FCaret; }
  TEditorMargin& Margin() { return FMargin; }
  TEditorMarks& Marks() { return FMarks; }
  TEditorRuler& Ruler() { return FRuler; }
  TEditorLeftbar& Leftbar() { return FLeftbar; }
  TEditorImagebar& Imagebar() { return FImagebar; }
  TEditorSpeed& Speed() { return FSpeed; }
  TEditorViewInfo& View() { return FView; }
  // Belongs to the row list, so an editor joined by ExchangeList sees and changes the same
  // options.
  TEditorWrapOption& WrapOption() { return FList->WrapOption(); }
  // A scheme set from outside (not owned); null uses the view's own.
  void SetScheme(TEditorScheme* scheme);
  TEditorScheme* ActiveScheme() const;
  QStringList ReserveWordList() const;
  void SetReserveWordList(const QStringList& words);
  bool WordWrap() const { return FList->WordWrap(); }
  void SetWordWrap(bool on) { FList->SetWordWrap(on); }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool on);
  bool Modified() const { return FModified; }
  void SetModified(bool on) { FModified = on; }
  bool OverWrite() const { return FOverWrite; }
  void SetOverWrite(bool on);
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool on) { FWantTabs = on; }
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool on) { FWantReturns = on; }
  TEditorHitStyle HitStyle() const { return FHitStyle; }
  void SetHitStyle(TEditorHitStyle s);
  QString HitText() const { return FHitText; }
  void SetHitText(const QString& s);
  // The undo history lives in the row list, so views sharing rows also share undo and redo.
  int UndoListMax() const { return FList->UndoObj().ListMax(); }
  void SetUndoListMax(int v) { FList->UndoObj().SetListMax(v); }
  const TCharSet& Delimiters() const { return FDelimiters; }
  void SetDelimiters(const TCharSet& d);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle s);
  int ScrollMax() const { return FHScrollMax; }
  // Pictures of the bookmarks 0..9 and of the marks 10..15; missing ones use
  // the built-in pictures.
  void SetImageDigits(const QList<QPixmap>& images);
  void SetImageMarks(const QList<QPixmap>& images);
  // Colours are 0x00BBGGRR.
  int Color() const { return FColor; }
  void SetColor(int c);
  int FontColor() const { return FFontColor; }
  void SetFontColor(int c);
  void SetEditorFont(const QFont& f);
  bool CodeAssistCallOfDot = false;
  bool CodeAssistDelayShow = false;
  int CodeAssistDelayTime = 0;
  // The window that receives the code-assist request (WM_CODEASSIST, client
  // x and y of the caret); the parent widget when null.
  void SetCodeAssistTarget(QObject* target) { FCodeAssistTarget = target; }
  // StartSelection uses these two when Alt is up. With Alt down, a line default becomes a box
  // selection with a free caret, and a box default becomes a line selection.
  TEditorSelectionMode DefaultSelectMode = smLine;
  bool DefaultCaretFreeCaret = true;
  // Cleared by CleanSelection; StartSelection saves and restores it across its own clean-up.
  bool KeyDownAltKey = false;

  // --- Caret and view -----------------------------------------------------
  int Row() const { return FRow; }
  void SetRow(int row);
  int Col() const { return FCol; }
  void SetCol(int col);
  void SetRowCol(int row, int col);
  int TopRow() const { return FTopRow; }
  void SetTopRow(int row);
  int TopCol() const { return FTopCol; }
  void SetTopCol(int col);
  int RowCount() const { return FRowCount; }  // rows that fit
  int ColCount() const { return FColCount; }  // columns that fit
  int ListCount() const { return FList->Count(); }
  // A row is the font height plus the underline margin plus the line gap, so with a 16-pixel font,
  // underline 1 and gap 2, rows are 19 pixels apart.
  int RowHeight() const { return FFontHeight + FMargin.Underline + FMargin.Line(); }
  int ColWidth() const { return FFontWidth; }
  int FontHeight() const { return FFontHeight; }
  int LeftMargin() const;
  int TopMargin() const;
  QPoint CaretPixelPos() const;
  virtual void KeepCaretVisible();
  TEditorMouseCursorState CursorState() const { return FCursorState; }
  void SetCursorState(TEditorMouseCursorState s);
  void PosToRowCol(int x, int y, int& row, int& col, bool split) const;
  // Edits measure the new caret place as an offset from a base row before replacing rows. Once the
  // rows are rewrapped, SetCaretByOffset counts the same offset from that base, so the caret lands
  // at the same text place even if row numbers change.
  int CharOffsetFromRow(int base, int row, int col) const;
  void SetCaretByOffset(int base, int offset);

  // --- Rows and conversions ------------------------------------------------
  QString RowString(int index) const;
  TRowAttribute RowAttribute(int index) const;
  int RowWidth(int index) const;
  QString RowDisplayString(int index) const;
  QByteArray ColumnMap(const QString& s) const;
  TColumnRules ColumnRules() const { return FList->Rules(); }
  bool AmbiguousIsWide() const { return FAmbiguousWide; }
  int LinesToRow(int line) const { return FList->LineToRow(line); }
  int RowToLines(int row) const { return FList->RowToLine(row); }
  bool PosToCharIndex(QPoint pos, TEditorStrInfo& info) const;
  int CharFromPos(QPoint pos) const;
  TEditorStrInfo StrInfoFromPos(QPoint pos) const;
  int ColToChar(int row, int col) const;

  // --- Selection -----------------------------------------------------------
  TEditorSelectionMode SelectionMode() const { return FSelectionMode; }
  void SetSelectionMode(TEditorSelectionMode m);
  // Only a confirmed normal selection counts here; SelectedData also accepts a search hit.
  bool Selected() const { return FSelectionState == sstSelected; }
  bool HitSelected() const { return FSelectionState == sstHitSelected; }
  bool SelectedData() const { return Selected() || HitSelected(); }
  // A hit is drawn as a selection only with the hsDraw hit style.
  bool SelectedDraw() const { return Selected() || (HitSelected() && FHitStyle == hsDraw); }
  TSelectedPosition SelStrPosition() const { return FSelStr; }
  TSelectedPosition SelDrawPosition() const { return FSelDraw; }
  // A character offset from the start of the text, counting each line break as two; it is the
  // caret's offset when nothing is selected.
  int SelStart() const;
  void SetSelStart(int pos);
  // Zero for hit selections. A box selection counts each row's characters plus two for the break
  // SelText puts after every row.
  int SelLength() const;
  void SetSelLength(int len);
  QString SelText() const;
  void SetSelText(const QString& s) { SetSelTextBuf(s); }
  int HitSelLength() const { return FHitSelLength; }
  void SetHitSelLength(int len);
  void StartSelection();
  void UpdateSelection();
  void ConfirmSelection();
  void CalcSelection();
  void CleanSelection();
  void DeleteSelection();
  void ClearSelection() { DeleteSelection(); }
  void SelectAll();
  // A hit becomes a normal selection; with hsCaret the caret first jumps to the hit's end.
  void HitToSelected();
  // Takes columns. In box mode only the column range matters, and the end column is exclusive in
  // both modes.
  bool IsSelectedArea(int row, int col) const;
  // Starts a whole-row selection from a click in the line-number bar; ExtendRowSelection then
  // follows the drag until FRowSelecting is cleared.
  void StartRowSelection(int row);
  void ExtendRowSelection(int row);
  // Selects the whole rows first..last (as picked in the line-number bar).
  void MultiLineSelect(int first, int last);

  // --- Clipboard and editing -------------------------------------------------
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void PutStringToLine(const QString& s);
  void SetSelTextBuf(const QString& s);
  void SetSelTextBox(const QString& s);
  void DeleteRow(int index);
  virtual void Undo();
  // Both clear the selection first, because its rows may no longer match the restored text.
  virtual void Redo();
  virtual bool CanUndo() const { return FList->UndoObj().CanUndo(); }
  virtual bool CanRedo() const { return FList->UndoObj().CanRedo(); }
  TEditorUndoObj& EditorUndoObj() { return FList->UndoObj(); }

  // --- Row marks (0..9 bookmarks, 10..15 markers) ------------------------------
  TRowMarks GetListRowMarks(int index) const;
  void SetListRowMarks(int index, TRowMarks marks);
  virtual void PutRowMark(int index, int mark);
  virtual void DeleteRowMark(int index, int mark);
  virtual void GotoRowMark(int mark);
  int GetLineNumberCount() const;

  // --- Search, indent, words ---------------------------------------------------
  virtual bool Search(const QString& value, TSearchOptions options);
  void SelIndent();
  void SelUnIndent();
  void SelTabIndent();
  void SelTabUnIndent();
  void SelCommentOut();
  QString StringFromPos(QPoint pos, bool token, int& kind, bool bracket) const;
  virtual void SelectFromPos(QPoint pos, bool token, bool bracket);
  QString WordFromPos(QPoint pos) const;
  QString WordFromCaret() const { return WordFromPos(CaretPixelPos()); }
  int TokenFromPos(QPoint pos) const;
  int TokenFromCaret() const { return TokenFromPos(CaretPixelPos()); }
  QString TokenStringFromPos(QPoint pos) const;
  QString TokenStringFromCaret() const { return TokenStringFromPos(CaretPixelPos()); }
  void SelectWordFromPos(QPoint pos) { SelectFromPos(pos, false, false); }
  void SelectWordFromCaret() { SelectWordFromPos(CaretPixelPos()); }
  void SelectTokenFromPos(QPoint pos) { SelectFromPos(pos, true, false); }
  void SelectTokenFromCaret() { SelectTokenFromPos(CaretPixelPos()); }

  // --- Selection drag -------------------------------------------------------
  virtual bool CanSelDrag() const;
  void CancelSelDrag();
  virtual void CopySelection(int row, int col);
  void MoveSelection(int row, int col);

  // --- Edit-control messages (offsets count a line break as 2) ----------------
  int GetFirstVisibleLine() const { return FTopRow; }
  int LineFromChar(int offset) const;  // -1: the caret's row
  int LineIndex(int row) const;        // -1: the caret's row
  // With a negative offset this uses the caret's row, or the selection's rows when there is one.
  int LineLength(int offset) const;
  QString GetLine(int row) const { return RowString(row); }
  void ScrollCaret() { KeepCaretVisible(); }
  // The point is relative to the widget and may lie outside the visible rows.
  QPoint PosFromChar(int offset) const;
  void EmptyUndoBuffer() { FList->UndoObj().Clear(); }
  void ReplaceSel(const QString& s) { SetSelTextBuf(s); }

  // --- Shared rows ------------------------------------------------------------
  TEditorScreenStrings& InternalList() { return *FList; }
  // Shows the rows of another editor (two views of one text).
  void ExchangeList(TEditor* source);

 signals:
  void CaretMoved();
  void Changed();
  void SelectionChanged(bool selected);
  void SelectionModeChanged();
  void TopRowChanged();
  void TopColChanged();

 protected:
  // Editor behaviour a subclass may extend.
  virtual void DoChange();
  virtual void RequestCodeAssist();

  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery q) const override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* e) override;

  // The row list's view of this editor.
  int ClientRow() const override { return FRow; }
  int ClientCol() const override { return FCol; }
  void ClientSetRow(int r) override { SetRow(r); }
  void ClientSetCol(int c) override { SetCol(c); }
  int ClientTopRow() const override { return FTopRow; }
  void ClientSetTopRow(int r) override { SetTopRow(r); }
  bool ClientHasFocus() const override { return hasFocus(); }
  bool ClientSelected() const override { return SelectedData(); }
  void ClientCleanSelection() override { CleanSelection(); }
  void ClientDoChange() override { DoChange(); }
  void ClientInvalidateRow(int row) override;
  void ClientRefresh() override;
  void ClientBeginCaretUpdate() override {}
  void ClientEndCaretUpdate() override {}

 private:
  struct PaintCtx;
  void UpdateFontMetrics();
  void UpdateScrollInfo();
  void PropertyChanged(TNotifyPersistent* sender);
  void AdjustCol(bool vertical, int direction);
  void RefreshCaret();
  void UpdateCaretArea();
  void InvalidateRows(int a, int b);
  void ReplaceRowsText(int first, int last, const QString& text, int base, int offset);
  // Returns the selected rows' text with the selection cut out: one row per box row, or a single
  // joined row for a line selection. dataIndex receives, per returned row, the character index
  // where the cut was, which is where inserted text goes.
  std::vector<TEditorRow> SelectionRemainder(std::vector<int>* dataIndex) const;
  int CaretCharIndex() const;
  int PrevLineIndent(int row) const;
  void TokenStep(int direction);
  void ScrollPage(int n);
  void KeyBackspace();
  void KeyDelete();
  void KeyReturn(bool shift);
  void KeyTab(bool shift);
  void EndSelDrag(QPoint pos, bool ctrl);
  bool WaitCodeAssistDelay();
  void IndentFrame(int op);
  int LeftbarDigits() const;
  void PaintBars(QPainter& p, const QRegion& region);
  void PaintRuler(QPainter& p);
  void PaintRow(QPainter& p, PaintCtx& ctx, int row, int y);
  void PaintMarksOfRow(QPainter& p, int row, int x0, int y, const QString& disp, bool selected);
  QColor Qc(int c, int fallback) const;

  TEditorCaret FCaret;
  TEditorMargin FMargin;
  TEditorMarks FMarks;
  TEditorRuler FRuler;
  TEditorLeftbar FLeftbar;
  TEditorImagebar FImagebar;
  TEditorSpeed FSpeed;
  TEditorViewInfo FView;
  // Points at FListOwner's list or at another editor's shared list; every text operation goes
  // through it.
  TEditorScreenStrings* FList = nullptr;
  std::shared_ptr<TEditorScreenStrings> FListOwner;
  // Not owned; when null, ActiveScheme falls back to the view's scheme.
  TEditorScheme* FScheme = nullptr;
  TCharSet FDelimiters = TColumnRules::DefaultDelimiters();
  QObject* FCodeAssistTarget = nullptr;
  QList<QPixmap> FImageDigits, FImageMarks;
  QTimer* FBlink = nullptr;
  bool FCaretOn = true;
  // What the last paint showed: the caret's row and the text's left edge.
  int FCaretRowShown = 0;
  int FPaintedLeftMargin = -1;

  // Defaults are a white background and black text in the 0x00BBGGRR form.
  int FColor = 0xFFFFFF, FFontColor = 0;
  int FRow = 0, FCol = 0, FTopRow = 0, FTopCol = 0;
  int FRowCount = 1, FColCount = 1;
  int FFontWidth = 8, FFontHeight = 16, FFontAscent = 12;
  bool FFixedPitch = true;
  int FHScrollMax = 10000;
  bool FAmbiguousWide = false;
  bool FReadOnly = false, FModified = false, FOverWrite = false;
  bool FWantTabs = true, FWantReturns = true;
  TEditorHitStyle FHitStyle = hsSelect;
  QString FHitText;
  // The length of the last hit. It is kept while the hit shows and cleared to zero by
  // CleanSelection.
  int FHitSelLength = 0;
  // Set only around SetSelLength calls from SetHitSelLength, so that ConfirmSelection makes a hit
  // instead of a normal selection.
  bool FHitSelecting = false;
  TScrollStyle FScrollBars = ssBoth;
  TEditorMouseCursorState FCursorState = mcClient;
  TEditorSelectionMode FSelectionMode = smLine;
  TEditorSelectionState FSelectionState = sstNone;
  // FSelRow tracks a line-number-bar drag: Sr is the anchor row, Er the row the selection ends on,
  // and Sc is 1 when the anchor was set at the end of the last row.
  TSelectedPosition FSelStr, FSelDraw, FSelRow;
  // The anchor StartSelection records: row, character index and column (clamped to the row width
  // in line mode).
  int FSelStartRow = 0, FSelStartSi = 0, FSelStartCol = 0;
  bool FRowSelecting = false;
  TEditorSelDragState FSelDragState = sdNone;
  QPoint FMouseSelStartPos;
  bool FMouseDown = false;
  int FColBuf = 0;
  bool FColKeeping = false;
  // Raised while FRow and FCol are written directly, then lowered before RefreshCaret runs.
  bool FCaretNoMove = false;
  bool FKeyRepeat = false;
  int FUpdateCount = 0;
  QString FPreedit;
};

}  // namespace kx
