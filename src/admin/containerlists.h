#pragma once
// Statements, cells and checks of the container database window and the
// pluggable database dialog, apart from their widgets.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kx::admin {

// The images of a container's tree and lists, by state.
enum PdbState { psRoot = 126, psOpen = 127, psMounted = 128, psMigrate = 132 };
// The state image of an open mode, compared after upper-casing.
int PdbStateImage(const QString& openMode);

QString PdbTreeQuery();
// The PDB list: DBA_PDBS.LOGGING is read only where the view has it (12.1.0.2).
QString PdbListQuery(int dbVerEx);
struct PdbColumn {
  QString caption;
  int width = 100;
  bool right = false;
};
QList<PdbColumn> PdbListColumns(int dbVerEx);
QString PdbInfoQuery(int dbVerEx);
// The rows of the single-PDB view: number text and name, 10 or 13 of them.
QList<QPair<QString, QString>> PdbInfoRows(int dbVerEx);
// TOTAL_SIZE in GB with two decimals and " GB"; "-------" for a zero size of
// a PDB that is not open.
QString PdbTotalSize(const QString& totalSize, bool notOpen);
// A raw GUID as upper-case hexadecimal digits, two per byte.
QString PdbGuidText(const QByteArray& raw);
// The data and temporary files of every PDB, or of the one bound as :DB_NAME.
QString PdbDataFileQuery(bool onePdb);
// A file size in the unit ("TB" ... "B"): two decimals with separators, whole bytes for "B".
QString PdbFileSize(const QString& bytes, const QString& unit);

QString PdbOpenSQL(const QString& name, const QString& openMode, bool restricted, bool force);
QString PdbCloseSQL(const QString& name, bool immediate);
QString PdbDropSQL(const QString& name, bool includingDatafiles);
QString PdbUnplugSQL(const QString& name, const QString& xmlFile);
QString PdbModeQuery();

// How the pluggable database dialog creates a PDB.
enum TPdbProcMode { ppNomal, ppClone, ppPlugin, ppProxy };

// What the dialog's controls hold.
struct PdbCreateInput {
  TPdbProcMode mode = ppNomal;
  QString name;
  // new from the seed
  QString adminUser, password1, password2, defaultTablespace;
  // clone: the source and the link chosen (empty: "(未使用)")
  QString sourcePdb, dbLink;
  // plug-in: the manifest and the path pairs (the grid's data rows, its last empty row included)
  QString xmlFile;
  bool convertPaths = false;
  QList<QPair<QString, QString>> pathRows;
  // proxy
  QString proxyLink, refDbName, port;
  // every mode
  QString createDir;
  bool limitTotal = false, limitTemp = false;
  QString totalSize = QStringLiteral("0"), totalUnit = QStringLiteral("GB");
  QString tempSize = QStringLiteral("0"), tempUnit = QStringLiteral("GB");
  bool convertFiles = false;
  QList<QPair<QString, QString>> fileRows;  // the file grid's data rows
};

// The first failing input check: its message and the name of the control to
// focus; an empty message when the input is complete.
struct PdbInputCheck {
  QString message;
  QString control;
  bool ok() const { return message.isEmpty(); }
};
PdbInputCheck CheckPdbInput(const PdbCreateInput& in);
// The CREATE PLUGGABLE DATABASE lines; `indent` blanks per level.
QStringList PdbCreateSource(const PdbCreateInput& in, int indent);
// The unit letter of a size unit ("MB" "M", "B" nothing).
QString PdbSizeUnitLetter(const QString& unit);
// The clone's name of a file: "_CLONE" before the extension of the file's
// own name, or at its end when it has none; the folder is never touched.
QString PdbCloneFileName(const QString& path);
// The data and temporary files of the PDB bound as :PDB_NAME.
QString PdbFilesQuery();

}  // namespace kx::admin
