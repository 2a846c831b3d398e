#pragma once
// The index editor's definition and statements without widgets: what the
// dictionary row means (kind, switches), the CREATE / ALTER / DROP INDEX
// scripts and the decision between re-creating and altering.
#include <QString>
#include <QStringList>

namespace kx {
class IStorageFrame;
}

namespace kx::tables {

enum IndexKind { ikTable = 0, ikCluster = 1, ikFunction = 2, ikDomain = 3 };

struct IndexDef {
  QString schema, name;
  int kind = ikTable;
  bool unique = false, bitmap = false, reverse = false, visible = true;
  QString tableOwner, tableName;
  QStringList columns;     // table index: key columns in order
  QString expressions;     // function-based index: one expression a line
  // A domain index (loaded as a function-based index) keeps its index type.
  QString indexTypeOwner, indexTypeName, parameters;
  bool IsDomain() const { return !indexTypeName.isEmpty(); }
  bool operator==(const IndexDef&) const = default;
};

// The kind a dictionary row shows: TABLE_TYPE CLUSTER, else INDEX_TYPE with
// FUNCTION-BASED or DOMAIN the expression kind, else the table kind.
int IndexKindOf(const QString& tableType, const QString& indexType);
// BITMAP and REVERSE as INDEX_TYPE spells them ("FUNCTION-BASED BITMAP", "NORMAL/REV").
bool IndexTypeIsBitmap(const QString& indexType);
bool IndexTypeIsReverse(const QString& indexType);

// The dictionary row of an index: columns 0 UNIQUENESS ... 19 VISIBILITY,
// then ITYP_OWNER, ITYP_NAME, PARAMETERS (domain indexes). `userForm` reads
// USER_INDEXES with :NAME alone.
QString IndexQuerySQL(int dbVer, bool dbaMode, bool userForm);
QString IndexTabColSQL();
QString IndexIdxColSQL();
QString IndexIdxExpSQL();

// The expression line of a function-based index: lines trimmed, blank ones
// skipped, joined with ", " unless the text so far ends with ",".
QString IndexExpressionList(const QString& text);

// Whether VISIBLE / INVISIBLE exists on the server (the column and the clause).
inline bool IndexHasVisibility(int dbVer) { return dbVer >= 110100; }

struct IndexDdlContext {
  int dbVer = 190000;
  QString indexPrefix;  // "SCOTT." or "" before the index name
  QString tablePrefix;  // before the table or cluster name
};

// CREATE [UNIQUE] [BITMAP] INDEX ... with the storage lines and "/".
QStringList IndexCreateScript(const IndexDef& d, const IndexDdlContext& c, const IStorageFrame* storage);
// The attribute clauses and partition statements of an existing index, and
// a visibility change as its own ALTER INDEX statement.
QStringList IndexAlterScript(const IndexDef& loaded, const IndexDef& now, const IndexDdlContext& c,
                             const IStorageFrame* storage);
QStringList IndexDropScript(const IndexDef& d);
// True when the change needs the index dropped and created again.
bool IndexNeedsCreate(const IndexDef& loaded, const IndexDef& now, bool storageIsCreate);

}  // namespace kx::tables
