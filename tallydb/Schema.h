// Creates the shared database from the one schema file and upgrades an older one in place.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>

namespace tallydb {

// The statements of the one schema file, in order (tables, unique keys, indexes, views).
QStringList SchemaStatements();
// True when the database holds no table yet (a file just created).
bool IsFreshDatabase(const QSqlDatabase& db);
// Creates every table, unique key and view of the shared database in one transaction.
bool CreateSchema(QSqlDatabase& db, QString* error = nullptr);
// Creates the schema when the database is fresh; an existing database is left to the upgrades.
bool EnsureSchema(QSqlDatabase& db, QString* error = nullptr);

// Gives a server connection its own work tables (MemStat, the totals of the last calculation): a
// temporary table that hides the shared one for this connection only, so two offices computing at
// once on one server neither mix nor overwrite each other's rows. The SQLite file keeps one office's
// statistics in its own table MemStat, where an outside reader finds them: nothing is created there.
bool CreateConnectionWorkTables(QSqlDatabase& db, QString* error = nullptr);
// True when `statement` reads or writes a connection's own work table, which another connection to
// the same server does not see.
bool ReadsConnectionWorkTable(const QString& statement);

// Brings a database that predates the terminal program's additions up to date; runs once per
// database (the marker is T_UpdateClient) and ignores the failure of each single statement.
void UpgradeSchema(QSqlDatabase& db);
// Creates UserCtrlLog when it is missing (every start).
void EnsureUserCtrlLog(QSqlDatabase& db);

// The punch type of each terminal state 0..15: state index, `StatusChar`, `StatusText`.
struct StatusEntry {
    QString Index;
    QString StatusChar;
    QString StatusText;
};
extern std::array<StatusEntry, 16> StatusCache;

// Inserts the default row of every missing state and refills StatusCache; existing rows stay as
// edited. Returns false (with the database's message) when the table cannot be read or written.
bool LoadStatusTable(QSqlDatabase& db, QString* error = nullptr);

} // namespace tallydb
