/*
 * Holds the fixed report item table as caption and key pairs and answers lookups on it: a row from
 * a caption or key, a caption or key from a row, and the rows each report kind's grid part may
 * pick from. Every lookup reads the same constant array, whose row order is the item number
 * callers use to convert between shown captions and stored keys.
 */
#include "tools/xlsitems.h"

namespace kx::tools {

namespace {
// The row order is the item number that GetXlsItemIndex returns and XlsItemsOf lists, so inserting
// a row shifts every later number and the spans below with it.
const XlsItemRow kXlsItems[kXlsItemCount] = {
    {"オブジェクト一覧", "OBJECT"},
    {"テーブル定義", "TABLE"},
    {"ビュー定義", "VIEW"},
    {"インデックス定義", "INDEX"},
    {"オブジェクトタイプ", "OBJECTTYPE"},
    {"連番", "SEQ"},
    {"オブジェクト名", "OBJECTNAME"},
    {"スキーマ", "SCHEMA"},
    {"作成日", "CDATE"},
    {"更新日", "UDATE"},
    {"コメント", "COMMENT"},
    {"テーブル名", "TABLENAME"},
    {"格納タイプ", "STORAGETYPE"},
    {"表領域名", "STORAGE"},
    {"LOGGING", "LOGGING"},
    {"PCTFREE", "PCTFREE"},
    {"PCTUSED", "PCTUSED"},
    {"INITRANS", "INITRANS"},
    {"MAXTRANS", "MAXTRANS"},
    {"INIT EXTENT", "INITEXT"},
    {"NEXT EXTENT", "NEXTEXT"},
    {"PCT INCREASE", "PCTINC"},
    {"MIN EXTENT", "MINEXT"},
    {"MAX EXTENT", "MAXEXT"},
    {"FREE LIST", "FLIST"},
    {"FREE GROUP", "FGROUP"},
    {"BUFFER POOL", "BPOOL"},
    {"CACHE", "CACHE"},
    {"PARTITION KEY", "PARTKEY"},
    {"参照", "CROSS"},
    {"被参照", "COVERCROSS"},
    {"ROW MOVEMENT", "ROWMOVEMENT"},
    {"ビュー名", "VIEWNAME"},
    {"DDL文", "DDL"},
    {"インデックス名", "INDEXNAME"},
    {"インデックスタイプ", "INDEXTYPE"},
    {"カラム名", "COLUMNNAME"},
    {"データ型", "DTYPE"},
    {"長さ", "LENGTH"},
    {"精度", "SCALE"},
    {"必須", "NOTNULL"},
    {"デフォルト値", "DEFAULT"},
    {"主キー", "PK"},
    {"制約・索引名", "CONSTNAME"},
    {"制約・索引情報", "CONSTVALUE"},
    {"索引監視ステータス", "INDEXSTATUS"},
    {"索引監視開始日", "INDEXSDATE"},
    {"索引監視終了日", "INDEXEDATE"},
    {"索引の使用有無", "INDEXUSED"},
    {"IM列ストア（表）", "IMTBLUSE"},
    {"圧縮方法（表）", "IMTBLCOMP"},
    {"優先度", "IMTBLPRIORITY"},
    {"DISTRIBUTE句", "IMTBLDISTRIBUTE"},
    {"DUPLICATE句", "IMTBLDUPLICATE"},
    {"IM列ストア（列）", "IMCOLUSE"},
    {"圧縮方法（列）", "IMCOLCOMP"},
};

// Expands inclusive spans in the order given, e.g. {{5,5},{10,12}} gives 5, 10, 11, 12; a span
// whose start exceeds its end adds nothing.
QList<int> xlsRange(std::initializer_list<std::pair<int, int>> spans) {
  QList<int> out;
  for (const auto& [a, b] : spans)
    for (int i = a; i <= b; ++i) out << i;
  return out;
}
}  // namespace

const XlsItemRow* XlsItemTable() { return kXlsItems; }

// Linear search where the first match wins; any column other than 0 compares keys. A text matching
// no row also yields 0, the same value as a match on row 0.
TXlsItem GetXlsItemIndex(const QString& text, int column) {
  for (int i = 0; i < kXlsItemCount; ++i)
    if (QString::fromUtf8(column == 0 ? kXlsItems[i].caption : kXlsItems[i].key) == text) return TXlsItem(i);
  return 0;
}

// A negative or too-large row gives an empty string instead of reading past the table.
QString XlsItemCaption(int row) {
  return row >= 0 && row < kXlsItemCount ? QString::fromUtf8(kXlsItems[row].caption) : QString();
}

QString XlsItemKey(int row) {
  return row >= 0 && row < kXlsItemCount ? QString::fromUtf8(kXlsItems[row].key) : QString();
}

// Kind 0 offers rows 4 and 7 in the header and rows 5 to 10 in detail part 1. Kinds 1 and 2 share
// detail part 1's list, and only kind 1 has a detail part 2.
QList<int> XlsItemsOf(int kind, int part) {
  switch (kind) {
    case 0:
      if (part == 0) return {4, 7};
      if (part == 1) return xlsRange({{5, 10}});
      return {};
    case 1:
      if (part == 0) return xlsRange({{7, 7}, {10, 31}, {49, 53}});
      if (part == 1) return xlsRange({{5, 5}, {10, 10}, {36, 42}, {54, 55}});
      return xlsRange({{5, 5}, {43, 48}});
    case 2:
      if (part == 0) return {7, 10, 29, 30, 32, 33};
      if (part == 1) return xlsRange({{5, 5}, {10, 10}, {36, 42}, {54, 55}});
      return {};
  }
  return {};
}

}  // namespace kx::tools
