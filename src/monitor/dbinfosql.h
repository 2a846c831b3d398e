#pragma once
// The widget-free side of the database information window and the
// In-Memory manager: the statements they read with, the statements they
// change the instance with (each value checked against its parameter's type
// before anything is sent), the tuning indicators' colours and the number
// formats of their panels and lists.
#include <QString>
#include <QStringList>

namespace kx::monitor {

// --- number formats ----------------------------------------------------------

// A number with thousands separators and `decimals` decimals, rounded half
// away from zero, right-aligned in at least `width` characters ("%12.0n").
QString FormatThousands(double value, int decimals, int width = 0);
// "%w.pf": fixed decimals, right-aligned in at least `width` characters.
QString FormatFixed(double value, int decimals, int width = 0);
// An exact decimal text divided by `divisor` (a power of two up to 2^40),
// rounded half away from zero to `decimals` decimals, with thousands
// separators ("#,##0.00", "#,##0"). An empty or NULL text counts as 0.
QString FormatDecimalDiv(const QString& decimalText, qint64 divisor, int decimals);

// --- SGA board ---------------------------------------------------------------

enum class TIndicatorColour { Normal, Yellow, Red };
TIndicatorColour LibraryCacheColour(double hitRate);
TIndicatorColour DictionaryCacheColour(double hitRate);
TIndicatorColour BufferCacheColour(double hitRate);
TIndicatorColour SharedPoolFreeColour(double freeRate);
TIndicatorColour RedoRetriesColour(double retries);

// (1 - misses / total) * 100; 0 when there is nothing to divide by.
double HitRatePercent(double total, double misses);
// part / whole * 100; 0 when there is nothing to divide by.
double SharePercent(double part, double whole);
// A rate panel's text: "%3.2f" followed by "%".
QString RateText(double rate);

// The byte fields of the board, as the window reads them.
struct TSgaFigures {
  double FFixed = 0, FVariable = 0, FLCBuf = -1, FDCBuf = -1, FDBBuf = 0, FRLBuf = 0, FFree = 0, FJUsed = 0,
         FJFree = 0, FIMSize = 0;
};
// The size panels' texts (MB): "%12.0n", "-" for a cache that was not found;
// the total with "#,##0.00".
struct TSgaSizeTexts {
  QString fixed, library, dictionary, java, other, free, variable, dbBuffer, redo, inMemory, total, javaUsed,
      javaFree;
};
TSgaSizeTexts SgaSizeTexts(const TSgaFigures& f);

inline const char* const kSgaSQL = "SELECT NAME, VALUE FROM V$SGA";
inline const char* const kSharedPoolStatSQL = "SELECT NAME, BYTES FROM V$SGASTAT WHERE POOL = 'shared pool'";
inline const char* const kJavaPoolStatSQL = "SELECT NAME, BYTES FROM V$SGASTAT WHERE POOL = 'java pool'";
inline const char* const kSgaStatOldSQL = "SELECT NAME, BYTES FROM V$SGASTAT";
inline const char* const kLibraryCacheSQL = "SELECT SUM(PINS), SUM(RELOADS) FROM V$LIBRARYCACHE";
inline const char* const kRowCacheSQL = "SELECT SUM(GETS), SUM(GETMISSES) FROM V$ROWCACHE";
inline const char* const kBufferReadsSQL =
    "SELECT A.VALUE + B.VALUE, C.VALUE FROM V$SYSSTAT A, V$SYSSTAT B, V$SYSSTAT C WHERE A.NAME = 'db block gets' "
    "AND B.NAME = 'consistent gets' AND C.NAME = 'physical reads'";
inline const char* const kRedoRetriesSQL = "SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'redo buffer allocation retries'";
// Every pool counts, two of equal size too; a container root counts its own
// pools (CON_ID 0 or 1) as the In-Memory manager does.
QString InMemorySizeSQL(bool containerRoot);
// The database-buffer row's hint by server version.
QString BufferHint(int dbVer);

// --- memory settings page ----------------------------------------------------

// A size edit with its unit box and their loaded texts.
struct TMemoryPair {
  QString text, unit;
  QString loadedText, loadedUnit;
  bool changed() const { return text != loadedText || unit != loadedUnit; }
};
struct TMemoryPage {
  int range = 0;  // 0 全体, 1 SGA/PGA, 2 個別
  int dbVerEx = 0;
  TMemoryPair memoryMax, memory, sga, pga, sharedPool, bufferCache, largePool, javaPool, inMemory;
};
struct TMemoryApply {
  QStringList statements;
  QString error;           // a value that is not a whole number: nothing is sent
  bool restartNotice = false;
};
// The statements of the chosen range for the changed pairs, in order.
TMemoryApply MemoryApplyStatements(const TMemoryPage& page);
// Unit letters: "GB" "G", "MB" "M", "KB" "K", "TB" "T", "B" none.
QString UnitLetter(const QString& unit);
qint64 UnitFactor(const QString& unit);

inline const char* const kMemoryParamSQL =
    "SELECT P.NAME, P.VALUE, P.ISSYS_MODIFIABLE, SP.VALUE FROM V$PARAMETER P LEFT JOIN V$SPPARAMETER SP ON P.NAME = SP.NAME";
inline const char* const kDbBuffersSQL = "SELECT SUM(VALUE) FROM V$SGA WHERE NAME = 'Database Buffers'";
inline const char* const kSgaSumSQL = "SELECT SUM(VALUE) FROM V$SGA";
inline const char* const kPoolFreeSQL = "SELECT POOL, NAME, BYTES FROM V$SGASTAT";
inline const char* const kMemoryTargetSQL =
    "SELECT NAME, VALUE FROM V$SPPARAMETER WHERE NAME IN ('memory_max_target', 'memory_target')";

// --- redo logs ---------------------------------------------------------------

inline const char* const kLogFileSQL =
    "SELECT A.GROUP#, A.MEMBER, B.BYTES, B.THREAD#, B.FIRST_CHANGE#, B.FIRST_TIME, B.STATUS, A.STATUS FROM V$LOGFILE "
    "A, V$LOG B WHERE A.GROUP# = B.GROUP# ORDER BY A.GROUP#, A.MEMBER";
struct TRedoLogInput {
  int mode = 1;              // 1 add a group, 2 add a member
  bool managedCloud = false;
  QString group, thread, fileName, size, unit;
  bool reuse = false;
};
struct TRedoLogStatement {
  QString sql;
  QString error;             // the message when the input is not accepted
  enum Focus { None, FileName, Size } focus = None;
};
TRedoLogStatement RedoLogAddStatement(const TRedoLogInput& in);
QString RedoDropGroupSQL(const QString& group, bool managedCloud);
QString RedoDropMemberSQL(const QString& member);
QString RedoSwitchSQL(bool managedCloud);
// "%12.1n" of the bytes in KB.
QString RedoSizeText(double bytes);

// --- advisors ----------------------------------------------------------------

// The row whose key column holds the key value is drawn blue.
bool IsAdviceKeyRow(const QString& keyText, double key);
// Pin hits / pins * 100 with "%10.4f"; empty for no pins.
QString PinHitRateText(qint64 pins, qint64 pinHits);
// "%12d", "%10d", "%10.4f".
QString FormatInt(qint64 v, int width);

// --- initialization parameters -----------------------------------------------

inline const char* const kParameterSQL = "SELECT NUM, NAME, VALUE, ISSYS_MODIFIABLE, TYPE FROM V$PARAMETER";
// "可能", "遅延", "不可" for IMMEDIATE, DEFERRED, FALSE; other texts as they come.
QString ModifiableText(const QString& issysModifiable);
// An empty find text lists all; otherwise the name contains it, case aside.
bool ParameterMatches(const QString& find, const QString& name);
struct TParameterChange {
  QString sql;
  QString error;   // the value does not fit the parameter's type: nothing is sent
};
// ALTER SYSTEM SET name=value [DEFERRED] [SCOPE=SPFILE]: a string (TYPE 2) is
// quoted, a Boolean (1) must be TRUE or FALSE, an integer (3, 6) a whole
// number with an optional K, M, G or T; other types are not changed here.
TParameterChange ParameterChangeSQL(const QString& name, const QString& value, const QString& type,
                                    const QString& modifiable, bool spfileOnly = false);
// The Ctrl+C text of a row.
QString ParameterRowText(const QString& no, const QString& name, const QString& value, const QString& change);

// --- pluggable database logging ----------------------------------------------

class TclsPdbStatusBase {
 public:
  TclsPdbStatusBase() = default;
  virtual ~TclsPdbStatusBase() = default;
  virtual QString fncGetLoggingStatusQuery() const;
  void prcSetCurrentValue(const QString& i_sName, const QString& i_sOpenMode, int i_nCID, bool i_bRestricted);
  void prcSetLastValue(bool i_bLogging, bool i_bForceLogging, bool i_bForceNoLogging);

  int DBVersion = 12000000;
  bool IsEnabledStatus = true, IsEnabledLogging = true, IsEnabledForceLogging = true, IsEnabledForceNoLogging = true;
  bool IsEnabledLoggingLastValue = false, IsEnabledForceLoggingLastValue = false,
       IsEnabledForceNoLoggingLastValue = false;
  QString PDBName, PDBOpenMode;
  int PDBCID = 0;
  bool IsPDBModeRestricted = false;
};
QString CurrentPdbSQL();
// The radio buttons as selected.
struct TPdbSelection {
  bool logging = true;        // "LOGGING" (else "NO LOGGING")
  bool forceLoggingYes = false, forceLoggingNo = true;
  bool forceNoLoggingYes = false;
};
bool IsPdbLoggingChanged(const TclsPdbStatusBase& s, const TPdbSelection& sel);
QStringList PdbLoggingScript(const TclsPdbStatusBase& s, const TPdbSelection& sel, int indent);

// --- In-Memory manager -------------------------------------------------------

struct TSizeUnit {
  qint64 divisor = 1024;
  int decimals = 2;   // "#,##0.00"; "#,##0" for B
};
TSizeUnit SizeUnitOf(const QString& unit);
// A usage percent "##0.00" + " %", 0 when nothing is allocated.
QString UsageText(const QString& usedDecimal, const QString& allocDecimal);

inline const char* const kInMemoryAreaTestSQL = "SELECT POOL FROM V$INMEMORY_AREA";
QString InMemoryAreaSQL(bool containerRoot);
QString InMemoryParameterSQL();
// The filter clauses stand between the query and its ORDER BY.
QString SegmentSQL(bool filter);
QString CompressionSQL(bool filter);
QString ImcuSQL(bool filter);
QString ObjectSettingSQL(bool filter);
QString IsMaterializedViewSQL();
// The find box's bind: "%" + trimmed text + "%"; empty for no filter.
QString FindBind(const QString& text);
// The NO INMEMORY statement of an object-list row by its type code; empty
// for a code that is not handled.
QString NoInMemorySQL(int code, const QString& owner, const QString& name, const QString& subName, bool isMView);
// The In-Memory parameter change: inmemory_size goes to the parameter file.
TParameterChange InMemoryParameterChangeSQL(const QString& name, const QString& value, const QString& type,
                                            const QString& modifiable);
// The popup entry is off on a pluggable database for these.
bool IsCdbOnlyInMemoryParameter(const QString& name);

}  // namespace kx::monitor
