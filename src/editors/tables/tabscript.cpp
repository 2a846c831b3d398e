/*
 * Writes a table's rows as an INSERT script. Each field becomes an Oracle literal expression,
 * virtual columns are left out, and long statements are broken into lines. Each statement ends
 * with a "/" line, and output uses CRLF line ends in the configured file encoding.
 * TabScriptDataFile decides, from the options, whether rows go to the caller's stream, a per-table
 * file, or a shared _DATA.SQL. Index scripts are written one by one, and a failing index is
 * skipped.
 */
#include "editors/tables/tabscript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include "app/objactionlogic.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxutils.h"
#include "editors/tables/indexeditor.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/text/encoding.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::tables {

namespace {
// Longest RAW literal Oracle takes in a SQL statement (4000 hex digits).
constexpr int kTabScriptMaxRawBytes = 2000;

// Two uppercase hex digits per byte, so bytes 0x0A 0xFF become "0AFF".
QString tabScriptHex(const QByteArray& b) { return QString::fromLatin1(b.toHex().toUpper()); }

void tabScriptWrite(QIODevice& out, const QStringList& lines) {
  // Every line, the last included, ends with CRLF.
  out.write(text::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), GetFileEncoding()));
}
}  // namespace

// Converts a Qt-style date format into an Oracle mask by runs of the same letter. y: 4 or more
// give YYYY, fewer give YY. M: MONTH, MON or MM. d: DAY, DY or DD. Any other character is copied
// one at a time, so "yyyy/MM/dd" becomes "YYYY/MM/DD" and a single "d" becomes "DD".
QString OracleDateMask(const QString& f) {
  QString out;
  for (int i = 0; i < f.size();) {
    auto run = [&](QChar c) {
      int n = 0;
      while (i + n < f.size() && f[i + n] == c) ++n;
      return n;
    };
    const QChar c = f[i];
    int n = 1;
    if (c == QLatin1Char('y')) {
      n = run(c);
      out += n >= 4 ? QStringLiteral("YYYY") : QStringLiteral("YY");
    } else if (c == QLatin1Char('M')) {
      n = run(c);
      out += n >= 4 ? QStringLiteral("MONTH") : n == 3 ? QStringLiteral("MON") : QStringLiteral("MM");
    } else if (c == QLatin1Char('d')) {
      n = run(c);
      out += n >= 4 ? QStringLiteral("DAY") : n == 3 ? QStringLiteral("DY") : QStringLiteral("DD");
    } else {
      out += c;
    }
    i += n;
  }
  return out;
}

QString TabScriptValue(const db::Field& f, const QString& dateFormat, QString* refusal) {
  using db::FieldType;
  // SQL NULL is written as the bare keyword null.
  if (f.isNull()) return QStringLiteral("null");
  const QString ora = f.oraTypeName();
  switch (f.dataType()) {
    case FieldType::ftString:
    case FieldType::ftWideString:
    case FieldType::ftFixedChar:
    case FieldType::ftFixedWideChar:
    case FieldType::ftMemo:
    case FieldType::ftWideMemo:
    case FieldType::ftOraClob:
    case FieldType::ftOraInterval: {
      const QString t = f.asString();
      if (!t.isEmpty()) return QuoteLiteral(t);
      // An empty LOB stays an empty LOB, not NULL.
      if (f.dataType() == FieldType::ftOraClob || ora.contains(QStringLiteral("CLOB"))) return QStringLiteral("EMPTY_CLOB()");
      // An empty non-LOB text is written as one space rather than '', which Oracle reads as NULL.
      return QStringLiteral("' '");
    }
    case FieldType::ftDate:
      // DATE-typed fields keep only the date part, written with the same format the mask is built
      // from.
      return QStringLiteral("to_date('") + f.asDateTime().date().toString(dateFormat) + QStringLiteral("', '") +
             OracleDateMask(dateFormat) + QStringLiteral("')");
    case FieldType::ftTime:
      return QStringLiteral("to_date('") + f.asDateTime().time().toString(QStringLiteral("hh:mm:ss")) +
             QStringLiteral("', 'HH24:MI:SS')");
    case FieldType::ftDateTime: {
      const QDateTime dt = f.asDateTime();
      const QString day = dt.date().toString(dateFormat);
      // At exactly midnight only the date is written. Otherwise " hh:mm:ss" is added, paired with
      // " HH24:MI:SS" in the mask.
      if (dt.time() == QTime(0, 0))
        return QStringLiteral("to_date('") + day + QStringLiteral("', '") + OracleDateMask(dateFormat) + QStringLiteral("')");
      return QStringLiteral("to_date('") + day + QStringLiteral(" ") + dt.time().toString(QStringLiteral("hh:mm:ss")) +
             QStringLiteral("', '") + OracleDateMask(dateFormat) + QStringLiteral(" HH24:MI:SS')");
    }
    case FieldType::ftOraTimeStamp: {
      const QDateTime dt = f.asDateTime();
      // Fractional seconds go to millisecond precision (zzz), read back with FF.
      return QStringLiteral("to_timestamp('") + dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) +
             QStringLiteral("', 'YYYY-MM-DD HH24:MI:SS.FF')");
    }
    case FieldType::ftBytes:
    case FieldType::ftVarBytes:
      return QStringLiteral("HEXTORAW('") + tabScriptHex(f.asBytes()) + QStringLiteral("')");
    case FieldType::ftOraBlob:
    case FieldType::ftBlob: {
      const QByteArray b = f.asBytes();
      // An empty Oracle BLOB becomes EMPTY_BLOB(), while an empty plain blob falls through to
      // HEXTORAW('').
      if (b.isEmpty() && f.dataType() == FieldType::ftOraBlob) return QStringLiteral("EMPTY_BLOB()");
      // Above the limit, the value is refused: the message goes to *refusal and an empty text is
      // returned, so callers must check refusal, not the result.
      if (b.size() > kTabScriptMaxRawBytes) {
        if (refusal)
          *refusal = QStringLiteral("列 %1 の値 (%2 バイト) は INSERT 文のリテラルに出力できません (上限 %3 バイト)。")
                         .arg(f.fieldName())
                         .arg(b.size())
                         .arg(kTabScriptMaxRawBytes);
        return QString();
      }
      return QStringLiteral("HEXTORAW('") + tabScriptHex(b) + QStringLiteral("')");
    }
    default:
      // Any other type, such as numbers, is written unquoted as its string form.
      return f.asString();
  }
}

QString TabScriptColumnList(const QList<TabScriptColumn>& cols) {
  bool anyVirtual = false;
  QStringList names;
  for (const TabScriptColumn& c : cols) {
    if (c.isVirtual) anyVirtual = true;
    else names << QuoteName(c.name);
  }
  // A column list is produced only when some column is virtual. Otherwise the result is empty and
  // the INSERT relies on the table's own column order.
  return anyVirtual ? QStringLiteral("(") + names.join(QLatin1Char(',')) + QStringLiteral(")") : QString();
}

QStringList TabScriptInsert(const QString& target, const QList<TabScriptColumn>& cols, const QStringList& values) {
  // values must hold one entry per non-virtual column, in column order. A missing entry is written
  // as empty text.
  QStringList lines{QStringLiteral("INSERT INTO ") + target + TabScriptColumnList(cols) + QStringLiteral(" VALUES(")};
  int v = 0;
  for (int i = 0; i < cols.size(); ++i) {
    if (cols[i].isVirtual) continue;
    lines.last() += values.value(v++);
    bool later = false;
    // A comma is added only if a non-virtual column follows, so trailing virtual columns leave no
    // dangling comma.
    for (int j = i + 1; j < cols.size(); ++j) later = later || !cols[j].isVirtual;
    if (later) lines.last() += QLatin1Char(',');
    // A new line starts after any line longer than 70 characters. If that happens after the last
    // value, the closing ")" sits on a line of its own.
    if (lines.last().size() > 70) lines << QString();
  }
  lines.last() += QLatin1Char(')');
  lines << QStringLiteral("/");
  return lines;
}

QString TabScriptDataFile(const TabScriptOptions& o, const QString& schema, const QString& table) {
  // An empty result means the rows go to the caller's stream.
  if (o.oneScript || o.insertMode == 0) return QString();
  if (o.insertMode == 1) {
    // insertMode 1 gives one file per table: schema/DATA/T.SQL when tree1 is set,
    // DATA/schema/T.SQL otherwise.
    if (o.tree1) return objact::JoinInside(o.path, {schema, QStringLiteral("DATA"), objact::SafeFileNamePart(table) + QStringLiteral(".SQL")});
    return objact::JoinInside(o.path, {QStringLiteral("DATA"), schema, objact::SafeFileNamePart(table) + QStringLiteral(".SQL")});
  }
  // Any other non-zero mode shares one _DATA.SQL, placed by dir and tree1.
  if (o.dir && o.tree1) return objact::JoinInside(o.path, {schema, QStringLiteral("_DATA.SQL")});
  if (o.dir) return objact::JoinInside(o.path, {QStringLiteral("TABLE"), QStringLiteral("_DATA.SQL")});
  return objact::JoinInside(o.path, {QStringLiteral("_DATA.SQL")});
}

int WriteTableRows(db::Connection& conn, const QString& schema, const QString& table, const QString& target,
                   const QList<TabScriptColumn>& cols, QIODevice& stream, const TabScriptOptions& o) {
  db::Query q(&conn);
  q.setExpansion(false);
  q.options().readOnly = true;
  q.setSQL(QStringLiteral("SELECT * FROM ") + QuoteName(schema) + QStringLiteral(".") + QuoteName(table));
  q.open();
  // An empty table returns 0 before any data file is created or emptied.
  if (q.eof()) {
    q.close();
    return 0;
  }
  QFile file;
  QIODevice* out = &stream;
  const QString dataFile = TabScriptDataFile(o, schema, table);
  if (!dataFile.isEmpty()) {
    QDir().mkpath(QFileInfo(dataFile).absolutePath());
    file.setFileName(dataFile);
    const QIODevice::OpenMode mode =
        o.insertMode == 1 ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::WriteOnly | QIODevice::Append;
    if (!file.open(mode)) throw EFileError(QStringLiteral("ファイルを作成できません: ") + dataFile);
    out = &file;
  }
  int n = 0;
  while (!q.eof()) {
    QStringList values;
    // Query fields and cols are paired by position, so cols must follow the table's column order
    // as SELECT * returns it.
    for (int i = 0; i < q.fieldCount() && i < cols.size(); ++i) {
      if (cols[i].isVirtual) continue;
      QString refusal;
      const QString v = TabScriptValue(q.field(i), o.dateFormat, &refusal);
      if (!refusal.isEmpty()) {
        AppMessageBox(schema + QStringLiteral(".") + table + QStringLiteral(": ") + refusal, ui::MB_ICONWARNING);
        // One value that is too long stops the whole run after the warning, instead of writing a
        // script with that row missing.
        Abort();
      }
      values << v;
    }
    tabScriptWrite(*out, TabScriptInsert(target, cols, values));
    ++n;
    q.next();
  }
  q.close();
  return n;
}

void WriteIndexScripts(IObjectListWindow* owner, const QList<QPair<QString, QString>>& indexes, QIODevice& stream) {
  for (const auto& ix : indexes) {
    try {
      // Each index is written through the index editor's script into the same stream.
      TfrmIndex::GetScript(owner, ix.first, ix.second, stream);
    } catch (...) {
      // An index that cannot be written is left out; the next one follows.
    }
  }
}

}  // namespace kx::tables
