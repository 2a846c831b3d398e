// The editor's widget-free model: characters, column maps, the row store,
// tokenizing, search, settings objects.
#include <gtest/gtest.h>

#include "editor/core/columnmap.h"
#include "editor/core/editchars.h"
#include "editor/core/parser.h"
#include "editor/core/rowlist.h"
#include "editor/core/scheme.h"
#include "editor/core/textsearch.h"
#include "editor/core/viewsettings.h"
#include "qtprint.h"

namespace kx {
namespace {

const QString kPair = QString::fromUtf16(u"\U00020BB7");  // a wide character outside the BMP

TEST(EditChars, WidthsAndSurrogates) {
  QString s = QStringLiteral("a") + QChar(0xD842) + QChar(0xDFB7) + QStringLiteral("b");
  EXPECT_TRUE(IsWideCharAt(s, 2, false));
  EXPECT_FALSE(IsWideCharAt(s, 3, false));
  EXPECT_FALSE(IsWideCharAt(s, 4, false));
  EXPECT_FALSE(IsWideCharAt(QString(), 1, false));
  auto v = WideToUCS4(QString(QString(QChar(0xDC00)) + u'x'));
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0], U'x');
  struct Case {
    char32_t cp;
    bool ambiguous;
    bool wide;
  } cases[] = {{0xB1, false, false}, {0xB1, true, true}, {0x3042, false, true}, {0xFF21, false, true},
               {'A', true, false},   {0xFF76, true, false}, {0x3000, false, true}, {0x20BB7, false, true}};
  for (const auto& c : cases) EXPECT_EQ(IsWideCodePoint(c.cp, c.ambiguous), c.wide) << std::hex << unsigned(c.cp);
  EXPECT_EQ(EastAsianWidthOf(0xFF9E), eawH);
  EXPECT_EQ(EastAsianWidthOf(0xE000), eawA);
  EXPECT_TRUE(IsCombiningChar(0x0301));
  EXPECT_FALSE(IsCombiningChar('a'));
}

TEST(EditChars, StringHelpers) {
  EXPECT_EQ(CharAt(u"abc", 0), QChar(0));
  EXPECT_EQ(CharAt(u"abc", 4), QChar(0));
  EXPECT_EQ(CharAt(u"abc", 2), QChar('b'));
  EXPECT_EQ(LeadingBlankWidth(u"   x"), 3);
  EXPECT_EQ(LeadingBlankWidth(u""), -1);
  EXPECT_EQ(LeadingBlankWidth(u"\x30FB@ x"), 3);
  EXPECT_EQ(TrimLeadingBlanks(QStringLiteral(" \t\x30FB@x ")), QStringLiteral("x "));
  EXPECT_EQ(SplitTextLines(u"a\r\nb\r\n"), (QStringList{"a", "b"}));
  EXPECT_EQ(SplitTextLines(u"a\rb"), (QStringList{"a", "b"}));
  EXPECT_EQ(SplitTextLines(u"a\n\nb"), (QStringList{"a", "", "b"}));
  EXPECT_TRUE(SplitTextLines(u"").isEmpty());
}

TEST(ColumnMap, TabsWideCharactersAndPairs) {
  TColumnRules r;
  struct Case {
    QString text;
    int tab;
    bool wrap;
    int wrapByte;
    const char* map;
  } cases[] = {
      {QStringLiteral("a\tb"), 8, false, 80, "123333331"},
      {QStringLiteral("ab\tc"), 4, false, 80, "1123"
                                              "1"},
      {QStringLiteral("ab") + QChar(0x3042) + "c", 8, false, 80, "11451"},
      {QStringLiteral("a") + kPair + "b", 8, false, 80, "1651"},
      {QStringLiteral("a,b"), 8, false, 80, "121"},
      {QStringLiteral("a_b"), 8, false, 80, "111"},
      // With word wrap a tab stops at the wrap width too.
      {QString(18, 'x') + "\t", 8, true, 20, "1111111111111111112"
                                                 "3"},
  };
  for (const auto& c : cases) {
    r.TabSpaceCount = c.tab;
    r.WordWrap = c.wrap;
    r.WrapByte = c.wrapByte;
    EXPECT_EQ(ColumnMap(c.text, r), QByteArray(c.map)) << c.text.toStdString();
  }
  r = TColumnRules();
  QByteArray m = ColumnMap(QString(QStringLiteral("ab") + QChar(0x3042) + "c"), r);  // "11451"
  EXPECT_EQ(BoxLeftCharIndex(m, 5), 4);   // skips the wide character
  EXPECT_EQ(BoxRightCharIndex(m, 4), 3);  // includes it
  EXPECT_EQ(CharIndexOfColumn(m, 3), 2);  // second half: the wide character
  EXPECT_EQ(CharIndexOfColumn(m, 4), 3);
  EXPECT_EQ(ColumnOfCharIndex(m, 3), 4);
  QByteArray pm = ColumnMap(QString(QStringLiteral("a") + kPair + "b"), r);
  EXPECT_EQ(CharIndexOfColumn(pm, 1), 1);
  EXPECT_EQ(CharIndexOfColumn(pm, 3), 3);  // after the pair: index 3 of the UTF-16 text
  EXPECT_EQ(ColumnOfCharIndex(pm, 3), 3);
  QByteArray tm = ColumnMap(QStringLiteral("a\tb"), r);
  EXPECT_EQ(CharIndexOfColumn(tm, 5), 1);  // inside the tab: the tab
  EXPECT_EQ(CharIndexOfColumn(tm, 8), 2);
  EXPECT_EQ(ColumnOfCharIndex(tm, 2), 8);
  EXPECT_EQ(ExpandTab(QStringLiteral("abc"), r), QStringLiteral("abc"));
  // An accented letter is one column: the tab is expanded from width 1.
  EXPECT_EQ(ExpandTab(QString(QChar(0xE9)) + "\t", r), QString(QChar(0xE9)) + QString(7, QChar(0x1B)));
  EXPECT_EQ(IndentWidth(u"  \tx", r), 8);
  EXPECT_EQ(IndentWidth(u"", r), -1);
  EXPECT_EQ(ExpandTabLength(QString(12000, 'x'), r), 10000);
}

TEST(RowList, AttributeWords) {
  TRowAttributeStringList l;
  l.Add("abc");
  l.Insert(0, "x");
  EXPECT_EQ(l.GetRows(0), raCrlf);
  EXPECT_EQ(l.GetPrevRows(0), raCrlf);
  EXPECT_EQ(l.GetBrackets(0), -2);
  EXPECT_EQ(l.GetWrappedBytes(0) + l.GetElements(0) + l.GetRemains(0) + l.GetTokens(0) + l.GetPrevTokens(0), 0);
  EXPECT_EQ(l.GetRowMarks(0), 0);
  l.SetBrackets(1, -1);
  EXPECT_EQ(l.GetBrackets(1), -1);
  l.SetBrackets(1, 13);
  EXPECT_EQ(l.GetBrackets(1), 13);
  l.SetWrappedBytes(1, 300);
  EXPECT_EQ(l.GetWrappedBytes(1), 44);
  l.SetTokens(1, 26);
  l.SetPrevTokens(1, 7);
  l.SetRowMarks(1, 0x8001);
  EXPECT_EQ(l.GetTokens(1), 26);
  EXPECT_EQ(l.GetPrevTokens(1), 7);
  l.SetTokens(1, 3);
  EXPECT_EQ(l.GetRowMarks(1), 0x8001);
  l.Put(1, "changed");
  EXPECT_EQ(l.GetRowMarks(1), 0x8001);
  EXPECT_EQ(l.GetBrackets(1), 13);
  l.Exchange(0, 1);
  EXPECT_EQ(l.Get(0), "changed");
  EXPECT_EQ(l.GetRowMarks(0), 0x8001);
  EXPECT_THROW(l.Get(2), EListError);
  EXPECT_THROW(l.Insert(3, "z"), EListError);
  l.Insert(2, "end");
  EXPECT_EQ(l.Count(), 3);
}

TEST(RowList, EventsAndUpdates) {
  TRowAttributeStringList l;
  int changes = 0, changing = 0;
  l.OnChange = [&] { ++changes; };
  l.OnChanging = [&] { ++changing; };
  l.Clear();
  EXPECT_EQ(changes, 0);
  l.Add("a");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(changing, 1);
  l.BeginUpdate();
  l.Add("b");
  l.Put(0, "c");
  l.Delete(1);
  EXPECT_EQ(changes, 1);
  l.EndUpdate();
  EXPECT_EQ(changes, 2);
}

// The block store against a plain model: inserts and deletes that cross
// block boundaries keep texts, offsets and line numbers right.
TEST(RowList, BlocksAgreeWithAPlainList) {
  TRowAttributeStringList l;
  QStringList model;
  std::vector<TRowAttribute> attrs;
  std::vector<TEditorRow> rows;
  for (int i = 0; i < 3000; ++i) {
    rows.push_back({QString::number(i), i % 3 == 1 ? raWrapped : raCrlf, 0});
    model.append(QString::number(i));
    attrs.push_back(rows.back().Attr);
  }
  l.InsertRows(0, rows);
  l.DeleteRange(500, 1200);
  model.erase(model.begin() + 500, model.begin() + 1700);
  attrs.erase(attrs.begin() + 500, attrs.begin() + 1700);
  l.InsertRows(800, {{"x", raCrlf, 0}, {"yy", raWrapped, 0}});
  model.insert(800, "yy");
  model.insert(800, "x");
  attrs.insert(attrs.begin() + 800, {raCrlf, raWrapped});
  l.Put(1500, "long text");
  model[1500] = "long text";
  ASSERT_EQ(l.Count(), model.size());
  qint64 chars = 0;
  int crlf = 0;
  for (int i = 0; i < model.size(); ++i) {
    ASSERT_EQ(l.Get(i), model[i]) << i;
    ASSERT_EQ(l.CharsBefore(i), chars) << i;
    ASSERT_EQ(l.CrlfBefore(i), crlf) << i;
    chars += model[i].size() + (attrs[i] == raCrlf ? 2 : 0);
    if (attrs[i] == raCrlf) {
      ++crlf;
      ASSERT_EQ(l.RowAfterCrlf(crlf), i + 1) << i;
    }
  }
  EXPECT_EQ(l.TotalChars(), chars);
}

TEST(RowList, LoadingInChunks) {
  TRowAttributeStringList l;
  QString carry;
  l.AppendText(u"ab\r", false, carry);
  l.AppendText(u"\ncd\n\rx", false, carry);
  l.AppendText(u"yz", true, carry);
  ASSERT_EQ(l.Count(), 4);
  EXPECT_EQ(l.Get(0), "ab");
  EXPECT_EQ(l.Get(1), "cd");
  EXPECT_EQ(l.Get(2), "");
  EXPECT_EQ(l.Get(3), "xyz");
  EXPECT_EQ(l.GetRows(3), raEof);
  EXPECT_EQ(l.GetRows(2), raCrlf);
}

// Loaded blocks of Latin-1 text are kept one byte a character and widened
// when changed; blocks holding other characters stay as they are. Reads,
// offsets and changes agree with a plain list across both kinds.
TEST(RowList, LoadedLatin1BlocksReadAndChangeLikeOthers) {
  TRowAttributeStringList l;
  QStringList model;
  QString text;
  for (int i = 0; i < 3000; ++i) {
    QString row = QStringLiteral("row %1").arg(i);
    if (i % 7 == 0) row += QChar(0xE9);                  // Latin-1, not ASCII
    if (i == 1100) row += QStringLiteral("\u65E5\u672C");  // keeps its block wide
    if (i % 11 == 0) row.clear();
    model.append(row);
    text += row + QStringLiteral("\r\n");
  }
  QString carry;
  for (qsizetype at = 0; at < text.size(); at += 777)
    l.AppendText(QStringView(text).mid(at, 777), at + 777 >= text.size(), carry);
  auto agree = [&](const char* step) {
    ASSERT_EQ(l.Count(), model.size()) << step;
    qint64 chars = 0, held = 0;
    for (int i = 0; i < model.size(); ++i) {
      ASSERT_EQ(l.Get(i), model[i]) << step << " " << i;
      ASSERT_EQ(l.View(i), model[i]) << step << " " << i;
      ASSERT_EQ(l.Length(i), model[i].size()) << step << " " << i;
      ASSERT_EQ(l.CharsBefore(i), chars) << step << " " << i;
      chars += model[i].size() + 2;
      held += model[i].size();
    }
    EXPECT_EQ(l.TotalChars(), chars) << step;
    EXPECT_EQ(l.TextChars(), held) << step;
  };
  agree("loaded");
  // Rows of two blocks read side by side, the later one first, as the
  // colouring does with a row and the one after it.
  QStringView next = l.View(513), here = l.View(511), far = l.View(2999);
  EXPECT_EQ(next, model[513]);
  EXPECT_EQ(here, model[511]);
  EXPECT_EQ(far, model[2999]);
  l.Put(700, QStringLiteral("\u03A9 changed"));
  model[700] = QStringLiteral("\u03A9 changed");
  l.Put(5, QStringLiteral("plain"));
  model[5] = QStringLiteral("plain");
  agree("put");
  l.DeleteRange(400, 700);
  model.erase(model.begin() + 400, model.begin() + 1100);
  l.InsertRows(2000, {{QStringLiteral("new \u00FC"), raCrlf, 0}, {QStringLiteral("x"), raCrlf, 0}});
  model.insert(2000, QStringLiteral("x"));
  model.insert(2000, QStringLiteral("new \u00FC"));
  agree("deleted and inserted");
  l.Exchange(1, 2200);
  model.swapItemsAt(1, 2200);
  agree("exchanged");
}

// Tokens of one row: kind and text.
std::vector<std::pair<int, QString>> Tokens(TSchemeParser& p, const QString& s, TRowAttributeData d = {}) {
  std::vector<std::pair<int, QString>> out;
  p.NewData(s, d);
  while (char16_t k = p.NextToken()) out.emplace_back(k, p.TokenString());
  return out;
}

struct SqlScheme : TEditorScheme {
  SqlScheme() {
    Commenter = "--";
    Quotation = "'";
    DoubleQuotation = "\"";
    auto* b = Brackets().Add();
    b->LeftBracket = "/*";
    b->RightBracket = "*/";
    SetReserveWordList({"SELECT", "FROM", "BEGIN"});
  }
};

TEST(Parser, TokenKinds) {
  SqlScheme scheme;
  scheme.Mail = true;
  scheme.Url = true;
  scheme.ControlCode = true;
  TEditorParser p(&scheme);
  using T = std::vector<std::pair<int, QString>>;
  struct Case {
    QString text;
    T tokens;
  } cases[] = {
      {"abc_1 9x", {{11, "abc_1"}, {3, "9"}, {11, "x"}}},
      {"1.5e+10", {{4, "1.5e+10"}}},
      {"12. x", {{4, "12"}, {1, "."}, {11, "x"}}},
      {"12E ", {{4, "12E"}}},
      {"a.b@c.de x", {{22, "a.b@c.de"}, {11, "x"}}},
      {"@a.b", {{1, "@"}, {11, "a"}, {1, "."}, {11, "b"}}},
      {"https://x.jp/a?b=1 z", {{21, "https://x.jp/a?b=1"}, {11, "z"}}},
      {"HTTPS:", {{11, "HTTPS"}, {1, ":"}}},
      {"#$1F #12", {{28, "#$1F"}, {27, "#12"}}},
      {"x -- note", {{11, "x"}, {7, "-- note"}}},
      {"'it''s' \"q\"", {{26, "'it''s'"}, {26, "\"q\""}}},
      {"'a\"b", {{26, "'a\""}, {11, "b"}}},
      {"a /* b */ c", {{11, "a"}, {6, "/* b */"}, {11, "c"}}},
      {"\tx", {{9, "\t"}, {11, "x"}}},
      {QString::fromUtf16(u"あい x"), {{12, QString::fromUtf16(u"あい")}, {11, "x"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(p, c.text), c.tokens) << c.text.toStdString();
  scheme.ControlCode = false;
  TEditorParser q(&scheme);
  EXPECT_EQ(Tokens(q, "#12"), (T{{1, "#"}, {3, "12"}}));
  EXPECT_THROW(TEditorParser(nullptr), std::invalid_argument);
}

TEST(Parser, ReservedWordColours) {
  SqlScheme scheme;
  TEditorParser p(&scheme);
  p.NewData(u"select x", {});
  ASSERT_EQ(p.NextToken(), tkAnk);
  EXPECT_EQ(p.TokenToSchemeColor(), &scheme.Reserve());
  ASSERT_EQ(p.NextToken(), tkAnk);
  EXPECT_EQ(p.TokenToSchemeColor(), &scheme.Colors().Ank);
  scheme.SetReserveWordList({"KXSTS", "KXSTSLoad Profile"});
  TEditorParser s(&scheme);
  s.NewData(u"Load Profile", {});
  s.NextToken();
  EXPECT_EQ(s.TokenToSchemeColor(), &scheme.Reserve());
  s.NewData(u"  Load Profile", {});
  s.NextToken();
  EXPECT_NE(s.TokenToSchemeColor(), &scheme.Reserve());
}

// The state carried from one row into the next.
TEST(Parser, StateAcrossRows) {
  SqlScheme scheme;
  TEditorParser p(&scheme);
  TRowAttributeData d;
  p.LastTokenBracket(u"a /* open", raCrlf, {}, false, d);
  EXPECT_EQ(d.BracketIndex, 0);
  TRowAttributeData inside = d;
  p.LastTokenBracket(u"still", raCrlf, {}, false, d);
  EXPECT_EQ(d.BracketIndex, 0);
  EXPECT_EQ(Tokens(p, "x */ y", inside), (std::vector<std::pair<int, QString>>{{6, "x */"}, {11, "y"}}));
  p.LastTokenBracket(u"x */ y", raCrlf, {}, false, d);
  EXPECT_EQ(d.BracketIndex, -1);
  // An empty row passes the state on unchanged.
  TRowAttributeData e = inside;
  p.LastTokenBracket(u"   ", raCrlf, {}, false, e);
  EXPECT_EQ(e, inside);
  // A wrapped comment keeps colouring the next row and ends with the line.
  TRowAttributeData w;
  p.LastTokenBracket(u"x -- com", raWrapped, u"ment", false, w);
  EXPECT_EQ(w.StartToken, tkComment);
  EXPECT_EQ(Tokens(p, "ment", w), (std::vector<std::pair<int, QString>>{{7, "ment"}}));
  p.LastTokenBracket(u"ment", raCrlf, {}, false, w);
  EXPECT_EQ(w.StartToken, 0);
  // A reserved word split by the wrap is carried as kind 8.
  TRowAttributeData r;
  p.LastTokenBracket(u"x SEL", raWrapped, u"ECT y", false, r);
  EXPECT_EQ(r.StartToken, tkReserve);
  EXPECT_EQ(r.WrappedByte, 3);
  p.NewData(u"ECT y", r);
  ASSERT_EQ(p.NextToken(), tkReserve);
  EXPECT_EQ(p.TokenString(), "ECT");
  EXPECT_EQ(p.TokenToSchemeColor(), &scheme.Reserve());
  // "*/" split by the wrap: the next row starts with the rest of it.
  TRowAttributeData b;
  p.LastTokenBracket(u"/* a *", raWrapped, u"/ b", false, b);
  EXPECT_EQ(b.StartToken, tkBracket);
  EXPECT_EQ(b.WrappedByte, 1);
  EXPECT_EQ(Tokens(p, "/ b", b), (std::vector<std::pair<int, QString>>{{6, "/"}, {11, "b"}}));
}

TEST(TextSearch, Table) {
  struct Case {
    QString text;
    QString pat;
    unsigned opt;
    int start, length;
    bool found;
    int at, len;
  } cases[] = {
      {"xx ab ab", "ab", sfrDown, 3, 2, true, 6, 2},
      {"ab ab", "ab", 0, 5, 0, true, 3, 2},
      {"ab ab", "ab", 0, 4, 0, true, 0, 2},
      {QString::fromUtf16(u"xａｂ"), QString::fromUtf16(u"ＡＢ"), sfrDown, 0, 0, true, 1, 2},
      {QString::fromUtf16(u"\u00E9"), QString::fromUtf16(u"\u00E9"), sfrDown, 0, 0, false, 0, 0},
      {QString::fromUtf16(u"\u00C9"), QString::fromUtf16(u"\u00E9"), sfrDown, 0, 0, true, 0, 1},
      {"a\r\nb", "ab", sfrDown | sfrIncludeCRLF, 0, 0, true, 0, 4},
      {"\r\nab", "ab", sfrDown | sfrIncludeCRLF, 0, 0, true, 2, 2},
      {"a b", "ab", sfrDown | sfrIncludeSpace, 0, 0, true, 0, 3},
      {"aB", "ab", sfrDown | sfrMatchCase, 0, 0, false, 0, 0},
      // Whole words are cut by the editor's delimiters: "_" is a word character.
      {"xab ab_c", "ab", sfrDown | sfrWholeWord, 0, 0, false, 0, 0},
      {"xab ab c", "ab", sfrDown | sfrWholeWord, 0, 0, true, 4, 2},
      {"ab,ab", "ab", sfrWholeWord, 5, 0, true, 3, 2},
      {"abc", "", sfrDown, 0, 0, false, 0, 0},
      {"abc", "c", sfrDown, 9, 0, false, 0, 0},
      // A surrogate pair is one unit: a match never starts on its second half.
      {QStringLiteral("x") + kPair + "y", kPair.right(1) + "y", sfrDown, 0, 0, false, 0, 0},
  };
  for (const auto& c : cases) {
    TSearchInfo info{c.start, c.length};
    bool f = SearchText(c.text, info, c.pat, c.opt);
    EXPECT_EQ(f, c.found) << c.text.toStdString() << " / " << c.pat.toStdString();
    if (f && c.found) {
      EXPECT_EQ(info.Start, c.at) << c.text.toStdString();
      EXPECT_EQ(info.Length, c.len) << c.text.toStdString();
    }
  }
}

TEST(Settings, ClampsAndSignals) {
  TEditorCaret caret;
  for (auto [in, out] : {std::pair{7, 6}, {1, 2}, {12, 8}}) {
    caret.SetTabSpaceCount(in);
    EXPECT_EQ(caret.TabSpaceCount(), out);
  }
  TEditorRuler ruler;
  for (auto [in, out] : {std::pair{9, 8}, {20, 10}, {3, 8}}) {
    ruler.SetGaugeRange(in);
    EXPECT_EQ(ruler.GaugeRange(), out);
  }
  TEditorWrapOption w;
  w.SetWrapByte(10);
  EXPECT_EQ(w.WrapByte(), 20);
  w.SetWrapByte(300);
  EXPECT_EQ(w.WrapByte(), 250);
  TEditorLeftbar bar;
  bar.SetColumn(0);
  EXPECT_EQ(bar.Column(), 1);
  bar.SetColumn(9);
  EXPECT_EQ(bar.Column(), 8);
  TEditorMargin m;
  m.SetLeft(-5);
  EXPECT_EQ(m.Left(), 0);
  m.SetLeft(150);
  EXPECT_EQ(m.Left(), 100);
  TEditorViewInfo view;
  view.SetQuotation("ab");
  EXPECT_EQ(view.Quotation(), "a");
  int n = 0;
  TEditorMarks marks;
  marks.OnChange = [&](TNotifyPersistent*) { ++n; };
  marks.RetMark.SetVisible(true);
  EXPECT_EQ(n, 1);
  marks.RetMark.SetVisible(true);
  EXPECT_EQ(n, 1);
  TEditorMarks other;
  other.EofMark.SetVisible(true);
  other.TabMark.SetColor(1);
  marks.Assign(other);
  EXPECT_EQ(n, 2);
  // Nested updates signal once, also when nothing changed.
  int k = 0;
  bar.OnChange = [&](TNotifyPersistent*) { ++k; };
  bar.BeginUpdate();
  bar.BeginUpdate();
  bar.SetVisible(true);
  bar.SetZeroBase(true);
  bar.SetColumn(6);
  bar.EndUpdate();
  EXPECT_EQ(k, 0);
  bar.EndUpdate();
  EXPECT_EQ(k, 1);
  bar.BeginUpdate();
  bar.EndUpdate();
  EXPECT_EQ(k, 2);
  bar.ChangedProc(&bar);
  EXPECT_EQ(k, 2);
}

TEST(Scheme, ColoursBracketsAndListeners) {
  TEditorScheme s;
  EXPECT_EQ(s.Colors().Select.BkColor(), 0x800000);
  EXPECT_EQ(s.Colors().Select.Color(), 0xFFFFFF);
  EXPECT_EQ(s.Colors().Ank.Color(), kEditorClNone);
  EXPECT_EQ(&s.Colors().Reserve(), &s.Reserve());
  int heard = 0;
  s.NotifyEventList().Add(&heard, [&](TNotifyPersistent*) { ++heard; });
  s.SameColor(0x123456);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(s.Reserve().Color(), 0x123456);
  EXPECT_EQ(s.Colors().Url.Color(), 0x123456);
  EXPECT_EQ(s.Colors().Select.Color(), 0xFFFFFF);
  EXPECT_EQ(s.Colors().Hit.Color(), kEditorClNone);
  s.Colors().Int.SetColor(0x123456);
  EXPECT_EQ(heard, 1);
  s.Colors().Int.Assign(s.Colors().Int);
  EXPECT_EQ(heard, 2);
  for (int i = 0; i < 14; ++i) s.Brackets().Add();
  try {
    s.Brackets().Add();
    FAIL() << "a 15th bracket";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "TSchemeBracketCollection: no more items than 14");
  }
  int before = heard;
  s.Brackets().Item(3)->ItemColor.SetColor(5);
  EXPECT_EQ(heard, before + 1);
  s.Brackets().Item(3)->ItemColor.SetStyle(fsItalic);
  EXPECT_TRUE(s.HasItalicFontStyle());
  s.Reserve().SetStyle(fsItalic);
  EXPECT_TRUE(s.Colors().HasItalicFontStyle());
  // Two subscriptions of one key: Remove drops the later one.
  TNotifyEventList list(nullptr);
  std::vector<int> calls;
  int key = 0;
  list.Add(&key, [&](TNotifyPersistent*) { calls.push_back(1); });
  list.Add(&key, [&](TNotifyPersistent*) { calls.push_back(2); });
  list.Remove(&key);
  list.NotifyChange();
  EXPECT_EQ(calls, std::vector<int>{1});
}

}  // namespace
}  // namespace kx
