/*
 * Converts a user command between its UserCommandDoc fields and the "USERCMD" document element. It
 * also orders command list entries and checks whether a name can serve as a document file name.
 * The editor dialog calls each of these functions.
 */
#include "tools/usercmddoc.h"

#include <algorithm>

namespace kx::tools {

kxdoc::Element UserCommandElement(const UserCommandDoc& c) {
  kxdoc::Element e(QStringLiteral("USERCMD"));
  // The flags are stored as 1 or 0 and read back as nonzero, so any nonzero value in a file counts
  // as set.
  e.set(QStringLiteral("SEQ"), c.seq)
      .set(QStringLiteral("NAME"), c.name)
      .set(QStringLiteral("SHORTCUT"), c.shortcut)
      .set(QStringLiteral("DIALOG"), c.dialog ? 1 : 0)
      .set(QStringLiteral("SQLWINDOW"), c.sqlWindow ? 1 : 0)
      .set(QStringLiteral("ERROR"), c.error ? 1 : 0)
      .set(QStringLiteral("SQL"), c.sql);
  return e;
}

bool ReadUserCommandDoc(const QString& path, UserCommandDoc* out, kxdoc::Status* status) {
  const kxdoc::Document d = kxdoc::Read(path, QStringLiteral("USERCMD"));
  *status = d.status;
  // On failure *out is left untouched, while *status carries the framing's result.
  if (!d.ok()) return false;
  const kxdoc::Element e = d.first();
  if (!e.has(QStringLiteral("SQL"))) {
    *status = kxdoc::Status::ParseError;
    return false;
  }
  UserCommandDoc c;
  // The name comes from the file's name, not from an attribute, so renaming the file renames the
  // command even though the element stores NAME.
  c.name = kxdoc::DocumentName(path);
  c.seq = e.intValue(QStringLiteral("SEQ"));
  c.shortcut = e.intValue(QStringLiteral("SHORTCUT"));
  c.dialog = e.intValue(QStringLiteral("DIALOG")) != 0;
  c.sqlWindow = e.intValue(QStringLiteral("SQLWINDOW")) != 0;
  c.error = e.intValue(QStringLiteral("ERROR")) != 0;
  c.sql = e.value(QStringLiteral("SQL"));
  *out = c;
  return true;
}

QString UserCommandFolder(const QString& commonFolder) { return kxdoc::WriteFolder(commonFolder, QStringLiteral("usercmd")); }

void SortCommandEntries(QList<QPair<QString, int>>& entries) {
  // The name sort is stable, so names that differ only in case keep their incoming order.
  std::stable_sort(entries.begin(), entries.end(), [](const QPair<QString, int>& a, const QPair<QString, int>& b) {
    return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
  });
  // Each pass moves the lowest remaining SEQ to position i by exchanges. For example,
  // [(a,2),(b,1),(c,1)] becomes [(b,1),(a,2),(c,1)] for i=0 and then [(b,1),(c,1),(a,2)].
  for (int i = 0; i + 1 < entries.size(); ++i)
    for (int j = i + 1; j < entries.size(); ++j)
      if (entries[j].second < entries[i].second) std::swap(entries[i], entries[j]);
}

QString DocumentNameError(const QString& name, const QString& what, bool refuseSlashAndDots) {
  // The backslash is checked first, so a name holding both separators reports the backslash.
  if (name.contains(QLatin1Char('\\'))) return what + QStringLiteral("に「\\」記号は使用できません。");
  if (name.contains(QLatin1Char('/'))) return what + QStringLiteral("に「/」記号は使用できません。");
  // "." and ".." are refused only when asked, and only as the whole name; "a.b" passes.
  if (refuseSlashAndDots && (name == QLatin1String(".") || name == QLatin1String("..")))
    return what + QStringLiteral("に「") + name + QStringLiteral("」は使用できません。");
  return QString();
}

}  // namespace kx::tools
