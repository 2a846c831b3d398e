// The test-data generator's rules without a window: defaults, offered
// kinds, checks, statements, the settings document and the values.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "common/kxdoc.h"
#include "datamove/datagenrules.h"

using namespace kx;
using namespace kx::datamove;

namespace {

// Draws the same end of every range: the lowest or the highest value.
class EdgeRandom : public TRandom {
 public:
  explicit EdgeRandom(bool high) : high_(high) {}
  quint64 Below(quint64 n) override { return n == 0 ? 0 : (high_ ? n - 1 : 0); }
  double Fraction() override { return high_ ? 0.999 : 0.0; }

 private:
  bool high_;
};

TColParams column(const QString& name, const QString& type, int length = 0, int scale = 0, bool notNull = false) {
  TColParams c;
  c.ColumnName = name;
  c.DataType = type;
  c.Length = length;
  c.Scale = scale;
  c.NotNull = notNull;
  return c;
}

TEST(DataGenValues, SequenceTexts) {
  EdgeRandom r(false);
  TValueGen g(r);
  TColParams c = column("CODE", "CHAR", 10);
  c.SetType = TSetType::stSeqNum;
  c.NumFrom = 1;
  c.Marume = 1;
  c.StrFull = true;
  c.FlgPrefix = true;
  c.StrPrefix = "AB";
  EXPECT_EQ(g.SeqNum(c, 0, 2), "AB00000001");
  EXPECT_EQ(g.SeqNum(c, 11, 2), "AB00000012");
  EXPECT_FALSE(SeqBoundAsNumber(c));
  c.FlgPrefix = false;
  EXPECT_EQ(g.SeqNum(c, 11, 0), "0000000012");

  TColParams n = column("N", "NUMBER", 6, 1);
  n.SetType = TSetType::stSeqNum;
  n.NumFrom = 1;
  n.Marume = 0.1;
  EXPECT_EQ(g.SeqNum(n, 0, 0), "1");
  EXPECT_EQ(g.SeqNum(n, 3, 0), "1.3");  // exact, not 1.3000000000000003
  EXPECT_TRUE(SeqBoundAsNumber(n));
  n.NumFrom = -2;
  n.Marume = 1;
  EXPECT_EQ(g.SeqNum(n, 1, 0), "-1");

  TColParams d = column("D", "DATE");
  d.DateFrom = QDateTime(QDate(2026, 2, 27), QTime(13, 5));
  EXPECT_EQ(g.SeqDate(d, 3), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
}

struct RandNumCase {
  const char* what;
  const char* type;
  int length, scale;
  double from, to, unit;
  const char* low;
  const char* high;
};

TEST(DataGenValues, RandomNumbersStayWithinRangeAndPrecision) {
  const RandNumCase cases[] = {
      {"steps of 0.01", "NUMBER", 5, 2, 1, 100, 0, "1", "99.99"},
      {"unit 10", "NUMBER", 5, 0, 1, 100, 10, "1", "90"},
      {"unit 0.5", "NUMBER", 5, 2, 0, 10, 0.5, "0", "9.5"},
      {"no end: up to the precision", "NUMBER", 3, 0, 0, 0, 0, "0", "999"},
      {"no end, scale 2", "NUMBER", 5, 2, 0, 0, 0, "0", "999.99"},
      {"wider than 32 bits", "NUMBER", 12, 2, 0, 9999999999, 0, "0", "9999999998.99"},
      {"no precision, no range", "NUMBER", 0, 0, 0, 0, 0, "0", "214748.3646"},
      {"negative start", "NUMBER", 4, 0, -50, 50, 0, "-50", "49"},
  };
  for (const RandNumCase& k : cases) {
    TColParams c = column("N", k.type, k.length, k.scale);
    c.SetType = TSetType::stRandNum;
    c.NumFrom = k.from;
    c.NumTo = k.to;
    c.Marume = k.unit;
    EdgeRandom lo(false), hi(true);
    EXPECT_EQ(TValueGen(lo).RandNum(c), QString::fromLatin1(k.low)) << k.what;
    EXPECT_EQ(TValueGen(hi).RandNum(c), QString::fromLatin1(k.high)) << k.what;
  }
}

TEST(DataGenValues, RandomNumbersOverManyDraws) {
  TRandom real;
  TValueGen g(real);
  TColParams c = column("N", "NUMBER", 5, 0);
  c.NumFrom = 1;
  c.NumTo = 100;
  c.Marume = 10;
  QSet<QString> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(g.RandNum(c));
  EXPECT_EQ(seen, (QSet<QString>{"1", "10", "20", "30", "40", "50", "60", "70", "80", "90"}));
}

TEST(DataGenValues, Strings) {
  TRandom real;
  TValueGen g(real);
  TColParams mail = column("M", "VARCHAR2", 30);
  mail.StrType = 5;
  const QRegularExpression mailForm(QStringLiteral("^([a-z]+)@([a-z]+)(\\.com|\\.co\\.jp|\\.ne\\.jp|\\.ac\\.jp|\\.jp|\\.net)$"));
  for (int i = 0; i < 300; ++i) {
    const QString s = g.RandStr(mail);
    const auto m = mailForm.match(s);
    ASSERT_TRUE(m.hasMatch()) << s.toStdString();
    const int letters = int(m.captured(1).size() + m.captured(2).size());
    EXPECT_GE(letters, 4);
    EXPECT_LE(letters, 20);
  }
  TColParams wide = column("W", "VARCHAR2", 20);
  wide.StrType = 3;
  wide.StrFull = true;
  EXPECT_EQ(g.RandStr(wide).size(), 6);
  g.IsSJIS = true;
  EXPECT_EQ(g.RandStr(wide).size(), 10);
  wide.CharUsed = true;
  EXPECT_EQ(g.RandStr(wide).size(), 20);

  TColParams phone = column("P", "VARCHAR2", 20);
  phone.StrType = 6;
  const QRegularExpression phoneForm(QStringLiteral("^0(\\d-\\d{4}-\\d{4}|\\d{2}-\\d{3}-\\d{4}|\\d{3}-\\d{2}-\\d{4})$"));
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(phoneForm.match(g.RandStr(phone)).hasMatch());
  phone.StrType = 7;
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{3}-\\d{4}$")).match(g.RandStr(phone)).hasMatch());

  TColParams digits = column("D", "VARCHAR2", 10);
  digits.StrType = 1;
  digits.StrDigit = "3";
  for (int i = 0; i < 100; ++i) {
    const QString s = g.RandStr(digits);
    EXPECT_TRUE(s.size() >= 1 && s.size() <= 3 && QRegularExpression("^\\d+$").match(s).hasMatch());
  }
}

TEST(DataGenValues, DatesPicksAndTemplates) {
  EdgeRandom lo(false), hi(true);
  TColParams d = column("D", "DATE");
  d.DateFrom = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
  d.DateTo = QDateTime(QDate(2026, 3, 3), QTime(0, 0));
  d.DateType = 1;
  EXPECT_EQ(TValueGen(lo).RandDate(d), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
  EXPECT_EQ(TValueGen(hi).RandDate(d), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));  // never the end day
  d.DateTo = d.DateFrom;
  d.DateType = 0;
  const QDateTime same = TValueGen(hi).RandDate(d);
  EXPECT_EQ(same.date(), QDate(2026, 3, 1));
  EXPECT_GT(same.time(), QTime(23, 0));

  EXPECT_EQ(TValueGen(hi).Pick({"a", "b", "c"}), "c");
  EXPECT_EQ(TValueGen(hi).Pick({}), "");
  TColParams t = column("T", "VARCHAR2", 7);
  t.Template1 = QStringList{"Yamada", "Sato"};
  t.Template2 = QStringList{"Taro"};
  t.TemplateSep = " ";
  EXPECT_EQ(TValueGen(lo).Template(t), "Yamada ");  // cut to the column's length
  t.Template1.clear();
  EXPECT_EQ(TValueGen(lo).Template(t), "Taro");
  // A length in bytes: cut by the bytes of the database character set.
  t.Template1 = QStringList{"山田"};
  t.Template2 = QStringList{"太郎"};
  t.Length = 9;
  EXPECT_EQ(TValueGen(lo).Template(t), "山田 ");  // 7 bytes; 太 would make 10
  TValueGen sjis(lo);
  sjis.IsSJIS = true;
  EXPECT_EQ(sjis.Template(t), "山田 太郎");  // 9 bytes in Shift-JIS
  t.CharUsed = true;
  EXPECT_EQ(TValueGen(lo).Template(t), "山田 太郎");

  TColParams n = column("N", "NUMBER");
  n.SetType = TSetType::stRandNum;
  n.NullPar = 100;
  EXPECT_TRUE(TValueGen(hi).DrawNull(n));
  n.SetType = TSetType::stVar;
  EXPECT_FALSE(TValueGen(lo).DrawNull(n));  // a fixed expression is never NULL
}

TEST(DataGenRules, OfferedKinds) {
  TKeyInfo keys;
  keys.primary = QStringList{"ID"};
  TColParams virt = column("V", "VIRTUAL");
  EXPECT_EQ(OfferedKinds(virt, keys), (QStringList{"未指定"}));
  TColParams id = column("ID", "NUMBER", 4, 0, true);
  EXPECT_EQ(OfferedKinds(id, keys), (QStringList{"連番", "固定値", "リンクテーブル値"}));
  keys.master = true;
  TColParams name = column("NAME", "VARCHAR2", 10);
  EXPECT_EQ(OfferedKinds(name, keys), (QStringList{"未指定", "連番", "固定値", "乱数値(文字)", "選択値", "テンプレート",
                                                   "リンクテーブル値", "親テーブル値"}));
  keys.master = false;
  TColParams day = column("DAY", "TIMESTAMP(6)", 11, 6, true);
  EXPECT_EQ(OfferedKinds(day, keys),
            (QStringList{"連番(日付)", "固定値", "乱数値(日時)", "選択値", "テンプレート", "リンクテーブル値"}));
  TColParams amount = column("AMOUNT", "NUMBER", 7, 2);
  EXPECT_EQ(OfferedKinds(amount, keys).mid(3, 1), (QStringList{"乱数値(数値)"}));
}

TEST(DataGenRules, DefaultRules) {
  TKeyInfo keys;
  keys.primary = QStringList{"ID", "CODE", "AT"};
  keys.foreign1 = QStringList{"DEPTNO"};
  keys.foreign2 = QStringList{"DNO"};
  keys.masterColumns = QStringList{"DNO", "LOC"};
  const QDateTime now(QDate(2026, 12, 14), QTime(15, 0));
  struct Case {
    TColParams c;
    bool master;
    TSetType want;
  };
  TColParams withDefault = column("CREATED", "DATE", 7, 0, true);
  withDefault.Default = "SYSDATE\n";
  TColParams idWithDefault = column("ID", "NUMBER", 4, 0, true);
  idWithDefault.Default = "0";
  const Case cases[] = {
      {column("DEPTNO", "NUMBER", 2), true, TSetType::stMaster},
      {column("LOC", "VARCHAR2", 13), true, TSetType::stMaster},
      {column("LOC", "VARCHAR2", 13), false, TSetType::stRandStr},
      {withDefault, true, TSetType::stVar},
      {idWithDefault, false, TSetType::stVar},
      {column("NOTE", "VARCHAR2", 10), false, TSetType::stRandStr},
      {column("MGR", "NUMBER", 4), false, TSetType::stNone},
      {column("HIRED", "DATE", 7), false, TSetType::stNone},
      {column("SAL", "NUMBER", 7, 2, true), false, TSetType::stRandNum},
      {column("BORN", "TIMESTAMP(6)", 11, 6, true), false, TSetType::stRandDate},
      {column("RAWV", "RAW", 16, 0, true), false, TSetType::stRandStr},
      {column("ID", "NUMBER", 4, 0, true), false, TSetType::stSeqNum},
      {column("AT", "DATE", 7, 0, true), false, TSetType::stSeqDate},
      {column("V", "VIRTUAL", 0, 0, true), false, TSetType::stNone},
  };
  for (const Case& k : cases) {
    TColParams c = k.c;
    keys.master = k.master;
    ApplyDefaultRule(c, keys, now);
    EXPECT_EQ(int(c.SetType), int(k.want)) << c.ColumnName.toStdString();
  }
  TColParams dept = column("DEPTNO", "NUMBER", 2);
  keys.master = true;
  ApplyDefaultRule(dept, keys, now);
  EXPECT_EQ(dept.LinkColumn, "DNO");
  keys.master = false;
  TColParams id = column("ID", "NUMBER", 4, 0, true), code = column("CODE", "CHAR", 10, 0, true),
             at = column("AT", "DATE", 7, 0, true), created = withDefault;
  for (TColParams* c : {&id, &code, &at, &created}) ApplyDefaultRule(*c, keys, now);
  EXPECT_EQ(id.NumFrom, 1);
  EXPECT_EQ(id.Marume, 1);
  EXPECT_FALSE(id.StrFull);
  EXPECT_TRUE(code.StrFull);
  EXPECT_EQ(at.DateType, 1);
  EXPECT_EQ(at.DateFrom, now);
  EXPECT_EQ(created.Variable, (QStringList{"SYSDATE"}));
  EXPECT_EQ(RuleParamText(created), "SYSDATE");
  EXPECT_EQ(RuleParamText(id), "1～(1)");
}

TEST(DataGenRules, Checks) {
  struct Case {
    TColParams c;
    const char* message;
  };
  auto with = [](TColParams c, auto f) {
    f(c);
    return c;
  };
  const TColParams n3 = column("N", "NUMBER", 3);
  const Case cases[] = {
      {with(n3, [](auto& c) { c.SetType = TSetType::stSeqNum; c.NumFrom = 1000; c.Marume = 1; }), "開始値の値が大きすぎます。"},
      {with(n3, [](auto& c) { c.SetType = TSetType::stSeqNum; c.NumFrom = 999; c.Marume = 1; }), ""},
      {with(n3, [](auto& c) { c.SetType = TSetType::stRandNum; c.NumFrom = -1000; }), "開始値の値が大きすぎます。"},
      {with(n3, [](auto& c) { c.SetType = TSetType::stRandNum; c.NumTo = 1000; }), "終了値の値が大きすぎます。"},
      {with(column("N", "NUMBER", 5, 2), [](auto& c) { c.SetType = TSetType::stRandNum; c.NumTo = 999.99; }), ""},
      {with(column("N", "NUMBER"), [](auto& c) { c.SetType = TSetType::stRandNum; c.NumTo = 1e30; }), ""},
      {with(n3, [](auto& c) { c.SetType = TSetType::stSeqNum; c.NumFrom = 1; }), "増分値が指定されていません。"},
      {with(column("C", "CHAR", 5), [](auto& c) { c.SetType = TSetType::stSeqNum; c.Marume = 1; c.FlgPrefix = true; }),
       "接頭句が指定されていません。"},
      {with(column("C", "CHAR", 5), [](auto& c) { c.SetType = TSetType::stRandStr; c.StrType = -1; }), "設定内容が指定されていません。"},
      {with(column("C", "CHAR", 5), [](auto& c) { c.SetType = TSetType::stRandStr; c.StrDigit = "6"; }),
       "指定した長さが列の長さを超えています。"},
      {with(column("C", "CHAR", 5), [](auto& c) { c.SetType = TSetType::stRandStr; c.StrDigit = "5"; }), ""},
      {with(column("D", "DATE"), [](auto& c) {
         c.SetType = TSetType::stRandDate;
         c.DateFrom = QDateTime(QDate(2026, 3, 2), QTime(0, 0));
         c.DateTo = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
       }),
       "From ＞ To の指定はできません。"},
      {with(n3, [](auto& c) { c.SetType = TSetType::stIn; }), "選択値が指定されていません。"},
      {with(n3, [](auto& c) { c.SetType = TSetType::stVar; }), "固定値が指定されていません。"},
      {with(n3, [](auto& c) { c.SetType = TSetType::stTemplate; }), "テンプレートファイルが指定されていません。"},
      {with(n3, [](auto& c) { c.SetType = TSetType::stLink; c.LinkColumn = "X"; }), "リンクテーブルが指定されていません。"},
      {with(n3, [](auto& c) { c.SetType = TSetType::stLink; c.LinkTable = "X"; }), "リンクテーブル列が指定されていません。"},
      {with(n3, [](auto& c) { c.SetType = TSetType::stMaster; }), "マスターテーブル列が指定されていません。"},
  };
  for (const Case& k : cases) EXPECT_EQ(CheckRule(k.c), QString::fromUtf8(k.message)) << k.message;
  bool focusDigits = false;
  CheckRule(cases[9].c, &focusDigits);
  EXPECT_TRUE(focusDigits);
}

TEST(DataGenStatements, InsertUpdateAndNames) {
  QList<TColParams> cols = {column("EMPNO", "NUMBER", 4), column("ENAME", "VARCHAR2", 10), column("JOB", "VARCHAR2", 9),
                            column("MGR", "NUMBER", 4), column("HIREDATE", "DATE")};
  cols[0].SetType = TSetType::stSeqNum;
  cols[1].SetType = TSetType::stRandStr;
  cols[4].SetType = TSetType::stVar;
  cols[4].Variable = QStringList{"SYSDATE"};
  EXPECT_EQ(GetInsertSQL(cols, "SCOTT", "EMP"),
            "INSERT INTO \"SCOTT\".\"EMP\"(\"EMPNO\", \"ENAME\", \"HIREDATE\") VALUES (:COL0, :COL1, SYSDATE)");
  EXPECT_TRUE(GetInsertSQL(cols, "SCOTT", "EMP", "\"EMP1214153000\"").startsWith("INSERT INTO \"EMP1214153000\"(\"EMPNO\", "));
  EXPECT_EQ(GetUpdateSQL(cols, {"EMPNO"}, "SCOTT", "Mixed\"T"),
            "UPDATE \"SCOTT\".\"Mixed\"\"T\" SET \"ENAME\" = :COL1, \"HIREDATE\" = SYSDATE");
  EXPECT_EQ(UpdateKeyQuery({"A", "B"}, "\"S\".\"T\"", "X = 1"), "SELECT \"A\",\"B\" FROM \"S\".\"T\"\nWHERE X = 1");
  EXPECT_EQ(UpdateKeyQuery({"A"}, "\"T\"", "  "), "SELECT \"A\" FROM \"T\"");
  EXPECT_EQ(UpdateKeyCondition({"A", "B"}), "WHERE \"A\" = :KEY0 AND \"B\" = :KEY1");
  EXPECT_EQ(TestTableName("EMPLOYEE_HISTORY_TA", QDateTime(QDate(2026, 5, 10), QTime(14, 30, 5))),
            "\"EMPLOYEE_HISTORY_TA0510143005\"");
  EXPECT_EQ(CommitLine(1000, 3723004), "1000 件のデータを確定 (実行時間：01:02:03.004)");
}

TEST(DataGenSettings, RoundTripAndOlderVersion) {
  QList<TColParams> cols = {column("ID", "NUMBER", 4, 0, true), column("NOTE", "VARCHAR2", 20),
                            column("AT", "DATE"), column("X", "VARCHAR2", 5, 0, true)};
  cols[0].SetType = TSetType::stSeqNum;
  cols[0].NumFrom = 1.5;
  cols[0].Marume = 0.25;
  cols[0].FlgPrefix = true;
  cols[0].StrPrefix = "A<&\"";
  cols[1].SetType = TSetType::stVar;
  cols[1].Variable = QStringList{"(SELECT MAX(X)", "FROM T)"};
  cols[2].SetType = TSetType::stRandDate;
  cols[2].NullPar = 30;
  cols[2].DateFrom = QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30));
  cols[2].DateTo = QDateTime(QDate(2026, 4, 1), QTime(0, 0));
  TGenSettings s;
  s.mode = 2;
  s.count = 2500;
  s.mastOwner = "SCOTT";
  s.mastTable = "DEPT";
  s.countFrom = 1;
  s.countTo = 3;
  s.where = "DEPTNO = 10\nAND SAL > 0";
  const QByteArray text = kxdoc::Serialize(SettingsElement(s, cols));
  const kxdoc::Document doc = kxdoc::Parse(text, "DATAGEN");
  ASSERT_TRUE(doc.ok());
  TGenSettings back;
  ApplySettingsAttributes(doc.first(), back);
  EXPECT_EQ(back.mode, 2);
  EXPECT_EQ(back.count, 2500);
  EXPECT_EQ(back.where, s.where);
  EXPECT_EQ(back.countTo, 3);
  QList<TColParams> fresh = {column("ID", "NUMBER", 4, 0, true), column("NOTE", "VARCHAR2", 20), column("AT", "DATE"),
                             column("X", "VARCHAR2", 5, 0, true)};
  ApplySettingsColumns(doc.first(), doc.version, fresh);
  EXPECT_EQ(fresh[0].NumFrom, 1.5);
  EXPECT_EQ(fresh[0].Marume, 0.25);
  EXPECT_TRUE(fresh[0].FlgPrefix);
  EXPECT_EQ(fresh[0].StrPrefix, "A<&\"");
  EXPECT_EQ(fresh[1].Variable, cols[1].Variable);
  EXPECT_EQ(fresh[2].NullPar, 30);
  EXPECT_EQ(fresh[2].DateFrom, cols[2].DateFrom);
  EXPECT_EQ(fresh[2].DateTo, cols[2].DateTo);
  EXPECT_EQ(int(fresh[3].SetType), int(TSetType::stNone));

  // Version 1 names each element after its column; a NOT NULL column keeps
  // no NULL ratio; a mode out of range leaves the mode.
  const kxdoc::Document v1 = kxdoc::Parse(
      "<KXDOC KXDOC-VERSION=\"1\"><DATAGEN MODE=\"7\"><ID SETTYPE=\"3\" NULLPAR=\"40\" NUMTO=\"50\" STRFULL=\"true\"/>"
      "<GONE SETTYPE=\"4\"/></DATAGEN></KXDOC>",
      "DATAGEN");
  ASSERT_TRUE(v1.ok());
  TGenSettings keep;
  keep.mode = 1;
  ApplySettingsAttributes(v1.first(), keep);
  EXPECT_EQ(keep.mode, 1);
  QList<TColParams> old = {column("ID", "NUMBER", 4, 0, true)};
  ApplySettingsColumns(v1.first(), v1.version, old);
  EXPECT_EQ(int(old[0].SetType), int(TSetType::stRandNum));
  EXPECT_EQ(old[0].NumTo, 50);
  EXPECT_EQ(old[0].NullPar, 0);
  EXPECT_TRUE(old[0].StrFull);
  for (const char* bad : {"<KXDOC KXDOC-VERSION=\"2.5\"><DATAGEN/></KXDOC>", "<KXDOC><DATAGEN/></KXDOC>",
                          "<OTHER KXDOC-VERSION=\"2\"><DATAGEN/></OTHER>", "<KXDOC KXDOC-VERSION=\"2\"><DATAGEN"})
    EXPECT_FALSE(kxdoc::Parse(bad, "DATAGEN").ok()) << bad;
}

TEST(DataGenSettings, FileNamesStayInsideTheFolder) {
  QTemporaryDir base;
  const QString root = base.path() + "/";
  const QString folder = QDir::cleanPath(root + "DATAGEN");
  for (const char* name : {"EMP", "../../etc/passwd", "..", "a\\b:c", "x\ny", "/abs"}) {
    const QFileInfo f(DataGenFileName(root, QString::fromUtf8(name)));
    EXPECT_EQ(QDir::cleanPath(f.absolutePath()), folder) << name;
    EXPECT_TRUE(f.fileName().endsWith(".prm")) << name;
    EXPECT_NE(f.fileName(), "..prm");
  }
  EXPECT_EQ(QFileInfo(DataGenFileName(root, "EMP")).fileName(), "EMP.prm");
  EXPECT_EQ(QFileInfo(DataGenFileName(root, "..")).fileName(), "_...prm");
}

}  // namespace
