#pragma once
// What the scheduler object list shows and sends, without widgets: the nine
// tabs, their columns by server version, the cells of a dictionary row, the
// name filter, and the one request of a drop / run / stop / enable / disable
// over the selected rows.
#include <QList>
#include <QString>
#include <QStringList>

#include "scheduler/model/kxjob.h"

namespace kx::sched {

// The object kinds of the tabs (also their images).
enum JobKind {
  jkJob = 97, jkJobClass = 161, jkProgram = 162, jkSchedule = 163, jkCredential = 165,
  jkFileWatcher = 166, jkDBConnect = 167, jkGroup = 168, jkChain = 169
};

struct JobListTab {
  const char* name;      // tabJob
  QString caption;       // "ジョブ"
  int kind;              // JobKind
  const char* list;      // lstJob
  const char* find;      // txtJobFind
  const char* findButton;
  int request;           // list request of the model
  QString excelPrefix;   // "JOB_LIST_"
};
const QList<JobListTab>& JobListTabs();
const JobListTab* JobListTabOf(int kind);

struct JobListColumn {
  QString caption;
  int width;
};
QList<JobListColumn> JobListColumns(int kind, int dbVerEx);

// Tabs shown on a server (credential, file watcher, destination and group
// tabs from 11.2).
bool JobListTabVisible(int kind, int dbVerEx);

// The cells of one row of the kind's list query (values by position, as
// text; NULL is empty): cell 0 is the name.
QStringList JobListCells(int kind, const QStringList& values, int dbVerEx);
// owner "." name; the name alone without owner; empty without name.
QString JobListQualified(const QString& owner, const QString& name);
// A value read as a 32-bit integer in decimal; empty gives "0".
QString JobListInteger(const QString& value);
// The find text (upper-cased a-z only) occurs in the name (likewise).
bool JobListFindMatch(const QString& name, const QString& find);

// The list actions over selected rows.
enum class JobListAction { Drop, Run, Stop, Enable, Disable };
// The request kind of the action on the tab; -1 where the action is not offered.
int JobListRequest(JobListAction action, int kind, int dbVerEx);
// Whether the action is offered on the tab (rows selected).
bool JobListActionEnabled(JobListAction action, int kind, int dbVerEx);
// The owner every row of the tab is named with: SYS for job classes.
QString JobListOwner(int kind, const QString& user);
// One selected object into the kind's array of the request.
void JobListAddEntry(TJobStructure& job, int kind, const QString& owner, const QString& name);
// The block the list runs: "BEGIN " + call + " END;".
QString JobListBlock(const QString& call);

// The workbook rows: the selected rows, then empty rows up to all rows.
QList<QStringList> JobListWorkbookRows(const QList<QStringList>& selected, int allRows, int columns);

}  // namespace kx::sched
