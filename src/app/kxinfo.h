#pragma once
// The information notice: whether a notice newer than the one last opened
// is on the maker's web server (marks "KXトコ(&I)"), and opening it.
// The addresses are settings under the product key, empty by default: with
// an empty address nothing is checked or opened.
#include <QDateTime>
#include <QString>

namespace kx {
class TfrmMain;
namespace app {

QString InfoNoticeAddress();  // value "InfoNoticeURL"
QString InfoPageAddress();    // value "InfoPageURL"
QString HomePageAddress();    // value "HomePageURL"
QString FaqPageAddress();     // value "FaqPageURL"

// Decides from the stored time of the last opened notice (a null time: none
// stored) and the server's answer whether the notice is new. A file whose
// size and time are both zero does not exist.
struct NoticeState {
  bool exists = false;
  bool isNew = false;
};
NoticeState EvaluateNotice(const QDateTime& seen, const QDateTime& fileTime, qint64 fileSize);

// Starts the check when the option CheckInternet is on and an address is set.
// The request runs asynchronously with a time-out; the result marks the menu item.
void StartInfoCheck(TfrmMain* main);
// Applies a check result to the main window (also used by tests).
void ApplyInfoResult(TfrmMain* main, bool connected, const QDateTime& fileTime, qint64 fileSize);
// "KXトコ(&I)": records the notice as seen and opens the information page.
void OpenInfoPage(TfrmMain* main);

}  // namespace app
}  // namespace kx
