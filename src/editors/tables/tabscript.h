#pragma once
// A table's rows as INSERT statements and its indexes' CREATE scripts, for
// the table editor's script export. No window: the table editor passes its
// connection, the table, its columns (virtual ones marked) and the target
// name the statements use.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QIODevice;

namespace kx {
class IObjectListWindow;
namespace db {
class Connection;
class Field;
}  // namespace db
}  // namespace kx

namespace kx::tables {

struct TabScriptColumn {
  QString name;
  bool isVirtual = false;
};

// The Oracle mask of the program's date display format ("yyyy/MM/dd" ->
// "YYYY/MM/DD"); values are written with the display format, so the mask
// reads them back.
QString OracleDateMask(const QString& displayFormat);

// The literal of one value, by its kind. A LOB or LONG RAW value too long
// for a literal is refused: `refusal` gets the reason and the result is empty.
QString TabScriptValue(const db::Field& f, const QString& dateFormat, QString* refusal);

// "(A,B)" without the virtual columns when there is one, else empty.
QString TabScriptColumnList(const QList<TabScriptColumn>& cols);
// One INSERT statement and "/": values of the non-virtual columns in order,
// a new line once a line has passed 70 characters.
QStringList TabScriptInsert(const QString& target, const QList<TabScriptColumn>& cols, const QStringList& values);

struct TabScriptOptions {
  int insertMode = 0;      // 0 into the script, 1 a data file per table, 2 one shared data file
  bool oneScript = false;
  bool dir = false;        // subfolders per object type
  QString path;            // output folder, ending in "/"
  bool tree1 = false;      // the object tree lists users first
  QString dateFormat = QStringLiteral("yyyy/MM/dd");
};

// The data file of a table's rows (modes 1 and 2), inside `path`; empty for
// mode 0 or one script. Names from the database are cleaned first.
QString TabScriptDataFile(const TabScriptOptions& o, const QString& schema, const QString& table);

// Reads the rows of schema.table and writes one INSERT statement per row to
// `stream` or to the data file. Returns the number of rows written; raises
// EAbort after a message when a value cannot be written as a literal.
int WriteTableRows(db::Connection& conn, const QString& schema, const QString& table, const QString& target,
                   const QList<TabScriptColumn>& cols, QIODevice& stream, const TabScriptOptions& o);

// The CREATE script of each index (owner, name) in order; an index that
// fails is left out.
void WriteIndexScripts(IObjectListWindow* owner, const QList<QPair<QString, QString>>& indexes, QIODevice& stream);

}  // namespace kx::tables
