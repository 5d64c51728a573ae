// Opens the database a benchmark's --db names, file or server, and throw-away databases on a server.
#include "BenchDb.h"

#include <QFile>

#include "Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <cstdio>

namespace {

// Runs one statement on the server's own database of the setting.
bool onServer(const QString& serverSetting, const QString& sql) {
    // This one connection name serves every call, so it has to be closed again before the next
    // call opens it; the close below therefore runs whether or not the open or the statement
    // succeeded.
    const QString connection = QStringLiteral("bench-server-admin");
    QString error;
    bool ok = tallydb::OpenDbConnection(connection, serverSetting, QString(), &error);
    if (ok) {
        // The query is destroyed at the end of this block, before the connection is closed,
        // because Qt wants no query left on a connection that goes away. The `false` keeps
        // database() from opening the connection by itself.
        QSqlQuery q(QSqlDatabase::database(connection, false));
        ok = q.exec(sql);
        if (!ok) error = q.lastError().text();
    }
    tallydb::CloseDbConnection(connection);
    if (!ok) std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(error));
    return ok;
}

} // namespace

QString BenchConnection(const QString& fileOrSetting) {
    // "provider=postgresql;Host=…" passes through unchanged, whatever its case; "/tmp/a.db" has no
    // "Provider=" and is wrapped as an SQLite setting.
    return fileOrSetting.contains(QLatin1String("Provider="), Qt::CaseInsensitive)
               ? fileOrSetting
               : tallydb::SqliteConnection(fileOrSetting);
}

bool NamesServer(const QString& fileOrSetting) {
    return tallydb::ParseServerConnection(BenchConnection(fileOrSetting));
}

bool OpenBenchDatabase(const QString& name, const QString& fileOrSetting) {
    QString error;
    const QString setting = BenchConnection(fileOrSetting);
    if (tallydb::OpenDbConnection(name, setting, QString(), &error)) return true;
    std::fprintf(stderr, "database %s: %s\n", qPrintable(tallydb::DbDisplayName(setting, QString())),
                 qPrintable(error));
    return false;
}

ThrowAwayDatabase::ThrowAwayDatabase(const QString& serverSetting) : server_(serverSetting) {
    tallydb::ServerConnection server;
    // On either early return `name_` stays empty, so ok() is false and the destructor drops
    // nothing.
    if (!tallydb::ParseServerConnection(serverSetting, &server)) {
        std::fprintf(stderr, "not a server setting: %s\n", qPrintable(serverSetting));
        return;
    }
    // Id128 writes the UUID as 32 hex digits without braces or hyphens, so the name needs no
    // quoting in the SQL: 12 + 32 = 44 characters, within PostgreSQL's limit of 63.
    const QString name = QStringLiteral("tally_bench_") + QUuid::createUuid().toString(QUuid::Id128);
    if (!onServer(serverSetting, QStringLiteral("CREATE DATABASE ") + name)) return;
    name_ = name;
    // Host, port and user stay those of the given setting; only the database is exchanged.
    server.database = name;
    setting_ = tallydb::ServerConnectionString(server);
}

ThrowAwayDatabase::~ThrowAwayDatabase() {
    // Sent over the server setting's own database, since PostgreSQL refuses to drop the database a
    // session is connected to.
    if (ok()) onServer(server_, QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name_));
}

long long ProcStatusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    // The colon makes the whole field name match, not just its beginning. A line "VmHWM:   20480
    // kB" is cut to "20480 kB" and gives 20480.
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name)) return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

double PeakMemoryMb() {
    const long long kb = ProcStatusKb("VmHWM");
    // The -1 of a failed read is passed on as it is instead of being scaled; 20480 kB gives 20 MB.
    return kb < 0 ? -1 : double(kb) / 1024.0;
}

void ResetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // On Linux, writing 5 here sets VmHWM back to the present resident size. If the file can't be
    // opened, the old peak stays.
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}
