#pragma once
// What the error locator and code assist need of an editor, so that both work
// (and are tested) apart from the editor control that implements them.
#include <QString>
#include <QStringList>
#include <vector>

class QObject;

namespace kx {

// The code-assist popup of an editor: three parallel candidate lists, two
// columns, a typed prefix that filters the candidates.
class ICodeAssistPopup {
 public:
  virtual ~ICodeAssistPopup() = default;
  virtual QStringList& CaptionList() = 0;
  virtual QStringList& SubItemList() = 0;
  virtual std::vector<int>& ImageList() = 0;
  virtual void AddColumn(const QString& caption, int width, bool autoSize) = 0;
  virtual void SetReservedWords(const QStringList& words) = 0;
  virtual void SetUseLowerName(bool on) = 0;
  // The typed prefix (the hidden prefix edit), caret at its end.
  virtual void SetBuffer(const QString& text) = 0;
  // Fills the visible rows with the candidates that begin with the prefix.
  virtual void ShowItems() = 0;
  virtual int VisibleCount() const = 0;
  // Accepts the focused candidate (as the Enter key does) and closes.
  virtual void AcceptFocused() = 0;
  // Shows the popup with the focus, its first row (if any) focused and highlighted.
  virtual void ShowAndFocus() = 0;
};

// The editor as the text services see it. Positions exchanged count a line
// break as two characters.
class ISqlEditor {
 public:
  virtual ~ISqlEditor() = default;
  virtual QStringList Lines() const = 0;
  virtual QString SelText() const = 0;
  virtual int SelStart() const = 0;
  virtual void SetSelStart(int pos) = 0;
  virtual int SelLength() const = 0;
  virtual void SetSelLength(int len) = 0;
  // Selects the whole rows from first to last.
  virtual void MultiLineSelect(int first, int last) = 0;

  // The dotted word at the caret that completion completes.
  virtual QString GetCodeAssistToken() const = 0;
  // The open popup, null when none. The editor owns it.
  virtual ICodeAssistPopup* CodeAssist() const = 0;
  // Creates the popup below the caret (client x, y), stores it as the open
  // popup and returns it.
  virtual ICodeAssistPopup* CreateCodeAssist(QObject* owner, int x, int y) = 0;
  // The remembered width of popup column 0 or 1.
  virtual int CodeAssistColumnWidth(int column) const = 0;
  // The editor's own reserved-word list.
  virtual QStringList ReserveWordList() const = 0;
};

}  // namespace kx
