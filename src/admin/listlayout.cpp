/*
 * Shared helpers for the admin list windows. They export a list to a workbook, keep each window's
 * size in the registry under its GUI key, and build the actions, tab pages, toolbar buttons and
 * database chooser the windows use. The last two functions ask the main window whether an open
 * window of the same class and caption exists, and add new windows as MDI children, or show them
 * on their own when there is no main window.
 */
#include "admin/listlayout.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <QDate>

#include "admin/adminlists.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "platform/ui/kxui.h"
#include "platform/xlsx/xlsxbook.h"

namespace kx::admin {

namespace {
QString layoutKey(const QString& guiKey) { return kProductKey + QStringLiteral("\\GUI\\") + guiKey; }
}  // namespace

// Proposes ExcelDir + prefix + the date as yyyyMMdd + the extension, made unique. The extension is
// the lowercased option, or .xlsx when the option is empty. collect runs only once a usable name
// is settled, and restoreStatus runs after both a successful write and a workbook error.
void SaveListWorkbook(QWidget* parent, const QString& prefix,
                      const std::function<void(QStringList& captions, QList<QStringList>& rows)>& collect,
                      const std::function<void()>& restoreStatus) {
  QString ext = kxOption.ExcelExt.toLower();
  if (ext.isEmpty()) ext = QStringLiteral(".xlsx");
  const QString proposed =
      GetUniqueFileName(kxOption.ExcelDir + prefix + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + ext);
  const QString chosen = ui::getSaveFileName(parent, QStringLiteral("名前を付けて保存"), proposed,
                                             QStringLiteral("Excelファイル(*.xlsx);;すべてのファイル(*.*)"));
  if (chosen.isEmpty()) return;
  // The chosen name is combined with the extension; an empty result means no usable name was
  // given.
  const QString target = ListWorkbookName(chosen, ext);
  if (target.isEmpty()) {
    AppMessageBox(QStringLiteral("ファイル名を入力して下さい。"), ui::MB_ICONWARNING);
    return;
  }
  QStringList captions;
  QList<QStringList> rows;
  collect(captions, rows);
  try {
    ui::WaitCursor wait;
    WriteListWorkbook(target, captions, rows);
  } catch (const xlsx::EXlsxError&) {
    restoreStatus();
    AppMessageBox(QStringLiteral("Microsoft Excel が必要です。"), ui::MB_ICONWARNING);
    return;
  }
  restoreStatus();
  AppMessageBox(QStringLiteral("ファイルに出力しました。"), ui::MB_ICONINFORMATION);
}

// The stored size is applied only in the normal window state, and a key that does not open changes
// nothing.
void LoadListLayout(QWidget* w, const QString& guiKey) {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(layoutKey(guiKey), true)) return;
  if (!w->isMaximized() && !w->isMinimized())
    w->resize(r.GetInteger(QStringLiteral("Width"), w->width()), r.GetInteger(QStringLiteral("Height"), w->height()));
  r.CloseKey();
}

// The key is closed even when the window is maximized or minimized and nothing is written.
void SaveListLayout(const QWidget* w, const QString& guiKey) {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(layoutKey(guiKey), true)) return;
  if (!w->isMaximized() && !w->isMinimized()) {
    r.WriteInteger(QStringLiteral("Width"), w->width());
    r.WriteInteger(QStringLiteral("Height"), w->height());
  }
  r.CloseKey();
}

QAction* MakeListAction(QObject* owner, const char* name, const QString& caption, const QString& hint, int image) {
  auto* a = new QAction(caption, owner);
  a->setObjectName(QLatin1String(name));
  if (!hint.isEmpty()) {
    a->setToolTip(hint);
    a->setStatusTip(hint);
  }
  if (image >= 0) a->setIcon(app::ActionImage(image));
  return a;
}

// Actions whose widget is not a QToolButton, such as added widgets, are skipped.
void WidenToolButtons(QToolBar* bar, int minWidth) {
  for (QAction* a : bar->actions())
    if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a))) b->setMinimumWidth(minWidth);
}

// Callers fill the page through its zero-margin vertical layout.
QWidget* AddListPage(QTabWidget* pages, const char* name, const QString& caption, int image) {
  auto* page = new QWidget(pages);
  page->setObjectName(QLatin1String(name));
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  pages->addTab(page, app::MainImage(image), caption);
  return page;
}

// The combo's object name is always cmbDBName, whatever labelName is, and the combo never takes
// keyboard focus.
QComboBox* AddDatabaseChooser(QToolBar* bar, const char* labelName, const QString& caption) {
  auto* label = new QLabel(caption, bar);
  label->setObjectName(QLatin1String(labelName));
  bar->addWidget(label);
  auto* c = new QComboBox(bar);
  c->setObjectName(QStringLiteral("cmbDBName"));
  c->setMinimumWidth(181);
  c->setFocusPolicy(Qt::NoFocus);
  bar->addWidget(c);
  return c;
}

// False also when there is no main window.
bool ListWindowCameForward(const QMetaObject& kind, const QString& caption) {
  TfrmMain* m = frmMain();
  return m && m->FindWindow(kind, caption, true);
}

void ShowListChild(QWidget* w) {
  if (TfrmMain* m = frmMain()) m->AddChildWindow(w);
  else w->show();
}

}  // namespace kx::admin
