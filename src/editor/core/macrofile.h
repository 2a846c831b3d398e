#pragma once
// The keyboard-macro file: one line per recorded event, six integers in
// double quotes separated by commas (message, key or character, key data,
// Shift, Ctrl and Alt states), each line ending in CR LF. Also the mapping
// between Qt's keys and the key codes the file holds.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace kx::macrofile {

// Messages of the file: an input-method character, a key going down, a
// typed character.
constexpr quint32 kImeChar = 646;
constexpr quint32 kKeyDown = 48384;
constexpr quint32 kChar = 48386;
// A key state byte with the key down.
constexpr quint8 kKeyIsDown = 0x80;

struct TKeyMacroData {
  quint32 Msg = 0;
  quint16 CharCode = 0;
  qint32 KeyData = 0;
  quint8 Shift = 0, Ctrl = 0, Alt = 0;
  bool operator==(const TKeyMacroData&) const = default;
};

// The file's bytes for the records (ASCII, CR LF after every line).
QByteArray Format(const std::vector<TKeyMacroData>& records);

struct TParseResult {
  bool Ok = false;
  std::vector<TKeyMacroData> Records;
  int ErrorLine = 0;   // 1-based line of the first fault
  QString Error;       // what is wrong with it, for the user
};
// Reads a file: a byte-order mark selects UTF-8 or UTF-16; lines end at CR LF,
// CR or LF; a line that does not give six fields, or whose field is empty or
// no integer (decimal, "$" or "0x" hexadecimal), rejects the whole file.
// Empty lines are skipped.
TParseResult Parse(const QByteArray& bytes);

// The comma-list split of one line: commas separate fields; outside double
// quotes blanks and control characters separate too and are dropped; a field
// in double quotes runs to the next single double quote (a doubled one
// standing for one); a comma at the end adds an empty field.
QStringList SplitCommaText(const QString& line);

// Key codes of the file for Qt keys and back (0 for a key without one), and
// the keyboard scan code that goes into the key data.
int VirtualKeyOfQtKey(int qtKey);
int QtKeyOfVirtualKey(int vk);
int ScanCodeOfVirtualKey(int vk);
// The key data of a key press: repeat count in the low 16 bits, the scan
// code in the next 8, bit 30 for a repeated key.
qint32 KeyDataOf(int vk, int repeatCount, bool autoRepeat);

}  // namespace kx::macrofile
