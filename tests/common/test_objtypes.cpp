/*
 * Checks both directions of the object-type lookup: GetObjectTypeNo turns a type word into its
 * code and GetObjectTypeName turns a code back into the word, with -1 or an empty string for
 * anything not known.
 */
#include <gtest/gtest.h>

#include "common/objtypes.h"

using namespace kx;

// Every listed pair must map both ways. Code 3 also names USER, while the word USER gives 2, so
// the name lookup is not one-to-one.
TEST(ObjectTypes, WordsAndCodes) {
  struct Case {
    const char* word;
    int code;
  } cases[] = {
      {"USER", 2},           {"TABLE", 45},          {"INDEX", 46},
      {"VIEW", 47},          {"JAVA SOURCE", 48},    {"JAVA CLASS", 49},
      {"JAVA RESOURCE", 50}, {"PROCEDURE", 51},      {"FUNCTION", 52},
      {"PACKAGE", 53},       {"PACKAGE BODY", 54},   {"TYPE", 55},
      {"TYPE BODY", 56},     {"TRIGGER", 57},        {"SEQUENCE", 58},
      {"CLUSTER", 59},       {"SYNONYM", 60},        {"MATERIALIZED VIEW", 61},
      {"MATERIALIZED VIEW LOG", 62}, {"REFRESH GROUP", 63}, {"DATABASE LINK", 64},
      {"LIBRARY", 65},       {"CONSTRAINT", 66},     {"PROFILE", 67},
      {"ROLE", 68},          {"TABLESPACE", 69},     {"ROLLBACK SEGMENT", 70},
      {"DIRECTORY", 72},     {"TABLE PARTITION", 73}, {"INDEX PARTITION", 74},
      {"TABLE SUBPARTITION", 129}, {"COLUMN", 138},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetObjectTypeNo(QString::fromLatin1(c.word)), c.code) << c.word;
    EXPECT_EQ(GetObjectTypeName(c.code), QString::fromLatin1(c.word)) << c.code;
  }
  EXPECT_EQ(GetObjectTypeName(3), QStringLiteral("USER"));
}

// Words must match exactly apart from letter case: a doubled or outer space or an underscore gives
// -1, while lower or mixed case still finds the code.
TEST(ObjectTypes, UnknownWords) {
  const char* words[] = {"PACKAGE  BODY", "", " TABLE", "TABLE ", "PACKAGE_BODY", "JOB", "INDEX SUBPARTITION", "LOB"};
  for (const char* w : words) EXPECT_EQ(GetObjectTypeNo(QString::fromLatin1(w)), -1) << w;
  EXPECT_EQ(GetObjectTypeNo(QStringLiteral("package body")), 54);
  EXPECT_EQ(GetObjectTypeNo(QStringLiteral("Materialized View Log")), 62);
}

// Gaps inside the known ranges, such as 71, and neighbours of known codes all give an empty name.
TEST(ObjectTypes, UnknownCodes) {
  for (int code : {71, 0, -1, 1, 4, 44, 75, 97, 128, 130, 137, 139, 160, 172})
    EXPECT_EQ(GetObjectTypeName(code), QString()) << code;
}
