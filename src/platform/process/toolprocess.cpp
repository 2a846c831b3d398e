/*
 * Runs the Oracle client's console programs through QProcess and supports them with private
 * temporary files, character-set converters and a path lookup that ignores case. PrivateFile
 * writes secrets into a 0600 file named kestrix-<pid>-XXXXXX, inside a per-user 0700 folder from
 * PrivateTempFolder. RemoveLeftoverPrivateFiles later deletes such files whose process id is no
 * longer alive. DecoderForNlsLang and EncoderForNlsLang map the charset part of NLS_LANG to UTF-8,
 * to an iconv conversion, to text::fromAnsi/toAnsi or to the locale codec. RunTool starts the
 * program with merged output and writes its input, then polls, cutting the bytes into lines with
 * takeLines and decoding each line before passing it to the caller.
 */
#include "platform/process/toolprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text/encoding.h"

namespace kx::process {

PrivateFile::~PrivateFile() { remove(); }

// Clears path_ after removing the file, so a second call, or the destructor after an explicit
// remove, does nothing.
void PrivateFile::remove() {
  if (!path_.isEmpty()) {
    QFile::remove(path_);
    path_.clear();
  }
}

namespace {
// The folder when it is a real folder of this user with mode 0700.
bool toolMakePrivateFolder(const QString& folder) {
  // mkpath may fail or find the folder already there; the lstat check decides. lstat, not stat, is
  // used so that a symbolic link at the path is refused rather than followed.
  QDir().mkpath(folder);
  struct stat st{};
  const QByteArray f = QFile::encodeName(folder);
  if (::lstat(f.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  // An existing folder of this user with a wider mode is tightened to 0700; if chmod fails, the
  // folder is not used.
  return (st.st_mode & 0777) == 0700 || ::chmod(f.constData(), 0700) == 0;
}
}  // namespace

QString PrivateTempFolder() {
  // XDG_RUNTIME_DIR is preferred when it is a folder. If its kestrix subfolder fails the checks, a
  // uid-named folder under the system temp path is tried instead.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
    const QString folder = runtime + QStringLiteral("/kestrix");
    if (toolMakePrivateFolder(folder)) return folder;
  }
  const QString folder = QDir::tempPath() + QStringLiteral("/kestrix-") + QString::number(::getuid());
  return toolMakePrivateFolder(folder) ? folder : QString();
}

int RemoveLeftoverPrivateFiles() {
  const QString folder = PrivateTempFolder();
  if (folder.isEmpty()) return 0;
  int removed = 0;
  // Files are named kestrix-<pid>-XXXXXX: those of a live process stay.
  for (const QFileInfo& fi : QDir(folder).entryInfoList({QStringLiteral("kestrix-*")}, QDir::Files | QDir::Hidden)) {
    // For example, "kestrix-4242-a1B2c3.par" gives parts[1] = "4242". Names with fewer than three
    // parts, or with a pid that is not a number, are removed.
    const QStringList parts = fi.fileName().split(QLatin1Char('-'));
    bool ok = false;
    const qint64 pid = parts.size() >= 3 ? parts[1].toLongLong(&ok) : 0;
    // Signal 0 only probes. Success, or EPERM (the process exists but belongs to someone else),
    // counts as alive, so the file is kept.
    if (ok && pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM)) continue;
    if (QFile::remove(fi.absoluteFilePath())) ++removed;
  }
  return removed;
}

bool PrivateFile::create(const QByteArray& content, const QString& suffix, QString* error,
                         const QString& dir) {
  // Drops any file this object already holds, so creating again never leaves the previous one
  // behind.
  remove();
  const QString folder = dir.isEmpty() ? PrivateTempFolder() : dir;
  if (folder.isEmpty()) {
    if (error) *error = QStringLiteral("No private temporary folder");
    return false;
  }
  // The pid in the name is what RemoveLeftoverPrivateFiles uses to decide whether the file is
  // stale.
  QTemporaryFile f(folder + QStringLiteral("/kestrix-") + QString::number(::getpid()) +
                   QStringLiteral("-XXXXXX") + suffix);
  // The file must outlive the QTemporaryFile, so from here path_ and the destructor own its
  // deletion.
  f.setAutoRemove(false);
  // QTemporaryFile creates with 0600; set it again in case the umask or a
  // later Qt changes that.
  if (!f.open() || !f.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
    if (error) *error = f.errorString();
    if (!f.fileName().isEmpty()) QFile::remove(f.fileName());
    return false;
  }
  // path_ is set before writing, so the remove() after a failed write deletes the partial file.
  path_ = f.fileName();
  if (f.write(content) != content.size() || !f.flush()) {
    if (error) *error = f.errorString();
    f.close();
    remove();
    return false;
  }
  f.close();
  return true;
}

namespace {

QString decodeLocal(const QByteArray& b) { return QString::fromLocal8Bit(b); }

QString iconvDecode(const char* from, const QByteArray& in) {
  iconv_t cd = iconv_open("UTF-16LE", from);
  // An encoding iconv does not know falls back to the locale's decoding.
  if (cd == reinterpret_cast<iconv_t>(-1)) return QString::fromLocal8Bit(in);
  QByteArray out(in.size() * 2 + 8, Qt::Uninitialized);
  char* src = const_cast<char*>(in.constData());
  size_t srcLeft = static_cast<size_t>(in.size());
  char* dst = out.data();
  size_t dstLeft = static_cast<size_t>(out.size());
  while (srcLeft > 0) {
    // A call that does not fail has consumed all the input, so the loop ends; a failure goes on to
    // the error handling below.
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) break;  // cannot happen: two bytes out per byte in is enough
    // An invalid or cut sequence: show a replacement character and go on.
    if (dstLeft < 2) break;
    *dst++ = static_cast<char>(0xFD);
    *dst++ = static_cast<char>(0xFF);
    dstLeft -= 2;
    // Skips exactly one input byte per bad sequence, so a cut multi-byte character yields one
    // replacement for each leftover byte.
    ++src;
    --srcLeft;
  }
  iconv_close(cd);
  // Only the bytes actually written count; half of them is the number of UTF-16 units.
  const qsizetype bytes = out.size() - static_cast<qsizetype>(dstLeft);
  return QString(reinterpret_cast<const QChar*>(out.constData()), bytes / 2);
}

// Feeds QString's UTF-16 data through a 4096-byte buffer. E2BIG only means the buffer filled up,
// so the loop goes round again with an empty one.
QByteArray iconvEncode(const char* to, const QString& text) {
  iconv_t cd = iconv_open(to, "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return text.toLocal8Bit();
  QByteArray out;
  char buf[4096];
  char* src = reinterpret_cast<char*>(const_cast<QChar*>(text.constData()));
  size_t srcLeft = static_cast<size_t>(text.size()) * 2;
  while (srcLeft > 0) {
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // Whatever this call produced is appended before its result is checked, so output written
    // before an error is kept.
    out.append(buf, static_cast<qsizetype>(sizeof buf - dstLeft));
    if (rc != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // A character the character set lacks (or half a surrogate pair): "?".
    out.append('?');
    // Skips one UTF-16 unit, or two when a high surrogate starts a pair, so one unconvertible
    // character gives one "?". std::min keeps a lone trailing unit from running past the end.
    const size_t skip = srcLeft >= 4 && QChar::isHighSurrogate(*reinterpret_cast<const char16_t*>(src)) ? 4 : 2;
    src += std::min(skip, srcLeft);
    srcLeft -= std::min(skip, srcLeft);
  }
  iconv_close(cd);
  return out;
}

const char* iconvNameForNlsLang(const QString& nlsLang, bool* utf8) {
  *utf8 = false;
  // Takes the text after the last dot, upper-cased. "JAPANESE_JAPAN.JA16SJISTILDE" gives CP932
  // through the prefix match, while a value without a dot gives nullptr with utf8 false.
  const qsizetype dot = nlsLang.lastIndexOf(QLatin1Char('.'));
  const QString cs = dot < 0 ? QString() : nlsLang.mid(dot + 1).trimmed().toUpper();
  if (cs == QLatin1String("AL32UTF8") || cs == QLatin1String("UTF8")) *utf8 = true;
  else if (cs.startsWith(QLatin1String("JA16SJIS"))) return "CP932";
  else if (cs.startsWith(QLatin1String("JA16EUC"))) return "EUC-JP";
  else if (cs == QLatin1String("WE8ISO8859P1")) return "ISO-8859-1";
  else if (cs == QLatin1String("WE8MSWIN1252")) return "CP1252";
  else if (cs == QLatin1String("US7ASCII")) return "ASCII";
  return nullptr;
}

// Takes the complete lines out of pending; the rest stays for later.
void takeLines(QByteArray& pending, const std::function<void(const QByteArray&)>& emitLine) {
  // For example, pending "a\r\nb\nc" emits "a" and "b" and keeps "c". A CR is dropped only when it
  // directly precedes an LF.
  qsizetype start = 0;
  for (;;) {
    const qsizetype nl = pending.indexOf('\n', start);
    if (nl < 0) break;
    qsizetype end = nl;
    if (end > start && pending.at(end - 1) == '\r') --end;
    emitLine(pending.mid(start, end - start));
    start = nl + 1;
  }
  // The consumed lines are removed with a single call at the end rather than one per line.
  pending.remove(0, start);
}

}  // namespace

std::function<QString(const QByteArray&)> DecoderForNlsLang(const QString& nlsLang) {
  bool utf8 = false;
  const char* name = iconvNameForNlsLang(nlsLang, &utf8);
  // UTF-8 is tested first because iconvNameForNlsLang also returns nullptr for it. The captured
  // name points at a string literal, so it stays valid inside the lambda.
  if (utf8) return [](const QByteArray& b) { return QString::fromUtf8(b); };
  if (!name) return decodeLocal;
  // CP932 goes through text::fromAnsi rather than iconv; EncoderForNlsLang makes the same choice
  // with toAnsi.
  if (qstrcmp(name, "CP932") == 0) return [](const QByteArray& b) { return text::fromAnsi(b); };
  return [name](const QByteArray& b) { return iconvDecode(name, b); };
}

std::function<QByteArray(const QString&)> EncoderForNlsLang(const QString& nlsLang) {
  bool utf8 = false;
  const char* name = iconvNameForNlsLang(nlsLang, &utf8);
  if (utf8) return [](const QString& s) { return s.toUtf8(); };
  if (!name) return [](const QString& s) { return s.toLocal8Bit(); };
  if (qstrcmp(name, "CP932") == 0) return [](const QString& s) { return text::toAnsi(s); };
  return [name](const QString& s) { return iconvEncode(name, s); };
}

// Walks the path one part at a time. An exact match wins; otherwise the folder is listed and the
// first case-insensitive match in name order is taken. For example, "LIB/LibClntSh.so" under
// /opt/oc finds /opt/oc/lib/libclntsh.so, and an empty relativePath returns the cleaned folder.
QString FindPathNoCase(const QString& folder, const QString& relativePath) {
  QString current = folder.isEmpty() ? QStringLiteral(".") : folder;
  if (!QFileInfo(current).isDir()) return QString();
  const QStringList parts = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QString& part = parts[i];
    QString exact = current + QLatin1Char('/') + part;
    // The exact spelling is tried first, which avoids a directory listing when the case already
    // matches.
    if (QFileInfo::exists(exact)) {
      current = exact;
      continue;
    }
    // Several spellings may exist; take the first in name order, as a
    // listing would show it.
    const QStringList names = QDir(current).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QString found;
    for (const QString& n : names) {
      if (n.compare(part, Qt::CaseInsensitive) == 0) {
        found = n;
        break;
      }
    }
    if (found.isEmpty()) return QString();
    current = current + QLatin1Char('/') + found;
  }
  return QDir::cleanPath(current);
}

QString FindToolProgram(const QString& name, const QString& oracleHome) {
  // A name with a slash is taken as a path and not searched; it must be an executable file.
  if (name.contains(QLatin1Char('/'))) {
    const QFileInfo fi(name);
    return fi.isFile() && fi.isExecutable() ? fi.absoluteFilePath() : QString();
  }
  if (!oracleHome.isEmpty()) {
    for (const QString& rel : QStringList{QStringLiteral("bin/") + name, name}) {
      const QString p = FindPathNoCase(oracleHome, rel);
      const QFileInfo fi(p);
      if (!p.isEmpty() && fi.isFile() && fi.isExecutable()) return fi.absoluteFilePath();
    }
  }
  return QStandardPaths::findExecutable(name);
}

ToolResult RunTool(const ToolCommand& command, const std::function<void(const QString&)>& onLine,
                   const std::function<void(qint64 pid)>& onStarted) {
  ToolResult result;
  // Without a decoder in the command, the locale's decoding is used.
  const auto decode = command.decode ? command.decode : std::function<QString(const QByteArray&)>(decodeLocal);
  const auto emitLine = [&](const QByteArray& line) {
    // A stray zero byte would cut the line short in an editor; drop it, keep the rest.
    if (onLine) onLine(decode(line.contains('\0') ? QByteArray(line).replace(QByteArray(1, '\0'), QByteArray()) : line));
  };

  QProcess proc;
  proc.setProcessChannelMode(QProcess::MergedChannels);
  proc.setInputChannelMode(QProcess::ManagedInputChannel);
  if (!command.workingDirectory.isEmpty()) proc.setWorkingDirectory(command.workingDirectory);
  if (!command.environment.isEmpty()) {
    // Starts from the whole system environment, so the given variables are added or replaced
    // rather than being all the child sees.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = command.environment.cbegin(); it != command.environment.cend(); ++it)
      env.insert(it.key(), it.value());
    proc.setProcessEnvironment(env);
  }
  proc.setProgram(command.program);
  proc.setArguments(command.arguments);
  proc.start(QIODevice::ReadWrite);
  if (!proc.waitForStarted(-1)) {
    result.errorText = proc.errorString();
    return result;
  }
  result.started = true;
  if (onStarted) onStarted(proc.processId());
  if (!command.standardInput.isEmpty()) proc.write(command.standardInput);
  // Closing the write channel ends the child's input, so a program reading standard input does not
  // wait forever.
  proc.closeWriteChannel();

  QByteArray pending;
  for (;;) {
    // running is sampled before reading, so the pass after the child ends still drains its output
    // before breaking.
    const bool running = proc.state() != QProcess::NotRunning;
    // A program that closed its output but runs on must not make this spin.
    if (running && !proc.waitForReadyRead(200) && proc.state() != QProcess::NotRunning)
      proc.waitForFinished(200);
    pending.append(proc.readAll());
    takeLines(pending, emitLine);
    if (!running) break;
    // stop is no longer asked once it has said yes. kill sends SIGKILL, and the loop keeps reading
    // until the process is gone.
    if (command.stop && !result.stopped && command.stop()) {
      result.stopped = true;
      proc.kill();
    }
  }
  proc.waitForFinished(-1);
  // A final read collects whatever arrived between the last poll and the exit.
  pending.append(proc.readAll());
  takeLines(pending, emitLine);
  // A last line without an LF is still delivered, with a lone trailing CR dropped.
  if (!pending.isEmpty()) {
    if (pending.endsWith('\r')) pending.chop(1);
    emitLine(pending);
  }
  result.crashed = proc.exitStatus() == QProcess::CrashExit;
  // A crash has no exit code, so -1 is reported.
  result.exitCode = result.crashed ? -1 : proc.exitCode();
  return result;
}

}  // namespace kx::process
