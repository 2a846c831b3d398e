/*
 * Turns the administration editors' plain values into SQL statement lines. Each statement is a run
 * of list elements followed by a lone "/" element. The create scripts write every value that is
 * set. The alter scripts compare a current definition with the one loaded and write only the
 * differences, returning an empty list when nothing changed. The anonymous-namespace helpers parse
 * whole numbers and strip an owner prefix. The only shared state is function-local statics
 * (regexes and name tables), built on first use.
 */
#include "admin/adminddl.h"

#include <QRegularExpression>
#include <limits>

#include "common/kxutils.h"

namespace kx::admin {
namespace {

// Appended as its own element after each statement, so a statement is the run of elements before
// it.
const QString kSlash = QStringLiteral("/");

// Appends the statements that move each line from its saved state to its current one. Lines whose
// granted and admin flags both equal their saved values are skipped. quote passes role names
// through QuoteName, while system privileges go as listed.
void adminPrivLines(const QList<PrivItem>& items, bool quote, const QString& grantee, QStringList& s) {
  for (const PrivItem& it : items) {
    if (it.granted == it.savedGranted && it.admin == it.savedAdmin) continue;
    const QString name = quote ? QuoteName(it.name) : it.name;
    if (!it.granted) {
      // An admin box ticked on a line that is not held changes nothing.
      if (it.savedGranted) s << QStringLiteral("REVOKE ") + name + QStringLiteral(" FROM ") + grantee << kSlash;
      continue;
    }
    // Example: saved as granted without admin and now granted with admin gives one GRANT ... WITH
    // ADMIN OPTION, with no REVOKE first.
    if (it.admin) {
      s << QStringLiteral("GRANT ") + name + QStringLiteral(" TO ") + grantee + QStringLiteral(" WITH ADMIN OPTION")
        << kSlash;
      continue;
    }
    // A plain GRANT keeps an admin option: it goes only with the grant.
    if (it.savedGranted && it.savedAdmin)
      s << QStringLiteral("REVOKE ") + name + QStringLiteral(" FROM ") + grantee << kSlash;
    s << QStringLiteral("GRANT ") + name + QStringLiteral(" TO ") + grantee << kSlash;
  }
}

// Reads a whole number into *out; false for anything else (fractions, units).
bool adminWholeNumber(const QString& text, qint64* out) {
  // Allows only an optional sign and digits, so "1.5", "10K" and "" are refused before toLongLong
  // runs.
  static const QRegularExpression re(QStringLiteral("^[+-]?\\d+$"));
  const QString t = text.trimmed();
  if (!re.match(t).hasMatch()) return false;
  bool ok = false;
  // ok still fails on digit strings too long for qint64, so a 20-digit entry returns false and
  // leaves *out untouched.
  const qint64 v = t.toLongLong(&ok);
  if (ok && out) *out = v;
  return ok;
}

// Narrows adminWholeNumber to int. Example: "3000000000" parses as qint64 but fails the range
// check here, so callers treat it as not a number.
bool adminInt32(const QString& text, int* out) {
  qint64 v = 0;
  if (!adminWholeNumber(text, &v)) return false;
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  *out = int(v);
  return true;
}

// The entry "OWNER.NAME" split at its first dot outside double quotes.
QString adminAfterOwner(const QString& entry) {
  // quoted flips at each double quote, so a dot inside quotes is skipped: "\"A.B\".D" gives D. An
  // entry with no dot outside quotes comes back whole.
  bool quoted = false;
  for (int i = 0; i < entry.size(); ++i) {
    if (entry[i] == QLatin1Char('"')) quoted = !quoted;
    if (entry[i] == QLatin1Char('.') && !quoted) return entry.mid(i + 1);
  }
  return entry;
}

}  // namespace

// ---- Privilege lists -------------------------------------------------------

QString ObjPrivClause(const QString& owner, const QString& tableName, const QString& privilege,
                      const QString& type) {
  // The privilege is expanded first, so a clipped "QUERY REWR" becomes QUERY REWRITE. Directories
  // and users take no owner prefix, and every other type is written as owner.name.
  const QString priv = FullPrivilegeName(privilege.trimmed());
  const QString t = type.trimmed();
  if (t == QLatin1String("DIRECTORY"))
    return priv + QStringLiteral(" ON DIRECTORY ") + QuoteName(tableName);
  if (t == QLatin1String("USER"))  // INHERIT PRIVILEGES ON USER u
    return priv + QStringLiteral(" ON USER ") + QuoteName(tableName);
  return priv + QStringLiteral(" ON ") + QuoteName(owner) + QStringLiteral(".") + QuoteName(tableName);
}

// Below 120100 the query builds TYPE itself, naming READ and WRITE rows DIRECTORY and leaving
// others empty. From there on it selects the view's TYPE column. Both forms bind :NAME and sort
// alike, so rows come back in the same order.
QString UserObjPrivSQL(int dbVer) {
  // The privilege is read whole: INHERIT PRIVILEGES, KEEP SEQUENCE and
  // TRANSLATE SQL would not survive being cut.
  if (dbVer < 120100)
    return QStringLiteral(
        "SELECT OWNER, TABLE_NAME, PRIVILEGE, GRANTABLE, CASE WHEN PRIVILEGE IN ('READ', 'WRITE') THEN "
        "'DIRECTORY' ELSE '' END AS TYPE FROM DBA_TAB_PRIVS WHERE GRANTEE = :NAME ORDER BY OWNER, TABLE_NAME, "
        "PRIVILEGE");
  return QStringLiteral(
      "SELECT OWNER, TABLE_NAME, PRIVILEGE, GRANTABLE, TYPE FROM DBA_TAB_PRIVS WHERE GRANTEE = :NAME ORDER BY "
      "OWNER, TABLE_NAME, PRIVILEGE");
}

// Ignores the saved flags and grants every line held now. Roles come first, then system
// privileges, then every object privilege, which takes WITH GRANT OPTION when grantable.
QStringList PrivCreateScript(const QList<PrivItem>& roles, const QList<PrivItem>& sys,
                             const QList<ObjPrivItem>& objs, const QString& grantee) {
  QStringList s;
  // Captures s by reference, so both calls append to the same list in call order.
  auto held = [&](const QList<PrivItem>& items, bool quote) {
    for (const PrivItem& it : items) {
      if (!it.granted) continue;
      s << QStringLiteral("GRANT ") + (quote ? QuoteName(it.name) : it.name) + QStringLiteral(" TO ") + grantee +
               (it.admin ? QStringLiteral(" WITH ADMIN OPTION") : QString())
        << kSlash;
    }
  };
  held(roles, true);
  held(sys, false);
  for (const ObjPrivItem& o : objs)
    s << QStringLiteral("GRANT ") + o.text + QStringLiteral(" TO ") + grantee +
             (o.grantable ? QStringLiteral(" WITH GRANT OPTION") : QString())
      << kSlash;
  return s;
}

// Only roles and system privileges are diffed here. Roles are written before system privileges,
// each in list order.
QStringList PrivAlterScript(const QList<PrivItem>& roles, const QList<PrivItem>& sys, const QString& grantee) {
  QStringList s;
  adminPrivLines(roles, true, grantee, s);
  adminPrivLines(sys, false, grantee, s);
  return s;
}

// ---- Users -------------------------------------------------------------------

QString QuotaClause(const QString& cell, const QString& tablespace) {
  // Uppercased so that "unlimited" and "10m" come out as UNLIMITED and 10M. An empty cell is
  // scripted as 0.
  QString q = cell.trimmed().toUpper();
  if (q.isEmpty()) q = QStringLiteral("0");
  qint64 v = 0;
  const bool whole = adminWholeNumber(q, &v);
  // Only a bare whole number of at least 1 gains K, since such a cell holds KB. Example: "100"
  // gives QUOTA 100K. "0", "-5", "10M" and "UNLIMITED" pass unchanged.
  if (whole && v >= 1) q += QLatin1Char('K');
  return QStringLiteral("QUOTA ") + q + QStringLiteral(" ON ") + QuoteName(tablespace);
}

bool CheckQuotaCell(const QString& cell, const QString& tablespace, QString* warning) {
  // Case-insensitive; one optional suffix after plain digits. "1.5M", "-1" and "10KB" fail.
  static const QRegularExpression re(QStringLiteral("^(UNLIMITED|\\d+[KMGTPE]?)$"),
                                     QRegularExpression::CaseInsensitiveOption);
  const QString t = cell.trimmed();
  // Empty passes because QuotaClause turns it into 0. On success, or when warning is null, no
  // warning is written.
  if (t.isEmpty() || re.match(t).hasMatch()) return true;
  if (warning)
    *warning = QStringLiteral("表領域 ") + tablespace +
               QStringLiteral(" のクォータには UNLIMITED または整数（K/M/G/T/P/E を付けても可）を入力して下さい。");
  return false;
}

QString UserAuthClause(const UserDefinition& u) {
  // schemaOnly takes precedence over auth, so no IDENTIFIED clause is written for such a user.
  if (u.schemaOnly) return QStringLiteral(" NO AUTHENTICATION ");
  switch (u.auth) {
    case UserAuth::Password: return QStringLiteral("IDENTIFIED BY ") + QuoteName(u.password);
    case UserAuth::External: return QStringLiteral("IDENTIFIED EXTERNALLY");
    // The global name is written as a literal, while a password goes through QuoteName.
    case UserAuth::Global: return QStringLiteral("IDENTIFIED GLOBALLY AS ") + QuoteLiteral(u.externalName);
  }
  return QString();
}

QStringList UserCreateScript(const UserDefinition& u) {
  QStringList s;
  // Each clause is its own element. Quotas are written only when quotaEditable, and an empty cell
  // writes no QUOTA clause here, unlike in UserAlterScript.
  s << QStringLiteral("CREATE USER ") + QuoteName(u.name) << UserAuthClause(u);
  if (!u.defaultTbs.trimmed().isEmpty()) s << QStringLiteral("DEFAULT TABLESPACE ") + QuoteName(u.defaultTbs.trimmed());
  if (!u.temporaryTbs.trimmed().isEmpty())
    s << QStringLiteral("TEMPORARY TABLESPACE ") + QuoteName(u.temporaryTbs.trimmed());
  if (!u.profile.trimmed().isEmpty()) s << QStringLiteral("PROFILE ") + QuoteName(u.profile.trimmed());
  if (u.lock) s << QStringLiteral("ACCOUNT LOCK");
  if (u.expire) s << QStringLiteral("PASSWORD EXPIRE");
  if (u.quotaEditable)
    for (const QuotaRow& r : u.quotas)
      if (!r.quota.trimmed().isEmpty()) s << QuotaClause(r.quota, r.tablespace);
  s << kSlash;
  return s;
}

QStringList UserAlterScript(const UserDefinition& now, const UserDefinition& loaded) {
  QStringList c;
  // A change in any of the four authentication fields resends the whole clause with the current
  // values.
  if (now.auth != loaded.auth || now.password != loaded.password || now.externalName != loaded.externalName ||
      now.schemaOnly != loaded.schemaOnly)
    c << UserAuthClause(now);
  // Clearing the default tablespace, temporary tablespace or profile box writes nothing; only a
  // non-empty new value is sent.
  if (now.defaultTbs != loaded.defaultTbs && !now.defaultTbs.trimmed().isEmpty())
    c << QStringLiteral("DEFAULT TABLESPACE ") + QuoteName(now.defaultTbs.trimmed());
  if (now.temporaryTbs != loaded.temporaryTbs && !now.temporaryTbs.trimmed().isEmpty())
    c << QStringLiteral("TEMPORARY TABLESPACE ") + QuoteName(now.temporaryTbs.trimmed());
  if (now.profile != loaded.profile && !now.profile.trimmed().isEmpty())
    c << QStringLiteral("PROFILE ") + QuoteName(now.profile.trimmed());
  if (now.lock != loaded.lock) c << (now.lock ? QStringLiteral("ACCOUNT LOCK") : QStringLiteral("ACCOUNT UNLOCK"));
  // Unticking expire writes nothing; only setting it does.
  if (now.expire != loaded.expire && now.expire) c << QStringLiteral("PASSWORD EXPIRE");
  for (int i = 0; i < now.quotas.size(); ++i) {
    // Rows are matched by index. A row beyond the loaded list compares against empty. Example:
    // loaded "100" and now "" gives QUOTA 0.
    const QString was = i < loaded.quotas.size() ? loaded.quotas[i].quota : QString();
    // An emptied cell means no quota: it shows 0 as empty.
    if (now.quotas[i].quota.trimmed() != was.trimmed()) c << QuotaClause(now.quotas[i].quota, now.quotas[i].tablespace);
  }
  // With no changed clause, no ALTER USER is written at all.
  if (c.isEmpty()) return {};
  QStringList s;
  s << QStringLiteral("ALTER USER ") + QuoteName(now.name) << c << kSlash;
  return s;
}

QString QuotaCellText(const QString& maxKb) {
  const QString t = maxKb.trimmed();
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (ok && v == -1) return QStringLiteral("UNLIMITED");
  if (t == QLatin1String("0")) return QString();
  return t;
}

// ---- Roles -------------------------------------------------------------------

RoleAuth RoleAuthFromDictionary(const QString& passwordRequired) {
  // Any other value maps to None.
  if (passwordRequired == QLatin1String("YES")) return RoleAuth::Password;
  if (passwordRequired == QLatin1String("EXTERNAL")) return RoleAuth::External;
  if (passwordRequired == QLatin1String("GLOBAL")) return RoleAuth::Global;
  return RoleAuth::None;
}

QString RoleAuthClause(const RoleDefinition& r) {
  switch (r.auth) {
    // None is spelled out, so an alter can turn a role's password off.
    case RoleAuth::None: return QStringLiteral("NOT IDENTIFIED");
    case RoleAuth::Password: return QStringLiteral("IDENTIFIED BY ") + QuoteName(r.password);
    case RoleAuth::External: return QStringLiteral("IDENTIFIED EXTERNALLY");
    case RoleAuth::Global: return QStringLiteral("IDENTIFIED GLOBALLY");
  }
  return QString();
}

QStringList RoleCreateScript(const RoleDefinition& r) {
  return {QStringLiteral("CREATE ROLE ") + QuoteName(r.name), RoleAuthClause(r), kSlash};
}

QStringList RoleAlterScript(const RoleDefinition& now, const RoleDefinition& loaded) {
  // Only auth and password are compared; a name change alone gives an empty list.
  if (now.auth == loaded.auth && now.password == loaded.password) return {};
  return {QStringLiteral("ALTER ROLE ") + QuoteName(now.name), RoleAuthClause(now), kSlash};
}

bool HasEmptyIdentifiedBy(const QStringList& lines) {
  // The \b on both ends keeps the phrase from matching inside longer words.
  static const QRegularExpression phrase(QStringLiteral("\\bIDENTIFIED\\s+BY\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
  for (const QString& line : lines) {
    auto it = phrase.globalMatch(line);
    while (it.hasNext()) {
      const auto m = it.next();
      // rest is the text after BY on the same line. A missing operand or a ';' counts as empty. A
      // quoted operand is read up to its closing quote, or to the end of the line if unclosed.
      // Example: IDENTIFIED BY x does not count, and the scan moves on.
      const QString rest = line.mid(m.capturedEnd()).trimmed();
      if (rest.isEmpty() || rest.startsWith(QLatin1Char(';'))) return true;
      if (rest.startsWith(QLatin1Char('"'))) {
        const int close = int(rest.indexOf(QLatin1Char('"'), 1));
        const QString inner = close < 0 ? rest.mid(1) : rest.mid(1, close - 1);
        // The placeholder an existing user's script carries.
        if (inner.trimmed().isEmpty()) return true;
      }
    }
  }
  return false;
}

// ---- Profiles ----------------------------------------------------------------

const QStringList& ProfileResourceNames() {
  // The positions must match the kProfile constants: 5 PRIVATE_SGA, 9 FAILED_LOGIN_ATTEMPTS, 15
  // PASSWORD_VERIFY_FUNCTION, 16 PASSWORD_ROLLOVER_TIME. The 17 entries equal kProfileLimitCount.
  static const QStringList names{
      QStringLiteral("SESSIONS_PER_USER"),     QStringLiteral("CPU_PER_SESSION"),
      QStringLiteral("CONNECT_TIME"),          QStringLiteral("IDLE_TIME"),
      QStringLiteral("LOGICAL_READS_PER_SESSION"), QStringLiteral("PRIVATE_SGA"),
      QStringLiteral("COMPOSITE_LIMIT"),       QStringLiteral("CPU_PER_CALL"),
      QStringLiteral("LOGICAL_READS_PER_CALL"), QStringLiteral("FAILED_LOGIN_ATTEMPTS"),
      QStringLiteral("PASSWORD_LOCK_TIME"),    QStringLiteral("PASSWORD_LIFE_TIME"),
      QStringLiteral("PASSWORD_REUSE_TIME"),   QStringLiteral("PASSWORD_REUSE_MAX"),
      QStringLiteral("PASSWORD_GRACE_TIME"),   QStringLiteral("PASSWORD_VERIFY_FUNCTION"),
      QStringLiteral("PASSWORD_ROLLOVER_TIME")};
  return names;
}

bool ProfileLimitShown(int i, int dbVer) {
  // Rollover is tested first because 16 also passes the password test below. Indexes 0 to 8 are
  // always shown.
  if (i == kProfileRollover) return dbVer >= 210000;
  if (i >= kProfileFirstPassword) return dbVer >= 80000;
  return true;
}

QString ProfileShownValue(int i, const QString& stored) {
  QString v = stored;
  if (i == kProfileRollover && v.startsWith(QLatin1Char('.'))) v.prepend(QLatin1Char('0'));
  if (i == kProfilePrivateSGA) {
    int bytes = 0;
    // Stored bytes are shown in KB. Example: 65536 gives "64" and 1536 gives "1.5". Zero,
    // negatives and words such as UNLIMITED fall through unchanged.
    if (adminInt32(v, &bytes) && bytes > 0)
      return bytes % 1024 == 0 ? QString::number(bytes / 1024) : QString::number(bytes / 1024.0, 'g', 15);
  }
  if (i == kProfileVerifyFunction && v == QLatin1String("UNLIMITED")) return QStringLiteral("NULL");
  return v;
}

QString ProfileLimitLine(int i, const QString& value) {
  QString v = value.trimmed();
  // Example: "64" gives PRIVATE_SGA 64K and "0" stays 0. "0.5" gives 512, with no suffix. A value
  // that is neither whole nor a fraction, such as UNLIMITED, is kept.
  if (i == kProfilePrivateSGA) {
    int kb = 0;
    static const QRegularExpression fraction(QStringLiteral("^\\d*\\.\\d+$"));
    if (adminInt32(v, &kb)) {
      if (kb >= 1) v += QLatin1Char('K');
    } else if (fraction.match(v).hasMatch()) {
      // A part of a KB is given in bytes: the size clause takes whole numbers.
      v = QString::number(qRound64(v.toDouble() * 1024));
    }
  }
  return ProfileResourceNames().at(i) + QLatin1Char(' ') + v;
}

QStringList ProfileCreateScript(const QString& name, const QStringList& values, int dbVer) {
  QStringList s{QStringLiteral("CREATE PROFILE ") + QuoteName(name) + QStringLiteral(" LIMIT")};
  // Bounded by both the limit count and the size of values. Hidden or blank limits are left out of
  // the statement.
  for (int i = 0; i < kProfileLimitCount && i < values.size(); ++i)
    if (ProfileLimitShown(i, dbVer) && !values[i].trimmed().isEmpty()) s << ProfileLimitLine(i, values[i]);
  s << kSlash;
  return s;
}

QStringList ProfileAlterScript(const QString& name, const QStringList& values, const QStringList& loaded,
                               int dbVer, QString* emptied) {
  QStringList lines;
  for (int i = 0; i < kProfileLimitCount && i < values.size(); ++i) {
    if (!ProfileLimitShown(i, dbVer)) continue;
    // loaded.value(i) is empty past the end of loaded. The test is untrimmed, so " 5" and "5"
    // count as a change.
    if (values[i] == loaded.value(i)) continue;
    // The first emptied limit in order stops the whole script. The empty result then tells nothing
    // apart from "no change" except through *emptied.
    if (values[i].trimmed().isEmpty()) {
      if (emptied) *emptied = ProfileResourceNames().at(i);
      return {};
    }
    lines << ProfileLimitLine(i, values[i]);
  }
  if (lines.isEmpty()) return {};
  QStringList s{QStringLiteral("ALTER PROFILE ") + QuoteName(name) + QStringLiteral(" LIMIT")};
  s << lines << kSlash;
  return s;
}

// ---- Rollback segments -----------------------------------------------------

QString SizeText(const SizeValue& v) {
  QString suffix;
  // "B", an empty unit and any unit not listed get no suffix.
  if (v.unit == QLatin1String("TB")) suffix = QStringLiteral("T");
  else if (v.unit == QLatin1String("GB")) suffix = QStringLiteral("G");
  else if (v.unit == QLatin1String("MB")) suffix = QStringLiteral("M");
  else if (v.unit == QLatin1String("KB")) suffix = QStringLiteral("K");
  return v.number.trimmed() + suffix;
}

QStringList RbsCreateScript(const RbsDefinition& r, bool withTablespace, bool withStorage) {
  QStringList s;
  s << (r.isPublic ? QStringLiteral("CREATE PUBLIC ROLLBACK SEGMENT ") : QStringLiteral("CREATE ROLLBACK SEGMENT ")) +
           QuoteName(r.name);
  if (withTablespace && !r.tablespace.trimmed().isEmpty())
    s << QStringLiteral("TABLESPACE ") + QuoteName(r.tablespace.trimmed());
  // Each part brings its own leading space. OPTIMAL is written only when its number parses above
  // zero, so "0" or text leaves it out.
  if (withStorage) {
    QString t;
    if (!r.initial.number.trimmed().isEmpty()) t += QStringLiteral("INITIAL ") + SizeText(r.initial);
    if (!r.next.number.trimmed().isEmpty()) t += QStringLiteral(" NEXT ") + SizeText(r.next);
    if (!r.minExtents.trimmed().isEmpty()) t += QStringLiteral(" MINEXTENTS ") + r.minExtents.trimmed();
    if (!r.maxExtents.trimmed().isEmpty()) t += QStringLiteral(" MAXEXTENTS ") + r.maxExtents.trimmed();
    if (r.optimal.number.trimmed().toDouble() > 0) t += QStringLiteral(" OPTIMAL ") + SizeText(r.optimal);
    if (!t.isEmpty()) s << QStringLiteral("STORAGE(") + t + QStringLiteral(")");
  }
  s << kSlash;
  // Going online is a separate statement, run after the CREATE.
  if (r.online) s << QStringLiteral("ALTER ROLLBACK SEGMENT ") + QuoteName(r.name) + QStringLiteral(" ONLINE") << kSlash;
  return s;
}

QStringList RbsAlterScript(const RbsDefinition& now, const RbsDefinition& loaded) {
  QString t;
  // INITIAL is never altered here. Clearing NEXT, MINEXTENTS or MAXEXTENTS writes nothing, but
  // clearing OPTIMAL writes OPTIMAL NULL. For OPTIMAL only the number is compared, so a change of
  // unit alone writes nothing.
  if (!(now.next == loaded.next) && !now.next.number.trimmed().isEmpty())
    t += QStringLiteral(" NEXT ") + SizeText(now.next);
  if (now.minExtents != loaded.minExtents && !now.minExtents.trimmed().isEmpty())
    t += QStringLiteral(" MINEXTENTS ") + now.minExtents.trimmed();
  if (now.maxExtents != loaded.maxExtents && !now.maxExtents.trimmed().isEmpty())
    t += QStringLiteral(" MAXEXTENTS ") + now.maxExtents.trimmed();
  if (now.optimal.number != loaded.optimal.number)
    t += now.optimal.number.trimmed().isEmpty() ? QStringLiteral(" OPTIMAL NULL")
                                                : QStringLiteral(" OPTIMAL ") + SizeText(now.optimal);
  QStringList s;
  const QString head = QStringLiteral("ALTER ROLLBACK SEGMENT ") + QuoteName(now.name);
  // A storage change and a status change become two statements that share the same head.
  if (!t.isEmpty()) s << head << QStringLiteral("STORAGE(") + t + QStringLiteral(")") << kSlash;
  if (now.online != loaded.online)
    s << head + (now.online ? QStringLiteral(" ONLINE") : QStringLiteral(" OFFLINE")) << kSlash;
  return s;
}

QStringList RbsDropScript(const QString& name) {
  // The segment is taken offline before it is dropped.
  return {QStringLiteral("ALTER ROLLBACK SEGMENT ") + QuoteName(name) + QStringLiteral(" OFFLINE"), kSlash,
          QStringLiteral("DROP ROLLBACK SEGMENT ") + QuoteName(name), kSlash};
}

// Example: INITIAL " 2" MB against "2" MB differs as a SizeValue, but both give "2M" through
// SizeText, so no recreate.
bool RbsNeedsRecreate(const RbsDefinition& now, const RbsDefinition& loaded) {
  // INITIAL and MINEXTENTS cannot be altered: a new INITIAL in another unit
  // counts as well.
  return now.isPublic != loaded.isPublic || now.tablespace != loaded.tablespace ||
         now.minExtents != loaded.minExtents ||
         (!(now.initial == loaded.initial) && SizeText(now.initial) != SizeText(loaded.initial));
}

// ---- Object privilege window -------------------------------------------------

const QList<GrantLine>& GrantLines() {
  // Each entry holds the label, the privilege, two column names and the type codes the line
  // applies to. Only READ lists 72, the code GrantObjectText writes as a directory.
  static const QList<GrantLine> lines{
      {QStringLiteral("ALTER(定義変更権)"), QStringLiteral("ALTER"), QStringLiteral("ALT"), QStringLiteral("ALTG"),
       {45, 58, 60}},
      {QStringLiteral("DELETE(データ削除権)"), QStringLiteral("DELETE"), QStringLiteral("DEL"), QStringLiteral("DELG"),
       {45, 47, 60}},
      {QStringLiteral("EXECUTE(プログラム実行権)"), QStringLiteral("EXECUTE"), QStringLiteral("EXE"),
       QStringLiteral("EXEG"), {51, 52, 53, 54, 55, 56, 65, 60}},
      {QStringLiteral("INDEX(索引作成権)"), QStringLiteral("INDEX"), QStringLiteral("IDX"), QStringLiteral("IDXG"),
       {45, 60}},
      {QStringLiteral("INSERT(データ追加権)"), QStringLiteral("INSERT"), QStringLiteral("INS"), QStringLiteral("INSG"),
       {45, 47, 60}},
      {QStringLiteral("READ(ディレクトリ参照権)"), QStringLiteral("READ"), QStringLiteral("RED"),
       QStringLiteral("REDG"), {72}},
      {QStringLiteral("REFERENCES(制約作成権)"), QStringLiteral("REFERENCES"), QStringLiteral("REF"),
       QStringLiteral("REFG"), {45, 60}},
      {QStringLiteral("SELECT(データ問合せ権)"), QStringLiteral("SELECT"), QStringLiteral("SEL"),
       QStringLiteral("SELG"), {45, 47, 58, 60, 61}},
      {QStringLiteral("UPDATE(データ更新権)"), QStringLiteral("UPDATE"), QStringLiteral("UPD"), QStringLiteral("UPDG"),
       {45, 47, 60}},
  };
  return lines;
}

namespace {
// Example: a count of 3 gives ":N0, :N1, :N2".
QString grantNameList(int count) {
  QStringList binds;
  for (int i = 0; i < count; ++i) binds << QStringLiteral(":N%1").arg(i);
  return binds.join(QStringLiteral(", "));
}
}  // namespace

// The DBA view filters on OWNER and the ALL view on TABLE_SCHEMA. The caller binds :OWNER and :N0
// to :N{count-1}.
QString GrantAllBulkSQL(bool dbaMode, int count) {
  return (dbaMode ? QStringLiteral("SELECT TABLE_NAME, GRANTEE, PRIVILEGE, GRANTABLE FROM DBA_TAB_PRIVS WHERE OWNER = "
                                   ":OWNER AND TABLE_NAME IN (")
                  : QStringLiteral("SELECT TABLE_NAME, GRANTEE, PRIVILEGE, GRANTABLE FROM ALL_TAB_PRIVS WHERE "
                                   "TABLE_SCHEMA = :OWNER AND TABLE_NAME IN (")) +
         grantNameList(count) + QStringLiteral(")");
}

// As GrantAllBulkSQL, with one grantee bound to :GRANTNAME, so GRANTEE is not selected.
QString GrantRowsBulkSQL(bool dbaMode, int count) {
  return (dbaMode ? QStringLiteral("SELECT TABLE_NAME, PRIVILEGE, GRANTABLE FROM DBA_TAB_PRIVS WHERE GRANTEE = "
                                   ":GRANTNAME AND OWNER = :OWNER AND TABLE_NAME IN (")
                  : QStringLiteral("SELECT TABLE_NAME, PRIVILEGE, GRANTABLE FROM ALL_TAB_PRIVS WHERE GRANTEE = "
                                   ":GRANTNAME AND TABLE_SCHEMA = :OWNER AND TABLE_NAME IN (")) +
         grantNameList(count) + QStringLiteral(")");
}

QString GrantObjectText(const QString& entry, int objType) {
  // The owner part is dropped for type 72: "SYS.D" gives DIRECTORY D. Every other entry is
  // returned unchanged.
  if (objType == 72) return QStringLiteral("DIRECTORY ") + adminAfterOwner(entry);
  return entry;
}

QString FullPrivilegeName(const QString& privilege) {
  const QString p = privilege.trimmed();
  // Only an exact match after trimming is expanded; any other name is returned trimmed.
  if (p == QLatin1String("ON COMMIT")) return QStringLiteral("ON COMMIT REFRESH");
  if (p == QLatin1String("QUERY REWR")) return QStringLiteral("QUERY REWRITE");
  return p;
}

}  // namespace kx::admin
