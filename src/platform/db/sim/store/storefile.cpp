#include "platform/db/sim/store/storefile.h"
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

namespace kx::db::sim::store {

int incompleteLayout(int layout) { return -layout; }

bool readLayout(const QString& mainFile, int& layout, QString& reason, int current) {
  layout = 0;
  sqlite3* c = nullptr;
  bool ok = false;
  // read-write when it can: a store a crash left needs its write-ahead log recovered to be read
  int rc = sqlite3_open_v2(mainFile.toUtf8().constData(), &c, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close(c);
    c = nullptr;
    rc = sqlite3_open_v2(mainFile.toUtf8().constData(), &c, SQLITE_OPEN_READONLY, nullptr);
  }
  if (rc == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    // reading the schema proves the file is a database
    if (sqlite3_prepare_v2(c, "SELECT (SELECT COUNT(*) FROM sqlite_master), (SELECT user_version FROM pragma_user_version)", -1, &st, nullptr) == SQLITE_OK) {
      const int rc = sqlite3_step(st);
      if (rc == SQLITE_ROW) {
        layout = sqlite3_column_int(st, 1);
        // killed before its first write: an empty file
        if (layout == 0 && sqlite3_column_int(st, 0) == 0) layout = incompleteLayout(current);
        ok = true;
      }
    }
    if (!ok) reason = QString::fromUtf8(sqlite3_errmsg(c));
    sqlite3_finalize(st);
  } else {
    reason = QString::fromUtf8(c ? sqlite3_errmsg(c) : "out of memory");
  }
  sqlite3_close(c);
  return ok;
}

void removeStoreFiles(const QString& dir) {
  QDir d(dir);
  for (const QString& f : d.entryList({QStringLiteral("main.db*"), QStringLiteral("s_*.db*")}, QDir::Files)) d.remove(f);
}

namespace {
QString howToStartAfresh() {
  return QStringLiteral("新しいサンプルデータベースで始めるには、Kestrix を /RESETSAMPLE を付けて起動してください。"
                        "そのとき今の保存ファイルは同じフォルダーの previous-（日時）フォルダーに移して残します。");
}
}  // namespace

QString damagedStoreText(const QString& dir, const QString& file, const QString& reason) {
  return QStringLiteral("サンプルデータベース（<SAMPLE>）の保存ファイル %1 を開けませんでした（%2）。\n"
                        "保存ファイルは %3 にそのまま残してあります。\n%4")
      .arg(QDir::toNativeSeparators(file), reason, QDir::toNativeSeparators(dir), howToStartAfresh());
}

QString otherLayoutText(const QString& dir, int layout) {
  return QStringLiteral("サンプルデータベース（<SAMPLE>）の保存ファイルは別の版の Kestrix が作ったもので（形式 %1）、この版では開けません。\n"
                        "保存ファイルは %2 にそのまま残してあります。\n%3")
      .arg(layout)
      .arg(QDir::toNativeSeparators(dir), howToStartAfresh());
}

QString storeInUseText(const QString& dir) {
  return QStringLiteral("サンプルデータベース（<SAMPLE>）は、別に起動している Kestrix が使っています。"
                        "同じ保存ファイル（%1）を二つの Kestrix で同時には使えません。\n"
                        "もう一方の Kestrix を終了してから、もう一度接続してください。")
      .arg(QDir::toNativeSeparators(dir));
}

int holdFolder(const QString& dir) {
  const QByteArray path = QFile::encodeName(dir + QStringLiteral("/kestrix.lock"));
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void removeAbandonedScratch(const QString& base, const QString& pattern) {
  const QDateTime fresh = QDateTime::currentDateTimeUtc().addSecs(-60);
  const QFileInfoList dirs = QDir(base).entryInfoList({pattern}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  for (const QFileInfo& fi : dirs) {
    const QFileInfo lock(fi.filePath() + QStringLiteral("/kestrix.lock"));
    if (!lock.exists() || lock.lastModified().toUTC() > fresh) continue;
    const int held = holdFolder(fi.filePath());
    if (held < 0) continue;  // a live server's
    QDir(fi.filePath()).removeRecursively();
    releaseFolder(held);
  }
}

void releaseFolder(int handle) {
  if (handle < 0) return;
  ::flock(handle, LOCK_UN);
  ::close(handle);
}

}  // namespace kx::db::sim::store
