// The privilege page: privilege columns per object kind, the statements for
// changed marks, and the frame on the stand-in as a user clicks it.
#include <gtest/gtest.h>

#include "editors/tables/tablesfixture.h"

#include <QRadioButton>
#include <QTreeWidget>

#include "common/objtypes.h"
#include "controls/checklistbox.h"
#include "controls/listview.h"
#include "editors/tables/grantframe.h"
#include "editors/tables/grantmodel.h"

namespace {

using namespace kx;
using namespace kx::tables;

QStringList keywords(int type) {
  QStringList out;
  for (const GrantPrivilege& p : GrantPrivilegesFor(type)) out << p.keyword;
  return out;
}

TEST(GrantModel, PrivilegeColumnsFollowTheObjectKind) {
  struct Case {
    int type;
    QStringList columns;
  } cases[] = {
      {otTable, {"ALTER", "DELETE", "INDEX", "INSERT", "REFERENCES", "SELECT", "UPDATE"}},
      {otView, {"DELETE", "INSERT", "SELECT", "UPDATE"}},
      {otMView, {"DELETE", "INSERT", "SELECT", "UPDATE"}},
      {otPackageBody, {"EXECUTE"}},
      {otLibrary, {"EXECUTE"}},
      {otSequence, {"ALTER", "SELECT"}},
      {otDirectory, {"READ", "WRITE"}},
      {otIndex, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(keywords(c.type), c.columns) << c.type;
  EXPECT_EQ(GrantPrivilegesFor(otTable)[5].caption, "SELECT(データ問合せ権)");
  EXPECT_EQ(GrantPrivilegesFor(otDirectory)[1].caption, "WRITE(ディレクトリ書込権)");
}

// Marks as loaded -> marks now -> statements.
TEST(GrantModel, ChangedMarksBecomeStatements) {
  struct Case {
    QString loaded, now;
    QStringList expected;
  } cases[] = {
      {"", "", {}},
      {"*", "*", {}},
      {"*", "", {"REVOKE SELECT ON SCOTT.EMP FROM HR", "/"}},
      {"", "*", {"GRANT SELECT ON SCOTT.EMP TO HR", "/"}},
      {"", "G", {"GRANT SELECT ON SCOTT.EMP TO HR WITH GRANT OPTION", "/"}},
      {"*", "G", {"GRANT SELECT ON SCOTT.EMP TO HR WITH GRANT OPTION", "/"}},
      // Oracle has no REVOKE GRANT OPTION FOR: the privilege is revoked and
      // granted again without the option.
      {"G", "*", {"REVOKE SELECT ON SCOTT.EMP FROM HR", "/", "GRANT SELECT ON SCOTT.EMP TO HR", "/"}},
      {"G", "", {"REVOKE SELECT ON SCOTT.EMP FROM HR", "/"}},
  };
  for (const Case& c : cases) {
    GrantModel m;
    m.SetPrivileges(GrantPrivilegesFor(otTable));
    m.Reset({"HR"}, {}, "SCOTT");
    if (!c.loaded.isEmpty()) m.AddLoaded("HR", "SELECT", c.loaded == "G" ? "YES" : "NO");
    m.SetMark(0, 5, c.now);
    EXPECT_EQ(m.Source(GrantObjectText("SCOTT", "EMP", false)), c.expected) << c.loaded.toStdString() << "->"
                                                                             << c.now.toStdString();
  }
}

TEST(GrantModel, NamesAreQuotedAndDirectoriesHaveNoOwner) {
  GrantModel m;
  m.SetPrivileges(GrantPrivilegesFor(otDirectory));
  m.Reset({"app_user", "PUBLIC"}, {}, "SCOTT");
  m.SetMark(0, 0, "*");
  m.SetMark(1, 1, "G");
  EXPECT_EQ(m.Source(GrantObjectText("SYS", "Data Dir", true)),
            (QStringList{"GRANT READ ON DIRECTORY \"Data Dir\" TO \"app_user\"", "/",
                         "GRANT WRITE ON DIRECTORY \"Data Dir\" TO PUBLIC WITH GRANT OPTION", "/"}));
  EXPECT_EQ(GrantObjectText("scott", "Emp", false), "\"scott\".\"Emp\"");
}

TEST(GrantModel, LoadSkipsUnknownGranteesAndPrivileges) {
  GrantModel m;
  m.SetPrivileges(GrantPrivilegesFor(otSequence));
  m.Reset({"HR", "SCOTT", "PUBLIC"}, {"APP_ROLE"}, "SCOTT");
  EXPECT_EQ(m.Row(1).image, 3);
  EXPECT_EQ(m.Row(0).image, 2);
  EXPECT_EQ(m.Row(2).image, 2);
  EXPECT_EQ(m.Row(3).image, otRole);
  EXPECT_TRUE(m.AddLoaded("APP_ROLE", "SELECT", "YES"));
  EXPECT_FALSE(m.AddLoaded("NOBODY", "SELECT", "NO"));
  EXPECT_FALSE(m.AddLoaded("HR", "DEBUG", "NO"));  // no column: never shown, never revoked
  m.RemoveUnheld();
  ASSERT_EQ(m.RowCount(), 1);
  EXPECT_EQ(m.Row(0).grantee, "APP_ROLE");
  EXPECT_EQ(m.Row(0).marks, (QStringList{"", "G"}));
  EXPECT_TRUE(m.Source("X.Y").isEmpty());
}

TEST(GrantModel, ClickChangesOnlyTheMeaningOfTheBoxClicked) {
  GrantModel m;
  m.SetPrivileges(GrantPrivilegesFor(otTable));
  m.Reset({"A", "B"}, {}, "SCOTT");
  m.AddLoaded("A", "SELECT", "NO");
  m.AddLoaded("B", "SELECT", "YES");
  GrantBoxState p, g;
  m.BoxStates({0, 1}, 5, &p, &g);
  EXPECT_EQ(p, GrantBoxState::Checked);
  EXPECT_EQ(g, GrantBoxState::Grayed);
  m.BoxStates({0, 1}, 3, &p, &g);
  EXPECT_EQ(p, GrantBoxState::Unchecked);
  // Granting INSERT to both leaves B's grant option on SELECT alone.
  m.ClickPrivilege({0, 1}, 3, true);
  EXPECT_EQ(m.Row(1).marks[5], "G");
  EXPECT_EQ(m.Row(0).marks[3], "*");
  // Checking the privilege box keeps an existing grant option.
  m.ClickPrivilege({0, 1}, 5, true);
  EXPECT_EQ(m.Row(1).marks[5], "G");
  // Unchecking the grant option keeps the privilege.
  m.ClickOption({0, 1}, 5, false);
  EXPECT_EQ(m.Row(0).marks[5], "*");
  EXPECT_EQ(m.Row(1).marks[5], "*");
  m.ClickPrivilege({1}, 5, false);
  EXPECT_EQ(m.Row(1).marks[5], "");
}

class GrantFrame : public kx::test::TablesFixture {
 protected:
  void grant(const QString& grantee, const QString& owner, const QString& table, const QString& privilege,
             bool grantable) {
    server->insertRow("DBA_TAB_PRIVS", {{"GRANTEE", grantee}, {"OWNER", owner}, {"TABLE_NAME", table},
                                        {"GRANTOR", owner}, {"PRIVILEGE", privilege},
                                        {"GRANTABLE", grantable ? "YES" : "NO"}, {"HIERARCHY", "NO"}});
  }
  static QStringList row(QTreeWidgetItem* it) {
    QStringList out;
    for (int c = 0; c < it->columnCount(); ++c) out << it->text(c);
    return out;
  }
};

TEST_F(GrantFrame, ShowsGranteesEditsMarksAndWritesStatements) {
  grant("HR", "SCOTT", "EMP", "SELECT", false);
  grant("HR", "SCOTT", "EMP", "UPDATE", true);
  grant("HR", "SCOTT", "EMP", "DEBUG", false);
  grant("PUBLIC", "SCOTT", "EMP", "SELECT", false);
  grant("HR", "SCOTT", "DEPT", "DELETE", false);
  TfrmObject* obj = Logon();
  ASSERT_NE(obj, nullptr);
  kx::test::FrameHost host(obj, otTable);
  TfraGrant f(&host);
  f.ShowData("SCOTT", "EMP");
  TkxListView* l = f.lstGrant();
  ASSERT_EQ(l->columnCount(), 8);
  EXPECT_EQ(l->headerItem()->text(6), "SELECT");
  ASSERT_EQ(f.chkGrant()->count(), 7);
  EXPECT_EQ(f.chkGrant()->item(0)->text(), "ALTER(定義変更権)");
  ASSERT_EQ(l->topLevelItemCount(), 2);  // granted grantees only
  EXPECT_EQ(row(l->topLevelItem(0)), (QStringList{"HR", "", "", "", "", "", "*", "G"}));
  EXPECT_EQ(row(l->topLevelItem(1)), (QStringList{"PUBLIC", "", "", "", "", "", "*", ""}));
  EXPECT_FALSE(f.chkGrant()->isEnabled());
  EXPECT_FALSE(host.Modified());

  l->topLevelItem(0)->setSelected(true);
  EXPECT_TRUE(f.chkGrant()->isEnabled());
  EXPECT_EQ(f.chkGrant()->GetStateL(5), cbChecked);
  EXPECT_EQ(f.chkGrant()->GetStateR(5), cbUnchecked);
  EXPECT_EQ(f.chkGrant()->GetStateL(6), cbChecked);
  EXPECT_EQ(f.chkGrant()->GetStateR(6), cbChecked);
  EXPECT_EQ(f.chkGrant()->GetStateL(0), cbUnchecked);

  f.chkGrant()->ToggleR(6);  // take away the grant option on UPDATE
  EXPECT_TRUE(host.Modified());
  f.chkGrant()->ToggleL(5);  // revoke SELECT
  f.chkGrant()->ToggleR(3);  // INSERT with grant option (checks the privilege too)
  EXPECT_EQ(row(l->topLevelItem(0)), (QStringList{"HR", "", "", "", "G", "", "", "*"}));
  EXPECT_EQ(row(l->topLevelItem(1)), (QStringList{"PUBLIC", "", "", "", "", "", "*", ""}));
  QStringList s;
  f.GetSource(s);
  EXPECT_EQ(s, (QStringList{"GRANT INSERT ON SCOTT.EMP TO HR WITH GRANT OPTION", "/",
                            "REVOKE SELECT ON SCOTT.EMP FROM HR", "/",
                            "REVOKE UPDATE ON SCOTT.EMP FROM HR", "/", "GRANT UPDATE ON SCOTT.EMP TO HR", "/"}));
  // A reload discards the edits and keeps the selected grantee selected.
  f.ShowData("SCOTT", "EMP");
  ASSERT_EQ(l->selectedItems().size(), 1);
  EXPECT_EQ(l->selectedItems()[0]->text(0), "HR");
  EXPECT_EQ(row(l->topLevelItem(0)), (QStringList{"HR", "", "", "", "", "", "*", "G"}));
  EXPECT_EQ(l->columnCount(), 8);
  s.clear();
  f.GetSource(s);
  EXPECT_TRUE(s.isEmpty());
}

TEST_F(GrantFrame, MixedSelectionShowsGrayedBoxesAndAClickTouchesOneColumn) {
  grant("HR", "SCOTT", "EMP", "SELECT", false);
  grant("PUBLIC", "SCOTT", "EMP", "SELECT", true);
  TfrmObject* obj = Logon();
  ASSERT_NE(obj, nullptr);
  kx::test::FrameHost host(obj, otTable);
  TfraGrant f(&host);
  f.ShowData("SCOTT", "EMP");
  TkxListView* l = f.lstGrant();
  ASSERT_EQ(l->topLevelItemCount(), 2);
  l->selectAll();
  EXPECT_EQ(f.chkGrant()->GetStateL(5), cbChecked);
  EXPECT_EQ(f.chkGrant()->GetStateR(5), cbGrayed);
  f.chkGrant()->ToggleL(1);  // DELETE for both
  EXPECT_EQ(row(l->topLevelItem(0)), (QStringList{"HR", "", "*", "", "", "", "*", ""}));
  EXPECT_EQ(row(l->topLevelItem(1)), (QStringList{"PUBLIC", "", "*", "", "", "", "G", ""}));
  QStringList s;
  f.GetSource(s);
  EXPECT_EQ(s, (QStringList{"GRANT DELETE ON SCOTT.EMP TO HR", "/", "GRANT DELETE ON SCOTT.EMP TO PUBLIC", "/"}));
}

TEST_F(GrantFrame, EmptyListDisablesTheBoxesAndTheShowModeReloadsTheHost) {
  TfrmObject* obj = Logon();
  ASSERT_NE(obj, nullptr);
  kx::test::FrameHost host(obj, otTable);
  TfraGrant f(&host);
  host.onReload = [&] { f.ShowData("SCOTT", "DEPT"); };
  f.ShowData("SCOTT", "DEPT");
  EXPECT_EQ(f.lstGrant()->topLevelItemCount(), 0);
  EXPECT_FALSE(f.chkGrant()->isEnabled());
  f.rdoShowMode(1)->click();
  EXPECT_EQ(host.reloads, 1);
  QStringList names;
  for (int i = 0; i < f.lstGrant()->topLevelItemCount(); ++i) names << f.lstGrant()->topLevelItem(i)->text(0);
  EXPECT_TRUE(names.contains("SCOTT"));
  EXPECT_TRUE(names.contains("HR"));
  EXPECT_EQ(names.last(), "PUBLIC");  // no roles without the DBA role
}

TEST_F(GrantFrame, DbaModeReadsDbaTabPrivsAndListsRoles) {
  server->insertRow("DBA_ROLES", {{"ROLE", "APP_READER"}, {"PASSWORD_REQUIRED", "NO"}});
  grant("APP_READER", "SCOTT", "EMP", "SELECT", false);
  TfrmObject* obj = Logon("SYSTEM", "MANAGER");
  ASSERT_NE(obj, nullptr);
  ASSERT_TRUE(obj->DBAMODE());
  kx::test::FrameHost host(obj, otTable);
  TfraGrant f(&host);
  server->clearLog();
  f.ShowData("SCOTT", "EMP");
  EXPECT_TRUE(server->statements().join("\n").contains("FROM DBA_TAB_PRIVS WHERE OWNER = :OWNER"));
  QTreeWidgetItem* role = f.FindGrantee("APP_READER");
  if (role) {
    EXPECT_EQ(row(role)[6], "*");
    role->setSelected(true);
    f.chkGrant()->ToggleL(5);
    QStringList s;
    f.GetSource(s);
    EXPECT_EQ(s, (QStringList{"REVOKE SELECT ON SCOTT.EMP FROM APP_READER", "/"}));
  } else {
    ADD_FAILURE() << "the role is not listed";
  }
}

}  // namespace
