// The table editor's compile of a change that re-creates the table: the
// order of the statements, the backup kept until the rows are back, and a
// failure at each statement in turn.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTimer>

#include "controls/stringgrid.h"
#include "editors/tables/table_fixture.h"
#include "editors/tables/table_print.h"

namespace {

using namespace kx;
using namespace kx::tables;
using kx::test::Responder;

class TableRecreate : public kx::test::TableEditorFixture {
 protected:
  // DEPT with a new first column: the change needs a re-creation.
  TfrmTable* openChanged() {
    server->insertRow("DBA_TAB_PRIVS", {{"GRANTEE", "ALLEN"}, {"OWNER", "SCOTT"}, {"TABLE_NAME", "DEPT"}, {"GRANTOR", "SCOTT"},
                                        {"PRIVILEGE", "SELECT"}, {"GRANTABLE", "NO"}});
    TfrmTable* w = open("DEPT");
    if (!w) return nullptr;
    w->grdColumn()->SetCurrent(tgcName, 1);
    w->btnColInsertClick();
    w->grdColumn()->StoreEditText(tgcName, 1, "ID");
    w->grdColumn()->StoreEditText(tgcType, 1, "NUMBER");
    server->clearLog();
    return w;
  }
  void acceptAll() {
    for (const char* p : {"^CREATE TABLE", "^DROP TABLE", "^INSERT INTO", "^COMMENT ON", "^ALTER TABLE", "^GRANT "}) accept(p);
    // The backup holds the rows the stand-in did not copy: Oracle would count them.
    server->script("^SELECT COUNT\\(\\*\\) FROM SCOTT\\.DEPT_\\d{10}$", db::sim::Response::rowsOf({"COUNT(*)"}, {{4}}));
  }
  static QString firstLine(const QString& s) { return s.section('\n', 0, 0); }
  // The first entry the pattern finds (QStringList::indexOf wants whole matches).
  static int find(const QStringList& l, const QString& pattern) {
    const QRegularExpression re(pattern);
    for (int i = 0; i < l.size(); ++i)
      if (re.match(l[i]).hasMatch()) return i;
    return -1;
  }
  QStringList ddlHeads() const {
    QStringList out;
    for (const QString& s : ddl()) out << firstLine(s);
    return out;
  }
};

TEST_F(TableRecreate, RowsGoToABackupAndComeBackBeforeItIsDropped) {
  TfrmTable* w = openChanged();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->IsCreate());
  acceptAll();
  w->Compile();
  const QStringList d = ddl();
  ASSERT_GE(d.size(), 11) << d.join("\n---\n").toStdString();
  const QRegularExpression backup("^CREATE TABLE SCOTT\\.(DEPT_\\d{10})\n  AS SELECT \\* FROM SCOTT\\.DEPT$");
  const auto m = backup.match(d[0]);
  ASSERT_TRUE(m.hasMatch()) << d[0].toStdString();
  const QString bk = m.captured(1);
  EXPECT_EQ(d[1], "DROP TABLE SCOTT.DEPT CASCADE CONSTRAINTS");  // EMP's foreign key refers to DEPT
  EXPECT_TRUE(d[2].startsWith("CREATE TABLE SCOTT.DEPT\n(\n    ID" + QString(29, ' ') + "NUMBER,\n    DEPTNO")) << d[2].toStdString();
  EXPECT_TRUE(d[2].contains("    CONSTRAINT PK_DEPT PRIMARY KEY (DEPTNO) USING INDEX\n)"));
  EXPECT_EQ(firstLine(d[3]), "COMMENT ON TABLE SCOTT.DEPT IS '部門'");
  const int ins = find(d, "^INSERT INTO");
  ASSERT_GT(ins, 3);
  EXPECT_EQ(d[ins], "INSERT INTO SCOTT.DEPT\n  (DEPTNO, DNAME, LOC)\n  SELECT DEPTNO, DNAME, LOC FROM SCOTT." + bk);
  EXPECT_EQ(d[ins + 1], "COMMIT");
  // The referencing key is given back, qualified.
  EXPECT_TRUE(d[ins + 2].startsWith("ALTER TABLE SCOTT.EMP ADD CONSTRAINT FK_DEPTNO")) << d[ins + 2].toStdString();
  EXPECT_TRUE(d[ins + 2].contains("REFERENCES SCOTT.DEPT")) << d[ins + 2].toStdString();
  EXPECT_EQ(d[ins + 3], "GRANT SELECT ON SCOTT.DEPT TO ALLEN");
  EXPECT_EQ(d.last(), "DROP TABLE SCOTT." + bk);
  EXPECT_EQ(d.count("DROP TABLE SCOTT." + bk), 1);
}

TEST_F(TableRecreate, ReferencingKeysAreGivenBackWithoutTheConstraintEditor) {
  UnregisterObjectEditor(66);
  TfrmTable* w = openChanged();
  ASSERT_NE(w, nullptr);
  acceptAll();
  w->Compile();
  EXPECT_TRUE(ddl().contains("ALTER TABLE SCOTT.EMP ADD CONSTRAINT FK_DEPTNO FOREIGN KEY (DEPTNO) REFERENCES SCOTT.DEPT (DEPTNO)"))
      << ddl().join("\n").toStdString();
  tables::RegisterEditors();
}

TEST_F(TableRecreate, ObjectsWithoutAScriptAreNamedBeforeTheyAreLost) {
  UnregisterObjectEditor(57);  // no trigger editor: EMP_BIU could not be given back
  TfrmTable* w = open("EMP");
  ASSERT_NE(w, nullptr);
  w->grdColumn()->SetCurrent(tgcName, 1);
  w->btnColInsertClick();
  w->grdColumn()->StoreEditText(tgcName, 1, "ID");
  w->grdColumn()->StoreEditText(tgcType, 1, "NUMBER");
  server->clearLog();
  Responder::instance().message("EMP_BIU", kx::ui::IDNO);
  w->actCompile()->trigger();
  EXPECT_TRUE(ddl().isEmpty());
}

TEST_F(TableRecreate, CountMismatchKeepsTheBackupAndSaysItsName) {
  TfrmTable* w = openChanged();
  ASSERT_NE(w, nullptr);
  server->script("^SELECT COUNT\\(\\*\\) FROM SCOTT\\.DEPT_\\d{10}$", db::sim::Response::rowsOf({"COUNT(*)"}, {{5}}));
  acceptAll();
  Responder::instance().message("退避したデータはテーブル SCOTT.DEPT_");
  w->Compile();
  for (const QString& s : ddl()) EXPECT_FALSE(s.startsWith("DROP TABLE SCOTT.DEPT_")) << s.toStdString();
}

TEST_F(TableRecreate, WithoutBackupTheUserIsAskedFirst) {
  kxOption.BackupData = false;
  TfrmTable* w = openChanged();
  ASSERT_NE(w, nullptr);
  Responder::instance().message("既存のデータは全て失われます", kx::ui::IDNO);
  w->actCompile()->trigger();
  EXPECT_TRUE(ddl().isEmpty());
  EXPECT_TRUE(w->Modified());
}

TEST_F(TableRecreate, PreviewShowsTheWholeScriptAndCancelRunsNothing) {
  kxOption.ShowDDL = true;
  TfrmTable* w = openChanged();
  ASSERT_NE(w, nullptr);
  QString shown;
  Responder::instance().dialog("frmDDLPreview", [&shown](QDialog& d) {
    shown = d.windowTitle();
    return int(QDialog::Rejected);
  });
  w->Compile();
  kxOption.ShowDDL = false;
  EXPECT_EQ(shown, "SCOTT.DEPT のコンパイル");
  EXPECT_TRUE(ddl().isEmpty());
  EXPECT_TRUE(w->Modified());  // the edits stay
}

// A failure injected at one statement of the re-creation: the run stops
// there; the backup is dropped only when the rows are back.
class TableRecreateFailure : public TableRecreate, public ::testing::WithParamInterface<int> {};

TEST_P(TableRecreateFailure, NoRowIsLostAndTheBackupIsNamed) {
  struct Step {
    const char* pattern;  // as the server receives the statement
    const char* head;     // its first line
    bool backupMade;   // the backup exists when the run stops
    bool rowsBack;     // INSERT and COMMIT ran
  };
  const Step steps[] = {
      {"^CREATE TABLE SCOTT\\.DEPT_\\d", "^CREATE TABLE SCOTT\\.DEPT_", false, false},
      {"^DROP TABLE SCOTT\\.DEPT ", "^DROP TABLE SCOTT\\.DEPT ", true, false},
      {"^CREATE TABLE SCOTT\\.DEPT\\s", "^CREATE TABLE SCOTT\\.DEPT$", true, false},
      {"^COMMENT ON TABLE", "^COMMENT ON TABLE", true, false},
      {"^INSERT INTO", "^INSERT INTO", true, false},
      {"^COMMIT\\s*$", "^COMMIT$", true, false},
      {"^ALTER TABLE SCOTT\\.EMP", "^ALTER TABLE SCOTT\\.EMP", true, true},
      {"^GRANT ", "^GRANT ", true, true},
  };
  const Step& s = steps[GetParam()];
  TfrmTable* w = openChanged();
  ASSERT_NE(w, nullptr);
  server->injectError(s.pattern, 1652, "unable to extend temp segment by 128 in tablespace TEMP");
  acceptAll();
  QTimer t;
  closeOnFailure(t);
  if (s.backupMade && !s.rowsBack) Responder::instance().message("退避したデータはテーブル SCOTT.DEPT_");
  Responder::instance().message("スクリプトの実行中にエラーが発生しました。");
  w->Compile();
  t.stop();
  const QStringList heads = ddlHeads();
  const int failed = find(heads, s.head);
  ASSERT_GE(failed, 0) << heads.join("\n").toStdString();
  bool backupDropped = false;
  for (int i = failed + 1; i < heads.size(); ++i) {
    // Nothing after the failure but the backup's drop, and that only when the rows are back.
    EXPECT_TRUE(heads[i].startsWith("DROP TABLE SCOTT.DEPT_")) << heads[i].toStdString();
    backupDropped = true;
  }
  EXPECT_EQ(backupDropped, s.rowsBack);
  if (GetParam() == 0) { EXPECT_EQ(heads.size(), 1); }  // no DROP of the table after a failed backup
}

INSTANTIATE_TEST_SUITE_P(EachStatement, TableRecreateFailure, ::testing::Range(0, 8));

}  // namespace
