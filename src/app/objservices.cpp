// The connection services of the object list window: statements, scripts and
// dictionary lookups on the window's one shared query.
#include <QApplication>
#include <QIODevice>

#include "app/frmobject.h"
#include "app/kxforms.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "common/oraclient.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"

namespace kx {
namespace {

void bindStrings(db::Query& q, const QStringList& values) {
  for (int i = 0; i < q.params().count(); ++i) {
    const QString v = values.value(i);
    if (OCIVersion != 0 && OCIVersion < 900000000)
      q.params()[i].setAsString(v);
    else
      q.params()[i].setAsWideString(v);
  }
}

// PUBLIC is the keyword that grants to everyone, not a user to be quoted.
QString GranteeName(const QString& grantee) {
  return grantee == QLatin1String("PUBLIC") ? grantee : QuoteName(grantee);
}

struct ListUpdate {
  // The caller's list is cleared first and keeps what came before a failure.
  explicit ListUpdate(QStringList& l) { l.clear(); }
};

}  // namespace

void TfrmObject::ExecuteSQL(const QString& SQLText) {
  ui::WaitCursor wait;
  db::Query& q = qryExec();
  q.close();
  q.options().paramCreate = false;
  q.params().clear();
  try {
    q.setSQL(SQLText);
    q.prepare();
    if (q.kind() == db::StatementKind::skSelect)
      q.open();
    else
      q.execute();
  } catch (...) {
    q.close();
    throw;
  }
  q.close();
}

void TfrmObject::ExecuteSQL(const QString& SQLText, const QStringList& ParamData) {
  ui::WaitCursor wait;
  db::Query& q = qryExec();
  q.close();
  q.options().paramCreate = true;
  try {
    q.setSQL(SQLText);
    bindStrings(q, ParamData);
    q.prepare();
    if (q.kind() == db::StatementKind::skSelect)
      q.open();
    else
      q.execute();
  } catch (...) {
    q.close();
    throw;
  }
  q.close();
}

void TfrmObject::ExecuteSQL(const QStringList& SQLText, bool IgnoreError) {
  ui::WaitCursor wait;
  QStringList block;
  auto runBlock = [&] {
    const QString text = block.join(QLatin1Char('\n'));
    block.clear();
    if (text.trimmed().isEmpty()) return;
    try {
      ExecuteSQL(text);
    } catch (const db::EDbError&) {
      if (!IgnoreError) throw;
    }
  };
  for (const QString& line : SQLText) {
    if (line.trimmed() == QLatin1String("/"))
      runBlock();
    else
      block << line;
  }
  runBlock();
}

db::Query& TfrmObject::OpenSQL(const QString& SQLText) {
  db::Query& q = qryExec();
  q.close();
  q.options().paramCreate = false;
  q.params().clear();
  q.setSQL(SQLText);
  q.open();
  return q;
}

db::Query& TfrmObject::OpenSQL(const QString& SQLText, const QStringList& ParamData) {
  db::Query& q = qryExec();
  q.close();
  q.options().paramCreate = true;
  q.setSQL(SQLText);
  bindStrings(q, ParamData);
  q.open();
  return q;
}

db::Query& TfrmObject::OpenSQL(const QString& SQLText, bool p_blnBlobs) {
  db::Query& q = qryExec();
  q.close();
  q.options().paramCreate = true;
  q.setSQL(SQLText);
  if (p_blnBlobs) q.options().deferLobs = true;
  q.open();
  return q;
}

QString TfrmObject::GetMyUserName() {
  ui::WaitCursor wait;
  db::Query& q = OpenSQL(QStringLiteral("SELECT USERNAME FROM USER_USERS"));
  const QString name = q.eof() ? QString() : q.field(0).asString();
  q.close();
  return name;
}

void TfrmObject::lookup(QStringList& ListData, const QString& sql) {
  ui::WaitCursor wait;
  ListData.clear();
  db::Query& q = OpenSQL(sql);
  while (!q.eof()) {
    ListData << q.field(0).asString();
    q.next();
  }
  q.close();
}

void TfrmObject::GetUser(QStringList& ListData, bool AddPublic) {
  lookup(ListData, QStringLiteral("SELECT USERNAME FROM ALL_USERS ORDER BY 1"));
  if (AddPublic) ListData << QStringLiteral("PUBLIC");
}

void TfrmObject::GetObject(QStringList& ListData, const QString& Schema, const QString& ObjectType) {
  ui::WaitCursor wait;
  ListData.clear();
  const QString schema = Schema.trimmed().isEmpty() ? QStringLiteral("%") : Schema;
  const QString type = ObjectType.trimmed().isEmpty() ? QStringLiteral("%") : ObjectType;
  QString sql = QStringLiteral(
      "SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER LIKE :OWNER AND OBJECT_TYPE LIKE :TYPENAME");
  if (FDBVer >= 100000)
    sql += FDBAMODE ? QStringLiteral(" AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN)")
                    : QStringLiteral(" AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN)");
  sql += QStringLiteral(" ORDER BY 1");
  db::Query& q = OpenSQL(sql, QStringList{schema, type});
  while (!q.eof()) {
    ListData << q.field(0).asString();
    q.next();
  }
  q.close();
}

void TfrmObject::GetObjectSchemaRequired(QStringList& ListData, const QString& Schema,
                                         const QString& ObjectType) {
  if (Schema.trimmed().isEmpty()) {
    ListData.clear();
    return;
  }
  GetObject(ListData, Schema, ObjectType);
}

void TfrmObject::GetDBLink(QStringList& ListData) {
  lookup(ListData, FDBAMODE ? QStringLiteral("SELECT DB_LINK FROM DBA_DB_LINKS ORDER BY 1")
                            : QStringLiteral("SELECT DB_LINK FROM ALL_DB_LINKS ORDER BY 1"));
}

void TfrmObject::GetTBS(QStringList& ListData) {
  lookup(ListData, FDBAMODE ? QStringLiteral("SELECT TABLESPACE_NAME FROM DBA_TABLESPACES ORDER BY 1")
                            : QStringLiteral("SELECT TABLESPACE_NAME FROM USER_TABLESPACES ORDER BY 1"));
}

void TfrmObject::GetRBS(QStringList& ListData) {
  ListData.clear();
  if (FDBAMODE) lookup(ListData, QStringLiteral("SELECT SEGMENT_NAME FROM DBA_ROLLBACK_SEGS ORDER BY 1"));
}

void TfrmObject::GetProfile(QStringList& ListData) {
  ListData.clear();
  if (FDBAMODE) lookup(ListData, QStringLiteral("SELECT DISTINCT PROFILE FROM DBA_PROFILES ORDER BY 1"));
}

void TfrmObject::GetRole(QStringList& ListData) {
  ListData.clear();
  if (FDBAMODE) lookup(ListData, QStringLiteral("SELECT ROLE FROM DBA_ROLES ORDER BY 1"));
}

void TfrmObject::GetDirectory(QStringList& ListData) {
  lookup(ListData, QStringLiteral("SELECT DIRECTORY_NAME FROM ALL_DIRECTORIES ORDER BY 1"));
}

void TfrmObject::GetDataType(QStringList& ListData, int ObjType) {
  ui::WaitCursor wait;
  ListData.clear();
  ListData << QStringLiteral("CHAR") << QStringLiteral("VARCHAR2") << QStringLiteral("NUMBER")
           << QStringLiteral("DATE") << QStringLiteral("FLOAT") << QStringLiteral("MLSLABEL")
           << QStringLiteral("RAW");
  if (FDBVer >= 80000) ListData << QStringLiteral("NCHAR") << QStringLiteral("NVARCHAR2");
  if (ObjType == otTable) {
    ListData << QStringLiteral("LONG") << QStringLiteral("LONG RAW");
    if (FDBVer >= 110000) ListData << QStringLiteral("VIRTUAL");
    if (FDBVer >= 210000) ListData << QStringLiteral("JSON");
  }
  if (ObjType == otTable || ObjType == otType) {
    ListData << QStringLiteral("CLOB") << QStringLiteral("NCLOB") << QStringLiteral("BLOB")
             << QStringLiteral("BFILE") << QStringLiteral("ROWID");
    if (FDBVer >= 90000)
      ListData << QStringLiteral("TIMESTAMP(6)") << QStringLiteral("TIMESTAMP(6) WITH TIME ZONE")
               << QStringLiteral("TIMESTAMP(6) WITH LOCAL TIME ZONE")
               << QStringLiteral("INTERVAL YEAR(2) TO MONTH") << QStringLiteral("INTERVAL DAY(2) TO SECOND(6)");
    if (FDBVer >= 100000) ListData << QStringLiteral("BINARY_FLOAT") << QStringLiteral("BINARY_DOUBLE");
    if (FDBVer >= 80000) {
      db::Query& q = OpenSQL(QStringLiteral("SELECT OWNER, TYPE_NAME FROM ALL_TYPES WHERE PREDEFINED='NO'"));
      while (!q.eof()) {
        const QString owner = q.field(0).asString();
        const QString name = q.field(1).asString();
        ListData << (owner.isEmpty() ? name : owner + QLatin1Char('.') + name);
        q.next();
      }
    }
  }
}

QString TfrmObject::VerStr(int Version, const QString& S1, const QString& S2) const {
  const int have = QString::number(Version).size() < 7 ? FDBVer : FDBVerEx;
  return have < Version ? S2 : S1;
}

bool TfrmObject::chkDirObjGrant() {
  try {
    db::Query& q = OpenSQL(QStringLiteral("SELECT DIRECTORY_NAME FROM DBA_DIRECTORIES"));
    return !q.eof();
  } catch (const db::EDbError& e) {
    if (QLatin1String(e.className()) == QLatin1String("EOCINativeException")) return false;
    throw;
  }
}

// --- opening objects ------------------------------------------------------------

namespace {
QHash<int, ObjectEditorEntry>& editors() {
  static QHash<int, ObjectEditorEntry> h;
  return h;
}
}  // namespace

void RegisterObjectEditor(int objectType, ObjectEditorEntry entry) { editors()[objectType] = std::move(entry); }
void UnregisterObjectEditor(int objectType) { editors().remove(objectType); }

QWidget* TfrmObject::OpenObject(int ObjectType, const QString& Schema, const QString& ObjectName,
                                int OpenMode, bool ShowRefObject, int DefTopRecord) {
  QString name = ObjectName;
  int code = ObjectType;
  // Partitions open their table or index.
  if (code == otTablePartition || code == otIndexPartition) {
    name = ObjectName.section(QLatin1Char('.'), 0, 0);
    code = code == otTablePartition ? otTable : otIndex;
    if (code == otTable) DefTopRecord = 0;
  }
  if (code == otUser2) code = otUser;
  const auto it = editors().constFind(code);
  if (it == editors().constEnd() || !it->open) return nullptr;
  try {
    return it->open(this, Schema, name, OpenMode, ShowRefObject && code == otSynonym, DefTopRecord);
  } catch (...) {
    // A window already open, a failed load: nothing opens, nothing is shown.
    return nullptr;
  }
}

void TfrmObject::OutputScript(int ObjectType, const QString& Schema, const QString& ObjectName,
                              QIODevice& Stream, const QString& NewSchema, const QString& NewObjectName) {
  int code = ObjectType == otUser2 ? otUser : ObjectType;
  if (code == otJavaClass || code == otJavaResource || code == otTablePartition || code == otIndexPartition)
    return;
  const auto it = editors().constFind(code);
  if (it == editors().constEnd() || !it->script) return;
  try {
    it->script(this, Schema, ObjectName, Stream, NewSchema, NewObjectName);
  } catch (...) {
  }
}

bool TfrmObject::OutputScriptChecked(int ObjectType, const QString& Schema, const QString& ObjectName,
                                     QIODevice& Stream, QString* Error) {
  int code = ObjectType == otUser2 ? otUser : ObjectType;
  if (code == otJavaClass || code == otJavaResource || code == otTablePartition || code == otIndexPartition)
    return true;
  const auto it = editors().constFind(code);
  if (it == editors().constEnd() || !it->script) return true;
  try {
    it->script(this, Schema, ObjectName, Stream, QString(), QString());
    return true;
  } catch (const db::EDbError& e) {
    if (Error) *Error = e.message();
  } catch (const EAbort&) {
    if (Error) *Error = QStringLiteral("スクリプトを作成できませんでした。");
  } catch (const std::exception& e) {
    if (Error) *Error = QString::fromUtf8(e.what());
  } catch (...) {
    if (Error) *Error = QStringLiteral("スクリプトを作成できませんでした。");
  }
  return false;
}

void TfrmObject::OutputGrant(const QString& Schema, const QString& ObjectName, QIODevice& Stream, bool Directory) {
  // Names are compared, not matched as patterns: "_" and "%" are ordinary
  // characters of a name. Directories always belong to SYS.
  const QString sql =
      QStringLiteral("SELECT GRANTEE, PRIVILEGE, GRANTABLE, TABLE_NAME") +
      (FDBAMODE ? QStringLiteral(" FROM DBA_TAB_PRIVS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME")
                : QStringLiteral(" FROM ALL_TAB_PRIVS WHERE TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME")) +
      QStringLiteral(" ORDER BY 1, 2, 3");
  db::Query& q = OpenSQL(sql, QStringList{Directory ? QStringLiteral("SYS") : Schema, ObjectName});
  QStringList lines;
  const bool withSchema = ScriptOption.Owner == 0 ||
                          (ScriptOption.Owner == 1 && Schema != UserName());
  while (!q.eof()) {
    const QString table = q.field(3).asString();
    const QString object = Directory    ? QStringLiteral("DIRECTORY ") + QuoteName(table)
                           : withSchema ? QuoteName(Schema) + QLatin1Char('.') + QuoteName(table)
                                        : QuoteName(table);
    QString s = QStringLiteral("GRANT ") + q.field(1).asString().trimmed() + QStringLiteral(" ON ") + object +
                QStringLiteral(" TO ") + GranteeName(q.field(0).asString());
    if (q.field(2).asString() == QLatin1String("YES")) s += QStringLiteral(" WITH GRANT OPTION");
    lines << s << QStringLiteral("/");
    q.next();
  }
  q.close();
  if (lines.isEmpty()) return;
  const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  // The option's file encoding: 2 is UTF-8; the others are written as CP932.
  QByteArray bytes = kxOption.Encoding == 2 ? text.toUtf8() : StrToAnsiBuffer(text);
  if (bytes.endsWith('\0')) bytes.chop(1);
  Stream.write(bytes);
}

}  // namespace kx
