#pragma once
// The group editor's rules without widgets: a member text split into its
// credential and destination parts, the candidate query of a group type, and
// the new order of a member list under the four move buttons.
#include <QList>
#include <QString>
#include <QStringList>

namespace kx::sched {

// The parts of a member as the dictionary writes it: [credowner.]credname@
// [owner.]name, or owner.name for a window, or a bare name. Parts missing
// from the text are empty.
struct GroupMemberParts {
  QString credOwner, credName, owner, name;
  bool operator==(const GroupMemberParts&) const = default;
};
GroupMemberParts SplitMemberName(const QString& text);

// The three group types, in the order the type list offers them.
QStringList GroupTypeItems();
// Members of the type carry a credential (destination groups).
bool GroupTypeHasCredential(const QString& type);
// Destination groups begin their candidates with the fixed entry LOCAL.
bool GroupTypeHasLocal(const QString& type);

// The candidate query of a group type on a server, and whether its one
// parameter (:OWNER, the schema shown) is bound.
struct GroupCandidateQuery {
  QString sql;
  bool bindsOwner = false;
};
GroupCandidateQuery GroupCandidates(const QString& type, int dbVerEx);

// The move buttons: given which members are selected (in list order), the
// new order as indexes into the old list.
QList<int> GroupMoveTop(const QList<bool>& selected);
QList<int> GroupMoveBottom(const QList<bool>& selected);
QList<int> GroupMoveUp(const QList<bool>& selected);
QList<int> GroupMoveDown(const QList<bool>& selected);

}  // namespace kx::sched
