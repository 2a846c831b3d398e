/*
 * Supplies result frames through a replaceable factory. CreateResultView calls the installed
 * factory when there is one and otherwise builds GridResultView: a widget holding a checkable
 * update button above a grid, with its own query. DataChanged binds the grid to that query and
 * reloads it, and Detach unbinds it.
 */
#include "sqlexec/sqlresultview.h"

#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/kxdbgrid.h"
#include "platform/db/query.h"

namespace kx::sqlexec {

namespace {
namespace sqlresultview_impl {

// A data grid over the statement's query, with the edit button.
class GridResultView : public ISqlResultView {
 public:
  explicit GridResultView(QWidget* parent) : w_(new QWidget(parent)) {
    w_->setObjectName(QStringLiteral("fraData"));
    auto* lay = new QVBoxLayout(w_);
    lay->setContentsMargins(0, 0, 0, 0);
    btnUpdate_ = new QToolButton(w_);
    btnUpdate_->setObjectName(QStringLiteral("btnUpdate"));
    btnUpdate_->setText(QStringLiteral("更新"));
    btnUpdate_->setCheckable(true);
    lay->addWidget(btnUpdate_);
    grid_ = new TkxDBGridV(w_);
    grid_->setObjectName(QStringLiteral("grdDataV"));
    lay->addWidget(grid_);
    // The grid starts read-only; SetEditing lifts that.
    grid_->SetReadOnly(true);
  }
  ~GridResultView() override {
    // The grid is unbound from q_ before the widget goes. w_ is a QPointer, so if the parent
    // already deleted the widget, data() is null and the delete does nothing.
    if (grid_) grid_->SetDataSource(nullptr);
    delete w_.data();
  }
  QWidget* Widget() override { return w_; }
  db::Query& Query() override { return q_; }
  void SetConnection(db::Connection* c) override { q_.setConnection(c); }
  void SetSQL(const QString& sql) override { sql_ = sql; }
  void SetTableName(const QString& name) override { table_ = name; }
  bool UpdateDown() const override { return btnUpdate_->isChecked(); }
  void ReleaseUpdate() override { btnUpdate_->setChecked(false); }
  void SetEditing(bool on) override { grid_->SetReadOnly(!on); }
  void DataChanged() override {
    grid_->SetDataSource(&q_);
    if (grid_->DataModel()) grid_->DataModel()->Reload();
  }
  void Detach() override { grid_->SetDataSource(nullptr); }
  bool HasResult() override { return q_.active() && q_.fieldCount() > 0; }

 private:
  QPointer<QWidget> w_;
  QToolButton* btnUpdate_;
  TkxDBGridV* grid_;
  db::Query q_;
  QString sql_, table_;
};

ResultViewFactory& factory() {
  // Empty until SetResultViewFactory installs one; as a function-local static it is built on first
  // use.
  static ResultViewFactory f;
  return f;
}

}  // namespace sqlresultview_impl
}  // namespace

ResultViewFactory SetResultViewFactory(ResultViewFactory f) {
  ResultViewFactory old = sqlresultview_impl::factory();
  sqlresultview_impl::factory() = std::move(f);
  return old;
}

std::unique_ptr<ISqlResultView> CreateResultView(QWidget* parent) {
  if (sqlresultview_impl::factory()) return sqlresultview_impl::factory()(parent);
  return std::make_unique<sqlresultview_impl::GridResultView>(parent);
}

}  // namespace kx::sqlexec
