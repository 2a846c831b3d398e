#include "editor/macrolist.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSaveFile>
#include <QWidget>

namespace kx {

TkxMacroList& MacroList() {
  static TkxMacroList list;
  return list;
}

void TkxMacroList::BeginRec() {
  FEvents.clear();
  FStatus = msRecording;
}

void TkxMacroList::EndRec() {
  if (FStatus == msRecording) FStatus = FEvents.empty() ? msNone : msWaiting;
}

void TkxMacroList::CancelRec() {
  if (FStatus != msRecording) return;
  FEvents.clear();
  FStatus = msNone;
}

void TkxMacroList::Record(const QKeyEvent& e) {
  if (FStatus != msRecording) return;
  TkxMacroEvent m;
  m.Type = e.type() == QEvent::KeyPress ? 1 : 2;
  m.Key = e.key();
  m.Modifiers = static_cast<int>(e.modifiers());
  m.Char = e.text().isEmpty() ? 0 : e.text()[0].unicode();
  m.AutoRepeat = e.isAutoRepeat() ? 1 : 0;
  m.Count = e.count();
  FEvents.push_back(m);
}

void TkxMacroList::RecordText(const QString& text) {
  if (FStatus != msRecording) return;
  for (QChar c : text) FEvents.push_back({3, 0, 0, c.unicode(), 0, 1});
}

void TkxMacroList::Exec(QWidget* target) {
  if (!target || FEvents.empty() || FStatus == msRecording || FStatus == msRunning) return;
  FStatus = msRunning;
  FCancel = false;
  const auto events = FEvents;
  for (const auto& m : events) {
    if (FCancel) break;
    QString text = m.Char ? QString(QChar(char16_t(m.Char))) : QString();
    if (m.Type == 3) {
      QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, text);
      QApplication::sendEvent(target, &e);
    } else {
      QKeyEvent e(m.Type == 1 ? QEvent::KeyPress : QEvent::KeyRelease, m.Key,
                  Qt::KeyboardModifiers(m.Modifiers), text, m.AutoRepeat != 0, ushort(m.Count));
      QApplication::sendEvent(target, &e);
    }
  }
  FStatus = msWaiting;
}

bool TkxMacroList::SaveToFile(const QString& path) const {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  for (const auto& m : FEvents) {
    QByteArray line = QStringLiteral("\"%1\",\"%2\",\"%3\",\"%4\",\"%5\",\"%6\"\r\n")
                          .arg(m.Type).arg(m.Key).arg(m.Modifiers).arg(m.Char).arg(m.AutoRepeat).arg(m.Count)
                          .toLatin1();
    if (f.write(line) != line.size()) return false;
  }
  return f.commit();
}

bool TkxMacroList::LoadFromFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  std::vector<TkxMacroEvent> events;
  for (QByteArray line : f.readAll().split('\n')) {
    line = line.trimmed();
    if (line.isEmpty()) continue;
    QList<QByteArray> fields = line.split(',');
    if (fields.size() != 6) return false;
    int v[6];
    for (int i = 0; i < 6; ++i) {
      QByteArray t = fields[i].trimmed();
      if (t.size() >= 2 && t.startsWith('"') && t.endsWith('"')) t = t.mid(1, t.size() - 2);
      bool ok = false;
      v[i] = t.toInt(&ok);
      if (t.isEmpty() || !ok) return false;
    }
    events.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
  }
  FEvents = std::move(events);
  FStatus = FEvents.empty() ? msNone : msWaiting;
  return true;
}

}  // namespace kx
