#pragma once
// What the stored-program runner does without its window: the parameter
// tree read from ALL_ARGUMENTS, the names of its nodes, the call block (or
// table-function query) with its binds, the result text, the recompilation
// for debugging with its dependency walk. The runner window fills these
// from its controls; tests call them directly.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/db/dbtypes.h"

namespace kx::plsql {

enum TExecStatus { esRunning, esEndComplite, esEndError };

// A node's role is its image number.
enum ParamImage { imgResult = 79, imgIn = 80, imgOut = 81, imgInOut = 82 };

struct ParamNode {
  QString name;        // "RESULT", the argument, "" for a nameless element, "1".. for VARRAY elements
  QString typeEntry;   // shown in タイプ
  QString value;       // shown in 値
  QString declType;    // only on nodes made from ALL_ARGUMENTS rows
  bool hasDeclType = false;
  int image = imgIn;
  bool defaulted = false;  // the argument has a default (ALL_ARGUMENTS.DEFAULTED)
  ParamNode* parent = nullptr;
  std::vector<std::unique_ptr<ParamNode>> children;

  ParamNode* add(std::unique_ptr<ParamNode> n);
  bool isVarrayElement() const { return parent && parent->typeEntry == QLatin1String("VARRAY"); }
  bool isAttribute() const { return parent && parent->hasDeclType && parent->declType == QLatin1String("OBJECT"); }
};

class ParamTree {
 public:
  std::vector<std::unique_ptr<ParamNode>> roots;

  ParamNode* addRoot(std::unique_ptr<ParamNode> n);
  // Every node in depth-first order; a node's position there is its absolute index.
  std::vector<ParamNode*> flat() const;
  int absoluteIndex(const ParamNode* n) const;
  bool empty() const { return roots.empty(); }
  void clear() { roots.clear(); }
};

QString GetParamDisplayName(const ParamTree& tree, const ParamNode* n);
QString GetParamVarName(const ParamTree& tree, const ParamNode* n);

// ---- reading the dictionary ----------------------------------------------

// A sub-program of a package with the OVERLOAD value it was listed with.
struct SubProgram {
  QString name;
  QString overload;  // empty when the name is not overloaded
};
// Statements of the sub-program list (below 12.1 the owner is bind :OWNER).
QString SubProgramQuery(int dbVer, const QString& schema, const QString& name, int objType);
// The rows sorted by name, then OVERLOAD as a number.
void SortSubPrograms(QList<SubProgram>& items);
// The items' texts, as the drop-down list shows them.
QStringList SubProgramNames(const QList<SubProgram>& items);

// The argument query; binds (below 12.1): OWNER, SUBNAME or NAME, OVERLOAD.
struct ArgumentQuery {
  QString sql;
  QList<QPair<QString, QString>> binds;
};
ArgumentQuery BuildArgumentQuery(int dbVer, const QString& schema, const QString& name, const SubProgram* sub);

struct ArgumentRow {
  int position = 0;
  int sequence = 0;
  QString argumentName, dataType, defaultValue, inOut;
  int dataLevel = 0;
  QVariant dataLength, dataPrecision, dataScale;
  QString typeOwner, typeName, typeSubname, charUsed;
  bool defaulted = false;  // DEFAULTED = 'Y' (read from 11.2; DEFAULT_VALUE itself is reserved and empty)
};
struct CollType {
  int upperBound = 0;
  QString elemTypeName;
};
struct TypeAttr {
  QString name, typeName;
  QVariant length, precision, scale;
  QString charUsed;
};
struct TreeSource {
  QString userName;                 // the connection's "User_Name"
  QString lengthSemantics = QStringLiteral("BYTE");
  // ALL_COLL_TYPES of a VARRAY type (nothing when the view has no row)
  std::function<std::optional<CollType>(const QString& owner, const QString& name)> varray;
  // ALL_TYPE_ATTRS of an object argument's type, in ATTR_NO order
  std::function<std::vector<TypeAttr>(const ArgumentRow& row, bool result)> attributes;
};
// Builds the tree from the rows in SEQUENCE order. Rows below a nested
// table, a VARRAY or an object are skipped: their parts come from the type
// views.
void BuildParamTree(ParamTree& tree, const std::vector<ArgumentRow>& rows, const TreeSource& src);

// The attribute query of an object argument; binds below 12.1.
ArgumentQuery BuildAttributeQuery(int dbVer, const QString& schema, const QString& programName, bool packageMember,
                                  const QString& packageName, const ArgumentRow& row, bool result);

// ---- the call ----------------------------------------------------------------

struct BindSpec {
  QString name;
  db::FieldType type = db::FieldType::ftWideString;
  db::ParamType dir = db::ParamType::ptInputOutput;
  QVariant value;  // invalid: NULL
  int size = 0;
  bool wide = true;  // ANSI (false) or wide string
};

struct CallPlan {
  QStringList lines;  // the statement
  bool canOpen = false;
  std::vector<BindSpec> binds;
  QString warning;    // a value that cannot be bound: nothing may run
  QString sql() const { return lines.join(QLatin1String("\r\n")); }
};

struct CallContext {
  QString schema, name, subProgram;  // subProgram empty unless a package member
  QString userName;                  // the connection's "User_Name"
  QString dateFormat = QStringLiteral("yyyy/MM/dd");
  QString timeFormat = QStringLiteral("HH:mm:ss");
  bool wideStrings = true;           // client from version 9
};

QString CalleeName(const CallContext& c);
// The statement and its binds for a run (debug: with the debug ending). An
// IN argument with a default whose value is left empty is left out of the
// call, so that the program's default applies; the arguments after it are
// passed by name.
CallPlan PrepareCall(const ParamTree& tree, const CallContext& c, bool debug);

// ---- the result -------------------------------------------------------------

struct TableRows {
  bool open = false;
  QStringList fields;
  std::vector<QStringList> rows;
};
// The value of a node's bind after the run: nullopt when the statement had no
// such parameter; an invalid QVariant for NULL.
using ParamValueFn = std::function<std::optional<QVariant>(int absoluteIndex)>;
QStringList ResultLines(const ParamTree& tree, const ParamValueFn& value, const TableRows& table,
                        const QStringList& outputLines, const QStringList& debugErrors,
                        const QString& dateTimeFormat = QStringLiteral("yyyy/MM/dd HH:mm:ss"));
// The size of the DBMS_OUTPUT.GET_LINE bind: a line may hold 32767 characters.
constexpr int kOutputLineSize = 32767;

// ---- recompilation for debugging ----------------------------------------------

struct TCompileObject {
  int nRefLevel = 0;
  QString sOwner, sName, sTypeName, sLinkName, sDependency;
};
using TAryCompileObj = std::vector<TCompileObject>;

// The statements that compile one object and then compile it for debugging.
QStringList CompileStatements(const TCompileObject& o, int dbVer);
// The dependency query (binds P_OWNER, P_NAME, P_TYPE).
QString DependencyQuery();
struct Dependency {
  QString owner, name, type;
};
using DependencyFn = std::function<std::vector<Dependency>(const QString& owner, const QString& name, const QString& type)>;
// Appends obj's dependencies depth-first; an object already listed is not
// walked again (so a cycle ends).
void CollectDependencies(const DependencyFn& query, const TCompileObject& obj, TAryCompileObj& list);
// The compile order: the highest level first, list order within a level.
std::vector<TCompileObject> CompileOrder(const TAryCompileObj& list);

// The debug run's error box text.
QString DebugErrorBoxText(const QStringList& errors);

}  // namespace kx::plsql
