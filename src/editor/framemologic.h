#pragma once
// The decisions of the editor frame that need no widget: the proposed file
// name of "save as", the name actually written, the width a text takes in
// the editor, the palette width on reopening, and where a dropped text goes.
#include <QString>

namespace kx::framemo {

// The proposed file name for a host of the object type code with its schema
// and name boxes: "SCHEMA.NAME.sql", "NAME.sql" or "Script.sql".
QString DefaultSaveFileName(int objType, const QString& schema, const QString& name);
// Which boxes a host of the type code reads: the schema box's object name
// (empty for none) and the name box's; false for a host without a name.
bool SaveNameBoxes(int objType, QString& schemaBox, QString& nameBox);

// The name written for the name chosen in the save dialog: ".txt" appended
// for the text filter (index 1), ".sql" otherwise, unless the name already
// ends in a known extension.
QString SaveFileNameWithExt(const QString& chosen, int filterIndex);

// Display width in editor columns: a TAB counts tabWidth, a character below
// U+0080 one, any other two.
int StrByteLength(const QString& text, int tabWidth);

// The width the palette opens with: the remembered width, or 300 when that is
// below 100 or wider than the frame.
int PaletteOpenWidth(int remembered, int frameWidth);

// The drop of a text at display column `col` into a line: the line filled with
// blanks up to the column when it is shorter, else the text inserted before
// the character at that column (charIndex, from the editor's ColToChar).
QString DropIntoLine(const QString& line, int lineWidth, int col, int charIndex, const QString& text);

// A selection as start row, end row, start column, end column.
struct TSelRange {
  int StartRow = 0, EndRow = 0, StartCol = 0, EndCol = 0;
};
// Whether a drop point lies strictly inside the selection.
bool DropInsideSelection(const TSelRange& sel, int row, int col);

}  // namespace kx::framemo
