/*
 * Checks that ApplyControlSettings treats each grid kind differently. The column grid gets the
 * data font size and a default width measured from DataColWidthH letters. The row grid keeps its
 * width but gets a fixed-pitch font. The string grid gets Access mode and keeps its font.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHeaderView>

#include "common/ctrlsettings.h"
#include "common/kxoption.h"
#include "controls/kxdbgrid.h"
#include "controls/stringgrid.h"

using namespace kx;

namespace {

TEST(ApplyControlSettings, GridsOfThisLibrary) {
  const int savedWidth = kxOption.DataColWidthH;
  // kxOption is global, so the width is restored at the end. A value of 10 gives ten "A" advances.
  kxOption.DataColWidthH = 10;
  TkxDBGridH h;
  ApplyControlSettings(&h);
  EXPECT_EQ(h.font().pointSize(), kxOption.DataFontSize);
  EXPECT_EQ(h.DefaultColWidth(), QFontMetrics(h.font()).horizontalAdvance(QStringLiteral("AAAAAAAAAA")));
  TkxDBGridV v;
  const int before = v.DefaultColWidth();
  ApplyControlSettings(&v);
  EXPECT_EQ(v.DefaultColWidth(), before);
  EXPECT_TRUE(v.font().fixedPitch());
  // The text grid gets the Access editing mode, not the data font.
  TkxStringGrid g;
  const QFont gridFont = g.font();
  ApplyControlSettings(&g);
  EXPECT_EQ(g.GridMode(), geAccess);
  EXPECT_EQ(g.font(), gridFont);
  kxOption.DataColWidthH = savedWidth;
}

}  // namespace
