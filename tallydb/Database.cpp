// Parses the DBConnection setting and opens the SQLite file or PostgreSQL server it names.
#include "Database.h"

#include "DataProtect.h"
#include "DateText.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTimeZone>
#include <atomic>
#include <libpq-fe.h>
#include <poll.h>
#include <sqlite3.h>

namespace tallydb {

namespace {

// The value of `key` in a setting of "key=value" parts separated by ';' (keys ignore case); null
// when the key is missing.
QString settingValue(const QString& connection, QLatin1String key) {
    for (const QString& part : connection.split(QLatin1Char(';'))) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 && part.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1).trimmed();
    }
    return {};
}

bool namesProvider(const QString& connection, QLatin1String provider) {
    return settingValue(connection, QLatin1String("Provider")).compare(provider, Qt::CaseInsensitive) == 0;
}

} // namespace

QString DbPathFromConnection(const QString& connection, const QString& baseFolder) {
    const QString provider = settingValue(connection, QLatin1String("Provider"));
    if (!provider.isNull() && provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) != 0) return {};
    QString path = settingValue(connection, QLatin1String("Data Source"));
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    if (path.isEmpty()) return {};
    return QFileInfo(path).isAbsolute() ? path : QDir(baseFolder).filePath(path);
}

bool ParseServerConnection(const QString& connection, ServerConnection* server) {
    if (!namesProvider(connection, QLatin1String("PostgreSQL"))) return false;
    if (server) {
        *server = ServerConnection{};
        server->host = settingValue(connection, QLatin1String("Host"));
        bool ok = false;
        const int port = settingValue(connection, QLatin1String("Port")).toInt(&ok);
        if (ok && port > 0 && port <= 65535) server->port = port;
        server->database = settingValue(connection, QLatin1String("Database"));
        server->user = settingValue(connection, QLatin1String("User ID"));
        // A password in clear is not taken: the setting never holds one.
        const QString sealed = settingValue(connection, QLatin1String("Password"));
        if (platform::UnprotectText(sealed, server->password) && !server->password.isEmpty())
            server->sealedPassword = sealed;
    }
    return true;
}

QString ServerConnectionString(const ServerConnection& server) {
    QString setting = QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4")
                          .arg(server.host)
                          .arg(server.port)
                          .arg(server.database, server.user);
    const QString sealed =
        server.password.isEmpty() ? server.sealedPassword : platform::ProtectText(server.password);
    if (!sealed.isEmpty()) setting += QStringLiteral(";Password=") + sealed;
    return setting;
}

QString DbDisplayName(const QString& connection, const QString& baseFolder) {
    ServerConnection server;
    if (!ParseServerConnection(connection, &server)) return DbPathFromConnection(connection, baseFolder);
    return QStringLiteral("%1:%2/%3").arg(server.host).arg(server.port).arg(server.database);
}

QString DefaultDbConnection(const QString& baseFolder) {
    return SqliteConnection(QDir(baseFolder).filePath(QStringLiteral("Tallydb.db")));
}

QString SqliteConnection(const QString& path) {
    return QStringLiteral("Provider=SQLite;Data Source=") + path;
}

bool OpenSqlite(const QString& name, const QString& path, QString* error) {
    CloseDbConnection(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    const bool folderExists = !path.isEmpty() && QFileInfo(path).absoluteDir().exists();
    if (!folderExists || !db.open()) {
        if (error)
            *error = path.isEmpty()  ? QStringLiteral("no data source")
                     : !folderExists ? QStringLiteral("no such folder: ") + QFileInfo(path).absolutePath()
                                     : db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return false;
    }
    QSqlQuery q(db);
    // A file that is not a database fails here, not at the first real statement.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !q.exec(QStringLiteral("PRAGMA foreign_keys=OFF")) ||
        !q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        if (error) *error = q.lastError().text();
        q = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return false;
    }
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    return true;
}

void CloseDbConnection(const QString& name) {
    if (!QSqlDatabase::contains(name)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

bool SharedByConnections(const QSqlDatabase& db) {
    if (db.driverName() != QLatin1String("QSQLITE")) return true;
    const QString file = db.databaseName();
    return !file.isEmpty() && file != QLatin1String(":memory:") &&
           !file.contains(QLatin1String("mode=memory"));
}

bool CopySeesConnection(const QSqlDatabase& db) {
    if (!SharedByConnections(db)) return false;
    if (db.driverName() != QLatin1String("QSQLITE")) return true;
    sqlite3* handle = SqliteHandle(db);
    return handle && sqlite3_get_autocommit(handle) != 0;
}

sqlite3* SqliteHandle(const QSqlDatabase& db) {
    if (!db.isOpen() || !db.driver()) return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

PGconn* ServerHandle(const QSqlDatabase& db) {
    if (!db.isValid() || !db.driver()) return nullptr;
    const QVariant handle = db.driver()->handle();
    // Qt names the type by the structure behind libpq's typedef.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

bool CopySqliteDatabase(const QSqlDatabase& source, const QSqlDatabase& target, QString* error) {
    sqlite3* from = SqliteHandle(source);
    sqlite3* to = SqliteHandle(target);
    if (!from || !to) {
        if (error) *error = QStringLiteral("no open SQLite connection");
        return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) {
        if (error) *error = QString::fromUtf8(sqlite3_errmsg(to));
        return false;
    }
    // All pages in one step: the target is never left half copied.
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped == SQLITE_DONE && finished == SQLITE_OK) return true;
    if (error) *error = QString::fromUtf8(sqlite3_errstr(stepped == SQLITE_DONE ? finished : stepped));
    return false;
}

namespace {

// A server that does not answer within 5 s is not there. Once connected, a server that vanishes
// without closing the connection (a cut cable, a host switched off) is given up within about 25 s:
// an idle connection is probed after 10 s, every 5 s, three times; data the server does not
// acknowledge within 25 s ends the connection. Without these a statement would wait as long as the
// cut lasts.
const QString kServerOptions = QStringLiteral(
    "connect_timeout=5;keepalives=1;keepalives_idle=10;keepalives_interval=5;keepalives_count=3;"
    "tcp_user_timeout=25000");

// What every server connection of this program sets before its first statement.
bool startServerSession(QSqlDatabase& db, QString* error) {
    QSqlQuery q(db);
    // Moments are written in the local time of this PC, as on the file database; the server's
    // notices ("already exists, skipping") are nobody's business.
    if (q.exec(QStringLiteral("SET TIME ZONE '%1'")
                   .arg(QString::fromUtf8(QTimeZone::systemTimeZoneId())
                            .replace(QLatin1Char('\''), QString()))) &&
        q.exec(QStringLiteral("SET client_min_messages = warning")))
        return true;
    if (error) *error = q.lastError().text();
    return false;
}

bool openServer(const QString& name, const ServerConnection& server, QString* error) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setDatabaseName(server.database);
    db.setUserName(server.user);
    db.setPassword(server.password);
    db.setConnectOptions(kServerOptions);
    bool ok = db.isValid() && db.open();
    QString why = db.isValid() ? db.lastError().text() : QStringLiteral("no PostgreSQL driver");
    ok = ok && startServerSession(db, &why);
    if (!ok) {
        if (error) *error = why;
        db = QSqlDatabase();
        CloseDbConnection(name);
    }
    return ok;
}

} // namespace

namespace {

// True when the server has closed the connection. A server that stops or restarts ends each
// session with a last message and closes it; that is seen here without a round trip, and only on
// an idle connection (one in a transaction is left for its statement to fail).
bool serverClosed(PGconn* conn) {
    if (PQstatus(conn) == CONNECTION_BAD) return true;
    if (PQtransactionStatus(conn) != PQTRANS_IDLE) return false;
    // The last message and the end of the connection may come in separate reads.
    for (int read = 0; read < 4; ++read) {
        pollfd socket{PQsocket(conn), POLLIN, 0};
        if (socket.fd < 0) return true;
        if (::poll(&socket, 1, 0) <= 0) return false;
        if (!PQconsumeInput(conn) || PQstatus(conn) == CONNECTION_BAD) return true;
    }
    return false;
}

} // namespace

bool ReopenIfClosed(QSqlDatabase& db, QString* error) {
    if (!db.isValid()) {
        if (error) *error = QStringLiteral("no database connection");
        return false;
    }
    PGconn* conn = ServerHandle(db);
    const bool server = db.driverName() == QLatin1String("QPSQL");
    // An open connection whose handle cannot be looked at is left as it is.
    if (db.isOpen() && (!server || !conn || !serverClosed(conn))) return true;
    db.close();
    QString why;
    if (db.open() && (!server || startServerSession(db, &why))) return true;
    if (why.isEmpty()) why = DbErrorText(db.lastError());
    db.close();
    if (error) *error = why;
    return false;
}

QSqlDatabase LiveDatabase(const QString& name, QString* error) {
    QSqlDatabase db = QSqlDatabase::database(name, false);
    ReopenIfClosed(db, error);
    return db;
}

QString DbErrorText(const QSqlError& error) {
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("no connection to the database") : text;
}

QString DbErrorText(const QSqlQuery& q) {
    if (!q.lastError().text().trimmed().isEmpty() || !q.driver()) return DbErrorText(q.lastError());
    return DbErrorText(q.driver()->lastError());
}

bool OpenDbConnection(const QString& name, const QString& connection, const QString& baseFolder,
                      QString* error) {
    CloseDbConnection(name);
    ServerConnection server;
    if (ParseServerConnection(connection, &server)) return openServer(name, server, error);
    const QString provider = settingValue(connection, QLatin1String("Provider"));
    if (!provider.isEmpty() && provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) != 0) {
        if (error) *error = QStringLiteral("unsupported provider: ") + provider;
        return false;
    }
    return OpenSqlite(name, DbPathFromConnection(connection, baseFolder), error);
}

bool DbConnectionOpen(const QString& name) {
    return QSqlDatabase::contains(name) && QSqlDatabase::database(name, false).isOpen();
}

bool IsUniqueViolation(const QSqlError& error) {
    if (error.type() == QSqlError::NoError) return false;
    const QString code = error.nativeErrorCode();
    const QString text = error.databaseText();
    // SQLITE_CONSTRAINT (19) is shared by NOT NULL and CHECK failures: the message tells them apart.
    if (code == QLatin1String("23505")) return true;
    return (code == QLatin1String("2067") || code == QLatin1String("1555") || code == QLatin1String("19")) &&
           (text.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive) ||
            text.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive) ||
            text.contains(QLatin1String("is not unique"), Qt::CaseInsensitive));
}

QVariant DbValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? QVariant(platform::DateTimeText(value.toDateTime()))
                                            : QVariant();
    case QMetaType::QDate:
        return value.toDate().isValid() ? QVariant(platform::DateText(value.toDate())) : QVariant();
    default:
        return value;
    }
}

QString DbText(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

void BindValues(QSqlQuery& q, const QVariantList& values) {
    for (const QVariant& v : values)
        q.addBindValue(DbValue(v));
}

void BindNamed(QSqlQuery& q, const QString& statement, const NamedValues& values) {
    for (const auto& [name, value] : values)
        if (statement.contains(name)) q.bindValue(name, DbValue(value));
}

bool IsLockedError(const QSqlError& error) {
    if (error.type() == QSqlError::NoError) return false;
    // A server's SQLSTATE has five characters; only "lock not available" means another holds it.
    const QString state = error.nativeErrorCode();
    if (state.size() == 5) return state == QLatin1String("55P03");
    // SQLITE_BUSY (5) and SQLITE_LOCKED (6), with their extended codes.
    bool ok = false;
    const int code = state.toInt(&ok);
    return ok && ((code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED);
}

ConnectionCopy::ConnectionCopy(const QString& source, QString* error) {
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("%1_copy_%2").arg(source).arg(++serial);
    QSqlDatabase db = QSqlDatabase::cloneDatabase(source, name);
    QString why;
    bool ok = db.open();
    if (!ok) {
        why = db.lastError().text();
    } else if (db.driverName() == QLatin1String("QSQLITE")) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    } else {
        ok = startServerSession(db, &why);
    }
    db = QSqlDatabase();
    if (ok) {
        name_ = name;
        return;
    }
    if (error) *error = why;
    QSqlDatabase::removeDatabase(name);
}

ConnectionCopy::~ConnectionCopy() {
    if (isOpen()) QSqlDatabase::removeDatabase(name_);
}

void SetLockWait(QSqlDatabase& db, int ms) {
    if (db.driverName() != QLatin1String("QSQLITE")) return;
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(ms));
}

} // namespace tallydb
