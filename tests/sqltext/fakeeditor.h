#pragma once
// An editor and popup for the text services' tests: text lines, a selection,
// the word at the caret and a popup that filters like the real one.
#include <gtest/gtest.h>

#include <QObject>
#include <memory>

#include "sqltext/sqleditor.h"

namespace kx::test {

class FakePopup : public ICodeAssistPopup {
 public:
  QStringList& CaptionList() override { return captions; }
  QStringList& SubItemList() override { return kinds; }
  std::vector<int>& ImageList() override { return images; }
  void AddColumn(const QString& caption, int width, bool autoSize) override {
    columns << caption;
    widths.push_back(width);
    EXPECT_TRUE(autoSize);
  }
  void SetReservedWords(const QStringList& w) override { reserved = w; }
  void SetUseLowerName(bool on) override { lowerName = on; }
  void SetBuffer(const QString& t) override { buffer = t; }
  void ShowItems() override {
    visible.clear();
    const QString p = buffer.trimmed().toUpper();
    for (int i = 0; i < captions.size() && visible.size() < 100; ++i)
      if (captions.at(i).toUpper().startsWith(p)) visible << i;
  }
  int VisibleCount() const override { return int(visible.size()); }
  void AcceptFocused() override { accepted = visible.isEmpty() ? QString() : captions.at(visible.first()); }
  void ShowAndFocus() override { shown = true; }

  QStringList visibleCaptions() const {
    QStringList r;
    for (int i : visible) r << captions.at(i);
    return r;
  }

  QStringList captions, kinds, columns, reserved;
  std::vector<int> images, widths;
  QList<int> visible;
  QString buffer;
  bool lowerName = false;
  QString accepted;
  bool shown = false;
};

class FakeEditor : public ISqlEditor {
 public:
  explicit FakeEditor(QStringList lines = {}) : lines_(std::move(lines)) {}
  QStringList Lines() const override { return lines_; }
  QString SelText() const override { return text().mid(selStart, selLength); }
  int SelStart() const override { return selStart; }
  void SetSelStart(int p) override {
    selStart = p;
    selLength = 0;
  }
  int SelLength() const override { return selLength; }
  void SetSelLength(int n) override { selLength = n; }
  void MultiLineSelect(int first, int last) override {
    rangeSelected = {first, last};
    selStart = 0;
    for (int i = 0; i < first; ++i) selStart += int(lines_.at(i).size()) + 2;
    int end = selStart;
    for (int i = first; i <= last && i < lines_.size(); ++i) end += int(lines_.at(i).size()) + 2;
    selLength = end - selStart;
  }
  QString GetCodeAssistToken() const override { return token; }
  ICodeAssistPopup* CodeAssist() const override { return popup.get(); }
  ICodeAssistPopup* CreateCodeAssist(QObject*, int x, int y) override {
    EXPECT_FALSE(popup);
    popup = std::make_unique<FakePopup>();
    popupX = x;
    popupY = y;
    return popup.get();
  }
  int CodeAssistColumnWidth(int column) const override { return column == 0 ? 150 : 90; }
  QStringList ReserveWordList() const override { return reserved; }

  QString text() const { return lines_.join(QStringLiteral("\r\n")); }
  FakePopup* fakePopup() const { return popup.get(); }

  QStringList lines_;
  int selStart = 0, selLength = 0;
  std::pair<int, int> rangeSelected{-1, -1};
  QString token;
  std::unique_ptr<FakePopup> popup;
  int popupX = -1, popupY = -1;
  QStringList reserved;
};

}  // namespace kx::test
