#pragma once
// The options dialog's widget-free rules: how folders, time formats, the
// grid update mode and shortcuts are stored, the column letters of the Excel
// start column and the checks made when OK is pressed.
#include <QKeySequence>
#include <QString>
#include <QStringList>

namespace kx::tools {

// A folder as stored: trailing "/" added; an empty box stays empty (the
// default folder).
QString StoredFolder(const QString& text);
// The Oracle form of a display time format: every "hh" becomes "hh24", then
// every "mm" becomes "mi", both without regard to case.
QString TimeOracleOf(const QString& timeFormat);
// "A" .. "IV": the 256 column letters of the start-column list.
QStringList ExcelColumnItems();
// The stored text of the update mode radio buttons.
QString GridUpdateModeStored(bool keyOnly, bool all);

// A stored shortcut code (virtual key + 8192 Shift + 16384 Ctrl + 32768 Alt)
// for a released key with its modifiers; 0 when the key cannot be assigned
// (a letter or digit without modifier, F11, F12, other keys). Space is not a
// shortcut (it clears one) and gives 0 too.
int ShortCutFromKey(int qtKey, Qt::KeyboardModifiers mods);
// The stored code of any key sequence a hot-key box holds (its first key);
// 0 when it holds none or a key without a code.
int ShortCutCode(const QKeySequence& seq);
// The key sequence of a stored code (empty for 0 or an unknown key).
QKeySequence ShortCutSequence(int code);

// What the checks on OK look at.
struct OptionCheckValues {
  int dataFontSize = 1, diagramFontSize = 1, gridFontSize = 1, defTopRecord = 1;
  int sqlTop = 1, matrixRow = 1, matrixCol = 1, outputBuf = 1, idxRebuild = 1;
  QString oracleHome, sqlPlus;
};
// The first failing check: its page caption, its message and the box it
// concerns ("txtDataFontSize", ...); all empty when every check passes.
struct OptionCheckFailure {
  QString page, message, box;
  bool failed() const { return !message.isEmpty(); }
};
OptionCheckFailure CheckOptionValues(const OptionCheckValues& v);

// SQL*Plus of a home when the configured program does not exist: the
// home's bin/sqlplus, else empty.
QString ProgramPathFor(const QString& configured, const QString& home);

}  // namespace kx::tools
