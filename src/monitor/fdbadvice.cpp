/*
 * Builds the four modal detail dialogs behind the database window: shared pool, buffer cache, PGA
 * and SGA size. Each ShowWindow creates its dialog on the stack and, except for the SGA detail,
 * calls Fill before ui::execDialog shows it. Fill runs queries through the owner's OpenSQL and
 * writes the results into read-only grids using the helpers below. MarkAdviceRows then highlights
 * the grid row that matches the current setting. Errors from the advice views, other than EAbort,
 * are swallowed, so the dialog still opens with whatever rows were read before the error.
 */
#include "monitor/fdbadvice.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "monitor/dbinfosql.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::monitor {

namespace {

// The grid starts with one row and one column per heading. Widths are applied by index, so any
// column without a width keeps the default. Rows are 18 px high, cells cannot be edited and the
// row header is hidden.
QTableWidget* adviceGrid(QWidget* parent, const char* name, const QStringList& heads, const QList<int>& widths) {
  auto* g = new QTableWidget(1, int(heads.size()), parent);
  g->setObjectName(QString::fromLatin1(name));
  g->setHorizontalHeaderLabels(heads);
  g->verticalHeader()->hide();
  g->verticalHeader()->setDefaultSectionSize(18);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  for (int i = 0; i < widths.size(); ++i) g->setColumnWidth(i, widths[i]);
  return g;
}

// Creates a fresh item on each call; QTableWidget::setItem deletes any item already in that cell.
// Numbers are right-aligned by default, while names pass right=false.
void setCell(QTableWidget* g, int row, int col, const QString& text, bool right = true) {
  auto* it = new QTableWidgetItem(text);
  if (right) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  g->setItem(row, col, it);
}

// Rows read so far stay; the grid keeps one empty row when none came.
void setRows(QTableWidget* g, int rows) { g->setRowCount(qMax(1, rows)); }

// A right-aligned default button that accepts the dialog, so Enter closes it.
QPushButton* okButton(QDialog* d, QVBoxLayout* v) {
  auto* h = new QHBoxLayout;
  h->addStretch(1);
  auto* b = new QPushButton(QStringLiteral("OK"), d);
  b->setObjectName(QStringLiteral("btnOk"));
  b->setDefault(true);
  QObject::connect(b, &QPushButton::clicked, d, &QDialog::accept);
  h->addWidget(b);
  v->addLayout(h);
  return b;
}

// A sunken, right-aligned label at least 110 px wide that serves as a read-only value box.
QLabel* valuePanel(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setFrameShape(QFrame::StyledPanel);
  l->setFrameShadow(QFrame::Sunken);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->setMinimumWidth(110);
  return l;
}

}  // namespace

// Every row is checked: when its key cell passes IsAdviceKeyRow against key, all its cells turn
// blue, and otherwise they get the default brush, which clears marks from an earlier call. A row
// with no item in the key column is never blue.
void MarkAdviceRows(QTableWidget* grid, int keyColumn, double key) {
  for (int r = 0; r < grid->rowCount(); ++r) {
    const QTableWidgetItem* k = grid->item(r, keyColumn);
    const bool blue = k && IsAdviceKeyRow(k->text(), key);
    for (int c = 0; c < grid->columnCount(); ++c)
      if (QTableWidgetItem* it = grid->item(r, c)) it->setForeground(blue ? QBrush(Qt::blue) : QBrush());
  }
}

// --- shared pool ---------------------------------------------------------------

void TfrmSharedAdvice::ShowWindow(TfrmObject* AOwner, qint64 CurrentSize) {
  // Fill runs before the dialog is shown, so a failed library-cache query throws out of ShowWindow
  // and no dialog appears.
  TfrmSharedAdvice d(AOwner, CurrentSize);
  d.Fill();
  ui::execDialog(d);
}

TfrmSharedAdvice::TfrmSharedAdvice(TfrmObject* owner, qint64 currentSize)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint), FOwner(owner), FCurrentSize(currentSize / 1048576) {
  setObjectName(QStringLiteral("frmSharedAdvice"));
  setWindowTitle(QStringLiteral("詳細情報 - 共有プールサイズ"));
  resize(592, 476);
  setMinimumSize(608 - 16, 515 - 39);
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel(QStringLiteral("◆現在のキャッシュヒット率"), this));
  grdHits = adviceGrid(this, "grdHits",
                       {QStringLiteral("名前空間"), QStringLiteral("要求数"), QStringLiteral("ヒット数"),
                        QStringLiteral("ヒット率"), QStringLiteral("リロード")},
                       {119, 110, 110, 110, 110});
  v->addWidget(grdHits, 1);
  v->addWidget(new QLabel(QStringLiteral("ヒット率が低い場合は、プールサイズが足りていない可能性があります。"), this));
  v->addWidget(new QLabel(QStringLiteral("◆節約時間の推定"), this));
  grdData = adviceGrid(this, "grdData",
                       {QStringLiteral("サイズ"), QStringLiteral("サイズ係数"), QStringLiteral("節約時間"), QStringLiteral("時間係数")},
                       {110, 110, 110, 110});
  v->addWidget(grdData, 1);
  v->addWidget(new QLabel(QStringLiteral("プールサイズを変更した際の、節約時間推定情報が表示されます。"), this));
  v->addWidget(new QLabel(QStringLiteral("サイズ変更時にどれだけ効果があるかは、時間係数で判断します。"), this));
  okButton(this, v);
}

// The library-cache query is outside any try block, so its errors reach the caller. Its rows are
// collected first so that the grid can be sized once before it is filled.
void TfrmSharedAdvice::Fill() {
  db::Query& q = FOwner->OpenSQL(
      QStringLiteral("SELECT NAMESPACE, SUM(PINS), SUM(PINHITS), SUM(RELOADS) FROM V$LIBRARYCACHE GROUP BY NAMESPACE"));
  int n = 0;
  QList<QStringList> rows;
  for (; !q.eof(); q.next()) {
    // sums read as 64-bit: a busy instance passes 2^31 pins
    const qint64 pins = q.field(1).asLargeInt(), hits = q.field(2).asLargeInt(), reloads = q.field(3).asLargeInt();
    rows.append({q.field(0).asString(), FormatInt(pins, 12), FormatInt(hits, 12), PinHitRateText(pins, hits),
                 FormatInt(reloads, 12)});
  }
  q.close();
  // With no rows, setRows still leaves one empty row.
  setRows(grdHits, int(rows.size()));
  for (const QStringList& r : rows) {
    // Column 0 holds the namespace name and is left-aligned; every later column is numeric.
    for (int c = 0; c < r.size(); ++c) setCell(grdHits, n, c, r[c], c > 0);
    ++n;
  }
  int m = 0;
  try {
    db::Query& a = FOwner->OpenSQL(
        QStringLiteral("SELECT SHARED_POOL_SIZE_FOR_ESTIMATE, SHARED_POOL_SIZE_FACTOR, ESTD_LC_TIME_SAVED, "
                       "ESTD_LC_TIME_SAVED_FACTOR FROM V$SHARED_POOL_ADVICE ORDER BY SHARED_POOL_SIZE_FOR_ESTIMATE"));
    for (; !a.eof(); a.next()) {
      // The grid grows one row per record; the first record reuses the row the grid was created
      // with.
      setRows(grdData, m + 1);
      setCell(grdData, m, 0, FormatInt(a.field(0).asLargeInt(), 12));
      setCell(grdData, m, 1, FormatFixed(a.field(1).asFloat(), 4, 10));
      setCell(grdData, m, 2, FormatInt(a.field(2).asLargeInt(), 12));
      setCell(grdData, m, 3, FormatFixed(a.field(3).asFloat(), 4, 10));
      ++m;
    }
    a.close();
  } catch (const EAbort&) {
    throw;
  } catch (...) {
  }
  // Column 1 is the size factor, so key 1 selects the estimate for the current size.
  MarkAdviceRows(grdData, 1, 1);
}

// --- buffer cache --------------------------------------------------------------

void TfrmCacheAdvice::ShowWindow(TfrmObject* AOwner, qint64 CurrentSize) {
  TfrmCacheAdvice d(AOwner, CurrentSize);
  d.Fill();
  ui::execDialog(d);
}

TfrmCacheAdvice::TfrmCacheAdvice(TfrmObject* owner, qint64 currentSize)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint), FOwner(owner), FCurrentSize(currentSize / 1048576) {
  setObjectName(QStringLiteral("frmCacheAdvice"));
  setWindowTitle(QStringLiteral("詳細情報 - バッファキャッシュサイズ"));
  resize(512, 476);
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel(QStringLiteral("◆現在のキャッシュヒット率"), this));
  const auto line = [&](const QString& cap, QLabel*& panel, const char* name, const QString& note) {
    auto* h = new QHBoxLayout;
    auto* l = new QLabel(cap, this);
    l->setMinimumWidth(120);
    h->addWidget(l);
    panel = valuePanel(this, name);
    h->addWidget(panel);
    if (!note.isEmpty()) h->addWidget(new QLabel(note, this));
    h->addStretch(1);
    v->addLayout(h);
  };
  line(QStringLiteral("アクセス要求数"), pnlRequests, "pnlRequests", QString());
  line(QStringLiteral("ディスク読込数"), pnlDiskReads, "pnlDiskReads", QStringLiteral("※ダイレクト読込を除く"));
  line(QStringLiteral("キャッシュヒット率"), pnlHitRate, "pnlHitRate", QString());
  v->addWidget(new QLabel(QStringLiteral("ヒット率が低い場合は、バッファサイズが足りていない可能性があります。"), this));
  auto* h = new QHBoxLayout;
  h->addWidget(new QLabel(QStringLiteral("◆物理読込の推定"), this));
  chkCacheAdvice = new QCheckBox(QStringLiteral("推定計算 "), this);
  chkCacheAdvice->setObjectName(QStringLiteral("chkCacheAdvice"));
  chkCacheAdvice->setEnabled(false);
  h->addWidget(chkCacheAdvice);
  h->addStretch(1);
  v->addLayout(h);
  grdData = adviceGrid(this, "grdData",
                       {QStringLiteral("キャッシュサイズ"), QStringLiteral("バッファサイズ"), QStringLiteral("物理読込"),
                        QStringLiteral("物理読込係数")},
                       {110, 110, 110, 110});
  v->addWidget(grdData, 1);
  v->addWidget(new QLabel(QStringLiteral("バッファキャッシュサイズを変更した際の、物理読込推定情報が表示されます。"), this));
  v->addWidget(new QLabel(QStringLiteral("サイズ変更時にどれだけ効果があるかは、読込係数で判断します。"), this));
  okButton(this, v);
}

void TfrmCacheAdvice::Fill() {
  db::Query& q = FOwner->OpenSQL(
      QStringLiteral("SELECT NAME, VALUE FROM V$SYSSTAT WHERE NAME IN ('session logical reads','physical "
                     "reads','physical reads direct','physical reads direct (lob)')"));
  // A statistic that the query does not return stays at zero.
  qint64 requests = 0, physical = 0, direct = 0, directLob = 0;
  for (; !q.eof(); q.next()) {
    const QString n = q.field(0).asString();
    const qint64 v = q.field(1).asLargeInt();
    if (n == QLatin1String("session logical reads")) requests = v;
    else if (n == QLatin1String("physical reads")) physical = v;
    else if (n == QLatin1String("physical reads direct")) direct = v;
    else if (n == QLatin1String("physical reads direct (lob)")) directLob = v;
  }
  q.close();
  // Direct reads bypass the cache and are subtracted. For example, 1000 physical reads minus 200
  // direct and 50 direct LOB reads gives 750 disk reads; with 10000 logical reads the hit rate is
  // (1 − 750/10000) × 100 = 92.50 %.
  const qint64 disk = physical - direct - directLob;
  pnlRequests->setText(FormatInt(requests, 10));
  pnlDiskReads->setText(FormatInt(disk, 10));
  // no logical reads yet: no rate rather than no dialog
  pnlHitRate->setText(requests == 0 ? QString()
                                    : FormatFixed((1 - double(disk) / double(requests)) * 100, 2) + QStringLiteral(" %"));
  try {
    // The wait cursor lasts until the try block ends. The signal blocker stops setChecked from
    // reaching toggled handlers, and the disabled box only reports whether db_cache_advice reads
    // ON; with no row it stays unchecked.
    ui::WaitCursor wait;
    const QSignalBlocker block(chkCacheAdvice);
    chkCacheAdvice->setChecked(false);
    db::Query& p = FOwner->OpenSQL(QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'db_cache_advice'"));
    if (!p.eof() && p.field(0).asString() == QLatin1String("ON")) chkCacheAdvice->setChecked(true);
    p.close();
    db::Query& a = FOwner->OpenSQL(
        QStringLiteral("SELECT SIZE_FOR_ESTIMATE, BUFFERS_FOR_ESTIMATE, ESTD_PHYSICAL_READS, "
                       "ESTD_PHYSICAL_READ_FACTOR FROM V$DB_CACHE_ADVICE ORDER BY SIZE_FOR_ESTIMATE"));
    int m = 0;
    for (; !a.eof(); a.next()) {
      setRows(grdData, m + 1);
      setCell(grdData, m, 0, FormatInt(a.field(0).asLargeInt(), 12));
      setCell(grdData, m, 1, FormatInt(a.field(1).asLargeInt(), 12));
      setCell(grdData, m, 2, FormatInt(a.field(2).asLargeInt(), 12));
      setCell(grdData, m, 3, FormatFixed(a.field(3).asFloat(), 4, 10));
      ++m;
    }
    a.close();
  } catch (const EAbort&) {
    throw;
  } catch (...) {
  }
  // Column 3 is the read factor; key 1 is the current cache size.
  MarkAdviceRows(grdData, 3, 1);
}

// --- PGA -----------------------------------------------------------------------

void TfrmPGAAdvice::ShowWindow(TfrmObject* AOwner, qint64 CurrentSize) {
  TfrmPGAAdvice d(AOwner, CurrentSize);
  d.Fill();
  ui::execDialog(d);
}

TfrmPGAAdvice::TfrmPGAAdvice(TfrmObject* owner, qint64 currentSize)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint), FOwner(owner), FCurrentSize(currentSize / 1048576) {
  setObjectName(QStringLiteral("frmPGAAdvice"));
  setWindowTitle(QStringLiteral("詳細情報 - PGAサイズ"));
  resize(592, 476);
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel(QStringLiteral("◆キャッシュヒット率の推定"), this));
  grdData = adviceGrid(this, "grdData", {QStringLiteral("サイズ"), QStringLiteral("ヒット率"), QStringLiteral("オーバーフロー")},
                       {110, 110, 110});
  v->addWidget(grdData, 1);
  v->addWidget(new QLabel(QStringLiteral("PGAサイズを変更した際の、ヒット率推定情報が表示されます。"), this));
  okButton(this, v);
  // a target that is not a whole number of megabytes marks no row
  if (currentSize % 1048576 != 0) FCurrentSize = -1;
}

void TfrmPGAAdvice::Fill() {
  try {
    db::Query& a = FOwner->OpenSQL(
        QStringLiteral("SELECT PGA_TARGET_FOR_ESTIMATE, ESTD_PGA_CACHE_HIT_PERCENTAGE, ESTD_OVERALLOC_COUNT FROM "
                       "V$PGA_TARGET_ADVICE ORDER BY PGA_TARGET_FOR_ESTIMATE"));
    int m = 0;
    for (; !a.eof(); a.next()) {
      setRows(grdData, m + 1);
      // The target is shown in whole megabytes, the same unit as FCurrentSize, so column 0 can be
      // matched against it.
      setCell(grdData, m, 0, FormatInt(a.field(0).asLargeInt() / 1048576, 12));
      setCell(grdData, m, 1, FormatFixed(a.field(1).asFloat(), 4, 10));
      setCell(grdData, m, 2, FormatInt(a.field(2).asLargeInt(), 12));
      ++m;
    }
    a.close();
  } catch (const EAbort&) {
    throw;
  } catch (...) {
  }
  // When FCurrentSize was set to −1 in the constructor, no target matches and no row is marked.
  MarkAdviceRows(grdData, 0, double(FCurrentSize));
}

// --- SGA detail ----------------------------------------------------------------

void TfrmPerformHint::ShowWindow(QWidget* AOwner, const QList<TPerformHintLine>& lines) {
  // No Fill step is needed here; all of the content is passed in and built in the constructor.
  TfrmPerformHint d(AOwner, lines);
  ui::execDialog(d);
}

TfrmPerformHint::TfrmPerformHint(QWidget* owner, const QList<TPerformHintLine>& lines)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("frmPerformHint"));
  setWindowTitle(QStringLiteral("詳細情報 - SGAサイズ"));
  resize(452, 346);
  auto* v = new QVBoxLayout(this);
  lstValues = new QTreeWidget(this);
  lstValues->setObjectName(QStringLiteral("lstValues"));
  lstValues->setColumnCount(2);
  lstValues->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("値")});
  lstValues->setColumnWidth(0, 240);
  lstValues->setIndentation(19);
  // top is the most recent non-child line, and child lines attach under it. For lines A, a1
  // (child), B, b1 (child), the tree is A→a1 and B→b1. A child line seen before any non-child
  // becomes a top-level item but does not become a parent.
  QTreeWidgetItem* top = nullptr;
  for (const TPerformHintLine& l : lines) {
    QTreeWidgetItem* it = nullptr;
    if (!l.child || !top) {
      it = new QTreeWidgetItem(lstValues, QStringList{l.name, l.value});
      if (!l.child) top = it;
    } else {
      it = new QTreeWidgetItem(top, QStringList{l.name, l.value});
    }
    // Column 1 holds the values, which are right-aligned.
    it->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  }
  lstValues->expandAll();
  // After every item is expanded, the view scrolls back to the first top-level item; an empty list
  // is skipped.
  if (lstValues->topLevelItemCount() > 0) lstValues->scrollToItem(lstValues->topLevelItem(0));
  v->addWidget(lstValues, 1);
  okButton(this, v);
}

}  // namespace kx::monitor
