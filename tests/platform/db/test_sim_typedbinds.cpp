// A value acts as an interval only when its type is one: an INTERVAL
// literal, an interval column, a bind the client gives as an interval, a
// PL/SQL variable declared INTERVAL, or arithmetic on those. Character text
// that merely reads like an interval ("+01-02") is converted to a NUMBER by
// arithmetic, as any other text is. Expected answers from the SQL Language
// Reference ("Arithmetic Operators": the arguments must resolve to numeric
// types or types implicitly converted to them; "Implicit Data Conversion":
// in arithmetic between character and noncharacter types character data is
// converted to a number or date as appropriate; "Datetime/Interval
// Arithmetic") and the Error Messages (ORA-01722: invalid number).
#include "simfixture.h"
#include <functional>

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

using kx::db::test::answer;
using kx::db::test::blockAnswer;

using TypedBinds = SampleDb;

// The first column of the statement's first row with :V bound as given.
QString withBind(Connection& conn, const char* sql, FieldType type, const char* value) {
  return answer([&] {
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(QString::fromUtf8(sql));
    q.params().add(QStringLiteral("V"), type, ParamType::ptInput).setValue(QString::fromUtf8(value));
    q.open();
    return q.eof() ? QStringLiteral("<no row>") : q.field(0).asString();
  });
}


struct BindCase {
  const char* sql;
  FieldType type;
  const char* value;
  const char* want;   // the first column, or "ORA-nnnnn"
};

}  // namespace

// A text bind is character data whatever it holds: a unary minus or a date's
// addend converts it to a NUMBER (ORA-01722 where it is none); a bind the
// client gives as an interval is one. Both the statements the front-end types
// and those with a date's arithmetic on a bind of no declared type.
TEST_F(TypedBinds, TextBindsAreNumbersInArithmetic) {
  const FieldType text = FieldType::ftString, interval = FieldType::ftOraInterval;
  const BindCase cases[] = {
      // "Arithmetic Operators": unary minus of character data converts it to NUMBER
      {"SELECT -:V FROM DUAL", text, "+01-02", "ORA-01722"},
      {"SELECT -:V FROM DUAL", text, "+02 03:04:05", "ORA-01722"},
      {"SELECT -:V FROM DUAL", text, "12", "-12"},
      {"SELECT -:V FROM DUAL", text, "+12", "-12"},
      // "Datetime/Interval Arithmetic": an interval's sign turns and it stays an interval
      {"SELECT -:V FROM DUAL", interval, "+01-02", "-01-02"},
      // "Implicit Data Conversion": a date plus character data adds a number of days
      {"SELECT TO_CHAR(DATE '2024-01-15' + :V, 'YYYY-MM-DD') FROM DUAL", text, "+01-02", "ORA-01722"},
      {"SELECT TO_CHAR(DATE '2024-01-15' + :V, 'YYYY-MM-DD') FROM DUAL", text, "+00 01:00:00", "ORA-01722"},
      {"SELECT TO_CHAR(DATE '2024-01-15' + :V, 'YYYY-MM-DD') FROM DUAL", text, "2", "2024-01-17"},
      {"SELECT TO_CHAR(DATE '2024-01-15' - :V, 'YYYY-MM-DD') FROM DUAL", text, "+01-02", "ORA-01722"},
      {"SELECT TO_CHAR(SYSDATE + :V, 'YYYY') - TO_CHAR(SYSDATE, 'YYYY') FROM DUAL", text, "+01-00", "ORA-01722"},
      // "Datetime/Interval Arithmetic": a date plus a YEAR TO MONTH interval moves the month
      {"SELECT TO_CHAR(DATE '2024-01-15' + :V, 'YYYY-MM-DD') FROM DUAL", interval, "+01-02", "2025-03-15"},
      {"SELECT TO_CHAR(DATE '2024-01-15' - :V, 'YYYY-MM-DD HH24:MI') FROM DUAL", interval, "+00 01:00:00", "2024-01-14 23:00"},
      // intervals with intervals; text with an interval is no interval arithmetic (ORA-01722 converting it)
      {"SELECT EXTRACT(MONTH FROM INTERVAL '1' YEAR + :V) FROM DUAL", interval, "+00-06", "6"},
      {"SELECT :V * 2 FROM DUAL", text, "+01-02", "ORA-01722"},
      {"SELECT EXTRACT(MONTH FROM :V * 2) FROM DUAL", interval, "+01-02", "4"},
      {"SELECT EXTRACT(YEAR FROM :V * 2) FROM DUAL", interval, "+01-02", "2"},
  };
  // the OCI driver sends a parameter of interval type as character data: there it is text
  const bool overOci = qEnvironmentVariable("KX_TEST_DB_DRIVER") == QLatin1String("oracle");
  for (const BindCase& c : cases) {
    if (overOci && c.type == interval) continue;
    EXPECT_EQ(withBind(conn, c.sql, c.type, c.value), QString::fromUtf8(c.want)) << c.sql << " with " << c.value;
  }
}

// A VARCHAR2 column is character data in a date's arithmetic and under a
// minus, whatever its rows hold; an INTERVAL column is an interval ("Implicit
// Data Conversion"; "Datetime/Interval Arithmetic").
TEST_F(TypedBinds, ColumnsActByTheirDeclaredType) {
  run(QStringLiteral("CREATE TABLE IVC (ID NUMBER, S VARCHAR2(30), D INTERVAL DAY(3) TO SECOND(0), Y INTERVAL YEAR TO MONTH)"));
  run(QStringLiteral("INSERT INTO IVC VALUES (1, '+01-02', INTERVAL '1' DAY, INTERVAL '1-2' YEAR TO MONTH)"));
  run(QStringLiteral("INSERT INTO IVC VALUES (2, '3', INTERVAL '2' HOUR, INTERVAL '0-1' YEAR TO MONTH)"));
  struct Case {
    const char* sql;
    const char* want;
  };
  const Case cases[] = {
      {"SELECT -S FROM IVC WHERE ID = 1", "ORA-01722"},
      {"SELECT -S FROM IVC WHERE ID = 2", "-3"},
      {"SELECT TO_CHAR(DATE '2024-01-15' + S, 'YYYY-MM-DD') FROM IVC WHERE ID = 1", "ORA-01722"},
      {"SELECT TO_CHAR(DATE '2024-01-15' + S, 'YYYY-MM-DD') FROM IVC WHERE ID = 2", "2024-01-18"},
      {"SELECT TO_CHAR(DATE '2024-01-15' + Y, 'YYYY-MM-DD') FROM IVC WHERE ID = 1", "2025-03-15"},
      {"SELECT TO_CHAR(DATE '2024-01-15' - D, 'YYYY-MM-DD HH24:MI') FROM IVC WHERE ID = 2", "2024-01-14 22:00"},
      {"SELECT -Y FROM IVC WHERE ID = 1", "-01-02"},
      {"SELECT EXTRACT(MONTH FROM Y) FROM IVC WHERE ID = 1", "2"},
      // read through an inline view, sorted or from a set operation, a column keeps its type
      {"SELECT -V.Y FROM (SELECT Y FROM IVC ORDER BY ID) V WHERE ROWNUM = 1", "-01-02"},
      {"SELECT -V.S FROM (SELECT S FROM IVC ORDER BY ID) V WHERE ROWNUM = 1", "ORA-01722"},
      {"SELECT TO_CHAR(DATE '2024-01-15' + W.Y, 'YYYY-MM-DD') FROM (SELECT Y FROM IVC WHERE ID = 1 UNION SELECT Y FROM IVC WHERE ID = 1) W",
       "2025-03-15"},
      // a join of the table with itself: the columns keep their types there too
      {"SELECT TO_CHAR(DATE '2024-01-15' + A.Y + B.D, 'YYYY-MM-DD HH24:MI') FROM IVC A, IVC B WHERE A.ID = 1 AND B.ID = 2", "2025-03-15 02:00"},
      {"SELECT TO_CHAR(DATE '2024-01-15' + A.S, 'YYYY-MM-DD') FROM IVC A, IVC B WHERE A.ID = 1 AND B.ID = 2", "ORA-01722"},
      // a hierarchical query: the same answers
      {"SELECT TO_CHAR(DATE '2024-01-15' + Y, 'YYYY-MM-DD') FROM IVC WHERE ID = 1 CONNECT BY LEVEL <= 1", "2025-03-15"},
      {"SELECT TO_CHAR(DATE '2024-01-15' - IVC.D, 'YYYY-MM-DD HH24:MI') FROM IVC WHERE ID = 2 CONNECT BY LEVEL <= 1", "2024-01-14 22:00"},
      {"SELECT -Y FROM IVC WHERE ID = 1 CONNECT BY LEVEL <= 1", "-01-02"},
      {"SELECT EXTRACT(MONTH FROM Y) FROM IVC WHERE ID = 1 CONNECT BY LEVEL <= 1", "2"},
      {"SELECT -S FROM IVC WHERE ID = 1 CONNECT BY LEVEL <= 1", "ORA-01722"},
      {"SELECT TO_CHAR(DATE '2024-01-15' + S, 'YYYY-MM-DD') FROM IVC WHERE ID = 1 CONNECT BY LEVEL <= 1", "ORA-01722"},
      {"SELECT TO_CHAR(DATE '2024-01-15' + S, 'YYYY-MM-DD') FROM IVC WHERE ID = 2 CONNECT BY LEVEL <= 1", "2024-01-18"},
      // "Data Type Comparison Rules": intervals compare by their length, whatever their precisions
      {"SELECT COUNT(*) FROM IVC WHERE D = INTERVAL '24' HOUR CONNECT BY LEVEL <= 1", "1"},
      {"SELECT MAX(ID) FROM IVC WHERE D < INTERVAL '3' HOUR CONNECT BY LEVEL <= 1", "2"},
  };
  for (const Case& c : cases) EXPECT_EQ(answer([&] { return one(QString::fromUtf8(c.sql)); }), QString::fromUtf8(c.want)) << c.sql;
}

// In PL/SQL a variable in a SQL statement is a bind of its declared type
// (PL/SQL Language Reference, "Static SQL": PL/SQL variables in a statement
// are bind variables): a VARCHAR2 holding "+01-02" is text to the statement
// (ORA-01722 under a minus), an INTERVAL variable an interval.
TEST_F(TypedBinds, PlsqlVariablesInSqlKeepTheirTypes) {
  struct Case {
    const char* body;
    const char* want;
  };
  const Case cases[] = {
      {"DECLARE v VARCHAR2(20) := '+01-02'; n NUMBER; BEGIN SELECT -v INTO n FROM DUAL; :R := n; END;", "ORA-01722"},
      {"DECLARE v VARCHAR2(20) := '+02 03:04:05'; n NUMBER; BEGIN SELECT -v INTO n FROM DUAL; :R := n; END;", "ORA-01722"},
      {"DECLARE v VARCHAR2(20) := '12'; n NUMBER; BEGIN SELECT -v INTO n FROM DUAL; :R := n; END;", "-12"},
      {"DECLARE v VARCHAR2(20) := '+01-02'; BEGIN SELECT TO_CHAR(DATE '2024-01-15' + v, 'YYYY-MM-DD') INTO :R FROM DUAL; END;", "ORA-01722"},
      {"DECLARE i INTERVAL YEAR TO MONTH := INTERVAL '1-2' YEAR TO MONTH; r INTERVAL YEAR TO MONTH;\n"
       "BEGIN SELECT -i INTO r FROM DUAL; :R := r; END;", "-01-02"},
      {"DECLARE i INTERVAL YEAR TO MONTH := INTERVAL '1-2' YEAR TO MONTH;\n"
       "BEGIN SELECT TO_CHAR(DATE '2024-01-15' + i, 'YYYY-MM-DD') INTO :R FROM DUAL; END;", "2025-03-15"},
      {"DECLARE i INTERVAL DAY TO SECOND := INTERVAL '2' HOUR; n NUMBER;\n"
       "BEGIN SELECT COUNT(*) INTO n FROM DUAL WHERE i = INTERVAL '120' MINUTE(3); :R := n; END;", "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(blockAnswer(conn, c.body), QString::fromUtf8(c.want)) << c.body;
}
