#pragma once
// Materialized view statements without widgets: the CREATE script, the
// ALTER from the changes, the schedule clause and the refresh call. The
// storage and In-Memory clause lines come from their frames as text.
#include <QString>
#include <QStringList>

namespace kx::objeditors {

enum class MViewMethod { Complete, Fast, Force };
enum class MViewMode { None, Commit, Demand, Statement };

struct MViewDefinition {
  MViewMethod method = MViewMethod::Complete;
  MViewMode mode = MViewMode::Commit;
  bool forUpdate = false;
  bool queryComputation = false;
  QString startDate;
  QString nextDate;
  QStringList query;
};

struct MViewFormats {
  QString dateFormat = QStringLiteral("YYYY/MM/DD");
  QString timeOracle = QStringLiteral("HH24:MI:SS");
};

// Binds :OWNER, :NAME.
QString MViewQuerySQL(int dbVer, int dbVerEx);
QString MViewScheduleQuerySQL();
QString MViewMethodWord(MViewMethod m);

// "START WITH ... " for a start date (SYSDATE expressions as typed).
QString MViewStartClause(const QString& startDate, const MViewFormats& f);

// qualified: schema prefix + quoted name. storage/inMemory: the frames' lines.
QStringList MViewCreateScript(const QString& qualified, const MViewDefinition& d, int dbVerEx,
                              const MViewFormats& f, const QStringList& inMemory = {},
                              const QStringList& storage = {});
// True when the change needs DROP + CREATE.
bool MViewNeedsCreate(const MViewDefinition& loaded, const MViewDefinition& now);
// head: "ALTER MATERIALIZED VIEW SCHEMA.NAME"; storageAlter: the frame's
// ALTER clause lines; compressChange: -1 off, 1 on, 0 unchanged.
QStringList MViewAlterScript(const QString& head, const MViewDefinition& loaded, const MViewDefinition& now,
                             int dbVerEx, const MViewFormats& f, const QStringList& storageAlter = {},
                             int compressChange = 0);
// The refresh of one materialized view, its name bound as :LIST.
QString MViewRefreshCall();

}  // namespace kx::objeditors
