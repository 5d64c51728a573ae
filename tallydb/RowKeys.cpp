// The keys of a large result's rows in one order, read once in a worker thread on a copy of the connection.
#include "RowKeys.h"

#include "Database.h"
#include "ServerCursor.h"

#include <QPromise>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThreadPool>
#include <atomic>
#include <mutex>
#include <sqlite3.h>

namespace tallydb {

// What the main thread needs to stop a reading that runs in a worker: the SQLite connection to
// interrupt, or the server process running the statement.
struct RowKeyRead::State {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    sqlite3* file = nullptr;
    qint64 serverProcess = 0;
};

namespace {

// How often the reading looks whether it was cancelled while it takes in keys.
constexpr size_t kCancelCheckRows = 4096;
// Keys a server hands over at once (under a megabyte of text).
constexpr int kServerBatchRows = 65536;

// Makes the copy's statement reachable from the main thread while it runs, and unreachable before
// the copy closes.
class Interruptible {
public:
    Interruptible(RowKeyRead::State& state, const QSqlDatabase& db) : state_(state) {
        sqlite3* file = SqliteHandle(db);
        qint64 process = 0;
        if (!file) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next())
                process = q.value(0).toLongLong();
        }
        const std::lock_guard lock(state_.mutex);
        state_.file = file;
        state_.serverProcess = process;
    }
    ~Interruptible() {
        const std::lock_guard lock(state_.mutex);
        state_.file = nullptr;
        state_.serverProcess = 0;
    }
    Interruptible(const Interruptible&) = delete;
    Interruptible& operator=(const Interruptible&) = delete;

private:
    RowKeyRead::State& state_;
};

std::shared_ptr<const RowKeyList> readKeys(const QString& connection, const QString& statement,
                                           const RowKeyRead::Params& params, qsizetype expectedRows,
                                           RowKeyRead::State& state) {
    const ConnectionCopy copy(connection);
    if (!copy.isOpen()) return nullptr;
    const Interruptible interruptible(state, copy.database());
    if (state.cancelled) return nullptr;
    auto keys = std::make_shared<RowKeyList>();
    keys->reserve(static_cast<size_t>(std::max<qsizetype>(0, expectedRows)));
    if (ServerHandle(copy.database())) {
        ServerCursor cursor(copy.database(), statement, params, ServerCursor::Plan::WholeResult);
        QSqlQuery q(copy.database());
        for (;;) {
            if (!cursor.fetch(q, kServerBatchRows)) return nullptr;
            int rows = 0;
            for (; q.next(); ++rows)
                keys->push_back(q.value(0).toLongLong());
            if (state.cancelled) return nullptr;
            if (rows < kServerBatchRows) break;
        }
        keys->shrink_to_fit();
        return keys;
    }
    QSqlQuery q(copy.database());
    q.setForwardOnly(true);
    if (!q.prepare(statement)) return nullptr;
    for (const auto& [name, value] : params)
        if (statement.contains(name)) q.bindValue(name, DbValue(value));
    if (!q.exec()) return nullptr;
    while (q.next()) {
        keys->push_back(q.value(0).toLongLong());
        if (keys->size() % kCancelCheckRows == 0 && state.cancelled) return nullptr;
    }
    if (q.lastError().isValid() || state.cancelled) return nullptr;
    keys->shrink_to_fit();
    return keys;
}

} // namespace

RowKeyRead::RowKeyRead(QString connection, std::shared_ptr<State> state)
    : connection_(std::move(connection)), state_(std::move(state)) {}

RowKeyRead::~RowKeyRead() = default;

std::shared_ptr<RowKeyRead> RowKeyRead::start(const QString& connection, const QString& statement,
                                              const Params& params, qsizetype expectedRows) {
    auto state = std::make_shared<State>();
    std::shared_ptr<RowKeyRead> read(new RowKeyRead(connection, state));
    auto promise = std::make_shared<QPromise<std::shared_ptr<const RowKeyList>>>();
    read->future_ = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, state, connection, statement, params, expectedRows] {
        promise->addResult(readKeys(connection, statement, params, expectedRows, *state));
        promise->finish();
    });
    return read;
}

void RowKeyRead::cancel() {
    state_->cancelled = true;
    const std::lock_guard lock(state_->mutex);
    if (state_->file) sqlite3_interrupt(state_->file);
    if (state_->serverProcess == 0) return;
    // The server stops the statement of that process; the copy itself is the worker's to close.
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (!db.isOpen()) return;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT pg_cancel_backend(%1)").arg(state_->serverProcess));
}

} // namespace tallydb
