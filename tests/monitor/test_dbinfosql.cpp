// The database information window's and the In-Memory manager's statements,
// value checks, indicator colours and number formats, without a window.
#include <gtest/gtest.h>

#include "common/kxoption.h"
#include "monitor/dbinfosql.h"

using namespace kx;
using namespace kx::monitor;
using C = TIndicatorColour;

namespace {

// Each case pairs one colour rule, as a function pointer, with an input and the colour expected.
// One table can then test all five rules.
struct ColourCase {
  const char* what;
  C (*rule)(double);
  double value;
  C expected;
};

// Each rule is tested on a value that reads normal, on the edge value that still reads yellow, and
// on one just past that edge, which reads red. For shared pool free space and redo retries a
// higher value is worse, so their red cases lie above the yellow bound.
TEST(DbInfoSga, IndicatorColoursAtTheirBounds) {
  const ColourCase cases[] = {
      {"library 99.2", LibraryCacheColour, 99.2, C::Normal},
      {"library 99", LibraryCacheColour, 99, C::Yellow},
      {"library 98.99", LibraryCacheColour, 98.99, C::Red},
      {"dictionary 90", DictionaryCacheColour, 90, C::Normal},
      {"dictionary 85", DictionaryCacheColour, 85, C::Yellow},
      {"dictionary 84.9", DictionaryCacheColour, 84.9, C::Red},
      {"buffer 90", BufferCacheColour, 90, C::Normal},
      {"buffer 80", BufferCacheColour, 80, C::Yellow},
      {"buffer 79.99", BufferCacheColour, 79.99, C::Red},
      {"free 15", SharedPoolFreeColour, 15, C::Normal},
      {"free 30", SharedPoolFreeColour, 30, C::Yellow},
      {"free 30.01", SharedPoolFreeColour, 30.01, C::Red},
      {"retries 0", RedoRetriesColour, 0, C::Normal},
      {"retries 100", RedoRetriesColour, 100, C::Yellow},
      {"retries 101", RedoRetriesColour, 101, C::Red},
  };
  // what names the failing case, because the loop gives no other way to tell the cases apart.
  for (const auto& c : cases) EXPECT_EQ(c.rule(c.value), c.expected) << c.what;
}

// With zero gets, HitRatePercent returns 0 and does not divide by zero. A 0% library cache rate
// then reads red.
TEST(DbInfoSga, RatesWithoutAnythingToDivideBy) {
  // no pins: 0.00% and red
  const double lib = HitRatePercent(0, 0);
  EXPECT_EQ(RateText(lib), QStringLiteral("0.00%"));
  EXPECT_EQ(LibraryCacheColour(lib), C::Red);
  // an empty Java pool
  EXPECT_EQ(RateText(SharePercent(0, 0 + 0)), QStringLiteral("0.00%"));
  // HitRatePercent(1000, 8) = (1000 - 8) / 1000 = 99.2%, shown as "99.20%". SharePercent(1, 3) =
  // 33.333...%, which rounds to "33.33%".
  EXPECT_EQ(RateText(HitRatePercent(1000, 8)), QStringLiteral("99.20%"));
  EXPECT_EQ(RateText(SharePercent(1, 3)), QStringLiteral("33.33%"));
}

TEST(DbInfoSga, NumberFormats) {
  const struct {
    double v;
    int decimals, width;
    const char* expected;
  } cases[] = {
      {1234567, 0, 12, "   1,234,567"},  // %12.0n
      {12, 0, 12, "          12"},
      {1234567890123.0, 0, 12, "1,234,567,890,123"},
      {0.5, 0, 12, "           1"},
      {51200, 1, 12, "    51,200.0"},  // %12.1n
      {1536.25, 2, 0, "1,536.25"},      // #,##0.00
  };
  for (const auto& c : cases) EXPECT_EQ(FormatThousands(c.v, c.decimals, c.width), QLatin1String(c.expected)) << c.v;
  // A width shorter than the text leaves it whole ("99.20" for width 3). A longer width pads on
  // the left: "    1.0000" is 10 characters.
  EXPECT_EQ(FormatFixed(99.2, 2, 3), QStringLiteral("99.20"));
  EXPECT_EQ(FormatFixed(1, 4, 10), QStringLiteral("    1.0000"));
  EXPECT_EQ(FormatInt(42, 12), QStringLiteral("          42"));
}

TEST(DbInfoSga, SizePanelsShowADashForAMissingCache) {
  // The library and dictionary cache fields are left unset. The size panels show "-" for them, and
  // the expectation below treats each as -1.
  TSgaFigures f;
  f.FFixed = 8 * 1048576.0;
  f.FVariable = 300 * 1048576.0;
  f.FDBBuf = 500 * 1048576.0;
  f.FRLBuf = 1048576.0 * 7.5;
  f.FFree = 60 * 1048576.0;
  f.FJUsed = 3 * 1048576.0;
  f.FJFree = 1 * 1048576.0;
  // java = 3 MB used + 1 MB free = 4, padded to 12 characters. total = fixed 8 + variable 300 +
  // buffer cache 500 + redo buffer 7.5 = 815.5 MB; free space is not counted in it.
  const TSgaSizeTexts t = SgaSizeTexts(f);
  EXPECT_EQ(t.library, QStringLiteral("-"));
  EXPECT_EQ(t.dictionary, QStringLiteral("-"));
  EXPECT_EQ(t.java, QStringLiteral("           4"));
  EXPECT_EQ(t.total, QStringLiteral("815.50"));
  // the other row takes the fields as they are, the -1 of both caches included
  EXPECT_EQ(t.other, FormatThousands((300.0 * 1048576 - (-2 + 60.0 * 1048576 + 4 * 1048576)) / 1048576, 0, 12));
}

TEST(DbInfoSga, InMemorySizeCountsEveryPool) {
  // With false, allocated bytes are summed over every pool row. With true, the same sum is limited
  // to CON_ID 0 and 1.
  EXPECT_EQ(InMemorySizeSQL(false), QStringLiteral("SELECT SUM(ALLOC_BYTES) FROM V$INMEMORY_AREA"));
  EXPECT_EQ(InMemorySizeSQL(true), QStringLiteral("SELECT SUM(ALLOC_BYTES) FROM V$INMEMORY_AREA WHERE CON_ID IN (0,1)"));
  EXPECT_FALSE(InMemorySizeSQL(false).contains(QStringLiteral("DISTINCT")));
}

// --- memory ------------------------------------------------------------------

TMemoryPair pair(const char* text, const char* unit, const char* loadedText, const char* loadedUnit) {
  // The order is: typed value, typed unit, loaded value, loaded unit. A value counts as changed
  // when the typed pair differs from the loaded pair.
  return {QLatin1String(text), QLatin1String(unit), QLatin1String(loadedText), QLatin1String(loadedUnit)};
}

// page.range picks which fields become ALTER SYSTEM statements. Range 0 (whole memory) sets both
// targets with SCOPE = SPFILE and asks for a restart notice, and ignores the SGA field. In range
// 1, a PGA of 200 GB against a loaded 200 MB is a change, but the unchanged SGA gives no
// statement. Range 2 writes shared pool, Java pool, In-Memory and PGA, in that order. The unit B
// adds no letter, and In-Memory appears only when dbVerEx is 12010002 or more.
TEST(DbInfoMemory, ApplyByRange) {
  const struct {
    const char* what;
    int range, verEx;
    TMemoryPage page;
    QStringList expected;
    bool restart;
  } cases[] = {
      {"whole: both to the parameter file",
       0,
       19030000,
       [] {
         TMemoryPage p;
         p.memoryMax = pair("4", "GB", "2", "GB");
         p.memory = pair("3", "GB", "2", "GB");
         p.sga = pair("9", "GB", "1", "GB");  // not of this range
         return p;
       }(),
       {"ALTER SYSTEM SET MEMORY_MAX_TARGET = 4G SCOPE = SPFILE", "ALTER SYSTEM SET MEMORY_TARGET = 3G SCOPE = SPFILE"},
       true},
      {"SGA/PGA: a unit change alone is a change",
       1,
       19030000,
       [] {
         TMemoryPage p;
         p.sga = pair("800", "MB", "800", "MB");
         p.pga = pair("200", "GB", "200", "MB");
         return p;
       }(),
       {"ALTER SYSTEM SET PGA_AGGREGATE_TARGET = 200G"},
       false},
      {"single: pools in order, In-Memory from 12.1.0.2 to the parameter file",
       2,
       12010002,
       [] {
         TMemoryPage p;
         p.pga = pair("100", "MB", "50", "MB");
         p.inMemory = pair("2", "GB", "", "");
         p.javaPool = pair("64", "B", "64", "MB");
         p.sharedPool = pair("256", "KB", "200", "KB");
         return p;
       }(),
       {"ALTER SYSTEM SET SHARED_POOL_SIZE = 256K", "ALTER SYSTEM SET JAVA_POOL_SIZE = 64",
        "ALTER SYSTEM SET INMEMORY_SIZE = 2G SCOPE = SPFILE", "ALTER SYSTEM SET PGA_AGGREGATE_TARGET = 100M"},
       false},
      {"single before 12.1.0.2: no In-Memory statement",
       2,
       12010001,
       [] {
         TMemoryPage p;
         p.inMemory = pair("2", "GB", "", "");
         return p;
       }(),
       {},
       false},
      {"nothing changed", 0, 19030000, TMemoryPage{}, {}, false},
  };
  // Each case is copied, not taken by reference, because the table is const and range and dbVerEx
  // must be written into the page before the call.
  for (auto c : cases) {
    c.page.range = c.range;
    c.page.dbVerEx = c.verEx;
    // MemoryApplyStatements reads range and dbVerEx from the page itself, so both must be set
    // before the call.
    const TMemoryApply a = MemoryApplyStatements(c.page);
    EXPECT_EQ(a.statements, c.expected) << c.what;
    EXPECT_EQ(a.restartNotice, c.restart) << c.what;
    EXPECT_TRUE(a.error.isEmpty()) << c.what;
  }
}

// Every typed value here is refused: a fraction, a value with a clause after it, a negative number
// and exponent notation.
TEST(DbInfoMemory, AValueThatIsNotAWholeNumberSendsNothing) {
  for (const char* typed : {"1.5", "2 SCOPE=MEMORY", "-1", "1e3"}) {
    TMemoryPage p;
    p.range = 1;
    // The SGA has changed as well (800 against 700 MB), yet no statements are returned at all. One
    // value that is not a whole number stops the whole set, and the error names
    // PGA_AGGREGATE_TARGET.
    p.sga = pair("800", "MB", "700", "MB");
    p.pga = pair(typed, "MB", "100", "MB");
    const TMemoryApply a = MemoryApplyStatements(p);
    EXPECT_TRUE(a.statements.isEmpty()) << typed;
    EXPECT_EQ(a.error, QStringLiteral("PGA_AGGREGATE_TARGET には整数を指定して下さい。")) << typed;
  }
}

// --- redo --------------------------------------------------------------------

TEST(DbInfoRedo, AddStatements) {
  const struct {
    const char* what;
    TRedoLogInput in;
    const char* expected;
  } cases[] = {
      {"no thread or group", {1, false, "", "", "/u01/redo04.log", "51200", "KB", false},
       "ALTER DATABASE ADD LOGFILE '/u01/redo04.log' SIZE 51200K"},
      {"unit B has no letter", {1, false, "", "", "/u01/redo04.log", "4096", "B", false},
       "ALTER DATABASE ADD LOGFILE '/u01/redo04.log' SIZE 4096"},
      {"thread, group, reuse", {1, false, "5", "1", "/u01/redo05.log", "100", "MB", true},
       "ALTER DATABASE ADD LOGFILE THREAD 1 GROUP 5 '/u01/redo05.log' SIZE 100M REUSE"},
      {"a quote doubled", {1, false, "", "", "/u01/o'brien.log", "1", "GB", false},
       "ALTER DATABASE ADD LOGFILE '/u01/o''brien.log' SIZE 1G"},
      {"member", {2, false, "3", "", "/u02/redo03b.log", "", "KB", true},
       "ALTER DATABASE ADD LOGFILE MEMBER '/u02/redo03b.log' REUSE TO GROUP 3"},
      {"managed cloud 128 MB", {1, true, "", "", "", "128", "MB", false},
       "BEGIN RDSADMIN.RDSADMIN_UTIL.ADD_LOGFILE(134217728); END;"},
  };
  // A member statement ignores size and unit. On the managed cloud, the size is turned into bytes
  // (128 × 1048576 = 134217728) and passed to the RDSADMIN procedure without a file name.
  for (const auto& c : cases) {
    const TRedoLogStatement s = RedoLogAddStatement(c.in);
    EXPECT_EQ(s.sql, QLatin1String(c.expected)) << c.what;
    EXPECT_TRUE(s.error.isEmpty()) << c.what;
  }
}

// For each case, sql stays empty and error holds the message shown. A file name of spaces counts
// as none. The managed cloud case is refused because 99999999 TB, turned into bytes, is too large.
TEST(DbInfoRedo, InputThatIsRefused) {
  const struct {
    TRedoLogInput in;
    const char* error;
  } cases[] = {
      {{1, false, "", "", "   ", "100", "KB", false}, "ファイル名を指定して下さい。"},
      {{1, false, "", "", "/u01/a.log", "", "KB", false}, "ファイルサイズを指定して下さい。"},
      {{1, false, "", "", "/u01/a.log", "1.5", "MB", false}, "ファイルサイズには整数を指定して下さい。"},
      {{1, false, "1 2", "", "/u01/a.log", "1", "MB", false}, "GROUP番号には整数を指定して下さい。"},
      {{1, true, "", "", "", "99999999", "TB", false}, "ファイルサイズが大き過ぎます。"},
  };
  for (const auto& c : cases) {
    const TRedoLogStatement s = RedoLogAddStatement(c.in);
    EXPECT_TRUE(s.sql.isEmpty()) << c.error;
    EXPECT_EQ(s.error, QString::fromUtf8(c.error));
  }
  // the file name is not needed on the managed cloud, the size is
  EXPECT_EQ(RedoLogAddStatement({1, true, "", "", "", "", "MB", false}).error, QStringLiteral("ファイルサイズを指定して下さい。"));
}

// With true, the managed cloud forms call RDSADMIN procedures in place of ALTER DATABASE and ALTER
// SYSTEM. In member names, quotes are doubled. RedoSizeText shows bytes as KB: 52428800 / 1024 =
// 51200.0, padded to 12 characters.
TEST(DbInfoRedo, DropAndSwitch) {
  EXPECT_EQ(RedoDropGroupSQL(QStringLiteral("4"), false), QStringLiteral("ALTER DATABASE DROP LOGFILE GROUP 4"));
  EXPECT_EQ(RedoDropGroupSQL(QStringLiteral("4"), true), QStringLiteral("BEGIN RDSADMIN.RDSADMIN_UTIL.DROP_LOGFILE(4); END;"));
  EXPECT_EQ(RedoDropMemberSQL(QStringLiteral("/u01/it's.log")),
            QStringLiteral("ALTER DATABASE DROP LOGFILE MEMBER '/u01/it''s.log'"));
  EXPECT_EQ(RedoSwitchSQL(false), QStringLiteral("ALTER SYSTEM SWITCH LOGFILE"));
  EXPECT_EQ(RedoSwitchSQL(true), QStringLiteral("BEGIN RDSADMIN.RDSADMIN_UTIL.SWITCH_LOGFILE; END;"));
  EXPECT_EQ(RedoSizeText(52428800), QStringLiteral("    51,200.0"));
}

// --- advisors ----------------------------------------------------------------

TEST(DbInfoAdvice, KeyRowsAndRates) {
  // IsAdviceKeyRow turns the cell text into a number and compares it with the key. "    1.0000"
  // equals 1, but 0.9990 does not.
  EXPECT_TRUE(IsAdviceKeyRow(QStringLiteral("    1.0000"), 1));
  EXPECT_FALSE(IsAdviceKeyRow(QStringLiteral("    0.9990"), 1));
  EXPECT_TRUE(IsAdviceKeyRow(QStringLiteral("         200"), 200));   // PGA row of the current MB
  EXPECT_FALSE(IsAdviceKeyRow(QStringLiteral("サイズ係数"), 1));     // the header converts to 0
  EXPECT_TRUE(IsAdviceKeyRow(QStringLiteral("サイズ"), 0));
  // A count of zero or below gives an empty text. Otherwise the rate is the second count over the
  // first: 6 / 8 = 75%, written with four decimals and padded to 10 characters.
  EXPECT_EQ(PinHitRateText(0, 0), QString());
  EXPECT_EQ(PinHitRateText(-1, 0), QString());
  EXPECT_EQ(PinHitRateText(8, 6), QStringLiteral("   75.0000"));
  // sums beyond 32 bits
  EXPECT_EQ(PinHitRateText(8000000000LL, 4000000000LL), QStringLiteral("   50.0000"));
}

// --- parameters --------------------------------------------------------------

TEST(DbInfoParameters, ChangeStatements) {
  // The fields are: name, value, type code, modifiable label, expected SQL. The label "遅延" adds
  // DEFERRED. Type "2" quotes the value and doubles its quote. Type "1" upper-cases it. Types "3"
  // and "6" pass the value unchanged, units included.
  const struct {
    const char *name, *value, *type, *change, *expected;
  } cases[] = {
      {"sort_area_size", "65536", "3", "遅延", "ALTER SYSTEM SET sort_area_size=65536 DEFERRED"},
      {"open_cursors", "500", "3", "可能", "ALTER SYSTEM SET open_cursors=500"},
      {"sga_target", "2g", "6", "可能", "ALTER SYSTEM SET sga_target=2g"},
      {"db_name", "it's", "2", "可能", "ALTER SYSTEM SET db_name='it''s'"},
      {"resource_limit", "true", "1", "可能", "ALTER SYSTEM SET resource_limit=TRUE"},
  };
  // The strings are built with fromUtf8 because the modifiable labels are not Latin-1.
  for (const auto& c : cases) {
    const TParameterChange r = ParameterChangeSQL(QString::fromUtf8(c.name), QString::fromUtf8(c.value),
                                                  QLatin1String(c.type), QString::fromUtf8(c.change));
    EXPECT_EQ(r.sql, QString::fromUtf8(c.expected)) << c.name;
    EXPECT_TRUE(r.error.isEmpty()) << c.name;
  }
}

// Each refused value leaves sql empty, and the error names the parameter. A type "3" value with a
// clause after it is refused just like a fraction. Type "4" cannot be changed here whatever its
// value.
TEST(DbInfoParameters, ValuesThatDoNotFitTheirTypeNameTheParameter) {
  const struct {
    const char *name, *value, *type, *error;
  } cases[] = {
      {"open_cursors", "500 SCOPE=SPFILE", "3", "open_cursors には整数(K/M/G/T の単位も可)を指定して下さい。"},
      {"open_cursors", "1.5", "3", "open_cursors には整数(K/M/G/T の単位も可)を指定して下さい。"},
      {"sga_target", "", "6", "sga_target には整数(K/M/G/T の単位も可)を指定して下さい。"},
      {"resource_limit", "yes", "1", "resource_limit には TRUE または FALSE を指定して下さい。"},
      {"ifile", "x", "4", "ifile はこの画面では変更できません。"},
  };
  for (const auto& c : cases) {
    const TParameterChange r = ParameterChangeSQL(QLatin1String(c.name), QLatin1String(c.value),
                                                  QLatin1String(c.type), QStringLiteral("可能"));
    EXPECT_TRUE(r.sql.isEmpty()) << c.value;
    EXPECT_EQ(r.error, QString::fromUtf8(c.error));
  }
}

TEST(DbInfoParameters, FindModifiableAndCopyText) {
  // ParameterMatches finds the text anywhere in the name, whatever the case. An empty search text
  // matches every name.
  EXPECT_TRUE(ParameterMatches(QStringLiteral("SGA"), QStringLiteral("sga_target")));
  EXPECT_TRUE(ParameterMatches(QStringLiteral("SGA"), QStringLiteral("pre_page_sga")));
  EXPECT_FALSE(ParameterMatches(QStringLiteral("SGA"), QStringLiteral("open_cursors")));
  EXPECT_TRUE(ParameterMatches(QString(), QStringLiteral("open_cursors")));
  // The three known values map to labels. Any other value passes through unchanged.
  EXPECT_EQ(ModifiableText(QStringLiteral("IMMEDIATE")), QStringLiteral("可能"));
  EXPECT_EQ(ModifiableText(QStringLiteral("DEFERRED")), QStringLiteral("遅延"));
  EXPECT_EQ(ModifiableText(QStringLiteral("FALSE")), QStringLiteral("不可"));
  EXPECT_EQ(ModifiableText(QStringLiteral("OTHER")), QStringLiteral("OTHER"));
  // The copied row is the four cells joined by tabs, kept exactly as given, leading spaces
  // included.
  EXPECT_EQ(ParameterRowText(QStringLiteral("  12"), QStringLiteral("open_cursors"), QStringLiteral("300"),
                             QStringLiteral("可能")),
            QStringLiteral("  12\topen_cursors\t300\t可能"));
}

// --- PDB ---------------------------------------------------------------------

TEST(DbInfoPdb, LoggingScripts) {
  TclsPdbStatusBase s;
  // The arguments are name, open mode, PDB id and a flag. The status query selects by PDB_ID, so
  // an id of 3 ends up as "PDB_ID = 3".
  s.prcSetCurrentValue(QStringLiteral("PDB1"), QStringLiteral("READ WRITE"), 3, true);
  EXPECT_EQ(s.fncGetLoggingStatusQuery(),
            QStringLiteral("SELECT PDB_NAME, STATUS, LOGGING, FORCE_LOGGING, FORCE_NOLOGGING   FROM DBA_PDBS WHERE PDB_ID = 3"));
  // The loaded state, in the order logging, force logging, force no-logging. The default selection
  // counts as no change against it; clearing logging counts as a change.
  s.prcSetLastValue(true, false, false);
  TPdbSelection sel;
  EXPECT_FALSE(IsPdbLoggingChanged(s, sel));
  sel.logging = false;
  EXPECT_TRUE(IsPdbLoggingChanged(s, sel));
  // The last argument is the indent: each clause line starts with that many spaces plus one (4
  // gives 5). Each statement ends with a "/" line.
  EXPECT_EQ(PdbLoggingScript(s, sel, 4),
            (QStringList{"ALTER PLUGGABLE DATABASE PDB1", "     NOLOGGING ", "/"}));

  // force logging on to force no-logging on
  s.prcSetLastValue(true, true, false);
  TPdbSelection sw;
  sw.forceLoggingYes = false;
  sw.forceLoggingNo = true;
  sw.forceNoLoggingYes = true;
  // In both directions the force mode that is on is disabled before the other is enabled, each in
  // its own statement.
  EXPECT_EQ(PdbLoggingScript(s, sw, 0),
            (QStringList{"ALTER PLUGGABLE DATABASE PDB1", " DISABLE FORCE LOGGING ", "/",
                         "ALTER PLUGGABLE DATABASE PDB1", " ENABLE FORCE NOLOGGING ", "/"}));
  // and back: force no-logging off first
  s.prcSetLastValue(true, false, true);
  TPdbSelection back;
  back.forceLoggingYes = true;
  back.forceLoggingNo = false;
  EXPECT_EQ(PdbLoggingScript(s, back, 2),
            (QStringList{"ALTER PLUGGABLE DATABASE PDB1", "   DISABLE FORCE NOLOGGING ", "/",
                         "ALTER PLUGGABLE DATABASE PDB1", "   ENABLE FORCE LOGGING ", "/"}));
}

TEST(DbInfoPdb, ALowerCaseNameIsQuoted) {
  // UseLowerName is a global option, so it is saved here and restored at the end of the test.
  const bool saved = kxOption.UseLowerName;
  kxOption.UseLowerName = false;
  TclsPdbStatusBase s;
  s.prcSetCurrentValue(QStringLiteral("pdb_low"), QStringLiteral("READ WRITE"), 4, true);
  s.prcSetLastValue(false, false, false);
  TPdbSelection sel;
  sel.logging = true;
  // With UseLowerName off, a lower-case PDB name is put in double quotes.
  EXPECT_EQ(PdbLoggingScript(s, sel, 4).value(0), QStringLiteral("ALTER PLUGGABLE DATABASE \"pdb_low\""));
  EXPECT_EQ(CurrentPdbSQL(), QStringLiteral(" SELECT    VP.CON_ID AS \"CON_ID\" ,  VP.NAME AS \"NAME\" ,  VP.OPEN_MODE AS "
                                            "\"OPENMODE\" ,  VP.RESTRICTED AS \"MODE\" FROM    V$PDBS VP"));
  kxOption.UseLowerName = saved;
}

// --- In-Memory ---------------------------------------------------------------

TEST(InMemorySql, NoInMemoryStatements) {
  // The fields are code, owner, name, subobject, materialized-view flag, expected SQL. Code 69
  // gives a tablespace statement with no owner. Code 61 gives a materialized view whatever the
  // flag. Codes 73 and 129 modify a partition and a subpartition. Mixed-case names and names with
  // spaces are quoted. Code 46 gives an empty string.
  const struct {
    int code;
    const char *owner, *name, *sub;
    bool mview;
    const char* expected;
  } cases[] = {
      {69, "", "IMTS", "", false, "ALTER TABLESPACE IMTS DEFAULT NO INMEMORY"},
      {73, "SCOTT", "MV1", "P1", true, "ALTER MATERIALIZED VIEW SCOTT.MV1 MODIFY PARTITION P1 NO INMEMORY"},
      {45, "SCOTT", "EMP", "", false, "ALTER TABLE SCOTT.EMP NO INMEMORY"},
      {45, "SCOTT", "MV1", "", true, "ALTER MATERIALIZED VIEW SCOTT.MV1 NO INMEMORY"},
      {61, "SCOTT", "MV1", "", false, "ALTER MATERIALIZED VIEW SCOTT.MV1 NO INMEMORY"},
      {129, "SCOTT", "SALES", "SP1", false, "ALTER TABLE SCOTT.SALES MODIFY SUBPARTITION SP1 NO INMEMORY"},
      {73, "Scott", "my table", "p1", false, "ALTER TABLE \"Scott\".\"my table\" MODIFY PARTITION \"p1\" NO INMEMORY"},
      {46, "SCOTT", "PK_EMP", "", false, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NoInMemorySQL(c.code, QLatin1String(c.owner), QLatin1String(c.name), QLatin1String(c.sub), c.mview),
              QLatin1String(c.expected))
        << c.code << " " << c.name;
}

TEST(InMemorySql, ParameterChanges) {
  // For inmemory_size, SCOPE=SPFILE comes last, after DEFERRED when that applies. A type "2" value
  // is quoted with its quote doubled and gets no SCOPE. A size of 2.5G is refused.
  EXPECT_EQ(InMemoryParameterChangeSQL(QStringLiteral("inmemory_size"), QStringLiteral("2G"), QStringLiteral("6"),
                                       QStringLiteral("可能"))
                .sql,
            QStringLiteral("ALTER SYSTEM SET inmemory_size=2G SCOPE=SPFILE"));
  EXPECT_EQ(InMemoryParameterChangeSQL(QStringLiteral("inmemory_size"), QStringLiteral("2G"), QStringLiteral("6"),
                                       QStringLiteral("遅延"))
                .sql,
            QStringLiteral("ALTER SYSTEM SET inmemory_size=2G DEFERRED SCOPE=SPFILE"));
  EXPECT_EQ(InMemoryParameterChangeSQL(QStringLiteral("inmemory_query"), QStringLiteral("abc'd"), QStringLiteral("2"),
                                       QStringLiteral("可能"))
                .sql,
            QStringLiteral("ALTER SYSTEM SET inmemory_query='abc''d'"));
  EXPECT_FALSE(InMemoryParameterChangeSQL(QStringLiteral("inmemory_size"), QStringLiteral("2.5G"), QStringLiteral("6"),
                                          QStringLiteral("可能"))
                   .error.isEmpty());
  // Only inmemory_max_populate_servers is checked as true here, and INMEMORY_SIZE as false.
  EXPECT_TRUE(IsCdbOnlyInMemoryParameter(QStringLiteral("inmemory_max_populate_servers")));
  EXPECT_FALSE(IsCdbOnlyInMemoryParameter(QStringLiteral("INMEMORY_SIZE")));
}

// FormatDecimalDiv divides a digit string by the unit's divisor. Examples: 1536 / 1024 = 1.50 KB.
// 6 / 1024 = 0.00585... rounds up to 0.01, while 5 / 1024 = 0.00488... rounds to 0.00. An empty
// string reads as 0. Unit B shows no decimals. The 27-digit case is larger than a 64-bit integer
// and still formats.
TEST(InMemorySql, SizesInExactDecimals) {
  const struct {
    const char *bytes, *unit, *expected;
  } cases[] = {
      {"1073741824", "KB", "1,048,576.00"},
      {"1536", "KB", "1.50"},
      {"1535", "B", "1,535"},
      {"1099511627776", "TB", "1.00"},
      {"1649267441664", "TB", "1.50"},
      {"", "MB", "0.00"},
      {"5", "KB", "0.00"},   // 0.0048...
      {"6", "KB", "0.01"},   // 0.0058...: half away from zero
      {"123456789012345678901234567", "GB", "114,978,094,596,737,696.70"},
  };
  for (const auto& c : cases) {
    const TSizeUnit u = SizeUnitOf(QLatin1String(c.unit));
    EXPECT_EQ(FormatDecimalDiv(QLatin1String(c.bytes), u.divisor, u.decimals), QLatin1String(c.expected)) << c.bytes;
  }
  // UsageText divides used by allocated: 1 / 3 gives "33.33 %". Zero allocated gives "0.00 %".
  EXPECT_EQ(UsageText(QStringLiteral("0"), QStringLiteral("0")), QStringLiteral("0.00 %"));
  EXPECT_EQ(UsageText(QStringLiteral("1"), QStringLiteral("3")), QStringLiteral("33.33 %"));
}

TEST(InMemorySql, QueriesOfTheFindFilterAndTheContainerRoot) {
  // FindBind trims the text and wraps it in %. Text that is only blanks gives a null string.
  EXPECT_EQ(FindBind(QStringLiteral("  ABC ")), QStringLiteral("%ABC%"));
  EXPECT_EQ(FindBind(QStringLiteral("   ")), QString());
  // With true, the segment query carries the :S_OBJ_NAME filter; with false it has none. In both,
  // NULLIF keeps a segment of zero bytes from dividing by zero.
  EXPECT_TRUE(SegmentSQL(true).contains(
      QStringLiteral("ON IMS.CON_ID = PDB.CON_ID WHERE UPPER( SEGMENT_NAME ) LIKE UPPER( :S_OBJ_NAME ) ORDER BY")));
  EXPECT_FALSE(SegmentSQL(false).contains(QStringLiteral(":S_OBJ_NAME")));
  EXPECT_TRUE(SegmentSQL(false).contains(QStringLiteral("INMEMORY_SIZE / NULLIF(BYTES, 0) * 100")));
  EXPECT_TRUE(ImcuSQL(true).contains(QStringLiteral(
      "I.OBJD   = OBJ.OBJECT_ID AND I.CON_ID = OBJ.CON_ID LEFT JOIN V$TABLESPACE TSP ON I.CON_ID = TSP.CON_ID AND I.TSN = "
      "TSP.TS# WHERE UPPER( OBJECT_NAME ) LIKE UPPER( :S_OBJ_NAME ) ORDER BY OBJECT_TYPE, OBJECT_NAME, SUBOBJECT_NAME")));
  EXPECT_TRUE(ObjectSettingSQL(false).endsWith(QStringLiteral("X.CON_ID = PDB.CON_ID ORDER BY OBJECT_TYPE ASC, OBJECT_NAME ASC")));
  // With true, both reads of V$INMEMORY_AREA are limited to CON_ID 0 and 1. With false, CON_ID
  // does not appear anywhere in the query.
  EXPECT_EQ(InMemoryAreaSQL(true).count(QStringLiteral("FROM V$INMEMORY_AREA WHERE CON_ID IN (0,1)")), 2);
  EXPECT_EQ(InMemoryAreaSQL(false).count(QStringLiteral("CON_ID")), 0);
}

}  // namespace
