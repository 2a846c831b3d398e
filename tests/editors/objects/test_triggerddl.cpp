// Trigger statements without widgets: the new trigger of the example, the
// dictionary row read back, statement triggers without REFERENCING, CALL
// bodies, the WHEN text's case and the error list's caret placement.
#include <gtest/gtest.h>

#include "editors/objects/triggerddl.h"

using namespace kx::objeditors;

namespace {

TriggerDefinition trgExample() {
  TriggerDefinition d;
  d.isNew = true;
  d.qualifiedName = "SCOTT.EMP_SAL";
  d.timing = TriggerTiming::Before;
  d.onInsert = true;
  d.onUpdate = true;
  d.updateColumns = "SAL, COMM";  // as the column picker writes it
  d.forEachRow = true;
  d.when = "NEW.SAL > 0";
  d.qualifiedTable = "SCOTT.EMP";
  d.body = QStringList{"BEGIN", "  :NEW.COMM := 0;", "END;"};
  return d;
}

TEST(TriggerDdl, NewTriggerOfTheExample) {
  int header = -1;
  EXPECT_EQ(TriggerCreateScript(trgExample(), &header),
            (QStringList{"CREATE TRIGGER SCOTT.EMP_SAL", "BEFORE INSERT OR UPDATE OF SAL, COMM", "ON SCOTT.EMP",
                         "REFERENCING OLD AS OLD NEW AS NEW", "FOR EACH ROW WHEN (NEW.SAL > 0)", "BEGIN",
                         "  :NEW.COMM := 0;", "END;", "/"}));
  EXPECT_EQ(header, 5);
}

TEST(TriggerDdl, TimingAndEventLines) {
  struct Case {
    TriggerTiming timing;
    bool ins, del, upd;
    const char* cols;
    const char* line;
  };
  const std::vector<Case> cases = {
      {TriggerTiming::After, false, true, false, "", "AFTER DELETE "},
      {TriggerTiming::Before, true, true, true, "", "BEFORE INSERT OR DELETE OR UPDATE "},
      {TriggerTiming::InsteadOf, false, true, true, "SAL,COMM", "INSTEAD OF DELETE OR UPDATE OF SAL,COMM"},
      {TriggerTiming::None, false, false, false, "", ""},
  };
  for (const Case& c : cases) {
    TriggerDefinition d = trgExample();
    d.timing = c.timing;
    d.onInsert = c.ins;
    d.onDelete = c.del;
    d.onUpdate = c.upd;
    d.updateColumns = c.cols;
    EXPECT_EQ(TriggerCreateScript(d)[1], c.line);
  }
}

TEST(TriggerDdl, StatementTriggerHasNoReferencingAndExistingOnesAreReplaced) {
  TriggerRow row;
  row.triggerType = "AFTER STATEMENT";
  row.event = "UPDATE";
  row.referencing = "REFERENCING NEW AS NEW OLD AS OLD";
  row.body = "BEGIN\n  NULL;\nEND;\n";
  row.actionType = "PL/SQL";
  TriggerDefinition d;
  d.isNew = false;
  d.qualifiedName = "SCOTT.T";
  d.qualifiedTable = "SCOTT.EMP";
  TriggerFromRow(row, d);
  EXPECT_EQ(d.oldName, "OLD");
  EXPECT_EQ(d.newName, "NEW");
  EXPECT_FALSE(d.forEachRow);
  EXPECT_EQ(TriggerCreateScript(d),
            (QStringList{"CREATE OR REPLACE TRIGGER SCOTT.T", "AFTER UPDATE ", "ON SCOTT.EMP", "BEGIN", "  NULL;",
                         "END;", "", "/"}));
}

TEST(TriggerDdl, RowTriggerFromTheDictionary) {
  TriggerRow row;
  row.triggerType = "BEFORE EACH ROW";
  row.event = "INSERT OR UPDATE";
  row.referencing = "REFERENCING NEW AS N OLD AS O";
  row.when = "n.sal > 0";
  row.body = "BEGIN\n  NULL;\nEND;";
  row.actionType = "PL/SQL";
  TriggerDefinition d;
  TriggerFromRow(row, d);
  EXPECT_EQ(d.timing, TriggerTiming::Before);
  EXPECT_TRUE(d.onInsert && d.onUpdate && !d.onDelete);
  EXPECT_TRUE(d.forEachRow);
  EXPECT_EQ(d.oldName, "O");
  EXPECT_EQ(d.newName, "N");
  EXPECT_EQ(d.when, "n.sal > 0");
  TriggerRow inst = row;
  inst.triggerType = "INSTEAD OF";
  TriggerFromRow(inst, d);
  EXPECT_EQ(d.timing, TriggerTiming::InsteadOf);
  EXPECT_EQ(TriggerReferencingName("", "OLD"), "");
  EXPECT_EQ(TriggerUpdateColumnsText({"SAL", "COMM", "Mixed"}), "SAL,COMM,\"Mixed\"");
}

TEST(TriggerDdl, CallBodiesAndSlashes) {
  TriggerRow row;
  row.triggerType = "AFTER EACH ROW";
  row.event = "INSERT";
  row.actionType = "CALL";
  row.body = "audit_pkg.log(:new.empno)\n;";
  TriggerDefinition d;
  d.body = QStringList{"kept"};
  TriggerFromRow(row, d);
  EXPECT_EQ(d.body, QStringList{"CALL audit_pkg.log(:new.empno)"});
  row.body = "x\r\n;";
  d.body = QStringList{"kept"};
  TriggerFromRow(row, d);
  EXPECT_EQ(d.body, QStringList{"kept"});

  TriggerDefinition s = trgExample();
  s.body = QStringList{"BEGIN", "NULL;", "END;", " / "};
  EXPECT_EQ(TriggerCreateScript(s).last(), " / ");
  s.body.clear();
  EXPECT_EQ(TriggerCreateScript(s).mid(5), QStringList{"/"});
}

TEST(TriggerDdl, WhenTextKeepsLiteralsAndErrorsPlaceTheCaret) {
  EXPECT_EQ(TriggerUpperOutsideLiterals("new.job = 'clerk' and \"x\".y <> 'It''s'"),
            "NEW.JOB = 'clerk' AND \"x\".Y <> 'It''s'");
  int line = 0, pos = 0;
  TriggerParseErrorItem(TriggerErrorItem(3, 5, "PLS-00103: x"), &line, &pos);
  EXPECT_EQ(line, 3);
  EXPECT_EQ(pos, 5);
  TriggerParseErrorItem("junk", &line, &pos);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(pos, 0);
  const QStringList body{"BEGIN", "  x := 1;", "END;"};
  struct Case {
    int line, pos, header, row, col;
  };
  for (const Case& c : std::vector<Case>{{2, 3, 0, 1, 2},     // inside the body
                                         {2, 99, 0, 1, 9},    // past the line's end
                                         {9, 4, 0, 2, 0},     // past the last line
                                         {0, 0, 0, 0, 0},     // unreadable entry
                                         {1, 1, 2, 2, 0}})    // header lines added
  {
    int row = -1, col = -1;
    TriggerErrorCaret(body, c.line, c.pos, c.header, &row, &col);
    EXPECT_EQ(row, c.row) << c.line << "," << c.pos;
    EXPECT_EQ(col, c.col) << c.line << "," << c.pos;
  }
  EXPECT_TRUE(TriggerErrorsQuerySQL().contains("TYPE = 'TRIGGER'"));
}

}  // namespace
