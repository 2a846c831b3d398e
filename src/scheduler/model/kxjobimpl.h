#pragma once
// The request context of one GetJobSQL call, shared by the builder files.
#include "scheduler/model/kxjob.h"

namespace kx::jobimpl {

inline const QString kCrLf = QStringLiteral("\r\n");

// 'SCHEMA.NAME' with each part identifier-quoted; '' for an empty name.
QString ObjectName(const QString& schema, const QString& name);
// SCHEMA.NAME with each part identifier-quoted, without the literal.
QString Qualified(const QString& schema, const QString& name);
// Names joined by ", " as one literal; the separator goes only after text
// already written, so an empty name adds nothing before the next.
QString NameList(const QStringList& names);
// Appends the qualified name of every entry.
template <typename T> void AddNames(QStringList& out, const std::vector<T>& entries) {
  for (const T& e : entries) out << Qualified(e.sSchema, e.sObject);
}
template <typename T> QStringList Names(const std::vector<T>& entries) {
  QStringList out;
  AddNames(out, entries);
  return out;
}
// Every line followed by CR LF.
QString JoinLines(const QStringList& lines);
QString JobTypeWord(TJobType type);
QString LogLevelConstant(TJobLevel level);
// "True" / "False", the step settings' words.
QString BoolWord(bool value);
// The text of an action that names a stored procedure or a chain.
QString ProcedureAction(const TActionInf& action);
// INTERVAL 'text' DAY TO SECOND.
QString IntervalDS(const QString& text);
// Group members "cre@member,member", without blanks.
QString MemberList(const TMemberInf& members);
// Queue owner.name[, agent] or the file watcher's name, by run-time type.
QString QueueSpec(TRunTimeType type, const QString& queSchema, const QString& queObject, const QString& queAgent,
                  const QString& fwSchema, const QString& fwObject);

class Request {
public:
  Request(int kind, const TJobStructure& job, int version) : kind_(kind), ver_(version), job_(job) {}

  // False when the kind has no builder.
  bool build(QString& text);

private:
  // Queries (kinds 0-31).
  QString query() const;

  // Create (32-42).
  QString createJob();
  QString createJobClass();
  QString createProgram();
  QString createSchedule();
  QString createCredential();
  QString createFileWatcher();
  QString createDBConnect();
  QString createGroup();
  QString createChain();
  QString createChainRule();
  QString createChainStep();

  // Alter (43-55).
  QString alterJob();
  QString alterJobArguments();
  QString alterJobClass();
  QString alterProgram();
  QString alterSchedule();
  QString alterCredential();
  QString alterFileWatcher();
  QString alterDBConnect();
  QString alterGroup();
  QString alterChain();
  QString alterChainStep();
  QString alterRunningChainStep();
  void addGuardBlock(const TJobInf& job, int attribute);

  // Drop, run, stop, enable, disable (56-75).
  QString dropSimple(const QString& head, const QString& nameLine, const QStringList& names,
                     const QString& forceLine);
  QString dropJob();
  QString dropChainParts(bool rules);
  QString runJob();
  QString runChain();
  QString stopJobs(const QString& nameList);
  QString enable();
  QString disable();
  QString enableCredential();
  QString disableCredential();
  QString enableDisableList() const;

  // ENABLE or DISABLE of the request's objects, appended as one entry.
  void appendEnableDisable(bool enableIt) {
    if (enableIt)
      appendNested([this] { return enable(); });
    else
      appendNested([this] { return disable(); });
  }

  // Runs another kind builder on the shared list and appends its text to the
  // current lines as one entry, keeping the lines written so far.
  template <typename F> void appendNested(F inner) {
    const QStringList saved = lines_;
    const QString text = inner();
    lines_ = saved;
    lines_ << text;
  }

  QString result() const { return JoinLines(lines_); }

  int kind_;
  int ver_;
  TJobStructure job_;
  QStringList lines_;
};

}  // namespace kx::jobimpl
