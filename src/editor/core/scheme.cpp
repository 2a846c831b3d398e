#include "editor/core/scheme.h"

namespace kx {

void TSchemeColor::SetVisible(bool v) {
  if (v == FVisible) return;
  FVisible = v;
  NotifyChange();
}
void TSchemeColor::SetBkColor(int v) {
  if (v == FBkColor) return;
  FBkColor = v;
  NotifyChange();
}
void TSchemeColor::SetColor(int v) {
  if (v == FColor) return;
  FColor = v;
  NotifyChange();
}
void TSchemeColor::SetStyle(int v) {
  if (v == FStyle) return;
  FStyle = v;
  NotifyChange();
}
void TSchemeColor::Assign(const TSchemeColor& src) {
  FVisible = src.FVisible;
  FBkColor = src.FBkColor;
  FColor = src.FColor;
  FStyle = src.FStyle;
  NotifyChange();
}

TSchemeBracketItem* TEditorBracketCollection::Add() {
  if (Count() >= kMaxItems)
    throw std::runtime_error("TSchemeBracketCollection: no more items than " + std::to_string(kMaxItems));
  FItems.push_back(std::make_unique<TSchemeBracketItem>());
  FItems.back()->ItemColor.OnChange = Forwarder();
  NotifyChange();
  return FItems.back().get();
}

void TEditorBracketCollection::Clear() {
  if (FItems.empty()) return;
  FItems.clear();
  NotifyChange();
}

void TEditorBracketCollection::Assign(const TEditorBracketCollection& src) {
  if (&src == this) return;
  BeginUpdate();
  FItems.clear();
  for (const auto& it : src.FItems) Add()->Assign(*it);
  EndUpdate();
}

void TEditorBracketCollection::SameBkColor(int c) {
  BeginUpdate();
  for (auto& it : FItems) it->ItemColor.SetBkColor(c);
  EndUpdate();
}
void TEditorBracketCollection::SameColor(int c) {
  BeginUpdate();
  for (auto& it : FItems) it->ItemColor.SetColor(c);
  EndUpdate();
}
void TEditorBracketCollection::SameStyle(int s) {
  BeginUpdate();
  for (auto& it : FItems) it->ItemColor.SetStyle(s);
  EndUpdate();
}

TEditorColors::TEditorColors(TEditorScheme* scheme) : FScheme(scheme) {
  Select.SetBkColor(0x800000);  // navy
  Select.SetColor(0xFFFFFF);
  for (TSchemeColor* c : {&Ank, &Comment, &DBCS, &Hit, &Int, &Mail, &Select, &Str, &Symbol, &Url})
    c->OnChange = Forwarder();
}

TSchemeColor& TEditorColors::Reserve() { return FScheme->Reserve(); }

void TEditorColors::Assign(const TEditorColors& src) {
  if (&src == this) return;
  BeginUpdate();
  Ank.Assign(src.Ank);
  Comment.Assign(src.Comment);
  DBCS.Assign(src.DBCS);
  Hit.Assign(src.Hit);
  Int.Assign(src.Int);
  Mail.Assign(src.Mail);
  Str.Assign(src.Str);
  Symbol.Assign(src.Symbol);
  FScheme->BeginUpdate();
  Reserve().Assign(src.FScheme->Reserve());
  FScheme->EndUpdate();
  Url.Assign(src.Url);
  Select.Assign(src.Select);
  EndUpdate();
}

std::vector<TSchemeColor*> TEditorColors::TokenEntries() {
  return {&Ank, &Comment, &DBCS, &Int, &Mail, &Reserve(), &Str, &Symbol, &Url};
}

bool TEditorColors::HasItalicFontStyle() {
  for (TSchemeColor* c : TokenEntries())
    if (c->Style() & fsItalic) return true;
  return (Select.Style() & fsItalic) || (Hit.Style() & fsItalic);
}

TEditorScheme::TEditorScheme() : FNotifyEventList(this) {
  FBrackets.OnChange = FNotifyEventList.Forwarder();
  FReserve.OnChange = FNotifyEventList.Forwarder();
  FColors = std::make_unique<TEditorColors>(this);
  FColors->OnChange = FNotifyEventList.Forwarder();
}

TEditorScheme::~TEditorScheme() = default;

void TEditorScheme::SetReserveWordList(const QStringList& words) {
  FReserveWordList = words;
  FReserveWordList.removeDuplicates();
  FReserveWordList.sort(Qt::CaseInsensitive);
  FWords.clear();
  FWords.reserve(words.size());
  for (const QString& w : words) FWords.insert(w.toUpper().toStdU16String());
  FStatsPack = !words.isEmpty() && words.first().contains(QLatin1String("KXSTS"), Qt::CaseInsensitive);
  FNotifyEventList.NotifyChange();
}

bool TEditorScheme::IsReserveWord(QStringView word) const {
  if (FWords.empty() || word.isEmpty() || word.size() > 64) return false;
  char16_t buf[64];
  for (qsizetype i = 0; i < word.size(); ++i) {
    char16_t c = word[i].unicode();
    buf[i] = (c >= u'a' && c <= u'z') ? char16_t(c - 32) : (c < 0x80 ? c : QChar::toUpper(c));
  }
  return FWords.find(std::u16string_view(buf, word.size())) != FWords.end();
}

bool TEditorScheme::HasStatsPackPhrase(const QString& phrase) const {
  return FWords.count((QStringLiteral("KXSTS") + phrase).toUpper().toStdU16String()) > 0;
}

void TEditorScheme::SameBkColor(int c) {
  FNotifyEventList.BeginUpdate();
  for (TSchemeColor* e : FColors->TokenEntries()) e->SetBkColor(c);
  FNotifyEventList.EndUpdate();
}
void TEditorScheme::SameColor(int c) {
  FNotifyEventList.BeginUpdate();
  for (TSchemeColor* e : FColors->TokenEntries()) e->SetColor(c);
  FNotifyEventList.EndUpdate();
}
void TEditorScheme::SameStyle(int s) {
  FNotifyEventList.BeginUpdate();
  for (TSchemeColor* e : FColors->TokenEntries()) e->SetStyle(s);
  FNotifyEventList.EndUpdate();
}

bool TEditorScheme::HasItalicFontStyle() {
  if (FColors->HasItalicFontStyle()) return true;
  for (int i = 0; i < FBrackets.Count(); ++i)
    if (FBrackets.Item(i)->ItemColor.Style() & fsItalic) return true;
  return false;
}

}  // namespace kx
