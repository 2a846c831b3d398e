// The trace file readings, the literal remover, the capture rows and the SQL
// monitor's list statement, without windows.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "controls/listerror.h"
#include "monitor/analyzesql.h"
#include "monitor/sqlcrud.h"
#include "monitor/sqlmonitorsql.h"
#include "monitor/tracefile.h"
#include "platform/text/encoding.h"

namespace kx::monitor {
namespace {

// Threshold time passed to every reader and to TraceFilesSince; the cases below put timestamps
// before it (stops or skips taking) and after it (taking goes on), and files modified exactly at
// it still count.
const QDateTime kMorning(QDate(2026, 12, 14), QTime(9, 0, 0));

// A trace text from lines joined by LF.
QString trace(std::initializer_list<const char*> lines) {
  QStringList l;
  for (const char* s : lines) l << QString::fromUtf8(s);
  return l.join(QLatin1Char('\n'));
}

// One figure line and the seven values ParseTraceFigures is expected to give for it, in the order
// of the struct fields.
struct FigureCase {
  const char* line;
  qint64 c, e, p, cr, cu, r, tim;
};

// Unknown keys such as mis, dep, og and plh are skipped. A value is taken only when a comma ends
// it. So r=4 at the end of the PARSE line gives 0, and tim, being absent there, gives 0 too.
TEST(TraceFigures, ReadsEachValueBetweenItsKeyAndTheNextComma) {
  const FigureCase cases[] = {
      {"EXEC #1:c=1000,e=2500,p=0,cr=3,cu=0,mis=0,r=1,dep=0,og=1,tim=123456", 1000, 2500, 0, 3, 0, 1, 123456},
      // Keys between the known ones change nothing.
      {"FETCH #7:c=5,e=6,p=7,cr=8,cu=9,mis=0,r=10,dep=0,og=1,plh=99,tim=42", 5, 6, 7, 8, 9, 10, 42},
      // A value that is not a whole number, or that no comma follows, is 0.
      {"PARSE #3:c=x1,e=20,p=1,cr=2,cu=3,mis=0,r=4", 0, 20, 1, 2, 3, 0, 0},
      {"EXEC #3:c=7", 0, 0, 0, 0, 0, 0, 0},
      {"EXEC #3", 0, 0, 0, 0, 0, 0, 0},
  };
  for (const FigureCase& t : cases) {
    // Names the input line in any failure, since one loop checks every case.
    SCOPED_TRACE(t.line);
    const TTraceFigures f = ParseTraceFigures(QString::fromLatin1(t.line));
    EXPECT_EQ(f.c, t.c);
    EXPECT_EQ(f.e, t.e);
    EXPECT_EQ(f.p, t.p);
    EXPECT_EQ(f.cr, t.cr);
    EXPECT_EQ(f.cu, t.cu);
    EXPECT_EQ(f.r, t.r);
    EXPECT_EQ(f.tim, t.tim);
  }
}

// The cursor key is every digit after '#'. So "#12" and "#1" give different keys, and figures of
// one cursor never add into the other. A timestamp needs the date and time right after "***".
// Fractions and a zone offset are dropped, so the ISO form with +09:00 still gives 10:11:12
// unchanged. A session line, an impossible month 13 or a date with no time gives an invalid value.
TEST(TraceFigures, CursorKeyIsTheWholeNumberAndTimestampsNeedADate) {
  EXPECT_EQ(TraceCursorKey(u"PARSING IN CURSOR #12 len=8 dep=0"), u"12");
  EXPECT_EQ(TraceCursorKey(u"EXEC #139872:c=1"), u"139872");
  EXPECT_NE(TraceCursorKey(u"EXEC #12:c=1"), TraceCursorKey(u"EXEC #1:c=1"));
  EXPECT_EQ(TraceTimestamp(u"*** 2026-12-14 10:11:12.345"), QDateTime(QDate(2026, 12, 14), QTime(10, 11, 12)));
  EXPECT_EQ(TraceTimestamp(u"*** 2026-12-14T10:11:12.345678+09:00"),
            QDateTime(QDate(2026, 12, 14), QTime(10, 11, 12)));
  EXPECT_FALSE(TraceTimestamp(u"*** SESSION ID:(35.1021) 2026-12-14 10:11:12.345").isValid());
  EXPECT_FALSE(TraceTimestamp(u"*** 2026-13-14 10:11:12").isValid());
  EXPECT_FALSE(TraceTimestamp(u"*** 2026-12").isValid());
}

// Three server processes' files: sessions 35 and 36 run the same statement,
// session 99 another one (only its letter case differs). A session line
// among a block's figures would not count: each file names its session first.
const QString kSession35 = trace({
    "/u01/app/oracle/diag/rdbms/orcl/orcl/trace/orcl_ora_1234.trc",
    "*** SESSION ID:(35.1021) 2026-12-14 10:00:00.000",
    "=====================",
    "PARSING IN CURSOR #1 len=20 dep=0 uid=84 oct=3 lid=84 tim=1 hv=1 ad='0' sqlid='x'",
    "SELECT * FROM EMP",
    "END OF STMT",
    "PARSE #1:c=10,e=20,p=0,cr=0,cu=0,mis=1,r=0,dep=0,og=1,tim=1",
    "EXEC #1:c=1000,e=2500,p=0,cr=3,cu=0,mis=0,r=1,dep=0,og=1,tim=2",
    "EXEC #12:c=99999,e=99999,p=9,cr=9,cu=9,mis=0,r=9,dep=0,og=1,tim=2",
    "*** SESSION ID:(77.1) 2026-12-14 10:00:00.000",
    "FETCH #1:c=0,e=0,p=0,cr=0,cu=0,mis=0,r=0,dep=0,og=1,tim=2",
});
// Same statement as kSession35 apart from letter case, so the capture reading keeps it as its own
// item, always at index 1 in the list.
const QString kSession99 = trace({
    "/u01/app/oracle/diag/rdbms/orcl/orcl/trace/orcl_ora_1235.trc",
    "*** SESSION ID:(99.1) 2026-12-14 10:00:00.000",
    "=====================",
    "PARSING IN CURSOR #2 len=20 dep=0 uid=84 oct=3 lid=84 tim=1 hv=1 ad='0' sqlid='y'",
    "select * from emp",
    "END OF STMT",
    "EXEC #2:c=5,e=5,p=0,cr=0,cu=0,mis=0,r=0,dep=0,og=1,tim=3",
});
// Same text as kSession35 but another session, so the merged reading folds it into the first item.
const QString kSession36 = trace({
    "/u01/app/oracle/diag/rdbms/orcl/orcl/trace/orcl_ora_1236.trc",
    "*** SESSION ID:(36.77) 2026-12-14 10:01:00.000",
    "=====================",
    "PARSING IN CURSOR #3 len=20 dep=0 uid=84 oct=3 lid=84 tim=1 hv=1 ad='0' sqlid='x'",
    "SELECT * FROM EMP",
    "END OF STMT",
    "EXEC #3:c=3000,e=4000,p=2,cr=5,cu=1,mis=0,r=2,dep=0,og=1,tim=4",
});

// Worked totals for the merged case. Session 35 counts only cursor #1: PARSE c=10 plus EXEC c=1000
// makes CPU 1010, and e gives 20+2500=2520. The EXEC #12 line and the session line among the
// figures are ignored. Adding session 36 (c=3000, e=4000) gives 4010 and 6520. Query adds cr only
// (3+5=8, cu is left out), rows add r (1+2=3), and only EXEC lines count executions, giving 2.
TEST(TraceCapture, FiguresOfTheBlocksCursorAddUpUnderItsSession) {
  // Expected per-item columns in list order: session id, executions, CPU, elapsed, query and rows.
  struct Case {
    bool merge;
    QStringList sids;
    QList<qint64> execs, cpu, elapsed, query, rows;
  } cases[] = {
      // Merged: one item, "*" for two sessions; the other cursor's #12 line is not #1's.
      {true, {"*", "99"}, {2, 1}, {4010, 5}, {6520, 5}, {8, 0}, {3, 0}},
      {false, {"35", "99", "36"}, {1, 1, 1}, {1010, 5, 3000}, {2520, 5, 4000}, {3, 0, 5}, {1, 0, 2}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.merge);
    TTraceList list;
    // One list collects all three texts in this order, so items keep the order in which their
    // statements first appear.
    for (const QString& text : {kSession35, kSession99, kSession36}) ReadTraceLines(text, list, kMorning, t.merge);
    ASSERT_EQ(list.Count(), t.sids.size());
    for (int i = 0; i < list.Count(); ++i) {
      EXPECT_EQ(list.GetSID(i), t.sids.at(i)) << i;
      EXPECT_EQ(list.GetExecCount(i), t.execs.at(i)) << i;
      EXPECT_EQ(list.GetCPU(i), t.cpu.at(i)) << i;
      EXPECT_EQ(list.GetElapsed(i), t.elapsed.at(i)) << i;
      EXPECT_EQ(list.GetQuery(i), t.query.at(i)) << i;
      EXPECT_EQ(list.GetRows(i), t.rows.at(i)) << i;
    }
    // Letter case makes another statement in the capture reading.
    EXPECT_EQ(list.GetSQL(1), QStringLiteral("select * from emp"));
  }
}

// A named trace text and the statement texts the capture reading should take from it, in order.
struct ThresholdCase {
  const char* name;
  QString text;
  QStringList sqls;
};

// Cases pass merge=true. "Trace file x" is not a path line, so nothing is taken until a timestamp
// at or after kMorning appears. After a PARSE ERROR block, lines are read as ordinary lines again,
// so the later 08:59:59.999 stops taking. The 08:00 line that directly follows a block is passed
// over instead. A statement without END OF STMT runs to the end of the file, and its lines are
// joined with CR LF, as with lone CR endings.
TEST(TraceCapture, TimestampsAndThePathLineDecideWhatIsTaken) {
  const ThresholdCase cases[] = {
      {"before the first timestamp nothing is taken",
       trace({"Trace file x", "=====================", "PARSING IN CURSOR #1 len=1", "A", "END OF STMT",
              "*** 2026-12-14 09:30:00.000", "=====================", "PARSING IN CURSOR #1 len=1", "B",
              "END OF STMT"}),
       {"B"}},
      {"a path line takes from the start",
       trace({"/trace/db_ora_1.trc", "=====================", "PARSING IN CURSOR #1 len=1", "A", "END OF STMT"}),
       {"A"}},
      // After a separator without a cursor line the lines count again.
      {"an earlier timestamp stops the taking",
       trace({"*** 2026-12-14 09:30:00.000", "=====================", "PARSING IN CURSOR #1 len=1", "A",
              "END OF STMT", "=====================", "PARSE ERROR #5:len=18 dep=0 uid=84 oct=3 lid=84 err=942",
              "SELECT * FROM NOPE", "*** 2026-12-14 08:59:59.999", "=====================",
              "PARSING IN CURSOR #1 len=1", "B", "END OF STMT"}),
       {"A"}},
      {"a timestamp among a block's figures is passed over",
       trace({"*** 2026-12-14 09:30:00.000", "=====================", "PARSING IN CURSOR #1 len=1", "A",
              "END OF STMT", "*** 2026-12-14 08:00:00.000", "=====================", "PARSING IN CURSOR #2 len=1",
              "B", "END OF STMT"}),
       {"A", "B"}},
      {"a missing END OF STMT takes the rest of the file",
       trace({"/x.trc", "=====================", "PARSING IN CURSOR #1 len=1", "SELECT 1", "FROM DUAL",
              "EXEC #1:c=5,e=5,p=0,cr=0,cu=0,mis=0,r=0,dep=0,og=1,tim=3"}),
       {"SELECT 1\r\nFROM DUAL\r\nEXEC #1:c=5,e=5,p=0,cr=0,cu=0,mis=0,r=0,dep=0,og=1,tim=3"}},
      {"a separator without a cursor line skips one line",
       trace({"/x.trc", "=====================", "=====================", "PARSING IN CURSOR #1 len=1", "A",
              "END OF STMT"}),
       {}},
      {"CR LF and CR end lines too",
       QStringLiteral("/x.trc\r\n=====================\rPARSING IN CURSOR #1 len=1\r\nA\r\nB\rEND OF STMT"),
       {"A\r\nB"}},
  };
  for (const ThresholdCase& t : cases) {
    SCOPED_TRACE(t.name);
    TTraceList list;
    // Merge is on for every case, so any repeat of a text would fold into a single item.
    ReadTraceLines(t.text, list, kMorning, true);
    QStringList got;
    for (int i = 0; i < list.Count(); ++i) got << list.GetSQL(i);
    EXPECT_EQ(got, t.sqls);
  }
  // A block without figures: no session, every counter 0.
  TTraceList list;
  ReadTraceLines(cases[1].text, list, kMorning, true);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_TRUE(list.GetSID(0).isEmpty());
  EXPECT_EQ(list.GetExecCount(0) + list.GetCPU(0) + list.GetRows(0), 0);
}

// The statement reading ignores the path line, so the block before any timestamp is not taken.
// Both EMP texts become "... = 0" after RemoveLiterals and are kept once, in the first form seen,
// despite the case difference. Here the 08:00 timestamp after a block does stop taking, so SELECT
// LATE is dropped.
TEST(TraceStatements, DistinctTextsWithoutRegardToCaseAndTimestampsAnywhere) {
  const QString text = trace({
      "/x.trc",  // no meaning in the statement reading
      "=====================", "PARSING IN CURSOR #1 len=1", "SELECT 0 FROM EARLY", "END OF STMT",
      "*** 2026-12-14 09:30:00.000", "=====================", "PARSING IN CURSOR #1 len=1",
      "SELECT * FROM EMP WHERE EMPNO = 7369", "END OF STMT", "EXEC #1:c=1,e=1,p=0,cr=0,cu=0,mis=0,r=0,dep=0,og=1,tim=3",
      "=====================", "PARSING IN CURSOR #2 len=1", "select * from emp where empno = 7499", "END OF STMT",
      "*** 2026-12-14 08:00:00.000",  // among figures: counts here
      "=====================", "PARSING IN CURSOR #3 len=1", "SELECT LATE FROM DUAL", "END OF STMT"});
  TStatementSet set;
  // RemoveLiterals is the normaliser applied to each text before it is compared and stored.
  ReadTraceStatementLines(text, kMorning, RemoveLiterals, set);
  EXPECT_EQ(set.texts(), QStringList{QStringLiteral("SELECT * FROM EMP WHERE EMPNO = 0")});
}

// Numbers become 0 or 0.0 and string literals become ''. Digits inside names (T_2023, X$1, A#9,
// COL1, 表2) stay. Comments and double-quoted names are copied as they are. The doubled quote in
// '1''2' yields ''''. An unclosed string and an empty input come back unchanged.
TEST(TraceLiterals, NumbersAndStringsGoNamesAndCommentsStay) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"ID = 123 AND NAME = 'ABC'", "ID = 0 AND NAME = ''"},
      {"SELECT * FROM T WHERE N = 42", "SELECT * FROM T WHERE N = 0"},
      {"SELECT COL1 FROM T", "SELECT COL1 FROM T"},
      {"SELECT * FROM T_2023 WHERE X$1 = 5 AND A#9 = 6", "SELECT * FROM T_2023 WHERE X$1 = 0 AND A#9 = 0"},
      {"SELECT * FROM 表2 WHERE C = 10.25", "SELECT * FROM 表2 WHERE C = 0.0"},
      {"SELECT 1 /* 99 'x' */ FROM \"T 12\" -- 7 'y'\nWHERE A = '1''2'",
       "SELECT 0 /* 99 'x' */ FROM \"T 12\" -- 7 'y'\nWHERE A = ''''"},
      {"WHERE A = 'open 12", "WHERE A = 'open 12"},
      {"", ""},
  };
  for (const auto& t : cases) {
    QString s = QString::fromUtf8(t.in);
    RemoveLiterals(s);
    EXPECT_EQ(s, QString::fromUtf8(t.out)) << t.in;
  }
}

// Averages are taken only when there are two or more executions. 40000/4=10000 shows as 0.0100,
// and 12/4 shows as 3.0. With 1 or 0 executions the totals are shown undivided (0.0400, 12.0).
// With 3 executions, 1/3 rounds to 0.0000 and 10/3 shows as 3.3.
TEST(TraceCaptureRow, AveragesFromTwoExecutionsOn) {
  const struct {
    qint64 execs, cpu, disk;
    QStringList row;
  } cases[] = {
      {4, 40000, 12, {"7", "4", "0.0100", "0.0000", "3.0", "0.0", "0.0", "0.0", "S"}},
      {1, 40000, 12, {"7", "1", "0.0400", "0.0000", "12.0", "0.0", "0.0", "0.0", "S"}},
      {0, 40000, 12, {"7", "0", "0.0400", "0.0000", "12.0", "0.0", "0.0", "0.0", "S"}},
      {3, 1, 10, {"7", "3", "0.0000", "0.0000", "3.3", "0.0", "0.0", "0.0", "S"}},
  };
  for (const auto& t : cases) {
    TTraceItem item;
    item.FSID = QStringLiteral("7");
    item.FSQL = QStringLiteral("S");
    item.FExecCount = t.execs;
    item.FCPU = t.cpu;
    item.FDisk = t.disk;
    EXPECT_EQ(CaptureRow(item), t.row) << t.execs;
  }
}

// Insert(0,"B") puts a second B ahead of the first, and IndexOf returns the first match, 0.
// Deleting it leaves the older B at 1. Lookups are case-sensitive, so "b" gives -1. An index equal
// to Count() or below 0 throws EListIndexError, and the message ends with the bad index in
// parentheses.
TEST(TraceList, IndexErrorsNameTheIndexAndInsertKeepsLookupsRight) {
  TTraceList list;
  EXPECT_EQ(list.Add(QStringLiteral("A")), 0);
  EXPECT_EQ(list.Add(QStringLiteral("B")), 1);
  list.Insert(0, QStringLiteral("B"));
  EXPECT_EQ(list.IndexOf(QStringLiteral("B")), 0);
  list.Delete(0);
  EXPECT_EQ(list.IndexOf(QStringLiteral("B")), 1);
  EXPECT_EQ(list.IndexOf(QStringLiteral("b")), -1);
  try {
    list.GetCPU(2);
    FAIL() << "no error";
  } catch (const EListIndexError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("リストのインデックスが範囲を超えています (2)"));
  }
  EXPECT_THROW(list.Delete(-1), EListIndexError);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.IndexOf(QStringLiteral("A")), -1);
}

// Only .trc files modified at or after kMorning are chosen. a (+60 s), d and e (both exactly
// kMorning) are chosen; b (-60 s) and the .log file are not.
TEST(TraceFiles, ChosenByModificationTimeAndBadFilesGiveNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Helper that writes the bytes and then sets the modification time. The time is set after the
  // write so that the write does not change it.
  auto write = [&](const QString& name, const QByteArray& bytes, const QDateTime& mtime) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.flush();
    ASSERT_TRUE(f.setFileTime(mtime, QFileDevice::FileModificationTime));
  };
  const QByteArray good = (kSession35 + QLatin1Char('\n') + kSession99).toUtf8();
  write(QStringLiteral("a_ora_1.trc"), good, kMorning.addSecs(60));
  write(QStringLiteral("b_ora_2.trc"), good, kMorning.addSecs(-60));
  write(QStringLiteral("c_ora_3.log"), good, kMorning.addSecs(60));
  // Truncated inside a block and pure binary.
  write(QStringLiteral("d_ora_4.trc"), good.left(good.indexOf("END OF STMT") - 4), kMorning);
  QByteArray binary(4096, '\0');
  // Multiplying by the odd number 131 makes each run of 256 bytes cover every byte value,
  // including NUL.
  for (int i = 0; i < binary.size(); ++i) binary[i] = char((i * 131) & 0xff);
  write(QStringLiteral("e_ora_5.trc"), binary, kMorning);

  const QStringList files = TraceFilesSince(dir.path(), kMorning);
  ASSERT_EQ(files.size(), 3);
  EXPECT_TRUE(files.at(0).endsWith(QStringLiteral("/a_ora_1.trc")));
  EXPECT_TRUE(files.at(1).endsWith(QStringLiteral("/d_ora_4.trc")));

  TTraceList list;
  // Reading the binary file and the missing file adds no items and raises no error. The whole file
  // gives the two kSession35/kSession99 items, and the truncated block gives a third item with no
  // figures.
  for (const QString& f : files) ReadTraceFile(f, list, kMorning, true);
  ReadTraceFile(dir.filePath(QStringLiteral("missing.trc")), list, kMorning, true);
  // The whole file's two statements, then the truncated block's cut text.
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetExecCount(0), 1);
  EXPECT_EQ(list.GetSQL(1), QStringLiteral("select * from emp"));
  EXPECT_EQ(list.GetSQL(2), QStringLiteral("SELECT * FROM "));
  EXPECT_EQ(list.GetExecCount(2), 0);
}

// A file is read the same whatever its form: UTF-8 with LF or CRLF, with a
// byte-order mark, UTF-16, or the ANSI code page (not valid UTF-8), and a
// Japanese statement keeps its text in each.
TEST(TraceFiles, EveryEncodingAndLineEndGivesTheSameStatementsAndFigures) {
  // CPU adds EXEC and FETCH, 300+20=320. Query adds cr, 6+2=8. Rows take r, 0+1=1. Only the EXEC
  // line counts as an execution. The session line after the timestamp gives SID 41.
  const QString text = trace({
      "/u01/app/oracle/diag/rdbms/orcl/orcl/trace/orcl_ora_1240.trc",
      "*** 2026-12-14 10:00:00.000",
      "*** SESSION ID:(41.7) 2026-12-14 10:00:00.000",
      "=====================",
      "PARSING IN CURSOR #5 len=40 dep=0 uid=84 oct=3 lid=84 tim=1 hv=1 ad='0' sqlid='z'",
      "SELECT ENAME \"社員名\"",
      "  FROM EMP WHERE ENAME = 'スミス'",
      "END OF STMT",
      "EXEC #5:c=300,e=400,p=1,cr=6,cu=0,mis=0,r=0,dep=0,og=1,tim=5",
      "FETCH #5:c=20,e=30,p=0,cr=2,cu=0,mis=0,r=1,dep=0,og=1,tim=6",
  });
  // The CR LF form is reused for the UTF-16 case, so that case also checks CR LF line ends.
  QString crlf = text;
  crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"utf-8", text.toUtf8()},
      {"utf-8 crlf", crlf.toUtf8()},
      {"utf-8 bom", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
      {"utf-16le bom", QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(crlf.utf16()), crlf.size() * 2)},
      {"cp932", text::encode(text, text::Encoding::Ansi)},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    const QString path = dir.filePath(QString::fromLatin1(t.name) + QStringLiteral(".trc"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(t.bytes);
    f.close();
    TTraceList list;
    ReadTraceFile(path, list, kMorning, true);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetSQL(0), QStringLiteral("SELECT ENAME \"社員名\"\r\n  FROM EMP WHERE ENAME = 'スミス'"));
    EXPECT_EQ(list.GetSID(0), QStringLiteral("41"));
    EXPECT_EQ(list.GetExecCount(0), 1);
    EXPECT_EQ(list.GetCPU(0), 320);
    EXPECT_EQ(list.GetQuery(0), 8);
    EXPECT_EQ(list.GetRows(0), 1);
    TStatementSet set;
    // An empty normaliser keeps the text as read, so the statement set must match the captured SQL
    // exactly.
    ReadTraceStatements(path, kMorning, {}, set);
    EXPECT_EQ(set.texts(), QStringList{list.GetSQL(0)});
  }
}

// --- the SQL monitor's list statement -------------------------------------------

TEST(SQLMonitorFilter, EveryConditionInItsPlaceWithItsBinds) {
  // Blank search words are skipped, but each bind name keeps the word's position: "a" and "b"
  // become P0 and P2, each wrapped in %. ElapsedTime 3000 is bound multiplied by 1,000,000, giving
  // 3000000000. Each condition is its own line in the order checked below.
  TSQLMonitorFilter f;
  f.ElapsedTime = 3000;
  f.SearchUsers = {QStringLiteral("SCOTT")};
  f.SearchWords = {QStringLiteral("a"), QString(), QStringLiteral("b")};
  const TSQLMonitorStatement s = SQLMonitorListSQL(f, false);
  const QStringList expected = {
      QString::fromLatin1(kSQLMonitorSelect),
      QStringLiteral(" WHERE S.SQL_TEXT IS NOT NULL"),
      QStringLiteral(" AND S.ELAPSED_TIME >= :ELAPSED"),
      QStringLiteral(" AND S.USERNAME IN ("),
      QStringLiteral(" :U0"),
      QStringLiteral(")"),
      QStringLiteral(" AND ("),
      QStringLiteral(" S.SQL_TEXT LIKE :P0"),
      QStringLiteral(" OR"),
      QStringLiteral(" S.SQL_TEXT LIKE :P2"),
      QStringLiteral(")"),
      QStringLiteral(" ORDER BY S.SQL_EXEC_START DESC"),
  };
  EXPECT_EQ(s.lines, expected);
  const QList<TSQLBind> binds = {
      {QStringLiteral("ELAPSED"), QVariant::fromValue(qint64(3000000000))},
      {QStringLiteral("U0"), QStringLiteral("SCOTT")},
      {QStringLiteral("P0"), QStringLiteral("%a%")},
      {QStringLiteral("P2"), QStringLiteral("%b%")},
  };
  EXPECT_EQ(s.binds, binds);
}

// With a top-ten choice, the second line opens an INNER JOIN, and the statement ends with ORDER BY
// on that total followed by FETCH FIRST 10 ROWS. Words made only of spaces or tabs add no OR group
// and no binds. AccessFull adds the full-scan subquery before the ordering. Passing true adds the
// program exclusion, a line the false call in the test above lacks.
TEST(SQLMonitorFilter, TopTenOrdersBeforeItLimitsAndBlankWordsAddNothing) {
  const struct {
    TSfTop10Type top;
    bool full;
    QStringList words;
    QStringList tail;
  } cases[] = {
      {TSfTop10Type::rtCost, false, {}, {" ORDER BY TOTAL_COST DESC", " FETCH FIRST 10 ROWS ONLY"}},
      {TSfTop10Type::rtByte, false, {" \t", ""}, {" ORDER BY TOTAL_BYTE DESC", " FETCH FIRST 10 ROWS ONLY"}},
      {TSfTop10Type::rtNone, true, {}, {" AND S.SQL_ID IN (SELECT DISTINCT SQL_ID FROM V$ALL_SQL_PLAN WHERE "
                                        "OPERATION = 'TABLE ACCESS' AND OPTIONS = 'FULL')",
                                        " ORDER BY S.SQL_EXEC_START DESC"}},
  };
  for (const auto& t : cases) {
    TSQLMonitorFilter f;
    f.Top10 = t.top;
    f.AccessFull = t.full;
    f.SearchWords = t.words;
    const TSQLMonitorStatement s = SQLMonitorListSQL(f, true);
    // Compares only the last lines, as many as the case lists.
    EXPECT_EQ(s.lines.mid(s.lines.size() - t.tail.size()), t.tail);
    EXPECT_TRUE(s.binds.isEmpty());
    EXPECT_EQ(s.lines.contains(QStringLiteral(" AND (")), false);
    EXPECT_EQ(s.lines.at(1).startsWith(QStringLiteral(" INNER JOIN (")), t.top != TSfTop10Type::rtNone);
    EXPECT_TRUE(s.text().contains(QStringLiteral("AND NOT(S.PROGRAM IN ('kxo.exe', 'kxor.exe')")));
  }
}

}  // namespace
}  // namespace kx::monitor

namespace kx::monitor {
namespace {

// Each row's parent is the nearest earlier row with a lower level. For {0,1,2,2,1,2}, the last row
// passes the level-2 rows back to row 4 (level 1), giving 4. The first row has no parent, -1. A
// row with no lower row before it falls back to row 0. An empty plan gives no parents.
TEST(SQLMonitorPlan, RowsHangUnderTheNearestEarlierRowOfALowerLevel) {
  const struct {
    std::vector<int> levels, parents;
  } cases[] = {
      {{0, 1, 2, 2, 1, 2}, {-1, 0, 1, 1, 0, 4}},
      {{0, 1, 2, 3, 1}, {-1, 0, 1, 2, 0}},
      // A jump of two levels hangs under the row before it.
      {{0, 2, 1}, {-1, 0, 0}},
      // Nothing lower before it: under the first row.
      {{0, 1, 0}, {-1, 0, 0}},
      {{}, {}},
  };
  for (const auto& t : cases) EXPECT_EQ(PlanParents(t.levels), t.parents);
}

}  // namespace
}  // namespace kx::monitor


namespace kx::monitor {
namespace {

// Marks sit in the columns following the table name and are expected as follows. An insert or a
// created table gets * in the first column. A read gets * in the second, or F when the plan scans
// it fully. An updated table gets * in the third, and a deleted one * in the fourth. The changed
// table's own TABLE ACCESS row adds no read mark. Only objects owned by the given schema count, so
// HR objects give nothing. Index rows give no row. A table filter matches regardless of case.
TEST(TableAccess, EachTableGetsTheMarksOfWhatThePlanDoesWithIt) {
  const QString update = QStringLiteral(
      "UPDATE ORDERS O SET STATUS = '' WHERE CUST_ID IN (SELECT ID FROM CUSTOMERS WHERE ID = 0)");
  // Fields are level, operation, options, object owner and object name.
  const QList<TPlanRow> updatePlan = {
      {0, "UPDATE STATEMENT", "", "", ""},
      {1, "UPDATE", "", "SCOTT", "ORDERS"},
      {2, "HASH JOIN", "SEMI", "", ""},
      {3, "TABLE ACCESS", "FULL", "SCOTT", "ORDERS"},
      {3, "TABLE ACCESS", "BY INDEX ROWID", "SCOTT", "CUSTOMERS"},
      {4, "INDEX", "UNIQUE SCAN", "SCOTT", "PK_CUSTOMERS"},
  };
  const struct {
    const char* name;
    QString sql;
    QList<TPlanRow> plan;
    QStringList tables;
    QList<TCRUDRow> rows;
  } cases[] = {
      {"update reading another table",
       update,
       updatePlan,
       {},
       {{"ORDERS", "", "", "*", "", update}, {"CUSTOMERS", "", "*", "", "", update}}},
      {"only the chosen tables", update, updatePlan, {"customers"}, {{"CUSTOMERS", "", "*", "", "", update}}},
      {"insert into a quoted name keeps its case",
       "INSERT INTO \"Log\" (A) SELECT A FROM EMP",
       {{0, "INSERT STATEMENT", "", "", ""},
        {1, "LOAD TABLE CONVENTIONAL", "", "SCOTT", "Log"},
        {2, "TABLE ACCESS", "FULL", "SCOTT", "EMP"}},
       {},
       {{"Log", "*", "", "", "", "INSERT INTO \"Log\" (A) SELECT A FROM EMP"},
        {"EMP", "", "F", "", "", "INSERT INTO \"Log\" (A) SELECT A FROM EMP"}}},
      {"insert into another owner's table is not this schema's",
       "insert into hr.jobs_2023(job_id) values ('')",
       {{0, "INSERT STATEMENT", "", "", ""}, {1, "LOAD TABLE CONVENTIONAL", "", "HR", "JOBS_2023"}},
       {},
       {}},
      {"create table in the own schema",
       "CREATE TABLE scott.t_2023\t(A NUMBER)",
       {{0, "CREATE TABLE STATEMENT", "", "", ""}, {1, "LOAD AS SELECT", "", "SCOTT", "T_2023"}},
       {},
       {{"T_2023", "*", "", "", "", "CREATE TABLE scott.t_2023\t(A NUMBER)"}}},
      {"a delete and a view of another owner",
       "DELETE FROM EMP WHERE DEPTNO IN (SELECT DEPTNO FROM HR.V)",
       {{0, "DELETE STATEMENT", "", "", ""},
        {1, "DELETE", "", "SCOTT", "EMP"},
        {2, "TABLE ACCESS", "FULL", "SCOTT", "EMP"},
        {2, "VIEW", "", "HR", "V"}},
       {},
       {{"EMP", "", "", "", "*", "DELETE FROM EMP WHERE DEPTNO IN (SELECT DEPTNO FROM HR.V)"}}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(ClassifyPlan(t.sql, t.plan, QStringLiteral("SCOTT"), t.tables), t.rows);
  }
}

// Accepts one name or owner.name, where each part is either a name starting with a letter or a
// closed double-quoted name. Empty text, trailing words, three parts, a semicolon, an unclosed
// quote and a leading digit are refused.
TEST(TableAccess, PlanTableNameMustBeOneOrTwoNameParts) {
  const struct {
    const char* name;
    bool ok;
  } cases[] = {
      {"PLAN_TABLE", true},
      {"SYSTEM.PLAN_TABLE", true},
      {"\"My Plans\"", true},
      {"scott.\"Plan$1\"", true},
      {"", false},
      {"PLAN_TABLE WHERE 1=1 --", false},
      {"A.B.C", false},
      {"PLAN_TABLE;DROP TABLE EMP", false},
      {"\"unclosed", false},
      {"1PLAN", false},
  };
  for (const auto& t : cases) EXPECT_EQ(IsPlanTableName(QString::fromUtf8(t.name)), t.ok) << t.name;
}

}  // namespace
}  // namespace kx::monitor

namespace kx::monitor {
namespace {

// Estimate passes the sample percent, here "20", while Compute leaves it out. Delete removes
// statistics. A name that is not plain upper case is double-quoted, with its single quote doubled
// inside the literal. Check and Chain build ANALYZE statements; CASCADE appears only for tables
// and clusters. Chain on an index and the unknown type 7 give an empty statement.
TEST(AnalyzeStatements, EachObjectTypeAndOption) {
  using O = TAnalyzeOption;
  const struct {
    int type;
    O option;
    const char* owner;
    const char* name;
    bool cascade;
    const char* sql;
  } cases[] = {
      {kAnalyzeTable, O::Estimate, "SCOTT", "EMP", false,
       "BEGIN DBMS_STATS.GATHER_TABLE_STATS(OWNNAME => 'SCOTT', TABNAME => 'EMP', ESTIMATE_PERCENT => 20, METHOD_OPT => "
       "'FOR ALL INDEXED', CASCADE => FALSE); END;"},
      {kAnalyzeTable, O::Compute, "SCOTT", "EMP", false,
       "BEGIN DBMS_STATS.GATHER_TABLE_STATS(OWNNAME => 'SCOTT', TABNAME => 'EMP', METHOD_OPT => 'FOR ALL INDEXED', "
       "CASCADE => FALSE); END;"},
      {kAnalyzeTable, O::Delete, "SCOTT", "EMP", false,
       "BEGIN DBMS_STATS.DELETE_TABLE_STATS(OWNNAME => 'SCOTT', TABNAME => 'EMP'); END;"},
      {kAnalyzeIndex, O::Estimate, "SCOTT", "PK_EMP", false,
       "BEGIN DBMS_STATS.GATHER_INDEX_STATS(OWNNAME => 'SCOTT', INDNAME => 'PK_EMP', ESTIMATE_PERCENT => 20); END;"},
      {kAnalyzeIndex, O::Delete, "SCOTT", "PK_EMP", false,
       "BEGIN DBMS_STATS.DELETE_INDEX_STATS(OWNNAME => 'SCOTT', INDNAME => 'PK_EMP'); END;"},
      // A name of mixed case or with a quote stays one quoted name inside the literal.
      {kAnalyzeTable, O::Delete, "SCOTT", "It's", false,
       "BEGIN DBMS_STATS.DELETE_TABLE_STATS(OWNNAME => 'SCOTT', TABNAME => '\"It''s\"'); END;"},
      {kAnalyzeTable, O::Check, "SCOTT", "EMP", true, "ANALYZE TABLE SCOTT.EMP VALIDATE STRUCTURE CASCADE "},
      {kAnalyzeTable, O::Chain, "SCOTT", "EMP", false, "ANALYZE TABLE SCOTT.EMP LIST CHAINED ROWS "},
      {kAnalyzeIndex, O::Check, "SCOTT", "PK_EMP", true, "ANALYZE INDEX SCOTT.PK_EMP VALIDATE STRUCTURE "},
      {kAnalyzeIndex, O::Chain, "SCOTT", "PK_EMP", false, ""},
      {kAnalyzeCluster, O::Estimate, "SCOTT", "C1", false, "ANALYZE CLUSTER SCOTT.C1 ESTIMATE STATISTICS SAMPLE 20 PERCENT"},
      {kAnalyzeCluster, O::Check, "SCOTT", "C1", true, "ANALYZE CLUSTER SCOTT.C1 VALIDATE STRUCTURE CASCADE "},
      {kAnalyzeCluster, O::Delete, "SCOTT", "C1", false, "ANALYZE CLUSTER SCOTT.C1 DELETE STATISTICS "},
      {7, O::Compute, "SCOTT", "P", false, ""},
  };
  for (const auto& t : cases)
    EXPECT_EQ(AnalyzeStatement(t.type, t.option, QString::fromUtf8(t.owner), QString::fromUtf8(t.name),
                               QStringLiteral("20"), t.cascade),
              QString::fromUtf8(t.sql))
        << t.sql;
  // A sample percent must be a plain number above 0 and at most 100. Surrounding spaces and
  // decimals are allowed, but exponent form and any extra text are not.
  for (const char* ok : {"20", "0.5", "100", " 30 "}) EXPECT_TRUE(IsSamplePercent(QString::fromLatin1(ok))) << ok;
  for (const char* bad : {"0", "100.1", "", "-5", "20; DROP TABLE EMP", "1e2"})
    EXPECT_FALSE(IsSamplePercent(QString::fromLatin1(bad))) << bad;
}

}  // namespace
}  // namespace kx::monitor
