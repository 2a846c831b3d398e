#pragma once
// Running the Oracle client's console programs: an argument vector, never a
// shell; secrets go through a private file or standard input, never argv.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace kx::process {

// A file only its owner can read (mode 0600), for secrets handed to a child
// program; removed when the object goes.
class PrivateFile {
 public:
  PrivateFile() = default;
  ~PrivateFile();
  PrivateFile(const PrivateFile&) = delete;
  PrivateFile& operator=(const PrivateFile&) = delete;

  // Creates the file in dir (PrivateTempFolder() when empty) with the given
  // content. False with *error set when it cannot be written.
  bool create(const QByteArray& content, const QString& suffix, QString* error,
              const QString& dir = QString());
  QString path() const { return path_; }
  void remove();

 private:
  QString path_;
};

// The user's own temporary folder for such files (mode 0700):
// $XDG_RUNTIME_DIR/kestrix, else <system temp>/kestrix-<uid>. Empty when it
// cannot be made private (another owner, a link).
QString PrivateTempFolder();
// Removes files that programs which are no longer running left in that
// folder (a crash between writing and removing). Returns how many went.
int RemoveLeftoverPrivateFiles();

struct ToolCommand {
  QString program;                      // a path, or a name searched on PATH
  QStringList arguments;
  QByteArray standardInput;             // written, then the channel is closed
  QHash<QString, QString> environment;  // variables set for the child only
  QString workingDirectory;             // empty: the current folder
  // Turns one line of output (without its line end) into text; empty: the
  // locale's encoding.
  std::function<QString(const QByteArray&)> decode;
  // Polled while the program runs (every fifth of a second and at each
  // line); true ends the program.
  std::function<bool()> stop;
};

struct ToolResult {
  bool started = false;
  bool crashed = false;  // ended by a signal
  int exitCode = -1;     // valid when started and not crashed
  QString errorText;     // why it could not be started
  bool stopped = false;  // ended because `stop` said so
};

// Runs the program to its end. Standard output and standard error come
// through one channel in the order the program wrote them; onLine gets every
// line as it completes, and the last one also without a line end. LF and
// CR LF end a line. onStarted, when given, is called with the child's process
// id once it runs.
ToolResult RunTool(const ToolCommand& command, const std::function<void(const QString&)>& onLine,
                   const std::function<void(qint64 pid)>& onStarted = {});

// The decoder for the character set of an NLS_LANG value
// (language_territory.charset); the locale's when it names none we know.
std::function<QString(const QByteArray&)> DecoderForNlsLang(const QString& nlsLang);
// The matching encoder, for parameter files and standard input.
std::function<QByteArray(const QString&)> EncoderForNlsLang(const QString& nlsLang);

// Finds a file below a folder without regard to the case of any part of the
// relative path. Returns the existing path, or empty.
QString FindPathNoCase(const QString& folder, const QString& relativePath);

// Finds a client program: the home's bin/, then the home itself (an Instant
// Client keeps its programs there), then PATH. Empty when none is executable.
QString FindToolProgram(const QString& name, const QString& oracleHome);

}  // namespace kx::process
