// Parses the DBConnection setting and opens the SQLite file or PostgreSQL server it names.
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

struct sqlite3;
struct pg_conn;

namespace tallydb {

// The database file named by a connection setting "Provider=SQLite;Data Source=<path>"; a relative
// path is taken in `baseFolder`. Empty when the setting names no data source or another provider
// (an old Access setting, or a database server, must not open or create a file of that name).
QString DbPathFromConnection(const QString& connection, const QString& baseFolder);
QString DefaultDbConnection(const QString& baseFolder);
// The connection setting of an SQLite file.
QString SqliteConnection(const QString& path);

// How long, in seconds, a statement of a server connection may go without an answer before the
// server cancels it; a server that does not even answer that is cut off a few seconds later. Well
// above the longest statement of a large site (sorting or counting years of punches).
inline constexpr int kDefaultAnswerLimit = 60;

// A database on a PostgreSQL server, as the setting
// "Provider=PostgreSQL;Host=<name, address or socket folder>;Port=<n>;Database=<name>;User ID=<name>"
// names it, with an optional "Password=<sealed>": the password is kept only in the sealed form of
// the data protection; without one, libpq's password file (~/.pgpass or PGPASSFILE) supplies it.
// An optional "Command Timeout=<seconds>" replaces the answer limit.
struct ServerConnection {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password; // clear, in memory only
    int answerLimit = kDefaultAnswerLimit;
    // The password as the setting holds it, sealed; written back as it is when `password` is
    // empty, so a setting can be rewritten without the clear password.
    QString sealedPassword = {};
};
// True when the setting names a PostgreSQL server; `server` then holds its parts. A password that
// is not in the sealed form (or cannot be unsealed here) reads as none.
bool ParseServerConnection(const QString& connection, ServerConnection* server = nullptr);
// The setting of a server connection, its password sealed.
QString ServerConnectionString(const ServerConnection& server);

// The database a setting names, for a person to read: the file's path, or for a server
// "host:port/database" (never its password).
QString DbDisplayName(const QString& connection, const QString& baseFolder);

// Opens (creating when missing) the SQLite file as connection `name`, in WAL mode with a busy
// time-out, so both programs can hold the file at once.
bool OpenSqlite(const QString& name, const QString& path, QString* error);
// Closes and forgets connection `name`, whatever its engine.
void CloseDbConnection(const QString& name);

// Replaces the whole content of `target` (schema and rows) by that of `source` with SQLite's backup
// API: one write transaction on `target` under its locks and busy time-out, so another program that
// holds the file open sees either the old or the new content, and a failure changes nothing.
bool CopySqliteDatabase(const QSqlDatabase& source, const QSqlDatabase& target, QString* error);

// Opens the database that a connection setting names as connection `name`: an SQLite file (a
// relative path taken in `baseFolder`) or a PostgreSQL server. A setting for another provider (an
// Access file of the Windows programs) is refused with the reason in `error`, and no file is
// created for it.
bool OpenDbConnection(const QString& name, const QString& connection, const QString& baseFolder,
                      QString* error);
// True while connection `name` exists and is open.
bool DbConnectionOpen(const QString& name);
// True when a copy of the connection reaches the same database: not so for an SQLite database
// held in the connection's own memory.
bool SharedByConnections(const QSqlDatabase& db);
// True when a connection of its own (ConnectionCopy) sees what this connection sees now: it reaches
// the same database, and on the file no transaction of this connection holds rows not committed (a
// server's open transaction is not looked for).
bool CopySeesConnection(const QSqlDatabase& db);
// The driver's own handle of a connection: SQLite's of an open file, libpq's (a pg_conn) of a
// server connection; null on the other engine.
sqlite3* SqliteHandle(const QSqlDatabase& db);
pg_conn* ServerHandle(const QSqlDatabase& db);

// Keeps a long write's commit from copying its whole write-ahead log into the file on the caller's
// thread: SQLite's automatic checkpoint runs inside the commit that passes its mark, and after a
// transaction of megabytes it copies and syncs them all while the window waits. While the hold
// lives the automatic checkpoint is off on `db`; `CheckpointAfterCommit` copies the log on a worker
// thread over a connection of its own while the calling thread runs the WaitingForRows handler
// (readers may leave a part for the next checkpoint). Nothing for a server or a database in memory.
class CheckpointAside {
public:
    explicit CheckpointAside(QSqlDatabase db);
    ~CheckpointAside();
    CheckpointAside(const CheckpointAside&) = delete;
    CheckpointAside& operator=(const CheckpointAside&) = delete;
    void CheckpointAfterCommit();

private:
    QSqlDatabase db_;
    int saved_ = -1;
    QByteArray file_;
};

// Opens `db` again when it was closed, or when its server closed it (a server that stopped or
// restarted): once, with the session settings of the programs' own. False with the driver's reason
// when the database cannot be reached; the connection is then closed, and an operation a few
// seconds later tries again (one sooner gets the same reason at once, so that a window under timers
// is never blocked by one connect time-out after another).
bool ReopenIfClosed(QSqlDatabase& db, QString* error = nullptr);
// Connection `name`, opened again first when it was closed (ReopenIfClosed).
QSqlDatabase LiveDatabase(const QString& name, QString* error = nullptr);
// The reason of a database error as the driver gives it, never empty; the statement is no part of it.
QString DbErrorText(const QSqlError& error);
// The error of the last transaction step of `db` (begin, commit, rollback). Qt's drivers give none
// when the connection is already lost (the server closed it, or it was cut for want of an answer):
// a server connection's own last message stands in then, or that there is no connection.
QSqlError DbLastError(const QSqlDatabase& db);
// The reason a transaction step of `db` failed, never empty (DbErrorText of DbLastError).
QString DbErrorText(const QSqlDatabase& db);
// The reason a statement failed: its error, or for a statement that never reached the database
// (the connection is closed) the reason the connection could not be opened.
QString DbErrorText(const QSqlQuery& q);

// True only for a unique-key violation of either engine (SQLite's UNIQUE constraint, SQLSTATE 23505
// on PostgreSQL): the one database error that means "already stored".
bool IsUniqueViolation(const QSqlError& error);

// A value as the shared database stores it: a bool as the integer 0 or 1 (the flag columns are
// integers, and PostgreSQL refuses a boolean for one), a moment or a date as the text of DateText.h
// (each driver would write its own form: ISO with a 'T', or a server's UTC time), an invalid one
// as NULL, anything else as it is.
QVariant DbValue(const QVariant& value);
// A column's value as text, empty for NULL whatever the column's type (a server's NULL number
// would read as "0").
QString DbText(const QVariant& value);
// Binds `values` in order to the placeholders of the prepared `q`, each as DbValue gives it.
void BindValues(QSqlQuery& q, const QVariantList& values);
// Named values (":name") of a statement; a name the statement lacks is passed over.
using NamedValues = std::vector<std::pair<QString, QVariant>>;
// Binds those of `values` that the prepared `statement` names, each as DbValue gives it.
void BindNamed(QSqlQuery& q, const QString& statement, const NamedValues& values);

// True when the database refused a statement because another connection holds its lock.
bool IsLockedError(const QSqlError& error);

// A connection to the same database as connection `source`, opened for the calling thread (a
// connection belongs to the thread that opened it) under a name no other connection has, with the
// session settings of the programs' own; closed and removed when it goes, so no query of it may
// outlive it.
class ConnectionCopy {
public:
    explicit ConnectionCopy(const QString& source, QString* error = nullptr);
    ~ConnectionCopy();
    ConnectionCopy(const ConnectionCopy&) = delete;
    ConnectionCopy& operator=(const ConnectionCopy&) = delete;

    bool isOpen() const { return !name_.isEmpty(); }
    QSqlDatabase database() const { return QSqlDatabase::database(name_, false); }

private:
    QString name_;
};
// How long a statement of this connection waits for a lock another one holds before it fails.
void SetLockWait(QSqlDatabase& db, int ms);

} // namespace tallydb
