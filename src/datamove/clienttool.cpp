#include "datamove/clienttool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/consoletool.h"
#include "platform/process/toolprocess.h"

namespace kx::datamove {

namespace {

const QString kEndHint = QStringLiteral("終了確認はセッション情報画面で行って下さい。");

QString yn(bool b) { return b ? QStringLiteral("Y") : QStringLiteral("N"); }

// A name in the parameter file: double quotes, escaped by a backslash when
// lower-case names are on (as the programs' own command-line parsing wants).
QString quotedName(const QString& name, bool useLowerName) {
  const QString q = useLowerName ? QStringLiteral("\\\"") : QStringLiteral("\"");
  return q + name + q;
}

void addList(QStringList& lines, const QString& head, const QStringList& entries) {
  lines << head;
  for (int i = 0; i < entries.size(); ++i) {
    lines << entries[i];
    if (i + 1 < entries.size()) lines << QStringLiteral(",");
  }
  lines << QStringLiteral(")");
}

}  // namespace

const ClientToolSpec& Spec(ClientTool tool) {
  static const ClientToolSpec specs[] = {
      {QStringLiteral("エクスポート"), 7, {QStringLiteral("exp"), QStringLiteral("exp80"), QStringLiteral("exp73")},
       QStringLiteral("EXP.PRM"), true, false, true, true, QStringLiteral("エクスポートを開始しました。"),
       QStringLiteral("エクスポートを完了しました。"), false, QStringLiteral("EXPORT"), 846},
      {QStringLiteral("エクスポート DataPump"), 124, {QStringLiteral("expdp")}, QStringLiteral("EXPDP.PRM"), true,
       false, true, true, QStringLiteral("エクスポートを開始しました。"), QStringLiteral("エクスポートを完了しました。"),
       false, QStringLiteral("EXPORT_DP"), 846},
      {QStringLiteral("インポート"), 8, {QStringLiteral("imp"), QStringLiteral("imp80"), QStringLiteral("imp73")},
       QStringLiteral("Imp.PRM"), true, true, true, false, QStringLiteral("インポートを開始しました。"),
       QStringLiteral("インポートを完了しました。"), false, QStringLiteral("IMP"), 0},
      {QStringLiteral("インポート DataPump"), 125, {QStringLiteral("impdp")}, QStringLiteral("IMPDP.PRM"), true, true,
       true, false, QStringLiteral("インポートを開始しました。"), QStringLiteral("インポートを完了しました。"), false,
       QStringLiteral("IMP_DP"), 846},
      {QStringLiteral("ロード"), 9,
       {QStringLiteral("sqlldr"), QStringLiteral("sqlldr80"), QStringLiteral("sqlldr73")}, QStringLiteral("LOAD.PRM"),
       false, true, true, true, QStringLiteral("ロードを開始しました。"), QStringLiteral("ロードを完了しました。"), true,
       QStringLiteral("LOADER"), 0},
  };
  return specs[int(tool)];
}

QString StartMessage(ClientTool tool) { return Spec(tool).startLine + QStringLiteral("\r\n") + kEndHint; }

QString DefaultProgram(ClientTool tool, const QString& current, const QString& oracleHome) {
  if (!current.isEmpty() && QFileInfo(current).isFile()) return current;
  for (const QString& name : Spec(tool).candidates) {
    const QString found = process::FindToolProgram(name, oracleHome);
    if (!found.isEmpty()) return found;
  }
  return current;
}

QString GivenUserLogon(ClientTool tool, const QString& user, const QString& password, const QString& database) {
  const ClientToolSpec& s = Spec(tool);
  QStringList params{QStringLiteral("User_Name=") + (s.trimUser ? user.trimmed() : user),
                     QStringLiteral("Password=") + (s.trimPass ? password.trimmed() : password),
                     QStringLiteral("Database=") + (s.trimDatabase ? database.trimmed() : database)};
  // The name is used as typed: no quoting for lower-case logons.
  return GetConnectString(params, false);
}

bool WriteParameterFile(const QString& folder, const QString& name, const QStringList& lines,
                        const QString& nlsLang, QString* error) {
  if (!QDir().mkpath(folder)) {
    if (error) *error = QStringLiteral("%1 を作成できません。").arg(QDir::toNativeSeparators(folder));
    return false;
  }
  const QString text = JoinLinesCrLf(lines);
  const QString nls = nlsLang.trimmed().isEmpty() ? qEnvironmentVariable("NLS_LANG") : nlsLang;
  QFile f(QDir(folder).filePath(name));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(process::EncoderForNlsLang(nls)(text)) < 0) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

RunVerdict CapturedRunVerdict(ClientTool tool, const QString& programText, bool started, bool crashed, int exitCode) {
  if (!started) return {false, programText + QStringLiteral(" の実行に失敗しました。")};
  if (crashed) return {false, programText + QStringLiteral(" が異常終了しました。")};
  // The loader ends with 2 when rows were rejected; every other non-zero code is a failure.
  if (exitCode != 0)
    return {false, programText + QStringLiteral(" が終了コード %1 で終了しました。結果ログを確認して下さい。").arg(exitCode)};
  return {true, Spec(tool).completion};
}

QString QuotedFileParameter(const QString& path) {
  const int slash = path.lastIndexOf(QLatin1Char('/'));
  const QString folder = slash >= 0 ? path.left(slash + 1) : QString();
  const QString name = slash >= 0 ? path.mid(slash + 1) : path;
  return QLatin1Char('"') + GetShortPathDir(folder) + name + QLatin1Char('"');
}

QString JoinLinesCrLf(const QStringList& lines) {
  QString text;
  for (const QString& l : lines) text += l + QStringLiteral("\r\n");
  return text;
}

bool NumberBoxValue(const QString& text, int* value) {
  const QString t = text.trimmed();
  if (t.isEmpty()) {
    *value = 0;
    return true;
  }
  bool ok = false;
  const double d = t.toDouble(&ok);
  if (!ok || d > 2147483647.0 || d < -2147483648.0) return false;
  *value = int(qRound64(d));
  return true;
}

QStringList ExportModeLines(int mode, const QList<QPair<QString, QString>>& selected, bool useLowerName,
                            const QString& usersHead) {
  QStringList lines;
  QStringList entries;
  switch (mode) {
    case 0:
      lines << QStringLiteral("FULL=Y");
      break;
    case 1:
    case 3:
      for (const auto& e : selected) entries << quotedName(e.first.trimmed(), useLowerName);
      addList(lines, mode == 1 ? usersHead : QStringLiteral("TABLESPACES=("), entries);
      break;
    case 2:
      for (const auto& e : selected) {
        const QString owner = e.first.trimmed();
        const QString table = e.second.trimmed();
        const QString joined = e.first + QLatin1Char('.') + e.second;
        // An all-upper-case name goes in one pair of quotes; any other has
        // each part quoted so the program keeps its case.
        if (joined == joined.toUpper())
          entries << QLatin1Char('"') + owner + QLatin1Char('.') + table + QLatin1Char('"');
        else if (owner.isEmpty())
          entries << quotedName(table, useLowerName);
        else
          entries << quotedName(owner, useLowerName) + QLatin1Char('.') + quotedName(table, useLowerName);
      }
      addList(lines, QStringLiteral("TABLES=("), entries);
      break;
    default:
      break;
  }
  return lines;
}

QStringList ExpParameterLines(const ExpSettings& s, bool useLowerName) {
  QStringList lines;
  lines << QStringLiteral("FILE=") + QuotedFileParameter(s.expFile);
  if (s.log) lines << QStringLiteral("LOG=") + QuotedFileParameter(s.logFile);
  // A box that is no number ends the number lines.
  int buf = 0, rec = 0;
  if (NumberBoxValue(s.bufSize, &buf)) {
    if (buf != 0) lines << QStringLiteral("BUFFER=%1").arg(buf);
    if (NumberBoxValue(s.recSize, &rec) && rec != 0) lines << QStringLiteral("RECORDLENGTH=%1").arg(rec);
  }
  lines << QStringLiteral("COMPRESS=") + yn(s.compress) << QStringLiteral("GRANTS=") + yn(s.grants)
        << QStringLiteral("INDEXES=") + yn(s.indexes) << QStringLiteral("ROWS=") + yn(s.rows)
        << QStringLiteral("CONSTRAINTS=") + yn(s.constraints);
  if (s.incType == 1) lines << QStringLiteral("INCTYPE=COMPLETE");
  if (s.incType == 2) lines << QStringLiteral("INCTYPE=CUMULATIVE");
  if (s.incType == 3) lines << QStringLiteral("INCTYPE=INCREMENTAL");
  lines << QStringLiteral("RECORD=") + yn(s.record) << QStringLiteral("CONSISTENT=") + yn(s.consistent);
  static const char* const stats[] = {"NONE", "ESTIMATE", "COMPUTE"};
  lines << QStringLiteral("STATISTICS=") + QLatin1String(stats[qBound(0, s.statics, 2)]);
  lines << ExportModeLines(s.mode, s.selected, useLowerName, QStringLiteral("OWNER=("));
  return lines;
}

QStringList ExpdpParameterLines(const ExpdpSettings& s, bool useLowerName) {
  auto inDirectory = [](const QString& dir, const QString& file) -> QString {
    return QLatin1Char('"') + (dir.isEmpty() ? QString() : dir + QLatin1Char(':')) + file + QLatin1Char('"');
  };
  QStringList lines;
  lines << QStringLiteral("DUMPFILE=") + inDirectory(s.dirObj, s.file);
  // Without a LOGFILE Data Pump still writes export.log into DATA_PUMP_DIR.
  lines << (s.log ? QStringLiteral("LOGFILE=") + inDirectory(s.logDirObj, s.logFile) : QStringLiteral("NOLOGFILE=YES"));
  if (!s.grants) lines << QStringLiteral("EXCLUDE=GRANT");
  if (!s.indexes) lines << QStringLiteral("EXCLUDE=INDEX");
  lines << (s.rows ? QStringLiteral("CONTENT=ALL") : QStringLiteral("CONTENT=METADATA_ONLY"));
  if (!s.constraints) lines << QStringLiteral("EXCLUDE=CONSTRAINT");
  lines << ExportModeLines(s.mode, s.selected, useLowerName, QStringLiteral("SCHEMAS=("));
  if (!s.parameters.isEmpty()) lines << s.parameters.split(QLatin1Char('\n'));
  return lines;
}

}  // namespace kx::datamove
