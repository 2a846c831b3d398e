/*
 * Tests ParseSQLStatement, which names a statement's kind and splits its text into select items or
 * assignments, tables, order items, condition tokens, group and having tokens and a view name, and
 * tests TkxParseList, the name and alias list those parts go into. The parse helper runs one
 * statement, catches ESQLParseError and turns the three lists into plain pairs, so a whole list is
 * compared with a single EXPECT_EQ. The strict and lenient modes differ only in the error text
 * passed in: "cannot parse" for strict, an empty string for lenient. Because the lists are read
 * after the try block, a parse that raises is still checked against what it had collected before
 * the error.
 */
#include <gtest/gtest.h>

#include "sqltext/core/sqlparser.h"

using namespace kx;

namespace {

using Pairs = std::vector<std::pair<QString, QString>>;

// Every output of one parse. kind keeps its sqltNone default when the parse raises, because the
// exception skips the assignment.
struct Result {
  TkxSQLType kind = sqltNone;
  Pairs items, tables, order;
  QStringList where, group, having;
  QString view;
  bool raised = false;
};

// Copies entry by entry through GetObjectName and GetAlias, so the order of the list is kept and
// can be compared.
Pairs toPairs(const TkxParseList& l) {
  Pairs r;
  for (int i = 0; i < l.Count(); ++i) r.emplace_back(l.GetObjectName(i), l.GetAlias(i));
  return r;
}

// A non-empty error text (strict) or an empty one (lenient) is the only difference between the two
// modes in these tests.
Result parse(const QString& sql, bool strict) {
  TkxParseList items, tables, order;
  Result r;
  try {
    // The eighth argument is the error text; the cases below show it also switches parsing between
    // strict and lenient behaviour.
    r.kind = ParseSQLStatement(sql, items, tables, order, r.where, r.group, r.having,
                               strict ? QStringLiteral("cannot parse") : QString(), r.view);
  } catch (const ESQLParseError& e) {
    // Marks the raise instead of failing, so tables of cases can expect errors.
    r.raised = true;
    // The raised message is exactly the text passed in, so a lenient error carries an empty
    // message.
    EXPECT_EQ(e.message(), strict ? QStringLiteral("cannot parse") : QString());
  }
  // Runs after the try block, so partial lists from a raising parse are converted too.
  r.items = toPairs(items);
  r.tables = toPairs(tables);
  r.order = toPairs(order);
  return r;
}

// Builds expected pairs from UTF-8 literals, so non-ASCII names such as 表 compare equal to the
// parser's QString output.
Pairs P(std::initializer_list<std::pair<const char*, const char*>> l) {
  Pairs r;
  for (auto& p : l) r.emplace_back(QString::fromUtf8(p.first), QString::fromUtf8(p.second));
  return r;
}
// Expected token lists, also decoded as UTF-8.
QStringList S(std::initializer_list<const char*> l) {
  QStringList r;
  for (const char* s : l) r << QString::fromUtf8(s);
  return r;
}

// One table row: the statement, its mode, the expected kind, every expected list, the view name,
// and whether ESQLParseError must be raised.
struct Case {
  const char* name;
  const char* sql;
  bool strict;
  TkxSQLType kind;
  Pairs items, tables, order;
  QStringList where, group, having;
  const char* view;
  bool raises;
};

}  // namespace

// Each case names one rule of the parser and checks every output at once.
TEST(ParseSQLStatement, Table) {
  // Rows to note: a select item splits at its last word ("a + b" gives name "a +", alias "b"),
  // order entries keep DESC as the alias, inserts pair each column with its value (no column list
  // gives empty names), and "sales_v  AS" keeps a trailing blank in the view name. In strict mode
  // a slash line ends the statement and a nested select stays one token; in lenient mode "/"
  // becomes an alias and the nested select's items are appended.
  const Case cases[] = {
      {"select with aliases and order", "SELECT e.ename name, d.dname FROM emp e, dept d WHERE e.deptno = d.deptno ORDER BY e.ename DESC",
       true, sqltSelect, P({{"e.ename", "name"}, {"d.dname", ""}}), P({{"emp", "e"}, {"dept", "d"}}),
       P({{"e.ename", "DESC"}}), S({"e.deptno", "=", "d.deptno"}), {}, {}, "", false},
      {"update", "UPDATE t SET a = 1, b = 'x' WHERE c >= 3", true, sqltUpdate, P({{"a", "1"}, {"b", "'x'"}}),
       P({{"t", ""}}), {}, S({"c", ">=", "3"}), {}, {}, "", false},
      {"insert with columns", "INSERT INTO t (a, b) VALUES (1, 'x')", true, sqltInsert,
       P({{"a", "1"}, {"b", "'x'"}}), P({{"t", ""}}), {}, {}, {}, {}, "", false},
      {"insert without columns", "INSERT INTO t VALUES (1, 'x, y')", true, sqltInsert,
       P({{"", "1"}, {"", "'x, y'"}}), P({{"t", ""}}), {}, {}, {}, {}, "", false},
      {"insert count mismatch", "INSERT INTO t (a, b) VALUES (1)", true, sqltInsert, P({{"a", ""}, {"b", ""}}),
       P({{"t", ""}}), {}, {}, {}, {}, "", true},
      {"insert from select", "INSERT INTO t (a) SELECT a FROM u", true, sqltInsert, P({{"a", ""}}),
       P({{"t", ""}, {"u", ""}}), {}, {}, {}, {}, "", true},
      {"delete", "delete from emp where empno = 7", true, sqltDelete, {}, P({{"emp", ""}}), {},
       S({"empno", "=", "7"}), {}, {}, "", false},
      {"delete without from", "DELETE emp x", true, sqltDelete, {}, P({{"emp", "x"}}), {}, {}, {}, {}, "", false},
      {"empty", "", true, sqltNone, {}, {}, {}, {}, {}, {}, "", false},
      {"no statement keyword", "BEGIN NULL; END;", true, sqltNone, {}, {}, {}, {}, {}, {}, "", false},
      {"keyword in any case inside other text", "WITH w AS (sElEcT 1 FROM dual) x", false, sqltSelect,
       P({{"1", ""}}), {}, {}, {}, {}, {}, "", true},
      {"keyword inside a longer word is none", "xselectx a FROM t", true, sqltNone, {}, {}, {}, {}, {}, {}, "",
       false},
      {"statement word inside a name", "logo_last_updated := 1", false, sqltNone, {}, {}, {}, {}, {}, {}, "", false},
      {"name holding a statement word before the statement", "v_deleted := 0; SELECT a FROM t", false, sqltSelect,
       P({{"a", ""}}), P({{"t", ""}}), {}, {}, {}, {}, "", false},
      {"name holding a statement word in a select list", "SELECT logo_last_updated u FROM t", true, sqltSelect,
       P({{"logo_last_updated", "u"}}), P({{"t", ""}}), {}, {}, {}, {}, "", false},
      {"alternative quoting is one literal", "SELECT q'[it's]' a FROM t x", true, sqltSelect,
       P({{"q'[it's]'", "a"}}), P({{"t", "x"}}), {}, {}, {}, {}, "", false},
      {"alternative quoting with other delimiters", "SELECT Q'{a'b}', nq'<c'>' n, q'!d'!' FROM t", true,
       sqltSelect, P({{"Q'{a'b}'", ""}, {"nq'<c'>'", "n"}, {"q'!d'!'", ""}}), P({{"t", ""}}), {}, {}, {}, {}, "",
       false},
      {"alternative quoting in a condition", "SELECT a FROM t WHERE b = q'(x')' AND c = 'y'", true, sqltSelect,
       P({{"a", ""}}), P({{"t", ""}}), {}, S({"b", "=", "q'(x')'", "AND", "c", "=", "'y'"}), {}, {}, "", false},
      {"alternative quoting left open raises", "SELECT q'[abc FROM t", false, sqltSelect,
       P({{"q'[abc FROM t", ""}}), {}, {}, {}, {}, {}, "", true},
      {"division is no slash line", "SELECT sal / 12 m FROM emp WHERE deptno = 10", true, sqltSelect,
       P({{"sal / 12", "m"}}), P({{"emp", ""}}), {}, S({"deptno", "=", "10"}), {}, {}, "", false},
      {"division at a line end is no slash line", "SELECT sal /\r\n12 m FROM emp", true, sqltSelect,
       P({{"sal /\r\n12", "m"}}), P({{"emp", ""}}), {}, {}, {}, {}, "", false},
      {"slash line with blanks around ends strict", "SELECT a FROM t\r\n  / \r\nSELECT b FROM u", true, sqltSelect,
       P({{"a", ""}}), P({{"t", ""}}), {}, {}, {}, {}, "", false},
      {"create or replace view", "CREATE OR REPLACE VIEW v AS SELECT a FROM t", true, sqltCreateView,
       P({{"a", ""}}), P({{"t", ""}}), {}, {}, {}, {}, "v", false},
      {"create view with force and edition options", "create or replace force editionable view\r\nsales_v as select a from t",
       true, sqltCreateView, P({{"a", ""}}), P({{"t", ""}}), {}, {}, {}, {}, "sales_v", false},
      {"create of something else is no view", "CREATE OR REPLACE PROCEDURE p IS BEGIN NULL; END;", true, sqltNone,
       {}, {}, {}, {}, {}, {}, "", false},
      {"alias before a semicolon", "SELECT e.ename FROM emp e;", true, sqltSelect, P({{"e.ename", ""}}),
       P({{"emp", "e"}}), {}, {}, {}, {}, "", false},
      {"semicolon ends a strict statement", "SELECT a FROM t WHERE b = 1; garbage (", true, sqltSelect,
       P({{"a", ""}}), P({{"t", ""}}), {}, S({"b", "=", "1"}), {}, {}, "", false},
      {"semicolon between statements lenient", "SELECT e. FROM emp e;\r\nUPDATE dept d SET x = 1;", false,
       sqltSelect, P({{"e.", ""}, {"x", "1"}}), P({{"emp", "e"}, {"dept", "d"}}), {}, {}, {}, {}, "", false},
      {"semicolon inside a literal stays", "SELECT ';' s FROM t", true, sqltSelect, P({{"';'", "s"}}),
       P({{"t", ""}}), {}, {}, {}, {}, "", false},
      {"item split at last word", "SELECT a + b, COUNT(*), 'x', a AS x FROM t", true, sqltSelect,
       P({{"a +", "b"}, {"COUNT(*)", ""}, {"'x'", ""}, {"a AS", "x"}}), P({{"t", ""}}), {}, {}, {}, {}, "", false},
      {"in list one token strict", "SELECT a FROM t WHERE x IN (1, 2)", true, sqltSelect, P({{"a", ""}}),
       P({{"t", ""}}), {}, S({"x", "IN", "(1, 2)"}), {}, {}, "", false},
      {"in list comma raises lenient", "SELECT a FROM t WHERE x IN (1, 2)", false, sqltSelect, P({{"a", ""}}),
       P({{"t", ""}}), {}, S({"x", "IN"}), {}, {}, "", true},
      {"outer join marks", "SELECT 1 FROM a, b WHERE a.x (+) = b.y AND a.x=b.y", true, sqltSelect, P({{"1", ""}}),
       P({{"a", ""}, {"b", ""}}), {}, S({"a.x", "(+)", "=", "b.y", "AND", "a.x", "=", "b.y"}), {}, {}, "", false},
      {"group and having", "SELECT d, COUNT(*) FROM t GROUP BY d, e HAVING COUNT(*)>1", true, sqltSelect,
       P({{"d", ""}, {"COUNT(*)", ""}}), P({{"t", ""}}), {}, {}, S({"d", "e"}), S({"COUNT", "(*)", ">1"}), "", false},
      {"joins", "SELECT * FROM emp e LEFT OUTER JOIN dept d ON e.deptno = d.deptno WHERE e.sal > 1", true,
       sqltSelect, P({{"*", ""}}), P({{"emp", "e"}, {"dept", "d"}}), {},
       S({"e.deptno", "=", "d.deptno", "e.sal", ">", "1"}), {}, {}, "", false},
      {"inner join", "SELECT 1 FROM a INNER JOIN b ON a.x = b.x", true, sqltSelect, P({{"1", ""}}),
       P({{"a", ""}, {"b", ""}}), {}, S({"a.x", "=", "b.x"}), {}, {}, "", false},
      {"second join", "SELECT 1 FROM a JOIN b ON a.x = b.x JOIN c ON c.y = 1", true, sqltSelect,
       P({{"1", ""}}), P({{"a", ""}, {"b", ""}, {"c", ""}}), {}, S({"a.x", "=", "b.x", "AND", "c.y", "=", "1"}), {}, {}, "",
       false},
      {"inline view", "SELECT v.a FROM (SELECT a FROM t) v", true, sqltSelect, P({{"v.a", ""}}),
       P({{"(SELECT a FROM t)", "v"}}), {}, {}, {}, {}, "", false},
      {"create view", "CREATE VIEW sales_v AS SELECT a FROM t", true, sqltCreateView, P({{"a", ""}}),
       P({{"t", ""}}), {}, {}, {}, {}, "sales_v", false},
      {"create view two blanks", "CREATE VIEW sales_v  AS SELECT a FROM t", true, sqltCreateView, P({{"a", ""}}),
       P({{"t", ""}}), {}, {}, {}, {}, "sales_v ", false},
      {"quoted table with space", "SELECT 1 FROM \"My Tab\"", true, sqltSelect, P({{"1", ""}}),
       P({{"\"My", "Tab\""}}), {}, {}, {}, {}, "", false},
      {"slash line ends strict", "SELECT a FROM t\r\n/\r\nSELECT b FROM u", true, sqltSelect, P({{"a", ""}}),
       P({{"t", ""}}), {}, {}, {}, {}, "", false},
      {"nested select lenient recurses", "SELECT a FROM t WHERE x IN ( SELECT y FROM u )", false, sqltSelect,
       P({{"a", ""}, {"y", ""}}), P({{"t", ""}}), {}, S({"x", "IN", "("}), {}, {}, "", true},
      {"nested statement ignored strict", "SELECT a FROM t WHERE x IN (SELECT y FROM u)", true, sqltSelect,
       P({{"a", ""}}), P({{"t", ""}}), {}, S({"x", "IN", "(SELECT y FROM u)"}), {}, {}, "", false},
      {"unmatched close raises", "SELECT a) FROM t", true, sqltSelect, {}, {}, {}, {}, {}, {}, "", true},
      {"open quote raises lenient too", "SELECT 'abc FROM t", false, sqltSelect, P({{"'abc FROM t", ""}}), {}, {},
       {}, {}, {}, "", true},
      {"open paren raises strict", "SELECT (a FROM t", true, sqltSelect, P({{"(a FROM t", ""}}), {}, {}, {}, {}, {},
       "", true},
      {"open paren tolerated lenient", "SELECT f(a FROM t", false, sqltSelect, P({{"f", "(a"}}), P({{"t", ""}}), {},
       {}, {}, {}, "", false},
      {"where in select list raises", "SELECT a WHERE b = 1", true, sqltSelect, {}, {}, {}, {}, {}, {}, "", true},
      {"union raises", "SELECT a FROM t UNION SELECT b FROM u", true, sqltSelect, P({{"a", ""}}), {}, {}, {}, {},
       {}, "", true},
      {"for update raises", "SELECT a FROM t FOR UPDATE", true, sqltSelect, P({{"a", ""}}), {}, {}, {}, {}, {}, "",
       true},
      {"having in order by raises", "SELECT a FROM t ORDER BY a HAVING x", true, sqltSelect, P({{"a", ""}}),
       P({{"t", ""}}), {}, {}, {}, {}, "", true},
      {"comma in condition raises", "SELECT a FROM t WHERE a = 1, b = 2", true, sqltSelect, P({{"a", ""}}),
       P({{"t", ""}}), {}, S({"a", "="}), {}, {}, "", true},
      {"ideographic space is no blank", "SELECT a FROM t\u3000WHERE x = 1", true, sqltSelect, P({{"a", ""}}),
       P({{"t\u3000WHERE x =", "1"}}), {}, {}, {}, {}, "", false},
      {"non-ascii word moves token start", "SELECT 名前 FROM 表 別", true, sqltSelect, P({{"名前", ""}}),
       P({{"表", "別"}}), {}, {}, {}, {}, "", false},
      {"literal in condition is one token", "SELECT a FROM t WHERE b = 'x y' AND c = \"Q R\"", true, sqltSelect,
       P({{"a", ""}}), P({{"t", ""}}), {}, S({"b", "=", "'x y'", "AND", "c", "=", "\"Q R\""}), {}, {}, "", false},
      {"slash line ends strict with LF lines", "SELECT a FROM t\n/\nSELECT b FROM u", true, sqltSelect,
       P({{"a", ""}}), P({{"t", ""}}), {}, {}, {}, {}, "", false},
      {"slash line ignored lenient", "SELECT a FROM t\r\n/\r\nSELECT b FROM u", false, sqltSelect,
       P({{"a", ""}, {"b", ""}}), P({{"t", "/"}, {"u", ""}}), {}, {}, {}, {}, "", false},
      {"tabs and newlines are blanks", "select\ta\r\nfrom\tt\r\nwhere\tb\t=\t1", true, sqltSelect, P({{"a", ""}}),
       P({{"t", ""}}), {}, S({"b", "=", "1"}), {}, {}, "", false},
  };
  // SCOPED_TRACE puts the case name on every failure inside the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = parse(QString::fromUtf8(c.sql), c.strict);
    EXPECT_EQ(r.raised, c.raises);
    // Kind is checked only without a raise: a raising parse leaves the sqltNone default, so "union
    // raises", for example, would not match its listed sqltSelect.
    if (!c.raises) { EXPECT_EQ(r.kind, c.kind); }
    EXPECT_EQ(r.items, c.items);
    EXPECT_EQ(r.tables, c.tables);
    EXPECT_EQ(r.order, c.order);
    EXPECT_EQ(r.where, c.where);
    EXPECT_EQ(r.group, c.group);
    EXPECT_EQ(r.having, c.having);
    // An empty view literal gives an empty QString, which equals the empty result of a statement
    // that is not a view.
    EXPECT_EQ(r.view, QString::fromUtf8(c.view));
  }
}

// Every join form keeps each table with its alias, in both modes; the ON
// conditions go to the condition tokens as before, joined by AND.
TEST(ParseSQLStatement, EveryJoinFormKeepsItsTables) {
  // All cases name the same three tables with the same aliases; only the join syntax changes.
  const Pairs three = P({{"EMP", "e"}, {"DEPT", "d"}, {"SALGRADE", "s"}});
  const struct {
    const char* sql;
    Pairs tables;
    QStringList where;
  } cases[] = {
      {"SELECT e.ENAME, s.GRADE FROM EMP e JOIN DEPT d ON d.DEPTNO = e.DEPTNO JOIN SALGRADE s ON e.SAL BETWEEN "
       "s.LOSAL AND s.HISAL",
       three, S({"d.DEPTNO", "=", "e.DEPTNO", "AND", "e.SAL", "BETWEEN", "s.LOSAL", "AND", "s.HISAL"})},
      {"SELECT * FROM EMP e INNER JOIN DEPT d ON d.DEPTNO = e.DEPTNO LEFT OUTER JOIN SALGRADE s ON s.GRADE = 1",
       three, S({"d.DEPTNO", "=", "e.DEPTNO", "AND", "s.GRADE", "=", "1"})},
      {"SELECT * FROM EMP e LEFT JOIN DEPT d ON d.DEPTNO = e.DEPTNO RIGHT JOIN SALGRADE s ON s.GRADE = 1 WHERE "
       "e.SAL > 0",
       three, S({"d.DEPTNO", "=", "e.DEPTNO", "AND", "s.GRADE", "=", "1", "e.SAL", ">", "0"})},
      {"SELECT * FROM EMP e FULL OUTER JOIN DEPT d ON d.DEPTNO = e.DEPTNO RIGHT OUTER JOIN SALGRADE s ON s.GRADE = 1",
       three, S({"d.DEPTNO", "=", "e.DEPTNO", "AND", "s.GRADE", "=", "1"})},
      {"SELECT * FROM EMP e FULL JOIN DEPT d ON d.DEPTNO = e.DEPTNO CROSS JOIN SALGRADE s", three,
       S({"d.DEPTNO", "=", "e.DEPTNO"})},
      {"SELECT * FROM EMP e CROSS JOIN DEPT d CROSS JOIN SALGRADE s WHERE e.SAL > 0", three, S({"e.SAL", ">", "0"})},
      {"SELECT * FROM EMP e NATURAL JOIN DEPT d NATURAL LEFT OUTER JOIN SALGRADE s", three, {}},
      {"SELECT * FROM EMP e JOIN DEPT d USING (DEPTNO) JOIN SALGRADE s ON e.SAL >= s.LOSAL", three,
       S({"e.SAL", ">=", "s.LOSAL"})},
      {"SELECT * FROM EMP e JOIN DEPT d USING ( DEPTNO, LOC ) LEFT JOIN SALGRADE s USING (GRADE)", three, {}},
      {"SELECT * FROM (EMP e JOIN DEPT d ON d.DEPTNO = e.DEPTNO) JOIN SALGRADE s ON s.GRADE = 1", three,
       S({"d.DEPTNO", "=", "e.DEPTNO", "AND", "s.GRADE", "=", "1"})},
      {"SELECT * FROM EMP e JOIN (DEPT d JOIN SALGRADE s ON s.GRADE = d.DEPTNO) ON d.DEPTNO = e.DEPTNO", three,
       S({"s.GRADE", "=", "d.DEPTNO", "AND", "d.DEPTNO", "=", "e.DEPTNO"})},
      {"SELECT * FROM ((EMP e CROSS JOIN DEPT d)) INNER JOIN SALGRADE s ON (s.GRADE = 1)", three,
       S({"(s.GRADE = 1)"})},
  };
  // Each statement runs in both modes. Tables are checked both times; condition tokens only in
  // strict mode.
  for (const auto& c : cases) {
    for (const bool strict : {true, false}) {
      SCOPED_TRACE(std::string(c.sql) + (strict ? " strict" : " lenient"));
      const Result r = parse(QString::fromUtf8(c.sql), strict);
      // No join form may raise in either mode.
      EXPECT_FALSE(r.raised);
      EXPECT_EQ(r.tables, c.tables);
      if (strict) {
        EXPECT_EQ(r.where, c.where);
      }
    }
  }
}

// The parser appends to the lists it is given and does not clear them, but it resets the view
// name.
TEST(ParseSQLStatement, AppendsToListsTheCallerPassed) {
  TkxParseList items, tables, order;
  QStringList where{QStringLiteral("kept")}, group, having;
  // A pre-seeded entry that must still be at index 0 after the parse.
  tables.Add(QStringLiteral("first"), QString());
  // Seeded with a value to show it is cleared at entry, not left as it was.
  QString view = QStringLiteral("old");
  EXPECT_EQ(ParseSQLStatement(QStringLiteral("SELECT a FROM t WHERE b = 1"), items, tables, order, where, group,
                              having, QString(), view),
            sqltSelect);
  EXPECT_EQ(view, QString());  // cleared at entry
  ASSERT_EQ(tables.Count(), 2);
  EXPECT_EQ(tables.GetObjectName(0), QStringLiteral("first"));
  EXPECT_EQ(tables.GetObjectName(1), QStringLiteral("t"));
  // "kept" stays first, followed by the new condition tokens.
  EXPECT_EQ(where, (QStringList{QStringLiteral("kept"), QStringLiteral("b"), QStringLiteral("="), QStringLiteral("1")}));
}

// Builds 20000 nested statements, none of them closed, and parses them in lenient mode. The call
// must return sqltSelect and collect one table per level, t0 through t19999.
TEST(ParseSQLStatement, LongChainOfNestedStatementsDoesNotExhaustTheStack) {
  QString sql;
  // Each level ends in "( " with a blank, the same form as the lenient nested-select case in the
  // table.
  for (int i = 0; i < 20000; ++i) sql += QStringLiteral("SELECT a FROM t%1 WHERE x IN ( ").arg(i);
  TkxParseList items, tables, order;
  QStringList where, group, having;
  QString view;
  EXPECT_EQ(ParseSQLStatement(sql, items, tables, order, where, group, having, QString(), view), sqltSelect);
  EXPECT_EQ(tables.Count(), 20000);
}

// Capacity grows only at the listed insertion counts. It grows by 4 up to 12, by 16 from 12 to 76,
// and then by a quarter of the current capacity rounded down: 76+19=95, 95+23=118.
TEST(TkxParseList, GrowthSteps) {
  TkxParseList l;
  EXPECT_EQ(l.Capacity(), 0);
  const struct {
    int insertion;
    int capacity;
  } grows[] = {{1, 4}, {5, 8}, {9, 12}, {13, 28}, {29, 44}, {45, 60}, {61, 76}, {77, 95}, {96, 118}};
  // Index of the next growth step expected in grows.
  int next = 0;
  for (int n = 1; n <= 96; ++n) {
    const int before = l.Capacity();
    // Add returns the new entry's index, which is the count before the add.
    EXPECT_EQ(l.Add(QString::number(n), QString()), n - 1);
    if (next < int(std::size(grows)) && grows[next].insertion == n) {
      EXPECT_EQ(l.Capacity(), grows[next].capacity) << n;
      ++next;
    } else {
      // Between growth steps the capacity must not change.
      EXPECT_EQ(l.Capacity(), before) << n;
    }
  }
  // All nine steps must have happened by the 96th insertion.
  EXPECT_EQ(next, int(std::size(grows)));
}

TEST(TkxParseList, Operations) {
  TkxParseList l;
  l.Add(QStringLiteral("a"), QStringLiteral("x"));
  l.Add(QStringLiteral("c"), QStringLiteral("z"));
  l.Insert(1, QStringLiteral("b"), QStringLiteral("y"));
  // Inserting at index 3 when Count is 3 appends. The same pair as index 0 is accepted again.
  l.Insert(3, QStringLiteral("a"), QStringLiteral("x"));  // duplicates allowed
  ASSERT_EQ(l.Count(), 4);
  EXPECT_EQ(l.GetObjectName(1), QStringLiteral("b"));
  // IndexOf returns the first match, so the duplicate at index 3 is not found.
  EXPECT_EQ(l.IndexOf(QStringLiteral("a"), QStringLiteral("x")), 0);
  EXPECT_EQ(l.IndexOf(QStringLiteral("A"), QStringLiteral("x")), -1);  // case-sensitive
  // A match needs both the name and the alias; "b" is stored with alias "y".
  EXPECT_EQ(l.IndexOf(QStringLiteral("b"), QStringLiteral("")), -1);
  l.SetAlias(1, QStringLiteral("yy"));
  l.SetObjectName(1, QStringLiteral("bb"));
  EXPECT_EQ(l.IndexOf(QStringLiteral("bb"), QStringLiteral("yy")), 1);
  const int cap = l.Capacity();
  l.Delete(0);
  EXPECT_EQ(l.Count(), 3);
  // Delete shifts later entries down and keeps the capacity.
  EXPECT_EQ(l.Capacity(), cap);
  EXPECT_EQ(l.GetObjectName(0), QStringLiteral("bb"));
  l.Clear();
  EXPECT_EQ(l.Count(), 0);
  // Clear, unlike Delete, drops the capacity to zero.
  EXPECT_EQ(l.Capacity(), 0);
}

// Every accessor checks its index and raises with the bad index in parentheses at the end of the
// message. Insert accepts 0 to Count; the others accept 0 to Count-1.
TEST(TkxParseList, BadIndexRaisesWithTheIndexInTheText) {
  TkxParseList l;
  l.Add(QStringLiteral("a"), QString());
  try {
    l.GetAlias(1);
    FAIL() << "no error";
  } catch (const EParseListIndexError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("リストのインデックスが範囲を超えています (1)"));
  }
  EXPECT_THROW(l.GetObjectName(-1), EParseListIndexError);
  EXPECT_THROW(l.SetAlias(1, QString()), EParseListIndexError);
  EXPECT_THROW(l.SetObjectName(5, QString()), EParseListIndexError);
  EXPECT_THROW(l.Delete(1), EParseListIndexError);
  EXPECT_THROW(l.Insert(2, QString(), QString()), EParseListIndexError);
  // Inserting at Count (here 1) is the one position past the end that is allowed.
  EXPECT_NO_THROW(l.Insert(1, QString(), QString()));
}
