#pragma once
// The index adviser without windows: names taken from a statement, the
// condition items and the index proposals built from them, the scripts that
// create and drop a proposal, the dictionary statements and the cost test's
// result text.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace kx {
class TkxParseList;
}

namespace kx::monitor {

// An identifier as written in a statement: a trailing ";" dropped, a quoted
// name unquoted (doubled quotes undoubled), any other upper-cased.
QString EraseStr(const QString& s);
QString ExtractDQuote(const QString& s);
// Splits at `delimiter` (and at blanks and control characters; a quoted item
// loses its quotes), passes every item through QuoteName and joins them with
// `separator`.
QString QuoteNameList(const QString& s, QChar delimiter, const QString& separator);

// One index the statement's plan uses.
struct TkxIndexList {
  QString FIndexOwner, FIndexName;
};

// One token of the statement's conditions.
struct TkxNewIndexList {
  QString FTableName;   // qualifier, empty when none
  int FIndexNo = 0;     // its OR group
  QString FColumnName;
  bool FFind = false;   // claimed by a table
};
// The condition items of the tokens; `orCount` receives the number of ORs.
std::vector<TkxNewIndexList> ConditionItems(const QStringList& tokens, int& orCount);

// An index of a table as the existing-index tree lists it.
struct TAdvisedIndex {
  QString name, type, columns, owner;
  bool used = false, invisible = false;
};
// A table of the statement with its indexes (the tree's level-0 node).
struct TAdvisedTable {
  QString text;  // table, or owner "." table as the statement names it
  QList<TAdvisedIndex> indexes;
};

// A proposed index; `created` when an existing index has its columns.
struct TProposal {
  QString name, type, columns;
  bool created = false;
  QString state() const;  // "作成済" or "未作成"
};
struct TProposalTable {
  QString text;
  QList<TProposal> proposals;
};

// The dictionary questions of the proposal pass.
struct TAdviserLookup {
  std::function<bool(const QString& owner, const QString& table)> isTable;
  std::function<bool(const QString& owner, const QString& table, const QString& column)> hasColumn;
};

// The column lists of one group: each name in turn first, the others after
// it cyclically, min(limit, count) names joined by ", ".
QStringList RotatedColumns(const QStringList& names, int limit);

// The proposal pass over the statement's tables (object name as written and
// alias). Claims items as it goes.
QList<TProposalTable> ProposeIndexes(const TkxParseList& tables, std::vector<TkxNewIndexList>& items, int orCount,
                                     const QString& userName, int limit, const QList<TAdvisedTable>& existing,
                                     const TAdviserLookup& lookup);

// The preview script of a proposal: three lines, the last "/".
QStringList CreateIndexScript(const QString& name, const QString& tableText, const QString& columns);
// The cost test's statements.
QString TestCreateIndexSQL(const QString& name, const QString& tableText, const QString& columns);
// The test index lives in the current schema, where its unqualified name
// finds it (the user's name quoted may name another schema).
QString TestDropIndexSQL(const QString& name);

// Whether a name typed for a proposal may go into CREATE INDEX: no double
// quote, no control character, within the server's identifier length (30
// bytes before 12.2, 128 from it).
bool IsProposalName(const QString& name, int dbVer);

// The difference "-112", "+5" or " ±0" of the costs before and after.
QString CostDifference(qint64 before, qint64 after);
// The text of the result box.
QString CostReport(const QString& before, const QString& after, const QString& difference);

// The statements of the analysis.
QString UsedIndexSQL(const QString& planTable, const QString& statementId);
QString MaxCostSQL(const QString& planTable, const QString& statementId);
QString TableIndexesSQL(int dbVer);

}  // namespace kx::monitor
