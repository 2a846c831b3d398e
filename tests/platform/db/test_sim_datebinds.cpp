// A text bind compared with a DATE is converted by the session's
// NLS_DATE_FORMAT, as Oracle converts it (and as a literal is); a date bind
// is compared as a date. Hire dates of SCOTT's EMP.
#include "simfixture.h"

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

class DateBinds : public SampleDb {
 protected:
  QString count(const QString& where, const std::vector<std::pair<QString, QVariant>>& values) {
    Query q(&conn);
    q.setSQL(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE ") + where);
    for (const auto& [name, v] : values) {
      if (v.typeId() == QMetaType::QDateTime) q.paramByName(name).setAsDateTime(v.toDateTime());
      else q.paramByName(name).setAsString(v.toString());
    }
    q.open();
    return q.field(0).asString();
  }
};

}  // namespace

TEST_F(DateBinds, TextBindsFollowNlsDateFormat) {
  EXPECT_EQ(count(QStringLiteral("HIREDATE > :D"), {{"D", QStringLiteral("01-JAN-82")}}), QStringLiteral("3"));
  EXPECT_EQ(count(QStringLiteral(":D < HIREDATE"), {{"D", QStringLiteral("01-JAN-82")}}), QStringLiteral("3"));
  EXPECT_EQ(count(QStringLiteral("HIREDATE > :D"), {{"D", QDateTime(QDate(1982, 1, 1), QTime(0, 0))}}), QStringLiteral("3"));
  EXPECT_EQ(count(QStringLiteral("HIREDATE BETWEEN :A AND :B"), {{"A", QStringLiteral("01-JAN-81")}, {"B", QStringLiteral("31-DEC-81")}}),
            QStringLiteral("10"));
  EXPECT_EQ(count(QStringLiteral("HIREDATE IN (:A, :B)"), {{"A", QStringLiteral("03-DEC-81")}, {"B", QStringLiteral("17-DEC-80")}}), QStringLiteral("3"));
  // text binds compared with text are left alone
  EXPECT_EQ(count(QStringLiteral("ENAME = :N"), {{"N", QStringLiteral("KING")}}), QStringLiteral("1"));
  EXPECT_EQ(count(QStringLiteral("JOB = :J AND HIREDATE >= :D"), {{"J", QStringLiteral("CLERK")}, {"D", QStringLiteral("01-JAN-82")}}), QStringLiteral("2"));
  {
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD'"));
    q.execute();
  }
  EXPECT_EQ(count(QStringLiteral("HIREDATE > :D"), {{"D", QStringLiteral("1982-01-01")}}), QStringLiteral("3"));
  // text that is no date in the session's format fails as Oracle's conversion does
  try {
    count(QStringLiteral("HIREDATE > :D"), {{"D", QStringLiteral("KING")}});
    ADD_FAILURE() << "compared as text";
  } catch (const EOCINativeException& e) {
    EXPECT_TRUE(e.code() == 1858 || e.code() == 1861 || e.code() == 1841) << e.message().toStdString();
  }
}

TEST_F(DateBinds, RowidBindFindsItsRow) {
  const QString rid = one(QStringLiteral("SELECT ROWID FROM EMP WHERE EMPNO = 7839"));
  Query q(&conn);
  q.setSQL(QStringLiteral("SELECT ENAME FROM EMP WHERE ROWID = :R"));
  q.paramByName(QStringLiteral("R")).setAsString(rid);
  q.open();
  EXPECT_EQ(q.field(0).asString(), QStringLiteral("KING"));
}
