// The `oracle` driver: sessions, statements, binds, defines and LOBs over
// the Oracle call interface, one environment per session (threaded mode),
// all text in AL32UTF8.
#include "platform/db/oracle/ocidriver.h"
#include "platform/db/dberror.h"
#include "platform/db/oracle/ociclient.h"
#include "platform/db/oracle/ocivalue.h"
#include "platform/db/rowstore.h"
#include "platform/db/sqllex.h"
#include <QDateTime>
#include <QRegularExpression>
#include <atomic>
#include <cstring>
#include <mutex>

namespace kx::db::oci {

namespace {

// Everything a session's statements and LOBs need; shared so a cursor or a
// LOB that outlives its session finds it gone instead of a freed handle.
struct OciCore {
  const Api* a = nullptr;
  OCIEnv* env = nullptr;
  OCIError* err = nullptr;
  OCIError* breakErr = nullptr;   // for OCIBreak from another thread
  OCIServer* srv = nullptr;
  OCISvcCtx* svc = nullptr;
  OCISession* ses = nullptr;
  bool attached = false, begun = false;
  std::atomic<bool> alive{false};
  std::atomic<bool> busy{false};
  // A break comes from another thread: it must not meet a freed handle.
  std::mutex breakMu;

  ~OciCore() { shutdown(); }
  void shutdown() {
    if (!a || !env) return;
    {
      std::lock_guard<std::mutex> g(breakMu);
      alive = false;
    }
    if (begun) a->SessionEnd(svc, err, ses, OCI_DEFAULT);
    if (attached) a->ServerDetach(srv, err, OCI_DEFAULT);
    begun = attached = false;
    // freeing the environment frees every handle under it
    a->HandleFree(env, OCI_HTYPE_ENV);
    env = nullptr;
  }
  // Aborts the call running on the service context. The environment is
  // blocking, so the aborted call itself returns ORA-01013 and nothing
  // else is needed (OCIReset belongs to nonblocking mode only).
  void sendBreak() {
    std::lock_guard<std::mutex> g(breakMu);
    if (alive && busy) a->Break(svc, breakErr);
  }
  void requireAlive() const {
    if (!alive) throw EDbError(QStringLiteral("データベースに接続されていません。"), EDbError::NotConnected);
  }
};

QString errorText(const Api* a, OCIError* err, sb4* code) {
  OraText buf[3072];
  buf[0] = 0;
  *code = 0;
  a->ErrorGet(err, 1, nullptr, code, buf, sizeof buf, OCI_HTYPE_ERROR);
  QString t = QString::fromUtf8(reinterpret_cast<const char*>(buf));
  while (t.endsWith(u'\n') || t.endsWith(u'\r')) t.chop(1);
  return t;
}

// Errors found while the statement is parsed: their offset is a position
// even when it is 0 (the first character); other errors leave it 0.
bool isParseError(sb4 code) {
  return (code >= 900 && code <= 999) || (code >= 1740 && code <= 1759) || code == 1789;
}

// Raises the failure of a call. Statement errors carry the parse offset,
// turned from bytes of the sent text into characters.
[[noreturn]] void raise(const OciCore& c, sword rc, const QString& sql = {}, OCIStmt* stmt = nullptr,
                        const QByteArray& sent = {}) {
  if (rc == OCI_INVALID_HANDLE)
    throw EDbError(QStringLiteral("Oracle クライアントが無効なハンドルを報告しました。"));
  sb4 code = 0;
  const QString text = errorText(c.a, c.err, &code);
  if (code == 0) throw EDbError(QStringLiteral("Oracle クライアントの呼び出しが失敗しました (%1)。").arg(rc));
  int offset = -1;
  if (stmt) {
    ub2 off = 0;
    if (c.a->AttrGet(stmt, OCI_HTYPE_STMT, &off, nullptr, OCI_ATTR_PARSE_ERROR_OFFSET, c.err) == OCI_SUCCESS &&
        (off > 0 || isParseError(code)))
      offset = sent.isEmpty() ? int(off) : int(QString::fromUtf8(sent.left(off)).size());
  }
  throw EOCINativeException(int(code), text, offset, sql);
}

inline bool ok(sword rc) { return rc == OCI_SUCCESS || rc == OCI_SUCCESS_WITH_INFO; }

void check(const OciCore& c, sword rc) {
  if (!ok(rc)) raise(c, rc);
}

// ---------------------------------------------------------------- LOBs

// Reads a LOB whole, in pieces of a fixed size; offsets count characters
// for character LOBs and bytes for binary ones.
QByteArray readLob(const OciCore& c, OCILobLocator* loc, bool chars, bool nchar) {
  c.requireAlive();
  QByteArray out;
  oraub8 len = 0;
  check(c, c.a->LobGetLength2(c.svc, c.err, loc, &len));
  if (len == 0) return out;
  constexpr oraub8 kPiece = 64 * 1024;
  QByteArray buf(int(kPiece), Qt::Uninitialized);
  oraub8 offset = 1;
  while (offset <= len) {
    oraub8 bytes = chars ? 0 : kPiece;
    oraub8 charsAmt = chars ? kPiece / 4 : 0;
    const sword rc = c.a->LobRead2(c.svc, c.err, loc, &bytes, &charsAmt, offset, buf.data(), kPiece, OCI_ONE_PIECE, nullptr,
                                   nullptr, chars ? AL32UTF8_ID : 0, nchar ? SQLCS_NCHAR : SQLCS_IMPLICIT);
    if (!ok(rc) && rc != OCI_NO_DATA) raise(c, rc);
    if (bytes == 0) break;
    out.append(buf.constData(), int(bytes));
    offset += chars ? charsAmt : bytes;
    if (rc == OCI_NO_DATA) break;
  }
  return out;
}

void writeLob(const OciCore& c, OCILobLocator* loc, const QByteArray& data, bool chars, bool nchar) {
  constexpr int kPiece = 64 * 1024;
  oraub8 offset = 1;
  for (int at = 0; at < data.size();) {
    int n = std::min(kPiece, int(data.size()) - at);
    // a piece of a character LOB ends on a whole UTF-8 character
    if (chars) while (n > 0 && at + n < data.size() && (uint8_t(data[at + n]) & 0xC0) == 0x80) --n;
    oraub8 bytes = oraub8(n), charsAmt = 0;
    check(c, c.a->LobWrite2(c.svc, c.err, loc, &bytes, &charsAmt, offset, const_cast<char*>(data.constData() + at), oraub8(n),
                            OCI_ONE_PIECE, nullptr, nullptr, chars ? AL32UTF8_ID : 0, nchar ? SQLCS_NCHAR : SQLCS_IMPLICIT));
    offset += chars ? oraub8(QString::fromUtf8(data.constData() + at, n).size()) : oraub8(n);
    at += n;
  }
}

class OciLob : public drv::LobLocator {
 public:
  OciLob(std::shared_ptr<OciCore> c, OCILobLocator* loc, bool chars, bool nchar)
      : c_(std::move(c)), loc_(loc), chars_(chars), nchar_(nchar) {}
  ~OciLob() override {
    if (c_->env) c_->a->DescriptorFree(loc_, OCI_DTYPE_LOB);
  }
  bool isCharacter() const override { return chars_; }
  qint64 length() override {
    c_->requireAlive();
    oraub8 n = 0;
    check(*c_, c_->a->LobGetLength2(c_->svc, c_->err, loc_, &n));
    return qint64(n);
  }
  QByteArray readAll() override { return readLob(*c_, loc_, chars_, nchar_); }

 private:
  std::shared_ptr<OciCore> c_;
  OCILobLocator* loc_;
  bool chars_, nchar_;
};

// ---------------------------------------------------------------- binds

// One bind's buffers: n elements of size bytes, an indicator and a length
// each. LOB binds hold locators of temporary LOBs.
struct BindBuf {
  ub2 dty = SQLT_CHR;
  sb4 size = 0;
  int n = 1;
  std::vector<char> data;
  std::vector<sb2> ind;
  std::vector<ub2> alen;
  std::vector<OCILobLocator*> lobs;
  std::vector<bool> temps;   // which locators hold a temporary LOB
  bool out = false;
  bool chars = true;   // character LOB
  bool national = false;   // NCHAR / NVARCHAR2 / NCLOB target
  // A REF CURSOR: a statement handle of its own, bound by its address
  // (SQLT_RSET); the call opens the cursor into it.
  OCIStmt* cursor = nullptr;
  bool cursorOut = false;   // the layer wants its rows (OUT or IN OUT)

  // A RETURNING ... INTO target: bound data-at-exec, its values handed
  // over through callbacks. The first returned row lands in data; any
  // further rows go to spare (a single value is what the layer keeps).
  bool dynamic = false;
  ub4 dynLen = 0;
  ub2 dynCode = 0;
  sb2 noValue = -1;
  std::vector<char> spare;
  ub4 spareLen = 0;
  sb2 spareInd = 0;
  ub2 spareCode = 0;

  static sb4 inCallback(void* ctx, OCIBind*, ub4, ub4, void** bufpp, ub4* alenp, ub1* piecep, void** indpp) {
    auto* b = static_cast<BindBuf*>(ctx);
    // a target sends nothing
    *bufpp = nullptr;
    *alenp = 0;
    *piecep = OCI_ONE_PIECE;
    *indpp = &b->noValue;
    return OCI_CONTINUE;
  }
  static sb4 outCallback(void* ctx, OCIBind*, ub4 iter, ub4 index, void** bufpp, ub4** alenpp, ub1* piecep, void** indpp,
                         ub2** rcodepp) {
    auto* b = static_cast<BindBuf*>(ctx);
    const bool first = iter == 0 && index == 0;
    if (!first && b->spare.size() < b->data.size()) b->spare.resize(b->data.size());
    *bufpp = first ? b->data.data() : b->spare.data();
    ub4& len = first ? b->dynLen : b->spareLen;
    len = ub4(b->size);
    *alenpp = &len;
    *piecep = OCI_ONE_PIECE;
    *indpp = first ? &b->ind[0] : &b->spareInd;
    *rcodepp = first ? &b->dynCode : &b->spareCode;
    return OCI_CONTINUE;
  }
};

bool isNullVariant(const QVariant& v) { return !v.isValid() || v.isNull(); }

qint64 naiveMs(const QVariant& v) {
  QDateTime dt = v.toDateTime();
  if (v.typeId() == QMetaType::QString) {
    dt = QDateTime::fromString(v.toString(), Qt::ISODate);
    if (!dt.isValid()) dt = QDateTime::fromString(v.toString(), QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    if (!dt.isValid()) dt = QDateTime(QDate::fromString(v.toString(), QStringLiteral("yyyy/MM/dd")), QTime(0, 0));
  }
  return QDateTime(dt.date(), dt.time(), Qt::UTC).toMSecsSinceEpoch();
}

QDateTime fromNaive(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); }

// The external type a bind of the layer's type goes as.
ub2 bindType(FieldType t) {
  switch (t) {
    case FieldType::ftSmallint: case FieldType::ftInteger: case FieldType::ftLargeint: case FieldType::ftBoolean: return SQLT_INT;
    case FieldType::ftFloat: return SQLT_FLT;
    case FieldType::ftFMTBcd: case FieldType::ftBCD: return SQLT_VNU;
    case FieldType::ftDate: case FieldType::ftTime: case FieldType::ftDateTime: case FieldType::ftOraTimeStamp: return SQLT_DAT;
    case FieldType::ftBytes: case FieldType::ftVarBytes: return SQLT_BIN;
    case FieldType::ftBlob: return SQLT_LBI;
    case FieldType::ftMemo: case FieldType::ftWideMemo: return SQLT_LNG;
    case FieldType::ftOraClob: return SQLT_CLOB;
    case FieldType::ftOraBlob: return SQLT_BLOB;
    default: return SQLT_CHR;
  }
}

QByteArray textBytes(const QVariant& v) {
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
  if (v.typeId() == QMetaType::Double) return QByteArray::number(v.toDouble(), 'g', 17);
  return v.toString().toUtf8();
}

// ---------------------------------------------------------------- defines

// A LONG or LONG RAW column, fetched whole in pieces through the dynamic
// define callback: each call hands out the piece buffer again after keeping
// what the previous call received.
struct LongSink {
  static constexpr ub4 kLongPiece = 64 * 1024;
  explicit LongSink(ub4 size = kLongPiece) : pieceSize(size) {}
  const ub4 pieceSize;
  std::vector<QByteArray> rows;
  std::vector<sb2> ind;
  std::vector<ub2> rcode;
  QByteArray piece = QByteArray(int(pieceSize), Qt::Uninitialized);
  ub4 alen = 0;
  ub4 lastIter = 0;
  bool pending = false;

  void begin(int n) {
    rows.assign(size_t(n), QByteArray());
    ind.assign(size_t(n), -1);
    rcode.assign(size_t(n), 0);
    pending = false;
  }
  void keepPending() {
    if (pending && lastIter < rows.size()) rows[lastIter].append(piece.constData(), int(std::min(alen, pieceSize)));
    pending = false;
  }
  static sb4 callback(void* ctx, OCIDefine*, ub4 iter, void** bufpp, ub4** alenpp, ub1*, void** indpp, ub2** rcodep) {
    auto* s = static_cast<LongSink*>(ctx);
    s->keepPending();
    if (iter >= s->rows.size()) {
      s->rows.resize(iter + 1);
      s->ind.resize(iter + 1, -1);
      s->rcode.resize(iter + 1, 0);
    }
    s->lastIter = iter;
    s->alen = s->pieceSize;
    s->pending = true;
    *bufpp = s->piece.data();
    *alenpp = &s->alen;
    *indpp = &s->ind[iter];
    *rcodep = &s->rcode[iter];
    return OCI_CONTINUE;
  }
};

struct DefineBuf {
  ub2 dty = SQLT_CHR;
  std::shared_ptr<LongSink> sink;
  sb4 size = 0;
  std::vector<char> data;
  std::vector<sb2> ind;
  std::vector<ub2> rlen;
  std::vector<ub2> rcode;
  std::vector<void*> descs;   // LOB locators or datetime descriptors
  ub4 descType = 0;
  bool chars = true, nchar = false, isFloat = false;
  QByteArray placeholder;     // a type not read: not defined, shown as this text
};

// What a column of a type the driver does not read is shown as.
QString unreadTypeName(ub2 type, const QString& objectType) {
  switch (type) {
    case SQLT_NTY: return objectType.isEmpty() ? QStringLiteral("OBJECT") : objectType;
    case SQLT_BFILEE: return QStringLiteral("BFILE");
    case SQLT_RSET: return QStringLiteral("CURSOR");
    case SQLT_BOL: return QStringLiteral("BOOLEAN");
    default: return QStringLiteral("TYPE %1").arg(type);
  }
}

class OciCursor : public drv::Cursor {
 public:
  explicit OciCursor(std::shared_ptr<OciCore> c) : c_(std::move(c)) {}
  ~OciCursor() override { close(); }

  StatementKind prepare(const QString& sql) override {
    close();
    c_->requireAlive();
    sql_ = sql;
    sent_ = sql.toUtf8();
    const sword rc = c_->a->StmtPrepare2(c_->svc, &stmt_, c_->err, reinterpret_cast<const OraText*>(sent_.constData()),
                                         ub4(sent_.size()), nullptr, 0, OCI_NTV_SYNTAX, OCI_DEFAULT);
    if (!ok(rc)) { stmt_ = nullptr; raise(*c_, rc, sql_, nullptr, sent_); }
    rows_ = stmt_;
    ub2 type = 0;
    c_->a->AttrGet(stmt_, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE, c_->err);
    kind_ = kindOf(type, sql);
    return kind_;
  }

  drv::ExecResult execute(std::vector<drv::BindValue>& binds, const drv::ExecOptions& opt) override;
  const std::vector<drv::ColumnDesc>& columns() override { return cols_; }
  int fetch(RowStore& into, int maxRows) override;

  void close() override {
    freeDefines();
    freeCursor();
    // a statement from OCIStmtPrepare2 goes back with OCIStmtRelease, never
    // OCIHandleFree; once the environment is gone it went with it
    if (stmt_ && c_->env) c_->a->StmtRelease(stmt_, c_->err, nullptr, 0, OCI_DEFAULT);
    stmt_ = nullptr;
    rows_ = nullptr;
    cols_.clear();
    done_ = true;
  }

  void cancel() override { c_->sendBreak(); }

 private:
  static StatementKind kindOf(ub2 type, const QString& sql) {
    switch (type) {
      case OCI_STMT_SELECT: return StatementKind::skSelect;
      case OCI_STMT_UPDATE: case OCI_STMT_DELETE: case OCI_STMT_INSERT: case OCI_STMT_MERGE: return StatementKind::skDML;
      case OCI_STMT_CREATE: case OCI_STMT_DROP: case OCI_STMT_ALTER: return StatementKind::skDDL;
      case OCI_STMT_BEGIN: case OCI_STMT_DECLARE: case OCI_STMT_CALL: return StatementKind::skPLSQL;
      default: break;
    }
    // the other statement types (GRANT, TRUNCATE, COMMIT, ...) by their first word
    static const QStringList ddl = {QStringLiteral("TRUNCATE"), QStringLiteral("GRANT"), QStringLiteral("REVOKE"),
                                    QStringLiteral("COMMENT"), QStringLiteral("RENAME"), QStringLiteral("ANALYZE"),
                                    QStringLiteral("AUDIT"), QStringLiteral("NOAUDIT"), QStringLiteral("PURGE"),
                                    QStringLiteral("FLASHBACK"), QStringLiteral("ASSOCIATE"), QStringLiteral("DISASSOCIATE")};
    return ddl.contains(lex::firstKeyword(sql)) ? StatementKind::skDDL : StatementKind::skOther;
  }

  void bindAll(std::vector<drv::BindValue>& binds, int iterations, std::vector<BindBuf>& bufs);
  void readOut(std::vector<drv::BindValue>& binds, std::vector<BindBuf>& bufs);
  void freeBinds(std::vector<BindBuf>& bufs);
  bool takeCursorResult(std::vector<BindBuf>& bufs);
  void freeCursor() {
    // a REF CURSOR's handle came from OCIHandleAlloc: it goes back with OCIHandleFree
    if (cursor_ && c_->env) c_->a->HandleFree(cursor_, OCI_HTYPE_STMT);
    if (rows_ == cursor_) rows_ = stmt_;
    cursor_ = nullptr;
  }
  void describe();
  void defineAll(int rows);
  void freeDefines();
  [[noreturn]] void fail(sword rc) { raise(*c_, rc, sql_, stmt_, sent_); }

  std::shared_ptr<OciCore> c_;
  OCIStmt* stmt_ = nullptr;
  OCIStmt* cursor_ = nullptr;   // the REF CURSOR whose rows are the result
  OCIStmt* rows_ = nullptr;     // what is described and fetched: stmt_ or cursor_
  QString sql_;
  QByteArray sent_;
  StatementKind kind_ = StatementKind::skUnknown;
  std::vector<drv::ColumnDesc> cols_;
  std::vector<DefineBuf> defs_;
  int batch_ = 0;
  bool done_ = true;
  bool deferLobs_ = false;
};

struct BusyMark {
  OciCore& c;
  explicit BusyMark(OciCore& core) : c(core) { c.busy = true; }
  ~BusyMark() { c.busy = false; }
};

void OciCursor::bindAll(std::vector<drv::BindValue>& binds, int iterations, std::vector<BindBuf>& bufs) {
  const int n = std::max(1, iterations);
  bufs.resize(binds.size());
  for (size_t i = 0; i < binds.size(); ++i) {
    drv::BindValue& b = binds[i];
    BindBuf& buf = bufs[i];
    if (b.type == FieldType::ftCursor) {
      // never from the statement cache: a handle of its own, freed by us
      if (iterations > 0)
        throw EDbError(QStringLiteral("REF CURSOR (:%1) は配列の実行ではバインドできません。").arg(b.name), EDbError::InvalidParams);
      buf.dty = SQLT_RSET;
      buf.cursorOut = b.dir != ParamType::ptInput;
      void* h = nullptr;
      check(*c_, c_->a->HandleAlloc(c_->env, &h, OCI_HTYPE_STMT, 0, nullptr));
      buf.cursor = static_cast<OCIStmt*>(h);
      const QByteArray ph = ':' + b.name.toUtf8();
      OCIBind* bnd = nullptr;
      const sword rc = c_->a->BindByName(stmt_, &bnd, c_->err, reinterpret_cast<const OraText*>(ph.constData()), sb4(ph.size()),
                                         &buf.cursor, 0, SQLT_RSET, nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
      if (!ok(rc)) raise(*c_, rc, sql_, nullptr, sent_);
      continue;
    }
    buf.n = n;
    buf.dty = bindType(b.type);
    buf.national = b.national && (buf.dty == SQLT_CHR || buf.dty == SQLT_CLOB);
    buf.out = b.dir == ParamType::ptOutput || b.dir == ParamType::ptInputOutput || b.dir == ParamType::ptResult;
    buf.ind.assign(size_t(n), 0);
    buf.alen.assign(size_t(n), 0);
    auto valueAt = [&](int r) -> QVariant {
      if (b.dir == ParamType::ptOutput) return QVariant();
      return iterations > 0 ? (r < int(b.array.size()) ? b.array[size_t(r)] : QVariant()) : b.value;
    };
    void* valuep = nullptr;
    qsizetype enc0Size = 0;
    if (buf.dty == SQLT_CLOB || buf.dty == SQLT_BLOB) {
      buf.chars = buf.dty == SQLT_CLOB;
      buf.size = sb4(sizeof(OCILobLocator*));
      buf.lobs.assign(size_t(n), nullptr);
      buf.temps.assign(size_t(n), false);
      for (int r = 0; r < n; ++r) {
        void* d = nullptr;
        check(*c_, c_->a->DescriptorAlloc(c_->env, &d, OCI_DTYPE_LOB, 0, nullptr));
        buf.lobs[size_t(r)] = static_cast<OCILobLocator*>(d);
        const QVariant v = valueAt(r);
        if (isNullVariant(v) && !buf.out) { buf.ind[size_t(r)] = -1; continue; }
        check(*c_, c_->a->LobCreateTemporary(c_->svc, c_->err, buf.lobs[size_t(r)], 0, buf.national ? SQLCS_NCHAR : SQLCS_IMPLICIT,
                                             buf.chars ? OCI_TEMP_CLOB : OCI_TEMP_BLOB, 0, OCI_DURATION_SESSION));
        buf.temps[size_t(r)] = true;
        if (isNullVariant(v)) { buf.ind[size_t(r)] = -1; continue; }
        writeLob(*c_, buf.lobs[size_t(r)], buf.chars ? textBytes(v) : v.toByteArray(), buf.chars, buf.national);
      }
      valuep = buf.lobs.data();
    } else {
      // element size: the largest in value, or room for the out value
      std::vector<QByteArray> enc;
      enc.resize(static_cast<size_t>(n));
      sb4 size = 1;
      for (int r = 0; r < n; ++r) {
        const QVariant v = valueAt(r);
        if (isNullVariant(v)) { buf.ind[size_t(r)] = -1; continue; }
        QByteArray& e = enc[size_t(r)];
        switch (buf.dty) {
          case SQLT_INT: { const qint64 x = v.toLongLong(); e = QByteArray(reinterpret_cast<const char*>(&x), 8); break; }
          case SQLT_FLT: { const double x = v.toDouble(); e = QByteArray(reinterpret_cast<const char*>(&x), 8); break; }
          case SQLT_VNU: {
            QByteArray num;
            if (!numberFromText(textBytes(v), num))
              throw EOCINativeException(1722, EOCINativeException::format(1722, QStringLiteral("invalid number")), -1, sql_);
            e = char(num.size()) + num;
            break;
          }
          case SQLT_DAT: { uint8_t d[7]; dateToBytes(naiveMs(v), d); e = QByteArray(reinterpret_cast<const char*>(d), 7); break; }
          case SQLT_BIN: case SQLT_LBI: e = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray::fromHex(v.toString().toLatin1()); break;
          default: e = textBytes(v);
        }
        // Oracle reads an empty string as NULL
        if (e.isEmpty()) buf.ind[size_t(r)] = -1;
        size = std::max<sb4>(size, sb4(e.size()));
      }
      if (buf.out) {
        switch (buf.dty) {
          case SQLT_INT: case SQLT_FLT: size = 8; break;
          case SQLT_VNU: size = 22; break;
          case SQLT_DAT: size = 7; break;
          default: size = std::max<sb4>(size, b.size > 0 ? sb4(b.size) * 4 : 32767);
        }
      }
      if (buf.dty == SQLT_INT || buf.dty == SQLT_FLT) size = 8;
      if (buf.dty == SQLT_VNU) size = 22;
      if (buf.dty == SQLT_DAT) size = 7;
      // text or raw data beyond what a VARCHAR2 or RAW bind carries goes as LONG / LONG RAW
      // (the server takes it into CLOB, BLOB and LONG columns)
      if (!buf.out && size > 32767 && buf.dty == SQLT_CHR) buf.dty = SQLT_LNG;
      if (!buf.out && size > 32767 && buf.dty == SQLT_BIN) buf.dty = SQLT_LBI;
      size = std::min<sb4>(size, buf.dty == SQLT_LNG || buf.dty == SQLT_LBI ? 0x7fffffff : 32767);
      buf.size = size;
      buf.data.assign(size_t(size) * size_t(n), 0);
      for (int r = 0; r < n; ++r) {
        const QByteArray& e = enc[size_t(r)];
        if (buf.ind[size_t(r)] == -1) continue;
        if (e.size() > size || (n > 1 && e.size() > 0xffff))
          throw EOCINativeException(1460, EOCINativeException::format(1460, QStringLiteral("unimplemented or unreasonable conversion requested")), -1, sql_);
        memcpy(buf.data.data() + size_t(r) * size_t(size), e.constData(), size_t(e.size()));
        buf.alen[size_t(r)] = ub2(std::min<int>(int(e.size()), 0xffff));
      }
      valuep = buf.data.data();
      enc0Size = enc[0].size();
    }
    if (buf.lobs.empty())
      for (int r = 0; r < n; ++r)
        if (buf.ind[size_t(r)] != -1 && buf.alen[size_t(r)] == 0 && buf.dty != SQLT_CHR) buf.alen[size_t(r)] = ub2(buf.size);
    if (!buf.lobs.empty()) for (int r = 0; r < n; ++r) buf.alen[size_t(r)] = ub2(sizeof(OCILobLocator*));
    const QByteArray ph = ':' + b.name.toUtf8();
    OCIBind* bnd = nullptr;
    // text for a national column goes in the national character set, or
    // what the database character set cannot hold is lost on the way
    auto setForm = [&]() -> sword {
      if (!buf.national) return OCI_SUCCESS;
      ub1 form = SQLCS_NCHAR;
      return c_->a->AttrSet(bnd, OCI_HTYPE_BIND, &form, 0, OCI_ATTR_CHARSET_FORM, c_->err);
    };
    if (buf.out && kind_ == StatementKind::skDML && buf.lobs.empty()) {
      // an out value of a DML statement comes from its RETURNING clause,
      // which takes dynamic binds only
      buf.dynamic = true;
      buf.ind[0] = -1;   // no row returned: null
      sword rc = c_->a->BindByName(stmt_, &bnd, c_->err, reinterpret_cast<const OraText*>(ph.constData()), sb4(ph.size()), nullptr,
                                   buf.size, buf.dty, nullptr, nullptr, nullptr, 0, nullptr, OCI_DATA_AT_EXEC);
      if (ok(rc)) rc = setForm();
      if (ok(rc)) rc = c_->a->BindDynamic(bnd, c_->err, &buf, &BindBuf::inCallback, &buf, &BindBuf::outCallback);
      if (!ok(rc)) raise(*c_, rc, sql_, nullptr, sent_);
      continue;
    }
    // lengths are 16-bit: a single value longer than that goes with its exact size instead
    const bool exactSize = n == 1 && !buf.out && buf.lobs.empty() && buf.size > 0xffff;
    sword rc = c_->a->BindByName(stmt_, &bnd, c_->err, reinterpret_cast<const OraText*>(ph.constData()), sb4(ph.size()), valuep,
                                 exactSize ? sb4(enc0Size) : buf.size, buf.dty, buf.ind.data(),
                                 exactSize ? nullptr : buf.alen.data(), nullptr, 0, nullptr, OCI_DEFAULT);
    if (ok(rc)) rc = setForm();
    if (!ok(rc)) raise(*c_, rc, sql_, nullptr, sent_);
  }
}

void OciCursor::readOut(std::vector<drv::BindValue>& binds, std::vector<BindBuf>& bufs) {
  for (size_t i = 0; i < binds.size(); ++i) {
    BindBuf& buf = bufs[i];
    if (!buf.out) continue;
    drv::BindValue& b = binds[i];
    if (buf.dynamic) buf.alen[0] = ub2(std::min<ub4>(buf.dynLen, 0xffff));
    if (buf.ind[0] == -1) { b.value = QVariant(); continue; }
    const char* p = buf.data.empty() ? nullptr : buf.data.data();
    switch (buf.dty) {
      case SQLT_INT: { qint64 x; memcpy(&x, p, 8); b.value = b.type == FieldType::ftLargeint ? QVariant(x) : QVariant(int(x)); break; }
      case SQLT_FLT: { double x; memcpy(&x, p, 8); b.value = x; break; }
      case SQLT_VNU: b.value = QString::fromLatin1(numberToText(reinterpret_cast<const uint8_t*>(p) + 1, uint8_t(p[0]))); break;
      case SQLT_DAT: b.value = fromNaive(dateFromBytes(reinterpret_cast<const uint8_t*>(p))); break;
      case SQLT_BIN: case SQLT_LBI: b.value = QByteArray(p, buf.alen[0]); break;
      case SQLT_CLOB: b.value = QString::fromUtf8(readLob(*c_, buf.lobs[0], true, buf.national)); break;
      case SQLT_BLOB: b.value = readLob(*c_, buf.lobs[0], false, false); break;
      default: b.value = QString::fromUtf8(p, buf.alen[0]);
    }
  }
}

void OciCursor::freeBinds(std::vector<BindBuf>& bufs) {
  if (!c_->env) return;
  for (BindBuf& b : bufs) {
    // cursors not taken as the result
    if (b.cursor) c_->a->HandleFree(b.cursor, OCI_HTYPE_STMT);
    b.cursor = nullptr;
  }
  for (BindBuf& b : bufs)
    for (size_t r = 0; r < b.lobs.size(); ++r) {
      if (!b.lobs[r]) continue;
      if (c_->alive && b.temps[r]) c_->a->LobFreeTemporary(c_->svc, c_->err, b.lobs[r]);
      c_->a->DescriptorFree(b.lobs[r], OCI_DTYPE_LOB);
    }
  bufs.clear();
}

drv::ExecResult OciCursor::execute(std::vector<drv::BindValue>& binds, const drv::ExecOptions& opt) {
  c_->requireAlive();
  if (!stmt_) throw EDbError(QStringLiteral("文が準備されていません。"));
  freeDefines();
  freeCursor();
  cols_.clear();
  deferLobs_ = opt.deferLobs;
  std::vector<BindBuf> bufs;
  struct Cleanup {
    OciCursor* self;
    std::vector<BindBuf>& b;
    ~Cleanup() { self->freeBinds(b); }
  } cleanup{this, bufs};
  bindAll(binds, opt.iterations, bufs);
  if (opt.timeoutMs > 0) {
    ub4 ms = ub4(opt.timeoutMs);
    c_->a->AttrSet(c_->svc, OCI_HTYPE_SVCCTX, &ms, 0, OCI_ATTR_CALL_TIMEOUT, c_->err);
  }
  const ub4 iters = kind_ == StatementKind::skSelect ? 0 : ub4(std::max(1, opt.iterations));
  const ub4 mode = opt.autoCommit && kind_ != StatementKind::skSelect ? OCI_COMMIT_ON_SUCCESS : OCI_DEFAULT;
  sword rc;
  {
    BusyMark busy(*c_);
    rc = c_->a->StmtExecute(c_->svc, stmt_, c_->err, iters, 0, nullptr, nullptr, mode);
  }
  if (opt.timeoutMs > 0) {
    ub4 zero = 0;
    c_->a->AttrSet(c_->svc, OCI_HTYPE_SVCCTX, &zero, 0, OCI_ATTR_CALL_TIMEOUT, c_->err);
  }
  drv::ExecResult res;
  if (rc == OCI_ERROR && opt.iterations > 0) {
    // Array DML stops at the failing row; the rows before it are done and
    // counted. (Batch-error mode would go on past the failure, running rows
    // the caller is told did not run.)
    ub4 row = 0;
    c_->a->AttrGet(stmt_, OCI_HTYPE_STMT, &row, nullptr, OCI_ATTR_ROW_COUNT, c_->err);
    try {
      fail(rc);
    } catch (EOCINativeException& e) {
      e.setRowIndex(int(row));
      throw;
    }
  }
  if (rc == OCI_SUCCESS_WITH_INFO) {
    sb4 code = 0;
    const QString text = errorText(c_->a, c_->err, &code);
    if (code == 24344) {
      res.infoCode = int(code);
      res.infoText = text;
    }
  } else if (rc != OCI_SUCCESS && !(rc == OCI_NO_DATA && kind_ == StatementKind::skSelect)) {
    fail(rc);
  }
  ub4 count = 0;
  c_->a->AttrGet(stmt_, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_ROW_COUNT, c_->err);
  res.rowsAffected = kind_ == StatementKind::skSelect ? 0 : qint64(count);
  readOut(binds, bufs);
  if (kind_ == StatementKind::skSelect) {
    describe();
    done_ = false;
    res.hasRows = true;
  } else if (kind_ == StatementKind::skPLSQL) {
    res.hasRows = takeCursorResult(bufs);
  }
  return res;
}

// The first REF CURSOR out bind the call opened becomes the result: its
// handle is described and fetched as a query. One left unopened cannot be
// described (ORA-24338); that is the error when the call opened none.
bool OciCursor::takeCursorResult(std::vector<BindBuf>& bufs) {
  // the error of the first one left unopened, read when it happened
  sb4 unopened = 0;
  QString unopenedText;
  for (BindBuf& b : bufs) {
    if (!b.cursor || !b.cursorOut) continue;
    ub4 count = 0;
    const sword rc = c_->a->AttrGet(b.cursor, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, c_->err);
    if (!ok(rc)) {
      sb4 code = 0;
      const QString text = errorText(c_->a, c_->err, &code);
      if (code != 24338) raise(*c_, rc);
      if (!unopened) unopened = code, unopenedText = text;
      continue;
    }
    cursor_ = b.cursor;
    b.cursor = nullptr;
    rows_ = cursor_;
    describe();
    done_ = false;
    return true;
  }
  if (unopened) throw EOCINativeException(int(unopened), unopenedText, -1, sql_);
  return false;
}

void OciCursor::describe() {
  ub4 count = 0;
  check(*c_, c_->a->AttrGet(rows_, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, c_->err));
  cols_.clear();
  defs_.clear();
  for (ub4 i = 1; i <= count; ++i) {
    void* parm = nullptr;
    check(*c_, c_->a->ParamGet(rows_, OCI_HTYPE_STMT, c_->err, &parm, i));
    ub2 type = 0, dataSize = 0, charSize = 0;
    sb2 precision = 0;
    sb1 scale = 0;
    ub1 nullable = 1, charUsed = 0, form = SQLCS_IMPLICIT;
    OraText* name = nullptr;
    ub4 nameLen = 0;
    c_->a->AttrGet(parm, OCI_DTYPE_PARAM, &type, nullptr, OCI_ATTR_DATA_TYPE, c_->err);
    c_->a->AttrGet(parm, OCI_DTYPE_PARAM, &name, &nameLen, OCI_ATTR_NAME, c_->err);
    c_->a->AttrGet(parm, OCI_DTYPE_PARAM, &dataSize, nullptr, OCI_ATTR_DATA_SIZE, c_->err);
    c_->a->AttrGet(parm, OCI_DTYPE_PARAM, &precision, nullptr, OCI_ATTR_PRECISION, c_->err);
    c_->a->AttrGet(parm, OCI_DTYPE_PARAM, &scale, nullptr, OCI_ATTR_SCALE, c_->err);
    c_->a->AttrGet(parm, OCI_DTYPE_PARAM, &nullable, nullptr, OCI_ATTR_IS_NULL, c_->err);
    c_->a->AttrGet(parm, OCI_DTYPE_PARAM, &charUsed, nullptr, OCI_ATTR_CHAR_USED, c_->err);
    c_->a->AttrGet(parm, OCI_DTYPE_PARAM, &charSize, nullptr, OCI_ATTR_CHAR_SIZE, c_->err);
    c_->a->AttrGet(parm, OCI_DTYPE_PARAM, &form, nullptr, OCI_ATTR_CHARSET_FORM, c_->err);
    drv::ColumnDesc col;
    // the name lives in the descriptor: copied before it is freed
    col.name = QString::fromUtf8(reinterpret_cast<const char*>(name), int(nameLen));
    QString objectType;   // an object column's type, e.g. XMLTYPE
    if (type == SQLT_NTY) {
      OraText* tn = nullptr;
      ub4 tnLen = 0;
      if (c_->a->AttrGet(parm, OCI_DTYPE_PARAM, &tn, &tnLen, OCI_ATTR_TYPE_NAME, c_->err) == OCI_SUCCESS && tn)
        objectType = QString::fromUtf8(reinterpret_cast<const char*>(tn), int(tnLen));
    }
    c_->a->DescriptorFree(parm, OCI_DTYPE_PARAM);
    col.nullable = nullable != 0;
    DefineBuf d;
    const bool nchar = form == SQLCS_NCHAR;
    d.nchar = nchar;
    auto text = [&](const char* ora, const char* nora, FieldType ft, FieldType nft) {
      col.oraType = QString::fromLatin1(nchar ? nora : ora);
      col.type = nchar ? nft : ft;
      col.charSize = charSize ? charSize : dataSize;
      col.byteSize = nchar ? col.charSize * 2 : dataSize;
      d.dty = SQLT_CHR;
      d.size = std::max(1, std::max<int>(dataSize, col.charSize) * 4);
      // the return lengths of a define are 16-bit: a longer value comes
      // through the dynamic define, whose lengths are 32-bit
      if (d.size > 0xffff) d.sink = std::make_shared<LongSink>(ub4(d.size));
    };
    switch (type) {
      case SQLT_CHR: text("VARCHAR2", "NVARCHAR2", FieldType::ftString, FieldType::ftWideString); break;
      case SQLT_AFC: text("CHAR", "NCHAR", FieldType::ftFixedChar, FieldType::ftFixedWideChar); break;
      case SQLT_NUM:
        if (scale == -127 && precision > 0) {
          // FLOAT holds up to 38 digits: read exactly, a double only when it keeps them all
          col.type = FieldType::ftFloat;
          col.oraType = QStringLiteral("FLOAT");
          col.precision = precision;
          d.dty = SQLT_VNU;
          d.size = 22;
          d.isFloat = true;
        } else {
          col.type = FieldType::ftFMTBcd;
          col.oraType = QStringLiteral("NUMBER");
          col.precision = precision == 0 ? 38 : precision;
          col.scale = scale == -127 ? 0 : scale;
          d.dty = SQLT_VNU;
          d.size = 22;
        }
        break;
      case SQLT_IBFLOAT: case SQLT_IBDOUBLE: case SQLT_BFLOAT: case SQLT_BDOUBLE:
        col.type = FieldType::ftFloat;
        col.oraType = type == SQLT_IBFLOAT || type == SQLT_BFLOAT ? QStringLiteral("BINARY_FLOAT") : QStringLiteral("BINARY_DOUBLE");
        d.dty = SQLT_FLT;
        d.size = 8;
        d.isFloat = true;
        break;
      case SQLT_DAT:
        col.type = FieldType::ftDateTime;
        col.oraType = QStringLiteral("DATE");
        d.dty = SQLT_DAT;
        d.size = 7;
        break;
      case SQLT_TIMESTAMP: case SQLT_TIMESTAMP_TZ: case SQLT_TIMESTAMP_LTZ:   // TIMESTAMP [WITH [LOCAL] TIME ZONE]
        col.type = FieldType::ftOraTimeStamp;
        col.oraType = QStringLiteral("TIMESTAMP");
        col.scale = scale;
        d.dty = type;
        d.descType = type == SQLT_TIMESTAMP ? OCI_DTYPE_TIMESTAMP : type == SQLT_TIMESTAMP_TZ ? OCI_DTYPE_TIMESTAMP_TZ : OCI_DTYPE_TIMESTAMP_LTZ;
        d.size = sb4(sizeof(void*));
        break;
      case SQLT_INTERVAL_YM: case SQLT_INTERVAL_DS:   // as text
        col.type = FieldType::ftOraInterval;
        col.oraType = type == SQLT_INTERVAL_YM ? QStringLiteral("INTERVAL YEAR TO MONTH") : QStringLiteral("INTERVAL DAY TO SECOND");
        d.dty = SQLT_CHR;
        d.size = 64;
        break;
      case SQLT_BIN:
        col.type = FieldType::ftVarBytes;
        col.oraType = QStringLiteral("RAW");
        col.byteSize = dataSize;
        d.dty = SQLT_BIN;
        d.size = std::max<int>(1, dataSize);
        break;
      case SQLT_LNG: case SQLT_LBI:
        col.type = type == SQLT_LNG ? FieldType::ftMemo : FieldType::ftBlob;
        col.oraType = type == SQLT_LNG ? QStringLiteral("LONG") : QStringLiteral("LONG RAW");
        d.dty = type == SQLT_LNG ? SQLT_CHR : SQLT_BIN;
        d.size = 0x7fffffff;
        d.sink = std::make_shared<LongSink>();
        break;
      case SQLT_CLOB: case SQLT_BLOB:
        col.type = type == SQLT_CLOB ? FieldType::ftOraClob : FieldType::ftOraBlob;
        col.oraType = type == SQLT_BLOB ? QStringLiteral("BLOB") : nchar ? QStringLiteral("NCLOB") : QStringLiteral("CLOB");
        d.dty = type;
        d.descType = OCI_DTYPE_LOB;
        d.size = sb4(sizeof(void*));
        d.chars = type == SQLT_CLOB;
        break;
      case SQLT_RID: case SQLT_RDD:
        col.type = FieldType::ftString;
        col.oraType = QStringLiteral("ROWID");
        col.byteSize = col.charSize = 18;
        d.dty = SQLT_CHR;
        d.size = 4000;
        break;
      default: {
        // object types, BFILE, cursors, BOOLEAN and newer types: the rest of
        // the row is read, this column shows what it holds
        col.oraType = unreadTypeName(type, objectType);
        col.type = FieldType::ftString;
        d.placeholder = (u'(' + col.oraType + u')').toUtf8();
        col.placeholderOnly = true;
        col.byteSize = col.charSize = int(d.placeholder.size());
        break;
      }
    }
    cols_.push_back(col);
    defs_.push_back(std::move(d));
  }
}

void OciCursor::freeDefines() {
  if (c_->env)
    for (DefineBuf& d : defs_)
      for (void* p : d.descs)
        if (p) c_->a->DescriptorFree(p, d.descType);
  for (DefineBuf& d : defs_) d.descs.clear();
  batch_ = 0;
}

void OciCursor::defineAll(int rows) {
  freeDefines();
  for (size_t i = 0; i < defs_.size(); ++i) {
    DefineBuf& d = defs_[i];
    if (!d.placeholder.isEmpty()) continue;   // not fetched
    d.ind.assign(size_t(rows), 0);
    d.rlen.assign(size_t(rows), 0);
    d.rcode.assign(size_t(rows), 0);
    if (d.sink) {
      // LONG: no buffer of its own, pieces through the callback
      d.sink->begin(rows);
      OCIDefine* def = nullptr;
      check(*c_, c_->a->DefineByPos(rows_, &def, c_->err, ub4(i + 1), nullptr, d.size, d.dty, nullptr, nullptr, nullptr,
                                    OCI_DYNAMIC_FETCH));
      check(*c_, c_->a->DefineDynamic(def, c_->err, d.sink.get(), &LongSink::callback));
      continue;
    }
    void* valuep;
    if (d.descType) {
      d.descs.assign(size_t(rows), nullptr);
      for (int r = 0; r < rows; ++r) check(*c_, c_->a->DescriptorAlloc(c_->env, &d.descs[size_t(r)], d.descType, 0, nullptr));
      valuep = d.descs.data();
    } else {
      d.data.assign(size_t(d.size) * size_t(rows), 0);
      valuep = d.data.data();
    }
    OCIDefine* def = nullptr;
    check(*c_, c_->a->DefineByPos(rows_, &def, c_->err, ub4(i + 1), valuep, d.size, d.dty, d.ind.data(), d.rlen.data(),
                                  d.rcode.data(), OCI_DEFAULT));
  }
  ub4 prefetch = ub4(rows);
  c_->a->AttrSet(rows_, OCI_HTYPE_STMT, &prefetch, 0, OCI_ATTR_PREFETCH_ROWS, c_->err);
  batch_ = rows;
}

int OciCursor::fetch(RowStore& into, int maxRows) {
  if (done_ || !rows_) return 0;
  c_->requireAlive();
  const int rows = std::max(1, maxRows);
  if (rows != batch_) defineAll(rows);
  for (DefineBuf& d : defs_) if (d.sink) d.sink->begin(rows);
  sword rc;
  {
    BusyMark busy(*c_);
    rc = c_->a->StmtFetch2(rows_, c_->err, ub4(rows), OCI_FETCH_NEXT, 0, OCI_DEFAULT);
  }
  if (rc == OCI_NO_DATA) done_ = true;
  else if (!ok(rc)) fail(rc);
  ub4 got = 0;
  c_->a->AttrGet(rows_, OCI_HTYPE_STMT, &got, nullptr, OCI_ATTR_ROWS_FETCHED, c_->err);
  for (DefineBuf& d : defs_) if (d.sink) d.sink->keepPending();
  const int n = int(defs_.size());
  for (ub4 r = 0; r < got; ++r) {
    into.beginRow();
    for (int i = 0; i < n; ++i) {
      DefineBuf& d = defs_[size_t(i)];
      if (!d.placeholder.isEmpty()) {
        into.addText(d.placeholder.constData(), uint32_t(d.placeholder.size()));
        continue;
      }
      if (d.sink) {
        const QByteArray& v = d.sink->rows[r];
        if (d.sink->ind[r] == -1) into.addNull();
        else if (d.dty == SQLT_CHR) into.addText(v.constData(), uint32_t(v.size()));
        else into.addBytes(v.constData(), uint32_t(v.size()));
        continue;
      }
      if (d.ind[r] == -1) { into.addNull(); continue; }
      const char* p = d.data.empty() ? nullptr : d.data.data() + size_t(r) * size_t(d.size);
      switch (d.dty) {
        case SQLT_VNU: {
          qint64 whole = 0;
          if (!d.isFloat && numberToInt64(reinterpret_cast<const uint8_t*>(p) + 1, uint8_t(p[0]), whole)) {
            into.addInt(whole);
            break;
          }
          const QByteArray t = numberToText(reinterpret_cast<const uint8_t*>(p) + 1, uint8_t(p[0]));
          if (d.isFloat) {
            int digits = 0;
            for (char ch : t) digits += ch >= '0' && ch <= '9';
            if (digits <= 15) into.addDouble(t.toDouble());
            else into.addDecimal(t.constData(), uint32_t(t.size()));
            break;
          }
          // whole numbers that fit are kept as integers, the rest as exact text
          const bool isInt = t.size() <= 18 && !t.contains('.');
          if (isInt) into.addInt(t.toLongLong());
          else into.addDecimal(t.constData(), uint32_t(t.size()));
          break;
        }
        case SQLT_FLT: { double x; memcpy(&x, p, 8); into.addDouble(x); break; }
        case SQLT_DAT: into.addDateTime(dateFromBytes(reinterpret_cast<const uint8_t*>(p))); break;
        case SQLT_TIMESTAMP: case SQLT_TIMESTAMP_TZ: case SQLT_TIMESTAMP_LTZ: {
          auto* dt = static_cast<OCIDateTime*>(d.descs[r]);
          sb2 y = 0;
          ub1 mo = 0, dd = 0, hh = 0, mi = 0, ss = 0;
          ub4 fsec = 0;
          check(*c_, c_->a->DateTimeGetDate(c_->ses, c_->err, dt, &y, &mo, &dd));
          check(*c_, c_->a->DateTimeGetTime(c_->ses, c_->err, dt, &hh, &mi, &ss, &fsec));
          const qint64 days = QDate(y, mo, dd).toJulianDay() - 2440588;
          into.addDateTime((days * 86400 + hh * 3600 + mi * 60 + ss) * 1000 + fsec / 1000000);
          break;
        }
        case SQLT_BIN: into.addBytes(p, d.rlen[r]); break;
        case SQLT_CLOB: case SQLT_BLOB: {
          auto* loc = static_cast<OCILobLocator*>(d.descs[r]);
          if (deferLobs_) {
            // the locator goes with the row; a fresh one takes its place
            into.addLob(std::make_shared<OciLob>(c_, loc, d.chars, d.nchar));
            d.descs[r] = nullptr;
            check(*c_, c_->a->DescriptorAlloc(c_->env, &d.descs[r], OCI_DTYPE_LOB, 0, nullptr));
          } else {
            const QByteArray b = readLob(*c_, loc, d.chars, d.nchar);
            if (d.chars) into.addText(b.constData(), uint32_t(b.size()));
            else into.addBytes(b.constData(), uint32_t(b.size()));
          }
          break;
        }
        default: into.addText(p, d.rlen[r]);
      }
    }
    into.endRow();
  }
  return int(got);
}

// ---------------------------------------------------------------- session

class OciSession : public drv::Session {
 public:
  explicit OciSession(std::shared_ptr<OciCore> c) : c_(std::move(c)) {}
  ~OciSession() override { c_->shutdown(); }
  std::unique_ptr<drv::Cursor> newCursor() override {
    c_->requireAlive();
    return std::make_unique<OciCursor>(c_);
  }
  void commit() override {
    c_->requireAlive();
    check(*c_, c_->a->TransCommit(c_->svc, c_->err, OCI_DEFAULT));
  }
  void rollback() override {
    c_->requireAlive();
    check(*c_, c_->a->TransRollback(c_->svc, c_->err, OCI_DEFAULT));
  }
  void cancel() override { c_->sendBreak(); }
  bool ping() override {
    if (!c_->alive) return false;
    return c_->a->Ping(c_->svc, c_->err, OCI_DEFAULT) == OCI_SUCCESS;
  }
  QString serverVersion() override {
    c_->requireAlive();
    OraText buf[1024];
    buf[0] = 0;
    check(*c_, c_->a->ServerVersion(c_->svc, c_->err, buf, sizeof buf, ub1(OCI_HTYPE_SVCCTX)));
    // the banner's last version number: "Version 19.3.0.0.0" on newer servers
    static const QRegularExpression re(QStringLiteral("\\d+(?:\\.\\d+){2,4}"));
    QString last;
    auto it = re.globalMatch(QString::fromUtf8(reinterpret_cast<const char*>(buf)));
    while (it.hasNext()) last = it.next().captured(0);
    return last;
  }

 private:
  std::shared_ptr<OciCore> c_;
};

class OciDriver : public drv::Driver {
 public:
  QString name() const override { return QStringLiteral("oracle"); }
  // Every name the stand-in does not serve is a real database.
  bool handles(const QString&) const override { return true; }

  std::unique_ptr<drv::Session> connect(const drv::ConnectSpec& spec) override {
    auto c = std::make_shared<OciCore>();
    c->a = &client();
    const Api* a = c->a;
    if (!ok(a->EnvNlsCreate(&c->env, OCI_THREADED | OCI_OBJECT, nullptr, nullptr, nullptr, nullptr, 0, nullptr, AL32UTF8_ID, AL32UTF8_ID)) || !c->env)
      throw EDbError(QStringLiteral("Oracle クライアントの環境を作成できません。"), EDbError::ClientLibraryMissing);
    auto alloc = [&](void** h, ub4 type) {
      if (a->HandleAlloc(c->env, h, type, 0, nullptr) != OCI_SUCCESS)
        throw EDbError(QStringLiteral("Oracle クライアントのハンドルを確保できません。"));
    };
    alloc(reinterpret_cast<void**>(&c->err), OCI_HTYPE_ERROR);
    alloc(reinterpret_cast<void**>(&c->breakErr), OCI_HTYPE_ERROR);
    alloc(reinterpret_cast<void**>(&c->srv), OCI_HTYPE_SERVER);
    alloc(reinterpret_cast<void**>(&c->svc), OCI_HTYPE_SVCCTX);
    alloc(reinterpret_cast<void**>(&c->ses), OCI_HTYPE_SESSION);
    const QByteArray db = spec.database.toUtf8();
    check(*c, a->ServerAttach(c->srv, c->err, db.isEmpty() ? nullptr : reinterpret_cast<const OraText*>(db.constData()), sb4(db.size()), OCI_DEFAULT));
    c->attached = true;
    check(*c, a->AttrSet(c->svc, OCI_HTYPE_SVCCTX, c->srv, 0, OCI_ATTR_SERVER, c->err));
    const bool external = spec.osAuth || spec.user.isEmpty();
    QByteArray user = spec.user.toUtf8(), pw = spec.password.toUtf8();
    if (!external) {
      check(*c, a->AttrSet(c->ses, OCI_HTYPE_SESSION, user.data(), ub4(user.size()), OCI_ATTR_USERNAME, c->err));
      check(*c, a->AttrSet(c->ses, OCI_HTYPE_SESSION, pw.data(), ub4(pw.size()), OCI_ATTR_PASSWORD, c->err));
    }
    struct Wipe {
      QByteArray& b;
      ~Wipe() { b.fill('\0'); }   // the password's copy does not linger in freed memory
    } wipe{pw};
    const ub4 mode = spec.mode == AuthMode::SysDBA ? OCI_SYSDBA : spec.mode == AuthMode::SysOper ? OCI_SYSOPER : OCI_DEFAULT;
    check(*c, a->SessionBegin(c->svc, c->err, c->ses, external ? OCI_CRED_EXT : OCI_CRED_RDBMS, mode));
    c->begun = true;
    check(*c, a->AttrSet(c->svc, OCI_HTYPE_SVCCTX, c->ses, 0, OCI_ATTR_SESSION, c->err));
    c->alive = true;
    return std::make_unique<OciSession>(c);
  }
};

}  // namespace

std::shared_ptr<drv::Driver> makeDriver() { return std::make_shared<OciDriver>(); }

}  // namespace kx::db::oci

namespace kx::db::drv {
void ensureOracleDriver() {
  static std::once_flag once;
  std::call_once(once, [] { registerDriver(oci::makeDriver()); });
}
}  // namespace kx::db::drv
