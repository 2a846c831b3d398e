#include "common/kxoption.h"

#include <QAction>
#include <QHash>
#include <QKeySequence>
#include <functional>

#include "common/kxfolders.h"
#include "common/kxreg.h"
#include "platform/secrets/secrets.h"

namespace kx {

TkxOption kxOption;
TkxPrintOption kxPrintOption;
TScriptOption ScriptOption;
TExpOption ExpOption;
TImpOption ImpOption;
TExpdpOption ExpdpOption;
TImpdpOption ImpdpOption;
TLoadOption LoadOption;
TStatsOption StatsOption;
TTrcOption TrcOption;
TCompOption CompOption;
TSQLFormatOption SQLFormatOption;
TDBTestOption DBTestOption;

double LastAutoSave = 0;
QStringList AlertPath;

TkxEditorSettings EditorSettings;
bool CodeAssistCallOfDot = true;
bool CodeAssistDelayShow = true;
int CodeAssistDelayTime = 800;
bool ShowToolPalette = true;

QList<TkxShortCutSetting> ShortCuts = DefaultShortCuts();
QStringList ReservedWords;
QList<TkxWorkSpace> WorkSpace;

QList<TkxShortCutSetting> DefaultShortCuts() {
  static const char* const names[] = {
      "DBCommit", "DBRollback", "DBLogon", "DBLogoff", "FileExit", "EditUndo", "EditRedo",
      "EditCut", "EditCopy", "EditPaste", "EditDelete", "EditSelectAll", "EditSelectMode",
      "EditFind", "EditFindNext", "EditFindPrev", "EditFindClear", "EditReplace", "EditJump",
      "EditFormat", "EditComment", "EditUpperCase", "EditLowerCase", "EditHanToZen",
      "EditZenToHan", "EditIndentF", "EditIndentR", "EditMacroRec", "EditMacroExec",
      "EditMacroSave", "EditMacroLoad", "EditOpen", "ObjectNew", "ObjectRename", "ObjectOpen",
      "ObjectOpenDefine", "ObjectOpenSource", "ObjectOpenData", "ObjectOpenDataTop", "ObjectExec",
      "ObjectCompile", "ObjectScript", "ObjectPrint", "ObjectSynonym", "ObjectCross",
      "ObjectMatrix", "ObjectGrant", "ObjectAnalyze", "ObjectComment", "ObjectDelete",
      "ObjectGrep", "ObjectExport", "ObjectExportdp", "ObjectLoad", "ViewSQL", "ViewScript",
      "ViewField", "ViewTemplate", "ViewSQLCatch", "ViewSQLCRUD", "AdminUser", "AdminStorage",
      "AdminSession", "AdminLock", "AdminDatabase", "AdminContainer", "AdminInMemory",
      "AdminPerform", "AdminDustBox", "AdminExport", "AdminExportdp", "AdminImport",
      "AdminImportdp", "AdminLoad", "AdminStatsPack", "ToolCommandSetup", "ToolReportSetup",
      "ToolOption", "ViewComp", "ToolIndexAdviser", "ToolDBTest", "ToolEditorOption",
      "ToolScriptOption"};
  static const struct { const char* name; const char* text; } designed[] = {
      {"EditUndo", "Ctrl+Z"},       {"EditRedo", "Ctrl+Y"},        {"EditCut", "Ctrl+X"},
      {"EditCopy", "Ctrl+C"},       {"EditPaste", "Ctrl+V"},       {"EditSelectAll", "Ctrl+A"},
      {"EditFind", "Ctrl+F"},       {"EditFindNext", "F3"},        {"EditFindPrev", "Shift+F3"},
      {"EditReplace", "Ctrl+R"},    {"EditJump", "Ctrl+G"},        {"EditComment", "Ctrl+-"},
      {"EditIndentF", "Shift+Ctrl+I"}, {"EditIndentR", "Shift+Ctrl+U"},
      {"EditMacroRec", "Shift+Ctrl+M"}, {"EditMacroExec", "Shift+Ctrl+L"},
      {"EditOpen", "Ctrl+O"},       {"ObjectDelete", "Del"},       {"ViewSQL", "Ctrl+S"},
      {"ViewField", "Ctrl+T"},      {"ViewTemplate", "Ctrl+J"}};
  QList<TkxShortCutSetting> out;
  out.reserve(int(std::size(names)));
  for (const char* n : names) {
    TkxShortCutSetting s{QString::fromLatin1(n), QString()};
    for (const auto& d : designed)
      if (qstrcmp(d.name, n) == 0) s.Text = QString::fromLatin1(d.text);
    out.append(s);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Field tables: the stored name and kind of every field of a record.

namespace {

template <class R>
struct Field {
  const char* name;
  std::function<void(const TkxRegistry&, R&, const R&)> load;
  std::function<void(TkxRegistry&, const R&)> save;  // empty: read only
};

template <class R>
Field<R> fInt(const char* n, int R::*m, bool readOnly = false) {
  Field<R> f{n, [n, m](const TkxRegistry& g, R& r, const R& d) {
               r.*m = g.GetInteger(QLatin1String(n), d.*m);
             }, nullptr};
  if (!readOnly) f.save = [n, m](TkxRegistry& g, const R& r) { g.WriteInteger(QLatin1String(n), r.*m); };
  return f;
}

template <class R>
Field<R> fBool(const char* n, bool R::*m, bool readOnly = false) {
  Field<R> f{n, [n, m](const TkxRegistry& g, R& r, const R& d) {
               r.*m = g.GetBool(QLatin1String(n), d.*m);
             }, nullptr};
  if (!readOnly) f.save = [n, m](TkxRegistry& g, const R& r) { g.WriteBool(QLatin1String(n), r.*m); };
  return f;
}

template <class R>
Field<R> fStr(const char* n, QString R::*m, bool readOnly = false) {
  Field<R> f{n, [n, m](const TkxRegistry& g, R& r, const R& d) {
               r.*m = g.GetString(QLatin1String(n), d.*m);
             }, nullptr};
  if (!readOnly) f.save = [n, m](TkxRegistry& g, const R& r) { g.WriteString(QLatin1String(n), r.*m); };
  return f;
}

template <class R>
Field<R> fList(const char* n, QStringList R::*m) {
  return {n,
          [n, m](const TkxRegistry& g, R& r, const R& d) { r.*m = g.GetStrings(QLatin1String(n), d.*m); },
          [n, m](TkxRegistry& g, const R& r) { g.WriteStrings(QLatin1String(n), r.*m); }};
}

template <class R, class E>
Field<R> fEnum(const char* n, E R::*m, int last) {
  return {n,
          [n, m, last](const TkxRegistry& g, R& r, const R& d) {
            const int v = g.GetInteger(QLatin1String(n), int(d.*m));
            // An ordinal out of range would index past the choices of every user.
            r.*m = (v >= 0 && v <= last) ? E(v) : d.*m;
          },
          [n, m](TkxRegistry& g, const R& r) { g.WriteInteger(QLatin1String(n), int(r.*m)); }};
}

template <class R, class Sub>
Field<R> fSub(Field<Sub> f, Sub R::*m) {
  return {f.name,
          [f, m](const TkxRegistry& g, R& r, const R& d) { f.load(g, r.*m, d.*m); },
          [f, m](TkxRegistry& g, const R& r) { f.save(g, r.*m); }};
}

constexpr bool RO = true;

using O = TkxOption;
const QList<Field<O>>& mainFields() {
  static const QList<Field<O>> t = {
      fInt("TreeSort", &O::TreeSort),
      fBool("ShowLevel0", &O::ShowLevel0),
      fBool("ShowLevel1", &O::ShowLevel1),
      fBool("TypeTable", &O::ShowTable),
      fBool("TypeIndex", &O::ShowIndex),
      fBool("TypeView", &O::ShowView),
      fBool("TypeJavaS", &O::ShowJavaS),
      fBool("TypeJavaC", &O::ShowJavaC),
      fBool("TypeJavaR", &O::ShowJavaR),
      fBool("TypeProc", &O::ShowProc),
      fBool("TypeFunc", &O::ShowFunc),
      fBool("TypePack", &O::ShowPack),
      fBool("TypePackB", &O::ShowPackB),
      fBool("TypeType", &O::ShowType),
      fBool("TypeTypeB", &O::ShowTypeB),
      fBool("TypeTrigger", &O::ShowTrigger),
      fBool("TypeSeq", &O::ShowSeq),
      fBool("TypeCluster", &O::ShowCluster),
      fBool("TypeSynonym", &O::ShowSynonym),
      fBool("TypeMView", &O::ShowMView),
      fBool("TypeMViewlog", &O::ShowMViewlog),
      fBool("TypeRefresh", &O::ShowRefresh),
      fBool("TypeDBLink", &O::ShowDBLink),
      fBool("TypeLibrary", &O::ShowLibrary),
      fBool("TypeConst", &O::ShowConst),
      fEnum("OpenMode", &O::OpenMode, int(omGrant)),
      fBool("UserFirst", &O::UserFirst),
      fBool("TreeData", &O::TreeData),
      fBool("Progress", &O::Progress),
      fBool("RowSelect", &O::RowSelect),
      fBool("DelErr", &O::DelErr),
      fBool("Find", &O::Find),
      fBool("FindAuto", &O::FindAuto),
      fBool("DefaultAutoQuote", &O::DefaultAutoQuote),
      fBool("ShowDDL", &O::ShowDDL),
      fBool("CloseDDL", &O::CloseDDL),
      fBool("BackupData", &O::BackupData),
      fBool("PurgeTable", &O::PurgeTable),
      fBool("ShowStorageSource", &O::ShowStorageSource),
      fBool("ShowColumnSource", &O::ShowColumnSource),
      fBool("SaveBeforeSource", &O::SaveBeforeSrc),
      fBool("SaveBeforeSrcDialog", &O::SaveBeforeSrcDialog),
      fBool("SaveBeforeSrcRenum", &O::SaveBeforeSrcRenum),
      fBool("SaveBeforeSrcHead", &O::SaveBeforeSrcHead),
      fStr("SaveBeforeSrcDir", &O::SaveBeforeSrcDir),
      fBool("SaveAfterSource", &O::SaveAfterSrc),
      fBool("SaveAfterSrcDialog", &O::SaveAfterSrcDialog),
      fBool("SaveAfterSrcRenum", &O::SaveAfterSrcRenum),
      fBool("SaveAfterSrcHead", &O::SaveAfterSrcHead),
      fStr("SaveAfterSrcDir", &O::SaveAfterSrcDir),
      fBool("ShowFragment", &O::ShowFragment),
      fBool("ShowSqlBuilder", &O::ShowSqlBuilder, RO),
      fInt("DataFontSize", &O::DataFontSize),
      fStr("DataFontName", &O::DataFontName),
      fInt("DataShowMode", &O::DataShowMode),
      fInt("DataColWidthV", &O::DataColWidthV),
      fInt("DataColWidthH", &O::DataColWidthH),
      fBool("Draw100ColOver", &O::Draw100ColOver),
      fBool("ShowWhereGrid", &O::ShowWhereGrid),
      fBool("WhereAutoQuote", &O::WhereAutoQuote),
      fBool("ShowNull", &O::ShowNull),
      fInt("DefTopRecord", &O::DefTopRecord),
      fStr("DateFormat", &O::DateFormat),
      fStr("TimeFormat", &O::TimeDisplay),
      fInt("DefaultDateFormat", &O::NLSDateFormat),
      fBool("AddStripe", &O::AddStripe),
      fStr("GridUpdateMode", &O::GridUpdateMode),
      fInt("SQLBuf", &O::SQLBuf),
      fBool("UsePartial", &O::UsePartial),
      fInt("DiagramFontSize", &O::DiagramFontSize),
      fStr("DiagramFontName", &O::DiagramFontName),
      fInt("GridFontSize", &O::GridFontSize),
      fStr("GridFontName", &O::GridFontName),
      fEnum("PasteTitle", &O::PasteTitle, int(tmNone)),
      fInt("PasteColumn", &O::PasteColumn),
      fBool("PasteDialog", &O::PasteDialog),
      fBool("PasteCompDialog", &O::PasteCompDialog),
      fStr("FileDir", &O::FileDir),
      fStr("ExcelDir", &O::ExcelDir),
      fStr("ScrExecDir", &O::ScrExecDir),
      fStr("ExcelSheet", &O::ExcelSheet),
      fStr("ExcelForm", &O::ExcelForm),
      fInt("ExcelTop", &O::ExcelTop),
      fInt("ExcelLeft", &O::ExcelLeft),
      fStr("ExcelFormMatrix", &O::ExcelFormMatrix),
      fInt("ExcelMatrixRow", &O::ExcelMatrixRow),
      fInt("ExcelMatrixCol", &O::ExcelMatrixCol),
      fEnum("ExcelTitle", &O::ExcelTitle, int(tmNone)),
      fInt("ExcelMode", &O::ExcelMode),
      fBool("ExcelRefresh", &O::ExcelRefresh),
      fBool("ExcelDialog", &O::ExcelDialog),
      fInt("CSVLineBreak", &O::CSVLineBreak),
      fInt("CSVQuotation", &O::CSVQuotation),
      fBool("CSVRefresh", &O::CSVRefresh),
      fEnum("CSVTitle", &O::CSVTitle, int(tmNone)),
      fStr("CSVDir", &O::CSVDir),
      fInt("CrossLevel", &O::CrossLevel),
      fInt("DataGenCommit", &O::DataGenCommit),
      fInt("OutputBuf", &O::OutputBuf),
      fStr("PlanTable", &O::PlanTable),
      fStr("PlanTableID", &O::PlanTableID),
      fStr("OracleHome", &O::OracleHome),
      fStr("SQLPlus", &O::SQLPlus),
      fStr("SQLPlusOP", &O::SQLPlusOP),
      fBool("UpdateToCommit", &O::UpdateToCommit),
      fBool("UpdateMode", &O::UpdateMode),
      fBool("ScriptErrStop", &O::ScriptErrStop),
      fBool("ScriptCompDel", &O::ScriptCompDel),
      fBool("UseLowerLogin", &O::UseLowerLogin),
      fBool("UserLowerName", &O::UseLowerName),
      fBool("DebugDialog", &O::DebugDialog),
      fStr("TempDir", &O::TempDir),
      fEnum("PerformMode", &O::PerformMode, int(pmNone)),
      fInt("PerformDay", &O::PerformDay),
      fBool("PerformDialog", &O::PerformDialog),
      fStr("ExcelExt", &O::ExcelExt, RO),
      fBool("CLOB_TO_CHAR", &O::CLOB_TO_CHAR, RO),
      fInt("Encoding", &O::Encoding),
      fStr("NLS_LANG", &O::NLS_LANG),
      fList("AlertLogPas", &O::AlertLogPas),
      fInt("IdxRebuild", &O::IdxRebuild),
      fInt("SleepTime", &O::SleepTime),
      fBool("KeepAliveEnabled", &O::KeepAliveEnabled),
      fInt("KeepAliveInterval", &O::KeepAliveInterval),
      fBool("KeepAliveInvalidStandby", &O::KeepAliveInvalidStandby),
      // "CheckInternet" is handled with the older product key.
      fBool("JobHistorySchema", &O::JobHistorySchema),
      fInt("JobHistoryDay", &O::JobHistoryDay),
      fInt("JobHistoryRecord", &O::JobHistoryRecord),
      fInt("SQLMonitorExplainTimeout", &O::SQLMonitorExplainTimeout),
      fInt("SQLMonitorExcludeRECNO", &O::SQLMonitorExcludeRECNO),
  };
  return t;
}

using P = TkxPrintOption;
const QList<Field<P>>& printFields() {
  static const QList<Field<P>> t = {
      fInt("Orientation", &P::Orientation),     fInt("LeftMargin", &P::MMLeftMargin),
      fInt("TopMargin", &P::MMTopMargin),       fInt("RightMargin", &P::MMRightMargin),
      fInt("BottomMargin", &P::MMBottomMargin), fStr("FontName", &P::FontName),
      fInt("FontSize", &P::FontSize)};
  return t;
}

using S = TScriptOption;
const QList<Field<S>>& scriptFields() {
  static const QList<Field<S>> t = {
      fBool("OneScript", &S::OneScript), fBool("SubDir", &S::Dir),
      fBool("SameName", &S::SameName),   fStr("Path", &S::Path),
      fList("NameTable", &S::NameTable), fInt("Schema", &S::Owner),
      fBool("Index", &S::Index),         fBool("Insert", &S::Insert),
      fInt("InsertMode", &S::InsertMode), fBool("Pct", &S::Pct),
      fBool("Trn", &S::Trn),             fBool("Tablespace", &S::TBS),
      fBool("Storage", &S::Storage),     fBool("CacheLog", &S::CacheLog),
      fBool("ViewCol", &S::ViewCol),     fBool("ViewForce", &S::ViewForce),
      fBool("Grant", &S::Grant),         fInt("GrantMode", &S::GrantMode),
      fBool("NullLine", &S::NullLine)};
  return t;
}

using E = TExpOption;
const QList<Field<E>>& expFields() {
  static const QList<Field<E>> t = {
      fStr("FileName", &E::ExpFile),     fStr("UserID", &E::UserID),
      fInt("BufSize", &E::BufSize),      fInt("RecSize", &E::RecSize),
      fBool("Grants", &E::Grants),       fBool("Indexes", &E::Indexes),
      fBool("Rows", &E::Rows),           fBool("Constraints", &E::Constraints),
      fBool("Compress", &E::Compress),   fInt("IncType", &E::IncType),
      fBool("Record", &E::Records),      fBool("Consistent", &E::Consistent),
      fInt("Statics", &E::Statics),      fStr("ExpPgm", &E::ExpPgm),
      fBool("Background", &E::Background), fStr("LogFile", &E::LogFile)};
  return t;
}

using I = TImpOption;
const QList<Field<I>>& impFields() {
  static const QList<Field<I>> t = {
      fStr("FileName", &I::ImpFile),     fStr("UserID", &I::UserID),
      fInt("BufSize", &I::BufSize),      fInt("RecSize", &I::RecSize),
      fBool("Grants", &I::Grants),       fBool("Indexes", &I::Indexes),
      fBool("Rows", &I::Rows),           fBool("Constraints", &I::Constraints, RO),
      fInt("IncType", &I::IncType),      fStr("IndexFile", &I::IndexFile),
      fBool("Ignore", &I::Ignore),       fBool("Commit", &I::Commit),
      fBool("Destroy", &I::Destroy),     fStr("ImpPgm", &I::ImpPgm),
      fBool("Background", &I::Background), fStr("LogFile", &I::LogFile),
      fStr("UserList", &I::UserList),    fStr("TableList", &I::TableList)};
  return t;
}

using XD = TExpdpOption;
const QList<Field<XD>>& expdpFields() {
  static const QList<Field<XD>> t = {
      fStr("ExpdpDirObj", &XD::ExpdpDirObj), fStr("FileName", &XD::ExpdpFile),
      fStr("UserID", &XD::UserID),           fBool("Grants", &XD::Grants),
      fBool("Indexes", &XD::Indexes),        fBool("Rows", &XD::Rows),
      fBool("Constraints", &XD::Constraints), fStr("ExpPgm", &XD::ExpPgm),
      fBool("Background", &XD::Background),  fStr("ExpdpLogDirObj", &XD::ExpdpLogDirObj),
      fStr("LogFile", &XD::LogFile),         fStr("Parameter", &XD::Parameter)};
  return t;
}

using ID = TImpdpOption;
const QList<Field<ID>>& impdpFields() {
  static const QList<Field<ID>> t = {
      fStr("ImpdpDirObj", &ID::ImpdpDirObj),     fStr("FileName", &ID::ImpFile),
      fStr("UserID", &ID::UserID),               fBool("Grants", &ID::Grants),
      fBool("Indexes", &ID::Indexes),            fBool("Rows", &ID::Rows),
      fBool("Constraints", &ID::Constraints, RO), fStr("ImpdpInfoDirObj", &ID::ImpdpInfoDirObj),
      fStr("IndexFile", &ID::IndexFile),         fBool("Ignore", &ID::Ignore),
      fInt("IgnoreItem", &ID::IgnoreItem),       fBool("Destroy", &ID::Destroy),
      fStr("ImpPgm", &ID::ImpPgm),               fBool("Background", &ID::Background),
      fStr("ImpdpLogDirObj", &ID::ImpdpLogDirObj), fStr("LogFile", &ID::LogFile),
      fStr("UserList", &ID::UserList),           fStr("TableList", &ID::TableList),
      fBool("SkipError", &ID::SkipError),        fStr("Parameter", &ID::Parameter)};
  return t;
}

using L = TLoadOption;
const QList<Field<L>>& loadFields() {
  static const QList<Field<L>> t = {
      fStr("SaveDir", &L::SaveDir),          fBool("WriteCtlFile", &L::WriteCtlFile),
      fBool("WriteDataFile", &L::WriteDataFile), fStr("ControlFile", &L::ControlFile),
      fStr("DataFile", &L::DataFile),        fStr("LogFile", &L::LogFile),
      fStr("BadFile", &L::BadFile),          fStr("DiscardFile", &L::DiscardFile),
      fStr("UserID", &L::UserID),            fInt("Discard", &L::Discard),
      fInt("Skip", &L::Skip),                fInt("Load", &L::Load),
      fInt("Errors", &L::Errors),            fInt("Rows", &L::Rows),
      fInt("BindSize", &L::BindSize),        fBool("Direct", &L::Direct),
      fBool("Background", &L::Background),   fStr("Loader", &L::Loader)};
  return t;
}

using ST = TStatsOption;
const QList<Field<ST>>& statsFields() {
  static const QList<Field<ST>> t = {
      fStr("STATSPACK", &ST::StatsPack), fStr("REPORT", &ST::Report),
      fStr("PURGE", &ST::Purge),         fStr("TRUNCATE", &ST::Truncate)};
  return t;
}

using T = TTrcOption;
const QList<Field<T>>& trcFields() {
  static const QList<Field<T>> t = {
      fList("Path", &T::Path),          fBool("TKPROF", &T::TKProf),
      fBool("Explan", &T::ExplainPlan), fStr("PlanUser", &T::PlanUserID),
      fStr("PlanTable", &T::PlanTable), fBool("Aggregate", &T::Aggregate),
      fBool("Sys", &T::Sys),            fStr("Sort", &T::Sort),
      fStr("Print", &T::Print),         fStr("TrcPgm", &T::TrcPgm)};
  return t;
}

using C = TCompOption;
const QList<Field<C>>& compFields() {
  static const QList<Field<C>> t = {fBool("Equrl", &C::Equrl), fBool("NotEqurl", &C::NotEqurl),
                                    fBool("Only1", &C::Only1), fBool("Only2", &C::Only2)};
  return t;
}

using F = TSQLFormatOption;
const QList<Field<F>>& formatFields() {
  static const QList<Field<F>> t = {
      fInt("Indent", &F::Indent),         fInt("ItemReturn", &F::ItemReturn),
      fInt("ReservePos", &F::ReservePos), fInt("CommaPos", &F::CommaPos),
      fInt("AndPos", &F::AndPos),         fInt("ReserveTrans", &F::ReserveTrans),
      fInt("ItemTrans", &F::ItemTrans)};
  return t;
}

using D = TDBTestOption;
const QList<Field<D>>& dbtestFields() {
  static const QList<Field<D>> t = {fInt("Session", &D::Session), fInt("SpanTime", &D::SpanTime),
                                    fStr("UserId", &D::UserId), fBool("Error", &D::Error)};
  return t;
}

using ED = TkxEditorSettings;
using EI = TkxEditorSettings::Item;
const QList<Field<ED>>& editorFields() {
  static const QList<Field<ED>> t = [] {
    QList<Field<ED>> f = {
        fStr("FontName", &ED::FontName),       fInt("FontSize", &ED::FontSize),
        fInt("FontColor", &ED::FontColor),     fInt("MarginTop", &ED::MarginTop),
        fInt("MarginLeft", &ED::MarginLeft),   fInt("MarginChar", &ED::MarginChar),
        fInt("MarginLine", &ED::MarginLine),   fInt("Color", &ED::Color),
        fBool("LBarVisible", &ED::LBarVisible), fBool("LBarZeroBase", &ED::LBarZeroBase),
        fBool("LBarZeroLead", &ED::LBarZeroLead), fInt("LBarColor", &ED::LBarColor),
        fInt("LBarBkColor", &ED::LBarBkColor), fBool("RulerVisible", &ED::RulerVisible),
        fInt("RulerColor", &ED::RulerColor),   fInt("RulerBkColor", &ED::RulerBkColor),
        fInt("RulerMarkColor", &ED::RulerMarkColor), fInt("RulerSize", &ED::RulerSize),
        fBool("AutoIndent", &ED::AutoIndent),  fBool("BackSpaceUnIndent", &ED::BackSpaceUnIndent),
        fBool("FreeCaret", &ED::FreeCaret),    fBool("InTab", &ED::InTab),
        fBool("NextLine", &ED::NextLine),      fBool("TabIndent", &ED::TabIndent),
        fBool("SoftTab", &ED::SoftTab),        fInt("TabSize", &ED::TabSize),
        fBool("SelMove", &ED::SelMove),        fInt("EOFColor", &ED::EOFColor),
        fBool("EOFVisible", &ED::EOFVisible),  fInt("CRColor", &ED::CRColor),
        fBool("CRVisible", &ED::CRVisible),    fInt("ULColor", &ED::ULColor),
        fBool("ULVisible", &ED::ULVisible),    fInt("TABColor", &ED::TABColor),
        fBool("TABVisible", &ED::TABVisible),  fInt("SemiSpaceColor", &ED::SemiSpaceColor),
        fBool("SemiSpaceVisible", &ED::SemiSpaceVisible), fInt("SpaceColor", &ED::SpaceColor),
        fBool("SpaceVisible", &ED::SpaceVisible)};
    static const struct { const char* prefix; EI ED::*item; } items[] = {
        {"Comment", &ED::Comment}, {"Str", &ED::Str}, {"Symbol", &ED::Symbol}, {"Int", &ED::Int},
        {"Reserve", &ED::Reserve}, {"Hit", &ED::Hit}, {"Select", &ED::Select}};
    static QList<QByteArray> names;  // the lambdas keep pointers into these
    for (const auto& it : items) {
      const struct { const char* suffix; int kind; } parts[] = {
          {"Visible", 0}, {"Color", 1}, {"BkColor", 2}, {"Bold", 3}, {"ULine", 4}};
      for (const auto& p : parts) {
        names.append(QByteArray(it.prefix) + p.suffix);
        const char* n = names.last().constData();
        switch (p.kind) {
          case 0: f.append(fSub(fBool(n, &EI::Visible), it.item)); break;
          case 1: f.append(fSub(fInt(n, &EI::Color), it.item)); break;
          case 2: f.append(fSub(fInt(n, &EI::BkColor), it.item)); break;
          case 3: f.append(fSub(fBool(n, &EI::Bold), it.item)); break;
          case 4: f.append(fSub(fBool(n, &EI::ULine), it.item)); break;
        }
      }
    }
    f.append(fBool("WordWrap", &ED::WordWrap));
    f.append(fInt("WrapByte", &ED::WrapByte));
    return f;
  }();
  return t;
}

template <class R>
void loadFields(const TkxRegistry& reg, const QList<Field<R>>& fields, R& rec, const R& def) {
  for (const auto& f : fields) f.load(reg, rec, def);
}

template <class R>
void saveFields(TkxRegistry& reg, const QList<Field<R>>& fields, const R& rec) {
  for (const auto& f : fields)
    if (f.save) f.save(reg, rec);
}

// ---------------------------------------------------------------------------
// Defaults that depend on the folders

TkxOption defaultMain() {
  TkxOption o;
  const QString data = CommonDataFolder();
  const QString docs = DocumentsFolder();
  o.SaveBeforeSrcDir = data;
  o.SaveAfterSrcDir = data;
  o.FileDir = docs;
  o.ExcelDir = docs;
  o.CSVDir = docs;
  o.ExcelFormMatrix = data + QStringLiteral("xlsdef/kxmatrix.xlsx");
  o.TempDir = data + QStringLiteral("temp/");
  return o;
}

TScriptOption defaultScript() {
  TScriptOption o;
  o.Path = DocumentsFolder();
  return o;
}

TExpOption defaultExp() {
  TExpOption o;
  o.ExpFile = DocumentsFolder() + QStringLiteral("EXPDAT.DMP");
  o.LogFile = DocumentsFolder() + QStringLiteral("EXP.LOG");
  return o;
}

TImpOption defaultImp() {
  TImpOption o;
  o.ImpFile = DocumentsFolder() + QStringLiteral("EXPDAT.DMP");
  o.LogFile = DocumentsFolder() + QStringLiteral("IMP.LOG");
  return o;
}

TLoadOption defaultLoad() {
  TLoadOption o;
  o.SaveDir = DocumentsFolder();
  return o;
}

TStatsOption defaultStats() {
  TStatsOption o;
  o.Report = DocumentsFolder() + QStringLiteral("REPORT.LST");
  return o;
}

TTrcOption defaultTrc() {
  TTrcOption o;
  QString home = RegOracleHome;
  if (home.isEmpty()) {
    // Not handed over by the start-up code: ask the machine settings ourselves.
    try {
      TkxRegistry machine(RegRoot::HKEY_LOCAL_MACHINE, KEY_READ);
      if (machine.OpenKey(QStringLiteral("\\SOFTWARE\\ORACLE"), false))
        home = machine.GetString(QStringLiteral("ORACLE_HOME"), QString());
    } catch (...) {
    }
  }
  while (home.endsWith(QLatin1Char('/'))) home.chop(1);
  o.TrcPgm = home + QStringLiteral("/bin/tkprof");
  return o;
}

// ---------------------------------------------------------------------------
// Passwords: kept in the keyring under "<KEY>\<value>".

struct PasswordRef {
  const char* key;
  const char* value;
  QString* field;
};

QList<PasswordRef> passwordRefs() {
  return {{"EXPORT", "Pass", &ExpOption.Pass},       {"IMPORT", "Pass", &ImpOption.Pass},
          {"EXPORT_DP", "Pass", &ExpdpOption.Pass},  {"IMPORT_DP", "Pass", &ImpdpOption.Pass},
          {"LOADER", "Pass", &LoadOption.Pass},      {"TRACE", "PlanPass", &TrcOption.PlanPass},
          {"DBTEST", "Password", &DBTestOption.Password}};
}

QString secretKey(const PasswordRef& p) {
  return QLatin1String(p.key) + QLatin1Char('\\') + QLatin1String(p.value);
}

// What the keyring is known to hold (empty: nothing), so that a save does not
// ask the keyring again for passwords that did not change.
struct KnownSecrets {
  int generation = -1;
  QHash<QString, QString> values;
};

KnownSecrets& known() {
  static KnownSecrets k;
  const int g = secrets::backendGeneration();
  if (k.generation != g) {
    k.values.clear();
    k.generation = g;
  }
  return k;
}

// After the keyring failed to answer once, the run does not wait on it again
// for the remaining passwords.
void loadPasswords() {
  bool reachable = true;
  for (const auto& p : passwordRefs()) {
    const QString k = secretKey(p);
    QString value;
    if (reachable) {
      const secrets::Result r = secrets::readSecret(k);
      if (r.ok()) value = r.value;
      if (r.ok() || r.status == secrets::Status::NotFound) known().values.insert(k, value);
      if (r.status == secrets::Status::Unavailable) reachable = false;
    }
    *p.field = value;
  }
}

QStringList savePasswords() {
  QStringList notSaved;
  bool reachable = true;
  for (const auto& p : passwordRefs()) {
    const QString k = secretKey(p);
    const QString value = *p.field;
    auto it = known().values.constFind(k);
    if (it != known().values.constEnd() && *it == value) continue;
    if (!reachable) {
      if (!value.isEmpty()) notSaved << k;
      continue;
    }
    const secrets::Result r = value.isEmpty() ? secrets::deleteSecret(k) : secrets::writeSecret(k, value);
    if (r.ok() || (value.isEmpty() && r.status == secrets::Status::NotFound)) {
      known().values.insert(k, value);
      continue;
    }
    if (r.status == secrets::Status::Unavailable) reachable = false;
    if (!value.isEmpty()) notSaved << k;
  }
  return notSaved;
}

QString subKey(const char* key) { return kProductKey + QLatin1Char('\\') + QLatin1String(key); }

TDefaultReservedWords g_defaultReserved = nullptr;

constexpr int kLayoutVersion = 80004;

// Runs one key's writes as one transaction; a failure leaves that key as it
// was and is recorded, and the next key is still written.
template <class Fn>
void saveKey(TSaveOptionsResult& res, const QString& name, Fn&& fn) {
  TkxRegistry& reg = SharedRegistry();
  try {
    RegistryBatch batch;
    fn(reg);
    reg.CloseKey();
    batch.commit();
  } catch (const std::exception& e) {
    reg.CloseKey();
    res.FailedKeys << name;
    res.Errors << QString::fromUtf8(e.what());
  }
}

template <class R>
void loadRecord(const char* key, const QList<Field<R>>& fields, R& rec, const R& def) {
  TkxRegistry& reg = SharedRegistry();
  R out = def;
  try {
    if (reg.OpenKey(subKey(key), true)) loadFields(reg, fields, out, def);
  } catch (...) {
  }
  reg.CloseKey();
  rec = out;
}

bool lessCaseInsensitive(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

}  // namespace

QStringList PasswordSecretKeys() {
  QStringList out;
  for (const auto& p : passwordRefs()) out << secretKey(p);
  return out;
}

void SetDefaultReservedWordsProc(TDefaultReservedWords proc) { g_defaultReserved = proc; }

// ---------------------------------------------------------------------------
// Shortcut text form

namespace {
struct KeyName { const char* win; int key; };
const KeyName kKeyNames[] = {
    {"Esc", Qt::Key_Escape}, {"Enter", Qt::Key_Return}, {"Space", Qt::Key_Space},
    {"PgUp", Qt::Key_PageUp}, {"PgDn", Qt::Key_PageDown}, {"End", Qt::Key_End},
    {"Home", Qt::Key_Home}, {"Left", Qt::Key_Left}, {"Up", Qt::Key_Up},
    {"Right", Qt::Key_Right}, {"Down", Qt::Key_Down}, {"Ins", Qt::Key_Insert},
    {"Del", Qt::Key_Delete}, {"BkSp", Qt::Key_Backspace}, {"Tab", Qt::Key_Tab}};
}  // namespace

QString ShortCutToText(const QKeySequence& key) {
  if (key.isEmpty()) return QString();
  const QKeyCombination c = key[0];
  QString s;
  if (c.keyboardModifiers() & Qt::ShiftModifier) s += QStringLiteral("Shift+");
  if (c.keyboardModifiers() & Qt::ControlModifier) s += QStringLiteral("Ctrl+");
  if (c.keyboardModifiers() & Qt::AltModifier) s += QStringLiteral("Alt+");
  const int k = int(c.key());
  for (const auto& n : kKeyNames)
    if (n.key == k) return s + QLatin1String(n.win);
  const QString name = QKeySequence(k).toString(QKeySequence::PortableText);
  if (name.isEmpty()) return QString();
  return s + name;
}

QKeySequence TextToShortCut(const QString& text) {
  QString rest = text.trimmed();
  if (rest.isEmpty()) return QKeySequence();
  Qt::KeyboardModifiers mods;
  static const struct { const char* name; Qt::KeyboardModifier mod; } prefixes[] = {
      {"Shift+", Qt::ShiftModifier}, {"Ctrl+", Qt::ControlModifier}, {"Alt+", Qt::AltModifier}};
  for (bool more = true; more && rest.size() > 1;) {
    more = false;
    for (const auto& p : prefixes) {
      const QLatin1String n(p.name);
      if (rest.size() > n.size() && rest.startsWith(n, Qt::CaseInsensitive)) {
        mods |= p.mod;
        rest = rest.mid(n.size());
        more = true;
      }
    }
  }
  int key = 0;
  for (const auto& n : kKeyNames)
    if (rest.compare(QLatin1String(n.win), Qt::CaseInsensitive) == 0) key = n.key;
  if (!key) {
    // Letters, digits, F-keys and the platform's names for the others.
    if (rest.contains(QLatin1Char(',')) && rest.size() > 1) return QKeySequence();
    const QKeySequence seq = QKeySequence::fromString(rest, QKeySequence::PortableText);
    if (seq.count() != 1 || seq[0].keyboardModifiers() != Qt::NoModifier) return QKeySequence();
    key = int(seq[0].key());
    if (key == 0 || key == Qt::Key_unknown) return QKeySequence();
  }
  return QKeySequence(QKeyCombination(mods, Qt::Key(key)));
}

QString ShortCutActionName(const QString& valueName) {
  if (valueName == QLatin1String("EditOpen")) return QStringLiteral("actEditJumpDefine");
  if (valueName == QLatin1String("AdminContainer")) return QStringLiteral("actAdminCDB");
  if (valueName.startsWith(QLatin1String("Object")))
    return QStringLiteral("act") + valueName.mid(6);
  return QStringLiteral("act") + valueName;
}

namespace {
QHash<QString, QAction*> actionsByName(QObject* root) {
  QHash<QString, QAction*> out;
  if (!root) return out;
  for (QAction* a : root->findChildren<QAction*>())
    if (!a->objectName().isEmpty()) out.insert(a->objectName(), a);
  return out;
}
}  // namespace

void ApplyShortCuts(QObject* root) {
  const auto actions = actionsByName(root);
  for (const auto& c : ShortCuts)
    if (QAction* a = actions.value(ShortCutActionName(c.Name))) a->setShortcut(TextToShortCut(c.Text));
}

void CollectShortCuts(QObject* root) {
  const auto actions = actionsByName(root);
  for (auto& c : ShortCuts)
    if (QAction* a = actions.value(ShortCutActionName(c.Name))) c.Text = ShortCutToText(a->shortcut());
}

// ---------------------------------------------------------------------------
// LoadOptions / SaveOptions

void LoadOptions() {
  TkxRegistry& reg = SharedRegistry();
  InitCommonUnit();

  // 1. First start of this version: take the notice check from the older product.
  bool checkFromOld = false;
  bool oldCheckInternet = true;
  try {
    if (!reg.KeyExists(kProductKey)) {
      reg.SetAccess(KEY_READ);
      if (reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Quellmark\\KX13"))) {
        oldCheckInternet = !reg.GetBool(QStringLiteral("NotCheckInternet"), false);
        checkFromOld = true;
      }
    }
  } catch (...) {
  }
  reg.CloseKey();
  reg.SetAccess(KEY_ALL_ACCESS);

  // 2-3. The product key: layout version, then the main record.
  TkxOption main = defaultMain();
  const TkxOption mainDef = main;
  try {
    if (reg.OpenKey(kProductKey, true)) {
      if (reg.GetInteger(QStringLiteral("Version"), 0) < kLayoutVersion) {
        try {
          // Window layouts of an older layout would put windows out of shape.
          reg.DeleteKey(kProductKey + QStringLiteral("\\GUI"));
          reg.WriteInteger(QStringLiteral("Version"), kLayoutVersion);
        } catch (...) {
        }
      }
      loadFields(reg, mainFields(), main, mainDef);
      if (!checkFromOld) main.CheckInternet = reg.GetBool(QStringLiteral("CheckInternet"), true);
    }
  } catch (...) {
  }
  reg.CloseKey();
  if (checkFromOld) main.CheckInternet = oldCheckInternet;
  main.CodeAssist = true;
  main.TimeOracle = TimeFormatToOracle(main.TimeDisplay);
  kxOption = main;

  // 4. The further records, the shortcuts after the print options.
  loadRecord("PRINTOPTION", printFields(), kxPrintOption, TkxPrintOption());
  {
    QList<TkxShortCutSetting> cuts = ShortCuts;
    try {
      if (reg.OpenKey(subKey("SHORTCUT"), true)) {
        for (auto& c : cuts) {
          // An empty text is a shortcut the user took away, not a missing value.
          const QString t = reg.GetDataType(c.Name) == RegDataType::rdString
                                ? reg.ReadString(c.Name)
                                : c.Text;
          c.Text = ShortCutToText(TextToShortCut(t));
        }
      }
    } catch (...) {
    }
    reg.CloseKey();
    ShortCuts = cuts;
  }
  loadRecord("TEXTOUT", scriptFields(), ScriptOption, defaultScript());
  loadRecord("EXPORT", expFields(), ExpOption, defaultExp());
  loadRecord("IMPORT", impFields(), ImpOption, defaultImp());
  loadRecord("EXPORT_DP", expdpFields(), ExpdpOption, TExpdpOption());
  loadRecord("IMPORT_DP", impdpFields(), ImpdpOption, TImpdpOption());
  loadRecord("LOADER", loadFields(), LoadOption, defaultLoad());
  loadRecord("STATSPACK", statsFields(), StatsOption, defaultStats());
  loadRecord("TRACE", trcFields(), TrcOption, defaultTrc());
  loadRecord("COMP", compFields(), CompOption, TCompOption());
  {
    double v = 0;
    try {
      if (reg.OpenKey(subKey("PERFORM"), true)) v = reg.GetDateTime(QStringLiteral("LastAutoSave"), 0);
    } catch (...) {
    }
    reg.CloseKey();
    LastAutoSave = v;
  }
  {
    QStringList v;
    try {
      if (reg.OpenKey(subKey("LOCK"), true)) v = reg.GetStrings(QStringLiteral("AlertPath"), {});
    } catch (...) {
    }
    reg.CloseKey();
    AlertPath = v;
  }
  loadRecord("FORMAT", formatFields(), SQLFormatOption, TSQLFormatOption());
  loadRecord("DBTEST", dbtestFields(), DBTestOption, TDBTestOption());
  loadPasswords();

  // 5. Reserved words.
  {
    QStringList words;
    try {
      if (reg.OpenKey(subKey("RESERVE"), true)) words = reg.GetValueNames();
    } catch (...) {
    }
    reg.CloseKey();
    if (words.isEmpty() && g_defaultReserved) g_defaultReserved(words);
    std::sort(words.begin(), words.end(), lessCaseInsensitive);
    ReservedWords = words;
  }

  // 6. Editor settings; a key written before the code-assist values existed
  // is reset as a whole (with the search and replace history under it).
  {
    TkxEditorSettings ed;
    const TkxEditorSettings edDef;
    bool callOfDot = true, delayShow = true, palette = true;
    int delayTime = 800;
    try {
      const QString key = subKey("EDITOR");
      if (reg.OpenKey(key, true) && !reg.ValueExists(QStringLiteral("CodeAssistCallOfDot"))) {
        reg.CloseKey();
        reg.DeleteKey(key);
      }
      if (reg.OpenKey(key, true)) {
        loadFields(reg, editorFields(), ed, edDef);
        callOfDot = reg.GetBool(QStringLiteral("CodeAssistCallOfDot"), true);
        delayShow = reg.GetBool(QStringLiteral("CodeAssistDelayShow"), true);
        delayTime = reg.GetInteger(QStringLiteral("CodeAssistDelayTime"), 800);
        palette = reg.GetBool(QStringLiteral("ShowToolPalette"), true);
      }
    } catch (...) {
    }
    reg.CloseKey();
    EditorSettings = ed;
    CodeAssistCallOfDot = callOfDot;
    CodeAssistDelayShow = delayShow;
    CodeAssistDelayTime = delayTime;
    ShowToolPalette = palette;
  }
}

TSaveOptionsResult SaveOptions() {
  TSaveOptionsResult res;
  auto open = [](TkxRegistry& reg, const QString& key) {
    if (!reg.OpenKey(key, true))
      throw ERegistryException(QStringLiteral("レジストリキーを作成できません: ") + key);
  };
  // Passwords go to the keyring only; one it cannot keep is not saved at all.
  res.PasswordsNotSaved = savePasswords();
  // Drops any password an older layout kept in the store itself.
  auto dropPassword = [](TkxRegistry& reg, const char* value) {
    if (reg.ValueExists(QLatin1String(value))) reg.DeleteValue(QLatin1String(value));
  };

  saveKey(res, QStringLiteral("KXO21"), [&](TkxRegistry& reg) {
    open(reg, kProductKey);
    saveFields(reg, mainFields(), kxOption);
    reg.WriteBool(QStringLiteral("CheckInternet"), kxOption.CheckInternet);
    reg.WriteBool(QStringLiteral("CodeAssist"), true);
  });
  auto record = [&](const char* key, auto fields, const auto& rec, const char* pass = nullptr) {
    saveKey(res, QLatin1String(key), [&](TkxRegistry& reg) {
      open(reg, subKey(key));
      saveFields(reg, fields, rec);
      if (pass) dropPassword(reg, pass);
    });
  };
  record("PRINTOPTION", printFields(), kxPrintOption);
  saveKey(res, QStringLiteral("SHORTCUT"), [&](TkxRegistry& reg) {
    open(reg, subKey("SHORTCUT"));
    for (const auto& c : ShortCuts) reg.WriteString(c.Name, c.Text);
  });
  record("TEXTOUT", scriptFields(), ScriptOption);
  record("EXPORT", expFields(), ExpOption, "Pass");
  record("IMPORT", impFields(), ImpOption, "Pass");
  record("EXPORT_DP", expdpFields(), ExpdpOption, "Pass");
  record("IMPORT_DP", impdpFields(), ImpdpOption, "Pass");
  record("LOADER", loadFields(), LoadOption, "Pass");
  record("STATSPACK", statsFields(), StatsOption);
  record("TRACE", trcFields(), TrcOption, "PlanPass");
  record("COMP", compFields(), CompOption);
  saveKey(res, QStringLiteral("PERFORM"), [&](TkxRegistry& reg) {
    open(reg, subKey("PERFORM"));
    reg.WriteDateTime(QStringLiteral("LastAutoSave"), LastAutoSave);
  });
  saveKey(res, QStringLiteral("LOCK"), [&](TkxRegistry& reg) {
    open(reg, subKey("LOCK"));
    reg.WriteStrings(QStringLiteral("AlertPath"), AlertPath);
  });
  record("FORMAT", formatFields(), SQLFormatOption);
  record("DBTEST", dbtestFields(), DBTestOption, "Password");
  saveKey(res, QStringLiteral("EDITOR"), [&](TkxRegistry& reg) {
    open(reg, subKey("EDITOR"));
    saveFields(reg, editorFields(), EditorSettings);
    reg.WriteBool(QStringLiteral("CodeAssistCallOfDot"), CodeAssistCallOfDot);
    reg.WriteBool(QStringLiteral("CodeAssistDelayShow"), CodeAssistDelayShow);
    reg.WriteInteger(QStringLiteral("CodeAssistDelayTime"), CodeAssistDelayTime);
    reg.WriteBool(QStringLiteral("ShowToolPalette"), ShowToolPalette);
  });
  // One empty value per word; the old words go in the same transaction.
  saveKey(res, QStringLiteral("RESERVE"), [&](TkxRegistry& reg) {
    const QString key = subKey("RESERVE");
    reg.DeleteKey(key);
    open(reg, key);
    for (const QString& w : ReservedWords)
      if (!w.isEmpty()) reg.WriteString(w, QString());
  });
  return res;
}

// ---------------------------------------------------------------------------
// Workspace

void LoadWorkSpace() {
  TkxRegistry& reg = SharedRegistry();
  const QString base = subKey("WORKSPACE");
  QStringList names;
  try {
    if (reg.OpenKey(base, true)) names = reg.GetKeyNames();
  } catch (...) {
  }
  reg.CloseKey();
  // The store lists "10" before "2"; entries keep the order they were saved in.
  std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    bool okA = false, okB = false;
    const qulonglong na = a.toULongLong(&okA), nb = b.toULongLong(&okB);
    if (okA != okB) return okA;
    if (okA) return na < nb;
    return false;
  });
  QList<TkxWorkSpace> list(names.size());
  for (int i = 0; i < names.size(); ++i) {
    try {
      if (!reg.OpenKey(base + QLatin1Char('\\') + names[i], false)) continue;
      TkxWorkSpace& w = list[i];
      w.ObjectType = reg.GetInteger(QStringLiteral("ObjectType"), 45);
      w.Title = reg.GetString(QStringLiteral("Title"), QString());
      w.Schema = reg.GetString(QStringLiteral("Schema"), QString());
      w.ObjectName = reg.GetString(QStringLiteral("ObjectName"), QString());
      w.Connect = reg.GetString(QStringLiteral("Connect"), QString());
    } catch (...) {
    }
    reg.CloseKey();
  }
  WorkSpace = list;
}

void SaveWorkSpace() {
  TkxRegistry& reg = SharedRegistry();
  const QString base = subKey("WORKSPACE");
  try {
    // All or nothing: a failure leaves the entries saved before.
    RegistryBatch batch;
    reg.DeleteKey(base);
    for (int i = 0; i < WorkSpace.size(); ++i) {
      const TkxWorkSpace& w = WorkSpace[i];
      if (!reg.OpenKey(base + QLatin1Char('\\') + QString::number(i), true))
        throw ERegistryException(QStringLiteral("レジストリキーを作成できません: ") + base);
      reg.WriteInteger(QStringLiteral("ObjectType"), w.ObjectType);
      reg.WriteString(QStringLiteral("Title"), w.Title);
      reg.WriteString(QStringLiteral("Schema"), w.Schema);
      reg.WriteString(QStringLiteral("ObjectName"), w.ObjectName);
      reg.WriteString(QStringLiteral("Connect"), w.Connect);
    }
    if (!reg.CreateKey(base))
      throw ERegistryException(QStringLiteral("レジストリキーを作成できません: ") + base);
    reg.CloseKey();
    batch.commit();
  } catch (...) {
    reg.CloseKey();
    throw;
  }
}

QString TimeFormatToOracle(const QString& timeDisplay) {
  QString s = timeDisplay;
  s.replace(QStringLiteral("hh"), QStringLiteral("hh24"), Qt::CaseInsensitive);
  s.replace(QStringLiteral("mm"), QStringLiteral("mi"), Qt::CaseInsensitive);
  return s;
}

}  // namespace kx
