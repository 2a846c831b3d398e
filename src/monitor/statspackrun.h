#pragma once
// Statspack without widgets: the snapshot levels and block of a server
// version, the section explanations, what SQL*Plus reads on its standard
// input for a report, a purge and a truncate (the logon goes separately, as a
// CONNECT, never into a file or the argument list), and the report's text.
#include <QString>
#include <QStringList>

namespace kx::monitor::statspack {

// The level entries offered for a snapshot and the level of each.
QStringList SnapLevels(int dbVer);
int SnapLevelNumber(int entryIndex);
// The anonymous block that takes a snapshot; lines end with CR LF.
QString SnapBlock(int dbVer, int level);

// The section names and their explanations at equal indexes.
void GetSectionTable(QStringList& names, QStringList& texts);

// A script path as SQL*Plus's @ command reads it (in double quotes when it
// holds a blank).
QString ScriptArgument(const QString& path);
// The report file line: quoted from 10.0 on; before it the folder and the
// name as typed.
QString ReportFileLine(const QString& reportFile, int dbVer);
// Standard-input lines after the CONNECT, each ending with LF.
QString ReportInput(const QString& script, int beginId, int endId, const QString& reportFileLine);
QString PurgeInput(const QString& script, const QString& id);
QString TruncateInput(const QString& script);
// The ids of a report run: the smaller first; false when either is negative
// or both are the same.
bool ReportRange(int a, int b, int* begin, int* end);
// The report's text as the viewer shows it: decoded by its byte-order mark,
// else as UTF-8 when it is valid UTF-8, else CP932; form feeds become blanks.
QString ReportText(const QByteArray& bytes);
// Whether a script's file name is the expected one (without regard to case).
bool IsScriptNamed(const QString& path, const QStringList& expected);

}  // namespace kx::monitor::statspack
