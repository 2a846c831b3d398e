/*
 * Edits a longer text in a modal dialog built around the program's editor control, with OK, Cancel
 * and two helper buttons whose visibility comes from the two global flags. ShowWindow restores the
 * last geometry from the registry, loads the text, runs the dialog, copies the text back only on
 * OK and then stores the geometry again whatever the result. FormatJson backs the JSON button and
 * works character by character on the editor text.
 */
#include "sqlexec/longtextdlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "common/kxreg.h"
#include "platform/ui/modal.h"
#include "sqlexec/memoseam.h"

namespace kx {

// Read by ShowWindow, which shows or hides the matching button from these flags each time it opens
// the dialog.
bool ShowIdentityButton = false;
bool ShowJsonShapingButton = false;

namespace {
// Registry key under the product key that holds the dialog's Left, Top, Width and Height.
const QString kMemoLayoutKey = kProductKey + QStringLiteral("\\GUI\\COMMENT");
}

QString FormatJson(const QString& text) {
  // Only CR LF pairs are removed; a lone LF survives and is copied into the output.
  const QString src = QString(text).replace(QLatin1String("\r\n"), QString());
  const QString unit = QStringLiteral("    ");
  QString out;
  int depth = 0;
  QChar prev;
  bool inString = false, escaped = false;
  // Traced on {"a":1,"b":[2]}, this gives six lines: {, "a": 1, and "b": [ indented 4, then 2
  // indented 8, ] indented 4, and } at the margin.
  for (QChar c : src) {
    // Inside a string every character is copied unchanged, blanks included; escaped follows a
    // backslash so that an escaped quote does not end the string.
    if (inString) {
      out += c;
      if (escaped) escaped = false;
      else if (c == u'\\') escaped = true;
      else if (c == u'"') inString = false;
      prev = c;
      continue;
    }
    if (c == u' ') continue;
    // Depth rises one character late, when prev is the opener, so an empty {} goes to depth 1 and
    // back to 0 and comes out as { and } on two lines with no indent.
    if (prev == u'{' || prev == u'[') ++depth;
    // The depth > 0 test keeps a stray closer from driving depth below zero.
    if ((c == u'}' || c == u']') && depth > 0) --depth;
    if (prev == u'{' || prev == u'[' || prev == u',' || c == u'}' || c == u']') {
      out += QLatin1String("\r\n");
      for (int i = 0; i < depth; ++i) out += unit;
    }
    out += c;
    if (c == u':') out += u' ';
    if (c == u'"') inString = true;
    prev = c;
  }
  return out;
}

TfrmMemo::TfrmMemo(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmMemo"));
  setWindowTitle(QStringLiteral("文字列の編集"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  resize(392, 266);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(5, 5, 5, 5);
  txtComment = NewMemoEditor(this);
  txtComment->setObjectName(QStringLiteral("txtComment"));
  txtComment->Caret().FreeCaret = false;
  txtComment->Caret().NextLine = true;
  txtComment->Leftbar().SetVisible(false);
  txtComment->Ruler().SetVisible(false);
  txtComment->Marks().RetMark.SetVisible(true);
  lay->addWidget(txtComment, 1);
  auto* row = new QHBoxLayout;
  row->addStretch();
  btnIdentity = new QPushButton(QStringLiteral("IDENTITY"), this);
  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  btnJsonShaping = new QPushButton(QStringLiteral("JSON整形"), this);
  // With autoDefault off, no button becomes the default button when it takes focus.
  for (QPushButton* b : {btnIdentity, btnOk, btnCancel, btnJsonShaping}) {
    b->setAutoDefault(false);
    row->addWidget(b);
  }
  row->addStretch();
  lay->addLayout(row);
  btnIdentity->setObjectName(QStringLiteral("btnIdentity"));
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnJsonShaping->setObjectName(QStringLiteral("btnJsonShaping"));
  // The codes 1 and 2 passed to done are the values ShowWindow reports for OK and Cancel.
  connect(btnOk, &QPushButton::clicked, this, [this] { done(1); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
  connect(btnIdentity, &QPushButton::clicked, this, &TfrmMemo::btnIdentityClick);
  connect(btnJsonShaping, &QPushButton::clicked, this, &TfrmMemo::btnJsonShapingClick);
}

void TfrmMemo::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Moves the caret to the end once the dialog is visible; ShowWindow also does this before
  // running it.
  MemoCaretToEnd(txtComment);
}

void TfrmMemo::btnIdentityClick() { MemoReplaceSelection(txtComment, QStringLiteral("GENERATED AS IDENTITY")); }

// MemoText with true keeps CR LF, which FormatJson strips before adding its own CR LF breaks.
void TfrmMemo::btnJsonShapingClick() { SetMemoText(txtComment, FormatJson(MemoText(txtComment, true))); }

int TfrmMemo::ShowWindow(QString& AComment, bool i_bReadOnly) {
  TfrmMemo dlg;
  {
    TkxRegistry reg;
    // If the key is missing, the size set in the constructor stays; each missing value falls back
    // to the matching part of the current geometry.
    if (reg.OpenKeyReadOnly(kMemoLayoutKey)) {
      const QRect g = dlg.geometry();
      dlg.setGeometry(reg.GetInteger(QStringLiteral("Left"), g.left()), reg.GetInteger(QStringLiteral("Top"), g.top()),
                      reg.GetInteger(QStringLiteral("Width"), g.width()), reg.GetInteger(QStringLiteral("Height"), g.height()));
    }
  }
  // With OK disabled and the editor read-only, the dialog can only end with result 2.
  if (i_bReadOnly) {
    dlg.btnOk->setEnabled(false);
    dlg.txtComment->SetReadOnly(true);
  }
  SetMemoText(dlg.txtComment, AComment);
  MemoCaretToEnd(dlg.txtComment);
  dlg.btnIdentity->setVisible(ShowIdentityButton);
  dlg.btnJsonShaping->setVisible(ShowJsonShapingButton);
  int r = ui::execDialog(dlg);
  // Any code other than 1, such as one from closing the window, becomes 2, so callers see only 1
  // or 2.
  if (r != 1) r = 2;
  // The edited text comes back with CR LF only when the text passed in contained a CR LF;
  // otherwise it uses LF line ends.
  if (r == 1) AComment = MemoText(dlg.txtComment, AComment.contains(QLatin1String("\r\n")));
  TkxRegistry reg;
  // The geometry is written after every run, whether or not OK was pressed.
  if (reg.OpenKey(kMemoLayoutKey, true)) {
    const QRect g = dlg.geometry();
    reg.WriteInteger(QStringLiteral("Left"), g.left());
    reg.WriteInteger(QStringLiteral("Top"), g.top());
    reg.WriteInteger(QStringLiteral("Width"), g.width());
    reg.WriteInteger(QStringLiteral("Height"), g.height());
  }
  return r;
}

}  // namespace kx
