#include "platform/db/sim/instance/rds.h"
#include "platform/db/dberror.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>

namespace kx::db::sim::instance {

namespace {

[[noreturn]] void rdsOra(int code, const QString& text, const QString& sql) {
  throw EOCINativeException(code, EOCINativeException::format(code, text), -1, sql);
}

[[noreturn]] void rdsRefuse(const QString& what, const QString& sql) {
  rdsOra(3001, QStringLiteral("unimplemented feature: %1 is not supported by the stand-in server").arg(what), sql);
}

void rdsRun(Server::Impl* d, const char* sql, const QVariantList& args = {}) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(d->db, sql, -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    throw EDbError(QStringLiteral("stand-in store: %1 in: %2").arg(QString::fromUtf8(sqlite3_errmsg(d->db)), QLatin1String(sql)));
  }
  for (int i = 0; i < args.size(); ++i) {
    const QVariant& a = args[i];
    if (a.isNull()) sqlite3_bind_null(st, i + 1);
    else if (a.typeId() == QMetaType::LongLong) sqlite3_bind_int64(st, i + 1, a.toLongLong());
    else {
      const QByteArray b = a.toString().toUtf8();
      sqlite3_bind_text(st, i + 1, b.constData(), b.size(), SQLITE_TRANSIENT);
    }
  }
  sqlite3_step(st);
  sqlite3_finalize(st);
}

// An argument as written: a bind's value, a string literal, named notation allowed.
QString rdsArgument(QString a, const std::vector<drv::BindValue>& binds, const QString& sql) {
  a = a.trimmed();
  static const QRegularExpression named(QStringLiteral("^\\w+\\s*=>\\s*"));
  a.remove(named);
  if (a.startsWith(u':')) {
    const QString name = a.mid(1);
    for (const auto& b : binds)
      if (b.name.compare(name, Qt::CaseInsensitive) == 0 || b.name.compare(a, Qt::CaseInsensitive) == 0)
        return (b.array.empty() ? b.value : b.array.front()).toString();
    rdsOra(1008, QStringLiteral("not all variables bound"), sql);
  }
  if (a.size() >= 2 && a.startsWith(u'\'') && a.endsWith(u'\'')) return a.mid(1, a.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
  rdsRefuse(QStringLiteral("an RDS_FILE_UTIL argument other than a bind or a string (%1)").arg(a), sql);
}

// The local folder of a directory object.
QString rdsFolder(Server::Impl* d, const QString& dir, const QString& sql) {
  sqlite3_stmt* st = nullptr;
  QString path;
  bool found = false;
  if (sqlite3_prepare_v2(d->db, "SELECT DIRECTORY_PATH FROM main.DBA_DIRECTORIES WHERE DIRECTORY_NAME = ?1", -1, &st, nullptr) == SQLITE_OK) {
    const QByteArray n = dir.toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) {
      found = true;
      path = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
  }
  sqlite3_finalize(st);
  if (!found) rdsRefuse(QStringLiteral("RDS_FILE_UTIL on a directory object that does not exist (%1)").arg(dir), sql);
  return path;
}

}  // namespace

QString rdsFileCalls(Server::Impl* d, const QString& user, const QString& text, const std::vector<drv::BindValue>& binds, const QString& sql) {
  Q_UNUSED(user);
  if (!text.contains(QLatin1String("RDS_FILE_UTIL"), Qt::CaseInsensitive)) return text;
  static const QRegularExpression call(
      QStringLiteral("TABLE\\s*\\(\\s*RDSADMIN\\s*\\.\\s*RDS_FILE_UTIL\\s*\\.\\s*(\\w+)\\s*\\(((?:[^()']|'(?:[^']|'')*')*)\\)\\s*\\)"),
      QRegularExpression::CaseInsensitiveOption);
  QString out = text;
  bool listed = false, read = false;
  for (auto m = call.match(out); m.hasMatch(); m = call.match(out)) {
    const QString fn = m.captured(1).toUpper();
    // the package is the managed cloud's; elsewhere the name means nothing
    if (d->settings.access != AccessPoint::ManagedCloud)
      rdsOra(904, QStringLiteral("\"RDSADMIN\".\"RDS_FILE_UTIL\".\"%1\": invalid identifier").arg(fn), sql);
    QStringList args;
    static const QRegularExpression arg(QStringLiteral("((?:[^,']|'(?:[^']|'')*')+)"));
    for (auto it = arg.globalMatch(m.captured(2)); it.hasNext();) args << it.next().captured(1);
    QString table;
    if (fn == QLatin1String("LISTDIR") && args.size() == 1 && !listed) {
      listed = true;
      const QString folder = rdsFolder(d, rdsArgument(args[0], binds, sql), sql);
      rdsRun(d, "DELETE FROM main.KX_RDS_FILES");
      const QDir dir(folder);
      for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        rdsRun(d, "INSERT INTO main.KX_RDS_FILES (FILENAME, TYPE, FILESIZE, MTIME) VALUES (?1, ?2, ?3, ?4)",
               QVariantList{QVariant(f.fileName() + (f.isDir() ? QStringLiteral("/") : QString())),
                            QVariant(f.isDir() ? QStringLiteral("directory") : QStringLiteral("file")),
                            QVariant(qint64(f.isDir() ? 4096 : f.size())), QVariant(f.lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))});
      table = QStringLiteral("KX_RDS_FILES");
    } else if (fn == QLatin1String("READ_TEXT_FILE") && args.size() == 2 && !read) {
      read = true;
      const QString folder = rdsFolder(d, rdsArgument(args[0], binds, sql), sql);
      const QString name = rdsArgument(args[1], binds, sql);
      QFile f(QDir(folder).filePath(name));
      if (name.contains(u'/') || !f.open(QIODevice::ReadOnly))
        rdsRefuse(QStringLiteral("READ_TEXT_FILE of a file that cannot be read (%1)").arg(name), sql);
      rdsRun(d, "DELETE FROM main.KX_RDS_TEXT");
      while (!f.atEnd()) {
        QByteArray line = f.readLine();
        if (line.endsWith('\n')) line.chop(1);
        if (line.endsWith('\r')) line.chop(1);
        rdsRun(d, "INSERT INTO main.KX_RDS_TEXT (TEXT) VALUES (?1)", {QString::fromUtf8(line)});
      }
      table = QStringLiteral("KX_RDS_TEXT");
    } else {
      rdsRefuse(QStringLiteral("RDSADMIN.RDS_FILE_UTIL.%1 in this form").arg(fn), sql);
    }
    out.replace(m.capturedStart(), m.capturedLength(), table);
  }
  return out;
}

}  // namespace kx::db::sim::instance
