#pragma once
// Help requests of every window: with a help folder beside the program the
// page for the context opens in the desktop browser; without one nothing
// happens.
#include <QObject>
#include <QPoint>
#include <QUrl>
#include <functional>

namespace kx {

class THTMLHelp : public QObject {
  Q_OBJECT
 public:
  enum Command { HELP_CONTEXT = 1, HELP_CONTENTS = 3, HELP_CONTEXTPOPUP = 8, HELP_FINDER = 11, HELP_SETPOPUP_POS = 13 };

  explicit THTMLHelp(QObject* owner = nullptr);

  // Always false. CallHelp is set false when the request was taken here.
  bool OnApplicationHelp(quint16 command, qintptr data, bool& callHelp);
  // Folder of the help pages ("<program folder>help/" unless set).
  QString HelpFolder() const;
  void SetHelpFolder(const QString& folder) { folder_ = folder; }
  QPoint PopupPos() const { return popupPos_; }
  // How a page is opened (the desktop browser; tests replace it).
  std::function<bool(const QUrl&)> OpenUrl;

 private:
  QString pageFor(qintptr context) const;
  QString folder_;
  QPoint popupPos_;
};

}  // namespace kx
