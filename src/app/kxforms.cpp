#include "app/kxforms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "app/images.h"
#include "app/mainwin.h"
#include "app/objectlink.h"
#include "common/ctrlsettings.h"
#include "common/kxcommondata.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx {

namespace {
// Depth-first over the window's children in creation order.
void walk(QObject* o, const std::function<void(QObject*)>& fn) {
  for (QObject* c : o->children()) {
    fn(c);
    walk(c, fn);
  }
}
}  // namespace

TkxForm::TkxForm(QObject* owner, QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  if (owner) {
    if (auto* list = dynamic_cast<IObjectListWindow*>(owner)) {
      FOwnerForm = list;
    } else if (owner == frmMain()) {
      FOwnerForm = frmMain()->CurrentLink();
    } else if (auto* form = qobject_cast<TkxForm*>(owner)) {
      FOwnerForm = form->FOwnerForm;
    }
  }
  // Ctrl+PgUp/PgDn switch pages and never reach the focused control.
  auto* prev = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this);
  prev->setContext(Qt::WidgetWithChildrenShortcut);
  connect(prev, &QShortcut::activated, this, [this] { pageStep(-1); });
  auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this);
  next->setContext(Qt::WidgetWithChildrenShortcut);
  connect(next, &QShortcut::activated, this, [this] { pageStep(1); });
}

TkxForm::~TkxForm() {
  if (L_SELFINSTANCE_VALUE && ConectionMgr) ConectionMgr->L_prcRemoveHandle(L_SELFINSTANCE_VALUE);
  if (FTaskButton) {
    delete FTaskButton;
    FTaskButton = nullptr;
  }
}

void TkxForm::InitForm() {
  FUseLowerName = kxOption.UseLowerName;
  FPageControl = nullptr;
  walk(this, [this](QObject* o) {
    if (FUseLowerName) o->setProperty("CharCase", 0);  // no forced upper case
    // Every program editor of the window takes the user's editor settings.
    if (o->inherits("kx::TkxMemo")) ApplyControlSettings(static_cast<QWidget*>(o));
    if (!FPageControl) {
      if (auto* t = qobject_cast<QTabWidget*>(o)) FPageControl = t;
    }
  });
  if (FOwnerForm) emit ownerFormChanged(FOwnerForm);
  LoadLayout();
}

TfrmObject* TkxForm::OwnerForm() const { return FOwnerForm ? FOwnerForm->Self() : nullptr; }

void TkxForm::SetOwnerForm(IObjectListWindow* form) {
  if (form == FOwnerForm) return;
  FOwnerForm = form;
  emit ownerFormChanged(form);
}

void TkxForm::SetObjType(int value) {
  if (value == FObjType) return;
  FObjType = value;
  SetFormIcon(value);
}

void TkxForm::SetIsNew(bool value) {
  FIsNew = value;
  ChangedIsNew();
}

QString TkxForm::TaskCaption() const { return FTaskButton ? FTaskButton->text() : QString(); }

void TkxForm::SetTaskCaption(const QString& value) {
  if (!FTaskButton) return;
  QString v = value;
  if (v.size() > 12) v = v.left(12) + QStringLiteral("…");
  FTaskButton->setText(v);
}

void TkxForm::CreateTaskButton() {
  TfrmMain* m = frmMain();
  if (!FTaskButton) {
    FTaskButton = new QToolButton();
    FTaskButton->setCheckable(true);
    FTaskButton->setAutoExclusive(true);
    FTaskButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FTaskButton->setFixedSize(104, 24);
    connect(FTaskButton, &QToolButton::clicked, this, [this] {
      FTaskButton->setChecked(true);
      if (TfrmMain* mm = frmMain()) {
        for (QMdiSubWindow* s : mm->MdiArea()->subWindowList())
          if (s->widget() == this) {
            if (s->isMinimized()) s->showNormal();
            mm->MdiArea()->setActiveSubWindow(s);
          }
      }
      show();
      raise();
    });
  }
  FTaskButton->setToolTip(windowTitle());
  const int key = WindowKey(this);
  FTaskButton->setProperty("Tag", key);
  if (FOwnerForm) {
    L_SELFINSTANCE_VALUE = key;
    if (ConectionMgr) ConectionMgr->L_prcAddHandle(key, FOwnerForm->MYSID());
  }
  if (FObjType) FTaskButton->setIcon(app::MainImage(FObjType));
  if (m && m->tolTask()) {
    QAction* a = m->tolTask()->addWidget(FTaskButton);
    a->setVisible(true);
  }
  FTaskButton->setChecked(true);
}

void TkxForm::SetFormIcon(int imageIndex) {
  setWindowIcon(app::MainImage(imageIndex));
  if (FTaskButton) FTaskButton->setIcon(app::MainImage(imageIndex));
}

QString TkxForm::GetSchemaPrefix(const QString& schema, const QString& compareSchema) const {
  auto qualify = [&]() -> QString {
    if (schema.trimmed().isEmpty()) return QString();
    return QuoteName(schema) + QStringLiteral(".");
  };
  if (SourceMode == smShow) return qualify();
  switch (ScriptOption.Owner) {
    case 0:
      return qualify();
    case 1:
      if (!FOwnerForm || schema.trimmed() != FOwnerForm->UserName()) return qualify();
      return QString();
    case 2:
      if (schema.trimmed() != compareSchema.trimmed()) return qualify();
      return QString();
    default:
      return QString();
  }
}

void TkxForm::SelectOwnerConnection() {
  if (!FOwnerForm) return;
  if (FTaskButton) FTaskButton->setProperty("Tag", WindowKey(FOwnerForm->Widget()));
  try {
    TfrmMain* m = frmMain();
    if (!m) return;
    for (int i = 0; i < m->ConnectionCount(); ++i) {
      IObjectListWindow* l = m->ConnectionAt(i);
      if (l && l->MYSID() == FOwnerForm->MYSID()) {
        m->SetConnectionIndex(i);
        break;
      }
    }
  } catch (const std::exception&) {
    ui::ModalRequest r;
    r.kind = ui::ModalRequest::Kind::MessageBox;
    r.caption = ui::applicationTitle();
    r.text = QStringLiteral("Databaseコネクション表示の切り替えに失敗しました。");
    r.flags = ui::MB_OK | ui::MB_ICONWARNING;
    ui::show(r);
  }
}

void TkxForm::CopyConnectionList(QComboBox* combo) const {
  TfrmMain* m = frmMain();
  if (!m || !combo) return;
  QSignalBlocker block(combo);
  combo->clear();
  int sel = -1;
  for (int i = 0; i < m->ConnectionCount(); ++i) {
    IObjectListWindow* l = m->ConnectionAt(i);
    combo->addItem(l->ConnectionKey(), QVariant::fromValue(reinterpret_cast<quintptr>(l)));
    if (sel < 0 && FOwnerForm && l->MYSID() == FOwnerForm->MYSID()) sel = i;
  }
  combo->setCurrentIndex(sel);
}

bool TkxForm::CloseQuery() {
  bool result = CanCloseForm();
  if (FModified) {
    ui::ModalRequest r;
    r.kind = ui::ModalRequest::Kind::MessageBox;
    r.caption = ui::applicationTitle();
    r.text = QStringLiteral("情報が変更されています。コンパイルしますか？");
    r.flags = ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION;
    const int answer = ui::show(r);
    if (answer == ui::IDCANCEL) {
      result = false;
    } else if (answer == ui::IDYES) {
      try {
        Compile(this);
      } catch (const EAbort&) {
      }
      if (FModified) result = false;
    }
  }
  if (result) SaveLayout();
  return result;
}

void TkxForm::pageStep(int delta) {
  if (!FPageControl || FPageControl->count() <= 1) return;
  const int n = FPageControl->count();
  FPageControl->setFocus();
  FPageControl->setCurrentIndex((FPageControl->currentIndex() + delta + n) % n);
}

bool TkxForm::event(QEvent* e) {
  if (e->type() == ui::WM_DBCHANGE) {
    ui::guarded([this] { DBChange(this); });
    return true;
  }
  if (e->type() == ui::WM_RELOAD) {
    ui::guarded([this] { Reload(this); });
    return true;
  }
  if (e->type() == QEvent::WindowActivate) Activated();
  return QWidget::event(e);
}

void TkxForm::Activated() {
  if (TfrmMain* m = frmMain(); m && FOwnerForm) m->SelectConnection(FOwnerForm);
  if (FTaskButton) FTaskButton->setChecked(true);
}

void TkxForm::changeEvent(QEvent* e) {
  if (e->type() == QEvent::WindowTitleChange && FTaskButton) FTaskButton->setToolTip(windowTitle());
  QWidget::changeEvent(e);
}

void TkxForm::closeEvent(QCloseEvent* e) {
  bool ok = FClosing;
  if (!ok) try {
    ok = CloseQuery();
  } catch (const EAbort&) {
    ok = false;
  } catch (...) {
    ui::KxApplication::handleException(std::current_exception());
    ok = false;
  }
  if (!ok) {
    e->ignore();
    return;
  }
  if (L_SELFINSTANCE_VALUE && ConectionMgr) {
    ConectionMgr->L_prcRemoveHandle(L_SELFINSTANCE_VALUE);
    L_SELFINSTANCE_VALUE = 0;
  }
  e->accept();
}

}  // namespace kx
