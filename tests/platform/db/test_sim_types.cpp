#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/dberror.h"
#include "platform/db/sim/simserver.h"

using namespace kx::db;

// Column declarations reach the dictionary as Oracle records them.
TEST(SimDictionaryTypes, DeclarationsGiveOracleTypeColumns) {
  auto server = sim::makeSampleServer();
  sim::TableDef t;
  t.owner = QStringLiteral("SCOTT");
  t.name = QStringLiteral("T_TYPES");
  t.columns = {{QStringLiteral("N"), QStringLiteral("NUMBER(5)")},
               {QStringLiteral("V"), QStringLiteral("VARCHAR2(20 CHAR)")},
               {QStringLiteral("L"), QStringLiteral("LONG RAW")},
               {QStringLiteral("TZ"), QStringLiteral("TIMESTAMP WITH TIME ZONE")},
               {QStringLiteral("T3"), QStringLiteral("TIMESTAMP(3)")}};
  server->addTable(t);
  sim::Server::registerDatabase(QStringLiteral("TYPESDB"), server);
  Connection c;
  c.params().add(QStringLiteral("User_Name=SCOTT"));
  QString password;
  for (const auto& u : sim::Server::sampleUsers())
    if (u.name == QLatin1String("SCOTT")) password = u.password;
  c.params().add(QStringLiteral("Password=") + password);
  c.params().add(QStringLiteral("Database=TYPESDB"));
  c.open();
  Query q(&c);
  q.setSQL(QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, DATA_PRECISION, CHAR_LENGTH FROM ALL_TAB_COLUMNS "
                          "WHERE OWNER = 'SCOTT' AND TABLE_NAME = 'T_TYPES' ORDER BY COLUMN_ID"));
  q.open();
  const struct { const char* name; const char* type; } want[] = {
      {"N", "NUMBER"}, {"V", "VARCHAR2"}, {"L", "LONG RAW"},
      {"TZ", "TIMESTAMP(6) WITH TIME ZONE"}, {"T3", "TIMESTAMP(3)"}};
  for (const auto& w : want) {
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).asString(), QLatin1String(w.name));
    EXPECT_EQ(q.field(1).asString(), QLatin1String(w.type)) << w.name;
    q.next();
  }
  EXPECT_TRUE(q.eof());
  c.close();
  sim::Server::unregisterDatabase(QStringLiteral("TYPESDB"));
}

// ALL_TAB_PRIVS names the object's schema TABLE_SCHEMA, unlike the DBA_ and USER_ forms.
TEST(SimDictionaryTypes, TablePrivilegeViewsKeepTheirOwnColumnNames) {
  auto server = sim::makeSampleServer();
  sim::Server::registerDatabase(QStringLiteral("PRIVDB"), server);
  Connection c;
  c.params().add(QStringLiteral("User_Name=SYSTEM"));
  QString password;
  for (const auto& u : sim::Server::sampleUsers())
    if (u.name == QLatin1String("SYSTEM")) password = u.password;
  c.params().add(QStringLiteral("Password=") + password);
  c.params().add(QStringLiteral("Database=PRIVDB"));
  c.open();
  const struct { const char* sql; bool ok; } cases[] = {
      {"SELECT GRANTOR, GRANTEE, TABLE_SCHEMA, TABLE_NAME, PRIVILEGE FROM ALL_TAB_PRIVS", true},
      {"SELECT OWNER FROM ALL_TAB_PRIVS", false},
      {"SELECT GRANTEE, OWNER, TABLE_NAME, GRANTOR FROM DBA_TAB_PRIVS", true},
  };
  for (const auto& k : cases) {
    Query q(&c);
    q.setSQL(QString::fromLatin1(k.sql));
    if (k.ok) {
      EXPECT_NO_THROW(q.open()) << k.sql;
    } else {
      EXPECT_THROW(q.open(), EOCINativeException) << k.sql;
    }
  }
  c.close();
  sim::Server::unregisterDatabase(QStringLiteral("PRIVDB"));
}
