#include "platform/db/oracle/ociclient.h"
#include "platform/db/dberror.h"
#include "platform/process/oraclelib.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <dlfcn.h>
#include <mutex>

namespace kx::db::oci {

namespace {

struct ClientState {
  std::mutex mu;
  QString home, library;
  bool loaded = false;
  // Sessions keep the table they were opened with: a table is never
  // changed or freed once handed out, a reload makes a new one.
  const Api* api = nullptr;
  QString path, version;
};
ClientState& clientState() { static ClientState s; return s; }

// The Instant Client folders of the usual packages and archives.
QStringList instantClientFolders() {
  QStringList out;
  for (const QString& v : QDir(QStringLiteral("/usr/lib/oracle")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed))
    out << QStringLiteral("/usr/lib/oracle/%1/client64/lib").arg(v);
  for (const QString& d : QDir(QStringLiteral("/opt/oracle")).entryList({QStringLiteral("instantclient*")}, QDir::Dirs, QDir::Name | QDir::Reversed))
    out << QStringLiteral("/opt/oracle/") + d;
  return out;
}

void addUnique(QStringList& list, const QString& file) {
  if (!file.isEmpty() && QFileInfo(file).isFile() && !list.contains(file)) list << file;
}

}  // namespace

void setClientHome(const QString& home) {
  std::lock_guard<std::mutex> g(clientState().mu);
  clientState().home = home;
}

void setClientLibrary(const QString& path) {
  std::lock_guard<std::mutex> g(clientState().mu);
  clientState().library = path;
  clientState().loaded = false;
}

void resetClient() {
  std::lock_guard<std::mutex> g(clientState().mu);
  clientState().loaded = false;
}

static QStringList candidatesLocked(const ClientState& s) {
  QStringList out;
  addUnique(out, s.library);
  if (!s.library.isEmpty()) return out;   // a configured file is the only one
  addUnique(out, oraclient::LocateClient(s.home).library);
  addUnique(out, oraclient::FindOciLibrary(qEnvironmentVariable("ORACLE_HOME")));
  for (const QString& entry : qEnvironmentVariable("LD_LIBRARY_PATH").split(u':', Qt::SkipEmptyParts))
    addUnique(out, oraclient::FindOciLibrary(entry));
  for (const QString& folder : instantClientFolders()) addUnique(out, oraclient::FindOciLibrary(folder));
  return out;
}

QStringList clientCandidates() {
  std::lock_guard<std::mutex> g(clientState().mu);
  return candidatesLocked(clientState());
}

const Api& client() {
  ClientState& s = clientState();
  std::lock_guard<std::mutex> g(s.mu);
  if (s.loaded) return *s.api;
  const QStringList files = candidatesLocked(s);
  // a configured file counts as named even when it is not there
  QString tried = s.library.isEmpty() ? files.value(0) : s.library;
  void* h = nullptr;
  for (const QString& f : files) {
    tried = f;
    h = ::dlopen(QFile::encodeName(f).constData(), RTLD_NOW | RTLD_LOCAL);
    if (h) break;
  }
  if (!h && files.isEmpty()) {
    // the system's loader may still know one (ld.so.conf)
    h = ::dlopen("libclntsh.so", RTLD_NOW | RTLD_LOCAL);
    if (h) tried = QStringLiteral("libclntsh.so");
  }
  if (!h) {
    const oraclient::ClientLoadError e =
        oraclient::ClientLoadErrorFor(tried.isEmpty() ? QStringList() : QStringList{tried}, tried, oraclient::ProgramFileName());
    throw EDbError(e.message, e.code);
  }
  Api api{};
  auto** entries = reinterpret_cast<void**>(&api);
  for (size_t i = 0; i < sizeof(kEntryNames) / sizeof(kEntryNames[0]); ++i) {
    entries[i] = ::dlsym(h, kEntryNames[i]);
    if (!entries[i])
      throw EDbError(oraclient::VersionMessage() + QStringLiteral("\r\n(%1: %2)").arg(QString::fromLatin1(kEntryNames[i]), tried),
                     EDbError::ClientLibraryMissing);
  }
  if (!s.api || memcmp(s.api, &api, sizeof api) != 0) s.api = new Api(api);
  s.loaded = true;
  s.path = tried;
  int v[5] = {0, 0, 0, 0, 0};
  api.ClientVersion(&v[0], &v[1], &v[2], &v[3], &v[4]);
  s.version = QStringLiteral("%1.%2.%3.%4.%5").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]).arg(v[4]);
  return *s.api;
}

QString clientPath() {
  std::lock_guard<std::mutex> g(clientState().mu);
  return clientState().loaded ? clientState().path : QString();
}

QString clientVersion() {
  std::lock_guard<std::mutex> g(clientState().mu);
  return clientState().loaded ? clientState().version : QString();
}

}  // namespace kx::db::oci
