/*
 * Declares the profile editor on top of TfrmAdminEditor. It holds the limit boxes in index order,
 * exposes them through limit() and Values(), and keeps in FLoaded the texts captured after a load
 * for the alter comparison.
 */
#pragma once
// The profile editor: seventeen resource and password limits.
#include "admin/admineditor.h"
#include "admin/adminddl.h"

class QGroupBox;
class QLabel;

namespace kx {
class TkxComboBox;
}

namespace kx::admin {

class TfrmProfile : public TfrmAdminEditor {
  Q_OBJECT
 public:
  static TfrmProfile* Open(IObjectListWindow* owner, const QString& name, int openMode);
  static void GetScript(IObjectListWindow* owner, const QString& name, QIODevice& stream);
  explicit TfrmProfile(IObjectListWindow* owner, QWidget* parent = nullptr);

  // The limit boxes in statement order.
  TkxComboBox* limit(int i) const { return FLimits.at(i); }
  // The current text of every limit box in index order, with words such as DEFAULT or UNLIMITED
  // kept as they stand.
  QStringList Values() const;
  QGroupBox* grpPassword() const { return FgrpPassword; }

 protected:
  QString QuerySQL() const override;
  void ShowRow(db::Query& q) override;
  void AfterLoad() override;
  void BeforeStart() override;
  void BuildCreate(QStringList& s) override;
  void BuildAlter(QStringList& s) override;
  void BuildDrop(QStringList& s) override;
  bool NoChangeReloads() const override { return false; }
  QString DeleteStatement() const override;
  QList<DeleteOption> DeleteOptions() const override;

 private:
  // Index-aligned with kProfileBoxes and ProfileResourceNames(); the at() in limit() asserts on an
  // out-of-range i in debug builds.
  QList<TkxComboBox*> FLimits;
  // Runs parallel to FLimits and is kept so that the rollover label can be hidden together with
  // its box.
  QList<QLabel*> FLabels;
  QGroupBox* FgrpPassword = nullptr;
  // Values() as of the last AfterLoad; it is empty before any load.
  QStringList FLoaded;
};

}  // namespace kx::admin
