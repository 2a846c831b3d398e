// The table editor's compile: checks, the choice between CREATE, ALTER and
// re-creation, and a re-creation that never loses a row: the rows go to a
// backup table first, the run stops at the first failure, and the backup is
// dropped only after the rows are back and counted.
#include <QBuffer>
#include <QDateTime>

#include "app/frmobject.h"
#include "app/objectlink.h"
#include "common/ctrlsettings.h"
#include "common/dicthelpers.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "controls/kxedits.h"
#include "controls/stringgrid.h"
#include "editor/editor.h"
#include "editors/storage/storagehost.h"
#include "editors/storage/storagemodel.h"
#include "editors/storage/inmemorywindows.h"
#include "editors/tables/grantframe.h"
#include "editors/tables/tableddl.h"
#include "editors/tables/tableeditor.h"
#include "editors/tables/tableload.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/text/encoding.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/ddlexec.h"
#include "sqlexec/ddlpreview.h"

namespace kx::tables {
namespace {

struct TableCompileFlagReset {
  ~TableCompileFlagReset() { kxOption.flgCallFromTbl = false; }
};

QString tcQualified(const QString& a, const QString& b) { return QuoteName(a) + QStringLiteral(".") + QuoteName(b); }

QStringList tcBindList(db::Connection* c, const QString& sql, const QStringList& names, const QStringList& values,
                     int cols) {
  db::Query q(c);
  q.setExpansion(false);
  q.options().paramCreate = true;
  q.setSQL(sql);
  for (int i = 0; i < names.size(); ++i) q.paramByName(names[i]).setAsWideString(values.value(i));
  q.open();
  QStringList out;
  for (; !q.eof(); q.next())
    for (int i = 0; i < cols; ++i) out << (q.field(i).isNull() ? QString() : q.field(i).asString());
  q.close();
  return out;
}

// The CREATE INDEX of a plain index, for when no index editor writes it.
QStringList tcPlainIndexScript(db::Connection* c, const QString& owner, const QString& name, const QString& schema,
                             const QString& table) {
  const QStringList head = tcBindList(c, QStringLiteral("SELECT UNIQUENESS, INDEX_TYPE FROM ALL_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME"),
                                    {QStringLiteral("OWNER"), QStringLiteral("NAME")}, {owner, name}, 2);
  if (head.size() < 2 || head[1] != QLatin1String("NORMAL")) return {};
  const QStringList cols = tcBindList(c, QStringLiteral("SELECT COLUMN_NAME, DESCEND FROM ALL_IND_COLUMNS WHERE INDEX_OWNER = :OWNER "
                                                      "AND INDEX_NAME = :NAME ORDER BY COLUMN_POSITION"),
                                    {QStringLiteral("OWNER"), QStringLiteral("NAME")}, {owner, name}, 2);
  QStringList items;
  for (int i = 0; i + 1 < cols.size(); i += 2)
    items << QuoteName(cols[i]) + (cols[i + 1] == QLatin1String("DESC") ? QStringLiteral(" DESC") : QString());
  if (items.isEmpty()) return {};
  return {QStringLiteral("CREATE ") + (head[0] == QLatin1String("UNIQUE") ? QStringLiteral("UNIQUE ") : QString()) +
              QStringLiteral("INDEX ") + tcQualified(owner, name) + QStringLiteral(" ON ") + tcQualified(schema, table) + QStringLiteral(" (") +
              items.join(QStringLiteral(", ")) + QStringLiteral(")"),
          QStringLiteral("/")};
}

// The ADD CONSTRAINT of a foreign key of another table, for when no
// constraint editor writes it.
QStringList tcForeignKeyScript(db::Connection* c, const QString& owner, const QString& name) {
  const QStringList head = tcBindList(c, QStringLiteral("SELECT TABLE_NAME, R_OWNER, R_CONSTRAINT_NAME, DELETE_RULE, STATUS FROM ALL_CONSTRAINTS "
                                                      "WHERE OWNER = :OWNER AND CONSTRAINT_NAME = :NAME"),
                                    {QStringLiteral("OWNER"), QStringLiteral("NAME")}, {owner, name}, 5);
  if (head.size() < 5) return {};
  const QString colSql = QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM ALL_CONS_COLUMNS WHERE OWNER = :OWNER "
                                        "AND CONSTRAINT_NAME = :NAME ORDER BY POSITION");
  const QStringList cols = tcBindList(c, colSql, {QStringLiteral("OWNER"), QStringLiteral("NAME")}, {owner, name}, 2);
  const QStringList refs = tcBindList(c, colSql, {QStringLiteral("OWNER"), QStringLiteral("NAME")}, {head[1], head[2]}, 2);
  QStringList a, b;
  for (int i = 1; i < cols.size(); i += 2) a << QuoteName(cols[i]);
  for (int i = 1; i < refs.size(); i += 2) b << QuoteName(refs[i]);
  if (a.isEmpty() || b.isEmpty()) return {};
  QString s = QStringLiteral("ALTER TABLE ") + tcQualified(owner, head[0]) + QStringLiteral(" ADD CONSTRAINT ") + QuoteName(name) +
              QStringLiteral(" FOREIGN KEY (") + a.join(QStringLiteral(", ")) + QStringLiteral(") REFERENCES ") + tcQualified(head[1], refs[0]) +
              QStringLiteral(" (") + b.join(QStringLiteral(", ")) + QStringLiteral(")");
  if (head[3] == QLatin1String("CASCADE")) s += QStringLiteral(" ON DELETE CASCADE");
  if (head[3] == QLatin1String("SET NULL")) s += QStringLiteral(" ON DELETE SET NULL");
  if (head[4] == QLatin1String("DISABLED")) s += QStringLiteral(" DISABLE");
  return {s, QStringLiteral("/")};
}

QStringList tcScriptLines(const QByteArray& bytes) {
  QString text = text::decode(bytes, GetFileEncoding());
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QStringList lines = text.split(QLatin1Char('\n'));
  while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
  if (!lines.isEmpty() && lines.last() != QLatin1String("/")) lines << QStringLiteral("/");
  return lines;
}

}  // namespace


bool TfrmTable::IsCreate() const { return tables::IsCreate(CurrentModel(), FfraStorage->IsCreate()); }

void TfrmTable::checkColumnsOrAbort() {
  const TableCheck c = CheckColumns(CurrentModel().columns);
  if (c.ok) return;
  AppMessageBox(c.message, ui::MB_ICONWARNING);
  FgrdColumn->setFocus();
  if (c.row > 0) FgrdColumn->SetCurrent(c.col, c.row);
  Abort();
}

void TfrmTable::Compile(QObject*) {
  kxOption.flgCallFromTbl = true;
  TableCompileFlagReset reset;
  ExitActiveControl();
  CompileRun();
}

void TfrmTable::CompileRun() {
  CheckNameAndSchema();
  QWidget* page = pagObject()->currentWidget();
  if (page == tabDefine()) checkColumnsOrAbort();
  if (page == FtabStorage) FfraStorage->Check();
  const bool imShown = pagObject()->isTabVisible(pagObject()->indexOf(FtabInMemory));
  if (imShown && (page == FtabInMemory || FfraInMemory->IsChange())) {
    FfraInMemory->Check();
    // A new table's columns are checked whichever page compiles it.
    if (IsNew() && page != tabDefine()) checkColumnsOrAbort();
  }
  const int dbVer = OwnerLink() ? OwnerLink()->DBVer() : 0;
  if (kxOption.DefaultAutoQuote) {
    TableModel m = CurrentModel();
    QuoteDefaults(m.columns, dbVer);
    SetLoading(true);
    for (int r = 1; r < m.columns.RowCount(); ++r) FgrdColumn->SetCells(tgcDefault, r, m.columns.Cell(tgcDefault, r));
    SetLoading(false);
  }

  const QString schema = SchemaText(), name = NameText();
  const bool isNew = IsNew();
  TableModel m = CurrentModel();
  const bool create = tables::IsCreate(m, FfraStorage->IsCreate());
  const QString temp = QStringLiteral("一時表"), external = QStringLiteral("外部表");
  const bool noData = storage().storageType.text == temp || storage().storageType.text == external ||
                      storage().storageType.savedText == external;
  const bool recreate = !isNew && create;
  const bool backup = kxOption.BackupData && recreate && !noData;
  db::Connection* conn = Connection();
  TableLoader loader(conn, context(), OwnerLink() && OwnerLink()->DBAMODE());
  const bool longFlag = !isNew && loader.HasLongColumn(schema, name);

  QStringList restore;
  QStringList missing;
  bool cascade = false;
  QString backupName;
  QList<QPair<QString, QString>> columnMap;
  if (recreate) {
    ShowConst();
    TfrmObject* o = OwnerForm();
    // The dependants' DDL names its schema whoever is connected.
    const int scriptOwner = ScriptOption.Owner;
    ScriptOption.Owner = 0;
    struct OwnerBack {
      int v;
      ~OwnerBack() { ScriptOption.Owner = v; }
    } ownerBack{scriptOwner};
    for (const TableTreeEntry& e : FTree.entries) {
      if (e.root == ttConstraint) continue;
      QBuffer buf;
      buf.open(QIODevice::WriteOnly);
      if (o) o->OutputScript(e.root == ttIndex ? 46 : 57, e.Owner(), e.name, buf);
      QStringList lines = tcScriptLines(buf.data());
      if (lines.isEmpty() && e.root == ttIndex) lines = tcPlainIndexScript(conn, e.Owner(), e.name, schema, name);
      if (lines.isEmpty())
        missing << e.name;
      else
        restore << lines;
    }
    const QList<QPair<QString, QString>> refs = loader.ReferencingKeys(schema, name);
    // Foreign keys of other tables would refuse the DROP without CASCADE CONSTRAINTS.
    cascade = !refs.isEmpty();
    for (const auto& r : refs) {
      QBuffer buf;
      buf.open(QIODevice::WriteOnly);
      if (o) o->OutputScript(66, r.first, r.second, buf);
      QStringList lines = tcScriptLines(buf.data());
      if (lines.isEmpty()) lines = tcForeignKeyScript(conn, r.first, r.second);
      if (lines.isEmpty())
        missing << r.first + QStringLiteral(".") + r.second;
      else
        restore << lines;
    }
    columnMap = TableColumnMap(m.columns, loader.OldColumns(schema, name));
    restore << TableGrantScript(loader.Grants(schema, name), schema, name, columnMap);
    if (backup && !longFlag) {
      db::Query q(conn);
      backupName = BackupTableName(GetTmpTableName(name, q), QDateTime::currentDateTime());
    }
  }

  QStringList pageScript;
  FWarnings.clear();
  m = CurrentModel();
  if (page == tabDefine() || page == FtabStorage || page == FtabInMemory) {
    if (create)
      GetSourceCreate(m, pageScript, &FWarnings);
    else
      GetSourceAlter(m, pageScript);
  } else if (page == tabSource()) {
    pageScript = txtSQL()->Lines();
  } else if (page == tabGrant()) {
    fraGrant()->GetSource(pageScript);
  }
  if (TrimWhite(pageScript.join(QLatin1Char('\n'))).isEmpty()) {
    AppMessageBox(QStringLiteral("変更箇所が見つかりませんでした。"), ui::MB_ICONINFORMATION);
    if (!isNew) SetIsNew(false);
    pagObjectChange();
    return;
  }
  if (!FWarnings.isEmpty())
    AppMessageBox(FWarnings.join(QLatin1Char('\n')), ui::MB_ICONWARNING);

  const bool rowRestore = backup && !longFlag && (page == tabDefine() || page == FtabStorage);
  QStringList script;
  TableRecreatePlan plan;
  if (recreate) {
    TableRecreateInput in;
    in.backup = backup && !longFlag;
    in.cascade = cascade;
    in.backupName = backupName;
    if (rowRestore) in.columnMap = columnMap;
    in.createScript = pageScript;
    in.restoreScript = restore;
    plan = PlanRecreate(m, in);
    script = plan.script;
  } else {
    script = pageScript;
  }

  const unsigned warnNo = ui::MB_ICONWARNING | ui::MB_YESNO | ui::MB_DEFBUTTON2;
  if (recreate && !missing.isEmpty() &&
      AppMessageBox(QStringLiteral("次のオブジェクトはスクリプトを作成できないため、テーブルの再作成で失われます。\n") +
                        missing.join(QLatin1Char('\n')) + QStringLiteral("\n処理を続行しますか？"),
                    warnNo) != ui::IDYES)
    Abort();
  const QString lossText = QStringLiteral(
      "テーブルを再作成する為、既存のデータは全て失われます。\r\nまた、テーブルの作成に失敗しても、テーブルは削除されますのでご注意ください。\r\n処理を続行しますか？");
  if (recreate && !backup && !longFlag && !noData && AppMessageBox(lossText, warnNo) != ui::IDYES) Abort();
  if (recreate && longFlag && AppMessageBox(lossText, warnNo) != ui::IDYES) Abort();
  if (backup && !longFlag && page == tabSource() &&
      AppMessageBox(QStringLiteral("ソース修正時には、既存のデータは別テーブルに退避され、再作成後のテーブルは空になります。\r\n処理を続行しますか？"),
                    warnNo) != ui::IDYES)
    Abort();

  if (!sqlexec::TfrmDDLPreview::ShowWindow(script, schema, name)) return;
  // The blocks as they will run (the preview may have changed the text).
  const QStringList blocks = TableScriptBlocks(script);
  const int backupIdx = plan.backupBlock.isEmpty() ? -1 : int(blocks.indexOf(plan.backupBlock));
  const int insertIdx = plan.insertBlock.isEmpty() ? -1 : int(blocks.indexOf(plan.insertBlock));
  const int commitIdx = insertIdx < 0 ? -1 : int(blocks.indexOf(plan.commitBlock, insertIdx + 1));

  TfrmObject* o = OwnerForm();
  if (!isNew && o) o->SaveBeforeSource(schema, name, 45);
  QStringList run = script;
  const sqlexec::TDDLExecResult res = sqlexec::TfrmDDLExec::ExecuteAndWait(OwnerLink(), run, true);
  const int executed = int(blocks.size() - TableScriptBlocks(run).size());
  const int succeeded = executed - (res.failures > 0 ? 1 : 0);

  QString kept;
  if (backupIdx >= 0 && succeeded > backupIdx) {
    const QString backupText = schema + QStringLiteral(".") + backupName;
    bool dropBackup = false;
    if (insertIdx >= 0 && commitIdx > insertIdx && succeeded > commitIdx) {
      try {
        dropBackup = loader.CountRows(schema, name) == loader.CountRows(schema, backupName);
      } catch (const db::EDbError&) {
        dropBackup = false;
      }
    }
    if (dropBackup) {
      try {
        OwnerLink()->ExecuteSQL(QStringLiteral("DROP TABLE ") + tcQualified(schema, backupName) +
                                (kxOption.PurgeTable && dbVer >= 100000 ? QStringLiteral(" PURGE") : QString()));
      } catch (const db::EDbError&) {
        kept = backupText;
      }
    } else {
      kept = backupText;
    }
  }
  if (!kept.isEmpty())
    AppMessageBox(QStringLiteral("退避したデータはテーブル ") + kept + QStringLiteral(" に残っています。"), ui::MB_ICONWARNING);

  if (!res.ok()) {
    AppMessageBox(QStringLiteral("スクリプトの実行中にエラーが発生しました。"), ui::MB_ICONERROR);
    // The table as it now stands is shown when its CREATE ran; otherwise the
    // edits stay for another try.
    const int createIdx = recreate ? (backupIdx >= 0 ? backupIdx + 2 : 1) : 0;
    if (succeeded <= createIdx) return;
  } else {
    if (o) o->SaveAfterSource(schema, name, 45);
    if (imShown) FfraInMemory->SetSave(true);
  }
  SetIsNew(false);
  pagObjectChange();
}

}  // namespace kx::tables
