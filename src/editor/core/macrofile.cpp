/*
 * Reads and writes keyboard-macro files, and maps keys between Qt key codes, the file's key codes
 * and scan codes. Format writes each record as six quoted values per line. Parse decodes the
 * bytes, splits each line with SplitCommaText, checks the six fields with macrofileToInt64 and
 * narrows them into TKeyMacroData, stopping at the first bad line. The three key-mapping functions
 * share one table of named keys and add computed ranges for letters, digits and function keys.
 * KeyDataOf packs the scan code from that chain into a record's key data.
 */
#include "editor/core/macrofile.h"

#include <QStringDecoder>
#include <Qt>
#include <algorithm>

namespace kx::macrofile {

namespace {

// One row of the named-key table: a Qt key, the file's code for it and its scan code. Lookups take
// the first matching row.
struct MacrofileKey {
  int qt, vk, scan;
};

// US-layout key codes and set-1 scan codes of the keys an editor uses.
const MacrofileKey kMacrofileKeys[] = {
    {Qt::Key_Backspace, 0x08, 0x0E}, {Qt::Key_Tab, 0x09, 0x0F},       {Qt::Key_Backtab, 0x09, 0x0F},
    {Qt::Key_Return, 0x0D, 0x1C},    {Qt::Key_Enter, 0x0D, 0x1C},     {Qt::Key_Shift, 0x10, 0x2A},
    {Qt::Key_Control, 0x11, 0x1D},   {Qt::Key_Alt, 0x12, 0x38},       {Qt::Key_Pause, 0x13, 0x45},
    {Qt::Key_CapsLock, 0x14, 0x3A},  {Qt::Key_Escape, 0x1B, 0x01},    {Qt::Key_Space, 0x20, 0x39},
    {Qt::Key_PageUp, 0x21, 0x49},    {Qt::Key_PageDown, 0x22, 0x51},  {Qt::Key_End, 0x23, 0x4F},
    {Qt::Key_Home, 0x24, 0x47},      {Qt::Key_Left, 0x25, 0x4B},      {Qt::Key_Up, 0x26, 0x48},
    {Qt::Key_Right, 0x27, 0x4D},     {Qt::Key_Down, 0x28, 0x50},      {Qt::Key_Insert, 0x2D, 0x52},
    {Qt::Key_Delete, 0x2E, 0x53},    {Qt::Key_Semicolon, 0xBA, 0x27}, {Qt::Key_Equal, 0xBB, 0x0D},
    {Qt::Key_Comma, 0xBC, 0x33},     {Qt::Key_Minus, 0xBD, 0x0C},     {Qt::Key_Period, 0xBE, 0x34},
    {Qt::Key_Slash, 0xBF, 0x35},     {Qt::Key_QuoteLeft, 0xC0, 0x29}, {Qt::Key_BracketLeft, 0xDB, 0x1A},
    {Qt::Key_Backslash, 0xDC, 0x2B}, {Qt::Key_BracketRight, 0xDD, 0x1B}, {Qt::Key_Apostrophe, 0xDE, 0x28},
};

// Set-1 scan codes of the letters A..Z and the digits 0..9.
const int kMacrofileLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
const int kMacrofileDigitScan[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};

// An optional sign comes first, then hexadecimal after '$' or '0x', or else plain decimal digits.
// The function returns false when no digits follow the sign or prefix, or when the conversion
// fails.
bool macrofileToInt64(const QString& field, qint64& v) {
  QString t = field;
  bool neg = false;
  if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
    neg = t.startsWith(QLatin1Char('-'));
    t = t.mid(1);
  }
  bool ok = false;
  if (t.startsWith(QLatin1Char('$'))) v = t.mid(1).toLongLong(&ok, 16);
  else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) v = t.mid(2).toLongLong(&ok, 16);
  else {
    // Decimal text is checked unit by unit. The hexadecimal branches rely on the ok flag of
    // toLongLong instead.
    for (QChar c : t)
      if (!c.isDigit()) return false;
    v = t.toLongLong(&ok, 10);
  }
  if (!ok || t.isEmpty()) return false;
  // The sign is applied after the conversion, so '-$10' gives -16.
  if (neg) v = -v;
  return true;
}

}  // namespace

QByteArray Format(const std::vector<TKeyMacroData>& records) {
  QByteArray out;
  for (const TKeyMacroData& r : records) {
    // Fields are written in the order the header lists them. KeyData is signed, so a value with
    // bit 31 set is written with a minus sign. Parse accepts that minus sign when the file is read
    // back.
    out += QStringLiteral("\"%1\",\"%2\",\"%3\",\"%4\",\"%5\",\"%6\"\r\n")
               .arg(r.Msg)
               .arg(r.CharCode)
               .arg(r.KeyData)
               .arg(r.Shift)
               .arg(r.Ctrl)
               .arg(r.Alt)
               .toLatin1();
  }
  return out;
}

QStringList SplitCommaText(const QString& line) {
  QStringList fields;
  const int n = int(line.size());
  // A blank is any code unit from 1 to 0x20.
  auto blank = [&line](int i) { return line.at(i).unicode() >= 1 && line.at(i).unicode() <= 0x20; };
  int i = 0;
  while (i < n && blank(i)) ++i;
  while (i < n) {
    QString field;
    // A quoted field may contain commas and blanks. Its content runs to the next single closing
    // quote, or to the end of the line.
    if (line.at(i) == QLatin1Char('"')) {
      ++i;
      while (i < n) {
        if (line.at(i) == QLatin1Char('"')) {
          // A doubled quote inside a quoted field stands for one quote character.
          if (i + 1 < n && line.at(i + 1) == QLatin1Char('"')) {
            field += QLatin1Char('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line.at(i++);
      }
    } else {
      while (i < n && line.at(i).unicode() > 0x20 && line.at(i) != QLatin1Char(',')) field += line.at(i++);
    }
    fields << field;
    while (i < n && blank(i)) ++i;
    if (i < n && line.at(i) == QLatin1Char(',')) {
      // Only a comma that ends the line adds an empty field here, because the loop stops right
      // after it. An empty field between two commas comes from the field loop itself: 'a,,b' gives
      // 'a', an empty field, and 'b', and 'a,' gives 'a' and an empty field.
      if (i + 1 == n) fields << QString();  // a comma at the very end
      do {
        ++i;
      } while (i < n && blank(i));
    }
  }
  return fields;
}

TParseResult Parse(const QByteArray& bytes) {
  TParseResult r;
  QString text;
  // A UTF-8 or UTF-16 byte-order mark selects the decoding, and the mark itself is dropped.
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    text = QString::fromUtf8(bytes.mid(3));
  } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    QStringDecoder d(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    text = d(bytes.mid(2));
  } else {
    // Bytes without a mark are read as Latin-1.
    text = QString::fromLatin1(bytes);  // the content is ASCII
  }
  // After these replacements the split sees only LF. A final line break leaves a trailing empty
  // string, which the blank-line check skips.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (int ln = 0; ln < lines.size(); ++ln) {
    const QString& line = lines.at(ln);
    if (line.trimmed().isEmpty()) continue;
    const QStringList f = SplitCommaText(line);
    // A failure clears the records, so a failed result never carries the lines read before it. The
    // message begins with the 1-based line number.
    auto fail = [&](const QString& why) {
      r.Ok = false;
      r.Records.clear();
      r.ErrorLine = ln + 1;
      r.Error = QStringLiteral("%1行目: ").arg(ln + 1) + why;
      return r;
    };
    // Each of the six fields must be present, non-empty and an integer, checked in field order.
    if (f.size() != 6) return fail(QStringLiteral("値が6個ではありません（%1個）。").arg(f.size()));
    qint64 v[6];
    for (int k = 0; k < 6; ++k) {
      if (f.at(k).isEmpty()) return fail(QStringLiteral("%1番目の値が空です。").arg(k + 1));
      if (!macrofileToInt64(f.at(k), v[k]))
        return fail(QStringLiteral("%1番目の値「%2」が整数ではありません。").arg(k + 1).arg(f.at(k)));
    }
    TKeyMacroData d;
    // Each value is cast to its field's width and keeps only the low bits. KeyData passes through
    // quint32 first, so '$FFFFFFFF' becomes -1.
    d.Msg = quint32(v[0]);
    d.CharCode = quint16(v[1]);
    d.KeyData = qint32(quint32(v[2]));
    d.Shift = quint8(v[3]);
    d.Ctrl = quint8(v[4]);
    d.Alt = quint8(v[5]);
    r.Records.push_back(d);
  }
  r.Ok = true;
  return r;
}

int VirtualKeyOfQtKey(int qtKey) {
  // Qt's codes for A..Z and 0..9 equal the file's codes, so they pass through unchanged.
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
  // F1..F24 are consecutive on both sides. For example, Key_F5 gives 0x74.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
  for (const MacrofileKey& k : kMacrofileKeys)
    if (k.qt == qtKey) return k.vk;
  return 0;
}

int QtKeyOfVirtualKey(int vk) {
  if ((vk >= 0x41 && vk <= 0x5A) || (vk >= 0x30 && vk <= 0x39)) return vk;
  // 0x70..0x87 covers exactly the 24 function keys of the Qt range.
  if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + (vk - 0x70);
  for (const MacrofileKey& k : kMacrofileKeys)
    if (k.vk == vk) return k.qt;
  return 0;
}

int ScanCodeOfVirtualKey(int vk) {
  // The letter and digit tables are indexed by the offset from the first code of their range.
  if (vk >= 0x41 && vk <= 0x5A) return kMacrofileLetterScan[vk - 0x41];
  if (vk >= 0x30 && vk <= 0x39) return kMacrofileDigitScan[vk - 0x30];
  // Only F1..F10 get a computed scan code. Higher function keys fall through to the table, which
  // has no row for them, and so give 0.
  if (vk >= 0x70 && vk <= 0x79) return 0x3B + (vk - 0x70);
  for (const MacrofileKey& k : kMacrofileKeys)
    if (k.vk == vk) return k.scan;
  return 0;
}

qint32 KeyDataOf(int vk, int repeatCount, bool autoRepeat) {
  // A repeat count below 1 becomes 1, and only its low 16 bits are kept. For code 0x41 with count
  // 1 and no repeat, the letter table gives scan 0x1E, so the key data is 0x001E0001.
  const quint32 repeat = quint32(std::max(1, repeatCount)) & 0xFFFF;
  return qint32(repeat | (quint32(ScanCodeOfVirtualKey(vk)) << 16) | (autoRepeat ? (1u << 30) : 0u));
}

}  // namespace kx::macrofile
