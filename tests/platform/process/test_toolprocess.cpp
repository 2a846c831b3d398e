/*
 * Tests the external-tool runner and its helpers against small shell scripts written into a
 * temporary folder that each test gets fresh. Each script is run through RunTool via run(), which
 * gathers every line passed to the callback along with the ToolResult. That lets the checks
 * compare exact line lists, exit codes and crash flags. Other tests cover PrivateFile creation and
 * removal, the decoders and encoders chosen from an NLS_LANG-style name, case-insensitive path
 * lookup, lookup of a tool in a home folder before PATH, and removal of leftover private files.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/process/toolprocess.h"

using namespace kx::process;

namespace {

// Writes body after a /bin/sh shebang line and gives the owner read, write and execute permission,
// so RunTool can exec the file directly. A failed open records only a nonfatal expectation, and
// the path is returned anyway. Calling it again with the same name replaces the script, which the
// looping tests rely on.
QString writeScript(const QString& dir, const QString& name, const QByteArray& body) {
  const QString path = dir + QLatin1Char('/') + name;
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("#!/bin/sh\n" + body);
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

struct Outcome {
  ToolResult result;
  QStringList lines;
};

// Runs c and appends each line the callback receives in order of arrival, so lines from stdout and
// stderr end up in one list.
Outcome run(const ToolCommand& c) {
  Outcome r;
  r.result = RunTool(c, [&](const QString& l) { r.lines << l; });
  return r;
}

// Each test gets its own QTemporaryDir, which is removed with everything in it when the test ends.
class ToolProcessTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
};

}  // namespace

// The file must exist only inside the inner scope. It is created with mode 0600 and the exact
// bytes given, and destroying the PrivateFile deletes it, which the check after the block
// confirms.
TEST_F(ToolProcessTest, PrivateFileIsOwnerOnlyAndRemoved) {
  QString path;
  {
    PrivateFile f;
    QString error;
    ASSERT_TRUE(f.create("userid='a/b@c'\n", QStringLiteral(".par"), &error, dir.path())) << error.toStdString();
    path = f.path();
    EXPECT_TRUE(path.endsWith(QLatin1String(".par")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Only the permission bits are compared: 0600 gives the owner read and write, and gives group
    // and others nothing.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("userid='a/b@c'\n"));
  }
  EXPECT_FALSE(QFile::exists(path));
}

// Creating a file in a folder that does not exist must fail with an error message and leave path()
// empty rather than naming a file that was never made.
TEST_F(ToolProcessTest, PrivateFileInMissingFolderFails) {
  PrivateFile f;
  QString error;
  EXPECT_FALSE(f.create("x", QString(), &error, dir.path() + QStringLiteral("/nope")));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(f.path().isEmpty());
}

// Stdout and stderr are merged. 'two' goes to stderr yet arrives between 'one' and 'three'. The
// final 'three' has no newline, but it still comes out as a line once the stream ends.
TEST_F(ToolProcessTest, EveryLineAndTheExitCodeReachTheCaller) {
  ToolCommand c;
  c.program = writeScript(dir.path(), QStringLiteral("tool"),
                          "echo one\necho two >&2\nprintf 'three'\nexit 3\n");
  const Outcome r = run(c);
  EXPECT_TRUE(r.result.started);
  EXPECT_FALSE(r.result.crashed);
  EXPECT_EQ(r.result.exitCode, 3);
  EXPECT_EQ(r.lines, (QStringList{"one", "two", "three"}));
}

// The rules checked here: CR LF and LF both end a line, an empty line between two newlines is
// kept, and a trailing CR counts as a line end. A NUL byte is dropped without splitting the line.
// Text split across two writes with a pause between them is joined into one line.
TEST_F(ToolProcessTest, LineEndsAndOddBytes) {
  struct Case { const char* what; QByteArray script; QStringList lines; };
  const Case cases[] = {
      {"CR LF and LF", "printf 'a\\r\\nb\\nc\\r\\n'\n", {"a", "b", "c"}},
      {"empty lines kept", "printf 'a\\n\\nb\\n'\n", {"a", "", "b"}},
      {"no output", "exit 0\n", {}},
      {"zero byte dropped, rest kept", "printf 'ab\\000cd\\nef\\n'\n", {"abcd", "ef"}},
      {"last line with CR only at the end", "printf 'x\\r'\n", {"x"}},
      {"line split over two writes", "printf 'hal'\nsleep 0.2\nprintf 'f\\n'\n", {"half"}},
  };
  for (const auto& cs : cases) {
    ToolCommand c;
    // Every case reuses the script name "tool", so writeScript overwrites the previous case's
    // script.
    c.program = writeScript(dir.path(), QStringLiteral("tool"), cs.script);
    const Outcome r = run(c);
    EXPECT_EQ(r.result.exitCode, 0) << cs.what;
    EXPECT_EQ(r.lines, cs.lines) << cs.what;
  }
}

// Bytes are buffered before decoding. A two-byte character whose halves arrive 0.2 s apart is
// therefore decoded whole instead of turning into replacement characters.
TEST_F(ToolProcessTest, MultiByteCharacterSplitAcrossWritesStaysWhole) {
  // "日本" in Shift_JIS, the first character's two bytes written apart.
  ToolCommand c;
  c.program = writeScript(dir.path(), QStringLiteral("tool"),
                          "printf '\\223'\nsleep 0.2\nprintf '\\372\\226\\173\\n'\n");
  c.decode = DecoderForNlsLang(QStringLiteral("JAPANESE_JAPAN.JA16SJIS"));
  const Outcome r = run(c);
  EXPECT_EQ(r.lines, QStringList{QString::fromUtf8("日本")});
}

// DecoderForNlsLang returns a callable from bytes to text. An incomplete multibyte sequence at the
// end becomes U+FFFD rather than being dropped, while the text before it survives.
TEST(NlsLangDecoder, CharacterSets) {
  struct Case { const char* nls; QByteArray bytes; QString text; };
  const Case cases[] = {
      {"JAPANESE_JAPAN.JA16SJISTILDE", "\x83\x65\x83\x58\x83\x67", QString::fromUtf8("テスト")},
      {"JAPANESE_JAPAN.JA16EUC", "\xa5\xc6\xa5\xb9\xa5\xc8", QString::fromUtf8("テスト")},
      {"AMERICAN_AMERICA.AL32UTF8", "\xe3\x83\x86", QString::fromUtf8("テ")},
      {"AMERICAN_AMERICA.WE8ISO8859P1", "caf\xe9", QString::fromUtf8("café")},
      {"JAPANESE_JAPAN.JA16SJIS", "ok\x83", QStringLiteral("ok") + QChar(0xFFFD)},
  };
  for (const auto& c : cases) EXPECT_EQ(DecoderForNlsLang(c.nls)(c.bytes), c.text) << c.nls;
}

// The reverse direction: EncoderForNlsLang returns a callable from text to bytes. A character the
// target set lacks, as in the 7-bit ASCII case, is written as '?'.
TEST(NlsLangEncoder, CharacterSets) {
  struct Case { const char* nls; QString text; QByteArray bytes; };
  const Case cases[] = {
      {"JAPANESE_JAPAN.JA16SJIS", QString::fromUtf8("テスト"), "\x83\x65\x83\x58\x83\x67"},
      {"JAPANESE_JAPAN.JA16EUCTILDE", QString::fromUtf8("テ"), "\xa5\xc6"},
      {"AMERICAN_AMERICA.AL32UTF8", QString::fromUtf8("テ"), "\xe3\x83\x86"},
      {"AMERICAN_AMERICA.US7ASCII", QString::fromUtf8("aé"), "a?"},
  };
  for (const auto& c : cases) EXPECT_EQ(EncoderForNlsLang(c.nls)(c.text), c.bytes) << c.nls;
}

TEST_F(ToolProcessTest, StandardInputAndEnvironmentGoToTheChildOnly) {
  ToolCommand c;
  // The script echoes the variable and then copies its stdin, so the three expected lines prove
  // that both reached the child, in that order.
  c.program = writeScript(dir.path(), QStringLiteral("tool"), "echo \"nls=$KX_TEST_NLS\"\ncat\n");
  c.standardInput = "CONNECT a/b\nselect 1 from dual;\n";
  c.environment.insert(QStringLiteral("KX_TEST_NLS"), QStringLiteral("JAPANESE_JAPAN.JA16SJIS"));
  const Outcome r = run(c);
  EXPECT_EQ(r.lines, (QStringList{"nls=JAPANESE_JAPAN.JA16SJIS", "CONNECT a/b", "select 1 from dual;"}));
  // The variable must still be unset in this test process, which shows that c.environment is
  // applied to the child only.
  EXPECT_TRUE(qEnvironmentVariableIsEmpty("KX_TEST_NLS"));
}

// About 200 KB each way is far more than a pipe buffer holds. A runner that wrote all input before
// reading any output would deadlock against cat. The line count and the last line show nothing was
// lost.
TEST_F(ToolProcessTest, LargeInputAndOutputDoNotBlock) {
  ToolCommand c;
  c.program = writeScript(dir.path(), QStringLiteral("tool"), "cat\n");
  QByteArray input;
  for (int i = 0; i < 20000; ++i) input += "line " + QByteArray::number(i) + "\n";
  c.standardInput = input;
  const Outcome r = run(c);
  ASSERT_EQ(r.lines.size(), 20000);
  EXPECT_EQ(r.lines.last(), QStringLiteral("line 19999"));
}

// A missing file and a file without execute permission must both report started as false, carry an
// error text and deliver no lines.
TEST_F(ToolProcessTest, ProgramThatCannotStart) {
  struct Case { const char* what; QString program; };
  const QString notExec = dir.path() + QStringLiteral("/plain");
  QFile f(notExec);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("echo hi\n");
  f.close();
  const Case cases[] = {
      {"missing", dir.path() + QStringLiteral("/nothing")},
      {"not executable", notExec},
  };
  for (const auto& cs : cases) {
    ToolCommand c;
    c.program = cs.program;
    const Outcome r = run(c);
    EXPECT_FALSE(r.result.started) << cs.what;
    EXPECT_FALSE(r.result.errorText.isEmpty()) << cs.what;
    EXPECT_TRUE(r.lines.isEmpty()) << cs.what;
  }
}

// Closing stdout and stderr early must not end the wait. The runner keeps waiting for the process
// to exit, so exit code 4 is reported after the sleep.
TEST_F(ToolProcessTest, ProgramThatClosesItsOutputAndRunsOn) {
  ToolCommand c;
  c.program = writeScript(dir.path(), QStringLiteral("tool"), "echo early\nexec >&- 2>&-\nsleep 0.5\nexit 4\n");
  const Outcome r = run(c);
  EXPECT_EQ(r.result.exitCode, 4);
  EXPECT_EQ(r.lines, QStringList{"early"});
}

// kill -9 on its own shell ends the script by signal. That must show as started and crashed, with
// the output written before the kill still delivered.
TEST_F(ToolProcessTest, ProgramKilledBySignal) {
  ToolCommand c;
  c.program = writeScript(dir.path(), QStringLiteral("tool"), "echo before\nkill -9 $$\n");
  const Outcome r = run(c);
  EXPECT_TRUE(r.result.started);
  EXPECT_TRUE(r.result.crashed);
  EXPECT_EQ(r.lines, QStringList{"before"});
}

// Each path component is matched regardless of case, and the result uses the spelling on disk. A
// missing file or a missing base folder yields an empty string.
TEST_F(ToolProcessTest, FindPathIgnoresCase) {
  ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/Network/ADMIN")));
  QFile f(dir.path() + QStringLiteral("/Network/ADMIN/TNSNames.ORA"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  const QString expected = dir.path() + QStringLiteral("/Network/ADMIN/TNSNames.ORA");
  EXPECT_EQ(FindPathNoCase(dir.path(), QStringLiteral("network/admin/tnsnames.ora")), expected);
  EXPECT_EQ(FindPathNoCase(dir.path(), QStringLiteral("Network/ADMIN/TNSNames.ORA")), expected);
  EXPECT_EQ(FindPathNoCase(dir.path(), QStringLiteral("network/admin/sqlnet.ora")), QString());
  EXPECT_EQ(FindPathNoCase(dir.path() + QStringLiteral("/none"), QStringLiteral("x")), QString());
}

TEST_F(ToolProcessTest, ProgramsComeFromTheHomeBeforePath) {
  const QString home = dir.path() + QStringLiteral("/home");
  const QString ic = dir.path() + QStringLiteral("/ic");
  const QString onPath = dir.path() + QStringLiteral("/path");
  // Setup: exp is in home/BIN and on PATH, sqlplus is directly in ic, and imp is on PATH with a
  // non-executable copy in home/BIN.
  for (const QString& d : QStringList{home + QStringLiteral("/BIN"), ic, onPath}) ASSERT_TRUE(QDir().mkpath(d));
  const QString inHome = writeScript(home + QStringLiteral("/BIN"), QStringLiteral("exp"), "exit 0\n");
  const QString inIc = writeScript(ic, QStringLiteral("sqlplus"), "exit 0\n");
  const QString inPath = writeScript(onPath, QStringLiteral("exp"), "exit 0\n");
  writeScript(onPath, QStringLiteral("imp"), "exit 0\n");
  QFile plain(home + QStringLiteral("/BIN/imp"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));  // not executable: skipped
  plain.close();
  // PATH is changed for this whole process and put back at the end. Only EXPECT checks run in
  // between, so the restore is always reached.
  const QByteArray oldPath = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(onPath) + ":" + oldPath);
  // A program in the home's BIN folder wins over one on PATH.
  EXPECT_EQ(FindToolProgram(QStringLiteral("exp"), home), inHome);
  // The folder given is also searched directly, without a BIN subfolder.
  EXPECT_EQ(FindToolProgram(QStringLiteral("sqlplus"), ic), inIc);
  EXPECT_EQ(FindToolProgram(QStringLiteral("exp"), QString()), inPath);
  // The non-executable copy in home/BIN is skipped, so the one on PATH is returned.
  EXPECT_EQ(FindToolProgram(QStringLiteral("imp"), home), onPath + QStringLiteral("/imp"));
  EXPECT_EQ(FindToolProgram(QStringLiteral("kx-no-such-tool"), home), QString());
  qputenv("PATH", oldPath);
}

// PrivateTempFolder must be a real directory owned by the current user with mode 0700. lstat is
// used so that a symbolic link is not followed. A create() call without a folder argument puts its
// file there.
TEST_F(ToolProcessTest, PrivateFilesGoToTheUsersOwnFolderAndLeftoversAreRemoved) {
  const QString folder = PrivateTempFolder();
  ASSERT_FALSE(folder.isEmpty());
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::getuid());
  PrivateFile live;
  QString error;
  ASSERT_TRUE(live.create("userid='a/b@c'\n", QStringLiteral(".par"), &error)) << error.toStdString();
  EXPECT_EQ(QFileInfo(live.path()).absolutePath(), folder);
  // A file of a program that died before removing it (no such process).
  const QString dead = folder + QStringLiteral("/kestrix-2147483646-abcdef.par");
  {
    QFile f(dead);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("userid='x/secret@y'\n");
  }
  // Files left by processes that are no longer running are deleted, and the return value counts at
  // least the planted one.
  EXPECT_GE(RemoveLeftoverPrivateFiles(), 1);
  EXPECT_FALSE(QFile::exists(dead));
  EXPECT_TRUE(QFile::exists(live.path()));  // this process is alive: its file stays
}
