/*
 * Maps help commands to local HTML pages. A context number opens "<number>.html" from the help
 * folder, falling back to index.html. Contents and finder requests open index.html through the
 * replaceable OpenUrl.
 */
#include "common/htmlhelp.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include "common/kxfolders.h"

namespace kx {

THTMLHelp::THTMLHelp(QObject* owner) : QObject(owner) {
  OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

QString THTMLHelp::HelpFolder() const {
  if (!folder_.isEmpty()) return folder_.endsWith(QLatin1Char('/')) ? folder_ : folder_ + QLatin1Char('/');
  return ProgramFolder() + QStringLiteral("help/");
}

QString THTMLHelp::pageFor(qintptr context) const {
  const QDir dir(HelpFolder());
  const QString page = dir.filePath(QStringLiteral("%1.html").arg(qint64(context)));
  // Context 42 gives "42.html" when that file exists; zero, negative or missing pages give
  // index.html.
  if (context > 0 && QFileInfo::exists(page)) return page;
  return dir.filePath(QStringLiteral("index.html"));
}

bool THTMLHelp::OnApplicationHelp(quint16 command, qintptr data, bool& callHelp) {
  // Without a help folder callHelp is left untouched; otherwise it is cleared for every command,
  // unknown ones included.
  if (!QFileInfo(HelpFolder()).isDir()) return false;
  callHelp = false;
  switch (command) {
    case HELP_CONTEXT:
    case HELP_CONTEXTPOPUP:
      if (OpenUrl) OpenUrl(QUrl::fromLocalFile(pageFor(data)));
      break;
    case HELP_CONTENTS:
    case HELP_FINDER:
      if (OpenUrl) OpenUrl(QUrl::fromLocalFile(QDir(HelpFolder()).filePath(QStringLiteral("index.html"))));
      break;
    case HELP_SETPOPUP_POS:
      // The low 16 bits give x and the bits above give y: data 0x00C80064 stores (100, 200).
      popupPos_ = QPoint(int(data & 0xFFFF), int(data >> 16));
      break;
    default:
      break;
  }
  return false;
}

}  // namespace kx
