/*
 * Filter dialog for the SQL monitor. ShowWindow fills the user list from ALL_USERS without PUBLIC
 * and loads the incoming filter into the controls through LoadFilter. It then returns the edited
 * filter, or the original one on cancel. btnOKClick is the only place that writes the controls
 * back into FFilter before accepting. SetControlsEnabled lets the elapsed spin box and the two
 * top-ten radio buttons be used only while their check boxes are ticked.
 */
#include "monitor/fsqlmonitordlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "platform/db/query.h"
#include "platform/ui/modal.h"

namespace kx::monitor {

TfrmSQLMonitorDlg::TfrmSQLMonitorDlg(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmSQLMonitorDlg"));
  setWindowTitle(QStringLiteral("フィルタ"));
  auto* lay = new QVBoxLayout(this);
  auto* list = new QGroupBox(QStringLiteral(" SQL一覧を元にフィルタ "), this);
  auto* lv = new QVBoxLayout(list);
  auto* elapsed = new QHBoxLayout;
  chkElapsed = new QCheckBox(QStringLiteral("実行時間が"), list);
  chkElapsed->setObjectName(QStringLiteral("chkElapsed"));
  txtElapsed = new QSpinBox(list);
  txtElapsed->setObjectName(QStringLiteral("txtElapsed"));
  // Elapsed time in seconds, from 0 to 999999999; 1 is shown until a filter value replaces it.
  txtElapsed->setRange(0, 999999999);
  txtElapsed->setAlignment(Qt::AlignRight);
  txtElapsed->setValue(1);
  elapsed->addWidget(chkElapsed);
  elapsed->addWidget(txtElapsed);
  elapsed->addWidget(new QLabel(QStringLiteral("秒以上のもののみ表示"), list));
  elapsed->addStretch(1);
  lv->addLayout(elapsed);
  lv->addWidget(new QLabel(QStringLiteral("ユーザー検索(他ユーザーの参照はSELECT_CATALOG_ROLEが必要)"), list));
  chkUsers = new QListWidget(list);
  chkUsers->setObjectName(QStringLiteral("chkUsers"));
  lv->addWidget(chkUsers, 1);
  lv->addWidget(new QLabel(QStringLiteral("SQLキーワード検索(複数のキーワードは改行区切りで入力)"), list));
  txtSearchWords = new QPlainTextEdit(list);
  txtSearchWords->setObjectName(QStringLiteral("txtSearchWords"));
  txtSearchWords->setLineWrapMode(QPlainTextEdit::NoWrap);
  lv->addWidget(txtSearchWords, 1);
  lay->addWidget(list, 1);

  auto* plan = new QGroupBox(QStringLiteral(" 実行計画情報を元にフィルタ "), this);
  auto* pv = new QVBoxLayout(plan);
  auto* top = new QHBoxLayout;
  chkTop10 = new QCheckBox(QStringLiteral("COST/BYTEの多いTOP10を表示"), plan);
  chkTop10->setObjectName(QStringLiteral("chkTop10"));
  rdoTop10Cost = new QRadioButton(QStringLiteral("COST"), plan);
  rdoTop10Cost->setObjectName(QStringLiteral("rdoTop10Cost"));
  rdoTop10Byte = new QRadioButton(QStringLiteral("BYTE"), plan);
  rdoTop10Byte->setObjectName(QStringLiteral("rdoTop10Byte"));
  top->addWidget(chkTop10);
  top->addWidget(rdoTop10Cost);
  top->addWidget(rdoTop10Byte);
  top->addStretch(1);
  pv->addLayout(top);
  chkAccessFull = new QCheckBox(QStringLiteral("実行計画に「TABLE ACCESS FULL」が含まれるもののみ表示"), plan);
  chkAccessFull->setObjectName(QStringLiteral("chkAccessFull"));
  pv->addWidget(chkAccessFull);
  lay->addWidget(plan);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("btnOK"));
  QPushButton* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  lay->addWidget(buttons);
  // OK goes through btnOKClick, which copies the controls into FFilter before accepting; cancel
  // rejects and leaves FFilter as loaded.
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(chkElapsed, &QCheckBox::toggled, this, [this] { SetControlsEnabled(); });
  connect(chkTop10, &QCheckBox::toggled, this, [this] { SetControlsEnabled(); });
  resize(520, 520);
}

TSQLMonitorFilter TfrmSQLMonitorDlg::ShowWindow(QWidget* owner, TfrmObject* connection,
                                                const TSQLMonitorFilter& filter) {
  TfrmSQLMonitorDlg dlg(owner);
  dlg.FFilter = filter;
  QString login;
  if (connection) {
    login = connection->UserName();
    // User names are read from the connection on every opening, so the list reflects the server
    // rather than the stored filter.
    db::Query& q = connection->OpenSQL(QStringLiteral("SELECT USERNAME FROM ALL_USERS ORDER BY 1"));
    while (!q.eof()) {
      const QString name = q.field(0).asString();
      if (name != QStringLiteral("PUBLIC")) {
        auto* it = new QListWidgetItem(name, dlg.chkUsers);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
      }
      q.next();
    }
    q.close();
  }
  // LoadFilter must run after the list is filled, because it ticks users by finding their items.
  // With no connection, both the list and login are empty.
  dlg.LoadFilter(login);
  // Cancel returns the incoming filter unchanged.
  if (ui::execDialog(dlg) != QDialog::Accepted) return filter;
  return dlg.FFilter;
}

void TfrmSQLMonitorDlg::LoadFilter(const QString& loginUser) {
  chkElapsed->setChecked(FFilter.ElapsedTime > 0);
  // An ElapsedTime of zero or less means the filter is off, and the spin box then shows 1.
  txtElapsed->setValue(FFilter.ElapsedTime > 0 ? FFilter.ElapsedTime : 1);
  for (const QString& name : FFilter.SearchUsers) {
    // Stored users missing from the list are skipped, so they drop out of the filter when OK
    // rebuilds it from the ticked items.
    const auto found = chkUsers->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found.isEmpty()) continue;
    found.first()->setCheckState(Qt::Checked);
    // The login user stays in the filter.
    if (name == loginUser) found.first()->setFlags(found.first()->flags() & ~Qt::ItemIsEnabled);
  }
  txtSearchWords->setPlainText(FFilter.SearchWords.join(QLatin1Char('\n')));
  chkTop10->setChecked(FFilter.Top10 != TSfTop10Type::rtNone);
  // Cost is the default choice: rtNone and rtCost both tick Cost, and only rtByte ticks Byte.
  rdoTop10Cost->setChecked(FFilter.Top10 != TSfTop10Type::rtByte);
  rdoTop10Byte->setChecked(FFilter.Top10 == TSfTop10Type::rtByte);
  chkAccessFull->setChecked(FFilter.AccessFull);
  SetControlsEnabled();
}

void TfrmSQLMonitorDlg::SetControlsEnabled() {
  txtElapsed->setEnabled(chkElapsed->isChecked());
  rdoTop10Cost->setEnabled(chkTop10->isChecked());
  rdoTop10Byte->setEnabled(chkTop10->isChecked());
}

void TfrmSQLMonitorDlg::btnOKClick() {
  FFilter.ElapsedTime = chkElapsed->isChecked() ? txtElapsed->value() : 0;
  FFilter.SearchUsers.clear();
  // Users are rebuilt from ticked items only; the disabled login item stays ticked and so stays in
  // the filter.
  for (int i = 0; i < chkUsers->count(); ++i)
    if (chkUsers->item(i)->checkState() == Qt::Checked) FFilter.SearchUsers << chkUsers->item(i)->text();
  const QString words = txtSearchWords->toPlainText();
  // Keywords are split on line breaks, so blank lines, including one left by a trailing newline,
  // become empty entries; only a wholly empty text gives an empty list.
  FFilter.SearchWords = words.isEmpty() ? QStringList() : words.split(QLatin1Char('\n'));
  // An unticked top-ten box gives rtNone, whatever the radio buttons show.
  FFilter.Top10 = !chkTop10->isChecked()       ? TSfTop10Type::rtNone
                  : rdoTop10Cost->isChecked() ? TSfTop10Type::rtCost
                                              : TSfTop10Type::rtByte;
  FFilter.AccessFull = chkAccessFull->isChecked();
  accept();
}

}  // namespace kx::monitor
