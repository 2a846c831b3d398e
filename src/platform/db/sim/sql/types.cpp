#include "platform/db/sim/sql/ast.h"

namespace kx::db::sim::sql {

QString typeFamilyName(const Type& t) {
  switch (t.kind) {
    case Type::Number: return QStringLiteral("NUMBER");
    case Type::Varchar2: case Type::Char: case Type::Long: return QStringLiteral("CHAR");
    case Type::Date: return QStringLiteral("DATE");
    case Type::Timestamp: return QStringLiteral("TIMESTAMP");
    case Type::Interval: return QStringLiteral("INTERVAL");
    case Type::Raw: return QStringLiteral("BINARY");
    case Type::Clob: return QStringLiteral("CLOB");
    case Type::Blob: return QStringLiteral("BLOB");
    case Type::Rowid: return QStringLiteral("ROWID");
    case Type::Bool: return QStringLiteral("BOOLEAN");
    default: return QStringLiteral("UNKNOWN");
  }
}

Type parseTypeText(const QString& textIn) {
  const QString text = textIn.trimmed().toUpper();
  QString base = text.section(u'(', 0, 0).trimmed();
  int a = -1, b = -1;
  const int open = text.indexOf(u'(');
  if (open >= 0) {
    const QStringList nums = text.mid(open + 1, text.indexOf(u')') - open - 1).split(u',');
    bool ok = false;
    a = nums.value(0).trimmed().section(u' ', 0, 0).toInt(&ok);
    if (!ok) a = -1;
    if (nums.size() > 1) {
      b = nums.value(1).trimmed().toInt(&ok);
      if (!ok) b = -1;
    }
  }
  Type t;
  if (base == QLatin1String("NUMBER") || base == QLatin1String("INTEGER") || base == QLatin1String("FLOAT") ||
      base == QLatin1String("BINARY_FLOAT") || base == QLatin1String("BINARY_DOUBLE") || base == QLatin1String("INT") ||
      base == QLatin1String("SMALLINT") || base == QLatin1String("DECIMAL") || base == QLatin1String("NUMERIC") ||
      base == QLatin1String("REAL")) {
    t.kind = Type::Number;
    t.precision = a;
    t.scale = b;
    if (base == QLatin1String("INTEGER") || base == QLatin1String("INT") || base == QLatin1String("SMALLINT")) { t.precision = 38; t.scale = 0; }
  } else if (base == QLatin1String("VARCHAR2") || base == QLatin1String("VARCHAR") || base == QLatin1String("NVARCHAR2")) {
    t.kind = Type::Varchar2;
    t.length = a;
    t.inChars = base.startsWith(u'N');
  } else if (base == QLatin1String("CHAR") || base == QLatin1String("NCHAR")) {
    t.kind = Type::Char;
    t.length = a < 0 ? 1 : a;
    t.inChars = base.startsWith(u'N');
  } else if (base == QLatin1String("DATE")) {
    t.kind = Type::Date;
  } else if (base.startsWith(QLatin1String("TIMESTAMP"))) {
    t.kind = Type::Timestamp;
    t.zone = text.contains(QLatin1String("LOCAL")) ? -1 : text.contains(QLatin1String("TIME ZONE")) ? 1 : 0;
  } else if (base.startsWith(QLatin1String("INTERVAL"))) {
    t.kind = Type::Interval;
  } else if (base == QLatin1String("RAW") || base == QLatin1String("LONG RAW")) {
    t.kind = Type::Raw;
  } else if (base == QLatin1String("CLOB") || base == QLatin1String("NCLOB")) {
    t.kind = Type::Clob;
  } else if (base == QLatin1String("BLOB")) {
    t.kind = Type::Blob;
  } else if (base == QLatin1String("LONG")) {
    t.kind = Type::Long;
  } else if (base == QLatin1String("ROWID") || base == QLatin1String("UROWID")) {
    t.kind = Type::Rowid;
  }
  return t;
}

}  // namespace kx::db::sim::sql
