#pragma once
// The keyboard-macro recorder shared by all editors: records key presses,
// releases and typed text, plays them back to an editor, and keeps them in a
// file of one line per event, six double-quoted integers each.
#include <QString>
#include <vector>

class QKeyEvent;
class QWidget;

namespace kx {

enum TkxMacroStatus { msNone = 0, msRecording = 1, msWaiting = 2, msRunning = 3 };

struct TkxMacroEvent {
  int Type = 0;       // 1 key press, 2 key release, 3 typed character without a key
  int Key = 0;        // Qt key code
  int Modifiers = 0;  // Qt keyboard modifiers
  int Char = 0;       // UTF-16 unit of the text, 0 for none
  int AutoRepeat = 0;
  int Count = 1;
  bool operator==(const TkxMacroEvent&) const = default;
};

class TkxMacroList {
 public:
  TkxMacroStatus Status() const { return FStatus; }
  int Count() const { return static_cast<int>(FEvents.size()); }
  const std::vector<TkxMacroEvent>& Events() const { return FEvents; }

  // Starts recording (the previous macro is dropped).
  void BeginRec();
  // Stops recording; the macro waits to be played.
  void EndRec();
  // Drops what was being recorded.
  void CancelRec();
  void Record(const QKeyEvent& e);
  void RecordText(const QString& text);
  // Sends the recorded events to the widget.
  void Exec(QWidget* target);
  void CancelExec() { FCancel = true; }

  bool SaveToFile(const QString& path) const;
  // False, with the recorder unchanged, when the file cannot be read or a
  // line does not hold exactly six integers.
  bool LoadFromFile(const QString& path);

 private:
  TkxMacroStatus FStatus = msNone;
  std::vector<TkxMacroEvent> FEvents;
  bool FCancel = false;
};

// The one recorder of the program.
TkxMacroList& MacroList();

}  // namespace kx
