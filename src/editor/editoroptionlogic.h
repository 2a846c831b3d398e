#pragma once
// The editor options without their dialog: the colour entries and how they
// read and write the editor settings, the reserved-word memo, the font list
// rule, and the shortcut page's key capture and action groups.
#include <QKeySequence>
#include <QString>
#include <QStringList>
#include <vector>

#include "common/kxoption.h"


namespace kx {

class TEditorProp;

namespace edopt {

// --- Colour entries --------------------------------------------------------------

enum class TColorKind { Base, Token, Mark, Ruler, RulerMark };

struct TColorEntry {
  QString Name;
  TColorKind Kind;
  // The colours "未指定" stands for (fore, back); clNone for none.
  int NoneFore = clNone, NoneBack = clNone;
  bool ShowStyle = false;  // bold and underline offered
};
// The sixteen entries in list order.
const std::vector<TColorEntry>& ColorEntries();
int ColorEntryIndex(const QString& name);

// What the group shows for an entry.
struct TColorView {
  int Fore = 0, Back = 0;
  bool ForeNone = false, BackNone = false;
  bool Visible = true, Bold = false, Underline = false;
  bool ShowVisible = false, ShowFore = false, ShowBack = false, ShowForeNone = false, ShowBackNone = false,
       ShowStyleBox = false;
};
TColorView ShowColorItem(const TkxEditorSettings& s, int entry);
// Writes the group's state into the entry's settings.
void ApplyColorItem(TkxEditorSettings& s, int entry, const TColorView& v);

// --- Reserved words ------------------------------------------------------------------

// The words of the memo: each line trimmed, blank lines dropped (no word is
// ever empty), order kept.
QStringList ReservedWordsFromMemo(const QString& text);
// The first line that holds a blank inside its trimmed text; empty when none.
QString ReservedWordWithBlank(const QString& text);

// --- Fonts -----------------------------------------------------------------------------

// The families offered: fixed-pitch ones not beginning with "@", in the order
// given, then "MS UI Gothic".
QStringList FontList(const QStringList& families, const std::vector<bool>& fixedPitch);

// --- Ranges of the page 表示 and 編集動作 -------------------------------------------

// The wrap width written back: unchanged below 30, at most 2000.
int WrapWidthOnOk(int stored, int shown);
// A stored ruler range other than 8 shows (and is stored back) as 10.
int RulerRangeIndex(int gaugeRange);
// The delay of code assist in the box: non-numbers count as 200; valid 200..5000.
bool DelayTimeValid(const QString& text, int& value);

// --- Shortcut page ----------------------------------------------------------------------

struct TShortCutGroup {
  QString Caption;
  QStringList Actions;  // action object names in tree order
};
// The six groups with their 83 actions.
const std::vector<TShortCutGroup>& ShortCutGroups();

enum class TKeyCapture { Ignore, Clear, Take };
// What a key released in the tree does, and the shortcut text it gives.
TKeyCapture CaptureKey(int qtKey, Qt::KeyboardModifiers mods, QString& text);

// The text shown for a stored shortcut text (the platform's own form).
QString ShortCutDisplayText(const QString& stored);

// --- The property object -----------------------------------------------------------------

// Gives a property set the editor settings and the reserved words (the
// built-in list when empty).
void EditorSettingsToProp(const TkxEditorSettings& s, const QStringList& reservedWords, TEditorProp& p);

}  // namespace edopt
}  // namespace kx
