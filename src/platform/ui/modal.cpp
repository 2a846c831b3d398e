#include "platform/ui/modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QGridLayout>
#include <QRegularExpressionValidator>

namespace kx::ui {
namespace {
ModalResponder* g_responder = nullptr;
QString g_title;

QMessageBox::Icon iconFor(unsigned flags) {
  switch (flags & 0x70) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

struct ButtonSpec { QString text; int id; };

QList<ButtonSpec> buttonsFor(unsigned flags) {
  switch (flags & 0x7) {
    case MB_OKCANCEL: return {{QStringLiteral("OK"), IDOK}, {QStringLiteral("キャンセル"), IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{QStringLiteral("中止(&A)"), IDABORT}, {QStringLiteral("再試行(&R)"), IDRETRY},
              {QStringLiteral("無視(&I)"), IDIGNORE}};
    case MB_YESNOCANCEL:
      return {{QStringLiteral("はい(&Y)"), IDYES}, {QStringLiteral("いいえ(&N)"), IDNO},
              {QStringLiteral("キャンセル"), IDCANCEL}};
    case MB_YESNO: return {{QStringLiteral("はい(&Y)"), IDYES}, {QStringLiteral("いいえ(&N)"), IDNO}};
    case MB_RETRYCANCEL:
      return {{QStringLiteral("再試行(&R)"), IDRETRY}, {QStringLiteral("キャンセル"), IDCANCEL}};
    default: return {{QStringLiteral("OK"), IDOK}};
  }
}

int showRealMessage(ModalRequest& r) {
  QMessageBox box(iconFor(r.flags), r.caption, r.text, QMessageBox::NoButton,
                  QApplication::activeWindow());
  const auto specs = buttonsFor(r.flags);
  QList<QPushButton*> buttons;
  for (const auto& s : specs) buttons << box.addButton(s.text, QMessageBox::ActionRole);
  const int defIndex = static_cast<int>((r.flags >> 8) & 0x3);
  box.setDefaultButton(nullptr);
  if (defIndex < buttons.size()) box.setDefaultButton(buttons[defIndex]);
  // Escape closes with Cancel when there is one, else the only button.
  for (int i = 0; i < specs.size(); ++i)
    if (specs[i].id == IDCANCEL || specs.size() == 1) box.setEscapeButton(buttons[i]);
  QList<QCheckBox*> boxes;
  if (r.kind == ModalRequest::Kind::MessageWithChecks && !r.checkCaptions.isEmpty()) {
    auto* host = new QWidget(&box);
    auto* lay = new QVBoxLayout(host);
    lay->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < r.checkCaptions.size(); ++i) {
      auto* cb = new QCheckBox(r.checkCaptions[i], host);
      cb->setObjectName(QStringLiteral("Check%1").arg(i));
      cb->setChecked(i < r.checks.size() && r.checks[i]);
      lay->addWidget(cb);
      boxes << cb;
    }
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
      grid->addWidget(host, grid->rowCount(), 0, 1, grid->columnCount());
  }
  box.exec();
  int result = IDCLOSE;
  for (int i = 0; i < buttons.size(); ++i)
    if (box.clickedButton() == buttons[i]) result = specs[i].id;
  if (result == IDCLOSE && r.kind == ModalRequest::Kind::MessageBox) {
    result = (r.flags & 0x7) == MB_OK ? IDOK : IDCANCEL;
  }
  for (int i = 0; i < boxes.size(); ++i) {
    if (i < r.checks.size()) r.checks[i] = boxes[i]->isChecked();
  }
  return result;
}

int showRealInput(ModalRequest& r) {
  QDialog dlg(QApplication::activeWindow());
  dlg.setWindowTitle(r.caption);
  auto* lay = new QVBoxLayout(&dlg);
  auto* label = new QLabel(r.text, &dlg);
  label->setWordWrap(true);
  lay->addWidget(label);
  QLineEdit* edit = nullptr;
  QComboBox* combo = nullptr;
  if (r.kind == ModalRequest::Kind::ComboQuery) {
    combo = new QComboBox(&dlg);
    combo->addItems(r.items);
    combo->setCurrentIndex(r.itemIndex);
    lay->addWidget(combo);
  } else {
    edit = new QLineEdit(r.value, &dlg);
    edit->setMaxLength(r.isNumber ? 9 : 255);
    if (r.isNumber) {
      const QString pattern = r.allowMinus ? QStringLiteral("-?[0-9]*\\.?[0-9]*")
                                           : QStringLiteral("[0-9]*\\.?[0-9]*");
      edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    }
    edit->selectAll();
    lay->addWidget(edit);
  }
  QList<QCheckBox*> boxes;
  for (int i = 0; i < r.checkCaptions.size(); ++i) {
    auto* cb = new QCheckBox(r.checkCaptions[i], &dlg);
    cb->setObjectName(QStringLiteral("Check%1").arg(i));
    cb->setChecked(i < r.checks.size() && r.checks[i]);
    lay->addWidget(cb);
    boxes << cb;
  }
  auto* bb = new QDialogButtonBox(&dlg);
  bb->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
  bb->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  QObject::connect(bb, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(bb, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  lay->addWidget(bb);
  if (dlg.exec() != QDialog::Accepted) return IDCANCEL;
  if (combo) {
    r.itemIndex = combo->currentIndex();
  } else {
    r.value = edit->text();
    for (int i = 0; i < boxes.size(); ++i)
      if (i < r.checks.size()) r.checks[i] = boxes[i]->isChecked();
  }
  return IDOK;
}

int showRealFile(ModalRequest& r) {
  QWidget* parent = QApplication::activeWindow();
  if (r.folderMode) {
    r.value = QFileDialog::getExistingDirectory(parent, r.caption, r.value);
  } else if (r.saveMode) {
    r.value = QFileDialog::getSaveFileName(parent, r.caption, r.value, r.items.join(QStringLiteral(";;")));
  } else {
    r.value = QFileDialog::getOpenFileName(parent, r.caption, r.value, r.items.join(QStringLiteral(";;")));
  }
  return r.value.isEmpty() ? IDCANCEL : IDOK;
}
}  // namespace

ModalResponder* setResponder(ModalResponder* r) {
  ModalResponder* old = g_responder;
  g_responder = r;
  return old;
}

ModalResponder* responder() { return g_responder; }

QString applicationTitle() {
  if (!g_title.isEmpty()) return g_title;
  return QApplication::applicationDisplayName();
}

void setApplicationTitle(const QString& title) {
  g_title = title;
  QApplication::setApplicationDisplayName(title);
}

int show(ModalRequest& r) {
  if (r.caption.isEmpty() && r.kind != ModalRequest::Kind::Dialog) r.caption = applicationTitle();
  if (g_responder) return g_responder->respond(r);
  // Let pending repaints happen before the box appears.
  QApplication::processEvents();
  switch (r.kind) {
    case ModalRequest::Kind::MessageBox:
    case ModalRequest::Kind::MessageWithChecks: return showRealMessage(r);
    case ModalRequest::Kind::InputQuery:
    case ModalRequest::Kind::ComboQuery: return showRealInput(r);
    case ModalRequest::Kind::FileDialog: return showRealFile(r);
    case ModalRequest::Kind::Dialog: return r.dialog ? r.dialog->exec() : QDialog::Rejected;
  }
  return IDCANCEL;
}

int execDialog(QDialog& dialog) {
  ModalRequest r;
  r.kind = ModalRequest::Kind::Dialog;
  r.dialog = &dialog;
  r.dialogName = dialog.objectName();
  r.caption = dialog.windowTitle();
  if (g_responder) {
    // Give the dialog its show-time setup (showEvent handlers) as exec() would.
    dialog.setAttribute(Qt::WA_DontShowOnScreen, false);
    dialog.show();
    QApplication::processEvents();
    int rc = g_responder->respond(r);
    dialog.hide();
    return rc;
  }
  return dialog.exec();
}

QString getOpenFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter) {
  ModalRequest r;
  r.kind = ModalRequest::Kind::FileDialog;
  r.caption = caption;
  r.value = dir;
  if (!filter.isEmpty()) r.items = filter.split(QStringLiteral(";;"));
  return show(r) == IDOK ? r.value : QString();
}

QString getSaveFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter) {
  ModalRequest r;
  r.kind = ModalRequest::Kind::FileDialog;
  r.saveMode = true;
  r.caption = caption;
  r.value = dir;
  if (!filter.isEmpty()) r.items = filter.split(QStringLiteral(";;"));
  return show(r) == IDOK ? r.value : QString();
}

QString getExistingDirectory(QWidget*, const QString& caption, const QString& dir) {
  ModalRequest r;
  r.kind = ModalRequest::Kind::FileDialog;
  r.folderMode = true;
  r.caption = caption;
  r.value = dir;
  return show(r) == IDOK ? r.value : QString();
}

}  // namespace kx::ui
