// A session's parsed queries, kept as Oracle keeps cursors in its shared SQL
// area: a query the session runs again with the same text, parsing schema
// and kinds of bind values skips the front-end's checks, the translation,
// the privilege check and the store's prepare, and runs the statement it
// prepared before, reset. Everything kept is dropped when anything that
// decided it may have changed: DDL (the store's epoch), grants and revokes
// (the privilege epoch, or any write to the dictionary), the server
// reopened, and any statement of the session other than a query or DML
// (ALTER SESSION, SET ROLE, PL/SQL, ...).
#pragma once
#include "platform/db/driver.h"
#include <QHash>
#include <QString>
#include <QStringList>
#include <sqlite3.h>
#include <cstdint>
#include <vector>

namespace kx::db::sim::simdrv {

class CursorCache {
 public:
  struct Entry {
    QString text;                      // the statement after its calls were qualified
    QString sql;                       // as the store runs it
    QStringList bindOrder, columnTypes;
    sqlite3_stmt* stmt = nullptr;      // prepared, reset; null while a cursor runs it
    // its columns as described at the first run (when no column was typed by its value)
    bool described = false;
    std::vector<drv::ColumnDesc> columns;
    std::vector<int> conversions;
    std::vector<qint64> rowidObjects;
    quint64 used = 0;
  };
  // What the kept statements were decided under.
  struct Basis {
    quint64 storeEpoch = 0, privEpoch = 0;
    qint64 dictionaryChanges = 0;
    int generation = 0;
    bool exactNumbers = false;
    bool operator==(const Basis&) const = default;
  };

  CursorCache() = default;
  CursorCache(const CursorCache&) = delete;
  CursorCache& operator=(const CursorCache&) = delete;
  ~CursorCache() { clear(); }

  // The entry for key, or null; everything is dropped first when the basis moved.
  Entry* find(const QString& key, const Basis& now) {
    if (!(now == basis_)) {
      clear();
      basis_ = now;
      return nullptr;
    }
    const auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    it->used = ++clock_;
    return &*it;
  }
  // Keeps a statement checked and translated under `now` (its store
  // statement comes back through giveBack when its cursor closes).
  void put(const QString& key, const Basis& now, Entry e) {
    if (!(now == basis_)) {
      clear();
      basis_ = now;
    }
    if (map_.size() >= kMaxEntries && !map_.contains(key)) evictOldest();
    e.used = ++clock_;
    auto it = map_.find(key);
    if (it != map_.end()) {
      sqlite3_finalize(it->stmt);
      *it = std::move(e);
    } else {
      map_.insert(key, std::move(e));
    }
  }
  // A cursor is done with a statement it took from here (gen: generation() when it took it).
  void giveBack(const QString& key, quint64 gen, sqlite3_stmt* st) {
    const auto it = gen == gen_ ? map_.find(key) : map_.end();
    if (it == map_.end() || it->stmt) {
      sqlite3_finalize(st);
      return;
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    it->stmt = st;
  }
  // The entry for key as it is (the caller checked the basis within the same call).
  Entry* peek(const QString& key) {
    const auto it = map_.find(key);
    return it == map_.end() ? nullptr : &*it;
  }
  void clear() {
    for (auto& e : map_) sqlite3_finalize(e.stmt);
    map_.clear();
    ++gen_;
  }
  quint64 generation() const { return gen_; }
  int size() const { return int(map_.size()); }

  // as many as Oracle's default SESSION_CACHED_CURSORS
  static constexpr int kMaxEntries = 50;

 private:
  void evictOldest() {
    auto oldest = map_.end();
    for (auto it = map_.begin(); it != map_.end(); ++it)
      if (oldest == map_.end() || it->used < oldest->used) oldest = it;
    if (oldest == map_.end()) return;
    sqlite3_finalize(oldest->stmt);
    map_.erase(oldest);
  }

  QHash<QString, Entry> map_;
  Basis basis_;
  quint64 gen_ = 1;
  quint64 clock_ = 0;
};

}  // namespace kx::db::sim::simdrv
