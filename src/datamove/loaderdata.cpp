#include "datamove/loaderdata.h"

#include "common/kxutils.h"
#include "datamove/clienttool.h"

namespace kx::datamove {

namespace {

QString dq(const QString& name) {
  QString n = name;
  n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + n + QLatin1Char('"');
}

QString charsetOf(int encodingOption) {
  switch (encodingOption) {
    case 0: return QStringLiteral("JA16SJISTILDE");
    case 3: return QStringLiteral("UTF16");
    case 4: return QStringLiteral("AL16UTF16");
    default: return QStringLiteral("UTF8");
  }
}

}  // namespace

QString LoaderColumnQuery(int dbVer) {
  QStringList pieces{QStringLiteral("SELECT COLUMN_NAME"), QStringLiteral(","), QStringLiteral("       DATA_TYPE"),
                     QStringLiteral(","),
                     dbVer < 110000 ? QStringLiteral("       '' AS VIRTUAL_COLUMN") : QStringLiteral("       VIRTUAL_COLUMN"),
                     QStringLiteral(","), QStringLiteral("       COLUMN_ID"), QStringLiteral("FROM   ALL_TAB_COLS"),
                     QStringLiteral("WHERE  OWNER       = :OWNER"), QStringLiteral("AND    TABLE_NAME  = :NAME")};
  // Columns the server made for itself (function-based indexes, unused
  // columns) are no data of the table.
  pieces << (dbVer < 110000 ? QStringLiteral("AND    HIDDEN_COLUMN = 'NO'") : QStringLiteral("AND    USER_GENERATED = 'YES'"));
  pieces << QStringLiteral("ORDER") << QStringLiteral("BY     COLUMN_ID");
  return pieces.join(QLatin1Char(' '));
}

LoaderTable BuildLoaderTable(const QString& owner, const QString& table, const std::vector<LoaderColumn>& columns,
                             int encodingOption) {
  LoaderTable t;
  const QString qualified = owner + QLatin1Char('.') + table;
  t.controlLines << QStringLiteral("LOAD DATA") << QStringLiteral("CHARACTERSET ") + charsetOf(encodingOption)
                 // The data file is written under this very name.
                 << QStringLiteral("INFILE ") + QuoteLiteral(qualified + QStringLiteral(".DAT"))
                 << QStringLiteral("APPEND") << QStringLiteral("INTO TABLE ") + dq(owner) + QLatin1Char('.') + dq(table)
                 << QStringLiteral("FIELDS TERMINATED BY \",\" OPTIONALLY ENCLOSED BY '\"'")
                 << QStringLiteral("TRAILING NULLCOLS") << QStringLiteral("(");
  QStringList items;
  for (const LoaderColumn& c : columns) {
    const QString q = dq(c.name);
    QString item, line;
    if (c.dataType == QLatin1String("DATE")) {
      item = QStringLiteral("TO_CHAR(") + q + QStringLiteral(", 'YYYY/MM/DD HH24:MI:SS') AS ") + q;
      line = q + QStringLiteral(" DATE \"YYYY/MM/DD HH24:MI:SS\",");
      t.datePositions << int(items.size()) + 1;
    } else if (c.dataType.contains(QLatin1String("TIMESTAMP"))) {
      item = QStringLiteral("TO_CHAR(") + q + QStringLiteral(", 'YYYY/MM/DD HH24:MI:SS.FF') AS ") + q;
      line = q + QStringLiteral(" \"TO_TIMESTAMP(:") + c.name + QStringLiteral(", 'YYYY/MM/DD HH24:MI:SS.FF')\",");
      t.datePositions << int(items.size()) + 1;
    } else if (c.dataType == QLatin1String("RAW")) {
      item = QStringLiteral("RAWTOHEX(") + q + QLatin1Char(')');
      line = q + QLatin1Char(',');
    } else {
      item = q;
      line = q + QLatin1Char(',');
    }
    if (c.isVirtual) line = line.left(line.size() - 1) + QStringLiteral(" filler ,");
    items << item;
    t.controlLines << QStringLiteral("  ") + line;
  }
  // The last column line loses its comma.
  QString& last = t.controlLines.last();
  last.chop(1);
  t.controlLines << QStringLiteral(")");
  t.selectList = items.join(QLatin1Char(','));
  return t;
}

QString LoaderDataQuery(const QString& owner, const QString& table, const QString& selectList) {
  return QStringLiteral("SELECT ") + selectList + QStringLiteral(" FROM   ") + dq(owner) + QLatin1Char('.') + dq(table);
}

QString LoaderDataLine(const std::vector<std::pair<LoaderValue, QString>>& values) {
  QString line;
  for (const auto& [kind, text] : values) {
    if (kind == LoaderValue::Quoted) {
      QString v = text.isEmpty() ? QStringLiteral(" ") : text;
      // SQL*Loader reads a doubled enclosure character as one inside the value.
      v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
      line += QLatin1Char('"') + v + QLatin1Char('"');
    } else if (kind == LoaderValue::Plain) {
      line += text;
    }
    line += QLatin1Char(',');
  }
  return line;
}

QStringList LoadParameterLines(const LoadSettings& s) {
  QStringList lines;
  auto file = [&](const char* key, const QString& path) {
    if (!path.trimmed().isEmpty()) lines << QLatin1String(key) + QuotedFileParameter(path);
  };
  auto number = [&](const char* key, const QString& text) {
    if (!text.trimmed().isEmpty()) lines << QLatin1String(key) + text.trimmed();
  };
  lines << QStringLiteral("CONTROL=") + QuotedFileParameter(s.controlFile);
  file("DATA=", s.dataFile);
  file("LOG=", s.logFile);
  file("BAD=", s.badFile);
  file("DISCARD=", s.discardFile);
  // The number of discards allowed is DISCARDMAX; DISCARD names the discard file.
  number("DISCARDMAX=", s.discard);
  number("SKIP=", s.skip);
  number("LOAD=", s.load);
  number("ERRORS=", s.errors);
  number("ROWS=", s.rows);
  number("BINDSIZE=", s.bindSize);
  if (s.direct) lines << QStringLiteral("DIRECT=TRUE");
  return lines;
}

}  // namespace kx::datamove
