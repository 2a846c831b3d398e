// Passwords on the stand-in: its store keeps verifiers, never a password;
// logon and SET ROLE check against them; the statement log masks every
// statement that carries one.
#include "simfixture.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

using namespace kx::db;

namespace {

int codeOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EOCINativeException& e) {
    return e.code();
  }
  return 0;
}

void exec(Connection& c, const QString& sql) {
  Query q(&c);
  q.setExpansion(false);
  q.setSQL(sql);
  q.execute();
}

int logonCode(const QString& db, const QString& user, const QString& password) {
  return codeOf([&] {
    Connection c;
    test::logonTo(c, db, user, password);
    c.close();
  });
}

// Every file of the folder, whole.
QByteArray folderBytes(const QString& dir) {
  QByteArray all;
  QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    if (f.open(QIODevice::ReadOnly)) all += f.readAll();
  }
  return all;
}

}  // namespace

TEST(Passwords, StoreKeepsVerifiersAndLogonChecksThem) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  sim::ServerSettings st;
  st.storeFolder = home.path() + QStringLiteral("/sample");
  const QString db = QStringLiteral("PWSTORE");
  {
    auto server = sim::makeSampleServer(st);
    sim::Server::registerDatabase(db, server);
    Connection dba;
    test::logonTo(dba, db, QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
    for (const char* s : {"CREATE USER KXPW IDENTIFIED BY \"Pw-Create-7\"", "GRANT CREATE SESSION TO KXPW", "CREATE ROLE KXROLE IDENTIFIED BY RolePw77",
                          "GRANT KXROLE TO KXPW", "ALTER USER KXPW DEFAULT ROLE NONE", "ALTER USER SCOTT IDENTIFIED BY TigerNew42"})
      exec(dba, QString::fromUtf8(s));
    dba.close();
    sim::Server::unregisterDatabase(db);
  }
  const QByteArray stored = folderBytes(st.storeFolder);
  ASSERT_FALSE(stored.isEmpty());
  for (const char* secret : {"Pw-Create-7", "RolePw77", "TigerNew42", "TIGER"})
    EXPECT_FALSE(stored.contains(secret)) << secret << " is kept in the clear";

  // the next run checks logons against what it kept
  auto server = sim::makeSampleServer(st);
  ASSERT_TRUE(server->reopened());
  sim::Server::registerDatabase(db, server);
  const struct {
    const char* user;
    const char* password;
    int code;
  } logons[] = {
      {"KXPW", "Pw-Create-7", 0},   {"KXPW", "pw-create-7", 1017}, {"KXPW", "Pw-Create-", 1017}, {"SCOTT", "TigerNew42", 0},
      {"SCOTT", "TIGER", 1017},     {"HR", "HR", 0},               {"SYSTEM", "MANAGER", 0},     {"SYSTEM", "", 1017},
      {"NOBODY", "TIGER", 1017},
  };
  for (const auto& l : logons)
    EXPECT_EQ(logonCode(db, QString::fromUtf8(l.user), QString::fromUtf8(l.password)), l.code) << l.user << '/' << l.password;

  Connection pw;
  test::logonTo(pw, db, QStringLiteral("KXPW"), QStringLiteral("Pw-Create-7"));
  // a user's own change proves the old password when it names one
  EXPECT_EQ(codeOf([&] { exec(pw, QStringLiteral("ALTER USER KXPW IDENTIFIED BY \"Pw-Next-8\" REPLACE \"pw-create-7\"")); }), 28008);
  EXPECT_EQ(logonCode(db, QStringLiteral("KXPW"), QStringLiteral("Pw-Next-8")), 1017);
  EXPECT_EQ(codeOf([&] { exec(pw, QStringLiteral("SET ROLE KXROLE IDENTIFIED BY rolepw77")); }), 1979);
  EXPECT_EQ(codeOf([&] { exec(pw, QStringLiteral("SET ROLE KXROLE")); }), 1979);
  EXPECT_EQ(codeOf([&] { exec(pw, QStringLiteral("SET ROLE KXROLE IDENTIFIED BY RolePw77")); }), 0);
  EXPECT_EQ(codeOf([&] { exec(pw, QStringLiteral("ALTER USER KXPW IDENTIFIED BY \"Pw-Next-8\" REPLACE \"Pw-Create-7\"")); }), 0);
  EXPECT_EQ(logonCode(db, QStringLiteral("KXPW"), QStringLiteral("Pw-Next-8")), 0);
  EXPECT_EQ(logonCode(db, QStringLiteral("KXPW"), QStringLiteral("Pw-Create-7")), 1017);
  pw.close();
  sim::Server::unregisterDatabase(db);
}

TEST(Passwords, CaseFollowsTheServersLogonSetting) {
  const struct {
    bool caseSensitive;
    const char* password;
    int code;
  } cases[] = {
      {true, "TIGER", 0}, {true, "tiger", 1017}, {true, "Tiger", 1017},
      {false, "TIGER", 0}, {false, "tiger", 0}, {false, "Tiger", 0}, {false, "tigers", 1017},
  };
  for (const auto& c : cases) {
    sim::ServerSettings st;
    st.caseSensitiveLogon = c.caseSensitive;
    auto server = sim::makeSampleServer(st);
    const QString db = QStringLiteral("PWCASE");
    sim::Server::registerDatabase(db, server);
    EXPECT_EQ(logonCode(db, QStringLiteral("SCOTT"), QString::fromUtf8(c.password)), c.code) << c.caseSensitive << ' ' << c.password;
    sim::Server::unregisterDatabase(db);
  }
}

TEST(Passwords, AStoreThatKeptClearPasswordsIsSetAside) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  sim::ServerSettings st;
  st.storeFolder = home.path() + QStringLiteral("/sample");
  {
    auto server = sim::makeSampleServer(st);
    server->execNative(QStringLiteral("UPDATE main.\"kx$users\" SET PASSWORD = 'TIGER' WHERE NAME = 'SCOTT'"));
    server->execNative(QStringLiteral("PRAGMA main.user_version = 2"));
  }
  // never reopened: the user is told, and starting afresh keeps it aside
  EXPECT_THROW(sim::makeSampleServer(st), EDbError);
  sim::Server::useSampleFolder(st.storeFolder, true);
  sim::Server::useSampleFolder(QString());
  auto server = sim::makeSampleServer(st);
  EXPECT_FALSE(server->reopened());
  EXPECT_EQ(QDir(st.storeFolder).entryList({QStringLiteral("previous-*")}, QDir::Dirs).size(), 1);
  sim::Server::registerDatabase(QStringLiteral("PWOLD"), server);
  EXPECT_EQ(logonCode(QStringLiteral("PWOLD"), QStringLiteral("SCOTT"), QStringLiteral("TIGER")), 0);
  sim::Server::unregisterDatabase(QStringLiteral("PWOLD"));
}

TEST(Passwords, StatementLogMasksEveryStatementCarryingOne) {
  auto server = sim::makeSampleServer();
  const QString db = QStringLiteral("PWLOG");
  sim::Server::registerDatabase(db, server);
  Connection dba;
  test::logonTo(dba, db, QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  // each statement with the secrets it carries; whether it succeeds does not matter
  const struct {
    const char* sql;
    std::vector<const char*> secrets;
  } cases[] = {
      {"CREATE USER LOGU IDENTIFIED BY Secret01", {"Secret01"}},
      {"ALTER USER LOGU IDENTIFIED BY Secret02 REPLACE Secret01", {"Secret02", "Secret01"}},
      {"CREATE ROLE LOGR IDENTIFIED BY Secret03", {"Secret03"}},
      {"ALTER ROLE LOGR IDENTIFIED BY \"Secret 04\"", {"Secret 04"}},
      {"GRANT LOGR TO SYSTEM", {}},
      {"SET ROLE LOGR IDENTIFIED BY \"Secret 04\", DBA", {"Secret 04"}},
      {"CREATE DATABASE LINK LOGL CONNECT TO SCOTT IDENTIFIED BY Secret05 USING 'ORCL'", {"Secret05"}},
      {"CREATE USER LOGV IDENTIFIED BY VALUES 'S:0123456789ABCDEF'", {"0123456789ABCDEF"}},
      {"CONNECT SCOTT/Secret06@ORCL", {"Secret06"}},
  };
  for (const auto& c : cases) {
    server->clearLog();
    codeOf([&] { exec(dba, QString::fromUtf8(c.sql)); });
    const QStringList logged = server->statements();
    ASSERT_FALSE(logged.isEmpty()) << c.sql;
    for (const QString& s : logged)
      for (const char* secret : c.secrets) EXPECT_FALSE(s.contains(QLatin1String(secret))) << s.toStdString();
    if (!c.secrets.empty()) { EXPECT_TRUE(logged.join(u'\n').contains(QStringLiteral("********"))) << c.sql; }
  }
  dba.close();
  sim::Server::unregisterDatabase(db);
}
