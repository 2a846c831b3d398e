#pragma once
// What the PL/SQL debugger decides without its window: the call stack it
// follows from DBMS_DEBUG's runtime information, the log text, the
// breakpoint keys and the SHOW_BREAKPOINTS listing, the DBMS_DEBUG result
// codes' messages and the watch rows added when a unit is entered.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace kx::plsql {

// DBMS_DEBUG.RUNTIME_INFO as the debugger keeps it.
struct TRInfo {
  int Line = 0;
  int Terminated = 0;
  int Breakpoint = 0;
  int StackDepth = 0;
  int InterpreterDepth = 0;
  int Reason = 0;
  int PRG_Namespace = 0;
  QString PRG_Name, PRG_Owner, PRG_DBLink;
};

// DBMS_DEBUG's break flags.
enum BreakFlag {
  break_exception = 2,
  break_any_call = 12,
  break_next_line = 32,
  break_any_return = 512,
  abort_execution = 8192,
};
// DBMS_DEBUG's result codes the debugger tells apart.
enum DebugResult {
  success = 0,
  error_bogus_frame = 1,
  error_no_debug_info = 2,
  error_no_such_object = 3,
  error_unknown_type = 4,
  error_indexed_table = 18,
  error_illegal_index = 19,
  error_nullvalue = 32,
  error_nullcollection = 40,
  error_illegal_line = 12,
  error_bad_handle = 16,
  error_timeout = 31,
};

struct TDepthItem {
  int FNameSpace = 0;
  QString FSchema, FObjectName;
};

// The call stack as the debugger follows it; entry 0 is the runner's block.
class TDepthList {
 public:
  int Count() const { return int(FItems.size()); }
  int Capacity() const { return FCapacity; }
  int Add(int ANameSpace, const QString& ASchema, const QString& AObjectName);
  void Insert(int Index, int ANameSpace, const QString& ASchema, const QString& AObjectName);
  // Raise std::out_of_range with the list-index message for a bad index.
  void Delete(int Index);
  void Clear();
  int GetNameSpace(int Index) const;
  QString GetSchema(int Index) const;
  QString GetObjectName(int Index) const;
  void SetNameSpace(int Index, int Value);
  void SetSchema(int Index, const QString& Value);
  void SetObjectName(int Index, const QString& Value);

 private:
  void check(int Index) const;
  std::vector<TDepthItem> FItems;
  int FCapacity = 0;
};

// What following the stack after a CONTINUE asks of the window.
struct StackStep {
  bool stepOut = false;   // the target left the stored program (still running): clear the stack, send break_next_line
  bool stopped = false;   // nothing more to refresh
  bool reload = false;    // load the current unit's source and variables
};
// Follows the stack after a CONTINUE (rinfo is the new position).
StackStep FollowStack(TDepthList& depth, const TRInfo& rinfo);

// The log pane's text.
QStringList DebugLogLines(const TRInfo& r, const TDepthList& depth);

// A breakpoint set from the window: the unit and the editor line (from 0).
struct BreakKey {
  QString name, owner, link;
  int line = 0;
  bool operator==(const BreakKey& o) const {
    return line == o.line && name == o.name && owner == o.owner && link == o.link;
  }
};
struct BreakEntry {
  BreakKey key;
  int number = 0;  // SET_BREAKPOINT's breakpoint number
};
class BreakList {
 public:
  int indexOf(const BreakKey& k) const;
  bool contains(const BreakKey& k) const { return indexOf(k) >= 0; }
  void add(const BreakKey& k, int number) { FItems.push_back({k, number}); }
  int numberOf(const BreakKey& k) const;
  void remove(const BreakKey& k);
  int count() const { return int(FItems.size()); }

 private:
  std::vector<BreakEntry> FItems;
};

struct TBreakpoint {
  int nBreakpointNo = -1;
  QString sProgramName;
  int nLine = -1;  // editor line, from 0
};
using TBreakpoints = std::vector<TBreakpoint>;
TBreakpoints ParseBreakpointListing(const QString& listing);

// SET_BREAKPOINT's answer: the warning for 12 and 16, empty otherwise.
QString SetBreakpointMessage(int result);
// SET_VALUE's answer; packageFrame: the value was set through a unit handle.
QString SetValueMessage(int result, bool packageFrame);
// Whether SET_VALUE through a unit handle tries the next namespace.
bool SetValueTriesNext(int result);

extern const QString kNotReadable;  // the value text of a variable that cannot be read

// A watch row of the grid.
struct WatchRow {
  QString frame, name, value;
};
// GetVariableValue(frame, name, out value): the result code.
using GetValueFn = std::function<int(const QString& frame, const QString& name, QString& value)>;
// The rows after entering a unit at the stack depth: rows of deeper frames
// removed, the unit's names added (numbered frame first, else the unit's
// package frame). rows holds the data rows, the empty entry row left out.
void LoadVariableRows(std::vector<WatchRow>& rows, int depth, const QString& unitFrame, const QStringList& names,
                      const GetValueFn& get);
// The names the name query returned, joined: split at the double quotes.
QStringList SplitVariableNames(const QStringList& pieces);
// The name query of a unit (binds OWNER, NAME and, with a sub-program, SUBNAME).
QString VariableNameQuery(int dbVer, bool subProgram);
// A frame cell: a stack depth, or schema and unit joined by ".".
bool FrameIsNumber(const QString& frame, int* depth = nullptr);
void SplitFrame(const QString& frame, QString& schema, QString& unit);

}  // namespace kx::plsql
