#pragma once
// The dictionary of the stand-in: one description of Oracle's documented
// views (column names and types as the Database Reference gives them, with
// the release a column appeared in), from which the tables and views of a
// server of a given version are created.
#include <QString>
#include <QStringList>
#include <vector>

namespace kx::db::sim {

struct DictColumn {
  QString name;
  QString type;      // Oracle type as documented
  bool notNull = false;
  int since = 0;     // version number (major*1000000+...) the column appeared in; 0: always
};

struct DictForm {
  QString name;              // ALL_OBJECTS, USER_OBJECTS, ...
  QStringList columns;       // empty: all columns of the base
  QString dropColumn;        // column the form does not show (USER_ forms: OWNER)
  QString userColumn;        // filter: this column = the session user
  QString ifColumn, ifValue; // filter: this column = this text
  int since = 0;
};

struct DictTable {
  QString name;              // the stored table (DBA_ form or V$ name)
  std::vector<DictColumn> columns;
  std::vector<DictForm> forms;
  int since = 0;
};

const std::vector<DictTable>& dictionary();
// Further descriptions in the same format, one per area of the server
// (tables and indexes, security and storage, stored units and plans).
extern const char* const kDictTableDdl;
extern const char* const kDictSecurity;
extern const char* const kDictPlsql;
extern const char* const kDictScheduler;   // packages/schedulerdict.cpp
extern const char* const kDictInstance;   // the live instance (instance/live.cpp)
extern const char* const kDictRedoInMemory;   // redo logs and In-Memory (instance/redolog.cpp)
extern const char* const kDictRollback;   // rollback segments (instance/rollback.cpp)
extern const char* const kDictPluggable;   // containers' files and manifests (instance/pluggable.cpp)
// Oracle type -> version number "12.1.0.2" -> 12010002.
int versionNumber(const QString& text);

}  // namespace kx::db::sim
