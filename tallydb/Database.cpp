// Parses the DBConnection setting and opens the SQLite file or PostgreSQL server it names.
#include "Database.h"

#include "DataProtect.h"
#include "DateText.h"
#include "RowFeed.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTimeZone>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <mutex>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace tallydb {

namespace {

// Closes a connection, a server's no longer watched for answers first.
void closeWatched(QSqlDatabase& db);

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
        const int limit = settingValue(connection, QLatin1String("Command Timeout")).toInt(&ok);
        if (ok && limit > 0) server->answerLimit = limit;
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
    if (server.answerLimit != kDefaultAnswerLimit)
        setting += QStringLiteral(";Command Timeout=%1").arg(server.answerLimit);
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
        closeWatched(db);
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

CheckpointAside::CheckpointAside(QSqlDatabase db) : db_(std::move(db)) {
    sqlite3* handle = SqliteHandle(db_);
    if (!handle) return;
    const char* file = sqlite3_db_filename(handle, "main");
    if (!file || !*file) return;
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("PRAGMA wal_autocheckpoint")) || !q.next()) return;
    saved_ = q.value(0).toInt();
    if (!q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"))) saved_ = -1;
    file_ = file;
}

CheckpointAside::~CheckpointAside() {
    if (saved_ < 0) return;
    QSqlQuery q(db_);
    q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=%1").arg(saved_));
}

void CheckpointAside::CheckpointAfterCommit() {
    if (saved_ < 0) return;
    const QByteArray file = file_;
    RunWhileWaiting([file] {
        sqlite3* c = nullptr;
        if (sqlite3_open_v2(file.constData(), &c, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
            // Through a statement: a connection finds the file in write-ahead mode when it reads it.
            sqlite3_exec(c, "PRAGMA wal_checkpoint(PASSIVE)", nullptr, nullptr, nullptr);
        sqlite3_close(c);
        return true;
    });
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
// cut lasts. A server that still acknowledges but no longer answers is left to the answer limit.
const QString kServerOptions = QStringLiteral(
    "connect_timeout=5;keepalives=1;keepalives_idle=10;keepalives_interval=5;keepalives_count=3;"
    "tcp_user_timeout=25000");

// The server cancels a statement that runs longer than the answer limit; the option rides on the
// connection, so copies of it and reopenings keep it.
QString serverOptions(int answerLimitSeconds) {
    return kServerOptions + QStringLiteral(";options=-cstatement_timeout=%1").arg(answerLimitSeconds * 1000);
}

// Seconds the server-side limit and the client's own cut of a hung connection are apart: the
// server's cancel, with its own message, comes first whenever the server still answers.
constexpr int kCutGraceSeconds = 5;
// How often the watcher looks.
constexpr auto kWatchTick = std::chrono::milliseconds(250);

// A thread of this program blocked in libpq's wait on a socket: a poll of that one socket, for the
// answer or for room to send the request. `switches` counts the times the thread has gone to sleep:
// the same count at two looks means the same wait, unbroken between them.
struct SocketWait {
    pid_t thread = 0;
    long long switches = -1;
};

// A small file of /proc as text; empty when it cannot be read.
QByteArray procText(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char buffer[2048];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
}

long long sleepsOf(const QByteArray& task) {
    const QByteArray status = procText(("/proc/self/task/" + task + "/status").constData());
    const QByteArray key = "\nvoluntary_ctxt_switches:";
    const qsizetype at = status.indexOf(key);
    if (at < 0) return -1;
    bool ok = false;
    const long long count = status.mid(at + key.size()).trimmed().split('\n').value(0).toLongLong(&ok);
    return ok ? count : -1;
}

// The socket thread `task` waits on in a poll of that one socket, or -1. The kernel shows the system
// call a blocked thread is in with its arguments; the poll's one entry is read from this process's
// memory through the kernel, which refuses rather than faults if the thread has moved on meanwhile.
int polledSocket(const QByteArray& task) {
    const QList<QByteArray> call = procText(("/proc/self/task/" + task + "/syscall").constData()).split(' ');
    bool ok = false;
    const long number = call.value(0).toLong(&ok);
    if (!ok || call.size() < 3) return -1;
#ifdef SYS_poll
    const bool poll = number == SYS_poll;
#else
    const bool poll = false;
#endif
    if (!poll && number != SYS_ppoll) return -1;
    const quintptr entries = call.value(1).toULongLong(&ok, 16);
    if (!ok || call.value(2).toULongLong(&ok, 16) != 1 || !ok) return -1;
    pollfd entry{};
    iovec local{&entry, sizeof entry};
    iovec remote{reinterpret_cast<void*>(entries), sizeof entry};
    if (::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) != ssize_t(sizeof entry)) return -1;
    return entry.fd;
}

// The threads of this program now blocked in a poll of one of `sockets`, by socket. A thread is
// taken only when it slept as often before as after its call was read: it was in that very wait
// all along.
std::unordered_map<int, SocketWait> socketWaits(const std::vector<int>& sockets) {
    std::unordered_map<int, SocketWait> waits;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return waits;
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        const QByteArray task(entry->d_name);
        const long long before = sleepsOf(task);
        const int socket = polledSocket(task);
        if (socket < 0 || std::find(sockets.begin(), sockets.end(), socket) == sockets.end()) continue;
        if (before < 0 || sleepsOf(task) != before) continue;
        waits[socket] = {pid_t(task.toInt()), before};
    }
    ::closedir(tasks);
    return waits;
}

// Watches the server connections from a thread of its own: a statement whose thread has waited for
// the server longer than the answer limit and the grace without a byte coming has its connection's
// socket shut down, so that the wait ends with an error at once (the server rolls back whatever the
// connection left open). The time counts from the request or from the last piece of the answer,
// and only while a thread of the program waits for the server: an idle connection, or a result read
// part of the way (a forward-only query walked row by row) while the program does other work, is
// never cut. libpq waits for a server in a poll of the connection's socket, and a byte that arrives
// ends that poll; the kernel tells which call a thread is blocked in and how often it has slept, so
// a thread seen in the same poll at two looks received nothing between them. That holds for any
// socket: a server on this host's Unix socket is watched as one over TCP (a kernel that shows no
// thread's system call lets no wait be seen, and nothing is cut). A copy of the descriptor keeps the
// watched socket from being confused with a later one.
class AnswerWatch {
public:
    static AnswerWatch& instance() {
        static AnswerWatch watch;
        return watch;
    }
    void add(PGconn* conn, int limitMs) {
        const int socket = PQsocket(conn);
        struct stat st {};
        if (socket < 0 || ::fstat(socket, &st) != 0) return;
        const int copy = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) return;
        const std::lock_guard hold(lock_);
        watched_.push_back({conn, socket, copy, st.st_ino, limitMs, {}, {}});
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        wake_.notify_all();
    }
    // When a connection was last cut, and its limit: for the message of the statement that failed by it.
    qint64 lastCutMs() const { return lastCut_.load(); }
    int lastCutLimitMs() const { return lastCutLimit_.load(); }
    // Before the connection closes: its libpq state is looked at until then.
    void remove(PGconn* conn) {
        const std::lock_guard hold(lock_);
        for (auto w = watched_.begin(); w != watched_.end();) {
            if (w->conn != conn) {
                ++w;
                continue;
            }
            ::close(w->copy);
            w = watched_.erase(w);
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    struct Watched {
        PGconn* conn;
        int socket;
        int copy;
        ino_t inode;
        int limitMs;
        SocketWait wait; // the wait seen at the last look, if any
        Clock::time_point waitSeen;
    };
    ~AnswerWatch() {
        {
            const std::lock_guard hold(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        for (const Watched& w : watched_)
            ::close(w.copy);
    }
    void run() {
        std::unique_lock hold(lock_);
        while (!stop_) {
            if (watched_.empty()) {
                wake_.wait(hold, [this] { return stop_ || !watched_.empty(); });
                continue;
            }
            if (wake_.wait_for(hold, kWatchTick, [this] { return stop_; })) break;
            look();
        }
    }
    void look() {
        std::vector<int> busy;
        for (auto w = watched_.begin(); w != watched_.end();) {
            struct stat st {};
            // The connection closed its socket (its descriptor may since name another file).
            if (::fstat(w->socket, &st) != 0 || st.st_ino != w->inode) {
                ::close(w->copy);
                w = watched_.erase(w);
                continue;
            }
            // A statement runs (libpq's own state, one word read): only then may a thread wait on it.
            if (PQtransactionStatus(w->conn) == PQTRANS_ACTIVE)
                busy.push_back(w->socket);
            else
                w->wait = {};
            ++w;
        }
        if (busy.empty()) return;
        const std::unordered_map<int, SocketWait> waits = socketWaits(busy);
        const Clock::time_point now = Clock::now();
        for (Watched& w : watched_) {
            if (std::find(busy.begin(), busy.end(), w.socket) == busy.end()) continue;
            const auto seen = waits.find(w.socket);
            if (seen == waits.end()) {
                w.wait = {};
                continue;
            }
            if (seen->second.thread != w.wait.thread || seen->second.switches != w.wait.switches) {
                w.wait = seen->second;
                w.waitSeen = now;
                continue;
            }
            if (now - w.waitSeen <= std::chrono::milliseconds(w.limitMs + kCutGraceSeconds * 1000)) continue;
            // Noted before the cut: the statement it ends reads the note as soon as it wakes.
            lastCutLimit_ = w.limitMs;
            lastCut_ = QDateTime::currentMSecsSinceEpoch();
            ::shutdown(w.copy, SHUT_RDWR);
            w.wait = {};
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::vector<Watched> watched_;
    std::thread thread_;
    bool stop_ = false;
    std::atomic<qint64> lastCut_{0};
    std::atomic<int> lastCutLimit_{0};
};

// The answer limit a connection was opened with, from the server options it carries.
int answerLimitMs(PGconn* conn) {
    static const QRegularExpression option(QStringLiteral("statement_timeout=(\\d+)"));
    const QRegularExpressionMatch m = option.match(QString::fromUtf8(PQoptions(conn)));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

void WatchAnswers(const QSqlDatabase& db) {
    PGconn* conn = ServerHandle(db);
    if (!conn) return;
    const int limit = answerLimitMs(conn);
    if (limit > 0) AnswerWatch::instance().add(conn, limit);
}

// Every close of a watched connection goes through here first.
void closeWatched(QSqlDatabase& db) {
    if (PGconn* conn = ServerHandle(db)) AnswerWatch::instance().remove(conn);
    db.close();
}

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
    db.setConnectOptions(serverOptions(server.answerLimit));
    bool ok = db.isValid() && db.open();
    QString why = db.isValid() ? db.lastError().text() : QStringLiteral("no PostgreSQL driver");
    ok = ok && startServerSession(db, &why);
    if (ok) WatchAnswers(db);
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

namespace {

// A server that could not be reached is tried again at most this often: each try may block its
// thread for the connect time-out, and the windows' timers would otherwise try back to back.
constexpr qint64 kRetryPauseMs = 3000;

struct FailedOpen {
    qint64 at = 0;
    QString why;
};
std::mutex failedOpensLock;
QHash<QString, FailedOpen> failedOpens; // by connection name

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
    const QString name = db.connectionName();
    {
        const std::lock_guard hold(failedOpensLock);
        const auto failed = failedOpens.constFind(name);
        if (failed != failedOpens.cend() &&
            QDateTime::currentMSecsSinceEpoch() - failed->at < kRetryPauseMs) {
            if (error) *error = failed->why;
            return false;
        }
    }
    closeWatched(db);
    QString why;
    if (db.open() && (!server || startServerSession(db, &why))) {
        WatchAnswers(db);
        const std::lock_guard hold(failedOpensLock);
        failedOpens.remove(name);
        return true;
    }
    if (why.isEmpty()) why = DbErrorText(db.lastError());
    closeWatched(db);
    {
        const std::lock_guard hold(failedOpensLock);
        failedOpens.insert(name, {QDateTime::currentMSecsSinceEpoch(), why});
    }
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
    if (text.isEmpty()) return QStringLiteral("no connection to the database");
    // libpq names a connection cut for want of an answer as one the server closed, or, cut while a
    // request waited for room to be sent, as one it could not send on.
    const AnswerWatch& watch = AnswerWatch::instance();
    if ((text.contains(QLatin1String("server closed the connection unexpectedly")) ||
         text.contains(QLatin1String("could not send data to server"))) &&
        QDateTime::currentMSecsSinceEpoch() - watch.lastCutMs() < 10000)
        return QStringLiteral("the database server did not answer within %1 s\n")
                   .arg(watch.lastCutLimitMs() / 1000 + kCutGraceSeconds) +
               text;
    return text;
}

QSqlError DbLastError(const QSqlDatabase& db) {
    const QSqlError error = db.lastError();
    if (!error.text().trimmed().isEmpty()) return error;
    // Qt's drivers refuse a transaction step on a connection they see closed without a word; a
    // server connection's libpq still says how it ended.
    QString why;
    if (PGconn* conn = ServerHandle(db)) why = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    if (why.isEmpty()) why = QStringLiteral("no connection to the database");
    return QSqlError(QString(), why, QSqlError::ConnectionError);
}

QString DbErrorText(const QSqlDatabase& db) {
    return DbErrorText(DbLastError(db));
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
        if (ok) WatchAnswers(db);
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
    if (!isOpen()) return;
    {
        QSqlDatabase db = database();
        closeWatched(db);
    }
    QSqlDatabase::removeDatabase(name_);
}

void SetLockWait(QSqlDatabase& db, int ms) {
    if (db.driverName() != QLatin1String("QSQLITE")) return;
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(ms));
}

} // namespace tallydb
