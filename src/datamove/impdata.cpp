#include "datamove/impdata.h"

#include <QIODevice>

#include "datamove/clienttool.h"
#include "platform/text/encoding.h"

namespace kx::datamove {

namespace {

const QString kArrow = QStringLiteral(" \u2192 ");

bool containsNoCase(const QStringList& list, const QString& s) { return list.contains(s, Qt::CaseInsensitive); }

void addOnce(QStringList& list, const QString& s) {
  if (!containsNoCase(list, s)) list << s;
}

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
  QString current;
  QByteArray carry;      // bytes after the last line feed seen
  bool atLineStart = false;  // the carried bytes started right after a line feed
  qint64 offset = 0;     // of the carried bytes' start
  auto handleLine = [&](const QByteArray& line, qint64 lineOffset) {
    if (line.startsWith("CONNECT ")) {
      const QString user = text::fromAnsi(line.mid(8)).trimmed();
      if (!user.isEmpty()) {
        addOnce(out.users, user);
        current = user;
      }
    } else if (line.startsWith("TABLE ")) {
      const QString name = stripQuotes(text::fromAnsi(line.mid(6)));
      if (!name.isEmpty()) addOnce(out.tables, current + QLatin1Char('.') + name);
    } else if (lineOffset < 128 && line.startsWith('D') && out.users.isEmpty()) {
      // The header's exporting user.
      const QString user = text::fromAnsi(line.mid(1)).trimmed();
      if (!user.isEmpty()) {
        addOnce(out.users, user);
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
      if (atLineStart) handleLine(work.mid(pos, lf - pos), offset + pos);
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

}  // namespace kx::datamove
