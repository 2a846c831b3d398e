/*
 * Checks the built-in reserved word list: SetDefaultReservedWords appends 970 distinct uppercase
 * words to the caller's list, IsDefaultReservedWord matches them ignoring case, and the option
 * loader uses them, sorted, when the store holds none.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "common/kxoption.h"
#include "sqltext/core/reservedwords.h"
#include "sqltext/sqltext.h"
#include "support/testenv.h"

using namespace kx;

TEST(ReservedWords, BuiltInListHas970UniqueWordsFromAbsToZone) {
  QStringList l;
  SetDefaultReservedWords(l);
  ASSERT_EQ(l.size(), 970);
  EXPECT_EQ(l.first(), QStringLiteral("ABS"));
  EXPECT_EQ(l.last(), QStringLiteral("ZONE"));
  // The set is as large as the list, so the list has no duplicates.
  EXPECT_EQ(QSet<QString>(l.begin(), l.end()).size(), 970);
  EXPECT_EQ(DefaultReservedWordCount(), 970);
  // The built-in order puts URL before UPPER; callers sort for themselves.
  EXPECT_LT(l.indexOf(QStringLiteral("URL")), l.indexOf(QStringLiteral("UPPER")));
  for (const QString& w : l) {
    for (QChar c : w) {
      // Only A-Z, digits, underscore and dollar are allowed, so every word is uppercase.
      const bool ok = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                      (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
                      c == QLatin1Char('$');
      ASSERT_TRUE(ok) << w.toStdString();
    }
  }
  // Exactly two built-in words contain a dollar sign.
  EXPECT_EQ(l.filter(QStringLiteral("$")).size(), 2);
}

TEST(ReservedWords, AppendsAfterExistingWords) {
  QStringList l{QStringLiteral("MYWORD"), QStringLiteral("ZZZ")};
  SetDefaultReservedWords(l);
  ASSERT_EQ(l.size(), 972);
  EXPECT_EQ(l.at(0), QStringLiteral("MYWORD"));
  EXPECT_EQ(l.at(1), QStringLiteral("ZZZ"));
  EXPECT_EQ(l.at(2), QStringLiteral("ABS"));
}

TEST(ReservedWords, LookupIgnoresCase) {
  const struct {
    const char* word;
    bool reserved;
  } cases[] = {
      {"select", true}, {"SeLeCt", true}, {"SYS_OP_NTCIMG$", true}, {"zone", true},
      {"emp", false},   {"", false},      {"SELECTX", false},       {"sys_op_ntcimg", false},
  };
  // The dollar sign belongs to the word: "sys_op_ntcimg" without it is not reserved, and neither
  // is an empty string or "SELECTX".
  for (const auto& c : cases)
    EXPECT_EQ(IsDefaultReservedWord(QString::fromLatin1(c.word)), c.reserved) << c.word;
}

TEST(ReservedWords, OptionLoaderUsesTheBuiltInWordsWhenTheStoreHasNone) {
  // Points the registry at a new, empty store file, so the loader finds no saved words.
  test::FreshStore store;
  RegisterDefaultReservedWords();
  LoadOptions();
  SetDefaultReservedWordsProc(nullptr);
  ASSERT_EQ(ReservedWords.size(), 970);
  // The loader sorts; the built-in order had URL before UPPER.
  EXPECT_LT(ReservedWords.indexOf(QStringLiteral("UPPER")), ReservedWords.indexOf(QStringLiteral("URL")));
  EXPECT_EQ(ReservedWords.first(), QStringLiteral("ABS"));
}
