// A statement on a connection copy in a worker thread, stopped from the thread that owns the connection.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <atomic>
#include <mutex>

struct sqlite3;

namespace tallydb {

// Stops a statement where it is, the sort before its first row included: SQLite's interrupt of the
// copy, or the server's cancel of the copy's process. The worker makes its copy reachable for the
// span of its statements; a stop before or after that span is seen through stopped().
class StatementStop {
public:
    // For the worker: while it lives, the statements of `copy` can be stopped. It must go before
    // the copy closes.
    class Reachable {
    public:
        Reachable(StatementStop& stop, const QSqlDatabase& copy);
        ~Reachable();
        Reachable(const Reachable&) = delete;
        Reachable& operator=(const Reachable&) = delete;

    private:
        StatementStop& stop_;
    };

    // For the owner of connection `connection`, through which a server is asked to cancel.
    void stop(const QString& connection);
    bool stopped() const { return stopped_; }

private:
    std::atomic<bool> stopped_{false};
    std::mutex mutex_;
    sqlite3* file_ = nullptr;
    qint64 serverProcess_ = 0;
};

} // namespace tallydb
