/*
 * Holds the storage frame's state without widgets and turns it into DDL. StorageGrid keeps a
 * partition grid's rows beside a saved copy, so that cells, rows and the whole grid can be
 * compared with what was loaded. Each row also carries its load position and optional external and
 * In-Memory records. StorageModel follows the host protocol: Init builds the storage type list
 * once, Save snapshots every value, flag and grid, Check validates the active page, and IsCreate
 * chooses between re-creating and altering. The GetSource builders then append CREATE clauses,
 * bare ALTER clause lines, partition statements or MOVE statements. ApplyVisibility decides which
 * values the builders may write and is re-run by Init, SelectStorageType and MakeStorageType.
 */
#include "editors/storage/storagemodel.h"

#include "common/kxutils.h"
#include "common/objtypes.h"

namespace kx {
namespace {

// Indent of a partition's attribute lines inside CREATE, and of the clauses under an ADD, MODIFY
// or MOVE PARTITION head.
const QString kStorageIndent8 = QStringLiteral("        ");

// Index (46) and constraint (66) hosts rebuild a partition where the other hosts move it.
bool StorageModelIsRebuildHost(int objType) { return objType == 46 || objType == 66; }

// Joins text such as a trailing comma to the clause just written; on an empty list the text
// becomes a line of its own.
void StorageModelAppendToLast(QStringList& out, const QString& text) {
  if (out.isEmpty())
    out << text;
  else
    out.last() += text;
}

// row and col stay -1 for failures that point at a plain field. Callers pass row + 1 because the
// result uses 1-based grid rows.
StorageCheckResult StorageModelFail(const QString& message, const QString& field, int row = -1, int col = -1) {
  StorageCheckResult r;
  r.ok = false;
  r.message = message;
  r.field = field;
  r.row = row;
  r.col = col;
  return r;
}

}  // namespace

// ---- StorageGrid ----

QString StorageGrid::Cell(int row, int col) const {
  // Out-of-range rows or columns read as an empty string rather than failing, so callers may probe
  // row 0 of an empty grid.
  if (row < 0 || row >= rows.size()) return QString();
  const QStringList& cells = rows[row].cells;
  return col >= 0 && col < cells.size() ? cells[col] : QString();
}

void StorageGrid::SetCell(int row, int col, const QString& text) {
  // Writes outside the grid are dropped silently.
  if (row < 0 || row >= rows.size() || col < 0 || col >= cols_) return;
  rows[row].cells[col] = text;
}

QString StorageGrid::SavedCell(int row, int col) const {
  // Rows added after the last Save have no saved row and read as empty, so every filled cell of a
  // new row counts as changed.
  if (row < 0 || row >= saved_.size()) return QString();
  return col >= 0 && col < saved_[row].size() ? saved_[row][col] : QString();
}

bool StorageGrid::ChangedCell(int row, int col) const { return Cell(row, col) != SavedCell(row, col); }

bool StorageGrid::ChangedRow(int row) const {
  for (int c = 0; c < cols_; ++c)
    if (ChangedCell(row, c)) return true;
  return false;
}

bool StorageGrid::IsChanged() const {
  // A different row count is a change on its own, even when all surviving rows match their saved
  // cells.
  if (Count() != SaveCount()) return true;
  for (int r = 0; r < Count(); ++r)
    if (ChangedRow(r)) return true;
  return false;
}

void StorageGrid::Save() {
  // Only the cell texts are kept; load positions and the external and In-Memory records are not
  // part of the snapshot.
  saved_.clear();
  for (const StorageGridRow& row : rows) saved_ << row.cells;
}

void StorageGrid::Clear() {
  rows.clear();
  // A grid that keeps an entry row gets one blank row back, so Count() is 1 rather than 0 after
  // clearing.
  if (!keepsEmptyRow_) return;
  StorageGridRow empty;
  for (int c = 0; c < cols_; ++c) empty.cells << QString();
  rows << empty;
}

int StorageGrid::AddRow(const QStringList& cells, int loadPos) {
  StorageGridRow row;
  // Cells are padded or cut to exactly cols_, e.g. three cells in a five-column grid become five,
  // two of them empty.
  row.cells = cells;
  while (row.cells.size() < cols_) row.cells << QString();
  while (row.cells.size() > cols_) row.cells.removeLast();
  row.loadPos = loadPos;
  // Where an empty entry row is kept, the new row goes in front of it (index Count()-1, or 0 for
  // an empty grid); otherwise it is appended. The index used is returned.
  const int at = keepsEmptyRow_ ? qMax(0, Count() - 1) : Count();
  rows.insert(at, row);
  return at;
}

// ---- StorageModel: set-up ----

StorageModel::StorageModel(const StorageHostContext& context) : ctx(context) {
  // Logging and the on-commit transaction choice start checked in both their current and saved
  // state, so a fresh model reports no change for them.
  chkLogging.checked = chkLogging.saved = true;
  rdoTransaction.checked = rdoTransaction.saved = true;
}

// Schema, name and newness are taken on every call, but the type list is built only once: a second
// Init keeps the list and the selected type.
void StorageModel::Init(const QString& s, const QString& name, bool isNew) {
  schema = s;
  objectName = name;
  newObj = isNew;
  if (!typeList.isEmpty()) return;
  // The last argument tells the list builder whether the base table is partitioned (single-level
  // or composite), so baseMode only takes effect if it is set before the first Init.
  typeList = StorageTypeList(ctx.objType, ctx.dbVer,
                             IsSingleLevelPartitioning(baseMode) || IsCompositePartitioning(baseMode));
  // The first caption is selected; an empty list leaves the text empty.
  storageType.text = typeList.value(0);
  storageType.index = 0;
  ApplyVisibility();
}

// Every storage value starts visible and is then hidden by host type, server version and active
// storage type. These later rules only hide, so their order does not matter.
void StorageModel::ApplyVisibility() {
  const int ot = ctx.objType;
  const bool table = ot == 45, indexHost = ot == 46 || ot == 66, mview = ot == 61, mlog = ot == 62;
  const TStorageType t = ActiveStorageType();
  const bool iot = t == TStorageType::ptIndexOrganized;
  for (StorageValue* v : {&txtPctFree, &txtPctUsed, &txtTrnInit, &txtTrnMax, &cmbTBS, &txtInit, &cmbInit,
                          &txtNext, &cmbNext, &txtPctInc, &txtMin, &txtMax, &txtList, &txtListG, &cmbBufPool})
    v->visible = true;
  if (indexHost) txtPctUsed.visible = false;
  if (mview || mlog) txtList.visible = txtListG.visible = cmbBufPool.visible = false;
  if (ctx.dbVer < 80000) cmbBufPool.visible = false;
  if (ctx.dbVer < 70200) txtList.visible = txtListG.visible = false;
  if (iot) txtPctUsed.visible = false;

  // Compress is shown only for a table or materialized view with normal storage and a finer
  // version above 9020002.
  chkCompress.visible = (table || mview) && ctx.dbVerEx > 9020002 && t == TStorageType::ptNormal;
  chkMapping.visible = iot && ctx.dbVer > 89999;
  chkOverFlow.visible = iot;
  txtPctThreshold.visible = iot;
  // Cache is hidden for index and constraint hosts, and version-gated for materialized views and
  // their logs. For tables it is hidden only when index-organized or external; clusters keep it.
  if (indexHost)
    chkCache.visible = false;
  else if (mview || mlog)
    chkCache.visible = ctx.dbVer > 79999;
  else
    chkCache.visible = !(table && (iot || t == TStorageType::ptExternal));
  chkRowMovement.visible = table && ctx.dbVer > 80099 && !iot && t != TStorageType::ptExternal;
  // Logging follows the page rather than the host: it shows for any storage type that lands on the
  // default page.
  chkLogging.visible = StoragePageOf(t) == StoragePage::Default && ctx.dbVer > 79999;
}

void StorageModel::SelectStorageType(TStorageType type) {
  const QString caption = StorageTypeCaption(type);
  // A caption absent from the current list leaves the text empty and the index at -1.
  storageType.text = typeList.contains(caption) ? caption : QString();
  storageType.index = static_cast<int>(typeList.indexOf(caption));
  // Switching to a partitioned type empties both key fields and both grids, so rows typed for
  // another method are not carried over.
  if (IsPartitionedStorage(type)) {
    txtPartItem.text.clear();
    txtSubPartItem.text.clear();
    grdPartition.Clear();
    grdSubPartition.Clear();
  }
  ApplyVisibility();
}

void StorageModel::MakeStorageType(TMakeStorageType kind) {
  // Rebuilds the caption list for the hybrid or blockchain variant and keeps the selected caption
  // when the new list still has it.
  const QString remembered = storageType.text;
  const bool wasChanged = storageType.IsChanged();
  typeList = MakeStorageTypeList(kind, ctx.dbVer);
  // The two flags follow the kind, so any other kind clears both.
  hybrid = kind == TMakeStorageType::eHYBRIDPARTITION;
  blockChain = kind == TMakeStorageType::eBLOCKCHAIN;
  // If the type was changed since Save, the saved selection is wiped so the type stays changed,
  // which IsCreate then sees. Otherwise the kept selection becomes the saved one, so the switch
  // itself is not a change.
  if (wasChanged) {
    storageType.savedText.clear();
    storageType.savedIndex = -1;
  }
  const int at = static_cast<int>(typeList.indexOf(remembered));
  storageType.text = at >= 0 ? remembered : QString();
  storageType.index = at;
  if (!wasChanged) storageType.Save();
  ApplyVisibility();
}

int StorageModel::AddPartition(const QString& name) {
  QStringList cells;
  // The new row holds the given name and the active method's default bound as its second cell;
  // AddRow pads the rest.
  cells << name << DefaultPartitionBound(ActiveStorageType());
  return grdPartition.AddRow(cells);
}

void StorageModel::InitObjInf() {
  // Forgets the hybrid attribute edits and the blockchain change flag; the rest of bct stays.
  hypt = GTEXPTObjInf();
  bct.bChanged = false;
}

// ---- Validation and change detection ----

StorageCheckResult StorageModel::Check() const {
  // Only the active page is checked, and the first failure is returned, in field-then-row order.
  // An empty result (ok true) lets the host compile.
  const TStorageType t = ActiveStorageType();
  const StoragePage page = ActivePage();
  if (page == StoragePage::Partition) {
    if (txtPartItem.IsNull()) return StorageModelFail(QStringLiteral("パーティション列名を指定して下さい。"), "txtPartItem");
    int counted = 0;
    for (int r = 0; r < grdPartition.Count(); ++r) {
      // A row without a name is skipped unless another cell is filled, which is reported at its
      // name cell. Such rows do not count towards the one partition required.
      if (grdPartition.IsNull(r, spcName)) {
        for (int c = 1; c < spcPartColCount; ++c)
          if (!grdPartition.IsNull(r, c))
            return StorageModelFail(QStringLiteral("パーティション名を指定して下さい。"), "grdPartition", r + 1, spcName);
        continue;
      }
      ++counted;
      // Range rows need an upper bound and list rows a value list; other methods may leave the
      // bound blank.
      if (t == TStorageType::ptRange && grdPartition.IsNull(r, spcBound))
        return StorageModelFail(QStringLiteral("上限値を指定して下さい。"), "grdPartition", r + 1, spcBound);
      if (t == TStorageType::ptList && grdPartition.IsNull(r, spcBound))
        return StorageModelFail(QStringLiteral("値リストを指定して下さい。"), "grdPartition", r + 1, spcBound);
    }
    if (counted == 0) return StorageModelFail(QStringLiteral("パーティションを１つ以上指定して下さい。"), "grdPartition");
    if (IsCompositePartitioning(t)) {
      if (txtSubPartItem.IsNull())
        return StorageModelFail(QStringLiteral("サブパーティション列名を指定して下さい。"), "txtSubPartItem");
      const bool rangeSub = t == TStorageType::ptRangeRange || t == TStorageType::ptListRange;
      const bool listSub = t == TStorageType::ptRangeList || t == TStorageType::ptListList;
      for (int r = 0; r < grdSubPartition.Count(); ++r) {
        // A subpartition row needs a parent partition when any other cell is filled. It needs a
        // subpartition name when the bound or a later cell is filled. Rows blank in those ways are
        // skipped.
        bool other = false;
        for (int c = 1; c < sscSubColCount; ++c) other = other || !grdSubPartition.IsNull(r, c);
        if (grdSubPartition.IsNull(r, sscPartition)) {
          if (other)
            return StorageModelFail(QStringLiteral("パーティション名を指定して下さい。"), "grdSubPartition", r + 1,
                                    sscPartition);
          continue;
        }
        bool fromBound = false;
        for (int c = sscBound; c < sscSubColCount; ++c) fromBound = fromBound || !grdSubPartition.IsNull(r, c);
        if (grdSubPartition.IsNull(r, sscName)) {
          if (fromBound)
            return StorageModelFail(QStringLiteral("サブパーティション名を指定して下さい。"), "grdSubPartition", r + 1,
                                    sscName);
          continue;
        }
        // The bound is required only for range or list subpartitioning; hash subpartitions may
        // leave it blank.
        if (rangeSub && grdSubPartition.IsNull(r, sscBound))
          return StorageModelFail(QStringLiteral("上限値を指定して下さい。"), "grdSubPartition", r + 1, sscBound);
        if (listSub && grdSubPartition.IsNull(r, sscBound))
          return StorageModelFail(QStringLiteral("値リストを指定して下さい。"), "grdSubPartition", r + 1, sscBound);
      }
    }
    // Changes that the ALTER script could not carry out as asked.
    if (!newObj) {
      for (int r = 0; r < grdPartition.Count(); ++r) {
        const StorageGridRow& row = grdPartition.rows[r];
        // Only named rows read from the dictionary (loadPos not 0) are compared with their saved
        // state.
        if (row.loadPos == 0 || grdPartition.Cell(r, spcName).isEmpty()) continue;
        // Clearing a loaded partition's tablespace is refused, because the ALTER builders write a
        // tablespace move only for a non-empty value.
        if (grdPartition.ChangedCell(r, spcTablespace) && grdPartition.IsNull(r, spcTablespace))
          return StorageModelFail(QStringLiteral("表領域を指定して下さい。"), "grdPartition", r + 1, spcTablespace);
        // Clearing the external flag of a loaded partition means dropping it, so this failure is
        // marked askToConfirm. Once dropExternalConfirmed is set, the check passes and
        // AlterExistingPartition writes the DROP PARTITION.
        if (row.ext && row.ext->bChanged && !row.ext->tEXPTInf.bUsed && !dropExternalConfirmed) {
          StorageCheckResult res = StorageModelFail(
              QStringLiteral("パーティション ") + grdPartition.Cell(r, spcName).trimmed() +
                  QStringLiteral(" の外部パーティションを解除するには、パーティションを削除する必要があります。\r\n"
                                 "パーティションのデータは失われます。削除してよろしいですか？"),
              "grdPartition", r + 1, spcExternal);
          res.askToConfirm = true;
          return res;
        }
      }
      for (int r = 0; r < grdSubPartition.Count(); ++r) {
        if (grdSubPartition.IsNull(r, sscPartition) || grdSubPartition.rows[r].loadPos == 0) continue;
        if (grdSubPartition.ChangedCell(r, sscTablespace) && grdSubPartition.IsNull(r, sscTablespace))
          return StorageModelFail(QStringLiteral("表領域を指定して下さい。"), "grdSubPartition", r + 1, sscTablespace);
      }
    }
    return {};
  }
  if (page == StoragePage::Cluster && cmbCluster.IsNull())
    return StorageModelFail(QStringLiteral("クラスタを指定して下さい。"), "cmbCluster");
  // The threshold is checked only when it is visible and filled on an index-organized default
  // page. It must parse as an integer from 1 to 50, so 0, 51 or 12.5 all fail.
  if (page == StoragePage::Default && t == TStorageType::ptIndexOrganized && txtPctThreshold.visible &&
      !txtPctThreshold.IsNull()) {
    bool ok = false;
    const int v = txtPctThreshold.text.trimmed().toInt(&ok);
    if (!ok || v < 1 || v > 50)
      return StorageModelFail(QStringLiteral("しきい値は1～50%の範囲で指定して下さい。"), "txtPctThreshold");
  }
  return {};
}

void StorageModel::Save() {
  // Snapshots every value, flag and both grids, so later change tests and the ALTER builders
  // compare against this state.
  for (StorageValue* v : {&storageType, &cmbTBS, &txtInit, &cmbInit, &txtNext, &cmbNext, &txtPctInc, &txtMin,
                          &txtMax, &txtPctFree, &txtPctUsed, &txtTrnInit, &txtTrnMax, &txtList, &txtListG,
                          &cmbBufPool, &txtPartItem, &txtSubPartItem, &cmbCluster, &txtPctThreshold,
                          &txtIOTPctFree, &txtIOTPctUsed, &txtIOTTrnInit, &txtIOTTrnMax, &cmbIOTTBS, &txtIOTInit,
                          &cmbIOTInit, &txtIOTNext, &cmbIOTNext, &txtIOTPctInc, &txtIOTMin, &txtIOTMax,
                          &txtIOTList, &txtIOTListG, &cmbIOTBufPool})
    v->Save();
  for (StorageFlag* f : {&chkCache, &chkLogging, &chkRowMovement, &chkCompress, &chkMapping, &chkOverFlow,
                         &rdoTransaction, &rdoSession})
    f->Save();
  grdPartition.Save();
  grdSubPartition.Save();
  // The blockchain record is copied whole, so BlockChainAlterLines compares retention and LOCKED
  // against the loaded values.
  bctSaved = bct;
}

bool StorageModel::IsCreate() const {
  // Any change to the listed values, the on-commit choice or the IOT mapping and overflow flags
  // means the object is re-created. PCTFREE, PCTUSED, the transaction counts, NEXT, MAXEXTENTS,
  // PCTINCREASE, the buffer pool and the cache, logging, row movement and compress flags are not
  // listed, so changing only those leaves the object to ALTER.
  for (const StorageValue* v : {&storageType, &cmbTBS, &txtInit, &txtMin, &txtList, &txtListG, &txtPartItem,
                                &cmbCluster, &txtSubPartItem, &txtPctThreshold, &cmbIOTTBS, &txtIOTPctFree,
                                &txtIOTPctUsed, &txtIOTTrnInit, &txtIOTTrnMax, &txtIOTInit, &cmbIOTInit,
                                &txtIOTNext, &cmbIOTNext, &txtIOTPctInc, &txtIOTMin, &txtIOTMax, &txtIOTList,
                                &txtIOTListG, &cmbIOTBufPool})
    if (v->text != v->savedText) return true;
  for (const StorageFlag* f : {&rdoTransaction, &rdoSession, &chkMapping, &chkOverFlow})
    if (f->IsChanged()) return true;
  // The loaded rows are walked in order, all but the last. A re-create is needed when a loaded
  // row's loadPos no longer matches its rank among loaded rows, or its bound changed. E.g. loaded
  // positions 1 and 3 left after deleting the second give counter 2 against 3. New rows (loadPos
  // 0) are skipped here.
  if (grdPartition.IsChanged()) {
    int counter = 0;
    for (int r = 0; r < grdPartition.Count() - 1; ++r) {
      const int pos = grdPartition.rows[r].loadPos;
      if (pos == 0) continue;
      ++counter;
      if (pos != counter || grdPartition.ChangedCell(r, spcBound)) return true;
    }
    // A different row count forces re-creation even when every loaded row kept its place.
    if (grdPartition.Count() != grdPartition.SaveCount()) return true;
  }
  // Subpartitions follow the same rule; a changed parent partition cell also forces re-creation.
  if (grdSubPartition.IsChanged()) {
    int counter = 0;
    for (int r = 0; r < grdSubPartition.Count() - 1; ++r) {
      const int pos = grdSubPartition.rows[r].loadPos;
      if (pos == 0) continue;
      ++counter;
      if (pos != counter || grdSubPartition.ChangedCell(r, sscPartition) || grdSubPartition.ChangedCell(r, sscBound))
        return true;
    }
    if (grdSubPartition.Count() != grdSubPartition.SaveCount()) return true;
  }
  // Hybrid and blockchain settings force re-creation only when their record is marked both changed
  // and create. The external page reports its own need through externalDropCreate.
  if (hypt.bChanged && hypt.bCreate) return true;
  if (bct.bChanged && bct.bCreate) return true;
  return externalDropCreate;
}

bool StorageModel::IsChangeHybrid() const {
  // A hybrid table with edited attributes counts at once. Otherwise only range or list storage is
  // examined.
  if (hybrid && hypt.bChanged) return true;
  const TStorageType t = ActiveStorageType();
  if (t != TStorageType::ptRange && t != TStorageType::ptList) return false;
  for (int r = 0; r < grdPartition.Count(); ++r) {
    const StorageGridRow& row = grdPartition.rows[r];
    if (grdPartition.IsNull(r, spcName) || !row.ext) continue;
    const QString flag = grdPartition.Cell(r, spcExternal);
    // A named row with an external record counts when its external cell holds the used caption and
    // the row or the record changed. It also counts when the cell holds the unused caption and the
    // record changed.
    if (flag == u"使用" && (grdPartition.ChangedRow(r) || row.ext->bChanged)) return true;
    if (flag == u"未使用" && row.ext->bChanged) return true;
  }
  return false;
}

// ---- Builders: shared pieces ----

bool StorageModel::Group(bool flag) const {
  // In editor output (the table editor compiling, or show mode) every clause group is written; in
  // script output only the groups whose option is on.
  const bool show = ctx.callFromTable || ctx.sourceMode == StorageSourceMode::smShow;
  return show || flag;
}

bool StorageModel::Gate() const {
  // False only in editor output with the show-storage option off, which silences the builders that
  // test it. Script output always passes and relies on the groups.
  const bool show = ctx.callFromTable || ctx.sourceMode == StorageSourceMode::smShow;
  return !(show && !ctx.showStorageSource);
}

// Names are trimmed before quoting, so a cell with stray blanks still quotes the bare name.
QString StorageModel::Q(const QString& name) const { return QuoteName(name.trimmed(), ctx.useLowerName); }

QString StorageModel::Head(bool forMove) const {
  // A move always names the table type (45). For a materialized view log host (62), ON follows the
  // type name before schema.name.
  QString h = QStringLiteral("ALTER ") + GetObjectTypeName(forMove ? 45 : ctx.objType) + QChar(' ');
  if (!forMove && ctx.objType == 62) h += QStringLiteral("ON ");
  return h + Q(schema) + QChar('.') + Q(objectName);
}

QString StorageModel::TableStorageText(bool iot) const {
  const StorageValue& init = iot ? txtIOTInit : txtInit;
  const StorageValue& initU = iot ? cmbIOTInit : cmbInit;
  const StorageValue& next = iot ? txtIOTNext : txtNext;
  const StorageValue& nextU = iot ? cmbIOTNext : cmbNext;
  const StorageValue& mn = iot ? txtIOTMin : txtMin;
  const StorageValue& mx = iot ? txtIOTMax : txtMax;
  const StorageValue& inc = iot ? txtIOTPctInc : txtPctInc;
  const StorageValue& fl = iot ? txtIOTList : txtList;
  const StorageValue& flg = iot ? txtIOTListG : txtListG;
  const StorageValue& bp = iot ? cmbIOTBufPool : cmbBufPool;
  // Each piece is written only when its own value is visible and filled, with the unit letter
  // taken from the unit box's index.
  auto on = [](const StorageValue& v) { return v.visible && !v.IsNull(); };
  QString s;
  if (on(init)) s += QStringLiteral("INITIAL ") + init.text.trimmed() + StorageUnitLetter(initU.index);
  if (on(next)) s += QStringLiteral(" NEXT ") + next.text.trimmed() + StorageUnitLetter(nextU.index);
  if (on(mn)) s += QStringLiteral(" MINEXTENTS ") + mn.text.trimmed();
  if (on(mx)) s += QStringLiteral(" MAXEXTENTS ") + mx.text.trimmed();
  if (on(inc)) s += QStringLiteral(" PCTINCREASE ") + inc.text.trimmed();
  if (on(fl)) s += QStringLiteral(" FREELISTS ") + fl.text.trimmed();
  if (on(flg)) s += QStringLiteral(" FREELIST GROUPS ") + flg.text.trimmed();
  // The buffer pool is written whenever it is visible with index 0 to 2; no selection (index -1)
  // writes nothing.
  if (bp.visible) {
    static const char* const pools[] = {" BUFFER_POOL KEEP", " BUFFER_POOL RECYCLE", " BUFFER_POOL DEFAULT"};
    if (bp.index >= 0 && bp.index < 3) s += QString::fromLatin1(pools[bp.index]);
  }
  return s;
}

// Storage text of one partition row: every filled cell whose table-level
// twin is shown, or with `onlyChanged` the changed and filled cells.
QString StorageModel::PartStorageText(int row, bool onlyChanged, bool withFreeLists) const {
  // Each piece pairs a grid column with its keyword, a fixed unit and the table-level value whose
  // visibility gates it. INITIAL and NEXT cells always get K appended.
  struct Piece {
    int col;
    const char* word;
    const char* unit;
    const StorageValue* twin;
  };
  const Piece pieces[] = {
      {spcInitial, "INITIAL ", "K", &txtInit},          {spcNext, " NEXT ", "K", &txtNext},
      {spcMinExt, " MINEXTENTS ", "", &txtMin},         {spcMaxExt, " MAXEXTENTS ", "", &txtMax},
      {spcPctInc, " PCTINCREASE ", "", &txtPctInc},     {spcFreeLists, " FREELISTS ", "", &txtList},
      {spcFreeListGroups, " FREELIST GROUPS ", "", &txtListG}, {spcBufferPool, " BUFFER_POOL ", "", &cmbBufPool},
  };
  QString s;
  for (const Piece& p : pieces) {
    // withFreeLists false leaves out the free-list pieces, which AlterExistingPartition writes in
    // a statement of their own.
    if (!withFreeLists && (p.col == spcFreeLists || p.col == spcFreeListGroups)) continue;
    if (grdPartition.IsNull(row, p.col)) continue;
    // With onlyChanged the twin's visibility is ignored, and only changed, filled cells are
    // written.
    if (onlyChanged ? !grdPartition.ChangedCell(row, p.col) : !p.twin->visible) continue;
    s += QString::fromLatin1(p.word) + grdPartition.Cell(row, p.col).trimmed() + QString::fromLatin1(p.unit);
  }
  return s;
}

// PCTFREE .. STORAGE of a partition inside CREATE (script groups apply).
void StorageModel::AppendPartAttrs(int row, QStringList& out) const {
  const auto cell = [&](int c) { return grdPartition.Cell(row, c).trimmed(); };
  // Each attribute needs a filled cell and a visible table-level twin; in script output the groups
  // further decide which kinds appear.
  const auto on = [&](int c, const StorageValue& twin) { return twin.visible && !grdPartition.IsNull(row, c); };
  if (Group(ctx.groups.Pct)) {
    if (on(spcPctFree, txtPctFree)) out << kStorageIndent8 + QStringLiteral("PCTFREE ") + cell(spcPctFree);
    if (on(spcPctUsed, txtPctUsed)) out << kStorageIndent8 + QStringLiteral("PCTUSED ") + cell(spcPctUsed);
  }
  if (Group(ctx.groups.Trn)) {
    if (on(spcIniTrans, txtTrnInit)) out << kStorageIndent8 + QStringLiteral("INITRANS ") + cell(spcIniTrans);
    if (on(spcMaxTrans, txtTrnMax)) out << kStorageIndent8 + QStringLiteral("MAXTRANS ") + cell(spcMaxTrans);
  }
  if (Group(ctx.groups.TBS) && on(spcTablespace, cmbTBS))
    out << kStorageIndent8 + QStringLiteral("TABLESPACE ") + Q(cell(spcTablespace));
  if (Group(ctx.groups.Storage)) {
    const QString st = PartStorageText(row, false, true);
    if (!st.isEmpty()) out << kStorageIndent8 + QStringLiteral("STORAGE(") + st + QChar(')');
  }
}

void StorageModel::AppendInMemory(const std::shared_ptr<GTIMPTObjInf>& im, const QString& indent, bool versionGate,
                                  bool onlyChanged, QStringList& out) const {
  // A missing record writes nothing, and with onlyChanged an unchanged one also writes nothing.
  if (!im) return;
  if (onlyChanged && !im->bChanged) return;
  // A used record writes its stored clause, split into lines, each line prefixed with the indent.
  // An unused one writes NO INMEMORY unless versionGate is set and the finer version is 12010001
  // or lower.
  if (im->tIMPTInf.bUsed) {
    for (const QString& line : SplitInMemoryClause(im->tIMPTInf.sSQL)) out << indent + line;
  } else if (!versionGate || ctx.dbVerEx > 12010001) {
    out << indent + QStringLiteral("NO INMEMORY");
  }
}

// The subpartition block of one partition as lines, without the
// surrounding parentheses and without the last comma; empty when none.
QString StorageModel::SubPartitionText(const QString& partName, bool forLocal, bool onlyChangedIm) const {
  if (!Group(ctx.groups.Storage)) return QString();
  const TStorageType t = forLocal ? baseMode : ActiveStorageType();
  QStringList lines;
  for (int r = 0; r < grdSubPartition.Count(); ++r) {
    // Rows belong to partName when their parent cell equals it exactly, untrimmed.
    if (grdSubPartition.IsNull(r, sscPartition) || grdSubPartition.Cell(r, sscPartition) != partName) continue;
    QString line = QStringLiteral("            SUBPARTITION ") + Q(grdSubPartition.Cell(r, sscName));
    const QString bound = grdSubPartition.Cell(r, sscBound);
    const QString tbs = grdSubPartition.Cell(r, sscTablespace).trimmed();
    // For a local index, a subpartition carries only its name and tablespace, on one line.
    if (forLocal) {
      if (!tbs.isEmpty()) line += QStringLiteral(" TABLESPACE ") + Q(tbs);
      lines << line + QChar(',');
      continue;
    }
    // Otherwise the bound follows the subpartitioning method: VALUES LESS THAN for range, VALUES
    // for list, nothing for hash.
    if (t == TStorageType::ptRangeRange || t == TStorageType::ptListRange)
      line += QStringLiteral(" VALUES LESS THAN (") + bound + QChar(')');
    else if (t == TStorageType::ptRangeList || t == TStorageType::ptListList)
      line += QStringLiteral(" VALUES (") + bound + QChar(')');
    lines << line;
    // For CREATE (onlyChangedIm false) every record is written under the version gate; for ADD
    // PARTITION only changed records are written, without the gate.
    AppendInMemory(grdSubPartition.rows[r].im, QString(16, QChar(' ')), !onlyChangedIm, onlyChangedIm, lines);
    if (!tbs.isEmpty()) lines << QString(16, QChar(' ')) + QStringLiteral("TABLESPACE ") + Q(tbs);
    // Each subpartition's last line gets a comma, and the final one is chopped below. Lines are
    // joined with newlines, and callers split them again.
    lines.last() += QChar(',');
  }
  if (lines.isEmpty()) return QString();
  lines.last().chop(1);
  return lines.join(QStringLiteral("\n"));
}

// ---- CREATE ----

void StorageModel::GetSourceCreate(QStringList& source) const {
  // Appends the clauses that follow the object's column list in CREATE. Blockchain lines come
  // first, then the default-page attributes, then the hybrid attributes, and then the block of the
  // active page.
  if (!Gate()) return;
  const TStorageType t = ActiveStorageType();
  const StoragePage page = ActivePage();
  const bool editorMode = ctx.callFromTable || ctx.sourceMode == StorageSourceMode::smShow;
  const bool indexHost = ctx.objType == 46 || ctx.objType == 66;
  const bool iotCaption = storageType.text == StorageTypeCaption(TStorageType::ptIndexOrganized);
  const auto on = [](const StorageValue& v) { return v.visible && !v.IsNull(); };

  if (blockChain) source << BlockChainCreateLines(bct, ctx.useLowerName);

  // Hybrid tables skip the default-page attributes and write sqlHybridCreate instead.
  if (page == StoragePage::Default && !hybrid) {
    // ORGANIZATION INDEX belongs to the Pct group, so script output without that group omits it,
    // and PCTUSED is never written for an index-organized table.
    if (iotCaption && Group(ctx.groups.Pct)) source << QStringLiteral("ORGANIZATION INDEX");
    if (Group(ctx.groups.Pct)) {
      if (on(txtPctFree)) source << QStringLiteral("PCTFREE ") + txtPctFree.text.trimmed();
      if (!iotCaption && on(txtPctUsed)) source << QStringLiteral("PCTUSED ") + txtPctUsed.text.trimmed();
    }
    if (Group(ctx.groups.Trn)) {
      // INITRANS is skipped when it is exactly 1 after trimming; the overflow segment does the
      // same.
      if (on(txtTrnInit) && txtTrnInit.text.trimmed() != u"1")
        source << QStringLiteral("INITRANS ") + txtTrnInit.text.trimmed();
      if (on(txtTrnMax)) source << QStringLiteral("MAXTRANS ") + txtTrnMax.text.trimmed();
    }
    if (Group(ctx.groups.TBS) && on(cmbTBS)) source << QStringLiteral("TABLESPACE ") + Q(cmbTBS.text);
    if (Group(ctx.groups.Storage)) {
      const QString st = TableStorageText(false);
      if (!st.isEmpty()) source << QStringLiteral("STORAGE(") + st + QChar(')');
    }
    // Clusters (59) get no cache, logging, row movement or compress lines from this block.
    if (ctx.objType != 59 && Group(ctx.groups.CacheLog)) {
      if (chkCache.visible) source << (chkCache.checked ? QStringLiteral("CACHE") : QStringLiteral("NOCACHE"));
      if (chkLogging.visible)
        source << (chkLogging.checked ? QStringLiteral("LOGGING") : QStringLiteral("NOLOGGING"));
      if (chkRowMovement.visible && chkRowMovement.checked) source << QStringLiteral("ENABLE ROW MOVEMENT");
      if (chkCompress.visible && chkCompress.checked) source << QStringLiteral("COMPRESS");
    }
    // Mapping and overflow are written only in editor output, whatever the groups say. The
    // overflow values are written when filled, without visibility checks. PCTTHRESHOLD precedes
    // OVERFLOW, and 0 is left out.
    if (iotCaption && editorMode) {
      if (chkMapping.visible && chkMapping.checked) source << QStringLiteral("MAPPING TABLE");
      if (chkOverFlow.visible && chkOverFlow.checked) {
        if (on(txtPctThreshold) && txtPctThreshold.text.trimmed() != u"0")
          source << QStringLiteral("PCTTHRESHOLD ") + txtPctThreshold.text.trimmed();
        source << QStringLiteral("OVERFLOW");
        if (!txtIOTPctFree.IsNull()) source << QStringLiteral("PCTFREE ") + txtIOTPctFree.text.trimmed();
        if (!txtIOTPctUsed.IsNull()) source << QStringLiteral("PCTUSED ") + txtIOTPctUsed.text.trimmed();
        if (!txtIOTTrnInit.IsNull() && txtIOTTrnInit.text.trimmed() != u"1")
          source << QStringLiteral("INITRANS ") + txtIOTTrnInit.text.trimmed();
        if (!txtIOTTrnMax.IsNull()) source << QStringLiteral("MAXTRANS ") + txtIOTTrnMax.text.trimmed();
        if (!cmbIOTTBS.IsNull()) source << QStringLiteral("TABLESPACE ") + Q(cmbIOTTBS.text);
        const QString st = TableStorageText(true);
        if (!st.isEmpty()) source << QStringLiteral("STORAGE(") + st + QChar(')');
      }
    }
  }

  if (hybrid) source << sqlHybridCreate;

  if (page == StoragePage::Partition) {
    // On the partition page cache, logging and row movement come first, then one of three
    // partition blocks chosen by the method.
    if (Group(ctx.groups.CacheLog)) {
      if (chkCache.visible) source << (chkCache.checked ? QStringLiteral("CACHE") : QStringLiteral("NOCACHE"));
      if (chkLogging.visible)
        source << (chkLogging.checked ? QStringLiteral("LOGGING") : QStringLiteral("NOLOGGING"));
      if (chkRowMovement.visible && chkRowMovement.checked) source << QStringLiteral("ENABLE ROW MOVEMENT");
    }
    // A partition key or a first named row is enough to start the range, list or hash block.
    const bool anyKey = !txtPartItem.IsNull() || !grdPartition.IsNull(0, spcName);
    // Removes the comma after the last partition before the closing parenthesis.
    const auto closeList = [&source]() {
      if (!source.isEmpty() && source.last().endsWith(QChar(','))) source.last().chop(1);
      source << QStringLiteral(")");
    };
    if ((IsRangeMethod(t) || IsListMethod(t)) && anyKey) {
      const bool range = IsRangeMethod(t);
      // Index and constraint hosts write a globally partitioned index.
      source << (indexHost ? QStringLiteral("GLOBAL PARTITION BY ") : QStringLiteral("PARTITION BY ")) +
                    (range ? QStringLiteral("RANGE(") : QStringLiteral("LIST(")) + txtPartItem.text + QChar(')');
      if (IsCompositePartitioning(t)) {
        // Composite methods that are neither range- nor list-subpartitioned fall back to HASH.
        QString sub = QStringLiteral("HASH");
        if (t == TStorageType::ptRangeRange || t == TStorageType::ptListRange) sub = QStringLiteral("RANGE");
        if (t == TStorageType::ptRangeList || t == TStorageType::ptListList) sub = QStringLiteral("LIST");
        source << QStringLiteral("SUBPARTITION BY ") + sub + QChar('(') + txtSubPartItem.text + QChar(')');
      }
      source << QStringLiteral("(");
      for (int r = 0; r < grdPartition.Count(); ++r) {
        if (grdPartition.IsNull(r, spcName)) continue;
        const StorageGridRow& row = grdPartition.rows[r];
        const QString name = grdPartition.Cell(r, spcName);
        source << QStringLiteral("    PARTITION ") + Q(name) +
                      (range ? QStringLiteral(" VALUES LESS THAN (") : QStringLiteral(" VALUES (")) +
                      grdPartition.Cell(r, spcBound) + QChar(')');
        // An external partition writes only its EXTERNAL line; its In-Memory clause, attributes
        // and subpartitions are skipped.
        if (row.ext && row.ext->tEXPTInf.bUsed) {
          ExternalPartitionScript(row.ext->tEXPTInf, source, ctx.useLowerName);
          StorageModelAppendToLast(source, QStringLiteral(","));
          continue;
        }
        AppendInMemory(row.im, kStorageIndent8, true, false, source);
        AppendPartAttrs(r, source);
        if (IsCompositePartitioning(t)) {
          const QString sub = SubPartitionText(name, false, false);
          // Subpartitions go between their own indented parentheses under the partition's
          // attributes, and the partition's comma joins the closing parenthesis.
          if (!sub.isEmpty()) source << QStringLiteral("        (") << sub.split(QChar('\n')) << QStringLiteral("        )");
        }
        StorageModelAppendToLast(source, QStringLiteral(","));
      }
      closeList();
    } else if (t == TStorageType::ptHash && anyKey) {
      source << (indexHost ? QStringLiteral("GLOBAL PARTITION BY HASH(") : QStringLiteral("PARTITION BY HASH(")) +
                    txtPartItem.text + QChar(')')
             << QStringLiteral("(");
      for (int r = 0; r < grdPartition.Count(); ++r) {
        if (grdPartition.IsNull(r, spcName)) continue;
        source << QStringLiteral("    PARTITION ") + Q(grdPartition.Cell(r, spcName));
        AppendInMemory(grdPartition.rows[r].im, kStorageIndent8, true, false, source);
        // A hash partition's tablespace line carries the comma itself. Without one, the comma
        // joins the previous line, either the PARTITION line or its In-Memory clause.
        if (cmbTBS.visible && !grdPartition.IsNull(r, spcTablespace) && Group(ctx.groups.Storage))
          source << kStorageIndent8 + QStringLiteral("TABLESPACE ") + Q(grdPartition.Cell(r, spcTablespace)) + QChar(',');
        else
          StorageModelAppendToLast(source, QStringLiteral(","));
      }
      closeList();
    } else if (t == TStorageType::ptLocal && !grdPartition.IsNull(0, spcName)) {
      source << QStringLiteral("LOCAL (");
      const bool baseRangeList = IsRangeMethod(baseMode) || IsListMethod(baseMode);
      for (int r = 0; r < grdPartition.Count(); ++r) {
        if (grdPartition.IsNull(r, spcName)) continue;
        const QString name = grdPartition.Cell(r, spcName);
        source << QStringLiteral("    PARTITION ") + Q(name);
        if (baseRangeList) AppendPartAttrs(r, source);
        if (IsCompositePartitioning(baseMode)) {
          const QString sub = SubPartitionText(name, true, false);
          if (!sub.isEmpty()) source << QStringLiteral("        (") << sub.split(QChar('\n')) << QStringLiteral("        )");
        }
        StorageModelAppendToLast(source, QStringLiteral(","));
      }
      closeList();
    }
  }

  if (page == StoragePage::Cluster) {
    QStringList cols;
    // The table's own key columns are preferred; without them the cluster's key column names are
    // written. Each name is trimmed and quoted.
    for (const QString& c : clusterTableColumns.isEmpty() ? clusterColumns : clusterTableColumns) cols << Q(c);
    source << QStringLiteral("CLUSTER ") + Q(cmbCluster.text) + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) +
                  QChar(')');
    if (chkRowMovement.visible && chkRowMovement.checked) source << QStringLiteral("ENABLE ROW MOVEMENT");
  }

  // Temporary storage applies to tables only. Unlike the other pages, row movement is written both
  // ways here.
  if (page == StoragePage::Temporary && ctx.objType == 45) {
    if (rdoTransaction.checked) source << QStringLiteral("ON COMMIT DELETE ROWS");
    if (rdoSession.checked) source << QStringLiteral("ON COMMIT PRESERVE ROWS");
    if (chkCache.visible) source << (chkCache.checked ? QStringLiteral("CACHE") : QStringLiteral("NOCACHE"));
    if (chkRowMovement.visible)
      source << (chkRowMovement.checked ? QStringLiteral("ENABLE ROW MOVEMENT") : QStringLiteral("DISABLE ROW MOVEMENT"));
  }

  if (page == StoragePage::External) {
    // The external page's prepared text is copied as is. A forced externalPJColForced text follows
    // after a "/" that ends the CREATE.
    source << externalCreate;
    if (!externalPJColForced.isEmpty()) source << QStringLiteral("/") << externalPJColForced;
  }
}

void StorageModel::GetSourceAlterE(QStringList& source) const {
  if (ActivePage() == StoragePage::External) source << externalAlter;
}

void StorageModel::GetSourceAlterEPJCol(QStringList& source) const {
  if (ActivePage() == StoragePage::External) source << externalAlterPJCol;
}

// ---- ALTER ----

void StorageModel::GetSourceAlterN(QStringList& source) const {
  // Writes bare clause lines for the host's own ALTER statement. Only values changed since Save
  // and still filled appear, so clearing a value writes nothing.
  if (!Gate()) return;
  const auto ch = [](const StorageValue& v) { return v.IsChanged() && !v.IsNull(); };
  if (ActivePage() == StoragePage::Default) {
    if (blockChain && bct.bChanged) {
      const QStringList bc = BlockChainAlterLines(bct, bctSaved, schema, objectName, ctx.useLowerName);
      // The first line of BlockChainAlterLines is its ALTER TABLE head, which is skipped because
      // the host supplies its own.
      for (int i = 1; i < bc.size(); ++i) source << bc[i];
    }
    if (ch(txtPctFree)) source << QStringLiteral("PCTFREE ") + txtPctFree.text.trimmed();
    if (ch(txtPctUsed)) source << QStringLiteral("PCTUSED ") + txtPctUsed.text.trimmed();
    if (ch(txtTrnInit)) source << QStringLiteral("INITRANS ") + txtTrnInit.text.trimmed();
    if (ch(txtTrnMax)) source << QStringLiteral("MAXTRANS ") + txtTrnMax.text.trimmed();
    QString s;
    // INITIAL and NEXT are rewritten when either the number or its unit changed, so changing only
    // the unit box rewrites the whole value.
    if ((txtInit.IsChanged() || cmbInit.IsChanged()) && !txtInit.IsNull())
      s += QStringLiteral("INITIAL ") + txtInit.text.trimmed() + StorageUnitLetter(cmbInit.index);
    if ((txtNext.IsChanged() || cmbNext.IsChanged()) && !txtNext.IsNull())
      s += QStringLiteral(" NEXT ") + txtNext.text.trimmed() + StorageUnitLetter(cmbNext.index);
    if (ch(txtMin)) s += QStringLiteral(" MINEXTENTS ") + txtMin.text.trimmed();
    if (ch(txtMax)) s += QStringLiteral(" MAXEXTENTS ") + txtMax.text.trimmed();
    if (ch(txtPctInc)) s += QStringLiteral(" PCTINCREASE ") + txtPctInc.text.trimmed();
    if (ch(txtList)) s += QStringLiteral(" FREELISTS ") + txtList.text.trimmed();
    if (ch(txtListG)) s += QStringLiteral(" FREELIST GROUPS ") + txtListG.text.trimmed();
    // The buffer pool is written on any change of selection, but an index outside 0 to 2 writes
    // nothing.
    if (cmbBufPool.IsChanged()) {
      static const char* const pools[] = {" BUFFER_POOL KEEP", " BUFFER_POOL RECYCLE", " BUFFER_POOL DEFAULT"};
      if (cmbBufPool.index >= 0 && cmbBufPool.index < 3) s += QString::fromLatin1(pools[cmbBufPool.index]);
    }
    if (!s.isEmpty()) source << QStringLiteral("STORAGE(") + s + QChar(')');
  }
  // These flags are tested outside the page check and without visibility, so a toggled flag is
  // written on any page.
  if (chkCache.IsChanged()) source << (chkCache.checked ? QStringLiteral("CACHE") : QStringLiteral("NOCACHE"));
  if (chkLogging.IsChanged()) source << (chkLogging.checked ? QStringLiteral("LOGGING") : QStringLiteral("NOLOGGING"));
  if (chkRowMovement.IsChanged())
    source << (chkRowMovement.checked ? QStringLiteral("ENABLE ROW MOVEMENT") : QStringLiteral("DISABLE ROW MOVEMENT"));
  if (chkCompress.IsChanged()) source << (chkCompress.checked ? QStringLiteral("COMPRESS") : QStringLiteral("NOCOMPRESS"));
}

// ADD PARTITION of a row typed into the grid, with all its settings.
void StorageModel::AppendNewPartition(int r, const QString& h, QStringList& out) const {
  // Builds one complete ADD PARTITION statement for a row not read from the dictionary. Range and
  // list rows get their bound, and hash rows get none.
  const TStorageType t = ActiveStorageType();
  const StorageGridRow& row = grdPartition.rows[r];
  const QString name = grdPartition.Cell(r, spcName);
  QString head = h + QStringLiteral(" ADD PARTITION ") + Q(name);
  if (IsRangeMethod(t)) head += QStringLiteral(" VALUES LESS THAN (") + grdPartition.Cell(r, spcBound) + QChar(')');
  if (IsListMethod(t)) head += QStringLiteral(" VALUES (") + grdPartition.Cell(r, spcBound) + QChar(')');
  out << head;
  const auto cell = [&](int c) { return grdPartition.Cell(r, c).trimmed(); };
  // Attributes need a filled cell and a visible table-level twin. The external line and the
  // In-Memory clause are written only when their record changed.
  const auto on = [&](int c, const StorageValue& twin) { return twin.visible && !grdPartition.IsNull(r, c); };
  if (on(spcPctFree, txtPctFree)) out << kStorageIndent8 + QStringLiteral("PCTFREE ") + cell(spcPctFree);
  if (on(spcPctUsed, txtPctUsed)) out << kStorageIndent8 + QStringLiteral("PCTUSED ") + cell(spcPctUsed);
  if (on(spcIniTrans, txtTrnInit)) out << kStorageIndent8 + QStringLiteral("INITRANS ") + cell(spcIniTrans);
  if (on(spcMaxTrans, txtTrnMax)) out << kStorageIndent8 + QStringLiteral("MAXTRANS ") + cell(spcMaxTrans);
  if (row.ext && row.ext->bChanged) ExternalPartitionScript(row.ext->tEXPTInf, out, ctx.useLowerName);
  AppendInMemory(row.im, kStorageIndent8, false, true, out);
  if (on(spcTablespace, cmbTBS)) out << kStorageIndent8 + QStringLiteral("TABLESPACE ") + Q(cell(spcTablespace));
  // Unlike CREATE, the script groups are not consulted here, and free lists are included.
  const QString st = PartStorageText(r, false, true);
  if (!st.isEmpty()) out << kStorageIndent8 + QStringLiteral("STORAGE(") + st + QChar(')');
  if (IsCompositePartitioning(t)) {
    const QString sub = SubPartitionText(name, false, true);
    if (!sub.isEmpty()) out << QStringLiteral("        (") << sub.split(QChar('\n')) << QStringLiteral("        )");
  }
  out << QStringLiteral("/");
}

// Writes a separate statement for each kind of change on a loaded partition, in this order:
// rename, external settings, In-Memory, tablespace, free lists, the remaining attributes, then its
// subpartitions. The rename comes first, so every later statement uses the new name, while the old
// name is read from the saved grid.
void StorageModel::AlterExistingPartition(int r, const QString& h, QStringList& out) const {
  const StorageGridRow& row = grdPartition.rows[r];
  const QString name = Q(grdPartition.Cell(r, spcName));
  const bool rebuild = StorageModelIsRebuildHost(ctx.objType);
  const QString moveWord = rebuild ? QStringLiteral(" REBUILD ") : QStringLiteral(" MOVE ");
  if (grdPartition.ChangedCell(r, spcName))
    out << h + QStringLiteral(" RENAME PARTITION ") + Q(grdPartition.SavedCell(r, spcName)) + QStringLiteral(" TO ") +
               name
        << QStringLiteral("/");
  if (row.ext && row.ext->bChanged) {
    if (!row.ext->tEXPTInf.bUsed) {
      // Clearing the flag drops the partition with its data: only after the
      // user agreed (the check asks first).
      if (dropExternalConfirmed) out << h + QStringLiteral(" DROP PARTITION ") + name << QStringLiteral("/");
      // Returning here skips every other change of the row, subpartitions included, whether or not
      // the drop was written.
      return;
    }
    out << h + QStringLiteral(" MODIFY PARTITION ") + name;
    ExternalPartitionScript(row.ext->tEXPTInf, out, ctx.useLowerName);
    out << QStringLiteral("/");
  }
  if (row.im && row.im->bChanged) {
    if (row.im->tIMPTInf.bUsed) {
      const QStringList lines = SplitInMemoryClause(row.im->tIMPTInf.sSQL);
      if (!lines.isEmpty()) {
        out << h + QStringLiteral(" MODIFY PARTITION ") + name;
        for (const QString& l : lines) out << QStringLiteral("    ") + l;
        out << QStringLiteral("/");
      }
    } else {
      out << h + QStringLiteral(" MODIFY PARTITION ") + name + QStringLiteral(" NO INMEMORY") << QStringLiteral("/");
    }
  }
  // A changed tablespace becomes a MOVE, or a REBUILD for index and constraint hosts; a cleared
  // one writes nothing.
  if (grdPartition.ChangedCell(r, spcTablespace) && !grdPartition.IsNull(r, spcTablespace))
    out << h + moveWord + QStringLiteral("PARTITION ") + name + QStringLiteral(" TABLESPACE ") +
               Q(grdPartition.Cell(r, spcTablespace))
        << QStringLiteral("/");
  {
    QString fl;
    // Free lists travel through MOVE or REBUILD with a STORAGE clause. The text is trimmed so that
    // a lone FREELIST GROUPS loses its leading blank.
    if (grdPartition.ChangedCell(r, spcFreeLists) && !grdPartition.IsNull(r, spcFreeLists))
      fl += QStringLiteral("FREELISTS ") + grdPartition.Cell(r, spcFreeLists).trimmed();
    if (grdPartition.ChangedCell(r, spcFreeListGroups) && !grdPartition.IsNull(r, spcFreeListGroups))
      fl += QStringLiteral(" FREELIST GROUPS ") + grdPartition.Cell(r, spcFreeListGroups).trimmed();
    if (!fl.isEmpty())
      out << h + moveWord + QStringLiteral("PARTITION ") + name + QStringLiteral(" STORAGE(") + fl.trimmed() + QChar(')')
          << QStringLiteral("/");
  }
  {
    QStringList lines;
    const auto chNotNull = [&](int c) { return grdPartition.ChangedCell(r, c) && !grdPartition.IsNull(r, c); };
    const auto cell = [&](int c) { return grdPartition.Cell(r, c).trimmed(); };
    if (chNotNull(spcPctFree)) lines << kStorageIndent8 + QStringLiteral("PCTFREE ") + cell(spcPctFree);
    if (chNotNull(spcPctUsed)) lines << kStorageIndent8 + QStringLiteral("PCTUSED ") + cell(spcPctUsed);
    if (chNotNull(spcIniTrans)) lines << kStorageIndent8 + QStringLiteral("INITRANS ") + cell(spcIniTrans);
    if (chNotNull(spcMaxTrans)) lines << kStorageIndent8 + QStringLiteral("MAXTRANS ") + cell(spcMaxTrans);
    // Storage here leaves out free lists and takes only changed, filled cells.
    const QString st = PartStorageText(r, true, false);
    if (!st.isEmpty()) lines << kStorageIndent8 + QStringLiteral("STORAGE(") + st.trimmed() + QChar(')');
    // A statement without a clause would fail: only write it with one.
    if (!lines.isEmpty()) out << h + QStringLiteral(" MODIFY PARTITION ") + name << lines << QStringLiteral("/");
  }
  const TStorageType t = ActiveStorageType();
  if (IsCompositePartitioning(t) || t == TStorageType::ptLocal) {
    // Subpartitions are matched against the partition's current, unquoted name in their parent
    // cell.
    const QString partName = grdPartition.Cell(r, spcName);
    for (int s = 0; s < grdSubPartition.Count(); ++s) {
      if (grdSubPartition.IsNull(s, sscPartition) || grdSubPartition.Cell(s, sscPartition) != partName) continue;
      const QString sub = Q(grdSubPartition.Cell(s, sscName));
      if (grdSubPartition.ChangedCell(s, sscName))
        out << h + QStringLiteral(" RENAME SUBPARTITION ") + Q(grdSubPartition.SavedCell(s, sscName)) +
                   QStringLiteral(" TO ") + sub
            << QStringLiteral("/");
      const auto& im = grdSubPartition.rows[s].im;
      if (im && im->bChanged) {
        if (im->tIMPTInf.bUsed) {
          const QStringList lines = SplitInMemoryClause(im->tIMPTInf.sSQL);
          if (!lines.isEmpty()) {
            out << h + QStringLiteral(" MODIFY SUBPARTITION ") + sub;
            for (const QString& l : lines) out << kStorageIndent8 + l;
            out << QStringLiteral("/");
          }
        } else {
          out << h + QStringLiteral(" MODIFY SUBPARTITION ") + sub + QStringLiteral(" NO INMEMORY") << QStringLiteral("/");
        }
      }
      if (grdSubPartition.ChangedCell(s, sscTablespace) && !grdSubPartition.IsNull(s, sscTablespace))
        out << h + moveWord + QStringLiteral("SUBPARTITION ") + sub + QStringLiteral(" TABLESPACE ") +
                   Q(grdSubPartition.Cell(s, sscTablespace))
            << QStringLiteral("/");
    }
  }
}

void StorageModel::GetSourceAlterP(QStringList& source) const {
  // Works only on the partition page and when the gate allows. Named rows read from the dictionary
  // are altered, and the rest become ADD PARTITION statements.
  if (!Gate() || ActivePage() != StoragePage::Partition) return;
  const QString h = Head(false);
  for (int r = 0; r < grdPartition.Count(); ++r) {
    if (grdPartition.Cell(r, spcName).isEmpty()) continue;
    if (grdPartition.rows[r].loadPos != 0)
      AlterExistingPartition(r, h, source);
    else
      AppendNewPartition(r, h, source);
  }
  // Hybrid attribute changes follow the partitions. The blockchain ALTER is closed with "/" here,
  // as BlockChainAlterLines writes none.
  if (hybrid && hypt.bChanged) source << sqlHybridAlter;
  if (blockChain && bct.bChanged) {
    const QStringList bc = BlockChainAlterLines(bct, bctSaved, schema, objectName, ctx.useLowerName);
    if (!bc.isEmpty()) source << bc << QStringLiteral("/");
  }
}

// ---- MOVE ----

void StorageModel::MoveChangedPartition(int r, const QString& h, bool online, QStringList& out) const {
  // Writes one MOVE PARTITION statement with every changed attribute of a loaded partition. Then
  // it writes one MOVE SUBPARTITION for each subpartition whose In-Memory record or tablespace
  // changed.
  const StorageGridRow& row = grdPartition.rows[r];
  const QString name = Q(grdPartition.Cell(r, spcName));
  // ONLINE stands after the partition's clauses in a partition move.
  const auto close = [&](QStringList& lines) {
    // ONLINE, when asked for, is placed after the clauses and before "/".
    if (online) lines << kStorageIndent8 + QStringLiteral("ONLINE");
    lines << QStringLiteral("/");
  };
  bool any = row.im && row.im->bChanged;
  // The partition statement is built when its In-Memory record or any of the listed grid columns
  // changed.
  for (int c : {2, 3, 4, 5, 9, 10, 11, 12, 13, 16, 8, 14, 15}) any = any || grdPartition.ChangedCell(r, c);
  if (any) {
    QStringList lines{h + QStringLiteral(" MOVE"), QStringLiteral("PARTITION ") + name};
    if (row.im && row.im->bChanged) {
      if (row.im->tIMPTInf.bUsed)
        for (const QString& l : SplitInMemoryClause(row.im->tIMPTInf.sSQL)) lines << QStringLiteral("    ") + l;
      else
        lines << kStorageIndent8 + QStringLiteral("NO INMEMORY");
    }
    const auto chNotNull = [&](int c) { return grdPartition.ChangedCell(r, c) && !grdPartition.IsNull(r, c); };
    const auto cell = [&](int c) { return grdPartition.Cell(r, c).trimmed(); };
    if (chNotNull(spcPctFree)) lines << kStorageIndent8 + QStringLiteral("PCTFREE ") + cell(spcPctFree);
    if (chNotNull(spcPctUsed)) lines << kStorageIndent8 + QStringLiteral("PCTUSED ") + cell(spcPctUsed);
    if (chNotNull(spcIniTrans)) lines << kStorageIndent8 + QStringLiteral("INITRANS ") + cell(spcIniTrans);
    if (chNotNull(spcMaxTrans)) lines << kStorageIndent8 + QStringLiteral("MAXTRANS ") + cell(spcMaxTrans);
    if (chNotNull(spcTablespace)) lines << kStorageIndent8 + QStringLiteral("TABLESPACE ") + Q(cell(spcTablespace));
    const QString st = PartStorageText(r, true, true);
    if (!st.isEmpty()) lines << kStorageIndent8 + QStringLiteral("STORAGE(") + st.trimmed() + QChar(')');
    // A change that yields no clause, such as a cell emptied, leaves only the two head lines, and
    // the statement is dropped.
    if (lines.size() > 2) {
      close(lines);
      out << lines;
    }
  }
  const TStorageType t = ActiveStorageType();
  if (!IsCompositePartitioning(t) && t != TStorageType::ptLocal) return;
  const QString partName = grdPartition.Cell(r, spcName);
  for (int s = 0; s < grdSubPartition.Count(); ++s) {
    if (grdSubPartition.IsNull(s, sscPartition) || grdSubPartition.Cell(s, sscPartition) != partName) continue;
    const auto& im = grdSubPartition.rows[s].im;
    // Subpartitions without an In-Memory record are skipped, even when their tablespace changed.
    if (!im) continue;
    const bool tbsChanged = grdSubPartition.ChangedCell(s, sscTablespace) && !grdSubPartition.IsNull(s, sscTablespace);
    if (!im->bChanged && !tbsChanged) continue;
    QStringList lines{h + QStringLiteral(" MOVE"), QStringLiteral("SUBPARTITION ") + Q(grdSubPartition.Cell(s, sscName))};
    if (im->bChanged) {
      if (im->tIMPTInf.bUsed)
        for (const QString& l : SplitInMemoryClause(im->tIMPTInf.sSQL)) lines << kStorageIndent8 + l;
      else
        lines << QStringLiteral("NO INMEMORY");
    }
    if (tbsChanged) lines << QStringLiteral("TABLESPACE ") + Q(grdSubPartition.Cell(s, sscTablespace));
    close(lines);
    out << lines;
  }
}

void StorageModel::GetSourceAlterM(QStringList& source, bool moveOnline) const {
  // Outside the partition page, the move is one ALTER TABLE ... MOVE [ONLINE] statement. It
  // carries a changed, filled default tablespace and the lines of GetSourceAlterN, which applies
  // its own gate.
  if (ActivePage() != StoragePage::Partition) {
    QStringList lines;
    if (ActivePage() == StoragePage::Default && cmbTBS.IsChanged() && !cmbTBS.IsNull())
      lines << QStringLiteral("TABLESPACE ") + Q(cmbTBS.text);
    GetSourceAlterN(lines);
    // With no lines nothing is written; the host then reports that there is nothing to move.
    if (lines.isEmpty()) return;  // nothing to move: the host reports it
    source << Head(true) + QStringLiteral(" MOVE") + (moveOnline ? QStringLiteral(" ONLINE") : QString()) << lines;
    return;
  }
  // On the partition page, loaded rows become partition and subpartition moves, and rows not yet
  // in the dictionary become ADD PARTITION statements, each ending in "/".
  if (!Gate()) return;
  const QString h = Head(true);
  for (int r = 0; r < grdPartition.Count(); ++r) {
    if (grdPartition.Cell(r, spcName).isEmpty()) continue;
    if (grdPartition.rows[r].loadPos != 0)
      MoveChangedPartition(r, h, moveOnline, source);
    else
      AppendNewPartition(r, h, source);  // a partition that does not exist yet is added
  }
}

}  // namespace kx
