/*
 * Converts report definitions to and from the kxdoc element form, checks an edited definition
 * before a save, proposes unused names and writes the file. XlsDefElement and ReadXlsDef mirror
 * each other. The scalars are attributes of an XLSDEF element, and each item is a HEADER, BODY or
 * BODY2 child carrying NAME, ROW and COL. SaveXlsDef writes the new file before it removes the
 * file of the loaded name.
 */
#include "tools/reportdef.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/kxdialogs.h"
#include "tools/usercmddoc.h"

namespace kx::tools {

kxdoc::Element XlsDefElement(const XlsDefinition& d) {
  kxdoc::Element e(QStringLiteral("XLSDEF"));
  e.set(QStringLiteral("XLSFILE"), d.xlsFile)
      .set(QStringLiteral("BODYTOP"), d.bodyTop)
      .set(QStringLiteral("BODYCOUNT"), d.bodyCount)
      .set(QStringLiteral("OUTPUTTYPE"), d.outputType)
      .set(QStringLiteral("TYPE"), d.type);
  auto items = [&e](const char* tag, const QList<XlsDefItem>& list) {
    for (const XlsDefItem& i : list)
      e.add(QLatin1String(tag)).set(QStringLiteral("NAME"), i.key).set(QStringLiteral("ROW"), i.row).set(QStringLiteral("COL"), i.col);
  };
  items("HEADER", d.header);
  items("BODY", d.body);
  items("BODY2", d.body2);
  return e;
}

bool ReadXlsDef(const QString& path, XlsDefinition* out, kxdoc::Status* status) {
  const kxdoc::Document doc = kxdoc::Read(path, QStringLiteral("XLSDEF"));
  *status = doc.status;
  // status carries the framing result even on success. out is assigned only after every element
  // has passed the XLSFILE check, so it stays untouched on any failure.
  if (!doc.ok()) return false;
  XlsDefinition d;
  for (const kxdoc::Element& x : doc.contents) {
    if (!x.has(QStringLiteral("XLSFILE"))) {
      *status = kxdoc::Status::ParseError;
      return false;
    }
    d.xlsFile = x.value(QStringLiteral("XLSFILE"));
    d.bodyTop = x.intValue(QStringLiteral("BODYTOP"));
    d.bodyCount = x.intValue(QStringLiteral("BODYCOUNT"));
    d.outputType = x.intValue(QStringLiteral("OUTPUTTYPE"));
    d.type = x.value(QStringLiteral("TYPE"));
    for (const kxdoc::Element& c : x.children) {
      const XlsDefItem item{c.value(QStringLiteral("NAME")), c.intValue(QStringLiteral("ROW")), c.intValue(QStringLiteral("COL"))};
      // Children with any other name are skipped without error.
      if (c.name == QLatin1String("HEADER")) d.header << item;
      else if (c.name == QLatin1String("BODY")) d.body << item;
      else if (c.name == QLatin1String("BODY2")) d.body2 << item;
    }
  }
  *out = d;
  return true;
}

QString ProposeXlsDefName(const QString& caption, const QStringList& tabs) {
  auto taken = [&tabs](const QString& n) {
    for (const QString& t : tabs)
      if (t.compare(n, Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  QString name = caption;
  // Example: caption "Table" with tabs "table" and "TABLE1" tries Table, then Table1, then Table2,
  // and returns "Table2".
  for (int i = 1; taken(name); ++i) name = caption + QString::number(i);
  return name;
}

XlsDefCheck CheckXlsDef(bool kindSelected, const QString& name, const QStringList& otherTabs, int bodyTop,
                        int bodyCount, const QList<QList<XlsGridRow>>& grids) {
  if (!kindSelected) return {FormatMessage(QStringLiteral("%sを入力して下さい。"), {QStringLiteral("定義タイプ")}), QStringLiteral("cmbDataType")};
  const QString n = name.trimmed();
  if (n.isEmpty()) return {FormatMessage(QStringLiteral("%sを入力して下さい。"), {QStringLiteral("Excel定義名")}), QStringLiteral("txtName")};
  // Only a plain file name of the definitions' folder.
  const QString bad = DocumentNameError(n, QStringLiteral("Excel定義名"), false);
  if (!bad.isEmpty()) return {bad, QStringLiteral("txtName")};
  // Tabs are compared trimmed and without regard to case. A tab equal to the name fails as a
  // duplicate, so the definition's own tab must not be in otherTabs.
  for (const QString& t : otherTabs)
    if (t.trimmed().compare(n, Qt::CaseInsensitive) == 0)
      return {FormatMessage(QStringLiteral("同じ%sが既に存在しています。"), {QStringLiteral("Excel定義名")}), QStringLiteral("txtName")};
  if (bodyTop < 1) return {QStringLiteral("行の指定が無効です。"), QStringLiteral("txtBodyTop")};
  if (bodyCount < 1) return {QStringLiteral("行の指定が無効です。"), QStringLiteral("txtBodyCount")};
  for (int g = 0; g < grids.size(); ++g)
    for (int r = 0; r < grids[g].size(); ++r) {
      const XlsGridRow& row = grids[g][r];
      // Rows with a blank item are skipped, so their row and column texts may hold anything. In
      // other rows, a non-numeric value or one below 1 fails with the grid and row index for
      // focusing.
      if (row.item.trimmed().isEmpty()) continue;
      bool ok = false;
      const int rv = row.row.trimmed().toInt(&ok);
      if (!ok || rv < 1) return {QStringLiteral("行の指定が無効です。"), QStringLiteral("row"), g, r};
      const int cv = row.col.trimmed().toInt(&ok);
      if (!ok || cv < 1) return {QStringLiteral("桁の指定が無効です。"), QStringLiteral("col"), g, r};
    }
  return {};
}

bool SaveXlsDef(const QString& folder, const QString& name, const QString& loadedName, const XlsDefinition& d,
                QString* error) {
  const QString path = QDir(folder).filePath(name.trimmed() + QStringLiteral(".def"));
  // The new file is written first, so a failed write leaves the old definition in place. The old
  // file is removed only when it resolves to a different absolute path than the new one.
  if (!kxdoc::Write(path, XlsDefElement(d), error)) return false;
  const QString loaded = loadedName.trimmed();
  if (!loaded.isEmpty()) {
    const QString old = kxdoc::FindFile(folder, loaded, QStringLiteral("def"));
    if (!old.isEmpty() && QFileInfo(old).absoluteFilePath() != QFileInfo(path).absoluteFilePath()) QFile::remove(old);
  }
  return true;
}

}  // namespace kx::tools
