// Partitioned tables and local indexes: the partitions live in the
// dictionary (the store keeps one table), and the store refuses a row that
// maps to no partition with ORA-14400. Also the SQL functions DDL needs on
// every connection (VSIZE among them).
#include "platform/db/dberror.h"
#include "platform/db/sim/ddl/simddlimpl.h"
#include "platform/db/sim/sql/simnumber.h"
#include <QRegularExpression>
#include <map>
#include <sqlite3.h>

namespace kx::db::sim::ddl {

namespace {

using lex::Tok;

// kx_ddl_check(ok, message): 1 when ok, else the error.
void simpartCheck(sqlite3_context* c, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) != SQLITE_NULL && sqlite3_value_int(v[0]) != 0) {
    sqlite3_result_int(c, 1);
    return;
  }
  const char* m = reinterpret_cast<const char*>(sqlite3_value_text(v[1]));
  sqlite3_result_error(c, m ? m : "ORA-14400: inserted partition key does not map to any partition", -1);
}

// VSIZE(x): the bytes of Oracle's internal form of the value.
void simpartVsize(sqlite3_context* c, int, sqlite3_value** v) {
  const int t = sqlite3_value_type(v[0]);
  if (t == SQLITE_NULL) { sqlite3_result_null(c); return; }
  if (t == SQLITE_BLOB) { sqlite3_result_int(c, sqlite3_value_bytes(v[0])); return; }
  if (t == SQLITE_TEXT) {
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v[0])), sqlite3_value_bytes(v[0]));
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d( \\d\\d:\\d\\d:\\d\\d)?$"));
    static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d+$"));
    if (date.match(s).hasMatch()) { sqlite3_result_int(c, 7); return; }
    if (stamp.match(s).hasMatch()) { sqlite3_result_int(c, 11); return; }
    sqlite3_result_int(c, sqlite3_value_bytes(v[0]));
    return;
  }
  // a number: an exponent byte, base-100 digits, and a terminator for negatives
  SimDecimal d;
  if (!simDecimalOf(v[0], d)) { sqlite3_result_int(c, 22); return; }
  if (d.mant == 0) { sqlite3_result_int(c, 1); return; }
  const bool neg = d.mant < 0;
  __int128 m = neg ? -d.mant : d.mant;
  QString digits;
  while (m > 0) { digits.prepend(QChar(u'0' + int(m % 10))); m /= 10; }
  QString whole = d.scale >= digits.size() ? QString() : digits.left(digits.size() - d.scale);
  QString frac = d.scale <= 0 ? QString() : digits.right(std::min<int>(d.scale, int(digits.size()))).rightJustified(d.scale, u'0');
  if (d.scale < 0) whole += QString(-d.scale, u'0');
  if (whole.size() % 2) whole.prepend(u'0');
  if (frac.size() % 2) frac.append(u'0');
  QString all = whole + frac;
  while (all.startsWith(QLatin1String("00"))) all.remove(0, 2);
  while (all.endsWith(QLatin1String("00"))) all.chop(2);
  const int pairs = int(all.size()) / 2;
  sqlite3_result_int(c, 1 + pairs + (neg && pairs < 20 ? 1 : 0));
}

struct PartDef {
  QString name;
  QStringList bounds;        // as written: values of VALUES LESS THAN, or of VALUES
  bool isDefault = false;
  QString tablespace;
  std::vector<PartDef> subs;
  int subCount = 0;          // SUBPARTITIONS n
  Physical physical;         // its own attributes, over the table's
};

struct PartSpec {
  QString type, subType;     // RANGE, LIST, HASH
  QStringList keys, subKeys;
  std::vector<PartDef> parts;
  std::vector<PartDef> subTemplate;
  int subCount = 0;
};

QStringList simpartNames(const Node& g) {
  QStringList out;
  for (const Nodes& p : splitCommas(g)) out << (p.empty() ? QString() : p[0].up);
  return out;
}

// VALUES LESS THAN (...) / VALUES (...) / VALUES (DEFAULT)
void simpartBounds(Reader& r, const QString& type, PartDef& p) {
  if (type == QLatin1String("HASH")) return;
  r.need("VALUES");
  if (type == QLatin1String("RANGE")) {
    r.need("LESS");
    r.need("THAN");
  }
  const Node& g = r.group();
  for (const Nodes& v : splitCommas(g)) {
    const QString t = nodesText(v, r.sql());
    if (type == QLatin1String("LIST") && t.compare(QLatin1String("DEFAULT"), Qt::CaseInsensitive) == 0) p.isDefault = true;
    else p.bounds << t;
  }
}

void simpartReadDef(Reader& r, const QString& type, const QString& subType, PartDef& p, bool sub, int ver) {
  if (r.take(sub ? "SUBPARTITION" : "PARTITION") && !r.atEnd() && (r.peek()->kind == Tok::Ident || r.peek()->kind == Tok::QIdent) &&
      !r.at("VALUES") && !r.at("TABLESPACE"))
    p.name = r.name();
  simpartBounds(r, type, p);
  while (!r.atEnd()) {
    if (r.take("TABLESPACE")) { p.tablespace = r.name(); continue; }
    if (!sub && r.take("SUBPARTITIONS")) { p.subCount = r.next().up.toInt(); continue; }
    if (!sub && r.atGroup()) {
      for (const Nodes& item : splitCommas(r.group())) {
        Reader sr(item, r.sql());
        PartDef s;
        simpartReadDef(sr, subType, QString(), s, true, ver);
        p.subs.push_back(s);
      }
      continue;
    }
    if (readPhysical(r, p.physical, PhysicalAt::CreateTable, ver)) continue;
    const Node& n = r.next();
    if (n.up == QLatin1String("LOB") || n.up == QLatin1String("SEGMENT") || n.up == QLatin1String("OVERFLOW") || n.up == QLatin1String("INDEXING"))
      notApplied(n.up + QStringLiteral(" of a partition"));
    oraError(922, QStringLiteral("missing or invalid option"));
  }
}

QString simpartLiteral(Work& w, const QString& owner, const QString& expr, QString& shown) {
  // the value as a literal of the store, and as Oracle shows it in HIGH_VALUE
  shown = expr;
  if (expr.compare(QLatin1String("MAXVALUE"), Qt::CaseInsensitive) == 0) { shown = QStringLiteral("MAXVALUE"); return QStringLiteral("MAXVALUE"); }
  if (expr.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) { shown = QStringLiteral("NULL"); return QStringLiteral("NULL"); }
  const QVariant v = w.value(QStringLiteral("SELECT %1").arg(w.storeExpr(expr, owner)));
  if (v.isNull()) return QStringLiteral("NULL");
  if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double) return v.toString();
  const QString s = v.toString();
  static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
  if (date.match(s).hasMatch() && (expr.contains(QLatin1String("TO_DATE"), Qt::CaseInsensitive) || expr.startsWith(QLatin1String("DATE"), Qt::CaseInsensitive)))
    shown = QStringLiteral("TO_DATE(' %1', 'SYYYY-MM-DD HH24:MI:SS', 'NLS_CALENDAR=GREGORIAN')").arg(s);
  return quoteText(s);
}

int simpartSeq(Work& w) { return int(w.d->nextObjectId++ % 100000); }

// A partition's views name two extent columns their own way.
Physical simpartSegmentColumns(const Physical& set) {
  Physical out;
  for (const auto& [k, v] : set) {
    if (k == QLatin1String("MIN_EXTENTS")) out[QStringLiteral("MIN_EXTENT")] = v;
    else if (k == QLatin1String("MAX_EXTENTS")) out[QStringLiteral("MAX_EXTENT")] = v;
    else out[k] = v;
  }
  return out;
}

void simpartWriteOne(Work& w, const QString& owner, const QString& table, const PartSpec& spec, const PartDef& p, int pos, const QString& tablespace,
                     const PartDef* parent, int subPos) {
  QStringList shown, lits;
  for (const QString& b : p.bounds) {
    QString s;
    lits << simpartLiteral(w, owner, b, s);
    shown << s;
  }
  if (p.isDefault) { shown << QStringLiteral("DEFAULT"); lits << QStringLiteral("DEFAULT"); }
  const bool hash = (parent ? spec.subType : spec.type) == QLatin1String("HASH");
  const QString high = hash ? QString() : shown.join(QStringLiteral(", "));
  const QString ts = p.tablespace.isEmpty() ? tablespace : p.tablespace;
  if (!parent) {
    const int subs = int(p.subs.size());
    w.rows(QStringLiteral("INSERT INTO main.DBA_TAB_PARTITIONS (TABLE_OWNER, TABLE_NAME, COMPOSITE, PARTITION_NAME, SUBPARTITION_COUNT, HIGH_VALUE, "
                          "HIGH_VALUE_LENGTH, PARTITION_POSITION, TABLESPACE_NAME, PCT_FREE, PCT_USED, INI_TRANS, MAX_TRANS, INITIAL_EXTENT, MIN_EXTENT, "
                          "MAX_EXTENT, LOGGING, COMPRESSION, BUFFER_POOL, GLOBAL_STATS, USER_STATS) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 10, 40, 1, 255, "
                          "8388608, 1, 2147483645, 'YES', 'DISABLED', 'DEFAULT', 'NO', 'NO')"),
           {owner, table, spec.subType.isEmpty() ? QStringLiteral("NO") : QStringLiteral("YES"), p.name, subs, hash ? QVariant() : QVariant(high),
            int(high.size()), pos, ts});
    if (w.ver() >= 11020000)
      w.rows(QStringLiteral("UPDATE main.DBA_TAB_PARTITIONS SET SEGMENT_CREATED = ?4 WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND PARTITION_NAME = ?3"),
             {owner, table, p.name, spec.subType.isEmpty() ? QStringLiteral("NO") : QStringLiteral("NONE")});
    w.exec(QStringLiteral("INSERT INTO main.DBA_OBJECTS (OWNER, OBJECT_NAME, SUBOBJECT_NAME, OBJECT_ID, DATA_OBJECT_ID, OBJECT_TYPE, CREATED, LAST_DDL_TIME, "
                          "STATUS, TEMPORARY, GENERATED, SECONDARY%6) VALUES (%1, %2, %3, %4, %4, 'TABLE PARTITION', %5, %5, 'VALID', 'N', 'N', 'N'%7)")
               .arg(quoteText(owner), quoteText(table), quoteText(p.name)).arg(w.d->nextObjectId++).arg(quoteText(w.now()))
               .arg(w.ver() >= 12010000 ? QStringLiteral(", ORACLE_MAINTAINED") : QString(),
                    w.ver() >= 12010000 ? quoteText(Server::Impl::oracleMaintained(owner)).prepend(QStringLiteral(", ")) : QString()));
    w.rows(QStringLiteral("INSERT INTO main.\"kx$part_bounds\" (OWNER, TABLE_NAME, PARTITION_NAME, SUBPARTITION_NAME, POSITION, BOUNDS) VALUES (?1, ?2, ?3, NULL, ?4, ?5)"),
           {owner, table, p.name, pos, lits.join(QStringLiteral(", "))});
    applyPhysical(w, QStringLiteral("DBA_TAB_PARTITIONS"), QStringLiteral("TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND PARTITION_NAME = ?3"), {owner, table, p.name},
                  simpartSegmentColumns(p.physical));
    int sp = 1;
    for (const PartDef& s : p.subs) simpartWriteOne(w, owner, table, spec, s, pos, ts, &p, sp++);
    return;
  }
  w.rows(QStringLiteral("INSERT INTO main.DBA_TAB_SUBPARTITIONS (TABLE_OWNER, TABLE_NAME, PARTITION_NAME, SUBPARTITION_NAME, HIGH_VALUE, HIGH_VALUE_LENGTH, "
                        "PARTITION_POSITION, SUBPARTITION_POSITION, TABLESPACE_NAME, PCT_FREE, PCT_USED, INI_TRANS, MAX_TRANS, INITIAL_EXTENT, MIN_EXTENT, "
                        "MAX_EXTENT, LOGGING, COMPRESSION, BUFFER_POOL, GLOBAL_STATS, USER_STATS) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 10, 40, 1, 255, "
                        "8388608, 1, 2147483645, 'YES', 'DISABLED', 'DEFAULT', 'NO', 'NO')"),
         {owner, table, parent->name, p.name, hash ? QVariant() : QVariant(high), int(high.size()), pos, subPos, ts});
  w.exec(QStringLiteral("INSERT INTO main.DBA_OBJECTS (OWNER, OBJECT_NAME, SUBOBJECT_NAME, OBJECT_ID, DATA_OBJECT_ID, OBJECT_TYPE, CREATED, LAST_DDL_TIME, "
                        "STATUS, TEMPORARY, GENERATED, SECONDARY%6) VALUES (%1, %2, %3, %4, %4, 'TABLE SUBPARTITION', %5, %5, 'VALID', 'N', 'N', 'N'%7)")
             .arg(quoteText(owner), quoteText(table), quoteText(p.name)).arg(w.d->nextObjectId++).arg(quoteText(w.now()))
               .arg(w.ver() >= 12010000 ? QStringLiteral(", ORACLE_MAINTAINED") : QString(),
                    w.ver() >= 12010000 ? quoteText(Server::Impl::oracleMaintained(owner)).prepend(QStringLiteral(", ")) : QString()));
  w.rows(QStringLiteral("INSERT INTO main.\"kx$part_bounds\" (OWNER, TABLE_NAME, PARTITION_NAME, SUBPARTITION_NAME, POSITION, BOUNDS) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
         {owner, table, parent->name, p.name, subPos, lits.join(QStringLiteral(", "))});
  Physical merged = parent->physical;
  for (const auto& [k, v] : p.physical) merged[k] = v;
  applyPhysical(w, QStringLiteral("DBA_TAB_SUBPARTITIONS"), QStringLiteral("TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND SUBPARTITION_NAME = ?3"),
                {owner, table, p.name}, simpartSegmentColumns(merged));
}

// Fills generated names and subpartitions; checks the order of ranges.
void simpartSettle(Work& w, PartSpec& spec) {
  QSet<QString> names;
  for (PartDef& p : spec.parts) {
    if (p.name.isEmpty()) p.name = QStringLiteral("SYS_P%1").arg(simpartSeq(w));
    if (names.contains(p.name)) oraError(14013, QStringLiteral("duplicate partition name"));
    names.insert(p.name);
    if (!spec.subType.isEmpty() && p.subs.empty()) {
      if (!spec.subTemplate.empty()) {
        for (const PartDef& t : spec.subTemplate) {
          PartDef s = t;
          s.name = p.name + u'_' + t.name;
          p.subs.push_back(s);
        }
      } else {
        const int n = p.subCount > 0 ? p.subCount : std::max(1, spec.subCount);
        for (int i = 0; i < n; ++i) {
          PartDef s;
          s.name = QStringLiteral("SYS_SUBP%1").arg(simpartSeq(w));
          p.subs.push_back(s);
        }
      }
    }
    for (PartDef& s : p.subs) {
      if (s.name.isEmpty()) s.name = QStringLiteral("SYS_SUBP%1").arg(simpartSeq(w));
      if (names.contains(s.name)) oraError(14013, QStringLiteral("duplicate partition name"));
      names.insert(s.name);
    }
  }
}

// The condition a row meets in one partition of a bound list.
QString simpartRangeBelow(const QStringList& keys, const QStringList& lits) {
  // MAXVALUE in the first place holds every row (NULLs too)
  if (lits.value(0) == QLatin1String("MAXVALUE")) return QStringLiteral("1");
  QStringList k, v;
  for (int i = 0; i < keys.size() && i < lits.size(); ++i) {
    if (lits[i] == QLatin1String("MAXVALUE")) {
      // the rest of the key is unbounded: the prefix decides, equal prefix holds
      QStringList kk = k, vv = v;
      if (kk.isEmpty()) return QStringLiteral("1");
      return QStringLiteral("((%1) <= (%2))").arg(kk.join(QStringLiteral(", ")), vv.join(QStringLiteral(", ")));
    }
    k << quoteName(keys[i]);
    v << lits[i];
  }
  return QStringLiteral("((%1) < (%2))").arg(k.join(QStringLiteral(", ")), v.join(QStringLiteral(", ")));
}

QString simpartListIn(const QString& key, const QStringList& lits) {
  QStringList vals;
  bool hasNull = false;
  for (const QString& l : lits) {
    if (l == QLatin1String("NULL")) hasNull = true;
    else vals << l;
  }
  QStringList any;
  if (!vals.isEmpty()) any << QStringLiteral("%1 IN (%2)").arg(quoteName(key), vals.join(QStringLiteral(", ")));
  if (hasNull) any << QStringLiteral("%1 IS NULL").arg(quoteName(key));
  return any.isEmpty() ? QStringLiteral("0") : u'(' + any.join(QStringLiteral(" OR ")) + u')';
}

QStringList simpartSplit(const QString& bounds) {
  // literals joined with ", ": quoted texts may hold the separator
  QStringList out;
  QString cur;
  bool inText = false;
  for (int i = 0; i < bounds.size(); ++i) {
    const QChar ch = bounds[i];
    if (ch == u'\'') inText = !inText;
    if (!inText && ch == u',' && i + 1 < bounds.size() && bounds[i + 1] == u' ') {
      out << cur;
      cur.clear();
      ++i;
      continue;
    }
    cur += ch;
  }
  if (!bounds.isEmpty()) out << cur;
  return out;
}

// The condition of each partition in order: RANGE from the previous bound.
QStringList simpartConditions(const QString& type, const QStringList& keys, const std::vector<QStringList>& bounds, bool& any) {
  QStringList out;
  any = false;
  QString prev;
  for (const QStringList& lits : bounds) {
    QString c;
    if (type == QLatin1String("RANGE")) {
      c = simpartRangeBelow(keys, lits);
      if (!prev.isEmpty()) c = QStringLiteral("(%1 AND NOT %2)").arg(c, prev);
      prev = simpartRangeBelow(keys, lits);
    } else if (type == QLatin1String("LIST")) {
      if (lits.contains(QStringLiteral("DEFAULT"))) { c = QStringLiteral("1"); any = true; }
      else c = simpartListIn(keys.value(0), lits);
    } else {
      c = QStringLiteral("1");
    }
    out << c;
  }
  if (type == QLatin1String("LIST") && any) {
    // DEFAULT holds what no other list names
    QStringList others;
    for (int i = 0; i < int(bounds.size()); ++i) if (!bounds[size_t(i)].contains(QStringLiteral("DEFAULT"))) others << out[i];
    for (int i = 0; i < int(bounds.size()); ++i)
      if (bounds[size_t(i)].contains(QStringLiteral("DEFAULT")))
        out[i] = others.isEmpty() ? QStringLiteral("1") : QStringLiteral("NOT (%1)").arg(others.join(QStringLiteral(" OR ")));
  }
  return out;
}

}  // namespace

namespace {

// Values an ALWAYS identity handed out for the row being inserted, per
// connection: the row's trigger takes the mark; a row without one had its
// value written by the statement, which Oracle refuses.
std::map<sqlite3*, QSet<QString>>& simpartIdentityMarks() {
  static std::map<sqlite3*, QSet<QString>> m;
  return m;
}

QString simpartText(sqlite3_value* v) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)); }

void simpartIdentity(sqlite3_context* c, int, sqlite3_value** v) {
  auto* fns = static_cast<Server::Impl::FnData*>(sqlite3_user_data(c));
  qint64 out = 0;
  QString err;
  const QString owner = simpartText(v[0]), seq = simpartText(v[1]);
  if (!fns->srv->nextval(owner, seq, out, err)) {
    const QByteArray b = err.toUtf8();
    sqlite3_result_error(c, b.constData(), b.size());
    return;
  }
  fns->currval[owner + u'.' + seq] = out;
  simpartIdentityMarks()[sqlite3_context_db_handle(c)].insert(owner + u'.' + seq);
  sqlite3_result_int64(c, out);
}

void simpartIdentityTaken(sqlite3_context* c, int, sqlite3_value** v) {
  auto& marks = simpartIdentityMarks()[sqlite3_context_db_handle(c)];
  sqlite3_result_int(c, marks.remove(simpartText(v[0]) + u'.' + simpartText(v[1])) ? 1 : 0);
}

}  // namespace

void registerDdlFunctions(sqlite3* db, Server::Impl::FnData* fns) {
  sqlite3_create_function_v2(db, "kx_identity", 2, SQLITE_UTF8, fns, simpartIdentity, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_identity_taken", 2, SQLITE_UTF8, fns, simpartIdentityTaken, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_ddl_check", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, simpartCheck, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "VSIZE", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, simpartVsize, nullptr, nullptr, nullptr);
}

bool readPartitioning(Reader& r, PartitionRows& out, int ver) {
  if (!r.take("PARTITION")) return false;
  r.need("BY");
  auto spec = std::make_shared<PartSpec>();
  spec->type = r.next().up;
  if (spec->type != QLatin1String("RANGE") && spec->type != QLatin1String("LIST") && spec->type != QLatin1String("HASH"))
    notApplied(QStringLiteral("PARTITION BY ") + spec->type);
  spec->keys = simpartNames(r.group());
  if (r.at("INTERVAL")) notApplied(QStringLiteral("interval partitioning"));
  if (spec->type == QLatin1String("LIST") && spec->keys.size() > 1 ) notApplied(QStringLiteral("list partitioning on more than one column"));
  if (r.take("SUBPARTITION")) {
    r.need("BY");
    spec->subType = r.next().up;
    if (spec->subType != QLatin1String("RANGE") && spec->subType != QLatin1String("LIST") && spec->subType != QLatin1String("HASH"))
      notApplied(QStringLiteral("SUBPARTITION BY ") + spec->subType);
    spec->subKeys = simpartNames(r.group());
    if (r.take("SUBPARTITIONS")) spec->subCount = r.next().up.toInt();
    if (r.take("SUBPARTITION")) {
      r.need("TEMPLATE");
      for (const Nodes& item : splitCommas(r.group())) {
        Reader sr(item, r.sql());
        PartDef s;
        simpartReadDef(sr, spec->subType, QString(), s, true, ver);
        spec->subTemplate.push_back(s);
      }
    }
  }
  if (spec->type == QLatin1String("HASH") && r.take("PARTITIONS")) {
    const int n = r.next().up.toInt();
    if (n < 1) oraError(2017, QStringLiteral("integer value required"));
    QString ts;
    if (r.take("STORE")) { r.need("IN"); const auto names = simpartNames(r.group()); ts = names.value(0); }
    for (int i = 0; i < n; ++i) {
      PartDef p;
      p.tablespace = ts;
      spec->parts.push_back(p);
    }
  } else {
    for (const Nodes& item : splitCommas(r.group())) {
      Reader pr(item, r.sql());
      PartDef p;
      simpartReadDef(pr, spec->type, spec->subType, p, false, ver);
      spec->parts.push_back(p);
    }
  }
  out.spec = spec;
  return true;
}

void writePartitioning(Work& w, const QString& owner, const QString& table, const PartitionRows& rows, const QString& tablespace,
                       const Physical& tablePhysical) {
  PartSpec& spec = *std::static_pointer_cast<PartSpec>(rows.spec);
  // the table's own attributes are its partitions' defaults
  for (PartDef& p : spec.parts) {
    Physical merged = tablePhysical;
    for (const auto& [k, v] : p.physical) merged[k] = v;
    p.physical = merged;
  }
  const QStringList cols = tableColumns(w, owner, table);
  for (const QString& k : spec.keys + spec.subKeys)
    if (!cols.contains(k)) oraError(904, QStringLiteral("%1: invalid identifier").arg(quoteName(k)));
  simpartSettle(w, spec);
  if (spec.parts.empty()) oraError(14005, QStringLiteral("missing RANGE keyword"));
  w.rows(QStringLiteral("INSERT INTO main.DBA_PART_TABLES (OWNER, TABLE_NAME, PARTITIONING_TYPE, SUBPARTITIONING_TYPE, PARTITION_COUNT, DEF_SUBPARTITION_COUNT, "
                        "PARTITIONING_KEY_COUNT, SUBPARTITIONING_KEY_COUNT, STATUS, DEF_TABLESPACE_NAME, DEF_PCT_FREE, DEF_PCT_USED, DEF_INI_TRANS, DEF_MAX_TRANS, "
                        "DEF_INITIAL_EXTENT, DEF_NEXT_EXTENT, DEF_MIN_EXTENTS, DEF_MAX_EXTENTS, DEF_PCT_INCREASE, DEF_LOGGING, DEF_COMPRESSION, DEF_BUFFER_POOL) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 'VALID', ?9, 10, 40, 1, 255, 'DEFAULT', 'DEFAULT', 'DEFAULT', 'DEFAULT', 'DEFAULT', 'NONE', "
                        "'NONE', 'DEFAULT')"),
         {owner, table, spec.type, spec.subType.isEmpty() ? QStringLiteral("NONE") : spec.subType, int(spec.parts.size()),
          spec.subType.isEmpty() ? 0 : std::max(1, spec.subTemplate.empty() ? spec.subCount : int(spec.subTemplate.size())), int(spec.keys.size()),
          int(spec.subKeys.size()), tablespace});
  int pos = 1;
  for (const QString& k : spec.keys)
    w.rows(QStringLiteral("INSERT INTO main.DBA_PART_KEY_COLUMNS (OWNER, NAME, OBJECT_TYPE, COLUMN_NAME, COLUMN_POSITION) VALUES (?1, ?2, 'TABLE', ?3, ?4)"),
           {owner, table, k, pos++});
  pos = 1;
  for (const QString& k : spec.subKeys)
    w.rows(QStringLiteral("INSERT INTO main.DBA_SUBPART_KEY_COLUMNS (OWNER, NAME, OBJECT_TYPE, COLUMN_NAME, COLUMN_POSITION) VALUES (?1, ?2, 'TABLE', ?3, ?4)"),
           {owner, table, k, pos++});
  Physical defaults;
  for (const auto& [k, v] : tablePhysical) {
    if (k == QLatin1String("LOGGING")) defaults[QStringLiteral("DEF_LOGGING")] = v;
    else if (k == QLatin1String("INITIAL_EXTENT") || k == QLatin1String("NEXT_EXTENT") || k == QLatin1String("MIN_EXTENTS") || k == QLatin1String("MAX_EXTENTS") ||
             k == QLatin1String("PCT_INCREASE"))
      defaults[QStringLiteral("DEF_") + k] = v.toString();   // these defaults are text: DEFAULT or a number
    else defaults[QStringLiteral("DEF_") + k] = v;
  }
  applyPhysical(w, QStringLiteral("DBA_PART_TABLES"), QStringLiteral("OWNER = ?1 AND TABLE_NAME = ?2"), {owner, table}, defaults);
  // a partitioned table keeps its rows in its partitions' tablespaces
  w.rows(QStringLiteral("UPDATE main.DBA_TABLES SET PARTITIONED = 'YES', TABLESPACE_NAME = NULL WHERE OWNER = ?1 AND TABLE_NAME = ?2"), {owner, table});
  pos = 1;
  for (const PartDef& p : spec.parts) simpartWriteOne(w, owner, table, spec, p, pos++, tablespace, nullptr, 0);
  // ranges must rise
  if (spec.type == QLatin1String("RANGE")) {
    const auto b = w.rows(QStringLiteral("SELECT PARTITION_NAME, BOUNDS FROM main.\"kx$part_bounds\" WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND SUBPARTITION_NAME IS NULL "
                                         "ORDER BY POSITION"),
                          {owner, table});
    for (size_t i = 1; i < b.size(); ++i) {
      const QStringList a = simpartSplit(b[i - 1][1].toString()), c = simpartSplit(b[i][1].toString());
      const QString below = simpartRangeBelow(spec.keys, c);
      // the earlier bound must fall below the later one
      QStringList ka;
      for (int k = 0; k < a.size(); ++k) ka << (a[k] == QLatin1String("MAXVALUE") ? QStringLiteral("NULL") : a[k]);
      if (a.contains(QStringLiteral("MAXVALUE")) && !c.contains(QStringLiteral("MAXVALUE")))
        oraError(14037, QStringLiteral("partition bound of partition \"%1\" is too high").arg(b[i - 1][0].toString()));
      QString probe = below;
      for (int k = 0; k < spec.keys.size() && k < ka.size(); ++k) probe.replace(quoteName(spec.keys[k]), ka[k]);
      if (!a.contains(QStringLiteral("MAXVALUE")) && w.value(QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END").arg(probe)).toInt() != 1)
        oraError(14037, QStringLiteral("partition bound of partition \"%1\" is too high").arg(b[i - 1][0].toString()));
    }
  }
}

QString partitionCheck(Work& w, const QString& owner, const QString& table) {
  const auto pt = w.rows(QStringLiteral("SELECT PARTITIONING_TYPE, SUBPARTITIONING_TYPE FROM main.DBA_PART_TABLES WHERE OWNER = ?1 AND TABLE_NAME = ?2"), {owner, table});
  if (pt.empty()) return {};
  const QString type = pt[0][0].toString(), subType = pt[0][1].toString();
  QStringList keys, subKeys;
  for (const auto& r : w.rows(QStringLiteral("SELECT COLUMN_NAME FROM main.DBA_PART_KEY_COLUMNS WHERE OWNER = ?1 AND NAME = ?2 AND OBJECT_TYPE = 'TABLE' ORDER BY COLUMN_POSITION"), {owner, table}))
    keys << r[0].toString();
  for (const auto& r : w.rows(QStringLiteral("SELECT COLUMN_NAME FROM main.DBA_SUBPART_KEY_COLUMNS WHERE OWNER = ?1 AND NAME = ?2 AND OBJECT_TYPE = 'TABLE' ORDER BY COLUMN_POSITION"), {owner, table}))
    subKeys << r[0].toString();
  const auto parts = w.rows(QStringLiteral("SELECT PARTITION_NAME, BOUNDS FROM main.\"kx$part_bounds\" WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND SUBPARTITION_NAME IS NULL "
                                           "ORDER BY POSITION"),
                            {owner, table});
  std::vector<QStringList> bounds;
  for (const auto& p : parts) bounds.push_back(simpartSplit(p[1].toString()));
  bool any = false;
  const QStringList conds = simpartConditions(type, keys, bounds, any);
  QStringList ors;
  for (size_t i = 0; i < parts.size(); ++i) {
    QString c = conds[int(i)];
    if (subType == QLatin1String("RANGE") || subType == QLatin1String("LIST")) {
      std::vector<QStringList> sb;
      for (const auto& s : w.rows(QStringLiteral("SELECT BOUNDS FROM main.\"kx$part_bounds\" WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND PARTITION_NAME = ?3 "
                                                 "AND SUBPARTITION_NAME IS NOT NULL ORDER BY POSITION"),
                                  {owner, table, parts[i][0]}))
        sb.push_back(simpartSplit(s[0].toString()));
      bool subAny = false;
      const QStringList sc = simpartConditions(subType, subKeys, sb, subAny);
      c = QStringLiteral("(%1 AND (%2))").arg(c, sc.isEmpty() ? QStringLiteral("0") : sc.join(QStringLiteral(" OR ")));
    }
    ors << c;
  }
  if (ors.isEmpty()) return {};
  return QStringLiteral("kx_ddl_check(CASE WHEN %1 THEN 1 ELSE 0 END, 'ORA-14400: inserted partition key does not map to any partition')")
      .arg(ors.join(QStringLiteral(" OR ")));
}

QString partitionCondition(Work& w, const QString& owner, const QString& table, const QString& partition) {
  const QString check = partitionCheck(w, owner, table);
  if (check.isEmpty()) return {};
  const QString type = w.value(QStringLiteral("SELECT PARTITIONING_TYPE FROM main.DBA_PART_TABLES WHERE OWNER = ?1 AND TABLE_NAME = ?2"), {owner, table}).toString();
  if (type == QLatin1String("HASH")) notApplied(QStringLiteral("rows of one hash partition"));
  QStringList keys;
  for (const auto& r : w.rows(QStringLiteral("SELECT COLUMN_NAME FROM main.DBA_PART_KEY_COLUMNS WHERE OWNER = ?1 AND NAME = ?2 AND OBJECT_TYPE = 'TABLE' ORDER BY COLUMN_POSITION"), {owner, table}))
    keys << r[0].toString();
  const auto parts = w.rows(QStringLiteral("SELECT PARTITION_NAME, BOUNDS FROM main.\"kx$part_bounds\" WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND SUBPARTITION_NAME IS NULL "
                                           "ORDER BY POSITION"),
                            {owner, table});
  std::vector<QStringList> bounds;
  int at = -1;
  for (size_t i = 0; i < parts.size(); ++i) {
    bounds.push_back(simpartSplit(parts[i][1].toString()));
    if (parts[i][0].toString() == partition) at = int(i);
  }
  if (at < 0) oraError(2149, QStringLiteral("Specified partition does not exist"));
  bool any = false;
  return simpartConditions(type, keys, bounds, any)[at];
}

bool alterPartitions(Work& w, Reader& r, const QString& owner, const QString& table) {
  const bool partitioned = w.exists(QStringLiteral("SELECT 1 FROM main.DBA_PART_TABLES WHERE OWNER = ?1 AND TABLE_NAME = ?2"), {owner, table});
  auto need = [&] { if (!partitioned) oraError(14501, QStringLiteral("object is not partitioned")); };
  auto exists = [&](const QString& p) {
    return w.exists(QStringLiteral("SELECT 1 FROM main.DBA_TAB_PARTITIONS WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND PARTITION_NAME = ?3"), {owner, table, p});
  };
  if (r.at("ADD") && r.at("PARTITION", 1)) {
    r.next();
    need();
    const auto pt = w.rows(QStringLiteral("SELECT PARTITIONING_TYPE, SUBPARTITIONING_TYPE, DEF_TABLESPACE_NAME FROM main.DBA_PART_TABLES WHERE OWNER = ?1 AND TABLE_NAME = ?2"),
                           {owner, table});
    PartSpec spec;
    spec.type = pt[0][0].toString();
    spec.subType = pt[0][1].toString() == QLatin1String("NONE") ? QString() : pt[0][1].toString();
    for (const auto& k : w.rows(QStringLiteral("SELECT COLUMN_NAME FROM main.DBA_PART_KEY_COLUMNS WHERE OWNER = ?1 AND NAME = ?2 AND OBJECT_TYPE = 'TABLE' ORDER BY COLUMN_POSITION"), {owner, table}))
      spec.keys << k[0].toString();
    PartDef p;
    const size_t from = r.pos();
    while (!r.atEnd() && !(r.at("ADD") || r.at("DROP"))) r.next();
    Nodes item(r.nodes().begin() + long(from), r.nodes().begin() + long(r.pos()));
    Reader pr(item, r.sql());
    simpartReadDef(pr, spec.type, spec.subType, p, false, w.ver());
    spec.parts.push_back(p);
    simpartSettle(w, spec);
    if (exists(spec.parts[0].name)) oraError(14013, QStringLiteral("duplicate partition name"));
    const int pos = w.value(QStringLiteral("SELECT COALESCE(MAX(PARTITION_POSITION), 0) + 1 FROM main.DBA_TAB_PARTITIONS WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2"),
                            {owner, table}).toInt();
    if (spec.type == QLatin1String("RANGE")) {
      const QString last = w.value(QStringLiteral("SELECT BOUNDS FROM main.\"kx$part_bounds\" WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND SUBPARTITION_NAME IS NULL "
                                                  "ORDER BY POSITION DESC LIMIT 1"), {owner, table}).toString();
      const QStringList a = simpartSplit(last);
      QStringList c;
      for (const QString& b : spec.parts[0].bounds) { QString s; c << simpartLiteral(w, owner, b, s); }
      QString probe = simpartRangeBelow(spec.keys, c);
      for (int k = 0; k < spec.keys.size() && k < a.size(); ++k) probe.replace(quoteName(spec.keys[k]), a[k] == QLatin1String("MAXVALUE") ? QStringLiteral("NULL") : a[k]);
      if (a.contains(QStringLiteral("MAXVALUE")) || w.value(QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END").arg(probe)).toInt() != 1)
        oraError(14074, QStringLiteral("partition bound must collate higher than that of the last partition"));
    }
    simpartWriteOne(w, owner, table, spec, spec.parts[0], pos, pt[0][2].toString(), nullptr, 0);
    w.rows(QStringLiteral("UPDATE main.DBA_PART_TABLES SET PARTITION_COUNT = PARTITION_COUNT + 1 WHERE OWNER = ?1 AND TABLE_NAME = ?2"), {owner, table});
    // local indexes get the partition too
    for (const auto& ix : w.rows(QStringLiteral("SELECT OWNER, INDEX_NAME FROM main.DBA_PART_INDEXES WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND LOCALITY = 'LOCAL'"), {owner, table})) {
      w.rows(QStringLiteral("INSERT INTO main.DBA_IND_PARTITIONS (INDEX_OWNER, INDEX_NAME, COMPOSITE, PARTITION_NAME, SUBPARTITION_COUNT, HIGH_VALUE, HIGH_VALUE_LENGTH, "
                            "PARTITION_POSITION, STATUS, TABLESPACE_NAME, PCT_FREE, INI_TRANS, MAX_TRANS, LOGGING, COMPRESSION, BUFFER_POOL, USER_STATS, GLOBAL_STATS) "
                            "SELECT ?1, ?2, COMPOSITE, PARTITION_NAME, SUBPARTITION_COUNT, HIGH_VALUE, HIGH_VALUE_LENGTH, PARTITION_POSITION, 'USABLE', TABLESPACE_NAME, "
                            "10, 2, 255, 'YES', 'DISABLED', 'DEFAULT', 'NO', 'NO' FROM main.DBA_TAB_PARTITIONS WHERE TABLE_OWNER = ?3 AND TABLE_NAME = ?4 AND PARTITION_NAME = ?5"),
             {ix[0], ix[1], owner, table, spec.parts[0].name});
      w.rows(QStringLiteral("UPDATE main.DBA_PART_INDEXES SET PARTITION_COUNT = PARTITION_COUNT + 1 WHERE OWNER = ?1 AND INDEX_NAME = ?2"), {ix[0], ix[1]});
    }
    return true;
  }
  if (r.at("DROP") && r.at("PARTITION", 1)) {
    r.next();
    r.next();
    need();
    const QString p = r.name();
    if (!exists(p)) oraError(2149, QStringLiteral("Specified partition does not exist"));
    if (w.value(QStringLiteral("SELECT COUNT(*) FROM main.DBA_TAB_PARTITIONS WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2"), {owner, table}).toInt() == 1)
      oraError(14083, QStringLiteral("cannot drop the only partition of a partitioned table"));
    // its rows go with it
    const QString cond = partitionCondition(w, owner, table, p);
    w.exec(QStringLiteral("DELETE FROM %1.%2 WHERE %3").arg(quoteName(owner), quoteName(table), cond));
    const int pos = w.value(QStringLiteral("SELECT PARTITION_POSITION FROM main.DBA_TAB_PARTITIONS WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND PARTITION_NAME = ?3"),
                            {owner, table, p}).toInt();
    w.rows(QStringLiteral("DELETE FROM main.DBA_TAB_PARTITIONS WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND PARTITION_NAME = ?3"), {owner, table, p});
    w.rows(QStringLiteral("DELETE FROM main.DBA_TAB_SUBPARTITIONS WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND PARTITION_NAME = ?3"), {owner, table, p});
    w.rows(QStringLiteral("DELETE FROM main.\"kx$part_bounds\" WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND PARTITION_NAME = ?3"), {owner, table, p});
    w.rows(QStringLiteral("DELETE FROM main.DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND SUBOBJECT_NAME = ?3"), {owner, table, p});
    w.rows(QStringLiteral("UPDATE main.DBA_TAB_PARTITIONS SET PARTITION_POSITION = PARTITION_POSITION - 1 WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND PARTITION_POSITION > ?3"),
           {owner, table, pos});
    w.rows(QStringLiteral("UPDATE main.\"kx$part_bounds\" SET POSITION = POSITION - 1 WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND SUBPARTITION_NAME IS NULL AND POSITION > ?3"),
           {owner, table, pos});
    w.rows(QStringLiteral("UPDATE main.DBA_PART_TABLES SET PARTITION_COUNT = PARTITION_COUNT - 1 WHERE OWNER = ?1 AND TABLE_NAME = ?2"), {owner, table});
    for (const auto& ix : w.rows(QStringLiteral("SELECT OWNER, INDEX_NAME FROM main.DBA_PART_INDEXES WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND LOCALITY = 'LOCAL'"), {owner, table})) {
      w.rows(QStringLiteral("DELETE FROM main.DBA_IND_PARTITIONS WHERE INDEX_OWNER = ?1 AND INDEX_NAME = ?2 AND PARTITION_NAME = ?3"), {ix[0], ix[1], p});
      w.rows(QStringLiteral("UPDATE main.DBA_IND_PARTITIONS SET PARTITION_POSITION = PARTITION_POSITION - 1 WHERE INDEX_OWNER = ?1 AND INDEX_NAME = ?2 AND PARTITION_POSITION > ?3"),
             {ix[0], ix[1], pos});
      w.rows(QStringLiteral("UPDATE main.DBA_PART_INDEXES SET PARTITION_COUNT = PARTITION_COUNT - 1 WHERE OWNER = ?1 AND INDEX_NAME = ?2"), {ix[0], ix[1]});
    }
    // global indexes become unusable
    w.rows(QStringLiteral("UPDATE main.DBA_INDEXES SET STATUS = 'UNUSABLE' WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND PARTITIONED = 'NO'"), {owner, table});
    return true;
  }
  if (r.at("TRUNCATE") && r.at("PARTITION", 1)) {
    r.next();
    r.next();
    need();
    const QString p = r.name();
    w.exec(QStringLiteral("DELETE FROM %1.%2 WHERE %3").arg(quoteName(owner), quoteName(table), partitionCondition(w, owner, table, p)));
    while (!r.atEnd() && (r.at("DROP") || r.at("REUSE") || r.at("STORAGE") || r.at("UPDATE") || r.at("INDEXES") || r.at("GLOBAL"))) r.next();
    w.rows(QStringLiteral("UPDATE main.DBA_INDEXES SET STATUS = 'UNUSABLE' WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND PARTITIONED = 'NO'"), {owner, table});
    return true;
  }
  if (r.at("RENAME") && (r.at("PARTITION", 1) || r.at("SUBPARTITION", 1))) {
    r.next();
    const bool sub = r.next().up == QLatin1String("SUBPARTITION");
    need();
    const QString from = r.name();
    r.need("TO");
    const QString to = r.name();
    if (sub) {
      if (!w.exists(QStringLiteral("SELECT 1 FROM main.DBA_TAB_SUBPARTITIONS WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND SUBPARTITION_NAME = ?3"), {owner, table, from}))
        oraError(14251, QStringLiteral("Specified subpartition does not exist"));
      w.rows(QStringLiteral("UPDATE main.DBA_TAB_SUBPARTITIONS SET SUBPARTITION_NAME = ?4 WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND SUBPARTITION_NAME = ?3"), {owner, table, from, to});
      w.rows(QStringLiteral("UPDATE main.\"kx$part_bounds\" SET SUBPARTITION_NAME = ?4 WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND SUBPARTITION_NAME = ?3"), {owner, table, from, to});
    } else {
      if (!exists(from)) oraError(2149, QStringLiteral("Specified partition does not exist"));
      if (exists(to)) oraError(14082, QStringLiteral("new partition name must differ from that of any other partition of the object"));
      w.rows(QStringLiteral("UPDATE main.DBA_TAB_PARTITIONS SET PARTITION_NAME = ?4 WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND PARTITION_NAME = ?3"), {owner, table, from, to});
      w.rows(QStringLiteral("UPDATE main.DBA_TAB_SUBPARTITIONS SET PARTITION_NAME = ?4 WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND PARTITION_NAME = ?3"), {owner, table, from, to});
      w.rows(QStringLiteral("UPDATE main.\"kx$part_bounds\" SET PARTITION_NAME = ?4 WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND PARTITION_NAME = ?3"), {owner, table, from, to});
    }
    w.rows(QStringLiteral("UPDATE main.DBA_OBJECTS SET SUBOBJECT_NAME = ?4 WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND SUBOBJECT_NAME = ?3"), {owner, table, from, to});
    return true;
  }
  if (r.at("MODIFY") && (r.at("PARTITION", 1) || r.at("SUBPARTITION", 1))) {
    r.next();
    const bool sub = r.next().up == QLatin1String("SUBPARTITION");
    need();
    const QString p = r.name();
    if (sub ? !w.exists(QStringLiteral("SELECT 1 FROM main.DBA_TAB_SUBPARTITIONS WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND SUBPARTITION_NAME = ?3"),
                        {owner, table, p})
            : !exists(p))
      oraError(sub ? 14251 : 2149, sub ? QStringLiteral("Specified subpartition does not exist") : QStringLiteral("Specified partition does not exist"));
    Physical phys;
    bool any = false;
    while (!r.atEnd()) {
      if (readPhysical(r, phys, PhysicalAt::AlterTable, w.ver())) { any = true; continue; }
      notApplied(QStringLiteral("ALTER TABLE ... MODIFY PARTITION ... ") + r.peek()->up);
    }
    if (!any) oraError(922, QStringLiteral("missing or invalid option"));
    if (sub)
      applyPhysical(w, QStringLiteral("DBA_TAB_SUBPARTITIONS"), QStringLiteral("TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND SUBPARTITION_NAME = ?3"), {owner, table, p},
                    simpartSegmentColumns(phys));
    else
      applyPhysical(w, QStringLiteral("DBA_TAB_PARTITIONS"), QStringLiteral("TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND PARTITION_NAME = ?3"), {owner, table, p},
                    simpartSegmentColumns(phys));
    return true;
  }
  if (r.at("MOVE") && (r.at("PARTITION", 1) || r.at("SUBPARTITION", 1))) {
    r.next();
    const bool sub = r.next().up == QLatin1String("SUBPARTITION");
    need();
    const QString p = r.name();
    QString ts;
    Physical phys;
    while (!r.atEnd()) {
      if (r.take("TABLESPACE")) ts = r.name();
      else if (readPhysical(r, phys, PhysicalAt::MoveTable, w.ver())) {}
      else if (r.take("ONLINE")) {}
      else if (r.take("UPDATE")) { r.take("GLOBAL"); r.need("INDEXES"); }
      else notApplied(QStringLiteral("ALTER TABLE ... MOVE PARTITION ... ") + r.peek()->up);
    }
    if (!ts.isEmpty() && !w.exists(QStringLiteral("SELECT 1 FROM main.DBA_TABLESPACES WHERE TABLESPACE_NAME = ?1"), {ts}))
      oraError(959, QStringLiteral("tablespace '%1' does not exist").arg(ts));
    if (sub) {
      if (!w.exists(QStringLiteral("SELECT 1 FROM main.DBA_TAB_SUBPARTITIONS WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND SUBPARTITION_NAME = ?3"), {owner, table, p}))
        oraError(14251, QStringLiteral("Specified subpartition does not exist"));
      if (!ts.isEmpty())
        w.rows(QStringLiteral("UPDATE main.DBA_TAB_SUBPARTITIONS SET TABLESPACE_NAME = ?4 WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND SUBPARTITION_NAME = ?3"), {owner, table, p, ts});
      applyPhysical(w, QStringLiteral("DBA_TAB_SUBPARTITIONS"), QStringLiteral("TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND SUBPARTITION_NAME = ?3"), {owner, table, p},
                    simpartSegmentColumns(phys));
    } else {
      if (!exists(p)) oraError(2149, QStringLiteral("Specified partition does not exist"));
      if (!ts.isEmpty())
        w.rows(QStringLiteral("UPDATE main.DBA_TAB_PARTITIONS SET TABLESPACE_NAME = ?4 WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND PARTITION_NAME = ?3"), {owner, table, p, ts});
      applyPhysical(w, QStringLiteral("DBA_TAB_PARTITIONS"), QStringLiteral("TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND PARTITION_NAME = ?3"), {owner, table, p},
                    simpartSegmentColumns(phys));
    }
    // the partition's rows have new rowids
    w.rows(QStringLiteral("UPDATE main.DBA_IND_PARTITIONS SET STATUS = 'UNUSABLE' WHERE PARTITION_NAME = ?3 AND (INDEX_OWNER, INDEX_NAME) IN "
                          "(SELECT OWNER, INDEX_NAME FROM main.DBA_PART_INDEXES WHERE OWNER = ?1 AND TABLE_NAME = ?2)"), {owner, table, p});
    w.rows(QStringLiteral("UPDATE main.DBA_INDEXES SET STATUS = 'UNUSABLE' WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND PARTITIONED = 'NO'"), {owner, table});
    return true;
  }
  return false;
}

void writeLocalIndex(Work& w, const QString& owner, const QString& name, const QString& tableOwner, const QString& table, const QString& firstColumn) {
  const auto pt = w.rows(QStringLiteral("SELECT PARTITIONING_TYPE, SUBPARTITIONING_TYPE, PARTITION_COUNT, DEF_SUBPARTITION_COUNT, PARTITIONING_KEY_COUNT, "
                                        "SUBPARTITIONING_KEY_COUNT, DEF_TABLESPACE_NAME FROM main.DBA_PART_TABLES WHERE OWNER = ?1 AND TABLE_NAME = ?2"),
                         {tableOwner, table});
  if (pt.empty()) oraError(14016, QStringLiteral("underlying table of a LOCAL partitioned index must be partitioned"));
  const QString firstKey = w.value(QStringLiteral("SELECT COLUMN_NAME FROM main.DBA_PART_KEY_COLUMNS WHERE OWNER = ?1 AND NAME = ?2 AND OBJECT_TYPE = 'TABLE' "
                                                  "AND COLUMN_POSITION = 1"), {tableOwner, table}).toString();
  w.rows(QStringLiteral("INSERT INTO main.DBA_PART_INDEXES (OWNER, INDEX_NAME, TABLE_NAME, PARTITIONING_TYPE, SUBPARTITIONING_TYPE, PARTITION_COUNT, DEF_SUBPARTITION_COUNT, "
                        "PARTITIONING_KEY_COUNT, SUBPARTITIONING_KEY_COUNT, LOCALITY, ALIGNMENT, DEF_TABLESPACE_NAME, DEF_PCT_FREE, DEF_INI_TRANS, DEF_MAX_TRANS, "
                        "DEF_INITIAL_EXTENT, DEF_NEXT_EXTENT, DEF_MIN_EXTENTS, DEF_MAX_EXTENTS, DEF_PCT_INCREASE, DEF_LOGGING, DEF_BUFFER_POOL) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 'LOCAL', ?10, NULL, 10, 2, 255, 'DEFAULT', 'DEFAULT', 'DEFAULT', 'DEFAULT', 'DEFAULT', 'NONE', 'DEFAULT')"),
         {owner, name, table, pt[0][0], pt[0][1], pt[0][2], pt[0][3], pt[0][4], pt[0][5],
          firstKey == firstColumn ? QStringLiteral("PREFIXED") : QStringLiteral("NON_PREFIXED")});
  int pos = 1;
  for (const auto& k : w.rows(QStringLiteral("SELECT COLUMN_NAME FROM main.DBA_PART_KEY_COLUMNS WHERE OWNER = ?1 AND NAME = ?2 AND OBJECT_TYPE = 'TABLE' ORDER BY COLUMN_POSITION"),
                              {tableOwner, table}))
    w.rows(QStringLiteral("INSERT INTO main.DBA_PART_KEY_COLUMNS (OWNER, NAME, OBJECT_TYPE, COLUMN_NAME, COLUMN_POSITION) VALUES (?1, ?2, 'INDEX', ?3, ?4)"),
           {owner, name, k[0], pos++});
  w.rows(QStringLiteral("INSERT INTO main.DBA_IND_PARTITIONS (INDEX_OWNER, INDEX_NAME, COMPOSITE, PARTITION_NAME, SUBPARTITION_COUNT, HIGH_VALUE, HIGH_VALUE_LENGTH, "
                        "PARTITION_POSITION, STATUS, TABLESPACE_NAME, PCT_FREE, INI_TRANS, MAX_TRANS, LOGGING, COMPRESSION, BUFFER_POOL, USER_STATS, GLOBAL_STATS) "
                        "SELECT ?1, ?2, COMPOSITE, PARTITION_NAME, SUBPARTITION_COUNT, HIGH_VALUE, HIGH_VALUE_LENGTH, PARTITION_POSITION, "
                        "CASE WHEN COMPOSITE = 'YES' THEN 'N/A' ELSE 'USABLE' END, TABLESPACE_NAME, 10, 2, 255, 'YES', 'DISABLED', 'DEFAULT', 'NO', 'NO' "
                        "FROM main.DBA_TAB_PARTITIONS WHERE TABLE_OWNER = ?3 AND TABLE_NAME = ?4"),
         {owner, name, tableOwner, table});
  w.rows(QStringLiteral("INSERT INTO main.DBA_IND_SUBPARTITIONS (INDEX_OWNER, INDEX_NAME, PARTITION_NAME, SUBPARTITION_NAME, HIGH_VALUE, HIGH_VALUE_LENGTH, "
                        "PARTITION_POSITION, SUBPARTITION_POSITION, STATUS, TABLESPACE_NAME, PCT_FREE, INI_TRANS, MAX_TRANS, LOGGING, COMPRESSION, BUFFER_POOL, "
                        "USER_STATS, GLOBAL_STATS) SELECT ?1, ?2, PARTITION_NAME, SUBPARTITION_NAME, HIGH_VALUE, HIGH_VALUE_LENGTH, PARTITION_POSITION, "
                        "SUBPARTITION_POSITION, 'USABLE', TABLESPACE_NAME, 10, 2, 255, 'YES', 'DISABLED', 'DEFAULT', 'NO', 'NO' FROM main.DBA_TAB_SUBPARTITIONS "
                        "WHERE TABLE_OWNER = ?3 AND TABLE_NAME = ?4"),
         {owner, name, tableOwner, table});
  w.rows(QStringLiteral("UPDATE main.DBA_INDEXES SET PARTITIONED = 'YES' WHERE OWNER = ?1 AND INDEX_NAME = ?2"), {owner, name});
}

void writeLobRows(Work& w, const QString& owner, const QString& table) {
  const qint64 objId = w.value(QStringLiteral("SELECT OBJECT_ID FROM main.DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = 'TABLE'"),
                               {owner, table}).toLongLong();
  const QString ts = w.value(QStringLiteral("SELECT TABLESPACE_NAME FROM main.DBA_TABLES WHERE OWNER = ?1 AND TABLE_NAME = ?2"), {owner, table}).toString();
  const bool secure = w.ver() >= 12010000;   // db_securefile PREFERRED from 12c
  for (const auto& c : w.rows(QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, INTERNAL_COLUMN_ID FROM main.\"kx$TAB_COLS\" WHERE OWNER = ?1 AND TABLE_NAME = ?2 "
                                             "AND DATA_TYPE IN ('CLOB', 'NCLOB', 'BLOB') ORDER BY INTERNAL_COLUMN_ID"),
                              {owner, table})) {
    const QString col = c[0].toString();
    if (w.exists(QStringLiteral("SELECT 1 FROM main.DBA_LOBS WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND COLUMN_NAME = ?3"), {owner, table, col})) continue;
    const QString id = QStringLiteral("%1C%2$$").arg(objId, 10, 10, QLatin1Char('0')).arg(c[2].toInt(), 5, 10, QLatin1Char('0'));
    const QString seg = QStringLiteral("SYS_LOB") + id, idx = QStringLiteral("SYS_IL") + id;
    const QString none = secure ? QStringLiteral("NO") : QStringLiteral("NONE");
    w.rows(QStringLiteral("INSERT INTO main.DBA_LOBS (OWNER, TABLE_NAME, COLUMN_NAME, SEGMENT_NAME, TABLESPACE_NAME, INDEX_NAME, CHUNK, PCTVERSION, RETENTION, "
                          "FREEPOOLS, CACHE, LOGGING, IN_ROW, FORMAT, PARTITIONED) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 8192, ?7, NULL, NULL, 'NO', 'YES', 'YES', ?8, 'NO')"),
           {owner, table, col, seg, ts, idx, secure ? QVariant() : QVariant(10),
            c[1].toString() == QLatin1String("BLOB") ? QStringLiteral("NOT APPLICABLE") : QStringLiteral("ENDIAN NEUTRAL")});
    if (w.ver() >= 11010000)
      w.rows(QStringLiteral("UPDATE main.DBA_LOBS SET ENCRYPT = ?4, COMPRESSION = ?4, DEDUPLICATION = ?4, SECUREFILE = ?5 WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND COLUMN_NAME = ?3"),
             {owner, table, col, none, secure ? QStringLiteral("YES") : QStringLiteral("NO")});
    if (w.ver() >= 11020000)
      w.rows(QStringLiteral("UPDATE main.DBA_LOBS SET SEGMENT_CREATED = 'NO', RETENTION_TYPE = ?4 WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND COLUMN_NAME = ?3"),
             {owner, table, col, secure ? QStringLiteral("DEFAULT") : QStringLiteral("YES")});
    w.newObject(owner, seg, QStringLiteral("LOB"));
  }
}

void writeSegmentRows(Work& w, const QString& owner, const QString& table) {
  const bool partitioned = w.exists(QStringLiteral("SELECT 1 FROM main.DBA_PART_TABLES WHERE OWNER = ?1 AND TABLE_NAME = ?2"), {owner, table});
  auto add = [&](const QString& name, const QString& partition, const QString& type, const QString& ts) {
    w.rows(QStringLiteral("INSERT INTO main.DBA_SEGMENTS (OWNER, SEGMENT_NAME, PARTITION_NAME, SEGMENT_TYPE, TABLESPACE_NAME, HEADER_FILE, HEADER_BLOCK, BYTES, "
                          "BLOCKS, EXTENTS, INITIAL_EXTENT, MIN_EXTENTS, MAX_EXTENTS, RELATIVE_FNO, BUFFER_POOL) VALUES (?1, ?2, ?3, ?4, ?5, 7, 130, 65536, 8, 1, "
                          "65536, 1, 2147483645, 7, 'DEFAULT')"),
           {owner, name, partition.isEmpty() ? QVariant() : QVariant(partition), type, ts});
    if (w.ver() >= 11010000)
      w.rows(QStringLiteral("UPDATE main.DBA_SEGMENTS SET SEGMENT_SUBTYPE = 'ASSM' WHERE OWNER = ?1 AND SEGMENT_NAME = ?2 AND SEGMENT_SUBTYPE IS NULL"), {owner, name});
  };
  if (partitioned) {
    for (const auto& p : w.rows(QStringLiteral("SELECT PARTITION_NAME, TABLESPACE_NAME FROM main.DBA_TAB_PARTITIONS WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2 "
                                               "ORDER BY PARTITION_POSITION"), {owner, table}))
      add(table, p[0].toString(), QStringLiteral("TABLE PARTITION"), p[1].toString());
  } else {
    add(table, {}, QStringLiteral("TABLE"),
        w.value(QStringLiteral("SELECT TABLESPACE_NAME FROM main.DBA_TABLES WHERE OWNER = ?1 AND TABLE_NAME = ?2"), {owner, table}).toString());
  }
  for (const auto& ix : w.rows(QStringLiteral("SELECT OWNER, INDEX_NAME, TABLESPACE_NAME FROM main.DBA_INDEXES WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2"), {owner, table}))
    w.rows(QStringLiteral("INSERT INTO main.DBA_SEGMENTS (OWNER, SEGMENT_NAME, SEGMENT_TYPE, TABLESPACE_NAME, HEADER_FILE, HEADER_BLOCK, BYTES, BLOCKS, EXTENTS, "
                          "INITIAL_EXTENT, MIN_EXTENTS, MAX_EXTENTS, RELATIVE_FNO, BUFFER_POOL) VALUES (?1, ?2, 'INDEX', ?3, 7, 138, 65536, 8, 1, 65536, 1, 2147483645, 7, 'DEFAULT')"),
           {ix[0], ix[1], ix[2]});
  if (w.ver() >= 11020000) {
    w.rows(QStringLiteral("UPDATE main.DBA_TABLES SET SEGMENT_CREATED = 'YES' WHERE OWNER = ?1 AND TABLE_NAME = ?2"), {owner, table});
    w.rows(QStringLiteral("UPDATE main.DBA_INDEXES SET SEGMENT_CREATED = 'YES' WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2"), {owner, table});
  }
}

void readLobStorage(Reader& r, LobStorage& out, int ver) {
  for (const Nodes& p : splitCommas(r.group())) {
    if (p.size() != 1) oraError(904, QStringLiteral("invalid identifier"));
    out.columns << p[0].up;
  }
  r.need("STORE");
  r.need("AS");
  for (;;) {
    if (r.take("SECUREFILE")) {
      if (ver < 11010000) oraError(922, QStringLiteral("missing or invalid option"));
      out.set[QStringLiteral("SECUREFILE")] = QStringLiteral("YES");
      out.set[QStringLiteral("PCTVERSION")] = QVariant();
    } else if (r.take("BASICFILE")) {
      out.set[QStringLiteral("SECUREFILE")] = QStringLiteral("NO");
    } else if (!r.atEnd() && !r.atGroup() && (r.peek()->kind == Tok::Ident || r.peek()->kind == Tok::QIdent)) {
      out.set[QStringLiteral("SEGMENT_NAME")] = r.name();
    } else {
      break;
    }
  }
  if (!r.atGroup()) return;
  Nodes kids = r.group().kids;
  Reader p(kids, r.sql());
  while (!p.atEnd()) {
    if (p.take("TABLESPACE")) out.set[QStringLiteral("TABLESPACE_NAME")] = p.name();
    else if (p.take("ENABLE") || p.take("DISABLE")) {
      const bool on = p.nodes()[p.pos() - 1].up == QLatin1String("ENABLE");
      p.need("STORAGE");
      p.need("IN");
      p.need("ROW");
      out.set[QStringLiteral("IN_ROW")] = on ? QStringLiteral("YES") : QStringLiteral("NO");
    } else if (p.take("CHUNK")) out.set[QStringLiteral("CHUNK")] = p.next().up.toLongLong();
    else if (p.take("PCTVERSION")) out.set[QStringLiteral("PCTVERSION")] = p.next().up.toLongLong();
    else if (p.take("FREEPOOLS")) out.set[QStringLiteral("FREEPOOLS")] = p.next().up.toLongLong();
    else if (p.take("RETENTION")) {
      QString type = QStringLiteral("DEFAULT");
      if (p.take("MAX")) type = QStringLiteral("MAX");
      else if (p.take("AUTO")) type = QStringLiteral("AUTO");
      else if (p.take("NONE")) type = QStringLiteral("NONE");
      else if (p.take("MIN")) { type = QStringLiteral("MIN"); out.set[QStringLiteral("RETENTION_VALUE")] = p.next().up.toLongLong(); }
      out.set[QStringLiteral("RETENTION_TYPE")] = type;
    } else if (p.take("CACHE")) out.set[QStringLiteral("CACHE")] = p.take("READS") ? QStringLiteral("CACHEREADS") : QStringLiteral("YES");
    else if (p.take("NOCACHE")) out.set[QStringLiteral("CACHE")] = QStringLiteral("NO");
    else if (p.take("LOGGING")) out.set[QStringLiteral("LOGGING")] = QStringLiteral("YES");
    else if (p.take("NOLOGGING")) out.set[QStringLiteral("LOGGING")] = QStringLiteral("NO");
    else if (p.take("FILESYSTEM_LIKE_LOGGING")) out.set[QStringLiteral("LOGGING")] = QStringLiteral("NO");
    else if (p.take("COMPRESS")) {
      QString level = QStringLiteral("MEDIUM");
      if (p.at("HIGH") || p.at("MEDIUM") || p.at("LOW")) level = p.next().up;
      out.set[QStringLiteral("COMPRESSION")] = level;
    } else if (p.take("NOCOMPRESS")) out.set[QStringLiteral("COMPRESSION")] = QStringLiteral("NO");
    else if (p.take("DEDUPLICATE")) out.set[QStringLiteral("DEDUPLICATION")] = QStringLiteral("LOB");
    else if (p.take("KEEP_DUPLICATES")) out.set[QStringLiteral("DEDUPLICATION")] = QStringLiteral("NO");
    else if (p.take("ENCRYPT")) notApplied(QStringLiteral("encrypted LOBs"));
    else if (p.take("DECRYPT")) out.set[QStringLiteral("ENCRYPT")] = QStringLiteral("NO");
    else if (p.take("STORAGE")) p.group();
    else if (p.take("INDEX")) { if (!p.atGroup() && !p.atEnd()) p.name(); if (p.atGroup()) p.group(); }
    else oraError(22853, QStringLiteral("invalid LOB storage option specification"));
  }
}

void applyLobStorage(Work& w, const QString& owner, const QString& table, const LobStorage& lob) {
  for (const QString& col : lob.columns) {
    const QString key = col;
    const auto row = w.rows(QStringLiteral("SELECT SEGMENT_NAME FROM main.DBA_LOBS WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND COLUMN_NAME = ?3"), {owner, table, key});
    if (row.empty()) oraError(904, QStringLiteral("%1: invalid identifier").arg(key));
    Physical set = lob.set;
    if (lob.columns.size() > 1) set.erase(QStringLiteral("SEGMENT_NAME"));   // one name cannot serve two segments
    auto seg = set.find(QStringLiteral("SEGMENT_NAME"));
    if (seg != set.end())
      w.rows(QStringLiteral("UPDATE main.DBA_OBJECTS SET OBJECT_NAME = ?3 WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = 'LOB'"), {owner, row[0][0], seg->second});
    applyPhysical(w, QStringLiteral("DBA_LOBS"), QStringLiteral("OWNER = ?1 AND TABLE_NAME = ?2 AND COLUMN_NAME = ?3"), {owner, table, key}, set);
  }
}

void deletePartitionRows(Work& w, const QString& owner, const QString& table) {
  for (const char* t : {"DBA_PART_TABLES"})
    w.rows(QStringLiteral("DELETE FROM main.%1 WHERE OWNER = ?1 AND TABLE_NAME = ?2").arg(QLatin1String(t)), {owner, table});
  for (const char* t : {"DBA_PART_KEY_COLUMNS", "DBA_SUBPART_KEY_COLUMNS"})
    w.rows(QStringLiteral("DELETE FROM main.%1 WHERE OWNER = ?1 AND NAME = ?2 AND OBJECT_TYPE = 'TABLE'").arg(QLatin1String(t)), {owner, table});
  for (const char* t : {"DBA_TAB_PARTITIONS", "DBA_TAB_SUBPARTITIONS"})
    w.rows(QStringLiteral("DELETE FROM main.%1 WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2").arg(QLatin1String(t)), {owner, table});
  w.rows(QStringLiteral("DELETE FROM main.\"kx$part_bounds\" WHERE OWNER = ?1 AND TABLE_NAME = ?2"), {owner, table});
  w.rows(QStringLiteral("DELETE FROM main.DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE IN ('TABLE PARTITION', 'TABLE SUBPARTITION')"), {owner, table});
}

void deleteIndexPartitionRows(Work& w, const QString& owner, const QString& index) {
  w.rows(QStringLiteral("DELETE FROM main.DBA_PART_INDEXES WHERE OWNER = ?1 AND INDEX_NAME = ?2"), {owner, index});
  w.rows(QStringLiteral("DELETE FROM main.DBA_PART_KEY_COLUMNS WHERE OWNER = ?1 AND NAME = ?2 AND OBJECT_TYPE = 'INDEX'"), {owner, index});
  for (const char* t : {"DBA_IND_PARTITIONS", "DBA_IND_SUBPARTITIONS"})
    w.rows(QStringLiteral("DELETE FROM main.%1 WHERE INDEX_OWNER = ?1 AND INDEX_NAME = ?2").arg(QLatin1String(t)), {owner, index});
}

}  // namespace kx::db::sim::ddl
