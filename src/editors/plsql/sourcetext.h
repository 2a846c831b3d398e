#pragma once
// The text logic of the stored-program source editor, free of widgets: the
// stored ALL_SOURCE rows turned into the one CREATE OR REPLACE statement
// that recreates the program, the skeletons of new programs, renaming a new
// program inside its text, the compile-error entries and where they point,
// and the DROP statement.
#include <QList>
#include <QString>
#include <QStringList>

namespace kx::plsql {

// The object type codes the source editor serves.
bool IsSourceType(int objType);
// The codes whose header carries "BODY " before the qualifier.
bool IsBodyType(int objType);

struct SourceLoad {
  int objType = 0;
  QString schema;     // as the schema box holds it
  QString name;       // as the name box holds it (stored case)
  QString qualifier;  // "APP." or empty (decided by the caller's mode)
  // Normalise the header (off in script mode when the owner is left out).
  bool normaliseHeader = true;
};

// The editor text of a stored program: `rows` are the TEXT values of its
// ALL_SOURCE rows in LINE order (a trailing line feed per row is dropped).
// The last line is "/".
QStringList SourceStatement(const QStringList& rows, const SourceLoad& load);

// The header line of a stored program, as step of SourceStatement: the
// keyword, one blank, the qualifier (and "BODY " for bodies) and the name.
// Returns false (lines untouched) when no line holds the name.
bool NormaliseHeader(QStringList& lines, int objType, const QString& name, const QString& qualifier);

// The lines a new program starts with; schema and name already quoted.
QStringList SourceSkeleton(int objType, const QString& quotedSchema, const QString& quotedName);

// A new program's schema box was left: the first line holding the old
// quoted schema and "." gets the new one. False when nothing changed.
bool RenameSchemaInText(QStringList& lines, const QString& oldQuoted, const QString& newQuoted);
// A new program's name box was left: "." and the old quoted name becomes "."
// and the new one on the first line holding it; for procedures, functions
// and packages also the name after the last END.
bool RenameNameInText(QStringList& lines, int objType, const QString& oldQuoted, const QString& newQuoted);

// One compile error as ALL_ERRORS gives it.
struct CompileError {
  int line = 0;
  int position = 0;
  QString text;
};
// "PL/SQL: Statement ignored" only follows another error: not listed.
bool IsListedError(const QString& text);
// "LINE,POSITION:TEXT".
QString ErrorEntry(const CompileError& e);

struct TextPoint {
  int row = 0;
  int col = 0;
};
// Where an error entry points in the editor's lines (0-based row and
// column, kept inside the text).
TextPoint ErrorTarget(const QString& entry, const QStringList& lines);

// "DROP PROCEDURE APP.P1" and so on (" FORCE" for a type when asked).
QString SourceDropStatement(int objType, const QString& schema, const QString& name, bool force = false);

}  // namespace kx::plsql
