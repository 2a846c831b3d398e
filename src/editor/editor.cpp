/*
 * Implements TEditor, a scroll-area widget that shows and edits the rows of a TEditorScreenStrings
 * list, which it may share with other editors. Caret, margin, mark, ruler, left-bar, image-bar and
 * view settings report their changes to PropertyChanged, which rebuilds font metrics, column rules
 * and scrollbars and repaints. The caret is kept as a row and display column (FRow, FCol) and is
 * snapped against per-row column maps by AdjustCol; SetRowCol and SetCaretByOffset set
 * FCaretNoMove so that only one RefreshCaret runs. Line-based calls convert logical lines into
 * rows, because word wrap splits one line over several rows. BeginUpdate and EndUpdate must be
 * paired, and only the outermost pair touches the list and the painting.
 */
#include "editor/editor.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

namespace kx {

const char* const kEditorBoxClipboardFormat = "application/x-kestrix-editor-box";

// The list is held both as an owning shared pointer and as a raw pointer, so another editor can
// share it through ExchangeList.
TEditor::TEditor(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  viewport()->setAttribute(Qt::WA_InputMethodEnabled);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setAutoFillBackground(false);
  setFrameShape(QFrame::StyledPanel);
  FListOwner = std::make_shared<TEditorScreenStrings>();
  FList = FListOwner.get();
  FList->AddClient(this);
  auto changed = [this](TNotifyPersistent* s) { PropertyChanged(s); };
  // Every settings object reports to PropertyChanged, and the destructor clears these handlers
  // again.
  for (TNotifyPersistent* o : std::initializer_list<TNotifyPersistent*>{&FCaret, &FMargin, &FMarks, &FRuler,
                                                                         &FLeftbar, &FImagebar, &FView})
    o->OnChange = changed;
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  setFont(f);
  FBlink = new QTimer(this);
  // Toggles at half the platform flash time but never faster than 250 ms. A flash time of 1000 ms
  // gives 500 ms.
  FBlink->setInterval(std::max(250, QApplication::cursorFlashTime() / 2));
  // Each tick flips the caret's visibility and repaints only a strip two characters wide around
  // the caret.
  connect(FBlink, &QTimer::timeout, this, [this] {
    FCaretOn = !FCaretOn;
    QPoint c = CaretPixelPos();
    viewport()->update(QRect(c.x() - 1, c.y(), FFontWidth * 2 + 2, RowHeight()));
  });
  // Records the caret's FreeCaret setting as it stands at construction.
  DefaultCaretFreeCaret = FCaret.FreeCaret;
  // Metrics are computed before the rules and scheme are handed to the list. SetScrollBars then
  // sizes the scrollbars against those metrics.
  UpdateFontMetrics();
  FList->SetBaseRules(ColumnRules());
  FList->SetScheme(ActiveScheme());
  SetScrollBars(ssBoth);
}

TEditor::~TEditor() {
  // Unhooks the settings objects first, so no later change notice reaches PropertyChanged while
  // the editor is being torn down.
  for (TNotifyPersistent* o : std::initializer_list<TNotifyPersistent*>{&FCaret, &FMargin, &FMarks, &FRuler,
                                                                         &FLeftbar, &FImagebar, &FView})
    o->OnChange = nullptr;
  if (FScheme) FScheme->NotifyEventList().Remove(this);
  FList->RemoveClient(this);
}

// ---------------------------------------------------------------------------
// Text

QString TEditor::Text() const { return FList->Text(); }

// Loading new text clears the selection and the modified flag, and puts both the caret and the top
// row at the first row.
void TEditor::SetText(const QString& text) {
  CleanSelection();
  FList->SetInitBracketsFull(FSpeed.InitBracketsFull);
  FList->SetText(text);
  FModified = false;
  SetRowCol(0, 0);
  SetTopRow(0);
  UpdateScrollInfo();
  viewport()->update();
}

// Returns false only when the file cannot be opened, and the text is left untouched in that case.
// Otherwise it resets the editor exactly as SetText does.
bool TEditor::LoadFromFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  CleanSelection();
  FList->SetInitBracketsFull(FSpeed.InitBracketsFull);
  FList->LoadFromDevice(f);
  FModified = false;
  SetRowCol(0, 0);
  SetTopRow(0);
  UpdateScrollInfo();
  viewport()->update();
  return true;
}

// Builds the list of logical lines from the rows.
QStringList TEditor::Lines() const {
  // One pass over the rows: wrapped rows join into their line.
  QStringList out;
  const int n = FList->Count();
  out.reserve(FList->LineCount());
  QString line;
  for (int r = 0; r < n; ++r) {
    line.append(FList->View(r));
    // A wrapped row continues on the next one, so its text is joined with that row. For example,
    // rows "abc" (wrapped) and "de" (CRLF) yield the single line "abcde". The last row always ends
    // a line.
    if (FList->GetRows(r) != raWrapped || r == n - 1) {
      out.append(line);
      line.clear();
    }
  }
  return out;
}

int TEditor::LineCount() const { return FList->LineCount(); }

QString TEditor::Line(int index) const {
  // Without word wrap a line is exactly one row, so the index is used as a row directly.
  if (!FList->WordWrap()) return index >= 0 && index < FList->Count() ? FList->Get(index) : QString();
  int r = FList->LineToRow(index);
  if (r < 0 || r >= FList->Count()) return QString();
  QString s;
  int rows;
  TRowAttribute a;
  FList->GetRowsText(r, -1, s, rows, a);
  while (s.endsWith(QLatin1String("\r\n"))) s.chop(2);
  return s;
}

// Replaces rows first..last with text, then places the caret at offset characters from row base.
void TEditor::ReplaceRowsText(int first, int last, const QString& text, int base, int offset) {
  // One replacement of rows first..last: an append past the end passes no rows.
  const int n = FList->Count();
  int count;
  // Here n is 5. first = 3 and last = 9 give a count of 2 (rows 3 and 4). first = 7 gives a count
  // of 0 at position min(7, 5) = 5, so the text is appended after the last row.
  if (first > n - 1) count = 0;
  else if (last > n - 1) count = n - first;
  else count = last - first + 1;
  CleanSelection();
  FList->UpdateList(std::min(first, n), count, text);
  SetCaretByOffset(base, offset);
}

void TEditor::PutLine(int index, const QString& s) {
  int r = FList->LineToRow(index);
  if (r < 0 || r >= FList->Count()) return;
  // The whole line is replaced, including every wrapped row of it, from r to its last row e.
  int e = FList->LastRowOfLine(r);
  QString t = s;
  // Lets the list adjust t for the break that row e ends with, so the line keeps its ending.
  FList->AppendLineBreak(e, t);
  CleanSelection();
  FList->UpdateList(r, e - r + 1, t);
  // Uses an offset rather than a column, so the caret lands at the end of s even if the new text
  // wraps over several rows.
  SetCaretByOffset(r, s.size());
}

// Returns the logical index of the added line, which is the line count before adding.
int TEditor::AddLine(const QString& s) {
  int result = LineCount();
  const int n = FList->Count();
  CleanSelection();
  if (n == 0) {
    FList->UpdateList(0, 0, s + QStringLiteral("\r\n"));
  } else if (FList->GetRows(n - 1) != raCrlf) {
    FList->UpdateList(n - 1, 1, FList->Get(n - 1) + QStringLiteral("\r\n") + s);
  } else {
    FList->UpdateList(n, 0, s + QStringLiteral("\r\n"));
  }
  return result;
}

void TEditor::InsertLine(int index, const QString& s) {
  int r = FList->LineToRow(index);
  // An index at or past the end appends through AddLine.
  if (r >= FList->Count()) {
    AddLine(s);
    return;
  }
  CleanSelection();
  FList->UpdateList(r, 0, s + QStringLiteral("\r\n"));
  SetCaretByOffset(r, s.size());
}

void TEditor::DeleteLine(int index) {
  int r = FList->LineToRow(index);
  if (r < 0 || r >= FList->Count()) return;
  CleanSelection();
  // Removes all the rows that make up the line, with no caret move.
  FList->UpdateList(r, FList->LastRowOfLine(r) - FList->FirstRowOfLine(r) + 1, QString());
}

void TEditor::BeginUpdate() {
  // A nesting counter: only the outermost BeginUpdate starts list batching and turns off widget
  // painting.
  if (FUpdateCount++ == 0) {
    FList->BeginUpdate();
    setUpdatesEnabled(false);
  }
}

void TEditor::EndUpdate() {
  // An unmatched EndUpdate is ignored instead of driving the counter negative.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) {
    FList->EndUpdate();
    setUpdatesEnabled(true);
    // When the outermost bracket closes, the list's clients are refreshed and the caret is brought
    // back into view.
    FList->RefreshClients();
    RefreshCaret();
  }
}

// Clears the rows but leaves the caret and the top row as they were.
void TEditor::Clear() {
  FList->Clear();
  UpdateScrollInfo();
  viewport()->update();
}

int TEditor::GetTextLen() const { return static_cast<int>(FList->TotalChars()); }

// ---------------------------------------------------------------------------
// Settings

TEditorScheme* TEditor::ActiveScheme() const {
  // Returns the externally set scheme when one is present, and otherwise the view's own scheme.
  // The const_cast is needed because EditorScheme() is non-const.
  return FScheme ? FScheme : &const_cast<TEditorViewInfo&>(FView).EditorScheme();
}

// Moves the change subscription from the old external scheme to the new one. Passing nullptr goes
// back to the view's own scheme. The list's brackets are rebuilt because they depend on the
// scheme.
void TEditor::SetScheme(TEditorScheme* scheme) {
  if (FScheme) FScheme->NotifyEventList().Remove(this);
  FScheme = scheme;
  if (FScheme) FScheme->NotifyEventList().Add(this, [this](TNotifyPersistent* s) { PropertyChanged(s); });
  FList->SetScheme(ActiveScheme());
  FList->InitBrackets();
  viewport()->update();
}

QStringList TEditor::ReserveWordList() const { return ActiveScheme()->ReserveWordList(); }

void TEditor::SetReserveWordList(const QStringList& words) {
  FView.EditorScheme().SetReserveWordList(words);
}

void TEditor::SetReadOnly(bool on) {
  // The read-only flag cannot be changed while a selection drag is in progress.
  if (FSelDragState != sdNone) return;
  FReadOnly = on;
}

void TEditor::SetOverWrite(bool on) {
  if (FOverWrite == on) return;
  FOverWrite = on;
  RefreshCaret();
}

void TEditor::SetHitStyle(TEditorHitStyle s) {
  if (s == FHitStyle) return;
  // Clears the selection before switching the hit style.
  CleanSelection();
  FHitStyle = s;
}

void TEditor::SetHitText(const QString& s) {
  if (s == FHitText) return;
  FHitText = s;
  viewport()->update();
}

void TEditor::SetDelimiters(const TCharSet& d) {
  FDelimiters = d;
  // The delimiters are part of the column rules, so the list gets fresh base rules.
  FList->SetBaseRules(ColumnRules());
}

void TEditor::SetScrollBars(TScrollStyle s) {
  FScrollBars = s;
  // Each scrollbar is either always shown or always hidden. Metrics are recomputed because the
  // viewport's size changes with them.
  setVerticalScrollBarPolicy(s == ssVertical || s == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(s == ssHorizontal || s == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  UpdateFontMetrics();
  UpdateScrollInfo();
}

void TEditor::SetImageDigits(const QList<QPixmap>& images) {
  FImageDigits = images;
  if (FImagebar.Visible()) viewport()->update();
}

void TEditor::SetImageMarks(const QList<QPixmap>& images) {
  FImageMarks = images;
  if (FImagebar.Visible()) viewport()->update();
}

void TEditor::SetColor(int c) {
  FColor = c;
  viewport()->update();
}

void TEditor::SetFontColor(int c) {
  FFontColor = c;
  viewport()->update();
}

void TEditor::SetEditorFont(const QFont& f) {
  setFont(f);
  UpdateFontMetrics();
  UpdateScrollInfo();
  RefreshCaret();
  viewport()->update();
}

void TEditor::PropertyChanged(TNotifyPersistent* sender) {
  // Mirrors the Underline mark's visibility into the margin's plain Underline field, which is
  // written without a signal.
  if (sender == &FMarks) FMargin.Underline = FMarks.Underline.Visible() ? 1 : 0;
  // Bracket data is rebuilt when the view or either scheme changes, since the brackets come from
  // the active scheme.
  if (sender == &FView || sender == &FView.EditorScheme() || (FScheme && sender == FScheme)) FList->InitBrackets();
  if (sender == &FCaret) {
    // The undo history holds texts of rows, which a caret setting does not
    // change: it is kept.
    FList->SetBaseRules(ColumnRules());
    RefreshCaret();
  }
  // Every change, whatever its sender, ends with the metrics, the scrollbars and a full repaint,
  // because a margin or bar setting can move all the text.
  UpdateFontMetrics();
  UpdateScrollInfo();
  viewport()->update();
}

// ---------------------------------------------------------------------------
// Measures

void TEditor::UpdateFontMetrics() {
  QFontMetrics fm(font());
  int w = fm.horizontalAdvance(QLatin1Char('0'));
  // The font counts as fixed pitch only when '0', 'i' and 'W' all have the same advance.
  FFixedPitch = fm.horizontalAdvance(QLatin1Char('i')) == w && fm.horizontalAdvance(QLatin1Char('W')) == w;
  // The character cell is the digit width plus the Character margin, never below 1. The same holds
  // for the height.
  FFontWidth = std::max(1, w + FMargin.Character());
  FFontHeight = std::max(1, fm.height());
  FFontAscent = fm.ascent();
  QRect r = viewport()->rect();
  // For example, an 800-pixel viewport with a 77-pixel left margin and 8-pixel cells gives (800 -
  // 77) / 8 = 90 columns.
  FColCount = std::max(1, (r.width() - LeftMargin()) / FFontWidth);
  FRowCount = std::max(1, (r.height() - TopMargin()) / std::max(1, RowHeight()));
  // Twice the primary screen's height in rows, at least 100. A 1080-pixel screen with 18-pixel
  // rows gives 2 * 1080 / 18 = 120. With no screen the limit is 200.
  FList->SetParseLimitRows(std::max(100, QApplication::primaryScreen() ? 2 * QApplication::primaryScreen()->size().height() / std::max(1, RowHeight()) : 200));
  FList->SetInitBracketsFull(FSpeed.InitBracketsFull);
  // Starts from the list's current rules and overrides only the fields the editor owns.
  TColumnRules rules = FList->Rules();
  rules.TabSpaceCount = FCaret.TabSpaceCount();
  rules.Delimiters = FDelimiters;
  rules.AmbiguousWide = FAmbiguousWide;
  FList->SetBaseRules(rules);
}

// Number of digit cells the left bar needs. It never goes below Column and never goes above 8.
int TEditor::LeftbarDigits() const {
  if (!FLeftbar.Visible() || !FLeftbar.ShowNumber()) return FLeftbar.Column();
  const int n = FList->Count();
  int last = n - 1;
  // The largest number shown. One is added when the last row is not EOF, because a caret row
  // follows it, and one more when numbering starts at 1.
  qint64 N = FLeftbar.ShowNumberMode() == nmLine ? FList->RowToLine(std::max(0, last)) : last;
  if (n == 0 || FList->GetRows(n - 1) != raEof) ++N;
  if (!FLeftbar.ZeroBase()) ++N;
  // For example, 99 CRLF-terminated rows in row mode with numbering from 1 give 98 + 1 + 1 = 100,
  // which is 3 digits. A Column of 4 still yields 4. An empty list gives 1.
  int digits = QString::number(std::max<qint64>(0, N)).size();
  return std::min(8, std::max(FLeftbar.Column(), digits));
}

int TEditor::LeftMargin() const {
  int w = FMargin.Left() + FImagebar.Width();
  // With an 8-pixel cell and the defaults, this is 19 + 12 + 4 * 8 + 8 + 4 + 2 = 77 pixels.
  if (FLeftbar.Visible()) w += LeftbarDigits() * FFontWidth + FLeftbar.LeftMargin() + FLeftbar.RightMargin() + 2;
  return w;
}

int TEditor::TopMargin() const {
  // A visible ruler adds 10 pixels, or 11 when its edge line is drawn.
  return FMargin.Top() + (FRuler.Visible() ? (FRuler.Edge() ? 11 : 10) : 0);
}

void TEditor::UpdateScrollInfo() {
  const int n = FList->Count();
  // The vertical maximum works out to exactly n, the row count. The top row can therefore scroll
  // until only the row after the last one is left in view.
  int vmax = std::max(0, n + FRowCount - 1);
  FHScrollMax = FList->WordWrap() ? FList->WrapOption().WrapByte() : 10000;
  QScrollBar* v = verticalScrollBar();
  // The blockers keep the value changes made here from reaching scrollContentsBy, which would
  // otherwise move the top row and the caret again.
  QSignalBlocker bv(v);
  v->setRange(0, std::max(0, vmax - FRowCount + 1));
  v->setPageStep(FRowCount);
  v->setValue(FTopRow);
  QScrollBar* h = horizontalScrollBar();
  QSignalBlocker bh(h);
  // With word wrap, scrolling stops at the wrap width, and otherwise at 10000 columns. Either way,
  // half a page is kept in view at the right end.
  h->setRange(0, std::max(0, FHScrollMax - FColCount / 2));
  h->setPageStep(FColCount);
  h->setValue(FTopCol);
}

void TEditor::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  UpdateFontMetrics();
  UpdateScrollInfo();
  viewport()->update();
}

// Ignores the pixel deltas and reads the scrollbar values, which are in rows and columns.
void TEditor::scrollContentsBy(int, int) {
  int v = verticalScrollBar()->value(), h = horizontalScrollBar()->value();
  if (v != FTopRow) {
    int d = v - FTopRow;
    SetTopRow(v);
    // With LockScroll set, the caret row moves by the same number of rows as the view.
    if (FCaret.LockScroll) SetRow(FRow + d);
  }
  if (h != FTopCol) SetTopCol(h);
}

// ---------------------------------------------------------------------------
// Rows

QString TEditor::RowString(int index) const {
  // Out of range, these accessors return an empty string, raEof or 0 instead of touching the list.
  return index >= 0 && index < FList->Count() ? FList->Get(index) : QString();
}

TRowAttribute TEditor::RowAttribute(int index) const {
  return index >= 0 && index < FList->Count() ? FList->GetRows(index) : raEof;
}

int TEditor::RowWidth(int index) const {
  return index >= 0 && index < FList->Count() ? ExpandTabLength(FList->View(index), ColumnRules()) : 0;
}

QString TEditor::RowDisplayString(int index) const { return ExpandTab(RowString(index), ColumnRules()); }

QByteArray TEditor::ColumnMap(const QString& s) const { return kx::ColumnMap(s, ColumnRules()); }

// ---------------------------------------------------------------------------
// Caret

void TEditor::AdjustCol(bool vertical, int direction) {
  // A horizontal move ends column keeping. A vertical move that is already keeping restores the
  // wanted column before snapping.
  if (!vertical) FColKeeping = false;
  else if (FColKeeping) FCol = FColBuf;
  // Records the column from before the first adjustment of a vertical run, and only once per run.
  auto remember = [&](int c) {
    if (vertical && !FColKeeping) {
      FColBuf = c;
      FColKeeping = true;
    }
  };
  QByteArray m = RowString(FRow).isEmpty() ? QByteArray() : ColumnMap(RowString(FRow));
  const int W = m.size();
  // Without FreeCaret the caret cannot stay past the row's end W. The exception is a keyboard
  // vertical move with FreeRow set, which keeps the column. KeepCaret remembers the column so that
  // it can be restored later.
  if (!FCaret.FreeCaret && FCol > W) {
    if (FCaret.KeepCaret) remember(FMouseDown ? W : FCol);
    if (!(vertical && FCaret.FreeRow && !FMouseDown)) FCol = W;
  }
  // Columns outside the map read as '0', so no snapping happens past the row's end.
  auto code = [&](int c) { return c >= 0 && c < W ? m[c] : '0'; };
  // A column coded '5' is never kept: the caret steps one column in the direction of travel.
  if (code(FCol) == '5') {
    remember(FCol);
    FCol += direction >= 0 ? 1 : -1;
  }
  // Unless InTab is set, a run of columns coded '3' is crossed entirely, forward to its end or
  // back to its start.
  if (!FCaret.InTab && code(FCol) == '3') {
    remember(FCol);
    if (direction >= 0)
      while (code(FCol) == '3') ++FCol;
    else
      while (FCol > 0 && code(FCol) == '3') --FCol;
  }
  if (FList->WordWrap() && FCol >= W && W > 0) {
    int wb = FList->WrapOption().WrapByte();
    // On a wrapped row the end column belongs to the next row, so the caret stops at W - 1.
    // Otherwise a caret at or past the wrap width is pulled back to max(W, WrapByte - 1).
    if (FRow < FList->Count() && FList->GetRows(FRow) == raWrapped) {
      remember(FCol);
      FCol = W - 1;
    } else if (FCol >= wb) {
      remember(FCol);
      FCol = std::max(W, wb - 1);
    }
    if (code(FCol) == '5') --FCol;
    if (!FCaret.InTab)
      while (FCol > 0 && code(FCol) == '3') --FCol;
  }
  if (FCol > 10000) FCol = 10000;
  if (FCol < 0) FCol = 0;
  // Callers that batch moves set FCaretNoMove and call RefreshCaret once themselves.
  if (!FCaretNoMove) RefreshCaret();
}

void TEditor::SetCol(int col) {
  int old = FCol;
  // The bound 10001 is one above AdjustCol's final cap. The direction is right only when the
  // column grew, and -1 otherwise.
  FCol = std::max(0, std::min(10001, col));
  AdjustCol(false, FCol > old ? 1 : -1);
}

void TEditor::SetRow(int row) {
  const int n = FList->Count();
  // Setting the same row returns early, except for the row after the last one, which is re-checked
  // in case rows were added.
  if (row == FRow && row != n) return;
  row = std::max(0, std::min(row, n));
  // The row after the last exists only when the last row is not EOF, so the caret stops on the
  // last row otherwise.
  if (row == n && n > 0 && FList->GetRows(n - 1) == raEof) --row;
  FRow = row;
  AdjustCol(true, -1);
}

void TEditor::SetRowCol(int row, int col) {
  // Both inner setters run with FCaretNoMove set, so the caret is refreshed and scrolled into view
  // only once.
  if (row == FRow && col == FCol) return;
  FCaretNoMove = true;
  SetRow(row);
  QByteArray m = ColumnMap(RowString(FRow));
  // The column is snapped leftward here, before SetCol, so a target inside a '5' or '3' span lands
  // at its start instead of past it.
  if (col > 0 && col < m.size() && m[col] == '5') --col;
  if (!FCaret.InTab)
    while (col > 0 && col < m.size() && m[col] == '3') --col;
  SetCol(col);
  FCaretNoMove = false;
  RefreshCaret();
}

void TEditor::SetTopRow(int row) {
  // The top row is clamped to 0..row count, which matches the vertical scrollbar's range.
  row = std::max(0, std::min(row, FList->Count()));
  if (row == FTopRow) return;
  FTopRow = row;
  {
    QSignalBlocker b(verticalScrollBar());
    verticalScrollBar()->setValue(row);
  }
  viewport()->update();
  emit TopRowChanged();
}

void TEditor::SetTopCol(int col) {
  // The same bound as the horizontal scrollbar's range.
  col = std::max(0, std::min(col, std::max(0, FHScrollMax - FColCount / 2)));
  if (col == FTopCol) return;
  FTopCol = col;
  {
    QSignalBlocker b(horizontalScrollBar());
    horizontalScrollBar()->setValue(col);
  }
  viewport()->update();
  emit TopColChanged();
}

QPoint TEditor::CaretPixelPos() const {
  int y = TopMargin() + (FRow - FTopRow) * RowHeight();
  // Brief style in insert mode draws the caret as a line near the bottom of the row, so its point
  // moves down by the font height minus 2.
  if (FCaret.Style() == csBrief && !FOverWrite) y += FFontHeight - 2;
  return QPoint(LeftMargin() + (FCol - FTopCol) * FFontWidth, y);
}

void TEditor::KeepCaretVisible() {
  if (FRow < FTopRow) SetTopRow(FRow);
  else if (FRow > FTopRow + FRowCount - 1) SetTopRow(FRow - FRowCount + 1);
  // Horizontal scrolling jumps a quarter page. With 80 columns, a top column of 40 and a caret at
  // 30, the new top column is min(30, 40 - 20) = 20.
  if (FCol < FTopCol) SetTopCol(std::max(0, std::min(FCol, FTopCol - FColCount / 4)));
  else if (FCol > FTopCol + FColCount - 1)
    SetTopCol(std::min(std::max(FCol - FColCount + 1, FTopCol + FColCount / 4), FHScrollMax - FColCount / 2));
}

void TEditor::RefreshCaret() {
  KeepCaretVisible();
  // Restarting the blink shows the caret at once after each move, instead of mid-cycle.
  FCaretOn = true;
  if (hasFocus()) FBlink->start();
  UpdateCaretArea();
  QApplication::inputMethod()->update(Qt::ImCursorRectangle);
  emit CaretMoved();
}

void TEditor::UpdateCaretArea() {
  // A scroll repaints everything itself; a caret move needs only what shows
  // the caret: its row before and after (caret, underline, preedit) and the
  // ruler's column mark. A whole-viewport repaint per key costs milliseconds
  // on a large window.
  const int rh = RowHeight(), w = viewport()->width();
  auto rowArea = [&](int row) {
    // Rows more than one beyond the visible page are skipped. Each strip is one pixel taller than
    // the row height.
    if (row < FTopRow || row > FTopRow + FRowCount + 1) return;
    viewport()->update(QRect(0, TopMargin() + (row - FTopRow) * rh, w, rh + 1));
  };
  rowArea(FCaretRowShown);
  rowArea(FRow);
  if (TopMargin() > 0) viewport()->update(QRect(0, 0, w, TopMargin()));
  // Remembers which row got the caret, so the next move also repaints that row to erase it.
  FCaretRowShown = FRow;
}

void TEditor::SetCursorState(TEditorMouseCursorState s) {
  if (s == FCursorState) return;
  FCursorState = s;
  // When AutoCursor is off the state is still recorded, but the pointer shape is left alone.
  if (!FCaret.AutoCursor) return;
  switch (s) {
    case mcClient: viewport()->setCursor(Qt::IBeamCursor); break;
    case mcLeftMargin: viewport()->setCursor(Qt::ArrowCursor); break;
    case mcTopMargin: viewport()->setCursor(Qt::ArrowCursor); break;
    case mcInSel: viewport()->setCursor(Qt::ArrowCursor); break;
    case mcDragging: viewport()->setCursor(Qt::DragMoveCursor); break;
    case mcDraggingCopy: viewport()->setCursor(Qt::DragCopyCursor); break;
  }
}

void TEditor::PosToRowCol(int x, int y, int& row, int& col, bool split) const {
  const int lm = LeftMargin();
  // Left of the text area, x is shifted so that the integer division rounds down instead of toward
  // zero.
  if (x < lm) x -= FFontWidth - 1;
  // In split mode a click on the right half of a cell counts as the next column. With a 77-pixel
  // margin and 8-pixel cells, x = 81 gives column 0 and x = 82 gives column 1 (plus FTopCol).
  if (split) col = std::max(0, (x + FFontWidth / 2 - lm - 1) / FFontWidth + FTopCol);
  else col = std::max(0, (x - lm) / FFontWidth + FTopCol);
  row = (y - TopMargin()) / std::max(1, RowHeight()) + FTopRow;
  // Division truncates toward zero, so above the text area the row is corrected by one. With a top
  // margin of 10, 18-pixel rows and y = 5, the row becomes FTopRow - 1.
  if (y < TopMargin() && (y - TopMargin()) % std::max(1, RowHeight()) != 0) --row;
}

int TEditor::CharOffsetFromRow(int base, int row, int col) const {
  // Counts characters from the start of row base to column col of row. One extra is added per EOF
  // row, matching SetCaretByOffset, which counts an EOF row as one character longer.
  if (base > row) return 0;
  qint64 off = FList->CharsBefore(row) - FList->CharsBefore(base);
  for (int r = base; r < row && r < FList->Count(); ++r)
    if (FList->GetRows(r) == raEof) ++off;
  QByteArray m = ColumnMap(RowString(row));
  off += CharIndexOfColumn(m, col);
  return static_cast<int>(off);
}

// Walks rows from base, consuming each row's length plus 2 for CRLF, 1 for EOF and 0 for a wrapped
// row. Rows "ab" (CRLF, 4) and "cde" (EOF) with offset 5 give row 1, character 1. An offset of 3,
// inside the CRLF, gives the end of row 0.
void TEditor::SetCaretByOffset(int base, int offset) {
  const int n = FList->Count();
  int r = std::max(0, base);
  qint64 off = offset;
  FCaretNoMove = true;
  while (r < n) {
    TRowAttribute a = FList->GetRows(r);
    int len = FList->Length(r);
    int cnt = len + (a == raCrlf ? 2 : a == raEof ? 1 : 0);
    if (off < cnt || a == raEof) {
      QByteArray m = ColumnMap(FList->Get(r));
      int c = std::min<int>(ColumnOfCharIndex(m, static_cast<int>(std::min<qint64>(off, len))), m.size());
      SetRow(r);
      SetCol(c);
      FCaretNoMove = false;
      RefreshCaret();
      return;
    }
    off -= cnt;
    ++r;
  }
  // An offset past every row puts the caret on the row after the last, at that row's width.
  SetRow(n);
  SetCol(RowWidth(FRow));
  FCaretNoMove = false;
  RefreshCaret();
}

int TEditor::CaretCharIndex() const {
  QByteArray m = ColumnMap(RowString(FRow));
  // The result never exceeds the row's length, even when the caret sits past the end.
  return std::min<int>(CharIndexOfColumn(m, FCol), RowString(FRow).size());
}

// ---------------------------------------------------------------------------
// Changes

void TEditor::DoChange() {
  const TEditorDrawInfo d = FList->DrawInfo();
  // Only a change the list reports as needing an update marks the text as modified and emits
  // Changed.
  if (d.NeedUpdate) {
    FModified = true;
    emit Changed();
  }
  UpdateScrollInfo();
  // Repaint only the rows the change touched; rows below move only when the
  // count of rows changed. A wider line-number bar shifts everything.
  if (!d.NeedUpdate || LeftMargin() != FPaintedLeftMargin) {
    viewport()->update();
    return;
  }
  // The row before may be the first part of a wrapped line coloured with it.
  const int first = std::max(0, d.Start - 1);
  // When the number of rows changed, nothing was inserted, or parsing was cut short, every row
  // from the change down to the bottom of the view may differ. Otherwise only the replaced rows
  // are repainted.
  if (d.Delete != d.Insert || d.Insert == 0 || d.ParseCut)
    InvalidateRows(first, FTopRow + FRowCount + 1);
  else
    InvalidateRows(first, d.Start + d.Insert - 1);
}

void TEditor::ClientInvalidateRow(int row) {
  if (row < FTopRow || row > FTopRow + FRowCount) return;
  int y = TopMargin() + (row - FTopRow) * RowHeight();
  // Only the text area right of the left margin is repainted, one font height tall.
  viewport()->update(QRect(LeftMargin(), y, viewport()->width(), FFontHeight));
}

void TEditor::InvalidateRows(int a, int b) {
  // The order of a and b does not matter, and the range is clipped to the visible rows.
  int lo = std::max(std::min(a, b), FTopRow), hi = std::min(std::max(a, b), FTopRow + FRowCount);
  if (lo > hi) return;
  int y0 = TopMargin() + (lo - FTopRow) * RowHeight();
  viewport()->update(QRect(0, y0, viewport()->width(), (hi - lo + 1) * RowHeight()));
}

void TEditor::ClientRefresh() {
  UpdateFontMetrics();
  UpdateScrollInfo();
  viewport()->update();
}

// Makes this editor show and edit source's list. The caret and the scroll position return to the
// start, and are written directly without their setters.
void TEditor::ExchangeList(TEditor* source) {
  if (!source || source->FList == FList) return;
  CleanSelection();
  if (FList->RemoveClient(this)) FListOwner.reset();
  FListOwner = source->FListOwner;
  FList = source->FList;
  FList->AddClient(this);
  FRow = FCol = FTopRow = FTopCol = 0;
  UpdateFontMetrics();
  UpdateScrollInfo();
  viewport()->update();
}

// ---------------------------------------------------------------------------
// Row marks

TRowMarks TEditor::GetListRowMarks(int index) const {
  return index >= 0 && index < FList->Count() ? FList->GetRowMarks(index) : 0;
}

void TEditor::SetListRowMarks(int index, TRowMarks marks) {
  if (index < 0 || index >= FList->Count()) return;
  TRowMarks old = FList->GetRowMarks(index);
  if (old == marks) return;
  // The list also keeps the set of marks in use: newly set bits are added and cleared bits are
  // removed. Going from 0011 to 0110 includes 0100 and excludes 0001.
  FList->IncludeRowMarks(marks & ~old);
  FList->ExcludeRowMarks(old & ~marks);
  FList->SetRowMarks(index, marks);
  InvalidateRows(index, index);
}

void TEditor::PutRowMark(int index, int mark) {
  // Marks 0 to 9 sit on at most one row, so the row that already holds the mark (the first one
  // found) loses it. Marks 10 to 15 may sit on many rows. An index out of range only clears.
  if (mark < 0 || mark > 15) return;
  if (mark <= 9)
    for (int r = 0; r < FList->Count(); ++r)
      if (FList->GetRowMarks(r) & (1u << mark)) {
        SetListRowMarks(r, FList->GetRowMarks(r) & ~(1u << mark));
        break;
      }
  if (index >= 0 && index < FList->Count()) SetListRowMarks(index, FList->GetRowMarks(index) | (1u << mark));
}

void TEditor::DeleteRowMark(int index, int mark) {
  if (index < 0 || index >= FList->Count() || mark < 0 || mark > 15) return;
  SetListRowMarks(index, FList->GetRowMarks(index) & ~(1u << mark));
}

void TEditor::GotoRowMark(int mark) {
  if (mark < 0 || mark > 15 || !(FList->ValidRowMarks() & (1u << mark))) {
    // The valid set may lag behind marks written directly; look anyway.
  }
  // Jumps to the first row carrying the mark. If that row is off screen, it is centred in the
  // view, and SetTopRow clamps a negative top row to 0.
  for (int r = 0; r < FList->Count(); ++r)
    if (FList->GetRowMarks(r) & (1u << mark)) {
      if (r < FTopRow || r > FTopRow + FRowCount - 1) SetTopRow(r - FRowCount / 2);
      SetRow(r);
      return;
    }
}

// The row count, plus one for the caret row after a last row that is not EOF. An empty list still
// counts 1.
int TEditor::GetLineNumberCount() const {
  const int n = FList->Count();
  if (n == 0) return 1;
  return n + (FList->GetRows(n - 1) != raEof ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Positions

bool TEditor::PosToCharIndex(QPoint pos, TEditorStrInfo& info) const {
  info = TEditorStrInfo();
  // Fails for an empty list and for points in the margins.
  if (FList->Count() == 0 || FFontWidth == 0 || pos.x() < LeftMargin() || pos.y() < TopMargin()) return false;
  int row, col;
  PosToRowCol(pos.x(), pos.y(), row, col, true);
  if (row < 0 || row > FList->Count()) return false;
  // Line is set to the row even when the point lies on the row after the last, which then returns
  // false.
  info.Line = row;
  if (row >= FList->Count()) return false;
  QByteArray m = ColumnMap(FList->Get(row));
  if (col >= m.size()) return false;
  if (m[col] == '5') --col;
  while (col > 0 && m[col] == '3') --col;
  info.CharIndex = std::min<int>(FList->Length(row), CharIndexOfColumn(m, col));
  return true;
}

int TEditor::CharFromPos(QPoint pos) const {
  TEditorStrInfo info;
  if (!PosToCharIndex(pos, info)) return -1;
  // Returns -1 for any point PosToCharIndex rejects.
  return static_cast<int>(FList->CharsBefore(info.Line)) + info.CharIndex;
}

// Gives the character index within the logical line, so the lengths of the earlier wrapped rows of
// the same line are added. The row after the last is allowed and reads as empty.
int TEditor::ColToChar(int row, int col) const {
  if (row < 0 || row > FList->Count() || col < 0) return -1;
  QByteArray m = ColumnMap(RowString(row));
  if (col < m.size() && m[col] == '5') --col;
  while (col > 0 && col < m.size() && m[col] == '3') --col;
  int c = std::min<int>(CharIndexOfColumn(m, col), RowString(row).size());
  for (int r = FList->FirstRowOfLine(row); r < row; ++r) c += FList->Length(r);
  return c;
}

TEditorStrInfo TEditor::StrInfoFromPos(QPoint pos) const {
  TEditorStrInfo info;
  if (FList->Count() == 0 || FFontWidth == 0) return info;
  int row, col;
  PosToRowCol(pos.x(), pos.y(), row, col, true);
  if (row < 0 || row > FList->Count()) return info;
  // Unlike PosToCharIndex, Line here is the logical line, and the index counts from that line's
  // start.
  info.Line = RowToLines(row);
  info.CharIndex = ColToChar(row, col);
  return info;
}

}  // namespace kx
