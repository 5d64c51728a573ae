#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace platform {

// The database file named by a connection setting "Provider=SQLite;Data Source=<path>"; a relative
// path is taken in `baseFolder`. Empty when the setting names no data source.
QString DbPathFromConnection(const QString& connection, const QString& baseFolder);
QString DefaultDbConnection(const QString& baseFolder);

// Opens (creating when missing) the SQLite file as connection `name`, in WAL mode with a busy
// time-out, so both programs can hold the file at once.
bool OpenSqlite(const QString& name, const QString& path, QString* error);
void CloseSqlite(const QString& name);

// Opens the database that a connection setting names as connection `name` (a relative path taken in
// `baseFolder`). A setting for another provider than SQLite (an Access file of the Windows
// programs) is refused with the reason in `error`, and no file is created for it.
bool OpenDbConnection(const QString& name, const QString& connection, const QString& baseFolder,
                      QString* error);
// True while connection `name` exists and is open.
bool DbConnectionOpen(const QString& name);

// True only for a unique-key violation: the one database error that means "already stored".
bool IsUniqueViolation(const QSqlError& error);

} // namespace platform
