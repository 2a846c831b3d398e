#include "editor/macrolist.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QSaveFile>
#include <QWidget>

namespace kx {

TkxMacroList& MacroList() {
  static TkxMacroList list;
  return list;
}

void TkxMacroList::BeginRec() {
  if (FStatus == msRecording || FStatus == msRunning) return;
  FEvents.clear();
  FFromFile = false;
  FStatus = msRecording;
}

void TkxMacroList::EndRec() {
  if (FStatus == msRecording) FStatus = msWaiting;
}

void TkxMacroList::CancelRec() {
  if (FStatus != msRecording) return;
  EndRec();
  FEvents.clear();
  FStatus = msNone;
}

void TkxMacroList::CancelExec() {
  if (FStatus == msRunning) FStatus = msWaiting;
}

namespace {
quint8 macrolistState(Qt::KeyboardModifiers m, Qt::KeyboardModifier which) {
  return (m & which) ? macrofile::kKeyIsDown : 0;
}
Qt::KeyboardModifiers macrolistModifiers(const TKeyMacroData& d) {
  Qt::KeyboardModifiers m;
  if (d.Shift & macrofile::kKeyIsDown) m |= Qt::ShiftModifier;
  if (d.Ctrl & macrofile::kKeyIsDown) m |= Qt::ControlModifier;
  if (d.Alt & macrofile::kKeyIsDown) m |= Qt::AltModifier;
  return m;
}
}  // namespace

void TkxMacroList::Record(const QKeyEvent& e) {
  if (FStatus != msRecording || e.type() != QEvent::KeyPress) return;
  const Qt::KeyboardModifiers m = e.modifiers();
  TKeyMacroData d;
  d.Shift = macrolistState(m, Qt::ShiftModifier);
  d.Ctrl = macrolistState(m, Qt::ControlModifier);
  d.Alt = macrolistState(m, Qt::AltModifier);
  const int vk = macrofile::VirtualKeyOfQtKey(e.key());
  d.KeyData = macrofile::KeyDataOf(vk, e.count(), e.isAutoRepeat());
  if (vk != 0) {
    d.Msg = macrofile::kKeyDown;
    d.CharCode = quint16(vk);
    FEvents.push_back(d);
  }
  // The characters a key types (control characters are the key's own work).
  if (!(m & (Qt::ControlModifier | Qt::AltModifier))) {
    for (QChar c : e.text()) {
      if (c.unicode() < 0x20 || c.unicode() == 0x7F) continue;
      d.Msg = macrofile::kChar;
      d.CharCode = c.unicode();
      FEvents.push_back(d);
    }
  }
}

void TkxMacroList::RecordText(const QString& text) {
  if (FStatus != msRecording) return;
  for (QChar c : text) {
    TKeyMacroData d;
    d.Msg = macrofile::kImeChar;
    d.CharCode = c.unicode();
    d.KeyData = 1;
    FEvents.push_back(d);
  }
}

void TkxMacroList::Exec(QWidget* target, const std::function<bool(const QKeySequence&)>& shortcut) {
  if (!target || FEvents.empty() || FStatus != msWaiting) return;
  FStatus = msRunning;
  const auto events = FEvents;
  for (const TKeyMacroData& d : events) {
    const Qt::KeyboardModifiers m = macrolistModifiers(d);
    if (d.Msg == macrofile::kKeyDown) {
      const int key = macrofile::QtKeyOfVirtualKey(d.CharCode);
      if (key != 0 && shortcut && shortcut(QKeySequence(QKeyCombination(m, Qt::Key(key))))) {
        // A command's shortcut fired.
      } else if (key != 0) {
        // Keys that type a control character carry it, as the platform sends them.
        QString text;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) text = QStringLiteral("\r");
        else if (key == Qt::Key_Tab) text = QStringLiteral("\t");
        else if (key == Qt::Key_Backspace) text = QStringLiteral("\b");
        QKeyEvent press(QEvent::KeyPress, key, m, text, (d.KeyData & (1 << 30)) != 0);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, m, text);
        QApplication::sendEvent(target, &release);
      }
    } else if (d.Msg == macrofile::kChar || d.Msg == macrofile::kImeChar) {
      // Control characters came with their key.
      if (d.CharCode >= 0x20 && d.CharCode != 0x7F) {
        QKeyEvent e(QEvent::KeyPress, 0, d.Msg == macrofile::kImeChar ? Qt::NoModifier : m,
                    QString(QChar(char16_t(d.CharCode))));
        QApplication::sendEvent(target, &e);
      }
    }
    if (FStatus != msRunning) break;  // the editor went away
  }
  FStatus = msWaiting;
}

bool TkxMacroList::SaveToFile(const QString& path) {
  if (FEvents.empty()) return true;
  EndRec();
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  const QByteArray data = macrofile::Format(FEvents);
  if (f.write(data) != data.size()) return false;
  return f.commit();
}

bool TkxMacroList::LoadFromFile(const QString& path) {
  FLoadError.clear();
  BeginRec();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    EndRec();
    FLoadError = f.errorString();
    return false;
  }
  const macrofile::TParseResult r = macrofile::Parse(f.readAll());
  if (!r.Ok) {
    FEvents.clear();
    EndRec();
    FLoadError = r.Error;
    return false;
  }
  for (const TKeyMacroData& d : r.Records) FEvents.push_back(d);
  EndRec();
  FFromFile = !r.Records.empty();
  if (FEvents.empty()) FLoadError = QStringLiteral("キーマクロがありません。");
  return !FEvents.empty();
}

}  // namespace kx
