/*
 * Starts or stops SQL tracing, either for the whole database or for sessions picked from a list,
 * with a modal dialog. ShowWindow makes sure the owner's trace connection is logged on, fills the
 * list with ShowSessionList and closes the connection again when the dialog ends. Every statement
 * of the dialog goes through that trace connection or through the owner's qryExecTrace. The mode
 * given at construction, start or stop, decides both the text of the OK button and the statements
 * btnOkClick sends.
 */
#include "monitor/ftraceexec.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/logon.h"
#include "common/kxdialogs.h"
#include "controls/listview.h"
#include "monitor/monitorform.h"
#include "monitor/monitorsql.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::monitor {

// The database-wide choice is offered only from version number 100000 up, and only when it would
// change something. Starting needs sql_trace to be "FALSE" and stopping needs "TRUE", compared
// exactly as written. With emStart and "TRUE" the result is false.
bool TraceAllEnabled(int execMode, const QString& sqlTraceValue, int dbVer) {
  if (dbVer < 100000) return false;
  return execMode == TfrmTraceExec::emStart ? sqlTraceValue == QStringLiteral("FALSE")
                                            : sqlTraceValue == QStringLiteral("TRUE");
}

TfrmTraceExec::TfrmTraceExec(TfrmObject* owner, int execMode)
    : QDialog(owner ? owner->Widget() : nullptr), FOwner(owner), FExecMode(execMode) {
  setObjectName(QStringLiteral("frmTraceExec"));
  setWindowTitle(QStringLiteral("トレース実行"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  resize(735, 405);
  auto* lay = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  rdoTraceAll = new QRadioButton(QStringLiteral("データベース全体に対してトレース"), this);
  rdoTraceAll->setObjectName(QStringLiteral("rdoTraceAll"));
  rdoTraceSession = new QRadioButton(QStringLiteral("個別のセッション毎にトレース"), this);
  rdoTraceSession->setObjectName(QStringLiteral("rdoTraceSession"));
  rdoTraceSession->setChecked(true);
  top->addWidget(rdoTraceAll);
  top->addSpacing(16);
  top->addWidget(rdoTraceSession);
  top->addStretch(1);
  auto* bar = new QToolBar(this);
  auto toggle = [this, bar](const char* name, const QString& hint, const QString& theme, int image, bool down) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setCheckable(true);
    b->setChecked(down);
    b->setToolTip(hint);
    b->setIcon(app::ThemeImage(theme, image));
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
  };
  btnUser = toggle("btnUser", QStringLiteral("ユーザーセッションを表示."), QStringLiteral("user-identity"), 3, true);
  btnBG = toggle("btnBG", QStringLiteral("バックグラウンドセッションを表示"), QStringLiteral("system-run"), 5, false);
  top->addWidget(bar);
  lay->addLayout(top);

  lstSession = new TkxListView(this);
  lstSession->setObjectName(QStringLiteral("lstSession"));
  lstSession->setRootIsDecorated(false);
  lstSession->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lstSession->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstSession->setAllColumnsShowFocus(true);
  lstSession->setMinimumHeight(30);
  const QStringList heads = {QStringLiteral("ｾｯｼｮﾝID"),   QStringLiteral("ユーザー"), QStringLiteral("スキーマ"),
                             QStringLiteral("OSユーザー"), QStringLiteral("マシン名"), QStringLiteral("実行プログラム"),
                             QStringLiteral("ｼﾘｱﾙNo.")};
  const int widths[] = {100, 90, 90, 90, 100, 120, 70};
  lstSession->setColumnCount(int(heads.size()));
  lstSession->setHeaderLabels(heads);
  for (int i = 0; i < heads.size(); ++i) lstSession->setColumnWidth(i, widths[i]);
  lstSession->SetColumnAlignment(6, Qt::AlignRight | Qt::AlignVCenter);
  lay->addWidget(lstSession, 1);

  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  btnOk = new QPushButton(execMode == emStart ? QStringLiteral("開始(&S)") : QStringLiteral("停止(&E)"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  bottom->addWidget(btnOk);
  bottom->addWidget(btnCancel);
  lay->addLayout(bottom);

  connect(btnOk, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnOkClick(); }); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  for (QToolButton* b : {btnUser, btnBG}) {
    // One of the two filters always stays checked: clicking the only checked button checks it
    // again, and the list is then read once more.
    connect(b, &QToolButton::clicked, this, [this, b] {
      QToolButton* other = b == btnUser ? btnBG : btnUser;
      if (!b->isChecked() && !other->isChecked()) b->setChecked(true);
      ui::guarded([this] { ShowSessionList(); });
    });
  }
}

void TfrmTraceExec::ShowWindow(TfrmObject* owner, int execMode) {
  if (!owner) return;
  db::Connection& trace = owner->dbsTrace();
  // A trace connection that is not open is logged on first; if that logon fails or is cancelled,
  // no dialog is shown.
  if (!trace.connected() && !TfrmLogon::ShowWindow(trace, true, owner->AcsPoint())) return;
  TfrmTraceExec dlg(owner, execMode);
  // Closer is declared after the dialog, so the trace connection is closed before the dialog is
  // destroyed. It is closed on every return and on exceptions, even when it was already open
  // before this call.
  struct Closer {
    db::Connection& c;
    ~Closer() {
      if (c.connected()) c.close();
    }
  } closer{trace};
  dlg.ShowSessionList();
  ui::execDialog(dlg);
}

void TfrmTraceExec::ShowSessionList() {
  ui::WaitCursor wait;
  db::Query& q = FOwner->qryExecTrace();
  q.close();
  try {
    q.setSQL(QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'sql_trace'"));
    q.open();
    // With no parameter row, the database-wide choice is disabled only below 100000 and otherwise
    // keeps the state it had.
    if (!q.eof()) rdoTraceAll->setEnabled(TraceAllEnabled(FExecMode, q.field(0).asString(), FOwner->DBVer()));
    else if (FOwner->DBVer() < 100000) rdoTraceAll->setEnabled(false);
  } catch (const std::exception&) {
    // A failed read of the parameter counts as "not allowed" and is not reported.
    rdoTraceAll->setEnabled(false);
  }
  q.close();
  // A disabled choice cannot stay selected, so the selection moves to the sessions.
  if (!rdoTraceAll->isEnabled() && rdoTraceAll->isChecked()) rdoTraceSession->setChecked(true);

  // The sessions are read on the trace connection, like every statement here.
  db::Query list(&FOwner->dbsTrace());
  list.setSQL(SessionListSQL(btnUser->isChecked(), btnBG->isChecked()));
  lstSession->setUpdatesEnabled(false);
  lstSession->clear();
  QList<QTreeWidgetItem*> items;
  const int mySid = FOwner->MYSID();
  TfrmMonitor::ReadGuard([&] {
    struct Flush {
      QList<QTreeWidgetItem*>& items;
      TkxListView* l;
      // The rows read so far are added when the reader block ends, even when a later fetch throws.
      ~Flush() { l->addTopLevelItems(items); }
    } flush{items, lstSession};
    list.open();
    while (!list.eof()) {
      auto* it = new QTreeWidgetItem;
      // Columns 0 and 2 to 7 of the query fill the seven list columns, and query column 1 is not
      // shown.
      it->setText(0, FormatSid(list.field(0).asString()));
      it->setText(1, list.field(2).asString());
      it->setText(2, list.field(3).asString());
      it->setText(3, list.field(4).asString());
      it->setText(4, list.field(5).asString());
      it->setText(5, ProgramName(list.field(6).asString()));
      it->setText(6, list.field(7).asString());
      it->setTextAlignment(6, Qt::AlignRight | Qt::AlignVCenter);
      // The session of the owner's own connection is shown in blue in every column.
      if (it->text(0).trimmed().toInt() == mySid)
        for (int c = 0; c < 7; ++c) it->setForeground(c, QColor(Qt::blue));
      items << it;
      list.next();
    }
  });
  list.close();
  lstSession->SortItems();
  lstSession->setUpdatesEnabled(true);
}

void TfrmTraceExec::btnOkClick() {
  const bool on = FExecMode == emStart;
  db::Query& q = FOwner->qryExecTrace();
  if (rdoTraceAll->isChecked()) {
    // Below 100000 the database-wide statement is not sent and the dialog stays open with no
    // message.
    if (FOwner->DBVer() < 100000) return;  // the choice is disabled there
    q.close();
    q.setSQL(on ? QStringLiteral("ALTER SYSTEM SET SQL_TRACE = TRUE") : QStringLiteral("ALTER SYSTEM SET SQL_TRACE = FALSE"));
    q.execute();
    q.close();
  } else {
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < lstSession->topLevelItemCount(); ++i)
      if (lstSession->topLevelItem(i)->isSelected()) rows << lstSession->topLevelItem(i);
    if (rows.isEmpty()) {
      AppMessageBox(QStringLiteral("トレース操作を行うセッションを選択して下さい。"), ui::MB_OK | ui::MB_ICONWARNING);
      return;
    }
    const QString sql = on ? QStringLiteral("BEGIN SYS.DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(:SID, :SERIAL, TRUE); END;")
                           : QStringLiteral("BEGIN SYS.DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(:SID, :SERIAL, FALSE); END;");
    // A query of its own on the trace connection, with the two binds.
    db::Query call(&FOwner->dbsTrace());
    call.setSQL(sql);
    for (QTreeWidgetItem* row : rows) {
      const QString sid = row->text(0).trimmed();
      const QString serial = row->text(6).trimmed();
      // Only whole numbers reach the server.
      if (!IsWholeNumber(sid) || !IsWholeNumber(serial)) throw EBadSessionId();
      call.close();
      // The SID and serial are passed as bound values and are never joined into the statement
      // text.
      call.paramByName(QStringLiteral("SID")).setAsWideString(sid);
      call.paramByName(QStringLiteral("SERIAL")).setAsWideString(serial);
      call.execute();
    }
    call.close();
  }
  // The message and the closing of the dialog come only when every statement has run without an
  // exception.
  AppMessageBox(on ? QStringLiteral("トレースを開始しました。") : QStringLiteral("トレースを停止しました。"),
                ui::MB_OK | ui::MB_ICONINFORMATION);
  accept();
}

}  // namespace kx::monitor
