/*
 * Turns ALL_ARGUMENTS rows into a tree of parameter nodes and turns that tree into a runnable
 * call. The call is either a SELECT over a table function or an anonymous PL/SQL block, with one
 * bind per numeric placeholder. Every generated name and bind comes from a node's position in the
 * tree's pre-order walk, so the tree must not change between PrepareCall and reading values back
 * through ResultLines. The file also builds the dictionary queries that feed the tree. It also
 * makes the recompilation statements, walks dependencies recursively, and orders them deepest
 * first.
 */
#include "editors/plsql/runnerlogic.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <limits>

#include "common/dicthelpers.h"
#include "common/kxutils.h"
#include "common/objtypes.h"

namespace kx::plsql {

namespace {

// Data type names as ALL_ARGUMENTS reports them; node typeEntry values are compared against these,
// and kObject also against declType.
const QString kBool = QStringLiteral("PL/SQL BOOLEAN");
const QString kRecord = QStringLiteral("PL/SQL RECORD");
const QString kPlTable = QStringLiteral("PL/SQL TABLE");
const QString kTable = QStringLiteral("TABLE");
const QString kVarray = QStringLiteral("VARRAY");
const QString kObject = QStringLiteral("OBJECT");

// Types that the call reaches through a local P variable instead of a bind (see argText in
// PrepareCall).
bool isPlsqlOnly(const QString& t) { return t == kBool || t == kRecord || t == kPlTable || t == kTable; }
// Types whose values live in their children; their own value is never bound or assigned. VARRAY is
// composite but not PL/SQL-only, so it gets an A variable instead of a P variable.
bool isComposite(const QString& t) { return t == kRecord || t == kPlTable || t == kTable || t == kVarray; }
// BuildParamTree sets declType to OBJECT for object rows; for such a node typeEntry holds the type
// name instead.
bool isObjectNode(const ParamNode* n) { return n->hasDeclType && n->declType == kObject; }

// Pre-order, depth first: a node comes before its children. This order defines absoluteIndex and
// so every bind name.
void flatten(const std::vector<std::unique_ptr<ParamNode>>& nodes, std::vector<ParamNode*>& out) {
  for (const auto& n : nodes) {
    out.push_back(n.get());
    flatten(n->children, out);
  }
}

// Used wherever a value goes into SQL text as a quoted literal instead of a bind.
QString runnerLit(const QString& s) { return QuoteLiteral(s); }

}  // namespace

// Sets the back-pointer that the name builders and BuildParamTree walk upward. The returned
// pointer stays valid while the tree owns the node.
ParamNode* ParamNode::add(std::unique_ptr<ParamNode> n) {
  n->parent = this;
  children.push_back(std::move(n));
  return children.back().get();
}

ParamNode* ParamTree::addRoot(std::unique_ptr<ParamNode> n) {
  n->parent = nullptr;
  roots.push_back(std::move(n));
  return roots.back().get();
}

// Rebuilt on each call; nothing is cached.
std::vector<ParamNode*> ParamTree::flat() const {
  std::vector<ParamNode*> out;
  flatten(roots, out);
  return out;
}

// Linear search in a fresh flat list, so each call costs a full walk; -1 when the node is not in
// this tree. For roots A (children x, y) and B, the indexes are A=0, x=1, y=2, B=3.
int ParamTree::absoluteIndex(const ParamNode* n) const {
  const auto all = flat();
  const auto it = std::find(all.begin(), all.end(), n);
  return it == all.end() ? -1 : int(it - all.begin());
}

// Joins names from the root down with dots. Unnamed nodes (collection elements) show as "(i)", and
// ".(i)" is collapsed so the element reads as a subscript. Example: field ID under an unnamed
// element of P_TAB gives "ID", then "(i).ID", then "P_TAB.(i).ID", and finally "P_TAB(i).ID".
QString GetParamDisplayName(const ParamTree&, const ParamNode* n) {
  QString s = n->name.isEmpty() ? QStringLiteral("(i)") : n->name;
  for (const ParamNode* p = n->parent; p; p = p->parent)
    s = (p->name.isEmpty() ? QStringLiteral("(i).") : p->name + QLatin1Char('.')) + s;
  return s.replace(QLatin1String(".(i)"), QLatin1String("(i)"));
}

// Like the display name, but a root is named by its absolute index, so block variables become P0,
// A3 and so on. A root VARRAY wraps its element path as a subscript. Example: element "1" of a
// root VARRAY at index 2 gives "2(1)", used as A2(1). Field ID under the element of a root table
// at index 0 gives "0.(i).ID", which becomes "0(i).ID".
QString GetParamVarName(const ParamTree& tree, const ParamNode* n) {
  QString s;
  if (n->name.isEmpty()) s = QStringLiteral("(i)");
  else if (n->parent) s = n->name;
  else s = QString::number(tree.absoluteIndex(n));
  for (const ParamNode* p = n->parent; p; p = p->parent) {
    if (p->name.isEmpty()) s = QStringLiteral("(i).") + s;
    else if (p->parent) s = p->name + QLatin1Char('.') + s;
    else if (p->typeEntry == kVarray) s = QString::number(tree.absoluteIndex(p)) + QLatin1Char('(') + s + QLatin1Char(')');
    else s = QString::number(tree.absoluteIndex(p)) + QLatin1Char('.') + s;
  }
  return s.replace(QLatin1String(".(i)"), QLatin1String("(i)"));
}

// ---------------------------------------------------------------- dictionary

QString SubProgramQuery(int dbVer, const QString& schema, const QString& name, int objType) {
  // Older servers list the subprograms from ALL_ARGUMENTS, grouped per overload. The owner is left
  // as the :OWNER bind for the caller to set; schema and objType are not used in this branch.
  if (dbVer < 120100)
    return QStringLiteral("SELECT OBJECT_NAME, OVERLOAD FROM ALL_ARGUMENTS WHERE OWNER = :OWNER AND PACKAGE_NAME = ") +
           runnerLit(name) + QStringLiteral(" GROUP BY OBJECT_NAME, OVERLOAD ORDER BY OBJECT_NAME");
  // Newer servers read ALL_PROCEDURES. The pieces are joined with no separator, so each piece
  // carries its own leading space or comma.
  QStringList f;
  auto add = [&f](const QString& s) { f << QStringLiteral(" ") + s; };
  auto comma = [&f](const QString& s) { f << QStringLiteral(",") + s; };
  f << QStringLiteral("SELECT CASE");
  add(QStringLiteral("         WHEN OBJECT_TYPE = ") + runnerLit(QStringLiteral("PACKAGE")) + QStringLiteral(" THEN PROCEDURE_NAME"));
  add(QStringLiteral("         ELSE OBJECT_NAME"));
  add(QStringLiteral("       END OBJECT_NAME"));
  comma(QStringLiteral("       OVERLOAD"));
  add(QStringLiteral("FROM   ALL_PROCEDURES"));
  add(QStringLiteral("WHERE  OWNER           = ") + runnerLit(schema));
  add(QStringLiteral("AND    OBJECT_NAME     = ") + runnerLit(name));
  // For a package (spec or body) the member rows are listed; the package's own row has a null
  // PROCEDURE_NAME and is excluded.
  if (objType == otPackage || objType == otPackageBody) {
    add(QStringLiteral("AND    OBJECT_TYPE     = ") + runnerLit(QStringLiteral("PACKAGE")));
    add(QStringLiteral("AND    PROCEDURE_NAME  IS NOT NULL"));
  } else {
    add(QStringLiteral("AND    OBJECT_TYPE     = ") + runnerLit(GetObjectTypeName(objType)));
  }
  add(QStringLiteral("GROUP"));
  add(QStringLiteral("BY     OBJECT_NAME"));
  comma(QStringLiteral("       PROCEDURE_NAME"));
  comma(QStringLiteral("       OBJECT_TYPE"));
  comma(QStringLiteral("       OVERLOAD"));
  add(QStringLiteral("ORDER"));
  add(QStringLiteral("BY     OBJECT_NAME"));
  comma(QStringLiteral("       PROCEDURE_NAME"));
  return f.join(QString());
}

// Orders by name, then by overload. Non-numeric overloads, including empty ones, come first;
// numeric ones compare as numbers. Example: "", "10", "2" sorts to "", "2", "10". The stable sort
// keeps equal entries in their input order.
void SortSubPrograms(QList<SubProgram>& items) {
  std::stable_sort(items.begin(), items.end(), [](const SubProgram& a, const SubProgram& b) {
    if (a.name != b.name) return a.name < b.name;
    bool oka = false, okb = false;
    const qlonglong x = a.overload.toLongLong(&oka), y = b.overload.toLongLong(&okb);
    if (oka != okb) return !oka;  // no number first
    return oka ? x < y : a.overload < b.overload;
  });
}

// One entry per item, so an overloaded name appears once per overload.
QStringList SubProgramNames(const QList<SubProgram>& items) {
  QStringList out;
  for (const auto& s : items) out << s.name;
  return out;
}

// The column order is fixed for the reader of the result. On older servers, constant placeholders
// take the place of missing columns. DEFAULTED is appended only from 110200, so it is present only
// on those servers. A non-null sub selects a package member, otherwise a standalone program. Older
// servers get :OWNER/:SUBNAME/:NAME/:OVERLOAD binds returned in binds; newer servers get literals.
ArgumentQuery BuildArgumentQuery(int dbVer, const QString& schema, const QString& name, const SubProgram* sub) {
  ArgumentQuery q;
  q.sql = QStringLiteral(
      "SELECT POSITION, SEQUENCE, ARGUMENT_NAME, DATA_TYPE, DEFAULT_VALUE, IN_OUT, DATA_LEVEL, DATA_LENGTH, "
      "DATA_PRECISION, DATA_SCALE, ");
  // The placeholders keep TYPE_OWNER, TYPE_NAME, TYPE_SUBNAME and CHAR_USED at the same positions
  // on every version.
  q.sql += dbVer >= 80000 ? QStringLiteral("TYPE_OWNER, TYPE_NAME, TYPE_SUBNAME, ") : QStringLiteral("' ', ' ', ' ', ");
  q.sql += dbVer >= 90000 ? QStringLiteral("CHAR_USED") : QStringLiteral("' '");
  // whether an argument has a default: DEFAULT_VALUE is reserved and stays empty
  if (dbVer >= 110200) q.sql += QStringLiteral(", DEFAULTED");
  q.sql += QStringLiteral(" FROM ALL_ARGUMENTS ");
  const bool old = dbVer < 120100;
  if (sub) {
    if (old) {
      q.sql += QStringLiteral("WHERE OWNER = :OWNER AND PACKAGE_NAME = ") + runnerLit(name) +
               QStringLiteral(" AND OBJECT_NAME = :SUBNAME AND SEQUENCE > 0 ");
      q.binds << qMakePair(QStringLiteral("OWNER"), schema) << qMakePair(QStringLiteral("SUBNAME"), sub->name);
      // An empty overload adds no filter, so every overload of the name would match.
      if (!sub->overload.isEmpty()) {
        q.sql += QStringLiteral("AND OVERLOAD = :OVERLOAD ");
        q.binds << qMakePair(QStringLiteral("OVERLOAD"), sub->overload);
      }
    } else {
      q.sql += QStringLiteral("WHERE OWNER = ") + runnerLit(schema) + QStringLiteral(" AND PACKAGE_NAME = ") +
               runnerLit(name) + QStringLiteral(" AND OBJECT_NAME = ") + runnerLit(sub->name) +
               QStringLiteral(" AND SEQUENCE > 0 ");
      if (!sub->overload.isEmpty()) q.sql += QStringLiteral("AND OVERLOAD = ") + runnerLit(sub->overload) + QLatin1Char(' ');
    }
  } else if (old) {
    // A standalone program has no package, or the dictionary lists its own name as the package
    // name.
    q.sql += QStringLiteral(
        "WHERE OWNER = :OWNER AND (PACKAGE_NAME IS NULL OR PACKAGE_NAME = OBJECT_NAME) AND OBJECT_NAME = :NAME "
        "AND SEQUENCE > 0 ");
    q.binds << qMakePair(QStringLiteral("OWNER"), schema) << qMakePair(QStringLiteral("NAME"), name);
  } else {
    q.sql += QStringLiteral("WHERE OWNER = ") + runnerLit(schema) +
             QStringLiteral(" AND (PACKAGE_NAME IS NULL OR PACKAGE_NAME = OBJECT_NAME) AND OBJECT_NAME = ") +
             runnerLit(name) + QStringLiteral(" AND SEQUENCE > 0 ");
  }
  q.sql += QStringLiteral("ORDER BY SEQUENCE");
  return q;
}

// Joins the argument's row to its object type and then to the type's attributes, in attribute
// order. result picks the function's return row (no argument name); otherwise the argument is
// matched by name. packageMember adds a PACKAGE_NAME filter, always as a literal, even on older
// servers.
ArgumentQuery BuildAttributeQuery(int dbVer, const QString& schema, const QString& programName, bool packageMember,
                                  const QString& packageName, const ArgumentRow& row, bool result) {
  ArgumentQuery q;
  QStringList f;
  // Unlike SubProgramQuery, the first piece gets no leading space.
  auto add = [&f](const QString& s) { f << (f.isEmpty() ? s : QStringLiteral(" ") + s); };
  auto comma = [&f](const QString& s) { f << QStringLiteral(",") + s; };
  add(QStringLiteral("SELECT C.ATTR_NAME"));
  comma(QStringLiteral("       C.ATTR_TYPE_NAME"));
  comma(QStringLiteral("       C.LENGTH"));
  comma(QStringLiteral("       C.PRECISION"));
  comma(QStringLiteral("       C.SCALE"));
  comma(QStringLiteral("       C.CHAR_USED"));
  add(QStringLiteral("FROM   ALL_ARGUMENTS       A"));
  add(QStringLiteral("INNER JOIN ALL_TYPES       B"));
  add(QStringLiteral(" ON  A.TYPE_OWNER    = B.OWNER"));
  add(QStringLiteral(" AND A.TYPE_NAME     = B.TYPE_NAME"));
  add(QStringLiteral("INNER JOIN ALL_TYPE_ATTRS  C"));
  add(QStringLiteral(" ON  B.OWNER         = C.OWNER"));
  add(QStringLiteral(" AND B.TYPE_NAME     = C.TYPE_NAME"));
  if (dbVer < 120100) {
    add(QStringLiteral("WHERE  A.OWNER       = :POWNER"));
    add(QStringLiteral("AND    A.OBJECT_NAME = :PNAME"));
    add(QStringLiteral("AND    B.OWNER       = :TOWNER"));
    add(QStringLiteral("AND    B.TYPE_NAME   = :TNAME"));
    q.binds << qMakePair(QStringLiteral("POWNER"), schema) << qMakePair(QStringLiteral("PNAME"), programName)
            << qMakePair(QStringLiteral("TOWNER"), row.typeOwner) << qMakePair(QStringLiteral("TNAME"), row.typeName);
  } else {
    add(QStringLiteral("WHERE  A.OWNER       = ") + runnerLit(schema));
    add(QStringLiteral("AND    A.OBJECT_NAME = ") + runnerLit(programName));
    add(QStringLiteral("AND    B.OWNER       = ") + runnerLit(row.typeOwner));
    add(QStringLiteral("AND    B.TYPE_NAME   = ") + runnerLit(row.typeName));
  }
  if (result) add(QStringLiteral("AND A.ARGUMENT_NAME IS NULL "));
  else if (dbVer < 120100) {
    add(QStringLiteral("AND A.ARGUMENT_NAME = :ANAME "));
    q.binds << qMakePair(QStringLiteral("ANAME"), row.argumentName);
  } else {
    add(QStringLiteral("AND A.ARGUMENT_NAME = ") + runnerLit(row.argumentName) + QLatin1Char(' '));
  }
  if (packageMember) add(QStringLiteral("AND A.PACKAGE_NAME = ") + runnerLit(packageName));
  add(QStringLiteral("ORDER BY C.ATTR_NO"));
  q.sql = f.join(QString());
  return q;
}

// Expects rows in SEQUENCE order with DATA_LEVEL as their depth. Each row becomes a node under the
// nearest shallower node of the current branch. For TABLE, VARRAY and OBJECT rows, the rows nested
// below are skipped; element or attribute children come from the src callbacks instead, or none
// when a callback is missing.
void BuildParamTree(ParamTree& tree, const std::vector<ArgumentRow>& rows, const TreeSource& src) {
  tree.clear();
  ParamNode* parent = nullptr;
  ParamNode* last = nullptr;
  int depth = 0;
  int skipDeeperThan = -1;  // rows deeper than this level belong to a node built from the type views
  for (const ArgumentRow& r : rows) {
    // Skipping ends at the first row back at the level of the node that started it or above.
    if (skipDeeperThan >= 0) {
      if (r.dataLevel > skipDeeperThan) continue;
      skipDeeperThan = -1;
    }
    // the parent is the node of level - 1 on the current branch
    if (r.dataLevel > depth) {
      // One level deeper: the previous node becomes the parent.
      parent = last;
      depth = r.dataLevel;
    } else if (r.dataLevel < depth) {
      // Climbs depth - level + 1 parents from the last node. Example: last at level 2 and a new
      // row at level 1 climbs twice, to the level 0 node. A new row at level 0 climbs three times
      // to nullptr and becomes a root.
      ParamNode* n = last;
      for (int i = 0; n && i < depth - r.dataLevel + 1; ++i) n = n->parent;
      parent = n;
      depth = r.dataLevel;
    } else if (last) {
      // Same level: a sibling of the last node.
      parent = last->parent;
    }
    auto node = std::make_unique<ParamNode>();
    // Position 0 at level 0 is a function's return value.
    node->name = r.position == 0 && r.dataLevel == 0 ? QStringLiteral("RESULT") : r.argumentName;
    // For objects, typeEntry is the owner-qualified type name; PrepareCall uses it as both the
    // declared type and the constructor name.
    if (r.dataType == kObject)
      node->typeEntry = r.typeOwner.isEmpty() ? r.typeName : r.typeOwner + QLatin1Char('.') + r.typeName;
    else
      node->typeEntry = r.dataType;
    node->value = r.defaultValue;
    // Only top-level arguments can be left out of a call, so the flag is dropped for nested rows.
    node->defaulted = r.defaulted && r.dataLevel == 0;
    if (r.dataType == kRecord || r.dataType == kPlTable || r.dataType == kTable) {
      QString d;
      // The owner prefix is dropped when it equals the connected user.
      if (!r.typeOwner.isEmpty() && r.typeOwner != src.userName) d = r.typeOwner + QLatin1Char('.');
      if (!r.typeName.isEmpty()) d += r.typeName;
      if (!r.typeSubname.isEmpty()) d += QLatin1Char('.') + r.typeSubname;
      node->declType = d;
      node->hasDeclType = true;
    } else if (r.dataType == kVarray) {
      if (!r.typeName.isEmpty()) {
        node->declType = r.typeName;
        node->hasDeclType = true;
      }
    } else if (r.dataType == kObject) {
      node->declType = kObject;
      node->hasDeclType = true;
    } else {
      const QString size =
          GetColumnSizeText(r.dataType, r.dataLength, r.dataPrecision, r.dataScale, QVariant(), QString(), QString());
      // A scalar's declared type is the bare type, or the type followed by its size text in
      // parentheses.
      node->declType = size.isEmpty() ? r.dataType : r.dataType + QLatin1Char('(') + size + QLatin1Char(')');
      node->hasDeclType = true;
    }
    // Rows with no known direction take the parent's image, or IN at the root.
    if (r.position == 0 && r.dataLevel == 0) node->image = imgResult;
    else if (r.inOut == QLatin1String("OUT")) node->image = imgOut;
    else if (r.inOut == QLatin1String("IN/OUT")) node->image = imgInOut;
    else if (r.inOut == QLatin1String("IN")) node->image = imgIn;
    else node->image = parent ? parent->image : imgIn;
    ParamNode* added = parent ? parent->add(std::move(node)) : tree.addRoot(std::move(node));
    last = added;

    // A TABLE node gets no children here; its nested rows are skipped and nothing replaces them.
    if (r.dataType == kTable) {
      skipDeeperThan = r.dataLevel;
    } else if (r.dataType == kVarray) {
      skipDeeperThan = r.dataLevel;
      // Adds one element per index from 1 to upperBound, named "1", "2" and so on, with the
      // element type from the callback. A null result adds none.
      if (src.varray) {
        if (const auto ct = src.varray(r.typeOwner, r.typeName)) {
          for (int i = 1; i <= ct->upperBound; ++i) {
            auto e = std::make_unique<ParamNode>();
            e->name = QString::number(i);
            e->typeEntry = ct->elemTypeName;
            e->image = added->image;
            added->add(std::move(e));
          }
        }
      }
    } else if (r.dataType == kObject) {
      skipDeeperThan = r.dataLevel;
      if (src.attributes) {
        // The flag tells the callback whether this is the return value, matching the result
        // argument of BuildAttributeQuery.
        for (const TypeAttr& a : src.attributes(r, added->image == imgResult)) {
          auto e = std::make_unique<ParamNode>();
          e->name = a.name;
          const QString size = GetColumnSizeText(a.typeName, a.length, a.precision, a.scale, QVariant(), a.charUsed,
                                                 src.lengthSemantics);
          e->typeEntry = size.isEmpty() ? a.typeName : a.typeName + QLatin1Char('(') + size + QLatin1Char(')');
          e->image = added->image;
          added->add(std::move(e));
        }
      }
    }
  }
}

// ---------------------------------------------------------------- the call

QString CalleeName(const CallContext& c) {
  // Example: schema HR, user SCOTT, name PKG and subprogram RUN give HR.PKG.RUN, each part passed
  // through QuoteName. When schema equals the user, the schema prefix is omitted.
  QString callee = QuoteName(c.name);
  if (!c.subProgram.isEmpty()) callee += QLatin1Char('.') + QuoteName(c.subProgram);
  if (c.schema != c.userName) callee = QuoteName(c.schema) + QLatin1Char('.') + callee;
  return callee;
}

namespace {

// Element types that elementAssignment writes as bare numeric text rather than quoted literals.
bool isNumericElement(const QString& t) {
  static const QStringList k{QStringLiteral("NUMBER"), QStringLiteral("FLOAT"), QStringLiteral("BINARY_INTEGER"),
                             QStringLiteral("PLS_INTEGER"), QStringLiteral("INTEGER"), QStringLiteral("BINARY_FLOAT"),
                             QStringLiteral("BINARY_DOUBLE")};
  return k.contains(t);
}

bool parseNumber(const QString& text, double& out) {
  bool ok = false;
  const QString t = text.trimmed();
  out = t.toDouble(&ok);
  return ok;
}

// Tries the connection's date and time formats first, then ISO forms; the first valid match wins.
// The result is marked UTC, keeping the entered clock fields without a local-time shift.
bool parseDate(const QString& text, const CallContext& c, QDateTime& out) {
  const QString t = text.trimmed();
  const QStringList formats{c.dateFormat + QLatin1Char(' ') + c.timeFormat, c.dateFormat + QStringLiteral(" HH:mm"),
                            c.dateFormat, QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd")};
  for (const QString& f : formats) {
    QDateTime d = QDateTime::fromString(t, f);
    if (d.isValid()) {
      d.setTimeSpec(Qt::UTC);
      out = d;
      return true;
    }
  }
  return false;
}

// Anything not a result or OUT, including plain IN, is bound input/output.
db::ParamType directionOf(int image) {
  switch (image) {
    case imgResult: return db::ParamType::ptResult;
    case imgOut: return db::ParamType::ptOutput;
    default: return db::ParamType::ptInputOutput;
  }
}

// The bind of one node; false with a warning when its value cannot be bound.
bool bindOf(const ParamTree& tree, const ParamNode* n, const CallContext& c, BindSpec& b, QString& warning) {
  const QString name = GetParamDisplayName(tree, n);
  // The bind name is the node's absolute index, matching the ":n" placeholders that PrepareCall
  // writes.
  b.name = QString::number(tree.absoluteIndex(n));
  b.dir = directionOf(n->image);
  b.wide = c.wideStrings;
  const QString& t = n->typeEntry;
  const QString v = n->value;
  // A PL/SQL BOOLEAN cannot be bound; an integer carries it, and the block's IF chain stores 1, 0
  // or NULL into it.
  if (t == kBool) {
    b.type = db::FieldType::ftInteger;
    b.value = 0;
  } else if (t == QLatin1String("BINARY_INTEGER")) {
    b.type = db::FieldType::ftInteger;
    // An empty value leaves b.value unset, so the bind goes in without a value.
    if (!v.trimmed().isEmpty()) {
      bool ok = false;
      const qlonglong x = v.trimmed().toLongLong(&ok);
      // Values outside the 32-bit range are refused. Example: "3000000000" parses as a qlonglong
      // but exceeds the int maximum, so a warning is set and the call is not prepared.
      if (!ok || x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max()) {
        warning = QStringLiteral("パラメータ %1 の値 \"%2\" は -2147483648 から 2147483647 までの整数ではありません。")
                      .arg(name, v);
        return false;
      }
      b.value = int(x);
    }
  } else if (t == QLatin1String("NUMBER") || t == QLatin1String("FLOAT")) {
    b.type = db::FieldType::ftFloat;
    if (!v.trimmed().isEmpty()) {
      double d = 0;
      if (!parseNumber(v, d)) {
        warning = QStringLiteral("パラメータ %1 の値 \"%2\" は数値ではありません。").arg(name, v);
        return false;
      }
      b.value = d;
    }
  } else if (t == QLatin1String("DATE")) {
    b.type = db::FieldType::ftDateTime;
    if (!v.trimmed().isEmpty()) {
      QDateTime d;
      if (!parseDate(v, c, d)) {
        warning = QStringLiteral("パラメータ %1 の値 \"%2\" は日付に変換できません。").arg(name, v);
        return false;
      }
      b.value = d;
    }
  } else if (t == QLatin1String("RAW")) {
    b.type = db::FieldType::ftVarBytes;
    if (!v.isEmpty()) b.value = v;
  } else {
    b.type = db::FieldType::ftWideString;
    // At least 65535 characters, or more when the value is longer, so an OUT value has room to
    // grow.
    b.size = std::max<int>(int(v.size()), 65535);
    if (!v.isEmpty()) b.value = v;
  }
  return true;
}

// Collects each numeric placeholder, ":0", ":12" and so on. ":=" and ":KX_DEBUG_ERROR" do not
// match.
QSet<QString> bindNamesIn(const QStringList& lines) {
  QSet<QString> out;
  static const QRegularExpression re(QStringLiteral(":(\\d+)\\b"));
  for (const QString& l : lines) {
    auto it = re.globalMatch(l);
    while (it.hasNext()) out.insert(it.next().captured(1));
  }
  return out;
}

// Binds only nodes whose index appears in the generated text, so the binds and placeholders stay
// in step. Root VARRAYs and composite elements are skipped. The first value that cannot be bound
// stops the loop with the warning set and the binds so far kept.
void setBinds(const ParamTree& tree, const CallContext& c, CallPlan& plan) {
  const QSet<QString> used = bindNamesIn(plan.lines);
  for (const ParamNode* n : tree.flat()) {
    if (!n->parent && n->typeEntry == kVarray) continue;
    if (n->parent && isComposite(n->typeEntry) && n->isVarrayElement()) continue;
    const QString idx = QString::number(tree.absoluteIndex(n));
    if (!used.contains(idx)) continue;
    BindSpec b;
    if (!bindOf(tree, n, c, b, plan.warning)) return;
    plan.binds.push_back(b);
  }
}

// VARRAY elements go into the block as literal text rather than binds. Numbers are checked and
// then written trimmed. A DATE or TIMESTAMP value containing SYSDATE is written unquoted as an
// expression. Other values are quoted, and empty values become NULL. A bad number returns an empty
// line with the warning set.
QString elementAssignment(const ParamNode* n, const QString& path, const CallContext&, QString& warning,
                          const QString& display) {
  const QString& t = n->typeEntry;
  if (isNumericElement(t)) {
    if (n->value.trimmed().isEmpty()) return QStringLiteral("  A") + path + QStringLiteral(" := NULL;");
    double d = 0;
    if (!parseNumber(n->value, d)) {
      warning = QStringLiteral("パラメータ %1 の値 \"%2\" は数値ではありません。").arg(display, n->value);
      return QString();
    }
    return QStringLiteral("  A") + path + QStringLiteral(" := ") + n->value.trimmed() + QLatin1Char(';');
  }
  if ((t == QLatin1String("DATE") || t.startsWith(QLatin1String("TIMESTAMP"))) &&
      n->value.toUpper().contains(QLatin1String("SYSDATE")))
    return QStringLiteral("  A") + path + QStringLiteral(" := ") + n->value + QLatin1Char(';');
  if (n->value.isEmpty()) return QStringLiteral("  A") + path + QStringLiteral(" := NULL;");
  return QStringLiteral("  A") + path + QStringLiteral(" := ") + QuoteLiteral(n->value) + QLatin1Char(';');
}

// An argument left out of the call: IN, with a default, its value empty.
bool leftOut(const ParamNode* n) {
  // Composite and object arguments are never left out, because the call always passes their
  // variables.
  return !n->parent && n->defaulted && n->image == imgIn && n->value.trimmed().isEmpty() &&
         !isComposite(n->typeEntry) && !isObjectNode(n);
}

}  // namespace

// The first loop allows the SELECT form only when a root RESULT of type TABLE exists. No other
// root may be BOOLEAN, composite, OUT or IN/OUT. Otherwise an anonymous block is built:
// declarations, input assignments, object constructors, the call, then copies back into binds.
// Binds are set from the finished text last.
CallPlan PrepareCall(const ParamTree& tree, const CallContext& c, bool debug) {
  CallPlan plan;
  bool canOpen = true;
  bool hasResult = false;
  for (const auto& r : tree.roots) {
    if (r->image == imgResult) {
      hasResult = true;
      if (r->typeEntry != kTable) { canOpen = false; break; }
    } else if (r->typeEntry == kBool || isComposite(r->typeEntry)) {
      canOpen = false;
      break;
    }
    if (r->image == imgOut || r->image == imgInOut) { canOpen = false; break; }
  }
  const QString callee = CalleeName(c);
  const auto all = tree.flat();
  auto idx = [&tree](const ParamNode* n) { return QString::number(tree.absoluteIndex(n)); };
  auto path = [&tree](const ParamNode* n) { return GetParamVarName(tree, n); };

  // Table function form: SELECT * FROM TABLE(callee(args)). An object argument becomes an inline
  // constructor of its attribute binds, and its attributes are not passed again.
  if (canOpen && hasResult) {
    plan.canOpen = true;
    QStringList args;
    bool byName = false;
    for (const ParamNode* n : all) {
      if (n->image == imgResult && !n->parent) continue;
      if (leftOut(n)) {
        byName = true;
        continue;
      }
      // After the first left-out argument, later root arguments are passed by name.
      const QString name = byName && !n->parent ? QuoteName(n->name) + QStringLiteral(" => ") : QString();
      if (!n->parent && isObjectNode(n)) {
        QStringList attrs;
        for (const auto& a : n->children) attrs << QStringLiteral(":") + idx(a.get());
        args << name + n->typeEntry + QLatin1Char('(') + attrs.join(QLatin1String(", ")) + QLatin1Char(')');
      } else if (n->isAttribute()) {
        continue;
      } else {
        args << name + QStringLiteral(":") + idx(n);
      }
    }
    plan.lines << QStringLiteral("SELECT * ")
               << QStringLiteral("  FROM TABLE(") + callee + QLatin1Char('(') + args.join(QLatin1String(", ")) +
                      QStringLiteral(")") + QStringLiteral(")");
    setBinds(tree, c, plan);
    return plan;
  }

  // 1. declarations
  QStringList decl;
  // Only roots are declared; scalar roots are bound directly in the call.
  for (const auto& rp : tree.roots) {
    const ParamNode* n = rp.get();
    const QString p = path(n);
    const QString& t = n->typeEntry;
    if (leftOut(n)) continue;
    if (t == kBool) {
      QString l = QStringLiteral("  P") + p + QStringLiteral(" BOOLEAN");
      if (!n->value.isEmpty()) {
        const QString u = n->value.toUpper();
        // "TRUE" or "1", in any case, sets TRUE; any other non-empty value sets FALSE; an empty
        // value leaves the variable NULL.
        l += (u == QLatin1String("TRUE") || u == QLatin1String("1")) ? QStringLiteral(" := TRUE") : QStringLiteral(" := FALSE");
      }
      decl << l + QLatin1Char(';');
    } else if (t == kRecord || t == kPlTable || t == kTable) {
      // A known declared type is used as is; otherwise a local record type is built from the
      // children's declared types.
      if (!n->declType.isEmpty()) {
        decl << QStringLiteral("  P") + p + QLatin1Char(' ') + n->declType + QLatin1Char(';');
      } else {
        decl << QStringLiteral("  TYPE T") + p + QStringLiteral(" IS RECORD (");
        for (size_t i = 0; i < n->children.size(); ++i)
          decl << QStringLiteral("    ") + n->children[i]->name + QLatin1Char(' ') + n->children[i]->declType +
                      (i + 1 < n->children.size() ? QStringLiteral(",") : QString());
        decl << QStringLiteral("  );") << QStringLiteral("  P") + p + QStringLiteral(" T") + p + QLatin1Char(';');
      }
    } else if (t == kVarray) {
      // One constructor slot per element, 0 for NUMBER or FLOAT and null otherwise. The element
      // assignments below then have existing entries to fill.
      decl << QStringLiteral("  A") + p + QLatin1Char(' ') + n->declType + QStringLiteral(" := ") + n->declType +
                  QLatin1Char('(');
      for (size_t i = 0; i < n->children.size(); ++i) {
        const QString& et = n->children[i]->typeEntry;
        decl << ((et == QLatin1String("NUMBER") || et == QLatin1String("FLOAT")) ? QStringLiteral("    0")
                                                                                  : QStringLiteral("    null")) +
                    (i + 1 < n->children.size() ? QStringLiteral(",") : QString());
      }
      decl << QStringLiteral("  );");
    } else if (isObjectNode(n)) {
      decl << QStringLiteral("  A") + p + QLatin1Char(' ') + n->typeEntry + QLatin1Char(';');
    }
  }
  // DECLARE appears only when something was declared.
  if (!decl.isEmpty()) plan.lines << QStringLiteral("DECLARE") << decl;
  plan.lines << QStringLiteral("BEGIN");

  // 2. input assignments
  for (const ParamNode* n : all) {
    // Roots are passed in the call itself; only nested nodes get assignments here.
    if (!n->parent) continue;
    const QString p = path(n);
    if (n->isVarrayElement()) {
      if (isComposite(n->typeEntry)) continue;
      const QString l = elementAssignment(n, p, c, plan.warning, GetParamDisplayName(tree, n));
      // A bad element value returns the plan at once with its warning and without binds.
      if (!plan.warning.isEmpty()) return plan;
      plan.lines << l;
    } else if (n->isAttribute()) {
      continue;
    } else if (!n->value.isEmpty() && !isComposite(n->typeEntry)) {
      // Fields are assigned from their binds, and "(i)" becomes "(1)", so a table argument
      // receives its first element. Example: P0(i).ID := :2 becomes P0(1).ID := :2.
      plan.lines << QStringLiteral("  P") + QString(p).replace(QLatin1String("(i)"), QLatin1String("(1)")) +
                        QStringLiteral(" := :") + idx(n) + QLatin1Char(';');
    }
  }
  // 3. object constructors
  for (const ParamNode* n : all) {
    // Objects are built from their attribute binds after the other inputs. Example: A3 := type(:4,
    // :5).
    if (!isObjectNode(n) || n->children.empty()) continue;
    QStringList attrs;
    for (const auto& a : n->children) attrs << QStringLiteral(":") + idx(a.get());
    plan.lines << QStringLiteral("  A") + path(n) + QStringLiteral(" := ") + n->typeEntry + QLatin1Char('(') +
                      attrs.join(QLatin1String(", ")) + QStringLiteral(");");
  }
  // 4. the call
  auto argText = [&](const ParamNode* n) -> QString {
    // PL/SQL-only types go through their P variable, VARRAYs and objects through their A variable,
    // and the rest through their bind.
    if (isPlsqlOnly(n->typeEntry)) return QStringLiteral("P") + path(n);
    if (n->typeEntry == kVarray || isObjectNode(n)) return QStringLiteral("A") + path(n);
    return QStringLiteral(":") + idx(n);
  };
  std::vector<const ParamNode*> args;
  // A function is recognised by its first root being RESULT, since position 0 comes first in
  // SEQUENCE order.
  const bool function = !tree.roots.empty() && tree.roots.front()->name == QLatin1String("RESULT");
  for (size_t i = function ? 1 : 0; i < tree.roots.size(); ++i) args.push_back(tree.roots[i].get());
  // past an argument left out, the others go by name
  std::vector<bool> named(args.size(), false);
  {
    // Example: arguments A, B (left out) and C give A positional and C as C => :n; B is dropped.
    bool byName = false;
    std::vector<const ParamNode*> kept;
    std::vector<bool> keptNamed;
    for (const ParamNode* a : args) {
      if (leftOut(a)) {
        byName = true;
        continue;
      }
      kept.push_back(a);
      keptNamed.push_back(byName);
    }
    args = kept;
    named = keptNamed;
  }
  QStringList call;
  if (!function) {
    call << QStringLiteral("  ") + callee;
  } else {
    const ParamNode* r = tree.roots.front().get();
    QString target;
    if (isPlsqlOnly(r->typeEntry)) target = QStringLiteral("P") + path(r);
    else if (r->typeEntry == kVarray || isObjectNode(r)) target = QStringLiteral("A") + path(r);
    else target = QStringLiteral(":") + idx(r);
    call << QStringLiteral("  ") + target + QStringLiteral(" := ") + callee;
  }
  if (!args.empty()) {
    call << QStringLiteral("  (");
    for (size_t i = 0; i < args.size(); ++i)
      call << QStringLiteral("    ") + (named[i] ? QuoteName(args[i]->name) + QStringLiteral(" => ") : QString()) +
                  argText(args[i]) + (i + 1 < args.size() ? QStringLiteral(",") : QString());
    call << QStringLiteral("  )");
  }
  // The semicolon closes the callee line when there are no arguments, or the closing parenthesis
  // otherwise.
  call.last() += QLatin1Char(';');
  plan.lines << call;
  // 5. output assignments
  for (const ParamNode* n : all) {
    const QString p = path(n);
    if (leftOut(n)) continue;
    // A BOOLEAN is copied back into its integer bind as NULL, 1 or 0.
    if (n->typeEntry == kBool) {
      const QString i = idx(n);
      plan.lines << QStringLiteral("  IF P") + p + QStringLiteral(" IS NULL THEN :") + i + QStringLiteral(" := NULL;")
                 << QStringLiteral("  ELSIF P") + p + QStringLiteral(" THEN :") + i + QStringLiteral(" := 1;")
                 << QStringLiteral("  ELSIF NOT P") + p + QStringLiteral(" THEN :") + i + QStringLiteral(" := 0;")
                 << QStringLiteral("  END IF;");
    } else if (n->isAttribute()) {
      // Object attributes are read back from the object variable after the call.
      plan.lines << QStringLiteral("  :") + idx(n) + QStringLiteral(" := A") + p + QLatin1Char(';');
    } else if (n->parent && !isComposite(n->typeEntry) && !n->isVarrayElement()) {
      // Record fields and first-element fields are read back from the P variable. Root scalars are
      // already binds and need no copy.
      plan.lines << QStringLiteral("  :") + idx(n) + QStringLiteral(" := P") +
                        QString(p).replace(QLatin1String("(i)"), QLatin1String("(1)")) + QLatin1Char(';');
    }
  }
  // The debug tail switches debugging off on both paths and stores SQLERRM for the caller.
  if (debug)
    plan.lines << QStringLiteral("  DBMS_DEBUG.DEBUG_OFF;") << QStringLiteral("  EXCEPTION")
               << QStringLiteral("    WHEN OTHERS THEN") << QStringLiteral("      :KX_DEBUG_ERROR := SQLERRM;")
               << QStringLiteral("      DBMS_DEBUG.DEBUG_OFF;");
  plan.lines << QStringLiteral("END;");
  setBinds(tree, c, plan);
  // Added after setBinds because bindNamesIn only collects numeric names; skipped when a warning
  // has stopped the plan.
  if (debug && plan.warning.isEmpty()) {
    BindSpec e;
    e.name = QStringLiteral("KX_DEBUG_ERROR");
    e.type = db::FieldType::ftWideString;
    e.dir = db::ParamType::ptOutput;
    e.size = 4000;
    plan.binds.push_back(e);
  }
  return plan;
}

// ---------------------------------------------------------------- result text

QStringList ResultLines(const ParamTree& tree, const ParamValueFn& value, const TableRows& table,
                        const QStringList& outputLines, const QStringList& debugErrors, const QString& dateTimeFormat) {
  // Lists every node with its value after the run. Nested records and tables are skipped. A root
  // TABLE also prints the fetched rows tab-separated, or a no-records line. Values come from the
  // callback by absolute index, and nullopt leaves a node out. Then come the DBMS_OUTPUT lines
  // and, if any, the debug errors.
  QStringList out{QStringLiteral("【 実行後パラメータ値 】")};
  for (const ParamNode* n : tree.flat()) {
    if (n->parent && (n->typeEntry == kRecord || n->typeEntry == kPlTable || n->typeEntry == kTable)) continue;
    const QString name = GetParamDisplayName(tree, n);
    if (!n->parent && n->typeEntry == kTable) {
      out << name + QStringLiteral(" :");
      if (!table.open || table.rows.empty()) {
        out << QStringLiteral("(レコードが見つかりませんでした)");
      } else {
        const QString header = table.fields.join(QLatin1Char('\t'));
        if (!header.isEmpty()) out << header;
        for (const QStringList& r : table.rows) out << r.join(QLatin1Char('\t'));
      }
      out << QString();
    }
    const auto v = value ? value(tree.absoluteIndex(n)) : std::nullopt;
    if (!v) continue;
    if (!v->isValid() || v->isNull()) {
      out << name + QStringLiteral(" : (null)");
    } else if (n->typeEntry == kBool) {
      const int b = v->toInt();
      // A boolean carried as any integer other than 0 or 1 prints no line for that node.
      if (b == 0) out << name + QStringLiteral(" : FALSE");
      else if (b == 1) out << name + QStringLiteral(" : TRUE");
    } else if (n->typeEntry == QLatin1String("CHAR") || n->typeEntry == QLatin1String("NCHAR")) {
      QString s = v->toString();
      while (s.endsWith(QLatin1Char(' '))) s.chop(1);
      out << name + QStringLiteral(" : ") + s;
    } else if (v->typeId() == QMetaType::QDateTime) {
      out << name + QStringLiteral(" : ") + v->toDateTime().toString(dateTimeFormat);
    } else if (v->typeId() == QMetaType::Double) {
      // Doubles show up to 15 significant digits.
      out << name + QStringLiteral(" : ") + QString::number(v->toDouble(), 'g', 15);
    } else {
      out << name + QStringLiteral(" : ") + v->toString();
    }
  }
  out << QString() << QStringLiteral("【 DBMS_OUTPUT 値 】");
  out << outputLines;
  if (!debugErrors.isEmpty()) out << QString() << QStringLiteral("【 デバッグ実行エラー 】") << debugErrors;
  return out;
}

// ---------------------------------------------------------------- recompilation

QStringList CompileStatements(const TCompileObject& o, int dbVer) {
  // Most types give two statements: a plain compile and a DEBUG compile. Triggers get the plain
  // form only from 70300 on. Unknown types give an empty list.
  const QString n = QuoteName(o.sOwner) + QLatin1Char('.') + QuoteName(o.sName);
  const QString t = o.sTypeName;
  auto two = [&n](const QString& head, const QString& first, const QString& second) {
    return QStringList{head + n + first, head + n + second};
  };
  if (t == QLatin1String("VIEW")) return {QStringLiteral("ALTER VIEW ") + n + QStringLiteral(" COMPILE")};
  if (t == QLatin1String("JAVA SOURCE")) return {QStringLiteral("ALTER JAVA SOURCE ") + n + QStringLiteral(" COMPILE")};
  if (t == QLatin1String("JAVA CLASS")) return {QStringLiteral("ALTER JAVA CLASS  ") + n + QStringLiteral(" COMPILE")};
  if (t == QLatin1String("PROCEDURE"))
    return two(QStringLiteral("ALTER PROCEDURE "), QStringLiteral(" COMPILE"), QStringLiteral(" COMPILE DEBUG"));
  if (t == QLatin1String("FUNCTION"))
    return two(QStringLiteral("ALTER FUNCTION "), QStringLiteral(" COMPILE"), QStringLiteral(" COMPILE DEBUG"));
  if (t == QLatin1String("PACKAGE"))
    return two(QStringLiteral("ALTER PACKAGE "), QStringLiteral(" COMPILE PACKAGE"), QStringLiteral(" COMPILE DEBUG"));
  if (t == QLatin1String("PACKAGE BODY"))
    return two(QStringLiteral("ALTER PACKAGE "), QStringLiteral(" COMPILE BODY"), QStringLiteral(" COMPILE DEBUG BODY"));
  if (t == QLatin1String("TYPE"))
    return two(QStringLiteral("ALTER TYPE "), QStringLiteral(" COMPILE SPECIFICATION"), QStringLiteral(" COMPILE DEBUG"));
  if (t == QLatin1String("TYPE BODY"))
    return two(QStringLiteral("ALTER TYPE "), QStringLiteral(" COMPILE BODY"), QStringLiteral(" COMPILE DEBUG BODY"));
  if (t == QLatin1String("TRIGGER")) {
    QStringList s;
    if (dbVer >= 70300) s << QStringLiteral("ALTER TRIGGER ") + n + QStringLiteral(" COMPILE");
    s << QStringLiteral("ALTER TRIGGER ") + n + QStringLiteral(" COMPILE DEBUG");
    return s;
  }
  if (t == QLatin1String("SYNONYM")) return {QStringLiteral("ALTER SYNONYM ") + n + QStringLiteral(" COMPILE")};
  if (t == QLatin1String("MATERIALIZED VIEW"))
    return {QStringLiteral("ALTER MATERIALIZED VIEW ") + n + QStringLiteral(" COMPILE")};
  return {};
}

// The caller binds P_OWNER, P_NAME and P_TYPE; references owned by SYS, SYSTEM, SYSMAN or PUBLIC
// are excluded.
QString DependencyQuery() {
  return QStringLiteral(
      "SELECT REFERENCED_OWNER , REFERENCED_NAME , REFERENCED_TYPE FROM ALL_DEPENDENCIES WHERE 0 = 0 AND OWNER = "
      ":P_OWNER AND NAME = :P_NAME AND TYPE = :P_TYPE AND REFERENCED_OWNER NOT IN('SYS', 'SYSTEM', 'SYSMAN', "
      "'PUBLIC')");
}

namespace {

// Two entries match when owner, name and type are all equal.
bool listed(const TAryCompileObj& list, const TCompileObject& o) {
  return std::any_of(list.begin(), list.end(), [&o](const TCompileObject& x) {
    return x.sOwner == o.sOwner && x.sName == o.sName && x.sTypeName == o.sTypeName;
  });
}

// Depth first: each referenced object gets its referrer's level plus one and is then walked in
// turn. A reference to a PACKAGE becomes its PACKAGE BODY, except a body's reference to its own
// spec. Example: body HR.PKG referencing PACKAGE HR.UTIL lists PACKAGE BODY HR.UTIL, but its
// reference to PACKAGE HR.PKG stays PACKAGE.
void collect(const DependencyFn& query, const TCompileObject& obj, TAryCompileObj& list, const TCompileObject& root) {
  std::vector<TCompileObject> found;
  for (const Dependency& d : query(obj.sOwner, obj.sName, obj.sTypeName)) {
    TCompileObject e;
    e.nRefLevel = obj.nRefLevel + 1;
    e.sOwner = d.owner;
    e.sName = d.name;
    e.sTypeName = d.type;
    if (d.type == QLatin1String("PACKAGE") &&
        !(obj.sTypeName == QLatin1String("PACKAGE BODY") && d.owner == obj.sOwner && d.name == obj.sName))
      e.sTypeName = QStringLiteral("PACKAGE BODY");
    found.push_back(e);
  }
  for (const TCompileObject& e : found) {
    // an object already listed (or the program itself) is compiled once and not walked again
    if (listed(list, e) || (e.sOwner == root.sOwner && e.sName == root.sName && e.sTypeName == root.sTypeName)) continue;
    list.push_back(e);
    collect(query, e, list, root);
  }
}

}  // namespace

// The starting object itself is not added to the list.
void CollectDependencies(const DependencyFn& query, const TCompileObject& obj, TAryCompileObj& list) {
  collect(query, obj, list, obj);
}

// Deepest level first, so objects furthest down the chain compile before those that reference
// them; list order is kept within a level. Example: levels 1, 2, 1 give the level 2 object, then
// both level 1 objects.
std::vector<TCompileObject> CompileOrder(const TAryCompileObj& list) {
  int top = 0;
  for (const auto& o : list) top = std::max(top, o.nRefLevel);
  std::vector<TCompileObject> out;
  for (int level = top; level >= 0; --level)
    for (const auto& o : list)
      if (o.nRefLevel == level) out.push_back(o);
  return out;
}

// The fixed message is followed by each error on its own line.
QString DebugErrorBoxText(const QStringList& errors) {
  QString s = QStringLiteral("デバッグ実行時にエラーが発生しました。\nデバッグ実行画面を終了します。\n");
  for (const QString& e : errors) s += QLatin1Char('\n') + e;
  return s;
}

}  // namespace kx::plsql
