// Compacts, backs up and initialises the database file through SQLite's own locks.
#include "admin/DbMaintenance.h"

#include "Database.h"
#include "IniFile.h"
#include "RegularFile.h"
#include "Schema.h"
#include "app/OfficeSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <filesystem>

namespace rotaworks {

namespace {

// Read when a MaintConnection opens, so a change affects later connections and not one already
// open.
int busyTimeoutMs = 5000;
int pauseMs = 1000;

// Two names, because InitialiseDatabase keeps both connections open at once. As the maintenance
// name is fixed, only one MaintConnection may exist at a time.
const QString kMaintConnection = QStringLiteral("rotaworks_maintenance");
const QString kEmptyConnection = QStringLiteral("rotaworks_empty");

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

// A connection of its own on an existing database file, waiting `busyTimeoutMs` for locks.
class MaintConnection {
public:
    explicit MaintConnection(const QString& path, QString* error) {
        // SQLite by default creates a missing file on opening, so a mistyped path would otherwise
        // yield a new empty database. Each early return leaves ok_ false, which callers test
        // before using db().
        if (!QFileInfo(path).isFile()) {
            setError(error, QStringLiteral("%1: no such database file").arg(path));
            return;
        }
        if (!tallydb::OpenSqlite(kMaintConnection, path, error)) return;
        QSqlQuery q(db());
        ok_ = q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(busyTimeoutMs));
        if (!ok_) setError(error, q.lastError().text());
    }
    // Queries on this connection must be gone before it closes. Callers get that by declaring them
    // after the MaintConnection, since locals are destroyed in reverse order.
    ~MaintConnection() { tallydb::CloseDbConnection(kMaintConnection); }
    MaintConnection(const MaintConnection&) = delete;
    MaintConnection& operator=(const MaintConnection&) = delete;

    bool ok() const { return ok_; }
    // The false argument stops Qt from reopening the connection if it is closed.
    QSqlDatabase db() const { return QSqlDatabase::database(kMaintConnection, false); }

private:
    bool ok_ = false;
};

} // namespace

void setMaintenanceBusyTimeout(int ms) {
    busyTimeoutMs = ms;
}

void setProgressPause(int ms) {
    pauseMs = ms;
}

void PauseForProgress() {
    QElapsedTimer timer;
    timer.start();
    // Events are handled during the wait, so the user's clicks can run other slots before this
    // returns. The short sleep keeps the loop from occupying a processor core, and a pause of 0
    // skips the loop altogether.
    while (timer.elapsed() < pauseMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

bool WriteDBConnection(const QString& connection) {
    // Read anew: the communication program may have written the file since the start.
    platform::IniFile ini(SettingsFilePath());
    ini.writeString(QStringLiteral("SYSCONTROL"), QStringLiteral("DBConnection"), connection);
    return ini.save();
}

bool CompactDatabase(const QString& path, QString* error) {
    MaintConnection maint(path, error);
    if (!maint.ok()) return false;
    QSqlQuery q(maint.db());
    // VACUUM cannot run inside a transaction, so none is begun here.
    if (!q.exec(QStringLiteral("VACUUM"))) {
        setError(error, q.lastError().text());
        return false;
    }
    // Hands the rebuilt pages back to the file now; a reader of the other program may delay it,
    // which costs only space.
    q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return true;
}

QString BackupFileName(const QString& chosen) {
    const qsizetype slash = chosen.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = chosen.lastIndexOf(QLatin1Char('.'));
    // The dot counts only after the last slash, so a dot in a folder name is no extension:
    // "/a.b/data" has its slash at 4 and its dot at 2 and becomes "/a.b/data.db", while "x.bak"
    // becomes "x.db". A plain "x" has neither, both are -1, and it just gains ".db".
    const QString base = dot > slash ? chosen.left(dot) : chosen;
    return base + QStringLiteral(".db");
}

bool SameDatabaseFile(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0 || platform::SameFile(a, b);
}

bool BackupDatabase(const QString& path, const QString& target, QString* error) {
    const QFileInfo targetInfo(target);
    // Created in the target's own folder so that the later rename stays within one file system,
    // where it needs no copying. If a step fails, the destructor of QTemporaryFile removes the
    // partial copy.
    QTemporaryFile part(
        targetInfo.absoluteDir().filePath(QStringLiteral(".%1-XXXXXX").arg(targetInfo.fileName())));
    // VACUUM INTO writes only into a new or empty file.
    if (!part.open()) {
        setError(error, part.errorString());
        return false;
    }
    part.close();
    {
        // The inner block ends the maintenance connection before the finished copy is moved into
        // place.
        MaintConnection maint(path, error);
        if (!maint.ok()) return false;
        QSqlQuery q(maint.db());
        if (!q.prepare(QStringLiteral("VACUUM INTO ?"))) {
            setError(error, q.lastError().text());
            return false;
        }
        // VACUUM INTO takes its file name as an expression, so the path can be bound and quotes in
        // it need no escaping.
        q.addBindValue(part.fileName());
        if (!q.exec()) {
            setError(error, q.lastError().text());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(part.fileName().toStdString(), targetInfo.absoluteFilePath().toStdString(), ec);
    if (ec) {
        setError(error, QString::fromStdString(ec.message()));
        return false;
    }
    return true;
}

// The empty database is built completely in a temporary folder first. The real file is written
// only by the final copy, which is why the failures before it are reported as NoEmptyDatabase.
InitResult InitialiseDatabase(const QString& path, QString* error) {
    MaintConnection maint(path, error);
    if (!maint.ok()) return InitResult::Failed;
    // Stays in force if the page size cannot be read.
    int pageSize = 4096;
    {
        // The block ends this query before the copy, so no open read on the connection stands in
        // the way of writing to it.
        QSqlQuery q(maint.db());
        if (q.exec(QStringLiteral("PRAGMA page_size")) && q.next()) pageSize = q.value(0).toInt();
    }
    QTemporaryDir folder;
    if (!folder.isValid()) {
        setError(error, folder.errorString());
        return InitResult::NoEmptyDatabase;
    }
    InitResult result = InitResult::Done;
    {
        // The block makes the handle go out of scope before removeDatabase below, because Qt
        // requires that no handle or query still uses a connection being removed.
        QSqlDatabase empty = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kEmptyConnection);
        empty.setDatabaseName(folder.filePath(QStringLiteral("Tallydb.db")));
        if (!empty.open()) {
            setError(error, empty.lastError().text());
            result = InitResult::NoEmptyDatabase;
        } else {
            {
                // A database in WAL mode takes a copy only of its own page size.
                QSqlQuery q(empty);
                // Has to precede CreateSchema: SQLite fixes the page size once the first table is
                // written.
                q.exec(QStringLiteral("PRAGMA page_size = %1").arg(pageSize));
            }
            if (!tallydb::CreateSchema(empty, error))
                result = InitResult::NoEmptyDatabase;
            else if (!tallydb::CopySqliteDatabase(empty, maint.db(), error))
                result = InitResult::Failed;
            empty.close();
        }
    }
    QSqlDatabase::removeDatabase(kEmptyConnection);
    return result;
}

} // namespace rotaworks
