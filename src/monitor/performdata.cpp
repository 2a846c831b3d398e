/*
 * Supplies the performance monitor's statements, snapshot files, history columns and export rows,
 * with no widgets involved. A page's rows are saved as key/value pairs by WriteSnapshot under a
 * name made of the kind, the database and the minute. SnapshotFiles and HistoryFiles find those
 * files again, ParseSnapshot reads one back, and PlaceHistory lines it up against the current
 * grid's row keys. ApplyIncrements then turns the aligned columns into differences. The kind
 * strings, the 12-digit time and FileNameToDate's fixed offsets all depend on one another, so
 * changing any of them breaks reading of existing files.
 */
#include "monitor/performdata.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

#include "common/fileutils.h"
#include "common/kxfolders.h"
#include "common/kxutils.h"

namespace kx::monitor::perform {

// The three statistics pages map to their own kind; any other page is the segment page, whose kind
// then depends on the grouping that SegStatSQL also uses.
QString SnapshotKind(int page, int grouping) {
  switch (page) {
    case pgSysStat: return QStringLiteral("SYSSTAT");
    case pgSGAStat: return QStringLiteral("SGASTAT");
    case pgPGAStat: return QStringLiteral("PGASTAT");
    default: break;
  }
  switch (grouping) {
    case 1: return QStringLiteral("SEGSTSP");
    case 2: return QStringLiteral("SEGSTOB");
    default: return QStringLiteral("SEGSTAL");
  }
}

// Each of the low eight bits adds its word with a trailing blank, so 9 (bits 0 and 3) gives "USER
// CACHE " and 0 gives an empty string.
QString DecodeStatClass(qint64 cls) {
  static const char* const words[] = {"USER ", "REDO ", "ENQ ", "CACHE ", "OS ", "ORAC ", "SQL ", "DEBUG "};
  QString s;
  for (int bit = 0; bit < 8; ++bit)
    if (cls & (qint64(1) << bit)) s += QLatin1String(words[bit]);
  return s;
}

QString SnapshotDatabase(const QString& database) { return RemoveInvalidFileChars(database); }

QString SnapshotFolder() { return CommonDataFolder() + QStringLiteral("stat/"); }

bool IsSnapshotFile(const QString& fileName, const QString& kind, const QString& database) {
  const QString head = kind + SnapshotDatabase(database);
  if (!fileName.startsWith(head, Qt::CaseInsensitive)) return false;
  // Exactly the time (and the number a second save in the same minute gets):
  // a database whose name starts with another's never shares its files.
  static const QRegularExpression tail(QStringLiteral("^[0-9]{12}([0-9]{2})?\\.log$"),
                                       QRegularExpression::CaseInsensitiveOption);
  return tail.match(QStringView(fileName).mid(head.size())).hasMatch();
}

// Every candidate shares the same head, so the case-insensitive sort orders them by their time,
// oldest first.
QStringList SnapshotFiles(const QString& folder, const QString& kind, const QString& database) {
  QStringList out;
  const QStringList all = QDir(folder).entryList(QDir::Files);
  for (const QString& n : all)
    if (IsSnapshotFile(n, kind, database)) out << n;
  std::sort(out.begin(), out.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  return out;
}

// Walks from the end of the sorted list, so the result is the newest files first and holds at most
// keep names; keep of zero or less gives an empty list.
QStringList HistoryFiles(const QString& folder, const QString& kind, const QString& database, int keep) {
  QStringList all = SnapshotFiles(folder, kind, database);
  QStringList out;
  for (qsizetype i = all.size() - 1; i >= 0 && out.size() < keep; --i) out << all.at(i);
  return out;
}

// Minute resolution only, so two saves in the same minute collide; WriteSnapshot resolves that
// through GetUniqueFileName.
QString SnapshotFileName(const QString& kind, const QString& database, const QDateTime& at) {
  return kind + SnapshotDatabase(database) + at.toString(QStringLiteral("yyyyMMddHHmm")) + QStringLiteral(".log");
}

// The 7 skipped characters are the kind, since every kind from SnapshotKind has seven letters; the
// 12 digits yyyyMMddHHmm become yy/MM/dd HH:mm, dropping the century.
QString FileNameToDate(const QString& fileName, const QString& database) {
  const qsizetype l = SnapshotDatabase(database).size();
  const QString t = fileName.mid(l + 7, 12);
  return t.mid(2, 2) + QLatin1Char('/') + t.mid(4, 2) + QLatin1Char('/') + t.mid(6, 2) + QLatin1Char(' ') +
         t.mid(8, 2) + QLatin1Char(':') + t.mid(10, 2);
}

// UTF-8 with a byte-order mark, one "key TAB value" per line, each ended by CR LF; ParseSnapshot
// reads this layout back.
QByteArray SnapshotBytes(const QList<KeyValue>& rows) {
  QByteArray out("\xEF\xBB\xBF");
  for (const KeyValue& r : rows) {
    out += r.first.toUtf8();
    out += '\t';
    out += r.second.toUtf8();
    out += "\r\n";
  }
  return out;
}

// Lines without a tab are skipped, which includes the empty piece after the final CR LF; the split
// is at the first tab, so a value may itself contain tabs.
QList<KeyValue> ParseSnapshot(const QByteArray& bytes) {
  QList<KeyValue> out;
  QByteArrayView data(bytes);
  if (data.startsWith("\xEF\xBB\xBF")) data = data.sliced(3);
  const QString text = QString::fromUtf8(data);
  const QStringList lines = text.split(QLatin1Char('\n'));
  out.reserve(lines.size());
  for (QString line : lines) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    if (tab < 0) continue;
    out.append({line.left(tab), line.mid(tab + 1)});
  }
  return out;
}

// Returns the written path, or an empty string with *error set when error is not null.
QString WriteSnapshot(const QString& folder, const QString& kind, const QString& database, const QDateTime& at,
                      const QList<KeyValue>& rows, QString* error) {
  if (!QDir().mkpath(folder)) {
    if (error) *error = QStringLiteral("フォルダを作成できません: ") + folder;
    return QString();
  }
  const QString path = GetUniqueFileName(QDir(folder).filePath(SnapshotFileName(kind, database, at)));
  // QSaveFile writes to a temporary file and only renames it on commit, so a failed write leaves
  // no half-written snapshot under the final name.
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(SnapshotBytes(rows)) < 0 || !f.commit()) {
    if (error) *error = f.errorString() + QStringLiteral(": ") + path;
    return QString();
  }
  return path;
}

// Gives one cell per row key, empty where the snapshot lacks that key. Snapshot keys that match no
// row are ignored, and a key repeated in the snapshot keeps its last value.
QStringList PlaceHistory(const QStringList& rowKeys, const QList<KeyValue>& lines) {
  QHash<QString, qsizetype> first;
  first.reserve(rowKeys.size());
  // Walking backwards lets earlier indexes overwrite later ones, so a key repeated in rowKeys maps
  // to its first row only.
  for (qsizetype i = rowKeys.size() - 1; i >= 0; --i) first.insert(rowKeys.at(i), i);
  QStringList column;
  column.resize(rowKeys.size());
  for (const KeyValue& l : lines) {
    const auto it = first.constFind(l.first);
    if (it != first.constEnd()) column[*it] = l.second;
  }
  return column;
}

namespace {
// Blank or non-integer text counts as 0.
qint64 wholeOrZero(const QString& s) {
  bool ok = false;
  const qint64 v = s.trimmed().toLongLong(&ok);
  return ok ? v : 0;
}
}  // namespace

// Expects the newest column first: each column becomes itself minus the next older one, and the
// last column keeps its raw values. Ascending c matters because column c must read column c+1
// before that column is itself replaced. For example, [100],[70],[50] becomes [30],[20],[50].
void ApplyIncrements(QList<QStringList>& columns) {
  for (qsizetype c = 0; c + 1 < columns.size(); ++c) {
    QStringList& left = columns[c];
    const QStringList& right = columns.at(c + 1);
    for (qsizetype r = 0; r < left.size(); ++r)
      left[r] = QString::number(wholeOrZero(left.at(r)) - wholeOrZero(r < right.size() ? right.at(r) : QString()));
  }
}

// The segment page has no statement here; SegStatSQL builds it from the chosen statistics.
QString PageSQL(int page) {
  switch (page) {
    case pgSysStat: return QStringLiteral("SELECT STATISTIC#, CLASS, NAME, VALUE FROM V$SYSSTAT");
    case pgSGAStat: return QStringLiteral("SELECT POOL, NAME, BYTES FROM V$SGASTAT");
    case pgPGAStat: return QStringLiteral("SELECT NAME, VALUE FROM V$PGASTAT");
    default: return QString();
  }
}

// Empty when no statistic is chosen, so no statement is sent. Every grouping returns the same five
// columns (name, type, tablespace, statistic, value); the grouping numbers match SnapshotKind's.
// The :OWNER, :NAME and :TBS binds are LIKE patterns.
QString SegStatSQL(int grouping, const QStringList& statistics) {
  if (statistics.isEmpty()) return QString();
  QString cond;
  for (const QString& s : statistics)
    cond += (cond.isEmpty() ? QStringLiteral("AND STATISTIC_NAME IN (") : QStringLiteral(",")) + QuoteLiteral(s);
  cond += QStringLiteral(") ");
  const QString where = QStringLiteral(
      "FROM V$SEGMENT_STATISTICS WHERE OWNER LIKE :OWNER AND OBJECT_NAME LIKE :NAME AND TABLESPACE_NAME LIKE :TBS ");
  switch (grouping) {
    // Grouping 1 sums per tablespace, grouping 2 lists every segment unsummed, and any other value
    // sums each statistic over all segments.
    case 1:
      return QStringLiteral("SELECT NULL NAME, NULL OBJECT_TYPE, TABLESPACE_NAME, STATISTIC_NAME, SUM(VALUE) ") + where +
             cond + QStringLiteral("GROUP BY TABLESPACE_NAME, STATISTIC_NAME");
    case 2:
      return QStringLiteral(
                 "SELECT OWNER || '.' || OBJECT_NAME NAME, OBJECT_TYPE, TABLESPACE_NAME, STATISTIC_NAME, VALUE ") +
             where + cond;
    default:
      return QStringLiteral("SELECT NULL NAME, NULL OBJECT_TYPE, NULL TABLESPACE_NAME, STATISTIC_NAME, SUM(VALUE) ") +
             where + cond + QStringLiteral("GROUP BY STATISTIC_NAME");
  }
}

QStringList SegStatNames() {
  return {QStringLiteral("logical reads"),
          QStringLiteral("buffer busy waits"),
          QStringLiteral("db block changes"),
          QStringLiteral("physical reads"),
          QStringLiteral("physical writes"),
          QStringLiteral("physical reads direct"),
          QStringLiteral("physical writes direct"),
          QStringLiteral("global cache cr blocks served"),
          QStringLiteral("global cache current blocks served"),
          QStringLiteral("ITL waits"),
          QStringLiteral("row lock waits")};
}

// Fills two parallel lists, so keys[i] is described by texts[i]; both are cleared first, and the
// texts use CR LF line breaks.
void GetItemDescTable(QStringList& keys, QStringList& texts) {
  keys.clear();
  texts.clear();
  // Appended to the three statistics that the buffer hit-ratio formula uses.
  const QString hit = QStringLiteral("この値はデータベース・バッファのヒット率の計算に使われます。\r\n");
  const auto add = [&](const char* key, const QString& text) {
    keys << QString::fromUtf8(key);
    texts << text;
  };
  // Oracle names the statistic "consistent gets".
  add("consistent gets", QStringLiteral("ブロックに対して読込み一貫性が要求された回数です。\r\n") + hit +
                             QStringLiteral("【ヒット率】 1 - (physical reads / (consistent gets + db block gets))"));
  add("db block gets", QStringLiteral("CURRENT ブロックが要求された回数です。\r\n") + hit +
                           QStringLiteral("【ヒット率】 1 -(physical reads / (consistent gets + db block gets))"));
  add("physical reads", QStringLiteral("ディスクから読み込まれたデータブロックの合計数です。\r\n") + hit +
                            QStringLiteral("【ヒット率】 1 -(physical reads / (consistent gets + db block gets))"));
  add("physical writes", QStringLiteral("ディスクから書き込まれたデータ・ブロックの合計数です。\r\n"
                                        "この数は、「physical writes direct」の値に\r\n"
                                        "バッファ・キャッシュからすべての書込み数を加えた数になります。"));
  add("physical writes direct", QStringLiteral("バッファ・キャッシュを（ダイレクト・ロード操作で）\r\n"
                                               "ディスクへ直接書き込んだ書込みの数です。"));
  add("redo buffer allocation retries",
      QStringLiteral("REDOログバッファへの書き込み待ち（再実行回数）です。\r\n"
                     "値が大きい場合は、初期化パラメータ[LOG_BUFFER]のサイズを大きくします。"));
  add("sorts (disk)", QStringLiteral("ディスク書き込みを伴ったソート操作の回数です。\r\n"
                                     "頻繁にディスク書き込みが発生する場合は、初期化パラメータ[SORT_AREA_SIZE]の"
                                     "サイズを大きくします。"));
  add("sorts (memory)", QStringLiteral("ディスク書込みを必要とせず、メモリー内で実行されたソート操作の回数です。\r\n"
                                       "メモリソート率の計算に使われます。\r\n"
                                       "【メモリーソート率】sorts (memory) / (sorts (memory) + sorts (disk))"));
  add("shared pool free memory", QStringLiteral("共有プールの空き容量サイズです。\r\n"
                                                "空き容量サイズが大きい場合、初期化パラメータ[SHARED_POOL_SIZE]を"
                                                "小さくします。"));
  add("java pool free memory", QStringLiteral("JAVAプールの空き容量サイズです。"));
  add("java pool java used memory", QStringLiteral("JAVAプールの使用サイズです。"));
  add("large pool free memory", QStringLiteral("ラージプールの空き容量サイズです。"));
  add("streams pool free memory", QStringLiteral("STREAMSプールの空き容量サイズです。"));
  add("aggregate PGA target parameter",
      QStringLiteral("初期化パラメータ[PGA_AGGREGATE_TARGET]の現在の値となります。\r\n"
                     "このパラメータが設定されていない場合、値は0となり、\r\n"
                     "PGA メモリーの自動管理は使用禁止状態となります。"));
  add("aggregate PGA auto target",
      QStringLiteral("自動管理モード実行中に実際に使用できるPGA メモリーの量です。\r\n"
                     "この値は、初期化パラメータ[PGA_AGGREGATE_TARGET]の値と\r\n"
                     "現行の作業領域のワークロードから動的に導出され、Oracle により継続的に調整されます。"));
  add("global memory bound", QStringLiteral("自動管理モードで実行されるPGAメモリーの最大サイズです。\r\n"
                                            "この値が1MB を下回る場合は、\r\n"
                                            "初期化パラメータ[PGA_AGGREGATE_TARGET] の値を増やします。"));
  add("over allocation count", QStringLiteral("インスタンス起動後からのPGAメモリの過剰割り当ての回数です。\r\n"
                                              "過剰割当てが発生している場合は、[PGA_AGGREGATE_TARGET] の値を"
                                              "増やします。"));
}

// now, last and days are in days. The check is strict, so with last 100.0 and days 7, 107.5 is due
// but 107.0 is not; a performMode of kPmNone never auto-saves.
bool AutoSaveDue(int performMode, bool dbaMode, double now, double last, int days) {
  constexpr int kPmNone = 1;
  return performMode != kPmNone && dbaMode && now > last + days;
}

// With no earlier save or a zero interval, the question does not quote a day count.
QString AutoSaveQuestion(double last, int days) {
  if (last == 0 || days == 0)
    return QStringLiteral("パフォーマンス情報の自動保存設定が有効になっています。\r\n現在のパフォーマンス情報を保存しますか？");
  return QStringLiteral("前回の自動保存から") + QString::number(days) +
         QStringLiteral("日以上が経過しています。\r\n現在のパフォーマンス情報を保存しますか？");
}

QString ExcelPrefix(int page) {
  switch (page) {
    case pgSysStat: return QStringLiteral("DBSTAT");
    case pgSGAStat: return QStringLiteral("SGASTAT");
    case pgPGAStat: return QStringLiteral("PGASTAT");
    // Every page other than the three statistics pages is exported as the segment page.
    default: return QStringLiteral("IOSTAT");
  }
}

// The heading row comes first, then the data rows.
QList<QStringList> ExcelBlock(const QStringList& headings, const QList<QStringList>& rows, bool pgaPage) {
  QList<QStringList> out;
  out.reserve(rows.size() + 1);
  const auto shaped = [&](QStringList r, bool data) {
    // Only data cells have their CR LF turned into a blank; headings keep theirs.
    if (data)
      for (QString& v : r) v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // On the PGA page the first column is dropped and an empty cell is appended, so each row keeps
    // its width; an empty row is left as is.
    if (pgaPage && !r.isEmpty()) {
      r.removeFirst();
      r.append(QString());
    }
    return r;
  };
  out << shaped(headings, false);
  for (const QStringList& r : rows) out << shaped(r, true);
  return out;
}

}  // namespace kx::monitor::perform
