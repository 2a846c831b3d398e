// The object list's actions that write objects' DDL, with a test editor
// registered as the script writer: copy and paste, scripts to files, the
// source history.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "app/frmobject.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "app/objlistmodel.h"
#include "app/objlistview.h"
#include "controls/treeview.h"
#include "platform/db/sim/simserver.h"
#include "test_objlist_fixture.h"

namespace kx {
namespace {

using test::Responder;

class ObjListScripts : public test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    savedOptions = kxOption;
    savedScript = ScriptOption;
    server = db::sim::makeSampleServer();
    db::sim::Server::registerDatabase(QStringLiteral("SCRDB"), server);
    // The test editor writes "CREATE <type> <schema>.<name>" under the new
    // schema and name when given.
    for (int code : {otTable, otView, otProcedure, otSequence, otUser}) {
      ObjectEditorEntry e;
      e.script = [code](TfrmObject*, const QString& schema, const QString& name, QIODevice& out, const QString& ns,
                        const QString& nn) {
        const QString s = ns.isEmpty() ? schema : ns;
        const QString n = nn.isEmpty() ? name : nn;
        QString text = QStringLiteral("CREATE ") + GetObjectTypeName(code) + QLatin1Char(' ') +
                       (s.isEmpty() ? QuoteName(n) : QuoteName(s) + QLatin1Char('.') + QuoteName(n)) +
                       QStringLiteral(" AS REPLACE_ME\r\n/\r\n");
        out.write(text.toUtf8());
      };
      RegisterObjectEditor(code, e);
    }
  }
  void TearDown() override {
    for (int code : {otTable, otView, otProcedure, otSequence, otUser}) UnregisterObjectEditor(code);
    SetDdlScriptRunner(nullptr);
    SetScriptOptionDialog(nullptr);
    ObjListFixture::TearDown();
    db::sim::Server::unregisterDatabase(QStringLiteral("SCRDB"));
    kxOption = savedOptions;
    ScriptOption = savedScript;
  }
  TfrmObject* scott() { return LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("SCRDB")}); }
  static QTreeWidgetItem* child(QTreeWidgetItem* n, const QString& text) {
    for (int i = 0; n && i < n->childCount(); ++i)
      if (n->child(i)->text(0) == text) return n->child(i);
    return nullptr;
  }
  // The row of the named object; -1 when it is not listed.
  static int entry(TfrmObject* f, const QString& name) {
    for (int i = 0; i < f->lstObject()->RowCount(); ++i)
      if (f->lstObject()->RowText(i, 0) == name) return i;
    return -1;
  }
  static QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
  }
  TkxOption savedOptions;
  TScriptOption savedScript;
  std::shared_ptr<db::sim::Server> server;
};

TEST_F(ObjListScripts, CopyAndPasteATableAViewAndAProcedureUnderNewNames) {
  kxOption.ShowLevel1 = true;
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  QTreeWidgetItem* me = child(f->lstTree()->topLevelItem(0), QStringLiteral("SCOTT"));
  f->lstTree()->setCurrentItem(me);
  for (const char* n : {"EMP", "EMP_DEPT_V", "RAISE_SAL"}) {
    ASSERT_GE(entry(f, QString::fromLatin1(n)), 0) << n;
    f->lstObject()->SetRowSelected(entry(f, QString::fromLatin1(n)), true);
  }
  f->actCopyExecute();
  ASSERT_EQ(CopiedObjects().size(), 3);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("EMP\r\nEMP_DEPT_V\r\nRAISE_SAL"));
  EXPECT_TRUE(f->Action(QStringLiteral("actPaste"))->isEnabled());

  QList<QStringList> scripts;
  SetDdlScriptRunner([&](TfrmObject*, const QStringList& script, const QString&, const QString&) {
    scripts << script;
    return 0;
  });
  Responder::instance()
      .input(QStringLiteral("新規オブジェクト名"), QStringLiteral("EMP2"), true, {false, true})
      .input(QStringLiteral("新規オブジェクト名"), QStringLiteral("V2"))
      .input(QStringLiteral("新規オブジェクト名"), QStringLiteral("RAISE_SAL2"));
  f->actPasteExecute();
  ASSERT_EQ(scripts.size(), 3);
  EXPECT_EQ(scripts[0], (QStringList{QStringLiteral("CREATE TABLE SCOTT.EMP2 AS REPLACE_ME"), QStringLiteral("/"),
                                     QStringLiteral("INSERT INTO SCOTT.EMP2 SELECT * FROM SCOTT.EMP"), QStringLiteral("/"),
                                     QStringLiteral("COMMIT"), QStringLiteral("/")}));
  // The words of the script are never rewritten (the P of REPLACE stays).
  EXPECT_EQ(scripts[1], (QStringList{QStringLiteral("CREATE VIEW SCOTT.V2 AS REPLACE_ME"), QStringLiteral("/")}));
  EXPECT_EQ(scripts[2], (QStringList{QStringLiteral("CREATE PROCEDURE SCOTT.RAISE_SAL2 AS REPLACE_ME"), QStringLiteral("/")}));
  // The script options are as they were.
  EXPECT_EQ(ScriptOption, savedScript);

  // Cancelling the second name stops the paste there.
  scripts.clear();
  Responder::instance()
      .input(QStringLiteral("新規オブジェクト名"), QStringLiteral("EMP3"), true, {false, false})
      .input(QStringLiteral("新規オブジェクト名"), QString(), false);
  f->actPasteExecute();
  EXPECT_EQ(scripts.size(), 1);
}

TEST_F(ObjListScripts, CopyRefusesJavaClassesAndOtherConstraints) {
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  QTreeWidgetItem* me = child(f->lstTree()->topLevelItem(0), QStringLiteral("SCOTT"));
  f->lstTree()->setCurrentItem(child(me, QStringLiteral("CONSTRAINT")));
  ASSERT_GT(f->lstObject()->RowCount(), 0);
  const int pk = entry(f, QStringLiteral("PK_EMP"));
  ASSERT_GE(pk, 0);
  f->lstObject()->SetRowSelected(pk, true);
  Responder::instance().message(QStringLiteral("（チェック制約以外）はコピーできません"));
  f->actCopyExecute();
  EXPECT_TRUE(CopiedObjects().isEmpty());
  EXPECT_EQ(QApplication::clipboard()->text(), QString());
  f->mnuObjectClick();
  EXPECT_FALSE(f->Action(QStringLiteral("actPaste"))->isEnabled());
}

TEST_F(ObjListScripts, ScriptsOfHostileNamesStayInsideTheFolder) {
  server->addSequence(QStringLiteral("SCOTT"), QStringLiteral("../x"));
  server->addSequence(QStringLiteral("SCOTT"), QStringLiteral("a/b"));
  server->addSequence(QStringLiteral("SCOTT"), QStringLiteral("\"Q\"\"T\""));
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  QTreeWidgetItem* me = child(f->lstTree()->topLevelItem(0), QStringLiteral("SCOTT"));
  f->lstTree()->setCurrentItem(child(me, QStringLiteral("SEQUENCE")));
  ASSERT_EQ(f->lstObject()->RowCount(), 4);
  QTemporaryDir root;
  const QString out = root.path() + QStringLiteral("/out/");
  ScriptOption.OneScript = false;
  ScriptOption.Dir = true;
  ScriptOption.SameName = true;
  ScriptOption.Grant = false;
  SetScriptOptionDialog([out](TfrmObject*, QString& dest, QString&) {
    dest = out;
    return true;
  });
  f->lstObject()->selectAll();
  Responder::instance().message(QStringLiteral("スクリプトが出力されました。"));
  f->actScriptExecute();
  QStringList files;
  QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next().mid(root.path().size());
  files.sort();
  EXPECT_EQ(files, (QStringList{QStringLiteral("/out/SCOTT/SEQUENCE/\"Q\"\"T\".SQL"), QStringLiteral("/out/SCOTT/SEQUENCE/EMP_SEQ.SQL"),
                                QStringLiteral("/out/SCOTT/SEQUENCE/_.._x.SQL"), QStringLiteral("/out/SCOTT/SEQUENCE/a_b.SQL")}));
  EXPECT_EQ(readAll(out + QStringLiteral("SCOTT/SEQUENCE/_.._x.SQL")),
            QStringLiteral("CREATE SEQUENCE SCOTT.\"../x\" AS REPLACE_ME\r\n/\r\n"));
  EXPECT_EQ(f->SelectedObjectCount(), 0);

  // One script without overwriting appends this run to what was there.
  ScriptOption.OneScript = true;
  ScriptOption.SameName = false;
  const QString one = root.path() + QStringLiteral("/all.sql");
  {
    QFile old(one);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("-- old\r\n");
  }
  SetScriptOptionDialog([one](TfrmObject*, QString& dest, QString&) {
    dest = one;
    return true;
  });
  ASSERT_GE(entry(f, QStringLiteral("EMP_SEQ")), 0);
  f->lstObject()->SetRowSelected(entry(f, QStringLiteral("EMP_SEQ")), true);
  Responder::instance().message(QStringLiteral("スクリプトが出力されました。"));
  f->actScriptExecute();
  EXPECT_EQ(readAll(one), QStringLiteral("-- old\r\nCREATE SEQUENCE SCOTT.EMP_SEQ AS REPLACE_ME\r\n/\r\n"));
}

TEST_F(ObjListScripts, SourceHistoryNumbersFilesAndKeepsThemInside) {
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  QTemporaryDir root;
  kxOption.SaveBeforeSrc = true;
  kxOption.SaveBeforeSrcRenum = true;
  kxOption.SaveBeforeSrcHead = true;
  kxOption.SaveBeforeSrcDir = root.path() + QStringLiteral("/before/");
  kxOption.SaveAfterSrc = false;
  kxOption.SaveAfterSrcDir = root.path() + QStringLiteral("/after/");
  f->SaveBeforeSource(QStringLiteral("SCOTT"), QStringLiteral("EMP"), otTable);
  f->SaveBeforeSource(QStringLiteral("SCOTT"), QStringLiteral("EMP"), otTable);
  f->SaveAfterSource(QStringLiteral("SCOTT"), QStringLiteral("EMP"), otTable);
  const QString folder = root.path() + QStringLiteral("/before/SCOTT/TABLE/");
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("EMP_00.sql")));
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("EMP_01.sql")));
  EXPECT_FALSE(QDir(root.path() + QStringLiteral("/after")).exists());
  const QString text = readAll(folder + QStringLiteral("EMP_01.sql"));
  EXPECT_TRUE(text.startsWith(QStringLiteral("-- "))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral(" 変更前ソース\r\nCREATE TABLE SCOTT.EMP AS REPLACE_ME\r\n/\r\n")));

  // A user has no schema: its folder is USER under the side's folder.
  kxOption.SaveBeforeSrcRenum = false;
  kxOption.SaveBeforeSrcHead = false;
  f->SaveBeforeSource(QString(), QStringLiteral("SCOTT"), otUser);
  EXPECT_EQ(readAll(root.path() + QStringLiteral("/before/USER/SCOTT.sql")), QStringLiteral("CREATE USER SCOTT AS REPLACE_ME\r\n/\r\n"));

  // Names from the database never lead out of the folder.
  f->SaveBeforeSource(QStringLiteral("../.."), QStringLiteral("../evil"), otTable);
  QStringList outside;
  QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString p = it.next();
    if (!p.startsWith(root.path() + QStringLiteral("/before/"))) outside << p;
  }
  EXPECT_TRUE(outside.isEmpty()) << outside.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(QFile::exists(root.path() + QStringLiteral("/before/_.._../TABLE/_.._evil.sql")));
}

TEST_F(ObjListScripts, FullTextSearchKeepsTheObjectsWhoseDdlHoldsTheText) {
  // The test writer puts the object's name in mixed case into the view's DDL.
  ObjectEditorEntry e;
  e.script = [](TfrmObject*, const QString& schema, const QString& name, QIODevice& out, const QString&, const QString&) {
    out.write((QStringLiteral("CREATE VIEW ") + schema + QLatin1Char('.') + name +
               (name == QLatin1String("EMP_DEPT_V") ? QStringLiteral(" AS SELECT * FROM Emp") : QStringLiteral(" AS SELECT 1 FROM DUAL")))
                  .toUtf8());
  };
  RegisterObjectEditor(otView, e);
  server->addView(QStringLiteral("SCOTT"), QStringLiteral("OTHER_V"), QStringLiteral("SELECT 1 FROM DUAL"));
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  QTreeWidgetItem* me = child(f->lstTree()->topLevelItem(0), QStringLiteral("SCOTT"));
  f->lstTree()->setCurrentItem(child(me, QStringLiteral("VIEW")));
  ASSERT_EQ(f->lstObject()->RowCount(), 2);
  auto answer = [](const QString& word, bool charCase) {
    return [word, charCase](QDialog& d) {
      d.findChild<QLineEdit*>(QStringLiteral("txtGrepWord"))->setText(word);
      d.findChild<QCheckBox*>(QStringLiteral("chkCharCase"))->setChecked(charCase);
      d.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
      return d.result();
    };
  };
  // Nothing selected: the listed objects are searched; case does not matter.
  Responder::instance().dialog(QStringLiteral("frmGrep"), answer(QStringLiteral("emp"), false))
      .message(QStringLiteral("検索を完了しました。"));
  f->actGrepExecute();
  ASSERT_EQ(f->lstObject()->RowCount(), 1);
  EXPECT_EQ(f->lstObject()->RowText(0, 0), QStringLiteral("EMP_DEPT_V"));
  EXPECT_EQ(f->lstObject()->RowText(0, 2), QStringLiteral("VIEW"));
  // With case: "emp" is not in the DDL as written.
  f->lstTree()->setCurrentItem(child(me, QStringLiteral("TABLE")));
  f->lstTree()->setCurrentItem(child(me, QStringLiteral("VIEW")));
  Responder::instance().dialog(QStringLiteral("frmGrep"), answer(QStringLiteral("emp"), true))
      .message(QStringLiteral("検索を完了しました。"));
  f->actGrepExecute();
  EXPECT_EQ(f->lstObject()->RowCount(), 0);
  EXPECT_FALSE(ScriptOption.Insert);
  UnregisterObjectEditor(otView);
}

}  // namespace
}  // namespace kx
