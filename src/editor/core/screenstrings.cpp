#include "editor/core/screenstrings.h"

#include <QIODevice>
#include <QStringDecoder>

#include "editor/core/editchars.h"
#include "editor/core/parser.h"

namespace kx {
namespace {

const QString kScreenCrlf = QStringLiteral("\r\n");

// Column walker over one logical line: position p is 1-based; the source
// position counts the UTF-16 units covered by columns 1..p.
struct ScreenWrapWalker {
  const QString& text;
  QByteArray map;
  char At(int p) const { return p >= 1 && p <= map.size() ? map[p - 1] : '0'; }
  int Size() const { return map.size(); }
  int SourcePos(int p) const { return p - FillerColumns(map, p); }
  QChar CharAt(int p) const {
    if (At(p) == '0') return QChar();
    int i = SourcePos(p) - 1;
    if (At(p) == '5' && At(p - 1) == '6') --i;  // the pair's first unit
    return i >= 0 && i < text.size() ? text[i] : QChar();
  }
};

bool ScreenOccursIn(QChar c, const QString& set) { return !c.isNull() && set.contains(c); }

}  // namespace

QString JoinRows(const std::vector<TEditorRow>& rows) {
  QString s;
  qsizetype n = 0;
  for (const auto& r : rows) n += r.Text.size() + 2;
  s.reserve(n);
  for (const auto& r : rows) {
    s.append(r.Text);
    if (r.Attr == raCrlf) s.append(kScreenCrlf);
  }
  return s;
}

// ---------------------------------------------------------------------------
// Undo

TUndoData* TEditorUndoObj::AddUndoData() {
  auto r = std::make_unique<TUndoData>();
  if (TEditorScreenClient* c = FList->ActiveClient()) {
    r->Row = c->ClientRow();
    r->Col = c->ClientCol();
  }
  FUndoList.push_back(std::move(r));
  if (static_cast<int>(FUndoList.size()) > FListMax) FUndoList.erase(FUndoList.begin());
  if (!FRedoing) FRedoList.clear();
  return FUndoList.back().get();
}

void TEditorUndoObj::AddRedoData(const TUndoData& r) {
  auto c = std::make_unique<TUndoData>(r);
  if (TEditorScreenClient* cl = FList->ActiveClient()) {
    c->Row = cl->ClientRow();
    c->Col = cl->ClientCol();
  }
  FRedoList.push_back(std::move(c));
}

void TEditorUndoObj::Undo() { Apply(true); }
void TEditorUndoObj::Redo() { Apply(false); }

void TEditorUndoObj::Apply(bool undo) {
  auto& from = undo ? FUndoList : FRedoList;
  if (from.empty()) return;
  TUndoData* r = from.back().get();
  TEditorScreenClient* client = FList->ActiveClient();
  if (client) client->ClientBeginCaretUpdate();
  struct CaretGuard {
    TEditorScreenClient* c;
    ~CaretGuard() {
      if (c) c->ClientEndCaretUpdate();
    }
  } guard{client};
  FList->BeginUpdate();
  QString s;
  int rows = 0;
  TRowAttribute lastAttr = raInvalid;
  int inserted = 0;
  try {
    if (r->DeleteCount != 0) FList->GetRowsText(r->DataRow, r->DeleteCount, s, rows, lastAttr);
    if (r->RowAttribute == raInvalid) {
      TRowMarks m = FList->DeleteRows(r->DataRow, rows);
      if (FList->Count() == 0) FList->ExcludeRowMarks(m);
      else {
        int t = std::min(r->DataRow, FList->Count() - 1);
        FList->SetRowMarks(t, FList->GetRowMarks(t) | m);
      }
    } else {
      auto fresh = FList->WrapText(r->InsertStr);
      if (r->RowAttribute == raWrapped && !fresh.empty() && fresh.back().Text.isEmpty()) fresh.pop_back();
      if (fresh.empty()) fresh.push_back(TEditorRow{});
      fresh.back().Attr = r->RowAttribute;
      inserted = static_cast<int>(fresh.size());
      FList->ReplaceRows(r->DataRow, rows, fresh);
    }
    int invalid = FList->UpdateBrackets(r->DataRow, true);
    FList->SetDrawInfo(r->DataRow, rows, inserted, invalid);
  } catch (...) {
    FList->EndUpdate();
    throw;
  }
  TUndoData inverse;
  inverse.DataRow = r->DataRow;
  inverse.DeleteCount = inserted;
  inverse.RowAttribute = lastAttr;
  inverse.InsertStr = s;
  int row = r->Row, col = r->Col;
  if (undo) {
    AddRedoData(inverse);
  } else {
    FRedoing = true;
    TUndoData* u = AddUndoData();
    FRedoing = false;
    int keepRow = u->Row, keepCol = u->Col;
    *u = inverse;
    u->Row = keepRow;
    u->Col = keepCol;
  }
  // The record came from the end of its list; remove it (adding to the other
  // list never touches this one).
  from.pop_back();
  FList->EndUpdate();
  if (client) {
    client->ClientSetRow(row);
    client->ClientSetCol(col);
  }
}

// ---------------------------------------------------------------------------
// Row list

TEditorScreenStrings::TEditorScreenStrings() : FUndoObj(std::make_unique<TEditorUndoObj>(this)) {
  OnChange = [this] { ListChanged(); };
  FWrapOption.OnChange = [this](TNotifyPersistent*) { WrapOptionChanged(); };
}

TEditorScreenStrings::~TEditorScreenStrings() { FWrapOption.OnChange = nullptr; }

bool TEditorScreenStrings::RemoveClient(TEditorScreenClient* c) {
  auto it = std::find(FClients.begin(), FClients.end(), c);
  if (it != FClients.end()) FClients.erase(it);
  return FClients.empty();
}

TEditorScreenClient* TEditorScreenStrings::ActiveClient() const {
  for (auto* c : FClients)
    if (c->ClientHasFocus()) return c;
  return OwnerEditor();
}

TColumnRules TEditorScreenStrings::Rules() const {
  TColumnRules r = FRules;
  r.WordWrap = FWordWrap;
  r.WrapByte = FWrapOption.WrapByte();
  return r;
}

void TEditorScreenStrings::ListChanged() {
  for (auto* c : std::vector<TEditorScreenClient*>(FClients)) c->ClientDoChange();
}

void TEditorScreenStrings::SetUpdateState(bool updating) {
  TRowAttributeStringList::SetUpdateState(updating);
  if (!updating) {
    FDrawInfo = TEditorDrawInfo{};
    AdjustClientRows();
  }
}

int TEditorScreenStrings::FirstRowOfLine(int index) const {
  const int n = Count();
  if (n == 0) return 0;
  if (index >= n) {
    if (GetRows(n - 1) == raCrlf) return index;
    index = n - 1;
  }
  if (index < 0) return 0;
  while (index > 0 && GetRows(index - 1) == raWrapped) --index;
  return index;
}

int TEditorScreenStrings::LastRowOfLine(int index) const {
  const int n = Count();
  if (n == 0 || index < 0) return 0;
  if (index >= n) return index;
  while (index < n - 1 && GetRows(index) == raWrapped) ++index;
  return index;
}

int TEditorScreenStrings::LineCount() const {
  const int n = Count();
  if (n == 0) return 0;
  int c = CrlfBefore(n);
  if (GetRows(n - 1) != raCrlf) ++c;
  return c;
}

int TEditorScreenStrings::LineToRow(int line) const {
  if (!FWordWrap) return line;
  return RowAfterCrlf(line);
}

int TEditorScreenStrings::RowToLine(int row) const {
  if (!FWordWrap) return row;
  return CrlfBefore(row);
}

void TEditorScreenStrings::GetRowsText(int index, int count, QString& s, int& rows, TRowAttribute& lastAttr) const {
  s.clear();
  rows = 0;
  lastAttr = raInvalid;
  const int n = Count();
  if (index < 0 || index >= n) return;
  int last = count < 0 ? LastRowOfLine(index) : std::min(n - 1, index + count - 1);
  for (int r = index; r <= last; ++r) {
    s.append(View(r));
    lastAttr = GetRows(r);
    if (lastAttr == raCrlf) s.append(kScreenCrlf);
    ++rows;
  }
}

void TEditorScreenStrings::AppendLineBreak(int index, QString& s) const {
  if (index >= 0 && index < Count() && GetRows(index) == raCrlf) s.append(kScreenCrlf);
}

TRowMarks TEditorScreenStrings::DeleteRows(int index, int count) {
  if (index < 0 || index >= Count() || count <= 0) return 0;
  count = std::min(count, Count() - index);
  TRowMarks m = 0;
  for (int r = index; r < index + count; ++r) m |= GetRowMarks(r);
  DeleteRange(index, count);
  return m;
}

void TEditorScreenStrings::ReplaceRows(int index, int oldCount, const std::vector<TEditorRow>& rows) {
  BeginUpdate();
  const int n = static_cast<int>(rows.size());
  std::vector<TEditorRow> fresh = rows;
  oldCount = std::max(0, std::min(oldCount, Count() - index));
  if (n < oldCount) {
    TRowMarks removed = DeleteRows(index + n, oldCount - n);
    for (int p = 0; p < n; ++p) fresh[p].Marks = GetRowMarks(index + p);
    if (n == 0) ExcludeRowMarks(removed);
    else fresh[0].Marks |= removed;
  } else if (n > oldCount) {
    std::vector<TRowMarks> old(oldCount);
    for (int i = 0; i < oldCount; ++i) old[i] = GetRowMarks(index + i);
    for (auto& f : fresh) f.Marks = 0;
    for (int i = 1; i < oldCount; ++i) fresh[i + n - oldCount].Marks = old[i];
    if (oldCount > 0) {
      TEditorScreenClient* c = ActiveClient();
      bool atColumn0 = c && c->ClientCol() == 0;
      fresh[atColumn0 ? n - oldCount : 0].Marks |= old[0];
    }
  } else {
    for (int p = 0; p < n; ++p) fresh[p].Marks = GetRowMarks(index + p);
  }
  int have = std::min(n, std::max(0, Count() - index));
  have = std::min(have, oldCount);
  if (have > 0) DeleteRange(index, have);
  InsertRows(index, fresh);
  EndUpdate();
}

void TEditorScreenStrings::UpdateList(int index, int count, const QString& s) {
  const int n = Count();
  if (index < 0 || index + count - 1 > n - 1 || (count == 0 && s.isEmpty())) return;
  BeginUpdate();
  try {
    int start = std::max(FirstRowOfLine(index), index - 1);
    int last = index + count - 1;
    int end = LastRowOfLine(last);
    if (last < 0) end = last;  // an empty list
    int deleted = 0, inserted = 0, invalid = 0;
    if (start == index && end == last && s.isEmpty() && count > 0) {
      TUndoData* u = FUndoObj->AddUndoData();
      u->DataRow = index;
      int rows;
      GetRowsText(index, count, u->InsertStr, rows, u->RowAttribute);
      TRowMarks m = DeleteRows(index, count);
      if (Count() == 0) ExcludeRowMarks(m);
      else {
        int t = std::min(index, Count() - 1);
        SetRowMarks(t, GetRowMarks(t) | m);
      }
      invalid = UpdateBrackets(index, true);
      deleted = count;
    } else {
      TRowAttribute attr;
      if (last < end) {
        attr = GetRows(end);
      } else if (end >= 0 && end < Count() - 1) {
        end = LastRowOfLine(end + 1);
        attr = GetRows(end);
      } else {
        attr = (!s.isEmpty() && s.back() == u'\n') ? raCrlf : raEof;
      }
      TUndoData* u = FUndoObj->AddUndoData();
      u->DataRow = start;
      GetRowsText(start, end - start + 1, u->InsertStr, deleted, u->RowAttribute);
      QString text;
      for (int r = start; r < index; ++r) {
        text.append(View(r));
        if (GetRows(r) == raCrlf) text.append(kScreenCrlf);
      }
      text.append(s);
      for (int r = last + 1; r <= end; ++r) {
        text.append(View(r));
        if (GetRows(r) == raCrlf) text.append(kScreenCrlf);
      }
      auto rows = WrapText(text);
      rows.back().Attr = attr;
      inserted = static_cast<int>(rows.size());
      u->DeleteCount = inserted;
      ReplaceRows(start, deleted, rows);
      invalid = UpdateBrackets(start, true);
      index = start;
    }
    SetDrawInfo(index, deleted, inserted, invalid);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// ---------------------------------------------------------------------------
// Wrapping

void TEditorScreenStrings::WrapLine(const QString& line0, std::vector<TEditorRow>& out,
                                    const TColumnRules& rules) const {
  const int W = rules.WrapByte;
  QString line = line0;
  ScreenWrapWalker w{line, ColumnMap(line, rules)};
  if (w.Size() < W) {
    out.push_back(TEditorRow{line, raCrlf, 0});
    return;
  }
  const auto& o = FWrapOption;
  auto backOverHalf = [&](int& p) {
    // A step back that lands on the first half of a wide character steps once more.
    if (p > 1) --p;
    if (IsFirstHalfCode(w.At(p)) && p > 1) --p;
  };
  for (;;) {
    int p = W;
    if (w.At(p) == '0') break;
    if (IsFirstHalfCode(w.At(p))) {
      --p;
    } else if (o.WordBreak() && w.Size() > W) {
      while (w.At(p) != '2' && w.At(p) != '3' && w.At(p) != '5' && p > W / 3) backOverHalf(p);
    }
    if (o.FollowPunctuation()) {
      while (p < W + 2 && ScreenOccursIn(w.CharAt(p + 1), o.PunctuationStr())) {
        ++p;
        if (IsFirstHalfCode(w.At(p))) ++p;
      }
    }
    if (o.Leading() && p < w.Size()) {
      const int lim = W / 5 * 4;
      while (p > lim && ScreenOccursIn(w.CharAt(p), o.LeadStr())) backOverHalf(p);
      if (p + 1 < w.Size()) {
        QChar nx = w.CharAt(p + 1), cur = w.CharAt(p);
        if (ScreenOccursIn(nx, o.FollowStr())) {
          while (p > lim && (ScreenOccursIn(cur, o.LeadStr()) || ScreenOccursIn(nx, o.FollowStr()))) {
            backOverHalf(p);
            nx = cur;
            cur = w.CharAt(p);
          }
        }
      }
    }
    // Never leave half a character on the row.
    if (IsFirstHalfCode(w.At(p))) --p;
    if (p < 1) p = 1;
    int cut = w.SourcePos(p);
    if (cut <= 0) cut = 1;
    out.push_back(TEditorRow{line.left(cut), raWrapped, 0});
    line.remove(0, cut);
    w.map = ColumnMap(line, rules);
  }
  if (!line.isEmpty()) {
    out.push_back(TEditorRow{line, raCrlf, 0});
  } else if (!o.FollowRetMark()) {
    out.push_back(TEditorRow{QString(), raCrlf, 0});
  } else {
    out.back().Attr = raCrlf;
  }
}

std::vector<TEditorRow> TEditorScreenStrings::WrapText(const QString& s) const {
  std::vector<TEditorRow> out;
  if (s.isEmpty()) {
    out.push_back(TEditorRow{});
    return out;
  }
  QStringList lines = SplitTextLines(s);
  if (lines.isEmpty()) lines.append(QString());
  out.reserve(lines.size());
  if (!FWordWrap) {
    for (const QString& l : lines) out.push_back(TEditorRow{l, raCrlf, 0});
    return out;
  }
  const TColumnRules rules = Rules();
  for (const QString& l : lines) WrapLine(l, out, rules);
  return out;
}

int TEditorScreenStrings::WrapCount(const QString& s) const {
  if (!FWordWrap) return 1;
  std::vector<TEditorRow> out;
  WrapLine(s, out, Rules());
  return static_cast<int>(out.size());
}

void TEditorScreenStrings::WrapAll() {
  if (Count() == 0 || FLoading) return;
  CleanClientSelections();
  auto ev = std::move(OnChange);
  OnChange = nullptr;
  BeginUpdate();
  const TColumnRules rules = Rules();
  const TRowAttribute oldLast = GetRows(Count() - 1);
  TRowAttributeStringList fresh;
  std::vector<TEditorRow> cutRows;
  const int n = Count();
  int r = 0;
  while (r < n) {
    int e = r;
    while (e < n - 1 && GetRows(e) == raWrapped) ++e;
    QString line;
    std::vector<TRowMarks> marks;
    for (int k = r; k <= e; ++k) {
      line.append(View(k));
      marks.push_back(GetRowMarks(k));
    }
    if (ExpandTabLength(line, rules) < rules.WrapByte) {
      TRowMarks m = 0;
      for (auto x : marks) m |= x;
      fresh.AppendRow(line, raCrlf, m);
    } else {
      cutRows.clear();
      WrapLine(line, cutRows, rules);
      for (size_t j = 0; j < cutRows.size(); ++j) {
        TRowMarks m = j < marks.size() ? marks[j] : 0;
        if (j + 1 == cutRows.size())
          for (size_t k = cutRows.size(); k < marks.size(); ++k) m |= marks[k];
        fresh.AppendRow(cutRows[j].Text, cutRows[j].Attr, m);
      }
    }
    r = e + 1;
  }
  if (fresh.Count() > 0) fresh.SetRows(fresh.Count() - 1, oldLast == raWrapped ? raCrlf : oldLast);
  SwapRows(fresh);
  EndUpdate();
  OnChange = std::move(ev);
}

void TEditorScreenStrings::UnwrapAll() {
  if (Count() == 0) return;
  CleanClientSelections();
  auto ev = std::move(OnChange);
  OnChange = nullptr;
  BeginUpdate();
  const TRowAttribute oldLast = GetRows(Count() - 1);
  TRowAttributeStringList fresh;
  const int n = Count();
  int r = 0;
  while (r < n) {
    int e = r;
    while (e < n - 1 && GetRows(e) == raWrapped) ++e;
    QString line;
    TRowMarks m = 0;
    for (int k = r; k <= e; ++k) {
      line.append(View(k));
      m |= GetRowMarks(k);
    }
    fresh.AppendRow(line, raCrlf, m);
    r = e + 1;
  }
  fresh.SetRows(fresh.Count() - 1, oldLast == raWrapped ? raEof : oldLast);
  SwapRows(fresh);
  EndUpdate();
  OnChange = std::move(ev);
}

void TEditorScreenStrings::SetWordWrap(bool v) {
  if (v == FWordWrap) return;
  FWordWrap = v;
  if (FLoading) return;
  FUndoObj->Clear();
  if (v) WrapAll();
  else UnwrapAll();
  InitBrackets();
  RefreshClients();
  AdjustClientRows();
  ResetClientCols();
}

void TEditorScreenStrings::WrapOptionChanged() {
  if (!FWordWrap || FLoading) return;
  FUndoObj->Clear();
  // Re-wrap from the logical lines.
  UnwrapAll();
  WrapAll();
  InitBrackets();
  RefreshClients();
  AdjustClientRows();
  ResetClientCols();
}

// ---------------------------------------------------------------------------
// Colouring state

void TEditorScreenStrings::ParseRow(TSchemeParser& p, int row, TRowAttributeData& d) const {
  TRowAttribute attr = GetRows(row);
  d.RowAttribute = attr;
  QStringView next;
  bool nextWrapped = false;
  if (attr == raWrapped && row + 1 < Count()) {
    next = View(row + 1);
    nextWrapped = GetRows(row + 1) == raWrapped;
  }
  p.LastTokenBracket(View(row), attr, next, nextWrapped, d);
  d.PrevRowAttribute = attr;
}

int TEditorScreenStrings::UpdateBrackets(int index, bool invalidateRows) {
  const int n = Count();
  if (index < 0 || index >= n || !FScheme) return 0;
  TEditorParser parser(FScheme);
  TRowAttributeData d;
  int r = index - 1;
  while (r >= 0 && GetBrackets(r) == -2) --r;
  int from = 0;
  if (r >= 0) {
    d = GetData(r);
    ParseRow(parser, r, d);
    from = r + 1;
  }
  const int limit = std::min(n - 1, index + FParseLimitRows);
  int counted = 0;
  for (int row = from; row <= limit; ++row) {
    TRowAttributeData stored = GetData(row);
    stored.RowAttribute = d.RowAttribute;
    if (stored == d && GetBrackets(row) != -2) return counted;
    SetData(row, d);
    if (invalidateRows) {
      ++counted;
      for (auto* c : FClients) c->ClientInvalidateRow(row);
    }
    ParseRow(parser, row, d);
  }
  if (limit + 1 < n) {
    ResetParseState(limit + 1);
    if (invalidateRows) FParseCut = true;
  }
  return counted;
}

void TEditorScreenStrings::InitBrackets() {
  if (FLoading) return;
  ResetParseState(0);
  const int n = Count();
  if (n == 0 || !FScheme) return;
  TEditorParser parser(FScheme);
  TRowAttributeData d;
  int top = 0;
  if (auto* o = OwnerEditor()) top = o->ClientTopRow();
  const int last = FInitBracketsFull ? n - 1 : std::min(n - 1, top + FParseLimitRows);
  for (int row = 0; row <= last; ++row) {
    SetData(row, d);
    ParseRow(parser, row, d);
  }
}

// ---------------------------------------------------------------------------
// Whole text

void TEditorScreenStrings::Clear() {
  CleanClientSelections();
  FUndoObj->Clear();
  SetDrawInfo(0, Count(), 0, 0);
  TRowAttributeStringList::Clear();
  FDrawInfo = TEditorDrawInfo{};
  for (auto* c : FClients) {
    c->ClientSetRow(0);
    c->ClientSetCol(0);
  }
  FValidRowMarks = 0;
}

void TEditorScreenStrings::BeginLoad() {
  BeginUpdate();
  Clear();
}

void TEditorScreenStrings::EndLoad(bool endsWithBreak) {
  if (Count() > 0 && !endsWithBreak) SetRows(Count() - 1, raEof);
  if (FWordWrap) WrapAll();
  InitBrackets();
  SetDrawInfo(0, 0, Count(), Count());
  EndUpdate();
}

void TEditorScreenStrings::SetText(const QString& text) {
  BeginUpdate();
  try {
    Clear();
    QString carry;
    AppendText(text, true, carry);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  BeginUpdate();
  if (FWordWrap) WrapAll();
  InitBrackets();
  SetDrawInfo(0, 0, Count(), Count());
  EndUpdate();
}

QString TEditorScreenStrings::Text() const {
  QString s;
  s.reserve(TotalChars());
  const int n = Count();
  for (int r = 0; r < n; ++r) {
    s.append(View(r));
    if (GetRows(r) == raCrlf) s.append(kScreenCrlf);
  }
  return s;
}

void TEditorScreenStrings::LoadFromDevice(QIODevice& dev) {
  BeginUpdate();
  try {
    Clear();
    QByteArray head = dev.peek(4);
    auto enc = QStringConverter::encodingForData(head);
    QStringDecoder dec(enc.value_or(QStringConverter::Utf8), QStringDecoder::Flag::ConvertInitialBom);
    QString carry;
    for (;;) {
      QByteArray chunk = dev.read(1 << 20);
      bool last = chunk.isEmpty() || dev.atEnd();
      QString text = dec.decode(chunk);
      AppendText(text, last, carry);
      if (last) break;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  BeginUpdate();
  if (FWordWrap) WrapAll();
  InitBrackets();
  SetDrawInfo(0, 0, Count(), Count());
  EndUpdate();
}

// ---------------------------------------------------------------------------
// Clients

void TEditorScreenStrings::AdjustClientRows() {
  const int n = Count();
  int lastRow = n == 0 ? 0 : (GetRows(n - 1) == raEof ? n - 1 : n);
  for (auto* c : FClients) {
    if (c->ClientRow() > lastRow) c->ClientSetRow(lastRow);
    if (c->ClientTopRow() > lastRow) c->ClientSetTopRow(lastRow);
  }
}

void TEditorScreenStrings::CleanClientSelections() {
  for (auto* c : FClients)
    if (c->ClientSelected()) c->ClientCleanSelection();
}

void TEditorScreenStrings::ResetClientCols() {
  for (auto* c : FClients) c->ClientSetCol(0);
}

void TEditorScreenStrings::RefreshClients() {
  for (auto* c : FClients) c->ClientRefresh();
}

}  // namespace kx
