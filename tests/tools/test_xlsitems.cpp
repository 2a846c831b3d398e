// The report item table's look-up in both directions.
#include <gtest/gtest.h>

#include <QSet>

#include "tools/xlsitems.h"

using namespace kx::tools;

namespace {

TEST(XlsItems, LookUpByCaptionOrKey) {
  struct Case {
    const char* text;
    int column;
    int row;
  } cases[] = {
      {"OBJECT", 1, 0},        {"INDEXUSED", 1, 48}, {"オブジェクト名", 0, 6}, {"object", 1, 0},
      {"CACHE", 0, 27},        {"CACHE", 1, 27},     {"INIT EXTENT", 0, 19},    {"INIT EXTENT", 1, 0},
      {"INITEXT", 1, 19},      {"INITEXT", 0, 0},    {"", 1, 0},                {"IMCOLCOMP", 1, 55},
      {"圧縮方法（列）", 0, 55}, {"圧縮方法(列)", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Column 0 matches captions and column 1 matches keys. Keys ignore case, so object finds row
    // 0, while captions need exact text, full-width brackets included. A miss or empty text
    // returns 0, the same as OBJECT's row.
    EXPECT_EQ(GetXlsItemIndex(QString::fromUtf8(c.text), c.column), c.row);
  }
  // Every caption and every key is unique.
  QSet<QString> captions, keys;
  for (int i = 0; i < kXlsItemCount; ++i) {
    captions << XlsItemCaption(i);
    keys << XlsItemKey(i);
  }
  EXPECT_EQ(captions.size(), kXlsItemCount);
  EXPECT_EQ(keys.size(), kXlsItemCount);
  // The item set for kind 1 has 28 entries, 1 + 22 + 5; kind 0 with 2 has none.
  EXPECT_EQ(XlsItemsOf(1, 0).size(), 1 + 22 + 5);
  EXPECT_TRUE(XlsItemsOf(0, 2).isEmpty());
}

}  // namespace
