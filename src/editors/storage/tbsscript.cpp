#include "editors/storage/tbsscript.h"

#include "common/kxutils.h"

namespace kx {
namespace {

QString TbsBlockUnit(int index) {
  switch (index) {
    case 0: return QStringLiteral("G");
    case 1: return QStringLiteral("M");
    case 2: return QStringLiteral("K");
    default: return QString();
  }
}

// Integer value of a cell, 0 when it is not a number.
int TbsCellInt(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : 0;
}

bool TbsFilled(const StorageValue& v) { return !v.IsNull(); }

}  // namespace

QString TbsSegmentCountSql() {
  return QStringLiteral("SELECT COUNT(*) FROM DBA_SEGMENTS WHERE TABLESPACE_NAME = :TABLESPACE_NAME");
}

TbsScriptModel::TbsScriptModel() {
  cmbType.index = 0;
  chkOnline.checked = chkOnline.saved = true;
  chkLogging.checked = chkLogging.saved = true;
}

void TbsScriptModel::Save() {
  for (StorageValue* v : {&txtName, &cmbType, &txtInit, &cmbInit, &txtNext, &cmbNext, &txtMinimum, &cmbMinimum,
                          &txtLocalSize, &cmbLocalSize, &txtBlockSize, &cmbBlockSize, &txtMin, &txtMax, &txtPctInc,
                          &cmbExtManagement, &cmbSegManagement})
    v->Save();
  for (StorageFlag* f : {&chkOnline, &chkLogging, &chkReadOnly}) f->Save();
  grdFile.Save();
}

bool TbsScriptModel::IsCreate() const {
  if (isNew || sourceMode == StorageSourceMode::smText || sourcePageActive) return true;
  for (const StorageValue* v :
       {&cmbType, &txtBlockSize, &cmbBlockSize, &cmbExtManagement, &txtLocalSize, &cmbLocalSize, &cmbSegManagement})
    if (v->IsChanged()) return true;
  return false;
}

void TbsScriptModel::GetSourceCreate(QStringList& s) const {
  const QString name = QuoteName(txtName.text.trimmed(), useLowerName);
  const int kind = cmbType.index;
  const bool show = sourceMode == StorageSourceMode::smShow;
  s << (kind == 1   ? QStringLiteral("CREATE TEMPORARY TABLESPACE ")
        : kind == 2 ? QStringLiteral("CREATE UNDO TABLESPACE ")
                    : QStringLiteral("CREATE TABLESPACE ")) +
           name;
  const QString k = kind == 1 ? QStringLiteral("TEMPFILE") : QStringLiteral("DATAFILE");
  QStringList files;
  for (int r = 0; r < grdFile.Count(); ++r) {
    const QString fname = grdFile.Cell(r, tfcName);
    const QString size = grdFile.Cell(r, tfcSize).trimmed();
    QString line;
    if (!cloud) {
      if (fname.trimmed().isEmpty()) continue;
      line = (files.isEmpty() ? k + QChar(' ') : QStringLiteral("         ")) + QuoteLiteral(fname) +
             QStringLiteral(" SIZE ") + size + QStringLiteral("M REUSE ");
    } else {
      if (size.isEmpty()) continue;
      line = (files.isEmpty() ? k + QStringLiteral(" SIZE ") : QStringLiteral("         SIZE ")) + size +
             QStringLiteral("M ");
    }
    if (grdFile.Cell(r, tfcAutoExtend) == u"1" && TbsCellInt(grdFile.Cell(r, tfcIncrement)) > 0) {
      line += QStringLiteral("AUTOEXTEND ON NEXT ") + grdFile.Cell(r, tfcIncrement).trimmed() + QStringLiteral("M ");
      const QString mx = grdFile.Cell(r, tfcMaxSize).trimmed();
      line += TbsCellInt(mx) < 1 ? QStringLiteral("MAXSIZE UNLIMITED") : QStringLiteral("MAXSIZE ") + mx + QStringLiteral("M ");
    }
    files << line;
  }
  for (int i = 0; i + 1 < files.size(); ++i) files[i] += QChar(',');
  s << files;
  const QString localSize = txtLocalSize.text.trimmed() + StorageUnitLetter(cmbLocalSize.index);
  const auto extentLine = [&]() -> QString {
    if (cmbExtManagement.index == 0) return QStringLiteral("EXTENT MANAGEMENT DICTIONARY");
    if (cmbExtManagement.index == 1)
      return QStringLiteral("EXTENT MANAGEMENT LOCAL") +
             (TbsFilled(txtLocalSize) ? QStringLiteral(" UNIFORM SIZE ") + localSize : QStringLiteral(" AUTOALLOCATE"));
    return QString();
  };
  const auto segmentLine = [&]() -> QString {
    if (cmbSegManagement.index == 0) return QStringLiteral("SEGMENT SPACE MANAGEMENT AUTO");
    if (cmbSegManagement.index == 1) return QStringLiteral("SEGMENT SPACE MANAGEMENT MANUAL");
    return QString();
  };
  if (kind == 1) {
    if (dbVer >= 80100 && TbsFilled(txtLocalSize)) s << QStringLiteral("UNIFORM SIZE ") + localSize;
  } else if (kind == 2) {
    if (dbVer >= 80100 && !extentLine().isEmpty()) s << extentLine();
    if (dbVer >= 90000 && !cloud && !segmentLine().isEmpty()) s << segmentLine();
  } else {
    if ((show || scriptStorage) && cmbExtManagement.index == 0) {
      QString st;
      if (TbsFilled(txtInit)) st += QStringLiteral("INITIAL ") + txtInit.text.trimmed() + StorageUnitLetter(cmbInit.index);
      if (TbsFilled(txtNext)) st += QStringLiteral(" NEXT ") + txtNext.text.trimmed() + StorageUnitLetter(cmbNext.index);
      if (TbsFilled(txtMin)) st += QStringLiteral(" MINEXTENTS ") + txtMin.text.trimmed();
      if (TbsFilled(txtMax)) st += QStringLiteral(" MAXEXTENTS ") + txtMax.text.trimmed();
      if (TbsFilled(txtPctInc)) st += QStringLiteral(" PCTINCREASE ") + txtPctInc.text.trimmed();
      if (!st.isEmpty()) s << QStringLiteral("DEFAULT STORAGE(") + st + QChar(')');
      if (dbVer >= 80000 && TbsFilled(txtMinimum))
        s << QStringLiteral("MINIMUM EXTENT ") + txtMinimum.text.trimmed() + StorageUnitLetter(cmbMinimum.index);
    }
    if (dbVer >= 80000 && (show || scriptCacheLog))
      s << (chkLogging.checked ? QStringLiteral("LOGGING") : QStringLiteral("NOLOGGING"));
    s << (chkOnline.checked ? QStringLiteral("ONLINE") : QStringLiteral("OFFLINE"));
    if (dbVer >= 90000 && TbsFilled(txtBlockSize))
      s << QStringLiteral("BLOCKSIZE ") + txtBlockSize.text.trimmed() + TbsBlockUnit(cmbBlockSize.index);
    if (dbVer >= 80100 && !extentLine().isEmpty()) s << extentLine();
    if (dbVer >= 80100 && !segmentLine().isEmpty()) s << segmentLine();
  }
  if (kind == 0) s << inMemoryCreate;
  s << QStringLiteral("/");
}

void TbsScriptModel::GetSourceAlter(QStringList& s) const {
  const QString name = QuoteName(txtName.text.trimmed(), useLowerName);
  const QString head = QStringLiteral("ALTER TABLESPACE ") + name;
  const int kind = cmbType.index;
  const QString k = (kind == 0 || kind == 2) ? QStringLiteral("DATAFILE") : QStringLiteral("TEMPFILE");
  const auto autoExtend = [&](int r) -> QString {
    if (grdFile.Cell(r, tfcAutoExtend) != u"1" || TbsCellInt(grdFile.Cell(r, tfcIncrement)) == 0) return QString();
    QString t = QStringLiteral("AUTOEXTEND ON NEXT ") + grdFile.Cell(r, tfcIncrement).trimmed() + QChar('M');
    const QString mx = grdFile.Cell(r, tfcMaxSize).trimmed();
    t += TbsCellInt(mx) != 0 ? QStringLiteral(" MAXSIZE ") + mx + QChar('M') : QStringLiteral(" MAXSIZE UNLIMITED");
    return t;
  };
  const bool gridChanged = grdFile.IsChanged();
  if (!cloud && gridChanged) {
    for (int r = qMax(0, grdFile.SaveCount() - 1); r < grdFile.Count(); ++r) {
      if (grdFile.IsNull(r, tfcName)) continue;
      s << head + QStringLiteral(" ADD ") + k + QChar(' ') + QuoteLiteral(grdFile.Cell(r, tfcName)) +
               QStringLiteral(" SIZE ") + grdFile.Cell(r, tfcSize).trimmed() + QStringLiteral("M ") + autoExtend(r)
        << QStringLiteral("/");
    }
  }
  if (dbVer >= 80000 && chkLogging.IsChanged())
    s << head + (chkLogging.checked ? QStringLiteral(" LOGGING") : QStringLiteral(" NOLOGGING")) << QStringLiteral("/");
  {
    QString st;
    const auto ch = [](const StorageValue& v) { return v.IsChanged() && !v.IsNull(); };
    if ((txtInit.IsChanged() || cmbInit.IsChanged()) && TbsFilled(txtInit))
      st += QStringLiteral("INITIAL ") + txtInit.text.trimmed() + StorageUnitLetter(cmbInit.index);
    if ((txtNext.IsChanged() || cmbNext.IsChanged()) && TbsFilled(txtNext))
      st += QStringLiteral(" NEXT ") + txtNext.text.trimmed() + StorageUnitLetter(cmbNext.index);
    if (ch(txtMin)) st += QStringLiteral(" MINEXTENTS ") + txtMin.text.trimmed();
    if (ch(txtMax)) st += QStringLiteral(" MAXEXTENTS ") + txtMax.text.trimmed();
    if (ch(txtPctInc)) st += QStringLiteral(" PCTINCREASE ") + txtPctInc.text.trimmed();
    if (!st.isEmpty()) s << head + QStringLiteral(" DEFAULT STORAGE(") + st + QChar(')') << QStringLiteral("/");
  }
  if (dbVer >= 80000 && (txtMinimum.IsChanged() || cmbMinimum.IsChanged()) && TbsFilled(txtMinimum))
    s << head + QStringLiteral(" MINIMUM EXTENT ") + txtMinimum.text.trimmed() + StorageUnitLetter(cmbMinimum.index)
      << QStringLiteral("/");
  if (chkOnline.IsChanged())
    s << head + (chkOnline.checked ? QStringLiteral(" ONLINE") : QStringLiteral(" OFFLINE")) << QStringLiteral("/");
  if (chkReadOnly.IsChanged())
    s << head + (chkReadOnly.checked ? QStringLiteral(" READ ONLY") : QStringLiteral(" READ WRITE")) << QStringLiteral("/");
  if (gridChanged) {
    const int last = cloud ? grdFile.SaveCount() - 1 : grdFile.SaveCount() - 2;
    for (int r = 0; r <= last && r < grdFile.Count(); ++r) {
      if (grdFile.IsNull(r, tfcName)) continue;
      const QString prefix = cloud ? QString(head + QChar(' '))
                                   : QString(QStringLiteral("ALTER DATABASE ") + k + QChar(' ') +
                                             QuoteLiteral(grdFile.Cell(r, tfcName)) + QChar(' '));
      if (grdFile.ChangedCell(r, tfcSize))
        s << prefix + QStringLiteral("RESIZE ") + grdFile.Cell(r, tfcSize).trimmed() + QChar('M') << QStringLiteral("/");
      if (grdFile.ChangedCell(r, tfcIncrement) || grdFile.ChangedCell(r, tfcMaxSize) ||
          grdFile.ChangedCell(r, tfcAutoExtend)) {
        const QString on = autoExtend(r);
        s << prefix + (on.isEmpty() ? QStringLiteral("AUTOEXTEND OFF") : on) << QStringLiteral("/");
      }
    }
  }
  if (kind == 0) s << inMemoryAlter;
}

void TbsScriptModel::GetSourceDrop(QStringList& s, bool includingContents, bool cascadeConstraints) const {
  QString line = QStringLiteral("DROP TABLESPACE ") + QuoteName(txtName.text.trimmed(), useLowerName);
  if (includingContents) {
    line += QStringLiteral(" INCLUDING CONTENTS");
    if (cascadeConstraints) line += QStringLiteral(" CASCADE CONSTRAINTS");
  }
  s << line << QStringLiteral("/");
}

}  // namespace kx
