// A fake Oracle client library for the tests: it exports the entry points
// the `oracle` driver resolves, follows the documented contract of each
// (handle hierarchy, attributes, bind and define buffers with indicators and
// lengths, fetch with row counts, LOB reads in pieces, error records) and
// answers from the stand-in server of the program that loads it. Its symbols
// of the data-access layer resolve against that program, so the servers a
// test registers are the ones it reaches.
//
// A refusal of the stand-in that is not a server error (a statement it
// cannot run) is passed on as the layer's own exception: the real server
// would have answered, the stand-in cannot, and a test must see that.
#include "platform/db/dberror.h"
#include "platform/db/driver.h"
#include "platform/db/oracle/ocidefs.h"
#include "platform/db/oracle/ocivalue.h"
#include "platform/db/rowstore.h"
#include "platform/db/sqllex.h"
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <type_traits>

using namespace kx::db;
using namespace kx::db::oci;

namespace {

constexpr uint32_t kMagic = 0x0C1FA4E5;

struct FEnv;

struct FHandle {
  uint32_t magic = kMagic;
  ub4 type = 0;
  FEnv* env = nullptr;
  virtual ~FHandle() { magic = 0; }
};

struct FEnv : FHandle {
  std::set<FHandle*> children;
  ub4 mode = 0;
  std::thread::id creator;
};

// A misuse the real library does not report but that corrupts memory or
// the session there: the test run stops at once with the reason.
[[noreturn]] void misuse(const char* what) {
  std::fprintf(stderr, "fakeoci: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

// An error handle keeps the record of the last call that failed (or
// succeeded with information); a successful call leaves it as it was.
struct FError : FHandle {
  int code = 0;
  QByteArray text;
  void set(int c, const QString& t) { code = c; text = t.toUtf8(); }
};

struct FServer : FHandle {
  QString db;
  bool attached = false;
  std::atomic<bool> brk{false};
  std::atomic<int> running{0};   // calls in progress on this server
};

struct FSession : FHandle {
  QString user, password;
  std::unique_ptr<drv::Session> s;
};

struct FSvc : FHandle {
  FServer* srv = nullptr;
  FSession* ses = nullptr;
  ub4 callTimeout = 0;
  std::mutex useMu;
  std::thread::id user;
  int depth = 0;
};

// One thread at a time on a service context (and on the statements and
// LOBs under it); several threads need an environment made OCI_THREADED.
void requireThreadedFor(const FHandle* h) {
  if (h && h->env && !(h->env->mode & OCI_THREADED) && std::this_thread::get_id() != h->env->creator)
    misuse("a second thread uses an environment created without OCI_THREADED");
}

struct SvcUse {
  FSvc* svc;
  explicit SvcUse(FSvc* s) : svc(s) {
    if (!svc) return;
    const std::thread::id me = std::this_thread::get_id();
    requireThreadedFor(svc);
    std::lock_guard<std::mutex> g(svc->useMu);
    if (svc->depth > 0 && svc->user != me) misuse("two threads use one service context at once");
    svc->user = me;
    ++svc->depth;
  }
  ~SvcUse() {
    if (!svc) return;
    std::lock_guard<std::mutex> g(svc->useMu);
    if (--svc->depth == 0) svc->user = std::thread::id();
  }
  SvcUse(const SvcUse&) = delete;
  SvcUse& operator=(const SvcUse&) = delete;
};

struct FBind : FHandle {
  QString name;
  void* valuep = nullptr;
  sb4 size = 0;
  ub2 dty = 0;
  sb2* ind = nullptr;
  ub2* alen = nullptr;
  ub4 mode = OCI_DEFAULT;
  ub1 form = SQLCS_IMPLICIT;
  void* ictx = nullptr;
  OCICallbackInBind icb = nullptr;
  void* octx = nullptr;
  OCICallbackOutBind ocb = nullptr;
  ub4 rowsReturned = 0;
};

struct FDefine : FHandle {
  bool dynamic = false;
  void* cbctx = nullptr;
  OCICallbackDefine cb = nullptr;
  ub4 pos = 0;
  void* valuep = nullptr;
  sb4 size = 0;
  ub2 dty = 0;
  sb2* ind = nullptr;
  ub2* rlen = nullptr;
  ub2* rcode = nullptr;
};

struct FParam : FHandle {
  drv::ColumnDesc col;
  QByteArray name;
};

// What a test makes the server report for a column the stand-in cannot
// type itself (object types, BFILE, cursors, BOOLEAN, time zones).
struct DescribeAs {
  ub2 type = 0;
  QByteArray typeName;
};
std::mutex& describeMu() { static std::mutex m; return m; }
QHash<QString, DescribeAs>& describeAs() { static QHash<QString, DescribeAs> h; return h; }

// The database character set: Unicode unless a test asks for a
// single-byte one, where text sent in the database character set loses
// what that set cannot hold.
std::atomic<bool>& narrowDatabase() { static std::atomic<bool> on{false}; return on; }

QString throughDatabaseCharset(const QString& s, ub1 form) {
  if (!narrowDatabase() || form == SQLCS_NCHAR) return s;
  QString out = s;
  for (QChar& ch : out)
    if (ch.unicode() > 0xFF) ch = QChar(0xBF);   // the replacement character of the 8-bit sets
  return out;
}

struct FLob : FHandle {
  QByteArray data;   // UTF-8 for character LOBs
  bool chars = true;
  bool temp = false;
};

struct FDateTime : FHandle {
  qint64 ms = 0;
  ub4 fsecNs = 0;
};

// The descriptor kind each datetime type is fetched into.
ub4 descriptorFor(ub2 dty) {
  switch (dty) {
    case SQLT_TIMESTAMP: return OCI_DTYPE_TIMESTAMP;
    case SQLT_TIMESTAMP_TZ: return OCI_DTYPE_TIMESTAMP_TZ;
    case SQLT_TIMESTAMP_LTZ: return OCI_DTYPE_TIMESTAMP_LTZ;
    default: return 0;
  }
}

// Statement handles alive, for the tests that check a driver frees them.
std::atomic<int>& liveStatements() { static std::atomic<int> n{0}; return n; }

struct FStmt : FHandle {
  FStmt() { ++liveStatements(); }
  ~FStmt() override { --liveStatements(); }
  FSvc* svc = nullptr;
  QString sql;
  QStringList placeholders;
  StatementKind kind = StatementKind::skUnknown;
  ub2 stmtType = 0;
  // The server's cursor: a prepared statement's, or the one a REF CURSOR
  // bind received (shared with nothing else once the call returns).
  std::shared_ptr<drv::Cursor> cur;
  bool refCursor = false;   // filled by a REF CURSOR bind, never prepared
  std::vector<FBind*> binds;
  std::vector<FDefine*> defines;
  std::vector<drv::ColumnDesc> cols;
  RowStore store;
  bool executed = false, eof = true;
  bool fromPrepare2 = false;
  ub4 rowCount = 0, rowsFetched = 0, prefetch = 1;
  ub2 errOffset = 0;
};

// Handles are freed with their environment; statements before sessions.
int freeOrder(ub4 type) {
  switch (type) {
    case OCI_HTYPE_BIND: case OCI_HTYPE_DEFINE: case OCI_DTYPE_PARAM: return 0;
    case OCI_HTYPE_STMT: return 1;
    case OCI_DTYPE_LOB: case OCI_DTYPE_TIMESTAMP: case OCI_DTYPE_TIMESTAMP_TZ: case OCI_DTYPE_TIMESTAMP_LTZ: return 2;
    case OCI_HTYPE_SVCCTX: return 3;
    case OCI_HTYPE_SESSION: return 4;
    default: return 5;
  }
}

template <class T>
T* as(const void* h, ub4 type) {
  auto* p = static_cast<FHandle*>(const_cast<void*>(h));
  if (!p || p->magic != kMagic || p->type != type) return nullptr;
  return static_cast<T*>(p);
}

FError* errOf(OCIError* e) { return as<FError>(e, OCI_HTYPE_ERROR); }

sword fail(OCIError* e, int code, const QString& text) {
  if (FError* f = errOf(e)) f->set(code, EOCINativeException::format(code, text));
  return OCI_ERROR;
}

// Runs a call on the stand-in; its server errors become error records.
template <class Fn>
sword guarded(OCIError* e, FStmt* st, Fn fn) {
  FError* f = errOf(e);
  if (!f) return OCI_INVALID_HANDLE;
  if (st) st->errOffset = 0;
  try {
    return fn();
  } catch (const EOCINativeException& x) {
    f->code = x.code();
    f->text = x.message().toUtf8();
    if (st) {
      // the offset counts bytes of the statement as sent; 0 is the first one
      st->errOffset = x.offset() >= 0 ? ub2(st->sql.left(x.offset()).toUtf8().size()) : 0;
      // array DML stops at the failing row: the rows before it are done
      if (x.rowIndex() >= 0) st->rowCount = ub4(x.rowIndex());
    }
    return OCI_ERROR;
  }
}

void track(FEnv* env, FHandle* h, ub4 type) {
  h->type = type;
  h->env = env;
  env->children.insert(h);
}

void release(FHandle* h) {
  if (h->env) h->env->children.erase(h);
  delete h;
}

FieldType typeOfDty(ub2 dty) {
  switch (dty) {
    case SQLT_INT: case SQLT_UIN: return FieldType::ftLargeint;
    case SQLT_FLT: case SQLT_BDOUBLE: case SQLT_BFLOAT: return FieldType::ftFloat;
    case SQLT_VNU: case SQLT_NUM: return FieldType::ftFMTBcd;
    case SQLT_DAT: return FieldType::ftDateTime;
    case SQLT_BIN: return FieldType::ftVarBytes;
    case SQLT_LBI: return FieldType::ftBlob;
    case SQLT_LNG: return FieldType::ftMemo;
    case SQLT_CLOB: return FieldType::ftOraClob;
    case SQLT_BLOB: return FieldType::ftOraBlob;
    case SQLT_RSET: return FieldType::ftCursor;
    default: return FieldType::ftString;
  }
}

// One element of a bind buffer as the value the stand-in takes.
QVariant readElement(const FBind* b, int r) {
  // a cursor goes in as the statement handle, which carries no value here
  if (b->dty == SQLT_RSET) return QVariant();
  if (b->ind && b->ind[r] == -1) return QVariant();
  const char* p = static_cast<const char*>(b->valuep) + size_t(r) * size_t(b->size);
  const int len = b->alen ? int(b->alen[r]) : int(b->size);
  switch (b->dty) {
    case SQLT_INT:
      if (b->size == 8) { qint64 x; memcpy(&x, p, 8); return x; }
      if (b->size == 4) { int32_t x; memcpy(&x, p, 4); return qint64(x); }
      return QVariant();
    case SQLT_FLT:
      if (b->size == 8) { double x; memcpy(&x, p, 8); return x; }
      { float x; memcpy(&x, p, 4); return double(x); }
    case SQLT_VNU: return QString::fromLatin1(numberToText(reinterpret_cast<const uint8_t*>(p) + 1, uint8_t(p[0])));
    case SQLT_DAT: return QDateTime::fromMSecsSinceEpoch(dateFromBytes(reinterpret_cast<const uint8_t*>(p)), Qt::UTC);
    case SQLT_BIN: case SQLT_LBI: return QByteArray(p, len);
    case SQLT_CLOB: case SQLT_BLOB: {
      FLob* lob = as<FLob>(*reinterpret_cast<OCILobLocator* const*>(p), OCI_DTYPE_LOB);
      if (!lob) return QVariant();
      return b->dty == SQLT_CLOB ? QVariant(QString::fromUtf8(lob->data)) : QVariant(lob->data);
    }
    case SQLT_STR: return throughDatabaseCharset(QString::fromUtf8(p, int(strnlen(p, size_t(b->size)))), b->form);
    default: return throughDatabaseCharset(QString::fromUtf8(p, len), b->form);
  }
}

QByteArray textOf(const QVariant& v) {
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
  if (v.typeId() == QMetaType::Double) {
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, v.toDouble());
    return QByteArray(buf, int(r.ptr - buf));
  }
  return v.toString().toUtf8();
}

// Writes an out value into element 0 of a bind buffer.
void writeElement(FBind* b, const QVariant& v) {
  if (!v.isValid() || v.isNull()) { if (b->ind) b->ind[0] = -1; return; }
  if (b->ind) b->ind[0] = 0;
  char* p = static_cast<char*>(b->valuep);
  switch (b->dty) {
    case SQLT_INT: { const qint64 x = v.toLongLong(); if (b->size == 8) memcpy(p, &x, 8); else { const int32_t y = int32_t(x); memcpy(p, &y, 4); } return; }
    case SQLT_FLT: { const double x = v.toDouble(); memcpy(p, &x, 8); return; }
    case SQLT_VNU: {
      QByteArray num;
      if (!numberFromText(textOf(v), num)) { if (b->ind) b->ind[0] = -1; return; }
      p[0] = char(num.size());
      memcpy(p + 1, num.constData(), size_t(num.size()));
      return;
    }
    case SQLT_DAT: {
      const QDateTime dt = v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime::fromString(v.toString(), Qt::ISODate);
      dateToBytes(QDateTime(dt.date(), dt.time(), Qt::UTC).toMSecsSinceEpoch(), reinterpret_cast<uint8_t*>(p));
      return;
    }
    case SQLT_CLOB: case SQLT_BLOB: {
      if (FLob* lob = as<FLob>(*reinterpret_cast<OCILobLocator**>(p), OCI_DTYPE_LOB))
        lob->data = b->dty == SQLT_CLOB ? v.toString().toUtf8() : v.toByteArray();
      return;
    }
    default: {
      const QByteArray t = textOf(v);
      const int n = std::min<int>(int(t.size()), int(b->size));
      memcpy(p, t.constData(), size_t(n));
      if (b->alen) b->alen[0] = ub2(n);
      if (n < t.size() && b->ind) b->ind[0] = sb2(std::min<int>(int(t.size()), 0x7fff));
    }
  }
}

// The placeholders that receive a DML statement's RETURNING ... INTO values.
QStringList returningTargets(const FStmt* st) {
  if (st->stmtType != OCI_STMT_INSERT && st->stmtType != OCI_STMT_UPDATE && st->stmtType != OCI_STMT_DELETE &&
      st->stmtType != OCI_STMT_MERGE)
    return {};
  static const QRegularExpression re(QStringLiteral("\\bRETURN(?:ING)?\\b[\\s\\S]*\\bINTO\\b([\\s\\S]*)$"),
                                     QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = re.match(st->sql);
  return m.hasMatch() ? lex::bindNames(m.captured(1)) : QStringList();
}

// The in value of a dynamic bind for an iteration, asked of its callback.
// A RETURNING target has none to give.
QVariant readDynamicIn(FBind* b, ub4 iter, bool target) {
  void* buf = nullptr;
  ub4 alen = 0;
  ub1 piece = OCI_ONE_PIECE;
  void* ind = nullptr;
  if (b->icb(b->ictx, reinterpret_cast<OCIBind*>(static_cast<FHandle*>(b)), iter, 0, &buf, &alen, &piece, &ind) != OCI_CONTINUE)
    throw EOCINativeException(1013, EOCINativeException::format(1013, QStringLiteral("user requested cancel of current operation")));
  if (target || !buf || (ind && *static_cast<sb2*>(ind) == -1)) return QVariant();
  FBind one;
  one.valuep = buf;
  one.size = sb4(alen);
  one.dty = b->dty;
  one.form = b->form;
  return readElement(&one, 0);
}

// Hands the rows a RETURNING clause produced to the out callback of a
// bind, one call per row, after OCI_ATTR_ROWS_RETURNED is known.
void writeReturned(FBind* b, ub4 rows, const QVariant& v) {
  b->rowsReturned = rows;
  for (ub4 index = 0; index < rows; ++index) {
    void* buf = nullptr;
    ub4* alen = nullptr;
    ub1 piece = OCI_ONE_PIECE;
    void* ind = nullptr;
    ub2* rcode = nullptr;
    if (b->ocb(b->octx, reinterpret_cast<OCIBind*>(static_cast<FHandle*>(b)), 0, index, &buf, &alen, &piece, &ind, &rcode) !=
        OCI_CONTINUE)
      return;
    if (!alen || !ind) throw EOCINativeException(24369, EOCINativeException::format(24369, QStringLiteral("required callbacks not registered for one or more bind handles")));
    // written as a static out bind of the buffer's size would be
    FBind one;
    one.valuep = buf;
    one.size = sb4(*alen);
    one.dty = b->dty;
    sb2 i = 0;
    ub2 l = 0;
    one.ind = &i;
    one.alen = &l;
    if (!buf && !(v.isNull() || !v.isValid())) throw EOCINativeException(1406, EOCINativeException::format(1406, QStringLiteral("fetched column value was truncated")));
    if (buf) writeElement(&one, v);
    else i = -1;
    *static_cast<sb2*>(ind) = i;
    *alen = i == -1 ? 0 : (l ? ub4(l) : ub4(one.size));
    if (rcode) *rcode = i > 0 ? ub2(1406) : ub2(0);
  }
}

// The stand-in's column as implicit describe reports it: the external type
// codes of the OCI guide (SQLT_*), never the server's internal ones.
void describeColumn(const drv::ColumnDesc& c, ub2& type, ub1& form, sb2& precision, sb1& scale) {
  form = SQLCS_IMPLICIT;
  precision = 0;
  scale = 0;
  {
    std::lock_guard<std::mutex> g(describeMu());
    const auto it = describeAs().constFind(c.name);
    if (it != describeAs().constEnd()) {
      type = it->type;
      if (type == SQLT_TIMESTAMP || type == SQLT_TIMESTAMP_TZ || type == SQLT_TIMESTAMP_LTZ) scale = 6;
      return;
    }
  }
  const QString& o = c.oraType;
  if (o == QLatin1String("VARCHAR2") || o == QLatin1String("VARCHAR")) type = SQLT_CHR;
  else if (o == QLatin1String("NVARCHAR2")) { type = SQLT_CHR; form = SQLCS_NCHAR; }
  else if (o == QLatin1String("CHAR")) type = SQLT_AFC;
  else if (o == QLatin1String("NCHAR")) { type = SQLT_AFC; form = SQLCS_NCHAR; }
  else if (o == QLatin1String("NUMBER")) { type = SQLT_NUM; precision = sb2(c.precision); scale = sb1(c.scale); }
  else if (o == QLatin1String("FLOAT")) { type = SQLT_NUM; precision = 126; scale = -127; }
  else if (o == QLatin1String("BINARY_FLOAT")) type = SQLT_IBFLOAT;
  else if (o == QLatin1String("BINARY_DOUBLE")) type = SQLT_IBDOUBLE;
  else if (o == QLatin1String("DATE")) type = SQLT_DAT;
  else if (o.startsWith(QLatin1String("TIMESTAMP"))) {
    type = o.contains(QLatin1String("LOCAL")) ? SQLT_TIMESTAMP_LTZ : o.contains(QLatin1String("ZONE")) ? SQLT_TIMESTAMP_TZ : SQLT_TIMESTAMP;
    scale = 6;
  }
  else if (o.startsWith(QLatin1String("INTERVAL"))) type = o.contains(QLatin1String("YEAR")) ? SQLT_INTERVAL_YM : SQLT_INTERVAL_DS;
  else if (o == QLatin1String("CLOB")) type = SQLT_CLOB;
  else if (o == QLatin1String("NCLOB")) { type = SQLT_CLOB; form = SQLCS_NCHAR; }
  else if (o == QLatin1String("BLOB")) type = SQLT_BLOB;
  else if (o == QLatin1String("LONG")) type = SQLT_LNG;
  else if (o == QLatin1String("LONG RAW")) type = SQLT_LBI;
  else if (o == QLatin1String("RAW")) type = SQLT_BIN;
  else if (o == QLatin1String("ROWID") || o == QLatin1String("UROWID")) type = SQLT_RDD;
  else {
    switch (c.type) {
      case FieldType::ftFMTBcd: case FieldType::ftBCD: type = SQLT_NUM; precision = sb2(c.precision); scale = sb1(c.scale); break;
      case FieldType::ftFloat: type = SQLT_IBDOUBLE; break;
      case FieldType::ftDateTime: type = SQLT_DAT; break;
      case FieldType::ftOraTimeStamp: type = SQLT_TIMESTAMP; scale = 6; break;
      case FieldType::ftOraInterval: type = SQLT_INTERVAL_DS; break;
      case FieldType::ftOraClob: type = SQLT_CLOB; break;
      case FieldType::ftOraBlob: type = SQLT_BLOB; break;
      case FieldType::ftMemo: case FieldType::ftWideMemo: type = SQLT_LNG; break;
      case FieldType::ftBlob: type = SQLT_LBI; break;
      case FieldType::ftVarBytes: case FieldType::ftBytes: type = SQLT_BIN; break;
      case FieldType::ftWideString: type = SQLT_CHR; form = SQLCS_NCHAR; break;
      default: type = SQLT_CHR;
    }
  }
}

ub2 stmtTypeOf(const QString& sql) {
  const QString k = lex::firstKeyword(sql);
  if (k == QLatin1String("SELECT") || k == QLatin1String("WITH")) return OCI_STMT_SELECT;
  if (k == QLatin1String("UPDATE")) return OCI_STMT_UPDATE;
  if (k == QLatin1String("DELETE")) return OCI_STMT_DELETE;
  if (k == QLatin1String("INSERT")) return OCI_STMT_INSERT;
  if (k == QLatin1String("MERGE")) return OCI_STMT_MERGE;
  if (k == QLatin1String("CREATE")) return OCI_STMT_CREATE;
  if (k == QLatin1String("DROP")) return OCI_STMT_DROP;
  if (k == QLatin1String("ALTER")) return OCI_STMT_ALTER;
  if (k == QLatin1String("BEGIN")) return OCI_STMT_BEGIN;
  if (k == QLatin1String("DECLARE")) return OCI_STMT_DECLARE;
  if (k == QLatin1String("CALL")) return OCI_STMT_CALL;
  return 0;
}

// The next execute or fetch waits this long for a break (ms); -1: until a
// break arrives (at most a minute, so a faulty test cannot hang the run).
std::atomic<int>& holdNextMs() { static std::atomic<int> ms{0}; return ms; }
std::atomic<int>& waitingCalls() { static std::atomic<int> n{0}; return n; }

// A call in progress on a server: a break reaches only such a call, and
// one that arrives too late to stop it is forgotten when it ends.
struct Running {
  FServer* srv;
  explicit Running(FServer* s) : srv(s) { ++srv->running; }
  ~Running() {
    if (--srv->running == 0) srv->brk = false;
  }
};

// Waits as a long call would, until the hold ends or a break arrives.
bool heldUntilBreak(FServer* srv) {
  int hold = holdNextMs().exchange(0);
  if (hold < 0) hold = 60000;
  if (hold > 0) {
    ++waitingCalls();
    for (int waited = 0; waited < hold && !srv->brk; waited += 2) QThread::msleep(2);
    --waitingCalls();
  }
  return srv->brk.exchange(false);
}

// One fetched cell into element r of a define buffer. Returns false when
// the value had to be cut (the column is too small for it).
bool writeCell(FDefine* d, int r, const RowStore::Cell& c);

// A dynamic define: the value goes out in pieces, each into the buffer the
// callback hands out, until all of it is delivered.
void writeDynamic(FDefine* d, int r, const RowStore::Cell& c) {
  QByteArray v;
  if (c.kind == RowStore::kBytes || c.kind == RowStore::kText) v = QByteArray(c.data, int(c.len));
  else if (c.kind == RowStore::kInt) v = QByteArray::number(c.toInt());
  qsizetype at = 0;
  ub1 piece = OCI_FIRST_PIECE;
  do {
    void* buf = nullptr;
    ub4* alen = nullptr;
    void* ind = nullptr;
    ub2* rcode = nullptr;
    if (d->cb(d->cbctx, reinterpret_cast<OCIDefine*>(static_cast<FHandle*>(d)), ub4(r), &buf, &alen, &piece, &ind, &rcode) != OCI_CONTINUE)
      throw EDbError(QStringLiteral("the define callback stopped the fetch"));
    if (c.kind == RowStore::kNull) {
      *static_cast<sb2*>(ind) = -1;
      *alen = 0;
      return;
    }
    *static_cast<sb2*>(ind) = 0;
    if (rcode) *rcode = 0;
    const qsizetype n = std::min<qsizetype>(qsizetype(*alen), v.size() - at);
    memcpy(buf, v.constData() + at, size_t(n));
    *alen = ub4(n);
    at += n;
    piece = OCI_NEXT_PIECE;
  } while (at < v.size());
}

// The indicator of a cut value: its original length, or -2 when that does
// not fit the indicator's sb2.
sb2 cutIndicator(qsizetype original) { return original > 0x7fff ? sb2(-2) : sb2(original); }

bool writeCell(FDefine* d, int r, const RowStore::Cell& c) {
  if (d->dynamic) { writeDynamic(d, r, c); return true; }
  if (c.kind == RowStore::kNull) {
    // a null needs an indicator to land in
    if (!d->ind) throw EOCINativeException(1405, EOCINativeException::format(1405, QStringLiteral("fetched column value is NULL")));
    d->ind[r] = -1;
    return true;
  }
  sb2 scratchInd = 0;
  ub2 scratchLen = 0;
  sb2* ind = d->ind ? &d->ind[r] : &scratchInd;
  ub2* rlen = d->rlen ? &d->rlen[r] : &scratchLen;
  *ind = 0;
  if (d->rcode) d->rcode[r] = 0;
  // a cut value without an indicator or return code to say so is an error
  auto cut = [&](qsizetype original, ub2 written) {
    *rlen = written;
    if (!d->ind && !d->rcode)
      throw EOCINativeException(1406, EOCINativeException::format(1406, QStringLiteral("fetched column value was truncated")));
    if (d->rcode) d->rcode[r] = 1406;
    *ind = cutIndicator(original);
    return false;
  };
  // the return lengths are ub2: more than 65535 bytes cannot be described
  const int room = std::min<int>(int(d->size), 0xffff);
  char* p = static_cast<char*>(d->valuep) + size_t(r) * size_t(d->size);
  auto text = [&]() -> QByteArray {
    switch (c.kind) {
      case RowStore::kInt: return QByteArray::number(c.toInt());
      case RowStore::kDouble: return textOf(QVariant(c.toDouble()));
      case RowStore::kScaled: {
        char t[RowStore::kScaledTextMax];
        return c.scaledText(t).toByteArray();
      }
      case RowStore::kDateTime: return QDateTime::fromMSecsSinceEpoch(c.dateMs(), Qt::UTC).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
      case RowStore::kBytes: return QByteArray(c.data, int(c.len)).toHex().toUpper();
      default: return QByteArray(c.data, int(c.len));
    }
  };
  auto bytes = [&]() -> QByteArray { return c.kind == RowStore::kBytes ? QByteArray(c.data, int(c.len)) : text(); };
  switch (d->dty) {
    case SQLT_VNU: {
      QByteArray num;
      if (!numberFromText(text(), num)) throw EOCINativeException(1722, EOCINativeException::format(1722, QStringLiteral("invalid number")));
      if (d->size < num.size() + 1) return cut(num.size() + 1, 0);
      p[0] = char(num.size());
      memcpy(p + 1, num.constData(), size_t(num.size()));
      *rlen = ub2(num.size() + 1);
      return true;
    }
    case SQLT_INT: {
      // converted to the integer width the define asked for
      const qint64 x = c.kind == RowStore::kInt ? c.toInt() : text().toLongLong();
      if (d->size == 8) memcpy(p, &x, 8);
      else if (d->size == 4) { const int32_t y = int32_t(x); memcpy(p, &y, 4); }
      else if (d->size == 2) { const int16_t y = int16_t(x); memcpy(p, &y, 2); }
      else if (d->size == 1) { const int8_t y = int8_t(x); memcpy(p, &y, 1); }
      else throw EOCINativeException(1460, EOCINativeException::format(1460, QStringLiteral("unimplemented or unreasonable conversion requested")));
      *rlen = ub2(d->size);
      return true;
    }
    case SQLT_FLT: {
      const double x = c.kind == RowStore::kDouble ? c.toDouble() : c.kind == RowStore::kInt ? double(c.toInt()) : text().toDouble();
      if (d->size == 8) memcpy(p, &x, 8);
      else if (d->size == 4) { const float y = float(x); memcpy(p, &y, 4); }
      else throw EOCINativeException(1460, EOCINativeException::format(1460, QStringLiteral("unimplemented or unreasonable conversion requested")));
      *rlen = ub2(d->size);
      return true;
    }
    case SQLT_DAT: {
      qint64 ms = c.kind == RowStore::kDateTime ? c.dateMs() : 0;
      if (c.kind != RowStore::kDateTime) {
        const QDateTime dt = QDateTime::fromString(QString::fromUtf8(text()), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!dt.isValid()) throw EOCINativeException(1861, EOCINativeException::format(1861, QStringLiteral("literal does not match format string")));
        ms = QDateTime(dt.date(), dt.time(), Qt::UTC).toMSecsSinceEpoch();
      }
      if (d->size < 7) return cut(7, 0);
      dateToBytes(ms, reinterpret_cast<uint8_t*>(p));
      *rlen = 7;
      return true;
    }
    case SQLT_TIMESTAMP: case SQLT_TIMESTAMP_TZ: case SQLT_TIMESTAMP_LTZ: {
      // each datetime type goes into descriptors of its own kind
      auto* dt = as<FDateTime>(reinterpret_cast<void**>(d->valuep)[r], descriptorFor(d->dty));
      if (!dt) throw EOCINativeException(932, EOCINativeException::format(932, QStringLiteral("inconsistent datatypes")));
      dt->ms = c.kind == RowStore::kDateTime ? c.dateMs() : 0;
      dt->fsecNs = ub4((dt->ms % 1000 + 1000) % 1000) * 1000000u;
      return true;
    }
    case SQLT_CLOB: case SQLT_BLOB: {
      auto* lob = as<FLob>(reinterpret_cast<void**>(d->valuep)[r], OCI_DTYPE_LOB);
      if (!lob) throw EOCINativeException(932, EOCINativeException::format(932, QStringLiteral("inconsistent datatypes")));
      lob->chars = d->dty == SQLT_CLOB;
      lob->data = c.kind == RowStore::kBytes ? QByteArray(c.data, int(c.len)) : text();
      return true;
    }
    case SQLT_LVC: case SQLT_LVB: {   // length-prefixed long forms
      const QByteArray b = d->dty == SQLT_LVB ? bytes() : text();
      const sb4 room = d->size - 4;
      const sb4 n = std::min<sb4>(room, sb4(b.size()));
      memcpy(p, &n, 4);
      memcpy(p + 4, b.constData(), size_t(n));
      if (n < b.size()) { if (d->rcode) d->rcode[r] = 1406; return false; }
      return true;
    }
    case SQLT_BIN: case SQLT_LBI: {
      const QByteArray b = bytes();
      const int n = std::min<int>(int(b.size()), room);
      memcpy(p, b.constData(), size_t(n));
      if (n < b.size()) return cut(b.size(), ub2(n));
      *rlen = ub2(n);
      return true;
    }
    default: {
      const QByteArray t = text();
      int n = std::min<int>(int(t.size()), room);
      // a cut character value ends on a whole character
      if (n < t.size()) while (n > 0 && (uint8_t(t[n]) & 0xC0) == 0x80) --n;
      memcpy(p, t.constData(), size_t(n));
      if (n < t.size()) return cut(t.size(), ub2(n));
      *rlen = ub2(n);
      return true;
    }
  }
}

// The handle of a datetime call is a session or an environment.
bool datetimeContext(void* hndl) { return as<FSession>(hndl, OCI_HTYPE_SESSION) || as<FEnv>(hndl, OCI_HTYPE_ENV); }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void OCIClientVersion(sword* major, sword* minor, sword* update, sword* patch, sword* port) {
  *major = 19; *minor = 3; *update = 0; *patch = 0; *port = 0;
}

// For the cancel tests: the next execute or fetch waits up to ms for a
// break; -1 waits until one arrives.
__attribute__((visibility("default"))) void kxFakeOciHoldNextCall(int ms) { holdNextMs() = ms; }
// How many calls wait for a break now.
__attribute__((visibility("default"))) int kxFakeOciWaitingCalls() { return waitingCalls(); }
// Makes describe report a column of that name with that type code (and
// object type name): what a server reports for types the stand-in lacks.
// A null name forgets every such column.
__attribute__((visibility("default"))) void kxFakeOciDescribeColumnAs(const char* name, int type, const char* typeName) {
  std::lock_guard<std::mutex> g(describeMu());
  if (!name) { describeAs().clear(); return; }
  describeAs().insert(QString::fromUtf8(name), DescribeAs{ub2(type), QByteArray(typeName ? typeName : "")});
}
// How many statement handles are allocated and not freed yet.
__attribute__((visibility("default"))) int kxFakeOciStatementHandles() { return liveStatements(); }
// A database whose character set is single-byte (on) or Unicode (off).
__attribute__((visibility("default"))) void kxFakeOciNarrowDatabaseCharset(int on) { narrowDatabase() = on != 0; }

sword OCIEnvNlsCreate(OCIEnv** envp, ub4 mode, void* ctxp, void* (*)(void*, size_t), void* (*)(void*, void*, size_t),
                      void (*)(void*, void*), size_t, void**, ub2 charset, ub2 ncharset) {
  auto* e = new FEnv;
  e->type = OCI_HTYPE_ENV;
  e->mode = mode;
  e->creator = std::this_thread::get_id();
  *envp = reinterpret_cast<OCIEnv*>(static_cast<FHandle*>(e));
  return OCI_SUCCESS;
}

sword OCIHandleAlloc(const void* parenth, void** hndlpp, ub4 type, size_t, void**) {
  FEnv* env = as<FEnv>(parenth, OCI_HTYPE_ENV);
  if (!env || !hndlpp) return OCI_INVALID_HANDLE;
  FHandle* h = nullptr;
  switch (type) {
    case OCI_HTYPE_ERROR: h = new FError; break;
    case OCI_HTYPE_SERVER: h = new FServer; break;
    case OCI_HTYPE_SVCCTX: h = new FSvc; break;
    case OCI_HTYPE_SESSION: h = new FSession; break;
    case OCI_HTYPE_STMT: h = new FStmt; break;
    default: return OCI_INVALID_HANDLE;
  }
  track(env, h, type);
  *hndlpp = h;
  return OCI_SUCCESS;
}

sword OCIHandleFree(void* hndlp, ub4 type) {
  auto* h = static_cast<FHandle*>(hndlp);
  if (!h || h->magic != kMagic || h->type != type) return OCI_INVALID_HANDLE;
  if (type == OCI_HTYPE_ENV) {
    auto* env = static_cast<FEnv*>(h);
    std::vector<FHandle*> all(env->children.begin(), env->children.end());
    std::stable_sort(all.begin(), all.end(), [](FHandle* a, FHandle* b) { return freeOrder(a->type) < freeOrder(b->type); });
    for (FHandle* c : all) { c->env = nullptr; delete c; }
    delete env;
    return OCI_SUCCESS;
  }
  if (type == OCI_HTYPE_STMT) {
    auto* st = static_cast<FStmt*>(h);
    if (st->fromPrepare2) misuse("a statement from OCIStmtPrepare2 freed with OCIHandleFree instead of OCIStmtRelease");
    for (FBind* b : st->binds) release(b);
    for (FDefine* d : st->defines) release(d);
  }
  release(h);
  return OCI_SUCCESS;
}

sword OCIDescriptorAlloc(const void* parenth, void** descpp, ub4 type, size_t, void**) {
  FEnv* env = as<FEnv>(parenth, OCI_HTYPE_ENV);
  if (!env || !descpp) return OCI_INVALID_HANDLE;
  FHandle* h = nullptr;
  switch (type) {
    case OCI_DTYPE_LOB: h = new FLob; break;
    case OCI_DTYPE_TIMESTAMP: case OCI_DTYPE_TIMESTAMP_TZ: case OCI_DTYPE_TIMESTAMP_LTZ: h = new FDateTime; break;
    default: return OCI_INVALID_HANDLE;
  }
  track(env, h, type);
  *descpp = h;
  return OCI_SUCCESS;
}

sword OCIDescriptorFree(void* descp, ub4 type) {
  auto* h = static_cast<FHandle*>(descp);
  if (!h || h->magic != kMagic || h->type != type) return OCI_INVALID_HANDLE;
  release(h);
  return OCI_SUCCESS;
}

sword OCIAttrSet(void* trgthndlp, ub4 trghndltyp, void* attributep, ub4 size, ub4 attrtype, OCIError* errhp) {
  if (FSvc* svc = as<FSvc>(trgthndlp, trghndltyp == OCI_HTYPE_SVCCTX ? OCI_HTYPE_SVCCTX : 0)) {
    if (attrtype == OCI_ATTR_SERVER) { svc->srv = as<FServer>(attributep, OCI_HTYPE_SERVER); return svc->srv ? OCI_SUCCESS : OCI_INVALID_HANDLE; }
    if (attrtype == OCI_ATTR_SESSION) { svc->ses = as<FSession>(attributep, OCI_HTYPE_SESSION); return svc->ses ? OCI_SUCCESS : OCI_INVALID_HANDLE; }
    if (attrtype == OCI_ATTR_CALL_TIMEOUT) { svc->callTimeout = *static_cast<ub4*>(attributep); return OCI_SUCCESS; }
  }
  if (FSession* ses = as<FSession>(trgthndlp, trghndltyp == OCI_HTYPE_SESSION ? OCI_HTYPE_SESSION : 0)) {
    const QString v = QString::fromUtf8(static_cast<const char*>(attributep), int(size));
    if (attrtype == OCI_ATTR_USERNAME) { ses->user = v; return OCI_SUCCESS; }
    if (attrtype == OCI_ATTR_PASSWORD) { ses->password = v; return OCI_SUCCESS; }
  }
  if (FStmt* st = as<FStmt>(trgthndlp, trghndltyp == OCI_HTYPE_STMT ? OCI_HTYPE_STMT : 0)) {
    if (attrtype == OCI_ATTR_PREFETCH_ROWS) { st->prefetch = *static_cast<ub4*>(attributep); return OCI_SUCCESS; }
  }
  if (FBind* b = as<FBind>(trgthndlp, trghndltyp == OCI_HTYPE_BIND ? OCI_HTYPE_BIND : 0)) {
    if (attrtype == OCI_ATTR_CHARSET_FORM) {
      const ub1 form = *static_cast<ub1*>(attributep);
      if (form != SQLCS_IMPLICIT && form != SQLCS_NCHAR) return fail(errhp, 1460, QStringLiteral("unimplemented or unreasonable conversion requested"));
      b->form = form;
      return OCI_SUCCESS;
    }
  }
  return fail(errhp, 24315, QStringLiteral("illegal attribute type"));
}

sword OCIAttrGet(const void* trgthndlp, ub4 trghndltyp, void* attributep, ub4* sizep, ub4 attrtype, OCIError* errhp) {
  if (FStmt* st = as<FStmt>(trgthndlp, trghndltyp == OCI_HTYPE_STMT ? OCI_HTYPE_STMT : 0)) {
    switch (attrtype) {
      case OCI_ATTR_STMT_TYPE: *static_cast<ub2*>(attributep) = st->stmtType; return OCI_SUCCESS;
      case OCI_ATTR_ROW_COUNT: *static_cast<ub4*>(attributep) = st->rowCount; return OCI_SUCCESS;
      case OCI_ATTR_ROWS_FETCHED: *static_cast<ub4*>(attributep) = st->rowsFetched; return OCI_SUCCESS;
      case OCI_ATTR_PARAM_COUNT:
        if (!st->executed) return fail(errhp, 24338, QStringLiteral("statement handle not executed"));
        *static_cast<ub4*>(attributep) = ub4(st->cols.size());
        return OCI_SUCCESS;
      case OCI_ATTR_PARSE_ERROR_OFFSET: *static_cast<ub2*>(attributep) = st->errOffset; return OCI_SUCCESS;
      case OCI_ATTR_PREFETCH_ROWS: *static_cast<ub4*>(attributep) = st->prefetch; return OCI_SUCCESS;
      default: break;
    }
  }
  if (FParam* pa = as<FParam>(trgthndlp, trghndltyp == OCI_DTYPE_PARAM ? OCI_DTYPE_PARAM : 0)) {
    ub2 type;
    ub1 form;
    sb2 precision;
    sb1 scale;
    describeColumn(pa->col, type, form, precision, scale);
    switch (attrtype) {
      case OCI_ATTR_DATA_TYPE: *static_cast<ub2*>(attributep) = type; return OCI_SUCCESS;
      case OCI_ATTR_NAME:
        *static_cast<OraText**>(attributep) = reinterpret_cast<OraText*>(pa->name.data());
        if (sizep) *sizep = ub4(pa->name.size());
        return OCI_SUCCESS;
      case OCI_ATTR_DATA_SIZE: {
        int size = pa->col.byteSize;
        if (type == SQLT_NUM) size = 22;
        else if (type == SQLT_DAT) size = 7;
        else if (type == SQLT_CLOB || type == SQLT_BLOB) size = 4000;
        *static_cast<ub2*>(attributep) = ub2(std::clamp(size, 0, 0xffff));
        return OCI_SUCCESS;
      }
      case OCI_ATTR_PRECISION: *static_cast<sb2*>(attributep) = precision; return OCI_SUCCESS;
      case OCI_ATTR_SCALE: *static_cast<sb1*>(attributep) = scale; return OCI_SUCCESS;
      case OCI_ATTR_IS_NULL: *static_cast<ub1*>(attributep) = pa->col.nullable ? 1 : 0; return OCI_SUCCESS;
      case OCI_ATTR_CHAR_USED:
        *static_cast<ub1*>(attributep) = (type == SQLT_CHR || type == SQLT_AFC) && form == SQLCS_IMPLICIT && pa->col.byteSize != pa->col.charSize ? 1 : 0;
        return OCI_SUCCESS;
      case OCI_ATTR_CHAR_SIZE: *static_cast<ub2*>(attributep) = ub2(type == SQLT_CHR || type == SQLT_AFC ? pa->col.charSize : 0); return OCI_SUCCESS;
      case OCI_ATTR_CHARSET_FORM: *static_cast<ub1*>(attributep) = form; return OCI_SUCCESS;
      case OCI_ATTR_TYPE_NAME: {
        // object types name themselves; other types have no type name
        std::lock_guard<std::mutex> g(describeMu());
        const auto it = describeAs().constFind(pa->col.name);
        static const QByteArray none;
        const QByteArray& n = it != describeAs().constEnd() && type == SQLT_NTY ? it->typeName : none;
        *static_cast<const OraText**>(attributep) = reinterpret_cast<const OraText*>(n.constData());
        if (sizep) *sizep = ub4(n.size());
        return OCI_SUCCESS;
      }
      default: break;
    }
  }
  if (as<FError>(trgthndlp, trghndltyp == OCI_HTYPE_ERROR ? OCI_HTYPE_ERROR : 0)) {
    // the row offset belongs to the per-row records of batch-error mode;
    // outside it the error handle carries none
    if (attrtype == OCI_ATTR_DML_ROW_OFFSET) { *static_cast<ub4*>(attributep) = 0; return OCI_SUCCESS; }
  }
  if (FBind* b = as<FBind>(trgthndlp, trghndltyp == OCI_HTYPE_BIND ? OCI_HTYPE_BIND : 0)) {
    if (attrtype == OCI_ATTR_ROWS_RETURNED) { *static_cast<ub4*>(attributep) = b->rowsReturned; return OCI_SUCCESS; }
    if (attrtype == OCI_ATTR_CHARSET_FORM) { *static_cast<ub1*>(attributep) = b->form; return OCI_SUCCESS; }
  }
  return fail(errhp, 24315, QStringLiteral("illegal attribute type"));
}

sword OCIParamGet(const void* hndlp, ub4 htype, OCIError* errhp, void** parmdpp, ub4 pos) {
  FStmt* st = as<FStmt>(hndlp, htype == OCI_HTYPE_STMT ? OCI_HTYPE_STMT : 0);
  if (!st) return OCI_INVALID_HANDLE;
  // describing needs an executed statement (for a REF CURSOR: an opened one)
  if (!st->executed) return fail(errhp, 24338, QStringLiteral("statement handle not executed"));
  if (pos < 1 || pos > st->cols.size()) return fail(errhp, 24334, QStringLiteral("no descriptor for this position"));
  auto* p = new FParam;
  track(st->env, p, OCI_DTYPE_PARAM);
  p->col = st->cols[pos - 1];
  p->name = p->col.name.toUtf8();
  *parmdpp = p;
  return OCI_SUCCESS;
}

sword OCIErrorGet(void* hndlp, ub4 recordno, OraText*, sb4* errcodep, OraText* bufp, ub4 bufsiz, ub4 type) {
  FError* e = as<FError>(hndlp, type == OCI_HTYPE_ERROR ? OCI_HTYPE_ERROR : 0);
  if (!e) return OCI_INVALID_HANDLE;
  if (recordno != 1 || e->code == 0) return OCI_NO_DATA;
  *errcodep = e->code;
  if (bufp && bufsiz > 0) {
    // the text as the server words it, ending in a line break
    const QByteArray t = e->text + '\n';
    const size_t n = std::min<size_t>(size_t(t.size()), size_t(bufsiz - 1));
    memcpy(bufp, t.constData(), n);
    bufp[n] = 0;
  }
  return OCI_SUCCESS;
}

sword OCIServerAttach(OCIServer* srvhp, OCIError* errhp, const OraText* dblink, sb4 dblink_len, ub4) {
  FServer* srv = as<FServer>(srvhp, OCI_HTYPE_SERVER);
  if (!srv || !errOf(errhp)) return OCI_INVALID_HANDLE;
  srv->db = dblink ? QString::fromUtf8(reinterpret_cast<const char*>(dblink), dblink_len) : QString();
  if (srv->db.isEmpty()) return fail(errhp, 12162, QStringLiteral("TNS:net service name is incorrectly specified"));
  drv::Driver* sim = drv::driverNamed(QStringLiteral("sim"));
  if (!sim || !sim->handles(srv->db)) return fail(errhp, 12154, QStringLiteral("TNS:could not resolve the connect identifier specified"));
  srv->attached = true;
  return OCI_SUCCESS;
}

sword OCIServerDetach(OCIServer* srvhp, OCIError*, ub4) {
  FServer* srv = as<FServer>(srvhp, OCI_HTYPE_SERVER);
  if (!srv) return OCI_INVALID_HANDLE;
  srv->attached = false;
  return OCI_SUCCESS;
}

sword OCISessionBegin(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 credt, ub4 mode) {
  FSvc* svc = as<FSvc>(svchp, OCI_HTYPE_SVCCTX);
  FSession* ses = as<FSession>(usrhp, OCI_HTYPE_SESSION);
  if (!svc || !ses || !svc->srv) return OCI_INVALID_HANDLE;
  if (!svc->srv->attached) return fail(errhp, 3114, QStringLiteral("not connected to ORACLE"));
  SvcUse use(svc);
  return guarded(errhp, nullptr, [&] {
    drv::ConnectSpec spec;
    spec.database = svc->srv->db;
    spec.osAuth = credt == OCI_CRED_EXT;
    if (!spec.osAuth) {
      spec.user = ses->user;
      spec.password = ses->password;
    }
    spec.mode = mode & OCI_SYSDBA ? AuthMode::SysDBA : mode & OCI_SYSOPER ? AuthMode::SysOper : AuthMode::Normal;
    ses->s = drv::driverNamed(QStringLiteral("sim"))->connect(spec);
    ses->password.fill(u'\0');
    return OCI_SUCCESS;
  });
}

sword OCISessionEnd(OCISvcCtx* svchp, OCIError*, OCISession* usrhp, ub4) {
  FSession* ses = as<FSession>(usrhp, OCI_HTYPE_SESSION);
  if (!ses) return OCI_INVALID_HANDLE;
  SvcUse use(as<FSvc>(svchp, OCI_HTYPE_SVCCTX));
  ses->s.reset();
  return OCI_SUCCESS;
}

sword OCIStmtPrepare2(OCISvcCtx* svchp, OCIStmt** stmthp, OCIError* errhp, const OraText* stmttext, ub4 stmt_len,
                      const OraText*, ub4, ub4, ub4) {
  FSvc* svc = as<FSvc>(svchp, OCI_HTYPE_SVCCTX);
  if (!svc || !errOf(errhp)) return OCI_INVALID_HANDLE;
  if (!svc->ses || !svc->ses->s) return fail(errhp, 3114, QStringLiteral("not connected to ORACLE"));
  SvcUse use(svc);
  auto* st = new FStmt;
  track(svc->env, st, OCI_HTYPE_STMT);
  st->svc = svc;
  st->fromPrepare2 = true;
  st->sql = QString::fromUtf8(reinterpret_cast<const char*>(stmttext), int(stmt_len));
  st->stmtType = stmtTypeOf(st->sql);
  st->placeholders = lex::bindNames(st->sql);
  const sword rc = guarded(errhp, st, [&] {
    st->cur = svc->ses->s->newCursor();
    st->kind = st->cur->prepare(st->sql);
    return OCI_SUCCESS;
  });
  if (rc != OCI_SUCCESS) { release(st); return rc; }
  *stmthp = reinterpret_cast<OCIStmt*>(static_cast<FHandle*>(st));
  return OCI_SUCCESS;
}

sword OCIStmtRelease(OCIStmt* stmthp, OCIError* errhp, const OraText*, ub4, ub4) {
  FStmt* st = as<FStmt>(stmthp, OCI_HTYPE_STMT);
  if (!st) return OCI_INVALID_HANDLE;
  if (!st->fromPrepare2) return fail(errhp, 24434, QStringLiteral("OCIStmtRelease called before OCIStmtPrepare2."));
  SvcUse use(st->svc);
  st->fromPrepare2 = false;
  return OCIHandleFree(stmthp, OCI_HTYPE_STMT);
}

sword OCIBindByName(OCIStmt* stmtp, OCIBind** bindpp, OCIError* errhp, const OraText* placeholder, sb4 placeh_len,
                    void* valuep, sb4 value_sz, ub2 dty, void* indp, ub2* alenp, ub2*, ub4, ub4*, ub4 mode) {
  FStmt* st = as<FStmt>(stmtp, OCI_HTYPE_STMT);
  if (!st || !errOf(errhp)) return OCI_INVALID_HANDLE;
  SvcUse use(st->svc);
  QString name = QString::fromUtf8(reinterpret_cast<const char*>(placeholder), placeh_len);
  if (name.startsWith(u':')) name = name.mid(1);
  const QString key = name.startsWith(u'"') ? name.mid(1, name.size() - 2) : name.toUpper();
  bool known = false;
  for (const QString& p : st->placeholders) known = known || p.compare(key, Qt::CaseInsensitive) == 0;
  if (!known) return fail(errhp, 1036, QStringLiteral("illegal variable name/number"));
  FBind* b = nullptr;
  for (FBind* x : st->binds) if (x->name.compare(key, Qt::CaseInsensitive) == 0) b = x;
  if (!b) {
    b = new FBind;
    track(st->env, b, OCI_HTYPE_BIND);
    st->binds.push_back(b);
  }
  b->name = key;
  b->valuep = valuep;
  b->size = value_sz;
  b->dty = dty;
  b->ind = static_cast<sb2*>(indp);
  b->alen = alenp;
  b->mode = mode;
  b->form = SQLCS_IMPLICIT;
  b->icb = nullptr;
  b->ocb = nullptr;
  b->rowsReturned = 0;
  *bindpp = reinterpret_cast<OCIBind*>(static_cast<FHandle*>(b));
  return OCI_SUCCESS;
}

sword OCIBindDynamic(OCIBind* bindp, OCIError* errhp, void* ictxp, OCICallbackInBind icbfp, void* octxp,
                     OCICallbackOutBind ocbfp) {
  FBind* b = as<FBind>(bindp, OCI_HTYPE_BIND);
  if (!b || !errOf(errhp)) return OCI_INVALID_HANDLE;
  b->ictx = ictxp;
  b->icb = icbfp;
  b->octx = octxp;
  b->ocb = ocbfp;
  return OCI_SUCCESS;
}

sword OCIDefineByPos(OCIStmt* stmtp, OCIDefine** defnpp, OCIError* errhp, ub4 position, void* valuep, sb4 value_sz, ub2 dty,
                     void* indp, ub2* rlenp, ub2* rcodep, ub4 mode) {
  FStmt* st = as<FStmt>(stmtp, OCI_HTYPE_STMT);
  if (!st || !errOf(errhp)) return OCI_INVALID_HANDLE;
  SvcUse use(st->svc);
  if (position < 1 || position > st->cols.size()) return fail(errhp, 1007, QStringLiteral("variable not in select list"));
  FDefine* d = nullptr;
  for (FDefine* x : st->defines) if (x->pos == position) d = x;
  if (!d) {
    d = new FDefine;
    track(st->env, d, OCI_HTYPE_DEFINE);
    st->defines.push_back(d);
  }
  d->pos = position;
  d->valuep = valuep;
  d->size = value_sz;
  d->dty = dty;
  d->ind = static_cast<sb2*>(indp);
  d->rlen = rlenp;
  d->rcode = rcodep;
  d->dynamic = (mode & OCI_DYNAMIC_FETCH) != 0;
  d->cb = nullptr;
  *defnpp = reinterpret_cast<OCIDefine*>(static_cast<FHandle*>(d));
  return OCI_SUCCESS;
}

sword OCIDefineDynamic(OCIDefine* defnp, OCIError* errhp, void* octxp, OCICallbackDefine ocbfp) {
  FDefine* d = as<FDefine>(defnp, OCI_HTYPE_DEFINE);
  if (!d || !errOf(errhp)) return OCI_INVALID_HANDLE;
  if (!d->dynamic) return fail(errhp, 24304, QStringLiteral("datatype not allowed for this call"));
  d->cbctx = octxp;
  d->cb = ocbfp;
  return OCI_SUCCESS;
}

sword OCIStmtExecute(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp, ub4 iters, ub4 rowoff, const OCISnapshot*,
                     OCISnapshot*, ub4 mode) {
  FSvc* svc = as<FSvc>(svchp, OCI_HTYPE_SVCCTX);
  FStmt* st = as<FStmt>(stmtp, OCI_HTYPE_STMT);
  if (!svc || !st || !errOf(errhp)) return OCI_INVALID_HANDLE;
  if (!svc->ses || !svc->ses->s) return fail(errhp, 3114, QStringLiteral("not connected to ORACLE"));
  // a handle never prepared, or one a REF CURSOR bind filled: the call
  // that filled it executed it, and it is only described and fetched
  if (!st->cur || st->refCursor) return fail(errhp, 24337, QStringLiteral("statement handle not prepared"));
  // A REF CURSOR bind takes the address of a statement handle the
  // application allocated (OCIHandleAlloc); the call fills that handle.
  std::vector<std::pair<size_t, FStmt*>> cursorTargets;
  for (size_t i = 0; i < st->binds.size(); ++i) {
    FBind* b = st->binds[i];
    if (b->dty != SQLT_RSET) continue;
    FStmt* t = b->valuep ? as<FStmt>(*static_cast<void* const*>(b->valuep), OCI_HTYPE_STMT) : nullptr;
    if (!t) return OCI_INVALID_HANDLE;
    if (t == st) misuse("a statement bound as its own REF CURSOR");
    if (t->fromPrepare2) misuse("a statement from OCIStmtPrepare2 bound as a REF CURSOR (the guide allocates it with OCIHandleAlloc)");
    if (iters > 1) return fail(errhp, 1460, QStringLiteral("unimplemented or unreasonable conversion requested"));
    cursorTargets.emplace_back(i, t);
  }
  SvcUse use(svc);
  Running running(svc->srv);
  if (st->kind != StatementKind::skSelect && iters == 0)
    return fail(errhp, 24333, QStringLiteral("zero iteration count"));
  if (mode & OCI_BATCH_ERRORS) {
    if (st->stmtType != OCI_STMT_INSERT && st->stmtType != OCI_STMT_UPDATE && st->stmtType != OCI_STMT_DELETE && st->stmtType != OCI_STMT_MERGE)
      return fail(errhp, 28714, QStringLiteral("OCI_BATCH_ERRORS or OCI_RETURN_ROW_COUNT_ARRAY mode can only be specified for INSERT, UPDATE, DELETE or MERGE statement."));
    return fail(errhp, 3001, QStringLiteral("unimplemented feature"));
  }
  // binds that receive a RETURNING clause's values must be dynamic
  const QStringList targets = returningTargets(st);
  auto isTarget = [&](const FBind* b) {
    for (const QString& t : targets) if (t.compare(b->name, Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  for (FBind* b : st->binds) {
    const bool atExec = (b->mode & OCI_DATA_AT_EXEC) != 0;
    if ((isTarget(b) && (!atExec || !b->icb || !b->ocb)) || (atExec && !b->icb))
      return fail(errhp, 24369, QStringLiteral("required callbacks not registered for one or more bind handles"));
  }
  if (heldUntilBreak(svc->srv)) return fail(errhp, 1013, QStringLiteral("user requested cancel of current operation"));
  return guarded(errhp, st, [&]() -> sword {
    std::vector<drv::BindValue> binds;
    const bool array = iters > 1;
    for (FBind* b : st->binds) {
      drv::BindValue v;
      v.name = b->name;
      v.type = typeOfDty(b->dty);
      v.dir = ParamType::ptInputOutput;
      v.size = b->size;
      auto element = [&](ub4 r) { return b->mode & OCI_DATA_AT_EXEC ? readDynamicIn(b, r, isTarget(b)) : readElement(b, int(r)); };
      if (array) for (ub4 r = rowoff; r < rowoff + iters; ++r) v.array.push_back(element(r));
      else v.value = element(rowoff);
      binds.push_back(std::move(v));
    }
    drv::ExecOptions opt;
    opt.iterations = array ? int(iters) : 0;
    opt.autoCommit = (mode & OCI_COMMIT_ON_SUCCESS) != 0;
    opt.timeoutMs = int(svc->callTimeout);
    opt.cursorsApart = true;
    // a cursor the call fails in, or leaves unopened, stays not executed
    for (const auto& [i, t] : cursorTargets) {
      t->cur.reset();
      t->cols.clear();
      t->refCursor = true;
      t->executed = false;
      t->eof = true;
      t->rowCount = t->rowsFetched = 0;
    }
    st->executed = false;
    st->rowCount = 0;
    st->rowsFetched = 0;
    drv::ExecResult res = st->cur->execute(binds, opt);
    st->executed = true;
    st->rowCount = ub4(res.rowsAffected);
    if (res.hasRows) {
      st->cols = st->cur->columns();
      st->eof = false;
    }
    // each opened cursor: its handle executed, described and fetched as a query
    for (const auto& [i, t] : cursorTargets) {
      if (!binds[i].cursor) continue;
      t->cur = std::move(binds[i].cursor);
      t->svc = svc;
      t->stmtType = OCI_STMT_SELECT;
      t->kind = StatementKind::skSelect;
      t->cols = t->cur->columns();
      t->executed = true;
      t->eof = false;
    }
    // out values: PL/SQL blocks write their binds, RETURNING clauses go
    // through the out callbacks, one call per returned row
    for (size_t i = 0; i < binds.size(); ++i) {
      FBind* b = st->binds[i];
      if (b->dty == SQLT_RSET) continue;
      if (isTarget(b)) writeReturned(b, res.rowsAffected > 0 ? 1 : 0, binds[i].value);
      else if (st->kind == StatementKind::skPLSQL && !(b->mode & OCI_DATA_AT_EXEC)) writeElement(b, binds[i].value);
    }
    if (res.infoCode) {
      FError* e = errOf(errhp);
      e->code = res.infoCode;
      e->text = res.infoText.toUtf8();
      return OCI_SUCCESS_WITH_INFO;
    }
    return OCI_SUCCESS;
  });
}

sword OCIStmtFetch2(OCIStmt* stmthp, OCIError* errhp, ub4 nrows, ub2 orientation, sb4, ub4) {
  FStmt* st = as<FStmt>(stmthp, OCI_HTYPE_STMT);
  if (!st || !errOf(errhp)) return OCI_INVALID_HANDLE;
  st->rowsFetched = 0;
  if (!st->executed) return fail(errhp, 24338, QStringLiteral("statement handle not executed"));
  SvcUse use(st->svc);
  Running running(st->svc->srv);
  if (orientation != OCI_FETCH_NEXT) return fail(errhp, 24391, QStringLiteral("invalid fetch operation"));
  if (st->eof) return OCI_NO_DATA;
  if (heldUntilBreak(st->svc->srv)) return fail(errhp, 1013, QStringLiteral("user requested cancel of current operation"));
  for (FDefine* d : st->defines)
    if (d->dynamic && !d->cb) return fail(errhp, 24304, QStringLiteral("datatype not allowed for this call"));
  bool cut = false;
  const sword rc = guarded(errhp, st, [&]() -> sword {
    st->store.reset(int(st->cols.size()));
    int got = 0;
    while (got < int(nrows)) {
      const int n = st->cur->fetch(st->store, int(nrows) - got);
      if (n == 0) { st->eof = true; break; }
      got += n;
    }
    std::vector<RowStore::Cell> cells(st->cols.size());
    for (int r = 0; r < got; ++r) {
      st->store.decode(r, cells.data());
      for (FDefine* d : st->defines) {
        RowStore::Cell c = cells[d->pos - 1];
        QByteArray lobBytes;
        if (c.kind == RowStore::kLob) {
          drv::LobLocator* l = st->store.lob(c.lobIndex());
          lobBytes = l ? l->readAll() : QByteArray();
          c.kind = l && l->isCharacter() ? RowStore::kText : RowStore::kBytes;
          c.data = lobBytes.constData();
          c.len = uint32_t(lobBytes.size());
        }
        if (!writeCell(d, r, c)) cut = true;
      }
    }
    st->rowsFetched = ub4(got);
    return st->eof ? OCI_NO_DATA : OCI_SUCCESS;
  });
  if (rc == OCI_ERROR) return rc;
  if (cut) {
    FError* e = errOf(errhp);
    e->set(24345, EOCINativeException::format(24345, QStringLiteral("A Truncation or null fetch error occurred")));
    if (rc == OCI_SUCCESS) return OCI_SUCCESS_WITH_INFO;
  }
  return rc;
}

sword OCITransCommit(OCISvcCtx* svchp, OCIError* errhp, ub4) {
  FSvc* svc = as<FSvc>(svchp, OCI_HTYPE_SVCCTX);
  if (!svc || !svc->ses || !svc->ses->s) return OCI_INVALID_HANDLE;
  SvcUse use(svc);
  return guarded(errhp, nullptr, [&] { svc->ses->s->commit(); return OCI_SUCCESS; });
}

sword OCITransRollback(OCISvcCtx* svchp, OCIError* errhp, ub4) {
  FSvc* svc = as<FSvc>(svchp, OCI_HTYPE_SVCCTX);
  if (!svc || !svc->ses || !svc->ses->s) return OCI_INVALID_HANDLE;
  SvcUse use(svc);
  return guarded(errhp, nullptr, [&] { svc->ses->s->rollback(); return OCI_SUCCESS; });
}

// The one call meant for another thread while a call runs on the service
// context: it aborts that call (which then fails with ORA-01013).
sword OCIBreak(void* hndlp, OCIError* errhp) {
  FSvc* svc = as<FSvc>(hndlp, OCI_HTYPE_SVCCTX);
  if (!svc || !svc->srv || !errOf(errhp)) return OCI_INVALID_HANDLE;
  requireThreadedFor(svc);
  if (svc->srv->running > 0) {
    svc->srv->brk = true;
    // the server stops the statement it runs (a lock wait, a sleep, a long
    // query) and the call returns ORA-01013
    if (svc->ses && svc->ses->s) svc->ses->s->cancel();
  }
  return OCI_SUCCESS;
}

// Only for nonblocking mode, which no environment here uses.
sword OCIReset(void* hndlp, OCIError* errhp) {
  FSvc* svc = as<FSvc>(hndlp, OCI_HTYPE_SVCCTX);
  if (!svc || !svc->srv || !errOf(errhp)) return OCI_INVALID_HANDLE;
  return fail(errhp, 3128, QStringLiteral("connection is in blocking mode"));
}

sword OCIPing(OCISvcCtx* svchp, OCIError* errhp, ub4) {
  FSvc* svc = as<FSvc>(svchp, OCI_HTYPE_SVCCTX);
  if (!svc || !svc->ses || !svc->ses->s) return OCI_INVALID_HANDLE;
  SvcUse use(svc);
  return guarded(errhp, nullptr, [&] {
    if (!svc->ses->s->ping()) return fail(errhp, 3113, QStringLiteral("end-of-file on communication channel"));
    return OCI_SUCCESS;
  });
}

sword OCIServerVersion(void* hndlp, OCIError* errhp, OraText* bufp, ub4 bufsz, ub1 hndltype) {
  FSvc* svc = as<FSvc>(hndlp, hndltype == OCI_HTYPE_SVCCTX ? OCI_HTYPE_SVCCTX : 0);
  if (!svc || !svc->ses || !svc->ses->s || bufsz == 0) return OCI_INVALID_HANDLE;
  SvcUse use(svc);
  return guarded(errhp, nullptr, [&] {
    const QByteArray banner = "Oracle Database (stand-in) - Production\nVersion " + svc->ses->s->serverVersion().toUtf8();
    const size_t n = std::min<size_t>(size_t(banner.size()), size_t(bufsz - 1));
    memcpy(bufp, banner.constData(), n);
    bufp[n] = 0;
    return OCI_SUCCESS;
  });
}

sword OCILobGetLength2(OCISvcCtx* svchp, OCIError*, OCILobLocator* locp, oraub8* lenp) {
  FLob* lob = as<FLob>(locp, OCI_DTYPE_LOB);
  if (!lob) return OCI_INVALID_HANDLE;
  SvcUse use(as<FSvc>(svchp, OCI_HTYPE_SVCCTX));
  *lenp = lob->chars ? oraub8(QString::fromUtf8(lob->data).size()) : oraub8(lob->data.size());
  return OCI_SUCCESS;
}

sword OCILobRead2(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, oraub8* byte_amtp, oraub8* char_amtp, oraub8 offset,
                  void* bufp, oraub8 bufl, ub1 piece, void*, void*, ub2, ub1) {
  FLob* lob = as<FLob>(locp, OCI_DTYPE_LOB);
  if (!lob) return OCI_INVALID_HANDLE;
  SvcUse use(as<FSvc>(svchp, OCI_HTYPE_SVCCTX));
  if (piece != OCI_ONE_PIECE) return fail(errhp, 24801, QStringLiteral("illegal parameter value in OCI lob function"));
  if (offset < 1) return fail(errhp, 24801, QStringLiteral("illegal parameter value in OCI lob function"));
  if (lob->chars) {
    const QString s = QString::fromUtf8(lob->data);
    if (offset > oraub8(s.size())) { *byte_amtp = 0; *char_amtp = 0; return OCI_NO_DATA; }
    qsizetype want = *char_amtp ? qsizetype(*char_amtp) : s.size();
    QByteArray out = s.mid(qsizetype(offset - 1), want).toUtf8();
    // only whole characters that fit the buffer
    while (oraub8(out.size()) > bufl && want > 0) out = s.mid(qsizetype(offset - 1), --want).toUtf8();
    memcpy(bufp, out.constData(), size_t(out.size()));
    *byte_amtp = oraub8(out.size());
    *char_amtp = oraub8(QString::fromUtf8(out).size());
  } else {
    if (offset > oraub8(lob->data.size())) { *byte_amtp = 0; return OCI_NO_DATA; }
    const oraub8 want = std::min<oraub8>(*byte_amtp ? *byte_amtp : bufl, bufl);
    const QByteArray out = lob->data.mid(qsizetype(offset - 1), qsizetype(want));
    memcpy(bufp, out.constData(), size_t(out.size()));
    *byte_amtp = oraub8(out.size());
    if (char_amtp) *char_amtp = 0;
  }
  return OCI_SUCCESS;
}

sword OCILobWrite2(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, oraub8* byte_amtp, oraub8* char_amtp, oraub8 offset,
                   void* bufp, oraub8 buflen, ub1 piece, void*, void*, ub2, ub1 csfrm) {
  FLob* lob = as<FLob>(locp, OCI_DTYPE_LOB);
  if (!lob) return OCI_INVALID_HANDLE;
  SvcUse use(as<FSvc>(svchp, OCI_HTYPE_SVCCTX));
  if (piece != OCI_ONE_PIECE || offset < 1) return fail(errhp, 24801, QStringLiteral("illegal parameter value in OCI lob function"));
  const QByteArray in(static_cast<const char*>(bufp), qsizetype(std::min(buflen, *byte_amtp ? *byte_amtp : buflen)));
  if (lob->chars) {
    QString s = QString::fromUtf8(lob->data);
    const QString add = throughDatabaseCharset(QString::fromUtf8(in), csfrm);
    if (offset - 1 > oraub8(s.size())) s.resize(qsizetype(offset - 1), u' ');
    s = s.left(qsizetype(offset - 1)) + add + s.mid(qsizetype(offset - 1) + add.size());
    lob->data = s.toUtf8();
    if (char_amtp) *char_amtp = oraub8(add.size());
  } else {
    if (offset - 1 > oraub8(lob->data.size())) lob->data.resize(qsizetype(offset - 1), '\0');
    lob->data = lob->data.left(qsizetype(offset - 1)) + in + lob->data.mid(qsizetype(offset - 1) + in.size());
  }
  *byte_amtp = oraub8(in.size());
  return OCI_SUCCESS;
}

sword OCILobCreateTemporary(OCISvcCtx* svchp, OCIError*, OCILobLocator* locp, ub2, ub1, ub1 lobtype, boolean, ub2) {
  FLob* lob = as<FLob>(locp, OCI_DTYPE_LOB);
  if (!lob) return OCI_INVALID_HANDLE;
  SvcUse use(as<FSvc>(svchp, OCI_HTYPE_SVCCTX));
  lob->temp = true;
  lob->chars = lobtype == OCI_TEMP_CLOB;
  lob->data.clear();
  return OCI_SUCCESS;
}

sword OCILobFreeTemporary(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp) {
  FLob* lob = as<FLob>(locp, OCI_DTYPE_LOB);
  if (!lob) return OCI_INVALID_HANDLE;
  SvcUse use(as<FSvc>(svchp, OCI_HTYPE_SVCCTX));
  if (!lob->temp) return fail(errhp, 22275, QStringLiteral("invalid LOB locator specified"));
  lob->temp = false;
  lob->data.clear();
  return OCI_SUCCESS;
}

sword OCIDateTimeGetDate(void* hndl, OCIError*, const OCIDateTime* date, sb2* yr, ub1* mnth, ub1* dy) {
  auto* h = static_cast<const FHandle*>(static_cast<const void*>(date));
  if (!h || h->magic != kMagic || !datetimeContext(hndl)) return OCI_INVALID_HANDLE;
  const auto* dt = static_cast<const FDateTime*>(h);
  const QDate d = QDateTime::fromMSecsSinceEpoch(dt->ms, Qt::UTC).date();
  *yr = sb2(d.year());
  *mnth = ub1(d.month());
  *dy = ub1(d.day());
  return OCI_SUCCESS;
}

sword OCIDateTimeGetTime(void* hndl, OCIError*, OCIDateTime* datetime, ub1* hr, ub1* mm, ub1* ss, ub4* fsec) {
  auto* h = static_cast<FHandle*>(static_cast<void*>(datetime));
  if (!h || h->magic != kMagic || !datetimeContext(hndl)) return OCI_INVALID_HANDLE;
  const auto* dt = static_cast<const FDateTime*>(h);
  const QTime t = QDateTime::fromMSecsSinceEpoch(dt->ms, Qt::UTC).time();
  *hr = ub1(t.hour());
  *mm = ub1(t.minute());
  *ss = ub1(t.second());
  *fsec = dt->fsecNs;
  return OCI_SUCCESS;
}

}  // extern "C"

// Each entry point has the shape the driver calls it with.
static_assert(std::is_same_v<decltype(&OCIEnvNlsCreate), decltype(Api::EnvNlsCreate)>);
static_assert(std::is_same_v<decltype(&OCIHandleAlloc), decltype(Api::HandleAlloc)>);
static_assert(std::is_same_v<decltype(&OCIHandleFree), decltype(Api::HandleFree)>);
static_assert(std::is_same_v<decltype(&OCIDescriptorAlloc), decltype(Api::DescriptorAlloc)>);
static_assert(std::is_same_v<decltype(&OCIDescriptorFree), decltype(Api::DescriptorFree)>);
static_assert(std::is_same_v<decltype(&OCIAttrGet), decltype(Api::AttrGet)>);
static_assert(std::is_same_v<decltype(&OCIAttrSet), decltype(Api::AttrSet)>);
static_assert(std::is_same_v<decltype(&OCIParamGet), decltype(Api::ParamGet)>);
static_assert(std::is_same_v<decltype(&OCIErrorGet), decltype(Api::ErrorGet)>);
static_assert(std::is_same_v<decltype(&OCIServerAttach), decltype(Api::ServerAttach)>);
static_assert(std::is_same_v<decltype(&OCIServerDetach), decltype(Api::ServerDetach)>);
static_assert(std::is_same_v<decltype(&OCISessionBegin), decltype(Api::SessionBegin)>);
static_assert(std::is_same_v<decltype(&OCISessionEnd), decltype(Api::SessionEnd)>);
static_assert(std::is_same_v<decltype(&OCIStmtPrepare2), decltype(Api::StmtPrepare2)>);
static_assert(std::is_same_v<decltype(&OCIStmtRelease), decltype(Api::StmtRelease)>);
static_assert(std::is_same_v<decltype(&OCIStmtExecute), decltype(Api::StmtExecute)>);
static_assert(std::is_same_v<decltype(&OCIStmtFetch2), decltype(Api::StmtFetch2)>);
static_assert(std::is_same_v<decltype(&OCIBindByName), decltype(Api::BindByName)>);
static_assert(std::is_same_v<decltype(&OCIBindDynamic), decltype(Api::BindDynamic)>);
static_assert(std::is_same_v<decltype(&OCIDefineByPos), decltype(Api::DefineByPos)>);
static_assert(std::is_same_v<decltype(&OCIDefineDynamic), decltype(Api::DefineDynamic)>);
static_assert(std::is_same_v<decltype(&OCITransCommit), decltype(Api::TransCommit)>);
static_assert(std::is_same_v<decltype(&OCITransRollback), decltype(Api::TransRollback)>);
static_assert(std::is_same_v<decltype(&OCIBreak), decltype(Api::Break)>);
static_assert(std::is_same_v<decltype(&OCIReset), decltype(Api::Reset)>);
static_assert(std::is_same_v<decltype(&OCIPing), decltype(Api::Ping)>);
static_assert(std::is_same_v<decltype(&OCIServerVersion), decltype(Api::ServerVersion)>);
static_assert(std::is_same_v<decltype(&OCILobGetLength2), decltype(Api::LobGetLength2)>);
static_assert(std::is_same_v<decltype(&OCILobRead2), decltype(Api::LobRead2)>);
static_assert(std::is_same_v<decltype(&OCILobWrite2), decltype(Api::LobWrite2)>);
static_assert(std::is_same_v<decltype(&OCILobCreateTemporary), decltype(Api::LobCreateTemporary)>);
static_assert(std::is_same_v<decltype(&OCILobFreeTemporary), decltype(Api::LobFreeTemporary)>);
static_assert(std::is_same_v<decltype(&OCIDateTimeGetDate), decltype(Api::DateTimeGetDate)>);
static_assert(std::is_same_v<decltype(&OCIDateTimeGetTime), decltype(Api::DateTimeGetTime)>);
static_assert(std::is_same_v<decltype(&OCIClientVersion), decltype(Api::ClientVersion)>);
