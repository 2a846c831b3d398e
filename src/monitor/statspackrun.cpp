/*
 * Prepares what the Statspack window sends to the database and to the console tool, and reads back
 * the report. The snapshot levels offered grow with the database version, and an entry index maps
 * to the level number used in the PL/SQL snapshot block. Report, purge and truncate runs are fed
 * as console input: an @ script call, the values the script reads one per line, then EXIT. The
 * report bytes are decoded by byte-order mark, then as UTF-8, then through text::fromAnsi. The
 * section table pairs report section names with their explanations.
 */
#include "monitor/statspackrun.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include "common/consoletool.h"
#include "common/kxutils.h"
#include "platform/text/encoding.h"

namespace kx::monitor::statspack {

QStringList SnapLevels(int dbVer) {
  // The list positions match the levels table in SnapLevelNumber, so the entries must be added in
  // this order.
  QStringList l = {QStringLiteral("LEVEL0"), QStringLiteral("LEVEL5 (既定値)")};
  // Above 90000 the list adds LEVEL6, and above 90199 also LEVEL7 and LEVEL10, so 90100 gives
  // three entries.
  if (dbVer > 90000) l << QStringLiteral("LEVEL6");
  if (dbVer > 90199) l << QStringLiteral("LEVEL7") << QStringLiteral("LEVEL10");
  return l;
}

int SnapLevelNumber(int entryIndex) {
  static const int levels[] = {0, 5, 6, 7, 10};
  // An index outside 0..4 falls back to level 5, the default entry; index 3 gives 7.
  return entryIndex >= 0 && entryIndex < 5 ? levels[entryIndex] : 5;
}

QString SnapBlock(int dbVer, int level) {
  const QString n = QString::number(level);
  QStringList lines;
  // Above 89999 snap is called as a function with its result assigned to RET; below that it is
  // called as a procedure. The lines are joined with CR LF and end with CR LF.
  if (dbVer > 89999)
    lines = {QStringLiteral("DECLARE"), QStringLiteral("    RET INTEGER;"), QStringLiteral("BEGIN"),
             QStringLiteral("    RET := statspack.snap(") + n + QStringLiteral(");"), QStringLiteral("END;")};
  else
    lines = {QStringLiteral("BEGIN"), QStringLiteral("    statspack.snap(") + n + QStringLiteral(");"),
             QStringLiteral("END;")};
  return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void GetSectionTable(QStringList& names, QStringList& texts) {
  names.clear();
  texts.clear();
  // spaced: whether the section also appears with a leading blank, which gets its own entry with
  // the same text.
  struct Row {
    const char* name;
    bool spaced;
    const char* text;
  };
  static const Row rows[] = {
      {"DataBase", false, "インスタンス名やOracleバージョンなどの基本的な情報を表示します。"},
      {"Host Name", false, "ホスト名やプラットフォーム、CPU数など、ホスト端末に関する情報を表示します。"},
      {"Snapshot", false, "開始・終了スナップショットに関する情報を表示します。"},
      {"Cache Sizes", false, "データベース・バッファ・キャッシュ等の設定値を確認できます。"},
      {"Load Profile", false,
       "LoadProfileセクションから、システムの負荷特性が分かります。この項目の情報を定期的に記録し、\r\n"
       "システム負荷の基準を策定することで、負荷変動を認識できます。"},
      {"Instance Efficiency Indicators", false,
       "バッファ・キャッシュ・ヒット率やライブラリ・キャッシュ・ヒット率などの計算結果を表示します。 "},
      {"Instance Efficiency Percentages", false,
       "バッファ・キャッシュ・ヒット率やライブラリ・キャッシュ・ヒット率などの計算結果を表示します。 "},
      {"Top 5 Timed Events", false,
       "開始・終了スナップショット間で、特に待機時間が長かった待機イベントのTop5が表示され、\r\n"
       "パフォーマンスにおけるボトルネックの確認を行うことができます。"},
      {"Host CPU", false, "ホストCPUに関する情報を表示します。"},
      {"Instance CPU", false, "インスタンスCPUに関する情報を表示します。"},
      {"Memory Statistics", false,
       "インスタンスCPUに関する情報を表示します。ホストの物理メモリーとSGA,PGAのメモリー使用量、\r\n"
       "ホストメモリーに対するSGA,PGAのメモリー使用割合を表示します。"},
      {"Time Model System Stats", false,
       "ホストの物理メモリーとSGA、PGAのメモリー使用料、ホストメモリーに対するSGA、PGAのメモリー使用割合を表示します。"},
      {"Wait Events", true, "待機イベント情報を表示します。パフォーマンスの悪化の原因分析に使用します。"},
      {"Background Wait Events", true, "バックグラウンド・プロセスの待機イベント情報を表示します。"},
      {"Foreground Wait Events", false, "フォアグラウンド・プロセスの待機イベント情報を表示します。"},
      {"Wait Event Histogram", true, "各待機イベントごとの待機時間を表示します。"},
      {"SQL ordered by CPU", true, "CPU時間が最も長かったSQLと、そのSQL実行におけるパフォーマンス・データが表示されます。"},
      {"SQL ordered by Elapsed time for DB", true,
       "処理時間が最も長かったSQLと、そのSQL実行におけるパフォーマンス・データが表示されます。"},
      {"SQL ordered by Gets", true, "アクセスブロックの多いSQLと、そのSQL実行におけるパフォーマンス・データが表示されます。"},
      {"SQL ordered by Reads", true,
       "ディスク物理読込みの多いSQLと、そのSQL実行におけるパフォーマンス・データが表示されます。"},
      {"SQL ordered by Executions", true, "実行回数の多いSQLと、そのSQL実行におけるパフォーマンス・データが表示されます。"},
      {"SQL ordered by Parse Calls", true, "解析回数の多いSQLと、そのSQL実行におけるパフォーマンス・データが表示されます。"},
      {"Instance Activity Stats", true, "開始・終了スナップショット間のシステム統計情報を表示します。"},
      {"OS Statistics - detail", false, "開始・終了スナップショット間のOSの詳細を表示します。"},
      {"OS Statistics", false, "開始・終了スナップショット間のOSの詳細を表示します。"},
      {"IO Stat by Function - summary", true, "I/Oリクエストと割合を表示します。"},
      {"Tablespace IO Stats", true,
       "各表領域ごとの物理読込みと物理書き込みの合計数が表示され、\r\nディスクI/Oの集中している表領域を特定できます。"},
      {"File IO Stats", true,
       "各データファイルごとの物理読込みと物理書込みの合計数が表示され、\r\n"
       "ディスクI/Oの集中しているデータファイルを特定できます。"},
      {"File Read Histogram Stats", true, "全てのシングル・ブロック読み取りをファイル別のヒストグラムで示します。"},
      {"Instance Recovery Stats", false, "インスタンス・リカバリで必要なREDOブロック数などの情報を表示します。"},
      {"Memory Dynamic Components", false, "メモリーサイズ変更情報を表示します。"},
      {"Buffer Pool Advisory", false,
       "データベース・バッファ・キャッシュのサイズ設定に関するアドバイスを表示します。\r\n"
       "SizeforEstimateのサイズに変更した際の、物理的な読込みブロック数の変化を表示します。"},
      {"Buffer Pool Statistics", true,
       "バッファ・プールごと(DEFAULT,KEEP,RECYCLE,ブロック・サイズごと)の\r\nバッファ・キャッシュ・ヒット率などを表示します。"},
      {"PGA Aggr Target Stats", true, "開始スナップショットと終了スナップショット作成時点のPGAメモリーの情報を表示します。"},
      {"PGA Aggr Target Histogram", false,
       "各SQL作業領域でoptimalサイズ、onepassサイズ、multipassサイズでの実行が\r\n何回されたかを表示します。"},
      {"PGA Memory Advisory", false, "PGA_AGGREGATE_TARGETパラメータで指定するPGAのサイズを見積れます。"},
      {"Process Memory Summary Stats", true, "PGA割当と使用量を表示します。"},
      {"Top Process Memory (by component)", false, "各プロセスに割当てられたメモリー量と使用量を表示します。"},
      {"Latch Activity", true, "ラッチ統計が表示され、競合しているラッチを特定できます。"},
      {"Segments by Logical Reads", false, "アクセスブロックの多かったセグメントの統計情報を表示します。"},
      {"Segments by Physical Reads", false, "物理ブロック読込みの多かったセグメントの統計情報を表示します。"},
      {"Dictionary Cache Stats", true, "ディクショナリ・キャッシュの詳細情報を表示します。"},
      {"Library Cache Activity", false, "ライブラリ・キャッシュの統計を表示します。"},
      {"Rule Sets", true, "ルール・セットに関する情報を表示します。"},
      {"Shared Pool Advisory", true, "共有プールのサイズ設定に関するアドバイスを提供します。"},
      {"SGA Target Advisory", true, "共有プールのサイズ設定に関するアドバイスを提供します。"},
      {"SGA Memory Summary", true, "SGAのサマリー情報を表示します。"},
      {"SGA breakdown difference", false, "SGA内の各領域のサイズを詳細に表示します。"},
      {"SQL Memory Statistics", true, "カーソルのメモリー使用量を表示します。"},
      {"init.ora Parameters", true, "デフォルト値以外に設定された初期化パラメータを表示します。"},
  };
  for (const Row& r : rows) {
    const QString name = QString::fromUtf8(r.name);
    const QString text = QString::fromUtf8(r.text);
    // The spaced twin of "IO Stat by Function - summary" comes before it.
    const bool before = name == QLatin1String("IO Stat by Function - summary");
    if (r.spaced && before) {
      names << QLatin1Char(' ') + name;
      texts << text;
    }
    names << name;
    texts << text;
    if (r.spaced && !before) {
      names << QLatin1Char(' ') + name;
      texts << text;
    }
  }
}

QString ScriptArgument(const QString& path) { return QuoteName(path); }

QString ReportFileLine(const QString& reportFile, int dbVer) {
  // Above 99999 the path is only quoted. Older versions get the folder in its short form with the
  // file name appended, and the folder is made first so it exists when its short form is asked
  // for.
  if (dbVer > 99999) return QuoteName(reportFile);
  const QFileInfo fi(reportFile);
  QDir().mkpath(fi.absolutePath());
  QString folder = GetShortPathDir(fi.absolutePath());
  // NUL characters and surrounding blanks are removed from the returned folder, and a slash is
  // added when it is missing before the file name is appended.
  folder.remove(QChar(0));
  folder = folder.trimmed();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder + fi.fileName();
}

QString ReportInput(const QString& script, int beginId, int endId, const QString& reportFileLine) {
  // Input lines: the script call, the begin and end snapshot ids, the report file line, then EXIT.
  return QLatin1Char('@') + ScriptArgument(script) + QLatin1Char('\n') + QString::number(beginId) + QLatin1Char('\n') +
         QString::number(endId) + QLatin1Char('\n') + reportFileLine + QStringLiteral("\nEXIT\n");
}

QString PurgeInput(const QString& script, const QString& id) {
  // The same id is given twice, once for each of the two values read after the script call.
  return QLatin1Char('@') + ScriptArgument(script) + QLatin1Char('\n') + id + QLatin1Char('\n') + id +
         QStringLiteral("\nEXIT\n");
}

QString TruncateInput(const QString& script) {
  // An empty line follows the script call, before EXIT.
  return QLatin1Char('@') + ScriptArgument(script) + QStringLiteral("\n\nEXIT\n");
}

bool ReportRange(int a, int b, int* begin, int* end) {
  // Negative ids mean no selection and equal ids give no range; otherwise the two are ordered, so
  // (12, 5) gives begin 5 and end 12.
  if (a < 0 || b < 0 || a == b) return false;
  *begin = qMin(a, b);
  *end = qMax(a, b);
  return true;
}

QString ReportText(const QByteArray& bytes) {
  text::Encoding e;
  QString s;
  // A byte-order mark decides the encoding. Without one, the bytes are decoded as UTF-8, and if
  // that decoding reports an error they are decoded through text::fromAnsi instead.
  if (text::detectBom(bytes, &e)) {
    s = text::decode(bytes, e);
  } else {
    QStringDecoder utf8(QStringDecoder::Utf8);
    s = utf8.decode(bytes);
    if (utf8.hasError()) s = text::fromAnsi(bytes);
  }
  // Form feeds become blanks.
  s.replace(QChar(0x0C), QLatin1Char(' '));
  return s;
}

bool IsScriptNamed(const QString& path, const QStringList& expected) {
  // Only the file name is compared, and it is upper-cased, so `expected` must hold upper-case
  // names; the folder is ignored.
  const QString name = QFileInfo(path).fileName().toUpper();
  return expected.contains(name);
}

}  // namespace kx::monitor::statspack
