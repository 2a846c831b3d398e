/*
 * Turns the stored user settings into an editor's state: font, margins, left bar, ruler, caret
 * switches, marks, SQL colouring and word wrap. Each group is set between BeginUpdate and
 * EndUpdate. ApplyMemoSettings adds the program-editor extras on top of ApplyEditorSettings.
 * prpEditor builds the shared property set from the same settings on its first call.
 */
#include "editor/editorsettings.h"

#include <QFont>

#include "app/mainwin.h"
#include "common/kxoption.h"
#include "editor/editoroptionlogic.h"
#include "editor/editorprop.h"
#include "editor/kxmemo.h"
#include "editor/macrolist.h"
#include "editor/editor.h"
#include "sqltext/core/reservedwords.h"

namespace kx {
namespace {

// An invisible item gets kEditorClNone for both colours, whatever its stored colours are. Bold and
// underline are ORed into one style, so both set gives fsBold | fsUnderline.
void EditorsettingsItem(TSchemeColor& c, const TkxEditorSettings::Item& it) {
  c.BeginUpdate();
  c.SetVisible(it.Visible);
  c.SetColor(it.Visible ? it.Color : kEditorClNone);
  c.SetBkColor(it.Visible ? it.BkColor : kEditorClNone);
  c.SetStyle((it.Bold ? fsBold : 0) | (it.ULine ? fsUnderline : 0));
  c.EndUpdate();
}

// Stored colours use clNone for no colour; the editor's own value for it is kEditorClNone.
int EditorsettingsColor(int c) { return c == clNone ? kEditorClNone : c; }

}  // namespace

QString EditorFontFamily(const QString& windowsName) {
  static const QStringList kWindowsFonts = {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"),
                                            QStringLiteral("ＭＳ 明朝"), QStringLiteral("FixedSys"),
                                            QStringLiteral("Courier New"), QStringLiteral("Terminal")};
  // Names are matched ignoring case, so a lower-case spelling maps the same way; any name not in
  // the list is returned unchanged.
  for (const QString& w : kWindowsFonts)
    if (windowsName.compare(w, Qt::CaseInsensitive) == 0) return QStringLiteral("Noto Sans Mono CJK JP");
  return windowsName;
}

void ApplyEditorSettings(TEditor& e, const TkxEditorSettings& s, const QStringList& reservedWords) {
  QFont f(EditorFontFamily(s.FontName));
  f.setStyleHint(QFont::TypeWriter);
  // Sizes below 4 are raised to 4, so a stored 2 gives a 4-point font.
  f.setPointSize(std::max(4, s.FontSize));
  e.SetColor(s.Color);
  e.SetFontColor(s.FontColor);
  e.Margin().BeginUpdate();
  e.Margin().SetTop(s.MarginTop);
  e.Margin().SetLeft(s.MarginLeft);
  e.Margin().SetCharacter(s.MarginChar);
  e.Margin().SetLine(s.MarginLine);
  e.Margin().EndUpdate();
  auto& bar = e.Leftbar();
  bar.BeginUpdate();
  bar.SetVisible(s.LBarVisible);
  bar.SetZeroBase(s.LBarZeroBase);
  bar.SetZeroLead(s.LBarZeroLead);
  bar.SetColor(EditorsettingsColor(s.LBarColor));
  bar.SetBkColor(EditorsettingsColor(s.LBarBkColor));
  bar.EndUpdate();
  auto& ruler = e.Ruler();
  ruler.BeginUpdate();
  ruler.SetVisible(s.RulerVisible);
  ruler.SetColor(EditorsettingsColor(s.RulerColor));
  ruler.SetBkColor(EditorsettingsColor(s.RulerBkColor));
  ruler.SetMarkColor(EditorsettingsColor(s.RulerMarkColor));
  ruler.SetGaugeRange(s.RulerSize);
  ruler.EndUpdate();
  // The caret switches are plain fields; the tab width signals, which also
  // rebuilds the caret. Applying options keeps the undo history.
  auto& c = e.Caret();
  c.AutoIndent = s.AutoIndent;
  c.BackSpaceUnIndent = s.BackSpaceUnIndent;
  c.FreeCaret = s.FreeCaret;
  c.InTab = s.InTab;
  c.NextLine = s.NextLine;
  c.TabIndent = s.TabIndent;
  c.SoftTab = s.SoftTab;
  c.SelMove = s.SelMove;
  // The editor's free-caret default follows the setting as well, not only the current caret.
  e.DefaultCaretFreeCaret = s.FreeCaret;
  const bool tabChanged = c.TabSpaceCount() != s.TabSize;
  if (tabChanged) {
    // The caret's change handler clears undo; set the width without it.
    auto handler = std::move(c.OnChange);
    c.OnChange = nullptr;
    c.SetTabSpaceCount(s.TabSize);
    c.OnChange = std::move(handler);
  }
  auto& m = e.Marks();
  m.BeginUpdate();
  m.EofMark.SetColor(EditorsettingsColor(s.EOFColor));
  m.EofMark.SetVisible(s.EOFVisible);
  m.RetMark.SetColor(EditorsettingsColor(s.CRColor));
  m.RetMark.SetVisible(s.CRVisible);
  m.Underline.SetColor(EditorsettingsColor(s.ULColor));
  m.Underline.SetVisible(s.ULVisible);
  m.TabMark.SetColor(EditorsettingsColor(s.TABColor));
  m.TabMark.SetVisible(s.TABVisible);
  m.SemiSpaceMark.SetColor(EditorsettingsColor(s.SemiSpaceColor));
  m.SemiSpaceMark.SetVisible(s.SemiSpaceVisible);
  m.SpaceMark.SetColor(EditorsettingsColor(s.SpaceColor));
  m.SpaceMark.SetVisible(s.SpaceVisible);
  m.EndUpdate();
  auto& v = e.View();
  v.BeginUpdate();
  v.SetCommenter(QStringLiteral("--"));
  v.SetQuotation(QStringLiteral("'"));
  v.SetDoubleQuotation(QStringLiteral("\""));
  // The block-comment pair is added only to an empty list, so applying the settings again adds no
  // second pair. Item 0 is then coloured like line comments.
  if (v.Brackets().Count() == 0) {
    auto* b = v.Brackets().Add();
    b->LeftBracket = QStringLiteral("/*");
    b->RightBracket = QStringLiteral("*/");
  }
  auto& cols = v.Colors();
  EditorsettingsItem(cols.Comment, s.Comment);
  EditorsettingsItem(v.Brackets().Item(0)->ItemColor, s.Comment);
  EditorsettingsItem(cols.Str, s.Str);
  EditorsettingsItem(cols.Symbol, s.Symbol);
  EditorsettingsItem(cols.Int, s.Int);
  EditorsettingsItem(cols.Reserve(), s.Reserve);
  EditorsettingsItem(cols.Hit, s.Hit);
  EditorsettingsItem(cols.Select, s.Select);
  v.EndUpdate();
  QStringList words = reservedWords;
  // An empty list falls back to the built-in reserved words, and the editor gets the list only
  // when it differs from its own.
  if (words.isEmpty()) SetDefaultReservedWords(words);
  if (e.ReserveWordList() != words) e.SetReserveWordList(words);
  e.SetEditorFont(f);
  // This keeps the order of TEditorProp::AssignTo. The wrap width is set before wrap is turned on
  // and after it is turned off, so the rows are re-wrapped at most once.
  if (s.WordWrap) {
    e.WrapOption().SetWrapByte(s.WrapByte);
    e.SetWordWrap(true);
  } else {
    e.SetWordWrap(false);
    e.WrapOption().SetWrapByte(s.WrapByte);
  }
}

TkxMemoProp& prpEditor() {
  // The set is built and filled from the settings on the first call only. Later calls return that
  // same object, which is never deleted.
  static TkxMemoProp* prop = [] {
    auto* p = new TkxMemoProp;
    edopt::EditorSettingsToProp(EditorSettings, ReservedWords, *p);
    return p;
  }();
  return *prop;
}

void ApplyMemoSettings(TkxMemo& memo) {
  ApplyEditorSettings(memo, EditorSettings, ReservedWords);
  // Read back from the caret, which ApplyEditorSettings has just set from FreeCaret.
  memo.DefaultCaretFreeCaret = memo.Caret().FreeCaret;
  // Without a main window the editor's popup menu is left as it was.
  if (TfrmMain* m = frmMain()) memo.PopupMenu = m->popEditor();
  memo.CodeAssistCallOfDot = CodeAssistCallOfDot;
  memo.CodeAssistDelayShow = CodeAssistDelayShow;
  memo.CodeAssistDelayTime = CodeAssistDelayTime;
  memo.MacroList = &MacroList();
  memo.KeyDownAltKey = false;
  // Repaints the editor so the new settings show at once.
  memo.viewport()->update();
}

}  // namespace kx
