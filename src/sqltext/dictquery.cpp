#include "sqltext/dictquery.h"

#include "common/oraclient.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"

namespace kx::sqltext {

void BindText(db::Param& p, const QString& value) {
  if (OCIVersion < 900000000)
    p.setAsString(value);
  else
    p.setAsWideString(value);
}

bool OpenDictionary(db::Query& q, const QString& sql,
                    std::initializer_list<std::pair<const char*, QString>> binds) {
  q.close();
  q.options().paramCreate = true;
  q.setSQL(sql);
  for (const auto& b : binds) BindText(q.paramByName(QString::fromLatin1(b.first)), b.second);
  q.open();
  return !q.eof();
}

QString NLSLengthSemantics(db::Query& q) {
  try {
    q.close();
    q.setSQL(QStringLiteral(
        "SELECT PARAMETER, VALUE FROM V$NLS_PARAMETERS WHERE  PARAMETER = 'NLS_LENGTH_SEMANTICS'"));
    q.open();
    QString r;
    if (!q.eof()) r = q.fieldByName(QStringLiteral("VALUE")).asString();
    q.close();
    return r;
  } catch (const db::EDbError&) {
    q.close();
    return QString();
  }
}

namespace {
bool positive(const QVariant& v, int* out) {
  bool ok = false;
  const int n = v.isNull() ? 0 : v.toString().toInt(&ok);
  if (!ok || n <= 0) return false;
  *out = n;
  return true;
}
bool set(const QVariant& v) { return !v.isNull() && !v.toString().isEmpty(); }
}  // namespace

QString ColumnSizeText(const QString& dataType, const QVariant& dataLength, const QVariant& precision,
                       const QVariant& scale, const QVariant& charLength, const QString& charUsed,
                       const QString& lengthSemantics) {
  const QString t = dataType.toUpper();
  if (t == QLatin1String("CHAR") || t == QLatin1String("VARCHAR2") || t == QLatin1String("NCHAR") ||
      t == QLatin1String("NVARCHAR2")) {
    int n = 0;
    QString r = positive(charLength, &n) ? QString::number(n) : dataLength.toString();
    if (t == QLatin1String("CHAR") || t == QLatin1String("VARCHAR2")) {
      if (charUsed == QLatin1String("C") && lengthSemantics == QLatin1String("BYTE"))
        r += QLatin1String(" CHAR");
      else if (charUsed == QLatin1String("B") && lengthSemantics == QLatin1String("CHAR"))
        r += QLatin1String(" BYTE");
    }
    return r;
  }
  if (t == QLatin1String("FLOAT") || t == QLatin1String("NUMBER") || t == QLatin1String("RAW")) {
    if (set(precision) && set(scale)) return precision.toString() + QLatin1Char(',') + scale.toString();
    if (set(precision)) return precision.toString();
    if (t == QLatin1String("RAW")) return dataLength.toString();
  }
  return QString();
}

}  // namespace kx::sqltext
