#include "sqltext/codeassist.h"

#include "common/dicthelpers.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "platform/db/query.h"
#include "sqltext/core/names.h"
#include "sqltext/core/sqlcomments.h"
#include "sqltext/core/sqlparser.h"
#include "sqltext/dictquery.h"
#include "sqltext/errorlocator.h"
#include "sqltext/sqleditor.h"

namespace kx {

using sqltext::BindText;
using sqltext::OpenDictionary;

QString GetCodeAssistObjectSQL(int Kind, int DBVer, bool DBAMode, const QString& Owner) {
  if (Kind != 0) return QString();
  QString objects = QStringLiteral(
      "SELECT OBJECT_NAME, OBJECT_TYPE, CASE OBJECT_TYPE WHEN 'INDEX' THEN 2 WHEN 'VIEW' THEN 3 "
      "WHEN 'JAVA SOURCE' THEN 4 WHEN 'JAVA CLASS' THEN 5 WHEN 'JAVA RESOURCE' THEN 6 WHEN 'PROCEDURE' THEN 7 "
      "WHEN 'FUNCTION' THEN 8 WHEN 'PACKAGE' THEN 9 WHEN 'TYPE' THEN 11 WHEN 'TRIGGER' THEN 13 "
      "WHEN 'SEQUENCE' THEN 14 WHEN 'CLUSTER' THEN 15 WHEN 'SYNONYM' THEN 16 WHEN 'MATERIALIZED VIEW' THEN 17 "
      "WHEN 'LIBRARY' THEN 21 ELSE 23 END ORDER_NO FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_TYPE IN "
      "('INDEX','VIEW','JAVA SOURCE','JAVA CLASS','JAVA RESOURCE','PROCEDURE','FUNCTION','PACKAGE','TYPE',"
      "'TRIGGER','SEQUENCE','CLUSTER','SYNONYM','MATERIALIZED VIEW','LIBRARY')");
  if (DBVer >= 100000) {
    objects += DBAMode ? QStringLiteral(" AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN)")
                       : QStringLiteral(" AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN)");
  }
  const QString tables = QStringLiteral(
      "SELECT A.OBJECT_NAME, A.OBJECT_TYPE, 1 ORDER_NO FROM ALL_OBJECTS A INNER JOIN ALL_TAB_COMMENTS B "
      "ON A.OWNER = B.OWNER AND A.OBJECT_NAME = B.TABLE_NAME WHERE A.OWNER = :OWNER AND A.OBJECT_TYPE = 'TABLE'");
  const QString mviewLogs =
      QStringLiteral("SELECT MASTER OBJECT_NAME, 'MATERIALIZED VIEW LOG' OBJECT_TYPE, 18 ORDER_NO FROM ") +
      (DBAMode ? QStringLiteral("DBA_MVIEW_LOGS") : QStringLiteral("USER_MVIEW_LOGS")) +
      QStringLiteral(" WHERE LOG_OWNER = :OWNER");
  const QString refresh = QStringLiteral(
      "SELECT RNAME OBJECT_NAME, 'REFRESH GROUP' OBJECT_TYPE, 19 ORDER_NO FROM ALL_REFRESH WHERE ROWNER = :OWNER");
  const QString links =
      QStringLiteral("SELECT DB_LINK OBJECT_NAME, 'DATABASE LINK' OBJECT_TYPE, 20 ORDER_NO FROM ") +
      (DBAMode ? QStringLiteral("DBA_DB_LINKS") : QStringLiteral("ALL_DB_LINKS")) + QStringLiteral(" WHERE OWNER = :OWNER");
  const QString constraints =
      DBVer < 100000
          ? QStringLiteral("SELECT CONSTRAINT_NAME OBJECT_NAME, 'CONSTRAINT' OBJECT_TYPE, 22 ORDER_NO "
                           "FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER")
          : QStringLiteral("SELECT B.CONSTRAINT_NAME OBJECT_NAME, 'CONSTRAINT' OBJECT_TYPE, 22 ORDER_NO "
                           "FROM ALL_TABLES A INNER JOIN ALL_CONSTRAINTS B ON A.OWNER = B.OWNER AND "
                           "A.TABLE_NAME = B.TABLE_NAME WHERE B.OWNER = ") +
                QuoteLiteral(Owner) + QStringLiteral(" AND A.DROPPED <> 'YES'");
  return QStringList{objects, tables, mviewLogs, refresh, links, constraints}.join(QStringLiteral(" UNION ALL ")) +
         QStringLiteral(" ORDER BY ORDER_NO, OBJECT_NAME");
}

namespace codeassist {

int ObjectTypeImage(const QString& objectType) {
  static const struct {
    const char* type;
    int image;
  } kImages[] = {
      {"TABLE", 45},          {"INDEX", 46},         {"VIEW", 47},          {"JAVA SOURCE", 48},
      {"JAVA CLASS", 49},     {"JAVA RESOURCE", 50}, {"PROCEDURE", 51},     {"FUNCTION", 52},
      {"PACKAGE", 53},        {"TYPE", 55},          {"TRIGGER", 57},       {"SEQUENCE", 58},
      {"CLUSTER", 59},        {"SYNONYM", 60},       {"MATERIALIZED VIEW", 61},
      {"MATERIALIZED VIEW LOG", 62}, {"REFRESH GROUP", 63}, {"DATABASE LINK", 64},
      {"LIBRARY", 65},        {"CONSTRAINT", 66},
  };
  for (const auto& i : kImages)
    if (objectType == QLatin1String(i.type)) return i.image;
  return -1;
}

namespace {

ICodeAssistPopup& popup(Request& r, const char* heading1, const char* heading2) {
  if (!r.popup) {
    r.popup = r.memo->CreateCodeAssist(r.owner, r.x, r.y);
    r.popup->SetReservedWords(ReservedWords);
    r.popup->SetUseLowerName(kxOption.UseLowerName);
    r.popup->AddColumn(QString::fromUtf8(heading1), r.memo->CodeAssistColumnWidth(0), true);
    r.popup->AddColumn(QString::fromUtf8(heading2), r.memo->CodeAssistColumnWidth(1), true);
  }
  return *r.popup;
}

void append(ICodeAssistPopup& p, const QString& caption, const QString& kind, int image) {
  p.CaptionList().append(caption);
  p.SubItemList().append(kind);
  std::vector<int>& images = p.ImageList();
  images.resize(size_t(p.CaptionList().size()), -1);
  images.back() = image;
}

}  // namespace

bool AddObjectList(Request& r, const QString& owner) {
  db::Query& q = *r.query;
  if (!OpenDictionary(q, GetCodeAssistObjectSQL(0, r.dbVer, r.dbaMode, owner), {{"OWNER", owner}})) return false;
  ICodeAssistPopup& p = popup(r, "オブジェクト名", "タイプ");
  for (; !q.eof(); q.next()) {
    const QString type = q.fieldByName(QStringLiteral("OBJECT_TYPE")).asString();
    append(p, q.fieldByName(QStringLiteral("OBJECT_NAME")).asString(), type, ObjectTypeImage(type));
  }
  return true;
}

bool AddColumnList(Request& r, const QString& owner, const QString& object) {
  QStringList sql{QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE ")};
  if (r.dbVer < 90000)
    sql << QStringLiteral(",DATA_LENGTH ") << QStringLiteral(",'B' CHAR_USED ");
  else
    sql << QStringLiteral(",CHAR_LENGTH ") << QStringLiteral(",CHAR_USED ");
  if (r.dbVer < 110000)
    sql << QStringLiteral(",'NO' VIRTUAL_COLUMN ") << QStringLiteral("FROM ALL_TAB_COLUMNS ");
  else
    sql << QStringLiteral(",VIRTUAL_COLUMN ") << QStringLiteral("FROM ALL_TAB_COLS ");
  sql << QStringLiteral("WHERE OWNER = :OWNER AND TABLE_NAME = :TABLENAME ");
  if (r.dbVer >= 110000) sql << QStringLiteral("AND HIDDEN_COLUMN = 'NO' ");
  sql << QStringLiteral("ORDER BY COLUMN_ID");
  db::Query& q = *r.query;
  if (!OpenDictionary(q, sql.join(QLatin1Char('\n')), {{"OWNER", owner}, {"TABLENAME", object}})) return false;

  // Key columns come from the constraint's own column list, with the owner,
  // so the tables of other schemas get their marks too.
  QStringList keys;
  {
    db::Query pk(q.connection());
    pk.setExpansion(false);
    if (r.dbVer < 120100) {
      OpenDictionary(pk,
                     QStringLiteral("SELECT COL.COLUMN_NAME FROM ALL_CONSTRAINTS CON, ALL_CONS_COLUMNS COL "
                                    "WHERE CON.OWNER = :OWNER AND CON.TABLE_NAME = :NAME AND CON.CONSTRAINT_TYPE = 'P' "
                                    "AND COL.OWNER = CON.OWNER AND COL.CONSTRAINT_NAME = CON.CONSTRAINT_NAME "
                                    "ORDER BY COL.POSITION"),
                     {{"OWNER", owner}, {"NAME", object}});
    } else {
      OpenDictionary(pk,
                     QStringLiteral("SELECT col.column_name FROM ALL_CONS_COLUMNS col INNER JOIN ALL_CONSTRAINTS con "
                                    "ON col.owner = con.owner AND col.constraint_name = con.constraint_name "
                                    "WHERE con.OWNER = ") +
                         QuoteLiteral(owner) + QStringLiteral(" AND con.TABLE_NAME = ") + QuoteLiteral(object) +
                         QStringLiteral(" AND con.CONSTRAINT_TYPE = 'P' ORDER BY col.position"),
                     {});
    }
    for (; !pk.eof(); pk.next()) keys << pk.field(0).asString();
    pk.close();
  }

  ICodeAssistPopup& p = popup(r, "列名", "データ型");
  append(p, QStringLiteral("*"), QString(), -1);
  for (; !q.eof(); q.next()) {
    const QString name = q.field(0).asString();
    QString kind;
    if (q.field(7).asString() == QLatin1String("YES")) {
      kind = QStringLiteral("VIRTUAL");
    } else {
      kind = q.field(1).asString();
      const QString size = GetColumnSizeText(kind, q.field(2).value(), q.field(3).value(), q.field(4).value(),
                                                   q.field(5).value(), q.field(6).asString(), r.lengthSemantics);
      if (!size.isEmpty()) kind += QLatin1Char('(') + size + QLatin1Char(')');
    }
    append(p, name, kind, keys.contains(name, Qt::CaseInsensitive) ? 46 : -1);
  }
  return true;
}

bool AddSubProgramList(Request& r, const QString& owner, const QString& package) {
  // A function has its return value at position 0; a procedure, even one
  // without arguments, has none.
  const bool binds = r.dbVer < 120100;
  const QString own = binds ? QStringLiteral(":OWNER") : QuoteLiteral(owner);
  const QString pkg = QuoteLiteral(package);
  const QString sql =
      QStringLiteral("SELECT SUBPGM.SUBPGM_NAME, SUBPGM.SUBPGM_TYPE FROM (SELECT OBJECT_NAME  AS SUBPGM_NAME, "
                     "'FUNCTION' AS SUBPGM_TYPE FROM ALL_ARGUMENTS WHERE OWNER = ") +
      own + QStringLiteral(" AND PACKAGE_NAME = ") + pkg +
      QStringLiteral(" AND POSITION = 0 GROUP BY OBJECT_NAME UNION SELECT OBJECT_NAME  AS SUBPGM_NAME, "
                     "'PROCEDURE' AS SUBPGM_TYPE FROM ALL_ARGUMENTS WHERE OWNER = ") +
      own + QStringLiteral(" AND PACKAGE_NAME = ") + pkg +
      QStringLiteral(" AND OBJECT_NAME NOT IN (SELECT OBJECT_NAME FROM ALL_ARGUMENTS WHERE OWNER = ") + own +
      QStringLiteral(" AND PACKAGE_NAME = ") + pkg + QStringLiteral(" AND POSITION = 0) GROUP BY OBJECT_NAME) SUBPGM");
  db::Query& q = *r.query;
  const bool any = binds ? OpenDictionary(q, sql, {{"OWNER", owner}}) : OpenDictionary(q, sql, {});
  if (!any) return false;
  ICodeAssistPopup& p = popup(r, "プログラム名", "タイプ");
  for (; !q.eof(); q.next()) {
    const QString type = q.field(1).asString();
    append(p, q.field(0).asString(), type,
           type == QLatin1String("PROCEDURE") ? 51 : type == QLatin1String("FUNCTION") ? 52 : -1);
  }
  return true;
}

bool AddReservedWordList(Request& r) {
  ICodeAssistPopup& p = popup(r, "オブジェクト名", "タイプ");
  for (const QString& w : r.memo->ReserveWordList()) append(p, w, QStringLiteral("KEYWORD"), 10);
  return true;
}

}  // namespace codeassist

namespace {

enum class PartKind { User, Table, Alias, Package, Procedure, Member, Prefix };

// The object name the statement's table list gives for an alias, or empty.
QString findAlias(ISqlEditor& memo, const QString& alias) {
  QStringList lines = memo.Lines();
  RemoveSQLComments(lines, false);
  TkxParseList items, tables, order;
  QStringList where, group, having;
  QString view;
  try {
    ParseSQLStatement(lines.join(QLatin1String("\r\n")), items, tables, order, where, group, having, QString(),
                      view);
  } catch (...) {
    // Whatever was collected before the error still names the aliases.
  }
  for (int i = 0; i < tables.Count(); ++i)
    if (!tables.GetAlias(i).isEmpty() && tables.GetAlias(i).compare(alias, Qt::CaseInsensitive) == 0)
      return tables.GetObjectName(i);
  return QString();
}

}  // namespace

void ShowCodeAssist(ISqlEditor& Memo, QObject* Owner, db::Query& Query, const QString& User, int DBVer,
                    bool DBAMode, int X, int Y) {
  if (!kxOption.CodeAssist || Memo.CodeAssist()) return;
  QString word = Memo.GetCodeAssistToken();
  bool applyPrefix = true;
  if (word.endsWith(QLatin1Char('.'))) {
    word.chop(1);
    applyPrefix = false;
  }
  if (!word.isEmpty() && word.count(QLatin1Char('.')) == word.size()) return;
  QStringList parts = word.split(QLatin1Char('.'));
  // Four parts name nothing that has candidates.
  if (parts.size() > 3) return;

  codeassist::Request r;
  r.memo = &Memo;
  r.owner = Owner;
  r.query = &Query;
  r.dbVer = DBVer;
  r.dbaMode = DBAMode;
  r.x = X;
  r.y = Y;
  r.lengthSemantics = GetNLSLengthSemantics(Query);
  Query.options().paramCreate = true;

  const QString user = LoginOwner(User);
  const bool literals = DBVer >= 120100;
  std::vector<PartKind> kinds;
  const int n = int(parts.size());
  for (int i = 0; i < n; ++i) {
    const QString part = ToDictionaryName(parts.at(i), kxOption.UseLowerName);
    const QString owner = i == 0 ? user : ToDictionaryName(parts.at(0), kxOption.UseLowerName);
    PartKind k;
    if (i == n - 1 && applyPrefix) {
      k = PartKind::Prefix;
    } else if (OpenDictionary(Query,
                              QStringLiteral("SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = :OWNER AND "
                                             "TABLE_NAME = :TABLE_NAME "),
                              {{"OWNER", owner}, {"TABLE_NAME", part}})) {
      k = PartKind::Table;
    } else if (literals
                   ? OpenDictionary(Query,
                                    QStringLiteral("SELECT VIEW_NAME FROM ALL_VIEWS WHERE OWNER = ") +
                                        QuoteLiteral(owner) + QStringLiteral(" AND VIEW_NAME = ") +
                                        QuoteLiteral(part) + QLatin1Char(' '),
                                    {})
                   : OpenDictionary(Query,
                                    QStringLiteral("SELECT VIEW_NAME FROM ALL_VIEWS WHERE OWNER = :OWNER AND "
                                                   "VIEW_NAME = :TABLE_NAME "),
                                    {{"OWNER", owner}, {"TABLE_NAME", part}})) {
      k = PartKind::Table;
    } else if (const QString target = i == 0 ? findAlias(Memo, parts.at(0)) : QString(); !target.isEmpty()) {
      k = PartKind::Alias;
      parts[0] = target;
    } else if (i == 0 && OpenDictionary(Query, QStringLiteral("SELECT * FROM ALL_USERS WHERE USERNAME = :USERNAME"),
                                        {{"USERNAME", part}})) {
      k = PartKind::User;
    } else if (OpenDictionary(Query,
                              QStringLiteral("SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OBJECT_TYPE IN ('PACKAGE', "
                                             "'TYPE') AND OWNER = :OWNER AND OBJECT_NAME = :OBJECT_NAME "),
                              {{"OWNER", owner}, {"OBJECT_NAME", part}})) {
      k = PartKind::Package;
    } else if (i > 0 && [&] {
                 const QString pkg = ToDictionaryName(parts.at(i - 1), kxOption.UseLowerName);
                 const QString memberOwner = i == 1 ? user : ToDictionaryName(parts.at(0), kxOption.UseLowerName);
                 if (literals)
                   return OpenDictionary(Query,
                                         QStringLiteral("SELECT OBJECT_NAME FROM ALL_ARGUMENTS WHERE OWNER = ") +
                                             QuoteLiteral(memberOwner) + QStringLiteral(" AND PACKAGE_NAME = ") +
                                             QuoteLiteral(pkg) + QStringLiteral(" AND OBJECT_NAME = ") +
                                             QuoteLiteral(part) + QLatin1Char(' '),
                                         {});
                 return OpenDictionary(Query,
                                       QStringLiteral("SELECT OBJECT_NAME FROM ALL_ARGUMENTS WHERE OWNER = :OWNER AND "
                                                      "PACKAGE_NAME = ") +
                                           QuoteLiteral(pkg) + QStringLiteral(" AND OBJECT_NAME = :PROCEDURE_NAME "),
                                       {{"OWNER", memberOwner}, {"PROCEDURE_NAME", part}});
               }()) {
      k = PartKind::Member;
    } else if (OpenDictionary(Query,
                              QStringLiteral("SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER = :OWNER AND "
                                             "OBJECT_NAME = :OBJECT_NAME AND OBJECT_TYPE IN ('PROCEDURE', 'FUNCTION') "),
                              {{"OWNER", owner}, {"OBJECT_NAME", part}})) {
      k = PartKind::Procedure;
    } else {
      return;
    }
    kinds.push_back(k);
  }

  auto dict = [&](int i) { return ToDictionaryName(parts.at(i), kxOption.UseLowerName); };
  auto aliasTarget = [&](QString* owner, QString* object) {
    const QString target = parts.at(0);
    const qsizetype dot = target.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
      *owner = NormalizeParsedName(target.left(dot));
      *object = NormalizeParsedName(target.mid(dot + 1));
    } else {
      *owner = user;
      *object = NormalizeParsedName(target);
    }
  };
  using K = PartKind;
  enum class List { Objects, Columns, SubPrograms } list;
  QString owner, object, prefix;
  bool reserved = false;
  const auto is = [&](std::initializer_list<K> want) {
    return kinds.size() == want.size() && std::equal(kinds.begin(), kinds.end(), want.begin());
  };
  if (is({K::Prefix})) {
    list = List::Objects, owner = user, prefix = dict(0), reserved = true;
  } else if (is({K::User})) {
    list = List::Objects, owner = dict(0);
  } else if (is({K::Table})) {
    list = List::Columns, owner = user, object = dict(0);
  } else if (is({K::Alias})) {
    list = List::Columns, aliasTarget(&owner, &object);
  } else if (is({K::Package})) {
    list = List::SubPrograms, owner = user, object = dict(0);
  } else if (is({K::User, K::Prefix})) {
    list = List::Objects, owner = dict(0), prefix = dict(1);
  } else if (is({K::User, K::Table})) {
    list = List::Columns, owner = dict(0), object = dict(1);
  } else if (is({K::User, K::Package})) {
    list = List::SubPrograms, owner = dict(0), object = dict(1);
  } else if (is({K::Table, K::Prefix})) {
    list = List::Columns, owner = user, object = dict(0), prefix = dict(1);
  } else if (is({K::Alias, K::Prefix})) {
    list = List::Columns, aliasTarget(&owner, &object), prefix = dict(1);
  } else if (is({K::Package, K::Prefix})) {
    list = List::SubPrograms, owner = user, object = dict(0), prefix = dict(1);
  } else if (is({K::User, K::Table, K::Prefix})) {
    list = List::Columns, owner = dict(0), object = dict(1), prefix = dict(2);
  } else if (is({K::User, K::Package, K::Prefix})) {
    list = List::SubPrograms, owner = dict(0), object = dict(1), prefix = dict(2);
  } else {
    return;
  }

  switch (list) {
    case List::Objects:
      codeassist::AddObjectList(r, owner);
      if (reserved) codeassist::AddReservedWordList(r);
      break;
    case List::Columns:
      codeassist::AddColumnList(r, owner, object);
      break;
    case List::SubPrograms:
      codeassist::AddSubProgramList(r, owner, object);
      break;
  }
  if (!r.popup) return;
  if (applyPrefix) r.popup->SetBuffer(prefix);
  r.popup->ShowItems();
  if (r.popup->VisibleCount() == 1)
    r.popup->AcceptFocused();
  else
    r.popup->ShowAndFocus();
}

}  // namespace kx
