// The `oracle` driver: loading the client library, the value codecs, and
// every driver path over the fake client library (tests/fakeoci), which
// answers from the stand-in. With KX_TEST_DB_DRIVER=oracle the whole suite
// of this folder runs through the driver the same way.
#include "platform/db/driver.h"
#include "platform/db/oracle/ociclient.h"
#include "platform/db/oracle/ocivalue.h"
#include "simfixture.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <thread>

using namespace kx::db;

namespace {

bool suiteOverOracle() { return qEnvironmentVariable("KX_TEST_DB_DRIVER") == QLatin1String("oracle"); }

// Puts the layer on the driver the run asks for, for every test.
class DriverChoice : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!suiteOverOracle()) return;
    oci::setClientLibrary(QStringLiteral(KX_FAKE_OCI_LIBRARY));
    drv::preferDriver(QStringLiteral("oracle"));
  }
  void TearDown() override { drv::preferDriver(QString()); }
};
::testing::Environment* const kDriverChoice = ::testing::AddGlobalTestEnvironment(new DriverChoice);

// Restores the run's driver choice and client library after a test that
// changes them.
struct ClientSettingsGuard {
  ~ClientSettingsGuard() {
    oci::setClientLibrary(suiteOverOracle() ? QStringLiteral(KX_FAKE_OCI_LIBRARY) : QString());
    drv::preferDriver(suiteOverOracle() ? QStringLiteral("oracle") : QString());
  }
};

// The sample schema reached through the `oracle` driver and the fake
// client library, whatever the run's choice.
class OverClient : public test::SampleDb {
 protected:
  void SetUp() override {
    oci::setClientLibrary(QStringLiteral(KX_FAKE_OCI_LIBRARY));
    drv::preferDriver(QStringLiteral("oracle"));
    test::SampleDb::SetUp();
  }
  void TearDown() override {
    test::SampleDb::TearDown();
    guard.reset(new ClientSettingsGuard);
    guard.reset();
  }
  std::unique_ptr<ClientSettingsGuard> guard;
};

int oraCode(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const EOCINativeException& e) {
    return e.code();
  }
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- values

TEST(OciValues, NumberBytesAsDocumented) {
  struct Case {
    const char* text;
    std::vector<uint8_t> bytes;
    const char* back;   // canonical text read back
  };
  const Case cases[] = {
      {"0", {0x80}, "0"},
      {"5", {0xC1, 0x06}, "5"},
      {"-5", {0x3E, 0x60, 0x66}, "-5"},
      {"2767", {0xC2, 0x1C, 0x44}, "2767"},
      {"-2767", {0x3D, 0x4A, 0x22, 0x66}, "-2767"},
      {"100000", {0xC3, 0x0B}, "100000"},
      {"1234567", {0xC4, 0x02, 0x18, 0x2E, 0x44}, "1234567"},
      {"0.5", {0xC0, 0x33}, "0.5"},
      {"000123.4500", {0xC2, 0x02, 0x18, 0x2E}, "123.45"},
      {"-0.0005", {0x40, 0x60, 0x66}, "-0.0005"},
      {"1E+3", {0xC2, 0x0B}, "1000"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    QByteArray out;
    ASSERT_TRUE(oci::numberFromText(k.text, out));
    EXPECT_EQ(out, QByteArray(reinterpret_cast<const char*>(k.bytes.data()), int(k.bytes.size())));
    EXPECT_EQ(oci::numberToText(k.bytes.data(), int(k.bytes.size())), QByteArray(k.back));
    // the whole-number reading agrees with the text
    qint64 whole = 0;
    const bool isWhole = !QByteArray(k.back).contains('.');
    EXPECT_EQ(oci::numberToInt64(k.bytes.data(), int(k.bytes.size()), whole), isWhole);
    if (isWhole) {
      EXPECT_EQ(QByteArray::number(whole), QByteArray(k.back));
    }
  }
  qint64 whole = 0;
  QByteArray big;
  ASSERT_TRUE(oci::numberFromText("1000000000000000000", big));   // 10^18: beyond the fast reading
  EXPECT_FALSE(oci::numberToInt64(reinterpret_cast<const uint8_t*>(big.constData()), int(big.size()), whole));
  ASSERT_TRUE(oci::numberFromText("-999999999999999999", big));
  ASSERT_TRUE(oci::numberToInt64(reinterpret_cast<const uint8_t*>(big.constData()), int(big.size()), whole));
  EXPECT_EQ(whole, -999999999999999999LL);
  QByteArray out;
  EXPECT_FALSE(oci::numberFromText("12a", out));
  EXPECT_FALSE(oci::numberFromText("", out));
}

TEST(OciValues, ThirtyEightDigitsSurviveExactly) {
  const QByteArray texts[] = {"12345678901234567890123456789012345678", "-0.00000000000000000000000000000000000001",
                              "99999999999999999999999999999999999999", "3.1415926535897932384626433832795028842"};
  for (const QByteArray& t : texts) {
    QByteArray b;
    ASSERT_TRUE(oci::numberFromText(t, b)) << t.constData();
    EXPECT_EQ(oci::numberToText(reinterpret_cast<const uint8_t*>(b.constData()), int(b.size())), t);
  }
}

TEST(OciValues, DateSevenBytes) {
  // 1 January 2000 at 13:30:05: century 120, year 100, hour+1, minute+1, second+1
  const qint64 ms = QDateTime(QDate(2000, 1, 1), QTime(13, 30, 5), Qt::UTC).toMSecsSinceEpoch();
  uint8_t b[7];
  oci::dateToBytes(ms, b);
  const uint8_t expected[7] = {120, 100, 1, 1, 14, 31, 6};
  EXPECT_EQ(0, memcmp(b, expected, 7));
  EXPECT_EQ(oci::dateFromBytes(b), ms);
  const qint64 old = QDateTime(QDate(1899, 12, 31), QTime(23, 59, 59), Qt::UTC).toMSecsSinceEpoch();
  oci::dateToBytes(old, b);
  EXPECT_EQ(b[0], 118);
  EXPECT_EQ(b[1], 199);
  EXPECT_EQ(oci::dateFromBytes(b), old);
}

// ---------------------------------------------------------------- loading

TEST(OciLoading, SampleWorksAndAnAliasGivesTheBitnessMessage) {
  ClientSettingsGuard guard;
  QTemporaryDir dir;
  // a client of the other bitness: an ELF file of class 32
  const QString lib = dir.filePath(QStringLiteral("libclntsh.so"));
  {
    QFile f(lib);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray h("\x7f" "ELF\x01\x01\x01", 7);
    h.append(QByteArray(57, '\0'));
    f.write(h);
  }
  oci::setClientLibrary(lib);
  drv::preferDriver(QString());
  Connection sample;
  test::logonTo(sample, QStringLiteral("<SAMPLE>"), QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  EXPECT_TRUE(sample.connected());

  Connection c;
  try {
    test::logonTo(c, QStringLiteral("ORCL"), QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
    ADD_FAILURE() << "connected without a client";
  } catch (const EOCINativeException&) {
    ADD_FAILURE() << "a server error without a client";
  } catch (const EDbError& e) {
    EXPECT_EQ(e.kind(), EDbError::ClientLibraryBitness);
    EXPECT_EQ(e.message(), QStringLiteral("OracleクライアントとQM Kestrixのbit数が一致していません。\r\n"
                                          "Oracleクライアント：32ビット\r\nQM Kestrix：64ビット"));
  }
  EXPECT_FALSE(c.connected());
}

TEST(OciLoading, NoClientAnywhereGivesTheBitnessMessageWithUnknown) {
  ClientSettingsGuard guard;
  oci::setClientLibrary(QString());
  const QByteArray home = qgetenv("ORACLE_HOME"), path = qgetenv("LD_LIBRARY_PATH");
  qunsetenv("ORACLE_HOME");
  qunsetenv("LD_LIBRARY_PATH");
  struct Restore {
    QByteArray home, path;
    ~Restore() {
      if (!home.isNull()) qputenv("ORACLE_HOME", home);
      if (!path.isNull()) qputenv("LD_LIBRARY_PATH", path);
    }
  } restore{home, path};
  if (!oci::clientCandidates().isEmpty()) GTEST_SKIP() << "an Oracle client is installed here";
  if (void* h = dlopen("libclntsh.so", RTLD_LAZY | RTLD_NOLOAD)) {
    dlclose(h);
    GTEST_SKIP() << "an Oracle client is loaded";
  }
  try {
    oci::client();
    GTEST_SKIP() << "the system's loader found a client";
  } catch (const EDbError& e) {
    EXPECT_EQ(e.kind(), EDbError::ClientLibraryBitness);
    EXPECT_EQ(e.message(), QStringLiteral("OracleクライアントとQM Kestrixのbit数が一致していません。\r\n"
                                          "Oracleクライアント：Unknown\r\nQM Kestrix：64ビット"));
  }
}

TEST(OciLoading, SearchOrder) {
  ClientSettingsGuard guard;
  QTemporaryDir dir;
  auto lib = [&](const QString& folder) {
    QDir().mkpath(dir.filePath(folder));
    QFile f(dir.filePath(folder + QStringLiteral("/libclntsh.so")));
    f.open(QIODevice::WriteOnly);
    return f.fileName();
  };
  const QString option = lib(QStringLiteral("option/lib")), env = lib(QStringLiteral("envhome/lib")),
                path = lib(QStringLiteral("instantclient_19_3"));
  const QByteArray oldHome = qgetenv("ORACLE_HOME"), oldPath = qgetenv("LD_LIBRARY_PATH");
  qputenv("ORACLE_HOME", dir.filePath(QStringLiteral("envhome")).toLocal8Bit());
  qputenv("LD_LIBRARY_PATH", dir.filePath(QStringLiteral("instantclient_19_3")).toLocal8Bit());
  oci::setClientLibrary(QString());
  oci::setClientHome(dir.filePath(QStringLiteral("option")));
  const QStringList found = oci::clientCandidates();
  oci::setClientHome(QString());
  if (oldHome.isNull()) qunsetenv("ORACLE_HOME"); else qputenv("ORACLE_HOME", oldHome);
  if (oldPath.isNull()) qunsetenv("LD_LIBRARY_PATH"); else qputenv("LD_LIBRARY_PATH", oldPath);
  ASSERT_GE(found.size(), 3);
  EXPECT_EQ(found.mid(0, 3), (QStringList{option, env, path}));
}

TEST(OciLoading, MissingNamedLibraryGivesTheLoadMessage) {
  ClientSettingsGuard guard;
  oci::setClientLibrary(QStringLiteral("/nonexistent/oracle/libclntsh.so"));
  drv::preferDriver(QString());
  Connection c;
  try {
    test::logonTo(c, QStringLiteral("ORCL"), QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
    ADD_FAILURE() << "connected without a client";
  } catch (const EDbError& e) {
    EXPECT_EQ(e.kind(), EDbError::ClientLibraryMissing);
    EXPECT_EQ(e.message(), QStringLiteral("OCI.DLLの読込みに失敗しました。\r\nOracleクライアントがインストールされているかご確認ください。"));
  }
}

TEST(OciLoading, LibraryWithoutTheEntryPointsGivesTheVersionMessage) {
  ClientSettingsGuard guard;
  // a real shared library that is not a client
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&qVersion), &info), 0);
  oci::setClientLibrary(QString::fromLocal8Bit(info.dli_fname));
  try {
    oci::client();
    ADD_FAILURE() << "loaded a library without OCI";
  } catch (const EDbError& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("OCI.DLL のバージョンが無効であるか、読込みに失敗しました。"))) << e.what();
  }
}

TEST(OciLoading, FakeClientLoadsByPathWithItsVersion) {
  ClientSettingsGuard guard;
  oci::setClientLibrary(QStringLiteral(KX_FAKE_OCI_LIBRARY));
  oci::client();
  EXPECT_EQ(oci::clientPath(), QStringLiteral(KX_FAKE_OCI_LIBRARY));
  EXPECT_EQ(oci::clientVersion(), QStringLiteral("19.3.0.0.0"));
  EXPECT_EQ(oci::clientCandidates(), QStringList{QStringLiteral(KX_FAKE_OCI_LIBRARY)});
}

// ---------------------------------------------------------------- driver paths

TEST_F(OverClient, SessionThroughTheClient) {
  EXPECT_EQ(conn.serverVersion(), server->settings().versionNumber() >= 18000000 ? server->settings().versionFull : server->settings().version);
  EXPECT_TRUE(conn.ping());
  EXPECT_EQ(one(QStringLiteral("SELECT USER FROM DUAL")), QStringLiteral("SCOTT"));
  server->killSessions();
  EXPECT_FALSE(conn.ping());
}

TEST_F(OverClient, RefusedLogonsAreServerErrors) {
  struct Case {
    const char* db;
    const char* user;
    const char* pw;
    int code;
  };
  const Case cases[] = {{"", "SCOTT", "wrong", 1017}, {"NO_SUCH_DB", "SCOTT", "TIGER", 12154}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.db);
    Connection c;
    const QString db = *k.db ? QString::fromLatin1(k.db) : name;
    const int code = oraCode([&] { test::logonTo(c, db, QString::fromLatin1(k.user), QString::fromLatin1(k.pw)); });
    EXPECT_EQ(code, k.code);
    EXPECT_FALSE(c.connected());
  }
}

TEST_F(OverClient, FetchAcrossSeveralArrayFetches) {
  Query q(&conn);
  q.setExpansion(false);
  q.options().rowsetSize = 3;
  q.setSQL(QStringLiteral("SELECT EMPNO, ENAME, SAL, HIREDATE FROM EMP ORDER BY EMPNO"));
  q.open();
  EXPECT_EQ(q.fetchedCount(), 3);
  QStringList names;
  for (; !q.eof(); q.next()) names << q.field(1).asString();
  EXPECT_EQ(names.size(), 14);
  EXPECT_EQ(names.first(), QStringLiteral("SMITH"));
  EXPECT_EQ(names.last(), QStringLiteral("MILLER"));
  q.first();
  EXPECT_EQ(q.field(0).asInteger(), 7369);
  EXPECT_EQ(q.field(2).asDecimal(), QStringLiteral("800"));
  EXPECT_EQ(q.field(3).asDateTime(), QDateTime(QDate(1980, 12, 17), QTime(0, 0), Qt::UTC));
  EXPECT_EQ(q.field(0).dataType(), FieldType::ftFMTBcd);
  EXPECT_EQ(q.field(1).dataType(), FieldType::ftString);
  EXPECT_EQ(q.field(3).dataType(), FieldType::ftDateTime);
}

TEST_F(OverClient, NullInEveryType) {
  sim::Response r = sim::Response::rowsOf({"V", "N", "F", "D", "TS", "R", "C", "B", "L"},
                                          {{QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
                                           {QStringLiteral("x"), QStringLiteral("12345678901234567890.123"), 2.5,
                                            QDateTime(QDate(2024, 2, 29), QTime(1, 2, 3), Qt::UTC),
                                            QDateTime(QDate(2024, 2, 29), QTime(1, 2, 3, 456), Qt::UTC), QByteArray("\x01\xff", 2),
                                            QStringLiteral("clob"), QByteArray("blob"), QStringLiteral("long")}});
  r.columnTypes = QStringList{"VARCHAR2(10)", "NUMBER", "BINARY_DOUBLE", "DATE", "TIMESTAMP(6)", "RAW(10)", "CLOB", "BLOB", "LONG"};
  server->script(QStringLiteral("FROM\\s+ALLTYPES"), r, 1);
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT * FROM ALLTYPES"));
  q.open();
  ASSERT_EQ(q.fieldCount(), 9);
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(q.field(i).isNull()) << i;
  ASSERT_TRUE(q.next());
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(q.field(i).isNull()) << i;
  EXPECT_EQ(q.field(0).asString(), QStringLiteral("x"));
  EXPECT_EQ(q.field(1).asDecimal(), QStringLiteral("12345678901234567890.123"));
  EXPECT_EQ(q.field(2).asFloat(), 2.5);
  EXPECT_EQ(q.field(3).asDateTime(), QDateTime(QDate(2024, 2, 29), QTime(1, 2, 3), Qt::UTC));
  EXPECT_EQ(q.field(4).dataType(), FieldType::ftOraTimeStamp);
  EXPECT_EQ(q.field(4).asDateTime().time(), QTime(1, 2, 3, 456));
  EXPECT_EQ(q.field(5).asBytes(), QByteArray("\x01\xff", 2));
  EXPECT_EQ(q.field(6).asString(), QStringLiteral("clob"));
  EXPECT_EQ(q.field(7).asBytes(), QByteArray("blob"));
  EXPECT_EQ(q.field(8).asString(), QStringLiteral("long"));
  EXPECT_EQ(q.field(8).dataType(), FieldType::ftMemo);
}

TEST_F(OverClient, LobLargerThanOnePieceBothWays) {
  // more than one read of 16K characters, with multi-byte text across the joins
  QString big;
  for (int i = 0; i < 30000; ++i) big += i % 7 == 0 ? QStringLiteral("日") : QString(QChar(u'a' + i % 26));
  QByteArray blob(200000, '\0');
  for (int i = 0; i < blob.size(); ++i) blob[i] = char(i * 31 % 251);
  Query ins(&conn);
  ins.setSQL(QStringLiteral("INSERT INTO DOCS (ID, BODY, IMAGE) VALUES (:ID, :BODY, :IMAGE)"));
  ins.paramByName(QStringLiteral("IMAGE")).setAsBlob(blob);
  ins.paramByName(QStringLiteral("ID")).setAsInteger(900);
  ins.paramByName(QStringLiteral("BODY")).setAsClob(big);
  ins.execute();
  EXPECT_EQ(ins.rowsAffected(), 1);
  for (bool defer : {false, true}) {
    SCOPED_TRACE(defer);
    Query q(&conn);
    q.setExpansion(false);
    q.options().deferLobs = defer;
    q.setSQL(QStringLiteral("SELECT BODY, IMAGE FROM DOCS WHERE ID = 900"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).dataType(), FieldType::ftOraClob);
    EXPECT_EQ(q.field(0).asString(), big);
    EXPECT_EQ(q.field(1).dataType(), FieldType::ftOraBlob);
    EXPECT_EQ(q.field(1).asBytes(), blob);
  }
}

TEST_F(OverClient, LongTextBindIntoALobColumn) {
  const QString text(100000, u'z');
  Query ins(&conn);
  ins.setSQL(QStringLiteral("INSERT INTO DOCS (ID, BODY) VALUES (:ID, :BODY)"));
  ins.paramByName(QStringLiteral("ID")).setAsInteger(901);
  ins.paramByName(QStringLiteral("BODY")).setAsWideString(text);
  ins.execute();
  EXPECT_EQ(one(QStringLiteral("SELECT BODY FROM DOCS WHERE ID = 901")), text);
}

TEST_F(OverClient, ServerErrorWithOffsetInCharacters) {
  Query q(&conn);
  q.setExpansion(false);
  // a multi-byte literal before the name: the offset counts characters
  q.setSQL(QStringLiteral("SELECT '日本' FROM NO_SUCH_TABLE"));
  try {
    q.open();
    ADD_FAILURE() << "opened";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 942);
    EXPECT_EQ(e.message(), QStringLiteral("ORA-00942: table or view does not exist"));
    EXPECT_EQ(e.offset(), 17);
  }
}

TEST_F(OverClient, SuccessWithInformation) {
  server->injectError(QStringLiteral("^CREATE OR REPLACE PROCEDURE"), 24344, QStringLiteral("success with compilation error"));
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("CREATE OR REPLACE PROCEDURE P AS BEGIN NULL END;"));
  q.execute();
  EXPECT_EQ(q.infoCode(), 24344);
  EXPECT_EQ(q.infoText(), QStringLiteral("ORA-24344: success with compilation error"));
}

TEST_F(OverClient, OutBindsOfAPlsqlBlock) {
  server->script(QStringLiteral("^BEGIN\\s+GET_INFO"),
                 sim::Response::outs({{QStringLiteral("NAME"), QStringLiteral("ACCOUNTING")},
                                      {QStringLiteral("CNT"), 3},
                                      {QStringLiteral("AMOUNT"), QStringLiteral("-12.25")},
                                      {QStringLiteral("WHEN"), QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9), Qt::UTC)},
                                      {QStringLiteral("NOTE"), QVariant()}}));
  Query q(&conn);
  q.setSQL(QStringLiteral("BEGIN GET_INFO(:DEPTNO, :NAME, :CNT, :AMOUNT, :WHEN, :NOTE); END;"));
  q.paramByName(QStringLiteral("DEPTNO")).setAsInteger(10);
  auto out = [&](const char* n, FieldType t) {
    Param& p = q.paramByName(QString::fromLatin1(n));
    p.setParamType(ParamType::ptOutput);
    p.setDataType(t);
  };
  out("NAME", FieldType::ftString);
  out("CNT", FieldType::ftInteger);
  out("AMOUNT", FieldType::ftFMTBcd);
  out("WHEN", FieldType::ftDateTime);
  out("NOTE", FieldType::ftString);
  q.paramByName(QStringLiteral("NOTE")).setAsString(QStringLiteral("old"));
  q.paramByName(QStringLiteral("NOTE")).setParamType(ParamType::ptInputOutput);
  q.execute();
  EXPECT_EQ(q.paramByName(QStringLiteral("NAME")).asString(), QStringLiteral("ACCOUNTING"));
  EXPECT_EQ(q.paramByName(QStringLiteral("CNT")).asInteger(), 3);
  EXPECT_EQ(q.paramByName(QStringLiteral("AMOUNT")).asString(), QStringLiteral("-12.25"));
  EXPECT_EQ(q.paramByName(QStringLiteral("WHEN")).asDateTime(), QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9), Qt::UTC));
  EXPECT_TRUE(q.paramByName(QStringLiteral("NOTE")).isNull());
  // the in value reached the server
  EXPECT_EQ(server->log().back().binds.front().second, QStringLiteral("10"));
}

TEST_F(OverClient, ParameterArrayWithOneFailingRow) {
  Query q(&conn);
  q.setSQL(QStringLiteral("INSERT INTO DEPT (DEPTNO, DNAME, LOC) VALUES (:NO, :NAME, :LOC)"));
  q.params().setArraySize(4);
  const int nos[] = {50, 60, 10, 70};   // 10 exists
  for (int r = 0; r < 4; ++r) {
    q.paramByName(QStringLiteral("NO")).setValueAt(r, nos[r]);
    q.paramByName(QStringLiteral("NAME")).setValueAt(r, QStringLiteral("D%1").arg(r));
    q.paramByName(QStringLiteral("LOC")).setValueAt(r, r == 1 ? QVariant() : QVariant(QStringLiteral("L")));
  }
  try {
    q.execute(4);
    ADD_FAILURE() << "no error";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 1);
    EXPECT_EQ(e.rowIndex(), 2);
  }
  EXPECT_EQ(q.rowsAffected(), 2);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DEPT WHERE DEPTNO IN (50, 60)")), QStringLiteral("2"));
  EXPECT_EQ(one(QStringLiteral("SELECT NVL(LOC, 'none') FROM DEPT WHERE DEPTNO = 60")), QStringLiteral("none"));
}

TEST_F(OverClient, BindNotInTheStatementIsRefused) {
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT 1 FROM DUAL"));
  q.params().add(QStringLiteral("EXTRA")).setAsInteger(1);
  EXPECT_EQ(oraCode([&] { q.open(); }), 1036);
}

TEST_F(OverClient, TraceSeesBindsNeverThePassword) {
  std::vector<TraceEvent> events;
  Connection c;
  c.setTrace([&](const TraceEvent& e) { events.push_back(e); });
  test::logonTo(c, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  // the stand-in does not apply DDL: the script answers it
  server->script(QStringLiteral("^ALTER USER SCOTT "), sim::Response::affectedRows(0));
  Query q(&c);
  q.setSQL(QStringLiteral("ALTER USER SCOTT IDENTIFIED BY newsecret"));
  q.setExpansion(false);
  q.execute();
  Query s(&c);
  s.setSQL(QStringLiteral("SELECT ENAME FROM EMP WHERE EMPNO = :NO"));
  s.paramByName(QStringLiteral("NO")).setAsInteger(7839);
  s.open();
  EXPECT_EQ(s.field(0).asString(), QStringLiteral("KING"));
  bool sawBind = false;
  for (const TraceEvent& e : events) {
    EXPECT_FALSE(e.text.contains(QStringLiteral("TIGER"), Qt::CaseInsensitive)) << e.text.toStdString();
    EXPECT_FALSE(e.text.contains(QStringLiteral("newsecret"))) << e.text.toStdString();
    for (const TraceBind& b : e.binds) sawBind = sawBind || (b.name == QLatin1String("NO") && b.value == QLatin1String("7839"));
  }
  EXPECT_TRUE(sawBind);
}

TEST_F(OverClient, CancelStopsARunningCall) {
  // the fake holds the next call until a break arrives, as a long query would
  using Hold = void (*)(int);
  void* lib = dlopen(KX_FAKE_OCI_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(lib, nullptr);
  auto hold = reinterpret_cast<Hold>(dlsym(lib, "kxFakeOciHoldNextCall"));
  ASSERT_NE(hold, nullptr);
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT COUNT(*) FROM EMP"));
  hold(5000);
  std::atomic<int> code{0};
  std::atomic<bool> finished{false};
  std::thread t([&] {
    code = oraCode([&] { q.open(); });
    finished = true;
  });
  for (int i = 0; i < 1000 && !finished; ++i) {
    conn.cancelCall();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  t.join();
  EXPECT_EQ(code, 1013);
  // the session goes on after the reset
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DEPT")), QStringLiteral("4"));
  dlclose(lib);
}

TEST_F(OverClient, LongAndLongRawAreReadWholeInPieces) {
  QString big;
  for (int i = 0; i < 300000; ++i) big += i % 5 == 0 ? QStringLiteral("字") : QString(QChar(u'a' + i % 26));
  QByteArray raw(150000, '\0');
  for (int i = 0; i < raw.size(); ++i) raw[i] = char(i % 253);
  sim::Response r = sim::Response::rowsOf({"TEXT", "BODY"}, {{QStringLiteral("short"), QVariant()}, {big, raw}, {QVariant(), QByteArray("x")}});
  r.columnTypes = QStringList{"LONG", "LONG RAW"};
  server->script(QStringLiteral("FROM\\s+LONGS"), r, 1);
  Query q(&conn);
  q.setExpansion(false);
  q.options().rowsetSize = 2;
  q.setSQL(QStringLiteral("SELECT TEXT, BODY FROM LONGS"));
  q.open();
  EXPECT_EQ(q.field(0).dataType(), FieldType::ftMemo);
  EXPECT_EQ(q.field(1).dataType(), FieldType::ftBlob);
  EXPECT_EQ(q.field(0).asString(), QStringLiteral("short"));
  EXPECT_TRUE(q.field(1).isNull());
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.field(0).asString(), big);
  EXPECT_EQ(q.field(1).asBytes(), raw);
  ASSERT_TRUE(q.next());
  EXPECT_TRUE(q.field(0).isNull());
  EXPECT_EQ(q.field(1).asBytes(), QByteArray("x"));
  EXPECT_FALSE(q.next());
}

TEST_F(OverClient, FloatColumnsReadAsNumbers) {
  sim::Response r = sim::Response::rowsOf({"F", "B"}, {{0.1, 2.5e300}});
  r.columnTypes = QStringList{"FLOAT", "BINARY_DOUBLE"};
  server->script(QStringLiteral("FROM\\s+FLOATS"), r, 1);
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT F, B FROM FLOATS"));
  q.open();
  EXPECT_EQ(q.field(0).dataType(), FieldType::ftFloat);
  EXPECT_EQ(q.field(0).asFloat(), 0.1);
  EXPECT_EQ(q.field(1).dataType(), FieldType::ftFloat);
  EXPECT_EQ(q.field(1).asFloat(), 2.5e300);
}
