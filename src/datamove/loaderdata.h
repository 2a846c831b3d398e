#pragma once
// The loader window's logic without widgets: the control file and the data
// query of a table, one data-file line of a row, and LOAD.PRM.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "platform/text/encoding.h"

class QIODevice;
namespace kx::db { class Query; }

namespace kx::datamove {

struct LoaderColumn {
  QString name;
  QString dataType;
  bool isVirtual = false;
  int columnId = 0;
};

// The column query of a table (binds :OWNER, :NAME); system-generated hidden
// columns are left out.
QString LoaderColumnQuery(int dbVer);

struct LoaderTable {
  QStringList controlLines;  // the control file
  QString selectList;        // the data query's select list
  QList<int> datePositions;  // 1-based select positions holding formatted dates
};

// The control file and data query pieces of OWNER.TABLE for the file
// encoding option (0 ANSI, 2 UTF-8, 3 UTF-16LE, 4 UTF-16BE).
LoaderTable BuildLoaderTable(const QString& owner, const QString& table, const std::vector<LoaderColumn>& columns,
                             int encodingOption);
// SELECT <list> FROM "OWNER"."TABLE".
QString LoaderDataQuery(const QString& owner, const QString& table, const QString& selectList);

// One value of a data line: how a field is written.
enum class LoaderValue { Null, Quoted, Plain };
// A data line: every value followed by ",". A quoted value has its double
// quotes doubled; an empty quoted value is written as a blank in quotes.
QString LoaderDataLine(const std::vector<std::pair<LoaderValue, QString>>& values);

// Writes the data lines of every row of the open query (built from `table`'s
// select list) to `out` in `encoding`, lines joined by CR LF, the last one
// without. Only one rowset and one block of text are held at a time, however
// many rows there are. Returns the number of character values holding a line
// break; raises std::runtime_error when the file cannot be written.
int WriteLoaderData(db::Query& q, const LoaderTable& table, text::Encoding encoding, QIODevice& out);

struct LoadSettings {
  QString controlFile, dataFile, logFile, badFile, discardFile;
  QString discard, skip, load, errors, rows, bindSize;  // the number boxes' texts
  bool direct = false;
};
// The lines of LOAD.PRM.
QStringList LoadParameterLines(const LoadSettings& s);

}  // namespace kx::datamove
