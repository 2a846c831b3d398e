// PL/SQL run by the stand-in: blocks, stored units, DBMS_OUTPUT, errors.
// Expected outputs and error texts are those of Oracle's PL/SQL Language
// Reference and PL/SQL Packages and Types Reference.
#include "simfixture.h"

namespace kx::db::test {
namespace {

class PlRun : public SampleDb {
 protected:
  // Runs a block with DBMS_OUTPUT enabled; returns its lines, or the error text.
  QStringList output(const QString& block) {
    run(QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE(NULL); END;"));
    try {
      run(block);
    } catch (const EOCINativeException& e) {
      QStringList out = lines();
      out << e.message();
      return out;
    }
    return lines();
  }
  QStringList lines() {
    QStringList out;
    for (;;) {
      Query q(&conn);
      q.setExpansion(false);
      q.setSQL(QStringLiteral("BEGIN DBMS_OUTPUT.GET_LINE(:L, :S); END;"));
      q.params().add(QStringLiteral("L"), FieldType::ftString, ParamType::ptOutput).setSize(32767);
      q.params().add(QStringLiteral("S"), FieldType::ftInteger, ParamType::ptOutput);
      q.execute();
      if (q.paramByName(QStringLiteral("S")).asInteger() != 0) break;
      out << q.paramByName(QStringLiteral("L")).asString();
    }
    return out;
  }
};

TEST_F(PlRun, Smoke) {
  EXPECT_EQ(output(QStringLiteral("DECLARE\n  x NUMBER := 1;\nBEGIN\n  x := x + 41;\n  DBMS_OUTPUT.PUT_LINE('x = ' || x);\nEND;")),
            (QStringList{"x = 42"}));
}

}  // namespace
}  // namespace kx::db::test
