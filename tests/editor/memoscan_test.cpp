// The SQL editor's word and token scans, its bookmark numbering, and the
// find dialog's history and options word.
#include <gtest/gtest.h>

#include "editor/core/memoscan.h"
#include "editor/core/searchhistory.h"

namespace kx::memoscan {
namespace {

TEST(MemoScan, CodeAssistTokenTable) {
  const struct {
    const char* line;
    int caret;  // caret boundary; the scan reads the character left of it
    const char* token;
  } cases[] = {
      {"select * from SCOTT.", 20, "SCOTT."},
      {"select * from SCOTT.EMP.", 24, "SCOTT.EMP."},
      {"select * from SCOTT.EM", 22, "SCOTT.EM"},
      {"select e.", 9, "e."},
      {"where x = .", 11, "."},          // a dot after a blank
      {".", 1, "."},                      // a dot at the start of the line
      {"select * from EMP", 0, ""},       // caret at the start of the line
      {"select count(", 13, ""},          // right after "("
      {"select a,", 9, ""},               // right after a delimiter
      {"select \"My Tab\".", 16, "Tab\"."},  // the blank ends the run
      {"select \"Emp\".", 13, "\"Emp\"."},
      {"from x.csv'.", 12, "."},          // csv line: a dot after a quote
      {"from 'a.csv\".", 13, "."},
      {"from a..", 8, "a.."},             // without csv the dots stay in the name
      {"from a.csv..", 12, "."},
      {"", 0, ""},
      {"select 社員.", 10, "社員."},     // double-width characters are word characters
  };
  for (const auto& c : cases) {
    const QString line = QString::fromUtf8(c.line);
    EXPECT_EQ(CodeAssistToken(line, c.caret - 1), QString::fromUtf8(c.token)) << c.line << " @" << c.caret;
  }
}

TEST(MemoScan, WordAtBoundaryTable) {
  const struct {
    const char* line;
    int boundary;
    int start, length;  // -1: nothing
  } cases[] = {
      {"a.b+c", 3, 2, 1},   // right after b: only b
      {"a.b+c", 2, -1, 0},  // right after the dot
      {"a.b+c", 5, -1, 0},  // end of the line
      {"a.b+c", 0, -1, 0},  // start of the line
      {"select empno from", 9, 7, 5},
      {"x = emp_no+1", 6, 4, 6},
      {"a b", 2, -1, 0},    // after a blank
      {"", 0, -1, 0},
  };
  for (const auto& c : cases) {
    int s = 0, l = 0;
    const bool ok = WordAtBoundary(QString::fromUtf8(c.line), c.boundary, s, l);
    EXPECT_EQ(ok, c.start >= 0) << c.line << " @" << c.boundary;
    if (ok) {
      EXPECT_EQ(s, c.start) << c.line;
      EXPECT_EQ(l, c.length) << c.line;
    }
  }
}

TEST(MemoScan, CandidateSpanStopsAtDotsButNotQuotes) {
  const struct {
    const char* line;
    int caret, left, right;
  } cases[] = {
      {"select EMP from", 9, 2, 1},   // between M and P
      {"from SCOTT.EM", 13, 2, 0},    // the dot ends the word
      {"x \"Em\" y", 4, 2, 2},       // the quotes belong to the word
      {"abc", -1, 3, 0},              // past the end of the line
      {"(a)", 1, 0, 1},
  };
  for (const auto& c : cases) {
    int l = -1, r = -1;
    CandidateSpan(QString::fromUtf8(c.line), c.caret, l, r);
    EXPECT_EQ(l, c.left) << c.line;
    EXPECT_EQ(r, c.right) << c.line;
  }
}

TEST(MemoScan, FilterIgnoresCaseAndKeepsOrder) {
  const QStringList names{"EMP", "EMPLOYEES", "DEPT", "emp_hist"};
  EXPECT_EQ(FilterCandidates(names, "em"), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(FilterCandidates(names, "EMPL"), (std::vector<int>{1}));
  EXPECT_EQ(FilterCandidates(names, ""), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(FilterCandidates(names, "X").empty());
}

TEST(MemoScan, BookmarkNumbering) {
  std::vector<unsigned short> rows(12, 0);
  auto toggle = [&](int row) {
    const auto t = ToggleBookmark(rows, row);
    if (t.put) {
      for (auto& m : rows) m &= ~(1u << t.mark);  // a number lives on one row only
      rows[size_t(row)] |= 1u << t.mark;
    } else {
      rows[size_t(row)] &= ~(1u << t.mark);
    }
    return t;
  };
  for (int r = 0; r < 10; ++r) {
    const auto t = toggle(r);
    EXPECT_TRUE(t.put);
    EXPECT_EQ(t.mark, r);
  }
  // An eleventh row takes number 0 from the first.
  auto t = toggle(10);
  EXPECT_EQ(t.mark, 0);
  EXPECT_EQ(rows[0], 0);
  EXPECT_EQ(rows[10], 1);
  // Toggling a marked row frees its number; the next put reuses it first.
  t = toggle(4);
  EXPECT_FALSE(t.put);
  EXPECT_EQ(t.mark, 4);
  t = toggle(11);
  EXPECT_TRUE(t.put);
  EXPECT_EQ(t.mark, 4);
  // Markers above 9 are no bookmarks.
  std::vector<unsigned short> m{0, 1u << 12, 0, 1u << 3, 0};
  EXPECT_EQ(NextBookmarkRow(m, 0), 3);
  EXPECT_EQ(NextBookmarkRow(m, 3), -1);  // no wrap
  EXPECT_EQ(PrevBookmarkRow(m, 4), 3);
  EXPECT_EQ(PrevBookmarkRow(m, 3), -1);
  EXPECT_EQ(ToggleBookmark(m, 1).mark, 0);
  EXPECT_TRUE(ToggleBookmark(m, 1).put);
}

TEST(SearchDialogModel, HistoryKeeps32NewestFirst) {
  QStringList h;
  for (int i = 0; i < 32; ++i) h << QString::number(i);
  searchdlg::PushHistory(h, "new");
  ASSERT_EQ(h.size(), 32);
  EXPECT_EQ(h.first(), "new");
  EXPECT_EQ(h.last(), "30");
  searchdlg::PushHistory(h, "5");
  EXPECT_EQ(h.size(), 32);
  EXPECT_EQ(h.first(), "5");
  EXPECT_EQ(h.count("5"), 1);
  searchdlg::PushHistory(h, "");
  EXPECT_EQ(h.first(), "5");
}

TEST(SearchDialogModel, ButtonOptionsTable) {
  using searchdlg::Button;
  const struct {
    TSearchOptions in;
    Button b;
    bool replace, mc, ww, crlf;
    TSearchOptions out;
  } cases[] = {
      {0, Button::FindNext, false, false, false, false, sfrDown},
      {sfrDown, Button::FindPrev, false, true, false, false, sfrMatchCase},
      {0, Button::FindNext, false, false, true, true, sfrDown | sfrWholeWord | sfrIncludeCRLF | sfrIncludeSpace},
      {sfrDown, Button::Replace, true, false, false, false, sfrDown | sfrReplace | sfrReplaceConfirm},
      {sfrReplace, Button::ReplaceAll, true, false, false, false, sfrDown | sfrReplaceAll | sfrReplaceConfirm},
      {sfrReplace | sfrDown, Button::FindPrev, true, false, false, false, sfrReplaceConfirm},
      {sfrReplaceAll, Button::FindNext, true, false, false, false, sfrDown | sfrReplaceConfirm},
      // Boxes unticked clear what the word held.
      {sfrMatchCase | sfrWholeWord, Button::FindNext, false, false, false, false, sfrDown},
  };
  for (const auto& c : cases)
    EXPECT_EQ(searchdlg::ButtonOptions(c.in, c.b, c.replace, c.mc, c.ww, c.crlf), c.out) << int(c.b) << " " << c.in;
}

TEST(SearchDialogModel, NotFoundTextAndProductKey) {
  EXPECT_EQ(searchdlg::NotFoundText("abc"), QStringLiteral("検索文字列  「abc」\nは見つかりませんでした。"));
  EXPECT_EQ(searchdlg::ProductKeyName("kestrix"), "KXO21");
  EXPECT_EQ(searchdlg::ProductKeyName("kx21r"), "KXO21R");
  EXPECT_EQ(searchdlg::ProductKeyName("kx21"), "KXO21");
  EXPECT_EQ(searchdlg::ProductKeyName("kxR"), "KXO21");
}

}  // namespace
}  // namespace kx::memoscan
