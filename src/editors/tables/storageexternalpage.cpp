/*
 * Adapts the external-table frame to the storage frame's external page interface and installs a
 * factory that creates one adapter per call. The adapter forwards each call to the frame, which it
 * tracks through a QPointer, so once the frame is deleted the calls do nothing and the queries
 * return false.
 */
#include "editors/tables/storageexternalpage.h"

#include <QPointer>

#include "editors/storage/storagehost.h"
#include "editors/tables/externalframe.h"

namespace kx::tables {
namespace {

// The external-table frame as the storage frame's page. The frame widget is
// parented into the storage frame; this adapter is deleted with it.
class StorageExtPageAdapter : public IStorageExternalPage {
 public:
  // The frame is created in external-table mode and parented to the given widget, not to the
  // adapter.
  StorageExtPageAdapter(TkxForm* host, QWidget* parent) : fra_(new TfraExternal(host, eEXTERNAL, parent)) {
    fra_->setObjectName(QStringLiteral("fraExternal"));
  }
  QWidget* Widget() override { return fra_; }
  // Prepared means the frame exists and its isCreate reports false; Prepare runs prcCreate.
  bool Prepared() const override { return fra_ && !fra_->isCreate(); }
  void Prepare() override {
    if (fra_) fra_->prcCreate();
  }
  void SetInf(const GTEXPTInf& inf) override {
    if (fra_) fra_->SetSettingInf(inf);
  }
  void ShowData(const QString& schema, const QString& table) override {
    if (fra_) fra_->ShowData(schema, table);
  }
  bool IsDropCreate() const override { return fra_ && fra_->IsDropCreate(); }
  void GetSourceCreate(QStringList& source) override {
    if (fra_) fra_->GetSourceCreate(source);
  }
  void GetSourceAlter(QStringList& source) override {
    if (fra_) fra_->GetSourceAlter(source);
  }
  void GetSourceAlterPJCol(QStringList& source, bool forced) override {
    if (fra_) fra_->GetSourceAlterPJCol(source, forced);
  }

 private:
  QPointer<TfraExternal> fra_;
};

}  // namespace

void RegisterStorageExternalPage() {
  SetStorageExternalPageFactory(
      [](TkxForm* host, QWidget* parent) -> IStorageExternalPage* { return new StorageExtPageAdapter(host, parent); });
}

}  // namespace kx::tables
