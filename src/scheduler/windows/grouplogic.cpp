#include "scheduler/windows/grouplogic.h"

#include "scheduler/model/kxjob.h"

namespace kx::sched {

GroupMemberParts SplitMemberName(const QString& member) {
  GroupMemberParts p;
  QString text = member;
  const int at = text.indexOf(u'@');
  if (at >= 0) {
    const QString left = text.left(at);
    text = text.mid(at + 1);
    const int dot = left.indexOf(u'.');
    if (dot >= 0) {
      p.credOwner = left.left(dot);
      p.credName = left.mid(dot + 1);
    } else {
      p.credName = left;
    }
  }
  const int dot = text.indexOf(u'.');
  if (dot >= 0) {
    p.owner = text.left(dot);
    text = text.mid(dot + 1);
  }
  p.name = text;
  return p;
}

QStringList GroupTypeItems() {
  return {QStringLiteral("DB_DEST"), QStringLiteral("EXTERNAL_DEST"), QStringLiteral("WINDOW")};
}

bool GroupTypeHasCredential(const QString& type) { return type != QLatin1String("WINDOW"); }
bool GroupTypeHasLocal(const QString& type) { return type != QLatin1String("WINDOW"); }

GroupCandidateQuery GroupCandidates(const QString& type, int dbVerEx) {
  GroupCandidateQuery q;
  int kind = sqlSelDBDests;
  QString where, order = QStringLiteral("ORDER BY DESTINATION_NAME");
  if (type == QLatin1String("EXTERNAL_DEST")) {
    kind = sqlSelExternalDests;
  } else if (type == QLatin1String("WINDOW")) {
    kind = sqlSelWindows;
    order = QStringLiteral("ORDER BY WINDOW_NAME");
    // Windows have no OWNER column before 12.1.0.2 (the query selects NULL
    // there): a filter on it would list none, so every window is offered.
    if (dbVerEx >= 12010002) where = QStringLiteral("WHERE OWNER = :OWNER");
  } else {
    where = QStringLiteral("WHERE OWNER = :OWNER");
  }
  GetJobSQL(q.sql, kind, TJobStructure(), dbVerEx);
  q.sql += QStringLiteral("\r\n ");
  if (!where.isEmpty()) q.sql += where + QLatin1Char(' ');
  q.sql += order;
  q.bindsOwner = !where.isEmpty();
  return q;
}

QList<int> GroupMoveTop(const QList<bool>& selected) {
  QList<int> out;
  for (int i = 0; i < selected.size(); ++i)
    if (selected[i]) out << i;
  for (int i = 0; i < selected.size(); ++i)
    if (!selected[i]) out << i;
  return out;
}

QList<int> GroupMoveBottom(const QList<bool>& selected) {
  QList<int> out;
  for (int i = 0; i < selected.size(); ++i)
    if (!selected[i]) out << i;
  for (int i = 0; i < selected.size(); ++i)
    if (selected[i]) out << i;
  return out;
}

QList<int> GroupMoveUp(const QList<bool>& selected) {
  // An unselected member just above a run of selected ones is held back and
  // put after the run.
  QList<int> out;
  int held = -1;
  const int n = int(selected.size());
  for (int i = 0; i < n; ++i) {
    const bool nextSelected = i + 1 < n && selected[i + 1];
    if (!selected[i] && nextSelected) {
      held = i;
      continue;
    }
    out << i;
    if (selected[i] && !nextSelected && held >= 0) {
      out << held;
      held = -1;
    }
  }
  if (held >= 0) out << held;
  return out;
}

QList<int> GroupMoveDown(const QList<bool>& selected) {
  // A run of selected members is put after the unselected member that
  // follows it; a run at the end stays there.
  QList<int> out;
  int runStart = -1;
  const int n = int(selected.size());
  for (int i = 0; i < n; ++i) {
    if (selected[i]) {
      if (runStart < 0) runStart = i;
      continue;
    }
    out << i;
    if (runStart >= 0) {
      for (int k = runStart; k < i; ++k) out << k;
      runStart = -1;
    }
  }
  if (runStart >= 0)
    for (int k = runStart; k < n; ++k) out << k;
  return out;
}

}  // namespace kx::sched
