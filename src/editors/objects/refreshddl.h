#pragma once
// Refresh group blocks without widgets. A new group is made; an existing
// one is changed in place (members subtracted and added, schedule and
// options changed), so a failure never leaves it destroyed.
#include <QString>
#include <QStringList>

namespace kx::objeditors {

struct RefreshGroupDefinition {
  QString name;        // schema prefix + quoted name, as the MAKE argument
  QStringList members; // "OWNER.NAME" of each materialized view, in order
  QString nextDate;    // an expression as typed (TO_DATE(...), SYSDATE+1), or empty
  QString interval;
  QString rollbackSegment;
  bool pushDeferredRpc = false;
  bool refreshAfterErrors = false;
};

// Binds :OWNER, :NAME.
QString RefreshGroupQuerySQL(int dbVer);
QString RefreshGroupMembersSQL();
// The loaded next date shown as an expression for the date format.
QString RefreshNextDateExpression(const QString& shownDate, const QString& dateFormat, const QString& timeOracle);
// Members as one list argument: each part through QuoteName.
QString RefreshMemberList(const QStringList& members);

QStringList RefreshGroupMakeScript(const RefreshGroupDefinition& d);
// An existing group: SUBTRACT the removed, ADD the new members, CHANGE the rest.
QStringList RefreshGroupChangeScript(const QString& qualifiedName, const QStringList& loadedMembers,
                                     const RefreshGroupDefinition& d);
QString RefreshGroupDestroyBlock(const QString& schema, const QString& name);
QString RefreshGroupRefreshBlock(const QString& schema, const QString& name);

}  // namespace kx::objeditors
