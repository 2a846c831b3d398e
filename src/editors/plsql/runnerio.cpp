/*
 * Reads what a run leaves behind in the session. ReadOutputLines calls DBMS_OUTPUT.GET_LINE once
 * per line and collects the lines until the status reports no more. ReadTableRows copies an open
 * query's field names and every row, as text, into a TableRows.
 */
#include "editors/plsql/runnerio.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"

namespace kx::plsql {

QStringList ReadOutputLines(db::Connection& c) {
  QStringList output;
  try {
    db::Query o(&c);
    o.options().macroCreate = false;
    o.options().macroExpand = false;
    o.options().escapeExpand = false;
    o.setSQL(QStringLiteral("BEGIN\r\n  DBMS_OUTPUT.GET_LINE(:LINE, :STATUS);\r\nEND;"));
    db::Param& line = o.paramByName(QStringLiteral("LINE"));
    line.setDataType(db::FieldType::ftWideString);
    line.setParamType(db::ParamType::ptOutput);
    line.setSize(kOutputLineSize);
    db::Param& status = o.paramByName(QStringLiteral("STATUS"));
    status.setDataType(db::FieldType::ftFloat);
    status.setParamType(db::ParamType::ptOutput);
    for (;;) {
      o.execute();
      // A nonzero STATUS means the buffer had no line left, so the LINE value from that call is
      // not kept.
      if (status.asFloat() != 0) break;
      output << line.asString();
    }
  } catch (const std::exception&) {
    // a failing GET_LINE only ends the list
  }
  return output;
}

TableRows ReadTableRows(db::Query& q) {
  TableRows t;
  if (!q.active()) return t;
  t.open = true;
  const int n = q.fieldCount();
  for (int i = 0; i < n; ++i) t.fields << q.field(i).fieldName();
  // first() rewinds, so rows a caller has already stepped past are still copied; an inactive query
  // returns with open false, no fields and no rows.
  q.first();
  while (!q.eof()) {
    QStringList r;
    r.reserve(n);
    for (int i = 0; i < n; ++i) r << q.field(i).asString();
    t.rows.push_back(std::move(r));
    q.next();
  }
  return t;
}

}  // namespace kx::plsql
