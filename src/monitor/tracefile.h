#pragma once
// SQL trace files as the SQL capture window and the table access matrix read
// them: the statements of the cursor blocks with the figures of their PARSE,
// EXEC and FETCH lines (the capture reading), or only the distinct statement
// texts (the statement reading); the literal remover of the matrix; the row
// texts of the capture list. Widget-free.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <functional>
#include <vector>

namespace kx::monitor {

struct TTraceItem {
  QString FSQL;
  QString FSID;  // "*" once figures came under two sessions
  qint64 FExecCount = 0;
  qint64 FCPU = 0;  // microseconds
  qint64 FElapsed = 0;
  qint64 FDisk = 0;
  qint64 FQuery = 0;
  qint64 FCurrent = 0;
  qint64 FRows = 0;
};

// The captured statements in the order they were added. Index errors raise
// EListIndexError.
class TTraceList {
 public:
  int Count() const { return int(FList.size()); }
  int Add(const QString& sql);
  void Insert(int index, const QString& sql);
  void Delete(int index);
  void Clear();
  // The first item of exactly that text; -1 when none.
  int IndexOf(const QString& sql) const;

  const TTraceItem& Item(int index) const;
  TTraceItem& Item(int index);
  QString GetSQL(int i) const { return Item(i).FSQL; }
  QString GetSID(int i) const { return Item(i).FSID; }
  qint64 GetExecCount(int i) const { return Item(i).FExecCount; }
  qint64 GetCPU(int i) const { return Item(i).FCPU; }
  qint64 GetElapsed(int i) const { return Item(i).FElapsed; }
  qint64 GetDisk(int i) const { return Item(i).FDisk; }
  qint64 GetQuery(int i) const { return Item(i).FQuery; }
  qint64 GetCurrent(int i) const { return Item(i).FCurrent; }
  qint64 GetRows(int i) const { return Item(i).FRows; }
  void SetSQL(int i, const QString& sql);
  void SetSID(int i, const QString& sid) { Item(i).FSID = sid; }

 private:
  std::vector<TTraceItem> FList;
  // Text → first index; rebuilt after an insert, a delete or a new text.
  mutable QHash<QString, int> FIndex;
  mutable bool FIndexValid = true;
};

// The ten values c, e, p, cr, cu, mis, r, dep, og, tim of a figure line; a
// missing or malformed value is 0.
struct TTraceFigures {
  qint64 c = 0, e = 0, p = 0, cr = 0, cu = 0, mis = 0, r = 0, dep = 0, og = 0, tim = 0;
};
TTraceFigures ParseTraceFigures(QStringView line);

// The cursor number of a "PARSING IN CURSOR #n" or "EXEC #n:..." line: the
// whole run of digits after the first "#" (so #12 is not #1).
QStringView TraceCursorKey(QStringView line);

// The time of a "*** yyyy-mm-dd hh:mm:ss" line; invalid when the line is not one.
QDateTime TraceTimestamp(QStringView line);

// The text of a trace file: by its byte-order mark, else UTF-8 when valid,
// else the ANSI code page. Empty when it cannot be read.
QString ReadTraceText(const QString& path);

// The capture reading of one text into the list. `merge` adds the figures of
// a repeated statement to its first item.
void ReadTraceLines(const QString& text, TTraceList& list, const QDateTime& threshold, bool merge);
void ReadTraceFile(const QString& fileName, TTraceList& list, const QDateTime& threshold, bool merge);

// The statement reading: every statement passed through `normalize`, kept
// once without regard to case, in order of first appearance.
using TNormalize = std::function<void(QString&)>;
class TStatementSet {
 public:
  bool add(const QString& sql);
  const QStringList& texts() const { return FTexts; }

 private:
  QStringList FTexts;
  QHash<QString, int> FSeen;
};
void ReadTraceStatementLines(const QString& text, const QDateTime& threshold, const TNormalize& normalize,
                             TStatementSet& statements);
void ReadTraceStatements(const QString& fileName, const QDateTime& threshold, const TNormalize& normalize,
                         TStatementSet& statements);

// The "*.trc" files of the folder modified at or after the threshold, in name order.
QStringList TraceFilesSince(const QString& folder, const QDateTime& threshold);

// Numbers become "0" and string literals "''"; comments, quoted names and
// digits that belong to a name (after a letter, a digit, "_", "$" or "#")
// stay as they are.
void RemoveLiterals(QString& sql);

// The nine texts of a capture list row: SID, COUNT, then CPU and ELAPSED in
// seconds, DISK, QUERY, CURRENT and ROWS (averages per execution from two
// executions on), and the statement.
QStringList CaptureRow(const TTraceItem& item);

}  // namespace kx::monitor
