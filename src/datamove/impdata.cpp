#include "datamove/impdata.h"

#include <QIODevice>
#include <QSet>

#include "datamove/clienttool.h"
#include "platform/text/encoding.h"

namespace kx::datamove {

namespace {

const QString kArrow = QStringLiteral(" \u2192 ");

bool containsNoCase(const QStringList& list, const QString& s) { return list.contains(s, Qt::CaseInsensitive); }

void addOnce(QStringList& list, const QString& s) {
  if (!containsNoCase(list, s)) list << s;
}

// Names seen so far, without regard to case: a dump lists thousands of
// tables, and a list search per line would make the scan quadratic.
struct SeenNames {
  QSet<QString> users, tables;
  void add(DumpContent& c, bool table, const QString& name) {
    QSet<QString>& seen = table ? tables : users;
    const QString key = name.toCaseFolded();
    if (seen.contains(key)) return;
    seen.insert(key);
    (table ? c.tables : c.users) << name;
  }
};

QString stripQuotes(QString name) {
  if (name.startsWith(QLatin1Char('"'))) name.remove(0, 1);
  if (name.endsWith(QLatin1Char('"'))) name.chop(1);
  return name;
}

}  // namespace

DumpContent ScanClassicDump(QIODevice& dump, const std::function<bool()>& cancelled) {
  constexpr qint64 kBlock = 32768;
  // A name line is short; a longer run without a line feed is binary data.
  constexpr int kMaxCarry = 4096;
  DumpContent out;
  SeenNames seen;
  QString current;
  QByteArray carry;      // bytes after the last line feed seen
  bool atLineStart = false;  // the carried bytes started right after a line feed
  qint64 offset = 0;     // of the carried bytes' start
  QSet<QByteArray> rawSeen;  // table lines already taken under the current user
  QByteArray currentRaw;
  QByteArray key;
  auto handleLine = [&](QByteArrayView line, qint64 lineOffset) {
    if (line.startsWith("CONNECT ")) {
      currentRaw = line.sliced(8).toByteArray();
      const QString user = text::fromAnsi(currentRaw).trimmed();
      if (!user.isEmpty()) {
        seen.add(out, false, user);
        current = user;
      }
    } else if (line.startsWith("TABLE ")) {
      // Most table lines repeat one already seen: skip them before decoding
      // (the key is built in one buffer kept across lines).
      key.resize(0);
      key.append(currentRaw).append('\n').append(line.sliced(6));
      if (rawSeen.contains(key)) return;
      rawSeen.insert(key);
      const QString name = stripQuotes(text::fromAnsi(line.sliced(6).toByteArray()));
      if (!name.isEmpty()) seen.add(out, true, current + QLatin1Char('.') + name);
    } else if (lineOffset < 128 && line.startsWith('D') && out.users.isEmpty()) {
      // The header's exporting user.
      currentRaw = line.sliced(1).toByteArray();
      const QString user = text::fromAnsi(currentRaw).trimmed();
      if (!user.isEmpty()) {
        seen.add(out, false, user);
        current = user;
      }
    }
  };
  for (;;) {
    if (cancelled && cancelled()) break;
    const QByteArray block = dump.read(kBlock);
    if (block.isEmpty()) break;
    QByteArray work = carry + block;
    qint64 pos = 0;
    for (;;) {
      const qint64 lf = work.indexOf('\n', pos);
      if (lf < 0) break;
      if (atLineStart) handleLine(QByteArrayView(work).sliced(pos, lf - pos), offset + pos);
      atLineStart = true;
      pos = lf + 1;
    }
    offset += pos;
    carry = work.mid(pos);
    if (carry.size() > kMaxCarry) {
      // No name line can be this long: drop it and wait for the next line feed.
      offset += carry.size();
      carry.clear();
      atLineStart = false;
    }
    if (block.size() < kBlock) break;
  }
  return out;
}

QString MappingLine(const QString& source, const QString& target) {
  return source.leftJustified(30, QLatin1Char(' ')) + kArrow + target;
}

QString MappingSource(const QString& line) {
  const int a = line.indexOf(QChar(0x2192));
  return (a < 0 ? line : line.left(a)).trimmed();
}

QString MappingTarget(const QString& line) {
  const int a = line.indexOf(QChar(0x2192));
  return a < 0 ? QString() : line.mid(a + 2).trimmed();
}

void AddMapping(QStringList& lines, const QString& fromText, const QString& toText) {
  const QString target = toText.trimmed().isEmpty() ? fromText.trimmed() : toText.trimmed();
  const QString line = MappingLine(fromText, target);
  for (QString& l : lines)
    if (MappingSource(l) == fromText.trimmed()) {
      l = line;
      return;
    }
  lines << line;
  lines.sort();
}

void ChooseTables(const QStringList& chosen, QStringList* owners, QStringList* tables) {
  owners->clear();
  tables->clear();
  for (const QString& e : chosen) {
    const int dot = e.indexOf(QLatin1Char('.'));
    addOnce(*owners, (dot < 0 ? QString() : e.left(dot)).trimmed());
    addOnce(*tables, (dot < 0 ? e : e.mid(dot + 1)).trimmed());
  }
}

QStringList AlsoImportedTables(const QStringList& dumpTables, const QStringList& sources,
                               const QStringList& tables, const QStringList& chosen) {
  QStringList extra;
  for (const QString& e : dumpTables) {
    const int dot = e.indexOf(QLatin1Char('.'));
    const QString owner = dot < 0 ? QString() : e.left(dot);
    const QString table = dot < 0 ? e : e.mid(dot + 1);
    if (sources.contains(owner, Qt::CaseInsensitive) && tables.contains(table, Qt::CaseInsensitive) &&
        !chosen.contains(e, Qt::CaseInsensitive))
      extra << e;
  }
  return extra;
}

QStringList ImpParameterLines(const ImpSettings& s, bool useLowerName) {
  QStringList lines;
  lines << QStringLiteral("FILE=") + QuotedFileParameter(s.impFile);
  if (s.log) lines << QStringLiteral("LOG=") + QuotedFileParameter(s.logFile);
  int buf = 0, rec = 0;
  if (NumberBoxValue(s.bufSize, &buf)) {
    if (buf != 0) lines << QStringLiteral("BUFFER=%1").arg(buf);
    if (NumberBoxValue(s.recSize, &rec) && rec != 0) lines << QStringLiteral("RECORDLENGTH=%1").arg(rec);
  }
  auto yn = [](bool b) { return b ? QStringLiteral("Y") : QStringLiteral("N"); };
  lines << QStringLiteral("GRANTS=") + yn(s.grants) << QStringLiteral("INDEXES=") + yn(s.indexes)
        << QStringLiteral("ROWS=") + yn(s.rows) << QStringLiteral("CONSTRAINTS=") + yn(s.constraints);
  if (s.incType == 1) lines << QStringLiteral("INCTYPE=RESTORE");
  if (s.incType == 2) lines << QStringLiteral("INCTYPE=SYSTEM");
  if (!s.indexFile.trimmed().isEmpty()) lines << QStringLiteral("INDEXFILE=\"") + s.indexFile + QLatin1Char('"');
  lines << QStringLiteral("IGNORE=") + yn(s.ignore) << QStringLiteral("COMMIT=") + yn(s.commit)
        << QStringLiteral("DESTROY=") + yn(s.destroy);
  auto list = [&](const QString& head, const QStringList& entries) {
    lines << head;
    for (int i = 0; i < entries.size(); ++i)
      lines << entries[i] + (i + 1 < entries.size() ? QStringLiteral(",") : QString());
    lines << QStringLiteral(")");
  };
  if (s.mode == 0) lines << QStringLiteral("FULL=Y");
  if (s.mode == 1 || s.mode == 2) {
    QStringList from, to;
    for (const QString& l : s.userLines) {
      from << QLatin1Char('"') + MappingSource(l) + QLatin1Char('"');
      to << QLatin1Char('"') + MappingTarget(l) + QLatin1Char('"');
    }
    list(QStringLiteral("FROMUSER=("), from);
    list(QStringLiteral("TOUSER=("), to);
  }
  if (s.mode == 2) {
    QStringList entries;
    for (const QString& t : s.tableLines) {
      if (!useLowerName) {
        entries << QLatin1Char('"') + t.trimmed() + QLatin1Char('"');
        continue;
      }
      const int dot = t.indexOf(QLatin1Char('.'));
      const QString q = QStringLiteral("\\\"");
      if (dot < 0)
        entries << q + t.trimmed() + q;
      else
        entries << q + t.left(dot).trimmed() + q + QLatin1Char('.') + q + t.mid(dot + 1).trimmed() + q;
    }
    list(QStringLiteral("TABLES=("), entries);
  }
  return lines;
}

QString CreateTableName(const QString& rest) {
  const int end = rest.indexOf(QStringLiteral("\" "));
  if (end < 0) return QString();
  QString name = rest.left(end + 1);
  if (name.startsWith(QLatin1Char('"'))) name.remove(0, 1);
  name.replace(QStringLiteral("\".\""), QStringLiteral("."));
  if (name.trimmed().endsWith(QLatin1Char('"'))) name.chop(1);
  return name;
}

struct CreateTableCollector::Seen : SeenNames {};

CreateTableCollector::CreateTableCollector() : seen_(std::make_unique<Seen>()) {}
CreateTableCollector::~CreateTableCollector() = default;

void CreateTableCollector::addLine(const QString& line) {
  static const QString marker = QStringLiteral("CREATE TABLE ");
  const int at = line.indexOf(marker);
  if (at < 0) return;
  const QString name = CreateTableName(line.mid(at + marker.size()));
  if (name.isEmpty()) return;
  seen_->add(content_, true, name);
  const int dot = name.indexOf(QLatin1Char('.'));
  seen_->add(content_, false, dot < 0 ? QString() : name.left(dot));
}

DumpContent CreateTableCollector::result() const {
  DumpContent c = content_;
  c.users.sort();
  c.tables.sort();
  return c;
}

DumpContent ScanSqlFileTables(QIODevice& sqlFile, const std::function<bool()>& cancelled) {
  constexpr qint64 kBlock = 32768;
  CreateTableCollector tables;
  QSet<QByteArray> rawSeen;  // lines already taken: repeats are not decoded again
  QByteArray carry;
  for (;;) {
    if (cancelled && cancelled()) break;
    const QByteArray block = sqlFile.read(kBlock);
    if (block.isEmpty()) break;
    const QByteArray work = carry + block;
    qint64 pos = 0;
    // The next "CREATE TABLE " at or after pos, found once for the lines
    // before it (searching again from every line would be quadratic in a
    // long stretch without one, such as a package body).
    qint64 at = work.indexOf("CREATE TABLE ", 0);
    for (;;) {
      const qint64 lf = work.indexOf('\n', pos);
      if (lf < 0) break;
      if (at >= 0 && at < pos) at = work.indexOf("CREATE TABLE ", pos);
      if (at >= 0 && at < lf) {
        const QByteArray line = work.mid(pos, lf - pos);
        if (!rawSeen.contains(line)) {
          rawSeen.insert(line);
          tables.addLine(text::fromAnsi(line));
        }
      }
      pos = lf + 1;
    }
    carry = work.mid(pos);
    if (block.size() < kBlock) break;
  }
  tables.addLine(text::fromAnsi(carry));  // a last line without a line feed
  return tables.result();
}

QString ListingSqlFileName(const QString& dumpFile, const std::function<bool(const QString&)>& taken) {
  const int dot = dumpFile.indexOf(QLatin1Char('.'));
  const QString base = dot < 0 ? dumpFile : dumpFile.left(dot);
  QString name = base + QStringLiteral(".SQL");
  for (int n = 1; taken && taken(name) && n < 10000; ++n) name = base + QStringLiteral("_%1.SQL").arg(n);
  return name;
}

QStringList ImpdpParameterLines(const ImpdpSettings& s, bool useLowerName) {
  auto ref = [](const QString& dir, const QString& file) -> QString {
    return QLatin1Char('"') + (dir.isEmpty() ? QString() : dir + QLatin1Char(':')) + file + QLatin1Char('"');
  };
  const QString q = useLowerName ? QStringLiteral("\\\"") : QString();
  QStringList lines;
  lines << QStringLiteral("DUMPFILE=") + ref(s.dirObj, s.file);
  // Without a LOGFILE Data Pump still writes import.log into DATA_PUMP_DIR.
  lines << (s.log ? QStringLiteral("LOGFILE=") + ref(s.logDirObj, s.logFile) : QStringLiteral("NOLOGFILE=YES"));
  if (!s.grants) lines << QStringLiteral("EXCLUDE=GRANT");
  if (!s.indexes) lines << QStringLiteral("EXCLUDE=INDEX");
  lines << (s.rows ? QStringLiteral("CONTENT=ALL") : QStringLiteral("CONTENT=METADATA_ONLY"));
  if (!s.constraints) lines << QStringLiteral("EXCLUDE=CONSTRAINT");
  if (!s.sqlFile.trimmed().isEmpty()) lines << QStringLiteral("SQLFILE=") + ref(s.infoDirObj, s.sqlFile);
  static const char* const actions[] = {"SKIP", "APPEND", "TRUNCATE", "REPLACE"};
  if (s.existsAction) lines << QStringLiteral("TABLE_EXISTS_ACTION=") + QLatin1String(actions[qBound(0, s.existsItem, 3)]);
  lines << (s.reuseDatafiles ? QStringLiteral("REUSE_DATAFILES=Y") : QStringLiteral("REUSE_DATAFILES=N"));
  if (s.mode == 0) lines << QStringLiteral("FULL=Y");
  if (s.mode == 1 || s.mode == 2)
    for (const QString& l : s.userLines)
      lines << QStringLiteral("REMAP_SCHEMA=") + q + MappingSource(l) + q + QLatin1Char(':') + q + MappingTarget(l) + q;
  if (s.skipErrors) lines << QStringLiteral("DATA_OPTIONS=CONTINUE_LOAD_ON_FORMAT_ERROR");
  if (s.mode == 2) {
    lines << QStringLiteral("TABLES=(");
    for (int i = 0; i < s.tableLines.size(); ++i) {
      const QString t = s.tableLines[i].trimmed();
      QString entry;
      if (!useLowerName) {
        entry = QLatin1Char('"') + t + QLatin1Char('"');
      } else {
        const int dot = t.indexOf(QLatin1Char('.'));
        const QString owner = dot < 0 ? QString() : t.left(dot);
        const QString table = dot < 0 ? t : t.mid(dot + 1);
        entry = owner.isEmpty() ? QString(q + table + q) : QString(q + owner + q + QLatin1Char('.') + q + table + q);
      }
      lines << entry + (i + 1 < s.tableLines.size() ? QStringLiteral(",") : QString());
    }
    lines << QStringLiteral(")");
  }
  if (!s.parameters.isEmpty()) lines << s.parameters.split(QLatin1Char('\n'));
  return lines;
}

}  // namespace kx::datamove
