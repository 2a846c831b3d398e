#pragma once
// View scripts and the data page's query, without widgets: the column list
// lines, CREATE OR REPLACE with comments, the comment changes alone, the
// new-view template, the compile script with the view's triggers after it,
// and the condition grid turned into a SELECT.
#include <QString>
#include <QStringList>
#include <vector>

namespace kx::objeditors {

// Binds :OWNER, :TABLENAME. Columns by position: name, type, type owner,
// length, precision, scale, required flag, default, comment, character
// length, character-used flag, virtual flag.
QString ViewColumnsQuerySQL(int dbVer);
QString ViewCommentQuerySQL();
// From 12.1 the names are literals; below, binds :OWNER and :NAME.
QString ViewTextQuerySQL(int dbVer, const QString& schema, const QString& name);
QString ViewTriggersQuerySQL();

// "    (A,B,...," lines cut after the name that takes a line past 70
// characters; the last line ends with ")".
QStringList ViewColumnListLines(const QStringList& quotedNames);

struct ViewColumnComment {
  QString column;
  QString comment;
  bool changed = false;  // against the loaded value
};

struct ViewScriptInput {
  QString qualifiedName;    // schema prefix + quoted name
  bool force = false;
  bool columnList = false;
  QStringList columns;      // column names as the dictionary has them
  QString text;             // the view's query as stored
  QString comment;
  bool commentChanged = false;
  std::vector<ViewColumnComment> columnComments;
};

// The whole CREATE OR REPLACE script with its COMMENT statements.
QStringList ViewCreateScript(const ViewScriptInput& in);
// Only the changed comments (a cleared one gives the empty literal).
QStringList ViewCommentScript(const ViewScriptInput& in);
// The template a new view starts from.
QStringList ViewTemplate(const QString& qualifiedName);
// Replaces `from` by `to` (ignoring case) in the first line holding `from`.
bool ViewRenameInTemplate(QStringList& lines, const QString& from, const QString& to);
// What runs: blank and REM lines trimmed from the ends, the trailing "/"
// and ";" of the view's own script removed, then the triggers' scripts
// after a "/" of their own (so the last trigger keeps its END;).
QStringList ViewCompileScript(const QStringList& script, const QStringList& triggerScripts);

// One row of the condition grid: the column, its type and the cells
// "=", "<>", ">=", "<=", LIKE and the sort order.
struct ViewWhereRow {
  QString column;
  QString dataType;
  QString eq{}, ne{}, lower{}, upper{}, like{}, sort{};
};

// Conditions follow their column by name; vanished columns drop out.
std::vector<ViewWhereRow> ViewCarryConditions(const std::vector<ViewWhereRow>& old,
                                              const QStringList& columns, const QStringList& types);
// Character and date values without quotes get them.
void ViewAutoQuote(std::vector<ViewWhereRow>& rows);

// The SELECT of the data and plan pages; the sort cells are renumbered.
QString ViewDataSQL(const QString& schema, const QString& name, const QStringList& showFields,
                    std::vector<ViewWhereRow>& rows, const QString& freeCondition);
// Row limit text: empty (none) or a whole number of at least 1.
bool ViewRowLimitValid(const QString& text);

}  // namespace kx::objeditors
