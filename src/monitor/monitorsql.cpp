/*
 * Builds the statements and texts of the session monitor and related tools, and runs the kill and
 * trace switch. Statement builders pick their form by server version (dbVer). CursorTextJoiner and
 * StatDelta turn query rows into displayed values. KillSession and SwitchTrace validate the ids,
 * run through the KillServices functions and fall back to the SYSDBA trace connection when the
 * user agrees. The alert-log scan finds deadlock errors in the raw bytes and decodes only the
 * lines it reports; the rest builds tkprof arguments, folder settings and clipboard and workbook
 * text.
 */
#include "monitor/monitorsql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <map>

#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxutils.h"
#include "platform/db/dberror.h"
#include "platform/text/encoding.h"
#include "platform/ui/modal.h"

namespace kx::monitor {

namespace {

// Built once on first call. Codes not listed here, such as 77 or 80, fall back to their number in
// CommandName.
const std::map<int, const char*>& commandTable() {
  static const std::map<int, const char*> table{
    {1, "CREATE TABLE"},
    {2, "INSERT"},
    {3, "SELECT"},
    {4, "CREATE CLUSTER"},
    {5, "ALTER CLUSTER"},
    {6, "UPDATE"},
    {7, "DELETE"},
    {8, "DROP CLUSTER"},
    {9, "CREATE INDEX"},
    {10, "DROP INDEX"},
    {11, "ALTER INDEX"},
    {12, "DROP TABLE"},
    {13, "CREATE SEQUENCE"},
    {14, "ALTER SEQUENCE"},
    {15, "ALTER TABLE"},
    {16, "DROP SEQUENCE"},
    {17, "GRANT"},
    {18, "REVOKE"},
    {19, "CREATE SYNONYM"},
    {20, "DROP SYNONYM"},
    {21, "CREATE VIEW"},
    {22, "DROP VIEW"},
    {23, "VALIDATE INDEX"},
    {24, "CREATE PROCEDURE"},
    {25, "ALTER PROCEDURE"},
    {26, "LOCK TABLE"},
    {27, "NO OPERATION"},
    {28, "RENAME"},
    {29, "COMMENT"},
    {30, "AUDIT"},
    {31, "NOAUDIT"},
    {32, "CREATE DATABASE LINK"},
    {33, "DROP DATABASE LINK"},
    {34, "CREATE DATABASE"},
    {35, "ALTER DATABASE"},
    {36, "CREATE ROLLBACK SEGMENT"},
    {37, "ALTER ROLLBACK SEGMENT"},
    {38, "DROP ROLLBACK SEGMENT"},
    {39, "CREATE TABLESPACE"},
    {40, "ALTER TABLESPACE"},
    {41, "DROP TABLESPACE"},
    {42, "ALTER SESSION"},
    {43, "ALTER USER"},
    {44, "COMMIT"},
    {45, "ROLLBACK"},
    {46, "SAVEPOINT"},
    {47, "PL/SQL EXECUTE"},
    {48, "SET TRANSACTION"},
    {49, "ALTER SYSTEM SWITCH LOG"},
    {50, "EXPLAIN"},
    {51, "CREATE USER"},
    {52, "CREATE ROLE"},
    {53, "DROP USER"},
    {54, "DROP ROLE"},
    {55, "SET ROLE"},
    {56, "CREATE SCHEMA"},
    {57, "CREATE CONTROL FILE"},
    {58, "ALTER TRACING"},
    {59, "CREATE TRIGGER"},
    {60, "ALTER TRIGGER"},
    {61, "DROP TRIGGER"},
    {62, "ANALYZE TABLE"},
    {63, "ANALYZE INDEX"},
    {64, "ANALYZE CLUSTER"},
    {65, "CREATE PROFILE"},
    {66, "DROP PROFILE"},
    {67, "ALTER PROFILE"},
    {68, "DROP PROCEDURE"},
    {69, "DROP PROCEDURE"},
    {70, "ALTER RESOURCE COST"},
    {71, "CREATE SNAPSHOT LOG"},
    {72, "ALTER SNAPSHOT LOG"},
    {73, "DROP MATERIALIZED VIEW LOG"},
    {74, "CREATE MATERIALIZED VIEW "},
    {75, "ALTER MATERIALIZED VIEW"},
    {76, "DROP MATERIALIZED VIEW"},
    {79, "ALTER ROLE"},
    {85, "TRUNCATE TABLE"},
    {86, "TRUNCATE CLUSTER"},
    {88, "ALTER VIEW"},
    {91, "CREATE FUNCTION"},
    {92, "ALTER FUNCTION"},
    {93, "DROP FUNCTION"},
    {94, "CREATE PACKAGE"},
    {95, "ALTER PACKAGE"},
    {96, "DROP PACKAGE"},
    {97, "CREATE PACKAGE BODY"},
    {98, "ALTER PACKAGE BODY"},
    {99, "DROP PACKAGE BODY"}};
  return table;
}

// Doubles every single quote and wraps the result in quotes: O'Brien becomes 'O''Brien'.
QString quoteLiteralText(const QString& text) {
  QString t = text;
  t.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// Both ids must be plain digits so they can go into the statements unquoted. Anything else throws
// EBadSessionId before any text is built.
void checkIds(const QString& sid, const QString& serial) {
  if (!IsWholeNumber(sid) || !IsWholeNumber(serial)) throw EBadSessionId();
}

// Database errors give their own message; other exceptions give their what() text, read in the
// local 8-bit encoding.
QString errorText(const std::exception& e) {
  if (auto* d = dynamic_cast<const db::EDbError*>(&e)) return d->message();
  return QString::fromLocal8Bit(e.what());
}

const QString kRdsHint = QStringLiteral(
    "ログイン時の[接続先]コンボボックスの選択が「AMAZON RDS への接続」で接続されている可能性があります。");
const QString kBadIds = QStringLiteral("セッションIDまたはシリアル番号が正しくありません。");

}  // namespace

QString CommandName(int code) {
  // Code 0 gives an empty text, and an unlisted code gives its number, so 77 gives "77".
  if (code == 0) return QString();
  const auto& t = commandTable();
  const auto it = t.find(code);
  return it == t.end() ? QString::number(code) : QString::fromUtf8(it->second);
}

QString CommandName(const QString& codeText) {
  const QString t = codeText.trimmed();
  if (t.isEmpty()) return QString();
  bool ok = false;
  const int code = t.toInt(&ok);
  // A text that is not a number is shown as it stands: " 3 " gives "SELECT", "abc" stays "abc",
  // and blanks give an empty text.
  return ok ? CommandName(code) : t;
}

QString ProgramName(const QString& program) {
  // Keeps what follows the last backslash or colon, so "C:\app\x.exe" gives "x.exe". A name with
  // neither comes back whole.
  const qsizetype p = std::max(program.lastIndexOf(QLatin1Char('\\')), program.lastIndexOf(QLatin1Char(':')));
  return p < 0 ? program : program.mid(p + 1);
}

// Pads on the left to 8 characters, so padded ids of up to 8 digits compare as text in numeric
// order.
QString FormatSid(const QString& sid) { return sid.trimmed().rightJustified(8, QLatin1Char(' ')); }

QString SessionListSQL(bool user, bool background) {
  QString sql = QStringLiteral(
      "SELECT SID, STATUS, USERNAME, SCHEMANAME, OSUSER, MACHINE, PROGRAM, SERIAL#, COMMAND FROM V$SESSION");
  // Both choices or neither give all sessions, with no filter.
  if (user && !background) sql += QStringLiteral(" WHERE TYPE = 'USER'");
  else if (background && !user) sql += QStringLiteral(" WHERE TYPE = 'BACKGROUND'");
  return sql;
}

// True for dbVer 90000 through 109999. StatSQL and CursorSQL then read only their own view,
// without the joined statistic names or SQL texts.
bool UsesLookupForm(int dbVer) { return dbVer >= 90000 && dbVer <= 109999; }

QString StatSQL(int dbVer) {
  return UsesLookupForm(dbVer)
             ? QStringLiteral("SELECT STATISTIC#, VALUE FROM V$SESSTAT WHERE SID = :SID")
             : QStringLiteral("SELECT A.STATISTIC#, B.CLASS, B.NAME, A.VALUE FROM V$SESSTAT A, V$STATNAME B "
                              "WHERE A.SID = :SID AND A.STATISTIC# = B.STATISTIC#");
}

QString CursorSQL(int dbVer) {
  return UsesLookupForm(dbVer)
             ? QStringLiteral("SELECT ADDRESS, HASH_VALUE FROM V$OPEN_CURSOR WHERE SID = :SID ORDER BY ADDRESS, HASH_VALUE")
             : QStringLiteral("SELECT A.ADDRESS, A.HASH_VALUE, B.SQL_TEXT FROM V$OPEN_CURSOR A, V$SQLTEXT B "
                              "WHERE A.SID = :SID AND A.ADDRESS = B.ADDRESS AND A.HASH_VALUE = B.HASH_VALUE "
                              "ORDER BY B.ADDRESS, B.HASH_VALUE, B.COMMAND_TYPE, B.PIECE");
}

// Below 70200 gives the Old form, 90000 to 109999 gives Lookup, and anything else gives Joined:
// 80170 gives Joined, 102000 Lookup and 112040 Joined.
AccessForm AccessFormOf(int dbVer) {
  if (dbVer < 70200) return AccessForm::Old;
  if (UsesLookupForm(dbVer)) return AccessForm::Lookup;
  return AccessForm::Joined;
}

QString AccessSQL(int dbVer, bool showSys, bool showPublic) {
  switch (AccessFormOf(dbVer)) {
    case AccessForm::Old: {
      QString sql = QStringLiteral(
          "SELECT A.OBJECT, A.OWNER, B.OBJECT_TYPE, B.OBJECT_ID FROM V$ACCESS A, ALL_OBJECTS B "
          "WHERE A.OWNER = B.OWNER AND A.OBJECT = B.OBJECT_NAME AND A.SID = :SID");
      if (!showPublic) sql += QStringLiteral(" AND A.OWNER <> 'PUBLIC'");
      if (!showSys) sql += QStringLiteral(" AND A.OWNER <> 'SYS'");
      return sql;
    }
    case AccessForm::Lookup: {
      // The left join to ALL_MVIEWS drops the TABLE row of an object that is a materialized view.
      // The type comes from ALL_OBJECTS when it has one, else from V$ACCESS.
      QString sql = QStringLiteral(
          " SELECT VA.OBJECT,       VA.OWNER,       VA.OBJECT,       CASE          WHEN (AO.OBJECT_TYPE IS NOT NULL)            THEN  AO.OBJECT_TYPE          ELSE    VA.TYPE        END                 TYPE FROM   V$ACCESS            VA INNER JOIN ALL_OBJECTS     AO  ON  VA.OWNER    = AO.OWNER  AND VA.OBJECT   = AO.OBJECT_NAME LEFT JOIN ALL_MVIEWS       AM  ON  VA.OWNER    = AM.OWNER  AND VA.OBJECT   = AM.MVIEW_NAME WHERE  VA.SID    = :SID AND    NOT (              (AO.OBJECT_TYPE = 'TABLE')          AND (AM.MVIEW_NAME  IS NOT NULL)        )");
      if (!showPublic) sql += QStringLiteral(" AND    VA.OWNER  <> 'PUBLIC'");
      if (!showSys) sql += QStringLiteral(" AND    VA.OWNER  <> 'SYS'");
      return sql;
    }
    case AccessForm::Joined:
      break;
  }
  // The inner query renames a TABLE that is a materialized view to MATERIALIZED VIEW. The owner
  // filters must go inside it, before the closing parenthesis added at the return. The outer join
  // then matches on type as well.
  QString sql = QStringLiteral(" SELECT VA.OBJECT,       VA.OWNER,       VA.TYPE,       AO.OBJECT_ID FROM   (    SELECT  VA.OBJECT,           VA.OWNER,           CASE              WHEN (                      (VA.TYPE        = 'TABLE')                  AND (AM.MVIEW_NAME  IS NOT NULL)                ) THEN  'MATERIALIZED VIEW'              ELSE      VA.TYPE            END                 TYPE    FROM    V$ACCESS          VA    LEFT JOIN ALL_MVIEWS      AM      ON  VA.OWNER    = AM.OWNER      AND VA.OBJECT   = AM.MVIEW_NAME    WHERE   VA.SID    = :SID");
  if (!showPublic) sql += QStringLiteral("    AND     VA.OWNER  <> 'PUBLIC'");
  if (!showSys) sql += QStringLiteral("    AND     VA.OWNER  <> 'SYS'");
  return sql + QStringLiteral(" )                          VA INNER JOIN ALL_OBJECTS     AO  ON  VA.OWNER    = AO.OWNER  AND VA.OBJECT   = AO.OBJECT_NAME  AND VA.TYPE     = AO.OBJECT_TYPE");
}

// Rows must arrive ordered by address and hash, as CursorSQL orders them. Each run of rows with
// the same pair is appended into one text, and a new pair starts a new text. A pair that comes
// back after another pair starts a second text.
void CursorTextJoiner::add(const QString& address, const QString& hashValue, const QString& piece) {
  const QString key = address + QChar(0xF8F3) + hashValue;
  if (!any_ || key != key_) {
    any_ = true;
    key_ = key;
    texts_ << piece;
  } else {
    texts_.last() += piece;
  }
}

// A reading goes begin, one delta per row, then end. A new sid drops the previous values, so the
// first reading of a session shows no differences.
void StatDelta::begin(const QString& sid) {
  if (sid != sid_) last_.clear();
  readingSid_ = sid;
  current_.clear();
}

// Empty when the statistic had no previous value or either value is not a number. Otherwise it
// gives now minus before, e.g. 130 after 100 gives "30", in up to 17 significant digits.
QString StatDelta::delta(const QString& statistic, const QString& value) {
  current_.insert(statistic, value);
  const auto it = last_.constFind(statistic);
  if (it == last_.constEnd()) return QString();
  bool ok1 = false, ok2 = false;
  const double now = value.trimmed().toDouble(&ok1);
  const double before = it->trimmed().toDouble(&ok2);
  if (!ok1 || !ok2) return QString();
  return QString::number(now - before, 'g', 17);
}

// Only end makes this reading the baseline. A reading that never reaches end leaves the previous
// values and sid in place.
void StatDelta::end() {
  sid_ = readingSid_;
  last_ = current_;
}

// Accepts 1 to 10 ASCII digits after trimming; "12a", "" and an 11-digit text fail.
bool IsWholeNumber(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty() || t.size() > 10) return false;
  return std::all_of(t.begin(), t.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// sid " 12" and serial "345" give ALTER SYSTEM KILL SESSION '12,345', with IMMEDIATE added from
// 80100. A nonzero acsPoint calls the RDSADMIN package with the two numbers instead.
QString KillStatement(const QString& sid, const QString& serial, int dbVer, int acsPoint) {
  checkIds(sid, serial);
  const QString s = sid.trimmed(), n = serial.trimmed();
  if (acsPoint != 0)
    return QStringLiteral("BEGIN RDSADMIN.RDSADMIN_UTIL.KILL( ") + s + QLatin1Char(',') + n + QStringLiteral(" ); END;");
  QString sql = QStringLiteral("ALTER SYSTEM KILL SESSION ") + quoteLiteralText(s + QLatin1Char(',') + n);
  if (dbVer >= 80100) sql += QStringLiteral(" IMMEDIATE");
  return sql;
}

QString CancelSQLStatement(const QString& sid, const QString& serial) {
  checkIds(sid, serial);
  return QStringLiteral("ALTER SYSTEM CANCEL SQL ") + quoteLiteralText(sid.trimmed() + QLatin1Char(',') + serial.trimmed());
}

QString TraceSwitchBlock(const QString& sid, const QString& serial, bool on) {
  checkIds(sid, serial);
  return QStringLiteral("BEGIN SYS.DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(") + sid.trimmed() + QStringLiteral(", ") +
         serial.trimmed() + (on ? QStringLiteral(", TRUE); END;") : QStringLiteral(", FALSE); END;"));
}

// A blank sid, bad ids or any answer but yes does nothing and returns false. With a nonzero
// acsPoint only the main connection is tried, and an ORA-06550 naming RDSADMIN gets the connection
// hint appended. Otherwise a failure offers a retry on the SYSDBA trace connection, which is
// closed afterwards whether the retry worked or not.
bool KillSession(const QString& sid, const QString& serial, int dbVer, int acsPoint, const KillServices& s) {
  if (sid.trimmed().isEmpty()) return false;
  if (AppMessageBox(QStringLiteral("指定したセッションを切断しますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    return false;
  QString sql;
  try {
    sql = KillStatement(sid, serial, dbVer, acsPoint);
  } catch (const EBadSessionId&) {
    AppMessageBox(kBadIds, ui::MB_OK | ui::MB_ICONWARNING);
    return false;
  }
  if (acsPoint != 0) {
    try {
      s.execMain(sql);
    } catch (const std::exception& e) {
      const QString m = errorText(e);
      AppMessageBox(m.contains(QLatin1String("ORA-06550")) && m.contains(QLatin1String("RDSADMIN"))
                        ? m + QStringLiteral("\r\n\r\n") + kRdsHint
                        : m,
                    ui::MB_OK | ui::MB_ICONERROR);
      return false;
    }
    return true;
  }
  try {
    s.execMain(sql);
    return true;
  } catch (const std::exception& e) {
    const QString first = errorText(e);
    if (AppMessageBox(QStringLiteral("ログインユーザーでのセッションの切断に失敗しました。\r\n"
                                     "SYSDBA接続を試行し,セッションの切断を実行しますか？"),
                      ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
      return false;
    try {
      s.execTrace(sql);
    } catch (const std::exception& e2) {
      const QString second = errorText(e2);
      if (s.closeTrace) s.closeTrace();
      // When the SYSDBA logon itself was refused (ORA-01017), the first error, from the login
      // user, is the one shown.
      AppMessageBox(second.contains(QLatin1String("ORA-01017")) ? first : second, ui::MB_OK | ui::MB_ICONWARNING);
      return true;
    }
    if (s.closeTrace) s.closeTrace();
    return true;
  }
}

// Asks nothing before the first try. A failed SYSDBA retry throws out of the function, and the
// success message is shown only when a statement ran.
bool SwitchTrace(const QString& sid, const QString& serial, bool on, const KillServices& s) {
  if (sid.trimmed().isEmpty()) return false;
  QString sql;
  try {
    sql = TraceSwitchBlock(sid, serial, on);
  } catch (const EBadSessionId&) {
    AppMessageBox(kBadIds, ui::MB_OK | ui::MB_ICONWARNING);
    return false;
  }
  try {
    s.execMain(sql);
  } catch (const std::exception&) {
    // Rights of SYSDBA are used only when the user says so.
    if (AppMessageBox(QStringLiteral("ログインユーザーでのトレースの切り替えに失敗しました。\r\n"
                                     "SYSDBA接続を試行し,トレースを切り替えますか？"),
                      ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
      return false;
    // Its destructor closes the trace connection on every exit, including the exception out of
    // execTrace.
    struct Close {
      const KillServices& s;
      ~Close() {
        if (s.closeTrace) s.closeTrace();
      }
    } close{s};
    s.execTrace(sql);  // a failure goes to the error display
  }
  AppMessageBox(on ? QStringLiteral("トレースを開始しました。") : QStringLiteral("トレースを終了しました。"),
                ui::MB_OK | ui::MB_ICONINFORMATION);
  return true;
}

QString LockListSQL(bool user, bool background) {
  // The outer joins keep locks whose ID1 matches no object. Object name and owner show only for TM
  // locks, and DECODE turns mode numbers into labels. The type filter is added with AND because
  // the query already has a WHERE.
  QString sql = QStringLiteral("SELECT A.SID, C.STATUS, C.USERNAME, C.OSUSER, C.PROGRAM, C.COMMAND, DECODE(A.TYPE, 'TM', B1.NAME, ''), DECODE(A.TYPE, 'TM', B2.USERNAME, ''), DECODE(A.TYPE, 'TX', '行ﾛｯｸ', 'TM', '表ﾛｯｸ', A.TYPE), DECODE(A.LMODE,  1, 'NULL', 2, '行共有', 3, '行排他', 4, '共有', 5, '共有行排他', 6, '排他', ''), DECODE(A.REQUEST,1, 'NULL', 2, '行共有', 3, '行排他', 4, '共有', 5, '共有行排他', 6, '排他', ''), A.CTIME, A.BLOCK, C.SERIAL# FROM V$LOCK A, SYS.OBJ$ B1, DBA_USERS B2, V$SESSION C WHERE A.ID1 = B1.OBJ#(+) AND B1.OWNER# = B2.USER_ID(+) AND A.SID = C.SID");
  if (user && !background) sql += QStringLiteral(" AND C.TYPE = 'USER'");
  else if (background && !user) sql += QStringLiteral(" AND C.TYPE = 'BACKGROUND'");
  return sql;
}

// Each line containing the error yields one item, with the line before it taken as the date. The
// path follows the phrase when it is present, and ".trc." becomes ".trc", so "x.trc." gives
// "x.trc".
void ScanAlertLogLines(const QStringList& lines, QList<TDeadLockItem>& items) {
  static const QString kError = QStringLiteral("ORA-00060: Deadlock");
  static const QString kMore = QStringLiteral("More info in file ");
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines.at(i);
    if (!line.contains(kError)) continue;
    TDeadLockItem item;
    item.FDate = i > 0 ? lines.at(i - 1) : QString();
    const qsizetype p = line.indexOf(kMore);
    // Without the phrase the path starts at the line's 18th character.
    item.FPath = p < 0 ? line.mid(17) : line.mid(p + kMore.size());
    item.FPath.replace(QStringLiteral(".trc."), QStringLiteral(".trc"));
    items << item;
  }
}

// A byte-order mark decides the encoding. Without one, the whole file is read as UTF-8 when it
// decodes without error, otherwise in the ANSI code page. A file that cannot be opened gives an
// empty text.
QString ReadLogText(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  const QByteArray bytes = f.readAll();
  text::Encoding enc;
  int bom = 0;
  if (text::detectBom(bytes, &enc, &bom)) return text::decode(bytes.mid(bom), enc);
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString t = utf8.decode(bytes);
  if (!utf8.hasError()) return t;
  return text::fromAnsi(bytes);
}

namespace {

// One line of a log as text: UTF-8 when it is valid, else the ANSI code page.
QString decodeLine(QByteArrayView bytes) {
  if (bytes.endsWith('\r')) bytes.chop(1);
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString t = utf8.decode(bytes);
  return utf8.hasError() ? text::fromAnsi(bytes.toByteArray()) : t;
}

// Finds the error in the bytes and decodes only the lines that matter, so a
// large log is not turned into text whole. Logs with a byte-order mark of a
// wide encoding are decoded whole.
void scanLogBytes(const QByteArray& bytes, QList<TDeadLockItem>& items) {
  text::Encoding enc;
  int bom = 0;
  // A UTF-8 mark is only skipped, and the bytes are scanned as for a file without one.
  if (text::detectBom(bytes, &enc, &bom) && enc != text::Encoding::Utf8) {
    QStringList lines = text::decode(bytes.mid(bom), enc).split(QLatin1Char('\n'));
    for (QString& l : lines)
      if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    ScanAlertLogLines(lines, items);
    return;
  }
  static const QByteArray kError("ORA-00060: Deadlock");
  const QByteArrayView all(bytes.constData() + bom, bytes.size() - bom);
  qsizetype from = 0;
  for (;;) {
    const qsizetype hit = all.indexOf(kError, from);
    if (hit < 0) break;
    // For "Tue\nORA-00060: Deadlock ..." the hit is at 4 and start is 4. The previous line then
    // runs from 0 to 3, giving the pair "Tue" and the error line.
    const qsizetype start = hit == 0 ? 0 : all.lastIndexOf('\n', hit - 1) + 1;
    qsizetype end = all.indexOf('\n', hit);
    if (end < 0) end = all.size();
    QStringList pair;
    if (start > 0) {
      const qsizetype prevStart = start >= 2 ? all.lastIndexOf('\n', start - 2) + 1 : 0;
      pair << decodeLine(all.sliced(prevStart, start - 1 - prevStart));
    }
    const QString line = decodeLine(all.sliced(start, end - start));
    if (start == 0) pair << QString();  // the file's first line has no line before it
    pair << line;
    // the error text is ASCII: decoded it must still be there
    if (line.contains(QLatin1String(kError))) {
      QList<TDeadLockItem> one;
      ScanAlertLogLines(pair, one);
      // The previous line may hold the error too and give its own item, so only the last item, the
      // one for this line, is kept.
      if (!one.isEmpty()) items << one.last();
    }
    // Scanning goes on from the line's end, so a line holding the error twice gives one item.
    from = end;
  }
}

}  // namespace

// Files ending in .log in any case, hidden and system ones included, are read in name order, and a
// file that cannot be opened is skipped. escape is asked before each file; a true answer returns
// false and keeps the items found so far.
bool ScanAlertLogFolder(const QString& folder, QList<TDeadLockItem>& items, const std::function<bool()>& escape) {
  QDir dir(folder);
  QStringList names;
  for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
    if (fi.fileName().endsWith(QLatin1String(".log"), Qt::CaseInsensitive)) names << fi.absoluteFilePath();
  for (const QString& n : names) {
    if (escape && escape()) return false;
    QFile f(n);
    if (!f.open(QIODevice::ReadOnly)) continue;
    scanLogBytes(f.readAll(), items);
  }
  return true;
}

// Entries are "database=folder". The key includes the '=' and matches case-insensitively, so
// "orcl" finds "ORCL=C:/log" but not "ORCL2=C:/x".
QString FolderOf(const QStringList& list, const QString& database) {
  const QString key = database + QLatin1Char('=');
  for (const QString& l : list)
    if (l.startsWith(key, Qt::CaseInsensitive)) return l.mid(key.size());
  return QString();
}

void SetFolderOf(QStringList& list, const QString& database, const QString& folder) {
  const QString key = database + QLatin1Char('=');
  // Removes every entry of that database, going backwards so removals do not shift entries not yet
  // visited. An empty folder leaves the database without an entry.
  for (qsizetype i = list.size() - 1; i >= 0; --i)
    if (list.at(i).startsWith(key, Qt::CaseInsensitive)) list.removeAt(i);
  if (!folder.isEmpty()) list << key + folder;
}

int DisplayWidth(const QString& text) {
  int w = 0;
  for (QChar c : text) {
    const ushort u = c.unicode();
    // ASCII and half-width katakana (U+FF61 to U+FF9F) count as one column; everything else counts
    // as two.
    w += (u < 0x80 || (u >= 0xFF61 && u <= 0xFF9F)) ? 1 : 2;
  }
  return w;
}

const QStringList& SortEntries() {
  static const QStringList entries = [] {
    const char* const items[][2] = {
        {"解析処理 回数", "PRSCNT"}, {"解析処理 CPU時間", "PRSCPU"}, {"解析処理 経過時間", "PRSELA"},
        {"解析処理 ﾃﾞｨｽｸｱｸｾｽ数", "PRSDSK"}, {"解析処理 consistent 読込数", "PRSQRY"},
        {"解析処理 current 読込数", "PRSCU"}, {"解析処理 ﾗｲﾌﾞﾗﾘｷｬｯｼｭﾐｽ数", "PRSMIS"},
        {"実行処理 回数", "EXECNT"}, {"実行処理 CPU時間", "EXECPU"}, {"実行処理 経過時間", "EXEELA"},
        {"実行処理 ﾃﾞｨｽｸｱｸｾｽ数", "EXEDSK"}, {"実行処理 consistent 読込数", "EXEQRY"},
        {"実行処理 current 読込数", "EXECU"}, {"実行処理 処理行数", "EXEROW"},
        {"実行処理 ﾗｲﾌﾞﾗﾘｷｬｯｼｭﾐｽ数", "EXEMIS"}, {"読込処理 回数", "FCHCNT"}, {"読込処理 CPU時間", "FCHCPU"},
        {"読込処理 経過時間", "FCHELA"}, {"読込処理 ﾃﾞｨｽｸｱｸｾｽ数", "FCHDSK"},
        {"読込処理 consistent 読込数", "FCHQRY"}, {"読込処理 current 読込数", "FCHCU"},
        {"読込処理 読込行数", "FCHROW"}, {"ﾕｰｻﾞｰID", "USERID"}};
    QStringList out;
    for (const auto& it : items) {
      const QString label = QString::fromUtf8(it[0]);
      // Each label is padded to 40 display columns and followed by its key padded to 6, so the key
      // fills the entry's last 6 characters, where SortKeyOf reads it back. A label of width 13
      // gets 27 blanks.
      const int pad = std::max(0, 40 - DisplayWidth(label));
      out << label + QString(pad, QLatin1Char(' ')) + QString::fromLatin1(it[1]).leftJustified(6, QLatin1Char(' '));
    }
    return out;
  }();
  return entries;
}

QString SortKeyOf(const QString& entry) {
  QString key = entry.right(6).trimmed();
  return key;
}

QString FolderPart(const QString& path) {
  // The folder keeps its trailing separator: "C:/a/b.trc" gives "C:/a/", and a bare name gives an
  // empty text.
  const qsizetype p = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  return p < 0 ? QString() : path.left(p + 1);
}

QString TkprofOutputFile(const QString& tempDir, const QString& traceFile) {
  QString name = traceFile.trimmed();
  // Strips the folder and the last extension; a name whose only dot is its first character keeps
  // it. "/u01/orcl_ora_123.trc" with tempDir "C:/tmp" gives "C:/tmp/orcl_ora_123.prf".
  name = name.mid(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot > 0) name.truncate(dot);
  QString dir = tempDir;
  if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir + name + QStringLiteral(".prf");
}

bool TkprofNeedsExplain(const TkprofSettings& s) { return s.plan; }

QStringList TkprofArguments(const TkprofSettings& s, bool withExplain) {
  // The trace and output files come first as positional arguments. The explain logon is
  // userId/password@database when a user id is given, else the connect string, quoted as one
  // literal.
  QStringList a{s.traceFile, s.outputFile};
  if (s.plan && withExplain) {
    const QString logon = s.userId.trimmed().isEmpty()
                              ? s.connectString
                              : s.userId.trimmed() + QLatin1Char('/') + s.password.trimmed() + QLatin1Char('@') + s.database;
    a << QStringLiteral("explain=") + quoteLiteralText(logon);
    // schema.table as typed, each part quoted where the server needs it
    if (!s.planTable.isEmpty()) a << QStringLiteral("table=") + QuoteNameChain(s.planTable);
  }
  bool ok = false;
  // print is passed only for a positive whole number; "0", "-5" and "abc" leave it out.
  if (s.print.trimmed().toInt(&ok) > 0 && ok) a << QStringLiteral("print=") + s.print.trimmed();
  a << (s.aggregate ? QStringLiteral("Aggregate=yes") : QStringLiteral("Aggregate=no"));
  a << (s.sys ? QStringLiteral("sys=yes") : QStringLiteral("sys=no"));
  if (!s.sortEntries.isEmpty()) {
    QStringList keys;
    for (const QString& e : s.sortEntries) keys << SortKeyOf(e);
    // Keys of the chosen entries in their order, e.g. "sort=PRSCNT,EXECPU".
    a << QStringLiteral("sort=") + keys.join(QLatin1Char(','));
  }
  return a;
}

// False when the file does not exist or cannot be opened, and a file without NUL bytes is left
// untouched. Each NUL becomes a blank, so the data keeps its length and rewriting from the start
// covers the whole file without truncation.
bool ReplaceNulBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) return false;
  QByteArray data = f.readAll();
  if (!data.contains('\0')) return true;
  data.replace('\0', ' ');
  f.seek(0);
  return f.write(data) == data.size();
}

// Every line ends with CRLF, the last one too; headings are written only when asked for.
QString ListText(const QStringList& headings, const QList<QStringList>& rows, const QString& separator,
                 bool withHeadings) {
  QString out;
  const QString crlf = QStringLiteral("\r\n");
  if (withHeadings) out += headings.join(separator) + crlf;
  for (const QStringList& r : rows) out += r.join(separator) + crlf;
  return out;
}

QString ExcelProposal(const QString& dir, const QString& prefix, const QString& ext, const QDate& date) {
  QString d = dir;
  if (!d.isEmpty() && !d.endsWith(QLatin1Char('/'))) d += QLatin1Char('/');
  // An invalid date formats to an empty text, which leaves the date out. The extension is
  // lower-cased, and the name is passed through GetUniqueFileName.
  return GetUniqueFileName(d + prefix + date.toString(QStringLiteral("yyyyMMdd")) + ext.toLower());
}

}  // namespace kx::monitor
