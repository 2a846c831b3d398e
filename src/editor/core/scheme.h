#pragma once
// Colouring schemes: token colours, bracketed regions and reserved words.
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "editor/core/notify.h"

namespace kx {

// Colours are 0x00BBGGRR; clNone means no colour.
constexpr int kEditorClNone = 0x1FFFFFFF;
enum TFontStyleBits { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

class TSchemeColor : public TNotifyPersistent {
 public:
  bool Visible() const { return FVisible; }
  int BkColor() const { return FBkColor; }
  int Color() const { return FColor; }
  int Style() const { return FStyle; }
  void SetVisible(bool v);
  void SetBkColor(int v);
  void SetColor(int v);
  void SetStyle(int v);
  void Assign(const TSchemeColor& src);

 private:
  bool FVisible = false;
  int FBkColor = kEditorClNone;
  int FColor = kEditorClNone;
  int FStyle = 0;
};
using TEditorColor = TSchemeColor;

class TSchemeBracketItem {
 public:
  QString LeftBracket, RightBracket;
  TSchemeColor ItemColor;
  void Assign(const TSchemeBracketItem& src) {
    LeftBracket = src.LeftBracket;
    RightBracket = src.RightBracket;
    ItemColor.Assign(src.ItemColor);
  }
};

class TEditorBracketCollection : public TNotifyPersistent {
 public:
  static constexpr int kMaxItems = 14;
  // Throws std::runtime_error on the 15th item.
  TSchemeBracketItem* Add();
  int Count() const { return static_cast<int>(FItems.size()); }
  TSchemeBracketItem* Item(int i) const { return FItems[i].get(); }
  void Clear();
  void Assign(const TEditorBracketCollection& src);
  void SameBkColor(int c);
  void SameColor(int c);
  void SameStyle(int s);

 private:
  std::vector<std::unique_ptr<TSchemeBracketItem>> FItems;
};

class TEditorScheme;

class TEditorColors : public TNotifyPersistent {
 public:
  explicit TEditorColors(TEditorScheme* scheme);
  TSchemeColor Ank, Comment, DBCS, Hit, Int, Mail, Select, Str, Symbol, Url;
  TSchemeColor& Reserve();
  void Assign(const TEditorColors& src);
  // Every token-class entry (all but Select and Hit), Reserve included.
  std::vector<TSchemeColor*> TokenEntries();
  bool HasItalicFontStyle();

 private:
  TEditorScheme* FScheme;
};

// The editor's colouring scheme. Every change anywhere in it reaches the
// listeners of NotifyEventList once.
class TEditorScheme : public TNotifyPersistent {
 public:
  TEditorScheme();
  ~TEditorScheme() override;
  TEditorScheme(const TEditorScheme&) = delete;
  TEditorScheme& operator=(const TEditorScheme&) = delete;

  TNotifyEventList& NotifyEventList() { return FNotifyEventList; }
  TEditorBracketCollection& Brackets() { return FBrackets; }
  const TEditorBracketCollection& Brackets() const { return FBrackets; }
  TSchemeColor& Reserve() { return FReserve; }
  TEditorColors& Colors() { return *FColors; }

  // Reserved words, compared without regard to case.
  const QStringList& ReserveWordList() const { return FReserveWordList; }
  void SetReserveWordList(const QStringList& words);
  bool IsReserveWord(QStringView upperOrAny) const;
  // The lookup of the Statspack mode: the list's first entry holds "KXSTS".
  bool StatsPackMode() const { return FStatsPack; }
  bool HasStatsPackPhrase(const QString& phrase) const;

  // Stored without a notification; the owner signals.
  QString Commenter, HexPrefix, Quotation, DoubleQuotation;
  bool ControlCode = false, Mail = false, Url = false;

  void SameBkColor(int c);
  void SameColor(int c);
  void SameStyle(int s);
  bool HasItalicFontStyle();

 private:
  struct U16Hash {
    using is_transparent = void;
    size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>()(s); }
  };
  struct U16Eq {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const { return a == b; }
  };
  TNotifyEventList FNotifyEventList;
  TEditorBracketCollection FBrackets;
  TSchemeColor FReserve;
  std::unique_ptr<TEditorColors> FColors;
  QStringList FReserveWordList;
  std::unordered_set<std::u16string, U16Hash, U16Eq> FWords;
  bool FStatsPack = false;
};

}  // namespace kx
