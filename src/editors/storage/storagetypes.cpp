/*
 * Maps storage types to their combo captions and back through one table, sorts types by
 * partitioning method, and assembles the type lists a host's combo offers at a given server
 * version. The caption text is the only link between the combo and the enum, so
 * StorageTypeFromCaption matches only the exact strings StorageTypeCaption produces. The remaining
 * functions are text helpers shared by the DDL builders: the In-Memory clause, a new partition's
 * default bound and the size unit letter.
 */
#include "editors/storage/storagetypes.h"

#include "editors/storage/storagecontext.h"

namespace kx {
namespace {

struct StorageTypeCaptionRow {
  TStorageType type;
  const char* caption;
};

// One row per enumerator, in enum order. Both lookups scan this table linearly, so changing a
// caption here also changes which combo texts are recognised.
const StorageTypeCaptionRow kStorageTypeCaptions[] = {
    {TStorageType::ptNormal, "標準"},
    {TStorageType::ptRange, "レンジパーティション"},
    {TStorageType::ptList, "リストパーティション"},
    {TStorageType::ptHash, "ハッシュパーティション"},
    {TStorageType::ptRangeRange, "レンジ・レンジパーティション"},
    {TStorageType::ptRangeList, "レンジ・リストパーティション"},
    {TStorageType::ptRangeHash, "レンジ・ハッシュパーティション"},
    {TStorageType::ptListRange, "リスト・レンジパーティション"},
    {TStorageType::ptListList, "リスト・リストパーティション"},
    {TStorageType::ptListHash, "リスト・ハッシュパーティション"},
    {TStorageType::ptLocal, "ローカルパーティション"},
    {TStorageType::ptCluster, "クラスタ"},
    {TStorageType::ptTemp, "一時表"},
    {TStorageType::ptIndexOrganized, "索引構成表"},
    {TStorageType::ptExternal, "外部表"},
};

QString StorageTypesCap(TStorageType t) { return StorageTypeCaption(t); }

// The table entries after "標準", each with the version it needs.
void StorageTypesAddTableEntries(QStringList& list, int dbVer) {
  using T = TStorageType;
  // Thresholds are compared with >, so 79999 admits 80000 and above. The append order is the
  // combo's order, not the enum's. For example, dbVer 90000 gives range, list, hash, temporary,
  // cluster and index-organized, in that order.
  if (dbVer > 79999) list << StorageTypesCap(T::ptRange);
  if (dbVer > 89999) list << StorageTypesCap(T::ptList);
  if (dbVer > 80099) list << StorageTypesCap(T::ptHash);
  if (dbVer > 109999) list << StorageTypesCap(T::ptRangeRange);
  if (dbVer > 91999) list << StorageTypesCap(T::ptRangeList) << StorageTypesCap(T::ptRangeHash);
  if (dbVer > 109999)
    list << StorageTypesCap(T::ptListRange) << StorageTypesCap(T::ptListList) << StorageTypesCap(T::ptListHash);
  if (dbVer > 80099) list << StorageTypesCap(T::ptTemp);
  // Cluster is offered at every version.
  list << StorageTypesCap(T::ptCluster);
  if (dbVer > 79999) list << StorageTypesCap(T::ptIndexOrganized);
  if (dbVer > 99999) list << StorageTypesCap(T::ptExternal);
}

}  // namespace

QString StorageNothingToMoveMessage() {
  return QStringLiteral("移動と同時に変更できる箇所が見つかりませんでした。");
}

QString StorageTypeCaption(TStorageType type) {
  for (const auto& row : kStorageTypeCaptions)
    if (row.type == type) return QString::fromUtf8(row.caption);
  // A type missing from the table gets an empty caption.
  return QString();
}

TStorageType StorageTypeFromCaption(const QString& caption) {
  for (const auto& row : kStorageTypeCaptions)
    if (caption == QString::fromUtf8(row.caption)) return row.type;
  // Unmatched text, an empty combo included, falls back to ptNormal, so the result alone cannot
  // tell the normal caption apart from an unknown one.
  return TStorageType::ptNormal;
}

bool IsSingleLevelPartitioning(TStorageType t) {
  return t == TStorageType::ptRange || t == TStorageType::ptList || t == TStorageType::ptHash;
}

bool IsCompositePartitioning(TStorageType t) {
  // Relies on the enum order: ptRangeRange through ptListHash are declared next to each other, so
  // an enumerator inserted into that span would count as composite.
  return t >= TStorageType::ptRangeRange && t <= TStorageType::ptListHash;
}

bool IsPartitionedStorage(TStorageType t) {
  // ptLocal counts as partitioned although it is neither a range nor a list method.
  return IsSingleLevelPartitioning(t) || IsCompositePartitioning(t) || t == TStorageType::ptLocal;
}

bool IsRangeMethod(TStorageType t) {
  return t == TStorageType::ptRange || t == TStorageType::ptRangeRange || t == TStorageType::ptRangeList ||
         t == TStorageType::ptRangeHash;
}

bool IsListMethod(TStorageType t) {
  return t == TStorageType::ptList || t == TStorageType::ptListRange || t == TStorageType::ptListList ||
         t == TStorageType::ptListHash;
}

StoragePage StoragePageOf(TStorageType t) {
  // Partitioned types are checked first; ptNormal and ptIndexOrganized fall through to the default
  // page.
  if (IsPartitionedStorage(t)) return StoragePage::Partition;
  switch (t) {
    case TStorageType::ptCluster: return StoragePage::Cluster;
    case TStorageType::ptTemp: return StoragePage::Temporary;
    case TStorageType::ptExternal: return StoragePage::External;
    default: return StoragePage::Default;
  }
}

// Every list starts with the normal caption. Type 45 gets the full table list. Types 46 and 66 get
// range and hash, plus local only when basePartitioned is set. Types 61 and 62 get range, hash and
// list, and only 61 also gets cluster. Any other type gets the normal caption alone.
QStringList StorageTypeList(int objType, int dbVer, bool basePartitioned) {
  using T = TStorageType;
  QStringList list{StorageTypesCap(T::ptNormal)};
  switch (objType) {
    case 45: StorageTypesAddTableEntries(list, dbVer); break;
    case 46:
    case 66:
      if (dbVer > 79999) list << StorageTypesCap(T::ptRange);
      if (dbVer > 80099) list << StorageTypesCap(T::ptHash);
      if (basePartitioned) list << StorageTypesCap(T::ptLocal);
      break;
    case 61:
    case 62:
      if (dbVer > 79999) list << StorageTypesCap(T::ptRange);
      if (dbVer > 80099) list << StorageTypesCap(T::ptHash);
      if (dbVer > 89999) list << StorageTypesCap(T::ptList);
      if (objType == 61) list << StorageTypesCap(T::ptCluster);
      break;
    default: break;
  }
  return list;
}

// Unlike StorageTypeList, the hybrid list has no normal entry, and the blockchain list stays empty
// unless dbVer is 210000 or above.
QStringList MakeStorageTypeList(TMakeStorageType kind, int dbVer) {
  using T = TStorageType;
  QStringList list;
  switch (kind) {
    case TMakeStorageType::eNORMAL:
      list << StorageTypesCap(T::ptNormal);
      StorageTypesAddTableEntries(list, dbVer);
      break;
    case TMakeStorageType::eHYBRIDPARTITION:
      if (dbVer > 79999) list << StorageTypesCap(T::ptRange);
      if (dbVer > 89999) list << StorageTypesCap(T::ptList);
      break;
    case TMakeStorageType::eBLOCKCHAIN:
      if (dbVer > 209999)
        list << StorageTypesCap(T::ptNormal) << StorageTypesCap(T::ptRange) << StorageTypesCap(T::ptList)
             << StorageTypesCap(T::ptHash);
      break;
  }
  return list;
}

TStorageType MapPartitioningType(const QString& partitioningType, const QString& subpartitioningType,
                                 TStorageType unmatched) {
  // Both inputs are trimmed and upper-cased, so padding and case in the dictionary values do not
  // matter. A subpartition type other than range, list or hash, such as NONE, gives the
  // single-level type, and a HASH top level ignores the subpartition type.
  const QString p = partitioningType.trimmed().toUpper();
  const QString s = subpartitioningType.trimmed().toUpper();
  using T = TStorageType;
  if (p == u"RANGE") {
    if (s == u"RANGE") return T::ptRangeRange;
    if (s == u"LIST") return T::ptRangeList;
    if (s == u"HASH") return T::ptRangeHash;
    return T::ptRange;
  }
  if (p == u"LIST") {
    if (s == u"RANGE") return T::ptListRange;
    if (s == u"LIST") return T::ptListList;
    if (s == u"HASH") return T::ptListHash;
    return T::ptList;
  }
  if (p == u"HASH") return T::ptHash;
  return unmatched;
}

QStringList SplitInMemoryClause(const QString& text) {
  QString t = text;
  // Line endings are first normalised to LF, so CR LF, a lone CR and LF all split alike. Example:
  // "INMEMORY\r\nPRIORITY HIGH\r\n" gives "INMEMORY" and "    PRIORITY HIGH". The indent goes
  // before the untrimmed line, so any leading blanks are kept.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QChar('\r'), QChar('\n'));
  QStringList lines;
  for (const QString& line : t.split(QChar('\n'))) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty()) continue;
    if (trimmed == u"INMEMORY" || trimmed == u"NO INMEMORY")
      lines << line;
    else
      lines << QStringLiteral("    ") + line;
  }
  return lines;
}

QString InMemorySqlFromSettings(const QString& comp, const QString& pri, const QString& dis, const QString& dup) {
  // A setting counts as given when it is not blank and is not the literal "未指定".
  const auto given = [](const QString& v) { return !v.trimmed().isEmpty() && v != u"未指定"; };
  const QString crlf = QStringLiteral("\r\n");
  QString sql = QStringLiteral("INMEMORY");
  // NO MEMCOMPRESS is written as it is, and any other compression value gets the MEMCOMPRESS
  // keyword. For example, comp "FOR QUERY LOW", pri "HIGH" and the rest blank give three lines:
  // INMEMORY, MEMCOMPRESS FOR QUERY LOW and PRIORITY HIGH.
  if (comp == u"NO MEMCOMPRESS")
    sql += crlf + comp;
  else if (given(comp))
    sql += crlf + QStringLiteral("MEMCOMPRESS ") + comp;
  if (given(pri)) sql += crlf + QStringLiteral("PRIORITY ") + pri;
  if (given(dis)) sql += crlf + QStringLiteral("DISTRIBUTE ") + dis;
  // The duplicate setting is appended bare, with no keyword in front of it.
  if (given(dup)) sql += crlf + dup;
  return sql;
}

QString DefaultPartitionBound(TStorageType type) {
  if (IsRangeMethod(type)) return QStringLiteral("MAXVALUE");
  if (IsListMethod(type)) return QStringLiteral("DEFAULT");
  return QString();
}

QString StorageUnitLetter(int unitIndex) {
  // Index 0 is the largest unit. Any index beyond 3, and -1 too, yields an empty string.
  switch (unitIndex) {
    case 0: return QStringLiteral("T");
    case 1: return QStringLiteral("G");
    case 2: return QStringLiteral("M");
    case 3: return QStringLiteral("K");
    default: return QString();
  }
}

}  // namespace kx
