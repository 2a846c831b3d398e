/*
 * Holds the PL/SQL debugger's logic that needs no window. TDepthList keeps the followed call
 * stack, and FollowStack updates it from each new runtime-info record and reports whether the
 * window should step out, stop or reload. BreakList pairs the window's breakpoint keys with their
 * numbers. ParseBreakpointListing reads a text breakpoint listing into editor lines. The
 * result-code helpers turn set-breakpoint and set-value results into messages. The variable
 * helpers build the name query, split its joined output and add watch rows for a newly entered
 * unit through a caller-supplied value reader.
 */
#include "editors/plsql/debuglogic.h"

#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

namespace kx::plsql {

const QString kNotReadable = QStringLiteral("(変数名が正しくないか、現フレームから参照できません)");

// ---------------------------------------------------------------- TDepthList

void TDepthList::check(int Index) const {
  // Valid indexes run from 0 to Count() - 1.
  if (Index < 0 || Index >= Count())
    throw std::out_of_range(QStringLiteral("リストのインデックスが範囲を超えています (%1)").arg(Index).toStdString());
}

int TDepthList::Add(int ANameSpace, const QString& ASchema, const QString& AObjectName) {
  // Returns the index of the new item, which is the old count.
  const int i = Count();
  Insert(i, ANameSpace, ASchema, AObjectName);
  return i;
}

void TDepthList::Insert(int Index, int ANameSpace, const QString& ASchema, const QString& AObjectName) {
  // Insert, unlike check, accepts Index == Count(), which appends.
  if (Index < 0 || Index > Count())
    throw std::out_of_range(QStringLiteral("リストのインデックスが範囲を超えています (%1)").arg(Index).toStdString());
  if (Count() == FCapacity) {
    // Growth happens only when the count reaches FCapacity. FCapacity is tracked separately from
    // the vector's own capacity. Steps: 0→4, 4→8, 8→12, 12→28, 28→44, 44→60, 60→76, 76→95.
    FCapacity += FCapacity > 64 ? FCapacity / 4 : (FCapacity > 8 ? 16 : 4);
    FItems.reserve(size_t(FCapacity));
  }
  FItems.insert(FItems.begin() + Index, TDepthItem{ANameSpace, ASchema, AObjectName});
}

void TDepthList::Delete(int Index) {
  check(Index);
  FItems.erase(FItems.begin() + Index);
}

void TDepthList::Clear() {
  if (FItems.empty()) return;
  FItems.clear();
  // FCapacity returns to 0 only when items were actually removed.
  FCapacity = 0;
}

int TDepthList::GetNameSpace(int Index) const { check(Index); return FItems[size_t(Index)].FNameSpace; }
QString TDepthList::GetSchema(int Index) const { check(Index); return FItems[size_t(Index)].FSchema; }
QString TDepthList::GetObjectName(int Index) const { check(Index); return FItems[size_t(Index)].FObjectName; }
void TDepthList::SetNameSpace(int Index, int Value) { check(Index); FItems[size_t(Index)].FNameSpace = Value; }
void TDepthList::SetSchema(int Index, const QString& Value) { check(Index); FItems[size_t(Index)].FSchema = Value; }
void TDepthList::SetObjectName(int Index, const QString& Value) { check(Index); FItems[size_t(Index)].FObjectName = Value; }

// ---------------------------------------------------------------- stack

StackStep FollowStack(TDepthList& d, const TRInfo& r) {
  StackStep s;
  // An empty program name means the run has ended. With more than entry 0 on the stack, the whole
  // stack is cleared, entry 0 included.
  if (r.PRG_Name.isEmpty()) {
    s.stopped = true;
    if (d.Count() > 1) {
      d.Clear();
      // a finished program has nothing to step to: a CONTINUE would wait for
      // the next program of the session until the debug timeout
      s.stepOut = r.Terminated == 0;
    }
    return s;
  }
  const int depth = r.StackDepth;
  // Returned to a shallower frame. For example, Count 4 and depth 2 deletes indexes 3 and 2, and
  // the new top, index 1, is renamed to the current program.
  if (d.Count() > depth) {
    for (int i = d.Count() - 1; i >= depth && i >= 0; --i) d.Delete(i);
    if (d.Count() > 0) {
      d.SetSchema(d.Count() - 1, r.PRG_Owner);
      d.SetObjectName(d.Count() - 1, r.PRG_Name);
    }
    s.reload = true;
  } else if (d.Count() < depth) {
    while (d.Count() < depth - 1) d.Add(1, QStringLiteral("<不明>"), QStringLiteral("<不明>"));
    d.Add(r.PRG_Namespace, r.PRG_Owner, r.PRG_Name);
    s.reload = true;
  } else if (d.Count() > 0) {
    const int top = d.Count() - 1;
    if (d.GetSchema(top) != r.PRG_Owner || d.GetObjectName(top) != r.PRG_Name) {
      d.SetSchema(top, r.PRG_Owner);
      d.SetObjectName(top, r.PRG_Name);
      s.reload = true;
    }
  }
  return s;
}

QStringList DebugLogLines(const TRInfo& r, const TDepthList& d) {
  QStringList l{QStringLiteral("<プログラム実行情報>"),
                QStringLiteral("Namespace  : ") + QString::number(r.PRG_Namespace),
                QStringLiteral("Program    : ") + r.PRG_Name,
                QStringLiteral("Owner      : ") + r.PRG_Owner,
                QStringLiteral("DBLink     : ") + r.PRG_DBLink,
                QStringLiteral("Line       : ") + QString::number(r.Line),
                QStringLiteral("Terminated : ") + QString::number(r.Terminated),
                QStringLiteral("Breakpoint : ") + QString::number(r.Breakpoint),
                QStringLiteral("StackDepth : ") + QString::number(r.StackDepth),
                QStringLiteral("Reason     : ") + QString::number(r.Reason),
                QStringLiteral("<コールスタック情報>")};
  // Entry 0 is left out. Each deeper entry i is indented 2*i spaces and shown as schema.name.
  for (int i = 1; i < d.Count(); ++i)
    l << QString(2 * i, QLatin1Char(' ')) + d.GetSchema(i) + QLatin1Char('.') + d.GetObjectName(i);
  return l;
}

// ---------------------------------------------------------------- breakpoints

int BreakList::indexOf(const BreakKey& k) const {
  // A linear search that returns the first matching key.
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].key == k) return int(i);
  return -1;
}

int BreakList::numberOf(const BreakKey& k) const {
  const int i = indexOf(k);
  // 0 means the key is not in the list.
  return i < 0 ? 0 : FItems[size_t(i)].number;
}

// Removes only the first matching entry. A key that is not present is ignored.
void BreakList::remove(const BreakKey& k) {
  const int i = indexOf(k);
  if (i >= 0) FItems.erase(FItems.begin() + i);
}

TBreakpoints ParseBreakpointListing(const QString& listing) {
  TBreakpoints out;
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
  // CRLF, CR and LF all count as line breaks. Blank lines are skipped.
  for (const QString& raw : listing.split(breaks)) {
    QString line = raw.trimmed();
    if (line.isEmpty()) continue;
    if (line == QLatin1String("No breakpoints currently set")) break;
    const int dot = line.indexOf(QLatin1Char('.'));
    // Lines whose text after the number is "unused" give no entry.
    if (dot >= 0 && line.mid(dot + 1).trimmed() == QLatin1String("unused")) continue;
    TBreakpoint b;
    bool ok = false;
    // The number is what comes before the first dot, or -1 if that is not an integer. A dot inside
    // the program name does not affect it, because only the first dot is used.
    const int no = line.left(dot < 0 ? line.size() : dot).trimmed().toInt(&ok);
    b.nBreakpointNo = ok ? no : -1;
    line = dot < 0 ? QString() : line.mid(dot + 1);
    const int comma = line.indexOf(QLatin1Char(','));
    b.sProgramName = (comma < 0 ? line : line.left(comma)).trimmed();
    line = comma < 0 ? QString() : line.mid(comma + 1);
    const int word = line.indexOf(QLatin1String("Line"));
    line = word < 0 ? QString() : line.mid(word + 4);
    const int br = line.indexOf(QLatin1Char('['));
    const int ln = (br < 0 ? line : line.left(br)).trimmed().toInt(&ok);
    // Listing lines count from 1 and editor lines from 0, hence the subtraction. A line with no
    // "Line" word or no number gives -1.
    b.nLine = ok ? ln - 1 : -1;
    out.push_back(b);
  }
  return out;
}

QString SetBreakpointMessage(int result) {
  if (result == error_illegal_line) return QStringLiteral("この行にブレークポイントは設定できません。");
  if (result == error_bad_handle) return QStringLiteral("該当するプログラムユニットが存在しません。");
  return QString();
}

// packageFrame changes only the wording for result 17. Codes without a message give an empty
// string.
QString SetValueMessage(int result, bool packageFrame) {
  switch (result) {
    case 5: return QStringLiteral("指定した値を設定できません。");
    case 6: return QStringLiteral("変数はNOT NULLで指定されているため、NULLは設定できません。");
    case 7: return QStringLiteral("値が正しくありません。 ");
    case 8: return QStringLiteral("エラーが発生しました。 ");
    case 11: return QStringLiteral("代入文をスカラーに変換できません。");
    case 17:
      return packageFrame ? QStringLiteral("その変数には値を設定できません。")
                          : QStringLiteral("その変数に値を書き込むことはできません。");
    default: return QString();
  }
}

bool SetValueTriesNext(int result) {
  // Success and the result codes 5, 6, 7, 8 and 11 stop the search. Every other code, 17 included,
  // moves on to the next namespace.
  return !(result == 0 || result == 5 || result == 6 || result == 7 || result == 8 || result == 11);
}

// ---------------------------------------------------------------- variables

bool FrameIsNumber(const QString& frame, int* depth) {
  bool ok = false;
  const int v = frame.trimmed().toInt(&ok);
  // A frame that is not a number reports depth 0.
  if (depth) *depth = ok ? v : 0;
  return ok;
}

void SplitFrame(const QString& frame, QString& schema, QString& unit) {
  // Splits at the first dot only. With no dot, the whole frame is the unit and the schema is
  // empty.
  const int dot = frame.indexOf(QLatin1Char('.'));
  if (dot < 0) {
    schema.clear();
    unit = frame;
  } else {
    schema = frame.left(dot);
    unit = frame.mid(dot + 1);
  }
}

QStringList SplitVariableNames(const QStringList& pieces) {
  // Pieces are joined with nothing between them, so names cut across pieces join back up. Then
  // quotes and newlines both act as separators. For example, ["A\"B", "\""] gives ["A", "B", ""];
  // the trailing empty entry is skipped by LoadVariableRows.
  QString all = pieces.join(QString());
  all.replace(QLatin1Char('"'), QLatin1Char('\n'));
  return all.split(QLatin1Char('\n'));
}

QString VariableNameQuery(int dbVer, bool subProgram) {
  if (dbVer < 120000)
    return QStringLiteral("SELECT PIECE FROM SYS.ORA_KGLR7_IDL_CHAR WHERE OWNER = :OWNER AND NAME = :NAME AND PART > 0");
  // Each name is followed by a double quote so the joined output splits cleanly. An argument at
  // position 0 with no name is listed as '_return'. Arguments come first in SEQUENCE order, then
  // declared variables in line and column order.
  QString s = QStringLiteral(
      "SELECT NAME FROM (SELECT (CASE WHEN (ARGUMENT_NAME IS NULL AND POSITION = 0) THEN '_return' ELSE "
      "ARGUMENT_NAME END) || '\"' AS NAME FROM ALL_ARGUMENTS WHERE OWNER = :OWNER ");
  s += subProgram ? QStringLiteral("AND PACKAGE_NAME = :NAME AND OBJECT_NAME = :SUBNAME ")
                  : QStringLiteral("AND OBJECT_NAME = :NAME ");
  s += QStringLiteral(
      "ORDER BY SEQUENCE) UNION ALL SELECT NAME FROM (SELECT NAME || '\"' AS NAME FROM ALL_IDENTIFIERS WHERE OWNER = "
      ":OWNER AND OBJECT_NAME = :NAME AND TYPE = 'VARIABLE' AND USAGE = 'DECLARATION'ORDER BY LINE, COL)");
  return s;
}

void LoadVariableRows(std::vector<WatchRow>& rows, int depth, const QString& unitFrame, const QStringList& names,
                      const GetValueFn& get) {
  // Walks backward so each erase leaves the indexes still to be visited valid. Rows with a
  // numbered frame deeper than depth are dropped. A non-numbered frame reads as 0 and is kept.
  for (size_t i = rows.size(); i-- > 0;) {
    int f = 0;
    FrameIsNumber(rows[i].frame, &f);
    if (f > depth) rows.erase(rows.begin() + long(i));
  }
  for (const QString& raw : names) {
    const QString name = raw.trimmed();
    if (name.isEmpty()) continue;
    const bool known = std::any_of(rows.begin(), rows.end(), [&](const WatchRow& r) {
      int f = 0;
      // A unit-frame row counts as being at the current depth. So a name already shown under
      // either frame, or repeated in names, is not added again.
      if (!FrameIsNumber(r.frame, &f)) f = depth;
      return r.name == name && f == depth;
    });
    if (known) continue;
    QString value;
    // The numbered frame is tried first, then the unit frame. A null value still adds the row. Any
    // other result code drops the name without adding a row.
    int rc = get(QString::number(depth), name, value);
    if (rc == success || rc == error_nullvalue) {
      rows.push_back({QString::number(depth), name, value});
      continue;
    }
    rc = get(unitFrame, name, value);
    if (rc == success || rc == error_nullvalue) rows.push_back({unitFrame, name, value});
  }
}

}  // namespace kx::plsql
