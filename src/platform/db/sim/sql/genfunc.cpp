#include "platform/db/sim/sql/genfunc.h"
#include "platform/db/sim/sql/gendate.h"
#include "platform/db/sim/sql/parser.h"
#include "platform/db/sim/sql/resolver.h"
#include <QStringList>

namespace kx::db::sim::sql::gendetail {

QString FuncGen::listagg(const Expr& e, const ValueOf& value) {
  // the measure as the text it is joined as: a number as TO_CHAR writes it
  // (the store's own text of it), a date by the session's format; '' is NULL
  const Expr& m = *e.args[0];
  QString measure = value(m);
  if (m.type.isDatetime()) measure = DateGen::asText(m, measure);
  if (m.type.isChar() || m.type.isDatetime() || !m.type.known()) measure = QStringLiteral("NULLIF(%1, '')").arg(measure);
  const QString delimiter = e.args.size() > 1 ? value(*e.args[1]) : QStringLiteral("NULL");
  // per key: A or D, then F or L where NULLs go (last when ascending, first when descending)
  QStringList spec{e.distinct ? QStringLiteral("D") : QStringLiteral("-")};
  QStringList keys;
  if (e.withinGroup)
    for (const OrderItem& o : *e.withinGroup) {
      const bool first = o.nulls == 0 ? o.desc : o.nulls == 1;
      spec << QString(o.desc ? u'D' : u'A') + QString(first ? u'F' : u'L');
      keys << value(*o.expr);
    }
  QString sql = QStringLiteral("KX_LISTAGG(%1, %2, '%3'").arg(measure, delimiter, spec.join(u'|'));
  for (const QString& k : keys) sql += QStringLiteral(", ") + k;
  return sql + u')';
}

QString FuncGen::stored(const Expr& e, const ValueOf& value) {
  // the name as the session registers it (an unquoted word of the store's SQL)
  for (const QChar ch : e.text)
    if (!(ch.isDigit() || (ch >= u'A' && ch <= u'Z') || ch == u'_')) throw NotHandled{QStringLiteral("the function ") + e.text, false};
  QStringList args;
  for (const auto& a : e.args) args << value(*a);
  const QString call = e.text + u'(' + args.join(QStringLiteral(", ")) + u')';
  return e.type.isChar() ? QStringLiteral("NULLIF(%1, '')").arg(call) : call;
}

bool FuncGen::bareCall(Expr& e, const Catalog& cat) {
  if (e.kind != EK::Name || e.parts.size() != 1) return false;
  const QString n = e.parts[0];
  Catalog::StoredFunction f;
  if (!cat.routineExists || !cat.routineExists(n) || !cat.storedFunction || !cat.storedFunction(n, f) || f.minArgs > 0) return false;
  e.kind = EK::Call;
  e.text = n;
  e.parts.clear();
  e.quoted.clear();
  e.args.clear();
  e.type = f.result;
  e.stored = true;
  return true;
}

}  // namespace kx::db::sim::sql::gendetail
