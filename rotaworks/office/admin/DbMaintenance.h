// Compacts, backs up and initialises the database file through SQLite's own locks.
#pragma once

#include <QString>

namespace rotaworks {

// Work on the database file as a whole: compaction, backup and initialisation. Each opens a
// connection of its own and goes through SQLite's locks, so the communication program may keep
// the file open meanwhile; a step that cannot get the lock within the busy time-out fails and
// changes nothing.

// How long a maintenance step waits for the other program's write lock (default 5000 ms).
void setMaintenanceBusyTimeout(int ms);
// How long the progress window shows a finished step's text (default 1000 ms); events are
// processed meanwhile.
void setProgressPause(int ms);
void PauseForProgress();

// Writes SYSCONTROL/DBConnection into the shared settings file, keeping every other key.
bool WriteDBConnection(const QString& connection);

// Rebuilds the database file in place (VACUUM), which drops free pages and rebuilds every table
// and index; the other program's committed rows stay. False with the database's message, the
// file then unchanged.
bool CompactDatabase(const QString& path, QString* error = nullptr);

// The backup file for a chosen name: its extension made exactly ".db".
QString BackupFileName(const QString& chosen);
// True when the two names are one file: equal without regard to case, or the same file on disk
// (its device and inode: a hard or symbolic link to it too).
bool SameDatabaseFile(const QString& a, const QString& b);
// Writes a consistent copy of the database (VACUUM INTO) beside `target` and only then moves it
// over `target`, so a failure leaves an existing target as it was.
bool BackupDatabase(const QString& path, const QString& target, QString* error = nullptr);

enum class InitResult {
    Done,
    NoEmptyDatabase, // the empty database could not be built: nothing was changed
    Failed,          // the database could not be replaced: nothing was changed
};
// Replaces the whole database (every table, view and row) by an empty one built from the
// program's schema, in one write transaction.
InitResult InitialiseDatabase(const QString& path, QString* error = nullptr);

} // namespace rotaworks
