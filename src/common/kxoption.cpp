#include "common/kxoption.h"

#include <QRegularExpression>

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

QString TimeFormatToOracle(const QString& timeDisplay) {
  QString s = timeDisplay;
  s.replace(QStringLiteral("hh"), QStringLiteral("hh24"), Qt::CaseInsensitive);
  s.replace(QStringLiteral("mm"), QStringLiteral("mi"), Qt::CaseInsensitive);
  return s;
}

}  // namespace kx
