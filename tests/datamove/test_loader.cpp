// The loader window: control files, data lines and LOAD.PRM, and an unload
// of the sample's tables on "<SAMPLE>".
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QBuffer>
#include <QTemporaryDir>
#include <QToolButton>

#include "datamove_fixture.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "datamove/floader.h"
#include "datamove/loaderdata.h"
#include "datamove/selectlists.h"
#include "platform/db/connection.h"
#include "platform/db/dbtypes.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"

using namespace kx;
using namespace kx::datamove;
using kx::test::Responder;

namespace {

TEST(LoaderControlFile, EveryKindOfColumnAndAVirtualLastOne) {
  const LoaderTable t = BuildLoaderTable(QStringLiteral("SCOTT"), QStringLiteral("T1"),
                                         {{"N", "NUMBER", false, 1},
                                          {"D", "DATE", false, 2},
                                          {"TS", "TIMESTAMP(6)", false, 3},
                                          {"R", "RAW", false, 4},
                                          {"C", "CHAR", false, 5},
                                          {"V", "NUMBER", true, 6}},
                                         2);
  EXPECT_EQ(t.controlLines,
            (QStringList{"LOAD DATA", "CHARACTERSET UTF8", "INFILE 'SCOTT.T1.DAT'", "APPEND", "INTO TABLE \"SCOTT\".\"T1\"",
                         "FIELDS TERMINATED BY \",\" OPTIONALLY ENCLOSED BY '\"'", "TRAILING NULLCOLS", "(",
                         "  \"N\",", "  \"D\" DATE \"YYYY/MM/DD HH24:MI:SS\",",
                         "  \"TS\" \"TO_TIMESTAMP(:TS, 'YYYY/MM/DD HH24:MI:SS.FF')\",", "  \"R\",", "  \"C\",",
                         "  \"V\" filler ", ")"}));
  EXPECT_EQ(t.selectList, QStringLiteral("\"N\",TO_CHAR(\"D\", 'YYYY/MM/DD HH24:MI:SS') AS \"D\","
                                         "TO_CHAR(\"TS\", 'YYYY/MM/DD HH24:MI:SS.FF') AS \"TS\",RAWTOHEX(\"R\"),\"C\",\"V\""));
  EXPECT_EQ(t.datePositions, (QList<int>{2, 3}));
  EXPECT_EQ(BuildLoaderTable("A", "B", {}, 0).controlLines.mid(1, 1), (QStringList{"CHARACTERSET JA16SJISTILDE"}));
  EXPECT_EQ(BuildLoaderTable("A", "B", {}, 0).controlLines.mid(7), (QStringList{"", ")"}));
  EXPECT_EQ(LoaderDataQuery("SCOTT", "T1", "\"N\""), QStringLiteral("SELECT \"N\" FROM   \"SCOTT\".\"T1\""));
  EXPECT_TRUE(LoaderColumnQuery(110000).contains(QLatin1String("USER_GENERATED = 'YES'")));
  EXPECT_TRUE(LoaderColumnQuery(102000).contains(QLatin1String("'' AS VIRTUAL_COLUMN")));
}

TEST(LoaderDataFile, Lines) {
  EXPECT_EQ(LoaderDataLine({{LoaderValue::Plain, "7369"},
                            {LoaderValue::Quoted, "a\"b,c"},
                            {LoaderValue::Null, {}},
                            {LoaderValue::Quoted, ""},
                            {LoaderValue::Plain, "1980/12/17 00:00:00"}}),
            QStringLiteral("7369,\"a\"\"b,c\",,\" \",1980/12/17 00:00:00,"));
}

// The data file written straight from the fetched rows, a few rows at a
// time, holds the lines LoaderDataLine makes, in every file encoding.
TEST(LoaderDataFile, WrittenFromTheRowsAsTheLinesRead) {
  auto server = db::sim::makeSampleServer();
  db::sim::Server::registerDatabase(QStringLiteral("LOADER_DATA"), server);
  db::Connection conn;
  conn.params().add(QStringLiteral("User_Name=SCOTT"));
  conn.params().add(QStringLiteral("Password=TIGER"));
  conn.params().add(QStringLiteral("Database=LOADER_DATA"));
  conn.open();
  auto run = [&](const QString& sql) {
    db::Query q(&conn);
    q.setExpansion(false);
    q.setSQL(sql);
    q.execute();
  };
  run(QStringLiteral("CREATE TABLE KX_LD (ID NUMBER, NAME VARCHAR2(20), CODE CHAR(3), BORN DATE, R RAW(4))"));
  run(QStringLiteral("INSERT INTO KX_LD VALUES (-0.5, '\u3042\"\"b,c', 'X', TO_DATE('2024/01/15 10:20:30', "
                     "'YYYY/MM/DD HH24:MI:SS'), HEXTORAW('0AFF'))"));
  run(QStringLiteral("INSERT INTO KX_LD VALUES (12345678901234567890123456789012345678, 'a' || CHR(13) || CHR(10) "
                     "|| 'b', NULL, NULL, NULL)"));
  for (int i = 0; i < 5; ++i) run(QStringLiteral("INSERT INTO KX_LD VALUES (%1, NULL, ' ', NULL, NULL)").arg(i));
  const LoaderTable t = BuildLoaderTable(QStringLiteral("SCOTT"), QStringLiteral("KX_LD"),
                                         {{"ID", "NUMBER", false, 1}, {"NAME", "VARCHAR2", false, 2},
                                          {"CODE", "CHAR", false, 3}, {"BORN", "DATE", false, 4}, {"R", "RAW", false, 5}},
                                         2);
  const QString sql = LoaderDataQuery(QStringLiteral("SCOTT"), QStringLiteral("KX_LD"), t.selectList) +
                      QStringLiteral(" ORDER BY ID");
  QStringList expected;
  {
    db::Query q(&conn);
    q.setExpansion(false);
    q.setSQL(sql);
    for (q.open(); !q.eof(); q.next()) {
      std::vector<std::pair<LoaderValue, QString>> v;
      for (int i = 0; i < q.fieldCount(); ++i) {
        // character values are enclosed, formatted dates are not
        const bool quoted = !t.datePositions.contains(i + 1) && db::isCharType(q.field(i).dataType());
        v.push_back({q.field(i).isNull() ? LoaderValue::Null : quoted ? LoaderValue::Quoted : LoaderValue::Plain,
                     q.field(i).isNull() ? QString() : i == 0 ? q.field(i).asDecimal() : q.field(i).asString()});
      }
      expected << LoaderDataLine(v);
    }
  }
  ASSERT_EQ(expected.size(), 7);
  EXPECT_TRUE(expected.first().endsWith(QStringLiteral(",\"\u3042\"\"\"\"b,c\",\"X  \",2024/01/15 10:20:30,\"0AFF\",")))
      << expected.first().toStdString();
  EXPECT_EQ(expected[1], QStringLiteral("0,,\"   \",,,"));
  EXPECT_EQ(expected.last(), QStringLiteral("12345678901234567890123456789012345678,\"a\r\nb\",,,,"));
  for (text::Encoding enc : {text::Encoding::Utf8, text::Encoding::Utf16LE, text::Encoding::Utf16BE, text::Encoding::Ansi}) {
    db::Query q(&conn);
    q.setExpansion(false);
    q.options().rowsetSize = 2;
    q.options().forwardOnly = true;
    q.setSQL(sql);
    q.open();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_EQ(WriteLoaderData(q, t, enc, out), 1);
    EXPECT_EQ(out.data(), text::encode(expected.join(QStringLiteral("\r\n")), enc, false)) << int(enc);
  }
  conn.close();
  db::sim::Server::unregisterDatabase(QStringLiteral("LOADER_DATA"));
}

TEST(LoadParameterFile, BothDiscardsAndBlankBoxes) {
  LoadSettings s;
  s.controlFile = QStringLiteral("EMP.CTL");
  s.discardFile = QStringLiteral("EMP.DSC");
  s.discard = QStringLiteral("10");
  s.errors = QStringLiteral("0");
  s.direct = true;
  EXPECT_EQ(LoadParameterLines(s), (QStringList{"CONTROL=\"EMP.CTL\"", "DISCARD=\"EMP.DSC\"", "DISCARDMAX=10",
                                                "ERRORS=0", "DIRECT=TRUE"}));
}

class LoaderWindow : public kx::test::ClientToolFixture {
 protected:
  void SetUp() override {
    ClientToolFixture::SetUp();
    kxOption.Encoding = 2;
    LoadOption = TLoadOption();
    LoadOption.SaveDir = dir.path() + QStringLiteral("/out");
    obj = LogonAs({"SCOTT", "TIGER", "<SAMPLE>"});
    ASSERT_NE(obj, nullptr);
  }
  void TearDown() override {
    delete w;
    ClientToolFixture::TearDown();
  }
  TfrmObject* obj = nullptr;
  TfrmLoader* w = nullptr;
};

TEST_F(LoaderWindow, UnloadWritesTheFilesByteForByte) {
  obj->ExecuteSQL(QStringLiteral(
      "CREATE TABLE KX_LOAD (ID NUMBER(38), NAME VARCHAR2(20), CODE CHAR(3), BORN DATE, NOTE VARCHAR2(20))"));
  obj->ExecuteSQL(QStringLiteral("INSERT INTO KX_LOAD VALUES (12345678901234567890123456789012345678, 'a\"b,c', 'X', "
                                 "TO_DATE('2024/01/15 10:20:30', 'YYYY/MM/DD HH24:MI:SS'), NULL)"));
  obj->ExecuteSQL(QStringLiteral("INSERT INTO KX_LOAD VALUES (2, NULL, NULL, NULL, 'two' || CHR(10) || 'lines')"));
  obj->ExecuteSQL(QStringLiteral("COMMIT"));
  w = TfrmLoader::ShowWindow(obj, QStringLiteral("SCOTT.KX_LOAD"));
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->lists->Selected().size(), 1);
  if (const QString shots = qEnvironmentVariable("KX_SHOTS"); !shots.isEmpty()) {
    w->grab().save(shots + "/loader_unload.png");
    w->pagMain->setCurrentWidget(w->tabLoad);
    w->grab().save(shots + "/loader_load.png");
  }
  w->pagMain->setCurrentWidget(w->tabUnload);
  Responder::instance().message(QStringLiteral("データベースの内容をファイルに書き込みます。"), ui::IDYES);
  Responder::instance().message(QStringLiteral("SCOTT.KX_LOAD: 1"));
  w->btnExecClick();
  Responder::instance().verify();
  const QString base = LoadOption.SaveDir + QStringLiteral("/SCOTT.KX_LOAD");
  EXPECT_EQ(kx::test::readFile(base + QStringLiteral(".CTL")),
            QByteArray("LOAD DATA\r\nCHARACTERSET UTF8\r\nINFILE 'SCOTT.KX_LOAD.DAT'\r\nAPPEND\r\n"
                       "INTO TABLE \"SCOTT\".\"KX_LOAD\"\r\nFIELDS TERMINATED BY \",\" OPTIONALLY ENCLOSED BY '\"'\r\n"
                       "TRAILING NULLCOLS\r\n(\r\n  \"ID\",\r\n  \"NAME\",\r\n  \"CODE\",\r\n"
                       "  \"BORN\" DATE \"YYYY/MM/DD HH24:MI:SS\",\r\n  \"NOTE\"\r\n)\r\n"));
  EXPECT_EQ(kx::test::readFile(base + QStringLiteral(".DAT")),
            QByteArray("\xEF\xBB\xBF"
                       "12345678901234567890123456789012345678,\"a\"\"b,c\",\"X  \",2024/01/15 10:20:30,,\r\n"
                       "2,,,,\"two\nlines\","));
  obj->ExecuteSQL(QStringLiteral("DROP TABLE KX_LOAD PURGE"));
}

TEST_F(LoaderWindow, LoadChecksAndRunsTheLoaderWithoutThePassword) {
  w = TfrmLoader::ShowWindow(obj, QString());
  ASSERT_NE(w, nullptr);
  w->pagMain->setCurrentWidget(w->tabLoad);
  Responder::instance().message(QStringLiteral("制御ファイル名を入力して下さい。"));
  w->btnExecClick();
  w->txtControlFile->setText(dir.path() + QStringLiteral("/missing.ctl"));
  Responder::instance().message(QStringLiteral("制御ファイルが見つかりません。"));
  w->btnExecClick();
  Responder::instance().verify();
  const QString ctl = dir.path() + QStringLiteral("/EMP.CTL");
  QFile f(ctl);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // Chosen with the button beside the box: the data and log files follow it.
  Responder::instance().file(ctl);
  w->findChild<QToolButton*>(QStringLiteral("btnLoadFile"))->click();
  EXPECT_EQ(w->txtControlFile->text(), ctl);
  EXPECT_EQ(w->txtDataFile->text(), dir.path() + QStringLiteral("/EMP.DAT"));
  EXPECT_EQ(w->txtLogFile->text(), kxOption.TempDir + QStringLiteral("EMP.LOG"));
  w->txtDataFile->clear();
  // The fake sqlldr ends with 2: rows were rejected, which is no success.
  const QString fake = fakeProgram(QStringLiteral("sqlldr"), "echo 'Commit point reached'\nexit 2\n");
  w->txtPgm->setText(fake);
  Responder::instance().message(QStringLiteral("ファイルの内容をデータベースに読み込みます。"), ui::IDYES);
  Responder::instance().message(QStringLiteral("終了コード 2"));
  w->btnExecClick();
  Responder::instance().verify();
  EXPECT_TRUE(temp("LOAD.PRM").startsWith("CONTROL=\""));
  EXPECT_FALSE(recorded("cmdline").toUpper().contains("TIGER"));
}

}  // namespace
