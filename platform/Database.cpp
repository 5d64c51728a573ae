/*
 * Turns connection settings into named Qt SQL connections on SQLite files, copies one open
 * database into another and classifies driver errors. OpenDbConnection refuses a foreign provider,
 * has DbPathFromConnection resolve the file and passes it to OpenSqlite, which opens and prepares
 * it. The connections live in Qt's registry under their names, and that registry is the state
 * these functions share. A connection may be removed from it only once its QSqlDatabase and
 * QSqlQuery objects are gone, which explains the order of the clean-up steps.
 */
#include "Database.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <sqlite3.h>

namespace platform {

QString DbPathFromConnection(const QString& connection, const QString& baseFolder) {
    // The provider is checked in a pass of its own, so a foreign one refuses the setting even when
    // it stands after the data source.
    for (const QString& part : connection.split(QLatin1Char(';'))) {
        const int eq = static_cast<int>(part.indexOf(QLatin1Char('=')));
        if (eq > 0 && part.left(eq).trimmed().compare(QLatin1String("Provider"), Qt::CaseInsensitive) == 0 &&
            part.mid(eq + 1).trimmed().compare(QLatin1String("SQLite"), Qt::CaseInsensitive) != 0)
            return {};
    }
    for (const QString& part : connection.split(QLatin1Char(';'))) {
        const int eq = static_cast<int>(part.indexOf(QLatin1Char('=')));
        if (eq < 0)
            continue;
        if (part.left(eq).trimmed().compare(QLatin1String("Data Source"), Qt::CaseInsensitive) != 0)
            continue;
        // Only the first '=' separates name and value, so a path may itself contain '='.
        QString path = part.mid(eq + 1).trimmed();
        // The size check keeps a lone quote from counting as both the opening and the closing one.
        if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
            path = path.mid(1, path.size() - 2);
        // The first Data Source decides: when it is empty, later parts are not tried.
        if (path.isEmpty())
            return {};
        return QFileInfo(path).isAbsolute() ? path : QDir(baseFolder).filePath(path);
    }
    return {};
}

QString DefaultDbConnection(const QString& baseFolder) {
    return SqliteConnection(QDir(baseFolder).filePath(QStringLiteral("Tallydb.db")));
}

QString SqliteConnection(const QString& path) {
    return QStringLiteral("Provider=SQLite;Data Source=") + path;
}

bool OpenSqlite(const QString& name, const QString& path, QString* error) {
    // Frees the name first, so opening the same name again replaces the old connection.
    CloseSqlite(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    // SQLite creates a missing file but not a missing folder; testing the folder here gives the
    // user a clearer reason than the driver's text.
    const bool folderExists = !path.isEmpty() && QFileInfo(path).absoluteDir().exists();
    if (!folderExists || !db.open()) {
        if (error)
            *error = path.isEmpty()  ? QStringLiteral("no data source")
                     : !folderExists ? QStringLiteral("no such folder: ") + QFileInfo(path).absolutePath()
                                     : db.lastError().text();
        // Assigning an empty object drops the reference to the connection; removeDatabase would
        // otherwise warn that it is still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return false;
    }
    QSqlQuery q(db);
    // A file that is not a database fails here, not at the first real statement.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.exec(QStringLiteral("PRAGMA foreign_keys=OFF")) ||
        !q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        if (error)
            *error = q.lastError().text();
        // The query refers to the connection too, so it goes first, then the handle, then the
        // registered name.
        q = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return false;
    }
    // In WAL mode NORMAL syncs less often: a power cut may lose the latest commits but does not
    // corrupt the file. The result is ignored because the connection also works without this
    // setting.
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    return true;
}

void CloseSqlite(const QString& name) {
    if (!QSqlDatabase::contains(name))
        return;
    {
        // The inner block ends the life of `db` before removeDatabase runs; `false` keeps the
        // lookup from opening a closed connection just to close it.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

namespace {
// The driver's own handle; null when the connection is not open on the SQLite driver.
sqlite3* sqliteHandle(const QSqlDatabase& db) {
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The type name is compared before the cast, because another driver's handle would be read as
    // a wrong pointer. The variant stores the pointer itself, hence the pointer to a pointer
    // below.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}
} // namespace

// Replaces the whole content of `target` through SQLite's backup interface, which needs the raw
// handles of two open connections.
bool CopySqliteDatabase(const QSqlDatabase& source, const QSqlDatabase& target, QString* error) {
    sqlite3* from = sqliteHandle(source);
    sqlite3* to = sqliteHandle(target);
    if (!from || !to) {
        if (error)
            *error = QStringLiteral("no open SQLite connection");
        return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) {
        // A failed init leaves its error on the destination connection, so the text is read from
        // `to`.
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(to));
        return false;
    }
    // All pages in one step: the target is never left half copied.
    const int stepped = sqlite3_backup_step(backup, -1);
    // Finish must run after a failed step too, as it releases the backup object. The step's error
    // is reported first; finish's code counts only when the step reached SQLITE_DONE.
    const int finished = sqlite3_backup_finish(backup);
    if (stepped == SQLITE_DONE && finished == SQLITE_OK)
        return true;
    if (error)
        *error = QString::fromUtf8(sqlite3_errstr(stepped == SQLITE_DONE ? finished : stepped));
    return false;
}

namespace {
// The provider named by a connection setting; empty when it names none.
QString providerOf(const QString& connection) {
    for (const QString& part : connection.split(QLatin1Char(';'))) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 && part.left(eq).trimmed().compare(QLatin1String("Provider"), Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1).trimmed();
    }
    return {};
}
} // namespace

bool OpenDbConnection(const QString& name, const QString& connection, const QString& baseFolder,
                      QString* error) {
    // Closed before the provider check, so after a refusal no earlier database is left open under
    // this name.
    CloseSqlite(name);
    const QString provider = providerOf(connection);
    // A setting that names no provider is taken as SQLite.
    if (!provider.isEmpty() && provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) != 0) {
        if (error) *error = QStringLiteral("unsupported provider: ") + provider;
        return false;
    }
    return OpenSqlite(name, DbPathFromConnection(connection, baseFolder), error);
}

bool DbConnectionOpen(const QString& name) {
    // Testing contains() first avoids a lookup of an unknown name, and `false` keeps this query
    // from opening the connection.
    return QSqlDatabase::contains(name) && QSqlDatabase::database(name, false).isOpen();
}

bool IsUniqueViolation(const QSqlError& error) {
    if (error.type() == QSqlError::NoError)
        return false;
    // 2067 and 1555 are the extended codes for unique and primary keys; both have 19 in their low
    // byte. Code and message must both match.
    const QString code = error.nativeErrorCode();
    const QString text = error.databaseText();
    // SQLITE_CONSTRAINT (19) is shared by NOT NULL and CHECK failures: the message tells them apart.
    return (code == QLatin1String("2067") || code == QLatin1String("1555") || code == QLatin1String("19")) &&
           (text.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive) ||
            text.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive) ||
            text.contains(QLatin1String("is not unique"), Qt::CaseInsensitive));
}

bool IsLockedError(const QSqlError& error) {
    if (error.type() == QSqlError::NoError)
        return false;
    // SQLITE_BUSY (5) and SQLITE_LOCKED (6), with their extended codes.
    bool ok = false;
    // The low byte holds the primary code: 517 & 0xFF is 5, so an extended busy code counts as
    // well. A code that is not a number gives false.
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && ((code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED);
}

bool OpenConnectionCopy(const QString& source, const QString& name, QString* error) {
    QSqlDatabase db = QSqlDatabase::cloneDatabase(source, name);
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return false;
    }
    if (db.driverName() == QLatin1String("QSQLITE")) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    return true;
}

void SetLockWait(QSqlDatabase& db, int ms) {
    if (db.driverName() != QLatin1String("QSQLITE"))
        return;
    QSqlQuery q(db);
    // Replaces the wait given when the connection was opened, for this connection only; 0 makes a
    // locked statement fail at once.
    q.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(ms));
}

} // namespace platform
