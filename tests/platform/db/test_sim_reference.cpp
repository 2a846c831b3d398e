// The stand-in's answers to queries of one table, against a plain evaluator
// of Oracle's comparison rules over the same rows (the differential the
// fuzz target runs, here over a fixed stream of statements): every answer
// is the reference's, or the statement is refused by name (ORA-03001).
#include "simfixture.h"
#include "../../../fuzz/simreference.h"
#include <random>

using namespace kx::db;
using kx::db::test::SampleDb;
namespace simref = kx::simref;

namespace {

class Reference : public SampleDb {
 protected:
  void SetUp() override {
    SampleDb::SetUp();
    for (const QString& s : simref::setupStatements()) run(s);
    run(QStringLiteral("COMMIT"));
  }
};

}  // namespace

TEST_F(Reference, AnswersEqualTheReferenceOrAreRefused) {
  std::mt19937 gen(29);
  int compared = 0, refused = 0;
  QStringList differences;
  for (int n = 0; n < 1500 && differences.size() < 5; ++n) {
    uint8_t bytes[48];
    for (uint8_t& b : bytes) b = uint8_t(gen());
    const simref::Case c = simref::makeCase(bytes, sizeof bytes);
    try {
      const QStringList got = column(c.sql);
      if (got != c.ids) differences << c.sql + QStringLiteral(" -> ") + got.join(u',') + QStringLiteral(" (reference ") + c.ids.join(u',') + u')';
      ++compared;
    } catch (const EOCINativeException& e) {
      if (e.code() == 3001) ++refused;
      else differences << c.sql + QStringLiteral(" -> ") + e.message();
    }
  }
  EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
  // the statements are of the subset the front-end runs: none may be refused
  EXPECT_EQ(refused, 0);
  EXPECT_GT(compared, 1000);
}

// The same conditions deep in nested subqueries, correlated and not.
TEST_F(Reference, NestedAnswersEqualTheReference) {
  std::mt19937 gen(2914);
  int compared = 0;
  QStringList differences;
  for (int n = 0; n < 120 && differences.size() < 5; ++n) {
    uint8_t bytes[48];
    for (uint8_t& b : bytes) b = uint8_t(gen());
    const simref::Case c = simref::makeNestedCase(bytes, sizeof bytes);
    try {
      const QStringList got = column(c.sql);
      if (got != c.ids) differences << c.sql.left(300) + QStringLiteral(" -> ") + got.join(u',') + QStringLiteral(" (reference ") + c.ids.join(u',') + u')';
      ++compared;
    } catch (const EDbError& e) {
      differences << c.sql.left(300) + QStringLiteral(" -> ") + e.message().left(300);
    }
  }
  EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
  EXPECT_EQ(compared, 120);
}

// The reference itself on rows whose answers the manual states.
TEST_F(Reference, ReferenceFollowsOraclesRules) {
  const uint8_t notNull[] = {4, 2, 1};   // (V1 IS NOT NULL)
  EXPECT_EQ(simref::makeCase(notNull, sizeof notNull).ids, (QStringList{"1", "2", "3", "5", "6", "7"}));
  EXPECT_EQ(column(simref::makeCase(notNull, sizeof notNull).sql), (QStringList{"1", "2", "3", "5", "6", "7"}));
}

// Grouped queries of the same rows against the reference's groups: the
// same groups, counts and sums, or a refusal by name (none expected).
TEST_F(Reference, GroupedAnswersEqualTheReference) {
  std::mt19937 gen(2912);
  int compared = 0;
  QStringList differences;
  for (int n = 0; n < 400 && differences.size() < 5; ++n) {
    uint8_t bytes[48];
    for (uint8_t& b : bytes) b = uint8_t(gen());
    const simref::GroupCase c = simref::makeGroupCase(bytes, sizeof bytes);
    try {
      const QStringList got = rows(c.sql);
      if (got != c.rows) differences << c.sql + QStringLiteral(" -> ") + got.join(u';') + QStringLiteral(" (reference ") + c.rows.join(u';') + u')';
      ++compared;
    } catch (const EOCINativeException& e) {
      differences << c.sql + QStringLiteral(" -> ") + e.message();
    }
  }
  EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
  EXPECT_EQ(compared, 400);
}

// Analytic functions and ROWNUM over the same rows against the reference's
// partitions, counts, sums and row numbers, and the first rows of an ordered view.
TEST_F(Reference, WindowAndRownumAnswersEqualTheReference) {
  std::mt19937 gen(2913);
  int compared = 0;
  QStringList differences;
  for (int n = 0; n < 300 && differences.size() < 5; ++n) {
    uint8_t bytes[48];
    for (uint8_t& b : bytes) b = uint8_t(gen());
    const simref::WindowCase c = simref::makeWindowCase(bytes, sizeof bytes);
    try {
      const QStringList got = rows(c.sql);
      if (got != c.rows) differences << c.sql + QStringLiteral(" -> ") + got.join(u';') + QStringLiteral(" (reference ") + c.rows.join(u';') + u')';
      const QStringList top = column(c.topSql);
      if (top != c.top) differences << c.topSql + QStringLiteral(" -> ") + top.join(u',') + QStringLiteral(" (reference ") + c.top.join(u',') + u')';
      ++compared;
    } catch (const EOCINativeException& e) {
      differences << c.sql + QStringLiteral(" -> ") + e.message();
    }
  }
  EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
  EXPECT_EQ(compared, 300);
}
