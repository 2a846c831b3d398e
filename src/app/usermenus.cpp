// The Tool menu's user commands and reports, built from the documents of the
// common data folder, and the home-page submenu.
#include <QAction>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include "app/apphooks.h"
#include "app/kxinfo.h"
#include "app/mainwin_p.h"
#include "app/objectlink.h"
#include "app/usermenus.h"
#include "common/kxfolders.h"
#include "platform/ui/kxui.h"

namespace kx {

namespace app {

namespace {
std::function<int(const QString&)>& reportKindLookup() {
  static std::function<int(const QString&)> fn;
  return fn;
}

// A sub-folder found without regard to case.
QString findFolder(const QString& base, const QString& name) {
  QDir dir(base);
  for (const QString& e : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    if (e.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(e);
  return QString();
}

QStringList listDocuments(const QString& folder, const QString& ext) {
  QStringList out;
  if (folder.isEmpty()) return out;
  QDir dir(folder);
  // Plain files only; hidden ones are not listed.
  for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
    if (fi.suffix().compare(ext, Qt::CaseInsensitive) != 0) continue;
    out << fi.filePath();
  }
  return out;
}

void sortNames(QList<UserMenuEntry>& list) {
  std::stable_sort(list.begin(), list.end(), [](const UserMenuEntry& a, const UserMenuEntry& b) {
    return QString::localeAwareCompare(a.Name.toLower(), b.Name.toLower()) < 0;
  });
}
}  // namespace

bool ReadKxDoc(const QString& path, const QString& element, double missingVersion, QDomElement* out) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  QDomDocument doc;
  if (!doc.setContent(&f)) return false;
  const QDomElement root = doc.documentElement();
  if (root.tagName() != QStringLiteral("KXDOC")) return false;
  double version = missingVersion;
  if (root.hasAttribute(QStringLiteral("KXDOC-VERSION"))) {
    bool ok = false;
    version = root.attribute(QStringLiteral("KXDOC-VERSION")).toDouble(&ok);
    if (!ok) return false;
  }
  if (version > 2) return false;
  for (QDomNode n = root.firstChild(); !n.isNull(); n = n.nextSibling()) {
    if (n.isElement() && n.toElement().tagName() == element) {
      *out = n.toElement();
      return true;
    }
  }
  return false;
}

namespace {
int intAttr(const QDomElement& e, const char* name) {
  bool ok = false;
  const int v = e.attribute(QString::fromLatin1(name)).toInt(&ok);
  return ok ? v : 0;
}
}  // namespace

QList<UserMenuEntry> ReadUserCommands(const QString& commonFolder) {
  QList<UserMenuEntry> list;
  for (const QString& path : listDocuments(findFolder(commonFolder, QStringLiteral("USERCMD")), QStringLiteral("cmd"))) {
    UserMenuEntry e;
    e.Path = path;
    e.Name = QFileInfo(path).completeBaseName();
    QDomElement el;
    if (ReadKxDoc(path, QStringLiteral("USERCMD"), 0, &el)) {
      e.Seq = intAttr(el, "SEQ");
      e.ShortCut = intAttr(el, "SHORTCUT");
    }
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

QList<UserMenuEntry> ReadReports(const QString& commonFolder) {
  QList<UserMenuEntry> list;
  for (const QString& path : listDocuments(findFolder(commonFolder, QStringLiteral("xlsdef")), QStringLiteral("def"))) {
    UserMenuEntry e;
    e.Path = path;
    e.Name = QFileInfo(path).completeBaseName();
    QDomElement el;
    if (ReadKxDoc(path, QStringLiteral("XLSDEF"), 99.9, &el)) {
      const int kind = reportKindLookup() ? reportKindLookup()(el.attribute(QStringLiteral("TYPE"))) : 0;
      if (kind > 0) e.Tag = intAttr(el, "OUTPUTTYPE") + 1;
    }
    list << e;
  }
  sortNames(list);
  return list;
}

QString FindUserCommandFile(const QString& commonFolder, const QString& name) {
  const QStringList docs = listDocuments(findFolder(commonFolder, QStringLiteral("USERCMD")), QStringLiteral("cmd"));
  for (const QString& path : docs)
    if (QFileInfo(path).completeBaseName() == name) return path;
  for (const QString& path : docs)
    if (QFileInfo(path).completeBaseName().compare(name, Qt::CaseInsensitive) == 0) return path;
  return QString();
}

void SetReportKindLookup(std::function<int(const QString&)> fn) { reportKindLookup() = std::move(fn); }

// Key code plus 8192 Shift, 16384 Ctrl, 32768 Alt -> a key sequence.
QKeySequence ShortCutToKey(int code) {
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
void clearAbove(QMenu* menu, QAction* separator) {
  while (!menu->actions().isEmpty() && menu->actions().first() != separator) {
    QAction* a = menu->actions().first();
    menu->removeAction(a);
    delete a;
  }
}
}  // namespace

void TfrmMain::SetCommandList() {
  clearAbove(d_->mnuCommandMenu, d_->mnuTB1);
  const QList<app::UserMenuEntry> list = app::ReadUserCommands(CommonDataFolder());
  for (const app::UserMenuEntry& e : list) {
    auto* a = new QAction(e.Name, this);
    a->setShortcut(app::ShortCutToKey(e.ShortCut));
    a->setData(e.Tag);
    a->setProperty("shortCutCode", e.ShortCut);
    d_->mnuCommandMenu->insertAction(d_->mnuTB1, a);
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
  for (int i = lists.size() - 1; i >= 0; --i) lists[i]->SetCommandList();
}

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
  if (!app::HomePageAddress().isEmpty())
    d_->mnuHelpHomePage->addAction(Action(QStringLiteral("actHelpHomePageTop")));
  if (!app::FaqPageAddress().isEmpty())
    d_->mnuHelpHomePage->addAction(Action(QStringLiteral("actHelpHomePageFAQ")));
}

}  // namespace kx
