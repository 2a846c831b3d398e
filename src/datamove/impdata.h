#pragma once
// The classic import's logic without widgets: what a dump holds, the user
// mappings and table entries, and the lines of its parameter file.
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QIODevice;

namespace kx::datamove {

// The users and tables a classic export dump holds: the exporting user of
// the header, every "CONNECT " user and every "TABLE " name as owner "."
// table, each once (compared without regard to case), in the order found.
struct DumpContent {
  QStringList users;
  QStringList tables;
};

// Reads the dump in blocks of 32 KiB. Only lines that start after a line feed
// count; a line cut by a block border is carried into the next block whole,
// so no name is lost. `cancelled` is asked between blocks; what was found so
// far is kept.
DumpContent ScanClassicDump(QIODevice& dump, const std::function<bool()>& cancelled = {});

// A user mapping line: the source padded to 30 characters, " → ", the target.
QString MappingLine(const QString& source, const QString& target);
QString MappingSource(const QString& line);
QString MappingTarget(const QString& line);

// Adds the mapping, or replaces the first line with the same source.
void AddMapping(QStringList& lines, const QString& fromText, const QString& toText);

// What the content list's choice of "owner.table" entries gives: the owners
// (once each, in order of first appearance) and the bare table names (once
// each, without regard to case).
void ChooseTables(const QStringList& chosen, QStringList* owners, QStringList* tables);

// Tables of the dump the run would import besides the chosen ones: imp takes
// TABLES for every FROMUSER, so a table name chosen under one owner also
// brings in the same name of every other mapped owner.
QStringList AlsoImportedTables(const QStringList& dumpTables, const QStringList& sources,
                               const QStringList& tables, const QStringList& chosen);

struct ImpSettings {
  int mode = 2;             // 0 whole dump, 1 users, 2 tables
  QString impFile;
  bool log = false;
  QString logFile;
  QString bufSize, recSize;
  bool grants = true, indexes = true, rows = true, constraints = true;
  int incType = 0;          // 0 none, 1 restore, 2 system
  QString indexFile;
  bool ignore = false, commit = false, destroy = false;
  QStringList userLines;    // mapping lines
  QStringList tableLines;
};

// The lines of Imp.PRM.
QStringList ImpParameterLines(const ImpSettings& s, bool useLowerName);

// The tables a Data Pump SQL file creates, read in blocks of 32 KiB with the
// unfinished line carried whole: "CREATE TABLE " followed by "OWNER"."TABLE"
// gives OWNER.TABLE and the user OWNER.
DumpContent ScanSqlFileTables(QIODevice& sqlFile, const std::function<bool()>& cancelled = {});
// Collects the tables that lines of a SQL file create, each once.
class CreateTableCollector {
 public:
  CreateTableCollector();
  ~CreateTableCollector();
  void addLine(const QString& line);
  // The users and tables found, sorted.
  DumpContent result() const;

 private:
  struct Seen;
  DumpContent content_;
  std::unique_ptr<Seen> seen_;
};
// The table name of the text after "CREATE TABLE "; empty when it has none.
QString CreateTableName(const QString& rest);
// The SQL file the listing writes: the dump's name up to its first "." and
// ".SQL", or with "_1", "_2", ... before ".SQL" while `taken` says the name is in use.
QString ListingSqlFileName(const QString& dumpFile, const std::function<bool(const QString&)>& taken);

struct ImpdpSettings {
  int mode = 2;
  QString dirObj, file;
  bool log = false;
  QString logDirObj, logFile;
  bool grants = true, indexes = true, rows = true, constraints = true;
  QString infoDirObj, sqlFile;
  bool existsAction = false;   // the box is checked and enabled
  int existsItem = 0;          // skip, append, truncate, replace
  bool reuseDatafiles = false; // the box is checked and enabled
  bool skipErrors = false;     // server 18 or later and the box checked
  QStringList userLines, tableLines;
  QString parameters;
};

// The lines of IMPDP.PRM.
QStringList ImpdpParameterLines(const ImpdpSettings& s, bool useLowerName);

}  // namespace kx::datamove
