#include "editor/core/rowlist.h"

#include <algorithm>
#include <climits>

namespace kx {
namespace {
constexpr int kRowlistBlockRows = 512;
constexpr int kRowlistSplitRows = 1024;
}  // namespace

EListError::EListError() : std::out_of_range("リストのインデックスが範囲を超えています") {}

TRowAttributeStringList::TRowAttributeStringList() = default;

TRowAttributeStringList::~TRowAttributeStringList() {
  OnChange = nullptr;
  OnChanging = nullptr;
}

void TRowAttributeStringList::Changed() {
  if (FUpdateCount == 0 && OnChange) OnChange();
}
void TRowAttributeStringList::Changing() {
  if (FUpdateCount == 0 && OnChanging) OnChanging();
}
void TRowAttributeStringList::SetUpdateState(bool updating) {
  if (updating) {
    if (OnChanging) OnChanging();
  } else {
    if (OnChange) OnChange();
  }
}
void TRowAttributeStringList::BeginUpdate() {
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}
void TRowAttributeStringList::EndUpdate() {
  if (FUpdateCount <= 0) return;
  --FUpdateCount;
  if (FUpdateCount == 0) SetUpdateState(false);
}

void TRowAttributeStringList::Rebuild(int fromBlock) const {
  const int nb = static_cast<int>(FBlocks.size());
  fromBlock = std::min(fromBlock, nb);
  FRowStart.resize(nb);
  FCharStart.resize(nb + 1);
  FCrlfStart.resize(nb + 1);
  if (fromBlock < 0) fromBlock = 0;
  int rows = fromBlock == 0 ? 0 : FRowStart[fromBlock - 1] + FBlocks[fromBlock - 1].Rows();
  qint64 chars = fromBlock == 0 ? 0 : FCharStart[fromBlock];
  int crlf = fromBlock == 0 ? 0 : FCrlfStart[fromBlock];
  if (fromBlock > 0) {
    // The prefix entries of fromBlock are recomputed from the block before.
    const Block& p = FBlocks[fromBlock - 1];
    chars = FCharStart[fromBlock - 1] + p.Size() + 2 * qint64(p.crlf);
    crlf = FCrlfStart[fromBlock - 1] + p.crlf;
  }
  for (int b = fromBlock; b < nb; ++b) {
    FRowStart[b] = rows;
    FCharStart[b] = chars;
    FCrlfStart[b] = crlf;
    rows += FBlocks[b].Rows();
    chars += FBlocks[b].Size() + 2 * qint64(FBlocks[b].crlf);
    crlf += FBlocks[b].crlf;
  }
  FCharStart[nb] = chars;
  FCrlfStart[nb] = crlf;
  FDirtyFrom = INT_MAX;
}

void TRowAttributeStringList::Reindex(int fromBlock) const { FDirtyFrom = std::min(FDirtyFrom, fromBlock); }

int TRowAttributeStringList::Locate(int i, int& local) const {
  if (FBlocks.empty()) {
    local = 0;
    return -1;
  }
  if (FDirtyFrom != INT_MAX) Rebuild(FDirtyFrom);
  if (i >= FCount) {
    int b = static_cast<int>(FBlocks.size()) - 1;
    local = FBlocks[b].Rows();
    return b;
  }
  auto it = std::upper_bound(FRowStart.begin(), FRowStart.end(), i);
  int b = static_cast<int>(it - FRowStart.begin()) - 1;
  local = i - FRowStart[b];
  return b;
}

void TRowAttributeStringList::RecountCrlf(Block& b) {
  int n = 0;
  for (unsigned w : b.item)
    if ((w & 3) == raCrlf) ++n;
  b.crlf = n;
}

void TRowAttributeStringList::CloseBlock(Block& b) {
  if (b.compact) return;
  if (QtPrivate::isLatin1(QStringView(b.text))) {
    b.latin = b.text.toLatin1();
    b.text = QString();
    b.compact = true;
  } else if (b.text.capacity() > b.text.size() + 64) {
    b.text.squeeze();
  }
}

void TRowAttributeStringList::Widen(Block& b) {
  if (!b.compact) return;
  ForgetDecoded();
  b.text = QString::fromLatin1(b.latin);
  b.latin = QByteArray();
  b.compact = false;
}

void TRowAttributeStringList::ForgetDecoded() const {
  for (auto& d : FDecoded) {
    d.block = -1;
    d.text = QString();
  }
}

const QString& TRowAttributeStringList::Wide(int b) const {
  const Block& bl = FBlocks[b];
  if (!bl.compact) return bl.text;
  for (const auto& d : FDecoded)
    if (d.block == b) return d.text;
  Decoded& d = FDecoded[FDecodedNext];
  FDecodedNext = (FDecodedNext + 1) % kDecodedBlocks;
  d.block = b;
  d.text = QString::fromLatin1(bl.latin);
  return d.text;
}

QString TRowAttributeStringList::Get(int i) const {
  Check(i);
  int l;
  int b = Locate(i, l);
  const Block& bl = FBlocks[b];
  int s = bl.Start(l);
  if (bl.compact) return QString::fromLatin1(bl.latin.constData() + s, bl.ends[l] - s);
  return bl.text.mid(s, bl.ends[l] - s);
}

QStringView TRowAttributeStringList::View(int i) const {
  Check(i);
  int l;
  int b = Locate(i, l);
  const Block& bl = FBlocks[b];
  int s = bl.Start(l);
  return QStringView(Wide(b)).mid(s, bl.ends[l] - s);
}

int TRowAttributeStringList::Length(int i) const {
  Check(i);
  int l;
  int b = Locate(i, l);
  return FBlocks[b].ends[l] - FBlocks[b].Start(l);
}

void TRowAttributeStringList::Put(int i, const QString& s) {
  Check(i);
  Changing();
  int l;
  int b = Locate(i, l);
  Block& bl = FBlocks[b];
  Widen(bl);
  int st = bl.Start(l), old = bl.ends[l] - st;
  bl.text.replace(st, old, s);
  int d = int(s.size()) - old;
  for (int r = l; r < bl.Rows(); ++r) bl.ends[r] += d;
  Reindex(b);
  Changed();
}

int TRowAttributeStringList::Add(const QString& s) {
  Insert(FCount, s);
  return FCount - 1;
}

void TRowAttributeStringList::Insert(int i, const QString& s) {
  if (i < 0 || i > FCount) throw EListError();
  InsertRows(i, {TEditorRow{s, raCrlf, 0}});
}

void TRowAttributeStringList::InsertRows(int i, const std::vector<TEditorRow>& rows) {
  if (i < 0 || i > FCount) throw EListError();
  if (rows.empty()) return;
  Changing();
  if (FBlocks.empty()) {
    FBlocks.emplace_back();
    Reindex(0);
  }
  int l;
  int b = Locate(i, l);
  Block& bl = FBlocks[b];
  Widen(bl);
  int st = bl.Start(l);
  QString ins;
  qsizetype total = 0;
  for (const auto& r : rows) total += r.Text.size();
  ins.reserve(total);
  std::vector<int> newEnds;
  std::vector<unsigned> newItem, newItem2;
  newEnds.reserve(rows.size());
  for (const auto& r : rows) {
    ins.append(r.Text);
    newEnds.push_back(st + int(ins.size()));
    // A fresh row reads: prev raCrlf, brackets not parsed (stored 0).
    newItem.push_back(unsigned(r.Attr) & 3);
    newItem2.push_back(unsigned(r.Marks) << 16);
  }
  bl.text.insert(st, ins);
  for (int r = l; r < bl.Rows(); ++r) bl.ends[r] += int(ins.size());
  bl.ends.insert(bl.ends.begin() + l, newEnds.begin(), newEnds.end());
  bl.item.insert(bl.item.begin() + l, newItem.begin(), newItem.end());
  bl.item2.insert(bl.item2.begin() + l, newItem2.begin(), newItem2.end());
  for (auto& d : bl.data)
    if (d.first >= l) d.first += int(rows.size());
  RecountCrlf(bl);
  FCount += int(rows.size());
  Reindex(b);
  SplitIfLarge(b);
  Changed();
}

void TRowAttributeStringList::SplitIfLarge(int bi) {
  if (FBlocks[bi].Rows() <= kRowlistSplitRows) return;
  Block big = std::move(FBlocks[bi]);
  std::vector<Block> parts;
  for (int r0 = 0; r0 < big.Rows(); r0 += kRowlistBlockRows) {
    int r1 = std::min(big.Rows(), r0 + kRowlistBlockRows);
    Block p;
    int s = big.Start(r0), e = big.ends[r1 - 1];
    if (big.compact) p.latin = big.latin.mid(s, e - s);
    else p.text = big.text.mid(s, e - s);
    p.compact = big.compact;
    p.ends.reserve(r1 - r0);
    for (int r = r0; r < r1; ++r) p.ends.push_back(big.ends[r] - s);
    p.item.assign(big.item.begin() + r0, big.item.begin() + r1);
    p.item2.assign(big.item2.begin() + r0, big.item2.begin() + r1);
    for (auto& d : big.data)
      if (d.first >= r0 && d.first < r1) p.data.emplace_back(d.first - r0, d.second);
    RecountCrlf(p);
    parts.push_back(std::move(p));
  }
  ForgetDecoded();
  FBlocks.erase(FBlocks.begin() + bi);
  FBlocks.insert(FBlocks.begin() + bi, std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
  Reindex(bi);
}

void TRowAttributeStringList::RemoveEmptyBlocks() {
  for (int b = static_cast<int>(FBlocks.size()) - 1; b >= 0; --b)
    if (FBlocks[b].Rows() == 0) {
      ForgetDecoded();
      FBlocks.erase(FBlocks.begin() + b);
      Reindex(b);
    }
}

void TRowAttributeStringList::Delete(int i) {
  Check(i);
  DeleteRange(i, 1);
}

void TRowAttributeStringList::DeleteRange(int i, int count) {
  if (count <= 0) return;
  if (i < 0 || i + count > FCount) throw EListError();
  Changing();
  int left = count;
  while (left > 0) {
    int l;
    int b = Locate(i, l);
    Block& bl = FBlocks[b];
    int n = std::min(left, bl.Rows() - l);
    int s = bl.Start(l), e = bl.ends[l + n - 1];
    ForgetDecoded();
    if (bl.compact) bl.latin.remove(s, e - s);
    else bl.text.remove(s, e - s);
    bl.ends.erase(bl.ends.begin() + l, bl.ends.begin() + l + n);
    for (int r = l; r < bl.Rows(); ++r) bl.ends[r] -= e - s;
    bl.item.erase(bl.item.begin() + l, bl.item.begin() + l + n);
    bl.item2.erase(bl.item2.begin() + l, bl.item2.begin() + l + n);
    std::vector<std::pair<int, QString>> keep;
    for (auto& d : bl.data) {
      if (d.first < l) keep.push_back(d);
      else if (d.first >= l + n) keep.emplace_back(d.first - n, d.second);
    }
    bl.data = std::move(keep);
    RecountCrlf(bl);
    if (bl.compact) {
      if (bl.latin.capacity() > 4 * (bl.latin.size() + 64)) bl.latin.squeeze();
    } else if (bl.text.capacity() > 4 * (bl.text.size() + 64)) {
      bl.text.squeeze();
    }
    FCount -= n;
    left -= n;
    Reindex(b);
    if (bl.Rows() == 0) RemoveEmptyBlocks();
  }
  Changed();
}

void TRowAttributeStringList::Exchange(int a, int b) {
  Check(a);
  Check(b);
  if (a == b) return;
  Changing();
  QString ta = Get(a), tb = Get(b);
  unsigned ia = GetItem(a), ib = GetItem(b), i2a = GetItem2(a), i2b = GetItem2(b);
  QString da = GetDataStr(a), db = GetDataStr(b);
  ++FUpdateCount;  // the inner puts fire nothing
  Put(a, tb);
  Put(b, ta);
  --FUpdateCount;
  PutItem(a, ib);
  PutItem(b, ia);
  PutItem2(a, i2b);
  PutItem2(b, i2a);
  PutDataStr(a, db);
  PutDataStr(b, da);
  Changed();
}

void TRowAttributeStringList::Clear() {
  if (FCount == 0) return;
  Changing();
  ForgetDecoded();
  FBlocks.clear();
  FBlocks.shrink_to_fit();
  FCount = 0;
  Reindex(0);
  Changed();
}

void TRowAttributeStringList::AppendText(QStringView text, bool finalChunk, QString& carry) {
  // Rows are appended straight into the last block; no events (loading runs
  // inside an update of the caller).
  auto addRow = [&](QStringView row) {
    if (FBlocks.empty() || FBlocks.back().Rows() >= kRowlistBlockRows) {
      // A new block gets room for as many characters as the rows so far
      // suggest, so it is filled without being moved.
      qsizetype perRow = 48;
      if (!FBlocks.empty()) {
        Block& prev = FBlocks.back();
        perRow = prev.Size() / std::max(1, prev.Rows()) + 8;
        CloseBlock(prev);
      }
      FBlocks.emplace_back();
      FBlocks.back().text.reserve(perRow * kRowlistBlockRows);
      FBlocks.back().ends.reserve(kRowlistBlockRows);
      FBlocks.back().item.reserve(kRowlistBlockRows);
      FBlocks.back().item2.reserve(kRowlistBlockRows);
      Reindex(static_cast<int>(FBlocks.size()) - 1);
    }
    Block& bl = FBlocks.back();
    Widen(bl);
    if (bl.text.size() + row.size() > bl.text.capacity())
      bl.text.reserve(std::max<qsizetype>(4096, 2 * (bl.text.size() + row.size())));
    bl.text.append(row);
    bl.ends.push_back(int(bl.text.size()));
    bl.item.push_back(raCrlf);
    bl.item2.push_back(0);
    ++bl.crlf;
    ++FCount;
  };
  qsizetype start = 0;
  const qsizetype n = text.size();
  bool pendingCr = !carry.isEmpty() && carry.back() == u'\r';
  if (pendingCr) {
    carry.chop(1);
    addRow(carry);
    carry.clear();
    if (n > 0 && text[0] == u'\n') start = 1;
  }
  for (qsizetype i = start; i < n; ++i) {
    QChar c = text[i];
    if (c == u'\n' || c == u'\r') {
      if (c == u'\r' && i + 1 == n && !finalChunk) {
        // A CR at the end of a chunk may pair with an LF in the next one.
        carry.append(text.mid(start, i - start + 1));
        start = n;
        break;
      }
      if (carry.isEmpty()) {
        addRow(text.mid(start, i - start));
      } else {
        carry.append(text.mid(start, i - start));
        addRow(carry);
        carry.clear();
      }
      if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  if (start < n) carry.append(text.mid(start));
  if (finalChunk) {
    if (!carry.isEmpty()) {
      bool cr = carry.back() == u'\r';
      if (cr) carry.chop(1);
      addRow(carry);
      carry.clear();
      if (!cr) {
        // The text ends without a line break.
        Block& bl = FBlocks.back();
        bl.item.back() = raEof;
        --bl.crlf;
      }
    }
    if (!FBlocks.empty()) CloseBlock(FBlocks.back());
  }
}

void TRowAttributeStringList::AppendRow(QStringView text, TRowAttribute attr, TRowMarks marks) {
  if (FBlocks.empty() || FBlocks.back().Rows() >= kRowlistBlockRows) {
    if (!FBlocks.empty()) CloseBlock(FBlocks.back());
    FBlocks.emplace_back();
    Reindex(static_cast<int>(FBlocks.size()) - 1);
  }
  Block& bl = FBlocks.back();
  Widen(bl);
  if (bl.text.size() + text.size() > bl.text.capacity())
    bl.text.reserve(std::max<qsizetype>(4096, 2 * (bl.text.size() + text.size())));
  bl.text.append(text);
  bl.ends.push_back(int(bl.text.size()));
  bl.item.push_back(unsigned(attr) & 3);
  bl.item2.push_back(unsigned(marks) << 16);
  if (attr == raCrlf) ++bl.crlf;
  ++FCount;
  Reindex(static_cast<int>(FBlocks.size()) - 1);
}

void TRowAttributeStringList::SwapRows(TRowAttributeStringList& other) {
  ForgetDecoded();
  other.ForgetDecoded();
  std::swap(FBlocks, other.FBlocks);
  std::swap(FCount, other.FCount);
  Reindex(0);
  other.Reindex(0);
}

void TRowAttributeStringList::ResetParseState(int fromRow) {
  if (FCount == 0 || fromRow >= FCount) return;
  int l;
  int b = Locate(std::max(fromRow, 0), l);
  for (; b < static_cast<int>(FBlocks.size()); ++b, l = 0) {
    Block& bl = FBlocks[b];
    for (int r = l; r < bl.Rows(); ++r) {
      bl.item[r] &= 3;
      bl.item2[r] &= 0xFFFF0000u;
    }
    std::vector<std::pair<int, QString>> keep;
    for (auto& d : bl.data)
      if (d.first < l) keep.push_back(d);
    bl.data = std::move(keep);
  }
}

unsigned TRowAttributeStringList::GetItem(int i) const {
  Check(i);
  int l;
  int b = Locate(i, l);
  return FBlocks[b].item[l];
}

void TRowAttributeStringList::PutItem(int i, unsigned v) {
  Check(i);
  int l;
  int b = Locate(i, l);
  Block& bl = FBlocks[b];
  bool wasCrlf = (bl.item[l] & 3) == raCrlf, isCrlf = (v & 3) == raCrlf;
  bl.item[l] = v;
  if (wasCrlf != isCrlf) {
    bl.crlf += isCrlf ? 1 : -1;
    Reindex(b);
  }
}

unsigned TRowAttributeStringList::GetItem2(int i) const {
  Check(i);
  int l;
  int b = Locate(i, l);
  return FBlocks[b].item2[l];
}

void TRowAttributeStringList::PutItem2(int i, unsigned v) {
  Check(i);
  int l;
  int b = Locate(i, l);
  FBlocks[b].item2[l] = v;
}

QString TRowAttributeStringList::GetDataStr(int i) const {
  Check(i);
  int l;
  int b = Locate(i, l);
  for (const auto& d : FBlocks[b].data)
    if (d.first == l) return d.second;
  return QString();
}

void TRowAttributeStringList::PutDataStr(int i, const QString& s) {
  Check(i);
  int l;
  int b = Locate(i, l);
  auto& v = FBlocks[b].data;
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it->first == l) {
      if (s.isEmpty()) v.erase(it);
      else it->second = s;
      return;
    }
  if (!s.isEmpty()) v.emplace_back(l, s);
}

void TRowAttributeStringList::SetRows(int i, TRowAttribute v) { SetBits(i, false, 0, 2, v); }

void TRowAttributeStringList::SetBits(int i, bool second, int shift, int width, unsigned v) {
  unsigned mask = ((width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1))) << shift;
  if (second) PutItem2(i, (GetItem2(i) & ~mask) | ((v << shift) & mask));
  else PutItem(i, (GetItem(i) & ~mask) | ((v << shift) & mask));
}

TRowAttributeData TRowAttributeStringList::GetData(int i) const {
  TRowAttributeData d;
  unsigned w = GetItem(i), w2 = GetItem2(i);
  d.RowAttribute = TRowAttribute(w & 3);
  d.PrevRowAttribute = TRowAttribute((w >> 2) & 3);
  d.BracketIndex = int((w >> 4) & 15) - 2;
  d.ElementIndex = (w >> 8) & 255;
  d.WrappedByte = (w >> 16) & 255;
  d.Remain = (w >> 24) & 255;
  d.StartToken = w2 & 255;
  d.PrevToken = (w2 >> 8) & 255;
  d.DataStr = GetDataStr(i);
  return d;
}

void TRowAttributeStringList::SetData(int i, const TRowAttributeData& d) {
  unsigned w = GetItem(i) & 3;
  w |= (unsigned(d.PrevRowAttribute) & 3) << 2;
  w |= (unsigned(d.BracketIndex + 2) & 15) << 4;
  w |= (unsigned(d.ElementIndex) & 255) << 8;
  w |= (unsigned(d.WrappedByte) & 255) << 16;
  w |= (unsigned(d.Remain) & 255) << 24;
  PutItem(i, w);
  unsigned w2 = GetItem2(i) & 0xFFFF0000u;
  w2 |= unsigned(d.StartToken) & 255;
  w2 |= (unsigned(d.PrevToken) & 255) << 8;
  PutItem2(i, w2);
  if (!d.DataStr.isEmpty() || !GetDataStr(i).isEmpty()) PutDataStr(i, d.DataStr);
}

qint64 TRowAttributeStringList::CharsBefore(int i) const {
  if (FCount == 0 || i <= 0) return 0;
  i = std::min(i, FCount);
  int l;
  int b = Locate(i, l);
  const Block& bl = FBlocks[b];
  qint64 c = FCharStart[b] + bl.Start(l);
  for (int r = 0; r < l; ++r)
    if ((bl.item[r] & 3) == raCrlf) c += 2;
  return c;
}

int TRowAttributeStringList::CrlfBefore(int i) const {
  if (FCount == 0 || i <= 0) return 0;
  i = std::min(i, FCount);
  int l;
  int b = Locate(i, l);
  const Block& bl = FBlocks[b];
  int c = FCrlfStart[b];
  for (int r = 0; r < l; ++r)
    if ((bl.item[r] & 3) == raCrlf) ++c;
  return c;
}

int TRowAttributeStringList::RowAfterCrlf(int k) const {
  if (k <= 0 || FCount == 0) return 0;
  if (FDirtyFrom != INT_MAX) Rebuild(FDirtyFrom);
  // The block in which the k-th raCrlf row lies.
  auto it = std::lower_bound(FCrlfStart.begin() + 1, FCrlfStart.end(), k);
  if (it == FCrlfStart.end()) return FCount;
  int b = static_cast<int>(it - FCrlfStart.begin()) - 1;
  int c = FCrlfStart[b];
  const Block& bl = FBlocks[b];
  for (int r = 0; r < bl.Rows(); ++r)
    if ((bl.item[r] & 3) == raCrlf && ++c == k) return FRowStart[b] + r + 1;
  return FCount;
}

qint64 TRowAttributeStringList::TextChars() const {
  qint64 n = 0;
  for (const auto& b : FBlocks) n += b.Size();
  return n;
}

}  // namespace kx
