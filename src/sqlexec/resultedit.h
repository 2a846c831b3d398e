#pragma once
// The transaction bracket of the result frame's own writes.
#include <QDateTime>
#include <QString>
#include <functional>

namespace kx::db {
class Connection;
class Field;
}

namespace kx {

// Runs fn on the connection with auto-commit off under a savepoint; a
// failure rolls back to the savepoint and is passed on. Afterwards the work
// is committed when `commit` asks for it and nothing of other windows was
// pending on the session; the user's auto-commit state comes back in every
// case (and an auto-commit session commits its own work).
void ResultEditUnderSavepoint(db::Connection* conn, bool commit, const std::function<void()>& fn);

// A date typed as the date editor shows it (the date format option, with or
// without the time) for a date or timestamp field; invalid otherwise.
QDateTime DateEditorValue(const db::Field& f, const QString& text);

}  // namespace kx
