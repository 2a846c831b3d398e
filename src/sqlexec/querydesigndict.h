#pragma once
// Dictionary reads of the query designer and the tables-and-columns window,
// run on a query of the caller's connection. Owners and names always go as
// binds.
#include <QString>
#include <QStringList>
#include <vector>

#include "sqlexec/querydesign.h"

namespace kx {
namespace db { class Query; }

namespace sqlexec {

// The primary-key columns of a table of any schema, in key order.
QStringList ReadKeyColumns(db::Query& Q, const QString& Owner, const QString& Table);

// A synonym's target: the schema's own synonym first, then (when
// TryPublic) a PUBLIC one. False when there is none; Owner and Name then
// stay as they were.
bool ResolveSynonym(db::Query& Q, QString& Owner, QString& Name, bool TryPublic);

// The columns of a designer box in column order with their key marks; a
// name without columns is tried as a synonym. With an empty Owner, Name is
// the text of an inline view and the columns are its result's field names.
DesignColumns ReadDesignColumns(db::Query& Q, const QString& Owner, const QString& Name);
// A loader for QueryDesign over the query (which must outlive the design).
DesignColumnLoader MakeDesignColumnLoader(db::Query& Q);

// One row of the tables-and-columns window's column list.
struct FieldColumn {
  QString Name;
  QString TypeText;  // e.g. "VARCHAR2(10)", "DATE", "VIRTUAL"
  QString Comment;
  bool Key = false;
};

// The columns of an object shown in the tables-and-columns window: a
// synonym (IsSynonym) is resolved in Owner's schema first. Columns whose
// name does not contain Find (case-sensitive, when not blank) are left out.
// DBVer selects the dictionary form (e.g. 110200).
std::vector<FieldColumn> ReadFieldColumns(db::Query& Q, const QString& Owner, const QString& Name,
                                          bool IsSynonym, int DBVer, const QString& Find = {});

// One object of the tables-and-columns window's table list.
struct FieldObject {
  QString Name;
  int TypeNo = 0;  // object type code: 45 table, 47 view, 60 synonym
};

// The tables, views and synonyms (as chosen) of a schema, sorted by name.
// Names that do not contain Find (case-sensitive, when not blank) are left
// out. Nothing is read when no kind is chosen.
std::vector<FieldObject> ReadFieldObjects(db::Query& Q, const QString& Owner, bool Tables, bool Views,
                                          bool Synonyms, const QString& Find = {});

}  // namespace sqlexec
}  // namespace kx
