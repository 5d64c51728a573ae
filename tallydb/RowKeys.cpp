// The keys of a large result's rows in one order, read once in a worker thread on a copy of the connection.
#include "RowKeys.h"

#include "Database.h"
#include "ServerCursor.h"
#include "StatementStop.h"

#include <QPromise>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThreadPool>

namespace tallydb {

// What the main thread needs to stop a reading that runs in a worker.
struct RowKeyRead::State {
    // The one member both threads use while the reading runs: cancel() sets it from the main
    // thread, and readKeys looks at it between batches.
    StatementStop stop;
    // Neither this nor noCopy has a lock. The worker writes them before promise->finish(), so they
    // may be read only once the future has finished.
    QString error;
    bool noCopy = false;
};

namespace {

// How often the reading looks whether it was cancelled while it takes in keys.
constexpr size_t kCancelCheckRows = 4096;
// Keys a server hands over at once (under a megabyte of text).
constexpr int kServerBatchRows = 65536;

std::shared_ptr<const RowKeyList> readKeys(const QString& connection, const QString& statement,
                                           const RowKeyRead::Params& params, qsizetype expectedRows,
                                           RowKeyRead::State& state) {
    // Declared first so that it is destroyed last: the cursor, the queries and `reachable` below
    // all use this connection.
    const ConnectionCopy copy(connection);
    if (!copy.isOpen()) {
        state.noCopy = true;
        return nullptr;
    }
    const StatementStop::Reachable reachable(state.stop, copy.database());
    // A cancel may come while the task still waits in the thread pool, before there is a statement
    // to interrupt; without this look the sort would be started for nothing.
    if (state.stop.stopped()) return nullptr;
    auto keys = std::make_shared<RowKeyList>();
    // A negative estimate reserves nothing. One too low only makes the list grow, and one too high
    // is given back by shrink_to_fit.
    keys->reserve(static_cast<size_t>(std::max<qsizetype>(0, expectedRows)));
    if (ServerHandle(copy.database())) {
        ServerCursor cursor(copy.database(), statement, params, ServerCursor::Plan::WholeResult);
        QSqlQuery q(copy.database());
        for (;;) {
            if (!cursor.fetch(q, kServerBatchRows)) {
                state.error = DbErrorText(QSqlError(QString(), cursor.error()));
                return nullptr;
            }
            int rows = 0;
            for (; q.next(); ++rows)
                keys->push_back(q.value(0).toLongLong());
            if (state.stop.stopped()) return nullptr;
            // A batch that is not full is the last: 70000 keys come as 65536 and 4464. With
            // exactly 65536 keys a second fetch brings none and ends the loop.
            if (rows < kServerBatchRows) break;
        }
        keys->shrink_to_fit();
        return keys;
    }
    QSqlQuery q(copy.database());
    q.setForwardOnly(true);
    bool ok = q.prepare(statement);
    if (ok) {
        BindNamed(q, statement, params);
        ok = q.exec();
    }
    while (ok && q.next()) {
        keys->push_back(q.value(0).toLongLong());
        if (keys->size() % kCancelCheckRows == 0 && state.stop.stopped()) return nullptr;
    }
    // Looked at before the error, since an interrupted statement also ends with one; a cancel on
    // this path thus leaves `error` empty.
    if (state.stop.stopped()) return nullptr;
    // next() gives false at the end of the rows and at a failure alike; only lastError() tells a
    // complete list from one cut short.
    if (!ok || q.lastError().isValid()) {
        state.error = DbErrorText(q);
        return nullptr;
    }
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
    // QPromise can only be moved, while the pool's task is held in a std::function, which must be
    // copyable; hence the shared pointer.
    auto promise = std::make_shared<QPromise<std::shared_ptr<const RowKeyList>>>();
    read->future_ = promise->future();
    promise->start();
    // The task holds `state` and the promise, not the RowKeyRead, so the caller may drop its
    // object while the worker still reads. Dropping it does not cancel the reading.
    QThreadPool::globalInstance()->start([promise, state, connection, statement, params, expectedRows] {
        promise->addResult(readKeys(connection, statement, params, expectedRows, *state));
        promise->finish();
    });
    return read;
}

QString RowKeyRead::error() const {
    return state_->error;
}

bool RowKeyRead::noCopy() const {
    return state_->noCopy;
}

void RowKeyRead::cancel() {
    state_->stop.stop(connection_);
}

} // namespace tallydb
