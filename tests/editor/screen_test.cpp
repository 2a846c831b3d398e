// The row list: replacing rows, wrapping, undo and redo, row marks and the
// colouring state.
#include <gtest/gtest.h>

#include "editor/core/screenstrings.h"
#include "qtprint.h"

namespace kx {
namespace {

struct FakeClient : TEditorScreenClient {
  int row = 0, col = 0, top = 0, changes = 0, invalidated = 0;
  int ClientRow() const override { return row; }
  int ClientCol() const override { return col; }
  void ClientSetRow(int r) override { row = r; }
  void ClientSetCol(int c) override { col = c; }
  int ClientTopRow() const override { return top; }
  void ClientSetTopRow(int r) override { top = r; }
  bool ClientHasFocus() const override { return true; }
  bool ClientSelected() const override { return false; }
  void ClientCleanSelection() override {}
  void ClientDoChange() override { ++changes; }
  void ClientInvalidateRow(int) override { ++invalidated; }
  void ClientRefresh() override {}
  void ClientBeginCaretUpdate() override {}
  void ClientEndCaretUpdate() override {}
};

// Rows as "text|attr" with attr c (raCrlf), w (raWrapped), e (raEof).
QStringList Rows(const TEditorScreenStrings& l) {
  QStringList out;
  for (int i = 0; i < l.Count(); ++i) {
    const char* a = l.GetRows(i) == raCrlf ? "c" : l.GetRows(i) == raWrapped ? "w" : "e";
    out.append(l.Get(i) + "|" + a);
  }
  return out;
}

struct ListFixture : ::testing::Test {
  TEditorScreenStrings list;
  FakeClient client;
  TEditorScheme scheme;
  void SetUp() override {
    list.AddClient(&client);
    scheme.Commenter = "--";
    scheme.Quotation = "'";
    scheme.DoubleQuotation = "\"";
    auto* b = scheme.Brackets().Add();
    b->LeftBracket = "/*";
    b->RightBracket = "*/";
    list.SetScheme(&scheme);
  }
  void Wrap(int width) {
    list.WrapOption().SetWrapByte(width);
    list.SetWordWrap(true);
  }
};

TEST_F(ListFixture, SetTextEndsAndUndoCleared) {
  list.SetText("a\r\n");
  EXPECT_EQ(Rows(list), QStringList{"a|c"});
  list.SetText("a");
  EXPECT_EQ(Rows(list), QStringList{"a|e"});
  list.UpdateList(0, 1, "b");
  EXPECT_TRUE(list.UndoObj().CanUndo());
  list.SetText("x\r\ny");
  EXPECT_FALSE(list.UndoObj().CanUndo());
  EXPECT_EQ(Rows(list), (QStringList{"x|c", "y|e"}));
  EXPECT_EQ(list.Text(), "x\r\ny");
}

TEST_F(ListFixture, ReplacementsJoinAndSplitLines) {
  list.SetText("one\r\ntwo\r\nthree");
  struct Case {
    int index, count;
    QString s;
    QStringList rows;
  } cases[] = {
      // Text without a line break inserted before a line joins it.
      {1, 0, "X", {"one|c", "Xtwo|c", "three|e"}},
      {1, 1, "2\r\n", {"one|c", "2|c", "three|e"}},
      {0, 1, "", {"two|c", "three|e"}},
      {2, 1, "3\r\n", {"one|c", "two|c", "3|c"}},
      {0, 3, "all", {"all|e"}},
  };
  for (const auto& c : cases) {
    list.SetText("one\r\ntwo\r\nthree");
    list.UpdateList(c.index, c.count, c.s);
    EXPECT_EQ(Rows(list), c.rows) << c.s.toStdString();
    list.Undo();
    EXPECT_EQ(list.Text(), "one\r\ntwo\r\nthree") << c.s.toStdString();
    list.Redo();
    EXPECT_EQ(Rows(list), c.rows) << "redo " << c.s.toStdString();
  }
  // Nothing happens for rows outside the list or an empty insertion.
  list.SetText("a");
  list.UpdateList(-1, 0, "x");
  list.UpdateList(0, 2, "x");
  list.UpdateList(0, 0, "");
  EXPECT_EQ(Rows(list), QStringList{"a|e"});
  EXPECT_FALSE(list.UndoObj().CanUndo());
}

TEST_F(ListFixture, UndoLimitAndRedoCleared) {
  list.SetText("x");
  for (int i = 0; i < 65; ++i) list.UpdateList(0, 1, QString::number(i));
  int undos = 0;
  while (list.UndoObj().CanUndo()) {
    list.Undo();
    ++undos;
  }
  EXPECT_EQ(undos, 64);
  EXPECT_EQ(list.Text(), "0");
  list.Redo();
  EXPECT_TRUE(list.UndoObj().CanRedo());
  list.UpdateList(0, 1, "new");
  EXPECT_FALSE(list.UndoObj().CanRedo());
  list.UndoObj().SetListMax(10);
  EXPECT_EQ(list.UndoObj().ListMax(), 64);
}

TEST_F(ListFixture, UndoRestoresCaretAndDeletedLines) {
  list.SetText("a\r\nb\r\nc\r\n");
  client.row = 1;
  client.col = 1;
  list.UpdateList(1, 2, "");
  EXPECT_EQ(Rows(list), (QStringList{"a|c"}));
  client.row = 0;
  client.col = 0;
  list.Undo();
  EXPECT_EQ(Rows(list), (QStringList{"a|c", "b|c", "c|c"}));
  EXPECT_EQ(client.row, 1);
  EXPECT_EQ(client.col, 1);
  list.Redo();
  EXPECT_EQ(Rows(list), (QStringList{"a|c"}));
}

TEST_F(ListFixture, WrapRules) {
  struct Case {
    const char* what;
    QString line;
    std::function<void(TEditorWrapOption&)> opt;
    QStringList rows;
  } cases[] = {
      {"exact width, break on its own row", QString(20, 'a'), [](TEditorWrapOption&) {},
       {QString(20, 'a') + "|w", "|c"}},
      {"exact width, break hangs", QString(20, 'a'), [](TEditorWrapOption& o) { o.SetFollowRetMark(true); },
       {QString(20, 'a') + "|c"}},
      {"wide character at the cut", QString(19, 'a') + QChar(0x3042) + "b", [](TEditorWrapOption&) {},
       {QString(19, 'a') + "|w", QString(QChar(0x3042)) + "b|c"}},
      {"punctuation hangs two columns", QString(20, 'a') + ",,,b",
       [](TEditorWrapOption& o) { o.SetFollowPunctuation(true); }, {QString(20, 'a') + ",,|w", ",b|c"}},
      {"word break after a blank", QString(15, 'a') + " " + QString(10, 'b'),
       [](TEditorWrapOption& o) { o.SetWordBreak(true); }, {QString(15, 'a') + " |w", QString(10, 'b') + "|c"}},
      {"word break without delimiters cuts at a third", QString(25, 'a'),
       [](TEditorWrapOption& o) { o.SetWordBreak(true); }, {QString(6, 'a') + "|w", QString(19, 'a') + "|c"}},
      {"opening bracket moves down", QString(19, 'a') + "(b",
       [](TEditorWrapOption& o) { o.SetLeading(true); }, {QString(19, 'a') + "|w", "(b|c"}},
      {"closing bracket takes a character along", QString(20, 'a') + ")b",
       [](TEditorWrapOption& o) { o.SetLeading(true); }, {QString(19, 'a') + "|w", "a)b|c"}},
      {"surrogate pair never split", QString(19, 'a') + QString::fromUtf16(u"\U00020BB7") + "b",
       [](TEditorWrapOption&) {},
       {QString(19, 'a') + "|w", QString::fromUtf16(u"\U00020BB7") + "b|c"}},
  };
  for (const auto& c : cases) {
    TEditorScreenStrings l;
    l.WrapOption().SetWrapByte(20);
    c.opt(l.WrapOption());
    l.SetWordWrap(true);
    l.SetText(c.line + "\r\n");
    EXPECT_EQ(Rows(l), c.rows) << c.what;
  }
}

TEST_F(ListFixture, WrapOnAndOffKeepsMarksAndClearsUndo) {
  list.SetText(QString(50, 'x') + "\r\nshort\r\n" + QString(30, 'y'));
  list.SetRowMarks(0, 0x4);
  list.SetRowMarks(1, 0x8);
  list.UpdateList(1, 1, "short\r\n");
  Wrap(20);
  EXPECT_FALSE(list.UndoObj().CanUndo());
  ASSERT_EQ(list.Count(), 3 + 1 + 2);
  EXPECT_EQ(list.GetRowMarks(0), 0x4);
  EXPECT_EQ(list.GetRowMarks(3), 0x8);
  EXPECT_EQ(list.LineCount(), 3);
  EXPECT_EQ(list.LineToRow(1), 3);
  EXPECT_EQ(list.RowToLine(4), 2);
  EXPECT_EQ(list.GetRows(list.Count() - 1), raEof);
  list.SetWordWrap(false);
  EXPECT_EQ(list.Text(), QString(50, 'x') + "\r\nshort\r\n" + QString(30, 'y'));
  EXPECT_EQ(list.GetRowMarks(0), 0x4);
  EXPECT_EQ(list.GetRowMarks(1), 0x8);
  EXPECT_EQ(list.Count(), 3);
}

TEST_F(ListFixture, TypingInAWrappedLineRewrapsAndUndoes) {
  Wrap(20);
  list.SetText(QString(45, 'a') + "\r\nz");
  ASSERT_EQ(list.Count(), 4);
  client.row = 1;
  client.col = 5;
  // Insert into the second row of the wrapped line.
  QString row = list.Get(1);
  list.UpdateList(1, 1, row.left(5) + "XY" + row.mid(5));
  EXPECT_EQ(list.Get(0), QString(20, 'a'));
  EXPECT_EQ(list.Get(1), QString(5, 'a') + "XY" + QString(13, 'a'));
  EXPECT_EQ(list.Get(2), QString(7, 'a'));
  list.Undo();
  EXPECT_EQ(list.Text(), QString(45, 'a') + "\r\nz");
  EXPECT_EQ(client.row, 1);
  EXPECT_EQ(client.col, 5);
}

// Undo puts back exactly the rows an edit replaced, also around lines that
// fill the wrap width exactly.
TEST_F(ListFixture, UndoRestoresWrappedRowsExactly) {
  Wrap(20);
  const QString text = QString(40, 'a') + "\r\n" + QString(20, 'b') + "\r\nz";
  struct Edit {
    int index, count;
    QString s;
  } edits[] = {{0, 1, "X" + QString(20, 'a')}, {1, 1, QString(19, 'a')}, {3, 2, ""}, {2, 0, "new\r\n"}, {5, 1, "zz"}};
  for (const auto& e : edits) {
    list.SetText(text);
    const QStringList before = Rows(list);
    list.UpdateList(e.index, e.count, e.s);
    const QStringList after = Rows(list);
    list.Undo();
    EXPECT_EQ(Rows(list), before) << e.s.toStdString();
    list.Redo();
    EXPECT_EQ(Rows(list), after) << e.s.toStdString();
  }
}

TEST_F(ListFixture, MarksFollowTheLineBreakAtColumnZero) {
  list.SetText("abc\r\ndef");
  list.SetRowMarks(0, 0x2);
  client.col = 0;
  list.UpdateList(0, 1, "\r\nabc\r\n");
  EXPECT_EQ(list.GetRowMarks(0), 0);
  EXPECT_EQ(list.GetRowMarks(1), 0x2);
  list.SetText("abc\r\ndef");
  list.SetRowMarks(0, 0x2);
  client.col = 1;
  list.UpdateList(0, 1, "a\r\nbc\r\n");
  EXPECT_EQ(list.GetRowMarks(0), 0x2);
  EXPECT_EQ(list.GetRowMarks(1), 0);
  // Deleting every row drops the deleted marks from the valid set.
  list.IncludeRowMarks(0x2);
  list.UpdateList(0, list.Count(), "");
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.ValidRowMarks(), 0);
}

TEST_F(ListFixture, ColouringStateStopsWhereItAgrees) {
  list.SetParseLimitRows(100);
  QString text;
  for (int i = 0; i < 50; ++i) text += "select x from t;\r\n";
  list.SetText(text);
  EXPECT_EQ(list.GetBrackets(10), -1);
  client.invalidated = 0;
  list.UpdateList(5, 1, "select y from t;\r\n");
  // Only the edited row is re-parsed: the next row's state agrees.
  EXPECT_LE(client.invalidated, 2);
  list.UpdateList(5, 1, "/* open\r\n");
  for (int r = 6; r < 50; ++r) ASSERT_EQ(list.GetBrackets(r), 0) << r;
  list.UpdateList(5, 1, "closed\r\n");
  EXPECT_EQ(list.GetBrackets(30), -1);
  // Beyond the parse limit rows are left for painting.
  list.SetParseLimitRows(5);
  list.SetText(text);
  EXPECT_EQ(list.GetBrackets(3), -1);
  EXPECT_EQ(list.GetBrackets(40), -2);
  EXPECT_GT(list.UpdateBrackets(40, true), 0);
  EXPECT_EQ(list.GetBrackets(40), -1);
}

TEST_F(ListFixture, ChangesReachTheClientOnce) {
  list.SetText("a\r\nb");
  client.changes = 0;
  list.UpdateList(0, 2, "c\r\nd\r\ne");
  EXPECT_EQ(client.changes, 1);
}

}  // namespace
}  // namespace kx
