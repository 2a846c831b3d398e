#pragma once
// The completion list below the caret of a TkxMemo: two columns of
// candidates filtered by what the user types since it opened. Keys and
// characters go to the typed prefix and to the editor together, so the text
// and the list stay in step while the popup keeps the focus.
#include <QTreeWidget>

#include "sqltext/sqleditor.h"

class QLineEdit;

namespace kx {

class TkxMemo;

class TkxCodeAssist : public QTreeWidget, public ICodeAssistPopup {
  Q_OBJECT

 public:
  // x, y: the caret in the editor's client coordinates; owner: the window
  // the popup lives in.
  TkxCodeAssist(TkxMemo* edit, QWidget* owner, int x, int y);

  static constexpr int ItemMax = 100;

  QStringList& CaptionList() override { return FCaptionList; }
  QStringList& SubItemList() override { return FSubItemList; }
  std::vector<int>& ImageList() override { return FImageList; }
  void AddColumn(const QString& caption, int width, bool autoSize) override;
  void SetReservedWords(const QStringList& words) override { FRWTable = words; }
  void SetUseLowerName(bool on) override { FUseLowerName = on; }
  void SetBuffer(const QString& text) override;
  void ShowItems() override;
  int VisibleCount() const override { return topLevelItemCount(); }
  void AcceptFocused() override { Accept(QLatin1Char('\r')); }
  void ShowAndFocus() override;

  // One more matching row when more match than are shown.
  void AddItems();
  QString Buffer() const;
  int MatchCount() const { return int(FCaptionListW.size()); }
  // The text that goes into the editor for a candidate.
  QString InsertText(const QString& caption) const;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  void Accept(QChar c);
  void AddRow(int index);
  void ForwardKey(QKeyEvent* e);
  void BufferKey(QKeyEvent* e);

  TkxMemo* FOwner;
  QLineEdit* Buf;
  QStringList FRWTable;
  bool FUseLowerName = false;
  QStringList FCaptionList, FSubItemList, FCaptionListW, FSubItemListW;
  std::vector<int> FImageList, FImageListW;
};

}  // namespace kx
