// The runner's and the debugger's decisions without a window: names of the
// parameter tree, trees from ALL_ARGUMENTS rows as servers before and from
// 18c list them, the call block with its binds, the result text, the
// recompilation and its dependency walk, the stack and breakpoint rules.
#include <gtest/gtest.h>

#include <QDateTime>
#include <map>

#include "common/objtypes.h"
#include "editors/plsql/debuglogic.h"
#include "editors/plsql/runnerlogic.h"

namespace {

using namespace kx;
using namespace kx::plsql;
using db::FieldType;
using db::ParamType;

// Builds a parameter node. declType falls back to the type only when decl is empty and hasDecl is
// true: node("X", "NUMBER", ...) gets "NUMBER", while a VARRAY element built with hasDecl false
// gets "".
std::unique_ptr<ParamNode> node(const QString& name, const QString& type, int image, const QString& value = {},
                                const QString& decl = {}, bool hasDecl = true) {
  auto n = std::make_unique<ParamNode>();
  n->name = name;
  n->typeEntry = type;
  n->image = image;
  n->value = value;
  n->declType = decl.isEmpty() && hasDecl ? type : decl;
  n->hasDeclType = hasDecl;
  return n;
}

// Strips indentation so that whole call blocks can be compared line by line regardless of nesting
// depth.
QStringList trimmed(const QStringList& l) {
  QStringList o;
  for (const QString& s : l) o << s.trimmed();
  return o;
}

// Linear search by bind name; nullptr when the plan has no such bind, which the tests use to check
// that a bind is absent.
const BindSpec* bind(const CallPlan& p, const QString& name) {
  for (const auto& b : p.binds)
    if (b.name == name) return &b;
  return nullptr;
}

// Worked example 1: F in S.PKG called by another user.
ParamTree example1() {
  // Flat indexes 0 to 3 of these roots become the bind names ":0" to ":3" in the plans built from
  // this tree.
  ParamTree t;
  t.addRoot(node("RESULT", "NUMBER", imgResult));
  t.addRoot(node("A", "NUMBER", imgIn));
  t.addRoot(node("B", "VARCHAR2", imgOut));
  t.addRoot(node("C", "PL/SQL BOOLEAN", imgInOut, "true"));
  return t;
}

// Worked example 2: RUN_IT of the connected user.
ParamTree example2() {
  // Flat order: R 0, X 1, Y 2, V 3, its elements 4 and 5, O 6, N 7, TXT 8. The second element has
  // no value.
  ParamTree t;
  ParamNode* r = t.addRoot(node("R", "PL/SQL RECORD", imgInOut, {}, "PKG.T_REC"));
  r->add(node("X", "NUMBER", imgInOut, "5"));
  r->add(node("Y", "VARCHAR2", imgInOut, "abc", "VARCHAR2(10)"));
  ParamNode* v = t.addRoot(node("V", "VARRAY", imgIn, {}, "NUM_ARR"));
  v->add(node("1", "NUMBER", imgIn, "7", {}, false));
  v->add(node("2", "NUMBER", imgIn, {}, {}, false));
  ParamNode* o = t.addRoot(node("O", "S.MY_OBJ", imgInOut, {}, "OBJECT"));
  o->add(node("N", "NUMBER", imgInOut, {}, {}, false));
  o->add(node("TXT", "VARCHAR2(20)", imgInOut, {}, {}, false));
  return t;
}

// userName is compared with the schema. With "OTHER" against "S", the callee is written as
// S.PKG.F; with APP against APP, only RUN_IT is written.
CallContext ctx(const QString& schema, const QString& name, const QString& sub, const QString& user) {
  CallContext c;
  c.schema = schema;
  c.name = name;
  c.subProgram = sub;
  c.userName = user;
  return c;
}

// The names follow the pre-order index from flat(). The display name joins names with dots and
// shows a table element as "(i)". The variable path starts from the root's flat index: P_ARR at 7
// with element "2" gives "7(2)", while its display name is "P_ARR.2".
TEST(RunnerNames, DisplayNamesAndVariablePaths) {
  // 0 P_NUM, 1 P_REC(2 F1), 3 P_SCALAR(4), ... as a tree whose indexes match the examples
  ParamTree t;
  t.addRoot(node("RESULT", "NUMBER", imgResult));                              // 0
  ParamNode* rec = t.addRoot(node("P_REC", "PL/SQL RECORD", imgIn, {}, "T"));  // 1
  rec->add(node("F1", "NUMBER", imgIn));                                       // 2
  t.addRoot(node("P_X", "NUMBER", imgIn));                                     // 3
  ParamNode* tab = t.addRoot(node("P_TAB", "PL/SQL TABLE", imgIn, {}, "TT"));  // 4
  ParamNode* el = tab->add(node("", "PL/SQL RECORD", imgIn, {}, "R"));         // 5
  el->add(node("F", "NUMBER", imgIn));                                         // 6
  ParamNode* arr = t.addRoot(node("P_ARR", "VARRAY", imgIn, {}, "A"));         // 7
  arr->add(node("1", "NUMBER", imgIn, {}, {}, false));                         // 8
  arr->add(node("2", "NUMBER", imgIn, {}, {}, false));                         // 9
  const auto all = t.flat();
  ASSERT_EQ(all.size(), 10u);
  struct Row { int index; const char* display; const char* path; };
  const Row rows[] = {
      {0, "RESULT", "0"}, {2, "P_REC.F1", "1.F1"}, {3, "P_X", "3"}, {5, "P_TAB(i)", "4(i)"},
      {6, "P_TAB(i).F", "4(i).F"}, {9, "P_ARR.2", "7(2)"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(GetParamDisplayName(t, all[size_t(r.index)]), r.display) << r.index;
    EXPECT_EQ(GetParamVarName(t, all[size_t(r.index)]), r.path) << r.index;
  }
}

TEST(RunnerNames, PathsOfTheExamples) {
  // the examples' own indexes: 3, 3.F1, 4(i), 4(i).F, 5(2)
  ParamTree t;
  for (int i = 0; i < 3; ++i) t.addRoot(node(QString("A%1").arg(i), "NUMBER", imgIn));
  // index 3 is a record with F1 at 4; rebuild so that the table sits at 4 needs no child under 3
  ParamTree u;
  for (int i = 0; i < 3; ++i) u.addRoot(node(QString("A%1").arg(i), "NUMBER", imgIn));
  ParamNode* r3 = u.addRoot(node("P_REC", "PL/SQL RECORD", imgIn, {}, "T"));
  // A root's path is its own flat index, so a record placed fourth reads "3", and its field F1
  // reads "3.F1".
  EXPECT_EQ(GetParamVarName(u, r3), "3");
  ParamNode* f1 = r3->add(node("F1", "NUMBER", imgIn));
  EXPECT_EQ(GetParamVarName(u, f1), "3.F1");

  ParamTree w;
  for (int i = 0; i < 4; ++i) w.addRoot(node(QString("A%1").arg(i), "NUMBER", imgIn));
  ParamNode* tab = w.addRoot(node("P_TAB", "PL/SQL TABLE", imgIn, {}, "T"));
  ParamNode* el = tab->add(node("", "PL/SQL RECORD", imgIn, {}, "R"));
  ParamNode* f = el->add(node("F", "NUMBER", imgIn));
  // The table's element node has an empty name and shows as "(i)" after the table's index, 4.
  EXPECT_EQ(GetParamVarName(w, el), "4(i)");
  EXPECT_EQ(GetParamVarName(w, f), "4(i).F");

  ParamTree v;
  for (int i = 0; i < 5; ++i) v.addRoot(node(QString("A%1").arg(i), "NUMBER", imgIn));
  ParamNode* arr = v.addRoot(node("P_ARR", "VARRAY", imgIn, {}, "NA"));
  arr->add(node("1", "NUMBER", imgIn, {}, {}, false));
  ParamNode* e2 = arr->add(node("2", "NUMBER", imgIn, {}, {}, false));
  // A VARRAY element uses its name as a subscript in the path, but keeps the dotted form in the
  // display name.
  EXPECT_EQ(GetParamVarName(v, e2), "5(2)");
  EXPECT_EQ(GetParamDisplayName(v, e2), "P_ARR.2");
}

// Builds one ALL_ARGUMENTS row. Level 0 rows are the arguments; level 1 rows describe their fields
// or elements.
ArgumentRow arg(int pos, int seq, const QString& name, const QString& type, const QString& inOut, int level = 0,
                const QString& typeOwner = {}, const QString& typeName = {}, const QString& sub = {}) {
  ArgumentRow r;
  r.position = pos;
  r.sequence = seq;
  r.argumentName = name;
  r.dataType = type;
  r.inOut = inOut;
  r.dataLevel = level;
  r.typeOwner = typeOwner;
  r.typeName = typeName;
  r.typeSubname = sub;
  return r;
}

TreeSource source() {
  // Stands in for the dictionary lookups BuildParamTree calls. Only APP.NUM_ARR is a known VARRAY,
  // with limit 3 and NUMBER elements. Only MY_OBJ has attributes: N with precision 10 and scale 2,
  // TXT with length 20 and a char-used flag "B". The bool argument is ignored.
  TreeSource s;
  s.userName = "APP";
  s.varray = [](const QString& owner, const QString& name) -> std::optional<CollType> {
    if (owner == "APP" && name == "NUM_ARR") return CollType{3, "NUMBER"};
    return std::nullopt;
  };
  s.attributes = [](const ArgumentRow& r, bool) {
    std::vector<TypeAttr> out;
    if (r.typeName == "MY_OBJ") {
      out.push_back({"N", "NUMBER", QVariant(), QVariant(10), QVariant(2), {}});
      out.push_back({"TXT", "VARCHAR2", QVariant(20), QVariant(), QVariant(), "B"});
    }
    return out;
  };
  return s;
}

// The parts of a node the tree tests compare; depth counts the parent links up to a root.
struct Shape {
  QString name, type, value, decl;
  int image;
  int depth;
};
std::vector<Shape> shape(const ParamTree& t) {
  std::vector<Shape> out;
  for (const ParamNode* n : t.flat()) {
    int d = 0;
    for (const ParamNode* p = n->parent; p; p = p->parent) ++d;
    out.push_back({n->name, n->typeEntry, n->value, n->declType, n->image, d});
  }
  return out;
}

TEST(RunnerTree, RowsAsServersBefore18cListThem) {
  // A function returning NUMBER with a record (two fields), a VARRAY whose
  // element row ALL_ARGUMENTS also lists, an object whose attributes it also
  // lists, a nested table with its element row, and an IN argument after them.
  std::vector<ArgumentRow> rows{
      arg(0, 1, "", "NUMBER", "OUT"),
      arg(1, 2, "P_REC", "PL/SQL RECORD", "IN/OUT", 0, "APP", "PKG", "T_REC"),
      arg(1, 3, "X", "NUMBER", "IN/OUT", 1),
      arg(2, 4, "Y", "VARCHAR2", "IN/OUT", 1),
      arg(2, 5, "P_ARR", "VARRAY", "IN", 0, "APP", "NUM_ARR"),
      arg(1, 6, "", "NUMBER", "IN", 1),
      arg(3, 7, "P_OBJ", "OBJECT", "OUT", 0, "APP", "MY_OBJ"),
      arg(1, 8, "N", "NUMBER", "OUT", 1),
      arg(2, 9, "TXT", "VARCHAR2", "OUT", 1),
      arg(4, 10, "P_TAB", "TABLE", "IN", 0, "OTHER", "NAMES_T"),
      arg(1, 11, "", "VARCHAR2", "IN", 1),
      arg(5, 12, "P_LAST", "DATE", "IN", 0),
  };
  // rows[3] is Y, so its length appears in the declared type as VARCHAR2(10). rows[11] is P_LAST,
  // whose default becomes the starting value.
  rows[3].dataLength = 10;
  rows[11].defaultValue = "SYSDATE";
  ParamTree t;
  BuildParamTree(t, rows, source());
  const auto s = shape(t);
  // The row at position 0 with no name becomes RESULT. IN/OUT and OUT pick imgInOut and imgOut.
  // The VARRAY's single element row gives way to three elements "1" to "3", taken from the limit
  // of 3. MY_OBJ's attributes come from the source, not from the level 1 rows. The type owner is
  // dropped when it equals the user APP (PKG.T_REC, NUM_ARR) and kept otherwise (OTHER.NAMES_T).
  const std::vector<Shape> want{
      {"RESULT", "NUMBER", "", "NUMBER", imgResult, 0},
      {"P_REC", "PL/SQL RECORD", "", "PKG.T_REC", imgInOut, 0},
      {"X", "NUMBER", "", "NUMBER", imgInOut, 1},
      {"Y", "VARCHAR2", "", "VARCHAR2(10)", imgInOut, 1},
      {"P_ARR", "VARRAY", "", "NUM_ARR", imgIn, 0},
      {"1", "NUMBER", "", "", imgIn, 1},
      {"2", "NUMBER", "", "", imgIn, 1},
      {"3", "NUMBER", "", "", imgIn, 1},
      {"P_OBJ", "APP.MY_OBJ", "", "OBJECT", imgOut, 0},
      {"N", "NUMBER(10,2)", "", "", imgOut, 1},
      {"TXT", "VARCHAR2(20)", "", "", imgOut, 1},
      {"P_TAB", "TABLE", "", "OTHER.NAMES_T", imgIn, 0},
      {"P_LAST", "DATE", "SYSDATE", "DATE", imgIn, 0},
  };
  ASSERT_EQ(s.size(), want.size());
  for (size_t i = 0; i < s.size(); ++i) {
    EXPECT_EQ(s[i].name, want[i].name) << i;
    EXPECT_EQ(s[i].type, want[i].type) << i;
    EXPECT_EQ(s[i].value, want[i].value) << i;
    EXPECT_EQ(s[i].decl, want[i].decl) << i;
    EXPECT_EQ(s[i].image, want[i].image) << i;
    EXPECT_EQ(s[i].depth, want[i].depth) << i;
  }
}

TEST(RunnerTree, RowsFrom18cOneRowPerArgument) {
  // From 18c ALL_ARGUMENTS has one row per argument: a record shows no fields,
  // the VARRAY and object still get theirs from the type views.
  std::vector<ArgumentRow> rows{
      arg(1, 1, "P_REC", "PL/SQL RECORD", "IN", 0, "APP", "PKG", "T_REC"),
      arg(2, 2, "P_ARR", "VARRAY", "IN", 0, "APP", "NUM_ARR"),
      arg(3, 3, "P_OBJ", "OBJECT", "IN/OUT", 0, "APP", "MY_OBJ"),
      arg(4, 4, "P_N", "NUMBER", "IN", 0),
  };
  rows[3].defaultValue = "10";
  ParamTree t;
  BuildParamTree(t, rows, source());
  const auto s = shape(t);
  // Nine nodes: four roots, three VARRAY elements and two object attributes. The record has no
  // children because no field rows come with it.
  ASSERT_EQ(s.size(), 9u);
  EXPECT_EQ(t.roots.size(), 4u);
  EXPECT_TRUE(t.roots[0]->children.empty());
  EXPECT_EQ(t.roots[1]->children.size(), 3u);
  EXPECT_EQ(t.roots[2]->children.size(), 2u);
  // Object attributes take the direction of their argument, here IN/OUT.
  EXPECT_EQ(t.roots[2]->children[0]->image, imgInOut);
  EXPECT_EQ(t.roots[3]->value, "10");
  // with the record's fields unknown, the block declares the named type
  const CallPlan p = PrepareCall(t, ctx("APP", "RUN_IT", {}, "APP"), false);
  EXPECT_TRUE(p.lines.contains("  P0 PKG.T_REC;"));
}

TEST(RunnerTree, MissingVarrayTypeGivesNoElements) {
  std::vector<ArgumentRow> rows{arg(1, 1, "P_ARR", "VARRAY", "IN", 0, "APP", "GONE_ARR"), arg(1, 2, "", "NUMBER", "IN", 1),
                                arg(2, 3, "P_N", "NUMBER", "IN", 0)};
  ParamTree t;
  // The lookup finds no GONE_ARR, so the VARRAY gets no elements. Its level 1 row still does not
  // become a root, which leaves two roots, and the VARRAY keeps its declared type.
  BuildParamTree(t, rows, source());
  ASSERT_EQ(t.roots.size(), 2u);
  EXPECT_TRUE(t.roots[0]->children.empty());
  EXPECT_FALSE(t.roots[0]->hasDeclType == false);
  EXPECT_EQ(t.roots[1]->name, "P_N");
}

TEST(RunnerCall, WorkedExampleOne) {
  // canOpen is false because the result is a NUMBER, not a table.
  const CallPlan p = PrepareCall(example1(), ctx("S", "PKG", "F", "OTHER"), false);
  EXPECT_FALSE(p.canOpen);
  EXPECT_TRUE(p.warning.isEmpty());
  // A BOOLEAN cannot be bound, so C becomes the local P3, starting from "true". It is passed by
  // name and turned into 1, 0 or NULL in the integer bind :3 after the call. B, an OUT VARCHAR2,
  // gets a 65535 buffer, and the IN argument A is still bound as input/output.
  const QStringList want{"DECLARE",   "  P3 BOOLEAN := TRUE;", "BEGIN", "  :0 := S.PKG.F", "  (", "    :1,",
                         "    :2,",   "    P3",                "  );",
                         "  IF P3 IS NULL THEN :3 := NULL;", "  ELSIF P3 THEN :3 := 1;", "  ELSIF NOT P3 THEN :3 := 0;",
                         "  END IF;", "END;"};
  EXPECT_EQ(p.lines, want);
  ASSERT_EQ(p.binds.size(), 4u);
  struct B { const char* name; FieldType type; ParamType dir; int size; };
  const B binds[] = {{"0", FieldType::ftFloat, ParamType::ptResult, 0},
                     {"1", FieldType::ftFloat, ParamType::ptInputOutput, 0},
                     {"2", FieldType::ftWideString, ParamType::ptOutput, 65535},
                     {"3", FieldType::ftInteger, ParamType::ptInputOutput, 0}};
  for (const B& b : binds) {
    const BindSpec* got = bind(p, b.name);
    ASSERT_NE(got, nullptr) << b.name;
    EXPECT_EQ(got->type, b.type) << b.name;
    EXPECT_EQ(got->dir, b.dir) << b.name;
    EXPECT_EQ(got->size, b.size) << b.name;
  }
  // The BOOLEAN bind starts at 0 whatever the local holds.
  EXPECT_EQ(bind(p, "3")->value, QVariant(0));
  EXPECT_FALSE(bind(p, "1")->value.isValid());  // empty stays NULL
}

TEST(RunnerCall, WorkedExampleTwo) {
  const CallPlan p = PrepareCall(example2(), ctx("APP", "RUN_IT", {}, "APP"), false);
  // The record is declared as P0 and its fields are filled from :1 and :2. The VARRAY A3 is built
  // with a 0 for each element, then each element is assigned its literal, and the empty one
  // becomes NULL. The object A6 is built by its constructor from :7 and :8. Every bound field and
  // attribute is copied back after the call.
  const QStringList want{"DECLARE", "P0 PKG.T_REC;", "A3 NUM_ARR := NUM_ARR(", "0,", "0", ");", "A6 S.MY_OBJ;",
                         "BEGIN", "P0.X := :1;", "P0.Y := :2;", "A3(1) := 7;", "A3(2) := NULL;",
                         "A6 := S.MY_OBJ(:7, :8);", "RUN_IT", "(", "P0,", "A3,", "A6", ");", ":1 := P0.X;",
                         ":2 := P0.Y;", ":7 := A6.N;", ":8 := A6.TXT;", "END;"};
  EXPECT_EQ(trimmed(p.lines), want);
  // Declarations are indented two spaces and constructor arguments four, which the trimmed
  // comparison above hides.
  EXPECT_EQ(p.lines[1], "  P0 PKG.T_REC;");
  EXPECT_EQ(p.lines[3], "    0,");
  // no bind for the VARRAY or its elements; fields and attributes are bound
  EXPECT_EQ(bind(p, "3"), nullptr);
  EXPECT_EQ(bind(p, "4"), nullptr);
  ASSERT_NE(bind(p, "1"), nullptr);
  // The NUMBER text "5" is converted, so the bind holds the double 5.0 rather than the string.
  EXPECT_EQ(bind(p, "1")->value, QVariant(5.0));
  EXPECT_EQ(bind(p, "2")->value, QVariant("abc"));
  // an attribute whose type carries a size is bound as text
  EXPECT_EQ(bind(p, "8")->type, FieldType::ftWideString);
}

TEST(RunnerCall, NoArgumentsAndDebugEnding) {
  ParamTree t;
  // With no arguments, the block is only the call. The debug variant adds DBMS_DEBUG.DEBUG_OFF on
  // both the normal and the exception path, and an output bind that receives SQLERRM.
  const CallPlan p = PrepareCall(t, ctx("APP", "P", {}, "APP"), false);
  EXPECT_EQ(p.lines, (QStringList{"BEGIN", "  P;", "END;"}));
  EXPECT_TRUE(p.binds.empty());
  const CallPlan d = PrepareCall(t, ctx("APP", "P", {}, "APP"), true);
  EXPECT_EQ(d.lines, (QStringList{"BEGIN", "  P;", "  DBMS_DEBUG.DEBUG_OFF;", "  EXCEPTION", "    WHEN OTHERS THEN",
                                  "      :KX_DEBUG_ERROR := SQLERRM;", "      DBMS_DEBUG.DEBUG_OFF;", "END;"}));
  ASSERT_EQ(d.binds.size(), 1u);
  EXPECT_EQ(d.binds[0].name, "KX_DEBUG_ERROR");
  EXPECT_EQ(d.binds[0].dir, ParamType::ptOutput);
}

TEST(RunnerCall, TableFunctionQueryOrBlock) {
  ParamTree t;
  t.addRoot(node("RESULT", "TABLE", imgResult, {}, "NAMES_T"));
  t.addRoot(node("A", "NUMBER", imgIn, "1"));
  ParamNode* o = t.addRoot(node("O", "APP.MY_OBJ", imgIn, {}, "OBJECT"));
  o->add(node("N", "NUMBER", imgIn, "2", {}, false));
  // A table function whose arguments are all inputs is run as a query, with the object's
  // constructor written inline. The bind names keep flat indexes: A is 1, and N, under O at 2, is
  // 3.
  const CallPlan q = PrepareCall(t, ctx("APP", "PKG", "LIST", "APP"), true);
  EXPECT_TRUE(q.canOpen);
  EXPECT_EQ(q.lines, (QStringList{"SELECT * ", "  FROM TABLE(PKG.LIST(:1, APP.MY_OBJ(:3)))"}));
  EXPECT_EQ(bind(q, "KX_DEBUG_ERROR"), nullptr);  // a query takes no debug ending
  ParamTree u;
  u.addRoot(node("RESULT", "TABLE", imgResult, {}, "NAMES_T"));
  u.addRoot(node("B", "VARCHAR2", imgOut));
  // One OUT argument rules out the query, so the plan falls back to a block that declares the
  // result as P0 of the table type.
  const CallPlan b = PrepareCall(u, ctx("APP", "F", {}, "APP"), false);
  EXPECT_FALSE(b.canOpen);
  EXPECT_EQ(b.lines.value(1), "  P0 NAMES_T;");
}

TEST(RunnerCall, ValuesThatCannotBeBoundStopTheRun) {
  struct Case { const char* type; const char* value; bool ok; };
  // Each value is checked against its type before the run. "1O" has a letter O. BINARY_INTEGER
  // must be a whole number within the 32-bit signed range, so -2147483648 passes and 2147483648
  // fails. A DATE accepts a date with an optional time. An empty NUMBER stays NULL, and a quote in
  // VARCHAR2 needs no escaping because it is bound.
  const Case cases[] = {
      {"NUMBER", "1O", false},          {"NUMBER", "12.5", true},        {"NUMBER", "", true},
      {"BINARY_INTEGER", "2.5", false}, {"BINARY_INTEGER", "2147483648", false},
      {"BINARY_INTEGER", "-2147483648", true}, {"DATE", "2026/13/40", false},
      {"DATE", "2026/12/14", true},     {"DATE", "2026/12/14 10:20:30", true}, {"VARCHAR2", "it's", true},
  };
  for (const Case& c : cases) {
    ParamTree t;
    t.addRoot(node("P_V", c.type, imgIn, c.value));
    const CallPlan p = PrepareCall(t, ctx("APP", "P", {}, "APP"), false);
    EXPECT_EQ(p.warning.isEmpty(), c.ok) << c.type << " " << c.value;
    if (!c.ok) { EXPECT_TRUE(p.warning.contains("P_V")) << p.warning.toStdString(); }
  }
  ParamTree d;
  d.addRoot(node("P_D", "DATE", imgIn, "2026/12/14 10:20:30"));
  const CallPlan p = PrepareCall(d, ctx("APP", "P", {}, "APP"), false);
  // A DATE with a time is bound as a QDateTime that keeps the seconds.
  EXPECT_EQ(bind(p, "0")->value.toDateTime().toString("yyyy-MM-dd hh:mm:ss"), "2026-12-14 10:20:30");
}

TEST(RunnerCall, VarrayElementsAreLiteralsAndCalleeIsQuoted) {
  ParamTree t;
  // VARRAY elements are written into the block rather than bound. Text is quoted with its single
  // quote doubled, DATE text is written as an expression, and a NUMBER that does not parse is
  // refused with a warning naming "V.3".
  ParamNode* v = t.addRoot(node("V", "VARRAY", imgIn, {}, "NAMES_A"));
  v->add(node("1", "VARCHAR2", imgIn, "O'Brien", {}, false));
  v->add(node("2", "DATE", imgIn, "sysdate + 1", {}, false));
  v->add(node("3", "NUMBER", imgIn, "1; DROP TABLE X", {}, false));
  const CallPlan bad = PrepareCall(t, ctx("app", "P", {}, "APP"), false);
  EXPECT_TRUE(bad.warning.contains("V.3")) << bad.warning.toStdString();
  v->children[2]->value = "3";
  const CallPlan p = PrepareCall(t, ctx("app", "P", {}, "APP"), false);
  EXPECT_TRUE(p.lines.contains("  A0(1) := 'O''Brien';"));
  EXPECT_TRUE(p.lines.contains("  A0(2) := sysdate + 1;"));
  // The schema "app" differs from the user "APP", so the callee is qualified and, not being upper
  // case, quoted.
  EXPECT_TRUE(p.lines.contains("  \"app\".P"));
}

TEST(RunnerResult, ResultTexts) {
  ParamTree t = example1();
  // The getter answers by flat index. 42.0 shows as "42", an invalid QVariant as "(null)", and the
  // BOOLEAN's integer 1 as "TRUE". A blank line separates the values from the DBMS_OUTPUT section.
  std::map<int, QVariant> values{{0, 42.0}, {1, 1.0}, {2, QVariant()}, {3, 1}};
  const QStringList lines = ResultLines(
      t, [&](int i) -> std::optional<QVariant> { return values.count(i) ? std::optional(values[i]) : std::nullopt; },
      {}, {"line one", "line two"}, {});
  EXPECT_EQ(lines, (QStringList{"【 実行後パラメータ値 】", "RESULT : 42", "A : 1", "B : (null)", "C : TRUE", "",
                                "【 DBMS_OUTPUT 値 】", "line one", "line two"}));
  ParamTree u;
  u.addRoot(node("RESULT", "TABLE", imgResult, {}, "T"));
  u.addRoot(node("C", "CHAR", imgOut));
  // With no value for the table result, the no-records text is shown. The CHAR value loses its
  // trailing spaces. An empty DBMS_OUTPUT still gets its heading and a blank line, and the debug
  // error lines get a section of their own.
  const auto none = [](int i) -> std::optional<QVariant> {
    if (i == 1) return QVariant("ab   ");
    return std::nullopt;
  };
  EXPECT_EQ(ResultLines(u, none, {}, {}, {"ORA-01476: divisor is equal to zero"}),
            (QStringList{"【 実行後パラメータ値 】", "RESULT :", "(レコードが見つかりませんでした)", "", "C : ab", "",
                         "【 DBMS_OUTPUT 値 】", "", "【 デバッグ実行エラー 】", "ORA-01476: divisor is equal to zero"}));
  // An opened result set is shown under RESULT as tab-joined field names, then one tab-joined line
  // per row, with empty cells kept empty.
  TableRows rows;
  rows.open = true;
  rows.fields = QStringList{"A", "B"};
  rows.rows = {{"", "x"}, {"1", "2"}};
  EXPECT_EQ(ResultLines(u, nullptr, rows, {}, {}).mid(1, 5),
            (QStringList{"RESULT :", "A\tB", "\tx", "1\t2", ""}));
}

TEST(RunnerCompile, StatementsPerType) {
  struct Case { const char* type; QStringList want; };
  // At server version 190000, the types with a debug form give a plain statement and then a DEBUG
  // one. VIEW, the Java types, SYNONYM and MATERIALIZED VIEW give only the plain one, and SEQUENCE
  // gives none.
  const Case cases[] = {
      {"PACKAGE BODY", {"ALTER PACKAGE APP.PKG COMPILE BODY", "ALTER PACKAGE APP.PKG COMPILE DEBUG BODY"}},
      {"PACKAGE", {"ALTER PACKAGE APP.PKG COMPILE PACKAGE", "ALTER PACKAGE APP.PKG COMPILE DEBUG"}},
      {"PROCEDURE", {"ALTER PROCEDURE APP.PKG COMPILE", "ALTER PROCEDURE APP.PKG COMPILE DEBUG"}},
      {"FUNCTION", {"ALTER FUNCTION APP.PKG COMPILE", "ALTER FUNCTION APP.PKG COMPILE DEBUG"}},
      {"TYPE", {"ALTER TYPE APP.PKG COMPILE SPECIFICATION", "ALTER TYPE APP.PKG COMPILE DEBUG"}},
      {"TYPE BODY", {"ALTER TYPE APP.PKG COMPILE BODY", "ALTER TYPE APP.PKG COMPILE DEBUG BODY"}},
      {"TRIGGER", {"ALTER TRIGGER APP.PKG COMPILE", "ALTER TRIGGER APP.PKG COMPILE DEBUG"}},
      {"VIEW", {"ALTER VIEW APP.PKG COMPILE"}},
      {"JAVA CLASS", {"ALTER JAVA CLASS  APP.PKG COMPILE"}},
      {"JAVA SOURCE", {"ALTER JAVA SOURCE APP.PKG COMPILE"}},
      {"SYNONYM", {"ALTER SYNONYM APP.PKG COMPILE"}},
      {"MATERIALIZED VIEW", {"ALTER MATERIALIZED VIEW APP.PKG COMPILE"}},
      {"SEQUENCE", {}},
  };
  for (const Case& c : cases) {
    TCompileObject o;
    o.sOwner = "APP";
    o.sName = "PKG";
    o.sTypeName = c.type;
    EXPECT_EQ(CompileStatements(o, 190000), c.want) << c.type;
  }
  TCompileObject trg{0, "APP", "TRG", "TRIGGER", {}, {}};
  // At version 70200, the trigger yields only the DEBUG statement.
  EXPECT_EQ(CompileStatements(trg, 70200), QStringList{"ALTER TRIGGER APP.TRG COMPILE DEBUG"});
  TCompileObject odd{0, "app", "my pkg", "PROCEDURE", {}, {}};
  // Lower-case or spaced names are quoted in the statement.
  EXPECT_EQ(CompileStatements(odd, 190000).first(), "ALTER PROCEDURE \"app\".\"my pkg\" COMPILE");
}

TEST(RunnerCompile, DependencyWalkDepthFirstAndCycleEnds) {
  // APP.PKG body uses APP.UTIL (package) and APP.LOGGER; UTIL's body uses
  // APP.PKG again (a cycle) and APP.CONSTS. The dictionary query itself
  // leaves out SYS, SYSTEM, SYSMAN and PUBLIC.
  std::map<QString, std::vector<Dependency>> deps{
      {"APP.PKG.PACKAGE BODY", {{"APP", "PKG", "PACKAGE"}, {"APP", "UTIL", "PACKAGE"}, {"APP", "LOGGER", "PROCEDURE"}}},
      {"APP.UTIL.PACKAGE BODY", {{"APP", "UTIL", "PACKAGE"}, {"APP", "PKG", "PACKAGE"}, {"APP", "CONSTS", "PACKAGE"}}},
      {"APP.CONSTS.PACKAGE BODY", {{"APP", "CONSTS", "PACKAGE"}}},
  };
  int calls = 0;
  // The query function counts its calls; the bound below shows that the cycle back to APP.PKG ends
  // the walk instead of repeating it.
  DependencyFn q = [&](const QString& o, const QString& n, const QString& t) {
    ++calls;
    return deps[o + "." + n + "." + t];
  };
  TCompileObject root{0, "APP", "PKG", "PACKAGE BODY", {}, {}};
  TAryCompileObj list{root};
  CollectDependencies(q, root, list);
  QStringList got;
  for (const auto& o : list) got << QString("%1 %2 %3").arg(o.nRefLevel).arg(o.sName, o.sTypeName);
  // PKG PACKAGE is listed but not expanded, because PKG's body is already in the list. UTIL's body
  // comes in at level 1, its specification and CONSTS at level 2, and LOGGER at level 1 after
  // UTIL's whole branch, so the walk is depth-first.
  EXPECT_EQ(got, (QStringList{"0 PKG PACKAGE BODY", "1 PKG PACKAGE", "1 UTIL PACKAGE BODY", "2 UTIL PACKAGE",
                              "2 CONSTS PACKAGE BODY", "3 CONSTS PACKAGE", "1 LOGGER PROCEDURE"}));
  EXPECT_LT(calls, 20);
  QStringList order;
  // Deeper entries are compiled first, so the deepest, CONSTS PACKAGE, leads and the level 0 root
  // comes last.
  for (const auto& o : CompileOrder(list)) order << o.sName + " " + o.sTypeName;
  EXPECT_EQ(order.first(), "CONSTS PACKAGE");
  EXPECT_EQ(order.last(), "PKG PACKAGE BODY");
  EXPECT_TRUE(DependencyQuery().contains("REFERENCED_OWNER NOT IN('SYS', 'SYSTEM', 'SYSMAN', 'PUBLIC')"));
}

TEST(RunnerQueries, SubProgramsSortByNameThenOverloadNumber) {
  QList<SubProgram> s{{"P", "10"}, {"P", "2"}, {"A", ""}, {"P", "1"}};
  // Overloads sort as numbers, so "2" comes before "10", and a sub-program with no overload ("A")
  // sorts first by name.
  SortSubPrograms(s);
  EXPECT_EQ(SubProgramNames(s), (QStringList{"A", "P", "P", "P"}));
  EXPECT_EQ(s[1].overload, "1");
  EXPECT_EQ(s[2].overload, "2");
  EXPECT_EQ(s[3].overload, "10");
  // From version 190000 on, the overload is written into the SQL as a literal; without an overload
  // there is no OVERLOAD clause at all.
  const ArgumentQuery q = BuildArgumentQuery(190000, "APP", "PKG", &s[3]);
  EXPECT_TRUE(q.sql.contains("AND OBJECT_NAME = 'P' AND SEQUENCE > 0 AND OVERLOAD = '10' ORDER BY SEQUENCE"))
      << q.sql.toStdString();
  const ArgumentQuery one = BuildArgumentQuery(190000, "APP", "PKG", &s[0]);
  EXPECT_FALSE(one.sql.contains("OVERLOAD ="));
  // At version 110200 the overload is a bind instead. s[2] after sorting is P with overload "2",
  // the last bind pair.
  const ArgumentQuery old = BuildArgumentQuery(110200, "APP", "PKG", &s[2]);
  EXPECT_TRUE(old.sql.contains("AND OVERLOAD = :OVERLOAD"));
  EXPECT_EQ(old.binds.last(), qMakePair(QString("OVERLOAD"), QString("2")));
  // The quote in the name is doubled inside the literal.
  EXPECT_TRUE(SubProgramQuery(190000, "APP", "O'K", otPackage).contains("OBJECT_NAME     = 'O''K'"));
}

// ---------------------------------------------------------------- debugger

TEST(DebugStack, FollowingCallsAndReturns) {
  // Index 0 is the anonymous block at depth 1. With StackDepth 4 and one entry known, indexes 1
  // and 2 are filled with the unknown marker and the unit goes at index 3.
  TDepthList d;
  d.Add(1, "", "");
  TRInfo r;
  r.PRG_Namespace = 2;
  r.PRG_Owner = "APP";
  r.PRG_Name = "PKG";
  r.StackDepth = 4;  // two levels deeper than known: one unknown entry
  // Count 1 < 4: entries up to depth-1 unknown, then the unit
  StackStep s = FollowStack(d, r);
  EXPECT_TRUE(s.reload);
  ASSERT_EQ(d.Count(), 4);
  EXPECT_EQ(d.GetSchema(1), "<不明>");
  EXPECT_EQ(d.GetObjectName(2), "<不明>");
  EXPECT_EQ(d.GetObjectName(3), "PKG");
  const QStringList log = DebugLogLines(r, d);
  EXPECT_EQ(log.mid(10), (QStringList{"<コールスタック情報>", "  <不明>.<不明>", "    <不明>.<不明>", "      APP.PKG"}));
  EXPECT_EQ(log[1], "Namespace  : 2");
  // same unit at the same depth: no reload
  EXPECT_FALSE(FollowStack(d, r).reload);
  // another unit at the same depth: reload
  r.PRG_Name = "OTHER";
  EXPECT_TRUE(FollowStack(d, r).reload);
  // a return to depth 2
  r.StackDepth = 2;
  r.PRG_Name = "CALLER";
  // A return to depth 2 trims the list to two entries and puts the new unit in the last one.
  EXPECT_TRUE(FollowStack(d, r).reload);
  ASSERT_EQ(d.Count(), 2);
  EXPECT_EQ(d.GetObjectName(1), "CALLER");
  // back in the anonymous block: cleared, one break_next_line
  r.PRG_Name.clear();
  // An empty program name means control is back in the anonymous block. The first such step clears
  // the list and asks for a step out; the next, with the list already empty, reports stopped.
  s = FollowStack(d, r);
  EXPECT_TRUE(s.stepOut);
  EXPECT_EQ(d.Count(), 0);
  s = FollowStack(d, r);
  EXPECT_FALSE(s.stepOut);
  EXPECT_TRUE(s.stopped);
  // the program ran to its end from inside a unit: the stack is cleared and
  // nothing more is sent (the next CONTINUE would wait for another program)
  d.Add(1, "", "");
  d.Add(1, "APP", "PROC");
  // A terminated run at depth 0 clears the list and stops, without a step out.
  r.Terminated = 1;
  r.StackDepth = 0;
  s = FollowStack(d, r);
  EXPECT_FALSE(s.stepOut);
  EXPECT_TRUE(s.stopped);
  EXPECT_EQ(d.Count(), 0);
}

TEST(DebugStack, ListIndexErrorsAndGrowth) {
  TDepthList d;
  // Indexes are checked, so deleting from an empty list throws std::out_of_range.
  EXPECT_THROW(d.Delete(0), std::out_of_range);
  for (int i = 0; i < 5; ++i) d.Add(1, "S", QString::number(i));
  // Five additions leave a capacity of 8, and Clear gives the storage back, leaving a capacity of
  // 0.
  EXPECT_EQ(d.Capacity(), 8);
  d.Insert(0, 2, "X", "FIRST");
  EXPECT_EQ(d.GetObjectName(0), "FIRST");
  EXPECT_EQ(d.GetObjectName(1), "0");
  try {
    d.GetSchema(6);
    FAIL();
  } catch (const std::out_of_range& e) {
    // The exception text carries the bad index, here 6 in a list of six entries.
    EXPECT_EQ(QString::fromStdString(e.what()), "リストのインデックスが範囲を超えています (6)");
  }
  d.Clear();
  EXPECT_EQ(d.Capacity(), 0);
}

TEST(DebugBreakpoints, ListingParser) {
  // Entries look like "N. NAME, Line L [...]", separated by CRLF, LF or a lone CR, with spaces
  // allowed around the parts. Lines that do not match, such as "2. unused" and the empty one, are
  // skipped. A non-numeric number or line gives -1 but keeps the entry. Parsing ends at the "No
  // breakpoints currently set" line, so the "9." entry after it is never read.
  const QString listing =
      "1. PKG, Line 12 [depth 1]\r\n"
      "2. unused\n"
      "\n"
      "  3.  GET_DNAME , Line  4 [x]\r"
      "x. PKG, Line y [z]\n"
      "No breakpoints currently set\n"
      "9. PKG, Line 1 []";
  const TBreakpoints b = ParseBreakpointListing(listing);
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].nBreakpointNo, 1);
  EXPECT_EQ(b[0].sProgramName, "PKG");
  EXPECT_EQ(b[0].nLine, 11);
  EXPECT_EQ(b[1].nBreakpointNo, 3);
  EXPECT_EQ(b[1].sProgramName, "GET_DNAME");
  EXPECT_EQ(b[1].nLine, 3);
  EXPECT_EQ(b[2].nBreakpointNo, -1);
  EXPECT_EQ(b[2].nLine, -1);
  EXPECT_TRUE(ParseBreakpointListing("No breakpoints currently set\n1. PKG, Line 2 [").empty());
}

TEST(DebugBreakpoints, KeysAreTuples) {
  BreakList l;
  // "PKG"+"APP1"+"1" and "PKG"+"APP"+"11" read alike when joined
  l.add({"PKG", "APP1", "", 1}, 7);
  EXPECT_TRUE(l.contains({"PKG", "APP1", "", 1}));
  EXPECT_FALSE(l.contains({"PKG", "APP", "", 11}));
  EXPECT_FALSE(l.contains({"PKG", "APP1", "", 2}));
  EXPECT_EQ(l.numberOf({"PKG", "APP1", "", 1}), 7);
  l.remove({"PKG", "APP1", "", 1});
  EXPECT_EQ(l.count(), 0);
}

TEST(DebugValues, ResultCodesAndMessages) {
  // Only the breakpoint codes 12 and 16 carry a message; 0 gives an empty one.
  EXPECT_EQ(SetBreakpointMessage(12), "この行にブレークポイントは設定できません。");
  EXPECT_EQ(SetBreakpointMessage(16), "該当するプログラムユニットが存在しません。");
  EXPECT_EQ(SetBreakpointMessage(0), "");
  struct Case { int rc; const char* frame; const char* pkg; bool next; };
  // The frame and package texts differ only for code 17. Codes 17 and 3 make the caller try the
  // next place.
  const Case cases[] = {
      {5, "指定した値を設定できません。", "指定した値を設定できません。", false},
      {6, "変数はNOT NULLで指定されているため、NULLは設定できません。", "変数はNOT NULLで指定されているため、NULLは設定できません。", false},
      {7, "値が正しくありません。 ", "値が正しくありません。 ", false},
      {8, "エラーが発生しました。 ", "エラーが発生しました。 ", false},
      {11, "代入文をスカラーに変換できません。", "代入文をスカラーに変換できません。", false},
      {17, "その変数に値を書き込むことはできません。", "その変数には値を設定できません。", true},
      {0, "", "", false},
      {3, "", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SetValueMessage(c.rc, false), c.frame) << c.rc;
    EXPECT_EQ(SetValueMessage(c.rc, true), c.pkg) << c.rc;
    EXPECT_EQ(SetValueTriesNext(c.rc), c.next) << c.rc;
  }
  QString s, u;
  // The frame splits at the dot into schema and unit; with no dot, the schema is empty.
  SplitFrame("APP.PKG", s, u);
  EXPECT_EQ(s + "|" + u, "APP|PKG");
  SplitFrame("PKG", s, u);
  EXPECT_EQ(s + "|" + u, "|PKG");
}

TEST(DebugValues, LoadVariablesRules) {
  // rows of deeper frames go; a package variable already listed counts as
  // belonging to the current depth; names found in neither frame are not shown
  std::vector<WatchRow> rows{{"3", "DEEP", "1"}, {"2", "KEEP", "x"}, {"APP.PKG", "G_COUNT", "4"}, {"9", "MINE", "?"}};
  std::vector<QString> asked;
  GetValueFn get = [&](const QString& frame, const QString& name, QString& value) {
    asked.push_back(frame + ":" + name);
    if (frame == "2" && name == "P_DEPTNO") { value = "10"; return 0; }
    if (frame == "2" && name == "V_NAME") { value = "(null)"; return 32; }
    if (frame == "APP.PKG" && name == "G_TOTAL") { value = "7"; return 0; }
    value = kNotReadable;
    return 1;
  };
  // Names are split at the double quote, and blanks between them are discarded.
  const QStringList names = SplitVariableNames({"P_DEPTNO\"V_NAME\"", "G_COUNT\"G_TOTAL\"  \"NOPE\""});
  LoadVariableRows(rows, 2, "APP.PKG", names, get);
  QStringList got;
  for (const auto& r : rows) got << r.frame + "|" + r.name + "|" + r.value;
  EXPECT_EQ(got, (QStringList{"2|KEEP|x", "APP.PKG|G_COUNT|4", "2|P_DEPTNO|10", "2|V_NAME|(null)", "APP.PKG|G_TOTAL|7"}));
  // G_COUNT is already listed under the package, so it is never looked up in frame 2.
  EXPECT_EQ(std::count(asked.begin(), asked.end(), QString("2:G_COUNT")), 0);
  // From version 190000, the names come from declarations filtered by package and sub-program; at
  // 110200 they come from SYS.ORA_KGLR7_IDL_CHAR.
  EXPECT_TRUE(VariableNameQuery(190000, true).contains("AND PACKAGE_NAME = :NAME AND OBJECT_NAME = :SUBNAME "));
  EXPECT_TRUE(VariableNameQuery(190000, false).endsWith("USAGE = 'DECLARATION'ORDER BY LINE, COL)"));
  EXPECT_TRUE(VariableNameQuery(110200, false).startsWith("SELECT PIECE FROM SYS.ORA_KGLR7_IDL_CHAR"));
}

}  // namespace

namespace {

// An IN argument with a default left empty is left out so that the
// program's default applies (DEFAULT_VALUE is reserved: the value box starts
// empty); the arguments after it go by name. A value typed, an OUT argument
// or an argument without a default is passed as before.
TEST(RunnerCall, EmptyDefaultedArgumentsAreLeftOut) {
  // Marks a node as having a default in the program.
  auto defaulted = [](std::unique_ptr<ParamNode> n) {
    n->defaulted = true;
    return n;
  };
  ParamTree t;
  t.addRoot(node("RESULT", "VARCHAR2", imgResult));
  t.addRoot(defaulted(node("P_PREFIX", "VARCHAR2", imgIn)));
  t.addRoot(node("P_NAME", "VARCHAR2", imgIn, "KING"));
  t.addRoot(defaulted(node("P_UPPER", "PL/SQL BOOLEAN", imgIn)));
  t.addRoot(defaulted(node("P_COUNT", "NUMBER", imgIn, "3")));
  t.addRoot(defaulted(node("p_note", "VARCHAR2", imgInOut)));
  const CallPlan p = PrepareCall(t, ctx("APP", "GREET", {}, "APP"), false);
  ASSERT_TRUE(p.warning.isEmpty());
  // P_PREFIX and P_UPPER are defaulted and empty, so they are left out and no local P3 is declared
  // for the BOOLEAN. The arguments after the first gap go by name. P_COUNT passes because it has a
  // value, and the IN/OUT p_note passes with its lower-case name quoted. Bind names keep their
  // flat indexes: 2, 4, 5.
  EXPECT_EQ(trimmed(p.lines), (QStringList{"BEGIN", ":0 := GREET", "(", "P_NAME => :2,", "P_COUNT => :4,",
                                           "\"p_note\" => :5", ");", "END;"}));
  EXPECT_EQ(bind(p, "1"), nullptr);
  EXPECT_EQ(bind(p, "3"), nullptr);
  ASSERT_NE(bind(p, "5"), nullptr);
  // nothing left out: positions as before
  t.roots[1]->value = "Dear";
  t.roots[3]->value = "1";
  const CallPlan all = PrepareCall(t, ctx("APP", "GREET", {}, "APP"), false);
  EXPECT_EQ(trimmed(all.lines), (QStringList{"DECLARE", "P3 BOOLEAN := TRUE;", "BEGIN", ":0 := GREET", "(", ":1,",
                                             ":2,", "P3,", ":4,", ":5", ");", "IF P3 IS NULL THEN :3 := NULL;",
                                             "ELSIF P3 THEN :3 := 1;", "ELSIF NOT P3 THEN :3 := 0;", "END IF;", "END;"}));
  // the argument query asks for DEFAULTED where the view has it (11.2 on)
  EXPECT_TRUE(BuildArgumentQuery(110200, "APP", "GREET", nullptr).sql.contains("CHAR_USED, DEFAULTED FROM ALL_ARGUMENTS"));
  // Below 11.2 the query leaves out DEFAULTED and ends with CHAR_USED.
  EXPECT_TRUE(BuildArgumentQuery(100200, "APP", "GREET", nullptr).sql.contains("CHAR_USED FROM ALL_ARGUMENTS"));
}

}  // namespace
