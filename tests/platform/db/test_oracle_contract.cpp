// The `oracle` driver against the documented call contract, over the fake
// client library: the type codes describe reports, RETURNING through
// dynamic binds, return lengths of long values, parse offsets, types the
// driver cannot read, and cancelling a call from another thread.
#include "platform/db/driver.h"
#include "platform/db/oracle/ociclient.h"
#include "platform/db/oracle/ocidefs.h"
#include "simfixture.h"
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <thread>

using namespace kx::db;

namespace {

bool contractRunOverOracle() { return qEnvironmentVariable("KX_TEST_DB_DRIVER") == QLatin1String("oracle"); }

// An entry point of the fake client library that only tests use.
template <class Fn>
Fn fakeEntry(const char* name) {
  void* lib = dlopen(KX_FAKE_OCI_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  if (!lib) return nullptr;
  auto fn = reinterpret_cast<Fn>(dlsym(lib, name));
  dlclose(lib);   // the library stays loaded: the driver holds it
  return fn;
}

void describeAs(const char* column, int type, const char* typeName = nullptr) {
  fakeEntry<void (*)(const char*, int, const char*)>("kxFakeOciDescribeColumnAs")(column, type, typeName);
}

// The sample schema through the `oracle` driver and the fake client.
class OciContract : public test::SampleDb {
 protected:
  void SetUp() override {
    oci::setClientLibrary(QStringLiteral(KX_FAKE_OCI_LIBRARY));
    drv::preferDriver(QStringLiteral("oracle"));
    test::SampleDb::SetUp();
  }
  void TearDown() override {
    test::SampleDb::TearDown();
    describeAs(nullptr, 0);
    fakeEntry<void (*)(int)>("kxFakeOciNarrowDatabaseCharset")(0);
    oci::setClientLibrary(contractRunOverOracle() ? QStringLiteral(KX_FAKE_OCI_LIBRARY) : QString());
    drv::preferDriver(contractRunOverOracle() ? QStringLiteral("oracle") : QString());
  }
};

int failureCode(const std::function<void()>& fn, int* offset = nullptr) {
  try {
    fn();
  } catch (const EOCINativeException& e) {
    if (offset) *offset = e.offset();
    return e.code();
  }
  return 0;
}

}  // namespace

TEST_F(OciContract, TimestampsOfEveryKindAndIntervalsAreRead) {
  sim::Response r = sim::Response::rowsOf(
      {"TS", "TSTZ", "TSLTZ", "DS", "YM"},
      {{QDateTime(QDate(2024, 2, 29), QTime(1, 2, 3, 456), Qt::UTC), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 1), Qt::UTC),
        QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC), QStringLiteral("+01 02:03:04.500000"), QStringLiteral("+02-03")},
       {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}});
  r.columnTypes = QStringList{"TIMESTAMP(6)", "TIMESTAMP(6)", "TIMESTAMP(6)", "INTERVAL DAY(2) TO SECOND(6)", "INTERVAL YEAR(2) TO MONTH"};
  server->script(QStringLiteral("FROM\\s+TIMES"), r, 1);
  // the stand-in has no time zones: the server's describe says which column has one
  describeAs("TSTZ", oci::SQLT_TIMESTAMP_TZ);
  describeAs("TSLTZ", oci::SQLT_TIMESTAMP_LTZ);
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT TS, TSTZ, TSLTZ, DS, YM FROM TIMES"));
  q.open();
  ASSERT_EQ(q.fieldCount(), 5);
  struct Case {
    int col;
    FieldType type;
    QString text;
  };
  const Case cases[] = {
      {0, FieldType::ftOraTimeStamp, {}},
      {1, FieldType::ftOraTimeStamp, {}},
      {2, FieldType::ftOraTimeStamp, {}},
      {3, FieldType::ftOraInterval, QStringLiteral("+01 02:03:04.500000")},
      {4, FieldType::ftOraInterval, QStringLiteral("+02-03")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.col);
    EXPECT_EQ(q.field(k.col).dataType(), k.type);
    if (!k.text.isEmpty()) { EXPECT_EQ(q.field(k.col).asString(), k.text); }
  }
  EXPECT_EQ(q.field(0).asDateTime(), QDateTime(QDate(2024, 2, 29), QTime(1, 2, 3, 456), Qt::UTC));
  EXPECT_EQ(q.field(1).asDateTime(), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 1), Qt::UTC));
  EXPECT_EQ(q.field(2).asDateTime(), QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC));
  ASSERT_TRUE(q.next());
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(q.field(i).isNull()) << i;
}

TEST_F(OciContract, ReturningIntoGivesTheNewRowid) {
  Query q(&conn);
  q.setSQL(QStringLiteral("INSERT INTO DEPT (DEPTNO, DNAME, LOC) VALUES (:NO, :NAME, :LOC) RETURNING ROWID INTO :RID"));
  q.paramByName(QStringLiteral("NO")).setAsInteger(70);
  q.paramByName(QStringLiteral("NAME")).setAsString(QStringLiteral("LAB"));
  q.paramByName(QStringLiteral("LOC")).setAsString(QStringLiteral("KOBE"));
  Param& rid = q.paramByName(QStringLiteral("RID"));
  rid.setParamType(ParamType::ptOutput);
  rid.setDataType(FieldType::ftString);
  rid.setSize(64);
  q.execute();
  EXPECT_EQ(q.rowsAffected(), 1);
  const QString id = q.paramByName(QStringLiteral("RID")).asString();
  ASSERT_FALSE(id.isEmpty());
  EXPECT_EQ(one(QStringLiteral("SELECT ROWID FROM DEPT WHERE DEPTNO = 70")), id);
  // the in values went in as given
  EXPECT_EQ(one(QStringLiteral("SELECT DNAME || '@' || LOC FROM DEPT WHERE DEPTNO = 70")), QStringLiteral("LAB@KOBE"));
}

TEST_F(OciContract, TextBeyondWhatASixteenBitLengthHolds) {
  // 30000 characters of three bytes each: 90000 bytes in AL32UTF8
  const QString big(30000, QChar(0x20AC));
  sim::Response r = sim::Response::rowsOf({"T", "N"}, {{big, 1}, {QStringLiteral("short"), 2}});
  r.columnTypes = QStringList{"VARCHAR2(32767 CHAR)", "NUMBER"};
  server->script(QStringLiteral("FROM\\s+WIDE"), r, 1);
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT T, N FROM WIDE"));
  q.open();
  EXPECT_EQ(q.field(0).dataType(), FieldType::ftString);
  // sizes first: a failure does not print 30000 characters
  ASSERT_EQ(q.field(0).asString().size(), big.size());
  EXPECT_TRUE(q.field(0).asString() == big);
  EXPECT_EQ(q.field(1).asInteger(), 1);
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.field(0).asString(), QStringLiteral("short"));
  EXPECT_EQ(q.field(1).asInteger(), 2);
}

TEST_F(OciContract, ParseErrorOffsetsIncludingTheFirstCharacter) {
  struct Case {
    const char* sql;
    int code;
    int offset;   // -1: the error has no position
  };
  const Case cases[] = {
      {"xselect 1 from dual", 900, 0},
      {"SELECT 1 FROM NO_SUCH_TABLE", 942, 14},
      {"INSERT INTO DEPT (DEPTNO, DNAME) VALUES (10, 'X')", 1, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sql);
    int offset = -2;
    EXPECT_EQ(failureCode([&] { run(QString::fromLatin1(k.sql)); }, &offset), k.code);
    EXPECT_EQ(offset, k.offset);
  }
}

TEST_F(OciContract, ColumnsOfTypesNotReadShowAPlaceholder) {
  sim::Response r = sim::Response::rowsOf({"ID", "DOC", "PHOTO", "KIDS", "FLAG", "NAME"},
                                          {{7, QStringLiteral("<a/>"), QVariant(), QVariant(), 1, QStringLiteral("first")},
                                           {8, QVariant(), QVariant(), QVariant(), 0, QStringLiteral("second")}});
  r.columnTypes = QStringList{"NUMBER", "VARCHAR2(100)", "VARCHAR2(100)", "VARCHAR2(100)", "NUMBER", "VARCHAR2(10)"};
  server->script(QStringLiteral("FROM\\s+ODDS"), r, 1);
  describeAs("DOC", oci::SQLT_NTY, "XMLTYPE");
  describeAs("PHOTO", oci::SQLT_BFILEE);
  describeAs("KIDS", oci::SQLT_RSET);
  describeAs("FLAG", oci::SQLT_BOL);
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT ID, DOC, PHOTO, KIDS, FLAG, NAME FROM ODDS"));
  q.open();
  ASSERT_EQ(q.fieldCount(), 6);
  const QString shown[] = {QStringLiteral("(XMLTYPE)"), QStringLiteral("(BFILE)"), QStringLiteral("(CURSOR)"),
                           QStringLiteral("(BOOLEAN)")};
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(q.field(0).asInteger(), 7 + row);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(q.field(1 + i).asString(), shown[i]) << i;
    EXPECT_EQ(q.field(5).asString(), row == 0 ? QStringLiteral("first") : QStringLiteral("second"));
    if (row == 0) { ASSERT_TRUE(q.next()); }
  }
  EXPECT_FALSE(q.next());
}

TEST_F(OciContract, ReturningIntoWhenNoRowIsTouchedGivesNull) {
  Query q(&conn);
  q.setSQL(QStringLiteral("UPDATE DEPT SET LOC = 'X' WHERE DEPTNO = 99 RETURNING ROWID INTO :RID"));
  Param& rid = q.paramByName(QStringLiteral("RID"));
  rid.setParamType(ParamType::ptOutput);
  rid.setDataType(FieldType::ftString);
  rid.setSize(64);
  rid.setAsString(QStringLiteral("stale"));
  rid.setParamType(ParamType::ptOutput);
  q.execute();
  EXPECT_EQ(q.rowsAffected(), 0);
  EXPECT_TRUE(q.paramByName(QStringLiteral("RID")).isNull());
}

TEST_F(OciContract, NationalColumnsKeepWhatTheDatabaseCharsetCannotHold) {
  run(QStringLiteral("CREATE TABLE NT (ID NUMBER PRIMARY KEY, N NVARCHAR2(20), V VARCHAR2(20), NC NCLOB)"));
  // a single-byte database character set: only the national one holds 日本
  fakeEntry<void (*)(int)>("kxFakeOciNarrowDatabaseCharset")(1);
  const QString text = QStringLiteral("日本 café");
  // a grid edit binds each column's value as that column's type
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT ROWID, NT.* FROM NT"));
  q.open();
  q.append();
  q.fieldByName(QStringLiteral("ID")).setValue(1);
  q.fieldByName(QStringLiteral("N")).setAsString(text);
  q.fieldByName(QStringLiteral("V")).setAsString(text);
  q.fieldByName(QStringLiteral("NC")).setAsString(text);
  q.post();
  // a statement's own parameter marked national
  Query ins(&conn);
  ins.setSQL(QStringLiteral("INSERT INTO NT (ID, N, V) VALUES (2, :N, :V)"));
  ins.paramByName(QStringLiteral("N")).setAsWideString(text);
  ins.paramByName(QStringLiteral("N")).setNational(true);
  ins.paramByName(QStringLiteral("V")).setAsWideString(text);
  ins.execute();
  const QString lost = QStringLiteral("¿¿ café");
  EXPECT_EQ(rows(QStringLiteral("SELECT N, V, NC FROM NT ORDER BY ID")),
            (QStringList{text + u'|' + lost + u'|' + text, text + u'|' + lost + u'|'}));
}

TEST_F(OciContract, ColumnShownAsItsTypeCannotBeChangedTheOthersCan) {
  // as if DEPT.LOC were an XMLTYPE column
  describeAs("LOC", oci::SQLT_NTY, "XMLTYPE");
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT ROWID, D.* FROM DEPT D WHERE DEPTNO = 10"));
  q.open();
  EXPECT_EQ(q.fieldByName(QStringLiteral("LOC")).asString(), QStringLiteral("(XMLTYPE)"));
  EXPECT_TRUE(q.fieldByName(QStringLiteral("LOC")).readOnly());
  EXPECT_FALSE(q.fieldByName(QStringLiteral("DNAME")).readOnly());
  q.edit();
  q.fieldByName(QStringLiteral("DNAME")).setAsString(QStringLiteral("ACCTS"));
  q.post();
  // the placeholder never reaches the table
  describeAs(nullptr, 0);
  EXPECT_EQ(one(QStringLiteral("SELECT DNAME || '@' || LOC FROM DEPT WHERE DEPTNO = 10")), QStringLiteral("ACCTS@NEW YORK"));
}

namespace {

// Statement handles the fake client holds now: every REF CURSOR the driver
// binds is one, and it must be freed when it is done with.
int statementHandles() { return fakeEntry<int (*)()>("kxFakeOciStatementHandles")(); }

}  // namespace

// Every REF CURSOR bind is a statement handle of the driver's own, freed
// whether it became the result, was left unopened, came second or the
// block failed.
TEST_F(OciContract, RefCursorHandlesAreFreedWhateverTheCallDid) {
  struct Case {
    const char* what;
    const char* block;
    int error;
  };
  const Case cases[] = {
      {"opened", "BEGIN OPEN :A FOR SELECT DNAME FROM DEPT; END;", 0},
      {"two, both opened", "BEGIN\n  OPEN :A FOR SELECT DNAME FROM DEPT;\n  OPEN :B FOR SELECT ENAME FROM EMP;\nEND;", 0},
      {"left unopened", "BEGIN\n  IF 1 = 0 THEN\n    OPEN :A FOR SELECT * FROM DUAL;\n  END IF;\nEND;", 24338},
      {"the block fails", "BEGIN\n  OPEN :A FOR SELECT DNAME FROM DEPT;\n  RAISE_APPLICATION_ERROR(-20001, 'stop');\nEND;", 20001},
  };
  const int before = statementHandles();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const QString block = QString::fromLatin1(k.block);
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(block);
    q.params().add(QStringLiteral("A"), FieldType::ftCursor, ParamType::ptOutput);
    if (block.contains(QLatin1String(":B"))) q.params().add(QStringLiteral("B"), FieldType::ftCursor, ParamType::ptOutput);
    EXPECT_EQ(failureCode([&] { q.open(); }), k.error);
    q.close();
    EXPECT_EQ(statementHandles(), before);
  }
}

// The cursor's handle lives as long as its rows are read: closing the
// query frees it and running it again replaces it.
TEST_F(OciContract, RefCursorHandleFreedWhenTheQueryIsClosedOrRunAgain) {
  const int before = statementHandles();
  Query q(&conn);
  q.setExpansion(false);
  q.options().rowsetSize = 1;
  q.setSQL(QStringLiteral("BEGIN OPEN :C FOR SELECT EMPNO FROM EMP WHERE DEPTNO = :D ORDER BY EMPNO; END;"));
  q.params().add(QStringLiteral("C"), FieldType::ftCursor, ParamType::ptOutput);
  q.params().add(QStringLiteral("D"), FieldType::ftInteger, ParamType::ptInput).setAsInteger(10);
  q.open();
  EXPECT_EQ(q.field(0).asInteger(), 7782);
  // the block's statement and the open cursor's handle
  EXPECT_EQ(statementHandles(), before + 2);
  q.close();
  EXPECT_EQ(statementHandles(), before);
  for (int round = 0; round < 3; ++round) {
    q.paramByName(QStringLiteral("D")).setAsInteger(30);
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 7499);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.field(0).asInteger(), 7521);
    EXPECT_EQ(statementHandles(), before + 2);
    q.close();
  }
  EXPECT_EQ(statementHandles(), before);
}
