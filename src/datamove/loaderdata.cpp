#include "datamove/loaderdata.h"

#include <QIODevice>

#include <stdexcept>
#include <string>

#include "common/kxutils.h"
#include "datamove/clienttool.h"
#include "platform/db/dbtypes.h"
#include "platform/db/query.h"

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

namespace {

bool isNumericField(db::FieldType t) {
  using db::FieldType;
  return t == FieldType::ftSmallint || t == FieldType::ftInteger || t == FieldType::ftLargeint ||
         t == FieldType::ftFloat || t == FieldType::ftFMTBcd || t == FieldType::ftBCD;
}

}  // namespace

int WriteLoaderData(db::Query& q, const LoaderTable& table, text::Encoding enc, QIODevice& out) {
  // The same lines as LoaderDataLine, made in UTF-8 straight from the fetched
  // rows into one reused buffer; other encodings are converted a block at a time.
  constexpr size_t kBlock = size_t(1) << 20;
  std::string buf;
  buf.reserve(kBlock + 4096);
  auto flush = [&] {
    if (buf.empty()) return;
    qint64 written;
    qint64 want;
    if (enc == text::Encoding::Utf8) {
      want = qint64(buf.size());
      written = out.write(buf.data(), want);
    } else {
      const QByteArray b = text::encode(QString::fromUtf8(buf.data(), qsizetype(buf.size())), enc, false);
      want = b.size();
      written = out.write(b);
    }
    if (written != want) throw std::runtime_error(out.errorString().toStdString());
    buf.clear();
  };
  const int n = q.fieldCount();
  std::vector<db::Field*> fields(static_cast<size_t>(n));
  std::vector<char> quoted(static_cast<size_t>(n)), numeric(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    db::Field& f = q.field(i);
    fields[size_t(i)] = &f;
    const db::FieldType ft = f.dataType();
    numeric[size_t(i)] = isNumericField(ft);
    // Every character value is enclosed: a comma in a CHAR value would split it on loading.
    quoted[size_t(i)] = !table.datePositions.contains(i + 1) &&
                        (db::isCharType(ft) || ft == db::FieldType::ftMemo || ft == db::FieldType::ftWideMemo ||
                         ft == db::FieldType::ftOraClob);
  }
  int withBreaks = 0;
  bool first = true;
  for (; !q.eof(); q.next()) {
    if (!first) buf += "\r\n";
    first = false;
    for (int i = 0; i < n; ++i) {
      db::Field& f = *fields[size_t(i)];
      if (f.isNull()) {
        buf += ',';
        continue;
      }
      const size_t from = buf.size();
      if (!f.appendUtf8(buf)) {
        buf.resize(from);
        const QByteArray t = (numeric[size_t(i)] ? f.asDecimal() : f.asString()).toUtf8();
        buf.append(t.constData(), size_t(t.size()));
      }
      if (quoted[size_t(i)]) {
        // SQL*Loader reads a doubled enclosure character as one inside the
        // value; an empty value is written as a blank in quotes.
        if (buf.size() == from) buf += ' ';
        size_t quotes = 0;
        bool lineBreak = false;
        for (size_t k = from; k < buf.size(); ++k) {
          const char c = buf[k];
          quotes += c == '"';
          lineBreak = lineBreak || c == '\n' || c == '\r';
        }
        withBreaks += lineBreak;
        const size_t len = buf.size() - from;
        buf.resize(buf.size() + 2 + quotes);
        char* d = buf.data();
        size_t w = from + len + 1 + quotes;  // the closing quote
        d[w] = '"';
        for (size_t k = from + len; k-- > from;) {
          d[--w] = d[k];
          if (d[k] == '"') d[--w] = '"';
        }
        d[--w] = '"';
      }
      buf += ',';
    }
    if (buf.size() >= kBlock) flush();
  }
  flush();
  return withBreaks;
}

}  // namespace kx::datamove
