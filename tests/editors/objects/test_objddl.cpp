// The widget-free statement builders of the sequence and synonym editors,
// and the grant restoration they share.
#include <gtest/gtest.h>

#include "editors/objects/grantddl.h"
#include "editors/objects/seqddl.h"
#include "editors/objects/synddl.h"

using namespace kx::objeditors;

namespace {

QStringList L(std::initializer_list<const char*> lines) {
  QStringList out;
  for (const char* l : lines) out << QString::fromUtf8(l);
  return out;
}

TEST(SeqDdl, NewSequenceOn18) {
  EXPECT_EQ(SeqCreateScript(NewSeqDefinition(), "SCOTT.SEQ1", 180000),
            L({"CREATE SEQUENCE SCOTT.SEQ1", "INCREMENT BY 1", "START WITH 1", "NOMAXVALUE", "NOMINVALUE",
               "NOCYCLE ", "CACHE 20", "NOORDER ", "NOSCALE", "/"}));
}

TEST(SeqDdl, CreateBeforeAndAfter18) {
  SeqDefinition d = NewSeqDefinition();
  d.noMax = false;
  d.noMin = false;
  d.maxValue = "500";
  d.minValue = "-5";
  d.cycle = true;
  d.order = true;
  d.cache.clear();
  d.scalable = true;
  d.extend = true;
  const QStringList body = L({"CREATE SEQUENCE A.S", "INCREMENT BY 1", "START WITH 1", "MAXVALUE 500",
                              "MINVALUE -5", "CYCLE ", "NOCACHE", "ORDER "});
  EXPECT_EQ(SeqCreateScript(d, "A.S", 120200), body + L({"/"}));
  EXPECT_EQ(SeqCreateScript(d, "A.S", 180000), body + L({"SCALE EXTEND", "/"}));
  d.extend = false;
  EXPECT_EQ(SeqCreateScript(d, "A.S", 190000), body + L({"SCALE NOEXTEND", "/"}));
}

struct LoadCase {
  const char* name;
  QStringList row;
  bool noMin, noMax;
  QString cache;
};

TEST(SeqDdl, DictionaryRowDetectsNoMinNoMax) {
  const QString nines28(28, '9');
  const QString minus28 = "-" + QString(27, '9');
  const std::vector<LoadCase> cases = {
      {"ascending defaults", {"1", "1", nines28, "1", "N", "N", "20"}, true, true, "20"},
      {"ascending bounded", {"5", "2", "100", "1", "N", "N", "0"}, false, false, ""},
      {"descending defaults", {"-1", minus28, "-1", "-1", "N", "N", "20"}, true, true, "20"},
      {"descending bounded", {"-1", "-50", "-2", "-1", "N", "N", "20"}, false, false, "20"},
      {"increment beyond 32 bits", {"1", "1", nines28, "99999999999", "N", "N", "20"}, false, false, "20"},
  };
  for (const LoadCase& c : cases) {
    const SeqDefinition d = SeqFromDictionary(c.row, 180000);
    EXPECT_EQ(d.noMin, c.noMin) << c.name;
    EXPECT_EQ(d.noMax, c.noMax) << c.name;
    EXPECT_EQ(d.cache, c.cache) << c.name;
  }
  const SeqDefinition s = SeqFromDictionary({"1", "1", nines28, "1", "Y", "Y", "20", "Y", "N"}, 180000);
  EXPECT_TRUE(s.cycle);
  EXPECT_TRUE(s.order);
  EXPECT_TRUE(s.scalable);
  EXPECT_FALSE(s.extend);
  EXPECT_FALSE(SeqFromDictionary({"1", "1", nines28, "1", "N", "N", "20", "Y", "Y"}, 120100).scalable);
}

TEST(SeqDdl, QueryHasScaleColumnsFrom18) {
  EXPECT_TRUE(SeqQuerySQL(180000).contains("SCALE_FLAG, EXTEND_FLAG"));
  EXPECT_FALSE(SeqQuerySQL(122000).contains("SCALE_FLAG"));
  EXPECT_TRUE(SeqQuerySQL(122000).endsWith("FROM ALL_SEQUENCES WHERE SEQUENCE_OWNER = :OWNER AND SEQUENCE_NAME = :NAME"));
}

TEST(SeqDdl, AlterHoldsOnlyTheChanges) {
  const SeqDefinition loaded = SeqFromDictionary({"1", "1", QString(28, '9'), "1", "N", "N", "20", "N", "N"}, 190000);
  struct Case {
    const char* name;
    std::function<void(SeqDefinition&)> edit;
    QStringList expected;
  };
  const std::vector<Case> cases = {
      {"cache", [](SeqDefinition& d) { d.cache = "100"; }, L({"ALTER SEQUENCE SCOTT.SEQ1", "CACHE 100", "/"})},
      {"no cache", [](SeqDefinition& d) { d.cache.clear(); }, L({"ALTER SEQUENCE SCOTT.SEQ1", "NOCACHE", "/"})},
      {"nomax unchecked, max untouched", [](SeqDefinition& d) { d.noMax = false; }, {}},
      {"max given", [](SeqDefinition& d) { d.noMax = false; d.maxValue = "1000"; },
       L({"ALTER SEQUENCE SCOTT.SEQ1", "MAXVALUE 1000", "/"})},
      {"several, in order",
       [](SeqDefinition& d) { d.increment = "2"; d.cycle = true; d.order = true; d.scalable = true; },
       L({"ALTER SEQUENCE SCOTT.SEQ1", "INCREMENT BY 2", "CYCLE ", "ORDER ", "SCALE NOEXTEND", "/"})},
      {"start value alone is no alter", [](SeqDefinition& d) { d.lastNo = "500"; }, {}},
  };
  for (const Case& c : cases) {
    SeqDefinition now = loaded;
    c.edit(now);
    EXPECT_EQ(SeqAlterScript(now, loaded, "SCOTT.SEQ1", 190000), c.expected) << c.name;
  }
  SeqDefinition scaled = loaded;
  scaled.scalable = true;
  SeqDefinition extended = scaled;
  extended.extend = true;
  EXPECT_EQ(SeqAlterScript(extended, scaled, "S", 190000), L({"ALTER SEQUENCE S", "SCALE EXTEND", "/"}));
  EXPECT_TRUE(SeqAlterScript(extended, scaled, "S", 122000).isEmpty());
}

TEST(SeqDdl, Restart) {
  QString sql, err;
  ASSERT_TRUE(SeqRestartStatement("SCOTT.SEQ1", "", &sql, &err));
  EXPECT_EQ(sql, "ALTER SEQUENCE SCOTT.SEQ1 RESTART");
  ASSERT_TRUE(SeqRestartStatement("SCOTT.SEQ1", "1000", &sql, &err));
  EXPECT_EQ(sql, "ALTER SEQUENCE SCOTT.SEQ1 RESTART START WITH 1000");
  const QString big = QString(28, '9');
  ASSERT_TRUE(SeqRestartStatement("S", "-" + big, &sql, &err));
  EXPECT_EQ(sql, "ALTER SEQUENCE S RESTART START WITH -" + big);
  for (const QString& bad : {QString(29, '9'), QString("1.5"), QString("1e3"), QString("1; DROP TABLE X"), QString("--1")}) {
    sql = "untouched";
    err.clear();
    EXPECT_FALSE(SeqRestartStatement("S", bad, &sql, &err)) << bad.toStdString();
    EXPECT_EQ(sql, "untouched");
    EXPECT_FALSE(err.isEmpty());
  }
  EXPECT_TRUE(SeqRestartKeepsObject(180000));
  EXPECT_FALSE(SeqRestartKeepsObject(122000));
}

TEST(GrantDdl, RestoresWholePrivilegeNamesExactly) {
  EXPECT_TRUE(HeldGrantsSQL(true).contains("WHERE OWNER = :OWNER AND TABLE_NAME = :NAME"));
  EXPECT_TRUE(HeldGrantsSQL(false).contains("WHERE TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME"));
  EXPECT_FALSE(HeldGrantsSQL(false).contains("LIKE"));
  EXPECT_FALSE(HeldGrantsSQL(true).contains("RPAD"));
  const std::vector<HeldGrant> g = {{"ALLEN", "SELECT", false}, {"blake", "KEEP SEQUENCE", true}};
  EXPECT_EQ(GrantRestoreScript(g, "SCOTT", "SEQ1"),
            L({"GRANT SELECT ON SCOTT.SEQ1 TO ALLEN", "/",
               "GRANT KEEP SEQUENCE ON SCOTT.SEQ1 TO \"blake\" WITH GRANT OPTION", "/"}));
}

TEST(SynonymDdl, PublicPrivateAndRemote) {
  SynonymDefinition pub{true, "PUBLIC", "EMP", "SCOTT", "EMP", ""};
  EXPECT_EQ(SynonymCreateScript(pub, "", "SCOTT."),
            L({"CREATE OR REPLACE PUBLIC SYNONYM EMP", " FOR SCOTT.EMP", "/"}));
  SynonymDefinition priv{false, "ALLEN", "E", "SCOTT", "emp", "remote.world"};
  EXPECT_EQ(SynonymCreateScript(priv, "ALLEN.", "SCOTT."),
            L({"CREATE OR REPLACE SYNONYM ALLEN.E", " FOR SCOTT.\"emp\"@\"remote.world\"", "/"}));
  EXPECT_EQ(SynonymDropStatement("PUBLIC", "EMP"), "DROP PUBLIC SYNONYM EMP");
  EXPECT_EQ(SynonymDropStatement("SCOTT", "E"), "DROP SYNONYM SCOTT.E");
  EXPECT_EQ(SynonymQuerySQL(true),
            "SELECT TABLE_OWNER, TABLE_NAME, DB_LINK FROM DBA_SYNONYMS WHERE OWNER = :AOWNER AND SYNONYM_NAME = :ANAME");
  EXPECT_EQ(SynonymTargetTypes(190000).indexOf("TYPE"), 5);
  EXPECT_EQ(SynonymTargetTypes(73000).indexOf("TYPE"), -1);
}

}  // namespace
