#pragma once
// User command documents (widget-free): the content of usercmd/<name>.cmd,
// the order of the command list and the check of a command's name.
#include <QList>
#include <QPair>
#include <QString>

#include "common/kxdoc.h"

namespace kx::tools {

struct UserCommandDoc {
  int seq = 0;
  QString name;
  int shortcut = 0;
  bool dialog = false, sqlWindow = false, error = false;
  QString sql;
};

// The "USERCMD" element of a command, attributes in document order.
kxdoc::Element UserCommandElement(const UserCommandDoc& c);
// Reads a command file. False with the framing's status when the file is
// refused; a missing SQL attribute fails the read as a parse failure.
bool ReadUserCommandDoc(const QString& path, UserCommandDoc* out, kxdoc::Status* status);
// The folder of the user commands below the common data folder (found in
// any case; "usercmd" when there is none yet). Ends with "/".
QString UserCommandFolder(const QString& commonFolder);

// The command list's order: by name without regard to case, then an
// exchange pass by SEQ.
void SortCommandEntries(QList<QPair<QString, int>>& entries);

// Why a name cannot become a document's file name (empty when it can): the
// name must be a plain file name. `what` is the name's caption
// ("コマンド名", "Excel定義名").
QString DocumentNameError(const QString& name, const QString& what, bool refuseSlashAndDots);

}  // namespace kx::tools
