#include "sqlexec/explainframe.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QToolButton>

#include "app/images.h"
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/kxforms.h"
#include "app/mainwin.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/objtypes.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/sqllex.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/plantree.h"
#include "sqlexec/sqlrun.h"

namespace kx::sqlexec {

namespace {
namespace explainframe_impl {

const char* const kDescriptions[] = {
    "SQL文の解析等の為に内部的に発生するSQL文の回数",
    "INSERT, UPDATE, DELETE, SELECT(FOR UPDATE句有り)文 実行時のデータ要求数",
    "SELECT(FOR UPDATE句無し)文 実行時のデータ要求数",
    "ディスクへのデータ要求数",
    "REDOバイト数",
    "クライアントへの送信バイト数",
    "クライアントからの受信バイト数",
    "クライアントへ送受信した SQL*Netメッセージ数",
    "メモリを使用したソート回数",
    "ディスクを使用したソート回数",
    "処理対象となった行数"};

// Statements whose effects the savepoint takes back.
bool undoable(const QString& sql) {
  const SqlClass c = ClassifyStatement(sql);
  if (c == SqlClass::Query) return true;
  const QString w = db::lex::firstKeyword(sql);
  return w == QLatin1String("INSERT") || w == QLatin1String("UPDATE") || w == QLatin1String("DELETE") ||
         w == QLatin1String("MERGE");
}

std::vector<qint64> readStats(db::Query& q, int sid) {
  std::vector<qint64> v(size_t(StatisticNames().size()), 0);
  q.close();
  q.setSQL(StatisticsSql());
  q.paramByName(QStringLiteral("SID")).setAsInteger(sid);
  q.open();
  for (; !q.eof(); q.next()) {
    const int i = int(StatisticNames().indexOf(q.field(0).asString()));
    if (i >= 0) v[size_t(i)] = q.field(1).asString().toLongLong();
  }
  q.close();
  return v;
}

}  // namespace explainframe_impl
}  // namespace

TfraExplan::TfraExplan(TkxForm* host, QWidget* parent)
    : QWidget(parent), FHost(host), FqryData(std::make_unique<db::Query>()), FqryPlan(std::make_unique<db::Query>()) {
  setObjectName(QStringLiteral("fraExplan"));
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  auto* tol = new QVBoxLayout();
  auto mk = [&](const char* name, const QString& hint, bool check, int image, const char* theme) {
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setIcon(app::ThemeImage(QLatin1String(theme), image));
    b->setCheckable(check);
    b->setChecked(check);
    b->setFixedSize(24, 24);
    tol->addWidget(b);
    return b;
  };
  FbtnStat = mk("btnStat", QStringLiteral("統計情報を表示する"), true, 90, "view-statistics");
  FbtnPlan = mk("btnPlan", QStringLiteral("実行計画を表示する"), true, 89, "view-list-tree");
  FbtnExcel = mk("btnExcel", QStringLiteral("結果をExcelファイルに出力する"), false, 44, "x-office-spreadsheet");
  FbtnCopy = mk("btnCopy", QStringLiteral("結果をクリップボードにコピーする"), false, 21, "edit-copy");
  FbtnExcel->setEnabled(false);   // the workbook output is not offered here yet
  tol->addStretch();
  lay->addLayout(tol);
  auto* spl = new QSplitter(Qt::Vertical, this);
  FlstStat = new QTreeWidget(spl);
  FlstStat->setObjectName(QStringLiteral("lstStat"));
  FlstStat->setRootIsDecorated(false);
  FlstStat->setHeaderLabels({QStringLiteral("統計情報"), QStringLiteral("値"), QStringLiteral("説明")});
  FlstStat->setColumnWidth(0, 240);
  FlstStat->setColumnWidth(1, 100);
  FlstPlan = new QTreeWidget(spl);
  FlstPlan->setObjectName(QStringLiteral("lstPlan"));
  FlstPlan->setHeaderLabels({QStringLiteral("操作"), QStringLiteral("オブジェクト"), QStringLiteral("COST"), QStringLiteral("BYTE")});
  FlstPlan->setIndentation(19);
  FlstPlan->setColumnWidth(0, 260);
  FlstPlan->setColumnWidth(1, 300);
  spl->setSizes({176, 300});
  lay->addWidget(spl, 1);
  connect(FbtnStat, &QToolButton::toggled, FlstStat, &QWidget::setVisible);
  connect(FbtnPlan, &QToolButton::toggled, this, [this](bool on) {
    FlstPlan->setVisible(on);
    FbtnCopy->setEnabled(on);
  });
  connect(FbtnCopy, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnCopyClick(); }); });
  connect(FlstPlan, &QTreeWidget::itemDoubleClicked, this, [this] { lstPlanDblClick(); });
  InitStat();
}

TfraExplan::~TfraExplan() = default;

void TfraExplan::SetConnection(db::Connection* c) {
  FConn = c;
  FqryData->close();
  FqryData->setConnection(c);
  FqryPlan->close();
  FqryPlan->setConnection(c);
}

void TfraExplan::InitStat() {
  FlstStat->clear();
  QStringList names = StatisticNames();
  names << QStringLiteral("Rows processed");
  for (int i = 0; i < names.size(); ++i) {
    auto* it = new QTreeWidgetItem(FlstStat, {names[i], QString(), QString::fromUtf8(explainframe_impl::kDescriptions[i])});
    it->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  }
}

void TfraExplan::SetSQL(const QString& text) {
  FqryData->close();
  QString t = text.trimmed();
  if (t.endsWith(QLatin1Char(';'))) t.chop(1);
  FqryData->options().paramCreate = CreatesBindParams(t);
  FqryData->setSQL(t);
  FSQL = t;
}

void TfraExplan::exec(const QString& sql) {
  db::Query q(FConn);
  q.setExpansion(false);
  q.setSQL(sql);
  q.execute();
}

void TfraExplan::ShowData() {
  if (!FConn) Abort();
  if (FbtnPlan->isChecked()) ShowPlan();
  if (FbtnStat->isChecked()) ShowStat();
}

void TfraExplan::ShowPlan() {
  const QString table = PlanTableSql(kxOption.PlanTable);
  const QString unusable = kxOption.PlanTable + QStringLiteral("を使用できません。\r\n添付のスクリプトを実行して PLAN_TABLE を新規作成するか、\r\n既存の PLAN_TABLE 名をオプション画面で設定してください。");
  if (table.isEmpty()) {
    AppMessageBox(unusable, ui::MB_ICONWARNING);
    return;
  }
  exec(QStringLiteral("SAVEPOINT SV1"));
  try {
    db::Query del(FConn);
    del.setSQL(PlanDeleteSql(table));
    del.paramByName(QStringLiteral("ID")).setAsString(kxOption.PlanTableID);
    del.execute();
  } catch (const db::EDbError&) {
    AppMessageBox(unusable, ui::MB_ICONWARNING);
    exec(QStringLiteral("ROLLBACK WORK TO SV1"));
    return;
  }
  try {
    exec(ExplainPlanSql(table, kxOption.PlanTableID, FSQL));
    FlstPlan->clear();
    const int ver = FHost && FHost->OwnerLink() ? FHost->OwnerLink()->DBVer() : 999999;
    FqryPlan->close();
    FqryPlan->setSQL(PlanQuerySql(table, ver >= 70300));
    FqryPlan->paramByName(QStringLiteral("ID")).setAsString(kxOption.PlanTableID);
    FqryPlan->open();
    std::vector<PlanRow> rows;
    for (; !FqryPlan->eof(); FqryPlan->next()) {
      PlanRow r;
      r.depth = FqryPlan->field(0).asString().toInt();
      r.operation = FqryPlan->field(1).asString();
      r.options = FqryPlan->field(2).asString();
      r.objectOwner = FqryPlan->field(3).asString();
      r.objectName = FqryPlan->field(4).asString();
      r.cost = FqryPlan->field(5).asString();
      r.bytes = FqryPlan->field(6).asString();
      r.optimizer = FqryPlan->field(7).asString();
      rows.push_back(r);
    }
    FqryPlan->close();
    const auto nodes = BuildPlanTree(rows);
    std::vector<QTreeWidgetItem*> items;
    for (const PlanNode& n : nodes) {
      QTreeWidgetItem* it = n.parent < 0 ? new QTreeWidgetItem(FlstPlan) : new QTreeWidgetItem(items[size_t(n.parent)]);
      it->setText(0, n.text);
      it->setText(1, n.object);
      it->setText(2, n.cost);
      it->setText(3, n.bytes);
      it->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
      it->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
      if (n.text.contains(QLatin1String("ACCESS FULL"))) it->setForeground(0, Qt::red);
      items.push_back(it);
    }
    if (!items.empty()) FlstPlan->expandAll();
  } catch (...) {
    FqryPlan->close();
    exec(QStringLiteral("ROLLBACK WORK TO SV1"));
    throw;
  }
  exec(QStringLiteral("ROLLBACK WORK TO SV1"));
}

void TfraExplan::ShowStat() {
  TfrmObject* owner = FHost ? FHost->OwnerForm() : nullptr;
  if (!owner) Abort();
  if (!explainframe_impl::undoable(FSQL) &&
      AppMessageBox(QStringLiteral("この文の結果は取り消す事が出来ません。\r\n実行して統計情報を取得しますか？"),
                    ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
    return;
  exec(QStringLiteral("SAVEPOINT SV2"));
  db::Connection& bg = owner->dbsBG();
  if (!bg.connected()) {
    try {
      bg.open();
    } catch (const std::exception&) {
    }
  }
  if (!bg.connected()) {
    AppMessageBox(QStringLiteral("統計用セッションの接続に失敗しました。"), ui::MB_ICONWARNING);
    exec(QStringLiteral("ROLLBACK WORK TO SV2"));
    return;
  }
  db::Query stat(&bg);
  std::vector<qint64> before;
  try {
    before = explainframe_impl::readStats(stat, owner->MYSID());
  } catch (const db::EOCINativeException&) {
    AppMessageBox(QStringLiteral("権限が不足している為、情報を表示する事が出来ません。"), ui::MB_ICONWARNING);
    exec(QStringLiteral("ROLLBACK WORK TO SV2"));
    return;
  } catch (...) {
    exec(QStringLiteral("ROLLBACK WORK TO SV2"));
    throw;
  }
  try {
    qint64 count = 0;
    FqryData->close();
    if (FqryData->kind() == db::StatementKind::skSelect) {
      FqryData->open();
      if (TfrmMain* m = frmMain()) m->SetLoopMessage(0, 0);
      for (; !FqryData->eof(); FqryData->next()) {
        ++count;
        if (count % 100 == 0 && ui::IsEscapePressed()) break;
      }
    } else {
      FqryData->execute();
      count = FqryData->rowsAffected();
    }
    FqryData->close();
    if (TfrmMain* m = frmMain()) m->SetDefMessage();
    const std::vector<qint64> after = explainframe_impl::readStats(stat, owner->MYSID());
    for (int i = 0; i < int(after.size()); ++i)
      FlstStat->topLevelItem(i)->setText(1, QString::number(after[size_t(i)] - before[size_t(i)]));
    FlstStat->topLevelItem(int(after.size()))->setText(1, QString::number(count));
  } catch (...) {
    if (TfrmMain* m = frmMain()) m->SetDefMessage();
    exec(QStringLiteral("ROLLBACK WORK TO SV2"));
    throw;
  }
  exec(QStringLiteral("ROLLBACK WORK TO SV2"));
}

QString TfraExplan::PlanText(const QString& separator) const {
  QString out;
  std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* it, int level) {
    PlanNode n;
    n.level = level;
    n.text = it->text(0);
    n.object = it->text(1);
    n.cost = it->text(2);
    n.bytes = it->text(3);
    out += PlanCopyLine(n, separator) + QStringLiteral("\r\n");
    for (int i = 0; i < it->childCount(); ++i) walk(it->child(i), level + 1);
  };
  for (int i = 0; i < FlstPlan->topLevelItemCount(); ++i) walk(FlstPlan->topLevelItem(i), 0);
  return out;
}

void TfraExplan::btnCopyClick() {
  bool comma = kxOption.PasteColumn == 1;
  if (kxOption.PasteDialog) {
    TCheckList checks{{QStringLiteral("カンマ区切りにする(非チェック時はタブ区切り)"), &comma}};
    if (MessageBoxWithChecks(QStringLiteral("結果をクリップボードにコピーしますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION,
                             checks) != ui::IDYES)
      return;
    kxOption.PasteColumn = comma ? 1 : 0;
  }
  QApplication::clipboard()->setText(PlanText(comma ? QStringLiteral(",") : QStringLiteral("\t")));
  if (kxOption.PasteCompDialog) {
    AppMessageBox(QStringLiteral("クリップボードに出力しました。"), ui::MB_ICONINFORMATION);
    if (TfrmMain* m = frmMain()) m->SetDefMessage();
  } else if (TfrmMain* m = frmMain()) {
    m->SetStatusText(2, QStringLiteral("クリップボードに出力しました。"));
  }
}

void TfraExplan::lstPlanDblClick() {
  try {
    QTreeWidgetItem* it = FlstPlan->currentItem();
    TfrmObject* owner = FHost ? FHost->OwnerForm() : nullptr;
    if (!it || !owner) return;
    const QString obj = it->text(1).trimmed();
    if (obj.isEmpty() || !obj.contains(QLatin1Char('.'))) return;
    const QString schema = obj.section(QLatin1Char('.'), 0, 0);
    const QString name = obj.section(QLatin1Char('.'), 1);
    db::Query q(FConn);
    q.setSQL(QStringLiteral("SELECT OWNER, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_NAME = :NAME AND OWNER = :OWNER"));
    q.paramByName(QStringLiteral("NAME")).setAsWideString(name);
    q.paramByName(QStringLiteral("OWNER")).setAsWideString(schema);
    q.open();
    for (; !q.eof(); q.next()) {
      const int type = GetObjectTypeNo(q.field(1).asString());
      if (type == 73 || type == 74) continue;
      owner->OpenObject(type, q.field(0).asString(), name, kxOption.OpenMode, true, 0);
    }
  } catch (...) {
    // Opening from the plan is a convenience: failures stay silent.
  }
}

}  // namespace kx::sqlexec
