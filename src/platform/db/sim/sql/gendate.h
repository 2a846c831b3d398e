#pragma once
// The generator's datetime expressions: arithmetic of dates, timestamps and
// intervals on the store's exact routines, datetimes written into text as
// TO_CHAR writes them without a model, comparisons that meet a time zone,
// TIMESTAMP literals naming a zone, and what the client is told of results
// whose type alone does not say it.
#include "platform/db/sim/sql/ast.h"

namespace kx::db::sim::sql::gendetail {

struct DateGen {
  // a + b, a - b, a * b, a / b where an operand is a datetime or an interval
  // (SQL Language Reference, "Datetime/Interval Arithmetic"); a and b are the
  // operands already written, text ones as numbers.
  static QString arith(const Expr& e, const QString& a, const QString& b);
  // A DATE or TIMESTAMP operand of ||: the text of its implicit conversion
  // (NLS_DATE_FORMAT, NLS_TIMESTAMP_FORMAT or NLS_TIMESTAMP_TZ_FORMAT).
  static QString asText(const Expr& operand, const QString& v);
  // TIMESTAMP '... zone': the value as the store keeps it, or empty when the
  // literal is not of a form the store reads.
  static QString zonedLiteral(const Expr& e);
  // Two datetimes of which one carries a time zone: compared as instants,
  // the one without a zone taken in the session's zone; empty when neither
  // is known to carry one.
  static QString zonedCompare(const Expr& l, const QString& L, const QString& op, const Expr& r, const QString& R);
  // Text (or a bind of no date type, written as `text`) compared with the
  // datetime `d` (written as `v`): converted to the datetime's type by the
  // session's format (Implicit Data Conversion).
  static QString textAsDatetime(const Expr& d, const QString& v, const QString& text);
  // CAST to DATE, and of a DATE or TIMESTAMP to CHAR or VARCHAR2(n), with
  // the operand written as `arg`; empty for the casts it does not write.
  static QString cast(const Expr& e, const QString& arg);
  // The type a result column of this expression is described as, where the
  // front-end's type family does not tell it; empty otherwise.
  static QString describedType(const Expr& e);
  // Whether a datetime expression's value carries a time zone: 1 yes, 0 no, -1 not known.
  static int zoneOf(const Expr& e);
};

}  // namespace kx::db::sim::sql::gendetail
