#pragma once
// The SQL history and the favourite SQL: an index file plus one text file
// per entry in the temporary-files folder, and the two shared lists
// (SQLHistoryList, SQLFavoriteList). Only names of the program's own form
// (SQLLOG<n>.SQL, SQLLOGF<n>.SQL) are ever read or written, so an index line
// can never point outside the folder. Files are the user's own (0600).
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kx::sqlexec {

// The folder of the history (option TempDir), ending with "/".
QString HistoryFolder();
// Creates the folder (0700) when missing.
bool EnsureHistoryFolder(const QString& folder);

// "SQLLOG<n>.SQL" (history) or "SQLLOGF<n>.SQL" (favourite), n decimal.
bool IsHistoryFileName(const QString& name);
bool IsFavoriteFileName(const QString& name);
QString HistoryFileName(int n);
QString FavoriteFileName(int n);

// A favourite line: the file name runs up to and including the first ".SQL";
// the display name is the rest after one separating character, trimmed.
// FavoriteFilePart gives an empty text when the part is not a favourite name.
QString FavoriteFilePart(const QString& line);
QString FavoriteDisplayName(const QString& line);

// Drops the lines that are not of the program's form.
QStringList ValidHistoryLines(const QStringList& lines);
QStringList ValidFavoriteLines(const QStringList& lines);

// Writes a file readable by its owner only. False on failure.
bool WriteUserFile(const QString& path, const QByteArray& data);
// UTF-8 with byte-order mark, CR LF after each line.
bool WriteIndexFile(const QString& path, const QStringList& lines);
bool WriteHistoryIndex(const QString& folder, const QStringList& list);   // SQLLOG.IDX
bool WriteFavoriteIndex(const QString& folder, const QStringList& list);  // SQLLOGF.IDX

// The text of an entry file (UTF-8, with or without byte-order mark); false
// when the name is not of the program's form or the file cannot be read.
bool ReadEntryText(const QString& folder, const QString& fileName, QString* text);

// Records a text, its passwords masked, as the newest history entry under a limit. Returns the
// file name used, or an empty text when nothing was recorded (limit 0 or
// less). When the list is full, the oldest entries beyond the limit make
// room; an entry is never dropped without the new one being recorded.
// Raises nothing; *error is set when a file could not be written.
QString RecordHistory(QStringList& list, const QString& folder, int limit, const QString& text,
                      QString* error = nullptr);

// The smallest n > 0 whose favourite file name occurs nowhere in the list.
int FreeFavoriteNumber(const QStringList& favorites);

}  // namespace kx::sqlexec
