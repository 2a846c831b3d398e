#include "monitor/dbinfosql.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdint>

#include "common/kxutils.h"

namespace kx::monitor {

namespace {

QString groupThousands(const QString& digits) {
  QString out;
  const qsizetype n = digits.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += QLatin1Char(',');
    out += digits.at(i);
  }
  return out;
}

QString padLeft(const QString& s, int width) { return s.size() >= width ? s : QString(width - s.size(), u' ') + s; }

// Whole digits with an optional K, M, G or T.
bool isSizeValue(const QString& v) {
  static const QRegularExpression re(QStringLiteral("^\\d+[KMGTkmgt]?$"));
  return re.match(v).hasMatch();
}

bool isWholeNumber(const QString& v) {
  static const QRegularExpression re(QStringLiteral("^\\d+$"));
  return re.match(v).hasMatch();
}

}  // namespace

QString FormatThousands(double value, int decimals, int width) {
  const bool neg = value < 0;
  const QString fixed = QString::number(std::fabs(value), 'f', decimals);
  const qsizetype dot = fixed.indexOf(QLatin1Char('.'));
  QString s = groupThousands(dot < 0 ? fixed : fixed.left(dot));
  if (dot >= 0) s += fixed.mid(dot);
  if (neg && fixed.toDouble() != 0) s.prepend(QLatin1Char('-'));
  return padLeft(s, width);
}

QString FormatFixed(double value, int decimals, int width) {
  return padLeft(QString::number(value, 'f', decimals), width);
}

QString FormatDecimalDiv(const QString& decimalText, qint64 divisor, int decimals) {
  QString t = decimalText.trimmed();
  bool neg = false;
  if (t.startsWith(QLatin1Char('-'))) {
    neg = true;
    t = t.mid(1);
  }
  // mantissa and scale of the exact decimal
  __int128 mant = 0;
  int scale = 0;
  bool seenDot = false, overflow = false;
  for (QChar c : t) {
    if (c == QLatin1Char('.')) {
      seenDot = true;
      continue;
    }
    if (!c.isDigit()) break;
    if (mant > (__int128(1) << 100)) {
      overflow = true;
      break;
    }
    mant = mant * 10 + (c.unicode() - '0');
    if (seenDot) ++scale;
  }
  if (overflow) {
    // beyond 30 digits: long double is as near as a byte count of that size needs
    const long double v = (long double)t.toDouble() / (long double)divisor;
    return FormatThousands(double(neg ? -v : v), decimals);
  }
  __int128 pow10 = 1;
  for (int i = 0; i < decimals; ++i) pow10 *= 10;
  __int128 den = divisor;
  for (int i = 0; i < scale; ++i) den *= 10;
  const __int128 num = mant * pow10;
  __int128 q = num / den;
  const __int128 r = num % den;
  if (r * 2 >= den) ++q;  // half away from zero
  const __int128 whole = q / pow10, frac = q % pow10;
  if (whole >= 0 && frac >= 0 && decimals <= 18) {
    // Digits low first in 18-digit pieces (one 128-bit division each), then
    // written with their commas: a list formats two sizes a row.
    char low[48];
    int n = 0;
    unsigned __int128 w = static_cast<unsigned __int128>(whole);
    constexpr uint64_t kPiece = 1000000000000000000ULL;
    do {
      const bool more = w >= kPiece;
      uint64_t piece = more ? uint64_t(w % kPiece) : uint64_t(w);
      w = more ? w / kPiece : 0;
      if (more) {
        for (int k = 0; k < 18; ++k, piece /= 10) low[n++] = char('0' + piece % 10);
      } else {
        do { low[n++] = char('0' + piece % 10); piece /= 10; } while (piece > 0);
      }
    } while (w > 0);
    char out[96];
    int k = 0;
    if (neg && q != 0) out[k++] = '-';
    for (int i = n - 1; i >= 0; --i) {
      out[k++] = low[i];
      if (i > 0 && i % 3 == 0) out[k++] = ',';
    }
    if (decimals > 0) {
      out[k++] = '.';
      uint64_t f = uint64_t(frac);
      for (int i = decimals - 1; i >= 0; --i, f /= 10) out[k + i] = char('0' + f % 10);
      k += decimals;
    }
    return QString::fromLatin1(out, k);
  }
  QString digits;
  __int128 w = whole;
  if (w == 0) digits = QStringLiteral("0");
  while (w > 0) {
    digits.prepend(QChar(u'0' + int(w % 10)));
    w /= 10;
  }
  QString s = groupThousands(digits);
  if (decimals > 0) {
    QString f = QString::number(qint64(frac));
    s += QLatin1Char('.') + QString(decimals - f.size(), u'0') + f;
  }
  if (neg && q != 0) s.prepend(QLatin1Char('-'));
  return s;
}

// --- SGA ---------------------------------------------------------------------

TIndicatorColour LibraryCacheColour(double r) {
  return r >= 99.2 ? TIndicatorColour::Normal : r >= 99 ? TIndicatorColour::Yellow : TIndicatorColour::Red;
}
TIndicatorColour DictionaryCacheColour(double r) {
  return r >= 90 ? TIndicatorColour::Normal : r >= 85 ? TIndicatorColour::Yellow : TIndicatorColour::Red;
}
TIndicatorColour BufferCacheColour(double r) {
  return r >= 90 ? TIndicatorColour::Normal : r >= 80 ? TIndicatorColour::Yellow : TIndicatorColour::Red;
}
TIndicatorColour SharedPoolFreeColour(double r) {
  return r <= 15 ? TIndicatorColour::Normal : r <= 30 ? TIndicatorColour::Yellow : TIndicatorColour::Red;
}
TIndicatorColour RedoRetriesColour(double n) {
  return n <= 0 ? TIndicatorColour::Normal : n <= 100 ? TIndicatorColour::Yellow : TIndicatorColour::Red;
}

double HitRatePercent(double total, double misses) {
  if (total == 0 || !std::isfinite(total)) return 0;
  return (1 - misses / total) * 100;
}

double SharePercent(double part, double whole) {
  if (whole == 0 || !std::isfinite(whole)) return 0;
  return part / whole * 100;
}

QString RateText(double rate) { return FormatFixed(rate, 2, 3) + QLatin1Char('%'); }

TSgaSizeTexts SgaSizeTexts(const TSgaFigures& f) {
  constexpr double mb = 1048576.0;
  const auto n = [](double v) { return FormatThousands(v / mb, 0, 12); };
  TSgaSizeTexts t;
  t.fixed = n(f.FFixed);
  t.library = f.FLCBuf == -1 ? QStringLiteral("-") : n(f.FLCBuf);
  t.dictionary = f.FDCBuf == -1 ? QStringLiteral("-") : n(f.FDCBuf);
  t.java = n(f.FJUsed + f.FJFree);
  t.javaUsed = n(f.FJUsed);
  t.javaFree = n(f.FJFree);
  // the fields as they are, a missing cache's -1 included
  t.other = n(f.FVariable - (f.FLCBuf + f.FDCBuf + f.FFree + f.FJFree + f.FJUsed));
  t.free = n(f.FFree);
  t.variable = n(f.FVariable);
  t.dbBuffer = n(f.FDBBuf);
  t.redo = n(f.FRLBuf);
  t.inMemory = n(f.FIMSize);
  t.total = FormatThousands((f.FFixed + f.FVariable + f.FDBBuf + f.FRLBuf + f.FIMSize) / mb, 2);
  return t;
}

QString InMemorySizeSQL(bool containerRoot) {
  return containerRoot ? QStringLiteral("SELECT SUM(ALLOC_BYTES) FROM V$INMEMORY_AREA WHERE CON_ID IN (0,1)")
                       : QStringLiteral("SELECT SUM(ALLOC_BYTES) FROM V$INMEMORY_AREA");
}

QString BufferHint(int dbVer) {
  return dbVer < 90000 ? QStringLiteral("ﾋｯﾄ率が低い場合(80%未満) → DB_BLOCK_BUFFERS を拡大")
                       : QStringLiteral("ﾋｯﾄ率が低い場合(80%未満) → DB_CACHE_SIZE を拡大");
}

// --- memory ------------------------------------------------------------------

QString UnitLetter(const QString& unit) {
  if (unit == QLatin1String("TB")) return QStringLiteral("T");
  if (unit == QLatin1String("GB")) return QStringLiteral("G");
  if (unit == QLatin1String("MB")) return QStringLiteral("M");
  if (unit == QLatin1String("KB")) return QStringLiteral("K");
  return {};
}

qint64 UnitFactor(const QString& unit) {
  if (unit == QLatin1String("TB")) return 1099511627776LL;
  if (unit == QLatin1String("GB")) return 1073741824LL;
  if (unit == QLatin1String("MB")) return 1048576LL;
  if (unit == QLatin1String("KB")) return 1024LL;
  return 1;
}

TMemoryApply MemoryApplyStatements(const TMemoryPage& p) {
  TMemoryApply out;
  struct Item {
    const TMemoryPair* pair;
    const char* name;
    const char* tail;
  };
  QList<Item> items;
  switch (p.range) {
    case 0:
      items = {{&p.memoryMax, "MEMORY_MAX_TARGET", " SCOPE = SPFILE"}, {&p.memory, "MEMORY_TARGET", " SCOPE = SPFILE"}};
      break;
    case 1:
      items = {{&p.sga, "SGA_TARGET", ""}, {&p.pga, "PGA_AGGREGATE_TARGET", ""}};
      break;
    default:
      items = {{&p.sharedPool, "SHARED_POOL_SIZE", ""},
               {&p.bufferCache, "DB_CACHE_SIZE", ""},
               {&p.largePool, "LARGE_POOL_SIZE", ""},
               {&p.javaPool, "JAVA_POOL_SIZE", ""}};
      if (p.dbVerEx >= 12010002) items.append({&p.inMemory, "INMEMORY_SIZE", " SCOPE = SPFILE"});
      items.append({&p.pga, "PGA_AGGREGATE_TARGET", ""});
      break;
  }
  for (const Item& it : items) {
    if (!it.pair->changed()) continue;
    const QString text = it.pair->text.trimmed();
    // the typed text becomes part of the statement: only a whole number goes
    if (!isWholeNumber(text)) {
      out.statements.clear();
      out.error = QStringLiteral("%1 には整数を指定して下さい。").arg(QLatin1String(it.name));
      return out;
    }
    out.statements << QStringLiteral("ALTER SYSTEM SET %1 = ").arg(QLatin1String(it.name)) + text +
                          UnitLetter(it.pair->unit) + QLatin1String(it.tail);
  }
  out.restartNotice = p.range == 0 && !out.statements.isEmpty();
  return out;
}

// --- redo --------------------------------------------------------------------

TRedoLogStatement RedoLogAddStatement(const TRedoLogInput& in) {
  TRedoLogStatement r;
  if (!in.managedCloud && in.fileName.trimmed().isEmpty()) {
    r.error = QStringLiteral("ファイル名を指定して下さい。");
    r.focus = TRedoLogStatement::FileName;
    return r;
  }
  const QString size = in.size.trimmed();
  if (in.mode == 1) {
    if (size.isEmpty()) {
      r.error = QStringLiteral("ファイルサイズを指定して下さい。");
      r.focus = TRedoLogStatement::Size;
      return r;
    }
    if (!isWholeNumber(size)) {
      r.error = QStringLiteral("ファイルサイズには整数を指定して下さい。");
      r.focus = TRedoLogStatement::Size;
      return r;
    }
  }
  const auto digits = [](const QString& s) { return s.trimmed(); };
  if (!isWholeNumber(digits(in.group)) && !digits(in.group).isEmpty()) {
    r.error = QStringLiteral("GROUP番号には整数を指定して下さい。");
    return r;
  }
  if (!isWholeNumber(digits(in.thread)) && !digits(in.thread).isEmpty()) {
    r.error = QStringLiteral("THREAD番号には整数を指定して下さい。");
    return r;
  }
  if (in.managedCloud && in.mode == 1) {
    bool ok = false;
    const qint64 n = size.toLongLong(&ok);
    const qint64 f = UnitFactor(in.unit);
    if (!ok || (f > 1 && n > std::numeric_limits<qint64>::max() / f)) {
      r.error = QStringLiteral("ファイルサイズが大き過ぎます。");
      r.focus = TRedoLogStatement::Size;
      return r;
    }
    r.sql = QStringLiteral("BEGIN RDSADMIN.RDSADMIN_UTIL.ADD_LOGFILE(") + QString::number(n * f) + QStringLiteral("); END;");
    return r;
  }
  QString s = QStringLiteral("ALTER DATABASE ADD LOGFILE");
  if (in.mode == 1) {
    if (!digits(in.thread).isEmpty()) s += QStringLiteral(" THREAD ") + digits(in.thread);
    if (!digits(in.group).isEmpty()) s += QStringLiteral(" GROUP ") + digits(in.group);
    s += QLatin1Char(' ') + QuoteLiteral(in.fileName) + QStringLiteral(" SIZE ") + size + UnitLetter(in.unit);
    if (in.reuse) s += QStringLiteral(" REUSE");
  } else {
    s += QStringLiteral(" MEMBER ") + QuoteLiteral(in.fileName);
    if (in.reuse) s += QStringLiteral(" REUSE");
    s += QStringLiteral(" TO GROUP ") + digits(in.group);
  }
  r.sql = s;
  return r;
}

QString RedoDropGroupSQL(const QString& group, bool managedCloud) {
  const QString g = QString::number(group.trimmed().toLongLong());
  if (managedCloud) return QStringLiteral("BEGIN RDSADMIN.RDSADMIN_UTIL.DROP_LOGFILE(") + g + QStringLiteral("); END;");
  return QStringLiteral("ALTER DATABASE DROP LOGFILE GROUP ") + g;
}

QString RedoDropMemberSQL(const QString& member) {
  return QStringLiteral("ALTER DATABASE DROP LOGFILE MEMBER ") + QuoteLiteral(member);
}

QString RedoSwitchSQL(bool managedCloud) {
  return managedCloud ? QStringLiteral("BEGIN RDSADMIN.RDSADMIN_UTIL.SWITCH_LOGFILE; END;")
                      : QStringLiteral("ALTER SYSTEM SWITCH LOGFILE");
}

QString RedoSizeText(double bytes) { return FormatThousands(bytes / 1024.0, 1, 12); }

// --- advisors ----------------------------------------------------------------

bool IsAdviceKeyRow(const QString& keyText, double key) {
  bool ok = false;
  double v = keyText.trimmed().toDouble(&ok);
  if (!ok) v = 0;
  return v == key;
}

QString PinHitRateText(qint64 pins, qint64 pinHits) {
  if (pins <= 0) return {};
  return FormatFixed(double(pinHits) / double(pins) * 100, 4, 10);
}

QString FormatInt(qint64 v, int width) { return padLeft(QString::number(v), width); }

// --- parameters --------------------------------------------------------------

QString ModifiableText(const QString& m) {
  if (m == QLatin1String("IMMEDIATE")) return QStringLiteral("可能");
  if (m == QLatin1String("DEFERRED")) return QStringLiteral("遅延");
  if (m == QLatin1String("FALSE")) return QStringLiteral("不可");
  return m;
}

bool ParameterMatches(const QString& find, const QString& name) {
  return find.isEmpty() || name.toUpper().contains(find.toUpper());
}

TParameterChange ParameterChangeSQL(const QString& name, const QString& value, const QString& type,
                                    const QString& modifiable, bool spfileOnly) {
  TParameterChange r;
  QString v;
  const QString t = type.trimmed();
  if (t == QLatin1String("2")) {
    v = QuoteLiteral(value);
  } else if (t == QLatin1String("1")) {
    v = value.trimmed().toUpper();
    if (v != QLatin1String("TRUE") && v != QLatin1String("FALSE")) {
      r.error = QStringLiteral("%1 には TRUE または FALSE を指定して下さい。").arg(name);
      return r;
    }
  } else if (t == QLatin1String("3") || t == QLatin1String("6")) {
    v = value.trimmed();
    if (!isSizeValue(v)) {
      r.error = QStringLiteral("%1 には整数(K/M/G/T の単位も可)を指定して下さい。").arg(name);
      return r;
    }
  } else {
    r.error = QStringLiteral("%1 はこの画面では変更できません。").arg(name);
    return r;
  }
  // the name comes from V$PARAMETER: letters, digits and underscores only
  static const QRegularExpression nameRe(QStringLiteral("^[A-Za-z0-9_$#]+$"));
  if (!nameRe.match(name).hasMatch()) {
    r.error = QStringLiteral("%1 はこの画面では変更できません。").arg(name);
    return r;
  }
  r.sql = QStringLiteral("ALTER SYSTEM SET ") + name + QLatin1Char('=') + v;
  if (modifiable == QStringLiteral("遅延")) r.sql += QStringLiteral(" DEFERRED");
  if (spfileOnly) r.sql += QStringLiteral(" SCOPE=SPFILE");
  return r;
}

QString ParameterRowText(const QString& no, const QString& name, const QString& value, const QString& change) {
  return no + QLatin1Char('\t') + name + QLatin1Char('\t') + value + QLatin1Char('\t') + change;
}

// --- PDB ---------------------------------------------------------------------

QString TclsPdbStatusBase::fncGetLoggingStatusQuery() const {
  return QStringLiteral("SELECT PDB_NAME, STATUS, LOGGING, FORCE_LOGGING, FORCE_NOLOGGING   FROM DBA_PDBS WHERE PDB_ID = ") +
         QString::number(PDBCID);
}

void TclsPdbStatusBase::prcSetCurrentValue(const QString& i_sName, const QString& i_sOpenMode, int i_nCID,
                                           bool i_bRestricted) {
  PDBName = i_sName;
  PDBOpenMode = i_sOpenMode;
  PDBCID = i_nCID;
  IsPDBModeRestricted = i_bRestricted;
}

void TclsPdbStatusBase::prcSetLastValue(bool i_bLogging, bool i_bForceLogging, bool i_bForceNoLogging) {
  IsEnabledLoggingLastValue = i_bLogging;
  IsEnabledForceLoggingLastValue = i_bForceLogging;
  IsEnabledForceNoLoggingLastValue = i_bForceNoLogging;
}

QString CurrentPdbSQL() {
  return QStringLiteral(" SELECT    VP.CON_ID AS \"CON_ID\" ,  VP.NAME AS \"NAME\" ,  VP.OPEN_MODE AS \"OPENMODE\" ,  "
                        "VP.RESTRICTED AS \"MODE\" FROM    V$PDBS VP");
}

bool IsPdbLoggingChanged(const TclsPdbStatusBase& s, const TPdbSelection& sel) {
  return sel.logging != s.IsEnabledLoggingLastValue || sel.forceLoggingYes != s.IsEnabledForceLoggingLastValue ||
         sel.forceNoLoggingYes != s.IsEnabledForceNoLoggingLastValue;
}

QStringList PdbLoggingScript(const TclsPdbStatusBase& s, const TPdbSelection& sel, int indent) {
  QStringList out;
  const QString name = QuoteName(s.PDBName);
  const QString pad(qMax(0, indent), u' ');
  const auto add = [&](const char* clause) {
    out << QStringLiteral("ALTER PLUGGABLE DATABASE ") + name << pad + QLatin1String(clause) << QStringLiteral("/");
  };
  if (sel.logging && !s.IsEnabledLoggingLastValue) add(" LOGGING ");
  else if (!sel.logging && s.IsEnabledLoggingLastValue) add(" NOLOGGING ");
  if (sel.forceLoggingNo) {
    if (s.IsEnabledForceLoggingLastValue) add(" DISABLE FORCE LOGGING ");
    if (sel.forceNoLoggingYes && !s.IsEnabledForceNoLoggingLastValue) add(" ENABLE FORCE NOLOGGING ");
    else if (!sel.forceNoLoggingYes && s.IsEnabledForceNoLoggingLastValue) add(" DISABLE FORCE NOLOGGING ");
  } else {
    if (s.IsEnabledForceNoLoggingLastValue) add(" DISABLE FORCE NOLOGGING ");
    if (!s.IsEnabledForceLoggingLastValue) add(" ENABLE FORCE LOGGING ");
  }
  return out;
}

// --- In-Memory ---------------------------------------------------------------

TSizeUnit SizeUnitOf(const QString& unit) {
  TSizeUnit u;
  u.divisor = UnitFactor(unit);
  u.decimals = unit == QLatin1String("B") ? 0 : 2;
  return u;
}

QString UsageText(const QString& usedDecimal, const QString& allocDecimal) {
  const double alloc = allocDecimal.trimmed().toDouble();
  const double used = usedDecimal.trimmed().toDouble();
  const double pct = alloc == 0 ? 0 : used / alloc * 100;
  return FormatFixed(pct, 2) + QStringLiteral(" %");
}

QString InMemoryAreaSQL(bool cdb) {
  const QString where = cdb ? QStringLiteral(" WHERE CON_ID IN (0,1)") : QString();
  return QStringLiteral(
             " SELECT 'TOTAL SIZE' AS \"F_CAPTION\" , SUM(ALLOC_BYTES) AS \"F_ALLOC_SIZE\" , SUM(USED_BYTES)  AS "
             "\"F_USED_SIZE\" , SUM((ALLOC_BYTES - USED_BYTES)) AS \"F_FREE_SIZE\" , '' AS \"F_POPULATE_STATUS\" FROM "
             "V$INMEMORY_AREA") +
         where +
         QStringLiteral(
             " UNION ALL SELECT DISTINCT POOL , ALLOC_BYTES AS \"F_ALLOC_SIZE\" , USED_BYTES  AS \"F_USED_SIZE\" "
             ",(ALLOC_BYTES - USED_BYTES) AS \"F_FREE_SIZE\" , POPULATE_STATUS FROM V$INMEMORY_AREA") +
         where + QStringLiteral(" ORDER BY 1");
}

QString InMemoryParameterSQL() {
  return QStringLiteral(
      " SELECT P.NUM, P.NAME, P.VALUE, P.ISSYS_MODIFIABLE, P.DESCRIPTION , P.TYPE, SP.VALUE AS \"SP_VALUE\" FROM "
      "V$PARAMETER P LEFT JOIN V$SPPARAMETER SP ON P.NAME = SP.NAME WHERE P.NAME LIKE '%inmemory%'");
}

namespace {
QString segmentBase() {
  // a segment of 0 bytes has no rate rather than ending the query with ORA-01476
  return QStringLiteral(
      " SELECT SEGMENT_NAME AS \"OBJECT_NAME\" , PARTITION_NAME AS \"SUBOBJECT_NAME\" , OWNER , SEGMENT_TYPE AS "
      "\"OBJECT_TYPE\" , INMEMORY_PRIORITY , INMEMORY_COMPRESSION , NVL(TO_CHAR(100 - INMEMORY_SIZE / NULLIF(BYTES, "
      "0) * 100 , '9990.00'),'    0.00')  AS \"COMPRESS_RATE\" , NVL(INMEMORY_SIZE , 0) AS \"INMEMORY_SIZE\" , "
      "NVL(BYTES, 0) AS \"BYTES\" , NVL(BYTES_NOT_POPULATED, 0) AS \"BYTES_NOT_POPULATED\" , NVL(POPULATE_STATUS, "
      "'NONE') AS \"POPULATE_STATUS\" , PDB.NAME AS \"PDB_NAME\" FROM V$IM_SEGMENTS IMS LEFT JOIN V$PDBS PDB ON "
      "IMS.CON_ID = PDB.CON_ID");
}
const char* const kSegmentFilter = " WHERE UPPER( SEGMENT_NAME ) LIKE UPPER( :S_OBJ_NAME )";
const char* const kObjectFilter = " WHERE UPPER( OBJECT_NAME ) LIKE UPPER( :S_OBJ_NAME )";
}  // namespace

QString SegmentSQL(bool filter) {
  return segmentBase() + (filter ? QLatin1String(kSegmentFilter) : QLatin1String("")) +
         QStringLiteral(" ORDER BY INMEMORY_SIZE DESC, OBJECT_TYPE ASC");
}

QString CompressionSQL(bool filter) { return SegmentSQL(filter); }

QString ImcuSQL(bool filter) {
  // object ids repeat across containers: the container joins too
  return QStringLiteral(
             " SELECT OBJ.OBJECT_NAME , OBJ.SUBOBJECT_NAME , OBJ.OWNER , OBJ.OBJECT_TYPE , TSP.NAME AS \"TSNAME\" , "
             "ALLOCATED_LEN , NUM_ROWS , NUM_COLS , PDB.NAME AS \"PDB_NAME\" FROM V$IM_HEADER I LEFT JOIN V$PDBS PDB "
             "ON I.CON_ID = PDB.CON_ID INNER JOIN CDB_OBJECTS OBJ ON I.OBJD   = OBJ.OBJECT_ID AND I.CON_ID = "
             "OBJ.CON_ID LEFT JOIN V$TABLESPACE TSP ON I.CON_ID = TSP.CON_ID AND I.TSN = TSP.TS#") +
         (filter ? QLatin1String(kObjectFilter) : QLatin1String("")) +
         QStringLiteral(" ORDER BY OBJECT_TYPE, OBJECT_NAME, SUBOBJECT_NAME");
}

QString ObjectSettingSQL(bool filter) {
  return QStringLiteral(
             " SELECT X.OBJECT_NAME , X.SUBOBJECT_NAME , X.OWNER , X.OBJECT_TYPE , X.INMEMORY_PRIORITY , "
             "X.INMEMORY_COMPRESSION , X.INMEMORY_DISTRIBUTE , X.INMEMORY_DUPLICATE , PDB.NAME AS \"PDB_NAME\" FROM ( "
             "SELECT ALO.OBJECT_NAME , ALO.SUBOBJECT_NAME , ALO.OWNER , ALO.OBJECT_TYPE , TBL.INMEMORY_PRIORITY , "
             "TBL.INMEMORY_COMPRESSION , TBL.INMEMORY_DISTRIBUTE , TBL.INMEMORY_DUPLICATE , TBL.CON_ID FROM CDB_TABLES "
             "TBL LEFT JOIN CDB_OBJECTS ALO ON  TBL.CON_ID = ALO.CON_ID AND TBL.OWNER = ALO.OWNER AND TBL.TABLE_NAME = "
             "ALO.OBJECT_NAME WHERE 0 = 0 AND TBL.INMEMORY = 'ENABLED' AND ALO.OBJECT_NAME NOT LIKE 'BIN$%' MINUS "
             "SELECT T.TABLE_NAME AS \"OBJECT_NAME\" , '' AS \"SUBOBJECT_NAME\" , T.OWNER AS \"OWNER\" , 'TABLE' AS "
             "\"OBJECT_TYPE\" , T.INMEMORY_PRIORITY , T.INMEMORY_COMPRESSION , T.INMEMORY_DISTRIBUTE , "
             "T.INMEMORY_DUPLICATE , T.CON_ID FROM CDB_TABLES T INNER JOIN CDB_MVIEWS MTV ON T.CON_ID = MTV.CON_ID AND "
             "T.OWNER = MTV.OWNER AND T.TABLE_NAME = MTV.MVIEW_NAME WHERE 0 = 0 AND T.INMEMORY = 'ENABLED' AND "
             "T.TABLE_NAME NOT LIKE 'BIN$%' UNION ALL SELECT ALO.OBJECT_NAME , ALO.SUBOBJECT_NAME , ALO.OWNER , "
             "ALO.OBJECT_TYPE , PT.INMEMORY_PRIORITY , PT.INMEMORY_COMPRESSION , PT.INMEMORY_DISTRIBUTE , "
             "PT.INMEMORY_DUPLICATE , PT.CON_ID FROM CDB_TAB_PARTITIONS PT LEFT JOIN CDB_OBJECTS ALO ON  PT.CON_ID = "
             "ALO.CON_ID AND PT.TABLE_OWNER = ALO.OWNER AND PT.TABLE_NAME = ALO.OBJECT_NAME AND PT.PARTITION_NAME = "
             "ALO.SUBOBJECT_NAME WHERE 0 = 0 AND PT.SUBPARTITION_COUNT = 0 AND PT.INMEMORY = 'ENABLED' AND "
             "ALO.OBJECT_NAME NOT LIKE 'BIN$%' UNION ALL SELECT ALO.OBJECT_NAME , ALO.SUBOBJECT_NAME , ALO.OWNER , "
             "ALO.OBJECT_TYPE , SPT.INMEMORY_PRIORITY , SPT.INMEMORY_COMPRESSION , SPT.INMEMORY_DISTRIBUTE , "
             "SPT.INMEMORY_DUPLICATE , SPT.CON_ID FROM CDB_TAB_SUBPARTITIONS SPT LEFT JOIN CDB_OBJECTS ALO ON  "
             "SPT.CON_ID = ALO.CON_ID AND SPT.TABLE_OWNER = ALO.OWNER AND SPT.TABLE_NAME = ALO.OBJECT_NAME AND "
             "SPT.SUBPARTITION_NAME = ALO.SUBOBJECT_NAME WHERE 0 = 0 AND SPT.INMEMORY = 'ENABLED' AND ALO.OBJECT_NAME "
             "NOT LIKE 'BIN$%' UNION ALL SELECT TBS.TABLESPACE_NAME , '' AS \"SUBOBJECT_NAME\" , '' AS \"OWNER\" , "
             "'TABLESPACE' AS \"OBJECT_TYPE\" , TBS.DEF_INMEMORY_PRIORITY , TBS.DEF_INMEMORY_COMPRESSION , "
             "TBS.DEF_INMEMORY_DISTRIBUTE , TBS.DEF_INMEMORY_DUPLICATE , TBS.CON_ID FROM CDB_TABLESPACES TBS WHERE 0 = "
             "0 AND TBS.DEF_INMEMORY = 'ENABLED' ) X LEFT JOIN V$PDBS PDB ON X.CON_ID = PDB.CON_ID") +
         (filter ? QLatin1String(kObjectFilter) : QLatin1String("")) +
         QStringLiteral(" ORDER BY OBJECT_TYPE ASC, OBJECT_NAME ASC");
}

QString IsMaterializedViewSQL() {
  return QStringLiteral(
      " SELECT OBJECT_TYPE FROM DBA_OBJECTS OBJ WHERE OBJECT_TYPE = 'MATERIALIZED VIEW' AND OWNER = :OWNER AND "
      "OBJECT_NAME = :OBJ_NAME");
}

QString FindBind(const QString& text) {
  const QString t = TrimWhite(text);
  return t.isEmpty() ? QString() : QLatin1Char('%') + t + QLatin1Char('%');
}

QString NoInMemorySQL(int code, const QString& owner, const QString& name, const QString& subName, bool isMView) {
  const QString on = QuoteName(owner) + QLatin1Char('.') + QuoteName(name);
  const QString head = isMView ? QStringLiteral("ALTER MATERIALIZED VIEW ") : QStringLiteral("ALTER TABLE ");
  switch (code) {
    case 45: return head + on + QStringLiteral(" NO INMEMORY");
    case 61: return QStringLiteral("ALTER MATERIALIZED VIEW ") + on + QStringLiteral(" NO INMEMORY");
    case 69: return QStringLiteral("ALTER TABLESPACE ") + QuoteName(name) + QStringLiteral(" DEFAULT NO INMEMORY");
    case 73: return head + on + QStringLiteral(" MODIFY PARTITION ") + QuoteName(subName) + QStringLiteral(" NO INMEMORY");
    case 129:
      return head + on + QStringLiteral(" MODIFY SUBPARTITION ") + QuoteName(subName) + QStringLiteral(" NO INMEMORY");
    default: return {};
  }
}

TParameterChange InMemoryParameterChangeSQL(const QString& name, const QString& value, const QString& type,
                                            const QString& modifiable) {
  return ParameterChangeSQL(name, value, type, modifiable, name == QLatin1String("inmemory_size"));
}

bool IsCdbOnlyInMemoryParameter(const QString& name) {
  return name == QLatin1String("inmemory_size") || name == QLatin1String("inmemory_max_populate_servers") ||
         name == QLatin1String("inmemory_trickle_repopulate_servers_percent");
}

}  // namespace kx::monitor
