#pragma once
// Statements of the administration list windows (recycle bin, user list,
// storage window), apart from their widgets so they can be checked alone.
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

namespace kx::admin {

// The recycle bin's list: every user's bin with the DBA role, else the
// login user's own (its owner column then comes back empty).
QString RecycleBinQuery(bool dbaMode);
// A recycle-bin name ("BIN$...==$0") always quoted, inner quotes doubled.
QString QuoteRecycleBinName(const QString& binName);
// Restores the very row chosen: by its recycle-bin name. By the original name
// Oracle would restore the newest version of that name, whichever was chosen.
QString RecycleBinRestoreSQL(const QString& owner, const QString& binName);
// PURGE TABLE/INDEX of one entry by its list image (45 table, 46 index);
// empty for anything else (LOB segments, triggers ...).
QString RecycleBinPurgeSQL(int imageIndex, const QString& owner, const QString& binName);
// Empties the bin: every user's on a SYSDBA or SYSOPER logon, else the
// user's own. Follows the logon's mode, not the DBA role.
QString RecycleBinEmptySQL(const QString& authMode);

// The user list's pages, by the image of the page.
enum UserListPage { ulUsers = 3, ulProfiles = 67, ulRoles = 68 };
// The list query of a page; the status column is blank below server 8.0
// (dbVer as major*10000+minor*100+patch).
QString UserListQuery(int page, int dbVer);
// The captions of a page's columns, with their widths and right alignment.
struct ListColumn {
  QString caption;
  int width = 100;
  bool right = false;
};
QList<ListColumn> UserListColumns(int page);
// The search hint of a page.
QString UserListSearchHint(int page);
// The name among those listed that is the login user: the exact name, else
// its upper-case form, else a case-insensitive match; unchanged without one.
QString MatchLoginName(const QString& loginUser, const QStringList& names);
// DROP USER/PROFILE/ROLE of one entry; CASCADE is never written for roles.
QString UserListDropSQL(int page, const QString& name, bool cascade);
// The account statements of the users page.
enum class AccountAction { Expire, Lock, Unlock };
QString AccountSQL(AccountAction action, const QString& name);

// Drops a selection in passes: a failure keeps its entry; with ignoreErrors
// and more than one entry left, the walk goes on; a pass that removed some
// entries starts another over the rest. Without ignoreErrors, or when the
// last entry fails alone, the walk stops at that failure.
struct DropRun {
  QStringList dropped;    // in the order they went
  QStringList left;       // still there, in selection order
  QString lastError;      // the last server error text
  bool stopped = false;   // ended at a failure (the error is to be shown)
  std::exception_ptr error;  // that failure
  bool cancelled = false; // Escape
};
DropRun RunDropPasses(const QStringList& names, bool ignoreErrors,
                      const std::function<void(const QString& name)>& drop,
                      const std::function<bool()>& escapePressed = {});
// The message after a drop run that was not stopped: success only when
// every entry went, else how many are left and the last error.
QString DropRunMessage(const DropRun& run);

// Where one object's script and grants go, inside the chosen destination:
// `dest` is the one file (oneScript) or a folder ending in "/". File names
// come from object names, cleaned, and never leave the folder (EFileError).
struct ListScriptTargets {
  QString script;             // the file
  bool scriptAppend = false;  // one file for the run: appended
  QString grant;              // empty: grants go into the script itself
  bool grantAppend = false;
};
ListScriptTargets ListScriptPaths(const QString& dest, const QString& typeWord, const QString& name, bool oneScript,
                                  bool typeFolder, int grantMode);
// The object privileges on every object of exactly this schema ("_" and
// "%" are ordinary characters of the name), ordered by object.
QString SchemaGrantsQuery(bool dbaMode);
// One GRANT statement line of such a row.
QString SchemaGrantLine(const QString& objectRef, const QString& privilege, const QString& grantee, bool grantable);

// The file name chosen for a list's workbook: the extension added when the
// name has no known one; empty when the part before the extension is blank.
QString ListWorkbookName(const QString& chosen, const QString& ext);
// Writes the captions and rows (line breaks in cells become blanks) as a new
// workbook, replacing a file of that name; xlsx::EXlsxError when it cannot.
void WriteListWorkbook(const QString& path, const QStringList& captions, const QList<QStringList>& rows);

// The clipboard text of a list: the captions first when asked for, then the
// rows, cells joined by "," or a tab, each line ended by CR LF.
QString ListClipboardText(const QStringList& captions, const QList<QStringList>& rows, bool heading, bool comma);

}  // namespace kx::admin
