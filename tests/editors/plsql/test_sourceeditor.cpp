// The stored-program source editor on "<SAMPLE>" as SCOTT, driven as a user
// would: open, edit and compile, compile errors and the jump, a new program
// from its skeleton, drop, save, script output and bad input.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>

#include "common/kxoption.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "editor/framemo.h"
#include "editors/objects/objed_fixture.h"
#include "editors/plsql/registerplsql.h"
#include "editors/plsql/sourceeditor.h"
#include "editors/tables/grantframe.h"
#include "controls/checklistbox.h"
#include "controls/listview.h"
#include <QRadioButton>
#include <QTreeWidget>
#include "platform/db/query.h"
#include "platform/text/encoding.h"

namespace {

using kx::test::Responder;
using namespace kx;
using namespace kx::plsql;

class SourceEditor : public kx::test::ObjEdFixture {
 protected:
  void SetUp() override {
    ObjEdFixture::SetUp();
    plsql::RegisterEditors();
    kxOption.UseLowerName = false;
    ScriptOption = TScriptOption{};
  }
  // The program's window as the user has it: maximised in a shown main window.
  TfrmSource* open(int type, const QString& name, int mode = 0) {
    main->resize(1100, 800);
    main->show();
    auto* w = qobject_cast<TfrmSource*>(obj->OpenObject(type, "SCOTT", name, mode, false, 0));
    if (w) {
      w->parentWidget()->showMaximized();
      QCoreApplication::processEvents();
    }
    return w;
  }
  // The program's stored text as the dictionary gives it.
  QStringList stored(const QString& name, const QString& type) {
    db::Query q(&obj->dbsMain());
    q.setExpansion(false);
    q.options().paramCreate = true;
    q.setSQL("SELECT TEXT FROM ALL_SOURCE WHERE OWNER = 'SCOTT' AND NAME = :N AND TYPE = :T ORDER BY LINE");
    q.paramByName("N").setAsWideString(name);
    q.paramByName("T").setAsWideString(type);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next()) out << q.field(0).asString();
    q.close();
    return out;
  }
  static int errorHeight(TfrmSource* w) { return w->spl1()->sizes().value(1); }
};

TEST_F(SourceEditor, PackageBodyEditedCompiledBrokenAndJumpedTo) {
  TfrmSource* w = open(otPackageBody, "EMP_PKG");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "PACKAGE BODY - SCOTT.EMP_PKG @ " + obj->DatabaseName());
  QStringList lines = w->txtSQL()->Lines();
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines.first(), "CREATE OR REPLACE PACKAGE BODY SCOTT.EMP_PKG IS");
  EXPECT_EQ(lines.last(), "/");
  EXPECT_EQ(w->lstError()->count(), 0);
  EXPECT_FALSE(w->Modified());
  EXPECT_TRUE(w->actSave()->isEnabled());

  // A comment line added and compiled: the text goes to the server unchanged.
  w->txtSQL()->InsertLine(1, "  -- 部署別の人数");
  EXPECT_TRUE(w->Modified());
  EXPECT_FALSE(w->actSave()->isEnabled());
  EXPECT_FALSE(w->actPrint()->isEnabled());
  server->clearLog();
  Responder::instance().message("コンパイルは正常に終了しました。");
  w->actCompile()->trigger();
  QStringList sent = w->txtSQL()->Lines();
  sent.removeLast();
  EXPECT_EQ(ddl(), QStringList{sent.join("\n")});
  EXPECT_FALSE(w->Modified());
  EXPECT_EQ(stored("EMP_PKG", "PACKAGE BODY").value(1), "  -- 部署別の人数\n");

  // Broken: the list opens under the editor and a double click jumps.
  lines = w->txtSQL()->Lines();
  const int ret = int(lines.indexOf("    RETURN N;"));
  ASSERT_GT(ret, 0);
  w->txtSQL()->PutLine(ret, "    RETURN N");
  Responder::instance().message("コンパイルエラーが発生しました。");
  w->actCompile()->trigger();
  ASSERT_GT(w->lstError()->count(), 0);
  EXPECT_TRUE(w->Modified());
  EXPECT_GT(errorHeight(w), 0);
  EXPECT_TRUE(w->lstError()->isVisible());
  EXPECT_TRUE(w->fraMemo()->isVisible());
  const QString entry = w->lstError()->item(0)->text();
  EXPECT_TRUE(QRegularExpression("^\\d+,\\d+:PLS-\\d{5}: ").match(entry).hasMatch()) << entry.toStdString();
  for (int i = 0; i < w->lstError()->count(); ++i)
    EXPECT_FALSE(w->lstError()->item(i)->text().endsWith(":PL/SQL: Statement ignored"));
  w->lstError()->setCurrentRow(0);
  w->lstErrorDblClick();
  EXPECT_EQ(w->txtSQL()->Row() + 1, entry.section(',', 0, 0).toInt());
  EXPECT_FALSE(w->actExec()->isEnabled());

  // The list's height the user left is the next compile's height.
  w->spl1()->setSizes({w->spl1()->height() - 80, 80});
  const int kept = errorHeight(w);
  Responder::instance().message("コンパイルエラーが発生しました。");
  w->actCompile()->trigger();
  EXPECT_EQ(w->SaveHeight(), kept);
  EXPECT_EQ(errorHeight(w), kept);
}

TEST_F(SourceEditor, ProgramStoredWithErrorsOpensWithItsList) {
  TfrmSource* w = open(otProcedure, "BROKEN_PROC");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->txtSQL()->Line(0), "CREATE OR REPLACE PROCEDURE SCOTT.BROKEN_PROC IS");
  EXPECT_GT(w->lstError()->count(), 0);
  // Opened with its errors: the list takes about half the page once the
  // window is laid out (not the few pixels of a splitter never shown).
  const int page = w->tabSource()->height();
  EXPECT_GT(errorHeight(w), page / 3);
  EXPECT_LT(errorHeight(w), page * 2 / 3);
  EXPECT_TRUE(w->lstError()->isVisible());
  // Opening it again brings this window forward: no second window.
  EXPECT_EQ(obj->OpenObject(otProcedure, "SCOTT", "BROKEN_PROC", 0, false, 0), nullptr);
}

TEST_F(SourceEditor, NewProcedureFromTheSkeletonRenamedAndCompiled) {
  TfrmSource* w = open(otProcedure, "");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->IsNew());
  EXPECT_EQ(w->windowTitle(), "PROCEDURE - 新規");
  EXPECT_FALSE(w->pagObject()->isTabVisible(w->pagObject()->indexOf(w->tabGrant())));
  EXPECT_TRUE(w->pagObject()->isTabVisible(w->pagObject()->indexOf(w->tabSource())));
  EXPECT_TRUE(w->pnlName()->isEnabled());

  // The schema list holds the users as they are when it drops down.
  w->cmbSchema()->clear();
  w->cmbSchema()->setCurrentText("SCOTT");
  QTest::keyClick(w->cmbSchema(), Qt::Key_F4);
  w->cmbSchema()->hidePopup();
  QStringList users;
  for (int i = 0; i < w->cmbSchema()->count(); ++i) users << w->cmbSchema()->itemText(i);
  EXPECT_TRUE(users.contains("SCOTT") && users.contains("HR")) << users.join(",").toStdString();
  EXPECT_FALSE(users.contains("PUBLIC"));
  EXPECT_EQ(w->cmbSchema()->currentText(), "SCOTT");
  // Nothing is written while the user has not left a box.
  main->activateWindow();  // the list took the activation
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  EXPECT_EQ(w->txtSQL()->Lines().join(""), "");
  // The name typed and the box left for the editor: the skeleton.
  w->txtName()->setFocus();
  QCoreApplication::processEvents();
  w->txtName()->setText("P1");
  w->txtSQL()->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(w->txtSQL()->Lines(),
            (QStringList{"CREATE PROCEDURE SCOTT.P1 /* (引数, 引数...) */", "IS", "BEGIN", "  NULL;", "END P1;"}));
  w->txtName()->setFocus();
  QCoreApplication::processEvents();
  w->txtName()->setText("P2");
  w->txtSQL()->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(w->txtSQL()->Line(0), "CREATE PROCEDURE SCOTT.P2 /* (引数, 引数...) */");
  EXPECT_EQ(w->txtSQL()->Lines().last(), "END P2;");

  Responder::instance().message("コンパイルは正常に終了しました。");
  w->actCompile()->trigger();
  EXPECT_EQ(ddl().value(0).section('\n', 0, 0), "CREATE PROCEDURE SCOTT.P2 /* (引数, 引数...) */");
  EXPECT_FALSE(w->IsNew());
  EXPECT_EQ(w->windowTitle(), "PROCEDURE - SCOTT.P2 @ " + obj->DatabaseName());
  EXPECT_FALSE(w->pnlName()->isEnabled());
  EXPECT_TRUE(w->pagObject()->isTabVisible(w->pagObject()->indexOf(w->tabGrant())));
  EXPECT_EQ(w->txtSQL()->Line(0), "CREATE OR REPLACE PROCEDURE SCOTT.P2 /* (引数, 引数...) */");
  EXPECT_EQ(w->txtSQL()->Lines().last(), "/");
  EXPECT_EQ(stored("P2", "PROCEDURE").size(), 5);
  EXPECT_FALSE(w->Modified());
}

TEST_F(SourceEditor, BadInputSendsNothing) {
  TfrmSource* w = open(otFunction, "");
  ASSERT_NE(w, nullptr);
  w->cmbSchema()->setCurrentText("SCOTT");
  server->clearLog();
  Responder::instance().message("名前を入力して下さい。");
  w->actCompile()->trigger();
  w->txtName()->setText("F1");
  w->cmbSchema()->setCurrentText("");
  Responder::instance().message("スキーマ名を入力して下さい。");
  w->actCompile()->trigger();
  EXPECT_TRUE(ddl().isEmpty()) << ddl().join(" | ").toStdString();
  EXPECT_TRUE(w->IsNew());

  // A program the dictionary does not hold: the error box and no window.
  Responder::instance().message("定義情報を読み込めませんでした。");
  EXPECT_EQ(obj->OpenObject(otProcedure, "SCOTT", "NO_SUCH_PROC", 0, false, 0), nullptr);
}

TEST_F(SourceEditor, CreateFailingOnTheServerKeepsTheNewWindow) {
  TfrmSource* w = open(otProcedure, "");
  ASSERT_NE(w, nullptr);
  w->cmbSchema()->setCurrentText("SCOTT");
  w->txtName()->setText("BAD1");
  w->txtSQL()->SetText("CREATE PROCEDURE");
  server->clearLog();
  w->actCompile()->trigger();  // the server refuses it; the application shows its message
  EXPECT_EQ(ddl(), QStringList{"CREATE PROCEDURE"});
  EXPECT_TRUE(w->IsNew());
  EXPECT_EQ(w->txtSQL()->Text(), "CREATE PROCEDURE");
  EXPECT_TRUE(w->Modified());
}

TEST_F(SourceEditor, DroppingATypeWithForce) {
  obj->ExecuteSQL(QStringLiteral("CREATE TYPE SCOTT.PT_T AS OBJECT (X NUMBER, Y NUMBER)"));
  TfrmSource* w = open(otType, "PT_T");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->txtSQL()->Line(0), "CREATE OR REPLACE TYPE SCOTT.PT_T AS OBJECT (X NUMBER, Y NUMBER)");
  EXPECT_FALSE(w->actExec()->isEnabled());
  server->clearLog();
  Responder::instance().messageWithChecks("オブジェクトを削除しますか？", {true}, ui::IDYES);
  Responder::instance().message("オブジェクトが削除されました。");
  w->actDelete()->trigger();
  EXPECT_EQ(ddl(), QStringList{"DROP TYPE SCOTT.PT_T FORCE"});
  EXPECT_TRUE(stored("PT_T", "TYPE").isEmpty());
}

TEST_F(SourceEditor, SavingTheText) {
  QTemporaryDir dir;
  kxOption.Encoding = 2;  // UTF-8
  TfrmSource* w = open(otPackage, "EMP_PKG");
  ASSERT_NE(w, nullptr);
  const QString text = w->txtSQL()->Lines().join("\r\n") + "\r\n";

  Responder::instance().file(dir.filePath("proc1"));
  Responder::instance().message("スクリプトが出力されました。");
  w->actSave()->trigger();
  QFile f(dir.filePath("proc1.sql"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), text.toUtf8());
  f.close();

  Responder::instance().file(dir.filePath("proc1.txt"));
  Responder::instance().message("スクリプトが出力されました。");
  w->actSave()->trigger();
  EXPECT_TRUE(QFile::exists(dir.filePath("proc1.txt")));
  EXPECT_FALSE(QFile::exists(dir.filePath("proc1.txt.sql")));

  // A file that cannot be written: the error, the text kept.
  Responder::instance().file(dir.filePath("no/such/folder/p.sql"));
  Responder::instance().message("ファイルを保存できませんでした。");
  w->actSave()->trigger();
  EXPECT_EQ(w->txtSQL()->Lines().join("\r\n") + "\r\n", text);
}

TEST_F(SourceEditor, ScriptBytesByEncoding) {
  ScriptOption.Owner = 0;  // the schema always written
  const QString text = "CREATE OR REPLACE PACKAGE SCOTT.EMP_PKG IS\r\n"
                       "  FUNCTION HEADCOUNT(P_DEPTNO NUMBER) RETURN NUMBER;\r\n"
                       "END EMP_PKG;\r\n"
                       "/\r\n";
  QBuffer mem;
  mem.open(QIODevice::WriteOnly);
  ASSERT_TRUE(TfrmSource::GetScript(obj, "SCOTT", "EMP_PKG", otPackage, mem, text::Encoding::Utf16LE));
  EXPECT_EQ(mem.data(), QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));

  // Files in the option's encoding, no byte-order mark, through the object
  // list's script output.
  QTemporaryDir dir;
  kxOption.Encoding = 2;
  QFile f(dir.filePath("s.sql"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  obj->OutputScript(otPackage, "SCOTT", "EMP_PKG", f);
  f.close();
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), text.toUtf8());

  // A program that does not exist: nothing written, no box.
  QBuffer none;
  none.open(QIODevice::WriteOnly);
  EXPECT_FALSE(TfrmSource::GetScript(obj, "SCOTT", "NO_SUCH", otPackage, none, text::Encoding::Utf16LE));
  EXPECT_TRUE(none.data().isEmpty());

  // The owner left out for the logged-on user's own programs: no qualifier.
  ScriptOption.Owner = 1;
  QBuffer own;
  own.open(QIODevice::WriteOnly);
  ASSERT_TRUE(TfrmSource::GetScript(obj, "SCOTT", "EMP_PKG", otPackage, own, text::Encoding::Utf8));
  EXPECT_TRUE(own.data().startsWith("CREATE OR REPLACE PACKAGE EMP_PKG IS\r\n")) << own.data().left(60).constData();
  ScriptOption.Owner = 0;
}

TEST_F(SourceEditor, JavaSourceGetsItsHeaderLine) {
  server->addSource("SCOTT", "Hello", "JAVA SOURCE", "public class Hello {\n  public static String hi() { return \"hi\"; }\n}");
  TfrmSource* w = open(otJavaSource, "Hello");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->txtSQL()->Lines(),
            (QStringList{"CREATE OR REPLACE JAVA SOURCE NAMED SCOTT.\"Hello\" AS", "public class Hello {",
                         "  public static String hi() { return \"hi\"; }", "}", "/"}));
  EXPECT_EQ(w->txtName()->text(), "Hello");
  EXPECT_FALSE(w->actSample()->isVisible());
  EXPECT_FALSE(w->actExec()->isEnabled());
}

}  // namespace

namespace {

TEST_F(SourceEditor, GrantFromThePrivilegePage) {
  TfrmSource* w = open(otPackage, "EMP_PKG", omGrant);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->pagObject()->currentWidget(), w->tabGrant());
  TfraGrant* f = w->fraGrant();
  f->rdoShowMode(1)->click();  // every user, to pick HR
  QTreeWidgetItem* hr = f->FindGrantee("HR");
  ASSERT_NE(hr, nullptr);
  hr->setSelected(true);
  int execute = -1;
  for (int i = 0; i < f->chkGrant()->count(); ++i)
    if (f->chkGrant()->item(i)->text().startsWith("EXECUTE")) execute = i;
  ASSERT_GE(execute, 0);
  f->chkGrant()->ToggleL(execute);
  EXPECT_TRUE(w->Modified());
  server->clearLog();
  Responder::instance().message("コンパイルは正常に終了しました。");
  w->actCompile()->trigger();
  const QStringList sent = ddl();
  ASSERT_EQ(sent.size(), 2);
  EXPECT_TRUE(sent[0].startsWith("CREATE OR REPLACE PACKAGE SCOTT.EMP_PKG IS"));
  EXPECT_EQ(sent[1], "GRANT EXECUTE ON SCOTT.EMP_PKG TO HR");
  EXPECT_FALSE(w->Modified());
  // The page shows the grant the server now holds.
  hr = f->FindGrantee("HR");
  ASSERT_NE(hr, nullptr);
  int col = -1;
  for (int c = 1; c < f->lstGrant()->columnCount(); ++c)
    if (f->lstGrant()->headerItem()->text(c) == "EXECUTE") col = c;
  ASSERT_GT(col, 0);
  EXPECT_EQ(hr->text(col), "*");
}

}  // namespace

namespace {

// The run action hands the program to the runner only for an unchanged,
// compiled procedure, function or package.
TEST_F(SourceEditor, RunActionHandsTheProgramToTheRunner) {
  QStringList calls;
  TfrmSource::SetRunner([&calls](IObjectListWindow*, const QString& schema, const QString& name, int type) {
    calls << schema + "." + name + ":" + QString::number(type);
  });
  struct Unset {
    ~Unset() { TfrmSource::SetRunner(nullptr); }
  } unset;
  TfrmSource* pkg = open(otPackage, "EMP_PKG");
  ASSERT_NE(pkg, nullptr);
  EXPECT_TRUE(pkg->actExec()->isEnabled());
  pkg->actExec()->trigger();
  EXPECT_EQ(calls, QStringList{"SCOTT.EMP_PKG:53"});
  pkg->txtSQL()->InsertLine(1, "  -- edited");
  EXPECT_FALSE(pkg->actExec()->isEnabled());

  TfrmSource* broken = open(otProcedure, "BROKEN_PROC");
  ASSERT_NE(broken, nullptr);
  EXPECT_FALSE(broken->actExec()->isEnabled());  // its errors are listed
  TfrmSource* fresh = open(otProcedure, "");
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->actExec()->isEnabled());
  EXPECT_EQ(calls.size(), 1);
}

TEST_F(SourceEditor, LeavingChangedSourceAsksAndNoDiscardsTheEdits) {
  TfrmSource* w = open(otPackage, "EMP_PKG");
  ASSERT_NE(w, nullptr);
  const QStringList loaded = w->txtSQL()->Lines();
  w->txtSQL()->InsertLine(1, "  -- not kept");
  server->clearLog();
  Responder::instance().message("情報が変更されています。コンパイルしますか？", ui::IDCANCEL);
  w->pagObject()->setCurrentWidget(w->tabCross());
  EXPECT_EQ(w->pagObject()->currentWidget(), w->tabSource());
  EXPECT_TRUE(w->Modified());
  Responder::instance().message("情報が変更されています。コンパイルしますか？", ui::IDNO);
  w->pagObject()->setCurrentWidget(w->tabCross());
  EXPECT_EQ(w->pagObject()->currentWidget(), w->tabCross());
  EXPECT_EQ(w->txtSQL()->Lines(), loaded);
  EXPECT_FALSE(w->Modified());
  EXPECT_TRUE(ddl().isEmpty());

  // Back on the source page, an edit and 戻す(R): asked first, then reloaded.
  w->pagObject()->setCurrentWidget(w->tabSource());
  w->txtSQL()->InsertLine(1, "  -- not kept either");
  Responder::instance().message("全ての変更を取り消しますか？", ui::IDYES);
  w->actRefresh()->trigger();
  EXPECT_EQ(w->txtSQL()->Lines(), loaded);
}

}  // namespace
