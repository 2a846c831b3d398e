/*
 * Builds In-Memory DDL text from the model's fields. GetTableClause makes the table-level clause,
 * GetSource combines it with per-column clauses into statement items, and Check validates the
 * column grid. Each StorageFlag, StorageValue and StorageGrid keeps a current and a saved value:
 * IsChange compares the two, and Save makes the current value the saved one, so IsChange is false
 * after Save until a field is edited. DialogResult runs GetSource on a copy with force set, which
 * gives the partition dialog the full clause regardless of changes.
 */
#include "editors/storage/inmemoryclause.h"

#include "common/kxutils.h"

namespace kx {
namespace {

// The marker for "no choice" in each combo and in the column compression cell; a field equal to it
// adds nothing to the clause.
const QString kImNone = QStringLiteral("未指定");
const QString kImCrLf = QStringLiteral("\r\n");

}  // namespace

// Sets the four combo values, both current and saved, to the none marker, so a fresh model reports
// no change for them.
InMemoryClauseModel::InMemoryClauseModel() {
  for (StorageValue* v : {&cmbTBLComp, &cmbTBLPriority, &cmbTBLDistribute, &cmbTBLDuplicate})
    v->text = v->savedText = kImNone;
}

// Any single changed field counts; dbVerEx, force, newObj, dropCreate and the name fields take no
// part in the comparison.
bool InMemoryClauseModel::IsChange() const {
  return chkTBLUse.IsChanged() || chkCOLUse.IsChanged() || cmbTBLComp.IsChanged() || cmbTBLPriority.IsChanged() ||
         cmbTBLDistribute.IsChanged() || cmbTBLDuplicate.IsChanged() || grdColumn.IsChanged();
}

void InMemoryClauseModel::Save() {
  chkTBLUse.Save();
  chkCOLUse.Save();
  for (StorageValue* v : {&cmbTBLComp, &cmbTBLPriority, &cmbTBLDistribute, &cmbTBLDuplicate}) v->Save();
  grdColumn.Save();
}

// An existing object gets an ALTER header line before the clause, while a new object gets the bare
// clause so the caller can place it inside CREATE.
QString InMemoryClauseModel::GetTableClause() const {
  // With nothing changed and no force there is nothing to write, so the result is empty.
  if (!IsChange() && !force) return QString();
  // In forced mode an unchecked table switch gives empty text rather than a NO INMEMORY clause.
  if (force && !chkTBLUse.checked) return QString();
  const bool tbs = objType == TObjectType::TABLESPACE;
  QString c;
  if (!newObj) {
    switch (objType) {
      case TObjectType::TABLE:
        c = QStringLiteral("ALTER TABLE ") + QuoteName(schema, useLowerName) + QChar('.') + QuoteName(objName, useLowerName);
        break;
      case TObjectType::MVIEW:
        c = QStringLiteral("ALTER MATERIALIZED VIEW ") + QuoteName(schema, useLowerName) + QChar('.') +
            QuoteName(objName, useLowerName);
        break;
      case TObjectType::TABLESPACE: c = QStringLiteral("ALTER TABLESPACE ") + QuoteName(objName, useLowerName); break;
      // Other types, such as PARTITION, get no header line, but the CR LF is still appended.
      default: break;
    }
    c += kImCrLf;
  }
  // Tablespaces take the DEFAULT form. Example: existing table S.T with the switch off gives
  // "ALTER TABLE S.T", CR LF, "NO INMEMORY", with the names as QuoteName renders them.
  if (!chkTBLUse.checked) return c + (tbs ? QStringLiteral("DEFAULT NO INMEMORY") : QStringLiteral("NO INMEMORY"));
  c += tbs ? QStringLiteral("DEFAULT INMEMORY") : QStringLiteral("INMEMORY");
  // NO MEMCOMPRESS is written as it stands; any other value gets the keyword, so FOR QUERY LOW
  // becomes "MEMCOMPRESS FOR QUERY LOW".
  if (cmbTBLComp.text != kImNone)
    c += kImCrLf + (cmbTBLComp.text == u"NO MEMCOMPRESS" ? cmbTBLComp.text : QStringLiteral("MEMCOMPRESS ") + cmbTBLComp.text);
  if (cmbTBLPriority.text != kImNone) c += kImCrLf + QStringLiteral("PRIORITY ") + cmbTBLPriority.text;
  if (cmbTBLDistribute.text != kImNone) c += kImCrLf + QStringLiteral("DISTRIBUTE ") + cmbTBLDistribute.text;
  // The duplicate combo's text is already the whole keyword, so it takes no prefix.
  if (cmbTBLDuplicate.text != kImNone) c += kImCrLf + cmbTBLDuplicate.text;
  return c;
}

bool InMemoryClauseModel::NeedsDropCreateWarning() const {
  // True only for a forced clause with both switches on, built for a materialized view that is
  // dropped and created again; the frame shows its warning in that case.
  return Active() && force && chkTBLUse.checked && chkCOLUse.checked && objType == TObjectType::MVIEW && dropCreate;
}

void InMemoryClauseModel::GetSource(QStringList& s) const {
  if (!Active()) return;
  const bool alter = !newObj;
  const QString c = GetTableClause();
  // Table-like means a table, or a materialized view that is altered in place; a re-created view
  // is left out of the forced column path.
  const bool tableLike = objType == TObjectType::TABLE || (objType == TObjectType::MVIEW && !dropCreate);
  // The column path needs both switches on, plus one of these: force on a table-like object, a new
  // object, or a grid changed since the last Save.
  if (chkTBLUse.checked && chkCOLUse.checked &&
      ((force && tableLike) || (!force && newObj) || (!force && grdColumn.IsChanged()))) {
    // For a new object the table clause is written once and the column clauses follow inside the
    // same CREATE. When altering, each column gets its own header-plus-clause statement.
    if (!alter) s << c;
    bool wrote = false;
    for (int r = 0; r < grdColumn.Count(); ++r) {
      const QString comp = grdColumn.Cell(r, imcComp);
      // Rows still at the none marker contribute nothing.
      if (comp == kImNone) continue;
      // When altering without force, only the rows changed since the last Save are written.
      if (alter && !force && !grdColumn.ChangedRow(r)) continue;
      const QString name = QuoteName(grdColumn.Cell(r, imcName), useLowerName);
      // An empty Use cell excludes the column, which gives "NO INMEMORY(name)".
      if (grdColumn.IsNull(r, imcUse)) {
        if (alter) s << c;
        s << QStringLiteral("NO INMEMORY(") + name + QChar(')');
        // Each ALTER statement is closed by a lone "/" item.
        if (alter) s << QStringLiteral("/");
        wrote = true;
      } else if (comp != u"DEFAULT") {
        if (alter) s << c;
        s << (comp == u"NO MEMCOMPRESS" ? QStringLiteral("INMEMORY NO MEMCOMPRESS(")
                                        : QStringLiteral("INMEMORY MEMCOMPRESS ") + comp + QChar('(')) +
                 name + QChar(')');
        if (alter) s << QStringLiteral("/");
        wrote = true;
      }
    }
    // If no column statement was written but a table-level combo changed, the table clause is
    // emitted once on its own.
    if (alter && chkTBLUse.checked && !wrote &&
        (cmbTBLComp.IsChanged() || cmbTBLPriority.IsChanged() || cmbTBLDistribute.IsChanged() ||
         cmbTBLDuplicate.IsChanged()))
      s << c;
    return;
  }
  // Column level switched off on an existing table or view: a plain NO INMEMORY statement comes
  // first, then the table clause is written again after it.
  if (alter && chkTBLUse.checked && !chkCOLUse.checked && chkCOLUse.IsChanged() &&
      (objType == TObjectType::TABLE || objType == TObjectType::MVIEW)) {
    s << (objType == TObjectType::TABLE ? QStringLiteral("ALTER TABLE ") : QStringLiteral("ALTER MATERIALIZED VIEW ")) +
             QuoteName(schema, useLowerName) + QChar('.') + QuoteName(objName, useLowerName)
      << QStringLiteral("NO INMEMORY") << QStringLiteral("/") << GetTableClause();
    return;
  }
  // Otherwise the table clause alone is written, and only ALTERs get the "/" item.
  if (!c.isEmpty()) {
    s << c;
    if (alter && (objType == TObjectType::TABLE || objType == TObjectType::MVIEW || objType == TObjectType::TABLESPACE))
      s << QStringLiteral("/");
  }
}

StorageCheckResult InMemoryClauseModel::Check(const QStringList& knownNames) const {
  StorageCheckResult res;
  // With the model inactive or column level off, the default result is returned untouched.
  if (!Active() || !chkCOLUse.checked) return res;
  for (int r = 0; r < grdColumn.Count(); ++r) {
    const QString name = grdColumn.Cell(r, imcName);
    QString msg;
    int col = imcName;
    // Names missing from knownNames fail first. The frame always adds an empty entry, so blank
    // rows pass this test.
    if (!knownNames.contains(name)) {
      msg = QStringLiteral("未定義の項目名が使用されています。");
    } else {
      // Each row is compared only with later rows, so a duplicate pair is reported at its first
      // row.
      for (int o = r + 1; o < grdColumn.Count() && msg.isEmpty(); ++o)
        if (grdColumn.Cell(o, imcName) == name) msg = QStringLiteral("項目名が重複しています。");
      // Rows with a blank name need no compression; a named row with an empty compression cell
      // fails on the compression column.
      if (msg.isEmpty() && !name.isEmpty() && grdColumn.Cell(r, imcComp).isEmpty()) {
        msg = QStringLiteral("列情報の圧縮方法を指定して下さい。");
        col = imcComp;
      }
    }
    if (!msg.isEmpty()) {
      res.ok = false;
      res.message = msg;
      res.field = QStringLiteral("grdColumn");
      // Model row r is grid row r + 1 in the frame, where row 0 holds the header.
      res.row = r + 1;
      res.col = col;
      // Stops at the first failing row.
      return res;
    }
  }
  return res;
}

GTIMPTInf InMemoryClauseModel::DialogResult() const {
  GTIMPTInf inf;
  inf.bUsed = chkTBLUse.checked;
  // When unused, only bUsed is set and the other fields keep their defaults.
  if (!inf.bUsed) return inf;
  inf.sComp = cmbTBLComp.text;
  inf.sPri = cmbTBLPriority.text;
  inf.sDis = cmbTBLDistribute.text;
  inf.sDup = cmbTBLDuplicate.text;
  // Force is set on a copy, so this model's flags stay as they were.
  InMemoryClauseModel forced = *this;
  forced.force = true;
  QStringList items;
  forced.GetSource(items);
  // Each item ends with CR LF, so a multi-line item becomes several lines.
  for (const QString& item : items) inf.sSQL += item + kImCrLf;
  return inf;
}

}  // namespace kx
