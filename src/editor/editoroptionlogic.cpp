/*
 * Turns the editor options into plain data and rules that need no dialog. Each colour-list entry
 * is found by its displayed name: ColorEntries gives the name and kind, and the kind picks which
 * fields of TkxEditorSettings the entry covers. ShowColorItem copies those fields into a
 * TColorView, and ApplyColorItem writes a view back into the same fields, so a caller shows an
 * entry, lets the user edit the view, then applies it with the same entry index. The other
 * functions parse the reserved-word memo, filter font families, clamp page values, list the
 * shortcut groups and decide what a key press does on the shortcut tree.
 */
#include "editor/editoroptionlogic.h"

#include "editor/editor.h"
#include "editor/editorprop.h"
#include "editor/editorsettings.h"

namespace kx::edopt {

namespace {

using TEItem = TkxEditorSettings::Item;

// Matches the Token entry names of ColorEntries exactly; a name not listed gives nullptr, and the
// callers dereference the result for Token entries, so adding a Token entry needs a line here too.
TEItem* edoptToken(TkxEditorSettings& s, const QString& name) {
  if (name == QStringLiteral("コメント")) return &s.Comment;
  if (name == QStringLiteral("検索一致文字")) return &s.Hit;
  if (name == QStringLiteral("数値")) return &s.Int;
  if (name == QStringLiteral("予約語")) return &s.Reserve;
  if (name == QStringLiteral("選択色")) return &s.Select;
  if (name == QStringLiteral("文字列")) return &s.Str;
  if (name == QStringLiteral("記号")) return &s.Symbol;
  return nullptr;
}

// Pointers into one settings object for a special-character mark: its colour and whether it is
// shown; both are null for an unknown name.
struct EdoptMark {
  int* color;
  bool* visible;
};

// Mirrors the Mark entries of ColorEntries by name, the same way edoptToken mirrors the Token
// entries.
EdoptMark edoptMark(TkxEditorSettings& s, const QString& name) {
  if (name == QStringLiteral("EOF記号")) return {&s.EOFColor, &s.EOFVisible};
  if (name == QStringLiteral("改行記号")) return {&s.CRColor, &s.CRVisible};
  if (name == QStringLiteral("半角スペース記号")) return {&s.SemiSpaceColor, &s.SemiSpaceVisible};
  if (name == QStringLiteral("全角スペース記号")) return {&s.SpaceColor, &s.SpaceVisible};
  if (name == QStringLiteral("TAB文字記号")) return {&s.TABColor, &s.TABVisible};
  if (name == QStringLiteral("カーソル行の下線")) return {&s.ULColor, &s.ULVisible};
  return {nullptr, nullptr};
}

}  // namespace

// Built once on first call; the list order is the order of the colour list. Token entries carry
// the colours "未指定" maps to: for 検索一致文字 a cleared fore or back writes the given pair instead of
// clNone, and ShowStyle offers bold and underline only for comment, number, reserved word, string
// and symbol.
const std::vector<TColorEntry>& ColorEntries() {
  static const std::vector<TColorEntry> kEntries = {
      {QStringLiteral("基本色"), TColorKind::Base},
      {QStringLiteral("コメント"), TColorKind::Token, clNone, clNone, true},
      {QStringLiteral("検索一致文字"), TColorKind::Token, 0x000000, 0x00FFFF, false},
      {QStringLiteral("数値"), TColorKind::Token, clNone, clNone, true},
      {QStringLiteral("予約語"), TColorKind::Token, clNone, clNone, true},
      {QStringLiteral("選択色"), TColorKind::Token, clNone, clNone, false},
      {QStringLiteral("文字列"), TColorKind::Token, clNone, clNone, true},
      {QStringLiteral("記号"), TColorKind::Token, clNone, clNone, true},
      {QStringLiteral("EOF記号"), TColorKind::Mark},
      {QStringLiteral("改行記号"), TColorKind::Mark},
      {QStringLiteral("半角スペース記号"), TColorKind::Mark},
      {QStringLiteral("全角スペース記号"), TColorKind::Mark},
      {QStringLiteral("TAB文字記号"), TColorKind::Mark},
      {QStringLiteral("カーソル行の下線"), TColorKind::Mark},
      {QStringLiteral("ルーラー"), TColorKind::Ruler},
      {QStringLiteral("ルーラーマーカー"), TColorKind::RulerMark},
  };
  return kEntries;
}

// Linear search over the sixteen names, which are distinct; gives -1 for a name not in the list.
int ColorEntryIndex(const QString& name) {
  const auto& e = ColorEntries();
  for (size_t i = 0; i < e.size(); ++i)
    if (e[i].Name == name) return int(i);
  return -1;
}

TColorView ShowColorItem(const TkxEditorSettings& cs, int entry) {
  TColorView v;
  // An index out of range returns a default view with every Show flag false, so the group shows no
  // control.
  if (entry < 0 || entry >= int(ColorEntries().size())) return v;
  auto& s = const_cast<TkxEditorSettings&>(cs);  // read only
  const TColorEntry& e = ColorEntries()[size_t(entry)];
  switch (e.Kind) {
    case TColorKind::Base:
      v.Fore = s.FontColor;
      v.Back = s.Color;
      v.ShowFore = v.ShowBack = true;
      break;
    case TColorKind::Token: {
      const TEItem* it = edoptToken(s, e.Name);
      v.Fore = it->Color;
      v.Back = it->BkColor;
      v.Bold = it->Bold;
      v.Underline = it->ULine;
      v.Visible = it->Visible;
      v.ForeNone = it->Color == clNone;
      v.BackNone = it->BkColor == clNone;
      v.ShowFore = v.ShowBack = v.ShowForeNone = v.ShowBackNone = true;
      v.ShowStyleBox = e.ShowStyle;
      break;
    }
    // Marks have only a foreground and a visible flag, so the back colour controls stay hidden
    // (ShowBack remains false).
    case TColorKind::Mark: {
      const EdoptMark m = edoptMark(s, e.Name);
      v.Fore = *m.color;
      v.ForeNone = *m.color == clNone;
      v.Visible = *m.visible;
      v.ShowVisible = v.ShowFore = v.ShowForeNone = true;
      break;
    }
    case TColorKind::Ruler:
      v.Fore = s.RulerColor;
      v.Back = s.RulerBkColor;
      v.ForeNone = s.RulerColor == clNone;
      v.BackNone = s.RulerBkColor == clNone;
      v.ShowFore = v.ShowBack = v.ShowForeNone = v.ShowBackNone = true;
      break;
    case TColorKind::RulerMark:
      v.Fore = s.RulerMarkColor;
      v.ForeNone = s.RulerMarkColor == clNone;
      v.ShowFore = v.ShowForeNone = true;
      break;
  }
  return v;
}

// Inverse of ShowColorItem for the same entry index; an index out of range changes nothing.
void ApplyColorItem(TkxEditorSettings& s, int entry, const TColorView& v) {
  if (entry < 0 || entry >= int(ColorEntries().size())) return;
  const TColorEntry& e = ColorEntries()[size_t(entry)];
  switch (e.Kind) {
    // The base colours have no "未指定" state, so ForeNone and BackNone are ignored here.
    case TColorKind::Base:
      s.FontColor = v.Fore;
      s.Color = v.Back;
      break;
    case TColorKind::Token: {
      // Visible is not written for Token entries; only colours and style change. A cleared colour
      // takes the entry's NoneFore/NoneBack, e.g. 検索一致文字 gets 0x000000 as fore rather than clNone.
      TEItem* it = edoptToken(s, e.Name);
      it->Color = v.ForeNone ? e.NoneFore : v.Fore;
      it->BkColor = v.BackNone ? e.NoneBack : v.Back;
      it->Bold = v.Bold;
      it->ULine = v.Underline;
      break;
    }
    case TColorKind::Mark: {
      const EdoptMark m = edoptMark(s, e.Name);
      // When hidden, only the visible flag changes and the stored colour is kept, so showing the
      // mark again brings the old colour back.
      if (v.Visible) {
        *m.color = v.ForeNone ? clNone : v.Fore;
        *m.visible = true;
      } else {
        *m.visible = false;
      }
      break;
    }
    case TColorKind::Ruler:
      s.RulerColor = v.ForeNone ? clNone : v.Fore;
      s.RulerBkColor = v.BackNone ? clNone : v.Back;
      // The left bar has no entry of its own; it always takes the ruler's colours.
      s.LBarColor = s.RulerColor;
      s.LBarBkColor = s.RulerBkColor;
      break;
    case TColorKind::RulerMark:
      s.RulerMarkColor = v.ForeNone ? clNone : v.Fore;
      break;
  }
}

// Example: "SELECT\r\n  FROM \r\n\r\n" gives {"SELECT", "FROM"}: CRLF becomes LF before splitting,
// each line is trimmed and empty lines are dropped.
QStringList ReservedWordsFromMemo(const QString& text) {
  QString t = text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  QStringList out;
  for (const QString& line : t.split(QLatin1Char('\n'))) {
    const QString w = line.trimmed();
    if (!w.isEmpty()) out << w;
  }
  return out;
}

// Blanks checked are the ASCII space, U+3000 and tab, inside the trimmed line only. Example: lines
// "WHERE" then "ORDER BY" return "ORDER BY", so a caller can name the first bad word.
QString ReservedWordWithBlank(const QString& text) {
  QString t = text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  for (const QString& line : t.split(QLatin1Char('\n'))) {
    const QString w = line.trimmed();
    for (QChar c : w)
      if (c == QLatin1Char(' ') || c == QChar(0x3000) || c == QLatin1Char('\t')) return w;
  }
  return QString();
}

// Families and fixedPitch are parallel; a family without a flag is dropped. Example: {"@A", "B",
// "C"} with {true, true, false} gives {"B", "MS UI Gothic"}.
QStringList FontList(const QStringList& families, const std::vector<bool>& fixedPitch) {
  QStringList out;
  for (int i = 0; i < families.size(); ++i) {
    if (families.at(i).startsWith(QLatin1Char('@'))) continue;
    if (size_t(i) < fixedPitch.size() && fixedPitch[size_t(i)]) out << families.at(i);
  }
  out << QStringLiteral("MS UI Gothic");
  return out;
}

// Example: stored 80, shown 20 gives 80; shown 120 gives 120; shown 5000 gives 2000.
int WrapWidthOnOk(int stored, int shown) {
  if (shown < 30) return stored;
  return std::min(shown, 2000);
}

// Index 1 is the range-8 button, index 0 stands for every other stored value.
int RulerRangeIndex(int gaugeRange) { return gaugeRange == 8 ? 1 : 0; }

// Example: "abc" becomes 200 and is valid; "100" and "6000" are read but invalid. The value is set
// even when false is returned.
bool DelayTimeValid(const QString& text, int& value) {
  bool ok = false;
  value = text.trimmed().toInt(&ok);
  if (!ok) value = 200;
  return value >= 200 && value <= 5000;
}

// The order here is the tree's order: one top node per group, then its actions by object name.
const std::vector<TShortCutGroup>& ShortCutGroups() {
  static const std::vector<TShortCutGroup> kGroups = {
      {QStringLiteral("ファイルメニュー"),
       {"actDBCommit", "actDBRollback", "actDBLogon", "actDBLogoff", "actFileExit"}},
      {QStringLiteral("編集メニュー"),
       {"actEditUndo", "actEditRedo", "actEditCut", "actEditCopy", "actEditPaste", "actEditDelete",
        "actEditSelectAll", "actEditSelectMode", "actEditFind", "actEditFindNext", "actEditFindPrev",
        "actEditFindClear", "actEditReplace", "actEditJump", "actEditUpperCase", "actEditLowerCase",
        "actEditHanToZen", "actEditZenToHan", "actEditIndentF", "actEditIndentR", "actEditComment",
        "actEditFormat", "actEditMacroRec", "actEditMacroExec", "actEditMacroSave", "actEditMacroLoad",
        "actEditJumpDefine"}},
      {QStringLiteral("オブジェクトリストメニュー"),
       {"actNew", "actOpen", "actRename", "actOpenDefine", "actOpenSource", "actOpenData", "actOpenDataTop",
        "actExec", "actCompile", "actScript", "actPrint", "actSynonym", "actCross", "actMatrix", "actGrant",
        "actAnalyze", "actComment", "actDelete", "actGrep", "actExport", "actExportdp", "actLoad"}},
      {QStringLiteral("表示メニュー"), {"actViewSQL", "actViewScript", "actViewField", "actViewTemplate"}},
      {QStringLiteral("管理メニュー"),
       {"actAdminUser", "actAdminStorage", "actAdminSession", "actAdminLock", "actAdminDatabase", "actAdminCDB",
        "actAdminInMemory", "actAdminPerform", "actAdminDustBox", "actAdminExport", "actAdminExportdp",
        "actAdminImport", "actAdminImportdp", "actAdminLoad", "actAdminStatsPack"}},
      {QStringLiteral("ツールメニュー"),
       {"actToolCommandSetup", "actToolReportSetup", "actViewComp", "actToolIndexAdviser", "actViewSQLCatch",
        "actViewSQLCRUD", "actToolDBTest", "actToolOption", "actToolEditorOption", "actToolScriptOption"}},
  };
  return kGroups;
}

// Space clears the shortcut. F1..F10 and the listed punctuation keys are taken with or without
// modifiers; digits and letters only with Shift, Ctrl or Alt held; every other key is ignored.
// Meta is dropped. Example: Ctrl+S is taken, a plain S or F11 is ignored.
TKeyCapture CaptureKey(int key, Qt::KeyboardModifiers mods, QString& text) {
  text.clear();
  if (key == Qt::Key_Space) return TKeyCapture::Clear;
  const Qt::KeyboardModifiers held = mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  bool taken = false;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F10) taken = true;
  // The punctuation keys of the main keyboard, in their unshifted and
  // shifted forms; "/" and "'" are not offered.
  static const int kPunctuation[] = {Qt::Key_Semicolon, Qt::Key_Colon,        Qt::Key_Equal,      Qt::Key_Plus,
                                     Qt::Key_Comma,     Qt::Key_Less,         Qt::Key_Minus,      Qt::Key_Underscore,
                                     Qt::Key_Period,    Qt::Key_Greater,      Qt::Key_QuoteLeft,  Qt::Key_AsciiTilde,
                                     Qt::Key_At,        Qt::Key_BracketLeft,  Qt::Key_BraceLeft,  Qt::Key_Backslash,
                                     Qt::Key_Bar,       Qt::Key_BracketRight, Qt::Key_BraceRight, Qt::Key_AsciiCircum,
                                     Qt::Key_yen};
  for (int p : kPunctuation)
    if (key == p) taken = true;
  const bool alnum = (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
  if (alnum && held != Qt::NoModifier) taken = true;
  if (!taken) return TKeyCapture::Ignore;
  text = ShortCutToText(QKeySequence(QKeyCombination(held, Qt::Key(key))));
  // A combination that ShortCutToText cannot turn into text is ignored rather than stored as
  // empty.
  return text.isEmpty() ? TKeyCapture::Ignore : TKeyCapture::Take;
}

// Stored text is parsed back into a key sequence and shown in the platform's native form.
QString ShortCutDisplayText(const QString& stored) {
  return TextToShortCut(stored).toString(QKeySequence::NativeText);
}

// A scratch editor is set up with the settings and reserved words, and the property set copies
// from it, so the set holds the same values ApplyEditorSettings gives a real editor.
void EditorSettingsToProp(const TkxEditorSettings& s, const QStringList& reservedWords, TEditorProp& p) {
  // The property set takes exactly what an editor shows for the settings.
  TEditor scratch;
  ApplyEditorSettings(scratch, s, reservedWords);
  p.Assign(scratch);
}

}  // namespace kx::edopt
