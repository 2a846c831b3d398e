// The statements of the administration editors from plain values. Syntax as
// Oracle's SQL Language Reference gives it: CREATE/ALTER USER (IDENTIFIED BY,
// NO AUTHENTICATION from 18c, QUOTA size_clause | UNLIMITED ON tablespace,
// ACCOUNT LOCK | UNLOCK), CREATE/ALTER ROLE (NOT IDENTIFIED, IDENTIFIED BY),
// CREATE/ALTER PROFILE (resource_parameters, PRIVATE_SGA size_clause),
// ALTER ROLLBACK SEGMENT (storage_clause, OPTIMAL NULL, ONLINE/OFFLINE),
// GRANT/REVOKE (WITH ADMIN OPTION, ON DIRECTORY, ON USER for INHERIT
// PRIVILEGES; an admin option is taken away only with the grant).
#include <gtest/gtest.h>

#include "admin/adminddl.h"

#include "admin_print.h"

namespace {

using namespace kx::admin;

// Builds a PrivItem from its fields in order. Judging by the cases below, the four flags are: held
// now, admin option now, held as saved, admin option as saved. So item("CONNECT", true, false,
// true, true) is a role still held whose admin option was just cleared.
PrivItem item(const QString& name, bool g, bool a, bool sg, bool sa) { return PrivItem{name, g, a, sg, sa}; }

// ---- Privilege lists ----------------------------------------------------------

struct PrivCase {
  // A case pairs one role line with one system privilege line, and its expected script holds the
  // role's statements before the system privilege's.
  const char* what;
  PrivItem role;
  PrivItem sys;
  QStringList expected;
};

TEST(AdminPrivilegeScripts, AlterSendsOnlyWhatChanged) {
  // Each line is judged by its saved flags against its current ones. A new grant gives GRANT, an
  // untick gives REVOKE, and losing only the admin option gives REVOKE followed by a plain GRANT.
  // Role names come out in double quotes even when plain, as "CONNECT", while system privilege
  // names stay bare. An admin box on a line that is not held adds nothing.
  const QList<PrivCase> cases{
      {"role newly held", item("CONNECT", true, false, false, false), item("CREATE SESSION", false, false, false, false),
       {"GRANT \"CONNECT\" TO U1", "/"}},
      {"admin option added", item("CONNECT", true, true, true, false), item("CREATE SESSION", false, false, false, false),
       {"GRANT \"CONNECT\" TO U1 WITH ADMIN OPTION", "/"}},
      {"admin option alone cleared: revoke, then grant without it",
       item("CONNECT", true, false, true, true), item("CREATE SESSION", true, false, true, true),
       {"REVOKE \"CONNECT\" FROM U1", "/", "GRANT \"CONNECT\" TO U1", "/", "REVOKE CREATE SESSION FROM U1", "/",
        "GRANT CREATE SESSION TO U1", "/"}},
      {"admin box of a line not held: nothing", item("CONNECT", false, true, false, false),
       item("CREATE SESSION", false, true, false, false), {}},
      {"unticked: revoke", item("Mixed Role", false, false, true, false), item("CREATE SESSION", false, false, true, true),
       {"REVOKE \"Mixed Role\" FROM U1", "/", "REVOKE CREATE SESSION FROM U1", "/"}},
      {"unchanged: nothing", item("DBA", true, true, true, true), item("CREATE SESSION", true, false, true, false), {}},
  };
  // Each statement is followed by its own "/" line, and the grantee goes in as given.
  for (const PrivCase& c : cases)
    EXPECT_EQ(PrivAlterScript({c.role}, {c.sys}, "U1"), c.expected) << c.what;
}

// A new user's script grants a line only when its held flag is set. DBA, with only the admin flag,
// is skipped, and the saved flags play no part.
TEST(AdminPrivilegeScripts, CreateGrantsEverythingHeld) {
  // An ObjPrivItem flag of true adds WITH GRANT OPTION, and false gives the plain grant. The
  // result lists roles first, then system privileges, then object privileges.
  const QStringList s = PrivCreateScript({item("CONNECT", true, false, false, false), item("DBA", false, true, false, false),
                                          item("app role", true, true, false, false)},
                                         {item("CREATE SESSION", true, false, false, false),
                                          item("SYSDBA", true, true, false, false)},
                                         {ObjPrivItem{"SELECT ON SCOTT.EMP", true},
                                          ObjPrivItem{"READ ON DIRECTORY DATA_PUMP_DIR", false}},
                                         "U1");
  EXPECT_EQ(s, (QStringList{"GRANT \"CONNECT\" TO U1", "/", "GRANT \"app role\" TO U1 WITH ADMIN OPTION", "/",
                            "GRANT CREATE SESSION TO U1", "/", "GRANT SYSDBA TO U1 WITH ADMIN OPTION", "/",
                            "GRANT SELECT ON SCOTT.EMP TO U1 WITH GRANT OPTION", "/",
                            "GRANT READ ON DIRECTORY DATA_PUMP_DIR TO U1", "/"}));
}

// ObjPrivClause builds the privilege-and-object part of a GRANT from owner, name, privilege and
// type. A DIRECTORY drops its owner, a USER target becomes ON USER, ON COMMIT on a materialized
// view becomes ON COMMIT REFRESH, and names that are not plain upper case are quoted.
TEST(AdminPrivilegeScripts, ObjectPrivilegeClausesKeepWholeNames) {
  struct C {
    const char *owner, *table, *priv, *type, *expected;
  };
  const C cases[] = {
      {"SYS", "DATA_PUMP_DIR", "READ", "DIRECTORY", "READ ON DIRECTORY DATA_PUMP_DIR"},
      {"SCOTT", "EMP", "SELECT", "TABLE", "SELECT ON SCOTT.EMP"},
      {"SCOTT", "EMP_SEQ", "KEEP SEQUENCE", "SEQUENCE", "KEEP SEQUENCE ON SCOTT.EMP_SEQ"},
      {"SCOTT", "SCOTT", "INHERIT PRIVILEGES", "USER", "INHERIT PRIVILEGES ON USER SCOTT"},
      {"SCOTT", "MV1", "ON COMMIT", "MATERIALIZED VIEW", "ON COMMIT REFRESH ON SCOTT.MV1"},
      {"Scott", "my tab", "UPDATE", "TABLE", "UPDATE ON \"Scott\".\"my tab\""},
  };
  for (const C& c : cases) EXPECT_EQ(ObjPrivClause(c.owner, c.table, c.priv, c.type), c.expected) << c.expected;
  // The dictionary query for object privileges depends on the version value: the one built for
  // 190000 has no RPAD, and the one for 110200 names 'DIRECTORY'.
  EXPECT_FALSE(UserObjPrivSQL(190000).contains("RPAD"));
  EXPECT_TRUE(UserObjPrivSQL(110200).contains("'DIRECTORY'"));
}

// ---- Users ---------------------------------------------------------------------

UserDefinition scott() {
  // The saved SCOTT as read back. The placeholder password produces no IDENTIFIED BY while it
  // stays unchanged, and both quota cells are empty, meaning no quota.
  UserDefinition u;
  u.name = "SCOTT";
  u.password = kPasswordPlaceholder;
  u.defaultTbs = "USERS";
  u.temporaryTbs = "TEMP";
  u.profile = "DEFAULT";
  u.quotas = {QuotaRow{"SYSTEM", ""}, QuotaRow{"USERS", ""}};
  return u;
}

TEST(AdminUserScripts, AlterFromChangedControls) {
  struct C {
    const char* what;
    std::function<void(UserDefinition&)> change;
    QStringList expected;
  };
  // Each case changes one control of scott() and compares it with an untouched scott(), so only
  // that clause appears between ALTER USER and "/". A bare number in a quota cell counts as
  // kilobytes (100 gives 100K), a number with a unit letter is sent as typed, and 0 stays without
  // a unit. The schema-only line carries a leading and a trailing space.
  const QList<C> cases{
      {"profile only", [](UserDefinition& u) { u.profile = "APP_PROF"; },
       {"ALTER USER SCOTT", "PROFILE APP_PROF", "/"}},
      {"quota 100", [](UserDefinition& u) { u.quotas[1].quota = "100"; }, {"ALTER USER SCOTT", "QUOTA 100K ON USERS", "/"}},
      {"quota unlimited", [](UserDefinition& u) { u.quotas[1].quota = "UNLIMITED"; },
       {"ALTER USER SCOTT", "QUOTA UNLIMITED ON USERS", "/"}},
      {"quota 0", [](UserDefinition& u) { u.quotas[1].quota = "0"; }, {"ALTER USER SCOTT", "QUOTA 0 ON USERS", "/"}},
      {"quota with unit", [](UserDefinition& u) { u.quotas[1].quota = "10M"; },
       {"ALTER USER SCOTT", "QUOTA 10M ON USERS", "/"}},
      {"lock", [](UserDefinition& u) { u.lock = true; }, {"ALTER USER SCOTT", "ACCOUNT LOCK", "/"}},
      {"expire", [](UserDefinition& u) { u.expire = true; }, {"ALTER USER SCOTT", "PASSWORD EXPIRE", "/"}},
      {"new password", [](UserDefinition& u) { u.password = "s3cret"; },
       {"ALTER USER SCOTT", "IDENTIFIED BY \"s3cret\"", "/"}},
      {"external", [](UserDefinition& u) { u.auth = UserAuth::External; },
       {"ALTER USER SCOTT", "IDENTIFIED EXTERNALLY", "/"}},
      {"schema only", [](UserDefinition& u) { u.schemaOnly = true; }, {"ALTER USER SCOTT", " NO AUTHENTICATION ", "/"}},
      {"emptied tablespace box sends nothing", [](UserDefinition& u) { u.defaultTbs = ""; }, {}},
  };
  // A fresh copy each pass keeps one case's change out of the next.
  for (const C& c : cases) {
    UserDefinition now = scott();
    c.change(now);
    EXPECT_EQ(UserAlterScript(now, scott()), c.expected) << c.what;
  }
}

TEST(AdminUserScripts, EmptiedQuotaMeansNone) {
  UserDefinition was = scott();
  // The saved quota is 10240 KB and the cell is now empty. The emptied cell means no quota and is
  // sent as QUOTA 0 rather than left out.
  was.quotas[1].quota = "10240";
  UserDefinition now = scott();
  EXPECT_EQ(UserAlterScript(now, was), (QStringList{"ALTER USER SCOTT", "QUOTA 0 ON USERS", "/"}));
}

TEST(AdminUserScripts, UnlockAndCreateForms) {
  UserDefinition locked = scott();
  locked.lock = true;
  // Going from locked to unlocked gives ACCOUNT UNLOCK, the mirror of the lock case.
  EXPECT_EQ(UserAlterScript(scott(), locked), (QStringList{"ALTER USER SCOTT", "ACCOUNT UNLOCK", "/"}));

  UserDefinition u1;
  u1.name = "U1";
  u1.password = "pw1";
  u1.defaultTbs = "USERS";
  u1.lock = true;
  // The create form skips the empty SYSTEM cell, keeps 10M as typed and sends 100 as 100K. The
  // clauses come in this order: authentication, default tablespace, lock, quotas. No temporary
  // tablespace or profile line is written because those fields are empty.
  u1.quotas = {QuotaRow{"SYSTEM", ""}, QuotaRow{"USERS", "10M"}, QuotaRow{"TOOLS", "100"}};
  EXPECT_EQ(UserCreateScript(u1), (QStringList{"CREATE USER U1", "IDENTIFIED BY \"pw1\"", "DEFAULT TABLESPACE USERS",
                                               "ACCOUNT LOCK", "QUOTA 10M ON USERS", "QUOTA 100K ON TOOLS", "/"}));
  u1.quotaEditable = false;  // UNLIMITED TABLESPACE: no quota clauses
  u1.schemaOnly = true;
  u1.lock = false;
  // With quotaEditable false every quota clause goes, even USERS 10M, and schemaOnly takes the
  // place of IDENTIFIED BY.
  EXPECT_EQ(UserCreateScript(u1),
            (QStringList{"CREATE USER U1", " NO AUTHENTICATION ", "DEFAULT TABLESPACE USERS", "/"}));
  UserDefinition g;
  g.name = "G1";
  g.auth = UserAuth::Global;
  g.externalName = "CN=g1,O=it's";
  // A global user's external name goes in single quotes with the apostrophe doubled, so it's
  // becomes it''s.
  EXPECT_EQ(UserCreateScript(g), (QStringList{"CREATE USER G1", "IDENTIFIED GLOBALLY AS 'CN=g1,O=it''s'", "/"}));
}

TEST(AdminUserScripts, QuotaCellsAreCheckedAndShown) {
  struct C {
    const char* cell;
    bool ok;
  };
  // CheckQuotaCell accepts these: empty, a whole number, unlimited in any case, and a number
  // followed by one unit letter, 5e included. It rejects a fraction, a negative, a space before
  // the unit and a two-letter unit, and a rejection's warning names the tablespace.
  for (const C& c : {C{"", true}, C{"100", true}, C{"unlimited", true}, C{"10M", true}, C{"5e", true},
                     C{"1.5M", false}, C{"-1", false}, C{"10 M", false}, C{"ten", false}, C{"10MB", false}}) {
    QString warning;
    EXPECT_EQ(CheckQuotaCell(c.cell, "USERS", &warning), c.ok) << c.cell;
    if (!c.ok) {
      EXPECT_TRUE(warning.contains("USERS")) << c.cell;
    }
  }
  // QuotaCellText turns dictionary values into cell text: -1 becomes UNLIMITED, 0 an empty cell,
  // and other numbers stay as they are.
  EXPECT_EQ(QuotaCellText("-1"), "UNLIMITED");
  EXPECT_EQ(QuotaCellText("0"), "");
  EXPECT_EQ(QuotaCellText("10240"), "10240");
}

TEST(AdminUserScripts, EmptyOrPlaceholderIdentifiedByIsFound) {
  // HasEmptyIdentifiedBy finds an IDENTIFIED BY with nothing after it, with only blanks in quotes,
  // or with "" inside a one-line statement. A real password, quoted or not, does not count, and
  // neither does another authentication form.
  const QList<QPair<QStringList, bool>> cases{
      {{"CREATE USER U1", "IDENTIFIED BY"}, true},
      {{"CREATE USER U1", "IDENTIFIED BY \"          \""}, true},
      {{"CREATE USER U1 IDENTIFIED BY \"\" DEFAULT TABLESPACE USERS"}, true},
      {{"CREATE USER U1", "IDENTIFIED BY \"pw\""}, false},
      {{"CREATE USER U1", "IDENTIFIED BY pw"}, false},
      {{"CREATE USER U1", "IDENTIFIED EXTERNALLY"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(HasEmptyIdentifiedBy(c.first), c.second) << c.first.join(" | ").toStdString();
}

// ---- Roles ---------------------------------------------------------------------

TEST(AdminRoleScripts, AuthenticationLines) {
  // The dictionary's NO maps to RoleAuth::None, written as NOT IDENTIFIED, and the placeholder
  // password means no change.
  RoleDefinition r{"R", RoleAuthFromDictionary("NO"), kPasswordPlaceholder};
  EXPECT_EQ(r.auth, RoleAuth::None);
  EXPECT_EQ(RoleCreateScript(r), (QStringList{"CREATE ROLE R", "NOT IDENTIFIED", "/"}));
  RoleDefinition now = r;
  now.auth = RoleAuth::Password;
  now.password = "RPW";
  // A role's password is sent unquoted, unlike a user's. A definition compared with itself gives
  // an empty script, so nothing runs when no control changed.
  EXPECT_EQ(RoleAlterScript(now, r), (QStringList{"ALTER ROLE R", "IDENTIFIED BY RPW", "/"}));
  EXPECT_TRUE(RoleAlterScript(r, r).isEmpty());
  EXPECT_EQ(RoleAuthFromDictionary("YES"), RoleAuth::Password);
  EXPECT_EQ(RoleAuthFromDictionary("EXTERNAL"), RoleAuth::External);
  EXPECT_EQ(RoleAuthFromDictionary("GLOBAL"), RoleAuth::Global);
  now.auth = RoleAuth::Global;
  EXPECT_EQ(RoleCreateScript(now), (QStringList{"CREATE ROLE R", "IDENTIFIED GLOBALLY", "/"}));
}

// ---- Profiles ------------------------------------------------------------------

QStringList defaults() {
  QStringList v;
  // One DEFAULT per limit, the unchanged state of every box.
  for (int i = 0; i < kProfileLimitCount; ++i) v << "DEFAULT";
  return v;
}

TEST(AdminProfileScripts, AlterHasOnlyChangedLimits) {
  QStringList now = defaults();
  // Index 3 is the IDLE_TIME limit, as the expected line shows.
  now[3] = "30";
  EXPECT_EQ(ProfileAlterScript("P1", now, defaults(), 190000, nullptr),
            (QStringList{"ALTER PROFILE P1 LIMIT", "IDLE_TIME 30", "/"}));
  EXPECT_TRUE(ProfileAlterScript("P1", defaults(), defaults(), 190000, nullptr).isEmpty());
  QString emptied;
  // Emptying index 5 (PRIVATE_SGA) leaves the whole script empty, though IDLE_TIME is still
  // changed. The emptied limit's name comes back through the last argument.
  now[5] = "";
  EXPECT_TRUE(ProfileAlterScript("P1", now, defaults(), 190000, &emptied).isEmpty());
  EXPECT_EQ(emptied, "PRIVATE_SGA");
}

TEST(AdminProfileScripts, PrivateSgaShownInKilobytes) {
  struct C {
    const char *stored, *shown, *line;
  };
  // ProfileShownValue divides the stored bytes by 1024 for the box: 65536 shows as 64 and 1048576
  // as 1024, and ProfileLimitLine sends a whole shown number back with K. A fraction, such as 1536
  // shown as 1.5, is sent as the stored bytes. 2147483648 is shown and sent unchanged, though it
  // divides by 1024. UNLIMITED and DEFAULT pass through.
  const C cases[] = {
      {"65536", "64", "PRIVATE_SGA 64K"},
      {"1536", "1.5", "PRIVATE_SGA 1536"},
      {"512", "0.5", "PRIVATE_SGA 512"},  // a size clause takes whole numbers
      {"1048576", "1024", "PRIVATE_SGA 1024K"},
      {"2147483648", "2147483648", "PRIVATE_SGA 2147483648"},
      {"UNLIMITED", "UNLIMITED", "PRIVATE_SGA UNLIMITED"},
      {"DEFAULT", "DEFAULT", "PRIVATE_SGA DEFAULT"},
  };
  for (const C& c : cases) {
    const QString shown = ProfileShownValue(kProfilePrivateSGA, c.stored);
    EXPECT_EQ(shown, c.shown) << c.stored;
    EXPECT_EQ(ProfileLimitLine(kProfilePrivateSGA, shown), c.line) << c.stored;
  }
  // For the verify function, the dictionary's UNLIMITED shows as NULL. A rollover value without a
  // leading digit gets one.
  EXPECT_EQ(ProfileShownValue(kProfileVerifyFunction, "UNLIMITED"), "NULL");
  EXPECT_EQ(ProfileShownValue(kProfileRollover, ".5"), "0.5");
}

TEST(AdminProfileScripts, VersionBoundsDecideTheLimits) {
  QStringList v = defaults();
  v[kProfileVerifyFunction] = "NULL";
  // With version value 73400, the create script is the header line, 9 limits and "/", and
  // FAILED_LOGIN_ATTEMPTS is among those left out.
  const QStringList v7 = ProfileCreateScript("P1", v, 73400);
  EXPECT_EQ(v7.size(), 1 + 9 + 1);
  EXPECT_FALSE(v7.join("\n").contains("FAILED_LOGIN_ATTEMPTS"));
  // With 190000 there are 16 limits and no PASSWORD_ROLLOVER_TIME. 210000 adds it as the 17th line
  // after the header.
  const QStringList v19 = ProfileCreateScript("P1", v, 190000);
  EXPECT_EQ(v19.size(), 1 + 16 + 1);
  EXPECT_TRUE(v19.contains("PASSWORD_VERIFY_FUNCTION NULL"));
  EXPECT_FALSE(v19.join("\n").contains("PASSWORD_ROLLOVER_TIME"));
  const QStringList v21 = ProfileCreateScript("P1", v, 210000);
  EXPECT_EQ(v21.at(17), "PASSWORD_ROLLOVER_TIME DEFAULT");
  EXPECT_EQ(v21.first(), "CREATE PROFILE P1 LIMIT");
  // A rollover change on a server before 21c is not sent.
  QStringList r = defaults();
  r[kProfileRollover] = "1";
  EXPECT_TRUE(ProfileAlterScript("P1", r, defaults(), 190000, nullptr).isEmpty());
  // A box emptied in a new profile is left out.
  QStringList e = defaults();
  // A box of blanks counts as emptied, so its limit is not written.
  e[0] = " ";
  EXPECT_FALSE(ProfileCreateScript("P1", e, 190000).join("\n").contains("SESSIONS_PER_USER"));
}

// ---- Rollback segments ---------------------------------------------------------

RbsDefinition rbs1() {
  // The saved segment: online in RBS, 1 MB extents, 2 to 100 extents, optimal 4 MB. Each size is a
  // number and a unit kept apart.
  RbsDefinition r;
  r.name = "RBS1";
  r.online = true;
  r.tablespace = "RBS";
  r.initial = {"1", "MB"};
  r.next = {"1", "MB"};
  r.minExtents = "2";
  r.maxExtents = "100";
  r.optimal = {"4", "MB"};
  return r;
}

TEST(AdminRbsScripts, AlterAndRecreate) {
  RbsDefinition now = rbs1();
  now.maxExtents = "200";
  // MAXEXTENTS can be altered in place. The STORAGE clause lists only the changed parameters, each
  // after a space.
  EXPECT_FALSE(RbsNeedsRecreate(now, rbs1()));
  EXPECT_EQ(RbsAlterScript(now, rbs1()),
            (QStringList{"ALTER ROLLBACK SEGMENT RBS1", "STORAGE( MAXEXTENTS 200)", "/"}));
  now = rbs1();
  // An emptied optimal number is sent as OPTIMAL NULL.
  now.optimal.number = "";
  EXPECT_EQ(RbsAlterScript(now, rbs1()), (QStringList{"ALTER ROLLBACK SEGMENT RBS1", "STORAGE( OPTIMAL NULL)", "/"}));
  now = rbs1();
  now.optimal.unit = "KB";  // a unit alone changes nothing
  EXPECT_TRUE(RbsAlterScript(now, rbs1()).isEmpty());
  now = rbs1();
  now.online = false;
  // A status change is a statement of its own, not a part of STORAGE.
  EXPECT_EQ(RbsAlterScript(now, rbs1()), (QStringList{"ALTER ROLLBACK SEGMENT RBS1 OFFLINE", "/"}));
  now = rbs1();
  now.tablespace = "USERS";
  now.next = {"2", "MB"};
  // A new tablespace means dropping and creating the segment again. The drop first takes it
  // offline, and the create, written with every storage parameter, brings it online again because
  // now.online is true.
  ASSERT_TRUE(RbsNeedsRecreate(now, rbs1()));
  EXPECT_EQ(RbsDropScript("RBS1") + RbsCreateScript(now),
            (QStringList{"ALTER ROLLBACK SEGMENT RBS1 OFFLINE", "/", "DROP ROLLBACK SEGMENT RBS1", "/",
                         "CREATE ROLLBACK SEGMENT RBS1", "TABLESPACE USERS",
                         "STORAGE(INITIAL 1M NEXT 2M MINEXTENTS 2 MAXEXTENTS 100 OPTIMAL 4M)", "/",
                         "ALTER ROLLBACK SEGMENT RBS1 ONLINE", "/"}));
  // INITIAL cannot be altered: another unit is a new segment too.
  now = rbs1();
  now.initial.unit = "KB";
  EXPECT_TRUE(RbsNeedsRecreate(now, rbs1()));
}

TEST(AdminRbsScripts, SizesAndScriptOptions) {
  struct C {
    const char *number, *unit, *text;
  };
  // SizeText keeps the number and turns the unit into one letter (MB to M, TB to T, KB to K, GB to
  // G). B, or no unit at all, adds nothing.
  for (const C& c : {C{"2", "MB", "2M"}, C{"2", "B", "2"}, C{"2", "", "2"}, C{"3", "TB", "3T"}, C{"64", "KB", "64K"},
                     C{"1", "GB", "1G"}})
    EXPECT_EQ(SizeText({c.number, c.unit}), c.text);
  RbsDefinition p = rbs1();
  p.isPublic = true;
  // With both flags false, the tablespace and STORAGE lines are left out. PUBLIC comes from
  // isPublic.
  EXPECT_EQ(RbsCreateScript(p, false, false),
            (QStringList{"CREATE PUBLIC ROLLBACK SEGMENT RBS1", "/", "ALTER ROLLBACK SEGMENT RBS1 ONLINE", "/"}));
  p.online = false;
  // An optimal of 0 drops OPTIMAL from the clause, and an offline segment gets no ONLINE
  // statement.
  p.optimal.number = "0";
  EXPECT_EQ(RbsCreateScript(p), (QStringList{"CREATE PUBLIC ROLLBACK SEGMENT RBS1", "TABLESPACE RBS",
                                            "STORAGE(INITIAL 1M NEXT 1M MINEXTENTS 2 MAXEXTENTS 100)", "/"}));
}

// ---- Object privilege window ---------------------------------------------------

TEST(AdminGrantLines, TypesAndObjectTexts) {
  // Which lines a table (45) and a procedure (51) enable together.
  QStringList enabled;
  // A line counts when either type number is in its list, so the result is the union for both
  // types.
  for (const GrantLine& l : GrantLines())
    if (l.types.contains(45) || l.types.contains(51)) enabled << l.privilege;
  EXPECT_EQ(enabled, (QStringList{"ALTER", "DELETE", "EXECUTE", "INDEX", "INSERT", "REFERENCES", "SELECT", "UPDATE"}));
  // For this type the owner part is dropped and DIRECTORY put in front. A quoted owner holding a
  // dot is dropped whole, and the quoted name is kept.
  EXPECT_EQ(GrantObjectText("SYS.DIR1", 72), "DIRECTORY DIR1");
  EXPECT_EQ(GrantObjectText("\"a.b\".\"Dir\"", 72), "DIRECTORY \"Dir\"");
  EXPECT_EQ(GrantObjectText("SCOTT.EMP", 45), "SCOTT.EMP");
  // A privilege name cut short in the dictionary is given in full.
  EXPECT_EQ(FullPrivilegeName("QUERY REWR"), "QUERY REWRITE");
  // The bulk queries bind the names as :N0 up to one less than the count. The true form reads
  // DBA_TAB_PRIVS by owner for every grantee, and the false form reads ALL_TAB_PRIVS for one
  // grantee.
  EXPECT_EQ(GrantAllBulkSQL(true, 2), "SELECT TABLE_NAME, GRANTEE, PRIVILEGE, GRANTABLE FROM DBA_TAB_PRIVS WHERE "
                                     "OWNER = :OWNER AND TABLE_NAME IN (:N0, :N1)");
  EXPECT_EQ(GrantRowsBulkSQL(false, 1), "SELECT TABLE_NAME, PRIVILEGE, GRANTABLE FROM ALL_TAB_PRIVS WHERE GRANTEE = "
                                        ":GRANTNAME AND TABLE_SCHEMA = :OWNER AND TABLE_NAME IN (:N0)");
}

}  // namespace
