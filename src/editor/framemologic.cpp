#include "editor/framemologic.h"

#include <QSet>
#include <algorithm>

#include "common/fileutils.h"

namespace kx::framemo {

bool SaveNameBoxes(int objType, QString& schemaBox, QString& nameBox) {
  static const QSet<int> kSchemaAndName = {45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57,
                                          58, 59, 60, 61, 63, 64, 65, 66};
  static const QSet<int> kNameOnly = {3, 67, 68, 69, 70, 72, 127};
  schemaBox.clear();
  nameBox.clear();
  if (objType == 62) {
    schemaBox = QStringLiteral("cmbTableOwner");
    nameBox = QStringLiteral("cmbTableName");
    return true;
  }
  if (kSchemaAndName.contains(objType)) {
    schemaBox = QStringLiteral("cmbSchema");
    nameBox = QStringLiteral("txtName");
    return true;
  }
  if (kNameOnly.contains(objType)) {
    nameBox = QStringLiteral("txtName");
    return true;
  }
  return false;
}

QString DefaultSaveFileName(int objType, const QString& schema, const QString& name) {
  QString schemaBox, nameBox;
  // A name from the database never leads the file into another folder.
  const QString s = RemoveInvalidFileChars(schema);
  const QString n = RemoveInvalidFileChars(name);
  if (!SaveNameBoxes(objType, schemaBox, nameBox) || n.isEmpty()) return QStringLiteral("Script.sql");
  if (!schemaBox.isEmpty() && !s.isEmpty()) return s + QLatin1Char('.') + n + QStringLiteral(".sql");
  return n + QStringLiteral(".sql");
}

QString SaveFileNameWithExt(const QString& chosen, int filterIndex) {
  if (chosen.isEmpty() || IsKnownFileExt(chosen)) return chosen;
  return chosen + (filterIndex == 1 ? QStringLiteral(".txt") : QStringLiteral(".sql"));
}

int StrByteLength(const QString& text, int tabWidth) {
  int n = 0;
  for (QChar c : text) {
    if (c == QLatin1Char('\t')) n += tabWidth;
    else if (c.unicode() < 0x80) n += 1;
    else n += 2;
  }
  return n;
}

int PaletteOpenWidth(int remembered, int frameWidth) {
  return (remembered < 100 || remembered > frameWidth) ? 300 : remembered;
}

QString DropIntoLine(const QString& line, int lineWidth, int col, int charIndex, const QString& text) {
  if (lineWidth < col) return line + QString(col - lineWidth, QLatin1Char(' ')) + text;
  const int at = std::clamp(charIndex, 0, int(line.size()));
  return line.left(at) + text + line.mid(at);
}

bool DropInsideSelection(const TSelRange& s, int row, int col) {
  if (s.StartRow == s.EndRow) return row == s.StartRow && col > s.StartCol && col < s.EndCol;
  if (row == s.StartRow) return col > s.StartCol;
  if (row > s.StartRow && row < s.EndRow) return true;
  if (row == s.EndRow) return col < s.EndCol;
  return false;
}

}  // namespace kx::framemo
