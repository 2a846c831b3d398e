// MERGE and multitable INSERT: the rows they change, the rows they count,
// and Oracle's errors, each leaving the tables as they were.
#include "simfixture.h"

using namespace kx::db;
using kx::db::test::SampleDb;
using kx::db::test::StepsDb;

namespace {

class Merge : public SampleDb {
 protected:
  void SetUp() override {
    SampleDb::SetUp();
    run(QStringLiteral("CREATE TABLE T (ID NUMBER PRIMARY KEY, NAME VARCHAR2(10), QTY NUMBER)"));
    run(QStringLiteral("CREATE TABLE S (ID NUMBER, NAME VARCHAR2(10), QTY NUMBER)"));
    run(QStringLiteral("CREATE TABLE A1 (ID NUMBER, NAME VARCHAR2(10))"));
    run(QStringLiteral("CREATE TABLE A2 (ID NUMBER, NAME VARCHAR2(10))"));
    for (const char* r : {"1, 'A', 10", "2, 'B', 20", "3, 'C', 30"}) run(QStringLiteral("INSERT INTO T VALUES (%1)").arg(QLatin1String(r)));
    for (const char* r : {"2, 'BB', 200", "4, 'DD', 400", "5, 'EE', 5", "6, 'FF', NULL"})
      run(QStringLiteral("INSERT INTO S VALUES (%1)").arg(QLatin1String(r)));
    run(QStringLiteral("COMMIT"));
  }
  // Rows changed as the statement reports them, or -1 when it fails.
  qint64 changed(const QString& sql, int* error = nullptr) {
    try {
      Query q(&conn);
      q.setExpansion(false);
      q.setSQL(sql);
      q.execute();
      if (error) *error = 0;
      return q.rowsAffected();
    } catch (const EOCINativeException& e) {
      if (error) *error = e.code();
      return -1;
    }
  }
  QStringList table(const char* name) { return rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QLatin1String(name)), QStringLiteral("~")); }
  const QStringList original = {"1|A|10", "2|B|20", "3|C|30"};
};

struct MergeRow {
  const char* sql;
  qint64 merged;          // rows merged as Oracle counts them
  QStringList target;     // T afterwards, ORDER BY ID
};

struct MergeError {
  const char* sql;
  int error;
};

}  // namespace

TEST_F(Merge, RowsAreUpdatedInsertedAndDeletedAsTheClausesSay) {
  const QStringList both = {"1|A|10", "2|BB|220", "3|C|30", "4|DD|400", "5|EE|5", "6|FF|~"};
  const std::vector<MergeRow> cases = {
      // SQL Language Reference, MERGE: matched rows take the update clause, the others the
      // insert clause; the update's values may read the target's old values
      {"MERGE INTO T USING S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET T.NAME = S.NAME, T.QTY = T.QTY + S.QTY "
       "WHEN NOT MATCHED THEN INSERT (ID, NAME, QTY) VALUES (S.ID, S.NAME, S.QTY)",
       4, both},
      // ... the two clauses in the other order, aliases, no column list
      {"MERGE INTO T X USING S Y ON (X.ID = Y.ID) WHEN NOT MATCHED THEN INSERT VALUES (Y.ID, Y.NAME, Y.QTY) "
       "WHEN MATCHED THEN UPDATE SET X.NAME = Y.NAME, X.QTY = X.QTY + Y.QTY",
       4, both},
      // ... either clause alone, each with its WHERE condition (the update's may read both tables)
      {"MERGE INTO T USING S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET QTY = S.QTY WHERE T.QTY < S.QTY", 1,
       {"1|A|10", "2|B|200", "3|C|30"}},
      {"MERGE INTO T USING S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET QTY = S.QTY WHERE T.QTY > S.QTY", 0, {"1|A|10", "2|B|20", "3|C|30"}},
      {"MERGE INTO T USING S ON (T.ID = S.ID) WHEN NOT MATCHED THEN INSERT (ID, NAME) VALUES (S.ID, S.NAME) WHERE S.QTY > 100", 1,
       {"1|A|10", "2|B|20", "3|C|30", "4|DD|~"}},
      // ... the source a subquery with its alias
      {"MERGE INTO T USING (SELECT ID, NAME, QTY * 2 Q FROM S WHERE ID BETWEEN 2 AND 4) V ON (T.ID = V.ID) "
       "WHEN MATCHED THEN UPDATE SET T.QTY = V.Q WHEN NOT MATCHED THEN INSERT VALUES (V.ID, LOWER(V.NAME), V.Q)",
       2, {"1|A|10", "2|B|400", "3|C|30", "4|dd|800"}},
      // ... the ON condition matching no row: every source row is inserted
      {"MERGE INTO T USING S ON (1 = 0) WHEN NOT MATCHED THEN INSERT VALUES (S.ID + 10, S.NAME, S.QTY)", 4,
       {"1|A|10", "2|B|20", "3|C|30", "12|BB|200", "14|DD|400", "15|EE|5", "16|FF|~"}},
      // DELETE WHERE: only rows the update clause changed, tested with their new values (20 + 200
      // is over 100, 20 is not)
      {"MERGE INTO T USING S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET T.QTY = T.QTY + S.QTY DELETE WHERE T.QTY > 100", 1,
       {"1|A|10", "3|C|30"}},
      // ... a row the update clause's WHERE leaves alone is not deleted, even if it passes DELETE WHERE
      {"MERGE INTO T USING S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET T.NAME = 'Z' WHERE S.QTY > 1000 DELETE WHERE T.ID = 2", 0,
       {"1|A|10", "2|B|20", "3|C|30"}},
      // ... rows inserted by the same statement are not deleted
      {"MERGE INTO T USING S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET T.QTY = 0 DELETE WHERE T.QTY = 0 "
       "WHEN NOT MATCHED THEN INSERT VALUES (S.ID, S.NAME, 0)",
       4, {"1|A|10", "3|C|30", "4|DD|0", "5|EE|0", "6|FF|0"}},
      // a view as the source (SQL Language Reference, MERGE, USING clause: a table, view or subquery)
      {"MERGE INTO T USING SV ON (T.ID = SV.ID) WHEN MATCHED THEN UPDATE SET T.NAME = SV.NAME", 1, {"1|A|10", "2|BB|20", "3|C|30"}},
  };
  {
    Connection dba;
    test::logonTo(dba, name, QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
    EXPECT_EQ(test::errorOn(dba, QStringLiteral("CREATE VIEW SCOTT.SV AS SELECT * FROM SCOTT.S WHERE QTY > 100 AND ID < 3")), 0);
  }
  for (const MergeRow& c : cases) {
    SCOPED_TRACE(c.sql);
    int error = 0;
    EXPECT_EQ(changed(QString::fromUtf8(c.sql), &error), c.merged) << "ORA-" << error;
    EXPECT_EQ(table("T"), c.target);
    run(QStringLiteral("ROLLBACK"));
  }
}

TEST_F(Merge, OraclesErrorsLeaveTheTargetAsItWas) {
  const std::vector<MergeError> cases = {
      // Error Messages, ORA-30926: a target row matched by two source rows the update clause takes
      {"MERGE INTO T USING (SELECT 2 ID, 'X' NAME FROM DUAL UNION ALL SELECT 2, 'Y' FROM DUAL) V ON (T.ID = V.ID) "
       "WHEN MATCHED THEN UPDATE SET T.NAME = V.NAME",
       30926},
      // SQL Language Reference, MERGE, restrictions on merge_update_clause: a column the ON
      // condition references cannot be updated (Error Messages, ORA-38104)
      {"MERGE INTO T USING S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET T.ID = S.ID", 38104},
      {"MERGE INTO T X USING S ON (X.ID = S.ID AND X.NAME = S.NAME) WHEN MATCHED THEN UPDATE SET QTY = 1, NAME = 'N'", 38104},
      // Error Messages, ORA-38101 and ORA-38102: the insert clause's values and WHERE name the target
      {"MERGE INTO T USING S ON (T.ID = S.ID) WHEN NOT MATCHED THEN INSERT VALUES (S.ID, T.NAME, S.QTY)", 38101},
      {"MERGE INTO T USING S ON (T.ID = S.ID) WHEN NOT MATCHED THEN INSERT VALUES (S.ID, S.NAME, S.QTY) WHERE T.QTY > 1", 38102},
      // names: ORA-00942 no such table, ORA-00904 no such column, ORA-00918 a name of both tables
      {"MERGE INTO T USING NOSUCH N ON (T.ID = N.ID) WHEN MATCHED THEN UPDATE SET T.QTY = 1", 942},
      {"MERGE INTO NOSUCH N USING S ON (N.ID = S.ID) WHEN MATCHED THEN UPDATE SET N.QTY = 1", 942},
      {"MERGE INTO T USING S ON (T.ID = S.NOPE) WHEN MATCHED THEN UPDATE SET T.QTY = 1", 904},
      {"MERGE INTO T USING S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET T.NOPE = 1", 904},
      {"MERGE INTO T X USING S ON (X.ID = S.ID) WHEN MATCHED THEN UPDATE SET Z.QTY = 1", 904},
      // Error Messages, ORA-38103: the update clause's SET names a column of the source
      {"MERGE INTO T USING S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET S.QTY = 1", 38103},
      {"MERGE INTO T USING (SELECT * FROM S) V ON (T.ID = V.ID) WHEN MATCHED THEN UPDATE SET V.QTY = 1", 38103},
      {"MERGE INTO T USING S ON (ID = ID) WHEN MATCHED THEN UPDATE SET T.QTY = 1", 918},
      // the insert clause's values against its columns: ORA-00913 too many, ORA-00947 not enough
      {"MERGE INTO T USING S ON (T.ID = S.ID) WHEN NOT MATCHED THEN INSERT (ID, NAME) VALUES (S.ID, S.NAME, S.QTY)", 913},
      {"MERGE INTO T USING S ON (T.ID = S.ID) WHEN NOT MATCHED THEN INSERT (ID, NAME, QTY) VALUES (S.ID, S.NAME)", 947},
      // constraints, after the update clause has run: ORA-01400 NULL into the key, ORA-00001 a
      // value the key holds already; the whole statement is undone
      {"MERGE INTO T USING S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET T.QTY = 0 WHEN NOT MATCHED THEN INSERT (NAME) VALUES (S.NAME)", 1400},
      {"MERGE INTO T USING S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET T.QTY = 0 WHEN NOT MATCHED THEN INSERT VALUES (1, S.NAME, S.QTY)", 1},
      // a value the column cannot hold (ORA-01722 invalid number), after the first rows
      {"MERGE INTO T USING S ON (T.ID = S.ID) WHEN NOT MATCHED THEN INSERT VALUES (S.ID, S.NAME, DECODE(S.ID, 6, 'x', 1))", 1722},
  };
  for (const MergeError& c : cases) {
    SCOPED_TRACE(c.sql);
    int error = 0;
    changed(QString::fromUtf8(c.sql), &error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(table("T"), original);
  }
}

TEST_F(Merge, ASequenceIsDrawnOncePerInsertedRow) {
  // SQL Language Reference, Sequence Pseudocolumns: NEXTVAL in the VALUES clause of a MERGE's
  // insert clause, one new value per row inserted (three source rows match no target row)
  run(QStringLiteral("CREATE SEQUENCE SQ START WITH 100"));
  EXPECT_EQ(changed(QStringLiteral("MERGE INTO T USING S ON (T.ID = S.ID) WHEN NOT MATCHED THEN INSERT VALUES (SQ.NEXTVAL, S.NAME, SQ.NEXTVAL)")), 3);
  EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), MIN(ID), MAX(ID), SUM(CASE WHEN ID = QTY THEN 1 END) FROM T WHERE ID >= 100")),
            QStringList{"3|100|102|3"});
  EXPECT_EQ(one(QStringLiteral("SELECT SQ.CURRVAL FROM DUAL")), QStringLiteral("102"));
}

TEST_F(Merge, TheMessageNamesTheColumn) {
  // Error Messages, ORA-38104: "Columns referenced in the ON Clause cannot be updated: string",
  // the column qualified by the target's alias as written
  EXPECT_EQ(test::messageOn(conn, QStringLiteral("MERGE INTO T X USING S ON (X.ID = S.ID) WHEN MATCHED THEN UPDATE SET X.ID = 0")),
            QStringLiteral("ORA-38104: Columns referenced in the ON Clause cannot be updated: \"X\".\"ID\""));
  // ORA-38101: "Invalid column in the INSERT VALUES Clause: string"
  EXPECT_EQ(test::messageOn(conn, QStringLiteral("MERGE INTO T USING S ON (T.ID = S.ID) WHEN NOT MATCHED THEN INSERT VALUES (S.ID, T.NAME, 1)")),
            QStringLiteral("ORA-38101: Invalid column in the INSERT VALUES Clause: \"T\".\"NAME\""));
}

TEST_F(Merge, InsertAllAndFirstTakeEachRowAsTheirClausesSay) {
  struct Case {
    const char* sql;
    qint64 inserted;
    QStringList a1, a2;
  };
  const std::vector<Case> cases = {
      // SQL Language Reference, INSERT, multi_table_insert: ALL into_clause: each row of the
      // subquery into every table; a column list leaves the other columns NULL
      {"INSERT ALL INTO A1 VALUES (ID, NAME) INTO A2 (ID) VALUES (ID) SELECT ID, NAME FROM S WHERE ID < 5", 4,
       {"2|BB", "4|DD"}, {"2|~", "4|~"}},
      // ... no VALUES clause: the subquery's columns in order
      {"INSERT ALL INTO A1 INTO A2 SELECT ID, NAME FROM S WHERE ID = 2", 2, {"2|BB"}, {"2|BB"}},
      // conditional_insert_clause, ALL: every WHEN that holds; ELSE when none holds (a NULL
      // condition holds for no row)
      {"INSERT ALL WHEN QTY > 100 THEN INTO A1 VALUES (ID, NAME) WHEN QTY > 300 THEN INTO A2 VALUES (ID, NAME) "
       "ELSE INTO A2 VALUES (ID, 'ELSE') SELECT ID, NAME, QTY FROM S",
       5, {"2|BB", "4|DD"}, {"4|DD", "5|ELSE", "6|ELSE"}},
      // ... FIRST: only the first WHEN that holds
      {"INSERT FIRST WHEN QTY > 100 THEN INTO A1 VALUES (ID, NAME) WHEN QTY > 300 THEN INTO A2 VALUES (ID, NAME) "
       "ELSE INTO A2 VALUES (ID, 'ELSE') SELECT ID, NAME, QTY FROM S",
       4, {"2|BB", "4|DD"}, {"5|ELSE", "6|ELSE"}},
      // ... a WHEN with several INTO clauses, and no ELSE: rows no WHEN takes go nowhere
      {"INSERT FIRST WHEN ID < 3 THEN INTO A1 VALUES (ID, NAME) INTO A2 VALUES (ID * 10, NAME) WHEN ID < 5 THEN INTO A1 VALUES (ID, 'SECOND') "
       "SELECT ID, NAME FROM S",
       3, {"2|BB", "4|SECOND"}, {"20|BB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    int error = 0;
    EXPECT_EQ(changed(QString::fromUtf8(c.sql), &error), c.inserted) << "ORA-" << error;
    EXPECT_EQ(table("A1"), c.a1);
    EXPECT_EQ(table("A2"), c.a2);
    run(QStringLiteral("ROLLBACK"));
  }
}

TEST_F(Merge, InsertAllErrorsLeaveEveryTableAsItWas) {
  run(QStringLiteral("CREATE SEQUENCE SQ"));
  const std::vector<MergeError> cases = {
      // SQL Language Reference, INSERT, restrictions on multitable inserts: no sequence in the
      // subquery (Error Messages, ORA-02287 sequence number not allowed here)
      {"INSERT ALL INTO A1 VALUES (ID, NAME) SELECT SQ.NEXTVAL ID, NAME FROM S", 2287},
      // names: ORA-00942, ORA-00904 (the values read the subquery's columns only)
      {"INSERT ALL INTO A1 VALUES (ID, NAME) INTO NOSUCH VALUES (ID) SELECT ID, NAME FROM S", 942},
      {"INSERT ALL INTO A1 VALUES (ID, QTY) SELECT ID, NAME FROM S", 904},
      {"INSERT ALL WHEN QTY > 1 THEN INTO A1 VALUES (ID, NAME) SELECT ID, NAME FROM S", 904},
      // values against columns: ORA-00913, ORA-00947
      {"INSERT ALL INTO A1 VALUES (ID, NAME, 1) SELECT ID, NAME FROM S", 913},
      {"INSERT ALL INTO A1 (ID, NAME) VALUES (ID) SELECT ID, NAME FROM S", 947},
      // a later INTO clause failing (ORA-00001 on T's key) undoes the rows the earlier ones inserted
      {"INSERT ALL INTO A1 VALUES (ID, NAME) INTO T VALUES (ID, NAME, QTY) SELECT ID, NAME, QTY FROM S", 1},
  };
  for (const MergeError& c : cases) {
    SCOPED_TRACE(c.sql);
    int error = 0;
    changed(QString::fromUtf8(c.sql), &error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(table("A1"), QStringList{});
    EXPECT_EQ(table("T"), original);
  }
}

TEST_F(Merge, ABlockRunsThemAsItsOwnStatements) {
  // PL/SQL Language Reference, SQL%ROWCOUNT: the rows the last DML statement changed, for MERGE the
  // rows merged; static MERGE and INSERT ALL in a block read its variables as binds
  EXPECT_EQ(test::blockAnswer(conn, "DECLARE n NUMBER := 100; BEGIN "
                                    "MERGE INTO T USING S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET T.QTY = n "
                                    "WHEN NOT MATCHED THEN INSERT VALUES (S.ID, S.NAME, n); :R := SQL%ROWCOUNT; END;"),
            QStringLiteral("4"));
  EXPECT_EQ(table("T"), (QStringList{"1|A|10", "2|B|100", "3|C|30", "4|DD|100", "5|EE|100", "6|FF|100"}));
  EXPECT_EQ(test::blockAnswer(conn, "DECLARE k NUMBER := 4; BEGIN "
                                    "INSERT ALL WHEN ID < k THEN INTO A1 VALUES (ID, NAME) ELSE INTO A2 VALUES (ID, NAME) "
                                    "SELECT ID, NAME FROM S; :R := SQL%ROWCOUNT; END;"),
            QStringLiteral("4"));
  EXPECT_EQ(table("A1"), QStringList{"2|BB"});
}

TEST_F(Merge, OneRowFromDualWithBindsUpdatesOrInserts) {
  // SQL Language Reference, MERGE, USING clause: the source may be DUAL, the values the
  // statement's binds; a key found updates its row, a key not found inserts one
  struct Run {
    int id;
    const char* name;
    QStringList target;
  };
  const QString sql = QStringLiteral(
      "MERGE INTO T USING DUAL ON (T.ID = :ID) WHEN MATCHED THEN UPDATE SET T.NAME = :NAME, T.QTY = T.QTY + 1 "
      "WHEN NOT MATCHED THEN INSERT (ID, NAME, QTY) VALUES (:ID, :NAME, 1)");
  const std::vector<Run> runs = {
      {2, "B2", {"1|A|10", "2|B2|21", "3|C|30"}},
      {7, "G", {"1|A|10", "2|B2|21", "3|C|30", "7|G|1"}},
      {7, "G2", {"1|A|10", "2|B2|21", "3|C|30", "7|G2|2"}},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.id);
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(sql);
    q.params().add(QStringLiteral("ID")).setAsInteger(r.id);
    q.params().add(QStringLiteral("NAME")).setAsString(QString::fromUtf8(r.name));
    q.execute();
    EXPECT_EQ(q.rowsAffected(), 1);
    EXPECT_EQ(table("T"), r.target);
  }
}

TEST_F(Merge, TheTargetsTriggersFireForTheClausesThatRun) {
  // SQL Language Reference, MERGE: when the update clause runs, the target's update triggers
  // fire; when the insert clause runs, its insert triggers; row triggers for the rows each changed
  run(QStringLiteral("CREATE TABLE TLOG (EV VARCHAR2(10), ID NUMBER)"));
  run(QStringLiteral("CREATE TRIGGER T_ROWS AFTER INSERT OR UPDATE ON T FOR EACH ROW BEGIN "
                     "IF INSERTING THEN INSERT INTO TLOG VALUES ('I', :NEW.ID); ELSE INSERT INTO TLOG VALUES ('U', :NEW.ID); END IF; END;"));
  run(QStringLiteral("CREATE TRIGGER T_UPD BEFORE UPDATE ON T BEGIN INSERT INTO TLOG VALUES ('UPDATE', NULL); END;"));
  run(QStringLiteral("CREATE TRIGGER T_INS BEFORE INSERT ON T BEGIN INSERT INTO TLOG VALUES ('INSERT', NULL); END;"));
  EXPECT_EQ(changed(QStringLiteral("MERGE INTO T USING S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET T.QTY = 0 "
                                   "WHEN NOT MATCHED THEN INSERT VALUES (S.ID, S.NAME, 1) WHERE S.ID < 6")),
            3);
  EXPECT_EQ(rows(QStringLiteral("SELECT EV, ID FROM TLOG ORDER BY EV, ID"), QStringLiteral("~")),
            (QStringList{"I|4", "I|5", "INSERT|~", "U|2", "UPDATE|~"}));
  run(QStringLiteral("DELETE FROM TLOG"));
  // the update clause alone (rows 2, 4 and 5 match now): no insert trigger fires
  EXPECT_EQ(changed(QStringLiteral("MERGE INTO T USING S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET T.QTY = 5")), 3);
  EXPECT_EQ(rows(QStringLiteral("SELECT EV, ID FROM TLOG ORDER BY EV, ID"), QStringLiteral("~")), (QStringList{"U|2", "U|4", "U|5", "UPDATE|~"}));
}

namespace {

class MergeRights : public StepsDb {
 protected:
  MergeRights() : StepsDb("MR") {}
};

}  // namespace

TEST_F(MergeRights, TheTargetsAndSourcesPrivilegesAreChecked) {
  // SQL Language Reference, MERGE, prerequisites: INSERT and UPDATE object privileges on the
  // target, READ or SELECT on the source, DELETE on the target for the DELETE clause; an object
  // the user holds nothing on is one that does not exist for them (ORA-00942), a missing privilege
  // on one it sees ORA-01031
  const char* upsert = "MERGE INTO SCOTT.T USING SCOTT.S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET T.QTY = S.QTY "
                       "WHEN NOT MATCHED THEN INSERT VALUES (S.ID, S.NAME, S.QTY)";
  const char* withDelete = "MERGE INTO SCOTT.T USING SCOTT.S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET T.QTY = S.QTY DELETE WHERE T.QTY > 0";
  steps({
      {"SCOTT", "CREATE TABLE T (ID NUMBER PRIMARY KEY, NAME VARCHAR2(10), QTY NUMBER)", {}},
      {"SCOTT", "CREATE TABLE S (ID NUMBER, NAME VARCHAR2(10), QTY NUMBER)", {}},
      {"SCOTT", "INSERT INTO T VALUES (1, 'A', 10)", {}},
      {"SCOTT", "INSERT INTO S VALUES (1, 'A', 11)", {}},
      {"SCOTT", "INSERT INTO S VALUES (2, 'B', 22)", {}},
      {"SCOTT", "COMMIT", {}},
      {"SCOTT", "GRANT SELECT, INSERT, UPDATE ON T TO HR", {}},
      {"HR", upsert, {}, 942},
      {"SCOTT", "GRANT SELECT ON S TO HR", {}},
      {"HR", upsert, {}},
      {"HR", withDelete, {}, 1031},
      {"HR", "ROLLBACK", {}},
      {"SCOTT", "REVOKE INSERT ON T FROM HR", {}},
      {"HR", upsert, {}, 1031},
      {"HR", "SELECT * FROM SCOTT.T ORDER BY ID", {"1|A|10"}},
  });
}
