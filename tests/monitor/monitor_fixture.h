/*
 * A gtest fixture built on the object-list fixture: each test gets its own temporary folder, a
 * sample simulated server registered as MONDB, and saved copies of the global option objects,
 * which TearDown restores. Tests log on through the main window with logon and open outside
 * connections with session. They then compare what the server received, using since with a mark
 * taken from statements().size() beforehand. TearDown frees the outside connections and the main
 * window before it unregisters MONDB, and only then restores the options.
 */
#pragma once
// A main window logged on to a private copy of the sample database, with the
// monitors' options kept as they were and a private temporary folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/mainwin.h"
#include "app/test_objlist_fixture.h"
#include "common/kxoption.h"
#include "controls/listview.h"
#include "platform/db/connection.h"
#include "platform/db/sim/simserver.h"

namespace kx::test {

class MonitorFixture : public ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    ASSERT_TRUE(dir.isValid());
    // The three globals are copied before any are changed, so TearDown can put back exactly what
    // the test run had before this test.
    savedOption = kxOption;
    savedTrc = TrcOption;
    savedVersion = ForcedServerVersion;
    // Temp and Excel paths point inside the private folder; the trailing slash is kept because
    // these options are used as folder prefixes.
    kxOption.TempDir = dir.path() + QStringLiteral("/temp/");
    kxOption.ExcelDir = dir.path() + QStringLiteral("/excel/");
    kxOption.PasteDialog = false;
    kxOption.PasteCompDialog = true;
    server = db::sim::makeSampleServer();
    db::sim::Server::registerDatabase(QStringLiteral("MONDB"), server);
  }
  void TearDown() override {
    // Connections and windows go first so nothing still holds MONDB when it is unregistered.
    others.clear();
    main.reset();
    db::sim::Server::unregisterDatabase(QStringLiteral("MONDB"));
    kxOption = savedOption;
    TrcOption = savedTrc;
    ForcedServerVersion = savedVersion;
    ObjListFixture::TearDown();
  }
  TfrmObject* logon(const QString& user, const QString& pw) { return LogonAs({user, pw, QStringLiteral("MONDB")}); }
  // Another session of the database, outside the program.
  db::Connection& session(const QString& user, const QString& pw) {
    others.push_back(std::make_unique<db::Connection>());
    db::Connection& c = *others.back();
    c.params().add(QStringLiteral("User_Name=") + user);
    c.params().add(QStringLiteral("Password=") + pw);
    c.params().add(QStringLiteral("Database=MONDB"));
    c.params().add(QStringLiteral("AuthMode=Normal"));
    c.open();
    return c;
  }
  // Statements from index mark on; a mark at or past the end gives an empty list.
  QStringList since(int mark) const { return server->statements().mid(mark); }
  static QStringList column(const TkxListView* l, int c) {
    QStringList out;
    for (int i = 0; i < l->topLevelItemCount(); ++i) out << l->topLevelItem(i)->text(c);
    return out;
  }
  // A fake program: records its arguments one a line in $KX_OUT/args, then runs `body`.
  QString fakeProgram(const QString& name, const QByteArray& body) {
    const QString p = dir.path() + QLatin1Char('/') + name;
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + QFile::encodeName(dir.path()) +
            "/args\"\n" + body);
    f.close();
    // Owner-only read, write and execute, which the shell script needs to be run directly.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return p;
  }
  QStringList recordedArgs() {
    QFile f(dir.path() + QStringLiteral("/args"));
    // No args file means the program never ran, which gives an empty list.
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList l = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // The final newline leaves one empty element after split; dropping it makes two arguments give
    // a list of two.
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
  }

  QTemporaryDir dir;
  TkxOption savedOption;
  TTrcOption savedTrc;
  int savedVersion = 0;
  std::shared_ptr<db::sim::Server> server;
  // unique_ptr elements keep each Connection at a fixed address, so references returned by session
  // stay valid as more are added.
  std::vector<std::unique_ptr<db::Connection>> others;
};

}  // namespace kx::test
