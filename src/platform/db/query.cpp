#include "platform/db/query.h"

#include <charconv>
#include <cstring>
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/driver.h"
#include "platform/db/rowstore.h"
#include "platform/db/selectshape.h"
#include "platform/db/sqllex.h"
#include "platform/db/dbtypes.h"
#include <QTimeZone>
#include <cmath>

namespace kx::db {

// ---------------------------------------------------------------- values

namespace {

// Columns in the national character set take their values bound in it.
bool nationalColumn(const drv::ColumnDesc& c) {
  return c.oraType == QLatin1String("NVARCHAR2") || c.oraType == QLatin1String("NCHAR") || c.oraType == QLatin1String("NCLOB");
}

qint64 toNaiveMs(const QDateTime& dt) {
  return QDateTime(dt.date(), dt.time(), Qt::UTC).toMSecsSinceEpoch();
}
QDateTime fromNaiveMs(qint64 ms) {
  // Oracle dates carry no zone: the clock time is kept as it is, marked UTC
  // so that no local-time conversion (slow, and wrong across DST) applies.
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

QString dateText(const QDateTime& dt) {
  if (!dt.isValid()) return {};
  const QDate d = dt.date();
  const QTime t = dt.time();
  const bool midnight = t == QTime(0, 0);
  if (d.year() < 1 || d.year() > 9999) {
    return dt.toString(midnight ? QStringLiteral("yyyy/MM/dd") : QStringLiteral("yyyy/MM/dd hh:mm:ss"));
  }
  // Built digit by digit: a format string parsed per value costs a list fill
  // of many rows most of its time.
  return digitDateText(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), u'/', !midnight);
}

bool isDateKind(FieldType t) {
  return t == FieldType::ftDate || t == FieldType::ftDateTime || t == FieldType::ftOraTimeStamp;
}

// A date as the grid shows it ("2024/01/15", "2024/01/15 10:20:30") or in
// ISO form; invalid for anything else.
QDateTime shownDateValue(const QString& text) {
  const QString t = text.trimmed();
  if (t.size() < 8 || !t.at(0).isDigit()) return {};
  static const char* const forms[] = {"yyyy/MM/dd HH:mm:ss", "yyyy/MM/dd HH:mm:ss.zzz", "yyyy/MM/dd", "yyyy/M/d",
                                      "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"};
  for (const char* f : forms) {
    const QString form = QLatin1String(f);
    if (!form.contains(u'H')) {
      const QDate d = QDate::fromString(t, form);
      if (d.isValid()) return QDateTime(d, QTime(0, 0), Qt::UTC);
      continue;
    }
    const QDateTime dt = QDateTime::fromString(t, form);
    if (dt.isValid()) return QDateTime(dt.date(), dt.time(), Qt::UTC);
  }
  return {};
}

QString doubleText(double v) {
  if (std::isnan(v)) return QStringLiteral("Nan");
  if (std::isinf(v)) return v > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");
  return QString::number(v, 'g', 17 > 15 ? 15 : 17);
}

FieldType typeOfVariant(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: return FieldType::ftInteger;
    case QMetaType::LongLong: case QMetaType::ULongLong: return FieldType::ftLargeint;
    case QMetaType::Double: case QMetaType::Float: return FieldType::ftFloat;
    case QMetaType::QDateTime: case QMetaType::QDate: return FieldType::ftDateTime;
    case QMetaType::QByteArray: return FieldType::ftVarBytes;
    case QMetaType::Bool: return FieldType::ftInteger;
    default: return FieldType::ftWideString;
  }
}

QString variantText(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  switch (v.typeId()) {
    case QMetaType::QDateTime: return dateText(v.toDateTime());
    case QMetaType::QDate: return dateText(QDateTime(v.toDate(), QTime(0, 0)));
    case QMetaType::Double: case QMetaType::Float: return doubleText(v.toDouble());
    case QMetaType::QByteArray: return QString::fromLatin1(v.toByteArray().toHex().toUpper());
    default: return v.toString();
  }
}

}  // namespace

// ---------------------------------------------------------------- Param

bool Param::isNull() const { return !value_.isValid() || value_.isNull(); }
QVariant Param::value() const { return value_; }
void Param::setValue(const QVariant& v) {
  value_ = v;
  if (type_ == FieldType::ftUnknown && v.isValid() && !v.isNull()) type_ = typeOfVariant(v);
}
void Param::clear() { value_ = QVariant(); }
void Param::setAsString(const QString& s) { type_ = FieldType::ftString; value_ = s; }
void Param::setAsWideString(const QString& s, int size) { type_ = FieldType::ftWideString; value_ = s; if (size > 0) size_ = size; }
void Param::setAsInteger(int v) { type_ = FieldType::ftInteger; value_ = v; }
void Param::setAsLargeInt(qint64 v) { type_ = FieldType::ftLargeint; value_ = v; }
void Param::setAsFloat(double v) { type_ = FieldType::ftFloat; value_ = v; }
void Param::setAsFMTBcd(const QString& t) { type_ = FieldType::ftFMTBcd; value_ = t; }
void Param::setAsDateTime(const QDateTime& v) { type_ = FieldType::ftDateTime; value_ = v; }
void Param::setAsBytes(const QByteArray& v) { type_ = FieldType::ftVarBytes; value_ = v; }
void Param::setAsClob(const QString& s) { type_ = FieldType::ftOraClob; value_ = s; }
void Param::setAsBlob(const QByteArray& v) { type_ = FieldType::ftOraBlob; value_ = v; }
QString Param::asString() const { return variantText(value_); }
int Param::asInteger() const { return value_.toInt(); }
qint64 Param::asLargeInt() const { return value_.toLongLong(); }
double Param::asFloat() const { return value_.toDouble(); }
QDateTime Param::asDateTime() const { return value_.toDateTime(); }
QByteArray Param::asBytes() const {
  return value_.typeId() == QMetaType::QByteArray ? value_.toByteArray() : value_.toString().toUtf8();
}
void Param::setArraySize(int n) { values_.resize(size_t(std::max(0, n))); }
QVariant Param::valueAt(int row) const { return row >= 0 && row < int(values_.size()) ? values_[size_t(row)] : QVariant(); }
void Param::setValueAt(int row, const QVariant& v) {
  if (row >= int(values_.size())) values_.resize(size_t(row) + 1);
  values_[size_t(row)] = v;
  if (type_ == FieldType::ftUnknown && v.isValid() && !v.isNull()) type_ = typeOfVariant(v);
}

Param* Params::findParam(const QString& name) {
  QString n = name.startsWith(u':') ? name.mid(1) : name;
  for (auto& p : items_) if (p->name().compare(n, Qt::CaseInsensitive) == 0) return p.get();
  return nullptr;
}
Param& Params::paramByName(const QString& name) {
  if (Param* p = findParam(name)) return *p;
  throw EDbError(QStringLiteral("パラメータ '%1' が見つかりません。").arg(name), EDbError::InvalidParams);
}
Param& Params::add(const QString& name, FieldType t, ParamType dir) {
  items_.push_back(std::make_unique<Param>(name.startsWith(u':') ? name.mid(1) : name));
  items_.back()->setDataType(t);
  items_.back()->setParamType(dir);
  return *items_.back();
}
void Params::setArraySize(int n) { for (auto& p : items_) p->setArraySize(n); }
int Params::arraySize() const { return items_.empty() ? 0 : items_.front()->arraySize(); }

// ---------------------------------------------------------------- Query::Impl

struct Query::Impl {
  Query* self = nullptr;
  Connection* conn = nullptr;
  QueryOptions opt;
  QString sql;
  Params params;
  QStringList macroNames, macroValues;

  std::unique_ptr<drv::Cursor> cur;
  QString preparedText;
  StatementKind kind = StatementKind::skUnknown;
  bool isPrepared = false;

  // result
  bool active = false;
  std::vector<drv::ColumnDesc> cols;
  std::vector<std::unique_ptr<Field>> fields;
  RowStore store;
  // Rows of a fetch running on the connection's worker: windows may read
  // the store meanwhile, so they reach it when the fetch is over.
  std::unique_ptr<RowStore> batch;
  // A call of this query is running; the UI thread may handle events meanwhile.
  int calling = 0;
  struct Calling {
    int& n;
    explicit Calling(int& c) : n(c) { ++n; }
    ~Calling() { --n; }
  };
  bool fetchedAll = false;
  int row = -1;           // current row, 0-based
  bool eof = true, bof = true;
  int decoded = -1;
  // The decoded cells of the current row while browsing, for the fields'
  // inlined readers; null whenever the row, the state or the rows change
  // (set again by the next read).
  const RowStore::Cell* current = nullptr;
  int passed = 0;         // rows let go by a forward-only query
  std::vector<RowStore::Cell> cells;
  bool charSizes = false;
  bool mapHugeMemo = false;
  qint64 affected = 0;
  int infoCode = 0;
  QString infoText;

  // editing
  DataSetState state = DataSetState::dsInactive;
  std::vector<QVariant> editValues;
  std::vector<bool> editChanged;
  int editRow = -1;
  bool shapeDone = false;
  SelectShape shape;
  QString updOwner, updTable;
  int rowIdCol = -1;
  std::vector<int> keyCols;
  QString tableReason;
  std::vector<QString> colReason;
  bool cached = false;
  std::vector<JournalEntry> journal;
  std::vector<QString> rowIds;   // for rows whose ROWID is not in the result (inserted)

  Connection& connection() {
    if (!conn) throw EDbError(QStringLiteral("クエリに接続が設定されていません。"), EDbError::NotConnected);
    if (!conn->connected()) throw EDbError(QStringLiteral("データベースに接続されていません。"), EDbError::NotConnected);
    return *conn;
  }

  QString expanded() const {
    QString s = sql;
    if (opt.macroExpand) s = lex::expandMacros(s, macroNames, macroValues);
    if (opt.escapeExpand) s = lex::expandEscapes(s);
    return s;
  }

  void rebuildParams() {
    if (!opt.paramCreate) return;
    Params old;
    std::swap(old, params);
    for (const QString& n : lex::bindNames(expanded())) {
      Param& p = params.add(n);
      if (Param* o = old.findParam(n)) p = *o;
    }
  }

  // A block with a REF CURSOR out parameter: its rows are the result.
  bool cursorOut() const {
    for (int i = 0; i < params.count(); ++i)
      if (params[i].dataType() == FieldType::ftCursor && params[i].paramType() != ParamType::ptInput) return true;
    return false;
  }

  std::vector<drv::BindValue> binds(int iterations) const {
    std::vector<drv::BindValue> out;
    for (int i = 0; i < params.count(); ++i) {
      const Param& p = params[i];
      drv::BindValue b;
      b.name = p.name();
      b.dir = p.paramType();
      b.size = p.size();
      b.national = p.national();
      b.type = p.dataType();
      if (b.type == FieldType::ftUnknown) b.type = p.isNull() ? FieldType::ftString : typeOfVariant(p.value());
      if (iterations > 0) {
        for (int r = 0; r < iterations; ++r) b.array.push_back(p.valueAt(r));
      } else {
        b.value = p.value();
      }
      out.push_back(std::move(b));
    }
    return out;
  }

  void traceStmt(TraceEvent::Kind k, const QString& text, const std::vector<drv::BindValue>& bs, qint64 rows = -1) {
    if (!conn || !conn->tracing()) return;
    TraceEvent ev;
    ev.kind = k;
    ev.text = text;
    ev.rows = rows;
    for (const auto& b : bs) {
      TraceBind tb;
      tb.name = b.name;
      tb.type = fieldTypeName(b.type);
      tb.dir = b.dir == ParamType::ptOutput ? QStringLiteral("OUT")
             : b.dir == ParamType::ptInputOutput ? QStringLiteral("IN/OUT")
             : b.dir == ParamType::ptResult ? QStringLiteral("RESULT") : QStringLiteral("IN");
      auto one = [&](const QVariant& v) {
        if (!v.isValid() || v.isNull()) return QStringLiteral("(null)");
        if (isLobType(b.type)) return QStringLiteral("(LOB %1)").arg(v.typeId() == QMetaType::QByteArray ? v.toByteArray().size() : v.toString().size());
        return variantText(v);
      };
      if (!b.array.empty()) {
        QStringList xs;
        for (const auto& v : b.array) xs << one(v);
        tb.value = u'[' + xs.join(QStringLiteral(", ")) + u']';
      } else {
        tb.value = one(b.value);
      }
      ev.binds.push_back(tb);
    }
    conn->trace(ev);
  }

  void traceError(const EOCINativeException& e) {
    if (!conn) return;
    TraceEvent ev;
    ev.kind = TraceEvent::Error;
    ev.text = e.message();
    ev.errorCode = e.code();
    conn->trace(ev);
  }

  void closeResult() {
    if (calling)
      throw EDbError(QStringLiteral("このクエリは SQL を実行中のため閉じられません。"), EDbError::Busy);
    if (cur) {
      try { cur->close(); } catch (...) {}
    }
    cur.reset();
    isPrepared = false;
    active = false;
    fields.clear();
    cols.clear();
    store.reset(0);
    batch.reset();
    row = -1;
    passed = 0;
    eof = bof = true;
    decoded = -1;
    current = nullptr;
    state = DataSetState::dsInactive;
    shapeDone = false;
    journal.clear();
    rowIds.clear();
    editValues.clear();
    editChanged.clear();
  }

  void doPrepare() {
    Connection& c = connection();
    if (isPrepared && cur && preparedText == expanded()) return;
    preparedText = expanded();
    if (preparedText.trimmed().isEmpty())
      throw EDbError(QStringLiteral("SQL 文が空です。"), EDbError::InvalidParams);
    cur = c.session()->newCursor();
    traceStmt(TraceEvent::Prepare, preparedText, {});
    kind = cur->prepare(preparedText);
    isPrepared = true;
  }

  // Runs the statement; returns whether it produced rows.
  bool run(int iterations, bool wantRows) {
    Connection& c = connection();
    auto bs = binds(iterations);
    drv::ExecResult res;
    Calling inCall(calling);
    c.withReconnect([&] {
      // a reconnect leaves the old cursor behind
      if (cur && isPrepared && c.session()) {
        // nothing
      }
      isPrepared = false;
      cur.reset();
      doPrepare();
      if (wantRows && kind != StatementKind::skSelect && !(kind == StatementKind::skPLSQL && cursorOut()))
        throw EDbError(QStringLiteral("この文は結果セットを返しません: %1").arg(preparedText.left(200)), EDbError::InvalidParams);
      drv::ExecOptions eo;
      eo.iterations = iterations;
      eo.autoCommit = c.autoCommit();
      eo.deferLobs = opt.deferLobs;
      eo.timeoutMs = opt.commandTimeoutMs;
      traceStmt(wantRows ? TraceEvent::Open : TraceEvent::Execute, preparedText, bs);
      try {
        res = cur->execute(bs, eo);
      } catch (const EOCINativeException& e) {
        if (e.rowIndex() > 0 || iterations > 0) affected = e.rowIndex() > 0 ? e.rowIndex() : 0;
        traceError(e);
        throw;
      }
    });
    affected = res.rowsAffected;
    infoCode = res.infoCode;
    infoText = res.infoText;
    if (kind == StatementKind::skDML || kind == StatementKind::skPLSQL) c.noteDml();
    else if (kind != StatementKind::skSelect) c.noteSavepointStatement(preparedText);
    // out values back into the parameters
    for (size_t i = 0; i < bs.size() && int(i) < params.count(); ++i) {
      Param& p = params[int(i)];
      if (p.paramType() != ParamType::ptInput && p.paramType() != ParamType::ptUnknown) p.setValue(bs[i].value);
    }
    return res.hasRows;
  }

  void setupFields() {
    cols = cur->columns();
    fields.clear();
    for (int i = 0; i < int(cols.size()); ++i) {
      fields.push_back(std::unique_ptr<Field>(new Field(self, i, &current)));
      if (mapHugeMemo && cols[size_t(i)].type == FieldType::ftMemo) cols[size_t(i)].type = FieldType::ftWideMemo;
    }
    store.reset(int(cols.size()));
    cells.assign(cols.size(), {});
    current = nullptr;
    colReason.assign(cols.size(), QString());
  }

  bool fetchMore() {
    if (fetchedAll || !cur) return false;
    current = nullptr;
    int n = 0;
    Connection& c = connection();
    const int maxRows = std::max(1, opt.rowsetSize);
    if (!c.callsOnWorker()) {
      c.runCall([&] { n = cur->fetch(store, maxRows); });
    } else {
      // what the window shows may be read (painted) while the rows come
      if (!batch) batch = std::make_unique<RowStore>();
      batch->startBatchAfter(store);
      const int keepRow = row;
      const bool keepEof = eof, keepBof = bof;
      drv::Cursor* fetching = cur.get();
      RowStore* into = batch.get();
      Calling inCall(calling);
      try {
        c.runCall([&] { n = fetching->fetch(*into, maxRows); });
      } catch (...) {
        row = keepRow, eof = keepEof, bof = keepBof;
        throw;
      }
      row = keepRow, eof = keepEof, bof = keepBof;
      store.appendRows(*batch);
    }
    if (n == 0) fetchedAll = true;
    return n > 0;
  }

  void fetchAllRows() { while (fetchMore()) {} }

  const RowStore::Cell& cell(int col) {
    if (row < 0 || row >= store.rowCount())
      throw EDbError(QStringLiteral("現在のレコードがありません。"));
    if (decoded != row) {
      store.decode(row, cells.data());
      decoded = row;
    }
    return cells[size_t(col)];
  }

  bool hasRow() const { return active && row >= 0 && row < store.rowCount(); }

  QVariant cellValue(int col) {
    if (state != DataSetState::dsBrowse && state != DataSetState::dsInactive && editRow >= -1 &&
        (state == DataSetState::dsInsert || state == DataSetState::dsEdit) && col < int(editValues.size()))
      return editValues[size_t(col)];
    if (!hasRow()) return QVariant();
    const RowStore::Cell& c = cell(col);
    const FieldType ft = cols[size_t(col)].type;
    switch (c.kind) {
      case RowStore::kNull: return QVariant();
      case RowStore::kText: return QString::fromUtf8(c.data, int(c.len));
      case RowStore::kDecimal: return QString::fromLatin1(c.data, int(c.len));
      case RowStore::kScaled: {
        char t[RowStore::kScaledTextMax];
        return QString::fromLatin1(c.scaledText(t));
      }
      case RowStore::kInt:
        if (ft == FieldType::ftFMTBcd || ft == FieldType::ftBCD) return QString::number(c.toInt());
        return c.toInt();
      case RowStore::kDouble: return c.toDouble();
      case RowStore::kDateTime: return fromNaiveMs(c.dateMs());
      case RowStore::kBytes: return QByteArray(c.data, int(c.len));
      case RowStore::kLob: {
        drv::LobLocator* l = store.lob(c.lobIndex());
        QByteArray b;
        if (l) {
          if (conn) conn->runCall([&] { b = l->readAll(); });
          else b = l->readAll();
        }
        if (l && l->isCharacter()) return QString::fromUtf8(b);
        return b;
      }
    }
    return QVariant();
  }

  bool cellIsNull(int col) {
    if ((state == DataSetState::dsInsert || state == DataSetState::dsEdit) && col < int(editValues.size())) {
      const QVariant& v = editValues[size_t(col)];
      return !v.isValid() || v.isNull();
    }
    if (!hasRow()) return true;
    return cell(col).kind == RowStore::kNull;
  }

  // ---- updatability

  void analyze() {
    if (shapeDone) return;
    shapeDone = true;
    tableReason.clear();
    rowIdCol = -1;
    keyCols.clear();
    colReason.assign(cols.size(), QString());
    // a column shown only as its type's name holds no value to write back
    for (size_t i = 0; i < cols.size(); ++i)
      if (cols[i].placeholderOnly) colReason[i] = QStringLiteral("この型の列は読み出せないため変更できません。");
    if (opt.readOnly) { tableReason = QStringLiteral("読み取り専用のクエリです。"); return; }
    shape = analyzeSelect(preparedText);
    switch (shape.reason) {
      case SelectShape::Ok: break;
      case SelectShape::Join: tableReason = QStringLiteral("複数の表を結合した結果のため更新できません。"); return;
      case SelectShape::Aggregate: tableReason = QStringLiteral("集計または DISTINCT の結果のため更新できません。"); return;
      case SelectShape::SetOperation: tableReason = QStringLiteral("集合演算の結果のため更新できません。"); return;
      default: tableReason = QStringLiteral("単一の表の問い合わせではないため更新できません。"); return;
    }
    // map select items onto result columns; a star takes what the others leave
    int stars = 0, others = 0;
    for (auto& it : shape.items) (it.kind == SelectShape::Item::Star ? stars : others)++;
    const int starCols = stars ? (int(cols.size()) - others) / stars : 0;
    int c = 0;
    for (auto& it : shape.items) {
      if (it.kind == SelectShape::Item::Star) {
        for (int k = 0; k < starCols && c < int(cols.size()); ++k, ++c) {}
      } else if (c < int(cols.size())) {
        if (it.kind == SelectShape::Item::RowId) { if (rowIdCol < 0) rowIdCol = c; colReason[size_t(c)] = QStringLiteral("ROWID は変更できません。"); }
        if (it.kind == SelectShape::Item::Expression) colReason[size_t(c)] = QStringLiteral("式の列のため変更できません。");
        ++c;
      }
    }
    updOwner = shape.owner;
    updTable = shape.table;
    if (updOwner.isEmpty()) {
      updOwner = conn ? conn->params().value(QStringLiteral("User_Name")) : QString();
      if (updOwner.startsWith(u'"')) updOwner = updOwner.mid(1, updOwner.size() - 2);
      else updOwner = updOwner.toUpper();
    }
    if (rowIdCol < 0) {
      // no ROWID: the primary key will do, when all its columns are there
      try {
        Query q(conn);
        q.setExpansion(false);
        q.options().paramCreate = true;
        q.setSQL(QStringLiteral("SELECT CC.COLUMN_NAME FROM ALL_CONSTRAINTS C, ALL_CONS_COLUMNS CC "
                                "WHERE C.OWNER = :OWNER AND C.TABLE_NAME = :TNAME AND C.CONSTRAINT_TYPE = 'P' "
                                "AND CC.OWNER = C.OWNER AND CC.CONSTRAINT_NAME = C.CONSTRAINT_NAME ORDER BY CC.POSITION"));
        q.paramByName(QStringLiteral("OWNER")).setAsString(updOwner);
        q.paramByName(QStringLiteral("TNAME")).setAsString(updTable);
        q.open();
        for (; !q.eof(); q.next()) {
          const QString kc = q.field(0).asString();
          int found = -1;
          for (int i = 0; i < int(cols.size()); ++i)
            if (cols[size_t(i)].name == kc && colReason[size_t(i)].isEmpty()) found = i;
          if (found < 0) { keyCols.clear(); break; }
          keyCols.push_back(found);
        }
      } catch (const EDbError&) {
        keyCols.clear();
      }
      if (keyCols.empty()) tableReason = QStringLiteral("結果に ROWID（または主キー）がないため更新できません。");
    }
  }

  QString qualifiedTable() const {
    auto q = [](const QString& n) -> QString { return u'"' + QString(n).replace(u'"', QStringLiteral("\"\"")) + u'"'; };
    return q(updOwner) + u'.' + q(updTable);
  }

  std::vector<QVariant> currentRowValues() {
    std::vector<QVariant> v;
    for (int i = 0; i < int(cols.size()); ++i) v.push_back(cellValue(i));
    return v;
  }

  // Writes one journal entry to the server.
  void apply(JournalEntry& e) {
    auto qn = [](const QString& n) -> QString { return u'"' + QString(n).replace(u'"', QStringLiteral("\"\"")) + u'"'; };
    Query q(conn);
    q.setExpansion(false);
    q.options().paramCreate = false;
    QString text;
    Params& ps = q.params();
    auto whereKey = [&]() -> QString {
      if (rowIdCol >= 0 || !e.rowId.isEmpty()) {
        ps.add(QStringLiteral("KX_RID")).setAsString(e.rowId);
        return QStringLiteral(" WHERE ROWID = :KX_RID");
      }
      QStringList conds;
      for (size_t k = 0; k < keyCols.size(); ++k) {
        const int c = keyCols[k];
        const QString pn = QStringLiteral("KX_K%1").arg(k);
        Param& p = ps.add(pn, cols[size_t(c)].type);
        p.setNational(nationalColumn(cols[size_t(c)]));
        p.setValue(e.oldRow[size_t(c)]);
        conds << qn(cols[size_t(c)].name) + QStringLiteral(" = :") + pn;
      }
      return QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    };
    if (e.kind == UpdateKind::ukModify) {
      QStringList sets;
      for (int i = 0; i < int(cols.size()); ++i) {
        if (!e.changed[size_t(i)] || !colReason[size_t(i)].isEmpty()) continue;
        const QString pn = QStringLiteral("KX_%1").arg(i);
        Param& p = ps.add(pn, cols[size_t(i)].type);
        p.setNational(nationalColumn(cols[size_t(i)]));
        p.setValue(e.newRow[size_t(i)]);
        sets << qn(cols[size_t(i)].name) + QStringLiteral(" = :") + pn;
      }
      if (sets.isEmpty()) return;
      text = QStringLiteral("UPDATE ") + qualifiedTable() + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
      text += whereKey();
    } else if (e.kind == UpdateKind::ukDelete) {
      text = QStringLiteral("DELETE FROM ") + qualifiedTable();
      text += whereKey();
    } else {
      QStringList names, vals;
      for (int i = 0; i < int(cols.size()); ++i) {
        if (!e.changed[size_t(i)] || !colReason[size_t(i)].isEmpty()) continue;
        const QString pn = QStringLiteral("KX_%1").arg(i);
        Param& p = ps.add(pn, cols[size_t(i)].type);
        p.setNational(nationalColumn(cols[size_t(i)]));
        p.setValue(e.newRow[size_t(i)]);
        names << qn(cols[size_t(i)].name);
        vals << u':' + pn;
      }
      text = QStringLiteral("INSERT INTO ") + qualifiedTable() + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
             QStringLiteral(") VALUES (") + vals.join(QStringLiteral(", ")) + QStringLiteral(")");
      if (rowIdCol >= 0) {
        text += QStringLiteral(" RETURNING ROWID INTO :KX_RID");
        Param& r = ps.add(QStringLiteral("KX_RID"), FieldType::ftString, ParamType::ptOutput);
        r.setSize(64);
      }
    }
    q.setSQL(text);
    q.execute();
    if (e.kind != UpdateKind::ukInsert && q.rowsAffected() != 1)
      throw EDbError(QStringLiteral("更新対象の行が見つかりません（他のユーザーによって変更または削除された可能性があります）。"),
                     EDbError::NotUpdatable);
    if (e.kind == UpdateKind::ukInsert && rowIdCol >= 0) e.rowId = ps.paramByName(QStringLiteral("KX_RID")).asString();
  }

  // Date texts in the session's format become the dates the server reads
  // from them, so the record kept shows what is stored (and a text the
  // server cannot read fails here, before anything is written).
  void resolveDateTexts() {
    for (size_t i = 0; i < cols.size() && i < editValues.size(); ++i) {
      if (i >= editChanged.size() || !editChanged[i] || !isDateKind(cols[i].type)) continue;
      const QVariant& v = editValues[i];
      if (v.typeId() != QMetaType::QString) continue;
      const QString text = v.toString();
      if (text.trimmed().isEmpty()) continue;
      const QDateTime shown = shownDateValue(text);
      if (shown.isValid()) {
        editValues[i] = shown;
        continue;
      }
      const QString type = cols[i].oraType.toUpper();
      if (!conn || type.contains(QLatin1String("TIME ZONE"))) continue;
      Query q(conn);
      q.setExpansion(false);
      q.options().paramCreate = false;
      q.params().add(QStringLiteral("KX_V"), FieldType::ftString).setAsString(text);
      q.setSQL(type.startsWith(QLatin1String("TIMESTAMP")) ? QStringLiteral("SELECT TO_TIMESTAMP(:KX_V) FROM DUAL")
                                                            : QStringLiteral("SELECT TO_DATE(:KX_V) FROM DUAL"));
      q.open();
      editValues[i] = q.eof() || q.field(0).isNull() ? QVariant() : QVariant(q.field(0).asDateTime());
    }
  }

  void encodeRow(const std::vector<QVariant>& vals) {
    store.beginRow();
    for (int i = 0; i < int(cols.size()); ++i) {
      const QVariant& v = vals[size_t(i)];
      const FieldType ft = cols[size_t(i)].type;
      if (!v.isValid() || v.isNull()) { store.addNull(); continue; }
      switch (ft) {
        case FieldType::ftDateTime: case FieldType::ftDate: case FieldType::ftOraTimeStamp: {
          QDateTime dt = v.typeId() == QMetaType::QDateTime ? v.toDateTime()
                                                            : QDateTime::fromString(v.toString(), Qt::ISODate);
          if (!dt.isValid()) dt = QDateTime::fromString(v.toString(), QStringLiteral("yyyy/MM/dd hh:mm:ss"));
          if (!dt.isValid()) dt = QDateTime(QDate::fromString(v.toString(), QStringLiteral("yyyy/MM/dd")), QTime(0, 0));
          store.addDateTime(toNaiveMs(dt));
          break;
        }
        case FieldType::ftFloat: store.addDouble(v.toDouble()); break;
        case FieldType::ftInteger: case FieldType::ftLargeint: case FieldType::ftSmallint: store.addInt(v.toLongLong()); break;
        case FieldType::ftFMTBcd: case FieldType::ftBCD: {
          const QByteArray b = v.toString().toLatin1();
          store.addDecimal(b.constData(), uint32_t(b.size()));
          break;
        }
        case FieldType::ftBytes: case FieldType::ftVarBytes: case FieldType::ftOraBlob: case FieldType::ftBlob: {
          const QByteArray b = v.toByteArray();
          store.addBytes(b.constData(), uint32_t(b.size()));
          break;
        }
        default: store.addText(v.toString());
      }
    }
  }
};

// ---------------------------------------------------------------- Query

Query::Query(Connection* conn) : d(new Impl) {
  d->self = this;
  d->conn = conn;
}
Query::~Query() {
  try { d->closeResult(); } catch (...) {}
}

void Query::setConnection(Connection* conn) { close(); d->conn = conn; }
Connection* Query::connection() const { return d->conn; }
QueryOptions& Query::options() { return d->opt; }
void Query::setExpansion(bool on) {
  d->opt.macroCreate = d->opt.macroExpand = d->opt.escapeExpand = d->opt.paramCreate = on;
  if (!on) d->params.clear();
}

void Query::setSQL(const QString& sql) {
  close();
  d->sql = sql;
  d->isPrepared = false;
  d->kind = StatementKind::skUnknown;
  d->rebuildParams();
}
const QString& Query::sql() const { return d->sql; }
Params& Query::params() { return d->params; }
void Query::setMacro(const QString& name, const QString& value) {
  for (int i = 0; i < d->macroNames.size(); ++i)
    if (d->macroNames[i].compare(name, Qt::CaseInsensitive) == 0) { d->macroValues[i] = value; return; }
  d->macroNames << name;
  d->macroValues << value;
}
QString Query::expandedSQL() const { return d->expanded(); }

void Query::prepare() {
  d->connection().withReconnect([&] { d->doPrepare(); });
}
bool Query::prepared() const { return d->isPrepared; }
StatementKind Query::kind() {
  if (!d->isPrepared) prepare();
  return d->kind;
}

void Query::open() {
  if (d->active) return;
  d->charSizes = reportCharColumnSize();
  d->mapHugeMemo = d->conn && d->conn->mapHugeMemoToWideMemo();
  d->fetchedAll = false;
  d->run(0, true);
  d->setupFields();
  d->active = true;
  d->state = DataSetState::dsBrowse;
  d->row = 0;
  d->fetchMore();
  d->eof = d->store.rowCount() == 0;
  d->bof = true;
  if (d->eof) d->row = -1;
  d->traceStmt(TraceEvent::Fetch, d->preparedText, {}, d->store.rowCount());
}

void Query::execute(int arraySize) {
  close();
  d->affected = 0;
  const bool rows = d->run(arraySize, false);
  if (rows && d->cur) d->cur->close();
  d->isPrepared = false;
  d->cur.reset();
}

void Query::run() {
  if (kind() == StatementKind::skSelect || (kind() == StatementKind::skPLSQL && d->cursorOut())) open();
  else execute();
}

qint64 Query::rowsAffected() const { return d->affected; }
int Query::infoCode() const { return d->infoCode; }
QString Query::infoText() const { return d->infoText; }

void Query::close() { d->closeResult(); }
bool Query::active() const { return d->active; }
DataSetState Query::state() const { return d->state; }

void Query::cancel() {
  d->current = nullptr;
  if (d->state == DataSetState::dsEdit || d->state == DataSetState::dsInsert) {
    d->state = DataSetState::dsBrowse;
    d->editValues.clear();
    d->editChanged.clear();
    d->decoded = -1;
    d->current = nullptr;
  }
}

static void requireBrowse(Query::Impl* d) {
  if (!d->active) throw EDbError(QStringLiteral("クエリが開かれていません。"));
}

void Query::first() {
  requireBrowse(d.get());
  d->current = nullptr;
  if (d->state != DataSetState::dsBrowse) post();
  d->row = d->store.rowCount() > 0 ? 0 : -1;
  d->eof = d->row < 0;
  d->bof = true;
}

bool Query::next() {
  requireBrowse(d.get());
  d->current = nullptr;
  if (d->state != DataSetState::dsBrowse) post();
  if (d->eof) return false;
  if (d->row + 1 >= d->store.rowCount()) {
    if (d->opt.forwardOnly && !d->fetchedAll && d->store.rowCount() > 0 && !d->calling) {
      d->passed += d->store.rowCount();
      d->store.reset(int(d->cols.size()));
      d->row = -1;
      d->decoded = -1;
      d->current = nullptr;
    }
    d->fetchMore();
  }
  if (d->row + 1 < d->store.rowCount()) {
    ++d->row;
    d->bof = false;
    return true;
  }
  d->eof = true;
  return false;
}

void Query::prior() {
  requireBrowse(d.get());
  d->current = nullptr;
  if (d->state != DataSetState::dsBrowse) post();
  if (d->row > 0) { --d->row; d->eof = false; }
  else d->bof = true;
}

void Query::last() {
  requireBrowse(d.get());
  d->current = nullptr;
  if (d->state != DataSetState::dsBrowse) post();
  d->fetchAllRows();
  d->row = d->store.rowCount() - 1;
  d->eof = d->row < 0;
  d->bof = d->row <= 0;
}

bool Query::eof() const { return !d->active || d->eof; }
bool Query::bof() const { return !d->active || d->bof; }
bool Query::isEmpty() { return !d->active || d->store.rowCount() == 0; }
int Query::recNo() const { return d->active && d->row >= 0 ? d->passed + d->row + 1 : 0; }
void Query::setRecNo(int n) {
  requireBrowse(d.get());
  d->current = nullptr;
  while (n > d->store.rowCount() && d->fetchMore()) {}
  if (n < 1 || n > d->store.rowCount()) throw EDbError(QStringLiteral("レコード番号 %1 は範囲外です。").arg(n));
  d->row = n - 1;
  d->eof = false;
  d->bof = n == 1;
}
int Query::recordCount() {
  if (!d->active) return 0;
  d->fetchAllRows();
  return d->store.rowCount();
}
int Query::fetchedCount() const { return d->store.rowCount(); }
void Query::fetchAll() { if (d->active) d->fetchAllRows(); }

int Query::fieldCount() const { return int(d->fields.size()); }
const RowStore::Cell* Query::browseCells() {
  if (d->state != DataSetState::dsBrowse || !d->hasRow() || d->cols.empty()) return nullptr;
  d->cell(0);  // decodes the row
  return d->cells.data();
}

const RowStore* Query::browseStore() const {
  if (d->state != DataSetState::dsBrowse || !d->active || d->cols.empty()) return nullptr;
  return &d->store;
}

Field& Query::field(int i) {
  if (i < 0 || i >= int(d->fields.size())) throw EDbError(QStringLiteral("フィールド番号 %1 は範囲外です。").arg(i));
  return *d->fields[size_t(i)];
}
Field* Query::findField(const QString& name) {
  for (auto& f : d->fields) if (d->cols[size_t(f->index())].name.compare(name, Qt::CaseInsensitive) == 0) return f.get();
  return nullptr;
}
Field& Query::fieldByName(const QString& name) {
  if (Field* f = findField(name)) return *f;
  throw EDbError(QStringLiteral("フィールド '%1' が見つかりません。").arg(name));
}
QStringList Query::fieldNames() const {
  QStringList out;
  for (auto& c : d->cols) out << c.name;
  return out;
}

// ---- editing

bool Query::canModify() {
  if (!d->active) return false;
  d->analyze();
  return d->tableReason.isEmpty();
}
QString Query::readOnlyReason() {
  if (!d->active) return QStringLiteral("クエリが開かれていません。");
  d->analyze();
  return d->tableReason;
}
QString Query::updateTableName() {
  if (!d->active) return {};
  d->analyze();
  return d->updTable.isEmpty() ? QString() : d->updOwner + u'.' + d->updTable;
}

static void requireModifiable(Query& q, Query::Impl* d) {
  if (!q.canModify()) throw EDbError(d->tableReason, EDbError::NotUpdatable);
}

void Query::edit() {
  d->current = nullptr;
  requireModifiable(*this, d.get());
  if (d->state == DataSetState::dsEdit || d->state == DataSetState::dsInsert) return;
  if (!d->hasRow()) throw EDbError(QStringLiteral("編集するレコードがありません。"));
  d->editValues = d->currentRowValues();
  d->editChanged.assign(d->cols.size(), false);
  d->editRow = d->row;
  d->state = DataSetState::dsEdit;
}

void Query::insert() {
  d->current = nullptr;
  requireModifiable(*this, d.get());
  if (d->state != DataSetState::dsBrowse) post();
  d->editValues.assign(d->cols.size(), QVariant());
  d->editChanged.assign(d->cols.size(), false);
  d->editRow = d->row;
  d->state = DataSetState::dsInsert;
}

void Query::deleteRecord() {
  d->current = nullptr;
  requireModifiable(*this, d.get());
  if (d->state == DataSetState::dsInsert) { cancel(); return; }
  if (d->state == DataSetState::dsEdit) cancel();
  if (!d->hasRow()) throw EDbError(QStringLiteral("削除するレコードがありません。"));
  JournalEntry e;
  e.kind = UpdateKind::ukDelete;
  e.oldRow = d->currentRowValues();
  e.changed.assign(d->cols.size(), false);
  if (d->rowIdCol >= 0) e.rowId = variantText(e.oldRow[size_t(d->rowIdCol)]);
  if (!d->cached) d->apply(e);
  d->journal.push_back(e);
  d->store.removeRow(d->row);
  d->decoded = -1;
  d->current = nullptr;
  if (d->row >= d->store.rowCount()) {
    d->fetchMore();
    if (d->row >= d->store.rowCount()) { d->row = d->store.rowCount() - 1; d->eof = d->row < 0; }
  }
}

void Query::post() {
  d->current = nullptr;
  if (d->state != DataSetState::dsEdit && d->state != DataSetState::dsInsert) return;
  JournalEntry e;
  e.kind = d->state == DataSetState::dsEdit ? UpdateKind::ukModify : UpdateKind::ukInsert;
  if (e.kind == UpdateKind::ukModify) {
    const int keep = d->row;
    d->state = DataSetState::dsBrowse;
    d->row = d->editRow;
    d->decoded = -1;
    d->current = nullptr;
    e.oldRow = d->currentRowValues();
    d->row = keep;
    if (d->rowIdCol >= 0) e.rowId = variantText(e.oldRow[size_t(d->rowIdCol)]);
    d->state = DataSetState::dsEdit;
  }
  d->resolveDateTexts();
  e.newRow = d->editValues;
  e.changed = d->editChanged;
  if (!d->cached) d->apply(e);   // raises: the edit stays open
  std::vector<QVariant> vals = e.newRow;
  if (d->rowIdCol >= 0 && e.kind == UpdateKind::ukInsert) vals[size_t(d->rowIdCol)] = e.rowId;
  d->encodeRow(vals);
  if (e.kind == UpdateKind::ukModify) {
    d->store.endRowReplace(d->editRow);
    d->row = d->editRow;
  } else {
    const int at = std::max(0, d->editRow + 1);
    d->store.endRowInsert(std::min(at, d->store.rowCount()));
    d->row = std::min(at, d->store.rowCount() - 1);
    d->eof = false;
  }
  d->journal.push_back(std::move(e));
  d->decoded = -1;
  d->current = nullptr;
  d->state = DataSetState::dsBrowse;
  d->editValues.clear();
  d->editChanged.clear();
}

void Query::setCachedUpdates(bool on) { d->cached = on; }
bool Query::cachedUpdates() const { return d->cached; }
const std::vector<JournalEntry>& Query::journal() const { return d->journal; }

int Query::applyUpdates() {
  if (d->state != DataSetState::dsBrowse) post();
  if (!d->cached) { d->journal.clear(); return 0; }
  int n = 0;
  while (!d->journal.empty()) {
    d->apply(d->journal.front());   // a failure leaves it and those after it pending
    d->journal.erase(d->journal.begin());
    ++n;
  }
  return n;
}

void Query::cancelUpdates() {
  d->journal.clear();
  cancel();
}

// ---------------------------------------------------------------- Field

static Query::Impl* impl(Query* q) { return q->impl(); }

// Straight from the stored cell while browsing; the decoded row is then
// what the fields' inlined readers take until the query moves.
static const RowStore::Cell* browseCell(Query::Impl* d, int col) {
  if (d->decoded != d->row || d->row < 0 || d->state != DataSetState::dsBrowse) {
    if (d->state != DataSetState::dsBrowse || !d->hasRow()) return nullptr;
    d->store.decode(d->row, d->cells.data());
    d->decoded = d->row;
  }
  d->current = d->cells.data();
  const RowStore::Cell* c = &d->cells[size_t(col)];
  return c->kind == RowStore::kLob ? nullptr : c;
}
// Stored UTF-8 as a string: ASCII (most text) is widened without the
// UTF-8 decoder.
static QString utf8Text(const char* p, uint32_t n) {
  uint64_t seen = 0;
  uint32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    seen |= w;
  }
  for (; i < n; ++i) seen |= uint8_t(p[i]);
  if (!(seen & 0x8080808080808080ull)) return QString::fromLatin1(p, qsizetype(n));
  return QString::fromUtf8(p, qsizetype(n));
}


const QString& Field::fieldName() const { return impl(q_)->cols[size_t(index_)].name; }
FieldType Field::dataType() const { return impl(q_)->cols[size_t(index_)].type; }
QString Field::oraTypeName() const { return impl(q_)->cols[size_t(index_)].oraType; }
int Field::size() const {
  const auto& c = impl(q_)->cols[size_t(index_)];
  if (isCharType(c.type)) return impl(q_)->charSizes ? c.charSize : c.byteSize;
  if (c.type == FieldType::ftFMTBcd || c.type == FieldType::ftBCD) return c.scale;
  if (c.type == FieldType::ftBytes || c.type == FieldType::ftVarBytes) return c.byteSize;
  return 0;
}
int Field::precision() const { return impl(q_)->cols[size_t(index_)].precision; }
int Field::scale() const { return impl(q_)->cols[size_t(index_)].scale; }
int Field::charSize() const { return impl(q_)->cols[size_t(index_)].charSize; }
bool Field::required() const { return !impl(q_)->cols[size_t(index_)].nullable; }
bool Field::isNullOther() const {
  if (const RowStore::Cell* c = browseCell(impl(q_), index_)) return c->kind == RowStore::kNull;
  return impl(q_)->cellIsNull(index_);
}
QVariant Field::value() const { return impl(q_)->cellValue(index_); }
QString Field::asString() const {
  if (const RowStore::Cell* c = browseCell(impl(q_), index_)) {
    switch (c->kind) {
      case RowStore::kNull: return {};
      case RowStore::kText: return utf8Text(c->data, c->len);
      case RowStore::kDecimal: return QString::fromLatin1(c->data, int(c->len));
      case RowStore::kScaled: {
        char t[RowStore::kScaledTextMax];
        return QString::fromLatin1(c->scaledText(t));
      }
      case RowStore::kInt: return QString::number(c->toInt());
      case RowStore::kDouble: return doubleText(c->toDouble());
      case RowStore::kDateTime: {
        const DateParts d = c->dateParts();
        if (d.year >= 1 && d.year <= 9999)
          return digitDateText(d.year, d.month, d.day, d.hour, d.minute, d.second, u'/', d.hasTime());
        break;
      }
      default: break;
    }
  }
  const QVariant v = value();
  if (v.typeId() == QMetaType::QByteArray && isCharType(dataType())) return QString::fromUtf8(v.toByteArray());
  return variantText(v);
}
namespace {
bool wellFormedUtf8(const unsigned char* p, const unsigned char* e) {
  // ASCII eight bytes at a time
  while (e - p >= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    if (w & 0x8080808080808080ull) break;
    p += 8;
  }
  while (p < e) {
    const unsigned c = *p;
    if (c < 0x80) { ++p; continue; }
    int n;
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 1;
    else if (c >= 0xE0 && c <= 0xEF) { n = 2; if (c == 0xE0) lo = 0xA0; if (c == 0xED) hi = 0x9F; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 3; if (c == 0xF0) lo = 0x90; if (c == 0xF4) hi = 0x8F; }
    else return false;
    if (e - p <= n) return false;
    if (p[1] < lo || p[1] > hi) return false;
    for (int k = 2; k <= n; ++k)
      if ((p[k] & 0xC0) != 0x80) return false;
    p += n + 1;
  }
  return true;
}
}  // namespace

bool WellFormedUtf8(const char* p, size_t n) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return wellFormedUtf8(b, b + n);
}

bool Field::appendUtf8(std::string& out) const {
  const RowStore::Cell* c = browseCell(impl(q_), index_);
  if (!c) return false;
  switch (c->kind) {
    case RowStore::kNull: return true;
    case RowStore::kText: {
      const auto* p = reinterpret_cast<const unsigned char*>(c->data);
      if (!wellFormedUtf8(p, p + c->len)) return false;
      out.append(c->data, c->len);
      return true;
    }
    case RowStore::kDecimal: {
      for (uint32_t i = 0; i < c->len; ++i)
        if (uchar(c->data[i]) >= 0x80) return false;
      out.append(c->data, c->len);
      return true;
    }
    case RowStore::kInt: {
      char buf[24];
      const auto r = std::to_chars(buf, buf + sizeof buf, c->toInt());
      out.append(buf, size_t(r.ptr - buf));
      return true;
    }
    case RowStore::kScaled: {
      char t[RowStore::kScaledTextMax];
      const QByteArrayView b = c->scaledText(t);
      out.append(b.data(), size_t(b.size()));
      return true;
    }
    default: return false;
  }
}

bool Field::bytesViewOther(QByteArrayView& out) const {
  const RowStore::Cell* c = browseCell(impl(q_), index_);
  if (!c) return false;
  switch (c->kind) {
    case RowStore::kNull: out = {}; return true;
    case RowStore::kText: case RowStore::kDecimal: case RowStore::kBytes: out = c->bytes(); return true;
    default: return false;
  }
}

[[gnu::noinline]] static DateParts datePartsThroughValue(const Field& f) {
  const QDateTime dt = f.asDateTime();
  if (!dt.isValid()) return {};
  const QDate d = dt.date();
  const QTime t = dt.time();
  return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()};
}
DateParts Field::asDatePartsOther() const {
  if (const RowStore::Cell* c = browseCell(impl(q_), index_)) {
    if (c->kind == RowStore::kDateTime) return c->dateParts();
    if (c->kind == RowStore::kNull) return {};
  }
  return datePartsThroughValue(*this);
}

// A decimal of at most fifteen digits and fifteen places, "-12.5" or ".5":
// its digits as a whole number divided by a power of ten, both held exactly
// by a double, so the one rounding of the division is the correct one. False
// for any other form (exponents, longer numbers): from_chars reads those.
static bool decimalFast(const char* p, uint32_t n, double& out) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (n == 0 || n > 17) return false;
  const char* e = p + n;
  const bool neg = *p == '-';
  if (neg) ++p;
  uint64_t m = 0;
  int digits = 0, places = -1;
  for (; p < e; ++p) {
    const unsigned c = unsigned(uchar(*p)) - '0';
    if (c < 10) {
      m = m * 10 + c;
      ++digits;
      if (places >= 0) ++places;
    } else if (*p == '.' && places < 0) {
      places = 0;
    } else {
      return false;
    }
  }
  if (digits == 0 || digits > 15) return false;
  const double v = double(m) / kPow10[places < 0 ? 0 : places];
  out = neg ? -v : v;
  return true;
}

// The readers' common cases take no stack frame; the rest goes through
// these.
[[gnu::noinline]] static qint64 largeIntOf(const Field& f, const RowStore::Cell* c) {
  if (c) {
    if (c->kind == RowStore::kDouble) return qint64(c->toDouble());
    // as its text reads: a whole number, or the nearest one
    if (c->kind == RowStore::kScaled) return c->places() == 0 ? c->mantissa() : qint64(std::llround(c->scaledDouble()));
    if (c->kind == RowStore::kDecimal) {
      // whole numbers straight from the digits; anything else rounds below
      qint64 n = 0;
      const auto r = std::from_chars(c->data, c->data + c->len, n);
      if (r.ec == std::errc() && r.ptr == c->data + c->len) return n;
    }
  }
  const QVariant v = f.value();
  if (v.typeId() == QMetaType::QString) {
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    if (ok) return n;
    return qint64(std::llround(v.toString().trimmed().toDouble()));
  }
  if (v.typeId() == QMetaType::Double) return qint64(v.toDouble());
  return v.toLongLong();
}
qint64 Field::asLargeIntOther() const {
  const RowStore::Cell* c = browseCell(impl(q_), index_);
  if (c && c->kind == RowStore::kInt) return c->toInt();
  if (c && c->kind == RowStore::kNull) return 0;
  return largeIntOf(*this, c);
}
[[gnu::noinline]] static double floatOf(const Field& f, const RowStore::Cell* c) {
  if (c) {
    if (c->kind == RowStore::kDouble) return c->toDouble();
    if (c->kind == RowStore::kDecimal) {
      // the digits read in place (correctly rounded, as the text's reading)
      double d = 0;
      if (decimalFast(c->data, c->len, d)) return d;
      const auto r = std::from_chars(c->data, c->data + c->len, d);
      if (r.ec == std::errc() && r.ptr == c->data + c->len) return d;
    }
  }
  return f.value().toDouble();
}
double Field::asFloatOther() const {
  const RowStore::Cell* c = browseCell(impl(q_), index_);
  if (c) {
    if (c->kind == RowStore::kScaled) return c->scaledDouble();
    if (c->kind == RowStore::kInt) return double(c->toInt());
    if (c->kind == RowStore::kNull) return 0;
  }
  return floatOf(*this, c);
}
QString Field::asDecimal() const {
  if (const RowStore::Cell* c = browseCell(impl(q_), index_)) {
    if (c->kind == RowStore::kNull) return {};
    if (c->kind == RowStore::kDecimal) return QString::fromLatin1(c->data, int(c->len));
    if (c->kind == RowStore::kInt) return QString::number(c->toInt());
    if (c->kind == RowStore::kScaled) {
      char t[RowStore::kScaledTextMax];
      return QString::fromLatin1(c->scaledText(t));
    }
  }
  const QVariant v = value();
  if (v.typeId() == QMetaType::Double) return doubleText(v.toDouble());
  return v.isNull() ? QString() : v.toString();
}
QDateTime Field::asDateTime() const {
  if (const RowStore::Cell* c = browseCell(impl(q_), index_)) {
    if (c->kind == RowStore::kNull) return {};
    if (c->kind == RowStore::kDateTime) return fromNaiveMs(c->dateMs());
  }
  const QVariant v = value();
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
  return QDateTime::fromString(v.toString(), Qt::ISODate);
}
QByteArray Field::asBytes() const {
  const QVariant v = value();
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
  return v.toString().toUtf8();
}
bool Field::readOnly() const { return !readOnlyReason().isEmpty(); }
QString Field::readOnlyReason() const {
  Query::Impl* d = impl(q_);
  if (!q_->canModify()) return d->tableReason;
  return d->colReason[size_t(index_)];
}
void Field::setValue(const QVariant& v) {
  Query::Impl* d = impl(q_);
  if (d->state != DataSetState::dsEdit && d->state != DataSetState::dsInsert)
    throw EDbError(QStringLiteral("データセットが編集モードではありません。"));
  const QString why = readOnlyReason();
  if (!why.isEmpty()) throw EDbError(why, EDbError::NotUpdatable);
  d->editValues[size_t(index_)] = v;
  d->editChanged[size_t(index_)] = true;
}
void Field::setAsString(const QString& s) {
  // What the grid shows for a date is taken back as that date; other text
  // goes to the server, which reads it in the session's format.
  if (isDateKind(dataType())) {
    const QDateTime dt = shownDateValue(s);
    if (dt.isValid()) {
      setValue(dt);
      return;
    }
  }
  setValue(s);
}
void Field::setNull() { setValue(QVariant()); }
QString Field::origin() const {
  const auto& c = impl(q_)->cols[size_t(index_)];
  if (c.baseTable.isEmpty()) return {};
  return c.baseOwner + u'.' + c.baseTable + u'.' + c.baseColumn;
}

}  // namespace kx::db
