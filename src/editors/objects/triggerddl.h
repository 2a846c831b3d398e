#pragma once
// DML trigger definitions: the dictionary row read into a definition, the
// CREATE script written from it, and the compile-error list entries.
#include <QString>
#include <QStringList>

namespace kx::objeditors {

enum class TriggerTiming { None, Before, After, InsteadOf };

struct TriggerDefinition {
  bool isNew = true;
  QString qualifiedName;   // schema prefix + quoted name
  TriggerTiming timing = TriggerTiming::Before;
  bool onInsert = false;
  bool onDelete = false;
  bool onUpdate = false;
  QString updateColumns;   // as written after UPDATE OF
  QString oldName;         // referencing names, as typed
  QString newName;
  bool forEachRow = false;
  QString when;            // without its parentheses
  QString qualifiedTable;  // schema prefix + quoted table
  QStringList body;
};

// One row of ALL_TRIGGERS as the editor reads it.
struct TriggerRow {
  QString triggerType;     // "BEFORE EACH ROW", "INSTEAD OF", ...
  QString event;           // "INSERT OR UPDATE"
  QString tableOwner;
  QString tableName;
  QString referencing;     // "REFERENCING NEW AS NEW OLD AS OLD"
  QString when;
  QString body;
  QString actionType;      // "PL/SQL" or "CALL"
};

// Binds :OWNER, :NAME.
QString TriggerQuerySQL();
QString TriggerColumnsQuerySQL();
// Compile errors of the trigger only.
QString TriggerErrorsQuerySQL();
QString TriggerExistsSQL();

// Fills timing, events, referencing names, row flag, WHEN and body from
// the row; the update columns come from TriggerColumnsQuerySQL. A CALL
// body that cannot be read keeps `body` as it was.
void TriggerFromRow(const TriggerRow& row, TriggerDefinition& d);
// The column list of UPDATE OF as the dictionary lists it: quoted, "," joined.
QString TriggerUpdateColumnsText(const QStringList& columns);
// The referencing name after "OLD AS " / "NEW AS ".
QString TriggerReferencingName(const QString& referencing, const QString& which);

// The CREATE script; headerCount receives the number of lines before the body.
QStringList TriggerCreateScript(const TriggerDefinition& d, int* headerCount = nullptr);

// Upper case outside string literals and quoted names.
QString TriggerUpperOutsideLiterals(const QString& text);

// A compile error as the list shows it ("3,5:text"), and read back.
QString TriggerErrorItem(int line, int position, const QString& text);
void TriggerParseErrorItem(const QString& item, int* line, int* position);
// Where the caret goes for an error: row and column inside `lines`.
void TriggerErrorCaret(const QStringList& lines, int line, int position, int headerCount, int* row, int* col);

}  // namespace kx::objeditors
