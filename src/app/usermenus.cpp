// The Tool menu's user commands and reports, built from the documents of the
// common data folder, and the home-page submenu.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include "app/apphooks.h"
#include "app/kxinfo.h"
#include "app/mainwin_p.h"
#include "app/objectlink.h"
#include "app/usermenus.h"
#include "common/kxdoc.h"
#include "common/kxfolders.h"
#include "platform/ui/kxui.h"

namespace kx {

namespace app {

namespace {
// A function-local static, so the lookup exists before any registration; until SetReportKindLookup
// is called it is empty, and every report keeps tag 0.
std::function<int(const QString&)>& reportKindLookup() {
  static std::function<int(const QString&)> fn;
  return fn;
}

// Stable, locale-aware order of the lower-cased names, so names that differ only in case keep
// their listing order.
void sortNames(QList<UserMenuEntry>& list) {
  std::stable_sort(list.begin(), list.end(), [](const UserMenuEntry& a, const UserMenuEntry& b) {
    return QString::localeAwareCompare(a.Name.toLower(), b.Name.toLower()) < 0;
  });
}
}  // namespace

// Each USERCMD document becomes an entry named after its file. The entries are sorted by name
// first and then by SEQ below.
QList<UserMenuEntry> ReadUserCommands(const QString& commonFolder) {
  QList<UserMenuEntry> list;
  for (const QString& path : kxdoc::ListDocuments(commonFolder, QStringLiteral("USERCMD"), QStringLiteral("cmd"))) {
    UserMenuEntry e;
    e.Path = path;
    e.Name = kxdoc::DocumentName(path);
    // The menu counts an absent or unreadable version as 0 and lists a file
    // it cannot read with sequence 0 and no shortcut.
    const kxdoc::Document doc = kxdoc::Read(path, QStringLiteral("USERCMD"), 0);
    if (doc.ok()) {
      const kxdoc::Element el = doc.first();
      e.Seq = el.intValue(QStringLiteral("SEQ"));
      e.ShortCut = el.intValue(QStringLiteral("SHORTCUT"));
    }
    // Commands carry their SEQ as the action data that TfrmMain::SetCommandList sets.
    e.Tag = e.Seq;
    list << e;
  }
  sortNames(list);
  // Exchange sort by SEQ: fixes the order of equal numbers as the menu always had it.
  for (int i = 0; i + 1 < list.size(); ++i)
    for (int j = i + 1; j < list.size(); ++j)
      if (list[j].Seq < list[i].Seq) std::swap(list[i], list[j]);
  return list;
}

// Reports stay in name order. A report's tag stays 0 unless the registered lookup maps its TYPE to
// a kind above 0; then it is OUTPUTTYPE + 1, e.g. OUTPUTTYPE 1 gives 2.
QList<UserMenuEntry> ReadReports(const QString& commonFolder) {
  QList<UserMenuEntry> list;
  for (const QString& path : kxdoc::ListDocuments(commonFolder, QStringLiteral("xlsdef"), QStringLiteral("def"))) {
    UserMenuEntry e;
    e.Path = path;
    e.Name = kxdoc::DocumentName(path);
    const kxdoc::Document doc = kxdoc::Read(path, QStringLiteral("XLSDEF"));
    if (doc.ok()) {
      const kxdoc::Element el = doc.first();
      const int kind = reportKindLookup() ? reportKindLookup()(el.value(QStringLiteral("TYPE"))) : 0;
      if (kind > 0) e.Tag = el.intValue(QStringLiteral("OUTPUTTYPE")) + 1;
    }
    list << e;
  }
  sortNames(list);
  return list;
}

// RunUserCommand uses the same lookup as the menu listing, so a command is found in the same way
// it was listed.
QString FindUserCommandFile(const QString& commonFolder, const QString& name) {
  return kxdoc::FindDocument(commonFolder, QStringLiteral("USERCMD"), name, QStringLiteral("cmd"));
}

void SetReportKindLookup(std::function<int(const QString&)> fn) { reportKindLookup() = std::move(fn); }

// Key code plus 8192 Shift, 16384 Ctrl, 32768 Alt -> a key sequence.
QKeySequence ShortCutToKey(int code) {
  // Zero or a negative code means no shortcut. Only the low byte is the key: digits and letters
  // map to themselves, 0x70 to 0x87 to F1 to F24, plus Delete, Insert, Return and Space, and any
  // other key gives no shortcut. Example: 16384 + 0x41 = 16449 is Ctrl+A, and 8192 + 0x71 = 8305
  // is Shift+F2.
  if (code <= 0) return QKeySequence();
  const int vk = code & 0xFF;
  int key = 0;
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) key = vk;
  else if (vk >= 0x70 && vk <= 0x87) key = Qt::Key_F1 + (vk - 0x70);
  else if (vk == 0x2E) key = Qt::Key_Delete;
  else if (vk == 0x2D) key = Qt::Key_Insert;
  else if (vk == 0x0D) key = Qt::Key_Return;
  else if (vk == 0x20) key = Qt::Key_Space;
  else return QKeySequence();
  int mods = 0;
  if (code & 8192) mods |= Qt::SHIFT;
  if (code & 16384) mods |= Qt::CTRL;
  if (code & 32768) mods |= Qt::ALT;
  return QKeySequence(key | mods);
}

}  // namespace app

namespace {
// Deletes every action before the separator, and their connections go with them; if the separator
// is not in the menu, the whole menu is emptied.
void clearAbove(QMenu* menu, QAction* separator) {
  while (!menu->actions().isEmpty() && menu->actions().first() != separator) {
    QAction* a = menu->actions().first();
    menu->removeAction(a);
    delete a;
  }
}
}  // namespace

// The main menu is rebuilt first, because each object window's SetCommandList copies from it.
void TfrmMain::SetCommandList() {
  clearAbove(d_->mnuCommandMenu, d_->mnuTB1);
  const QList<app::UserMenuEntry> list = app::ReadUserCommands(CommonDataFolder());
  for (const app::UserMenuEntry& e : list) {
    auto* a = new QAction(e.Name, this);
    a->setShortcut(app::ShortCutToKey(e.ShortCut));
    a->setData(e.Tag);
    a->setProperty("shortCutCode", e.ShortCut);
    d_->mnuCommandMenu->insertAction(d_->mnuTB1, a);
    // Runs against the current object window, and a click with no window does nothing; any
    // exception, such as the EAbort of an unknown command, is caught here.
    connect(a, &QAction::triggered, this, [this, a] {
      IObjectListWindow* c = CurrentLink();
      if (!c) return;
      try {
        c->UserCommandClick(a);
      } catch (...) {
      }
    });
  }
  const QList<IObjectListWindow*> lists = ObjectWindows();
  // Each open object window then recopies the rebuilt menu.
  for (int i = lists.size() - 1; i >= 0; --i) lists[i]->SetCommandList();
}

// Same rebuild as SetCommandList for the report menu, with each entry's tag as its action data.
void TfrmMain::SetReportList() {
  clearAbove(d_->mnuReportMenu, d_->mnuTB2);
  const QList<app::UserMenuEntry> list = app::ReadReports(CommonDataFolder());
  for (const app::UserMenuEntry& e : list) {
    auto* a = new QAction(e.Name, this);
    a->setData(e.Tag);
    d_->mnuReportMenu->insertAction(d_->mnuTB2, a);
    connect(a, &QAction::triggered, this, [this, a] {
      IObjectListWindow* c = CurrentLink();
      if (!c) return;
      try {
        c->ReportClick(a);
      } catch (...) {
      }
    });
  }
  const QList<IObjectListWindow*> lists = ObjectWindows();
  for (int i = lists.size() - 1; i >= 0; --i) lists[i]->SetReportList();
}

void TfrmMain::SetHomePage() {
  d_->mnuHelpHomePage->clear();
  // Each entry is added only when its address is set; with neither address, the submenu stays
  // empty.
  if (!app::HomePageAddress().isEmpty())
    d_->mnuHelpHomePage->addAction(Action(QStringLiteral("actHelpHomePageTop")));
  if (!app::FaqPageAddress().isEmpty())
    d_->mnuHelpHomePage->addAction(Action(QStringLiteral("actHelpHomePageFAQ")));
}

}  // namespace kx
