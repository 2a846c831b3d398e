#include "common/sysinfo.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>

#include <grp.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace kx {
namespace {

struct KernelVersion {
  int major = -1, minor = 0, build = 0;
  bool ok() const { return major >= 0; }
};

KernelVersion kernelVersion() {
  KernelVersion v;
  static const QRegularExpression re(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
  const auto m = re.match(QSysInfo::kernelVersion());
  if (!m.hasMatch()) return v;
  v.major = m.captured(1).toInt();
  v.minor = m.captured(2).toInt();
  v.build = m.captured(3).toInt();
  return v;
}

QString osReleaseValue(const QString& key) {
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly)) continue;
    while (!f.atEnd()) {
      const QString line = QString::fromUtf8(f.readLine()).trimmed();
      if (!line.startsWith(key + QLatin1Char('='))) continue;
      QString v = line.mid(key.size() + 1);
      if (v.size() >= 2 && (v.startsWith(QLatin1Char('"')) || v.startsWith(QLatin1Char('\''))) && v.endsWith(v[0]))
        v = v.mid(1, v.size() - 2);
      v.replace(QStringLiteral("\\\""), QStringLiteral("\""));
      return v;
    }
    return QString();
  }
  return QString();
}

// The system's proxy settings for each request; never a proxy for this machine.
class SystemProxies : public QNetworkProxyFactory {
 public:
  QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
    const QString host = query.peerHostName();
    if (host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1"))
      return {QNetworkProxy::NoProxy};
    return systemProxyForQuery(query);
  }
};

QDateTime parseHttpDate(const QByteArray& raw) {
  const QString s = QString::fromLatin1(raw).trimmed();
  const QLocale c = QLocale::c();
  // RFC 1123, RFC 850 and asctime forms.
  for (const char* f : {"ddd, dd MMM yyyy HH:mm:ss 'GMT'", "dddd, dd-MMM-yy HH:mm:ss 'GMT'", "ddd MMM d HH:mm:ss yyyy"}) {
    QDateTime dt = c.toDateTime(s, QString::fromLatin1(f));
    if (!dt.isValid()) continue;
    if (dt.date().year() < 1970 && QByteArray(f).contains("yy ")) dt = dt.addYears(100);
    dt.setTimeSpec(Qt::UTC);
    return dt;
  }
  // Two spaces before a one-digit day in the asctime form.
  QDateTime dt = c.toDateTime(s.simplified(), QStringLiteral("ddd MMM d HH:mm:ss yyyy"));
  if (dt.isValid()) dt.setTimeSpec(Qt::UTC);
  return dt;
}

}  // namespace

QString GetFileVersionString(const QString& fileName, int keyIndex, const QString& def) {
  if (keyIndex != 3 && keyIndex != 10) return def;
  const QFileInfo fi(fileName);
  if (!fi.exists()) return def;
  static const QRegularExpression re(QStringLiteral("\\.so\\.(\\d+(?:\\.\\d+)*)$"));
  for (const QString& name : {fi.canonicalFilePath(), fi.absoluteFilePath()}) {
    const auto m = re.match(name);
    if (m.hasMatch()) return m.captured(1).trimmed();
  }
  return def;
}

QString GetWindowsProductName(const QString& def) {
  QString name = osReleaseValue(QStringLiteral("PRETTY_NAME"));
  if (name.isEmpty()) {
    const QString n = osReleaseValue(QStringLiteral("NAME"));
    const QString v = osReleaseValue(QStringLiteral("VERSION"));
    name = QString(n + QLatin1Char(' ') + v).trimmed();
  }
  return name.isEmpty() ? def : name;
}

bool IsWindowsServer() { return false; }

QString GetOSInfo(int kind, const QString& def) {
  const KernelVersion v = kernelVersion();
  auto num = [&](int x) { return v.ok() ? QString::number(x) : QString(); };
  switch (kind) {
    case 0: {
      const QString arch = QSysInfo::currentCpuArchitecture();
      if (arch == QLatin1String("x86_64") || arch == QLatin1String("arm64") || arch.endsWith(QLatin1String("64")))
        return QStringLiteral("64ビット");
      if (arch == QLatin1String("i386") || arch == QLatin1String("arm") || !arch.isEmpty())
        return QStringLiteral("32ビット");
      return def;
    }
    case 1: return num(v.build);
    case 2: return num(v.major);
    case 3: return num(v.minor);
    case 4: return GetWindowsProductName(QStringLiteral("Unknown"));
    case 5: return QStringLiteral("Linux");
    case 6: return v.ok() ? QStringLiteral("0.0") : QString();
    case 7:
    case 8: return v.ok() ? QStringLiteral("0") : QString();
    case 9: return v.ok() ? QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.build) : QString();
    default: return QString();
  }
}

QString UACStatusText(int state) {
  switch (state) {
    case 1: return QStringLiteral("無効");
    case 2: return QStringLiteral("有効");
    case 3: return QStringLiteral("有効 かつ 管理者実行");
    default: return QStringLiteral("未実装");
  }
}

QString GetUACStatus() { return UACStatusText(geteuid() == 0 ? 3 : 2); }

QString UserGroupNameFor(unsigned uid, const QStringList& groups, const QString& def) {
  if (uid == 0) return QStringLiteral("Administrator");
  for (const char* g : {"root", "sudo", "wheel", "admin"})
    if (groups.contains(QString::fromLatin1(g))) return QStringLiteral("Administrator");
  if (groups.isEmpty()) return def;
  bool onlyGuest = true;
  for (const QString& g : groups)
    if (g != QLatin1String("guests") && g != QLatin1String("guest") && g != QLatin1String("nogroup")) onlyGuest = false;
  return onlyGuest ? QStringLiteral("Guests") : QStringLiteral("Users");
}

QString GetUserGroupName(const QString& def) {
  const int n = getgroups(0, nullptr);
  if (n < 0) return def;
  std::vector<gid_t> ids(static_cast<size_t>(n) + 1);
  const int got = getgroups(n, ids.data());
  if (got < 0) return def;
  ids.resize(static_cast<size_t>(got));
  ids.push_back(getegid());
  QStringList names;
  std::vector<char> buf(16384);
  for (gid_t id : ids) {
    group g{};
    group* res = nullptr;
    if (getgrgid_r(id, &g, buf.data(), buf.size(), &res) == 0 && res) {
      const QString name = QString::fromLocal8Bit(res->gr_name);
      if (!names.contains(name)) names << name;
    }
  }
  return UserGroupNameFor(geteuid(), names, def);
}

double GetPhysicalMemoryMB() {
  struct sysinfo si {};
  if (sysinfo(&si) != 0) return 0;
  return static_cast<double>(si.totalram) * si.mem_unit / 1048576.0;
}

bool IsInternetConnected() {
  if (QNetworkInformation::loadDefaultBackend() || QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
    if (auto* info = QNetworkInformation::instance()) {
      const auto r = info->reachability();
      if (r != QNetworkInformation::Reachability::Unknown) return r == QNetworkInformation::Reachability::Online;
    }
  }
  for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
    const auto f = i.flags();
    if (!(f & QNetworkInterface::IsUp) || !(f & QNetworkInterface::IsRunning) || (f & QNetworkInterface::IsLoopBack))
      continue;
    for (const QNetworkAddressEntry& e : i.addressEntries())
      if (!e.ip().isLoopback() && !e.ip().isLinkLocal()) return true;
  }
  return false;
}

TWebFileInfo WebFileInfoFromHeaders(const QByteArray& lastModified, const QByteArray& contentLength) {
  TWebFileInfo info;
  if (lastModified.trimmed().isEmpty() || contentLength.trimmed().isEmpty()) return info;
  bool ok = false;
  const qint64 len = contentLength.trimmed().toLongLong(&ok);
  const QDateTime when = parseHttpDate(lastModified);
  if (!ok || len < 0 || !when.isValid()) return info;
  info.LastModified = when.toLocalTime();
  info.ContentLength = len;
  return info;
}

void GetWebFileInfo(const QUrl& url, int timeoutMs, QObject* context, std::function<void(TWebFileInfo)> done) {
  auto* nam = new QNetworkAccessManager(context);
  nam->setProxyFactory(new SystemProxies);
  QNetworkRequest req(url);
  req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  req.setTransferTimeout(timeoutMs);
  QPointer<QNetworkReply> reply = nam->get(req);
  auto finished = std::make_shared<bool>(false);
  auto finish = [nam, reply, finished, done](const TWebFileInfo& info) {
    if (*finished) return;
    *finished = true;
    if (reply && reply->isRunning()) reply->abort();
    nam->deleteLater();
    if (done) done(info);
  };
  auto fromReply = [reply]() {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) return TWebFileInfo{};
    return WebFileInfoFromHeaders(reply->rawHeader("Last-Modified"), reply->rawHeader("Content-Length"));
  };
  // The headers are all we need: stop the transfer as soon as they are in.
  QObject::connect(reply, &QNetworkReply::metaDataChanged, nam, [reply, finish, fromReply] {
    const QVariant redirect = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (redirect.isValid() || status < 200) return;
    finish(fromReply());
  });
  QObject::connect(reply, &QNetworkReply::finished, nam, [finish, fromReply] { finish(fromReply()); });
  QTimer::singleShot(timeoutMs, nam, [finish] { finish(TWebFileInfo{}); });
}

}  // namespace kx
