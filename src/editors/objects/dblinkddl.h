#pragma once
// Database link definitions and their statements, without widgets. The
// password keeps its case and is always sent in double quotes; anything
// shown (source page, loaded definition) carries the blank placeholder.
#include <QString>
#include <QStringList>

namespace kx::objeditors {

struct DbLinkDefinition {
  bool isPublic = false;
  QString name;
  QString user;      // CONNECT TO user, "CURRENT_USER", or empty
  QString password;  // as typed
  QString usingText; // connect string
};

// Link names are never quoted (the server refuses quoted link names), so
// only plain identifiers joined by "." (and one "@" qualifier) pass.
bool DbLinkNameValid(const QString& name);

// The server never reveals a link's password: a loaded link shows this.
QString DbLinkPasswordPlaceholder();

// Binds :OWNER and :NAME; the DBA_ view in DBA mode.
QString DbLinkQuerySQL(bool dbaMode);
// masked: the password replaced by the placeholder (for display).
QStringList DbLinkCreateScript(const DbLinkDefinition& d, bool masked);
QString DbLinkDropStatement(bool isPublic, const QString& name);
// True when a password must be typed for the user (a named CONNECT TO user).
bool DbLinkNeedsPassword(const QString& user);
// Why a password cannot be sent, or empty when it can.
QString DbLinkPasswordProblem(const QString& password);
// A script typed on the source page: every IDENTIFIED BY line still holds a
// password (a pair of quotes holding only blanks counts as none).
bool DbLinkScriptHasPasswords(const QStringList& lines);
// The connection test.
QString DbLinkTestSQL(const QString& name);
// The name under which the server keeps a new link: upper case (ASCII) and,
// when the name has no ".", the database domain appended.
QString DbLinkStoredName(const QString& typed, const QString& domain);

}  // namespace kx::objeditors
