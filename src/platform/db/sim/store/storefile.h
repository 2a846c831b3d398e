#pragma once
// The files of a kept store: whether they can be opened, who holds them,
// and what the user is told when they cannot be used.
#include <QString>

namespace kx::db::sim::store {

// The layout number a store's main file says it has while it is being made:
// a store that still says so when opened was never finished.
int incompleteLayout(int layout);

// What the main file holds: its layout number (the half-made one for a file
// nothing was written to yet), or false with SQLite's reason when it cannot
// be read at all.
bool readLayout(const QString& mainFile, int& layout, QString& reason, int current);

// Removes the store's own files from its folder (nothing else there).
void removeStoreFiles(const QString& dir);

// The user's texts (Japanese, as the program speaks): a store file that
// cannot be opened, one made by another version of the program, a store
// another running program holds.
QString damagedStoreText(const QString& dir, const QString& file, const QString& reason);
QString otherLayoutText(const QString& dir, int layout);
QString storeInUseText(const QString& dir);

// Takes the store's folder for this process (an advisory lock on a file in
// it, released when the process ends however it ends); -1 when another
// process or server holds it. Release with releaseFolder.
int holdFolder(const QString& dir);
void releaseFolder(int handle);

// Removes scratch store folders under base (named by pattern) that a process
// left behind when it was killed or aborted: a folder whose lock file nobody
// holds and is older than a minute (a folder still being made has no lock
// yet, or a fresh one). Folders without a lock file are left alone.
void removeAbandonedScratch(const QString& base, const QString& pattern);

}  // namespace kx::db::sim::store
