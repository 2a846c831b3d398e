// The keyboard-macro recorder: recording, playing back into an editor, and
// its file.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include "editor/editor.h"
#include "editor/macrolist.h"
#include "qtprint.h"
#include "support/testenv.h"

namespace kx {
namespace {

TEST(MacroList, RecordPlaySaveLoad) {
  TkxMacroList m;
  EXPECT_EQ(m.Status(), msNone);
  m.BeginRec();
  EXPECT_EQ(m.Status(), msRecording);
  QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  m.Record(a);
  m.Record(ret);
  m.RecordText(QString::fromUtf16(u"日本"));
  m.EndRec();
  EXPECT_EQ(m.Status(), msWaiting);
  EXPECT_EQ(m.Count(), 4);
  TEditor ed;
  ed.SetText("x");
  ed.SetRowCol(0, 1);
  m.Exec(&ed);
  EXPECT_EQ(ed.Text(), QString::fromUtf16(u"xa\r\n日本"));
  EXPECT_EQ(m.Status(), msWaiting);

  QTemporaryDir dir;
  QString path = dir.filePath("macro.txt");
  ASSERT_TRUE(m.SaveToFile(path));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readLine(), QByteArray("\"1\",\"65\",\"0\",\"97\",\"0\",\"1\"\r\n"));
  f.close();
  TkxMacroList n;
  ASSERT_TRUE(n.LoadFromFile(path));
  EXPECT_EQ(n.Events(), m.Events());
  // A bad line leaves the recorder as it was.
  QString bad = dir.filePath("bad.txt");
  QFile b(bad);
  ASSERT_TRUE(b.open(QIODevice::WriteOnly));
  b.write("\"1\",\"65\",\"0\",\"97\",\"0\"\r\n");
  b.close();
  EXPECT_FALSE(n.LoadFromFile(bad));
  EXPECT_EQ(n.Count(), 4);
  ASSERT_TRUE(b.open(QIODevice::WriteOnly));
  b.write("\"1\",\"65\",\"0\",\"\",\"0\",\"1\"\r\n");
  b.close();
  EXPECT_FALSE(n.LoadFromFile(bad));
  // Cancelling a recording forgets it.
  n.BeginRec();
  n.Record(a);
  n.CancelRec();
  EXPECT_EQ(n.Status(), msNone);
  EXPECT_EQ(n.Count(), 0);
}

}  // namespace
}  // namespace kx
