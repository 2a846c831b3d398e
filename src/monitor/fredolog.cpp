/*
 * Builds the modal dialog that adds a redo log group (mode 1) or a member to an existing group
 * (mode 2), gathers its entries into a TRedoLogInput and, on OK, has RedoLogAddStatement turn them
 * into either an error with a field to focus or a statement. An error is shown and the dialog
 * stays open. Otherwise the statement runs through the owner form and the dialog is accepted. When
 * the owner's G_nAcsPoint is nonzero, add-group mode leaves only the size entries enabled.
 */
#include "monitor/fredolog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "common/kxdialogs.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::monitor {

// Mode 1 with group 0; true only when btnOkClick reached accept(), that is after ExecuteSQL
// returned.
bool TfrmRedoLog::ShowWindow(TfrmObject* AOwner) {
  TfrmRedoLog d(AOwner, 1, 0);
  return ui::execDialog(d) == QDialog::Accepted;
}

// Mode 2: the constructor writes Group into the group field and locks it, together with thread and
// size, so only file name and reuse are entered.
bool TfrmRedoLog::ShowWindow(TfrmObject* AOwner, int Group) {
  TfrmRedoLog d(AOwner, 2, Group);
  return ui::execDialog(d) == QDialog::Accepted;
}

TfrmRedoLog::TfrmRedoLog(TfrmObject* owner, int mode, int group)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint), OwnerForm(owner), FMode(mode) {
  setObjectName(QStringLiteral("frmRedoLog"));
  setWindowTitle(QStringLiteral("REDOログファイル追加"));
  auto* v = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  // Numeric fields accept only digits, and the empty text also matches \d*, so whether a value was
  // given is left to RedoLogAddStatement.
  const auto digits = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(110);
    return e;
  };
  txtGroup = digits("txtGroup");
  txtThread = digits("txtThread");
  txtFileName = new QLineEdit(this);
  txtFileName->setObjectName(QStringLiteral("txtFileName"));
  txtFileName->setMinimumWidth(300);
  txtSize = digits("txtSize");
  cmbSize = new QComboBox(this);
  cmbSize->setObjectName(QStringLiteral("cmbSize"));
  cmbSize->addItems({QStringLiteral("TB"), QStringLiteral("GB"), QStringLiteral("MB"), QStringLiteral("KB"), QStringLiteral("B")});
  cmbSize->setCurrentText(QStringLiteral("KB"));
  chkReuse = new QCheckBox(QStringLiteral("既存のファイルを再利用する"), this);
  chkReuse->setObjectName(QStringLiteral("chkReuse"));
  g->addWidget(new QLabel(QStringLiteral("GROUP番号"), this), 0, 0);
  g->addWidget(txtGroup, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("THREAD番号"), this), 1, 0);
  g->addWidget(txtThread, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("ファイル名"), this), 2, 0);
  g->addWidget(txtFileName, 2, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("サイズ"), this), 3, 0);
  auto* sh = new QHBoxLayout;
  sh->addWidget(txtSize);
  sh->addWidget(cmbSize);
  sh->addStretch(1);
  g->addLayout(sh, 3, 1, 1, 3);
  g->addWidget(chkReuse, 4, 1, 1, 3);
  v->addLayout(g);
  auto* bh = new QHBoxLayout;
  bh->addStretch(1);
  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  bh->addWidget(btnOk);
  bh->addWidget(btnCancel);
  v->addLayout(bh);
  btnOk->setDefault(true);
  connect(btnOk, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnOkClick(); }); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The same nonzero G_nAcsPoint test is repeated in Input(), so the dialog and the statement
  // builder agree on the cloud case.
  const bool cloud = owner && owner->G_nAcsPoint != 0;
  if (FMode == 1) {
    if (cloud)
      for (QWidget* w : {static_cast<QWidget*>(txtGroup), static_cast<QWidget*>(txtThread),
                         static_cast<QWidget*>(txtFileName), static_cast<QWidget*>(chkReuse)})
        w->setEnabled(false);
  } else {
    // Group text must be set before the field is disabled; Input() still reads disabled fields, so
    // the preset group reaches the statement.
    txtGroup->setText(QString::number(group));
    for (QWidget* w : {static_cast<QWidget*>(txtGroup), static_cast<QWidget*>(txtThread), static_cast<QWidget*>(txtSize),
                       static_cast<QWidget*>(cmbSize)})
      w->setEnabled(false);
  }
  ui::MakeRoomForTitle(*this, windowTitle());
}

// Raw, unvalidated texts, disabled fields included; an untouched thread field arrives as an empty
// string.
TRedoLogInput TfrmRedoLog::Input() const {
  TRedoLogInput in;
  in.mode = FMode;
  in.managedCloud = OwnerForm && OwnerForm->G_nAcsPoint != 0;
  in.group = txtGroup->text();
  in.thread = txtThread->text();
  in.fileName = txtFileName->text();
  in.size = txtSize->text();
  in.unit = cmbSize->currentText();
  in.reuse = chkReuse->isChecked();
  return in;
}

// All checks live in RedoLogAddStatement; only the two fields it can name get focus back, any
// other error leaves the focus where it was.
void TfrmRedoLog::btnOkClick() {
  const TRedoLogStatement s = RedoLogAddStatement(Input());
  if (!s.error.isEmpty()) {
    AppMessageBox(s.error, ui::MB_OK | ui::MB_ICONWARNING);
    if (s.focus == TRedoLogStatement::FileName) txtFileName->setFocus();
    else if (s.focus == TRedoLogStatement::Size) txtSize->setFocus();
    return;
  }
  // a failure is shown and the dialog stays with its entries
  OwnerForm->ExecuteSQL(s.sql);
  accept();
}

}  // namespace kx::monitor
