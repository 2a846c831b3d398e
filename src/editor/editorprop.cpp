/*
 * Holds a copy of editor settings and moves it between a TEditor and another set: Assign pulls
 * from an editor or a set, and AssignTo pushes onto an editor. Colour, hit style, scroll bars and
 * word wrap go through setters that fire their On...Change callback only when the value really
 * changes; the other members are public and copied plainly. Each copy runs inside a catch-all, so
 * a throwing step leaves the earlier steps applied and skips the later ones.
 */
#include "editor/editorprop.h"

namespace kx {

TEditorProp::TEditorProp() {
  // The default font is sized in pixels, while ApplyEditorSettings and the frame's font box work
  // in points.
  Font = QFont(QStringLiteral("Noto Sans Mono CJK JP"));
  Font.setPixelSize(12);
}

void TEditorProp::SetColor(int c) {
  // An equal value returns early, so the callback fires only on a real change; the three setters
  // below keep the same guard.
  if (c == FColor) return;
  FColor = c;
  if (OnColorChange) OnColorChange();
}

void TEditorProp::SetHitStyle(TEditorHitStyle s) {
  if (s == FHitStyle) return;
  FHitStyle = s;
  if (OnHitStyleChange) OnHitStyleChange();
}

void TEditorProp::SetScrollBars(TScrollStyle s) {
  if (s == FScrollBars) return;
  FScrollBars = s;
  if (OnScrollBarsChange) OnScrollBarsChange();
}

void TEditorProp::SetWordWrap(bool on) {
  if (on == FWordWrap) return;
  FWordWrap = on;
  if (OnWordWrapChange) OnWordWrapChange();
}

void TEditorProp::Assign(TEditor& e) {
  try {
    // Colour, scroll bars and word wrap go through the setters so their callbacks fire;
    // FileExtList is left as it was.
    SetColor(e.Color());
    Caret.Assign(e.Caret());
    Font = e.font();
    FontColor = e.FontColor();
    FHitStyle = e.HitStyle();  // stored without its event
    Imagebar.Assign(e.Imagebar());
    Leftbar.Assign(e.Leftbar());
    Margin.Assign(e.Margin());
    Marks.Assign(e.Marks());
    ReserveWordList = e.ReserveWordList();
    Ruler.Assign(e.Ruler());
    SetScrollBars(e.ScrollBars());
    Speed = e.Speed();
    View.Assign(e.View());
    SetWordWrap(e.WordWrap());
    WrapOption.Assign(e.WrapOption());
  } catch (...) {
    // The settings copied so far stay.
  }
}

void TEditorProp::Assign(TEditorProp& o) {
  // Assigning a set to itself does nothing; this overload also copies FileExtList.
  if (&o == this) return;
  try {
    SetColor(o.Color());
    Caret.Assign(o.Caret);
    Font = o.Font;
    FontColor = o.FontColor;
    FHitStyle = o.FHitStyle;
    Imagebar.Assign(o.Imagebar);
    Leftbar.Assign(o.Leftbar);
    Margin.Assign(o.Margin);
    Marks.Assign(o.Marks);
    ReserveWordList = o.ReserveWordList;
    Ruler.Assign(o.Ruler);
    SetScrollBars(o.ScrollBars());
    Speed = o.Speed;
    View.Assign(o.View);
    SetWordWrap(o.WordWrap());
    WrapOption.Assign(o.WrapOption);
    FileExtList = o.FileExtList;
  } catch (...) {
  }
}

void TEditorProp::AssignTo(TEditor& e) {
  try {
    e.SetColor(FColor);
    e.SetFontColor(FontColor);
    e.Caret().Assign(Caret);
    e.SetEditorFont(Font);
    e.SetHitStyle(FHitStyle);
    e.Imagebar().Assign(Imagebar);
    e.Leftbar().Assign(Leftbar);
    e.Margin().Assign(Margin);
    e.Marks().Assign(Marks);
    // The reserved-word list is handed over only when it differs from the editor's.
    if (e.ReserveWordList() != ReserveWordList) e.SetReserveWordList(ReserveWordList);
    e.Ruler().Assign(Ruler);
    e.SetScrollBars(FScrollBars);
    e.Speed() = Speed;
    e.View().Assign(View);
    // The rows are re-wrapped (and the undo history, which addresses rows,
    // dropped) only when the wrapping really changes.
    const bool sameWrap = e.WrapOption().SameAs(WrapOption);
    // To turn wrap on, the option is set while wrap is still off, and one switch then re-wraps
    // with it. To turn wrap off, wrap goes off first, so the option change after it re-wraps
    // nothing.
    if (FWordWrap) {
      if (!sameWrap) e.WrapOption().Assign(WrapOption);
      e.SetWordWrap(true);
    } else {
      e.SetWordWrap(false);
      if (!sameWrap) e.WrapOption().Assign(WrapOption);
    }
  } catch (...) {
  }
}

}  // namespace kx
