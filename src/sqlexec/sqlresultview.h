#pragma once
// What the SQL window needs of a result frame: its query, the statement it
// shows, its edit button and its grids. The window creates frames through a
// factory, so the full result-grid frame plugs in where it is built; the
// default frame is a plain data grid over the query.
#include <QWidget>
#include <functional>
#include <memory>

namespace kx::db {
class Connection;
class Query;
}  // namespace kx::db

namespace kx::sqlexec {

class ISqlResultView {
 public:
  virtual ~ISqlResultView() = default;
  virtual QWidget* Widget() = 0;
  virtual db::Query& Query() = 0;
  virtual void SetConnection(db::Connection* c) = 0;
  // The statement the frame shows (TfraData.SQL); clears its sort.
  virtual void SetSQL(const QString& sql) = 0;
  virtual void SetTableName(const QString& name) = 0;
  // The frame's edit button: results are editable only while it is down.
  virtual bool UpdateDown() const = 0;
  virtual void ReleaseUpdate() = 0;
  virtual void SetEditing(bool on) = 0;
  // The query was opened (or closed): show its rows.
  virtual void DataChanged() = 0;
  // Detaches the grids from the query (before the frame goes).
  virtual void Detach() = 0;
  // An open result with fields.
  virtual bool HasResult() = 0;
};

using ResultViewFactory = std::function<std::unique_ptr<ISqlResultView>(QWidget* parent)>;
// Replaces the factory; returns the previous one.
ResultViewFactory SetResultViewFactory(ResultViewFactory f);
std::unique_ptr<ISqlResultView> CreateResultView(QWidget* parent);

}  // namespace kx::sqlexec
