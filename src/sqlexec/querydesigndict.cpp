/*
 * Reads the dictionary through the caller's query for the designer's column loader and for the
 * tables-and-columns window's column and object lists. Dictionary reads open the query through
 * sqltext::OpenDictionary with owner and name bound, walk it to eof and close it, so one query
 * serves the next read. ReadDesignColumns and ReadFieldColumns chain synonym and key reads on that
 * same query. With an empty owner, ReadDesignColumns runs the given text itself instead.
 */
#include "sqlexec/querydesigndict.h"

#include <algorithm>

#include "common/dicthelpers.h"
#include "common/objtypes.h"
#include "platform/db/query.h"
#include "sqltext/dictquery.h"

namespace kx::sqlexec {

namespace {

// Joined on the owner too, so tables of other schemas get their keys.
const char* const qddKeyColumnsSql =
    "SELECT C.COLUMN_NAME FROM ALL_CONSTRAINTS K, ALL_CONS_COLUMNS C "
    "WHERE K.OWNER = :OWNER AND K.TABLE_NAME = :NAME AND K.CONSTRAINT_TYPE = 'P' "
    "AND C.OWNER = K.OWNER AND C.CONSTRAINT_NAME = K.CONSTRAINT_NAME "
    "AND C.TABLE_NAME = K.TABLE_NAME ORDER BY C.POSITION";

const char* const qddSynonymSql =
    "SELECT TABLE_OWNER, TABLE_NAME FROM ALL_SYNONYMS WHERE OWNER = :OWNER AND SYNONYM_NAME = :NAME";

const char* const qddColumnNamesSql =
    "SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME "
    "ORDER BY COLUMN_ID";

// The names of one table's columns in column order; the query is closed after the read so the
// caller can open the next one on it.
QStringList qddColumnNames(db::Query& q, const QString& owner, const QString& name) {
  QStringList out;
  sqltext::OpenDictionary(q, QString::fromLatin1(qddColumnNamesSql), {{"OWNER", owner}, {"NAME", name}});
  for (; !q.eof(); q.next()) out << q.field(0).asString();
  q.close();
  return out;
}

// Always yields the same nine fields, which ReadFieldColumns reads by position, replacing a column
// with a constant or another column when v9 or v11 is false; for dbVer 100000, CHAR_LENGTH and
// CHAR_USED are read, VIRTUAL_COLUMN is the constant 'NO', and hidden columns are not filtered.
QString qddFieldColumnsSql(int dbVer) {
  const bool v9 = dbVer >= 90000;
  const bool v11 = dbVer >= 110000;
  QString s = QStringLiteral("SELECT A.COLUMN_NAME, A.DATA_TYPE, A.DATA_LENGTH, A.DATA_PRECISION, A.DATA_SCALE, ");
  s += v9 ? QStringLiteral("A.CHAR_LENGTH, ") : QStringLiteral("A.DATA_LENGTH, ");
  s += v9 ? QStringLiteral("A.CHAR_USED, ") : QStringLiteral("'B' CHAR_USED, ");
  s += v11 ? QStringLiteral("A.VIRTUAL_COLUMN, ") : QStringLiteral("'NO' VIRTUAL_COLUMN, ");
  s += QStringLiteral("B.COMMENTS FROM ");
  s += v11 ? QStringLiteral("ALL_TAB_COLS A, ") : QStringLiteral("ALL_TAB_COLUMNS A, ");
  s += QStringLiteral("ALL_COL_COMMENTS B WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :NAME ");
  if (v11) s += QStringLiteral("AND A.HIDDEN_COLUMN = 'NO' ");
  s += QStringLiteral(
      "AND A.OWNER = B.OWNER AND A.TABLE_NAME = B.TABLE_NAME AND A.COLUMN_NAME = B.COLUMN_NAME "
      "ORDER BY A.COLUMN_ID");
  return s;
}

}  // namespace

QStringList ReadKeyColumns(db::Query& Q, const QString& Owner, const QString& Table) {
  QStringList out;
  sqltext::OpenDictionary(Q, QString::fromLatin1(qddKeyColumnsSql), {{"OWNER", Owner}, {"NAME", Table}});
  for (; !Q.eof(); Q.next()) out << Q.field(0).asString();
  Q.close();
  return out;
}

bool ResolveSynonym(db::Query& Q, QString& Owner, QString& Name, bool TryPublic) {
  const QString sql = QString::fromLatin1(qddSynonymSql);
  // The schema's own synonym wins: the PUBLIC lookup runs only when the first read found nothing.
  bool found = sqltext::OpenDictionary(Q, sql, {{"OWNER", Owner}, {"NAME", Name}});
  if (!found && TryPublic)
    found = sqltext::OpenDictionary(Q, sql, {{"OWNER", QStringLiteral("PUBLIC")}, {"NAME", Name}});
  if (found) {
    Owner = Q.field(0).asString();
    Name = Q.field(1).asString();
  }
  // Closed on both outcomes, after the target fields were copied out.
  Q.close();
  return found;
}

DesignColumns ReadDesignColumns(db::Query& Q, const QString& Owner, const QString& Name) {
  DesignColumns out;
  // Inline view: the text itself is opened and only its field names are kept; Keys stays empty, so
  // IsKey is false for every column.
  if (Owner.isEmpty()) {
    Q.close();
    Q.setSQL(Name);
    Q.open();
    out.Columns = Q.fieldNames();
    Q.close();
    return out;
  }
  QString owner = Owner, name = Name;
  out.Columns = qddColumnNames(Q, owner, name);
  // A name that has columns is never looked up as a synonym; otherwise owner and name become the
  // target, so the key read below uses the resolved table.
  if (out.Columns.isEmpty() && ResolveSynonym(Q, owner, name, true))
    out.Columns = qddColumnNames(Q, owner, name);
  const QStringList keys = ReadKeyColumns(Q, owner, name);
  for (const QString& c : out.Columns) out.Keys.push_back(keys.contains(c));
  return out;
}

// The lambda holds Q by reference, and every call of the loader reuses that one query.
DesignColumnLoader MakeDesignColumnLoader(db::Query& Q) {
  return [&Q](const QString& owner, const QString& name) { return ReadDesignColumns(Q, owner, name); };
}

std::vector<FieldColumn> ReadFieldColumns(db::Query& Q, const QString& Owner, const QString& Name,
                                          bool IsSynonym, int DBVer, const QString& Find) {
  QString owner = Owner, name = Name;
  // Only the schema's own synonym is tried here; an unresolved synonym clears owner and name
  // instead of being read as a table.
  if (IsSynonym && !ResolveSynonym(Q, owner, name, false)) {
    owner.clear();
    name.clear();
  }
  const QStringList keys = ReadKeyColumns(Q, owner, name);
  const QString semantics = GetNLSLengthSemantics(Q);
  std::vector<FieldColumn> out;
  const QString find = Find.trimmed();
  sqltext::OpenDictionary(Q, qddFieldColumnsSql(DBVer), {{"OWNER", owner}, {"NAME", name}});
  for (; !Q.eof(); Q.next()) {
    FieldColumn c;
    c.Name = Q.field(0).asString();
    // The filter runs on the fetched rows and skips names that lack the trimmed Find text.
    if (!find.isEmpty() && !c.Name.contains(find)) continue;
    if (Q.field(7).asString() == QLatin1String("YES")) {
      c.TypeText = QStringLiteral("VIRTUAL");
    } else {
      const QString type = Q.field(1).asString();
      // NULL sizes are passed on as invalid QVariants, not as converted values.
      auto val = [&Q](int i) { return Q.field(i).isNull() ? QVariant() : Q.field(i).value(); };
      const QString size =
          GetColumnSizeText(type, val(2), val(3), val(4), val(5), Q.field(6).asString(), semantics);
      c.TypeText = size.isEmpty() ? type : type + QLatin1Char('(') + size + QLatin1Char(')');
    }
    c.Comment = Q.field(8).asString();
    c.Key = keys.contains(c.Name);
    out.push_back(c);
  }
  Q.close();
  return out;
}

std::vector<FieldObject> ReadFieldObjects(db::Query& Q, const QString& Owner, bool Tables, bool Views,
                                          bool Synonyms, const QString& Find) {
  std::vector<FieldObject> out;
  // Each chosen kind adds a quoted type with a leading comma, and mid(1) cuts that comma off; with
  // Tables and Views the list is 'TABLE','VIEW'.
  QString types;
  if (Tables) types += QStringLiteral(",'TABLE'");
  if (Views) types += QStringLiteral(",'VIEW'");
  QString sql;
  if (!types.isEmpty())
    sql = QStringLiteral(
              "SELECT A.OBJECT_NAME, A.OBJECT_TYPE, B.COMMENTS FROM ALL_OBJECTS A, ALL_TAB_COMMENTS B "
              "WHERE A.OBJECT_TYPE IN (") +
          types.mid(1) +
          QStringLiteral(") AND A.OWNER = :OWNER AND A.OWNER = B.OWNER AND A.OBJECT_NAME = B.TABLE_NAME");
  if (Synonyms) {
    // Synonyms come from a second select joined by UNION, with an empty literal in the comments
    // position so both sides have three columns.
    if (!sql.isEmpty()) sql += QStringLiteral(" UNION ");
    sql += QStringLiteral(
        "SELECT A.OBJECT_NAME, A.OBJECT_TYPE, '' FROM ALL_OBJECTS A "
        "WHERE A.OBJECT_TYPE IN ('SYNONYM') AND A.OWNER = :OWNER");
  }
  if (sql.isEmpty()) return out;
  const QString find = Find.trimmed();
  sqltext::OpenDictionary(Q, sql, {{"OWNER", Owner}});
  for (; !Q.eof(); Q.next()) {
    const QString name = Q.field(0).asString();
    if (!find.isEmpty() && !name.contains(find)) continue;
    out.push_back({name, GetObjectTypeNo(Q.field(1).asString())});
  }
  Q.close();
  // Sorted by name after the read; the stable sort keeps fetch order among equal names.
  std::stable_sort(out.begin(), out.end(),
                   [](const FieldObject& a, const FieldObject& b) { return a.Name < b.Name; });
  return out;
}

}  // namespace kx::sqlexec
