// Object grants on the stand-in by users other than the owner (through the
// grant option or GRANT ANY OBJECT PRIVILEGE), and the privileges each kind
// of object takes, as Oracle answers them.
#include "simfixture.h"
#include <map>

using namespace kx::db;

namespace {

class ObjGrants : public ::testing::Test {
 protected:
  void SetUp() override {
    server = sim::makeSampleServer();
    name = QStringLiteral("OBJG_%1").arg(++counter());
    sim::Server::registerDatabase(name, server);
    for (const char* s : {"CREATE USER KXG IDENTIFIED BY kxg", "GRANT CREATE SESSION TO KXG", "CREATE USER KXA IDENTIFIED BY kxa",
                          "GRANT CREATE SESSION, GRANT ANY OBJECT PRIVILEGE TO KXA"})
      EXPECT_EQ(run("SYSTEM", s), 0) << s;
  }
  void TearDown() override {
    sessions.clear();
    sim::Server::unregisterDatabase(name);
  }
  static int& counter() { static int n = 0; return n; }
  Connection& as(const QString& user) {
    static const std::map<QString, QString> pw = {{"SCOTT", "TIGER"}, {"HR", "HR"}, {"SYSTEM", "MANAGER"}, {"KXG", "kxg"}, {"KXA", "kxa"}};
    auto& c = sessions[user];
    if (!c) {
      c = std::make_unique<Connection>();
      test::logonTo(*c, name, user, pw.at(user));
    }
    return *c;
  }
  int run(const char* user, const char* sql) {
    try {
      Query q(&as(QString::fromLatin1(user)));
      q.setExpansion(false);
      q.setSQL(QString::fromUtf8(sql));
      q.execute();
    } catch (const EOCINativeException& e) {
      return e.code();
    }
    return 0;
  }
  QStringList rows(const char* sql) {
    Query q(&as(QStringLiteral("SYSTEM")));
    q.setExpansion(false);
    q.setSQL(QString::fromUtf8(sql));
    q.open();
    QStringList out;
    for (; !q.eof(); q.next()) {
      QStringList r;
      for (int i = 0; i < q.fieldCount(); ++i) r << q.field(i).asString();
      out << r.join(u',');
    }
    return out;
  }
  struct Step {
    const char* user;
    const char* sql;
    int error;   // Oracle's answer, 0: success
  };
  void steps(std::initializer_list<Step> list) {
    for (const Step& s : list) EXPECT_EQ(run(s.user, s.sql), s.error) << s.user << ": " << s.sql;
  }

  std::shared_ptr<sim::Server> server;
  QString name;
  std::map<QString, std::unique_ptr<Connection>> sessions;
};

}  // namespace

TEST_F(ObjGrants, AllFromAGranteeGivesWhatItHoldsWithTheGrantOption) {
  steps({
      {"HR", "GRANT ALL ON SCOTT.DEPT TO KXG", 942},                   // HR cannot see DEPT
      {"SCOTT", "GRANT SELECT ON DEPT TO HR WITH GRANT OPTION", 0},
      {"SCOTT", "GRANT INSERT ON DEPT TO HR", 0},
      {"HR", "GRANT ALL ON SCOTT.DEPT TO KXG", 0},
      {"SCOTT", "GRANT SELECT ON EMP TO HR", 0},
      {"HR", "GRANT ALL ON SCOTT.EMP TO KXG", 1031},                   // nothing held with the option
  });
  EXPECT_EQ(rows("SELECT TABLE_NAME, GRANTOR, PRIVILEGE, GRANTABLE FROM DBA_TAB_PRIVS WHERE GRANTEE = 'KXG' ORDER BY 1, 3"),
            QStringList{"DEPT,HR,SELECT,NO"});
}

TEST_F(ObjGrants, ColumnGrantOptionPassesOnTheColumnsOnly) {
  steps({
      {"SCOTT", "GRANT UPDATE (SAL) ON EMP TO HR WITH GRANT OPTION", 0},
      {"HR", "GRANT UPDATE (SAL) ON SCOTT.EMP TO KXG", 0},
      {"HR", "GRANT UPDATE (COMM) ON SCOTT.EMP TO KXG", 1031},
      {"HR", "GRANT UPDATE ON SCOTT.EMP TO KXG", 1031},
  });
  EXPECT_EQ(rows("SELECT GRANTEE, COLUMN_NAME, GRANTOR, PRIVILEGE FROM DBA_COL_PRIVS WHERE TABLE_NAME = 'EMP' ORDER BY 1"),
            (QStringList{"HR,SAL,SCOTT,UPDATE", "KXG,SAL,HR,UPDATE"}));
}

TEST_F(ObjGrants, GrantAnyObjectPrivilegeGrantsInTheOwnersName) {
  steps({
      {"KXA", "SELECT COUNT(*) FROM SCOTT.EMP", 942},                  // the privilege gives no access of its own
      {"KXA", "GRANT SELECT, UPDATE ON SCOTT.EMP TO KXG", 0},
      {"KXA", "GRANT SELECT ON SCOTT.NO_SUCH_TABLE TO KXG", 942},
      {"HR", "GRANT SELECT ON SCOTT.DEPT TO KXG", 942},                // HR holds nothing
  });
  EXPECT_EQ(rows("SELECT GRANTOR, PRIVILEGE FROM DBA_TAB_PRIVS WHERE GRANTEE = 'KXG' ORDER BY 2"), (QStringList{"SCOTT,SELECT", "SCOTT,UPDATE"}));
  steps({
      {"KXA", "REVOKE UPDATE ON SCOTT.EMP FROM KXG", 0},
      {"HR", "REVOKE SELECT ON SCOTT.EMP FROM KXG", 942},              // HR cannot see EMP
      {"SCOTT", "GRANT SELECT ON EMP TO HR", 0},
      {"HR", "REVOKE SELECT ON SCOTT.EMP FROM KXG", 1927},             // not HR's grant
  });
  EXPECT_EQ(rows("SELECT GRANTOR, PRIVILEGE FROM DBA_TAB_PRIVS WHERE GRANTEE = 'KXG'"), QStringList{"SCOTT,SELECT"});
}

TEST_F(ObjGrants, EachKindOfObjectTakesItsOwnPrivileges) {
  steps({
      {"SCOTT", "CREATE PROCEDURE KXP IS BEGIN NULL; END;", 0},
      {"SYSTEM", "CREATE DIRECTORY KXD AS '/tmp/kxd'", 0},
      // sequences: ALTER and SELECT
      {"SCOTT", "GRANT ALTER, SELECT ON EMP_SEQ TO KXG", 0},
      {"SCOTT", "GRANT EXECUTE ON EMP_SEQ TO KXG", 2205},
      {"SCOTT", "GRANT UPDATE ON EMP_SEQ TO KXG", 2205},
      // procedures: EXECUTE and DEBUG
      {"SCOTT", "GRANT EXECUTE, DEBUG ON KXP TO KXG", 0},
      {"SCOTT", "GRANT SELECT ON KXP TO KXG", 2225},
      {"SCOTT", "GRANT ALTER ON KXP TO KXG", 2225},
      // tables: no EXECUTE
      {"SCOTT", "GRANT EXECUTE ON DEPT TO KXG", 2224},
      {"SCOTT", "GRANT FROB ON DEPT TO KXG", 990},
      // directories: READ, WRITE, EXECUTE
      {"SYSTEM", "GRANT READ, WRITE ON DIRECTORY KXD TO KXG", 0},
      {"SYSTEM", "GRANT SELECT ON DIRECTORY KXD TO KXG", 22928},
      {"SYSTEM", "GRANT EXECUTE ON DIRECTORY KXD TO HR", 0},
  });
  EXPECT_EQ(rows("SELECT TABLE_NAME, PRIVILEGE FROM DBA_TAB_PRIVS WHERE GRANTEE = 'KXG' ORDER BY 1, 2"),
            (QStringList{"EMP_SEQ,ALTER", "EMP_SEQ,SELECT", "KXD,READ", "KXD,WRITE", "KXP,DEBUG", "KXP,EXECUTE"}));
  // ALL gives what the kind takes
  steps({{"SCOTT", "GRANT ALL ON EMP_SEQ TO HR", 0}, {"SCOTT", "GRANT ALL ON KXP TO HR", 0}});
  EXPECT_EQ(rows("SELECT TABLE_NAME, PRIVILEGE FROM DBA_TAB_PRIVS WHERE GRANTEE = 'HR' AND OWNER = 'SCOTT' ORDER BY 1, 2"),
            (QStringList{"EMP_SEQ,ALTER", "EMP_SEQ,SELECT", "KXP,DEBUG", "KXP,EXECUTE"}));
}

TEST(ObjGrantsByRelease, DirectoriesTakeExecuteFrom112) {
  for (const auto& [version, code] : std::vector<std::pair<const char*, int>>{{"11.1.0.6.0", 22928}, {"11.2.0.4.0", 0}, {"19.0.0.0.0", 0}}) {
    sim::ServerSettings st;
    st.version = QString::fromLatin1(version);
    auto server = sim::makeSampleServer(st);
    const QString db = QStringLiteral("OBJG_REL");
    sim::Server::registerDatabase(db, server);
    Connection c;
    test::logonTo(c, db, QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
    int got = 0;
    for (const char* sql : {"CREATE DIRECTORY KXD AS '/tmp/kxd'", "GRANT EXECUTE ON DIRECTORY KXD TO HR"}) {
      try {
        Query q(&c);
        q.setExpansion(false);
        q.setSQL(QString::fromLatin1(sql));
        q.execute();
      } catch (const EOCINativeException& e) {
        got = e.code();
      }
    }
    EXPECT_EQ(got, code) << version;
    c.close();
    sim::Server::unregisterDatabase(db);
  }
}
