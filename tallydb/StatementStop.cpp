// A statement on a connection copy in a worker thread, stopped from the thread that owns the connection.
#include "StatementStop.h"

#include "Database.h"

#include <QSqlQuery>
#include <sqlite3.h>

namespace tallydb {

StatementStop::Reachable::Reachable(StatementStop& stop, const QSqlDatabase& copy) : stop_(stop) {
    sqlite3* file = SqliteHandle(copy);
    qint64 process = 0;
    if (!file) {
        QSqlQuery q(copy);
        if (q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next()) process = q.value(0).toLongLong();
    }
    const std::lock_guard lock(stop_.mutex_);
    stop_.file_ = file;
    stop_.serverProcess_ = process;
}

StatementStop::Reachable::~Reachable() {
    const std::lock_guard lock(stop_.mutex_);
    stop_.file_ = nullptr;
    stop_.serverProcess_ = 0;
}

void StatementStop::stop(const QString& connection) {
    stopped_ = true;
    const std::lock_guard lock(mutex_);
    if (file_) sqlite3_interrupt(file_);
    if (serverProcess_ == 0) return;
    // The server stops the statement of that process; the copy itself is the worker's to close.
    QSqlQuery q(LiveDatabase(connection));
    q.prepare(QStringLiteral("SELECT pg_cancel_backend(?)"));
    q.addBindValue(serverProcess_);
    q.exec();
}

} // namespace tallydb
