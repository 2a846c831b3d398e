#pragma once
// A main window logged on to a stand-in server of its own (the sample
// schema), and a small host window for the frames of the editors.
#include <gtest/gtest.h>

#include <QStringList>
#include <QUuid>
#include <ostream>

#include "app/kxforms.h"
#include "app/test_objlist_fixture.h"
#include "common/kxoption.h"
#include "platform/db/sim/simserver.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(" | ").toStdString(); }
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace kx::test {

class TablesFixture : public ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    server = db::sim::makeSampleServer();
    dbName = QStringLiteral("TBLED_") + QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
    db::sim::Server::registerDatabase(dbName, server);
  }
  void TearDown() override {
    server->clearScripts();
    ObjListFixture::TearDown();
    db::sim::Server::unregisterDatabase(dbName);
  }
  TfrmObject* Logon(const QString& user = QStringLiteral("SCOTT"), const QString& password = QStringLiteral("TIGER")) {
    TfrmObject* o = LogonAs({user, password, dbName});
    server->clearLog();
    return o;
  }
  // The statements the server received that are not dictionary reads.
  QStringList ddl() const {
    QStringList out;
    for (const QString& s : server->statements())
      if (!s.trimmed().startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive))
        out << QString(s).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed();
    return out;
  }

  std::shared_ptr<db::sim::Server> server;
  QString dbName;
};

// An editor window stand-in: object type and connection, a reload count.
class FrameHost : public TkxForm {
 public:
  FrameHost(QObject* owner, int objType) : TkxForm(owner) { SetObjType(objType); }
  void Reload(QObject*) override {
    ++reloads;
    if (onReload) onReload();
  }
  int reloads = 0;
  std::function<void()> onReload;
};

}  // namespace kx::test
