#include "editors/objects/seqddl.h"

#include <QRegularExpression>

namespace kx::objeditors {
namespace {

// The increment as a 32-bit integer; 0 when it is not one.
int seqddlIncrement(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : 0;
}

QString seqddlScaleClause(const SeqDefinition& d) {
  return QStringLiteral("SCALE ") + (d.extend ? QStringLiteral("EXTEND") : QStringLiteral("NOEXTEND"));
}

}  // namespace

SeqDefinition NewSeqDefinition() {
  SeqDefinition d;
  d.lastNo = QStringLiteral("1");
  d.minValue = QStringLiteral("1");
  d.maxValue = QStringLiteral("999999999999999999999999999");
  d.increment = QStringLiteral("1");
  d.cache = QStringLiteral("20");
  d.noMin = true;
  d.noMax = true;
  return d;
}

QString SeqQuerySQL(int dbVer) {
  return QStringLiteral(
             "SELECT\tTO_CHAR(LAST_NUMBER), TO_CHAR(MIN_VALUE), TO_CHAR(MAX_VALUE), TO_CHAR(INCREMENT_BY), "
             "CYCLE_FLAG, ORDER_FLAG, TO_CHAR(CACHE_SIZE) ") +
         (dbVer >= 180000 ? QStringLiteral(", SCALE_FLAG, EXTEND_FLAG ") : QString()) +
         QStringLiteral("FROM ALL_SEQUENCES WHERE SEQUENCE_OWNER = :OWNER AND SEQUENCE_NAME = :NAME");
}

SeqDefinition SeqFromDictionary(const QStringList& row, int dbVer) {
  SeqDefinition d;
  auto col = [&](int i) { return i < row.size() ? row.at(i).trimmed() : QString(); };
  d.lastNo = col(0);
  d.minValue = col(1);
  d.maxValue = col(2);
  d.increment = col(3);
  d.cycle = col(4) == QLatin1String("Y");
  d.order = col(5) == QLatin1String("Y");
  d.cache = col(6);
  if (d.cache == QLatin1String("0")) d.cache.clear();
  const int inc = seqddlIncrement(d.increment);
  d.noMax = (inc > 0 && d.maxValue.size() >= 27) || (inc < 0 && d.maxValue == QLatin1String("-1"));
  d.noMin = (inc > 0 && d.minValue == QLatin1String("1")) || (inc < 0 && d.minValue.size() >= 27);
  if (dbVer >= 180000) {
    d.scalable = col(7) == QLatin1String("Y");
    d.extend = d.scalable && col(8) == QLatin1String("Y");
  }
  return d;
}

QStringList SeqCreateScript(const SeqDefinition& d, const QString& qualifiedName, int dbVer) {
  QStringList s;
  s << QStringLiteral("CREATE SEQUENCE ") + qualifiedName;
  if (!d.increment.isEmpty()) s << QStringLiteral("INCREMENT BY ") + d.increment;
  if (!d.lastNo.isEmpty()) s << QStringLiteral("START WITH ") + d.lastNo;
  if (d.noMax)
    s << QStringLiteral("NOMAXVALUE");
  else if (!d.maxValue.isEmpty())
    s << QStringLiteral("MAXVALUE ") + d.maxValue;
  if (d.noMin)
    s << QStringLiteral("NOMINVALUE");
  else if (!d.minValue.isEmpty())
    s << QStringLiteral("MINVALUE ") + d.minValue;
  s << (d.cycle ? QStringLiteral("CYCLE ") : QStringLiteral("NOCYCLE "));
  s << (d.cache.isEmpty() ? QStringLiteral("NOCACHE") : QStringLiteral("CACHE ") + d.cache);
  s << (d.order ? QStringLiteral("ORDER ") : QStringLiteral("NOORDER "));
  if (dbVer >= 180000) s << (d.scalable ? seqddlScaleClause(d) : QStringLiteral("NOSCALE"));
  s << QStringLiteral("/");
  return s;
}

QStringList SeqAlterScript(const SeqDefinition& now, const SeqDefinition& loaded,
                           const QString& qualifiedName, int dbVer) {
  QStringList c;
  if (now.increment != loaded.increment && !now.increment.isEmpty())
    c << QStringLiteral("INCREMENT BY ") + now.increment;
  if (now.noMax) {
    if (!loaded.noMax) c << QStringLiteral("NOMAXVALUE");
  } else if (now.maxValue != loaded.maxValue && !now.maxValue.isEmpty()) {
    c << QStringLiteral("MAXVALUE ") + now.maxValue;
  }
  if (now.noMin) {
    if (!loaded.noMin) c << QStringLiteral("NOMINVALUE");
  } else if (now.minValue != loaded.minValue && !now.minValue.isEmpty()) {
    c << QStringLiteral("MINVALUE ") + now.minValue;
  }
  if (now.cycle != loaded.cycle) c << (now.cycle ? QStringLiteral("CYCLE ") : QStringLiteral("NOCYCLE "));
  if (now.cache != loaded.cache)
    c << (now.cache.isEmpty() ? QStringLiteral("NOCACHE") : QStringLiteral("CACHE ") + now.cache);
  if (now.order != loaded.order) c << (now.order ? QStringLiteral("ORDER ") : QStringLiteral("NOORDER "));
  if (dbVer >= 180000) {
    if (now.scalable != loaded.scalable)
      c << (now.scalable ? seqddlScaleClause(now) : QStringLiteral("NOSCALE"));
    else if (now.scalable && now.extend != loaded.extend)
      c << seqddlScaleClause(now);
  }
  if (c.isEmpty()) return {};
  QStringList s;
  s << QStringLiteral("ALTER SEQUENCE ") + qualifiedName;
  s << c;
  s << QStringLiteral("/");
  return s;
}

QStringList SeqDropScript(const QString& qualifiedName) {
  return {QStringLiteral("DROP SEQUENCE ") + qualifiedName, QStringLiteral("/")};
}

bool SeqRestartKeepsObject(int dbVer) { return dbVer >= 180000; }

bool SeqRestartStatement(const QString& qualifiedName, const QString& value, QString* sql,
                         QString* error) {
  const QString v = value.trimmed();
  QString out = QStringLiteral("ALTER SEQUENCE ") + qualifiedName + QStringLiteral(" RESTART");
  if (!v.isEmpty()) {
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,28}$"));
    if (!digits.match(v).hasMatch()) {
      if (error)
        *error = QStringLiteral("'") + v + QStringLiteral("' は28桁以内の整数ではありません。");
      return false;
    }
    out += QStringLiteral(" START WITH ") + v;
  }
  if (sql) *sql = out;
  return true;
}

}  // namespace kx::objeditors
