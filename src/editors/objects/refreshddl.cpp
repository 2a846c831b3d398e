#include "editors/objects/refreshddl.h"

#include "common/kxutils.h"

namespace kx::objeditors {

QString RefreshGroupQuerySQL(int dbVer) {
  return QStringLiteral("SELECT NEXT_DATE, INTERVAL, ") +
         (dbVer >= 70200 ? QStringLiteral("ROLLBACK_SEG, PUSH_DEFERRED_RPC,REFRESH_AFTER_ERRORS ")
                         : QStringLiteral("' ' ROLLBACK_SEG, 0 PUSH_DEFERRED_RPC, 0 REFRESH_AFTER_ERRORS ")) +
         QStringLiteral("FROM ALL_REFRESH WHERE ROWNER = :OWNER AND RNAME = :NAME");
}

QString RefreshGroupMembersSQL() {
  return QStringLiteral("SELECT OWNER, NAME FROM ALL_REFRESH_CHILDREN WHERE ROWNER = :OWNER AND RNAME = :NAME "
                        "ORDER BY OWNER, NAME");
}

QString RefreshNextDateExpression(const QString& shownDate, const QString& dateFormat, const QString& timeOracle) {
  const QString t = shownDate.trimmed();
  if (t.isEmpty()) return {};
  const QString format = t.size() > dateFormat.size() ? dateFormat + QLatin1Char(' ') + timeOracle : dateFormat;
  return QStringLiteral("TO_DATE(") + QuoteLiteral(t) + QStringLiteral(", ") + QuoteLiteral(format) +
         QStringLiteral(")");
}

QString RefreshMemberList(const QStringList& members) {
  QStringList out;
  // A member is written owner.name: each part is one name.
  for (const QString& m : members) out << QuoteNameChain(m);
  return out.join(QStringLiteral(", "));
}

namespace {

QString refreshBool(bool b) { return b ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

}  // namespace

QStringList RefreshGroupMakeScript(const RefreshGroupDefinition& d) {
  QStringList s;
  s << QStringLiteral("BEGIN") << QStringLiteral("  SYS.DBMS_REFRESH.MAKE(");
  s << QStringLiteral("    ") + QuoteLiteral(d.name) + QLatin1Char(',');
  s << QStringLiteral("    ") + QuoteLiteral(RefreshMemberList(d.members)) + QLatin1Char(',');
  s << (d.nextDate.trimmed().isEmpty() ? QStringLiteral("    NULL,") : QStringLiteral("    ") + d.nextDate + QLatin1Char(','));
  s << QStringLiteral("    ") + QuoteLiteral(d.interval) + QLatin1Char(',');
  s << QStringLiteral("    FALSE,") << QStringLiteral("    TRUE,") << QStringLiteral("    0,");
  s << (d.rollbackSegment.trimmed().isEmpty() ? QStringLiteral("    NULL,")
                                              : QStringLiteral("    ") + QuoteLiteral(d.rollbackSegment.trimmed()) + QLatin1Char(','));
  s << QStringLiteral("    ") + refreshBool(d.pushDeferredRpc) + QLatin1Char(',');
  s << QStringLiteral("    ") + refreshBool(d.refreshAfterErrors);
  s << QStringLiteral("  );") << QStringLiteral("END;");
  return s;
}

QStringList RefreshGroupChangeScript(const QString& qualifiedName, const QStringList& loadedMembers,
                                     const RefreshGroupDefinition& d) {
  QStringList removed, added;
  for (const QString& m : loadedMembers)
    if (!d.members.contains(m)) removed << m;
  for (const QString& m : d.members)
    if (!loadedMembers.contains(m)) added << m;
  const QString name = QuoteLiteral(qualifiedName);
  QStringList s;
  s << QStringLiteral("BEGIN");
  if (!removed.isEmpty())
    s << QStringLiteral("  SYS.DBMS_REFRESH.SUBTRACT(name => ") + name + QStringLiteral(", list => ") +
             QuoteLiteral(RefreshMemberList(removed)) + QStringLiteral(", lax => TRUE);");
  if (!added.isEmpty())
    s << QStringLiteral("  SYS.DBMS_REFRESH.ADD(name => ") + name + QStringLiteral(", list => ") +
             QuoteLiteral(RefreshMemberList(added)) + QStringLiteral(", lax => TRUE);");
  s << QStringLiteral("  SYS.DBMS_REFRESH.CHANGE(");
  s << QStringLiteral("    name => ") + name + QLatin1Char(',');
  s << QStringLiteral("    next_date => ") + (d.nextDate.trimmed().isEmpty() ? QStringLiteral("NULL") : d.nextDate) +
           QLatin1Char(',');
  s << QStringLiteral("    interval => ") + QuoteLiteral(d.interval) + QLatin1Char(',');
  s << QStringLiteral("    implicit_destroy => FALSE,");
  s << QStringLiteral("    rollback_seg => ") +
           (d.rollbackSegment.trimmed().isEmpty() ? QStringLiteral("NULL") : QuoteLiteral(d.rollbackSegment.trimmed())) +
           QLatin1Char(',');
  s << QStringLiteral("    push_deferred_rpc => ") + refreshBool(d.pushDeferredRpc) + QLatin1Char(',');
  s << QStringLiteral("    refresh_after_errors => ") + refreshBool(d.refreshAfterErrors);
  s << QStringLiteral("  );") << QStringLiteral("END;");
  return s;
}

QString RefreshGroupDestroyBlock(const QString& schema, const QString& name) {
  return QStringLiteral("BEGIN SYS.DBMS_REFRESH.DESTROY(") +
         QuoteLiteral(QuoteName(schema) + QLatin1Char('.') + QuoteName(name)) + QStringLiteral(");END;");
}

QString RefreshGroupRefreshBlock(const QString& schema, const QString& name) {
  return QStringLiteral("BEGIN SYS.DBMS_REFRESH.REFRESH(") +
         QuoteLiteral(QuoteName(schema) + QLatin1Char('.') + QuoteName(name)) + QStringLiteral(");COMMIT;END;");
}

}  // namespace kx::objeditors
