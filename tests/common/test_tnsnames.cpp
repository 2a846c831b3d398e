/*
 * Tests the tnsnames reader. ParseTnsNames scans a byte buffer, appends the name of each top-level
 * entry to a list and returns a ParseStatus; it can also pass each IFILE value to a callback.
 * ReadTnsNamesFile reads a file from disk and follows its IFILE lines. The table cases cover
 * comments, quotes, nesting, aliases and the errors that stop a scan. The file fixture writes real
 * files into a temporary folder to check include order, missing includes, cycles and how an error
 * in an included file reaches the caller.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/tnsnames.h"

using namespace kx::tns;

namespace {

// A full connect descriptor with nested parentheses, so that a realistic entry body has to be
// skipped as one unit.
const QByteArray kDesc = "(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=db1)(PORT=1521))(CONNECT_DATA=(SERVICE_NAME=orcl)))";

}  // namespace

TEST(TnsNamesParse, Cases) {
  struct Case {
    const char* what;
    QByteArray text;
    QStringList names;
    // Defaults to Ok; only the two extra-parenthesis cases expect anything else.
    ParseStatus status = ParseStatus::Ok;
  };
  // Traces: in "comment hides a parenthesis" the ')' after '#' is ignored, so A closes only at the
  // next line's ')'. In "unclosed parenthesis" B's "(y)" sits inside A's open parenthesis, so B is
  // never a name, yet the status stays Ok. In "extra closing parenthesis" the second ')' stops the
  // scan before B. The zero-byte case passes length 12 so the '\0' stays in the buffer.
  const Case cases[] = {
      {"one entry", "ORCL = " + kDesc + "\n", {"ORCL"}},
      {"alias characters", "orcl.world = (x)\nMY_DB#1$-X.A = (y)\n", {"orcl.world", "MY_DB#1$-X.A"}},
      {"comment to the line end", "A=(x) # B=(y)\nC=(z)\n", {"A", "C"}},
      {"comment line", "# X = (y)\nY = (z)\n", {"Y"}},
      {"comment with CR LF", "A=(x)#note\r\nB=(y)\r\n", {"A", "B"}},
      {"comment hides a parenthesis", "A=(x # )\n)\nB=(y)\n", {"A", "B"}},
      {"nested parentheses over lines",
       "PROD =\n  (DESCRIPTION =\n    (ADDRESS_LIST =\n      (ADDRESS = (PROTOCOL = TCP)(HOST = p1)(PORT = 1521))\n"
       "      (ADDRESS = (PROTOCOL = TCP)(HOST = p2)(PORT = 1521)))\n    (CONNECT_DATA = (SERVICE_NAME = prod)))\n"
       "TEST = (DESCRIPTION = (ADDRESS = (HOST = t)))\n",
       {"PROD", "TEST"}},
      {"several entries, duplicates kept", "A=(x)\nB=(y)\nA=(z)\n", {"A", "B", "A"}},
      {"several aliases of one entry", "A, B.WORLD = (x)\n", {"A", "B.WORLD"}},
      {"quoted name at the top skipped", "'Q' = (x)\nR = (y)\n", {"R"}},
      {"quote hides # and (", "'a#(b'\nS=(x)\n", {"S"}},
      {"word without parentheses taken", "LISTENER_X\nA=(x)\n", {"LISTENER_X", "A"}},
      {"name starts with a letter or digit", "_X=(y)\n1DB=(z)\n", {"X", "1DB"}},
      {"zero byte ends the text", QByteArray("A=(x)\0B=(y)\n", 12), {"A"}},
      {"empty text", "", {}},
      {"unclosed parenthesis", "A=(x\nB=(y)\n", {"A"}},
      {"extra closing parenthesis", "A=(x))\nB=(y)\n", {"A"}, ParseStatus::ExtraParenthesis},
      {"closing parenthesis first", ")A=(x)\n", {}, ParseStatus::ExtraParenthesis},
      {"IFILE without a reader adds nothing", "A=(x)\nIFILE = /etc/other.ora\nB=(y)\n", {"A", "B"}},
      {"an entry called IFILE", "IFILE = (x)\n", {"IFILE"}},
  };
  // Each case starts with an empty list, so the expected names are exactly what that text adds.
  for (const auto& c : cases) {
    QStringList names;
    EXPECT_EQ(ParseTnsNames(c.text, names), c.status) << c.what;
    EXPECT_EQ(names, c.names) << c.what;
  }
}

// The parser appends after existing items; it never clears the list.
TEST(TnsNamesParse, NamesAppendToWhatIsThere) {
  QStringList names{"<LOCAL>"};
  ParseTnsNames("A=(x)\n", names);
  EXPECT_EQ(names, (QStringList{"<LOCAL>", "A"}));
}

// The callback gets the value as written: the keyword matches in any case, surrounding blanks and
// quotes are removed, '#' ends the value and inner blanks are kept.
TEST(TnsNamesParse, IncludePathsAsWritten) {
  struct Case { const char* what; QByteArray text; QString path; };
  const Case cases[] = {
      {"plain", "IFILE = /a/b.ora\n", "/a/b.ora"},
      {"lower case keyword and blanks", "ifile=  /a/b c.ora  \n", "/a/b c.ora"},
      {"double quotes", "IFILE = \"/a/b.ora\" # more\n", "/a/b.ora"},
      {"single quotes", "IFILE='rel/b.ora'\n", "rel/b.ora"},
      {"comment ends the value", "IFILE = b.ora# c\n", "b.ora"},
  };
  for (const auto& c : cases) {
    QStringList names;
    QStringList seen;
    // Returning Ok lets the scan go on after the include.
    ParseTnsNames(c.text, names, [&](const QString& p) {
      seen << p;
      return ParseStatus::Ok;
    });
    EXPECT_EQ(seen, QStringList{c.path}) << c.what;
    // An IFILE line adds no entry name.
    EXPECT_TRUE(names.isEmpty()) << c.what;
  }
}

class TnsNamesFileTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  // Creates any missing parent folders, such as "sub/" or "x/", and returns the full path. The
  // file closes when f goes out of scope, before the reader opens it.
  QString write(const QString& rel, const QByteArray& text) {
    const QString p = dir.path() + QLatin1Char('/') + rel;
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return p;
  }
};

// The include is named "sub/other.ora" while the file on disk is "sub/Other.ORA", and it resolves
// against the main file's folder. Its names are inserted at the IFILE line, between A and C.
TEST_F(TnsNamesFileTest, IncludedEntriesStandWhereTheIfileLineIs) {
  write("sub/Other.ORA", "B=(y)\nB2=(y)\n");
  const QString main = write("tnsnames.ora", "A=(x)\nIFILE = sub/other.ora\nC=(z)\n");
  QStringList names;
  EXPECT_EQ(ReadTnsNamesFile(main, names), ParseStatus::Ok);
  EXPECT_EQ(names, (QStringList{"A", "B", "B2", "C"}));
}

// A quoted absolute path is used as it is. A missing include is skipped silently and the status
// stays Ok.
TEST_F(TnsNamesFileTest, AbsoluteIncludeAndMissingInclude) {
  const QString other = write("x/other.ora", "B=(y)\n");
  const QString main = write("tnsnames.ora", "IFILE=\"" + other.toUtf8() + "\"\nIFILE = nowhere.ora\nC=(z)\n");
  QStringList names;
  EXPECT_EQ(ReadTnsNamesFile(main, names), ParseStatus::Ok);
  EXPECT_EQ(names, (QStringList{"B", "C"}));
}

// a.ora includes b.ora, which includes a.ora again, and a.ora also includes itself. Each file is
// read once, so the names appear once and the read ends.
TEST_F(TnsNamesFileTest, IncludeCycleEnds) {
  write("b.ora", "B=(y)\nIFILE = a.ora\n");
  const QString a = write("a.ora", "A=(x)\nIFILE = b.ora\nIFILE = a.ora\n");
  QStringList names;
  EXPECT_EQ(ReadTnsNamesFile(a, names), ParseStatus::Ok);
  EXPECT_EQ(names, (QStringList{"A", "B"}));
}

// The error in b.ora stops everything after B: neither B2 nor the outer C is added, and the status
// reaches the caller.
TEST_F(TnsNamesFileTest, ExtraParenthesisInAnIncludedFileStopsAll) {
  write("b.ora", "B=(y))\nB2=(y)\n");
  const QString a = write("a.ora", "A=(x)\nIFILE = b.ora\nC=(z)\n");
  QStringList names;
  EXPECT_EQ(ReadTnsNamesFile(a, names), ParseStatus::ExtraParenthesis);
  EXPECT_EQ(names, (QStringList{"A", "B"}));
}

// Both a missing path and a folder give Ok and leave the list unchanged.
TEST_F(TnsNamesFileTest, UnreadableFileAddsNothing) {
  QStringList names{"<LOCAL>"};
  EXPECT_EQ(ReadTnsNamesFile(dir.path() + QStringLiteral("/none.ora"), names), ParseStatus::Ok);
  EXPECT_EQ(ReadTnsNamesFile(dir.path(), names), ParseStatus::Ok);  // a folder
  EXPECT_EQ(names, QStringList{"<LOCAL>"});
}
