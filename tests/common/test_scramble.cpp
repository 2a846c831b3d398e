#include <gtest/gtest.h>

#include <QSet>

#include "common/scramble.h"

using namespace kx;

namespace {
const char kTable[] = "!#$%&()*+-./:<>?";

// A text as older versions wrote it: blank padding to 64 bytes, fixed start.
QString oldStyleScramble(QByteArray p, int k) {
  while (p.size() < 64) p.append(' ');
  QString front, back;
  for (int i = 1; i <= p.size(); ++i) {
    const int c = static_cast<uchar>(p[i - 1]);
    front.prepend(QLatin1Char(kTable[((c / 16) + k + i) % 16]));
    back.append(QLatin1Char(kTable[((c % 16) + k + i) % 16]));
  }
  return QLatin1Char('!') + front + QLatin1Char(kTable[k - 1]) + QLatin1Char('#') + back + QLatin1Char('$');
}
}  // namespace

TEST(Scrambler, RoundTripsTableOfPasswords) {
  const QByteArray passwords[] = {
      "tiger", "a", "P@ss word!", " lead", "trail  ", "  both  ", "\tTab", QByteArray(64, 'x'),
      QByteArray(63, 'y') + ' ', QByteArray(70, 'z'), ' ' + QByteArray(70, 'w'), QByteArray(200, '#'),
      QByteArray("\x95\x5C\x8E\x9A", 4),  // CP932 double-byte characters
  };
  for (const QByteArray& p : passwords) {
    const QString s = ScramblePassword(p);
    for (QChar c : s) ASSERT_TRUE(QByteArray(kTable).contains(char(c.unicode()))) << p.constData();
    EXPECT_EQ(UnscramblePassword(s), p) << "[" << p.constData() << "]";
  }
}

TEST(Scrambler, LengthOfTheText) {
  EXPECT_EQ(ScramblePassword(QByteArray()), QString());
  for (int n : {1, 10, 63, 64}) EXPECT_EQ(ScramblePassword(QByteArray(n, 'a')).size(), 132) << n;
  EXPECT_EQ(ScramblePassword(QByteArray(70, 'a')).size(), 144);
  EXPECT_EQ(UnscramblePassword(ScramblePassword(QByteArray(70, 'a'))), QByteArray(70, 'a'));
}

TEST(Scrambler, TwoScramblesDiffer) {
  QSet<QString> seen;
  for (int i = 0; i < 20; ++i) seen.insert(ScramblePassword("tiger"));
  EXPECT_GT(seen.size(), 1);
}

TEST(Scrambler, ReadsTextsOfOlderVersions) {
  for (int k : {1, 7, 16}) {
    EXPECT_EQ(UnscramblePassword(oldStyleScramble("tiger", k)), QByteArray("tiger"));
    EXPECT_EQ(UnscramblePassword(oldStyleScramble(QByteArray(70, 'q'), k)), QByteArray(70, 'q'));
    // Older texts never kept outer blanks; they still come back trimmed.
    EXPECT_EQ(UnscramblePassword(oldStyleScramble("pw  ", k)), QByteArray("pw"));
  }
}

TEST(Scrambler, BadInputGivesBytesNotErrors) {
  EXPECT_EQ(UnscramblePassword(QString()), QByteArray());
  EXPECT_EQ(UnscramblePassword(QStringLiteral("!#$%&")), QByteArray());
  const QByteArray junk = UnscramblePassword(QStringLiteral("this was never scrambled at all"));
  EXPECT_LE(junk.size(), 13);
}

TEST(Scrambler, TextFormsGoThroughTheAnsiCodePage) {
  const QString pws[] = {QStringLiteral(" 表示パス "), QStringLiteral("tiger"), QStringLiteral("비밀😀 "),
                         QString(70, QChar(0xD55C))};
  for (const QString& pw : pws) EXPECT_EQ(UnscramblePasswordText(ScramblePasswordText(pw)), pw) << pw.toStdString();
  // Passwords the code page holds are stored in it, as before.
  EXPECT_EQ(UnscramblePassword(ScramblePasswordText(QStringLiteral("表"))), QByteArray("\x95\x5C"));
}
