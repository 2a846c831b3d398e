#include "common/consoletool.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <memory>
#include <QRegularExpression>

#include "common/kxoption.h"
#include "common/oraclient.h"
#include "platform/db/connection.h"
#include "platform/process/toolprocess.h"
#include "platform/ui/kxui.h"

namespace kx {

namespace {

QString paramValue(const QStringList& params, const QString& name) {
  const QString prefix = name + QLatin1Char('=');
  for (const QString& line : params)
    if (line.startsWith(prefix, Qt::CaseInsensitive)) return line.mid(prefix.size());
  return QString();
}

// A line break would end the parameter-file line or the CONNECT command and
// let the rest run as something else.
bool breaksLines(const QString& s) {
  return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')) || s.contains(QChar(0));
}

// A logon whose password holds a quote (written "password" by
// GetConnectString) is split into the logon without it and the password: the
// programs then ask for the password and read it, untouched, from standard
// input. Returns false for any other logon.
bool consoleSplitQuotedPassword(const QString& logon, QString* without, QString* password) {
  static const QRegularExpression re(QStringLiteral("^(\"[^\"]*\"|[^/\"]*)/\"(.*)\"(@[^\"]*|\\s+AS\\s+\\w+|)$"),
                                     QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = re.match(logon);
  if (!m.hasMatch()) return false;
  const QString pw = m.captured(2);
  if (!pw.contains(QLatin1Char('\'')) && !pw.contains(QLatin1Char('"'))) return false;
  *without = m.captured(1) + m.captured(3);
  *password = pw;
  return true;
}

QString programBaseName(const QString& program) {
  return QFileInfo(program).fileName().toLower();
}

}  // namespace

QString GetConnectString(const QStringList& Params, bool UseLowerLogin) {
  const QString user = paramValue(Params, QStringLiteral("User_Name"));
  const QString password = paramValue(Params, QStringLiteral("Password"));
  const QString database = paramValue(Params, QStringLiteral("Database"));
  const QString mode = paramValue(Params, QStringLiteral("AuthMode"));
  // No command line parses the text on its way to the program, so the quotes
  // need no escaping.
  QString s = UseLowerLogin ? QLatin1Char('"') + user + QLatin1Char('"') : user;
  // A quote in the password would end the quoted parameter-file value or
  // the CONNECT word: such a password is marked by double quotes, and the
  // runner hands it to the program on standard input instead.
  const bool quoted = password.contains(QLatin1Char('\'')) || password.contains(QLatin1Char('"'));
  s += QLatin1Char('/') + (quoted ? QLatin1Char('"') + password + QLatin1Char('"') : password) + QLatin1Char('@') +
       database;
  // Only a privilege is written after AS; no mode, or the default one, is a
  // normal logon.
  const QString m = mode.trimmed().toUpper();
  if (!m.isEmpty() && m != QLatin1String("NORMAL") && m != QLatin1String("DEFAULT"))
    s += QStringLiteral(" AS ") + mode;
  return s;
}

QString GetConnectString(const QStringList& Params) {
  return GetConnectString(Params, kxOption.UseLowerLogin);
}

QString GetConnectString(const db::Connection& Connection) {
  return GetConnectString(Connection.params().lines());
}

QString GetShortPathDir(const QString& Folder) {
  if (Folder.isEmpty()) return QString();
  const QFileInfo fi(Folder);
  if (!fi.isDir()) return QString();
  QString p = fi.absoluteFilePath();
  if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
  return p;
}

namespace {

// The program, its arguments, environment and input, with the logon in a
// private parameter file (or on SQL*Plus's standard input).
bool prepareConsoleCommand(const TConsoleCommand& Command, const QString& NlsLang, process::ToolCommand& cmd,
                           process::PrivateFile& parFile, QString* error) {
  bool unsafe = breaksLines(Command.ConnectString);
  for (const QString& l : Command.ParFileLines) unsafe = unsafe || breaksLines(l);
  if (unsafe) {
    *error = QStringLiteral("A parameter holds a line break.");
    return false;
  }

  const bool setNls = !NlsLang.trimmed().isEmpty();
  const QString nls = setNls ? NlsLang : qEnvironmentVariable("NLS_LANG");
  const auto encode = process::EncoderForNlsLang(nls);

  cmd.program = process::FindToolProgram(Command.Program, OracleHomeDir);
  cmd.arguments = Command.Arguments;
  cmd.workingDirectory = Command.WorkingDirectory;
  cmd.decode = process::DecoderForNlsLang(nls);
  if (setNls) cmd.environment.insert(QStringLiteral("NLS_LANG"), NlsLang);
  if (cmd.program.isEmpty()) {
    *error = QStringLiteral("%1: program not found").arg(Command.Program);
    return false;
  }

  // The local database has no network alias.
  QString connect = Command.ConnectString;
  connect.remove(QStringLiteral("@<LOCAL>"));

  QString promptedPassword;
  {
    QString without, password;
    if (consoleSplitQuotedPassword(connect, &without, &password)) {
      connect = without;
      promptedPassword = password;
    }
  }
  const bool prompted = !promptedPassword.isNull();

  const QString base = programBaseName(cmd.program);
  if (base == QLatin1String("sqlplus") || base == QLatin1String("sqlplus.exe")) {
    cmd.arguments.append(QStringLiteral("/nolog"));
    QString input;
    if (!connect.isEmpty()) input = QStringLiteral("CONNECT ") + connect + QLatin1Char('\n');
    // CONNECT without a password makes SQL*Plus ask for it on the next line.
    if (prompted) input += promptedPassword + QLatin1Char('\n');
    input += Command.Input;
    if (!Command.Input.isEmpty() && !Command.Input.endsWith(QLatin1Char('\n'))) input += QLatin1Char('\n');
    cmd.standardInput = encode(input);
  } else if (!connect.isEmpty() || !Command.ParFileLines.isEmpty()) {
    if (base == QLatin1String("tkprof")) {
      // tkprof reads no parameter file, and its explain= would show the password.
      *error = QStringLiteral("tkprof takes no logon");
      return false;
    }
    QString text;
    if (!connect.isEmpty()) text = QStringLiteral("userid='") + connect + QStringLiteral("'\n");
    for (const QString& l : Command.ParFileLines) text += l + QLatin1Char('\n');
    if (!parFile.create(encode(text), QStringLiteral(".par"), error)) return false;
    cmd.arguments.append(QStringLiteral("parfile=") + parFile.path());
    // A userid without a password makes the program ask for it.
    if (prompted) cmd.standardInput = encode(promptedPassword + QLatin1Char('\n'));
  }
  return true;
}

}  // namespace

bool ExecConsoleTool(const TConsoleCommand& Command, TConsoleOutput* Output, const QString& NlsLang,
                     TConsoleResult* Result) {
  TConsoleResult local;
  TConsoleResult& res = Result ? *Result : local;
  res = TConsoleResult();
  process::ToolCommand cmd;
  process::PrivateFile parFile;
  if (!prepareConsoleCommand(Command, NlsLang, cmd, parFile, &res.Error)) return false;

  ui::WaitCursor wait;
  const process::ToolResult r = process::RunTool(cmd, [&](const QString& line) {
    if (!Output) return;
    Output->AddLine(line);
    Output->Repaint();
  });
  res.Started = r.started;
  res.Crashed = r.crashed;
  res.ExitCode = r.exitCode;
  res.Error = r.errorText;
  return r.started;
}

}  // namespace kx

namespace kx {

bool StartConsoleTool(const TConsoleCommand& Command, const QString& NlsLang, QString* Error) {
  QString error;
  process::ToolCommand cmd;
  auto parFile = std::make_shared<process::PrivateFile>();
  if (!prepareConsoleCommand(Command, NlsLang, cmd, *parFile, &error)) {
    if (Error) *Error = error;
    return false;
  }
  auto* proc = new QProcess();
  proc->setProgram(cmd.program);
  proc->setArguments(cmd.arguments);
  if (!cmd.workingDirectory.isEmpty()) proc->setWorkingDirectory(cmd.workingDirectory);
  if (!cmd.environment.isEmpty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = cmd.environment.cbegin(); it != cmd.environment.cend(); ++it) env.insert(it.key(), it.value());
    proc->setProcessEnvironment(env);
  }
  proc->setStandardOutputFile(QProcess::nullDevice());
  proc->setStandardErrorFile(QProcess::nullDevice());
  // The private parameter file lives until the program ends, then goes.
  QObject::connect(proc, &QProcess::finished, proc, [proc, parFile] {
    parFile->remove();
    proc->deleteLater();
  });
  proc->start(QIODevice::ReadWrite);
  if (!proc->waitForStarted(10000)) {
    if (Error) *Error = proc->errorString();
    delete proc;
    return false;
  }
  if (!cmd.standardInput.isEmpty()) proc->write(cmd.standardInput);
  proc->closeWriteChannel();
  return true;
}

}  // namespace kx
