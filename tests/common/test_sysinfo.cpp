#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

#include "common/sysinfo.h"

using namespace kx;

TEST(SystemInfo, RealValuesOfThisMachine) {
  const QString bits = GetOSInfo(0, QStringLiteral("def"));
  EXPECT_TRUE(bits == QStringLiteral("64ビット") || bits == QStringLiteral("32ビット")) << bits.toStdString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(GetOSInfo(9, QString())).hasMatch())
      << GetOSInfo(9, QString()).toStdString();
  EXPECT_EQ(GetOSInfo(9, QString()),
            GetOSInfo(2, QString()) + '.' + GetOSInfo(3, QString()) + '.' + GetOSInfo(1, QString()));
  EXPECT_GT(GetOSInfo(2, QString()).toInt(), 0);
  EXPECT_EQ(GetOSInfo(5, QString()), QStringLiteral("Linux"));
  EXPECT_EQ(GetOSInfo(12, QStringLiteral("def")), QString());
  EXPECT_FALSE(IsWindowsServer());

  QFile osr(QStringLiteral("/etc/os-release"));
  if (osr.open(QIODevice::ReadOnly)) {
    const QString text = QString::fromUtf8(osr.readAll());
    const auto m = QRegularExpression(QStringLiteral("^PRETTY_NAME=\"?([^\"\\n]*)\"?$"),
                                      QRegularExpression::MultilineOption).match(text);
    if (m.hasMatch()) {
      EXPECT_EQ(GetWindowsProductName(QStringLiteral("x")), m.captured(1));
    }
  }
  EXPECT_EQ(GetOSInfo(4, QString()), GetWindowsProductName(QStringLiteral("Unknown")));

  const double mb = GetPhysicalMemoryMB();
  EXPECT_GT(mb, 16.0);
  EXPECT_LT(mb, 64.0 * 1024 * 1024);

  EXPECT_EQ(GetUACStatus(), geteuid() == 0 ? QStringLiteral("有効 かつ 管理者実行") : QStringLiteral("有効"));
  const QString group = GetUserGroupName(QStringLiteral("def"));
  if (geteuid() == 0) {
    EXPECT_EQ(group, QStringLiteral("Administrator"));
  } else {
    EXPECT_TRUE(group == QStringLiteral("Administrator") || group == QStringLiteral("Users") ||
                group == QStringLiteral("Guests"));
  }
}

TEST(SystemInfo, GroupAndStateTables) {
  struct Case {
    unsigned uid;
    QStringList groups;
    const char* expected;
  } cases[] = {
      {0, {}, "Administrator"},
      {1000, {QStringLiteral("users"), QStringLiteral("sudo")}, "Administrator"},
      {1000, {QStringLiteral("wheel")}, "Administrator"},
      {1000, {QStringLiteral("users"), QStringLiteral("audio")}, "Users"},
      {65534, {QStringLiteral("nogroup")}, "Guests"},
      {1001, {QStringLiteral("guests")}, "Guests"},
      {1000, {}, "def"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UserGroupNameFor(c.uid, c.groups, QStringLiteral("def")), QString::fromUtf8(c.expected)) << c.uid;
  EXPECT_EQ(UACStatusText(0), QStringLiteral("未実装"));
  EXPECT_EQ(UACStatusText(1), QStringLiteral("無効"));
  EXPECT_EQ(UACStatusText(2), QStringLiteral("有効"));
  EXPECT_EQ(UACStatusText(3), QStringLiteral("有効 かつ 管理者実行"));
}

TEST(SystemInfo, FileVersionFromTheLibraryName) {
  QTemporaryDir dir;
  const QString lib = dir.path() + QStringLiteral("/libclntsh.so.19.1");
  QFile f(lib);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  ASSERT_TRUE(QFile::link(lib, dir.path() + QStringLiteral("/libclntsh.so")));
  EXPECT_EQ(GetFileVersionString(lib, 3, QStringLiteral("def")), QStringLiteral("19.1"));
  EXPECT_EQ(GetFileVersionString(dir.path() + QStringLiteral("/libclntsh.so"), 10, QStringLiteral("def")),
            QStringLiteral("19.1"));
  EXPECT_EQ(GetFileVersionString(lib, 9, QStringLiteral("def")), QStringLiteral("def"));
  const QString plain = dir.path() + QStringLiteral("/notes.txt");
  QFile p(plain);
  ASSERT_TRUE(p.open(QIODevice::WriteOnly));
  p.close();
  EXPECT_EQ(GetFileVersionString(plain, 3, QStringLiteral("def")), QStringLiteral("def"));
  EXPECT_EQ(GetFileVersionString(dir.path() + QStringLiteral("/missing.so.1"), 3, QStringLiteral("def")),
            QStringLiteral("def"));
}

TEST(SystemInfo, InternetStateAnswers) {
  // Whatever the machine's state, the query answers without hanging.
  const bool a = IsInternetConnected();
  EXPECT_EQ(IsInternetConnected(), a);
}

TEST(WebFileInfo, HeaderTable) {
  struct Case {
    const char* lastModified;
    const char* length;
    bool valid;
    qint64 expectedLength;
  } cases[] = {
      {"Wed, 21 Oct 2015 07:28:00 GMT", "1234", true, 1234},
      {"Sunday, 06-Nov-94 08:49:37 GMT", "5", true, 5},
      {"Sun Nov  6 08:49:37 1994", "5", true, 5},
      {"Wed, 21 Oct 2015 07:28:00 GMT", "", false, 0},
      {"", "12", false, 0},
      {"yesterday", "12", false, 0},
      {"Wed, 21 Oct 2015 07:28:00 GMT", "abc", false, 0},
  };
  for (const auto& c : cases) {
    const TWebFileInfo i = WebFileInfoFromHeaders(c.lastModified, c.length);
    EXPECT_EQ(i.LastModified.isValid(), c.valid) << c.lastModified;
    EXPECT_EQ(i.ContentLength, c.expectedLength) << c.lastModified;
  }
  const TWebFileInfo i = WebFileInfoFromHeaders("Wed, 21 Oct 2015 07:28:00 GMT", "1");
  EXPECT_EQ(i.LastModified.toUTC(), QDateTime(QDate(2015, 10, 21), QTime(7, 28), Qt::UTC));
  EXPECT_EQ(i.LastModified.timeSpec(), Qt::LocalTime);
}

namespace {
// A one-page web server: answers each request with `response` (or never, when empty).
class TinyServer {
 public:
  explicit TinyServer(QByteArray response) : response_(std::move(response)) {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        ++requests_;
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
          request_ += s->readAll();
          if (!request_.contains("\r\n\r\n") || response_.isEmpty()) return;
          s->write(response_);
          s->flush();
        });
      }
    });
  }
  QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/notice.txt").arg(server_.serverPort())); }
  QByteArray request() const { return request_; }

 private:
  QTcpServer server_;
  QByteArray response_;
  QByteArray request_;
  int requests_ = 0;
};

// Starts the query, checks it did not wait, then runs events until it answers.
TWebFileInfo query(const QUrl& url, int timeoutMs, int* calls, qint64* elapsed = nullptr) {
  TWebFileInfo result;
  QEventLoop loop;
  QElapsedTimer t;
  t.start();
  QObject context;
  GetWebFileInfo(url, timeoutMs, &context, [&](TWebFileInfo i) {
    ++*calls;
    result = i;
    loop.quit();
  });
  EXPECT_EQ(*calls, 0);  // the caller was not kept waiting
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  if (*calls == 0) loop.exec();
  if (elapsed) *elapsed = t.elapsed();
  // Late signals must not call back twice.
  QEventLoop settle;
  QTimer::singleShot(50, &settle, &QEventLoop::quit);
  settle.exec();
  return result;
}
}  // namespace

TEST(WebFileInfo, ReadsTheHeadersOfTheAnswer) {
  TinyServer server(
      "HTTP/1.1 200 OK\r\nLast-Modified: Wed, 21 Oct 2015 07:28:00 GMT\r\nContent-Length: 11\r\n"
      "Connection: close\r\n\r\nhello world");
  int calls = 0;
  const TWebFileInfo i = query(server.url(), 5000, &calls);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(i.ContentLength, 11);
  EXPECT_EQ(i.LastModified.toUTC(), QDateTime(QDate(2015, 10, 21), QTime(7, 28), Qt::UTC));
  EXPECT_TRUE(server.request().contains("/notice.txt"));
}

TEST(WebFileInfo, NoContentLengthGivesAZeroRecord) {
  TinyServer server(
      "HTTP/1.1 200 OK\r\nLast-Modified: Wed, 21 Oct 2015 07:28:00 GMT\r\nConnection: close\r\n\r\nbody");
  int calls = 0;
  const TWebFileInfo i = query(server.url(), 5000, &calls);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(i.ContentLength, 0);
  EXPECT_FALSE(i.LastModified.isValid());
}

TEST(WebFileInfo, MissingPageGivesAZeroRecord) {
  TinyServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  int calls = 0;
  const TWebFileInfo i = query(server.url(), 5000, &calls);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(i.ContentLength, 0);
}

TEST(WebFileInfo, SilentServerTimesOutWithoutBlocking) {
  TinyServer server{QByteArray()};
  int calls = 0;
  qint64 elapsed = 0;
  const TWebFileInfo i = query(server.url(), 300, &calls, &elapsed);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(i.ContentLength, 0);
  EXPECT_FALSE(i.LastModified.isValid());
  EXPECT_LT(elapsed, 5000);
}

TEST(WebFileInfo, NoCallbackAfterTheContextIsGone) {
  TinyServer server{QByteArray()};
  int calls = 0;
  {
    QObject context;
    GetWebFileInfo(server.url(), 100, &context, [&](TWebFileInfo) { ++calls; });
  }
  QEventLoop loop;
  QTimer::singleShot(300, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_EQ(calls, 0);
}
