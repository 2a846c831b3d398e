#pragma once
// A logged-on "<SAMPLE>" connection and a small host window that embeds the
// storage frame the way the object editors do.
#include <QVBoxLayout>

#include "app/kxforms.h"
#include "app/test_objlist_fixture.h"
#include "editors/storage/storagehost.h"
#include "platform/db/sim/simserver.h"

namespace kx::test {

class StorageHostWindow : public TkxForm {
 public:
  StorageHostWindow(QObject* owner, int objType) : TkxForm(owner) {
    SetObjType(objType);
    setObjectName(QStringLiteral("frmStorageHost"));
    auto* v = new QVBoxLayout(this);
    fra = new TfraStorage(this, this);
    v->addWidget(fra);
    resize(1100, 560);
  }
  TfraStorage* fra = nullptr;
};

class StorageFrameFixture : public ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    obj = LogonAs({"SCOTT", "TIGER", "<SAMPLE>"});
    ASSERT_NE(obj, nullptr);
    server = db::sim::Server::sample();
    server->clearLog();
  }
  void TearDown() override {
    host.reset();
    if (server) server->clearScripts();
    ObjListFixture::TearDown();
  }
  StorageHostWindow* NewHost(int objType, bool isNew) {
    host = std::make_unique<StorageHostWindow>(obj, objType);
    host->SetIsNew(isNew);
    return host.get();
  }
  // Dictionary rows the stand-in does not keep yet (partitioning views).
  void Rows(const QString& pattern, const QStringList& cols, std::vector<QVariantList> rows, int times = -1) {
    server->script(pattern, db::sim::Response::rowsOf(cols, std::move(rows)), times);
  }

  TfrmObject* obj = nullptr;
  std::shared_ptr<db::sim::Server> server;
  std::unique_ptr<StorageHostWindow> host;
};

}  // namespace kx::test
