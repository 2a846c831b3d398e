/*
 * Builds what is needed to run SQL*Plus on the window's text: a logon string, a script from the
 * option text and the statements, the script file, and the bytes for standard input. It also finds
 * and starts the program. The text from SqlPlusLogonText and the path from WriteSqlPlusScript feed
 * SqlPlusInput. StartSqlPlus writes that result to the started process and then closes its input.
 */
#include "sqlexec/sqlplus.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "common/kxutils.h"
#include "common/oraclient.h"
#include "platform/process/toolprocess.h"
#include "platform/text/encoding.h"
#include "sqlexec/sqlhistory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::sqlexec {

namespace {
namespace sqlplus_impl {

bool breaksLine(const QString& s) {
  return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

}  // namespace sqlplus_impl
}  // namespace

QString SqlPlusLogonText(const SqlPlusLogon& logon, QString* error) {
  // A line break in any part would end the CONNECT line early and turn the rest into a separate
  // command, so such logons are refused.
  if (sqlplus_impl::breaksLine(logon.user) || sqlplus_impl::breaksLine(logon.password) ||
      sqlplus_impl::breaksLine(logon.database)) {
    if (error) *error = QStringLiteral("接続情報に改行が含まれています。");
    return {};
  }
  // The check ignores case. For example, user U, password P, database DB and mode "sysdba" give
  // "U/P@DB AS SYSDBA"; with lowerName the user is quoted, as "\"U\"/P@DB".
  const bool local = logon.database.toUpper().contains(QLatin1String("<LOCAL>"));
  const QString at = local ? QString() : QStringLiteral("@") + logon.database;
  QString s;
  if (logon.osAuth) {
    s = QStringLiteral("/") + at;
  } else if (logon.lowerName) {
    s = QLatin1Char('"') + logon.user + QLatin1Char('"') + QLatin1Char('/') + logon.password + at;
  } else {
    s = logon.user + QLatin1Char('/') + logon.password + at;
  }
  const QString mode = logon.authMode.toUpper();
  if (mode == QLatin1String("SYSDBA")) s += QStringLiteral(" AS SYSDBA");
  else if (mode == QLatin1String("SYSOPER")) s += QStringLiteral(" AS SYSOPER");
  return s;
}

QStringList BuildSqlPlusScript(const QString& optionText, const QStringList& lines, bool runEnabled,
                               bool* write) {
  QStringList script;
  if (!optionText.isEmpty()) {
    QString t = optionText;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    script = t.split(QLatin1Char('\n'));
    // Option text that ends in a line break would otherwise leave a blank last line.
    if (!script.isEmpty() && script.last().isEmpty()) script.removeLast();
  }
  if (runEnabled) {
    const int first = int(script.size());
    script += lines;
    // Only the appended statement lines are scanned, from the end. For {"select 1 from dual", ""}
    // the blank line is skipped and the select line gets ";".
    for (int i = int(script.size()) - 1; i >= first; --i) {
      const QString t = script[i].trimmed();
      if (t.isEmpty()) continue;
      if (!t.endsWith(QLatin1Char(';')) && !t.endsWith(QLatin1Char('/'))) script[i] += QLatin1Char(';');
      break;
    }
  }
  if (write) *write = runEnabled || !optionText.isEmpty();
  return script;
}

bool WriteSqlPlusScript(const QString& folder, const QStringList& lines, QString* path, QString* error) {
  if (!EnsureHistoryFolder(folder)) {
    if (error) *error = folder;
    return false;
  }
  const QString p = folder + QStringLiteral("SQLPLUS.SQL");
  QByteArray data;
  for (const QString& l : lines) data += text::encode(l, text::Encoding::Ansi) + "\r\n";
  const QByteArray native = QFile::encodeName(p);
  ::unlink(native.constData());
  const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool ok = fd >= 0;
  if (ok) {
    qint64 done = 0;
    // write may accept fewer bytes than asked, so the loop continues from the offset; a result of
    // zero or an error ends it as a failure.
    while (ok && done < data.size()) {
      const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
      if (n <= 0) ok = false;
      else done += n;
    }
    if (::close(fd) != 0) ok = false;
  }
  if (!ok) {
    if (error) *error = p;
    return false;
  }
  if (path) *path = p;
  return true;
}

QByteArray SqlPlusInput(const QString& logonText, const QString& scriptPath) {
  QString s = QStringLiteral("CONNECT ") + logonText + QLatin1Char('\n');
  if (!scriptPath.isEmpty()) s += QStringLiteral("@") + QuoteName(scriptPath) + QLatin1Char('\n');
  return s.toLocal8Bit();
}

QString FindSqlPlusProgram(const QString& optionPath) {
  if (!optionPath.isEmpty()) {
    QFileInfo fi(optionPath);
    if (fi.isFile() && fi.isExecutable()) return optionPath;
  }
  // OracleHomeDir is used when it is non-empty, else the ORACLE_HOME environment variable.
  return process::FindToolProgram(QStringLiteral("sqlplus"), OracleHomeDir.isEmpty() ? qEnvironmentVariable("ORACLE_HOME") : OracleHomeDir);
}

QProcess* StartSqlPlus(const QString& program, const QByteArray& input, QString* error) {
  // Parented to the application object so that it outlives the caller; the two connections below
  // delete it when it finishes or fails to start.
  auto* p = new QProcess(QCoreApplication::instance());
  p->setProcessChannelMode(QProcess::ForwardedChannels);
  p->setWorkingDirectory(QFileInfo(program).absolutePath());
  QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
  QObject::connect(p, &QProcess::errorOccurred, p, [p](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) p->deleteLater();
  });
  p->start(program, {QStringLiteral("/nolog")});
  if (!p->waitForStarted(10000)) {
    if (error) *error = p->errorString();
    return nullptr;
  }
  p->write(input);
  p->closeWriteChannel();
  return p;
}

}  // namespace kx::sqlexec
