// Oracle's answers at the edges of the stand-in's SQL front-end: row
// addresses, set operations over fixed-length text, synonyms named with
// their schema, and the errors of statements the front-end passes on to the
// older translation. Every expected answer is Oracle's (the manual page is in
// each row's comment); no message may carry the store's own words.
#include "simfixture.h"
#include <QRegularExpression>
#include <QSet>

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

struct EdgeCase {
  QString sql;
  QString answer;   // the rows, fields joined by "|", rows by ";"; "<done>" for other statements
  int error = 0;    // the ORA- code Oracle raises instead
};

class FrontEdges : public SampleDb {
 protected:
  QString answerOf(const QString& sql) {
    if (!sql.startsWith(QLatin1String("SELECT")) && !sql.startsWith(QLatin1String("WITH"))) {
      run(sql);
      return QStringLiteral("<done>");
    }
    return rows(sql, QStringLiteral("<null>")).join(u';');
  }
  void check(const std::vector<EdgeCase>& cases) {
    for (const EdgeCase& c : cases) {
      SCOPED_TRACE(c.sql.left(160).toStdString());
      try {
        const QString got = answerOf(c.sql);
        if (c.error) ADD_FAILURE() << "answered " << got.toStdString() << " instead of ORA-" << c.error;
        else EXPECT_EQ(got, c.answer);
      } catch (const EOCINativeException& e) {
        expectOracleWords(e.message());
        if (c.error) EXPECT_EQ(e.code(), c.error) << e.message().toStdString();
        else ADD_FAILURE() << "failed: " << e.message().toStdString();
      } catch (const EDbError& e) {
        ADD_FAILURE() << "refused outside Oracle's errors: " << e.message().toStdString();
      }
    }
  }
  static void expectOracleWords(const QString& m) {
    EXPECT_TRUE(m.startsWith(QLatin1String("ORA-"))) << m.toStdString();
    for (const char* storeWords : {"sqlite", "near \"", "syntax error", "no such", "incomplete input", "unrecognized token", "stand-in server cannot"})
      EXPECT_FALSE(m.contains(QLatin1String(storeWords), Qt::CaseInsensitive)) << m.toStdString();
  }
};

}  // namespace

TEST_F(FrontEdges, SyntaxErrorsAreOraclesWherever) {
  check({
      // Error Messages ORA-00936 missing expression: ** is PL/SQL's exponentiation, not SQL's
      {"SELECT 2 ** 3 FROM DUAL", {}, 936},
      // SELECT, for_update_clause: OF names columns; ORA-00936 missing expression
      {"SELECT ENAME FROM EMP FOR UPDATE OF", {}, 936},
      {"SELECT ENAME FROM EMP WHERE SAL > 1 FOR UPDATE OF SAL,", {}, 936},
      // for_update_clause: WAIT integer; ORA-30005 missing or invalid WAIT interval
      {"SELECT ENAME FROM EMP FOR UPDATE WAIT", {}, 30005},
      {"SELECT ENAME FROM EMP FOR UPDATE WAIT X", {}, 30005},
      // ORA-00933 SQL command not properly ended: words after the clause
      {"SELECT ENAME FROM EMP FOR UPDATE NOWAIT SKIP", {}, 933},
      {"SELECT ENAME FROM EMP FOR UPDATE OF ENAME ENAME", {}, 933},
      {"SELECT ENAME FROM EMP FOR", {}, 933},
      // a well-formed clause still runs
      {"SELECT ENAME FROM EMP WHERE EMPNO = 7369 FOR UPDATE OF EMP.SAL NOWAIT", "SMITH"},
      {"SELECT ENAME FROM EMP WHERE EMPNO = 7369 FOR UPDATE WAIT 3", "SMITH"},
  });
}

TEST_F(FrontEdges, TheOlderTranslationsFailuresSpeakOracle) {
  // Statements the front-end leaves to the older translation: whatever the
  // store says of them reaches the user as an ORA- error (ORA-00921
  // unexpected end of SQL command, ORA-00911 invalid character, or ORA-03001
  // naming the form), never in the store's words.
  for (const char* sql : {"SELECT ENAME FROM EMP EXCEPT", "SELECT TO_CHAR(x => ) FROM DUAL", "SELECT TO_CHAR(x => 1, ) FROM DUAL",
                          "SELECT ENAME FROM EMP WHERE EMPNO = 7369 FOR UPDATE OF SAL (", "EXPLAIN PLAN FOR SELECT",
                          "EXPLAIN PLAN FOR SELECT ENAME FROM EMP WHERE", "SELECT ENAME INTO FROM EMP"}) {
    SCOPED_TRACE(sql);
    try {
      run(QString::fromUtf8(sql));
      ADD_FAILURE() << "answered";
    } catch (const EOCINativeException& e) {
      expectOracleWords(e.message());
    } catch (const EDbError& e) {
      ADD_FAILURE() << "refused outside Oracle's errors: " << e.message().toStdString();
    }
  }
}

TEST_F(FrontEdges, RowidIsOraclesExtendedText) {
  // SQL Language Reference, ROWID Pseudocolumn, and Database Concepts, Rowid
  // Data Types: the extended ROWID is 18 characters of base 64,
  // OOOOOOFFFBBBBBBRRR (data object number, relative file, block, row)
  const QStringList ids = rows(QStringLiteral("SELECT ROWID FROM DEPT ORDER BY DEPTNO"));
  ASSERT_EQ(ids.size(), 4);
  static const QRegularExpression extended(QStringLiteral("^[A-Za-z0-9+/]{18}$"));
  for (const QString& id : ids) EXPECT_TRUE(extended.match(id).hasMatch()) << id.toStdString();
  EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 4);
  // one table: one data object number; another table: another
  EXPECT_EQ(ids[0].left(6), ids[3].left(6));
  const QString empId = one(QStringLiteral("SELECT ROWID FROM EMP WHERE EMPNO = 7369"));
  EXPECT_NE(empId.left(6), ids[0].left(6));
  // the same row keeps its ROWID, read any way
  EXPECT_EQ(one(QStringLiteral("SELECT D.ROWID FROM EMP E JOIN DEPT D ON D.DEPTNO = E.DEPTNO WHERE E.EMPNO = 7369")), ids[1]);
  EXPECT_EQ(one(QStringLiteral("SELECT ROWIDTOCHAR(ROWID) FROM DEPT WHERE DEPTNO = 40")), ids[3]);
  // described as ROWID
  {
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("SELECT ROWID FROM DEPT"));
    q.open();
    EXPECT_EQ(q.field(0).oraTypeName(), QStringLiteral("ROWID"));
  }
  const QString lit = u'\'' + ids[2] + u'\'';   // SALES, department 30
  check({
      // ROWID Pseudocolumn: the fastest way to find a single row; as a literal and as CHARTOROWID's argument
      {"SELECT DNAME FROM DEPT WHERE ROWID = " + lit, "SALES"},
      {"SELECT DNAME FROM DEPT WHERE ROWID = CHARTOROWID(" + lit + ")", "SALES"},
      {"SELECT DNAME FROM DEPT WHERE " + lit + " = ROWID", "SALES"},
      {"SELECT COUNT(*) FROM DEPT WHERE ROWID <> " + lit, "3"},
      {"SELECT DNAME FROM DEPT WHERE ROWID IN (SELECT ROWID FROM DEPT WHERE DEPTNO = 30)", "SALES"},
      // a ROWID of another table's row finds no row here
      {"SELECT COUNT(*) FROM DEPT WHERE ROWID = '" + empId + "'", "0"},
      // Error Messages ORA-01410 invalid ROWID: text that is no ROWID
      {"SELECT DNAME FROM DEPT WHERE ROWID = '1'", {}, 1410},
      {"SELECT DNAME FROM DEPT WHERE ROWID = 'not a rowid at all'", {}, 1410},
      {"SELECT CHARTOROWID('AAAA') FROM DUAL", {}, 1410},
      {"UPDATE DEPT SET LOC = 'X' WHERE ROWID = 'garbage'", {}, 1410},
      // UPDATE and DELETE find the row by its ROWID
      {"UPDATE DEPT SET LOC = 'KOBE' WHERE ROWID = " + lit, "<done>"},
      {"SELECT LOC FROM DEPT WHERE DEPTNO = 30", "KOBE"},
      {"DELETE FROM DEPT WHERE ROWID = '" + ids[3] + "'", "<done>"},
      {"SELECT COUNT(*) FROM DEPT WHERE DEPTNO = 40", "0"},
  });
}

TEST_F(FrontEdges, RowidThroughBindsAndReturning) {
  // the grid's way: read ROWID, change the row through a bind holding it
  const QString id = one(QStringLiteral("SELECT ROWID FROM EMP WHERE EMPNO = 7499"));
  {
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("UPDATE EMP SET SAL = 1700 WHERE ROWID = :RID"));
    q.params().add(QStringLiteral("RID")).setAsString(id);
    q.execute();
    EXPECT_EQ(q.rowsAffected(), 1);
  }
  EXPECT_EQ(one(QStringLiteral("SELECT SAL FROM EMP WHERE EMPNO = 7499")), QStringLiteral("1700"));
  // INSERT ... RETURNING ROWID INTO gives the new row's ROWID, which finds it
  QString fresh;
  {
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("INSERT INTO DEPT (DEPTNO, DNAME) VALUES (50, 'KX') RETURNING ROWID INTO :RID"));
    Param& p = q.params().add(QStringLiteral("RID"), FieldType::ftString, ParamType::ptOutput);
    p.setSize(64);
    q.execute();
    fresh = q.params().paramByName(QStringLiteral("RID")).asString();
  }
  EXPECT_EQ(fresh.size(), 18) << fresh.toStdString();
  EXPECT_EQ(one(QStringLiteral("SELECT DNAME FROM DEPT WHERE ROWID = '%1'").arg(fresh)), QStringLiteral("KX"));
  EXPECT_EQ(one(QStringLiteral("SELECT ROWID FROM DEPT WHERE DEPTNO = 50")), fresh);
  // PL/SQL: a ROWID read into a variable finds its row again, and RETURNING reads the row by it
  run(QStringLiteral("DECLARE r VARCHAR2(18); n VARCHAR2(10); BEGIN SELECT ROWID INTO r FROM EMP WHERE EMPNO = 7369; "
                     "UPDATE EMP SET ENAME = 'SMYTHE' WHERE ROWID = r; "
                     "INSERT INTO DEPT (DEPTNO, DNAME) VALUES (60, 'KY') RETURNING DNAME INTO n; "
                     "UPDATE DEPT SET LOC = n WHERE DEPTNO = 60; END;"));
  EXPECT_EQ(one(QStringLiteral("SELECT ENAME FROM EMP WHERE EMPNO = 7369")), QStringLiteral("SMYTHE"));
  EXPECT_EQ(one(QStringLiteral("SELECT LOC FROM DEPT WHERE DEPTNO = 60")), QStringLiteral("KY"));
}

TEST_F(FrontEdges, PrivateSynonymNamedWithItsSchema) {
  // SQL Language Reference, CREATE SYNONYM: a private synonym is in its
  // schema; others name it schema.synonym, with the privileges the object
  // it stands for needs
  server->grantSystemPrivilege(QStringLiteral("SCOTT"), QStringLiteral("CREATE SYNONYM"));
  run(QStringLiteral("CREATE SYNONYM KX_STAFF FOR EMP"));
  run(QStringLiteral("GRANT SELECT ON EMP TO HR"));
  for (const auto& [user, pw] : {std::pair{"SYSTEM", "MANAGER"}, std::pair{"HR", "HR"}}) {
    SCOPED_TRACE(user);
    Connection other;
    test::logonTo(other, name, QString::fromLatin1(user), QString::fromLatin1(pw));
    Query q(&other);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("SELECT ENAME FROM SCOTT.KX_STAFF WHERE EMPNO = 7839"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("KING"));
    q.close();
    // joined, with an alias, and named by its schema in a column reference
    q.setSQL(QStringLiteral("SELECT COUNT(*) FROM SCOTT.KX_STAFF S JOIN SCOTT.KX_STAFF M ON S.MGR = M.EMPNO WHERE M.ENAME = 'KING'"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("3"));
    q.close();
    q.setSQL(QStringLiteral("SELECT KX_STAFF.ENAME FROM SCOTT.KX_STAFF WHERE KX_STAFF.EMPNO = 7369"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("SMITH"));
    q.close();
    q.setSQL(QStringLiteral("SELECT ENAME FROM SCOTT.KX_STAFF ORDER BY ROWID"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("SMITH"));
    q.close();
    // a private synonym is no public one: unqualified, it is not found from another schema
    q.setSQL(QStringLiteral("SELECT COUNT(*) FROM KX_STAFF"));
    try {
      q.open();
      ADD_FAILURE() << "answered";
    } catch (const EOCINativeException& e) {
      EXPECT_EQ(e.code(), 942) << e.message().toStdString();
    }
    other.close();
  }
  // without a privilege on the object the synonym stands for: ORA-00942 (Error Messages)
  run(QStringLiteral("REVOKE SELECT ON EMP FROM HR"));
  Connection hr;
  test::logonTo(hr, name, QStringLiteral("HR"), QStringLiteral("HR"));
  Query q(&hr);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT ENAME FROM SCOTT.KX_STAFF"));
  try {
    q.open();
    ADD_FAILURE() << "answered";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 942) << e.message().toStdString();
  }
}

TEST_F(FrontEdges, SetOperatorsOverFixedLengthText) {
  // SQL Language Reference, The UNION [ALL], INTERSECT, MINUS Operators: CHAR
  // of equal length gives CHAR of that length; CHAR of different lengths gives
  // VARCHAR2 of the larger length; any VARCHAR2 gives VARCHAR2. Data Type
  // Comparison Rules: blank-padded comparison only between CHAR values (and
  // text literals), non-padded as soon as one side is VARCHAR2.
  run(QStringLiteral("CREATE TABLE KX_FIX (C2 CHAR(2), C3 CHAR(3), V3 VARCHAR2(3))"));
  run(QStringLiteral("INSERT INTO KX_FIX VALUES ('A', 'A', 'A')"));
  run(QStringLiteral("INSERT INTO KX_FIX VALUES ('B', 'B ', 'B ')"));
  struct Typed {
    const char* sql;
    const char* type;
    int size;
  };
  for (const Typed& t : std::initializer_list<Typed>{{"SELECT C2 FROM KX_FIX UNION SELECT C2 FROM KX_FIX", "CHAR", 2},
                                                      {"SELECT C2 FROM KX_FIX UNION SELECT C3 FROM KX_FIX", "VARCHAR2", 3},
                                                      {"SELECT C3 FROM KX_FIX UNION ALL SELECT C2 FROM KX_FIX", "VARCHAR2", 3},
                                                      {"SELECT C2 FROM KX_FIX INTERSECT SELECT V3 FROM KX_FIX", "VARCHAR2", 3},
                                                      {"SELECT C3 FROM KX_FIX MINUS SELECT 'A' FROM DUAL", "VARCHAR2", 3}}) {
    SCOPED_TRACE(t.sql);
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(QString::fromLatin1(t.sql));
    q.open();
    EXPECT_EQ(q.field(0).oraTypeName(), QLatin1String(t.type));
    EXPECT_EQ(q.field(0).size(), t.size);
  }
  check({
      // equal-length CHAR: the padded values meet
      {"SELECT COUNT(*) FROM (SELECT C2 FROM KX_FIX UNION SELECT C2 FROM KX_FIX)", "2"},
      {"SELECT C2 FROM KX_FIX MINUS SELECT 'A ' FROM DUAL", "B "},
      // different lengths: VARCHAR2, so 'A ' and 'A  ' are two values
      {"SELECT COUNT(*) FROM (SELECT C2 FROM KX_FIX UNION SELECT C3 FROM KX_FIX)", "4"},
      {"SELECT COUNT(*) FROM (SELECT C2 FROM KX_FIX MINUS SELECT 'A' FROM DUAL)", "2"},
      {"SELECT COUNT(*) FROM (SELECT C3 FROM KX_FIX INTERSECT SELECT V3 FROM KX_FIX)", "0"},
      {"SELECT COUNT(*) FROM (SELECT 'A' FROM DUAL UNION SELECT 'A ' FROM DUAL)", "2"},
      // the result's type decides how it compares afterwards
      {"SELECT X FROM (SELECT C2 X FROM KX_FIX UNION SELECT C2 FROM KX_FIX) WHERE X = 'A'", "A "},
      {"SELECT COUNT(*) FROM (SELECT C2 X FROM KX_FIX UNION SELECT C3 FROM KX_FIX) WHERE X = 'A'", "0"},
      // IN over a subquery compares as = does: CHAR with CHAR blank-padded, with VARCHAR2 not
      {"SELECT COUNT(*) FROM KX_FIX WHERE C2 IN (SELECT C3 FROM KX_FIX)", "2"},
      {"SELECT COUNT(*) FROM KX_FIX WHERE C2 NOT IN (SELECT C3 FROM KX_FIX)", "0"},
      // (only 'B ' of V3 equals a C2 value exactly)
      {"SELECT COUNT(*) FROM KX_FIX WHERE C2 IN (SELECT V3 FROM KX_FIX)", "1"},
      {"SELECT COUNT(*) FROM KX_FIX WHERE V3 IN (SELECT 'B ' FROM DUAL)", "1"},
  });
}

TEST_F(FrontEdges, CastOfTextToALength) {
  run(QStringLiteral("CREATE TABLE KX_FIX2 (C2 CHAR(2), V3 VARCHAR2(3))"));
  run(QStringLiteral("INSERT INTO KX_FIX2 VALUES ('A', 'AB')"));
  check({
      // SQL Language Reference, CAST, and Data Types (CHAR: "blank-pads the value to the column length")
      {"SELECT '[' || CAST('A' AS CHAR(3)) || ']' FROM DUAL", "[A  ]"},
      {"SELECT '[' || CAST(V3 AS CHAR(3)) || ']' FROM KX_FIX2", "[AB ]"},
      {"SELECT '[' || CAST(V3 AS VARCHAR2(3)) || ']' FROM KX_FIX2", "[AB]"},
      {"SELECT '[' || CAST('AB' AS CHAR) || ']' FROM DUAL", {}, 25137},
      // a CHAR result compares blank-padded with CHAR
      {"SELECT COUNT(*) FROM KX_FIX2 WHERE C2 = CAST('A' AS CHAR(3))", "1"},
      {"SELECT COUNT(*) FROM KX_FIX2 WHERE CAST(V3 AS CHAR(4)) = 'AB'", "1"},
      // Error Messages ORA-25137 Data value out of range: longer than the type holds
      {"SELECT CAST('ABCD' AS CHAR(3)) FROM DUAL", {}, 25137},
      {"SELECT CAST(V3 AS VARCHAR2(1)) FROM KX_FIX2", {}, 25137},
      // '' is NULL whatever its type
      {"SELECT NVL(CAST('' AS CHAR(2)), 'null') FROM DUAL", "null"},
  });
}
