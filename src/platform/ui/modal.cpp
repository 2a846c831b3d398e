#include "platform/ui/modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QStyle>
#include <QValidator>

#include <algorithm>
#include <memory>
#include <cmath>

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

// The message dialog with check boxes knows four kinds only: error,
// question, warning, and information for everything else.
QMessageBox::Icon checksIconFor(unsigned flags) {
  switch (flags & 0x30) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    default: return QMessageBox::Information;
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

// 1 for the first button, up to 4 for MB_DEFBUTTON4.
int defaultButtonNumber(unsigned flags) { return static_cast<int>((flags >> 8) & 0x3) + 1; }

// Gives the focus back to where it was when the box went away.
class FocusKeeper {
 public:
  FocusKeeper() : window_(QApplication::activeWindow()), focus_(QApplication::focusWidget()) {}
  ~FocusKeeper() {
    if (window_) window_->activateWindow();
    if (focus_) focus_->setFocus(Qt::OtherFocusReason);
  }
 private:
  QPointer<QWidget> window_;
  QPointer<QWidget> focus_;
};

// The standard message box: the buttons of the flags, the default button
// of the flags (the first one when the flags name a button that is not there).
int showRealMessage(ModalRequest& r) {
  FocusKeeper keep;
  QMessageBox box(iconFor(r.flags), r.caption, r.text, QMessageBox::NoButton,
                  QApplication::activeWindow());
  box.setObjectName(QStringLiteral("kxMessageBox"));
  const auto specs = buttonsFor(r.flags);
  QList<QPushButton*> buttons;
  for (const auto& s : specs) {
    QPushButton* b = box.addButton(s.text, QMessageBox::ActionRole);
    b->setObjectName(QStringLiteral("Button%1").arg(s.id));
    buttons << b;
  }
  const int n = defaultButtonNumber(r.flags);
  QPushButton* def = n <= buttons.size() ? buttons[n - 1] : buttons[0];
  box.setDefaultButton(def);
  def->setFocus();
  // Escape (and the close box) answer Cancel when there is one, or the only button.
  for (int i = 0; i < specs.size(); ++i)
    if (specs[i].id == IDCANCEL || specs.size() == 1) box.setEscapeButton(buttons[i]);
  MakeRoomForTitle(box, r.caption);
  box.exec();
  for (int i = 0; i < buttons.size(); ++i)
    if (box.clickedButton() == buttons[i]) return specs[i].id;
  return (r.flags & 0x7) == MB_OK ? IDOK : IDCANCEL;
}

// The message dialog with one check box per option under its text. The
// default-button group picks the n-th button; when there are fewer buttons
// no button is the default. Every check state is written back, whichever
// way the dialog closed. Results other than 1 to 7 become 8.
int showRealMessageWithChecks(ModalRequest& r) {
  FocusKeeper keep;
  QDialog dlg(QApplication::activeWindow());
  dlg.setObjectName(QStringLiteral("kxMessageDialog"));
  dlg.setWindowTitle(r.caption);
  MakeRoomForTitle(dlg, r.caption);
  auto* outer = new QVBoxLayout(&dlg);
  auto* top = new QHBoxLayout;
  outer->addLayout(top);
  auto* icon = new QLabel(&dlg);
  icon->setObjectName(QStringLiteral("Image"));
  const QMessageBox::Icon kind = checksIconFor(r.flags);
  QStyle::StandardPixmap sp = QStyle::SP_MessageBoxInformation;
  if (kind == QMessageBox::Critical) sp = QStyle::SP_MessageBoxCritical;
  else if (kind == QMessageBox::Question) sp = QStyle::SP_MessageBoxQuestion;
  else if (kind == QMessageBox::Warning) sp = QStyle::SP_MessageBoxWarning;
  const int iconSize = dlg.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dlg);
  icon->setPixmap(dlg.style()->standardIcon(sp, nullptr, &dlg).pixmap(iconSize, iconSize));
  icon->setAlignment(Qt::AlignTop);
  icon->setProperty("kxIcon", int(kind));
  top->addWidget(icon);
  auto* right = new QVBoxLayout;
  top->addLayout(right, 1);
  auto* label = new QLabel(r.text, &dlg);
  label->setObjectName(QStringLiteral("Message"));
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  right->addWidget(label);
  QList<QCheckBox*> boxes;
  for (int i = 0; i < r.checkCaptions.size(); ++i) {
    auto* cb = new QCheckBox(r.checkCaptions[i], &dlg);
    cb->setObjectName(QStringLiteral("Check%1").arg(i));
    cb->setChecked(i < r.checks.size() && r.checks[i]);
    right->addWidget(cb);
    boxes << cb;
  }
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  outer->addLayout(row);
  const auto specs = buttonsFor(r.flags);
  QList<QPushButton*> buttons;
  int result = 8;
  for (const auto& s : specs) {
    auto* b = new QPushButton(s.text, &dlg);
    b->setObjectName(QStringLiteral("Button%1").arg(s.id));
    b->setAutoDefault(false);
    const int id = s.id;
    QObject::connect(b, &QPushButton::clicked, &dlg, [&dlg, &result, id] {
      result = id;
      dlg.done(id);
    });
    row->addWidget(b);
    buttons << b;
  }
  row->addStretch(1);
  const int n = defaultButtonNumber(r.flags);
  QPushButton* def = nullptr;
  if (n == 1) def = buttons[0];
  else if (n <= buttons.size()) def = buttons[n - 1];
  if (def) {
    def->setDefault(true);
    def->setFocus();
    // The default comes first in the tab order; the ones before it go last.
    QWidget* prev = def;
    for (int i = n; i < buttons.size(); ++i) {
      QWidget::setTabOrder(prev, buttons[i]);
      prev = buttons[i];
    }
    for (int i = 0; i < n - 1; ++i) {
      QWidget::setTabOrder(prev, buttons[i]);
      prev = buttons[i];
    }
  }
  // Escape answers Cancel, else No, else OK, as the message dialog does.
  int escapeId = IDOK;
  for (const auto& s : specs)
    if (s.id == IDCANCEL) escapeId = IDCANCEL;
  if (escapeId != IDCANCEL)
    for (const auto& s : specs)
      if (s.id == IDNO) escapeId = IDNO;
  QObject::connect(&dlg, &QDialog::rejected, &dlg, [&result, escapeId, &dlg] {
    if (result == 8 && dlg.property("kxEscape").toBool()) result = escapeId;
  });
  class EscapeFilter : public QObject {
   public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
        o->setProperty("kxEscape", true);
      return false;
    }
  } escapeFilter;
  dlg.installEventFilter(&escapeFilter);
  dlg.exec();
  for (int i = 0; i < boxes.size() && i < r.checks.size(); ++i) r.checks[i] = boxes[i]->isChecked();
  return (result >= 1 && result <= 7) ? result : 8;
}

// Keeps the number box to digits, one point (the last one typed stays) and,
// when allowed, one leading minus.
class NumberFilter : public QValidator {
 public:
  NumberFilter(bool allowMinus, QObject* parent) : QValidator(parent), allowMinus_(allowMinus) {}
  State validate(QString& input, int& pos) const override {
    QString out;
    bool point = false, minus = false;
    for (int i = input.size() - 1; i >= 0; --i) {
      const QChar c = input[i];
      if (c == QLatin1Char('-')) minus = true;
      if (c == QLatin1Char('.')) {
        if (point) continue;
        point = true;
        out.prepend(c);
      } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
        out.prepend(c);
      }
    }
    if (minus && allowMinus_) out.prepend(QLatin1Char('-'));
    if (out != input) {
      pos = std::clamp(pos - static_cast<int>(input.size() - out.size()), 0, static_cast<int>(out.size()));
      input = out;
    }
    return Acceptable;
  }
 private:
  bool allowMinus_;
};

// The input form, laid out in dialog units of its font: a prompt, an edit
// (or a fixed drop-down list), check boxes under it, OK and Cancel.
int showRealInput(ModalRequest& r) {
  FocusKeeper keep;
  QDialog dlg(QApplication::activeWindow());
  dlg.setObjectName(r.kind == ModalRequest::Kind::ComboQuery ? QStringLiteral("kxComboQuery")
                                                              : QStringLiteral("kxInputQuery"));
  dlg.setWindowTitle(r.caption);
  dlg.setWindowFlags((dlg.windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
  const QFontMetrics fm(dlg.font());
  const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const int X = fm.horizontalAdvance(sample) / 52;
  const int Y = fm.height();
  auto du = [](int a, int unit, int b) { return static_cast<int>(std::lround(double(a) * unit / b)); };
  const int formWidth = du(180, X, 4);
  auto* label = new QLabel(r.text, &dlg);
  label->setObjectName(QStringLiteral("Prompt"));
  label->setWordWrap(true);
  const int maxW = du(164, X, 4);
  const QRect textRect = fm.boundingRect(QRect(0, 0, maxW, 100000), Qt::TextWordWrap, r.text);
  label->setGeometry(du(8, X, 4), du(8, Y, 8), std::min(maxW, std::max(textRect.width(), 1)) + 2,
                     std::max(textRect.height(), Y));
  const int editTop = label->y() + label->height() + 5;
  QLineEdit* edit = nullptr;
  QComboBox* combo = nullptr;
  QWidget* field = nullptr;
  if (r.kind == ModalRequest::Kind::ComboQuery) {
    combo = new QComboBox(&dlg);
    combo->setObjectName(QStringLiteral("Combo"));
    combo->setEditable(false);
    combo->addItems(r.items);
    combo->setCurrentIndex(r.itemIndex);
    field = combo;
  } else {
    edit = new QLineEdit(&dlg);
    edit->setObjectName(QStringLiteral("Edit"));
    edit->setMaxLength(r.isNumber ? 9 : 255);
    if (r.isNumber) edit->setValidator(new NumberFilter(r.allowMinus, edit));
    edit->setText(r.value);
    edit->selectAll();
    field = edit;
  }
  const int fieldHeight = std::max(20, field->sizeHint().height());
  field->setGeometry(label->x(), editTop, maxW, fieldHeight);
  int t = editTop + fieldHeight + 2;
  QList<QCheckBox*> boxes;
  if (edit) {
    for (int i = 0; i < r.checkCaptions.size(); ++i) {
      auto* cb = new QCheckBox(r.checkCaptions[i], &dlg);
      cb->setObjectName(QStringLiteral("Check%1").arg(i));
      cb->setChecked(i < r.checks.size() && r.checks[i]);
      const int h = cb->sizeHint().height();
      cb->setGeometry(edit->x(), t, formWidth - edit->x(), h);
      t += h;
      boxes << cb;
    }
    if (!boxes.isEmpty()) t -= 9;
  }
  const int bw = du(50, X, 4);
  const int bh = std::max(du(14, Y, 8), 0);
  const int bt = t + 14;
  auto* ok = new QPushButton(QStringLiteral("OK"), &dlg);
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setGeometry(du(38, X, 4), bt, bw, bh);
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("キャンセル"), &dlg);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  cancel->setGeometry(du(92, X, 4), bt, bw, bh);
  QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
  dlg.setFixedSize(formWidth, cancel->y() + cancel->height() + 13);
  field->setFocus();
  if (dlg.exec() != QDialog::Accepted) return IDCANCEL;
  if (combo) {
    r.itemIndex = combo->currentIndex();
  } else {
    r.value = edit->text();
    for (int i = 0; i < boxes.size() && i < r.checks.size(); ++i) r.checks[i] = boxes[i]->isChecked();
  }
  return IDOK;
}

// Qt's file list formats dates and sizes in the system locale and names
// folders through a translation Qt's Japanese texts lack: the list is shown
// through this proxy instead.
class JapaneseFileList : public QIdentityProxyModel {
 public:
  explicit JapaneseFileList(QObject* parent) : QIdentityProxyModel(parent) {}
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole && index.column() >= 1 && index.column() <= 3) {
      if (auto* files = qobject_cast<QFileSystemModel*>(sourceModel())) {
        const QModelIndex src = mapToSource(index);
        const QLocale ja(QLocale::Japanese, QLocale::Japan);
        const bool dir = files->isDir(src);
        switch (index.column()) {
          case 1: return dir ? QString() : ja.formattedDataSize(files->size(src));
          case 2:
            if (dir) return QStringLiteral("フォルダー");
            break;
          case 3: return ja.toString(files->lastModified(src), QStringLiteral("yyyy/MM/dd HH:mm"));
        }
      }
    }
    return QIdentityProxyModel::data(index, role);
  }
};

int showRealFile(ModalRequest& r) {
  QWidget* parent = QApplication::activeWindow();
  if (r.folderMode) {
    r.value = QFileDialog::getExistingDirectory(parent, r.caption, r.value);
    return r.value.isEmpty() ? IDCANCEL : IDOK;
  }
  std::unique_ptr<QFileDialog> dlg(CreateFileDialog(parent, r.caption, r.value, r.items, r.saveMode, r.itemIndex));
  if (r.saveMode && !r.confirmOverwrite) dlg->setOption(QFileDialog::DontConfirmOverwrite);
  r.value = dlg->exec() == QDialog::Accepted ? dlg->selectedFiles().value(0) : QString();
  r.itemIndex = int(r.items.indexOf(dlg->selectedNameFilter()));
  return r.value.isEmpty() ? IDCANCEL : IDOK;
}
}  // namespace

ModalResponder* setResponder(ModalResponder* r) {
  ModalResponder* old = g_responder;
  g_responder = r;
  return old;
}

ModalResponder* responder() { return g_responder; }

void MakeRoomForTitle(QWidget& w, const QString& title) {
  if (title.isEmpty()) return;
  const int want = w.fontMetrics().horizontalAdvance(title) + 140;  // title-bar buttons and margins
  if (auto* grid = qobject_cast<QGridLayout*>(w.layout())) {
    // A message box sizes itself from its layout and ignores a minimum width.
    grid->addItem(new QSpacerItem(want, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
  } else {
    w.setMinimumWidth(std::max(w.minimumWidth(), want));
  }
}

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
    case ModalRequest::Kind::MessageBox: return showRealMessage(r);
    case ModalRequest::Kind::MessageWithChecks: return showRealMessageWithChecks(r);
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

QStringList FileFilterList(const QString& filter) {
  if (filter.isEmpty()) return {};
  if (!filter.contains(u'|')) return filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
  // Windows form: description and pattern list alternate
  const QStringList parts = filter.split(u'|');
  static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
      const QString t = p.trimmed();
      patterns << (t == QLatin1String("*.*") ? QStringLiteral("*") : t);
    }
    QString caption = parts[i];
    caption.remove(trailingPatterns);
    out << caption + u'(' + patterns.join(u' ') + u')';
  }
  return out;
}

QFileDialog* CreateFileDialog(QWidget* parent, const QString& caption, const QString& path, const QStringList& filters,
                              bool save, int selected) {
  auto* dlg = new QFileDialog(parent, caption, path);
  // Qt's own dialog, so that the list, its filters and its texts are the program's
  dlg->setOption(QFileDialog::DontUseNativeDialog);
  dlg->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
  dlg->setProxyModel(new JapaneseFileList(dlg));
  dlg->setNameFilters(filters);
  dlg->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (selected >= 0 && selected < filters.size()) dlg->selectNameFilter(filters.at(selected));
  if (save) {
    // A name typed without an extension gets the chosen filter's before the
    // overwrite question, so the file asked about is the file written.
    auto suffixOf = [](const QString& f) {
      static const QRegularExpression ext(QStringLiteral("\\*\\.([A-Za-z0-9_]+)"));
      const QRegularExpressionMatch m = ext.match(f);
      return m.hasMatch() ? m.captured(1) : QString();
    };
    dlg->setDefaultSuffix(suffixOf(dlg->selectedNameFilter()));
    QObject::connect(dlg, &QFileDialog::filterSelected, dlg, [dlg, suffixOf](const QString& f) {
      dlg->setDefaultSuffix(suffixOf(f));
    });
  }
  return dlg;
}

QString getOpenFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter) {
  ModalRequest r;
  r.kind = ModalRequest::Kind::FileDialog;
  r.caption = caption;
  r.value = dir;
  r.items = FileFilterList(filter);
  return show(r) == IDOK ? r.value : QString();
}

QString getSaveFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter) {
  ModalRequest r;
  r.kind = ModalRequest::Kind::FileDialog;
  r.saveMode = true;
  r.caption = caption;
  r.value = dir;
  r.items = FileFilterList(filter);
  return show(r) == IDOK ? r.value : QString();
}

QString getSaveFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter,
                        int& filterIndex, bool confirmOverwrite) {
  ModalRequest r;
  r.kind = ModalRequest::Kind::FileDialog;
  r.saveMode = true;
  r.confirmOverwrite = confirmOverwrite;
  r.caption = caption;
  r.value = dir;
  r.itemIndex = filterIndex;
  r.items = FileFilterList(filter);
  if (show(r) != IDOK) return QString();
  filterIndex = r.itemIndex;
  return r.value;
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
