#pragma once
// The option records kept for the whole run: loaded from the settings store
// at start-up (LoadOptions), edited in memory by the windows, written back at
// the end (SaveOptions). Member initialisers are the built-in defaults; the
// defaults that name a folder are filled in by LoadOptions.
#include <QList>
#include <QString>
#include <QStringList>

class QKeySequence;
class QObject;

namespace kx {

// ---------------------------------------------------------------------------
// Main option record (values of the product key itself)

enum TOpenMode { omDefine, omSource, omData, omCross, omGrant };
enum TTitleMode { tmColumnName, tmComment, tmNone };
enum TPerformMode { pmSave, pmNone };

struct TkxOption {
  int TreeSort = 0;
  int TreeDisp = 0;  // not stored
  bool ShowLevel0 = true;
  bool ShowLevel1 = true;
  bool ShowTable = true;
  bool ShowIndex = true;
  bool ShowView = true;
  bool ShowJavaS = true;
  bool ShowJavaC = true;
  bool ShowJavaR = true;
  bool ShowProc = true;
  bool ShowFunc = true;
  bool ShowPack = true;
  bool ShowPackB = true;
  bool ShowType = true;
  bool ShowTypeB = true;
  bool ShowTrigger = true;
  bool ShowSeq = true;
  bool ShowCluster = true;
  bool ShowSynonym = true;
  bool ShowMView = true;
  bool ShowMViewlog = true;
  bool ShowRefresh = true;
  bool ShowDBLink = true;
  bool ShowLibrary = true;
  bool ShowConst = true;
  TOpenMode OpenMode = omDefine;
  bool UserFirst = false;
  bool TreeData = false;
  bool Progress = true;
  bool RowSelect = false;
  bool DelErr = false;
  bool Find = true;
  bool FindAuto = true;
  bool DefaultAutoQuote = false;
  bool ShowDDL = false;
  bool CloseDDL = true;
  bool BackupData = true;
  bool PurgeTable = false;
  bool ShowStorageSource = true;
  bool ShowColumnSource = true;
  bool SaveBeforeSrc = false;
  bool SaveBeforeSrcDialog = false;
  bool SaveBeforeSrcRenum = false;
  bool SaveBeforeSrcHead = false;
  QString SaveBeforeSrcDir;  // default: the common data folder
  bool SaveAfterSrc = false;
  bool SaveAfterSrcDialog = false;
  bool SaveAfterSrcRenum = false;
  bool SaveAfterSrcHead = false;
  QString SaveAfterSrcDir;  // default: the common data folder
  bool ShowFragment = false;
  bool ShowSqlBuilder = false;  // read only
  int DataFontSize = 10;
  QString DataFontName = QStringLiteral("ＭＳ ゴシック");
  int DataShowMode = 0;
  int DataColWidthV = 30;
  int DataColWidthH = 20;
  bool Draw100ColOver = false;
  bool ShowWhereGrid = true;
  bool WhereAutoQuote = true;
  bool ShowNull = true;
  int DefTopRecord = 1000;
  QString DateFormat = QStringLiteral("yyyy/MM/dd");
  QString TimeDisplay = QStringLiteral("HH:mm:ss");
  QString TimeOracle = QStringLiteral("hh24:mi:ss");  // derived from TimeDisplay
  int NLSDateFormat = 0;
  bool AddStripe = true;
  QString GridUpdateMode = QStringLiteral("KeyOnly");
  int SQLBuf = 32;
  bool UsePartial = true;
  int DiagramFontSize = 9;
  QString DiagramFontName = QStringLiteral("ＭＳ ゴシック");
  int GridFontSize = 9;
  QString GridFontName = QStringLiteral("ＭＳ ゴシック");
  TTitleMode PasteTitle = tmColumnName;
  int PasteColumn = 0;
  bool PasteDialog = false;
  bool PasteCompDialog = true;
  QString FileDir;   // default: the documents folder
  QString ExcelDir;  // default: the documents folder
  QString ScrExecDir;
  QString ExcelSheet;
  QString ExcelForm;
  int ExcelTop = 0;
  int ExcelLeft = 0;
  QString ExcelFormMatrix;  // default: <common data folder>xlsdef/kxmatrix.xlsx
  int ExcelMatrixRow = 60;
  int ExcelMatrixCol = 30;
  TTitleMode ExcelTitle = tmColumnName;
  int ExcelMode = 0;
  bool ExcelRefresh = false;
  bool ExcelDialog = false;
  int CSVLineBreak = 0;
  int CSVQuotation = 0;
  bool CSVRefresh = false;
  TTitleMode CSVTitle = tmColumnName;
  QString CSVDir;  // default: the documents folder
  int CrossLevel = 3;
  int DataGenCommit = 500;
  int OutputBuf = 65535;
  QString PlanTable = QStringLiteral("PLAN_TABLE");
  QString PlanTableID = QStringLiteral("VKX");
  QString OracleHome;
  QString SQLPlus;
  QString SQLPlusOP;
  bool UpdateToCommit = true;
  bool UpdateMode = true;
  bool ScriptErrStop = false;
  bool ScriptCompDel = false;
  bool UseLowerLogin = false;
  bool UseLowerName = false;  // stored as "UserLowerName"
  bool DebugDialog = true;
  bool DebugCompile = false;  // not stored
  bool CodeAssist = true;     // always true after loading
  QString TempDir;            // default: <common data folder>temp/
  TPerformMode PerformMode = pmNone;
  int PerformDay = 30;
  bool PerformDialog = true;
  QString ExcelExt;           // never written
  bool CLOB_TO_CHAR = false;  // read only
  int Encoding = 2;
  bool flgCallFromTbl = false;  // not stored
  QString NLS_LANG;
  QStringList AlertLogPas;
  int IdxRebuild = 20;
  int SleepTime = 70;
  bool KeepAliveEnabled = false;
  int KeepAliveInterval = 180;
  bool KeepAliveInvalidStandby = true;
  bool CheckInternet = true;
  bool JobHistorySchema = true;
  int JobHistoryDay = 7;
  int JobHistoryRecord = 100;
  int SQLMonitorExplainTimeout = 60000;
  int SQLMonitorExcludeRECNO = 0;

  bool operator==(const TkxOption&) const = default;
};

// ---------------------------------------------------------------------------
// Further option records, each in its own sub-key of the product key

struct TkxPrintOption {  // PRINTOPTION; margins in millimetres
  int Orientation = 0;   // 0 portrait, 1 landscape
  int MMLeftMargin = 20;
  int MMTopMargin = 20;
  int MMRightMargin = 20;
  int MMBottomMargin = 20;
  QString FontName = QStringLiteral("ＭＳ ゴシック");
  int FontSize = 10;
  bool operator==(const TkxPrintOption&) const = default;
};

struct TScriptOption {  // TEXTOUT
  bool OneScript = false;
  bool Dir = false;
  bool SameName = true;
  QString Path;  // default: the documents folder
  QStringList NameTable;
  int Owner = 2;
  bool Index = false;
  bool Insert = false;
  int InsertMode = 0;
  bool Pct = true;
  bool Trn = true;
  bool TBS = true;
  bool Storage = true;
  bool CacheLog = true;
  bool ViewCol = true;
  bool ViewForce = false;
  bool Grant = false;
  int GrantMode = 0;
  bool NullLine = false;
  bool operator==(const TScriptOption&) const = default;
};

struct TExpOption {  // EXPORT
  QString ExpFile;  // default: <documents folder>EXPDAT.DMP
  QString UserID;
  QString Pass;  // kept in the keyring
  int BufSize = 4096;
  int RecSize = 1024;
  bool Grants = true;
  bool Indexes = true;
  bool Rows = true;
  bool Constraints = true;
  bool Compress = true;
  int IncType = 0;
  bool Records = true;
  bool Consistent = false;
  int Statics = 0;
  QString ExpPgm;
  bool Background = false;
  QString LogFile;  // default: <documents folder>EXP.LOG
  bool operator==(const TExpOption&) const = default;
};

struct TImpOption {  // IMPORT
  QString ImpFile;  // default: <documents folder>EXPDAT.DMP
  QString UserID;
  QString Pass;  // kept in the keyring
  int BufSize = 4096;
  int RecSize = 1024;
  bool Grants = true;
  bool Indexes = true;
  bool Rows = true;
  bool Constraints = true;  // read only
  int IncType = 0;
  QString IndexFile;
  bool Ignore = false;
  bool Commit = false;
  bool Destroy = false;
  QString ImpPgm;
  bool Background = false;
  QString LogFile;  // default: <documents folder>IMP.LOG
  QString UserList;
  QString TableList;
  bool operator==(const TImpOption&) const = default;
};

struct TExpdpOption {  // EXPORT_DP
  QString ExpdpDirObj;
  QString ExpdpFile = QStringLiteral("EXPDPDAT.DMP");
  QString UserID;
  QString Pass;  // kept in the keyring
  bool Grants = true;
  bool Indexes = true;
  bool Rows = true;
  bool Constraints = true;
  QString ExpPgm;
  bool Background = false;
  QString ExpdpLogDirObj;
  QString LogFile = QStringLiteral("EXPDP.LOG");
  QString Parameter;
  bool operator==(const TExpdpOption&) const = default;
};

struct TImpdpOption {  // IMPORT_DP
  QString ImpdpDirObj;
  QString ImpFile = QStringLiteral("EXPDPDAT.DMP");
  QString UserID;
  QString Pass;  // kept in the keyring
  bool Grants = true;
  bool Indexes = true;
  bool Rows = true;
  bool Constraints = true;  // read only
  QString ImpdpInfoDirObj;
  QString IndexFile;
  bool Ignore = false;
  int IgnoreItem = 0;
  bool Destroy = false;
  QString ImpPgm;
  bool Background = false;
  QString ImpdpLogDirObj;
  QString LogFile = QStringLiteral("IMPDP.LOG");
  QString UserList;
  QString TableList;
  bool SkipError = false;
  QString Parameter;
  bool operator==(const TImpdpOption&) const = default;
};

struct TLoadOption {  // LOADER
  QString SaveDir;  // default: the documents folder
  bool WriteCtlFile = true;
  bool WriteDataFile = true;
  QString ControlFile;
  QString DataFile;
  QString LogFile;
  QString BadFile;
  QString DiscardFile;
  QString UserID;
  QString Pass;  // kept in the keyring
  int Discard = 0;
  int Skip = 0;
  int Load = 0;
  int Errors = 50;
  int Rows = 64;
  int BindSize = 65536;
  bool Direct = false;
  bool Background = false;
  QString Loader;
  bool operator==(const TLoadOption&) const = default;
};

struct TStatsOption {  // STATSPACK
  QString StatsPack;
  QString Report;  // default: <documents folder>REPORT.LST
  QString Purge;
  QString Truncate;
  bool operator==(const TStatsOption&) const = default;
};

struct TTrcOption {  // TRACE
  QStringList Path;
  bool TKProf = false;
  bool ExplainPlan = true;
  QString PlanUserID;
  QString PlanPass;  // kept in the keyring
  QString PlanTable;
  bool Aggregate = true;
  bool Sys = false;
  QString Sort;
  QString Print;
  QString TrcPgm;  // default: <registry Oracle home>/bin/tkprof
  bool operator==(const TTrcOption&) const = default;
};

struct TCompOption {  // COMP
  bool Equrl = true;
  bool NotEqurl = true;
  bool Only1 = true;
  bool Only2 = true;
  bool operator==(const TCompOption&) const = default;
};

struct TSQLFormatOption {  // FORMAT
  int Indent = 4;
  int ItemReturn = 0;    // 0 one item per line, 1 not broken
  int ReservePos = 0;    // reserved words aligned 0 right, 1 left
  int CommaPos = 0;      // commas at 0 line start, 1 line end
  int AndPos = 0;        // AND/OR at 0 line start, 1 line end
  int ReserveTrans = 0;  // 0 upper, 1 lower, 2 unchanged
  int ItemTrans = 0;     // 0 upper, 1 lower, 2 unchanged
  bool operator==(const TSQLFormatOption&) const = default;
};

struct TDBTestOption {  // DBTEST
  int Session = 10;
  int SpanTime = 0;
  QString UserId;
  QString Password;  // kept in the keyring
  bool Error = true;
  bool operator==(const TDBTestOption&) const = default;
};

// ---------------------------------------------------------------------------
// Editor settings (EDITOR): the values the editor property object takes.
// Colours are 0x00BBGGRR; clNone means no colour.

constexpr int clNone = 0x1FFFFFFF;

struct TkxEditorSettings {
  QString FontName = QStringLiteral("ＭＳ ゴシック");
  int FontSize = 10;
  int FontColor = 0;
  int MarginTop = 2;
  int MarginLeft = 2;
  int MarginChar = 1;
  int MarginLine = 0;
  int Color = 0xFFFFFF;
  bool LBarVisible = true;
  bool LBarZeroBase = false;
  bool LBarZeroLead = false;
  int LBarColor = 0;
  int LBarBkColor = 0xE6E6E6;
  bool RulerVisible = true;
  int RulerColor = 0;
  int RulerBkColor = 0xE6E6E6;
  int RulerMarkColor = 0x800080;
  int RulerSize = 10;
  bool AutoIndent = true;
  bool BackSpaceUnIndent = true;
  bool FreeCaret = false;
  bool InTab = false;
  bool NextLine = true;
  bool TabIndent = false;
  bool SoftTab = true;
  int TabSize = 4;
  bool SelMove = true;
  int EOFColor = 0x808000;
  bool EOFVisible = true;
  int CRColor = 0x808000;
  bool CRVisible = true;
  int ULColor = 0x800080;
  bool ULVisible = true;
  int TABColor = 0xC0C0C0;
  bool TABVisible = true;
  int SemiSpaceColor = clNone;
  bool SemiSpaceVisible = false;
  int SpaceColor = 0xC0C0C0;
  bool SpaceVisible = true;

  // One syntax colour item: comments, strings, symbols, numbers, reserved
  // words, search hits, selection.
  struct Item {
    bool Visible = true;
    int Color = 0;
    int BkColor = clNone;
    bool Bold = false;
    bool ULine = false;
    bool operator==(const Item&) const = default;
  };
  Item Comment{true, 0x008000, clNone, false, false};
  Item Str{true, 0x0000FF, clNone, false, false};
  Item Symbol{true, 0x0063C6, clNone, false, false};
  Item Int{true, 0xFF0000, clNone, false, false};
  Item Reserve{true, 0x800000, clNone, true, false};
  Item Hit{true, 0, 0x00FFFF, false, false};
  Item Select{true, 0xFFFFFF, 0x800000, false, false};

  bool WordWrap = false;
  int WrapByte = 200;
  bool operator==(const TkxEditorSettings&) const = default;
};

// ---------------------------------------------------------------------------
// Keyboard shortcuts of the main window's actions (SHORTCUT): value name and
// shortcut text ("Shift+Ctrl+Alt+<key>", empty for none), in processing order.

struct TkxShortCutSetting {
  QString Name;  // value name, e.g. "EditUndo", "ObjectNew"
  QString Text;
  bool operator==(const TkxShortCutSetting&) const = default;
};

// The 83 entries with the actions' designed shortcuts.
QList<TkxShortCutSetting> DefaultShortCuts();

// The text form and back. Text that names no key gives an empty sequence.
QString ShortCutToText(const QKeySequence& key);
QKeySequence TextToShortCut(const QString& text);

// Object name of the action a SHORTCUT value belongs to ("ObjectNew" ->
// "actNew", "EditOpen" -> "actEditJumpDefine", "AdminContainer" -> "actAdminCDB").
QString ShortCutActionName(const QString& valueName);
// Gives the actions among root's descendants the shortcuts of ShortCuts
// (after LoadOptions), or takes their current shortcuts into ShortCuts
// (before SaveOptions, and before LoadOptions so that missing values keep
// the actions' own). Values without an action are left alone.
void ApplyShortCuts(QObject* root);
void CollectShortCuts(QObject* root);

// ---------------------------------------------------------------------------
// Workspace entries (WORKSPACE\<n>)

struct TkxWorkSpace {
  int ObjectType = 45;  // table
  QString Title;
  QString Schema;
  QString ObjectName;
  QString Connect;
  bool operator==(const TkxWorkSpace&) const = default;
};

// ---------------------------------------------------------------------------
// The global records and settings. Windows read and change them in memory.

extern TkxOption kxOption;
extern TkxPrintOption kxPrintOption;
extern TScriptOption ScriptOption;
extern TExpOption ExpOption;
extern TImpOption ImpOption;
extern TExpdpOption ExpdpOption;
extern TImpdpOption ImpdpOption;
extern TLoadOption LoadOption;
extern TStatsOption StatsOption;
extern TTrcOption TrcOption;
extern TCompOption CompOption;
extern TSQLFormatOption SQLFormatOption;
extern TDBTestOption DBTestOption;

extern double LastAutoSave;  // PERFORM; days since 1899-12-30
extern QStringList AlertPath;  // LOCK

extern TkxEditorSettings EditorSettings;
extern bool CodeAssistCallOfDot;
extern bool CodeAssistDelayShow;
extern int CodeAssistDelayTime;
extern bool ShowToolPalette;

extern QList<TkxShortCutSetting> ShortCuts;
extern QStringList ReservedWords;  // sorted without regard to case
extern QList<TkxWorkSpace> WorkSpace;

// ---------------------------------------------------------------------------
// Loading and saving

// What SaveOptions could not write. A failed key does not stop the others.
struct TSaveOptionsResult {
  QStringList FailedKeys;         // "KXO21" (the product key), "EXPORT", ...: left as they were
  QStringList Errors;             // one message per failed key, same order
  QStringList PasswordsNotSaved;  // "EXPORT\\Pass", ...: no keyring to keep them in
  bool ok() const { return FailedKeys.isEmpty() && PasswordsNotSaved.isEmpty(); }
};

// Fills every record from the store (defaults for whatever is missing).
void LoadOptions();
// Writes every record back; never throws for a store error.
TSaveOptionsResult SaveOptions();

// The workspace entries, read and written on demand. Entries load in their
// numeric order; SaveWorkSpace raises ERegistryException when the store
// cannot be written.
void LoadWorkSpace();
void SaveWorkSpace();

// Keyring entry names of the saved passwords ("EXPORT\\Pass", ...).
QStringList PasswordSecretKeys();

// The built-in reserved words, used when the store holds none. The SQL text
// services register theirs at start-up.
using TDefaultReservedWords = void (*)(QStringList& words);
void SetDefaultReservedWordsProc(TDefaultReservedWords proc);

// Oracle notation of a display time format ("HH:mm:ss" -> "hh24:mi:ss").
QString TimeFormatToOracle(const QString& timeDisplay);

}  // namespace kx
