#pragma once
// Report definition documents (widget-free): the content of
// xlsdef/<name>.def, reading it as the editor applies it, the checks before
// a save and the name proposed for a new definition.
#include <QList>
#include <QString>
#include <QStringList>

#include "common/kxdoc.h"

namespace kx::tools {

struct XlsDefItem {
  QString key;  // item key of the report item table
  int row = 0, col = 0;
};

struct XlsDefinition {
  QString xlsFile;
  int bodyTop = 0, bodyCount = 0, outputType = 0;
  QString type;  // report kind key
  QList<XlsDefItem> header, body, body2;
};

kxdoc::Element XlsDefElement(const XlsDefinition& d);
// Applies every "XLSDEF" element in turn (scalars of the last, items of all).
// False with the framing's status; a missing XLSFILE is a parse failure.
bool ReadXlsDef(const QString& path, XlsDefinition* out, kxdoc::Status* status);

// The name a new definition of a kind is given: the caption, else the
// caption followed by 1, 2, ... until no tab bears it (any case).
QString ProposeXlsDefName(const QString& caption, const QStringList& tabs);

// One grid row as typed: the item caption and the row and column texts.
struct XlsGridRow {
  QString item, row, col;
};
// The first failing check before a save; `field` names what gets the focus
// ("cmbDataType", "txtName", "txtBodyTop", "txtBodyCount", or a grid with
// its row and "row"/"col").
struct XlsDefCheck {
  QString message, field;
  int grid = -1, gridRow = -1;
  bool failed() const { return !message.isEmpty(); }
};
XlsDefCheck CheckXlsDef(bool kindSelected, const QString& name, const QStringList& otherTabs, int bodyTop,
                        int bodyCount, const QList<QList<XlsGridRow>>& grids);

// Writes the definition as <folder>/<name trimmed>.def and removes the file
// of the loaded name when it is another file (a rename, also one that only
// changes letter case). False with the error's text.
bool SaveXlsDef(const QString& folder, const QString& name, const QString& loadedName, const XlsDefinition& d,
                QString* error);

}  // namespace kx::tools
