#include "platform/db/sim/store/locks.h"
#include <algorithm>

namespace kx::db::sim::store {

bool tmCompatible(int held, int requested) {
  if (held == TmNone || requested == TmNone) return true;
  if (held == TmExclusive || requested == TmExclusive) return false;
  // row share goes with everything but exclusive
  if (held == TmRowShare || requested == TmRowShare) return true;
  // row exclusive with row exclusive; share with share; the rest conflict
  if (held == TmRowExclusive && requested == TmRowExclusive) return true;
  if (held == TmShare && requested == TmShare) return true;
  return false;
}

int tmConverted(int held, int requested) {
  if ((held == TmRowExclusive && requested == TmShare) || (held == TmShare && requested == TmRowExclusive)) return TmShareRowExclusive;
  return std::max(held, requested);
}

int LockState::rowHolder(const QString& table, qint64 rowid, int self) const {
  const auto t = rows.find(table);
  if (t == rows.end()) return 0;
  const auto r = t->second.find(rowid);
  return r == t->second.end() || r->second == self ? 0 : r->second;
}

int LockState::tmConflict(const QString& table, int mode, int self) const {
  const auto t = tables.find(table);
  if (t == tables.end()) return 0;
  for (const auto& [sid, tm] : t->second)
    if (sid != self && !tmCompatible(tm.mode, mode)) return sid;
  return 0;
}

bool LockState::othersPending(const QString& table, int self) const {
  const auto t = pending.find(table);
  if (t == pending.end()) return false;
  for (const auto& [sid, n] : t->second)
    if (sid != self && n > 0) return true;
  return false;
}

bool LockState::othersHoldTable(const QString& table, int self) const {
  const auto t = tables.find(table);
  if (t != tables.end())
    for (const auto& [sid, tm] : t->second)
      if (sid != self && tm.mode != TmNone) return true;
  return othersPending(table, self);
}

bool LockState::closesCycle(int self, int holder) {
  std::vector<int> chain;
  int at = holder;
  // each session waits for at most one other: follow the chain
  for (size_t guard = 0; guard <= waits.size() + 1; ++guard) {
    if (at == self) {
      // the member that has waited longest gives up its statement
      int victim = 0;
      qint64 since = 0;
      for (int sid : chain) {
        const auto w = waits.find(sid);
        if (w == waits.end()) continue;
        if (!victim || w->second.sinceMs < since) { victim = sid; since = w->second.sinceMs; }
      }
      if (victim) {
        waits[victim].victim = true;
        changed.notify_all();
      }
      return true;
    }
    const auto w = waits.find(at);
    if (w == waits.end()) return false;
    chain.push_back(at);
    at = w->second.holder;
  }
  return false;
}

bool LockState::earlierWaiter(int self) const {
  const auto me = waits.find(self);
  if (me == waits.end()) return false;
  for (const auto& [sid, w] : waits)
    if (sid != self && w.holder == me->second.holder && w.table == me->second.table && w.seq < me->second.seq) return true;
  return false;
}

LockState::Tx& LockState::begin(int sid, qint64 nowMs) {
  auto it = txs.find(sid);
  if (it != txs.end()) return it->second;
  Tx& t = txs[sid];
  t.xid = nextXid++;
  t.startMs = nowMs;
  return t;
}

void LockState::releaseAll(int sid) {
  for (auto it = rows.begin(); it != rows.end();) {
    auto& m = it->second;
    for (auto r = m.begin(); r != m.end();) {
      if (r->second == sid) r = m.erase(r);
      else ++r;
    }
    if (m.empty()) it = rows.erase(it);
    else ++it;
  }
  for (auto it = tables.begin(); it != tables.end();) {
    it->second.erase(sid);
    if (it->second.empty()) it = tables.erase(it);
    else ++it;
  }
  for (auto it = pending.begin(); it != pending.end();) {
    it->second.erase(sid);
    if (it->second.empty()) it = pending.erase(it);
    else ++it;
  }
  txs.erase(sid);
  snapshots.erase(sid);
  changed.notify_all();
}

namespace {
// V$TRANSACTION's XIDUSN/XIDSLOT/XIDSQN and V$LOCK's TX ID1/ID2 from one number
qint64 usnOf(qint64 xid) { return 1 + (xid % 10); }
qint64 slotOf(qint64 xid) { return (xid / 10) % 48; }
qint64 sqnOf(qint64 xid) { return 1000 + xid; }
}  // namespace

std::vector<LockRow> LockState::lockRows(qint64 nowMs) const {
  std::vector<LockRow> out;
  // sessions others wait for
  std::map<int, bool> blocking;
  for (const auto& [sid, w] : waits) blocking[w.holder] = true;
  for (const auto& [table, holders] : tables) {
    for (const auto& [sid, tm] : holders) {
      if (tm.mode == TmNone) continue;
      LockRow r;
      r.sid = sid;
      r.type = QStringLiteral("TM");
      r.owner = table.section(u'.', 0, 0);
      r.table = table.section(u'.', 1);
      r.lmode = tm.mode;
      r.ctime = (nowMs - tm.sinceMs) / 1000;
      // a TM lock blocks when someone waits for this table
      for (const auto& [w, wait] : waits)
        if (wait.holder == sid && wait.tmMode != 0 && wait.table == table) r.block = 1;
      out.push_back(r);
    }
  }
  for (const auto& [sid, tx] : txs) {
    LockRow r;
    r.sid = sid;
    r.type = QStringLiteral("TX");
    r.id1 = (usnOf(tx.xid) << 16) | slotOf(tx.xid);
    r.id2 = sqnOf(tx.xid);
    r.lmode = 6;
    r.ctime = (nowMs - tx.startMs) / 1000;
    for (const auto& [w, wait] : waits)
      if (wait.holder == sid && wait.tmMode == 0) r.block = 1;
    out.push_back(r);
  }
  for (const auto& [sid, w] : waits) {
    LockRow r;
    r.sid = sid;
    r.ctime = (nowMs - w.sinceMs) / 1000;
    if (w.tmMode != 0) {
      r.type = QStringLiteral("TM");
      r.owner = w.table.section(u'.', 0, 0);
      r.table = w.table.section(u'.', 1);
      r.request = w.tmMode;
    } else {
      // a row waiter requests the holder's transaction in exclusive mode
      const auto h = txs.find(w.holder);
      if (h == txs.end()) continue;
      r.type = QStringLiteral("TX");
      r.id1 = (usnOf(h->second.xid) << 16) | slotOf(h->second.xid);
      r.id2 = sqnOf(h->second.xid);
      r.request = 6;
    }
    out.push_back(r);
  }
  return out;
}

std::vector<TxRow> LockState::txRows() const {
  std::vector<TxRow> out;
  for (const auto& [sid, tx] : txs) {
    TxRow r;
    r.sid = sid;
    r.xid = tx.xid;
    r.xidusn = usnOf(tx.xid);
    r.xidslot = slotOf(tx.xid);
    r.xidsqn = sqnOf(tx.xid);
    r.startMs = tx.startMs;
    r.usedRows = tx.usedRows;
    out.push_back(r);
  }
  return out;
}

std::vector<LockedObjectRow> LockState::lockedObjects() const {
  std::vector<LockedObjectRow> out;
  for (const auto& [table, holders] : tables) {
    for (const auto& [sid, tm] : holders) {
      const auto tx = txs.find(sid);
      LockedObjectRow r;
      r.sid = sid;
      r.xid = tx == txs.end() ? 0 : tx->second.xid;
      r.owner = table.section(u'.', 0, 0);
      r.table = table.section(u'.', 1);
      r.mode = tm.mode;
      out.push_back(r);
    }
  }
  return out;
}

bool LockState::definitionChanged(const QString& table, quint64 snap) const {
  const auto it = ddlAt.find(table);
  return it != ddlAt.end() && it->second > snap;
}

void LockState::noteDdl(const std::vector<QString>& tables) {
  if (snapshots.empty() || tables.empty()) return;
  ++scn;
  for (const QString& t : tables) ddlAt[t] = scn;
}

}  // namespace kx::db::sim::store
