#pragma once
// Test environment: every test program runs with its own temporary
// XDG folders, so the settings store and data folders start empty.
#include <QString>
#include <QTemporaryDir>
#include <memory>

class QWidget;

namespace kx::test {

// The folder of this test program's run; removed at exit.
QString tempRoot();

// Points the settings store at a fresh empty file for the lifetime of the object.
class FreshStore {
 public:
  FreshStore();
  ~FreshStore();
  QString path() const { return path_; }
 private:
  QString path_;
};

// Writes a file (creating folders) and returns its path.
QString writeFile(const QString& relPath, const QByteArray& data);

// The whole file, empty when it cannot be read.
QByteArray readFile(const QString& path);

// An Escape key press and release at the widget's top-level window, as the
// user's key arrives: posted (delivered by the next event processing) or sent
// at once. The widget must be shown.
void postEscapeKey(QWidget* widget);
void sendEscapeKey(QWidget* widget);

// Path of a file under tests/fixtures.
QString fixture(const QString& relPath);

}  // namespace kx::test
