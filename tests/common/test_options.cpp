/*
 * Exercises LoadOptions and SaveOptions over the program's global option records, with an empty
 * registry store and an in-memory keyring for each test. Tests set globals, save, reset them with
 * resetAllRecords and load again, so a compared value can only have come back from the store. They
 * cover the defaults a first start writes, full round trips, values that are read but never
 * written, stored data of the wrong shape, the layout version check, passwords kept in the keyring
 * rather than the store, shortcut texts, workspace entries, and how write failures are reported
 * key by key.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QKeySequence>
#include <sqlite3.h>

#include "common/kxfolders.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "platform/secrets/secrets.h"
#include "support/testenv.h"

using namespace kx;

namespace {

// The option records and loose globals are shared program state, so tests reset them before and
// after use and between a save and a load. Records go back to their value-initialised defaults and
// the loose globals to the built-in values shown; ShortCuts is rebuilt from DefaultShortCuts
// rather than emptied.
void resetAllRecords() {
  kxOption = {};
  kxPrintOption = {};
  ScriptOption = {};
  ExpOption = {};
  ImpOption = {};
  ExpdpOption = {};
  ImpdpOption = {};
  LoadOption = {};
  StatsOption = {};
  TrcOption = {};
  CompOption = {};
  SQLFormatOption = {};
  DBTestOption = {};
  EditorSettings = {};
  LastAutoSave = 0;
  AlertPath.clear();
  CodeAssistCallOfDot = true;
  CodeAssistDelayShow = true;
  CodeAssistDelayTime = 800;
  ShowToolPalette = true;
  ShortCuts = DefaultShortCuts();
  ReservedWords.clear();
  WorkSpace.clear();
}

// Maps a row's key name to a store path: the one name that stands for the main key gives
// kProductKey itself, any other becomes a subkey below it, so sub("EXPORT") gives kProductKey, a
// backslash and EXPORT.
QString sub(const char* key) {
  return QString::fromLatin1(key) == QLatin1String("KXO21")
             ? kProductKey
             : kProductKey + QLatin1Char('\\') + QLatin1String(key);
}

// SetUp and TearDown both reset the records and remove any reserved-word provider, so a provider
// installed by one test cannot feed the next test's LoadOptions. RegOracleHome is cleared on setup
// so the trace-program default starts with no handed-over home.
class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegOracleHome.clear();
    resetAllRecords();
    SetDefaultReservedWordsProc(nullptr);
  }
  void TearDown() override {
    SetDefaultReservedWordsProc(nullptr);
    resetAllRecords();
  }
  TkxRegistry reg;
  test::FreshStore store;
  secrets::ScopedMemoryKeyring keyring;
};

// How a row's value must look in the store after a save: kInt and kBool as integer values,
// booleans as 0 or 1, kStr and kList as strings.
enum Kind { kInt, kBool, kStr, kList };
// kStored rows must exist and hold their default after the save; kReadOnly and kSecret rows must
// be absent.
enum Mode { kStored, kReadOnly, kSecret };
// One expected value: the key name as given to sub, the value name, kind, mode and the default,
// converted from the QVariant according to the kind.
struct Row {
  const char* key;
  const char* name;
  Kind kind;
  Mode mode;
  QVariant def;
};

}  // namespace

// A first start writes every documented value under its documented name, kind
// and default; read-only values and passwords are not written.
TEST_F(OptionsTest, EmptyStoreGivesEveryDocumentedDefault) {
  // Several defaults below are built by appending names such as temp/ straight onto these folders,
  // so both must end with a slash for the expected paths to hold.
  const QString DATA = CommonDataFolder();
  const QString DOCS = DocumentsFolder();
  ASSERT_TRUE(DATA.endsWith('/'));
  ASSERT_TRUE(DOCS.endsWith('/'));
  // One row per value a first start must write. Line lists are checked as strings, an empty list
  // giving an empty string. Read-only values are loaded but never written, and passwords go to the
  // keyring, so those rows must be missing after the save.
  const Row rows[] = {
      {"KXO21", "TreeSort", kInt, kStored, 0},
      {"KXO21", "ShowLevel0", kBool, kStored, true},
      {"KXO21", "ShowLevel1", kBool, kStored, true},
      {"KXO21", "TypeTable", kBool, kStored, true},
      {"KXO21", "TypeIndex", kBool, kStored, true},
      {"KXO21", "TypeView", kBool, kStored, true},
      {"KXO21", "TypeJavaS", kBool, kStored, true},
      {"KXO21", "TypeJavaC", kBool, kStored, true},
      {"KXO21", "TypeJavaR", kBool, kStored, true},
      {"KXO21", "TypeProc", kBool, kStored, true},
      {"KXO21", "TypeFunc", kBool, kStored, true},
      {"KXO21", "TypePack", kBool, kStored, true},
      {"KXO21", "TypePackB", kBool, kStored, true},
      {"KXO21", "TypeType", kBool, kStored, true},
      {"KXO21", "TypeTypeB", kBool, kStored, true},
      {"KXO21", "TypeTrigger", kBool, kStored, true},
      {"KXO21", "TypeSeq", kBool, kStored, true},
      {"KXO21", "TypeCluster", kBool, kStored, true},
      {"KXO21", "TypeSynonym", kBool, kStored, true},
      {"KXO21", "TypeMView", kBool, kStored, true},
      {"KXO21", "TypeMViewlog", kBool, kStored, true},
      {"KXO21", "TypeRefresh", kBool, kStored, true},
      {"KXO21", "TypeDBLink", kBool, kStored, true},
      {"KXO21", "TypeLibrary", kBool, kStored, true},
      {"KXO21", "TypeConst", kBool, kStored, true},
      {"KXO21", "OpenMode", kInt, kStored, 0},
      {"KXO21", "UserFirst", kBool, kStored, false},
      {"KXO21", "TreeData", kBool, kStored, false},
      {"KXO21", "Progress", kBool, kStored, true},
      {"KXO21", "RowSelect", kBool, kStored, false},
      {"KXO21", "DelErr", kBool, kStored, false},
      {"KXO21", "Find", kBool, kStored, true},
      {"KXO21", "FindAuto", kBool, kStored, true},
      {"KXO21", "DefaultAutoQuote", kBool, kStored, false},
      {"KXO21", "ShowDDL", kBool, kStored, false},
      {"KXO21", "CloseDDL", kBool, kStored, true},
      {"KXO21", "BackupData", kBool, kStored, true},
      {"KXO21", "PurgeTable", kBool, kStored, false},
      {"KXO21", "ShowStorageSource", kBool, kStored, true},
      {"KXO21", "ShowColumnSource", kBool, kStored, true},
      {"KXO21", "SaveBeforeSource", kBool, kStored, false},
      {"KXO21", "SaveBeforeSrcDialog", kBool, kStored, false},
      {"KXO21", "SaveBeforeSrcRenum", kBool, kStored, false},
      {"KXO21", "SaveBeforeSrcHead", kBool, kStored, false},
      {"KXO21", "SaveBeforeSrcDir", kStr, kStored, DATA},
      {"KXO21", "SaveAfterSource", kBool, kStored, false},
      {"KXO21", "SaveAfterSrcDialog", kBool, kStored, false},
      {"KXO21", "SaveAfterSrcRenum", kBool, kStored, false},
      {"KXO21", "SaveAfterSrcHead", kBool, kStored, false},
      {"KXO21", "SaveAfterSrcDir", kStr, kStored, DATA},
      {"KXO21", "ShowFragment", kBool, kStored, false},
      {"KXO21", "ShowSqlBuilder", kBool, kReadOnly, false},
      {"KXO21", "DataFontSize", kInt, kStored, 10},
      {"KXO21", "DataFontName", kStr, kStored, QStringLiteral("ＭＳ ゴシック")},
      {"KXO21", "DataShowMode", kInt, kStored, 0},
      {"KXO21", "DataColWidthV", kInt, kStored, 30},
      {"KXO21", "DataColWidthH", kInt, kStored, 20},
      {"KXO21", "Draw100ColOver", kBool, kStored, false},
      {"KXO21", "ShowWhereGrid", kBool, kStored, true},
      {"KXO21", "WhereAutoQuote", kBool, kStored, true},
      {"KXO21", "ShowNull", kBool, kStored, true},
      {"KXO21", "DefTopRecord", kInt, kStored, 1000},
      {"KXO21", "DateFormat", kStr, kStored, QStringLiteral("yyyy/MM/dd")},
      {"KXO21", "TimeFormat", kStr, kStored, QStringLiteral("HH:mm:ss")},
      {"KXO21", "DefaultDateFormat", kInt, kStored, 0},
      {"KXO21", "AddStripe", kBool, kStored, true},
      {"KXO21", "GridUpdateMode", kStr, kStored, QStringLiteral("KeyOnly")},
      {"KXO21", "SQLBuf", kInt, kStored, 32},
      {"KXO21", "UsePartial", kBool, kStored, true},
      {"KXO21", "DiagramFontSize", kInt, kStored, 9},
      {"KXO21", "DiagramFontName", kStr, kStored, QStringLiteral("ＭＳ ゴシック")},
      {"KXO21", "GridFontSize", kInt, kStored, 9},
      {"KXO21", "GridFontName", kStr, kStored, QStringLiteral("ＭＳ ゴシック")},
      {"KXO21", "PasteTitle", kInt, kStored, 0},
      {"KXO21", "PasteColumn", kInt, kStored, 0},
      {"KXO21", "PasteDialog", kBool, kStored, false},
      {"KXO21", "PasteCompDialog", kBool, kStored, true},
      {"KXO21", "FileDir", kStr, kStored, DOCS},
      {"KXO21", "ExcelDir", kStr, kStored, DOCS},
      {"KXO21", "ScrExecDir", kStr, kStored, QString()},
      {"KXO21", "ExcelSheet", kStr, kStored, QString()},
      {"KXO21", "ExcelForm", kStr, kStored, QString()},
      {"KXO21", "ExcelTop", kInt, kStored, 0},
      {"KXO21", "ExcelLeft", kInt, kStored, 0},
      {"KXO21", "ExcelFormMatrix", kStr, kStored, QString(DATA + QStringLiteral("xlsdef/kxmatrix.xlsx"))},
      {"KXO21", "ExcelMatrixRow", kInt, kStored, 60},
      {"KXO21", "ExcelMatrixCol", kInt, kStored, 30},
      {"KXO21", "ExcelTitle", kInt, kStored, 0},
      {"KXO21", "ExcelMode", kInt, kStored, 0},
      {"KXO21", "ExcelRefresh", kBool, kStored, false},
      {"KXO21", "ExcelDialog", kBool, kStored, false},
      {"KXO21", "CSVLineBreak", kInt, kStored, 0},
      {"KXO21", "CSVQuotation", kInt, kStored, 0},
      {"KXO21", "CSVRefresh", kBool, kStored, false},
      {"KXO21", "CSVTitle", kInt, kStored, 0},
      {"KXO21", "CSVDir", kStr, kStored, DOCS},
      {"KXO21", "CrossLevel", kInt, kStored, 3},
      {"KXO21", "DataGenCommit", kInt, kStored, 500},
      {"KXO21", "OutputBuf", kInt, kStored, 65535},
      {"KXO21", "PlanTable", kStr, kStored, QStringLiteral("PLAN_TABLE")},
      {"KXO21", "PlanTableID", kStr, kStored, QStringLiteral("VKX")},
      {"KXO21", "OracleHome", kStr, kStored, QString()},
      {"KXO21", "SQLPlus", kStr, kStored, QString()},
      {"KXO21", "SQLPlusOP", kStr, kStored, QString()},
      {"KXO21", "UpdateToCommit", kBool, kStored, true},
      {"KXO21", "UpdateMode", kBool, kStored, true},
      {"KXO21", "ScriptErrStop", kBool, kStored, false},
      {"KXO21", "ScriptCompDel", kBool, kStored, false},
      {"KXO21", "UseLowerLogin", kBool, kStored, false},
      {"KXO21", "UserLowerName", kBool, kStored, false},
      {"KXO21", "DebugDialog", kBool, kStored, true},
      {"KXO21", "TempDir", kStr, kStored, QString(DATA + QStringLiteral("temp/"))},
      {"KXO21", "PerformMode", kInt, kStored, 1},
      {"KXO21", "PerformDay", kInt, kStored, 30},
      {"KXO21", "PerformDialog", kBool, kStored, true},
      {"KXO21", "ExcelExt", kStr, kReadOnly, QString()},
      {"KXO21", "CLOB_TO_CHAR", kBool, kReadOnly, false},
      {"KXO21", "Encoding", kInt, kStored, 2},
      {"KXO21", "NLS_LANG", kStr, kStored, QString()},
      {"KXO21", "AlertLogPas", kList, kStored, QString()},
      {"KXO21", "IdxRebuild", kInt, kStored, 20},
      {"KXO21", "SleepTime", kInt, kStored, 70},
      {"KXO21", "KeepAliveEnabled", kBool, kStored, false},
      {"KXO21", "KeepAliveInterval", kInt, kStored, 180},
      {"KXO21", "KeepAliveInvalidStandby", kBool, kStored, true},
      {"KXO21", "CheckInternet", kBool, kStored, true},
      {"KXO21", "JobHistorySchema", kBool, kStored, true},
      {"KXO21", "JobHistoryDay", kInt, kStored, 7},
      {"KXO21", "JobHistoryRecord", kInt, kStored, 100},
      {"KXO21", "SQLMonitorExplainTimeout", kInt, kStored, 60000},
      {"KXO21", "SQLMonitorExcludeRECNO", kInt, kStored, 0},
      {"PRINTOPTION", "Orientation", kInt, kStored, 0},
      {"PRINTOPTION", "LeftMargin", kInt, kStored, 20},
      {"PRINTOPTION", "TopMargin", kInt, kStored, 20},
      {"PRINTOPTION", "RightMargin", kInt, kStored, 20},
      {"PRINTOPTION", "BottomMargin", kInt, kStored, 20},
      {"PRINTOPTION", "FontName", kStr, kStored, QStringLiteral("ＭＳ ゴシック")},
      {"PRINTOPTION", "FontSize", kInt, kStored, 10},
      {"TEXTOUT", "OneScript", kBool, kStored, false},
      {"TEXTOUT", "SubDir", kBool, kStored, false},
      {"TEXTOUT", "SameName", kBool, kStored, true},
      {"TEXTOUT", "Path", kStr, kStored, DOCS},
      {"TEXTOUT", "NameTable", kList, kStored, QString()},
      {"TEXTOUT", "Schema", kInt, kStored, 2},
      {"TEXTOUT", "Index", kBool, kStored, false},
      {"TEXTOUT", "Insert", kBool, kStored, false},
      {"TEXTOUT", "InsertMode", kInt, kStored, 0},
      {"TEXTOUT", "Pct", kBool, kStored, true},
      {"TEXTOUT", "Trn", kBool, kStored, true},
      {"TEXTOUT", "Tablespace", kBool, kStored, true},
      {"TEXTOUT", "Storage", kBool, kStored, true},
      {"TEXTOUT", "CacheLog", kBool, kStored, true},
      {"TEXTOUT", "ViewCol", kBool, kStored, true},
      {"TEXTOUT", "ViewForce", kBool, kStored, false},
      {"TEXTOUT", "Grant", kBool, kStored, false},
      {"TEXTOUT", "GrantMode", kInt, kStored, 0},
      {"TEXTOUT", "NullLine", kBool, kStored, false},
      {"EXPORT", "FileName", kStr, kStored, QString(DOCS + QStringLiteral("EXPDAT.DMP"))},
      {"EXPORT", "UserID", kStr, kStored, QString()},
      {"EXPORT", "Pass", kStr, kSecret, QString()},
      {"EXPORT", "BufSize", kInt, kStored, 4096},
      {"EXPORT", "RecSize", kInt, kStored, 1024},
      {"EXPORT", "Grants", kBool, kStored, true},
      {"EXPORT", "Indexes", kBool, kStored, true},
      {"EXPORT", "Rows", kBool, kStored, true},
      {"EXPORT", "Constraints", kBool, kStored, true},
      {"EXPORT", "Compress", kBool, kStored, true},
      {"EXPORT", "IncType", kInt, kStored, 0},
      {"EXPORT", "Record", kBool, kStored, true},
      {"EXPORT", "Consistent", kBool, kStored, false},
      {"EXPORT", "ExpPgm", kStr, kStored, QString()},
      {"EXPORT", "Background", kBool, kStored, false},
      {"EXPORT", "LogFile", kStr, kStored, QString(DOCS + QStringLiteral("EXP.LOG"))},
      {"IMPORT", "FileName", kStr, kStored, QString(DOCS + QStringLiteral("EXPDAT.DMP"))},
      {"IMPORT", "UserID", kStr, kStored, QString()},
      {"IMPORT", "Pass", kStr, kSecret, QString()},
      {"IMPORT", "BufSize", kInt, kStored, 4096},
      {"IMPORT", "RecSize", kInt, kStored, 1024},
      {"IMPORT", "Grants", kBool, kStored, true},
      {"IMPORT", "Indexes", kBool, kStored, true},
      {"IMPORT", "Rows", kBool, kStored, true},
      {"IMPORT", "Constraints", kBool, kReadOnly, true},
      {"IMPORT", "IncType", kInt, kStored, 0},
      {"IMPORT", "IndexFile", kStr, kStored, QString()},
      {"IMPORT", "Ignore", kBool, kStored, false},
      {"IMPORT", "Commit", kBool, kStored, false},
      {"IMPORT", "Destroy", kBool, kStored, false},
      {"IMPORT", "ImpPgm", kStr, kStored, QString()},
      {"IMPORT", "Background", kBool, kStored, false},
      {"IMPORT", "LogFile", kStr, kStored, QString(DOCS + QStringLiteral("IMP.LOG"))},
      {"IMPORT", "UserList", kStr, kStored, QString()},
      {"IMPORT", "TableList", kStr, kStored, QString()},
      {"EXPORT_DP", "ExpdpDirObj", kStr, kStored, QString()},
      {"EXPORT_DP", "FileName", kStr, kStored, QStringLiteral("EXPDPDAT.DMP")},
      {"EXPORT_DP", "UserID", kStr, kStored, QString()},
      {"EXPORT_DP", "Pass", kStr, kSecret, QString()},
      {"EXPORT_DP", "Grants", kBool, kStored, true},
      {"EXPORT_DP", "Indexes", kBool, kStored, true},
      {"EXPORT_DP", "Rows", kBool, kStored, true},
      {"EXPORT_DP", "Constraints", kBool, kStored, true},
      {"EXPORT_DP", "ExpPgm", kStr, kStored, QString()},
      {"EXPORT_DP", "Background", kBool, kStored, false},
      {"EXPORT_DP", "ExpdpLogDirObj", kStr, kStored, QString()},
      {"EXPORT_DP", "LogFile", kStr, kStored, QStringLiteral("EXPDP.LOG")},
      {"EXPORT_DP", "Parameter", kStr, kStored, QString()},
      {"IMPORT_DP", "ImpdpDirObj", kStr, kStored, QString()},
      {"IMPORT_DP", "FileName", kStr, kStored, QStringLiteral("EXPDPDAT.DMP")},
      {"IMPORT_DP", "UserID", kStr, kStored, QString()},
      {"IMPORT_DP", "Pass", kStr, kSecret, QString()},
      {"IMPORT_DP", "Grants", kBool, kStored, true},
      {"IMPORT_DP", "Indexes", kBool, kStored, true},
      {"IMPORT_DP", "Rows", kBool, kStored, true},
      {"IMPORT_DP", "Constraints", kBool, kReadOnly, true},
      {"IMPORT_DP", "ImpdpInfoDirObj", kStr, kStored, QString()},
      {"IMPORT_DP", "IndexFile", kStr, kStored, QString()},
      {"IMPORT_DP", "Ignore", kBool, kStored, false},
      {"IMPORT_DP", "IgnoreItem", kInt, kStored, 0},
      {"IMPORT_DP", "Destroy", kBool, kStored, false},
      {"IMPORT_DP", "ImpPgm", kStr, kStored, QString()},
      {"IMPORT_DP", "Background", kBool, kStored, false},
      {"IMPORT_DP", "ImpdpLogDirObj", kStr, kStored, QString()},
      {"IMPORT_DP", "LogFile", kStr, kStored, QStringLiteral("IMPDP.LOG")},
      {"IMPORT_DP", "UserList", kStr, kStored, QString()},
      {"IMPORT_DP", "TableList", kStr, kStored, QString()},
      {"IMPORT_DP", "SkipError", kBool, kStored, false},
      {"IMPORT_DP", "Parameter", kStr, kStored, QString()},
      {"LOADER", "SaveDir", kStr, kStored, DOCS},
      {"LOADER", "WriteCtlFile", kBool, kStored, true},
      {"LOADER", "WriteDataFile", kBool, kStored, true},
      {"LOADER", "ControlFile", kStr, kStored, QString()},
      {"LOADER", "DataFile", kStr, kStored, QString()},
      {"LOADER", "LogFile", kStr, kStored, QString()},
      {"LOADER", "BadFile", kStr, kStored, QString()},
      {"LOADER", "DiscardFile", kStr, kStored, QString()},
      {"LOADER", "UserID", kStr, kStored, QString()},
      {"LOADER", "Pass", kStr, kSecret, QString()},
      {"LOADER", "Discard", kInt, kStored, 0},
      {"LOADER", "Skip", kInt, kStored, 0},
      {"LOADER", "Load", kInt, kStored, 0},
      {"LOADER", "Errors", kInt, kStored, 50},
      {"LOADER", "Rows", kInt, kStored, 64},
      {"LOADER", "BindSize", kInt, kStored, 65536},
      {"LOADER", "Direct", kBool, kStored, false},
      {"LOADER", "Background", kBool, kStored, false},
      {"LOADER", "Loader", kStr, kStored, QString()},
      {"TRACE", "Path", kList, kStored, QString()},
      {"TRACE", "TKPROF", kBool, kStored, false},
      {"TRACE", "Explan", kBool, kStored, true},
      {"TRACE", "PlanUser", kStr, kStored, QString()},
      {"TRACE", "PlanPass", kStr, kSecret, QString()},
      {"TRACE", "PlanTable", kStr, kStored, QString()},
      {"TRACE", "Aggregate", kBool, kStored, true},
      {"TRACE", "Sys", kBool, kStored, false},
      {"TRACE", "Sort", kStr, kStored, QString()},
      {"TRACE", "Print", kStr, kStored, QString()},
      {"TRACE", "TrcPgm", kStr, kStored, QStringLiteral("/bin/tkprof")},
      {"DBTEST", "Session", kInt, kStored, 10},
      {"DBTEST", "SpanTime", kInt, kStored, 0},
      {"DBTEST", "UserId", kStr, kStored, QString()},
      {"DBTEST", "Password", kStr, kSecret, QString()},
      {"DBTEST", "Error", kBool, kStored, true},
      {"STATSPACK", "STATSPACK", kStr, kStored, QString()},
      {"STATSPACK", "REPORT", kStr, kStored, QString(DOCS + QStringLiteral("REPORT.LST"))},
      {"STATSPACK", "PURGE", kStr, kStored, QString()},
      {"STATSPACK", "TRUNCATE", kStr, kStored, QString()},
      {"COMP", "Equrl", kBool, kStored, true},
      {"COMP", "NotEqurl", kBool, kStored, true},
      {"COMP", "Only1", kBool, kStored, true},
      {"COMP", "Only2", kBool, kStored, true},
      {"LOCK", "AlertPath", kList, kStored, QString()},
      {"FORMAT", "Indent", kInt, kStored, 4},
      {"FORMAT", "ItemReturn", kInt, kStored, 0},
      {"FORMAT", "ReservePos", kInt, kStored, 0},
      {"FORMAT", "CommaPos", kInt, kStored, 0},
      {"FORMAT", "AndPos", kInt, kStored, 0},
      {"FORMAT", "ReserveTrans", kInt, kStored, 0},
      {"FORMAT", "ItemTrans", kInt, kStored, 0},
      {"KXO21", "Version", kInt, kStored, 80004},
      {"KXO21", "CodeAssist", kBool, kStored, true},
      {"KXO21", "UseLowerName", kBool, kReadOnly, false},
      {"EDITOR", "FontName", kStr, kStored, QStringLiteral("ＭＳ ゴシック")},
      {"EDITOR", "FontSize", kInt, kStored, 10},
      {"EDITOR", "Color", kInt, kStored, 0xFFFFFF},
      {"EDITOR", "LBarBkColor", kInt, kStored, 0xE6E6E6},
      {"EDITOR", "RulerMarkColor", kInt, kStored, 0x800080},
      {"EDITOR", "TabSize", kInt, kStored, 4},
      {"EDITOR", "SemiSpaceColor", kInt, kStored, 0x1FFFFFFF},
      {"EDITOR", "SemiSpaceVisible", kBool, kStored, false},
      {"EDITOR", "SymbolColor", kInt, kStored, 0x0063C6},
      {"EDITOR", "ReserveBold", kBool, kStored, true},
      {"EDITOR", "HitBkColor", kInt, kStored, 0x00FFFF},
      {"EDITOR", "SelectColor", kInt, kStored, 0xFFFFFF},
      {"EDITOR", "SelectBkColor", kInt, kStored, 0x800000},
      {"EDITOR", "CommentBkColor", kInt, kStored, 0x1FFFFFFF},
      {"EDITOR", "WrapByte", kInt, kStored, 200},
      {"EDITOR", "CodeAssistCallOfDot", kBool, kStored, true},
      {"EDITOR", "CodeAssistDelayShow", kBool, kStored, true},
      {"EDITOR", "CodeAssistDelayTime", kInt, kStored, 800},
      {"EDITOR", "ShowToolPalette", kBool, kStored, true},
      {"SHORTCUT", "EditComment", kStr, kStored, QStringLiteral("Ctrl+-")},
      {"SHORTCUT", "EditFindPrev", kStr, kStored, QStringLiteral("Shift+F3")},
      {"SHORTCUT", "EditIndentF", kStr, kStored, QStringLiteral("Shift+Ctrl+I")},
      {"SHORTCUT", "ObjectDelete", kStr, kStored, QStringLiteral("Del")},
      {"SHORTCUT", "ViewTemplate", kStr, kStored, QStringLiteral("Ctrl+J")},
  };
  // ORACLE_HOME is unset around LoadOptions so the defaults that follow it, such as the TRACE
  // program path, come out as on a machine without it; it is put back only if it had a value.
  const QByteArray env = qgetenv("ORACLE_HOME");
  qunsetenv("ORACLE_HOME");
  LoadOptions();
  if (!env.isEmpty()) qputenv("ORACLE_HOME", env);
  // On an empty store the notice check is on, TimeOracle is derived from the default TimeFormat
  // HH:mm:ss, and no autosave time is known.
  EXPECT_TRUE(kxOption.CheckInternet);
  EXPECT_EQ(kxOption.TimeOracle, QStringLiteral("hh24:mi:ss"));
  EXPECT_EQ(LastAutoSave, 0.0);
  // The save must report no error; its messages are joined into the failure text.
  const TSaveOptionsResult res = SaveOptions();
  EXPECT_TRUE(res.ok()) << res.Errors.join('\n').toStdString();
  for (const Row& r : rows) {
    // The trace labels each failure with key and name so a failing row among the few hundred can
    // be found.
    SCOPED_TRACE(std::string(r.key) + "\\" + r.name);
    ASSERT_TRUE(reg.OpenKey(sub(r.key), false));
    const QString name = QString::fromLatin1(r.name);
    // Rows that must not be stored are done once their absence is checked; all others must exist
    // with the right data type before their value is compared.
    if (r.mode != kStored) {
      EXPECT_FALSE(reg.ValueExists(name));
      continue;
    }
    ASSERT_TRUE(reg.ValueExists(name));
    switch (r.kind) {
      case kInt:
        ASSERT_EQ(reg.GetDataType(name), RegDataType::rdInteger);
        EXPECT_EQ(reg.ReadInteger(name), r.def.toInt());
        break;
      case kBool:
        ASSERT_EQ(reg.GetDataType(name), RegDataType::rdInteger);
        // A boolean row expects 1 for true and 0 for false.
        EXPECT_EQ(reg.ReadInteger(name), r.def.toBool() ? 1 : 0);
        break;
      case kStr:
      case kList:
        // kList rows share the string check, since a line list is stored as one joined string.
        ASSERT_EQ(reg.GetDataType(name), RegDataType::rdString);
        EXPECT_EQ(reg.ReadString(name), r.def.toString());
        break;
    }
  }
  // LastAutoSave lives under the PERFORM subkey as binary data, not a DWORD; the registry tests
  // show that a DWORD there would read as the default.
  ASSERT_TRUE(reg.OpenKey(sub("PERFORM"), false));
  EXPECT_EQ(reg.GetDataType(QStringLiteral("LastAutoSave")), RegDataType::rdBinary);
  EXPECT_EQ(reg.ReadDateTime(QStringLiteral("LastAutoSave")), 0.0);
  ASSERT_TRUE(reg.OpenKey(sub("SHORTCUT"), false));
  // The shortcut key must hold exactly 83 values after a first save; the table above checks only
  // five of them by name and text.
  EXPECT_EQ(reg.GetValueNames().size(), 83);
}

namespace {
// Moves every field of every record away from its default: integers take distinct numbers from
// 1001 up, strings carry a non-ASCII character with the field's name and a number, booleans are
// flipped from their defaults, and line lists get three lines with an empty one in the middle.
// With all values distinct, two fields swapped on save or load, a lost empty line or a damaged
// non-ASCII string fails the comparison. Enum fields take named values.
void setEveryFieldToANonDefault() {
  // TkxOption
  kxOption.TreeSort = 1001;
  kxOption.TreeDisp = 1002;
  kxOption.ShowLevel0 = false;
  kxOption.ShowLevel1 = false;
  kxOption.ShowTable = false;
  kxOption.ShowIndex = false;
  kxOption.ShowView = false;
  kxOption.ShowJavaS = false;
  kxOption.ShowJavaC = false;
  kxOption.ShowJavaR = false;
  kxOption.ShowProc = false;
  kxOption.ShowFunc = false;
  kxOption.ShowPack = false;
  kxOption.ShowPackB = false;
  kxOption.ShowType = false;
  kxOption.ShowTypeB = false;
  kxOption.ShowTrigger = false;
  kxOption.ShowSeq = false;
  kxOption.ShowCluster = false;
  kxOption.ShowSynonym = false;
  kxOption.ShowMView = false;
  kxOption.ShowMViewlog = false;
  kxOption.ShowRefresh = false;
  kxOption.ShowDBLink = false;
  kxOption.ShowLibrary = false;
  kxOption.ShowConst = false;
  kxOption.OpenMode = omGrant;
  kxOption.UserFirst = true;
  kxOption.TreeData = true;
  kxOption.Progress = false;
  kxOption.RowSelect = true;
  kxOption.DelErr = true;
  kxOption.Find = false;
  kxOption.FindAuto = false;
  kxOption.DefaultAutoQuote = true;
  kxOption.ShowDDL = true;
  kxOption.CloseDDL = false;
  kxOption.BackupData = false;
  kxOption.PurgeTable = true;
  kxOption.ShowStorageSource = false;
  kxOption.ShowColumnSource = false;
  kxOption.SaveBeforeSrc = true;
  kxOption.SaveBeforeSrcDialog = true;
  kxOption.SaveBeforeSrcRenum = true;
  kxOption.SaveBeforeSrcHead = true;
  kxOption.SaveBeforeSrcDir = QStringLiteral("値SaveBeforeSrcDir/46");
  kxOption.SaveAfterSrc = true;
  kxOption.SaveAfterSrcDialog = true;
  kxOption.SaveAfterSrcRenum = true;
  kxOption.SaveAfterSrcHead = true;
  kxOption.SaveAfterSrcDir = QStringLiteral("値SaveAfterSrcDir/51");
  kxOption.ShowFragment = true;
  kxOption.ShowSqlBuilder = true;
  kxOption.DataFontSize = 1054;
  kxOption.DataFontName = QStringLiteral("値DataFontName/55");
  kxOption.DataShowMode = 1056;
  kxOption.DataColWidthV = 1057;
  kxOption.DataColWidthH = 1058;
  kxOption.Draw100ColOver = true;
  kxOption.ShowWhereGrid = false;
  kxOption.WhereAutoQuote = false;
  kxOption.ShowNull = false;
  kxOption.DefTopRecord = 1063;
  kxOption.DateFormat = QStringLiteral("値DateFormat/64");
  kxOption.TimeDisplay = QStringLiteral("値TimeDisplay/65");
  kxOption.TimeOracle = QStringLiteral("値TimeOracle/66");
  kxOption.NLSDateFormat = 1067;
  kxOption.AddStripe = false;
  kxOption.GridUpdateMode = QStringLiteral("値GridUpdateMode/69");
  kxOption.SQLBuf = 1070;
  kxOption.UsePartial = false;
  kxOption.DiagramFontSize = 1072;
  kxOption.DiagramFontName = QStringLiteral("値DiagramFontName/73");
  kxOption.GridFontSize = 1074;
  kxOption.GridFontName = QStringLiteral("値GridFontName/75");
  kxOption.PasteTitle = tmNone;
  kxOption.PasteColumn = 1077;
  kxOption.PasteDialog = true;
  kxOption.PasteCompDialog = false;
  kxOption.FileDir = QStringLiteral("値FileDir/80");
  kxOption.ExcelDir = QStringLiteral("値ExcelDir/81");
  kxOption.ScrExecDir = QStringLiteral("値ScrExecDir/82");
  kxOption.ExcelSheet = QStringLiteral("値ExcelSheet/83");
  kxOption.ExcelForm = QStringLiteral("値ExcelForm/84");
  kxOption.ExcelTop = 1085;
  kxOption.ExcelLeft = 1086;
  kxOption.ExcelFormMatrix = QStringLiteral("値ExcelFormMatrix/87");
  kxOption.ExcelMatrixRow = 1088;
  kxOption.ExcelMatrixCol = 1089;
  kxOption.ExcelTitle = tmComment;
  kxOption.ExcelMode = 1091;
  kxOption.ExcelRefresh = true;
  kxOption.ExcelDialog = true;
  kxOption.CSVLineBreak = 1094;
  kxOption.CSVQuotation = 1095;
  kxOption.CSVRefresh = true;
  kxOption.CSVTitle = tmNone;
  kxOption.CSVDir = QStringLiteral("値CSVDir/98");
  kxOption.CrossLevel = 1099;
  kxOption.DataGenCommit = 1100;
  kxOption.OutputBuf = 1101;
  kxOption.PlanTable = QStringLiteral("値PlanTable/102");
  kxOption.PlanTableID = QStringLiteral("値PlanTableID/103");
  kxOption.OracleHome = QStringLiteral("値OracleHome/104");
  kxOption.SQLPlus = QStringLiteral("値SQLPlus/105");
  kxOption.SQLPlusOP = QStringLiteral("値SQLPlusOP/106");
  kxOption.UpdateToCommit = false;
  kxOption.UpdateMode = false;
  kxOption.ScriptErrStop = true;
  kxOption.ScriptCompDel = true;
  kxOption.UseLowerLogin = true;
  kxOption.UseLowerName = true;
  kxOption.DebugDialog = false;
  kxOption.DebugCompile = true;
  kxOption.CodeAssist = false;
  kxOption.TempDir = QStringLiteral("値TempDir/116");
  kxOption.PerformMode = pmSave;
  kxOption.PerformDay = 1118;
  kxOption.PerformDialog = false;
  kxOption.ExcelExt = QStringLiteral("値ExcelExt/120");
  kxOption.CLOB_TO_CHAR = true;
  kxOption.Encoding = 1122;
  kxOption.flgCallFromTbl = true;
  kxOption.NLS_LANG = QStringLiteral("値NLS_LANG/124");
  kxOption.AlertLogPas = {QStringLiteral("一行目 AlertLogPas"), QString(), QStringLiteral("三行目")};
  kxOption.IdxRebuild = 1126;
  kxOption.SleepTime = 1127;
  kxOption.KeepAliveEnabled = true;
  kxOption.KeepAliveInterval = 1129;
  kxOption.KeepAliveInvalidStandby = false;
  kxOption.CheckInternet = false;
  kxOption.JobHistorySchema = false;
  kxOption.JobHistoryDay = 1133;
  kxOption.JobHistoryRecord = 1134;
  kxOption.SQLMonitorExplainTimeout = 1135;
  kxOption.SQLMonitorExcludeRECNO = 1136;
  // TkxPrintOption
  kxPrintOption.Orientation = 1137;
  kxPrintOption.MMLeftMargin = 1138;
  kxPrintOption.MMTopMargin = 1139;
  kxPrintOption.MMRightMargin = 1140;
  kxPrintOption.MMBottomMargin = 1141;
  kxPrintOption.FontName = QStringLiteral("値FontName/142");
  kxPrintOption.FontSize = 1143;
  // TScriptOption
  ScriptOption.OneScript = true;
  ScriptOption.Dir = true;
  ScriptOption.SameName = false;
  ScriptOption.Path = QStringLiteral("値Path/147");
  ScriptOption.NameTable = {QStringLiteral("一行目 NameTable"), QString(), QStringLiteral("三行目")};
  ScriptOption.Owner = 1149;
  ScriptOption.Index = true;
  ScriptOption.Insert = true;
  ScriptOption.InsertMode = 1152;
  ScriptOption.Pct = false;
  ScriptOption.Trn = false;
  ScriptOption.TBS = false;
  ScriptOption.Storage = false;
  ScriptOption.CacheLog = false;
  ScriptOption.ViewCol = false;
  ScriptOption.ViewForce = true;
  ScriptOption.Grant = true;
  ScriptOption.GrantMode = 1161;
  ScriptOption.NullLine = true;
  // TExpOption
  ExpOption.ExpFile = QStringLiteral("値ExpFile/163");
  ExpOption.UserID = QStringLiteral("値UserID/164");
  ExpOption.Pass = QStringLiteral("値Pass/165");
  ExpOption.BufSize = 1166;
  ExpOption.RecSize = 1167;
  ExpOption.Grants = false;
  ExpOption.Indexes = false;
  ExpOption.Rows = false;
  ExpOption.Constraints = false;
  ExpOption.Compress = false;
  ExpOption.IncType = 1173;
  ExpOption.Records = false;
  ExpOption.Consistent = true;
  ExpOption.Statics = 1176;
  ExpOption.ExpPgm = QStringLiteral("値ExpPgm/177");
  ExpOption.Background = true;
  ExpOption.LogFile = QStringLiteral("値LogFile/179");
  // TImpOption
  ImpOption.ImpFile = QStringLiteral("値ImpFile/180");
  ImpOption.UserID = QStringLiteral("値UserID/181");
  ImpOption.Pass = QStringLiteral("値Pass/182");
  ImpOption.BufSize = 1183;
  ImpOption.RecSize = 1184;
  ImpOption.Grants = false;
  ImpOption.Indexes = false;
  ImpOption.Rows = false;
  ImpOption.Constraints = false;
  ImpOption.IncType = 1189;
  ImpOption.IndexFile = QStringLiteral("値IndexFile/190");
  ImpOption.Ignore = true;
  ImpOption.Commit = true;
  ImpOption.Destroy = true;
  ImpOption.ImpPgm = QStringLiteral("値ImpPgm/194");
  ImpOption.Background = true;
  ImpOption.LogFile = QStringLiteral("値LogFile/196");
  ImpOption.UserList = QStringLiteral("値UserList/197");
  ImpOption.TableList = QStringLiteral("値TableList/198");
  // TExpdpOption
  ExpdpOption.ExpdpDirObj = QStringLiteral("値ExpdpDirObj/199");
  ExpdpOption.ExpdpFile = QStringLiteral("値ExpdpFile/200");
  ExpdpOption.UserID = QStringLiteral("値UserID/201");
  ExpdpOption.Pass = QStringLiteral("値Pass/202");
  ExpdpOption.Grants = false;
  ExpdpOption.Indexes = false;
  ExpdpOption.Rows = false;
  ExpdpOption.Constraints = false;
  ExpdpOption.ExpPgm = QStringLiteral("値ExpPgm/207");
  ExpdpOption.Background = true;
  ExpdpOption.ExpdpLogDirObj = QStringLiteral("値ExpdpLogDirObj/209");
  ExpdpOption.LogFile = QStringLiteral("値LogFile/210");
  ExpdpOption.Parameter = QStringLiteral("値Parameter/211");
  // TImpdpOption
  ImpdpOption.ImpdpDirObj = QStringLiteral("値ImpdpDirObj/212");
  ImpdpOption.ImpFile = QStringLiteral("値ImpFile/213");
  ImpdpOption.UserID = QStringLiteral("値UserID/214");
  ImpdpOption.Pass = QStringLiteral("値Pass/215");
  ImpdpOption.Grants = false;
  ImpdpOption.Indexes = false;
  ImpdpOption.Rows = false;
  ImpdpOption.Constraints = false;
  ImpdpOption.ImpdpInfoDirObj = QStringLiteral("値ImpdpInfoDirObj/220");
  ImpdpOption.IndexFile = QStringLiteral("値IndexFile/221");
  ImpdpOption.Ignore = true;
  ImpdpOption.IgnoreItem = 1223;
  ImpdpOption.Destroy = true;
  ImpdpOption.ImpPgm = QStringLiteral("値ImpPgm/225");
  ImpdpOption.Background = true;
  ImpdpOption.ImpdpLogDirObj = QStringLiteral("値ImpdpLogDirObj/227");
  ImpdpOption.LogFile = QStringLiteral("値LogFile/228");
  ImpdpOption.UserList = QStringLiteral("値UserList/229");
  ImpdpOption.TableList = QStringLiteral("値TableList/230");
  ImpdpOption.SkipError = true;
  ImpdpOption.Parameter = QStringLiteral("値Parameter/232");
  // TLoadOption
  LoadOption.SaveDir = QStringLiteral("値SaveDir/233");
  LoadOption.WriteCtlFile = false;
  LoadOption.WriteDataFile = false;
  LoadOption.ControlFile = QStringLiteral("値ControlFile/236");
  LoadOption.DataFile = QStringLiteral("値DataFile/237");
  LoadOption.LogFile = QStringLiteral("値LogFile/238");
  LoadOption.BadFile = QStringLiteral("値BadFile/239");
  LoadOption.DiscardFile = QStringLiteral("値DiscardFile/240");
  LoadOption.UserID = QStringLiteral("値UserID/241");
  LoadOption.Pass = QStringLiteral("値Pass/242");
  LoadOption.Discard = 1243;
  LoadOption.Skip = 1244;
  LoadOption.Load = 1245;
  LoadOption.Errors = 1246;
  LoadOption.Rows = 1247;
  LoadOption.BindSize = 1248;
  LoadOption.Direct = true;
  LoadOption.Background = true;
  LoadOption.Loader = QStringLiteral("値Loader/251");
  // TStatsOption
  StatsOption.StatsPack = QStringLiteral("値StatsPack/252");
  StatsOption.Report = QStringLiteral("値Report/253");
  StatsOption.Purge = QStringLiteral("値Purge/254");
  StatsOption.Truncate = QStringLiteral("値Truncate/255");
  // TTrcOption
  TrcOption.Path = {QStringLiteral("一行目 Path"), QString(), QStringLiteral("三行目")};
  TrcOption.TKProf = true;
  TrcOption.ExplainPlan = false;
  TrcOption.PlanUserID = QStringLiteral("値PlanUserID/259");
  TrcOption.PlanPass = QStringLiteral("値PlanPass/260");
  TrcOption.PlanTable = QStringLiteral("値PlanTable/261");
  TrcOption.Aggregate = false;
  TrcOption.Sys = true;
  TrcOption.Sort = QStringLiteral("値Sort/264");
  TrcOption.Print = QStringLiteral("値Print/265");
  TrcOption.TrcPgm = QStringLiteral("値TrcPgm/266");
  // TCompOption
  CompOption.Equrl = false;
  CompOption.NotEqurl = false;
  CompOption.Only1 = false;
  CompOption.Only2 = false;
  // TSQLFormatOption
  SQLFormatOption.Indent = 1271;
  SQLFormatOption.ItemReturn = 1272;
  SQLFormatOption.ReservePos = 1273;
  SQLFormatOption.CommaPos = 1274;
  SQLFormatOption.AndPos = 1275;
  SQLFormatOption.ReserveTrans = 1276;
  SQLFormatOption.ItemTrans = 1277;
  // TDBTestOption
  DBTestOption.Session = 1278;
  DBTestOption.SpanTime = 1279;
  DBTestOption.UserId = QStringLiteral("値UserId/280");
  DBTestOption.Password = QStringLiteral("値Password/281");
  DBTestOption.Error = false;
  // TkxEditorSettings
  EditorSettings.FontName = QStringLiteral("値FontName/283");
  EditorSettings.FontSize = 1284;
  EditorSettings.FontColor = 1285;
  EditorSettings.MarginTop = 1286;
  EditorSettings.MarginLeft = 1287;
  EditorSettings.MarginChar = 1288;
  EditorSettings.MarginLine = 1289;
  EditorSettings.Color = 1290;
  EditorSettings.LBarVisible = false;
  EditorSettings.LBarZeroBase = true;
  EditorSettings.LBarZeroLead = true;
  EditorSettings.LBarColor = 1294;
  EditorSettings.LBarBkColor = 1295;
  EditorSettings.RulerVisible = false;
  EditorSettings.RulerColor = 1297;
  EditorSettings.RulerBkColor = 1298;
  EditorSettings.RulerMarkColor = 1299;
  EditorSettings.RulerSize = 1300;
  EditorSettings.AutoIndent = false;
  EditorSettings.BackSpaceUnIndent = false;
  EditorSettings.FreeCaret = true;
  EditorSettings.InTab = true;
  EditorSettings.NextLine = false;
  EditorSettings.TabIndent = true;
  EditorSettings.SoftTab = false;
  EditorSettings.TabSize = 1308;
  EditorSettings.SelMove = false;
  EditorSettings.EOFColor = 1310;
  EditorSettings.EOFVisible = false;
  EditorSettings.CRColor = 1312;
  EditorSettings.CRVisible = false;
  EditorSettings.ULColor = 1314;
  EditorSettings.ULVisible = false;
  EditorSettings.TABColor = 1316;
  EditorSettings.TABVisible = false;
  EditorSettings.SemiSpaceColor = 1318;
  EditorSettings.SemiSpaceVisible = true;
  EditorSettings.SpaceColor = 1320;
  EditorSettings.SpaceVisible = false;
  EditorSettings.WordWrap = true;
  EditorSettings.WrapByte = 1328;
  // For each highlight style the two booleans are inverted from their current value, so they
  // differ from the default whatever it is, and the numbers are again distinct per style.
  EditorSettings.Comment = {!EditorSettings.Comment.Visible, 2329, 3329, !EditorSettings.Comment.Bold, true};
  EditorSettings.Str = {!EditorSettings.Str.Visible, 2330, 3330, !EditorSettings.Str.Bold, true};
  EditorSettings.Symbol = {!EditorSettings.Symbol.Visible, 2331, 3331, !EditorSettings.Symbol.Bold, true};
  EditorSettings.Int = {!EditorSettings.Int.Visible, 2332, 3332, !EditorSettings.Int.Bold, true};
  EditorSettings.Reserve = {!EditorSettings.Reserve.Visible, 2333, 3333, !EditorSettings.Reserve.Bold, true};
  EditorSettings.Hit = {!EditorSettings.Hit.Visible, 2334, 3334, !EditorSettings.Hit.Bold, true};
  EditorSettings.Select = {!EditorSettings.Select.Visible, 2335, 3335, !EditorSettings.Select.Bold, true};
  // A fraction is used so the date-time is checked as a double and not as a whole day.
  LastAutoSave = 46369.75;
  AlertPath = {QStringLiteral("/var/log/alert_a.log"), QStringLiteral("/var/log/alert_b.log")};
  CodeAssistCallOfDot = false;
  CodeAssistDelayShow = false;
  CodeAssistDelayTime = 1234;
  ShowToolPalette = false;
  // Listed already in the case-insensitive order a load produces, as the reserved-word test shows,
  // so the list compares equal after the round trip.
  ReservedWords = {QStringLiteral("ALTER"), QStringLiteral("begin"), QStringLiteral("Zone")};
  // Every shortcut gets the same text except EditUndo, which is emptied, so a shortcut the user
  // removed must come back empty rather than as its default.
  for (auto& c : ShortCuts) c.Text = c.Name == QLatin1String("EditUndo") ? QString() : QStringLiteral("Shift+Ctrl+Alt+F7");
}
}  // namespace

// Every field set away from its default comes back equal after a save and a
// load; only the fields that are never written return to their stored state.
TEST_F(OptionsTest, EveryRecordRoundTripsValueByValue) {
  setEveryFieldToANonDefault();
  // Snapshots taken before the save; main, imp and impdp stay mutable because fields that are
  // never stored are set below to what a load yields.
  TkxOption main = kxOption;
  const TkxPrintOption print = kxPrintOption;
  const TScriptOption script = ScriptOption;
  const TExpOption exp = ExpOption;
  TImpOption imp = ImpOption;
  const TExpdpOption expdp = ExpdpOption;
  TImpdpOption impdp = ImpdpOption;
  const TLoadOption load = LoadOption;
  const TStatsOption stats = StatsOption;
  const TTrcOption trc = TrcOption;
  const TCompOption comp = CompOption;
  const TSQLFormatOption format = SQLFormatOption;
  const TDBTestOption dbtest = DBTestOption;
  const TkxEditorSettings editor = EditorSettings;
  const QList<TkxShortCutSetting> cuts = ShortCuts;
  const QStringList words = ReservedWords;

  const TSaveOptionsResult res = SaveOptions();
  ASSERT_TRUE(res.ok()) << res.Errors.join('\n').toStdString();
  // Resetting between save and load means every compared value had to come from the store.
  resetAllRecords();
  LoadOptions();

  // Never written, or not stored at all.
  const TkxOption def;
  // ShowSqlBuilder, ExcelExt and CLOB_TO_CHAR are read-only rows, and TreeDisp, DebugCompile and
  // flgCallFromTbl have no stored value, so all return to their defaults. CodeAssist is expected
  // back as true although it was set false. TimeOracle is not stored but derived from TimeDisplay
  // on load, so the expectation runs the same conversion.
  main.ShowSqlBuilder = def.ShowSqlBuilder;
  main.ExcelExt = def.ExcelExt;
  main.CLOB_TO_CHAR = def.CLOB_TO_CHAR;
  main.TreeDisp = def.TreeDisp;
  main.DebugCompile = def.DebugCompile;
  main.flgCallFromTbl = def.flgCallFromTbl;
  main.CodeAssist = true;
  main.TimeOracle = TimeFormatToOracle(main.TimeDisplay);
  // Constraints is read-only under both import keys, so the load gives the record default.
  imp.Constraints = TImpOption().Constraints;
  impdp.Constraints = TImpdpOption().Constraints;

  EXPECT_TRUE(kxOption == main);
  EXPECT_TRUE(kxPrintOption == print);
  EXPECT_TRUE(ScriptOption == script);
  EXPECT_TRUE(ExpOption == exp);
  EXPECT_TRUE(ImpOption == imp);
  EXPECT_TRUE(ExpdpOption == expdp);
  EXPECT_TRUE(ImpdpOption == impdp);
  EXPECT_TRUE(LoadOption == load);
  EXPECT_TRUE(StatsOption == stats);
  EXPECT_TRUE(TrcOption == trc);
  EXPECT_TRUE(CompOption == comp);
  EXPECT_TRUE(SQLFormatOption == format);
  EXPECT_TRUE(DBTestOption == dbtest);
  EXPECT_TRUE(EditorSettings == editor);
  EXPECT_EQ(LastAutoSave, 46369.75);
  EXPECT_EQ(AlertPath, (QStringList{QStringLiteral("/var/log/alert_a.log"), QStringLiteral("/var/log/alert_b.log")}));
  EXPECT_FALSE(CodeAssistCallOfDot);
  EXPECT_FALSE(CodeAssistDelayShow);
  EXPECT_EQ(CodeAssistDelayTime, 1234);
  EXPECT_FALSE(ShowToolPalette);
  EXPECT_TRUE(ShortCuts == cuts);
  EXPECT_EQ(ReservedWords, words);
  // Field by field for a readable failure of the largest record.
  EXPECT_EQ(kxOption.AlertLogPas, main.AlertLogPas);
  // These repeat a few fields one by one so a failure names the field, which a whole-record
  // comparison cannot.
  EXPECT_EQ(kxOption.OpenMode, omGrant);
  EXPECT_EQ(kxOption.PerformMode, pmSave);
  EXPECT_EQ(kxOption.UseLowerName, main.UseLowerName);
}

// The two-letter hour and minute codes become hh24 and mi in either letter case, seconds stay ss,
// separators pass through, and single letters are left alone: HH-MM gives hh24-mi, while H:m:s
// stays as it is.
TEST_F(OptionsTest, TimeFormatBecomesOracleNotation) {
  const struct { const char* display; const char* oracle; } cases[] = {
      {"HH:mm:ss", "hh24:mi:ss"}, {"hh:mm", "hh24:mi"}, {"H:m:s", "H:m:s"}, {"HH-MM", "hh24-mi"}};
  for (const auto& c : cases)
    EXPECT_EQ(TimeFormatToOracle(QString::fromLatin1(c.display)), QString::fromLatin1(c.oracle)) << c.display;
  // A stored TimeFormat feeds both fields on load: TimeDisplay keeps the text and TimeOracle gets
  // its conversion, here hh24:mi.
  ASSERT_TRUE(reg.OpenKey(kProductKey, true));
  reg.WriteString(QStringLiteral("TimeFormat"), QStringLiteral("hh:mm"));
  reg.CloseKey();
  LoadOptions();
  EXPECT_EQ(kxOption.TimeDisplay, QStringLiteral("hh:mm"));
  EXPECT_EQ(kxOption.TimeOracle, QStringLiteral("hh24:mi"));
}

// Version is written as 80004 so the load keeps the layout keys. Each other value breaks one
// reading rule: an empty string, another spelling of a name, a non-zero integer, a string where a
// boolean belongs, an out-of-range page, an integer where a string belongs, and a DWORD where a
// date-time belongs.
TEST_F(OptionsTest, StoredValuesOfTheWrongShapeGiveDefaults) {
  ASSERT_TRUE(reg.OpenKey(kProductKey, true));
  reg.WriteInteger(QStringLiteral("Version"), 80004);
  reg.WriteString(QStringLiteral("TempDir"), QString());        // empty string
  reg.WriteInteger(QStringLiteral("UseLowerName"), 1);          // not the stored name
  reg.WriteInteger(QStringLiteral("typemviewLOG"), 0);          // other spelling
  reg.WriteInteger(QStringLiteral("TypeTable"), 2);             // any non-zero is true
  reg.WriteString(QStringLiteral("TypeView"), QStringLiteral("0"));  // Boolean as string
  reg.WriteInteger(QStringLiteral("OpenMode"), 9);              // no such page
  reg.WriteInteger(QStringLiteral("DataFontName"), 5);          // string as DWORD
  reg.CloseKey();
  ASSERT_TRUE(reg.OpenKey(sub("PERFORM"), true));
  reg.WriteInteger(QStringLiteral("LastAutoSave"), 12345);  // date-time as DWORD
  reg.CloseKey();
  LoadOptions();
  // An empty TempDir falls back to the temp folder under the common data folder, as on a first
  // start.
  EXPECT_EQ(kxOption.TempDir, CommonDataFolder() + QStringLiteral("temp/"));
  EXPECT_FALSE(kxOption.UseLowerName);
  // Name matching ignores case, so the 0 under typemviewLOG switches ShowMViewlog off; TypeTable's
  // 2 counts as true, while the string "0" under TypeView is not read as a boolean and the default
  // true stays.
  EXPECT_FALSE(kxOption.ShowMViewlog);
  EXPECT_TRUE(kxOption.ShowTable);
  EXPECT_TRUE(kxOption.ShowView);
  // A page number with no matching page gives omDefine; the DWORD font name and the DWORD autosave
  // time both give their defaults.
  EXPECT_EQ(kxOption.OpenMode, omDefine);
  EXPECT_EQ(kxOption.DataFontName, QStringLiteral("ＭＳ ゴシック"));
  EXPECT_EQ(LastAutoSave, 0.0);
}

// The stored Version decides whether saved window layouts survive a load: with no Version or one
// below 80004 the GUI\MAIN and GUI\LOGON\LISTCOLWIDTH keys are removed, from 80004 up they stay.
// The options themselves load either way, and the stored Version is raised to 80004 but never
// lowered, so 90000 stays 90000.
TEST_F(OptionsTest, LayoutVersionDecidesWhetherWindowLayoutsSurvive) {
  const struct { int stored; bool layoutsKept; } cases[] = {
      {0, false}, {80003, false}, {80004, true}, {90000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // The layout keys are written again each round because the round before may have deleted them.
    ASSERT_TRUE(reg.OpenKey(kProductKey + QStringLiteral("\\GUI\\MAIN"), true));
    reg.WriteInteger(QStringLiteral("Width"), 800);
    ASSERT_TRUE(reg.OpenKey(kProductKey + QStringLiteral("\\GUI\\LOGON\\LISTCOLWIDTH"), true));
    reg.WriteInteger(QStringLiteral("0"), 80);
    ASSERT_TRUE(reg.OpenKey(kProductKey, true));
    // The zero case stands for a store with no Version at all, so the value is deleted rather than
    // written as 0.
    if (c.stored) reg.WriteInteger(QStringLiteral("Version"), c.stored);
    else reg.DeleteValue(QStringLiteral("Version"));
    reg.WriteInteger(QStringLiteral("TreeSort"), 1);
    reg.CloseKey();
    LoadOptions();
    EXPECT_EQ(reg.KeyExists(kProductKey + QStringLiteral("\\GUI\\MAIN")), c.layoutsKept);
    EXPECT_EQ(reg.KeyExists(kProductKey + QStringLiteral("\\GUI\\LOGON\\LISTCOLWIDTH")), c.layoutsKept);
    EXPECT_EQ(kxOption.TreeSort, 1);  // the options themselves are kept
    ASSERT_TRUE(reg.OpenKey(kProductKey, false));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Version")), std::max(c.stored, 80004));
    reg.CloseKey();
  }
}

TEST_F(OptionsTest, FirstStartTakesTheNoticeCheckFromTheOlderProduct) {
  // The first load on an empty store turns the notice check on and creates the product key. With
  // fresh in place the store starts empty again, and there the load takes the inverse of the older
  // product's NotCheckInternet, true giving false. Reading that older key leaves the shared
  // registry at full access.
  LoadOptions();
  EXPECT_TRUE(kxOption.CheckInternet);
  EXPECT_TRUE(reg.KeyExists(kProductKey));

  test::FreshStore fresh;
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Quellmark\\KX13"), true));
  reg.WriteBool(QStringLiteral("NotCheckInternet"), true);
  reg.CloseKey();
  LoadOptions();
  EXPECT_FALSE(kxOption.CheckInternet);
  EXPECT_EQ(SharedRegistry().Access(), KEY_ALL_ACCESS);
  // Once the product key exists its own value counts.
  ASSERT_TRUE(reg.OpenKey(kProductKey, false));
  // Once that load has created the product key, its own CheckInternet is read and the older key no
  // longer counts.
  reg.WriteBool(QStringLiteral("CheckInternet"), true);
  reg.CloseKey();
  LoadOptions();
  EXPECT_TRUE(kxOption.CheckInternet);
}

// Read-only values are taken from the store on load, but changes made to them in memory are not
// saved: after the save and reload the stored false and true are back, and ExcelExt, which has no
// stored value, is empty again.
TEST_F(OptionsTest, ReadOnlyValuesAreNeverWrittenBack) {
  ASSERT_TRUE(reg.OpenKey(sub("IMPORT"), true));
  reg.WriteBool(QStringLiteral("Constraints"), false);
  ASSERT_TRUE(reg.OpenKey(kProductKey, true));
  reg.WriteBool(QStringLiteral("ShowSqlBuilder"), true);
  reg.CloseKey();
  LoadOptions();
  EXPECT_FALSE(ImpOption.Constraints);
  EXPECT_TRUE(kxOption.ShowSqlBuilder);
  ImpOption.Constraints = true;
  kxOption.ShowSqlBuilder = false;
  kxOption.ExcelExt = QStringLiteral(".XLSX");
  ASSERT_TRUE(SaveOptions().ok());
  LoadOptions();
  EXPECT_FALSE(ImpOption.Constraints);
  EXPECT_TRUE(kxOption.ShowSqlBuilder);
  EXPECT_TRUE(kxOption.ExcelExt.isEmpty());
}

// An EDITOR key holding only a TabSize, as written here, is taken as an old one: the load resets
// its values to defaults, 8 becoming 4, and deletes the SEARCH dialog history below it.
TEST_F(OptionsTest, OldEditorKeyIsResetWithItsDialogHistory) {
  ASSERT_TRUE(reg.OpenKey(sub("EDITOR"), true));
  reg.WriteInteger(QStringLiteral("TabSize"), 8);
  ASSERT_TRUE(reg.OpenKey(sub("EDITOR") + QStringLiteral("\\SEARCH"), true));
  reg.WriteString(QStringLiteral("0"), QStringLiteral("needle"));
  reg.CloseKey();
  LoadOptions();
  EXPECT_EQ(EditorSettings.TabSize, 4);
  EXPECT_FALSE(reg.KeyExists(sub("EDITOR") + QStringLiteral("\\SEARCH")));

  // A key of this version keeps its values.
  EditorSettings.TabSize = 8;
  // After SaveOptions has written the key, the history is added again and the record cleared, so
  // the 8 and the surviving SEARCH key can only come from the store.
  ASSERT_TRUE(SaveOptions().ok());
  ASSERT_TRUE(reg.OpenKey(sub("EDITOR") + QStringLiteral("\\SEARCH"), true));
  reg.WriteString(QStringLiteral("0"), QStringLiteral("needle"));
  reg.CloseKey();
  EditorSettings = {};
  LoadOptions();
  EXPECT_EQ(EditorSettings.TabSize, 8);
  EXPECT_TRUE(reg.KeyExists(sub("EDITOR") + QStringLiteral("\\SEARCH")));
}

// With no RESERVE key the load asks the installed provider for the built-in words and sorts them
// without regard to case: SELECT, begin, ALTER become ALTER, begin, SELECT. Each word is then
// saved as a value name with empty data.
TEST_F(OptionsTest, EmptyReserveKeyUsesTheBuiltInWordsAndWritesThemBack) {
  SetDefaultReservedWordsProc([](QStringList& w) {
    w << QStringLiteral("SELECT") << QStringLiteral("begin") << QStringLiteral("ALTER");
  });
  LoadOptions();
  EXPECT_EQ(ReservedWords, (QStringList{"ALTER", "begin", "SELECT"}));
  ASSERT_TRUE(SaveOptions().ok());
  ASSERT_TRUE(reg.OpenKey(sub("RESERVE"), false));
  EXPECT_EQ(reg.GetValueNames(), (QStringList{"ALTER", "begin", "SELECT"}));
  for (const QString& n : reg.GetValueNames()) EXPECT_EQ(reg.ReadString(n), QString());

  // Stored words win over the built-in ones; removed words disappear.
  ReservedWords = {QStringLiteral("MERGE")};
  // Once words are stored they replace the built-in ones entirely, and the save drops stored words
  // no longer in the list, so only MERGE comes back.
  ASSERT_TRUE(SaveOptions().ok());
  LoadOptions();
  EXPECT_EQ(ReservedWords, QStringList{"MERGE"});
}

// Stored shortcut texts are parsed and kept in normal form: text that does not parse gives no
// shortcut, an empty string removes it, names match in any case, and a value that is not a string
// leaves the default.
TEST_F(OptionsTest, ShortcutTextsAreReadAndChecked) {
  ASSERT_TRUE(reg.OpenKey(sub("SHORTCUT"), true));
  reg.WriteString(QStringLiteral("EditUndo"), QStringLiteral("NoSuchKey"));
  reg.WriteString(QStringLiteral("EditRedo"), QString());  // taken away by the user
  reg.WriteString(QStringLiteral("dblogon"), QStringLiteral("ctrl+shift+l"));
  reg.WriteInteger(QStringLiteral("EditCut"), 5);  // not a text: the default stays
  reg.CloseKey();
  LoadOptions();
  // Looks the text up by entry name; "<missing>" marks an entry absent from ShortCuts, which no
  // real shortcut text can equal.
  auto text = [](const char* n) {
    for (const auto& c : ShortCuts)
      if (c.Name == QLatin1String(n)) return c.Text;
    return QStringLiteral("<missing>");
  };
  EXPECT_EQ(text("EditUndo"), QString());
  EXPECT_EQ(text("EditRedo"), QString());
  // dblogon finds DBLogon, and ctrl+shift+l comes back with Shift before Ctrl and a capital L.
  EXPECT_EQ(text("DBLogon"), QStringLiteral("Shift+Ctrl+L"));
  EXPECT_EQ(text("EditCut"), QStringLiteral("Ctrl+X"));
  EXPECT_EQ(text("ObjectDelete"), QStringLiteral("Del"));
}

// TextToShortCut accepts modifiers in any order; ShortCutToText writes them as Shift, Ctrl, Alt
// and uses the short names Del, PgDn, Enter and Esc. A plus right after a separator is the plus
// key. Empty text, a trailing plus, an unknown key or modifier, and a two-chord sequence all give
// an empty sequence, which converts back to an empty string.
TEST(ShortCutText, ConvertsBothWays) {
  const struct { const char* text; QKeySequence key; const char* back; } cases[] = {
      {"Ctrl+Z", QKeySequence(Qt::CTRL | Qt::Key_Z), "Ctrl+Z"},
      {"Shift+F3", QKeySequence(Qt::SHIFT | Qt::Key_F3), "Shift+F3"},
      {"Shift+Ctrl+I", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_I), "Shift+Ctrl+I"},
      {"Ctrl+Shift+I", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_I), "Shift+Ctrl+I"},
      {"Alt+Ctrl+Shift+Del", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::Key_Delete), "Shift+Ctrl+Alt+Del"},
      {"Ctrl+-", QKeySequence(Qt::CTRL | Qt::Key_Minus), "Ctrl+-"},
      {"Ctrl++", QKeySequence(Qt::CTRL | Qt::Key_Plus), "Ctrl++"},
      {"Del", QKeySequence(Qt::Key_Delete), "Del"},
      {"PgDn", QKeySequence(Qt::Key_PageDown), "PgDn"},
      {"Enter", QKeySequence(Qt::Key_Return), "Enter"},
      {"Esc", QKeySequence(Qt::Key_Escape), "Esc"},
      {"Ctrl+Space", QKeySequence(Qt::CTRL | Qt::Key_Space), "Ctrl+Space"},
      {"F12", QKeySequence(Qt::Key_F12), "F12"},
      {"Ctrl+5", QKeySequence(Qt::CTRL | Qt::Key_5), "Ctrl+5"},
      {"", QKeySequence(), ""},
      {"Ctrl+", QKeySequence(), ""},
      {"Ctrl+Banana", QKeySequence(), ""},
      {"Ctrl+A, Ctrl+B", QKeySequence(), ""},
      {"Hyper+X", QKeySequence(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToShortCut(QString::fromLatin1(c.text)), c.key);
    EXPECT_EQ(ShortCutToText(TextToShortCut(QString::fromLatin1(c.text))), QString::fromLatin1(c.back));
  }
}

// A key whose writes fail is reported and keeps its old values; the keys
// after it are still written.
TEST_F(OptionsTest, WriteErrorInOneKeyDoesNotStopTheOthers) {
  // A first save stores BufSize 111 in both keys and creates the LogFile value, so the trigger
  // below, which fires only on update, has a row to block.
  LoadOptions();
  ExpOption.BufSize = 111;
  ImpOption.BufSize = 111;
  ASSERT_TRUE(SaveOptions().ok());
  // The store is closed so its file can be opened directly with SQLite; the trigger aborts any
  // update of LogFile in the EXPORT key, matched through the lower-case key and name columns.
  regstore::close();
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.path().toUtf8().constData(), &db), SQLITE_OK);
    const char* sql =
        "CREATE TRIGGER fail_export BEFORE UPDATE ON reg_values "
        "WHEN NEW.key_lc = 'software\\quellmark\\kxo21\\export' AND NEW.name_lc = 'logfile' "
        "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;";
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_close(db);
  }
  // Three keys change: EXPORT must fail on its LogFile write, IMPORT and FORMAT must still be
  // saved, and the single error must carry the trigger's message.
  ExpOption.BufSize = 222;
  ImpOption.BufSize = 222;
  SQLFormatOption.Indent = 8;
  const TSaveOptionsResult res = SaveOptions();
  EXPECT_EQ(res.FailedKeys, QStringList{"EXPORT"});
  ASSERT_EQ(res.Errors.size(), 1);
  EXPECT_TRUE(res.Errors[0].contains(QStringLiteral("disk I/O error"))) << res.Errors[0].toStdString();
  EXPECT_FALSE(res.ok());
  resetAllRecords();
  LoadOptions();
  // EXPORT reads back 111, so the abort on LogFile left none of that key's new values in the
  // store, while IMPORT's 222 and the FORMAT indent 8 were kept.
  EXPECT_EQ(ExpOption.BufSize, 111);  // the failed key as it was, not half written
  EXPECT_EQ(ImpOption.BufSize, 222);
  EXPECT_EQ(SQLFormatOption.Indent, 8);
}

TEST_F(OptionsTest, PasswordsGoToTheKeyringAndNeverIntoTheStore) {
  // One password is set in each of the seven records, and the save must move them all to the
  // keyring.
  const QString secret = QStringLiteral("Tiger#Pw9-");
  ExpOption.Pass = secret + QStringLiteral("exp");
  ImpOption.Pass = secret + QStringLiteral("imp");
  ExpdpOption.Pass = secret + QStringLiteral("expdp");
  ImpdpOption.Pass = secret + QStringLiteral("impdp");
  LoadOption.Pass = secret + QStringLiteral("ldr");
  TrcOption.PlanPass = secret + QStringLiteral("trc");
  DBTestOption.Password = secret + QStringLiteral("パス");
  // A password an older layout kept in the store goes away with the next save.
  ASSERT_TRUE(reg.OpenKey(sub("EXPORT"), true));
  reg.WriteString(QStringLiteral("Pass"), secret + QStringLiteral("old"));
  reg.CloseKey();
  ASSERT_TRUE(SaveOptions().ok());
  // After the save the keyring holds one entry per password, and each secret is addressed by key,
  // a backslash and value name, as in EXPORT\Pass.
  EXPECT_EQ(keyring.keyring().count(), 7);
  EXPECT_EQ(PasswordSecretKeys().size(), 7);
  EXPECT_TRUE(secrets::readSecret(QStringLiteral("EXPORT\\Pass")).ok());
  // Reset and load so every password has to come back from the keyring.
  resetAllRecords();
  LoadOptions();
  EXPECT_EQ(ExpOption.Pass, secret + QStringLiteral("exp"));
  EXPECT_EQ(ImpOption.Pass, secret + QStringLiteral("imp"));
  EXPECT_EQ(ExpdpOption.Pass, secret + QStringLiteral("expdp"));
  EXPECT_EQ(ImpdpOption.Pass, secret + QStringLiteral("impdp"));
  EXPECT_EQ(LoadOption.Pass, secret + QStringLiteral("ldr"));
  EXPECT_EQ(TrcOption.PlanPass, secret + QStringLiteral("trc"));
  EXPECT_EQ(DBTestOption.Password, secret + QStringLiteral("パス"));

  // Closing the store lets its file be read raw; the -wal and -journal side files are read too, so
  // a password left in SQLite's write-ahead log or rollback journal is also caught. The non-empty
  // check makes sure the search ran over real data.
  regstore::close();
  QByteArray bytes;
  for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-journal")}) {
    QFile f(store.path() + suffix);
    if (f.open(QIODevice::ReadOnly)) bytes += f.readAll();
  }
  ASSERT_FALSE(bytes.isEmpty());
  EXPECT_FALSE(bytes.contains(secret.toUtf8()));
  // The shared prefix is searched on its own as well, so any of the passwords, the older stored
  // one included, fails the test.
  EXPECT_FALSE(bytes.contains(QByteArray("Tiger#Pw9")));

  // Clearing a password removes it from the keyring.
  ExpOption.Pass.clear();
  // Clearing a password makes the save remove its keyring entry, and reading it then gives
  // NotFound.
  ASSERT_TRUE(SaveOptions().ok());
  EXPECT_EQ(secrets::readSecret(QStringLiteral("EXPORT\\Pass")).status, secrets::Status::NotFound);
}

// When the keyring is unavailable the save still writes every key but lists the passwords it could
// not keep, by key and value name; that alone makes ok() false with no failed key. The store does
// not take the password instead, so after a reload it is empty.
TEST_F(OptionsTest, WithoutAKeyringPasswordsAreNotSavedAndTheCallerIsTold) {
  keyring.keyring().setAvailable(false);
  ExpOption.Pass = QStringLiteral("scott-tiger");
  TrcOption.PlanPass = QStringLiteral("plan-pw");
  const TSaveOptionsResult res = SaveOptions();
  EXPECT_TRUE(res.FailedKeys.isEmpty());
  EXPECT_EQ(res.PasswordsNotSaved, (QStringList{"EXPORT\\Pass", "TRACE\\PlanPass"}));
  EXPECT_FALSE(res.ok());
  ASSERT_TRUE(reg.OpenKey(sub("EXPORT"), false));
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("Pass")));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("BufSize")), 4096);  // the rest of the key is there
  reg.CloseKey();
  resetAllRecords();
  LoadOptions();
  EXPECT_TRUE(ExpOption.Pass.isEmpty());
}

// The TRACE program defaults to bin/tkprof under the home, with the trailing slash of a home not
// doubled and an empty home giving /bin/tkprof. ORACLE_HOME is unset during the loop so only the
// handed-over RegOracleHome counts; afterwards the variable is restored to its prior state.
TEST_F(OptionsTest, TracePathDefaultsToTheOracleHomeProgram) {
  const struct { const char* home; const char* trcPgm; } cases[] = {
      {"", "/bin/tkprof"}, {"/opt/oracle/19c", "/opt/oracle/19c/bin/tkprof"},
      {"/opt/oracle/19c/", "/opt/oracle/19c/bin/tkprof"}};
  const QByteArray env = qgetenv("ORACLE_HOME");
  qunsetenv("ORACLE_HOME");
  for (const auto& c : cases) {
    RegOracleHome = QString::fromLatin1(c.home);
    LoadOptions();
    EXPECT_EQ(TrcOption.TrcPgm, QString::fromLatin1(c.trcPgm)) << c.home;
  }
  // Without a home handed over, the machine settings (the environment) give it.
  RegOracleHome.clear();
  // With RegOracleHome empty, the load takes the home from the ORACLE_HOME environment variable.
  qputenv("ORACLE_HOME", "/u01/app/oracle/product/21c");
  LoadOptions();
  EXPECT_EQ(TrcOption.TrcPgm, QStringLiteral("/u01/app/oracle/product/21c/bin/tkprof"));
  if (env.isEmpty()) qunsetenv("ORACLE_HOME");
  else qputenv("ORACLE_HOME", env);
}

// ---------------------------------------------------------------------------
// Workspace

TEST_F(OptionsTest, WorkspaceKeepsItsOrderPastTenEntries) {
  // Twelve entries go past ten, so keys 10 and 11 would sort before 2 if compared as text; the
  // round trip shows one subkey per entry, read back in numeric order.
  for (int i = 0; i < 12; ++i)
    WorkSpace.append({46 + i, QStringLiteral("表題%1").arg(i), QStringLiteral("SCOTT"),
                      QStringLiteral("OBJ_%1").arg(i), QStringLiteral("scott@orcl")});
  const QList<TkxWorkSpace> saved = WorkSpace;
  SaveWorkSpace();
  ASSERT_TRUE(reg.OpenKey(sub("WORKSPACE"), false));
  EXPECT_EQ(reg.GetKeyNames().size(), 12);
  reg.CloseKey();
  WorkSpace.clear();
  LoadWorkSpace();
  EXPECT_TRUE(WorkSpace == saved);

  // Fewer entries leave no stale keys behind.
  WorkSpace.remove(3, 9);
  // remove(3, 9) leaves entries 0 to 2; the save must delete subkeys 3 to 11, or the load would
  // bring them back.
  SaveWorkSpace();
  LoadWorkSpace();
  ASSERT_EQ(WorkSpace.size(), 3);
  EXPECT_EQ(WorkSpace[2].ObjectName, QStringLiteral("OBJ_2"));
}

// Keys are read in numeric order, with a non-numeric name after every number: 10, 2, 0, 1, 9 and x
// load as 0, 1, 2, 9, 10, x. Key 9 gets no ObjectType, and the object-type tests pair its fallback
// 45 with TABLE.
TEST_F(OptionsTest, WorkspaceKeysAreReadInNumericOrder) {
  for (const char* k : {"10", "2", "0", "1", "9", "x"}) {
    ASSERT_TRUE(reg.OpenKey(sub("WORKSPACE") + QLatin1Char('\\') + QLatin1String(k), true));
    reg.WriteString(QStringLiteral("ObjectName"), QLatin1String(k));
    if (qstrcmp(k, "9") != 0) reg.WriteInteger(QStringLiteral("ObjectType"), 50);
  }
  reg.CloseKey();
  LoadWorkSpace();
  QStringList names;
  for (const auto& w : WorkSpace) names << w.ObjectName;
  EXPECT_EQ(names, (QStringList{"0", "1", "2", "9", "10", "x"}));
  EXPECT_EQ(WorkSpace[3].ObjectType, 45);  // no "ObjectType": a table
  EXPECT_EQ(WorkSpace[0].ObjectType, 50);
  // Saving numbers the entries again from 0 without gaps, so x, sixth in order, lands under key 5.
  SaveWorkSpace();
  ASSERT_TRUE(reg.OpenKey(sub("WORKSPACE"), false));
  EXPECT_EQ(reg.GetKeyNames(), (QStringList{"0", "1", "2", "3", "4", "5"}));
  ASSERT_TRUE(reg.OpenKey(sub("WORKSPACE") + QStringLiteral("\\5"), false));
  EXPECT_EQ(reg.ReadString(QStringLiteral("ObjectName")), QStringLiteral("x"));
}

TEST_F(OptionsTest, MissingWorkspaceKeyGivesNoEntries) {
  // A load with nothing stored empties the in-memory list rather than keeping the entry added
  // here, and leaves a WORKSPACE key in the store.
  WorkSpace.append(TkxWorkSpace{});
  LoadWorkSpace();
  EXPECT_TRUE(WorkSpace.isEmpty());
  EXPECT_TRUE(reg.KeyExists(sub("WORKSPACE")));
}

namespace {
// Counts the keyring calls; answers like a keyring that is there or not.
class CountingKeyring : public secrets::Backend {
 public:
  // Wraps an in-memory backend and counts every read, write and remove in calls, and writes alone
  // in writes, so tests can see how often the options code reaches the keyring.
  explicit CountingKeyring(bool available) : mem_(available) {}
  secrets::Result read(const QString& s, const QString& k, int t) override { ++calls; return mem_.read(s, k, t); }
  secrets::Result write(const QString& s, const QString& k, const QString& v, int t) override {
    ++calls;
    ++writes;
    return mem_.write(s, k, v, t);
  }
  secrets::Result remove(const QString& s, const QString& k, int t) override { ++calls; return mem_.remove(s, k, t); }
  int calls = 0;
  int writes = 0;

 private:
  secrets::MemoryBackend mem_;
};
}  // namespace

// installBackend hands back the backend it replaces, which is put back at the end. A load reads
// each of the seven passwords once; a save with nothing changed makes no keyring call, and
// changing one password makes exactly one write, so unchanged passwords are skipped.
TEST_F(OptionsTest, KeyringIsAskedOnlyForChangedPasswordsAndNotWaitedOnTwice) {
  auto owned = std::make_unique<CountingKeyring>(true);
  CountingKeyring* ring = owned.get();
  auto previous = secrets::installBackend(std::move(owned));
  LoadOptions();
  EXPECT_EQ(ring->calls, 7);
  ring->calls = 0;
  ASSERT_TRUE(SaveOptions().ok());
  EXPECT_EQ(ring->calls, 0);  // nothing changed
  LoadOption.Pass = QStringLiteral("ldr-pw");
  ASSERT_TRUE(SaveOptions().ok());
  EXPECT_EQ(ring->writes, 1);
  LoadOptions();
  EXPECT_EQ(LoadOption.Pass, QStringLiteral("ldr-pw"));

  // A keyring that is not there is asked once per load or save, not once per password.
  auto absent = std::make_unique<CountingKeyring>(false);
  // With an absent keyring the first failed call settles it for the rest of that load or save: one
  // call each, however many passwords. The three unsaved ones are listed by key and value name.
  CountingKeyring* gone = absent.get();
  secrets::installBackend(std::move(absent));
  LoadOptions();
  EXPECT_EQ(gone->calls, 1);
  EXPECT_TRUE(LoadOption.Pass.isEmpty());
  gone->calls = 0;
  ExpOption.Pass = QStringLiteral("a");
  ImpOption.Pass = QStringLiteral("b");
  DBTestOption.Password = QStringLiteral("c");
  const TSaveOptionsResult res = SaveOptions();
  EXPECT_EQ(gone->calls, 1);
  EXPECT_EQ(res.PasswordsNotSaved, (QStringList{"EXPORT\\Pass", "IMPORT\\Pass", "DBTEST\\Password"}));
  secrets::installBackend(std::move(previous));
}

// The store path lies under a plain file, so the store cannot be opened. LoadOptions then falls
// back to defaults, overwriting the 5 set in memory with 1000, and SaveOptions reports all 18
// keys, from the main key to RESERVE, each with one error. SaveWorkSpace has no result to report
// in and raises ERegistryException instead.
TEST_F(OptionsTest, UnusableStoreGivesDefaultsAndEveryKeyIsReported) {
  const QString blocker = test::writeFile(QStringLiteral("not-a-folder"), "x");
  regstore::setPath(blocker + QStringLiteral("/registry.db"));  // under a plain file: cannot be opened
  kxOption.DefTopRecord = 5;
  LoadOptions();
  EXPECT_EQ(kxOption.DefTopRecord, 1000);
  EXPECT_EQ(kxOption.TempDir, CommonDataFolder() + QStringLiteral("temp/"));
  EXPECT_EQ(SQLFormatOption.Indent, 4);
  const TSaveOptionsResult res = SaveOptions();
  EXPECT_EQ(res.FailedKeys.size(), 18);
  EXPECT_EQ(res.FailedKeys.first(), QStringLiteral("KXO21"));
  EXPECT_EQ(res.FailedKeys.last(), QStringLiteral("RESERVE"));
  EXPECT_EQ(res.Errors.size(), res.FailedKeys.size());
  EXPECT_THROW(SaveWorkSpace(), ERegistryException);
}

TEST_F(OptionsTest, ShortcutsReachTheMainWindowsActionsAndComeBack) {
  // ShortCutActionName maps a stored value name to an action's object name; most add act in front,
  // but EditOpen and AdminContainer map to other names.
  const struct { const char* value; const char* action; } names[] = {
      {"ObjectNew", "actNew"}, {"ObjectDelete", "actDelete"}, {"EditDelete", "actEditDelete"},
      {"EditOpen", "actEditJumpDefine"}, {"AdminContainer", "actAdminCDB"}, {"DBCommit", "actDBCommit"}};
  for (const auto& n : names)
    EXPECT_EQ(ShortCutActionName(QLatin1String(n.value)), QLatin1String(n.action)) << n.value;

  // The actions are children of a plain QObject and are found by object name. CollectShortCuts
  // takes their current shortcuts into ShortCuts before the load, the stored EditUndo text then
  // wins, and ApplyShortCuts sets the results back; DBLogon, with nothing stored, keeps its own
  // Ctrl+L.
  QObject window;
  auto* del = new QAction(&window);
  del->setObjectName(QStringLiteral("actDelete"));
  del->setShortcut(QKeySequence(Qt::Key_Delete));
  auto* undo = new QAction(&window);
  undo->setObjectName(QStringLiteral("actEditUndo"));
  auto* logon = new QAction(&window);
  logon->setObjectName(QStringLiteral("actDBLogon"));
  logon->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));  // the window's own, kept when nothing is stored
  CollectShortCuts(&window);
  ASSERT_TRUE(reg.OpenKey(sub("SHORTCUT"), true));
  reg.WriteString(QStringLiteral("EditUndo"), QStringLiteral("Alt+BkSp"));
  reg.CloseKey();
  LoadOptions();
  ApplyShortCuts(&window);
  EXPECT_EQ(del->shortcut(), QKeySequence(Qt::Key_Delete));
  EXPECT_EQ(undo->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Backspace));
  EXPECT_EQ(logon->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));

  // Clearing the delete shortcut and collecting again makes the save write an empty ObjectDelete,
  // while EditUndo keeps its loaded Alt+BkSp and DBLogon the collected Ctrl+L text.
  del->setShortcut(QKeySequence());
  CollectShortCuts(&window);
  ASSERT_TRUE(SaveOptions().ok());
  ASSERT_TRUE(reg.OpenKey(sub("SHORTCUT"), false));
  EXPECT_EQ(reg.ReadString(QStringLiteral("ObjectDelete")), QString());
  EXPECT_EQ(reg.ReadString(QStringLiteral("EditUndo")), QStringLiteral("Alt+BkSp"));
  EXPECT_EQ(reg.ReadString(QStringLiteral("DBLogon")), QStringLiteral("Ctrl+L"));
}
