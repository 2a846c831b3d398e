#pragma once
// The program-wide editor settings applied to an editor, and the SQL
// colouring (line comments, quotes, block comments, reserved words).
#include <QStringList>

namespace kx {

class TEditor;
class TkxMemo;
struct TkxEditorSettings;

// The font that stands for a Windows font name on this system.
QString EditorFontFamily(const QString& windowsName);

// Gives the editor the settings' font, margins, bars, caret rules, marks,
// colours and word wrap, and the SQL colouring with the reserved words
// (the built-in list when empty). The undo history is kept.
void ApplyEditorSettings(TEditor& editor, const TkxEditorSettings& settings, const QStringList& reservedWords = {});

// Everything a program editor takes from the user's settings: the editor
// settings with the reserved words, the free-caret default, the main window's
// editor menu, the code-assist switches and the shared macro list.
void ApplyMemoSettings(TkxMemo& memo);

}  // namespace kx
