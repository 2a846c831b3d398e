#pragma once
// The performance window's logic without widgets: snapshot file names, their
// bytes and reading, history columns matched by row key, increments, the
// statements of the four pages, the automatic-save rule and the Excel block.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kx::monitor::perform {

enum Page { pgSysStat = 0, pgSGAStat = 1, pgPGAStat = 2, pgSegStat = 3 };

// Snapshot kind of a page; the I/O page's kind follows its grouping (0..2).
QString SnapshotKind(int page, int grouping);
// The class bits of a system statistic as words, each followed by a blank.
QString DecodeStatClass(qint64 cls);
// The database part of snapshot file names (the invalid file characters removed).
QString SnapshotDatabase(const QString& database);
// The folder of snapshot files: <data folder>stat/.
QString SnapshotFolder();

// Whether a file name is a snapshot of that kind and database: kind,
// database, twelve digits, optionally two more, ".log". The case of the
// letters is not looked at, as the file system of the original would not.
bool IsSnapshotFile(const QString& fileName, const QString& kind, const QString& database);
// The snapshots of a kind and database in the folder, oldest first (names
// sorted without regard to case).
QStringList SnapshotFiles(const QString& folder, const QString& kind, const QString& database);
// The newest `keep` of them, newest first; keep 0 or less gives none.
QStringList HistoryFiles(const QString& folder, const QString& kind, const QString& database, int keep);
// kind + database + "yyyymmddHHnn" + ".log", without folder.
QString SnapshotFileName(const QString& kind, const QString& database, const QDateTime& at);
// The time heading of a snapshot file: yy/mm/dd HH:nn.
QString FileNameToDate(const QString& fileName, const QString& database);

using KeyValue = QPair<QString, QString>;
// The file's bytes: UTF-8 byte-order mark, then key TAB value CR LF per row.
QByteArray SnapshotBytes(const QList<KeyValue>& rows);
// The lines of a snapshot file split at their first TAB; lines without a
// TAB are skipped, a byte-order mark and CR before LF are dropped.
QList<KeyValue> ParseSnapshot(const QByteArray& bytes);
// Writes a snapshot under a unique name in the folder (made when missing).
// Returns the path; empty with *error set when it cannot be written.
QString WriteSnapshot(const QString& folder, const QString& kind, const QString& database, const QDateTime& at,
                      const QList<KeyValue>& rows, QString* error);

// The history column for the list's row keys: each line's value goes to the
// first row of the same key; lines of other keys are skipped.
QStringList PlaceHistory(const QStringList& rowKeys, const QList<KeyValue>& lines);
// columns[0] is the current value column, then the history columns newest
// first. Every column but the oldest becomes itself minus its right
// neighbour as read (cells that are empty or not whole numbers count 0).
void ApplyIncrements(QList<QStringList>& columns);

// The page statements.
QString PageSQL(int page);
// The I/O page's statement for the grouping and the checked statistics; empty
// when none is checked.
QString SegStatSQL(int grouping, const QStringList& statistics);
// The eleven statistics of the I/O page in their order.
QStringList SegStatNames();
// The explanation table: keys and texts at equal indexes.
void GetItemDescTable(QStringList& keys, QStringList& texts);

// The automatic save: due when the mode is on, the user has the DBA role and
// more than `days` days passed since `last` (days since 1899-12-30).
bool AutoSaveDue(int performMode, bool dbaMode, double now, double last, int days);
QString AutoSaveQuestion(double last, int days);

// Excel: the file prefix of a page and the cell block (headings, then rows);
// on the PGA page the empty first column is left out and the last column
// stays empty; CR LF in data cells becomes one blank.
QString ExcelPrefix(int page);
QList<QStringList> ExcelBlock(const QStringList& headings, const QList<QStringList>& rows, bool pgaPage);

}  // namespace kx::monitor::perform
