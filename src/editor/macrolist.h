#pragma once
// The keyboard-macro recorder shared by all editors: records key presses and
// typed characters, plays them back to an editor, and keeps them in a file
// of one line per event, six double-quoted integers each.
#include <QString>
#include <functional>
#include <vector>

#include "editor/core/macrofile.h"

class QKeyEvent;
class QKeySequence;
class QWidget;

namespace kx {

enum TkxMacroStatus { msNone = 0, msRecording = 1, msWaiting = 2, msRunning = 3 };

using TKeyMacroData = macrofile::TKeyMacroData;

class TkxMacroList {
 public:
  TkxMacroStatus Status() const { return FStatus; }
  int Count() const { return static_cast<int>(FEvents.size()); }
  const std::vector<TKeyMacroData>& Events() const { return FEvents; }
  void Add(const TKeyMacroData& d) { FEvents.push_back(d); }
  void Clear() { FEvents.clear(); }

  // Starts recording (the previous macro is dropped); nothing while
  // recording or playing.
  void BeginRec();
  // Stops recording; the macro waits to be played.
  void EndRec();
  // Drops what was being recorded.
  void CancelRec();
  // A key press (a key going down and, for a printable key, its character).
  void Record(const QKeyEvent& e);
  // Characters committed by the input method.
  void RecordText(const QString& text);
  // Sends the recorded events to the widget. A key that shortcut(key) takes
  // (a command's shortcut) fires it instead, as when typed.
  void Exec(QWidget* target, const std::function<bool(const QKeySequence&)>& shortcut = {});
  void CancelExec();

  // Writes the file; false when it cannot be written. An empty macro writes nothing.
  bool SaveToFile(const QString& path);
  // Reads a file: the events follow those of a recording in progress. A file
  // of another shape leaves no macro, false and the reason in LoadError().
  bool LoadFromFile(const QString& path);
  QString LoadError() const { return FLoadError; }
  // The macro came from a file and the user has not yet agreed to play it.
  bool NeedsConfirmation() const { return FFromFile; }
  void Confirmed() { FFromFile = false; }

 private:
  TkxMacroStatus FStatus = msNone;
  std::vector<TKeyMacroData> FEvents;
  QString FLoadError;
  bool FFromFile = false;
};

// The one recorder of the program.
TkxMacroList& MacroList();

}  // namespace kx
