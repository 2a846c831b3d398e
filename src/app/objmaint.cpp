// Index and constraint maintenance from the object list: usage monitoring,
// the fragmentation ratio (on the user's request only), rebuilding, and
// enabling and disabling constraints.
#include <QAction>
#include <algorithm>
#include <QToolButton>

#include "app/frmobject.h"
#include "app/mainwin.h"
#include "app/objactionlogic.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "app/objlistview.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqltext/core/names.h"

namespace kx {
namespace {
}  // namespace

void TfrmObject::actIndexMonitoringExecute(bool start) {
  const QList<int> sel = selectedEntries();
  if (sel.isEmpty()) return;
  const QString login = UnquoteName(UserName());
  // Usage is only recorded for the own schema's indexes: every selected
  // index must belong to it, not just the first.
  const bool foreign = std::any_of(sel.begin(), sel.end(), [&](int it) {
    return FlstObject->RowImage(it) == otIndex && FlstObject->RowText(it, 1) != login;
  });
  if (FlstObject->RowText(sel.first(), 1) != login || foreign) {
    AppMessageBox(QStringLiteral("接続中のスキーマ以外が所有するインデックスに\r\nこの操作を行うことはできません。"),
                  ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  bool ignore = false;
  TCheckList checks;
  if (sel.size() > 1) checks << TCheckItem{QStringLiteral("エラーを無視する"), &ignore};
  const QString question = start ? QStringLiteral("インデックスの監視を開始しますか？\r\n(ALTER INDEX ～ MONITORING USAGE)")
                                 : QStringLiteral("インデックスの監視を停止しますか？\r\n(ALTER INDEX ～ NOMONITORING USAGE)");
  if (MessageBoxWithChecks(question, ui::MB_YESNO | ui::MB_ICONQUESTION, checks) != ui::IDYES) return;
  const int total = int(sel.size());
  auto monitored = [this](const QString& index) {
    db::Query& q = OpenSQL(FDBVer < 120100
                               ? QStringLiteral("SELECT MONITORING FROM V$OBJECT_USAGE WHERE INDEX_NAME = :INDEXNAME")
                               : QStringLiteral("SELECT MONITORING FROM USER_OBJECT_USAGE WHERE INDEX_NAME = :INDEXNAME"),
                           QStringList{index});
    const bool on = !q.eof() && q.field(0).asString().trimmed().toUpper() == QLatin1String("YES");
    q.close();
    return on;
  };
  selectionLoop(
      [&](int it) {
        if (FlstObject->RowImage(it) != otIndex) return;
        if (FlstObject->RowText(it, 1) != login) return;
        if (monitored(FlstObject->RowText(it, 0)) == start) return;
        try {
          ExecuteSQL(objact::BuildMonitoringStatement(login, FlstObject->RowText(it, 0), start));
        } catch (const db::EDbError&) {
          if (total == 1 || !ignore) throw;
        }
      },
      true);
  AppMessageBox(start ? QStringLiteral("インデックスの監視を開始しました。") : QStringLiteral("インデックスの監視を停止しました。"),
                ui::MB_OK | ui::MB_ICONINFORMATION);
  ShowObject(false);
}

void TfrmObject::actConstExecute(bool enable) {
  const QList<int> sel = selectedEntries();
  if (sel.isEmpty()) return;
  bool ignore = false, option = false;
  TCheckList checks;
  if (sel.size() > 1) checks << TCheckItem{QStringLiteral("エラーを無視する"), &ignore};
  checks << TCheckItem{enable ? QStringLiteral("NOVALIDATE オプション") : QStringLiteral("CASCADE オプション"), &option};
  if (MessageBoxWithChecks(enable ? QStringLiteral("制約を有効にしますか？") : QStringLiteral("制約を無効にしますか？"),
                           ui::MB_YESNO | ui::MB_ICONQUESTION, checks) != ui::IDYES)
    return;
  const int total = int(sel.size());
  const bool completed = selectionLoop(
      [&](int it) {
        if (FlstObject->RowImage(it) != otConstraint) return;
        const QString owner = FlstObject->RowText(it, 1), table = FlstObject->RowText(it, 4), name = FlstObject->RowText(it, 0);
        try {
          ExecuteSQL(objact::BuildConstraintStatement(enable, owner, table, name, option));
        } catch (const db::EDbError&) {
          if (total == 1 || !ignore) throw;
          return;
        }
        db::Query& q = FDBVer < 120100
                           ? OpenSQL(QStringLiteral("SELECT STATUS FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER AND "
                                                    "TABLE_NAME = :TNAME AND CONSTRAINT_NAME = :CNAME"),
                                     QStringList{owner, table, name})
                           : OpenSQL(QStringLiteral("SELECT STATUS FROM ALL_CONSTRAINTS WHERE OWNER = ") +
                                     QuoteLiteral(owner) + QStringLiteral(" AND TABLE_NAME = ") + QuoteLiteral(table) +
                                     QStringLiteral(" AND CONSTRAINT_NAME = ") + QuoteLiteral(name));
        FlstObject->SetRowText(it, 5, q.eof() ? QString() : q.field(0).asString());
        q.close();
      },
      true);
  Q_UNUSED(completed);
  AppMessageBox(enable ? QStringLiteral("制約を有効にしました。") : QStringLiteral("制約を無効にしました。"),
                ui::MB_OK | ui::MB_ICONINFORMATION);
}

double TfrmObject::GetIndexFragmentRatio(const QString& Owner, const QString& Name) {
  const QString login = UnquoteName(UserName());
  QString sql = QStringLiteral(" SELECT TABLE_TYPE");
  if (FDBAMODE || Owner != login)
    sql += (FDBAMODE ? QStringLiteral(" FROM   DBA_INDEXES") : QStringLiteral(" FROM   ALL_INDEXES")) +
           QStringLiteral(" WHERE  OWNER         = ") + QuoteLiteral(Owner) +
           QStringLiteral(" AND    INDEX_NAME    = ") + QuoteLiteral(Name);
  else
    sql += QStringLiteral(" FROM   USER_INDEXES WHERE  INDEX_NAME    = ") + QuoteLiteral(Name);
  {
    db::Query& q = OpenSQL(sql);
    const QString type = q.eof() ? QString() : q.field(0).asString().trimmed();
    q.close();
    if (type == QLatin1String("CLUSTER")) return 0;
  }
  ExecuteSQL(QStringLiteral("ANALYZE INDEX ") + QuoteName(Owner) + QLatin1Char('.') + QuoteName(Name) +
             QStringLiteral(" VALIDATE STRUCTURE"));
  db::Query& q = OpenSQL(QStringLiteral("SELECT  A.DEL_LF_ROWS, A.LF_ROWS FROM INDEX_STATS a, ALL_INDEXES b WHERE "
                                        "B.INDEX_NAME = A.NAME AND B.OWNER = :OWNER AND B.INDEX_NAME = :NAME"),
                         QStringList{Owner, Name});
  double ratio = 0;
  if (!q.eof()) ratio = objact::FragmentRatio(q.field(0).asString().toDouble(), q.field(1).asString().toDouble());
  q.close();
  return ratio;
}

int TfrmObject::GetTablePartitionKind(const QString& Owner, const QString& Name) {
  db::Query& q = OpenSQL(QStringLiteral("SELECT PARTITIONING_TYPE,") +
                             VerStr(92000, QStringLiteral("SUBPARTITIONING_TYPE"), QStringLiteral("' ' SUBPARTITIONING_TYPE")) +
                             QStringLiteral(" FROM ALL_PART_TABLES WHERE OWNER = :OWNER AND TABLE_NAME = :NAME"),
                         QStringList{Owner, Name});
  const int kind = q.eof() ? 0 : objact::PartitionKind(q.field(0).asString(), q.field(1).asString());
  q.close();
  return kind;
}

void TfrmObject::actIndexFragmentExecute() {
  const QList<int> sel = selectedEntries();
  if (sel.isEmpty()) return;
  // Validating an index structure locks its table: only on request, for the
  // chosen indexes, after a warning.
  if (AppMessageBox(QStringLiteral("選択したインデックスの断片化割合を調べます。\r\n"
                                   "ANALYZE INDEX ～ VALIDATE STRUCTURE の間、テーブルはロックされます。\r\n"
                                   "実行しますか？"),
                    ui::MB_YESNO | ui::MB_ICONWARNING | ui::MB_DEFBUTTON2) != ui::IDYES)
    return;
  bool ignore = false, online = false;
  TCheckList checks;
  if (sel.size() > 1 && !kxOption.ShowDDL) checks << TCheckItem{QStringLiteral("エラーを無視する"), &ignore};
  checks << TCheckItem{QStringLiteral("ONLINEオプション"), &online};
  QStringList report;
  QList<int> rebuild;
  for (int it : sel) {
    if (FlstObject->RowImage(it) != otIndex) continue;
    const double r = GetIndexFragmentRatio(FlstObject->RowText(it, 1), FlstObject->RowText(it, 0));
    if (const int fc = FlstObject->FragmentColumn(); fc >= 0) FlstObject->SetRowText(it, fc, QString::number(r, 'f', 2));
    report << QStringLiteral("%1.%2: %3%").arg(FlstObject->RowText(it, 1), FlstObject->RowText(it, 0)).arg(qRound(r * 100));
    rebuild << it;
  }
  if (rebuild.isEmpty()) return;
  if (MessageBoxWithChecks(report.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\nインデックス再構築を行いますか？"),
                           ui::MB_YESNO | ui::MB_ICONQUESTION, checks) != ui::IDYES)
    return;
  const QString suffix = online ? QStringLiteral(" ONLINE") : QString();
  QStringList script;
  for (int it : rebuild) {
    const QString o = FlstObject->RowText(it, 1), n = FlstObject->RowText(it, 0);
    QString tableOwner, table;
    {
      db::Query& q = OpenSQL(QStringLiteral("SELECT TABLE_OWNER, TABLE_NAME FROM ALL_INDEXES WHERE OWNER = :OWNER AND "
                                            "INDEX_NAME = :NAME"),
                             QStringList{o, n});
      if (!q.eof()) {
        tableOwner = q.field(0).asString();
        table = q.field(1).asString();
      }
      q.close();
    }
    const int kind = GetTablePartitionKind(tableOwner, table);
    const QString on = QuoteName(o) + QLatin1Char('.') + QuoteName(n);
    if (kind == 0) {
      script << QStringLiteral("ALTER INDEX ") + on + QStringLiteral(" REBUILD ") + suffix << QStringLiteral("/");
      continue;
    }
    const bool sub = kind >= 4;
    db::Query& q = sub ? OpenSQL(QStringLiteral("SELECT B.PARTITION_NAME, B.SUBPARTITION_NAME FROM ALL_IND_PARTITIONS A, "
                                                "ALL_IND_SUBPARTITIONS B WHERE A.INDEX_OWNER = :OWNER AND A.INDEX_NAME = "
                                                ":NAME AND B.INDEX_OWNER = :OWNER AND B.INDEX_NAME = :NAME AND "
                                                "A.PARTITION_NAME = B.PARTITION_NAME ORDER BY A.PARTITION_POSITION, "
                                                "B.SUBPARTITION_POSITION"),
                                 QStringList{o, n, o, n})
                       : OpenSQL(QStringLiteral("SELECT PARTITION_NAME FROM ALL_IND_PARTITIONS WHERE INDEX_OWNER = :OWNER "
                                                "AND INDEX_NAME = :NAME ORDER BY PARTITION_POSITION"),
                                 QStringList{o, n});
    while (!q.eof()) {
      const QString part = q.field(sub ? 1 : 0).asString();
      if (!part.isEmpty())
        script << QStringLiteral("ALTER INDEX ") + on +
                      (sub ? QStringLiteral(" REBUILD SUBPARTITION ") : QStringLiteral(" REBUILD PARTITION ")) +
                      QuoteName(part) + suffix
               << QStringLiteral("/");
      q.next();
    }
    q.close();
  }
  if (script.isEmpty()) return;
  if (kxOption.ShowDDL) {
    RunDdlScript(this, script, QString(), QStringLiteral("インデックスの断片化解消"));
  } else {
    try {
      ExecuteSQL(script, false);
    } catch (const db::EDbError&) {
      if (!(ignore && rebuild.size() > 1)) throw;
    }
  }
  ShowObject(false);
  AppMessageBox(QStringLiteral("再構築が完了しました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
}

}  // namespace kx
