// The user list window on "<SAMPLE>" as SYSTEM, and its statements.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QTreeWidget>

#include "admin/adminlists.h"
#include "admin/dustbox.h"
#include "admin/usereditor.h"
#include "app/apphooks.h"
#include "admin/userlist.h"
#include "admin/roleeditor.h"
#include <QKeyEvent>
#include <QMdiArea>
#include "app/frmobject.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "platform/db/dberror.h"
#include "platform/ui/kxui.h"
#include "platform/xlsx/xlsxbook.h"
#include "admin_fixture.h"

namespace {

using namespace kx;
using namespace kx::admin;
using db::sim::Response;
using kx::test::Responder;

// Each case pairs a builder's output with its exact expected text. The user query selects
// ACCOUNT_STATUS at version 80000 but a blank literal under that name at 70300. CASCADE is added
// for users and profiles but not for roles. A name with a space is double-quoted. MatchLoginName
// matches an unquoted name case-insensitively, matches a quoted name exactly against the text
// inside the quotes, and returns its input unchanged when no listed name matches.
TEST(UserListSql, Statements) {
  struct Case {
    QString got, want;
  } cases[] = {
      {UserListQuery(ulUsers, 80000),
       "SELECT USERNAME, DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE, PROFILE, CREATED, ACCOUNT_STATUS  FROM DBA_USERS"},
      {UserListQuery(ulUsers, 70300),
       "SELECT USERNAME, DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE, PROFILE, CREATED, ' ' ACCOUNT_STATUS FROM DBA_USERS"},
      {UserListQuery(ulRoles, 190000), "SELECT ROLE, PASSWORD_REQUIRED FROM DBA_ROLES"},
      {UserListDropSQL(ulUsers, "KX_U1", true), "DROP USER KX_U1 CASCADE"},
      {UserListDropSQL(ulProfiles, "P1", true), "DROP PROFILE P1 CASCADE"},
      {UserListDropSQL(ulProfiles, "P1", false), "DROP PROFILE P1"},
      {UserListDropSQL(ulRoles, "R1", true), "DROP ROLE R1"},
      {UserListDropSQL(ulUsers, "a b", false), "DROP USER \"a b\""},
      {AccountSQL(AccountAction::Expire, "SCOTT"), "ALTER USER SCOTT PASSWORD EXPIRE"},
      {AccountSQL(AccountAction::Lock, "SCOTT"), "ALTER USER SCOTT ACCOUNT LOCK"},
      {AccountSQL(AccountAction::Unlock, "SCOTT"), "ALTER USER SCOTT ACCOUNT UNLOCK"},
      // the login user as listed
      {MatchLoginName("scott", {"SCOTT", "SYSTEM"}), "SCOTT"},
      {MatchLoginName("\"Mixed\"", {"MIXED", "Mixed"}), "Mixed"},
      {MatchLoginName("mIxEd", {"Mixed"}), "Mixed"},
      {MatchLoginName("nobody", {"SCOTT"}), "nobody"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  // The profile query pivots DBA_PROFILES into one row per profile, with one MAX(DECODE(...))
  // column per resource. Only the first two columns, the last column and the total of nine are
  // pinned here.
  const QString profiles = UserListQuery(ulProfiles, 190000);
  EXPECT_TRUE(profiles.startsWith("SELECT PROFILE, MAX(DECODE(RESOURCE_NAME, 'SESSIONS_PER_USER', LIMIT, '')), "
                                  "MAX(DECODE(RESOURCE_NAME, 'CPU_PER_SESSION', LIMIT, '')), "))
      << profiles.toStdString();
  EXPECT_TRUE(profiles.endsWith(", MAX(DECODE(RESOURCE_NAME, 'LOGICAL_READS_PER_CALL', LIMIT, '')) "
                                "FROM DBA_PROFILES GROUP BY PROFILE"));
  EXPECT_EQ(profiles.count("MAX(DECODE"), 9);
}

// Drops in passes: names in `fails` fail; a name in `after` fails until the
// name it waits for has gone (an order dependency).
TEST(UserListDrop, Passes) {
  // Each case drives RunDropPasses with a drop callback. The callback throws ORA-01940 for a name
  // in `fails`, or for a name whose `after` target is not yet in `gone`.
  struct Case {
    const char* what;
    QStringList names;
    bool ignoreErrors;
    QSet<QString> fails;
    QHash<QString, QString> after;
    QStringList dropped, left;
    bool stopped;
    QString message;  // empty when stopped
  } cases[] = {
      {"order dependency retried", {"A", "B", "C"}, true, {}, {{"A", "C"}},
       {"B", "C", "A"}, {}, false, "オブジェクトが削除されました。"},
      {"every drop fails", {"A", "B", "C"}, true, {"A", "B", "C"}, {},
       {}, {"A", "B", "C"}, false, "3 個のオブジェクトを削除できませんでした。\nORA-01940: cannot drop a user that is currently connected"},
      {"one of three fails", {"A", "B", "C"}, true, {"B"}, {},
       {"A", "C"}, {"B"}, true, ""},
      {"errors not ignored", {"A", "B", "C"}, false, {"B"}, {},
       {"A"}, {"B", "C"}, true, ""},
      {"all go", {"A", "B"}, false, {}, {}, {"A", "B"}, {}, false, "オブジェクトが削除されました。"},
  };
  // The cases show three behaviours. With errors not ignored, the run stops at the first failure
  // and leaves it and every later name. With errors ignored, a single name left over that still
  // fails stops the run with its error. Several names that keep failing end the run unstopped, and
  // the message counts them and adds the server text.
  for (const Case& c : cases) {
    QSet<QString> gone;
    // Trace of the first case: pass one drops B and C, and A fails because C is not yet gone. Pass
    // two drops A, so dropped is B, C, A and left is empty.
    const DropRun run = RunDropPasses(c.names, c.ignoreErrors, [&](const QString& n) {
      if (c.fails.contains(n) || (c.after.contains(n) && !gone.contains(c.after.value(n))))
        throw db::EOCINativeException(1940, "ORA-01940: cannot drop a user that is currently connected");
      // Only a drop that did not throw counts as gone, so a dependent name succeeds only on a
      // later pass.
      gone.insert(n);
    });
    EXPECT_EQ(run.dropped, c.dropped) << c.what;
    EXPECT_EQ(run.left, c.left) << c.what;
    EXPECT_EQ(run.stopped, c.stopped) << c.what;
    EXPECT_EQ(bool(run.error), c.stopped) << c.what;
    // The message is checked only for unstopped runs, since a stopped run carries its error
    // instead of a summary.
    if (!c.stopped) { EXPECT_EQ(DropRunMessage(run), c.message) << c.what; }
  }
}

// Script files stay inside the chosen folder whatever the object is called.
TEST(UserListScript, Paths) {
  // grantMode 0 writes no grant file. Mode 1 writes one file per object under a GRANT folder. Mode
  // 2 appends every grant to a single _GRANT.SQL beside the scripts. With oneScript, everything is
  // appended to the given file and no grant path is returned.
  struct Case {
    const char* what;
    QString name;
    bool oneScript, typeFolder;
    int grantMode;
    QString script, grant;
    bool grantAppend;
  } cases[] = {
      {"plain", "KX_A", false, false, 0, "/out/KX_A.SQL", "", false},
      {"type folder", "KX_A", false, true, 0, "/out/USER/KX_A.SQL", "", false},
      {"grant folder", "KX_A", false, true, 1, "/out/USER/KX_A.SQL", "/out/GRANT/KX_A.SQL", false},
      {"one grant file", "KX_A", false, true, 2, "/out/USER/KX_A.SQL", "/out/USER/_GRANT.SQL", true},
      {"one grant file, no type folder", "KX_A", false, false, 2, "/out/KX_A.SQL", "/out/_GRANT.SQL", true},
      {"one script", "KX_A", true, true, 2, "/out/all.sql", "", false},
      {"separators", "../a/b", false, false, 1, "/out/_.._a_b.SQL", "/out/GRANT/_.._a_b.SQL", false},
      {"dot name", "..", false, false, 0, "/out/_...SQL", "", false},
  };
  // The base is a file path when oneScript is set and a folder ending in "/" otherwise, matching
  // how the two modes treat it.
  for (const Case& c : cases) {
    const ListScriptTargets t =
        ListScriptPaths(c.oneScript ? QString("/out/all.sql") : QString("/out/"), "USER", c.name, c.oneScript,
                        c.typeFolder, c.grantMode);
    EXPECT_EQ(t.script, c.script) << c.what;
    EXPECT_EQ(t.scriptAppend, c.oneScript) << c.what;
    EXPECT_EQ(t.grant, c.grant) << c.what;
    EXPECT_EQ(t.grantAppend, c.grantAppend) << c.what;
  }
  EXPECT_EQ(SchemaGrantLine("KX_A.T1", "SELECT", "PUBLIC", false), "GRANT SELECT ON KX_A.T1 TO PUBLIC");
  EXPECT_EQ(SchemaGrantLine("T1", "UPDATE ", "a b", true), "GRANT UPDATE ON T1 TO \"a b\" WITH GRANT OPTION");
}

// Before each test three users are created fresh: KX_SC1, KX_SC2 created locked, and KX_OTHER. The
// server log is then cleared, so ddl() in a test sees only the statements the window issues.
class UserList : public kx::test::AdminFixture {
 protected:
  void SetUp() override {
    kx::test::AdminFixture::SetUp();
    // Dropping first means CREATE USER does not meet a user that already exists.
    for (const char* u : {"KX_SC1", "KX_SC2", "KX_OTHER"}) tryExec(QString("DROP USER %1 CASCADE").arg(u));
    obj->ExecuteSQL("CREATE USER KX_SC1 IDENTIFIED BY abc");
    obj->ExecuteSQL("CREATE USER KX_SC2 IDENTIFIED BY abc ACCOUNT LOCK");
    obj->ExecuteSQL("CREATE USER KX_OTHER IDENTIFIED BY abc");
    server->clearLog();
  }
  void TearDown() override {
    // w is a QPointer, so it reads null if the window has already deleted itself, and close and
    // delete are skipped.
    if (w) w->close();
    delete w;
    for (const char* u : {"KX_SC1", "KX_SC2", "KX_OTHER"}) tryExec(QString("DROP USER %1 CASCADE").arg(u));
    kx::test::AdminFixture::TearDown();
  }
  TfrmUserList* openWindow() {
    w = TfrmUserList::ShowWindow(obj);
    if (w) {
      w->resize(1000, 400);
      w->setFocus();
    }
    return w;
  }
  // Matches on column 0 text among top-level items only; returns null when no row has the name.
  QTreeWidgetItem* row(const QString& name) const {
    for (int i = 0; i < w->lstObject->topLevelItemCount(); ++i)
      if (w->lstObject->topLevelItem(i)->text(0) == name) return w->lstObject->topLevelItem(i);
    return nullptr;
  }
  QStringList names() const {
    QStringList out;
    for (int i = 0; i < w->lstObject->topLevelItemCount(); ++i) out << w->lstObject->topLevelItem(i)->text(0);
    return out;
  }
  // The image index is kept in column 0 under Qt::UserRole. Returning -100 for a missing row keeps
  // an absent row from passing for any index asserted here.
  int image(const QString& name) const {
    QTreeWidgetItem* it = row(name);
    return it ? it->data(0, Qt::UserRole).toInt() : -100;
  }
  // Clearing first makes each call select exactly the listed rows; names with no row are skipped.
  void select(const QStringList& ns) {
    w->lstObject->clearSelection();
    for (const QString& n : ns)
      if (QTreeWidgetItem* it = row(n)) it->setSelected(true);
  }
  QPointer<TfrmUserList> w;
};

TEST_F(UserList, SearchImagesAndAccounts) {
  ASSERT_NE(openWindow(), nullptr);
  EXPECT_EQ(w->windowTitle(), "ユーザー情報 - " + obj->ConnectionKey());
  EXPECT_EQ(TfrmUserList::ShowWindow(obj), nullptr);
  EXPECT_EQ(w->lstObject->columnCount(), 6);
  // Image indexes seen here: 3 for the connected user, 2 for an open account, and 123 for a locked
  // one.
  EXPECT_EQ(image("SYSTEM"), 3);     // the login user
  EXPECT_EQ(image("KX_SC1"), 2);
  EXPECT_EQ(image("KX_SC2"), 123);   // locked
  EXPECT_EQ(row("KX_SC2")->text(5), "LOCKED");

  // Search "sc": every name holding SC in any case, sorted.
  w->txtFind->setText("sc");
  w->btnFindClick();
  const QStringList found = names();
  EXPECT_TRUE(found.contains("SCOTT"));
  EXPECT_TRUE(found.contains("KX_SC1"));
  EXPECT_FALSE(found.contains("KX_OTHER"));
  for (const QString& n : found) EXPECT_TRUE(n.contains("SC", Qt::CaseInsensitive)) << n.toStdString();
  QStringList sorted = found;
  sorted.sort();
  EXPECT_EQ(found, sorted);
  // The same text again does not read the list again.
  server->clearLog();
  w->btnFindClick();
  EXPECT_TRUE(server->statements().isEmpty());

  // Lock, then unlock: the image follows the status.
  select({"KX_SC1"});
  ASSERT_TRUE(w->actLock->isEnabled());
  server->clearLog();
  // The queued answer is returned when the window asks this exact question, so the action goes
  // ahead without a real dialog.
  Responder::instance().message("ユーザーアカウントをロックしますか？", ui::IDYES);
  w->actLock->trigger();
  // Locking issues one ALTER USER and re-images the row at once, without another check of the
  // status.
  EXPECT_EQ(ddl(), QStringList{"ALTER USER KX_SC1 ACCOUNT LOCK"});
  EXPECT_EQ(image("KX_SC1"), 123);
  select({"KX_SC1", "KX_SC2"});
  server->clearLog();
  Responder::instance().message("ユーザーアカウントのロックを解除しますか？", ui::IDYES);
  w->actUnlock->trigger();
  // With two rows selected, one statement is issued per row, in selection order.
  EXPECT_EQ(ddl(), (QStringList{"ALTER USER KX_SC1 ACCOUNT UNLOCK", "ALTER USER KX_SC2 ACCOUNT UNLOCK"}));
  EXPECT_EQ(image("KX_SC1"), 2);
  EXPECT_EQ(image("KX_SC2"), 2);

  select({"KX_SC1"});
  server->clearLog();
  Responder::instance().message("パスワードを期限切れにしますか？", ui::IDYES);
  w->actExpire->trigger();
  EXPECT_EQ(ddl(), QStringList{"ALTER USER KX_SC1 PASSWORD EXPIRE"});
  // Expiring writes the new status into column 5 of the row.
  EXPECT_EQ(row("KX_SC1")->text(5), "EXPIRED");

  // Not on the roles page.
  w->pagUsrList->setCurrentWidget(w->tabRole);
  // The roles page shows two columns, and the user-only actions Lock and Export stay disabled even
  // with a row selected.
  EXPECT_EQ(w->lstObject->columnCount(), 2);
  if (w->lstObject->topLevelItemCount()) w->lstObject->topLevelItem(0)->setSelected(true);
  EXPECT_FALSE(w->actLock->isEnabled());
  EXPECT_FALSE(w->actExport->isEnabled());
}

TEST_F(UserList, ExpiryOfAUserWithoutPasswordShowsTheServerError) {
  tryExec("DROP USER KX_NOAUTH CASCADE");
  obj->ExecuteSQL("CREATE USER KX_NOAUTH NO AUTHENTICATION");
  // The stand-in expires any account; Oracle refuses this one (Error Messages, ORA-28010).
  server->script("^ALTER USER KX_NOAUTH PASSWORD EXPIRE",
                 Response::error(28010, "cannot expire external users, global users, or users with no authentication method"));
  ASSERT_NE(openWindow(), nullptr);
  select({"KX_NOAUTH"});
  QString error;
  // The handler captures the message of any database error the action raises; it is reset
  // afterwards so later tests do not write into this local.
  ui::KxApplication::setErrorHandler([&](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const db::EDbError& ex) {
      error = ex.message();
    } catch (...) {
    }
  });
  Responder::instance().message("パスワードを期限切れにしますか？", ui::IDYES);
  w->actExpire->trigger();
  ui::KxApplication::setErrorHandler(nullptr);
  EXPECT_EQ(error, "ORA-28010: cannot expire external users, global users, or users with no authentication method");
  tryExec("DROP USER KX_NOAUTH CASCADE");
}

// Three users are dropped with the first check box ticked (ignore errors) and the second unticked
// (no CASCADE). KX_OTHER and KX_SC2 each own a table and fail.
TEST_F(UserList, DropIgnoringErrorsReportsWhatIsLeft) {
  // Users owning a table: without CASCADE Oracle refuses (ORA-01922).
  obj->ExecuteSQL("CREATE TABLE KX_OTHER.T1 (A NUMBER)");
  obj->ExecuteSQL("CREATE TABLE KX_SC2.T1 (A NUMBER)");
  ASSERT_NE(openWindow(), nullptr);
  select({"KX_OTHER", "KX_SC1", "KX_SC2"});
  kxOption.DelErr = false;
  server->clearLog();
  Responder::instance().messageWithChecks("オブジェクトを削除しますか？", {true, false}, ui::IDYES);
  Responder::instance().message("2 個のオブジェクトを削除できませんでした。\nORA-01922");
  w->actDelete->trigger();
  EXPECT_TRUE(kxOption.DelErr);  // the box's state is kept
  // A second pass retries the two failures once, then the walk ends.
  EXPECT_EQ(ddl(), (QStringList{"DROP USER KX_OTHER", "DROP USER KX_SC1", "DROP USER KX_SC2", "DROP USER KX_OTHER",
                                "DROP USER KX_SC2"}));
  // Because two drops failed, the count message replaces the completion message.
  EXPECT_FALSE(Responder::instance().shown().contains("オブジェクトが削除されました。"));
  EXPECT_EQ(row("KX_SC1"), nullptr);
  ASSERT_NE(row("KX_OTHER"), nullptr);
  ASSERT_NE(row("KX_SC2"), nullptr);
  // Rows that could not be dropped stay selected, ready for a retry.
  EXPECT_TRUE(row("KX_OTHER")->isSelected());
  EXPECT_TRUE(row("KX_SC2")->isSelected());

  // One left alone that fails: the error box, no completion message.
  select({"KX_SC2"});
  QString error;
  ui::KxApplication::setErrorHandler([&](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const db::EDbError& ex) {
      error = ex.message();
    } catch (...) {
    }
  });
  Responder::instance().messageWithChecks("オブジェクトを削除しますか？", {true, false}, ui::IDYES);
  w->actDelete->trigger();
  ui::KxApplication::setErrorHandler(nullptr);
  EXPECT_TRUE(error.startsWith("ORA-01922")) << error.toStdString();
  EXPECT_NE(row("KX_SC2"), nullptr);

  // With CASCADE both go.
  select({"KX_OTHER", "KX_SC2"});
  server->clearLog();
  // With both boxes ticked every DROP carries CASCADE, so the owned tables no longer block it.
  Responder::instance().messageWithChecks("オブジェクトを削除しますか？", {true, true}, ui::IDYES);
  Responder::instance().message("オブジェクトが削除されました。");
  w->actDelete->trigger();
  EXPECT_EQ(ddl(), (QStringList{"DROP USER KX_OTHER CASCADE", "DROP USER KX_SC2 CASCADE"}));
  EXPECT_EQ(row("KX_OTHER"), nullptr);
  EXPECT_EQ(row("KX_SC2"), nullptr);
}

TEST_F(UserList, ExportHandsTheSelectedUsers) {
  ObjectListToolCall got;
  QString which;
  // The registered hook replaces the export tool and captures the call the window makes.
  RegisterObjectListTool("actExport", [&](const ObjectListToolCall& c) { got = c, which = "exp"; });
  ASSERT_NE(openWindow(), nullptr);
  select({"KX_SC1", "KX_SC2"});
  w->actExport->trigger();
  UnregisterObjectListTool("actExport");
  EXPECT_EQ(which, "exp");
  EXPECT_EQ(got.mode, 1);
  // Selected names are joined into one string, each followed by CRLF.
  EXPECT_EQ(got.itemList, "KX_SC1\r\nKX_SC2\r\n");
  EXPECT_EQ(got.owner, obj);
}

TEST_F(UserList, NoDictionaryAccessWarns) {
  // The pattern matches the user list query ending in DBA_USERS. ORA-942 makes the window warn
  // about missing privilege, leave the list empty and disable Delete.
  server->script("FROM DBA_USERS$", Response::error(942, "table or view does not exist"));
  Responder::instance().message("権限が不足している為、情報を表示する事が出来ません。");
  ASSERT_NE(openWindow(), nullptr);
  EXPECT_EQ(w->lstObject->topLevelItemCount(), 0);
  EXPECT_FALSE(w->actDelete->isEnabled());
}

// KX_A and KXBA each own T1 granted to SCOTT.
TEST_F(UserList, ScriptsOfAUserNamedWithAnUnderscoreHoldOnlyItsOwnGrants) {
  // "_" would match any letter in a LIKE pattern: KXBA's grants must not
  // be written under KX_A.
  for (const char* u : {"KX_A", "KXBA"}) {
    tryExec(QString("DROP USER %1 CASCADE").arg(u));
    obj->ExecuteSQL(QString("CREATE USER %1 IDENTIFIED BY abc").arg(u));
    obj->ExecuteSQL(QString("CREATE TABLE %1.T1 (A NUMBER)").arg(u));
    obj->ExecuteSQL(QString("GRANT SELECT ON %1.T1 TO SCOTT").arg(u));
  }
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The global script options are saved and restored around the run, and the folder dialog is
  // replaced so the output lands in the temporary directory.
  const TScriptOption savedScript = ScriptOption;
  ScriptOption.OneScript = false;
  ScriptOption.Dir = true;
  ScriptOption.Grant = true;
  ScriptOption.GrantMode = 1;
  ScriptOption.Owner = 0;
  SetScriptOptionDialog([&](TfrmObject*, QString& dest, QString&) {
    dest = dir.path() + "/";
    return true;
  });
  ASSERT_NE(openWindow(), nullptr);
  select({"KX_A"});
  Responder::instance().message("スクリプトが出力されました。");
  w->actScript->trigger();
  SetScriptOptionDialog(nullptr);
  ScriptOption = savedScript;

  QFile script(dir.path() + "/USER/KX_A.SQL");
  ASSERT_TRUE(script.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(script.readAll()).contains("CREATE USER KX_A"));
  QFile grants(dir.path() + "/GRANT/KX_A.SQL");
  ASSERT_TRUE(grants.open(QIODevice::ReadOnly));
  // The grants file must hold exactly KX_A's grant, each statement followed by a "/" line with
  // CRLF endings.
  EXPECT_EQ(QString::fromUtf8(grants.readAll()), "GRANT SELECT ON KX_A.T1 TO SCOTT\r\n/\r\n");
  // A row is deselected once its script has been written.
  EXPECT_FALSE(row("KX_A")->isSelected());
  for (const char* u : {"KX_A", "KXBA"}) tryExec(QString("DROP USER %1 CASCADE").arg(u));
}

TEST_F(UserList, ExcelOutputOfTheSelectedUsers) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The dialog returns "users" with no extension, so ExcelExt supplies it; the file is found as
  // users.xlsx.
  kxOption.ExcelDir = dir.path() + "/";
  kxOption.ExcelExt = ".XLSX";
  ASSERT_NE(openWindow(), nullptr);
  select({"KX_SC1", "KX_SC2"});
  // A name typed without extension gets the configured one.
  Responder::instance().file(dir.path() + "/users");
  Responder::instance().message("ファイルに出力しました。");
  w->actOutputExcel->trigger();
  const auto cells = xlsx::ReadSheet(dir.path() + "/users.xlsx");
  // Row 1 holds the column captions and each selected user follows on its own row; A4 is absent,
  // so only the two selected users are written.
  EXPECT_EQ(cells.value("A1").text, "ユーザー名");
  EXPECT_EQ(cells.value("F1").text, "状態");
  EXPECT_EQ(cells.value("A2").text, "KX_SC1");
  EXPECT_EQ(cells.value("A3").text, "KX_SC2");
  EXPECT_EQ(cells.value("F3").text, "LOCKED");
  EXPECT_FALSE(cells.contains("A4"));

  // A blank name writes nothing.
  Responder::instance().file(dir.path() + "/ .xlsx");
  // A name that is blank before its extension triggers the prompt to enter a file name, and no
  // file is created.
  Responder::instance().message("ファイル名を入力して下さい。");
  w->actOutputExcel->trigger();
  EXPECT_FALSE(QFile::exists(dir.path() + "/ .xlsx"));

  // A workbook that cannot be written (a folder holds the name).
  QDir(dir.path()).mkpath("taken.xlsx/inner");
  Responder::instance().file(dir.path() + "/taken.xlsx");
  Responder::instance().message("Microsoft Excel が必要です。");
  w->actOutputExcel->trigger();
  // The save fails because a folder already has that name; the window shows its Excel message and
  // leaves the folder and its contents in place.
  EXPECT_TRUE(QFileInfo(dir.path() + "/taken.xlsx/inner").isDir());
}

TEST_F(UserList, ClipboardOfTheSelectedUsers) {
  kxOption.PasteDialog = true;
  kxOption.PasteCompDialog = false;
  kxOption.PasteColumn = 0;
  ASSERT_NE(openWindow(), nullptr);
  // The role is created after the window opens, so Reload is needed before it can be selected.
  w->pagUsrList->setCurrentWidget(w->tabRole);
  obj->ExecuteSQL("CREATE ROLE KX_R1 IDENTIFIED BY abc");
  w->Reload(w);
  select({"KX_R1"});
  Responder::instance().messageWithChecks("結果をクリップボードにコピーしますか？", {true, true}, ui::IDYES);
  w->actOutputClipboard->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "ロール名,パスワード要求\r\nKX_R1,YES\r\n");
  EXPECT_EQ(kxOption.PasteColumn, 1);
  Responder::instance().messageWithChecks("結果をクリップボードにコピーしますか？", {false, false}, ui::IDYES);
  w->actOutputClipboard->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "KX_R1\tYES\r\n");
  tryExec("DROP ROLE KX_R1");
}

TEST_F(UserList, EnterOpensTheEditorsOfTheSelectionAndNewFollowsThePage) {
  ASSERT_NE(openWindow(), nullptr);
  select({"KX_SC1", "KX_OTHER"});
  w->lstObject->setFocus();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // Enter goes to the list widget, which opens one user editor per selected row.
  QApplication::sendEvent(w->lstObject, &enter);
  QStringList titles;
  for (QWidget* top : QApplication::allWidgets())
    if (auto* e = qobject_cast<TfrmUser*>(top)) titles << e->windowTitle();
  titles.sort();
  EXPECT_EQ(titles, (QStringList{"USER - KX_OTHER @ " + obj->DatabaseName(), "USER - KX_SC1 @ " + obj->DatabaseName()}));
  // Opening an entry unselects it, so the selection ends empty.
  EXPECT_TRUE(w->lstObject->selectedItems().isEmpty());  // each opened entry is unselected
  for (QWidget* top : QApplication::allWidgets())
    if (auto* e = qobject_cast<TfrmUser*>(top)) e->deleteLater();

  w->pagUsrList->setCurrentWidget(w->tabRole);
  // On the roles page New opens exactly one role editor, titled for a new object.
  w->actNew->trigger();
  int roles = 0;
  for (QWidget* top : QApplication::allWidgets())
    if (auto* e = qobject_cast<TfrmRole*>(top)) {
      ++roles;
      EXPECT_EQ(e->windowTitle(), "ROLE - 新規");
      e->deleteLater();
    }
  EXPECT_EQ(roles, 1);
}

TEST_F(UserList, OpenedFromTheMainWindowAndTheObjectList) {
  struct Case {
    std::function<void()> open;
    QString caption;
  } cases[] = {
      {[&] { app::RunOpener("actAdminUser", obj); }, "ユーザー情報 - " + obj->ConnectionKey()},
      {[&] { ObjectListToolCall c; c.owner = obj; RunObjectListTool("actUser", c); },
       "ユーザー情報 - " + obj->ConnectionKey()},
      {[&] { app::RunOpener("actAdminDustBox", obj); }, "ごみ箱 - " + obj->ConnectionKey()},
  };
  // Each opener is run twice and must leave exactly one window with its caption; the found windows
  // are deleted so the next case starts without them.
  for (const Case& c : cases) {
    c.open();
    c.open();  // the second brings the first forward
    QList<TkxForm*> found;
    for (QWidget* top : QApplication::allWidgets())
      if (auto* f = qobject_cast<TkxForm*>(top); f && f->windowTitle() == c.caption) found << f;
    EXPECT_EQ(found.size(), 1) << c.caption.toStdString();
    for (TkxForm* f : found) delete f;
  }
}

}  // namespace
