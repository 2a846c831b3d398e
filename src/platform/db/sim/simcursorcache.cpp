// The session's kept queries (cursorcache.h) as a cursor uses them.
#include "platform/db/sim/simcursor.h"

namespace kx::db::sim::simdrv {

namespace {

// What of the binds the older translation reads (a text bind with text, a
// number bound as text beyond a double's precision, the number types): the
// same text with binds of another shape is translated again.
QString keptBindShape(const std::vector<drv::BindValue>& binds) {
  QString out;
  for (const auto& b : binds) {
    const QVariant& v = b.array.empty() ? b.value : b.array.front();
    const int id = v.typeId();
    char flags = 'a';
    if (id == QMetaType::QString) {
      const QString t = v.toString();
      flags = 'b';
      if (!t.isEmpty()) {
        SimDecimal dec;
        flags = simDecimalParse(t, dec) && !simDecimalIsNative(dec) ? 'd' : 'c';
      }
    }
    if (!b.array.empty() && flags != 'd')
      for (const QVariant& a : b.array)
        if (a.typeId() == QMetaType::QString) {
          SimDecimal dec;
          if (simDecimalParse(a.toString(), dec) && !simDecimalIsNative(dec)) { flags = 'e'; break; }
        }
    out += b.name.toUpper();
    out += QChar(2);
    out += QString::number(id);
    out += u'.';
    out += QString::number(int(b.type));
    out += QLatin1Char(flags);
  }
  return out;
}

}  // namespace

CursorCache::Entry* SimCursor::keptQuery(const stmt::Classified& cls, const std::vector<drv::BindValue>& binds, QString& key,
                                         CursorCache::Basis& basis) {
  key.clear();
  // the client's own queries; those a PL/SQL unit, trigger or function runs have their own keeping
  if (cls.verb != stmt::Verb::Select || quiet_ || s_->recursive_ > 0 || s_->triggerDepth_ > 0 || s_->inQuery_ > 0) return nullptr;
  Server::Impl* d = s_->d();
  basis = {d->storeEpoch, d->privEpoch, sqlite3_total_changes64(d->db), d->generation, d->exactNumbers};
  const Server::Impl::Ctx& c = s_->ctx();
  key = sql_;
  key += QChar(1);
  key += c.schema;
  key += QChar(1);
  key += c.user;
  key += QChar(1);
  key += keptBindShape(binds);
  return s_->cursors_.find(key, basis);
}

void SimCursor::takeKept(CursorCache::Entry& e, const QString& key, Translated& tr) {
  sqlite3* db = s_->conn();
  tr.sql = e.sql;
  tr.bindOrder = e.bindOrder;
  tr.columnTypes = e.columnTypes;
  translated_ = tr.sql;
  columnTypes_ = tr.columnTypes;
  if (e.stmt) {
    stmt_ = e.stmt;
    e.stmt = nullptr;
  } else {
    // another cursor of the session runs it now: a statement of its own, checked as the first was
    const QByteArray utf = tr.sql.toUtf8();
    privs::AccessCheck access(s_->d(), db, s_->ctx().user, sql_, tr.sql);
    const int rc = sqlite3_prepare_v2(db, utf.constData(), int(utf.size()), &stmt_, nullptr);
    access.check();
    if (rc != SQLITE_OK) fail(SQLITE_ERROR);
  }
  kept_ = true;
  keptSession_ = s_->alive_;
  keptKey_ = key;
  keptGen_ = s_->cursors_.generation();
  // rows other transactions changed are read as they were committed
  const QString consistent = s_->store().readConsistent(tr.sql, false);
  if (consistent != tr.sql) {
    s_->cursors_.giveBack(keptKey_, keptGen_, stmt_);
    stmt_ = nullptr;
    kept_ = false;
    const QByteArray c = consistent.toUtf8();
    if (sqlite3_prepare_v2(db, c.constData(), int(c.size()), &stmt_, nullptr) != SQLITE_OK) fail(SQLITE_ERROR);
  }
}

void SimCursor::keepQuery(const QString& key, const CursorCache::Basis& basis, const QString& text, const Translated& tr) {
  Server::Impl* d = s_->d();
  // live views are filled as each statement reads them; a statement of the
  // remote file package reads its binds at translation
  if ((tr.sql.contains(u'$') && tr.sql.contains(QLatin1String("V$"), Qt::CaseInsensitive)) || text.contains(QLatin1String("RDS_FILE_UTIL"), Qt::CaseInsensitive)) return;
  // something the statement's preparation did moved what it was decided under
  const CursorCache::Basis now{d->storeEpoch, d->privEpoch, sqlite3_total_changes64(d->db), d->generation, d->exactNumbers};
  if (!(now == basis)) return;
  CursorCache::Entry e;
  e.text = text;
  e.sql = tr.sql;
  e.bindOrder = tr.bindOrder;
  e.columnTypes = tr.columnTypes;
  s_->cursors_.put(key, now, std::move(e));
  kept_ = true;
  keptSession_ = s_->alive_;
  keptKey_ = key;
  keptGen_ = s_->cursors_.generation();
}

bool SimCursor::describeKept() {
  if (!kept_) return false;
  const CursorCache::Entry* e = s_->cursors_.peek(keptKey_);
  if (!e || !e->described || keptGen_ != s_->cursors_.generation()) return false;
  cols_ = e->columns;
  conv_.clear();
  for (int c : e->conversions) conv_.push_back(Conv(c));
  rowidObjects_ = e->rowidObjects;
  return true;
}

void SimCursor::keepDescription() {
  CursorCache::Entry* e = kept_ ? s_->cursors_.peek(keptKey_) : nullptr;
  if (!e || keptGen_ != s_->cursors_.generation()) return;
  e->columns = cols_;
  e->conversions.assign(conv_.begin(), conv_.end());
  e->rowidObjects = rowidObjects_;
  e->described = true;
}

}  // namespace kx::db::sim::simdrv
