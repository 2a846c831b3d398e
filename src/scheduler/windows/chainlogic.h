#pragma once
// What the chain window, its rule and step editors and the run dialog decide
// without widgets: list columns and cells by server version, the step types,
// the destination text of a step, the checks of the run dialog's grid, the
// start states a run from the middle sends and the block that runs a chain.
#include <QList>
#include <QString>
#include <QStringList>

#include "scheduler/model/kxjob.h"

namespace kx::sched {

struct ChainColumn {
  QString caption;
  int width;
};
// The rule list: name, condition, action, comment.
QList<ChainColumn> ChainRuleColumns();
// The step list: 6 columns below 11.2, 9 up to 11.2.0.2, 10 from there.
QList<ChainColumn> ChainStepColumns(int dbVerEx);
// The cells of one row of the rule / step list query (values by position).
QStringList ChainRuleCells(const QStringList& values);
QStringList ChainStepCells(const QStringList& values, int dbVerEx);

// The step types, as the editor offers them and as the dictionary names them.
QStringList ChainStepTypeItems();
QString ChainStepTypeWord(int item);        // "PROGRAM", "EVENT_SCHEDULE", "SUBCHAIN"; empty outside
int ChainStepTypeItem(const QString& word);  // -1 for any other word

// A step's DESTINATION split into owner and name: without quotes the whole
// text is the name; a quoted name ("SCOTT"."DEST1") splits at its dot.
void SplitStepDestination(const QString& text, QString& owner, QString& name);

// The run dialog's error-number check: every character one of "0123456789.-",
// "." and "-" at most once each, anywhere; the empty text passes.
bool IsErrorNumber(const QString& text);
// The error number of a FAILED start state: an integer (optional leading
// minus) within 32 bits.
bool ChainErrorNumber(const QString& text, int* value = nullptr);

struct ChainRunRow {
  QString step, state, errNo;
};
// The first cell the grid's Yes refuses: row index in `rows` (-1: none), the
// grid column (1 state, 2 error number) and the message.
struct ChainRunRefusal {
  int row = -1;
  int column = 0;
  QString message;
};
ChainRunRefusal CheckChainRunRows(const QList<ChainRunRow>& rows);
// The start states of a run from the middle: the SUCCEEDED and FAILED rows in
// order, FAILED with its error number (rows must have passed the check).
TStepsInf ChainMiddleSteps(const QList<ChainRunRow>& rows);

// The one attribute the step attribute dialog changes, as the new and old
// entries of the alter request (nothing else differs between them): item 0
// SKIP, 1 PAUSE, 2 PAUSE_BEFORE, 3 RESTART_ON_RECOVERY, 4 RESTART_ON_FAILURE
// take `value` ("TRUE" or "FALSE") and its opposite; 5 the credential and
// 6 the destination take owner and name, the old side one blank each.
void ChainAttributeEntries(int item, const QString& value, const QString& owner, const QString& name,
                           TChainStepInf& changed, TChainStepInf& old);

// The whole statement that runs a chain: "BEGIN " + call + " END;", after
// "DECLARE wStepList sys.scheduler$_step_type_list; " for a run from the middle.
QString ChainRunStatement(const TRunChainOption& option, int dbVerEx);

}  // namespace kx::sched
