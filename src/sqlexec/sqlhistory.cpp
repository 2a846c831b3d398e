#include "sqlexec/sqlhistory.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "common/kxfolders.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "platform/db/connection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::sqlexec {

namespace {
namespace sqlhistory_impl {

const QRegularExpression& historyName() {
  static const QRegularExpression re(QStringLiteral("^SQLLOG[0-9]{1,9}\\.SQL$"));
  return re;
}
const QRegularExpression& favoriteName() {
  static const QRegularExpression re(QStringLiteral("^SQLLOGF[0-9]{1,9}\\.SQL$"));
  return re;
}

bool listed(const QStringList& list, const QString& name) {
  for (const QString& s : list)
    if (s.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

int freeNumber(const QStringList& list, int limit) {
  for (int n = 1; n <= limit; ++n)
    if (!listed(list, HistoryFileName(n))) return n;
  return 0;
}

}  // namespace sqlhistory_impl
}  // namespace

QString HistoryFolder() {
  QString f = kxOption.TempDir;
  if (!f.isEmpty() && !f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
  return f;
}

bool EnsureHistoryFolder(const QString& folder) {
  QDir d(folder);
  if (d.exists()) return true;
  return MakePrivateFolder(folder);
}

bool IsHistoryFileName(const QString& name) { return sqlhistory_impl::historyName().match(name).hasMatch(); }
bool IsFavoriteFileName(const QString& name) { return sqlhistory_impl::favoriteName().match(name).hasMatch(); }
QString HistoryFileName(int n) { return QStringLiteral("SQLLOG") + QString::number(n) + QStringLiteral(".SQL"); }
QString FavoriteFileName(int n) { return QStringLiteral("SQLLOGF") + QString::number(n) + QStringLiteral(".SQL"); }

QString FavoriteFilePart(const QString& line) {
  const int p = int(line.indexOf(QLatin1String(".SQL")));
  if (p < 0) return {};
  const QString name = line.left(p + 4);
  return IsFavoriteFileName(name) ? name : QString();
}

QString FavoriteDisplayName(const QString& line) {
  const int p = int(line.indexOf(QLatin1String(".SQL")));
  if (p < 0) return {};
  return TrimWhite(line.mid(p + 5));
}

QStringList ValidHistoryLines(const QStringList& lines) {
  QStringList out;
  for (const QString& l : lines)
    if (IsHistoryFileName(l)) out << l;
  return out;
}

QStringList ValidFavoriteLines(const QStringList& lines) {
  QStringList out;
  for (const QString& l : lines)
    if (!FavoriteFilePart(l).isEmpty()) out << l;
  return out;
}

bool WriteUserFile(const QString& path, const QByteArray& data) {
  const QByteArray native = QFile::encodeName(path);
  // O_NOFOLLOW: a link planted under the name is never written through.
  int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);
  qint64 done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    done += n;
  }
  return ::close(fd) == 0;
}

bool WriteIndexFile(const QString& path, const QStringList& lines) {
  QByteArray data("\xEF\xBB\xBF");
  for (const QString& l : lines) data += l.toUtf8() + "\r\n";
  return WriteUserFile(path, data);
}

bool WriteHistoryIndex(const QString& folder, const QStringList& list) {
  return WriteIndexFile(folder + QStringLiteral("SQLLOG.IDX"), list);
}

bool WriteFavoriteIndex(const QString& folder, const QStringList& list) {
  return WriteIndexFile(folder + QStringLiteral("SQLLOGF.IDX"), list);
}

bool ReadEntryText(const QString& folder, const QString& fileName, QString* text) {
  text->clear();
  if (!IsHistoryFileName(fileName) && !IsFavoriteFileName(fileName)) return false;
  QFile f(folder + fileName);
  if (!f.open(QIODevice::ReadOnly)) return false;
  QString t = QString::fromUtf8(f.readAll());
  if (t.startsWith(QChar(0xFEFF))) t.remove(0, 1);
  *text = t;
  return true;
}

QString RecordHistory(QStringList& list, const QString& folder, int limit, const QString& text,
                      QString* error) {
  if (limit <= 0) return {};
  QStringList next = list;
  if (next.size() >= limit && !next.isEmpty()) next.removeLast();
  int n = sqlhistory_impl::freeNumber(next, limit);
  // After the limit was lowered the oldest entries may all hold numbers
  // above it: let more of them go, never the new text.
  while (n == 0 && !next.isEmpty()) {
    next.removeLast();
    n = sqlhistory_impl::freeNumber(next, limit);
  }
  if (n == 0) return {};
  const QString name = HistoryFileName(n);
  // Like the log and the trace, the history never keeps a password.
  if (!EnsureHistoryFolder(folder) || !WriteUserFile(folder + name, db::maskPasswords(text).toUtf8())) {
    if (error) *error = folder + name;
    return {};
  }
  next.insert(0, name);
  if (!WriteHistoryIndex(folder, next) && error) *error = folder + QStringLiteral("SQLLOG.IDX");
  list = next;
  return name;
}

int FreeFavoriteNumber(const QStringList& favorites) {
  const QString all = favorites.join(QLatin1Char('\n'));
  for (int n = 1;; ++n)
    if (!all.contains(FavoriteFileName(n))) return n;
}

}  // namespace kx::sqlexec
