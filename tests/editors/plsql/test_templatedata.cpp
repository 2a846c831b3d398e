// The SQL template files: line kinds, references depth first and once,
// duplicate titles, the filter and the node selected after a fill.
#include <gtest/gtest.h>

#include "editors/objects/objed_fixture.h"  // PrintTo of QStringList

#include "editors/plsql/templatedata.h"


namespace {

using namespace kx::plsql;

TEST(TemplateLines, KindsTitlesAndCaptions) {
  struct Case {
    QString line;
    TplLine kind;
    QString text;  // title or group caption
  };
  const QList<Case> cases = {
      {"%%%カーソル", TplLine::Group, "カーソル"},
      {"%%% 空白付き ", TplLine::Group, " 空白付き "},
      {"【 FOR LOOP 】 件数分の繰り返し", TplLine::Title, "FOR LOOP"},
      {"【 閉じ括弧なし", TplLine::Title, ""},
      {"【 】", TplLine::Title, ""},
      {"【FOR】", TplLine::Body, ""},
      {"%%", TplLine::Body, ""},
      {"  FOR r IN c LOOP", TplLine::Body, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TemplateLineKind(c.line), c.kind) << c.line.toStdString();
    if (c.kind == TplLine::Title) {
      EXPECT_EQ(TemplateTitle(c.line), c.text) << c.line.toStdString();
    }
    if (c.kind == TplLine::Group) {
      EXPECT_EQ(TemplateGroupCaption(c.line), c.text);
    }
  }
}

TEST(TemplateText, ReferencesDepthFirstEachOnce) {
  TemplateData d;
  d.SetLines({
      "lines before the first title belong to no template",
      "%%%基本",
      "【 A 】",
      "a1 <B> and <c> and <nothing here>",
      "a2 <A>",
      "【 B 】",
      "b1 <C>",
      "【 C 】",
      "c1 <b>",
      "%%%別",
      "【 A 】",
      "second A",
  });
  EXPECT_EQ(d.Text("A"), (QStringList{"【 A 】", "a1 <B> and <c> and <nothing here>", "a2 <A>", "【 B 】", "b1 <C>",
                                      "【 C 】", "c1 <b>"}));
  EXPECT_EQ(d.Text("c"), (QStringList{"【 C 】", "c1 <b>", "【 B 】", "b1 <C>"}));
  EXPECT_TRUE(d.Text("missing").isEmpty());
  ASSERT_EQ(d.Index().size(), 4);
  EXPECT_EQ(d.Index()[3].line, 10);

  // Both templates titled A show the first one's text and are judged by it.
  const QList<TemplateData::Node> nodes = d.Tree("a1");
  QStringList captions;
  for (const auto& n : nodes) captions << n.caption;
  EXPECT_EQ(captions, (QStringList{"基本", "A", "別", "A"}));
}

TEST(TemplateTree, FilterAndSelection) {
  TemplateData d;
  d.SetLines({
      "【 前置き 】",
      "no group yet",
      "%%%繰り返し",
      "【 基本 LOOP 】",
      "LOOP",
      "  EXIT WHEN done;",
      "END LOOP;",
      "【 FOR 】",
      "FOR i IN 1 .. 10 <基本 LOOP>",
      "【 WHILE 】",
      "while x loop null; end loop;",
      "%%%カーソル",
      "【 OPEN 】",
      "OPEN c;",
  });
  // Without a word every node is there, the first selected.
  QList<TemplateData::Node> all = d.Tree("");
  ASSERT_EQ(all.size(), 7);
  EXPECT_FALSE(all[0].group);
  EXPECT_EQ(all[0].parent, -1);
  EXPECT_EQ(TemplateData::SelectedNode(all, ""), 0);

  // "LOOP" with case: WHILE (lower-case text) and OPEN go, FOR stays through
  // its reference, both groups and the top-level title stay.
  const QList<TemplateData::Node> loop = d.Tree("LOOP ");
  QStringList captions;
  for (const auto& n : loop) captions << n.caption;
  EXPECT_EQ(captions, (QStringList{"前置き", "繰り返し", "基本 LOOP", "FOR", "カーソル"}));
  EXPECT_EQ(TemplateData::SelectedNode(loop, "LOOP"), 2);
  // A word no caption holds leaves the first node selected.
  EXPECT_EQ(TemplateData::SelectedNode(loop, "EXIT"), 0);
  EXPECT_EQ(TemplateData::SelectedNode({}, "X"), -1);
}

}  // namespace
