/*
 * Helpers for tests: one temporary root folder per process, a new registry store per FreshStore
 * object, file write and read, Escape key events and fixture paths. Files, stores and
 * child-process folders all go under tempRoot(), so removing that folder removes them all.
 */
#include "support/testenv.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "platform/registry/registry.h"

namespace kx::test {

// A test program started by another test lives inside its parent's folder,
// so a child that is killed leaves nothing behind.
QTemporaryDir& rootDir() {
  // Created on first use and removed at process exit. QTemporaryDir replaces XXXXXX with a unique
  // suffix.
  static QTemporaryDir dir(qEnvironmentVariable("KX_TEST_PARENT_ROOT", QDir::tempPath()) +
                           QStringLiteral("/kxtest-XXXXXX"));
  return dir;
}

QString tempRoot() { return rootDir().path(); }

FreshStore::FreshStore() {
  // The UUID gives each FreshStore its own new file, so it starts empty. The destructor closes the
  // store.
  path_ = tempRoot() + QStringLiteral("/store-") + QUuid::createUuid().toString(QUuid::Id128) +
          QStringLiteral(".db");
  regstore::setPath(path_);
}

FreshStore::~FreshStore() { regstore::close(); }

QString writeFile(const QString& relPath, const QByteArray& data) {
  // Relative paths go under the temporary root, and missing parent folders are created. The
  // function returns an empty string when the file cannot be opened.
  const QString p = QDir::isAbsolutePath(relPath) ? relPath : tempRoot() + QLatin1Char('/') + relPath;
  QDir().mkpath(QFileInfo(p).absolutePath());
  QFile f(p);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
  f.write(data);
  return p;
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  // A file that cannot be opened reads the same as an empty file.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

namespace {
QWindow* escapeTarget(QWidget* widget) {
  QWindow* w = widget ? widget->window()->windowHandle() : nullptr;
  // Aborts when the widget is null or has no native window yet.
  if (!w) qFatal("an Escape key needs a shown widget");
  return w;
}
}  // namespace

// Posted events are handled later by the event loop, so this returns before the key takes effect.
// The queue takes ownership of both events.
void postEscapeKey(QWidget* widget) {
  QWindow* w = escapeTarget(widget);
  QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
}

// Sent events are handled before the function returns, while the events stay on this stack frame.
void sendEscapeKey(QWidget* widget) {
  QWindow* w = escapeTarget(widget);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &release);
}

QString fixture(const QString& relPath) {
  // KX_TEST_FIXTURES must expand to a string literal naming the fixtures folder.
  return QStringLiteral(KX_TEST_FIXTURES) + QLatin1Char('/') + relPath;
}

}  // namespace kx::test
