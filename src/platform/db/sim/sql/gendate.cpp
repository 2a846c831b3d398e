#include "platform/db/sim/sql/gendate.h"
#include "platform/db/sim/sql/simtimezone.h"
#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace kx::db::sim::sql::gendetail {

namespace {

QString lit(const QString& s) { return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''; }

// TIMESTAMP 'YYYY-MM-DD [HH24:MI:SS[.FF]] [zone]' (Datetime Literals): the
// parts of the literal's text, or no match.
QRegularExpressionMatch literalParts(const QString& text) {
  static const QRegularExpression form(QStringLiteral(
      "^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?: (\\d{1,2}):(\\d{1,2}):(\\d{1,2})(?:\\.(\\d{1,9}))?)?(?: ([+-]\\d{1,2}:\\d\\d|[A-Za-z_/]+))?$"));
  return form.match(text.trimmed());
}

// A stored datetime that may lack a zone, with the session's zone added
// when it does (the zone follows the date text and its fraction after a blank).
QString inSessionZone(const Expr& e, const QString& v) {
  switch (DateGen::zoneOf(e)) {
    case 1: return v;
    case 0: return QStringLiteral("(%1 || ' ' || kx_sessiontimezone())").arg(v);
    default: return QStringLiteral("(CASE WHEN instr(substr(%1, 20), ' ') > 0 THEN %1 ELSE %1 || ' ' || kx_sessiontimezone() END)").arg(v);
  }
}

}  // namespace

QString DateGen::arith(const Expr& e, const QString& a, const QString& b) {
  // the store's routines take each operand as it is kept: a DATE, a
  // TIMESTAMP (its fraction and zone), an interval's text, a number
  const char* f = e.text == QLatin1String("+") ? "kx_add" : e.text == QLatin1String("-") ? "kx_sub" : e.text == QLatin1String("*") ? "kx_mul" : "kx_div";
  return QStringLiteral("%1(%2, %3)").arg(QLatin1String(f), a, b);
}

QString DateGen::asText(const Expr& operand, const QString& v) {
  if (operand.type.kind == Type::Date) return QStringLiteral("TO_CHAR(%1)").arg(v);
  // TO_CHAR without a model writes a value with a zone by NLS_TIMESTAMP_TZ_FORMAT
  const QString plain = QStringLiteral("TO_CHAR(%1, kx_session_nls('NLS_TIMESTAMP_FORMAT'))").arg(v);
  switch (zoneOf(operand)) {
    case 1: return QStringLiteral("TO_CHAR(%1)").arg(v);
    case 0: return plain;
    default: return QStringLiteral("(CASE WHEN instr(substr(%1, 20), ' ') > 0 THEN TO_CHAR(%1) ELSE %2 END)").arg(v, plain);
  }
}

QString DateGen::zonedLiteral(const Expr& e) {
  const auto m = literalParts(e.text);
  if (!m.hasMatch() || m.captured(8).isEmpty()) return {};
  const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
  QString zone;
  if (!day.isValid() || !time.isValid() || !tz::normalizeZone(m.captured(8), zone)) return {};
  QString text = day.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
  QString fraction = m.captured(7);
  while (fraction.endsWith(u'0')) fraction.chop(1);
  if (!fraction.isEmpty()) text += u'.' + fraction;
  return lit(text + u' ' + zone);
}

QString DateGen::zonedCompare(const Expr& l, const QString& L, const QString& op, const Expr& r, const QString& R) {
  if (zoneOf(l) != 1 && zoneOf(r) != 1) return {};
  // the sign of their difference, an INTERVAL DAY TO SECOND
  return QStringLiteral("(kx_icmp(kx_tsdiff(%1, %2), kx_ival('+00 00:00:00')) %3 0)").arg(inSessionZone(l, L), inSessionZone(r, R), op);
}

QString DateGen::textAsDatetime(const Expr& d, const QString& v, const QString& text) {
  // a TIMESTAMP without a zone: by NLS_TIMESTAMP_FORMAT, fraction and all
  if (d.type.kind == Type::Timestamp && zoneOf(d) == 0) return QStringLiteral("TO_TIMESTAMP(%1, kx_session_nls('NLS_TIMESTAMP_FORMAT'))").arg(text);
  // a DATE (or a value kept as one): by NLS_DATE_FORMAT
  return QStringLiteral("kx_datecmp(%1, %2)").arg(v, text);
}

QString DateGen::cast(const Expr& e, const QString& arg) {
  const Type& from = e.args[0]->type;
  const Type& to = e.castType;
  if (to.kind == Type::Date) {
    if (from.kind == Type::Date) return arg;
    // a TIMESTAMP, with or without a zone: its wall-clock date and time to
    // the second, as a TIMESTAMP meeting a number becomes a DATE
    if (from.kind == Type::Timestamp) return QStringLiteral("kx_add(%1, 0)").arg(arg);
    // text by the session's NLS_DATE_FORMAT, strictly
    if (from.kind == Type::Char || from.kind == Type::Varchar2)
      return QStringLiteral("TO_DATE(%1, kx_session_nls('NLS_DATE_FORMAT'))").arg(arg);
    return {};
  }
  // a TIMESTAMP into text: as TO_CHAR writes it without a model, then cut or padded as the type says
  if ((to.kind == Type::Char || to.kind == Type::Varchar2) && to.length > 0 && from.kind == Type::Timestamp)
    return QStringLiteral("kx_casttext(%1, %2, %3)").arg(asText(*e.args[0], arg)).arg(to.length).arg((to.kind == Type::Char ? 1 : 0) | (to.inChars ? 2 : 0));
  return {};
}

QString DateGen::describedType(const Expr& e) {
  if (e.kind == EK::Cast) {
    // character types as named, national ones by their own names
    const Type& to = e.castType;
    if ((to.kind != Type::Char && to.kind != Type::Varchar2) || to.length <= 0) return {};
    const bool national = e.castText.trimmed().startsWith(u'N', Qt::CaseInsensitive);
    const QString base = QLatin1String(national ? "N" : "") + QLatin1String(to.kind == Type::Char ? "CHAR" : "VARCHAR2");
    return QStringLiteral("%1(%2%3)").arg(base).arg(to.length).arg(to.inChars && !national ? QStringLiteral(" CHAR") : QString());
  }
  if (e.type.kind == Type::Timestamp && (e.kind == EK::Arith || e.kind == EK::TimestampLit) && zoneOf(e) == 0) return QStringLiteral("TIMESTAMP");
  // the clock's timestamps and TO_TIMESTAMP[_TZ] as the client has always been told them
  if (e.type.kind == Type::Timestamp && ((e.kind == EK::Name && !e.pseudo.isEmpty()) ||
                                         (e.kind == EK::Call && e.parts.isEmpty() && e.text.startsWith(QLatin1String("TO_TIMESTAMP")))))
    return QStringLiteral("TIMESTAMP");
  return {};
}

int DateGen::zoneOf(const Expr& e) {
  if (e.type.kind == Type::Date) return 0;
  switch (e.kind) {
    case EK::TimestampLit: {
      const auto m = literalParts(e.text);
      return m.hasMatch() && m.captured(8).isEmpty() ? 0 : 1;
    }
    case EK::Name:
      if (e.pseudo == QLatin1String("SYSTIMESTAMP") || e.pseudo == QLatin1String("CURRENT_TIMESTAMP")) return 1;
      if (e.pseudo == QLatin1String("LOCALTIMESTAMP") || e.pseudo == QLatin1String("SYSDATE") || e.pseudo == QLatin1String("CURRENT_DATE")) return 0;
      // a column as its table declares it
      return e.pseudo.isEmpty() && e.type.kind == Type::Timestamp ? e.type.zone : -1;
    case EK::Call:
      if (!e.parts.isEmpty()) return -1;
      if (e.text == QLatin1String("TO_TIMESTAMP")) return 0;
      if (e.text == QLatin1String("TO_TIMESTAMP_TZ")) return 1;
      return -1;
    case EK::Cast: {
      if (e.castType.kind != Type::Timestamp) return e.castType.kind == Type::Date ? 0 : -1;
      const QString t = e.castText.toUpper();
      if (t.contains(QLatin1String("LOCAL"))) return -1;
      return t.contains(QLatin1String("TIME ZONE")) ? 1 : 0;
    }
    case EK::Arith:
      // a datetime plus or minus an interval keeps the datetime's kind
      for (const auto& a : e.args)
        if (a->type.isDatetime()) return zoneOf(*a);
      return -1;
    default:
      return -1;
  }
}

}  // namespace kx::db::sim::sql::gendetail
