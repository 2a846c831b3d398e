#pragma once
// The row store under the editor: the text of every screen row with two
// attribute words (the row's ending, the parser state at its start and its
// sixteen marks). Rows are kept in blocks of one string each, so a text of a
// million rows costs its characters plus a dozen bytes a row, and offsets,
// line numbers and rows convert in time proportional to the number of blocks.
// A block filled by loading whose characters are all Latin-1 is kept as one
// byte a character (most scripts): it is widened when one of its rows changes.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <array>
#include <functional>
#include <stdexcept>
#include <vector>

#include "editor/core/parser.h"

namespace kx {

// The string list's index error.
class EListError : public std::out_of_range {
 public:
  EListError();
};

using TRowMarks = unsigned short;  // bit n is mark n

// One row as the row-replacing operations take it.
struct TEditorRow {
  QString Text;
  TRowAttribute Attr = raCrlf;
  TRowMarks Marks = 0;
};

class TRowAttributeStringList {
 public:
  TRowAttributeStringList();
  virtual ~TRowAttributeStringList();
  TRowAttributeStringList(const TRowAttributeStringList&) = delete;
  TRowAttributeStringList& operator=(const TRowAttributeStringList&) = delete;

  int Count() const { return FCount; }
  QString Get(int i) const;
  // Valid until the next change of the list. Rows of a Latin-1 block are read
  // through a cache of a few widened blocks: a view also ends once views of
  // that many other blocks were taken after it.
  QStringView View(int i) const;
  int Length(int i) const;
  void Put(int i, const QString& s);
  int Add(const QString& s);
  void Insert(int i, const QString& s);
  void Delete(int i);
  void Exchange(int a, int b);
  virtual void Clear();

  // Bulk forms (one change each): rows inserted before i, or count rows removed.
  void InsertRows(int i, const std::vector<TEditorRow>& rows);
  void DeleteRange(int i, int count);
  // Appends rows of fresh text: one raCrlf row per line; used by loading.
  void AppendText(QStringView text, bool finalChunk, QString& carry);
  // Appends one row without events (building a list from scratch).
  void AppendRow(QStringView text, TRowAttribute attr, TRowMarks marks);
  // Exchanges the rows of two lists (events and update state stay).
  void SwapRows(TRowAttributeStringList& other);
  // Every row back to "not parsed" (brackets -2, the other state 0).
  void ResetParseState(int fromRow = 0);

  // The two attribute words; writing them fires no event.
  unsigned GetItem(int i) const;
  void PutItem(int i, unsigned v);
  unsigned GetItem2(int i) const;
  void PutItem2(int i, unsigned v);
  QString GetDataStr(int i) const;
  void PutDataStr(int i, const QString& s);

  TRowAttribute GetRows(int i) const { return TRowAttribute(GetItem(i) & 3); }
  void SetRows(int i, TRowAttribute v);
  TRowAttribute GetPrevRows(int i) const { return TRowAttribute((GetItem(i) >> 2) & 3); }
  void SetPrevRows(int i, TRowAttribute v) { SetBits(i, false, 2, 2, v); }
  int GetBrackets(int i) const { return int((GetItem(i) >> 4) & 15) - 2; }
  void SetBrackets(int i, int v) { SetBits(i, false, 4, 4, unsigned(v + 2)); }
  int GetElements(int i) const { return (GetItem(i) >> 8) & 255; }
  void SetElements(int i, int v) { SetBits(i, false, 8, 8, unsigned(v)); }
  int GetWrappedBytes(int i) const { return (GetItem(i) >> 16) & 255; }
  void SetWrappedBytes(int i, int v) { SetBits(i, false, 16, 8, unsigned(v)); }
  int GetRemains(int i) const { return (GetItem(i) >> 24) & 255; }
  void SetRemains(int i, int v) { SetBits(i, false, 24, 8, unsigned(v)); }
  char16_t GetTokens(int i) const { return GetItem2(i) & 255; }
  void SetTokens(int i, char16_t v) { SetBits(i, true, 0, 8, v); }
  char16_t GetPrevTokens(int i) const { return (GetItem2(i) >> 8) & 255; }
  void SetPrevTokens(int i, char16_t v) { SetBits(i, true, 8, 8, v); }
  TRowMarks GetRowMarks(int i) const { return TRowMarks(GetItem2(i) >> 16); }
  void SetRowMarks(int i, TRowMarks v) { SetBits(i, true, 16, 16, v); }

  TRowAttributeData GetData(int i) const;
  void SetData(int i, const TRowAttributeData& d);  // all but RowAttribute

  // Aggregates: characters before row i (a raCrlf row's line break counts 2),
  // raCrlf rows before row i, and the row that follows the k-th raCrlf row.
  qint64 CharsBefore(int i) const;
  qint64 TotalChars() const { return CharsBefore(FCount); }
  int CrlfBefore(int i) const;
  int RowAfterCrlf(int k) const;
  // Characters held (without line breaks), for memory figures.
  qint64 TextChars() const;

  std::function<void()> OnChange, OnChanging;
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return FUpdateCount > 0; }

 protected:
  virtual void Changed();
  virtual void Changing();
  virtual void SetUpdateState(bool updating);
  void Check(int i) const {
    if (i < 0 || i >= FCount) throw EListError();
  }

 private:
  struct Block {
    QString text;                 // the rows' characters, unless compact
    QByteArray latin;             // the same characters as Latin-1 when compact
    bool compact = false;
    std::vector<int> ends;        // end offset of each row in text
    std::vector<unsigned> item;   // first attribute word
    std::vector<unsigned> item2;  // second attribute word
    std::vector<std::pair<int, QString>> data;  // rare per-row strings
    int crlf = 0;
    int Rows() const { return static_cast<int>(ends.size()); }
    int Start(int r) const { return r == 0 ? 0 : ends[r - 1]; }
    qsizetype Size() const { return compact ? latin.size() : text.size(); }
  };
  // Views of a Latin-1 block's rows read this many widened copies.
  static constexpr int kDecodedBlocks = 4;
  void SetBits(int i, bool second, int shift, int width, unsigned v);
  // Block holding row i (i may equal Count for the position after the end).
  int Locate(int i, int& local) const;
  void Reindex(int fromBlock) const;
  void Rebuild(int fromBlock) const;
  void RecountCrlf(Block& b);
  void SplitIfLarge(int bi);
  void RemoveEmptyBlocks();
  // A block filled by appending: Latin-1 text to one byte a character, else
  // without spare room.
  static void CloseBlock(Block& b);
  // Back to UTF-16 before a change of the block's text.
  void Widen(Block& b);
  const QString& Wide(int b) const;
  void ForgetDecoded() const;

  std::vector<Block> FBlocks;
  mutable std::vector<int> FRowStart;       // first row of each block
  mutable std::vector<qint64> FCharStart;   // chars before each block
  mutable std::vector<int> FCrlfStart;      // raCrlf rows before each block
  mutable int FDirtyFrom = 0;
  struct Decoded {
    int block = -1;
    QString text;
  };
  mutable std::array<Decoded, kDecodedBlocks> FDecoded;
  mutable int FDecodedNext = 0;
  int FCount = 0;
  int FUpdateCount = 0;
};

}  // namespace kx
