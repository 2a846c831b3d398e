/*
 * Builds the SQL text, column sets, file targets and export output for the administration lists as
 * plain functions, with no widgets and no connection. Statements pass object names through
 * QuoteName, but recycle-bin names go through their own routine, which always quotes.
 * RunDropPasses is the one function that acts, and it runs only the drop callback it is handed,
 * recording what went, what is left and any failure that stopped it. The workbook and clipboard
 * writers both take the captions and rows lists that callers fill from a visible list.
 */
#include "admin/adminlists.h"

#include "app/objactionlogic.h"
#include "common/fileutils.h"
#include "common/kxutils.h"
#include "platform/xlsx/xlsxbook.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "platform/db/dberror.h"
#include "sqltext/core/names.h"

namespace kx::admin {

QString RecycleBinQuery(bool dbaMode) {
  // Both branches return the same twelve columns in the same order. The user form selects '' as
  // OWNER, so callers can read columns by position either way.
  if (dbaMode)
    return QStringLiteral(
        "SELECT ORIGINAL_NAME, OWNER, OBJECT_NAME, OPERATION, TYPE, TS_NAME, CREATETIME, DROPTIME, PARTITION_NAME, "
        "CAN_UNDROP, CAN_PURGE, SPACE FROM DBA_RECYCLEBIN");
  return QStringLiteral(
      "SELECT ORIGINAL_NAME, '' OWNER, OBJECT_NAME, OPERATION, TYPE, TS_NAME, CREATETIME, DROPTIME, PARTITION_NAME, "
      "CAN_UNDROP, CAN_PURGE, SPACE FROM USER_RECYCLEBIN");
}

QString QuoteRecycleBinName(const QString& binName) {
  // Example: a"b becomes "a""b". Every inner quote is doubled, then the whole name is wrapped in
  // quotes.
  return QLatin1Char('"') + QString(binName).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString RecycleBinRestoreSQL(const QString& owner, const QString& binName) {
  // The owner goes through QuoteName and the bin name is always quoted, joined by a dot, for
  // example FLASHBACK TABLE owner."name" TO BEFORE DROP.
  return QStringLiteral("FLASHBACK TABLE ") + QuoteName(owner) + QLatin1Char('.') + QuoteRecycleBinName(binName) +
         QStringLiteral(" TO BEFORE DROP");
}

QString RecycleBinPurgeSQL(int imageIndex, const QString& owner, const QString& binName) {
  QString kind;
  // Only these two images produce a statement. The empty string tells the caller that this entry
  // has nothing to purge.
  if (imageIndex == 45) kind = QStringLiteral("PURGE TABLE ");
  else if (imageIndex == 46) kind = QStringLiteral("PURGE INDEX ");
  else return QString();
  return kind + QuoteName(owner) + QLatin1Char('.') + QuoteRecycleBinName(binName);
}

QString RecycleBinEmptySQL(const QString& authMode) {
  // The mode is trimmed and compared without case, so " sysdba " also empties DBA_RECYCLEBIN. Any
  // other mode, empty included, purges only the user's own bin.
  const QString m = authMode.trimmed();
  if (m.compare(QLatin1String("SysDBA"), Qt::CaseInsensitive) == 0 ||
      m.compare(QLatin1String("SysOper"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("PURGE DBA_RECYCLEBIN");
  return QStringLiteral("PURGE RECYCLEBIN");
}

QString UserListQuery(int page, int dbVer) {
  switch (page) {
    case ulProfiles: {
      // These are pivoted into one row per profile: MAX(DECODE(...)) keeps the LIMIT of the
      // matching resource and the blank of every other row. The nine names give nine columns in
      // this order, and UserListColumns must list its nine captions in the same order.
      static const char* const resources[] = {"SESSIONS_PER_USER", "CPU_PER_SESSION", "CONNECT_TIME",
                                              "IDLE_TIME", "LOGICAL_READS_PER_SESSION", "PRIVATE_SGA",
                                              "COMPOSITE_LIMIT", "CPU_PER_CALL", "LOGICAL_READS_PER_CALL"};
      QStringList cols;
      for (const char* r : resources)
        cols << QStringLiteral("MAX(DECODE(RESOURCE_NAME, '%1', LIMIT, ''))").arg(QLatin1String(r));
      return QStringLiteral("SELECT PROFILE, ") + cols.join(QStringLiteral(", ")) +
             QStringLiteral(" FROM DBA_PROFILES GROUP BY PROFILE");
    }
    case ulRoles:
      return QStringLiteral("SELECT ROLE, PASSWORD_REQUIRED FROM DBA_ROLES");
    default:
      return QStringLiteral("SELECT USERNAME, DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE, PROFILE, CREATED, ") +
             (dbVer >= 80000 ? QStringLiteral("ACCOUNT_STATUS ") : QStringLiteral("' ' ACCOUNT_STATUS")) +
             QStringLiteral(" FROM DBA_USERS");
  }
}

QList<ListColumn> UserListColumns(int page) {
  switch (page) {
    case ulProfiles: {
      // The profile page has the name at width 160, left-aligned, followed by nine right-aligned
      // columns at width 100, one per resource of UserListQuery.
      QList<ListColumn> out{{QStringLiteral("プロファイル名"), 160, false}};
      for (const char* c : {"ｾｯｼｮﾝ/ﾕｰｻﾞｰ", "CPU/ｾｯｼｮﾝ", "接続時間", "待機時間", "読込/ｾｯｼｮﾝ", "占有SGAｻｲｽﾞ",
                            "総ﾘｿｰｽｺｽﾄ", "CPU/ｺｰﾙPGM", "読込/ｺｰﾙPGM"})
        out << ListColumn{QString::fromUtf8(c), 100, true};
      return out;
    }
    case ulRoles:
      return {{QStringLiteral("ロール名"), 160, false}, {QStringLiteral("パスワード要求"), 140, false}};
    default:
      return {{QStringLiteral("ユーザー名"), 160, false},  {QStringLiteral("省略時表領域"), 140, false},
              {QStringLiteral("一時表領域"), 140, false}, {QStringLiteral("プロファイル"), 100, false},
              {QStringLiteral("作成日時"), 160, false},   {QStringLiteral("状態"), 80, false}};
  }
}

QString UserListSearchHint(int page) {
  switch (page) {
    case ulProfiles: return QStringLiteral("プロファイル名を検索");
    case ulRoles: return QStringLiteral("ロール名を検索");
    default: return QStringLiteral("ユーザー名を検索");
  }
}

QString MatchLoginName(const QString& loginUser, const QStringList& names) {
  // Example: with login scott and listed names {"SCOTT"}, the exact test fails and the upper-case
  // test returns SCOTT. With {"Scott"} only the case-insensitive loop matches. Matching is done
  // after UnquoteName.
  const QString login = UnquoteName(loginUser);
  if (names.contains(login)) return login;
  const QString upper = login.toUpper();
  if (names.contains(upper)) return upper;
  for (const QString& n : names)
    if (n.compare(login, Qt::CaseInsensitive) == 0) return n;
  return login;
}

QString UserListDropSQL(int page, const QString& name, bool cascade) {
  switch (page) {
    case ulProfiles:
      // CASCADE is added only for profiles and users when asked. A role is always dropped without
      // it.
      return QStringLiteral("DROP PROFILE ") + QuoteName(name) + (cascade ? QStringLiteral(" CASCADE") : QString());
    case ulRoles:
      return QStringLiteral("DROP ROLE ") + QuoteName(name);
    default:
      return QStringLiteral("DROP USER ") + QuoteName(name) + (cascade ? QStringLiteral(" CASCADE") : QString());
  }
}

QString AccountSQL(AccountAction action, const QString& name) {
  const QString head = QStringLiteral("ALTER USER ") + QuoteName(name);
  switch (action) {
    case AccountAction::Expire: return head + QStringLiteral(" PASSWORD EXPIRE");
    case AccountAction::Lock: return head + QStringLiteral(" ACCOUNT LOCK");
    case AccountAction::Unlock: return head + QStringLiteral(" ACCOUNT UNLOCK");
  }
  // Reached only for a value outside the three enumerators, which leaves the bare ALTER USER head.
  return head;
}

DropRun RunDropPasses(const QStringList& names, bool ignoreErrors,
                      const std::function<void(const QString&)>& drop,
                      const std::function<bool()>& escapePressed) {
  // Example with ignoreErrors and names A,B,C, where A fails once and B,C drop: the first pass
  // leaves {A} and has shrunk from 3, so a second pass runs. There A fails with one entry left, so
  // the run stops there. If A and B both fail every time, a pass leaves the size unchanged, the
  // loop ends, and stopped stays false.
  DropRun run;
  run.left = names;
  while (!run.left.isEmpty()) {
    // The pass size is recorded before the walk so that the end of the pass can tell whether
    // anything was removed.
    const int passSize = int(run.left.size());
    // The walk runs over a copy, so removeOne on run.left doesn't change the list being iterated.
    const QStringList pass = run.left;
    for (const QString& name : pass) {
      // Escape is checked before each drop. On cancel, left still holds every name not yet
      // dropped.
      if (escapePressed && escapePressed()) {
        run.cancelled = true;
        return run;
      }
      try {
        drop(name);
        run.left.removeOne(name);
        run.dropped << name;
      } catch (const db::EDbError& e) {
        run.lastError = e.message();
        // The count includes the entry that just failed. A failure with it as the only entry left
        // therefore stops the run even with ignoreErrors.
        if (run.left.size() > 1 && ignoreErrors) continue;
        run.stopped = true;
        run.error = std::current_exception();
        return run;
      }
    }
    // Another pass only while the last one removed something.
    if (run.left.size() == passSize) break;
  }
  return run;
}

QString DropRunMessage(const DropRun& run) {
  // Example: two entries left, with the last server error text, give the count 2 followed by that
  // text on a new line.
  if (run.left.isEmpty()) return QStringLiteral("オブジェクトが削除されました。");
  return QStringLiteral("%1 個のオブジェクトを削除できませんでした。\n%2").arg(run.left.size()).arg(run.lastError);
}

ListScriptTargets ListScriptPaths(const QString& dest, const QString& typeWord, const QString& name, bool oneScript,
                                  bool typeFolder, int grantMode) {
  ListScriptTargets t;
  // In one-script mode the destination itself is the file, appended to for every object, and
  // grants stay in the script.
  if (oneScript) {
    t.script = dest;
    t.scriptAppend = true;
    return t;
  }
  // The file name is the object name plus .SQL, cleaned by SafeFileNamePart. JoinInside keeps the
  // result within dest, placing it under a typeWord subfolder when typeFolder is set.
  const QString file = objact::SafeFileNamePart(name + QStringLiteral(".SQL"));
  t.script = objact::JoinInside(dest, typeFolder ? QStringList{typeWord, file} : QStringList{file});
  // grantMode 1 gives each object its own file, with the same name, under a GRANT folder.
  // grantMode 2 gives one shared _GRANT.SQL that is appended to. Any other value leaves grant
  // empty, so grants go into the script.
  if (grantMode == 1) {
    t.grant = objact::JoinInside(dest, {QStringLiteral("GRANT"), file});
  } else if (grantMode == 2) {
    t.grant = objact::JoinInside(dest, typeFolder ? QStringList{typeWord, QStringLiteral("_GRANT.SQL")}
                                                  : QStringList{QStringLiteral("_GRANT.SQL")});
    t.grantAppend = true;
  }
  return t;
}

QString SchemaGrantsQuery(bool dbaMode) {
  // The owner is compared with = on a bound :OWNER and not with LIKE, so _ and % match only
  // themselves. ORDER BY 4, 1, 2, 3 sorts by TABLE_NAME, then GRANTEE, PRIVILEGE and GRANTABLE.
  return dbaMode ? QStringLiteral("SELECT GRANTEE, PRIVILEGE, GRANTABLE, TABLE_NAME FROM DBA_TAB_PRIVS "
                                  "WHERE OWNER = :OWNER ORDER BY 4, 1, 2, 3")
                 : QStringLiteral("SELECT GRANTEE, PRIVILEGE, GRANTABLE, TABLE_NAME FROM ALL_TAB_PRIVS "
                                  "WHERE TABLE_SCHEMA = :OWNER ORDER BY 4, 1, 2, 3");
}

QString SchemaGrantLine(const QString& objectRef, const QString& privilege, const QString& grantee, bool grantable) {
  // Example: privilege " SELECT ", grantee PUBLIC and grantable give GRANT SELECT ON ref TO PUBLIC
  // WITH GRANT OPTION. PUBLIC is written bare, and every other grantee goes through QuoteName.
  return QStringLiteral("GRANT ") + privilege.trimmed() + QStringLiteral(" ON ") + objectRef + QStringLiteral(" TO ") +
         (grantee == QLatin1String("PUBLIC") ? grantee : QuoteName(grantee)) +
         (grantable ? QStringLiteral(" WITH GRANT OPTION") : QString());
}

QString ListWorkbookName(const QString& chosen, const QString& ext) {
  QString name = chosen;
  // The extension is added only when IsKnownFileExt rejects the chosen name. Example: "  " plus an
  // extension has a base name that is blank once trimmed, so the result is empty.
  if (!IsKnownFileExt(name)) name += ext;
  if (QFileInfo(name).completeBaseName().trimmed().isEmpty()) return QString();
  return name;
}

void WriteListWorkbook(const QString& path, const QStringList& captions, const QList<QStringList>& rows) {
  // An existing file is removed first so the workbook is built from scratch, and a file that
  // cannot be removed raises EXlsxError. mkpath then creates any missing parent folders.
  if (QFile::exists(path) && !QFile::remove(path))
    throw xlsx::EXlsxError(QStringLiteral("ファイルを置き換えられません: ") + path);
  QDir().mkpath(QFileInfo(path).absolutePath());
  auto sheet = xlsx::CreateWorkbook(path, QString(), true);
  // Captions take row 0 and data starts at row 1, one sheet row per list row.
  for (int c = 0; c < captions.size(); ++c) sheet->WriteText(0, c, captions[c]);
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size(); ++c) {
      QString v = rows[r][c];
      // Only CR LF pairs become a blank. A lone CR or LF stays in the cell.
      v.replace(QLatin1String("\r\n"), QLatin1String(" "));
      sheet->WriteText(r + 1, c, v);
    }
  sheet->Save();
}

QString ListClipboardText(const QStringList& captions, const QList<QStringList>& rows, bool heading, bool comma) {
  const QString sep = comma ? QStringLiteral(",") : QStringLiteral("\t");
  QString out;
  if (heading) out += captions.join(sep) + QStringLiteral("\r\n");
  // Every line ends with CR LF, the last included. Cells are joined as they are, without quoting.
  for (const QStringList& r : rows) out += r.join(sep) + QStringLiteral("\r\n");
  return out;
}

}  // namespace kx::admin
