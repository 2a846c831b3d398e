/*
 * Builds a modal, stay-on-top dialog that lists saved snapshot names as checkable rows and reports
 * which of them the user checked. ShowWindow fills the list in the order of the given names and
 * runs the dialog through the shared modal helper. It then turns the check states back into flags
 * aligned with those names. 削除 accepts the dialog and 閉じる rejects it.
 */
#include "monitor/fstatlist.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/images.h"
#include "app/mainwin.h"
#include "monitor/fperform.h"
#include "platform/ui/modal.h"

namespace kx::monitor {

TfrmStatList::TfrmStatList(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmStatList"));
  setWindowTitle(QStringLiteral("システム統計履歴の削除"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowIcon(app::ThemeImage(QStringLiteral("edit-delete"), 86));
  resize(352, 382);
  auto* v = new QVBoxLayout(this);
  lstLog = new QListWidget(this);
  lstLog->setObjectName(QStringLiteral("lstLog"));
  v->addWidget(lstLog, 1);
  auto* pnlBottom = new QWidget(this);
  pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
  auto* pv = new QVBoxLayout(pnlBottom);
  pv->setContentsMargins(0, 0, 0, 0);
  auto* lblComment = new QLabel(QStringLiteral("削除したい履歴にチェックを入れ、削除ボタンを押してください。"), pnlBottom);
  lblComment->setObjectName(QStringLiteral("lblComment"));
  lblComment->setWordWrap(true);
  pv->addWidget(lblComment);
  auto* h = new QHBoxLayout;
  h->addStretch(1);
  btnDelete = new QPushButton(QStringLiteral("削除(&D)"), pnlBottom);
  btnDelete->setObjectName(QStringLiteral("btnDelete"));
  btnExit = new QPushButton(QStringLiteral("閉じる(&X)"), pnlBottom);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  h->addWidget(btnDelete);
  h->addWidget(btnExit);
  pv->addLayout(h);
  v->addWidget(pnlBottom);
  connect(btnDelete, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmStatList::ShowWindow(TfrmPerform* owner, const QStringList& names, QList<bool>& chosen) {
  // The dialog is parented to the main window when one exists, otherwise to owner, which may be
  // null.
  TfrmStatList dlg(frmMain() ? static_cast<QWidget*>(frmMain()) : owner);
  for (const QString& n : names) {
    // Rows follow the order of names, so row i stands for names[i]. With no owner the raw name is
    // shown instead of its date.
    auto* it = new QListWidgetItem(owner ? owner->FileNameToDate(n) : n, dlg.lstLog);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
  }
  const bool ok = ui::execDialog(dlg) == QDialog::Accepted;
  // chosen is cleared whether or not the dialog was accepted, so a cancel leaves it empty rather
  // than holding flags from an earlier call.
  chosen.clear();
  if (ok)
    for (int i = 0; i < dlg.lstLog->count(); ++i) chosen << (dlg.lstLog->item(i)->checkState() == Qt::Checked);
  return ok;
}

}  // namespace kx::monitor
