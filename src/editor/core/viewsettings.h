/*
 * Keeps the editor's display and editing options as small notifying objects. Each option object
 * exposes getter/setter pairs built by two macros; setters may clamp, then store and call
 * NotifyChange only when the stored value actually differs. Assign methods copy every field of
 * another object of the same type. TEditorMarks and TEditorViewInfo also relay change notices from
 * the objects they own (the eight marks, or the scheme) by handing them Forwarder(). TEditorSpeed
 * is the one plain struct with no notification at all.
 */
#pragma once
// The editor's settings objects. Setters clamp, store only real changes and
// then signal; Assign copies a whole object and signals once.
#include <QString>

#include "editor/core/notify.h"
#include "editor/core/scheme.h"

namespace kx {

namespace viewsettings_detail {
// Compares before writing, so the caller can skip its change signal. The type T needs both == and
// assignment.
template <class T>
bool StoreIfChanged(T& field, const T& v) {
  if (field == v) return false;
  field = v;
  return true;
}
// Returns lo for anything below the range and hi for anything above it. For example, Clamp(120, 0,
// 100) gives 100 and Clamp(-3, 0, 100) gives 0.
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
}  // namespace viewsettings_detail

// Declares a public getter Name(), a public setter SetName() and a private field FName initialised
// to Default. Setting a value equal to the current one does nothing and sends no signal. The macro
// leaves the access level at private, so each use must be followed by an explicit public: before
// later public members.
#define KX_EDITOR_PROP(Type, Name, Default)                                                    \
 public:                                                                                        \
  Type Name() const { return F##Name; }                                                         \
  void Set##Name(Type v) {                                                                      \
    if (viewsettings_detail::StoreIfChanged(F##Name, v)) NotifyChange();                        \
  }                                                                                             \
                                                                                                \
 private:                                                                                       \
  Type F##Name = Default;

// Same shape as KX_EDITOR_PROP for int options, but the setter first clamps into Lo..Hi. The
// comparison is made against the clamped value, so SetLeft(500) after an earlier SetLeft(200)
// stores 100 once and sends no second signal.
#define KX_EDITOR_CLAMPED(Name, Default, Lo, Hi)                                                \
 public:                                                                                        \
  int Name() const { return F##Name; }                                                          \
  void Set##Name(int v) {                                                                       \
    if (viewsettings_detail::StoreIfChanged(F##Name, viewsettings_detail::Clamp(v, Lo, Hi)))    \
      NotifyChange();                                                                           \
  }                                                                                             \
                                                                                                \
 private:                                                                                       \
  int F##Name = Default;

enum TEditorCaretStyle { csDefault, csBrief };
enum TEditorShowNumberMode { nmRow, nmLine };

// Caret and editing behaviour. The bool switches are public fields that bypass the notification
// path, while Style and TabSpaceCount go through setters that signal.
class TEditorCaret : public TNotifyPersistent {
 public:
  // Plain switches (no signal when written one by one).
  bool AutoCursor = true, AutoIndent = true, BackSpaceUnIndent = true, FreeCaret = true, FreeRow = false,
       InTab = false, KeepCaret = false, LockScroll = false, NextLine = false, PrevSpaceIndent = false,
       RowSelect = true, SelDragAutomatic = true, SelMove = true, SoftTab = false, TabIndent = false;
  TEditorCaretStyle Style() const { return FStyle; }
  void SetStyle(TEditorCaretStyle s) {
    if (viewsettings_detail::StoreIfChanged(FStyle, s)) NotifyChange();
  }
  int TabSpaceCount() const { return FTabSpaceCount; }
  // Stores only even values from 2 to 8. The value is clamped first and then rounded down: 1
  // becomes 2, 5 becomes 4, and 9 becomes 8.
  void SetTabSpaceCount(int v) {
    v = viewsettings_detail::Clamp(v, 2, 8);
    v -= v % 2;
    if (viewsettings_detail::StoreIfChanged(FTabSpaceCount, v)) NotifyChange();
  }
  // Copies every field, including the public switches, straight into the backing members without
  // calling the setters. No per-field NotifyChange is issued inside the BeginUpdate/EndUpdate
  // bracket, and values are taken from s as held, with no re-clamping.
  void Assign(const TEditorCaret& s) {
    BeginUpdate();
    AutoCursor = s.AutoCursor; AutoIndent = s.AutoIndent; BackSpaceUnIndent = s.BackSpaceUnIndent;
    FreeCaret = s.FreeCaret; FreeRow = s.FreeRow; InTab = s.InTab; KeepCaret = s.KeepCaret;
    LockScroll = s.LockScroll; NextLine = s.NextLine; PrevSpaceIndent = s.PrevSpaceIndent;
    RowSelect = s.RowSelect; SelDragAutomatic = s.SelDragAutomatic; SelMove = s.SelMove; SoftTab = s.SoftTab;
    TabIndent = s.TabIndent;
    FStyle = s.FStyle;
    FTabSpaceCount = s.FTabSpaceCount;
    EndUpdate();
  }

 private:
  TEditorCaretStyle FStyle = csDefault;
  int FTabSpaceCount = 8;
};

// Pixel margins, each clamped to 0..100 by its setter.
class TEditorMargin : public TNotifyPersistent {
  KX_EDITOR_CLAMPED(Character, 0, 0, 100)
  KX_EDITOR_CLAMPED(Left, 19, 0, 100)
  KX_EDITOR_CLAMPED(Line, 0, 0, 100)
  KX_EDITOR_CLAMPED(Top, 2, 0, 100)
 public:
  // A plain field that its setters do not signal. Assign copies it, and outside code may write it
  // directly.
  int Underline = 0;  // 1 while the caret-row underline is shown
  void Assign(const TEditorMargin& s) {
    BeginUpdate();
    FCharacter = s.FCharacter; FLeft = s.FLeft; FLine = s.FLine; FTop = s.FTop; Underline = s.Underline;
    EndUpdate();
  }
};

class TEditorMark : public TNotifyPersistent {
  KX_EDITOR_PROP(int, Color, 0x808080)
  KX_EDITOR_PROP(bool, Visible, false)
 public:
  // Copies without a BeginUpdate bracket and calls NotifyChange even when nothing differs, so each
  // call always produces one signal.
  void Assign(const TEditorMark& s) {
    FColor = s.FColor;
    FVisible = s.FVisible;
    NotifyChange();
  }
};

// Owns the eight display marks and relays their change notices through the handler returned by
// Forwarder().
class TEditorMarks : public TNotifyPersistent {
 public:
  // Hooks every mark's OnChange at construction, so a change made through a mark's own setter
  // reaches this object's listeners.
  TEditorMarks() {
    for (TEditorMark* m : All()) m->OnChange = Forwarder();
  }
  TEditorMark EofMark, RetMark, WrapMark, HideMark, Underline, TabMark, SemiSpaceMark, SpaceMark;
  // The order of this list is fixed. Assign pairs marks by index, so the same order is what
  // matches EofMark to EofMark and so on.
  std::vector<TEditorMark*> All() {
    return {&EofMark, &RetMark, &WrapMark, &HideMark, &Underline, &TabMark, &SemiSpaceMark, &SpaceMark};
  }
  // Each mark's Assign signals unconditionally, so the eight copies run inside one update bracket.
  // The source is taken by non-const reference only because All() is non-const.
  void Assign(TEditorMarks& s) {
    BeginUpdate();
    auto a = All(), b = s.All();
    for (size_t i = 0; i < a.size(); ++i) a[i]->Assign(*b[i]);
    EndUpdate();
  }
};

class TEditorRuler : public TNotifyPersistent {
  KX_EDITOR_PROP(int, BkColor, 0xC0C0C0)
  KX_EDITOR_PROP(int, Color, 0)
  KX_EDITOR_PROP(bool, Edge, true)
  KX_EDITOR_PROP(int, MarkColor, 0)
  KX_EDITOR_PROP(bool, Visible, false)
 public:
  int GaugeRange() const { return FGaugeRange; }
  // Only 8 or 10 can be stored. The value is clamped to 8..10 and then rounded down to even, so 9
  // becomes 8 and 11 becomes 10.
  void SetGaugeRange(int v) {
    v = viewsettings_detail::Clamp(v, 8, 10);
    v -= v % 2;
    if (viewsettings_detail::StoreIfChanged(FGaugeRange, v)) NotifyChange();
  }
  void Assign(const TEditorRuler& s) {
    BeginUpdate();
    FBkColor = s.FBkColor; FColor = s.FColor; FEdge = s.FEdge; FMarkColor = s.FMarkColor; FVisible = s.FVisible;
    FGaugeRange = s.FGaugeRange;
    EndUpdate();
  }

 private:
  int FGaugeRange = 10;
};

// Line-number bar settings. Column is a minimum digit count from 1 to 8, and the two margins are
// pixels clamped to 0..100.
class TEditorLeftbar : public TNotifyPersistent {
  KX_EDITOR_PROP(int, BkColor, 0xC0C0C0)
  KX_EDITOR_PROP(int, Color, 0)
  KX_EDITOR_CLAMPED(Column, 4, 1, 8)
  KX_EDITOR_PROP(bool, Edge, true)
  KX_EDITOR_CLAMPED(LeftMargin, 8, 0, 100)
  KX_EDITOR_CLAMPED(RightMargin, 4, 0, 100)
  KX_EDITOR_PROP(bool, ShowNumber, true)
  KX_EDITOR_PROP(TEditorShowNumberMode, ShowNumberMode, nmRow)
  KX_EDITOR_PROP(bool, Visible, false)
  KX_EDITOR_PROP(bool, ZeroBase, false)
  KX_EDITOR_PROP(bool, ZeroLead, false)
 public:
  void Assign(const TEditorLeftbar& s) {
    BeginUpdate();
    FBkColor = s.FBkColor; FColor = s.FColor; FColumn = s.FColumn; FEdge = s.FEdge; FLeftMargin = s.FLeftMargin;
    FRightMargin = s.FRightMargin; FShowNumber = s.FShowNumber; FShowNumberMode = s.FShowNumberMode;
    FVisible = s.FVisible; FZeroBase = s.FZeroBase; FZeroLead = s.FZeroLead;
    EndUpdate();
  }
};

class TEditorImagebar : public TNotifyPersistent {
  KX_EDITOR_CLAMPED(DigitWidth, 8, 0, 100)
  KX_EDITOR_CLAMPED(LeftMargin, 2, 0, 100)
  KX_EDITOR_CLAMPED(MarkWidth, 0, 0, 100)
  KX_EDITOR_CLAMPED(RightMargin, 2, 0, 100)
  KX_EDITOR_PROP(bool, Visible, true)
 public:
  // Total pixel width the bar takes at the left, or 0 when hidden. With the defaults it is 2 + 8 +
  // 0 + 2 = 12.
  int Width() const { return FVisible ? FLeftMargin + FDigitWidth + FMarkWidth + FRightMargin : 0; }
  void Assign(const TEditorImagebar& s) {
    BeginUpdate();
    FDigitWidth = s.FDigitWidth; FLeftMargin = s.FLeftMargin; FMarkWidth = s.FMarkWidth;
    FRightMargin = s.FRightMargin; FVisible = s.FVisible;
    EndUpdate();
  }
};

// Scroll speeds of held keys; never signals.
struct TEditorSpeed {
  int CaretVerticalAc = 2;
  bool InitBracketsFull = false;
  int PageVerticalRange = 2;
  int PageVerticalRangeAc = 2;
};

// Word-wrap rules. WrapByte is the wrap width in columns, clamped to 20..250, and the three
// strings hold the characters that the Follow, Lead and Punctuation rules apply to.
class TEditorWrapOption : public TNotifyPersistent {
  KX_EDITOR_PROP(bool, FollowRetMark, false)
  KX_EDITOR_PROP(bool, FollowPunctuation, false)
  KX_EDITOR_PROP(QString, FollowStr,
                 QStringLiteral("、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』!),.:;?]}｡｣､･ｰﾞﾟ"))
  KX_EDITOR_PROP(bool, Leading, false)
  KX_EDITOR_PROP(QString, LeadStr, QStringLiteral("（［｛「『([{｢"))
  KX_EDITOR_PROP(QString, PunctuationStr, QStringLiteral("、。，．,.｡､"))
  KX_EDITOR_PROP(bool, WordBreak, false)
  KX_EDITOR_CLAMPED(WrapByte, 80, 20, 250)
 public:
  // Compares all eight wrap settings, so a caller can tell whether copying from s would change
  // anything before calling Assign, which always signals.
  bool SameAs(const TEditorWrapOption& s) const {
    return FFollowRetMark == s.FFollowRetMark && FFollowPunctuation == s.FFollowPunctuation &&
           FFollowStr == s.FFollowStr && FLeading == s.FLeading && FLeadStr == s.FLeadStr &&
           FPunctuationStr == s.FPunctuationStr && FWordBreak == s.FWordBreak && FWrapByte == s.FWrapByte;
  }
  // Writes every field directly, then sends one NotifyChange even when the values were already
  // equal.
  void Assign(const TEditorWrapOption& s) {
    FFollowRetMark = s.FFollowRetMark; FFollowPunctuation = s.FFollowPunctuation; FFollowStr = s.FFollowStr;
    FLeading = s.FLeading; FLeadStr = s.FLeadStr; FPunctuationStr = s.FPunctuationStr; FWordBreak = s.FWordBreak;
    FWrapByte = s.FWrapByte;
    NotifyChange();
  }
};

// The colouring settings: the editor's own scheme with its quote characters,
// comment opener and switches.
class TEditorViewInfo : public TNotifyPersistent {
 public:
  // Subscribes this object to its own scheme's notify list, so changes made inside the scheme
  // (brackets, colours, word lists) are relayed to this object's listeners.
  TEditorViewInfo() { FScheme.NotifyEventList().Add(this, Forwarder()); }
  // Unsubscribes before FScheme is destroyed, so the scheme's list keeps no entry for a dead
  // object.
  ~TEditorViewInfo() override { FScheme.NotifyEventList().Remove(this); }
  TEditorScheme& EditorScheme() { return FScheme; }
  TEditorBracketCollection& Brackets() { return FScheme.Brackets(); }
  TEditorColors& Colors() { return FScheme.Colors(); }
  // The text options live in the scheme itself, not in this object. The getters and setters read
  // and write the scheme's public fields, and the change signal comes from this object.
  QString Commenter() const { return FScheme.Commenter; }
  void SetCommenter(const QString& v) { SetStr(FScheme.Commenter, v); }
  QString HexPrefix() const { return FScheme.HexPrefix; }
  void SetHexPrefix(const QString& v) { SetStr(FScheme.HexPrefix, v); }
  QString Quotation() const { return FScheme.Quotation; }
  // Keeps only the first character. A longer string is cut to one character, and an empty string
  // stays empty.
  void SetQuotation(const QString& v) { SetStr(FScheme.Quotation, v.left(1)); }
  QString DoubleQuotation() const { return FScheme.DoubleQuotation; }
  void SetDoubleQuotation(const QString& v) { SetStr(FScheme.DoubleQuotation, v.left(1)); }
  bool ControlCode() const { return FScheme.ControlCode; }
  void SetControlCode(bool v) { SetBool(FScheme.ControlCode, v); }
  bool Mail() const { return FScheme.Mail; }
  void SetMail(bool v) { SetBool(FScheme.Mail, v); }
  bool Url() const { return FScheme.Url; }
  void SetUrl(bool v) { SetBool(FScheme.Url, v); }
  // Brackets and colours are copied first through their own Assign. The remaining options then go
  // through the setters, so only the ones that differ call NotifyChange, all inside one update
  // bracket.
  void Assign(TEditorViewInfo& s) {
    BeginUpdate();
    Brackets().Assign(s.Brackets());
    Colors().Assign(s.Colors());
    SetCommenter(s.Commenter());
    SetControlCode(s.ControlCode());
    SetHexPrefix(s.HexPrefix());
    SetMail(s.Mail());
    SetQuotation(s.Quotation());
    SetDoubleQuotation(s.DoubleQuotation());
    SetUrl(s.Url());
    EndUpdate();
  }

 private:
  // Shared by the string setters. It writes through the reference into the scheme and signals only
  // on a real change.
  void SetStr(QString& f, const QString& v) {
    if (f == v) return;
    f = v;
    NotifyChange();
  }
  void SetBool(bool& f, bool v) {
    if (f == v) return;
    f = v;
    NotifyChange();
  }
  TEditorScheme FScheme;
};

#undef KX_EDITOR_PROP
#undef KX_EDITOR_CLAMPED

}  // namespace kx
