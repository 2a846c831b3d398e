#include "app/objqueries.h"

#include <tuple>

#include "common/kxutils.h"

namespace kx::objlist {
namespace {

QString lit(const QString& s) { return kx::QuoteLiteral(s); }

QString pre(const QString& alias) { return alias.isEmpty() ? QString() : alias + QLatin1Char('.'); }

ListColumn col(const QString& caption, const QString& layout, int index, int width,
               bool right = false) {
  return ListColumn{caption, layout + QString::number(index), width, right};
}

QList<ListColumn> layoutColumns(const QString& layout,
                                const QList<std::tuple<const char*, int, bool>>& spec) {
  QList<ListColumn> out;
  int i = 0;
  for (const auto& [caption, width, right] : spec)
    out << col(QString::fromUtf8(caption), layout, i++, width, right);
  return out;
}

using Spec = QList<std::tuple<const char*, int, bool>>;

QList<ListColumn> tableLayout() {
  return layoutColumns(QStringLiteral("TABLE"),
                       Spec{{"オブジェクト名", 200, false}, {"スキーマ", 100, false},
                            {"タイプ", 140, false}, {"表領域名", 100, false},
                            {"空き領域", 70, true}, {"使用領域", 70, true}, {"行数", 80, true},
                            {"REC長", 60, true}, {"バックアップ", 100, false},
                            {"IM列ストア", 100, false}, {"コメント", 200, false}});
}

QList<ListColumn> indexLayout(bool fragmentation, int DBVer) {
  Spec s{{"オブジェクト名", 200, false}, {"スキーマ", 100, false}, {"タイプ", 140, false},
         {"テーブル名", 200, false}};
  if (fragmentation) s.append({"断片化割合", 100, false});
  s.append({{"テーブル所有者", 110, false}, {"テーブルタイプ", 110, false}, {"表領域名", 100, false}});
  if (DBVer >= 90000)
    s.append({{"監視ステータス", 110, false}, {"監視開始日", 100, false},
              {"監視終了日", 100, false}, {"使用有無", 100, false}});
  s.append({"状態", 50, false});
  return layoutColumns(QStringLiteral("INDEX"), s);
}

QList<ListColumn> sourceLayout(bool fragmentation) {
  Spec s{{"オブジェクト名", 200, false}, {"スキーマ", 100, false}, {"タイプ", 140, false}};
  if (fragmentation) s.append({"断片化割合", 100, false});
  s.append({{"状態", 50, false}, {"作成日時", 160, false}, {"更新日時", 160, false},
            {"コメント", 200, false}});
  return layoutColumns(QStringLiteral("SOURCE"), s);
}

QString joinLines(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }

// --- detailed statements ---------------------------------------------------

QString tableSql(const QueryInput& in, const QString& oc, const QString& nl) {
  QStringList l;
  l << QStringLiteral(
           "SELECT 'TABLE', B.TABLE_NAME, B.OWNER, 'TABLE', B.TABLESPACE_NAME, B.PCT_FREE, "
           "B.PCT_USED, B.NUM_ROWS, B.AVG_ROW_LEN, B.BACKED_UP, ") +
           (in.DBVerEx >= 12010002 ? QStringLiteral("B.INMEMORY") : QStringLiteral("'' AS INMEMORY")) +
           QStringLiteral(
               ", C.COMMENTS FROM ALL_TABLES B, ALL_TAB_COMMENTS C WHERE B.OWNER = C.OWNER AND "
               "B.TABLE_NAME = C.TABLE_NAME AND B.OWNER ") +
           oc + QStringLiteral(" AND B.TABLE_NAME LIKE") + nl;
  if (in.DBVer >= 100000) l << QStringLiteral("AND B.DROPPED <> 'YES'");
  return joinLines(l);
}

QString indexSql(const QueryInput& in, const QString& oc, const QString& nl) {
  const QString ul = lit(in.userName);
  const QString zero = in.fragmentation ? QStringLiteral("'0' ,") : QStringLiteral("'0',");
  const bool otherSpecific =
      !oc.contains(QLatin1Char('%')) && !oc.contains(ul);
  if (in.DBVer < 90000) {
    auto byView = [&](const QString& view) -> QString {
      return QStringLiteral("SELECT 'INDEX', INDEX_NAME, OWNER, 'INDEX', TABLE_NAME, ") + zero +
             QStringLiteral(" TABLE_OWNER, TABLE_TYPE, TABLESPACE_NAME, STATUS FROM ") + view +
             QStringLiteral(" WHERE OWNER ") + oc + QStringLiteral(" AND INDEX_NAME LIKE") + nl;
    };
    const QString ownTail = QStringLiteral(" AS OWNER, 'INDEX', TABLE_NAME, ") + zero +
                            QStringLiteral(" TABLE_OWNER, TABLE_TYPE, TABLESPACE_NAME, STATUS ") +
                            QStringLiteral("FROM USER_INDEXES WHERE INDEX_NAME LIKE") + nl;
    if (in.DBAMODE) return byView(QStringLiteral("DBA_INDEXES"));
    if (in.ownObjects) return QStringLiteral("SELECT 'INDEX', INDEX_NAME, ") + ul + ownTail;
    if (otherSpecific) return byView(QStringLiteral("ALL_INDEXES"));
    return byView(QStringLiteral("ALL_INDEXES")) + QStringLiteral(" AND OWNER <> ") + ul +
           QStringLiteral(" UNION ALL SELECT 'INDEX', INDEX_NAME, ") + ul + ownTail;
  }
  const QString usage =
      in.DBVer >= 120100 ? QStringLiteral("USER_OBJECT_USAGE") : QStringLiteral("V$OBJECT_USAGE");
  const QString usageCols = QStringLiteral(
      " NVL(B.MONITORING, '(NULL)'), NVL(B.START_MONITORING, '(NULL)'), "
      "NVL(B.END_MONITORING, '(NULL)'), NVL(B.USED, '(NULL)'), A.STATUS");
  const QString join = QStringLiteral(" LEFT OUTER JOIN ") + usage +
                       QStringLiteral(" B ON A.INDEX_NAME = B.INDEX_NAME AND A.TABLE_NAME = B.TABLE_NAME");
  auto byView = [&](const QString& view) -> QString {
    return QStringLiteral("SELECT 'INDEX', A.INDEX_NAME, A.OWNER, 'INDEX', A.TABLE_NAME, ") + zero +
           QStringLiteral(" A.TABLE_OWNER, A.TABLE_TYPE, A.TABLESPACE_NAME, ") + usageCols +
           QStringLiteral(" FROM ") + view + QStringLiteral(" A") + join +
           QStringLiteral(" WHERE A.OWNER ") + oc + QStringLiteral(" AND A.INDEX_NAME LIKE") + nl;
  };
  const QString ownTail = QStringLiteral(" AS OWNER, 'INDEX', A.TABLE_NAME, ") + zero +
                          QStringLiteral(" A.TABLE_OWNER, A.TABLE_TYPE, A.TABLESPACE_NAME, ") +
                          usageCols + QStringLiteral(" FROM USER_INDEXES A") + join +
                          QStringLiteral(" WHERE A.INDEX_NAME LIKE") + nl;
  if (in.DBAMODE) return byView(QStringLiteral("DBA_INDEXES"));
  if (in.ownObjects) return QStringLiteral("SELECT 'INDEX', A.INDEX_NAME, ") + ul + ownTail;
  if (otherSpecific) return byView(QStringLiteral("ALL_INDEXES"));
  return byView(QStringLiteral("ALL_INDEXES")) + QStringLiteral(" AND A.OWNER <> ") + ul +
         QStringLiteral(" UNION ALL SELECT 'INDEX', A.INDEX_NAME, ") + ul + ownTail;
}

QString simpleSql(const QString& head, const QString& ownerCol, const QString& nameCol,
                  const QString& oc, const QString& nl) {
  return head + QStringLiteral(" WHERE ") + ownerCol + QLatin1Char(' ') + oc +
         QStringLiteral(" AND ") + nameCol + QStringLiteral(" LIKE") + nl;
}

QString constraintSql(const QueryInput& in, const QString& oc, const QString& nl) {
  if (in.DBVer < 100000)
    return simpleSql(QStringLiteral("SELECT 'CONSTRAINT', CONSTRAINT_NAME, OWNER, 'CONSTRAINT', "
                                    "CONSTRAINT_TYPE, TABLE_NAME, STATUS FROM ALL_CONSTRAINTS"),
                     QStringLiteral("OWNER"), QStringLiteral("CONSTRAINT_NAME"), oc, nl);
  return QStringLiteral(
             "SELECT 'CONSTRAINT', C.CONSTRAINT_NAME, C.OWNER, 'CONSTRAINT', C.CONSTRAINT_TYPE, "
             "C.TABLE_NAME, C.STATUS FROM ALL_TABLES B, ALL_CONSTRAINTS C WHERE C.OWNER ") +
         oc + QStringLiteral(" AND C.CONSTRAINT_NAME LIKE") + nl + QStringLiteral(" ") +
         QStringLiteral("AND C.OWNER = B.OWNER AND C.TABLE_NAME = B.TABLE_NAME AND B.DROPPED <> 'YES'");
}

// --- catalogue statements --------------------------------------------------

QString statusExpr(const QString& alias) {
  return QStringLiteral("DECODE(") + pre(alias) + QStringLiteral("STATUS, 'INVALID', '*', ' ') STATUS, ");
}

QString catalogueWithComments(const QueryInput& in, const QString& oc, const QString& nl,
                              const QString& tl) {
  QStringList l;
  l << QStringLiteral("SELECT B.OBJECT_TYPE, ") + NameExpression(in.DBVer, QStringLiteral("B")) +
           QStringLiteral("B.OWNER, B.OBJECT_TYPE, ") + statusExpr(QStringLiteral("B")) +
           QStringLiteral("B.CREATED, ") + ChangeTimeExpression(QStringLiteral("B")) +
           QStringLiteral(", C.COMMENTS ") +
           QStringLiteral("FROM ALL_OBJECTS B, ALL_TAB_COMMENTS C WHERE B.OWNER = C.OWNER AND "
                          "B.OBJECT_NAME = C.TABLE_NAME ") +
           QStringLiteral("AND B.OWNER ") + oc + QStringLiteral(" AND B.OBJECT_TYPE LIKE ") + tl +
           QStringLiteral(" AND B.OBJECT_NAME LIKE") + nl;
  if (in.DBVer >= 100000)
    l << QStringLiteral("AND B.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM ") +
             (in.DBAMODE ? QStringLiteral("DBA_RECYCLEBIN") : QStringLiteral("USER_RECYCLEBIN")) +
             QStringLiteral(")");
  return joinLines(l);
}

QString plainIndexSql(const QString& oc, const QString& nl) {
  return simpleSql(QStringLiteral("SELECT 'INDEX', INDEX_NAME, OWNER, 'INDEX', '0', DECODE(STATUS, "
                                  "'INVALID', '*', ' ') STATUS, NULL, NULL, ' ' FROM ALL_INDEXES"),
                   QStringLiteral("OWNER"), QStringLiteral("INDEX_NAME"), oc, nl);
}

QString catalogueOneType(const QueryInput& in, const QString& oc, const QString& nl,
                         const QString& tl) {
  QStringList l;
  l << QStringLiteral("SELECT OBJECT_TYPE, ") + NameExpression(in.DBVer, QString());
  l << (in.typeText == QLatin1String("INDEX")
            ? QStringLiteral("OWNER, OBJECT_TYPE, '0', DECODE(STATUS, 'INVALID', '*', ' ') STATUS, ")
            : QStringLiteral("OWNER, OBJECT_TYPE, DECODE(STATUS, 'INVALID', '*', ' ') STATUS, "));
  l << QStringLiteral("CREATED, ") + ChangeTimeExpression(QString()) +
           QStringLiteral(", ' ' FROM ALL_OBJECTS WHERE OWNER ") + oc +
           QStringLiteral(" AND OBJECT_TYPE LIKE ") + tl + QStringLiteral(" AND OBJECT_NAME LIKE") + nl;
  if (in.DBVer >= 100000) {
    const QString bin = in.DBAMODE ? QStringLiteral("DBA_RECYCLEBIN") : QStringLiteral("USER_RECYCLEBIN");
    l << QStringLiteral("AND (OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM ") + bin +
             QStringLiteral(") AND OBJECT_NAME NOT IN (SELECT OBJECT_NAME FROM ") + bin +
             QStringLiteral("))");
  }
  return joinLines(l);
}

QString shortCatalogue(const QueryInput& in, const QString& oc, const QString& nl,
                       const QString& tl) {
  return QStringLiteral("SELECT OBJECT_TYPE, ") + NameExpression(in.DBVer, QString()) +
         QStringLiteral("OWNER, OBJECT_TYPE, DECODE(STATUS, 'INVALID', '*', ' ') STATUS, ") +
         QStringLiteral("CREATED, ") + ChangeTimeExpression(QString()) + QStringLiteral(" ") +
         QStringLiteral("FROM ALL_OBJECTS ") + QStringLiteral("WHERE OWNER ") + oc +
         QStringLiteral(" AND OBJECT_TYPE LIKE ") + tl + QStringLiteral(" AND OBJECT_NAME LIKE") + nl;
}

QString catalogueUnion(const QueryInput& in, const QString& oc, const QString& nl) {
  QStringList l;
  l << QStringLiteral("SELECT A.OBJECT_TYPE, ") + NameExpression(in.DBVer, QStringLiteral("A")) +
           QStringLiteral("A.OWNER, A.OBJECT_TYPE, ") + statusExpr(QStringLiteral("A")) +
           QStringLiteral("A.CREATED, ") + ChangeTimeExpression(QStringLiteral("A")) +
           QStringLiteral(" ") + QStringLiteral(" , COALESCE(B.COMMENTS, '') ") +
           QStringLiteral(" , '' ") +
           QStringLiteral("FROM ALL_OBJECTS A LEFT JOIN ALL_TAB_COMMENTS B ON A.OWNER = B.OWNER AND "
                          "A.OBJECT_NAME = B.TABLE_NAME ") +
           QStringLiteral("WHERE A.OWNER ") + oc + QStringLiteral(" AND A.OBJECT_NAME LIKE ") + nl +
           QStringLiteral(" ") +
           QStringLiteral("AND (A.OBJECT_TYPE NOT LIKE 'TABLE' OR B.OWNER IS NOT NULL)") +
           // The catalogue holds database links too; they come from the links'
           // own view below, once.
           QStringLiteral(" AND A.OBJECT_TYPE <> 'DATABASE LINK'");
  if (in.DBVer < 100000) {
    l << QStringLiteral(" AND A.OBJECT_NAME LIKE") + nl;
  } else if (!in.DBAMODE) {
    l << QStringLiteral(
        "AND (A.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN) AND A.OBJECT_NAME NOT "
        "IN (SELECT OBJECT_NAME FROM USER_RECYCLEBIN)) AND ((A.OBJECT_TYPE <> 'TABLE PARTITION' AND "
        "A.OBJECT_TYPE <> 'TABLE SUBPARTITION') OR (A.OBJECT_TYPE = 'TABLE PARTITION' AND "
        "A.OBJECT_NAME NOT IN (SELECT B.OBJECT_NAME FROM ALL_TAB_PARTITIONS A, USER_RECYCLEBIN B "
        "WHERE  A.TABLE_NAME = B.OBJECT_NAME )) OR (A.OBJECT_TYPE = 'TABLE SUBPARTITION' AND "
        "A.OBJECT_NAME NOT IN (SELECT B.OBJECT_NAME FROM ALL_TAB_SUBPARTITIONS A, USER_RECYCLEBIN "
        "B WHERE  A.TABLE_NAME = B.OBJECT_NAME )))");
  } else {
    l << QStringLiteral(
             "AND (A.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN) AND A.OBJECT_NAME "
             "NOT IN (SELECT OBJECT_NAME FROM DBA_RECYCLEBIN)) AND ((A.OBJECT_TYPE <> 'TABLE "
             "PARTITION' AND A.OBJECT_TYPE <> 'TABLE SUBPARTITION') OR (A.OBJECT_TYPE = 'TABLE "
             "PARTITION' AND A.OBJECT_NAME NOT IN (SELECT B.OBJECT_NAME FROM ALL_TAB_PARTITIONS A, "
             "DBA_RECYCLEBIN B WHERE  A.TABLE_NAME = B.OBJECT_NAME AND B.OWNER ") +
             oc + QStringLiteral(")) OR ") +
             QStringLiteral("(A.OBJECT_TYPE = 'TABLE SUBPARTITION' AND A.OBJECT_NAME NOT IN ") +
             QStringLiteral("(SELECT B.OBJECT_NAME FROM ALL_TAB_SUBPARTITIONS A, DBA_RECYCLEBIN B ") +
             QStringLiteral("WHERE  A.TABLE_NAME = B.OBJECT_NAME AND B.OWNER ") + oc +
             QStringLiteral("))") + QStringLiteral(")");
  }
  l << QStringLiteral("UNION ALL");
  l << QStringLiteral("SELECT 'DATABASE LINK', DB_LINK, OWNER, 'DATABASE LINK', '  ', CREATED, "
                      "CREATED  , ''  , '' FROM ") +
           (in.DBAMODE ? QStringLiteral("DBA_DB_LINKS") : QStringLiteral("ALL_DB_LINKS")) +
           QStringLiteral(" WHERE OWNER ") + oc + QStringLiteral(" AND DB_LINK LIKE") + nl;
  l << QStringLiteral("UNION ALL");
  l << QStringLiteral("SELECT 'REFRESH GROUP', RNAME, ROWNER, 'REFRESH GROUP', '  ', NEXT_DATE, "
                      "NEXT_DATE  , ''  , '' FROM ALL_REFRESH WHERE ROWNER ") +
           oc + QStringLiteral(" AND RNAME LIKE") + nl;
  l << QStringLiteral("UNION ALL");
  if (in.DBVer < 100000)
    l << QStringLiteral("SELECT 'CONSTRAINT', CONSTRAINT_NAME, OWNER, 'CONSTRAINT', '  ', NULL, "
                        "NULL, '  ', TABLE_NAME FROM ALL_CONSTRAINTS WHERE OWNER ") +
             oc + QStringLiteral(" AND CONSTRAINT_NAME LIKE") + nl;
  else
    l << QStringLiteral("SELECT 'CONSTRAINT', C.CONSTRAINT_NAME, C.OWNER, 'CONSTRAINT', '  ', "
                        "NULL, NULL, '  ', C.TABLE_NAME FROM ALL_TABLES B, ALL_CONSTRAINTS C "
                        "WHERE C.OWNER ") +
             oc + QStringLiteral(" AND C.CONSTRAINT_NAME LIKE") + nl + QStringLiteral(" ") +
             QStringLiteral("AND C.OWNER = B.OWNER AND C.TABLE_NAME = B.TABLE_NAME AND B.DROPPED <> 'YES'");
  return joinLines(l);
}

}  // namespace

QString NameExpression(int DBVer, const QString& alias) {
  const QString p = pre(alias);
  if (DBVer < 80000) return p + QStringLiteral("OBJECT_NAME, ");
  return p + QStringLiteral("OBJECT_NAME || DECODE(") + p +
         QStringLiteral("SUBOBJECT_NAME , NULL, NULL, '.' || ") + p +
         QStringLiteral("SUBOBJECT_NAME) OBJECT_NAME, ");
}

QString ChangeTimeExpression(const QString& alias) {
  const QString p = pre(alias);
  return QStringLiteral("GREATEST(") + p + QStringLiteral("LAST_DDL_TIME, TO_DATE(DECODE(") + p +
         QStringLiteral("TIMESTAMP, '0000-00-00:00:00:00', TO_CHAR(") + p +
         QStringLiteral("LAST_DDL_TIME, 'YYYY-MM-DD:HH24:MI:SS'), ") + p +
         QStringLiteral("TIMESTAMP), 'yyyy-mm-dd:hh24:mi:ss'))");
}

QString OwnerCondition(const QString& owner, int disp, const QStringList& configured) {
  if (owner == QLatin1String("%")) {
    if (disp == 2 && !configured.isEmpty()) {
      QStringList q;
      for (const QString& u : configured) q << lit(u);
      return QStringLiteral("IN (") + q.join(QLatin1Char(',')) + QStringLiteral(")");
    }
    return QStringLiteral("LIKE ") + lit(owner);
  }
  // A user name is a name, not a pattern: "_" in SCOTT_2 must not match SCOTTX2.
  return QStringLiteral("= ") + lit(owner);
}

ObjectListQuery BuildObjectListQuery(const QueryInput& in) {
  ObjectListQuery q;
  const QString& t = in.typeText;
  const QString oc = in.ownerCondition;
  const QString nl = lit(in.nameFilter);
  const QString tl = lit(t);
  auto detailed = [&](const QString& layout, const QList<ListColumn>& cols) {
    q.viewType = layout;
    q.columns = cols;
  };
  auto cols = [](const QString& layout, const Spec& s) { return layoutColumns(layout, s); };
  const Spec head{{"オブジェクト名", 200, false}, {"スキーマ", 100, false}, {"タイプ", 140, false}};
  auto with = [&](Spec tail) {
    Spec s = head;
    s.append(tail);
    return s;
  };

  if (in.TreeData && t == QLatin1String("TABLE")) {
    q.sql = tableSql(in, oc, nl);
    detailed(QStringLiteral("TABLE"), tableLayout());
  } else if (in.TreeData && t == QLatin1String("INDEX")) {
    q.sql = indexSql(in, oc, nl);
    detailed(QStringLiteral("INDEX"), indexLayout(in.fragmentation, in.DBVer));
    q.placeholderColumn = 5;
  } else if (in.TreeData && t == QLatin1String("TRIGGER")) {
    q.sql = simpleSql(QStringLiteral("SELECT 'TRIGGER', TRIGGER_NAME, OWNER, 'TRIGGER', TRIGGER_TYPE, "
                                     "TRIGGERING_EVENT, TABLE_NAME, TABLE_OWNER, STATUS FROM ALL_TRIGGERS"),
                      QStringLiteral("OWNER"), QStringLiteral("TRIGGER_NAME"), oc, nl);
    detailed(QStringLiteral("TRIGGER"),
             cols(QStringLiteral("TRIGGER"),
                  with({{"トリガータイプ", 110, false}, {"イベント", 100, false},
                        {"テーブル名", 100, false}, {"テーブル所有者", 110, false}, {"使用", 80, false}})));
  } else if (in.TreeData && t == QLatin1String("SEQUENCE")) {
    q.sql = simpleSql(QStringLiteral("SELECT 'SEQUENCE', SEQUENCE_NAME, SEQUENCE_OWNER, 'SEQUENCE', "
                                     "LAST_NUMBER, MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, "
                                     "ORDER_FLAG, CACHE_SIZE FROM ALL_SEQUENCES"),
                      QStringLiteral("SEQUENCE_OWNER"), QStringLiteral("SEQUENCE_NAME"), oc, nl);
    detailed(QStringLiteral("SEQUENCE"),
             cols(QStringLiteral("SEQUENCE"),
                  with({{"最終番号", 70, true}, {"最小値", 60, true}, {"最大値", 60, true},
                        {"増分", 50, true}, {"サイクル", 100, false}, {"順序生成", 100, false},
                        {"キャッシュ", 100, true}})));
  } else if (in.TreeData && t == QLatin1String("CLUSTER")) {
    q.sql = simpleSql(QStringLiteral("SELECT 'CLUSTER', CLUSTER_NAME, OWNER, 'CLUSTER', CLUSTER_TYPE, "
                                     "TABLESPACE_NAME, PCT_FREE, PCT_USED FROM ALL_CLUSTERS"),
                      QStringLiteral("OWNER"), QStringLiteral("CLUSTER_NAME"), oc, nl);
    detailed(QStringLiteral("CLUSTER"),
             cols(QStringLiteral("CLUSTER"),
                  with({{"クラスタタイプ", 110, false}, {"表領域名", 100, false},
                        {"空き領域", 70, true}, {"使用領域", 70, true}})));
  } else if (in.TreeData && t == QLatin1String("SYNONYM")) {
    q.sql = simpleSql(QStringLiteral("SELECT 'SYNONYM', SYNONYM_NAME, OWNER, 'SYNONYM', TABLE_NAME, "
                                     "TABLE_OWNER, DB_LINK FROM ") +
                          (in.DBAMODE ? QStringLiteral("DBA_SYNONYMS") : QStringLiteral("ALL_SYNONYMS")),
                      QStringLiteral("OWNER"), QStringLiteral("SYNONYM_NAME"), oc, nl);
    detailed(QStringLiteral("SYNONYM"),
             cols(QStringLiteral("SYNONYM"), with({{"テーブル名", 200, false},
                                                   {"テーブル所有者", 110, false},
                                                   {"ＤＢリンク", 100, false}})));
  } else if (t == QLatin1String("MATERIALIZED VIEW")) {
    if (in.DBVerEx >= 12010002)
      q.sql = QStringLiteral(
                  "SELECT 'MATERIALIZED VIEW', A.MVIEW_NAME, A.OWNER, 'MATERIALIZED VIEW', "
                  "A.UPDATABLE, A.REFRESH_MODE, A.REFRESH_METHOD, B.INMEMORY, A.LAST_REFRESH_DATE "
                  "FROM ALL_MVIEWS A LEFT JOIN ALL_TABLES B ON A.OWNER = B.OWNER AND A.MVIEW_NAME "
                  "= B.TABLE_NAME WHERE A.OWNER ") +
              oc + QStringLiteral(" AND A.MVIEW_NAME LIKE") + nl;
    else
      q.sql = simpleSql(QStringLiteral("SELECT 'MATERIALIZED VIEW', MVIEW_NAME, OWNER, 'MATERIALIZED "
                                       "VIEW', UPDATABLE, REFRESH_MODE, REFRESH_METHOD, '' AS "
                                       "INMEMORY, LAST_REFRESH_DATE FROM ALL_MVIEWS"),
                        QStringLiteral("OWNER"), QStringLiteral("MVIEW_NAME"), oc, nl);
    detailed(QStringLiteral("MATERIALIZED VIEW"),
             cols(QStringLiteral("MATERIALIZED VIEW"),
                  with({{"変更可能", 90, false}, {"更新属性", 140, false}, {"更新方法", 140, false},
                        {"IM列ストア", 100, false}, {"更新日", 160, false}})));
  } else if (t == QLatin1String("MATERIALIZED VIEW LOG")) {
    q.sql = simpleSql(QStringLiteral("SELECT 'MATERIALIZED VIEW LOG', MASTER, LOG_OWNER, 'MATERIALIZED "
                                     "VIEW LOG', LOG_TABLE FROM ") +
                          (in.DBAMODE ? QStringLiteral("DBA_MVIEW_LOGS") : QStringLiteral("USER_MVIEW_LOGS")),
                      QStringLiteral("LOG_OWNER"), QStringLiteral("MASTER"), oc, nl);
    detailed(QStringLiteral("MATERIALIZED VIEW LOG"),
             cols(QStringLiteral("MATERIALIZED VIEW LOG"), with({{"ログテーブル名", 200, false}})));
  } else if (t == QLatin1String("REFRESH GROUP")) {
    q.sql = simpleSql(QStringLiteral("SELECT 'REFRESH GROUP', RNAME, ROWNER, 'REFRESH GROUP', "
                                     "NEXT_DATE, INTERVAL FROM ALL_REFRESH"),
                      QStringLiteral("ROWNER"), QStringLiteral("RNAME"), oc, nl);
    detailed(QStringLiteral("REFRESHGROUP"),
             cols(QStringLiteral("REFRESHGROUP"),
                  with({{"次回更新日", 200, false}, {"間隔", 140, false}})));
  } else if (t == QLatin1String("DATABASE LINK")) {
    q.sql = simpleSql(QStringLiteral("SELECT 'DATABASE LINK', DB_LINK, OWNER, 'DATABASE LINK', "
                                     "USERNAME, HOST, CREATED FROM ") +
                          (in.DBAMODE ? QStringLiteral("DBA_DB_LINKS") : QStringLiteral("ALL_DB_LINKS")),
                      QStringLiteral("OWNER"), QStringLiteral("DB_LINK"), oc, nl);
    detailed(QStringLiteral("DATABASELINK"),
             cols(QStringLiteral("DATABASELINK"),
                  with({{"ユーザーＩＤ", 200, false}, {"接続先名", 200, false}, {"作成日", 160, false}})));
  } else if (t == QLatin1String("CONSTRAINT")) {
    q.sql = constraintSql(in, oc, nl);
    detailed(QStringLiteral("CONSTRAINT"),
             cols(QStringLiteral("CONSTRAINT"),
                  with({{"制約タイプ", 90, false}, {"テーブル名", 110, false}, {"状態", 70, false}})));
  } else {
    const bool frag = in.fragmentation && t == QLatin1String("INDEX");
    detailed(QStringLiteral("SOURCE"), sourceLayout(frag));
    if (t == QLatin1String("TABLE") || t == QLatin1String("VIEW")) {
      q.sql = catalogueWithComments(in, oc, nl, tl);
    } else if (t == QLatin1String("INDEX") && in.DBVer >= 110000 && in.DBVer <= 119999) {
      q.sql = plainIndexSql(oc, nl);
      q.placeholderColumn = 4;
    } else if (t == QLatin1String("INDEX") || t == QLatin1String("TRIGGER")) {
      q.sql = catalogueOneType(in, oc, nl, tl);
      if (t == QLatin1String("INDEX")) q.placeholderColumn = 4;
    } else if (t == QLatin1String("%")) {
      q.sql = catalogueUnion(in, oc, nl);
    } else {
      q.sql = shortCatalogue(in, oc, nl, tl);
    }
  }
  return q;
}

}  // namespace kx::objlist
