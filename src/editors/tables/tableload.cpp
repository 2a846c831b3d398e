#include "editors/tables/tableload.h"

#include "common/dicthelpers.h"
#include "common/kxutils.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

namespace kx::tables {
namespace {

QString tldVer(int have, int bound, const QString& a, const QString& b) { return have >= bound ? a : b; }

struct TableLoadCloser {
  db::Query& q;
  ~TableLoadCloser() {
    try {
      q.close();
    } catch (...) {
    }
  }
};

QString tldStr(db::Query& q, int i) { return q.field(i).isNull() ? QString() : q.field(i).asString(); }
QVariant tldVal(db::Query& q, int i) { return q.field(i).isNull() ? QVariant() : q.field(i).value(); }

}  // namespace


TableQueryTexts TableQuerySQL(int dbVer, int dbVerEx, bool dbaMode) {
  TableQueryTexts t;
  const QString compression = dbVerEx >= 9020003 ? QStringLiteral(", A.COMPRESSION ") : QStringLiteral(", ''");
  t.table = QStringLiteral(
                "SELECT B.COMMENTS, A.CLUSTER_NAME, A.PCT_FREE, A.PCT_USED, A.INI_TRANS, A.MAX_TRANS, A.TABLESPACE_NAME, "
                "A.INITIAL_EXTENT, A.NEXT_EXTENT, A.MIN_EXTENTS, A.MAX_EXTENTS, A.PCT_INCREASE, ") +
            tldVer(dbVer, 70200, QStringLiteral("A.FREELISTS, A.FREELIST_GROUPS, "),
                QStringLiteral("' ' FREELISTS, ' ' FREELIST_GROUPS, ")) +
            tldVer(dbVer, 80000, QStringLiteral("A.BUFFER_POOL, A.LOGGING, "), QStringLiteral("' ' BUFFER_POOL, ' ' LOGGING, ")) +
            QStringLiteral("A.CACHE, ") +
            tldVer(dbVer, 80100, QStringLiteral("A.DURATION, A.TEMPORARY, A.ROW_MOVEMENT, A.IOT_TYPE "),
                QStringLiteral("' ' DURATION, ' ' TEMPORARY, ' ' ROW_MOVEMENT, A.IOT_TYPE ")) +
            compression +
            QStringLiteral("FROM ALL_TABLES A, ALL_TAB_COMMENTS B WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :NAME "
                           "AND A.OWNER = B.OWNER AND A.TABLE_NAME = B.TABLE_NAME");
  t.objectTable = QStringLiteral(
                      "SELECT B.COMMENTS, A.CLUSTER_NAME, A.PCT_FREE, A.PCT_USED, A.INI_TRANS, A.MAX_TRANS, "
                      "A.TABLESPACE_NAME, A.INITIAL_EXTENT, A.NEXT_EXTENT, A.MIN_EXTENTS, A.MAX_EXTENTS, A.PCT_INCREASE, "
                      "A.FREELISTS, A.FREELIST_GROUPS, A.BUFFER_POOL, A.LOGGING, A.CACHE, A.TABLE_TYPE_OWNER, A.TABLE_TYPE, "
                      "A.ROW_MOVEMENT, A.IOT_TYPE ") +
                  compression +
                  QStringLiteral("FROM ALL_OBJECT_TABLES A, ALL_TAB_COMMENTS B WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :NAME "
                                 "AND A.OWNER = B.OWNER AND A.TABLE_NAME = B.TABLE_NAME");
  t.column = QStringLiteral("SELECT A.COLUMN_NAME, A.DATA_TYPE, ") +
             tldVer(dbVer, 80000, QStringLiteral("A.DATA_TYPE_OWNER, "), QStringLiteral("' ' DATA_TYPE_OWNER, ")) +
             QStringLiteral("A.DATA_LENGTH, A.DATA_PRECISION, A.DATA_SCALE, DECODE(A.NULLABLE, 'Y', '', '1'), A.DATA_DEFAULT, B.COMMENTS, ") +
             tldVer(dbVer, 90000, QStringLiteral("A.CHAR_LENGTH, "), QStringLiteral("A.DATA_LENGTH, ")) +
             tldVer(dbVer, 90000, QStringLiteral("A.CHAR_USED, "), QStringLiteral("'B' CHAR_USED, ")) +
             tldVer(dbVer, 110000, QStringLiteral("A.VIRTUAL_COLUMN, "), QStringLiteral("'NO' VIRTUAL_COLUMN, ")) +
             tldVer(dbVer, 120000, QStringLiteral("A.DEFAULT_ON_NULL, C.GENERATION_TYPE, C.IDENTITY_OPTIONS "),
                 QStringLiteral("'NO' DEFAULT_ON_NULL, NULL GENERATION_TYPE, NULL IDENTITY_OPTIONS ")) +
             QStringLiteral("FROM ") + tldVer(dbVer, 110000, QStringLiteral("ALL_TAB_COLS A, "), QStringLiteral("ALL_TAB_COLUMNS A, ")) +
             tldVer(dbVer, 120000, QStringLiteral("ALL_COL_COMMENTS B, ALL_TAB_IDENTITY_COLS C "), QStringLiteral("ALL_COL_COMMENTS B ")) +
             QStringLiteral("WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :TABLENAME AND A.OWNER = B.OWNER AND A.TABLE_NAME = B.TABLE_NAME "
                            "AND A.COLUMN_NAME = B.COLUMN_NAME ") +
             tldVer(dbVer, 120000,
                 QStringLiteral("AND A.OWNER = C.OWNER(+) AND A.TABLE_NAME = C.TABLE_NAME(+) AND A.COLUMN_NAME = C.COLUMN_NAME(+) "),
                 QString()) +
             tldVer(dbVer, 110000, QStringLiteral("AND A.HIDDEN_COLUMN = 'NO' "), QString()) + QStringLiteral("ORDER BY A.COLUMN_ID");
  t.const1 = QStringLiteral("SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, SEARCH_CONDITION, R_OWNER, R_CONSTRAINT_NAME, DELETE_RULE, STATUS, ") +
             tldVer(dbVer, 80000, QStringLiteral("GENERATED "), QStringLiteral("' ' GENERATED ")) +
             QStringLiteral("FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER AND TABLE_NAME = :TABLENAME ORDER BY CONSTRAINT_NAME");
  t.const2 = QStringLiteral("SELECT OWNER, INDEX_NAME, UNIQUENESS, ") +
             tldVer(dbVer, 80000, QStringLiteral("INDEX_TYPE "), QStringLiteral("' ' INDEX_TYPE ")) + QStringLiteral(",") +
             tldVer(dbVer, 110000, QStringLiteral("VISIBILITY "), QStringLiteral("' ' VISIBILITY ")) +
             QStringLiteral("FROM ALL_INDEXES WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :TABLENAME ORDER BY INDEX_NAME");
  t.idxExp = QStringLiteral(
      "SELECT A.COLUMN_EXPRESSION, B.DESCEND FROM ALL_IND_EXPRESSIONS A, ALL_IND_COLUMNS B WHERE A.INDEX_OWNER = :OWNER "
      "AND A.INDEX_NAME = :NAME AND B.INDEX_OWNER = :OWNER AND B.INDEX_NAME = :NAME AND A.COLUMN_POSITION = B.COLUMN_POSITION "
      "AND B.COLUMN_NAME = :COLUMN_NAME ORDER BY A.COLUMN_POSITION");
  t.const3 = QStringLiteral(
      "SELECT OWNER, TRIGGER_NAME, STATUS FROM ALL_TRIGGERS WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :TABLENAME "
      "ORDER BY TRIGGER_NAME");
  t.nested = QStringLiteral(
      "SELECT PARENT_TABLE_COLUMN, TABLE_NAME FROM ALL_NESTED_TABLES WHERE OWNER = :OWNER AND PARENT_TABLE_NAME = :NAME");
  t.constRef = QStringLiteral(
      "SELECT A.OWNER, A.CONSTRAINT_NAME FROM ALL_CONSTRAINTS A, ALL_CONSTRAINTS B WHERE A.R_OWNER = B.OWNER "
      "AND A.R_CONSTRAINT_NAME = B.CONSTRAINT_NAME AND B.OWNER = :OWNER AND B.TABLE_NAME = :NAME");
  t.lob = QStringLiteral(
              "SELECT A.COLUMN_NAME, A.SEGMENT_NAME, B.TABLESPACE_NAME,  A.IN_ROW, A.CHUNK, A.PCTVERSION, A.CACHE, A.LOGGING, "
              "B.INITIAL_EXTENT / 1024, B.NEXT_EXTENT / 1024, B.MIN_EXTENTS, B.MAX_EXTENTS, B.PCT_INCREASE, B.FREELISTS, "
              "B.FREELIST_GROUPS, B.BUFFER_POOL, A.INDEX_NAME ") +
          tldVer(dbVer, 210000, QStringLiteral(", J.DATA_TYPE "), QString()) + QStringLiteral("FROM ALL_LOBS A, ") +
          (dbaMode ? QStringLiteral("DBA_SEGMENTS B ") : QStringLiteral("USER_SEGMENTS B ")) +
          (dbVer >= 210000 ? (dbaMode ? QStringLiteral(", DBA_JSON_COLUMNS J ") : QStringLiteral(", USER_JSON_COLUMNS J ")) : QString()) +
          QStringLiteral("WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :NAME AND A.SEGMENT_NAME = B.SEGMENT_NAME "
                         "AND B.SEGMENT_TYPE = 'LOBSEGMENT'") +
          (dbaMode ? QStringLiteral(" AND A.OWNER = B.OWNER") : QString()) +
          (dbVer >= 210000 ? QStringLiteral(" AND A.TABLE_NAME = J.TABLE_NAME(+) AND A.COLUMN_NAME = J.COLUMN_NAME(+)") +
                                 (dbaMode ? QStringLiteral(" AND A.OWNER = J.OWNER(+)") : QString())
                           : QString());
  return t;
}

QString TableIdentityClause(const QString& generationType, const QString& identityOptions, int dbVer) {
  const QStringList items = identityOptions.split(QLatin1Char(','));
  auto value = [&](int k) -> QString {
    const QString it = items.value(k - 1);
    const int colon = int(it.indexOf(QLatin1Char(':')));
    return colon < 0 ? QString() : it.mid(colon + 2);
  };
  QString s = QStringLiteral("START WITH ") + value(1) + QStringLiteral(" INCREMENT BY ") + value(2) +
              QStringLiteral(" MAXVALUE ") + value(3) + QStringLiteral(" MINVALUE ") + value(4);
  s += value(5) == QLatin1String("Y") ? QStringLiteral(" CYCLE") : QStringLiteral(" NOCYCLE");
  s += value(6) != QLatin1String("0") ? QStringLiteral(" CACHE ") + value(6) : QStringLiteral(" NOCACHE");
  s += value(7) == QLatin1String("Y") ? QStringLiteral(" ORDER") : QStringLiteral(" NOORDER");
  if (dbVer >= 180000) {
    if (value(8) != QLatin1String("Y"))
      s += QStringLiteral(" NOSCALE");
    else
      s += value(9) == QLatin1String("Y") ? QStringLiteral(" SCALE EXTEND") : QStringLiteral(" SCALE NOEXTEND");
    s += value(11) == QLatin1String("Y") ? QStringLiteral(" KEEP") : QStringLiteral(" NOKEEP");
  }
  // The options stand in parentheses: Oracle's identity clause takes them only so.
  return QStringLiteral("GENERATED ") + generationType + QStringLiteral(" AS IDENTITY (") + s + QStringLiteral(")");
}

QString TableDefaultCell(const QString& defaultOnNull, const QString& dataDefault, const QString& generationType,
                         const QString& identityOptions, int dbVer) {
  QString s;
  if (dbVer >= 120000 && !generationType.isEmpty()) {
    // BY DEFAULT ON NULL keeps its ON NULL: without it a re-created column
    // would stop filling NULLs.
    const QString gen = generationType == QLatin1String("BY DEFAULT") && defaultOnNull == QLatin1String("YES")
                            ? QStringLiteral("BY DEFAULT ON NULL")
                            : generationType;
    s = TableIdentityClause(gen, identityOptions, dbVer);
  } else {
    s = (defaultOnNull == QLatin1String("YES") ? QStringLiteral("ON NULL ") : QString()) + dataDefault.trimmed();
  }
  return s == QLatin1String("NULL") ? QString() : s;
}

TableLoader::TableLoader(db::Connection* conn, const TableContext& ctx, bool dbaMode)
    : conn_(conn), ctx_(ctx), dba_(dbaMode), texts_(TableQuerySQL(ctx.dbVer, ctx.dbVerEx, dbaMode)),
      q_(new db::Query(conn)), q2_(new db::Query(conn)) {}

TableLoader::~TableLoader() {
  delete q_;
  delete q2_;
}

db::Query& TableLoader::Open(const QString& sql, const QStringList& names, const QStringList& values) {
  db::Query& q = *q_;
  q.close();
  q.setExpansion(false);
  q.options().paramCreate = true;
  q.setSQL(sql);
  for (int i = 0; i < names.size(); ++i) q.paramByName(names[i]).setAsWideString(values.value(i));
  q.open();
  return q;
}

bool TableLoader::LoadAttributes(const QString& schema, const QString& name, TableAttributes& a) {
  const QStringList names{QStringLiteral("OWNER"), QStringLiteral("NAME")};
  {
    db::Query& q = Open(texts_.table, names, {schema, name});
    TableLoadCloser c{q};
    if (!q.eof()) {
      a.fields.clear();
      for (int i = 0; i < q.fieldCount(); ++i) a.fields << tldStr(q, i);
      return true;
    }
  }
  if (ctx_.dbVer < 80000) return false;
  db::Query& q = Open(texts_.objectTable, names, {schema, name});
  TableLoadCloser c{q};
  if (q.eof()) return false;
  a.fields.clear();
  for (int i = 0; i < q.fieldCount(); ++i) a.fields << tldStr(q, i);
  a.typeSchema = a.fields.value(17);
  a.typeName = a.fields.value(18);
  return true;
}

void TableLoader::LoadColumns(const QString& schema, const QString& name, const QString& lengthSemantics,
                              TableModel& m) {
  m.columns.Clear();
  m.nestedFlag = false;
  db::Query& q = Open(texts_.column, {QStringLiteral("OWNER"), QStringLiteral("TABLENAME")}, {schema, name});
  TableLoadCloser c{q};
  int r = 0;
  for (; !q.eof(); q.next()) {
    ++r;
    const QString typeOwner = tldStr(q, 2).trimmed();
    if (!typeOwner.isEmpty()) m.nestedFlag = true;
    QString type;
    if (tldStr(q, 11) == QLatin1String("YES"))
      type = QStringLiteral("VIRTUAL");
    else
      type = (typeOwner.isEmpty() ? QString() : ctx_.Prefix(typeOwner, schema)) + tldStr(q, 1);
    const QString size = GetColumnSizeText(tldStr(q, 1), tldVal(q, 3), tldVal(q, 4), tldVal(q, 5), tldVal(q, 9), tldStr(q, 10), lengthSemantics);
    const QString gen = tldStr(q, 13);
    const QString def = TableDefaultCell(tldStr(q, 12), tldStr(q, 7), gen, tldStr(q, 14), ctx_.dbVer);
    m.columns.AddRow({QString(), tldStr(q, 0), type, size, tldStr(q, 6), def, tldStr(q, 8)}, r,
                     ctx_.dbVer >= 120000 && !gen.isEmpty());
  }
}

void TableLoader::LoadTree(const QString& schema, const QString& name, TableModel& m, QStringList& primary) {
  m.tree.entries.clear();
  primary.clear();
  if (m.isNew) return;
  QList<TableTreeEntry> cons, idx, trg;
  struct Row {
    QString name, type, cond, rOwner, rName, rule, status, generated;
  };
  QList<Row> rows;
  {
    db::Query& q = Open(texts_.const1, {QStringLiteral("OWNER"), QStringLiteral("TABLENAME")}, {schema, name});
    TableLoadCloser c{q};
    for (; !q.eof(); q.next())
      rows.append({tldStr(q, 0), tldStr(q, 1), tldStr(q, 2), tldStr(q, 3), tldStr(q, 4), tldStr(q, 5), tldStr(q, 6), tldStr(q, 7)});
  }
  auto consColumns = [&](const QString& constraint) {
    QStringList cols;
    db::Query& q = Open(QStringLiteral("SELECT COLUMN_NAME FROM ALL_CONS_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME "
                                       "AND CONSTRAINT_NAME = :CONST ORDER BY POSITION"),
                        {QStringLiteral("OWNER"), QStringLiteral("NAME"), QStringLiteral("CONST")}, {schema, name, constraint});
    TableLoadCloser c{q};
    for (; !q.eof(); q.next()) cols << tldStr(q, 0);
    return cols;
  };
  auto quotedJoin = [](const QStringList& l) {
    QStringList out;
    for (const QString& s : l) out << QuoteName(s);
    return out.join(QStringLiteral(", "));
  };
  for (const Row& row : rows) {
    TableTreeEntry e;
    e.root = ttConstraint;
    e.name = row.name;
    e.image = kTableImgConstraint;
    if (row.type == QLatin1String("C")) {
      const bool systemNotNull = ctx_.dbVer >= 80000
                                     ? row.cond.contains(QLatin1String("IS NOT NULL")) && !row.generated.contains(QLatin1String("USER"))
                                     : row.cond.contains(QLatin1String("NOT NULL"));
      if (systemNotNull) continue;
      e.sub = {QStringLiteral("CHECK"), QStringLiteral("(") + row.cond + QStringLiteral(")"), row.status};
      cons.append(e);
    } else if (row.type == QLatin1String("P")) {
      primary = consColumns(row.name);
      e.sub = {QStringLiteral("PRIMARY KEY"), QStringLiteral("(") + quotedJoin(primary) + QStringLiteral(")"), row.status};
      cons.prepend(e);
    } else if (row.type == QLatin1String("U")) {
      e.sub = {QStringLiteral("UNIQUE"), QStringLiteral("(") + quotedJoin(consColumns(row.name)) + QStringLiteral(")"), row.status};
      cons.append(e);
    } else if (row.type == QLatin1String("R")) {
      QString param = QStringLiteral("(") + quotedJoin(consColumns(row.name)) + QStringLiteral(") REFERENCES ");
      QString refOwner, refTable;
      QStringList refCols;
      {
        db::Query& q = Open(QStringLiteral("SELECT OWNER, TABLE_NAME, COLUMN_NAME FROM ALL_CONS_COLUMNS WHERE OWNER = :OWNER "
                                           "AND CONSTRAINT_NAME = :NAME ORDER BY POSITION"),
                            {QStringLiteral("OWNER"), QStringLiteral("NAME")}, {row.rOwner, row.rName});
        TableLoadCloser c{q};
        for (; !q.eof(); q.next()) {
          if (refTable.isEmpty()) {
            refOwner = tldStr(q, 0);
            refTable = tldStr(q, 1);
          }
          if (!tldStr(q, 2).isEmpty()) refCols << tldStr(q, 2);
        }
      }
      if (refTable.isEmpty()) {
        // The key's columns are not visible: the constraint itself may be.
        db::Query& q = Open(QStringLiteral("SELECT OWNER, TABLE_NAME FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER "
                                           "AND CONSTRAINT_NAME = :NAME"),
                            {QStringLiteral("OWNER"), QStringLiteral("NAME")}, {row.rOwner, row.rName});
        TableLoadCloser c{q};
        if (!q.eof()) {
          refOwner = tldStr(q, 0);
          refTable = tldStr(q, 1);
        }
      }
      if (refTable.isEmpty()) {
        e.unresolved = true;
      } else {
        param += ctx_.Prefix(refOwner, schema) + QuoteName(refTable);
        if (!refCols.isEmpty()) param += QStringLiteral(" (") + quotedJoin(refCols) + QStringLiteral(")");
      }
      if (row.rule == QLatin1String("CASCADE"))
        param += QStringLiteral(" ON DELETE CASCADE");
      else if (row.rule == QLatin1String("SET NULL"))
        param += QStringLiteral(" ON DELETE SET NULL");
      e.sub = {QStringLiteral("FOREIGN KEY"), param, row.status, schema};
      cons.append(e);
    }
  }

  struct IdxRow {
    QString owner, name, uniqueness, type, visibility;
  };
  QList<IdxRow> irows;
  {
    db::Query& q = Open(texts_.const2, {QStringLiteral("OWNER"), QStringLiteral("TABLENAME")}, {schema, name});
    TableLoadCloser c{q};
    for (; !q.eof(); q.next()) irows.append({tldStr(q, 0), tldStr(q, 1), tldStr(q, 2), tldStr(q, 3), tldStr(q, 4)});
  }
  for (const IdxRow& ir : irows) {
    QString keyCols;
    bool keyFound = false;
    for (const TableTreeEntry& ce : cons)
      if ((ce.Kind() == QLatin1String("PRIMARY KEY") || ce.Kind() == QLatin1String("UNIQUE")) && ce.name == ir.name) {
        keyCols = ce.Param().mid(1, ce.Param().size() - 2);
        keyFound = true;
      }
    QStringList cols;
    {
      db::Query& q = Open(QStringLiteral("SELECT COLUMN_NAME FROM ALL_IND_COLUMNS WHERE INDEX_OWNER = :OWNER "
                                         "AND INDEX_NAME = :NAME ORDER BY COLUMN_POSITION"),
                          {QStringLiteral("OWNER"), QStringLiteral("NAME")}, {ir.owner, ir.name});
      TableLoadCloser c{q};
      for (; !q.eof(); q.next()) cols << tldStr(q, 0);
    }
    QStringList items;
    if (!ir.type.contains(QLatin1String("FUNCTION-BASED"))) {
      items = cols;
    } else {
      for (const QString& col : cols) {
        if (!col.contains(QLatin1String("SYS_NC"))) {
          items << QStringLiteral("\"") + col + QStringLiteral("\"");
          continue;
        }
        db::Query& q = Open(texts_.idxExp, {QStringLiteral("OWNER"), QStringLiteral("NAME"), QStringLiteral("COLUMN_NAME")},
                            {ir.owner, ir.name, col});
        TableLoadCloser c{q};
        if (!q.eof())
          items << tldStr(q, 0) + (tldStr(q, 1) == QLatin1String("DESC") ? QStringLiteral(" DESC") : QString());
      }
    }
    const QString colText = items.join(QStringLiteral(", "));
    if (keyFound && ir.owner == schema && colText == keyCols) continue;
    TableTreeEntry e;
    e.root = ttIndex;
    e.name = ir.name;
    e.sub = {ir.uniqueness + QStringLiteral(" INDEX"), colText,
             ctx_.dbVer >= 110000 ? ir.visibility : QStringLiteral("ENABLED"), ir.owner};
    e.image = ir.visibility == QLatin1String("INVISIBLE") ? kTableImgIndexInvisible : kTableImgIndex;
    idx.append(e);
  }

  {
    db::Query& q = Open(texts_.const3, {QStringLiteral("OWNER"), QStringLiteral("TABLENAME")}, {schema, name});
    TableLoadCloser c{q};
    for (; !q.eof(); q.next()) {
      TableTreeEntry e;
      e.root = ttTrigger;
      e.name = tldStr(q, 1);
      e.sub = {QStringLiteral("TRIGGER"), QString(), tldStr(q, 2), tldStr(q, 0)};
      e.image = kTableImgTrigger;
      trg.append(e);
    }
  }
  m.tree.entries = cons + idx + trg;
}

void TableLoader::LoadLobs(const QString& schema, const QString& name, TableModel& m) {
  m.lobs.clear();
  db::Query& q = Open(texts_.lob, {QStringLiteral("OWNER"), QStringLiteral("NAME")}, {schema, name});
  TableLoadCloser c{q};
  for (; !q.eof(); q.next()) {
    TableLob l;
    l.column = tldStr(q, 0);
    l.segment = tldStr(q, 1);
    l.tablespace = tldStr(q, 2);
    l.inRow = tldStr(q, 3);
    l.chunk = tldStr(q, 4);
    l.pctVersion = tldStr(q, 5);
    l.cache = tldStr(q, 6).trimmed();
    l.logging = tldStr(q, 7);
    l.initialKB = tldStr(q, 8);
    l.nextKB = tldStr(q, 9);
    l.minExtents = tldStr(q, 10);
    l.maxExtents = tldStr(q, 11);
    l.pctIncrease = tldStr(q, 12);
    l.freeLists = tldStr(q, 13);
    l.freeListGroups = tldStr(q, 14);
    l.bufferPool = tldStr(q, 15);
    l.indexName = tldStr(q, 16);
    if (q.fieldCount() > 17) l.jsonType = tldStr(q, 17);
    m.lobs.append(l);
  }
}

void TableLoader::LoadNested(const QString& schema, const QString& name, TableModel& m) {
  m.nested.clear();
  db::Query& q = Open(texts_.nested, {QStringLiteral("OWNER"), QStringLiteral("NAME")}, {schema, name});
  TableLoadCloser c{q};
  for (; !q.eof(); q.next()) m.nested.append({tldStr(q, 0), tldStr(q, 1)});
}

QList<QPair<QString, QString>> TableLoader::ReferencingKeys(const QString& schema, const QString& name) {
  QList<QPair<QString, QString>> out;
  db::Query& q = Open(texts_.constRef, {QStringLiteral("OWNER"), QStringLiteral("NAME")}, {schema, name});
  TableLoadCloser c{q};
  for (; !q.eof(); q.next()) out.append({tldStr(q, 0), tldStr(q, 1)});
  return out;
}

QList<TableGrant> TableLoader::Grants(const QString& schema, const QString& name) {
  QList<TableGrant> out;
  const QStringList names{QStringLiteral("OWNER"), QStringLiteral("NAME")};
  {
    db::Query& q = Open(dba_ ? QStringLiteral("SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM DBA_TAB_PRIVS "
                                              "WHERE OWNER = :OWNER AND TABLE_NAME = :NAME")
                             : QStringLiteral("SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM ALL_TAB_PRIVS "
                                              "WHERE TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME"),
                        names, {schema, name});
    TableLoadCloser c{q};
    for (; !q.eof(); q.next()) out.append({tldStr(q, 0), tldStr(q, 1), QString(), tldStr(q, 2) == QLatin1String("YES")});
  }
  db::Query& q = Open(dba_ ? QStringLiteral("SELECT GRANTEE, PRIVILEGE, COLUMN_NAME, GRANTABLE FROM DBA_COL_PRIVS "
                                            "WHERE OWNER = :OWNER AND TABLE_NAME = :NAME")
                           : QStringLiteral("SELECT GRANTEE, PRIVILEGE, COLUMN_NAME, GRANTABLE FROM ALL_COL_PRIVS "
                                            "WHERE TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME"),
                      names, {schema, name});
  TableLoadCloser c{q};
  for (; !q.eof(); q.next()) out.append({tldStr(q, 0), tldStr(q, 1), tldStr(q, 2), tldStr(q, 3) == QLatin1String("YES")});
  return out;
}

QList<QPair<QString, int>> TableLoader::OldColumns(const QString& schema, const QString& name) {
  QList<QPair<QString, int>> out;
  const QString sql = ctx_.dbVer >= 110000
                          ? QStringLiteral("SELECT COLUMN_NAME, COLUMN_ID FROM ALL_TAB_COLS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME "
                                           "AND HIDDEN_COLUMN = 'NO' AND VIRTUAL_COLUMN = 'NO'")
                          : QStringLiteral("SELECT COLUMN_NAME, COLUMN_ID FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ");
  db::Query& q = Open(sql, {QStringLiteral("OWNER"), QStringLiteral("NAME")}, {schema, name});
  TableLoadCloser c{q};
  for (; !q.eof(); q.next()) out.append({tldStr(q, 0), q.field(1).asInteger()});
  return out;
}

bool TableLoader::HasLongColumn(const QString& schema, const QString& name) {
  db::Query& q = Open(QStringLiteral("SELECT DATA_TYPE FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME"),
                      {QStringLiteral("OWNER"), QStringLiteral("NAME")}, {schema, name});
  TableLoadCloser c{q};
  for (; !q.eof(); q.next())
    if (tldStr(q, 0) == QLatin1String("LONG") || tldStr(q, 0) == QLatin1String("LONG RAW")) return true;
  return false;
}

qint64 TableLoader::CountRows(const QString& schema, const QString& name) {
  db::Query& q = *q2_;
  q.close();
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT COUNT(*) FROM ") + QuoteName(schema) + QStringLiteral(".") + QuoteName(name));
  q.open();
  TableLoadCloser c{q};
  return q.eof() ? -1 : q.field(0).asLargeInt();
}

}  // namespace kx::tables
