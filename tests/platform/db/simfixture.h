#pragma once
// A logged-on connection to the sample database, for the layer's tests.
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <ostream>
#include <string>

// Readable failures for QString comparisons.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kx::db::test {

inline void logonTo(Connection& c, const QString& db, const QString& user, const QString& pw) {
  c.params().add(QStringLiteral("User_Name=") + user);
  c.params().add(QStringLiteral("Password=") + pw);
  c.params().add(QStringLiteral("Database=") + db);
  c.params().add(QStringLiteral("AuthMode=Normal"));
  c.open();
}

// A private copy of the sample schema per test, so edits do not leak.
// Runs a statement on a connection: `of` the error it fails with, else `none`.
template <class T, class F>
T failureOn(Connection& c, const QString& sql, F of, T none) {
  try {
    Query q(&c);
    q.setExpansion(false);
    q.setSQL(sql);
    q.execute();
  } catch (const EOCINativeException& e) {
    return of(e);
  }
  return none;
}

// The ORA- code a statement fails with on a connection; 0 when it runs.
inline int errorOn(Connection& c, const QString& sql) {
  return failureOn(c, sql, [](const EOCINativeException& e) { return e.code(); }, 0);
}

// The error text a statement fails with on a connection; "" when it runs.
inline QString messageOn(Connection& c, const QString& sql) {
  return failureOn(c, sql, [](const EOCINativeException& e) { return e.message(); }, QString());
}

// A query's rows on a connection, each row's fields joined by "|", NULL
// written as `nullText`.
inline QStringList rowsOn(Connection& c, const QString& sql, const QString& nullText = QString()) {
  Query q(&c);
  q.setExpansion(false);
  q.setSQL(sql);
  q.open();
  QStringList out;
  for (; !q.eof(); q.next()) {
    QStringList cols;
    for (int i = 0; i < q.fieldCount(); ++i) cols << (q.field(i).isNull() ? nullText : q.field(i).asString());
    out << cols.join(u'|');
  }
  return out;
}

class SampleDb : public ::testing::Test {
 protected:
  void SetUp() override {
    server = sim::makeSampleServer();
    name = QStringLiteral("T_%1").arg(++counter());
    sim::Server::registerDatabase(name, server);
    logonTo(conn, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  }
  void TearDown() override {
    conn.close();
    sim::Server::unregisterDatabase(name);
  }
  static int& counter() { static int n = 0; return n; }

  QString one(const QString& sql) {
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(sql);
    q.open();
    return q.eof() ? QStringLiteral("<no row>") : q.field(0).asString();
  }
  QStringList column(const QString& sql, int col = 0) {
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(sql);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next()) out << q.field(col).asString();
    return out;
  }

  void run(const QString& sql) {
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(sql);
    q.execute();
  }
  // The ORA- code a statement fails with; 0 when it succeeds.
  int errorOf(const QString& sql) { return errorOn(conn, sql); }
  // Each row's fields joined by "|", NULL written as `nullText`.
  QStringList rows(const QString& sql, const QString& nullText = QString()) { return rowsOn(conn, sql, nullText); }
  // The rows a query answers (as rows() with NULL as "~") against Oracle's,
  // or, when error is set, the ORA- code Oracle raises instead; anyOrder
  // compares the rows as a set.
  void expectAnswer(const QString& sql, QStringList want, int error = 0, bool anyOrder = false) {
    try {
      QStringList got = rows(sql, QStringLiteral("~"));
      if (error) {
        ADD_FAILURE() << "answered " << got.join(QStringLiteral(", ")).toStdString() << " instead of ORA-" << error;
        return;
      }
      if (anyOrder) {
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
      }
      EXPECT_EQ(got, want);
    } catch (const EOCINativeException& e) {
      if (!error) ADD_FAILURE() << "failed: " << e.message().toStdString();
      else EXPECT_EQ(e.code(), error) << e.message().toStdString();
    } catch (const EDbError& e) {
      ADD_FAILURE() << "refused: " << e.message().toStdString();
    }
  }

  std::shared_ptr<sim::Server> server;
  QString name;
  Connection conn;
};

// What f answers, or "ORA-nnnnn" when the server refuses.
inline QString answer(const std::function<QString()>& f) {
  try {
    return f();
  } catch (const EOCINativeException& e) {
    return QStringLiteral("ORA-%1").arg(e.code(), 5, 10, QLatin1Char('0'));
  }
}

// Runs a block that leaves its answer in :R; the answer or "ORA-nnnnn".
inline QString blockAnswer(Connection& conn, const char* body) {
  return answer([&] {
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(QString::fromUtf8(body));
    q.params().add(QStringLiteral("R"), FieldType::ftString, ParamType::ptOutput).setSize(100);
    q.execute();
    return q.paramByName(QStringLiteral("R")).asString();
  });
}

// A sample database of its own with one session per user, opened on first use
// (SCOTT, HR and SYSTEM with their sample passwords, others from passwords).
class UsersDb : public ::testing::Test {
 protected:
  explicit UsersDb(const char* prefix) : prefix_(prefix) {}
  void SetUp() override {
    server = sim::makeSampleServer();
    name = QStringLiteral("%1_%2").arg(QLatin1String(prefix_)).arg(++counter());
    sim::Server::registerDatabase(name, server);
  }
  void TearDown() override {
    sessions.clear();
    sim::Server::unregisterDatabase(name);
  }
  static int& counter() { static int n = 0; return n; }
  Connection& as(const QString& user) {
    auto& c = sessions[user];
    if (!c) {
      static const std::map<QString, QString> pw = {{"SCOTT", "TIGER"}, {"HR", "HR"}, {"SYSTEM", "MANAGER"}};
      c = std::make_unique<Connection>();
      logonTo(*c, name, user, pw.count(user) ? pw.at(user) : passwords.value(user));
    }
    return *c;
  }

  std::shared_ptr<sim::Server> server;
  QString name;
  std::map<QString, std::unique_ptr<Connection>> sessions;
  QMap<QString, QString> passwords;

 private:
  const char* prefix_;
};

// Statements run by one user or another in turn, each checked as it runs.
class StepsDb : public UsersDb {
 protected:
  using UsersDb::UsersDb;
  // A step: the statement's rows ("a|b" each, NULL as "~") or the ORA- code it fails with.
  struct Step {
    const char* user;
    const char* sql;
    QStringList rows;
    int error = 0;
  };
  void steps(std::initializer_list<Step> list) {
    int k = 0;
    for (const Step& s : list) {
      SCOPED_TRACE(std::to_string(++k) + " " + s.user + ": " + s.sql);
      Connection& c = as(QString::fromLatin1(s.user));
      const QString sql = QString::fromUtf8(s.sql);
      if (!sql.startsWith(QLatin1String("SELECT"))) {
        EXPECT_EQ(errorOn(c, sql), s.error);
        continue;
      }
      try {
        const QStringList got = rowsOn(c, sql, QStringLiteral("~"));
        if (s.error) ADD_FAILURE() << "answered " << got.join(u',').toStdString() << " instead of ORA-" << s.error;
        else EXPECT_EQ(got, s.rows);
      } catch (const EOCINativeException& e) {
        EXPECT_EQ(e.code(), s.error) << e.message().toStdString();
      }
    }
  }
};

}  // namespace kx::db::test
