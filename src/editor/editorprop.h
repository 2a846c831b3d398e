#pragma once
// A stored set of editor settings (the program-wide defaults): copied from an
// editor and onto editors as a whole. Changing it notifies nobody; an editor
// sees the changes when the set is assigned to it again.
#include <QFont>
#include <QStringList>
#include <functional>

#include "editor/core/viewsettings.h"
#include "editor/editor.h"

namespace kx {

class TEditorProp {
 public:
  TEditorProp();

  TEditorCaret Caret;
  TEditorImagebar Imagebar;
  TEditorLeftbar Leftbar;
  TEditorMargin Margin;
  TEditorMarks Marks;
  TEditorRuler Ruler;
  TEditorSpeed Speed;
  TEditorViewInfo View;
  TEditorWrapOption WrapOption;
  QFont Font;
  int FontColor = 0;
  QStringList ReserveWordList;
  QStringList FileExtList;

  int Color() const { return FColor; }
  void SetColor(int c);
  TEditorHitStyle HitStyle() const { return FHitStyle; }
  void SetHitStyle(TEditorHitStyle s);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle s);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool on);
  std::function<void()> OnColorChange, OnHitStyleChange, OnScrollBarsChange, OnWordWrapChange;

  // Takes the settings of an editor (its file extensions stay).
  void Assign(TEditor& editor);
  void Assign(TEditorProp& other);
  // Gives an editor these settings; word wrap is switched so that the rows
  // are re-wrapped at most once.
  void AssignTo(TEditor& editor);

 private:
  int FColor = 0xFFFFFF;
  TEditorHitStyle FHitStyle = hsSelect;
  TScrollStyle FScrollBars = ssBoth;
  bool FWordWrap = false;
};

// The program's property set (the main window's): the user's editor settings
// as a property object. Taken from the settings on first use and again after
// the editor options changed.
class TkxMemoProp : public TEditorProp {};
TkxMemoProp& prpEditor();

}  // namespace kx
