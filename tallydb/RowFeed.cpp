// A long result read on a worker thread and handed to the calling thread row by row.
#include "RowFeed.h"

#include "Database.h"
#include "ReadPlan.h"
#include "Schema.h"
#include "ServerCursor.h"
#include "StatementStop.h"
#include "StreamedQuery.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sqlite3.h>
#include <thread>

namespace tallydb {

namespace {

thread_local WaitingForRows* innermost = nullptr;
thread_local bool wholeResult = false;

using Params = std::vector<std::pair<QString, QVariant>>;

// Rows handed over at once, and how many such batches may wait: a few thousand rows at most.
constexpr size_t kBatchRows = 512;
constexpr size_t kBatchesQueued = 8;
// How long the caller waits for a batch before it runs the waiting handler again.
constexpr auto kWaitSlice = std::chrono::milliseconds(50);

// Whether a connection of its own sees what this connection sees.
bool anotherConnectionSees(const QSqlDatabase& db, const QString& statement) {
    return !tallydb::ReadsConnectionWorkTable(statement) && CopySeesConnection(db);
}

// What the worker and the caller share.
struct Feed {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::vector<QVariantList>> batches;
    QSqlRecord layout;
    bool haveLayout = false;
    bool done = false;
    bool noCopy = false; // no second connection could be opened
    bool stop = false;
    QString error;
    StatementStop statement;
};

// Rows of a server read with one round trip: a few batches.
constexpr int kServerFetchRows = int(kBatchRows) * 4;

// Hands the worker's rows to the caller a batch at a time.
class Handing {
public:
    explicit Handing(Feed& feed) : feed_(feed) { batch_.reserve(kBatchRows); }

    // The columns of the rows to come, known once the statement ran.
    void layout(const QSqlRecord& record) {
        {
            const std::lock_guard<std::mutex> hold(feed_.lock);
            feed_.layout = record;
            feed_.haveLayout = true;
        }
        columns_ = record.count();
        feed_.changed.notify_all();
    }
    // Takes the rows of `q` that are left; false once the caller stopped the read. `taken` counts them.
    bool take(QSqlQuery& q, int* taken = nullptr) {
        int rows = 0;
        while (q.next()) {
            ++rows;
            QVariantList row;
            row.reserve(columns_);
            for (int c = 0; c < columns_; ++c)
                row.append(q.value(c));
            batch_.push_back(std::move(row));
            if (batch_.size() >= kBatchRows && !hand()) return false;
        }
        if (taken) *taken = rows;
        return true;
    }
    // Hands the last rows over; false when the caller stopped the read.
    bool finish() { return batch_.empty() || hand(); }

private:
    bool hand() {
        std::unique_lock<std::mutex> hold(feed_.lock);
        feed_.changed.wait(hold, [&] { return feed_.stop || feed_.batches.size() < kBatchesQueued; });
        if (feed_.stop) return false;
        feed_.batches.push_back(std::move(batch_));
        batch_ = {};
        batch_.reserve(kBatchRows);
        hold.unlock();
        feed_.changed.notify_all();
        return true;
    }

    Feed& feed_;
    int columns_ = 0;
    std::vector<QVariantList> batch_;
};

// The rows of a file, or of a server through a forward-only query; the database's reason when it fails.
QString readForward(Handing& handing, const QSqlDatabase& db, const QString& statement,
                    const Params& params) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = q.prepare(statement);
    if (ok) {
        BindNamed(q, statement, params);
        ok = q.exec();
    }
    if (!ok) return DbErrorText(q);
    handing.layout(q.record());
    if (handing.take(q) && handing.finish() && q.lastError().isValid()) return DbErrorText(q);
    return {};
}

// The rows of a server through a cursor, planned as asked.
QString readThroughCursor(Handing& handing, const QSqlDatabase& db, const QString& statement,
                          const Params& params, ServerCursor::Plan plan) {
    ServerCursor cursor(db, statement, params, plan);
    QSqlQuery q(db);
    for (bool first = true;; first = false) {
        if (!cursor.fetch(q, kServerFetchRows)) return DbErrorText(QSqlError(QString(), cursor.error()));
        if (first) handing.layout(q.record());
        int taken = 0;
        if (!handing.take(q, &taken)) return {};
        if (taken < kServerFetchRows) break;
    }
    handing.finish();
    return {};
}

void readOnWorker(Feed& feed, const QString& connection, const QString& statement, const Params& params,
                  ServerCursor::Plan plan) {
    QString error;
    {
        const ConnectionCopy copy(connection, &error);
        if (copy.isOpen()) {
            QSqlDatabase db = copy.database();
            const StatementStop::Reachable reachable(feed.statement, db);
            Handing handing(feed);
            // Every row of the file is wanted, through an index in an order other than the rows': the
            // pages are read through a map of the file rather than one read call each time a row
            // lies elsewhere.
            if (!ServerHandle(db) && plan == ServerCursor::Plan::ReadOnce)
                QSqlQuery(db).exec(QStringLiteral("PRAGMA mmap_size = 2147418112"));
            error = ServerHandle(db) ? readThroughCursor(handing, db, statement, params, plan)
                                     : readForward(handing, db, statement, params);
        } else {
            const std::lock_guard<std::mutex> hold(feed.lock);
            feed.noCopy = true;
        }
    }
    {
        const std::lock_guard<std::mutex> hold(feed.lock);
        feed.done = true;
        if (!feed.stop) feed.error = error;
    }
    feed.changed.notify_all();
}

// Stops the worker's statement where it is, the sort before the first row included.
void cancel(Feed& feed, const QString& connection) {
    {
        const std::lock_guard<std::mutex> hold(feed.lock);
        feed.stop = true;
    }
    feed.changed.notify_all();
    feed.statement.stop(connection);
}

bool readOnThisThread(const QSqlDatabase& db, const QString& statement, const Params& params,
                      const std::function<bool(const QSqlRecord&)>& perRow, QString* error) {
    StreamedQuery streamed(db, statement);
    if (!streamed.prepare(error)) return false;
    QSqlQuery& q = streamed.query();
    BindNamed(q, statement, params);
    if (!q.exec()) {
        if (error) *error = DbErrorText(q);
        return false;
    }
    QSqlRecord row = q.record();
    const int columns = row.count();
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            row.setValue(c, q.value(c));
        if (!perRow(row)) return false;
    }
    if (q.lastError().isValid()) {
        if (error) *error = DbErrorText(q);
        return false;
    }
    return true;
}

} // namespace

WaitingForRows::WaitingForRows(std::function<bool()> whileWaiting)
    : whileWaiting_(std::move(whileWaiting)), outer_(innermost) {
    innermost = this;
}

WaitingForRows::~WaitingForRows() {
    innermost = outer_;
}

WholeResultReads::WholeResultReads() : outer_(wholeResult) {
    wholeResult = true;
}

WholeResultReads::~WholeResultReads() {
    wholeResult = outer_;
}

bool WholeResultReads::active() {
    return wholeResult;
}

bool WaitingForRows::goOn() {
    return !innermost || !innermost->whileWaiting_ || innermost->whileWaiting_();
}

bool RunWhileWaiting(const std::function<bool()>& work) {
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    bool result = false;
    std::thread worker([&] {
        const bool ok = work();
        const std::lock_guard<std::mutex> hold(lock);
        result = ok;
        done = true;
        changed.notify_all();
    });
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(lock);
            if (changed.wait_for(hold, kWaitSlice, [&] { return done; })) break;
        }
        WaitingForRows::goOn();
    }
    worker.join();
    return result;
}

bool ReadRows(const QString& connection, const QString& statement, const Params& params,
              const std::function<bool(const QSqlRecord&)>& perRow, QString* error) {
    // A connection the server closed (it restarted) is opened again first, or its reason told.
    QString why;
    const QSqlDatabase db = LiveDatabase(connection, &why);
    if (!why.isEmpty()) {
        if (error) *error = why;
        return false;
    }
    const ServerCursor::Plan plan =
        WholeResultReads::active() ? ServerCursor::Plan::ReadOnce : ServerCursor::Plan::FirstRows;
    if (!anotherConnectionSees(db, statement)) return readOnThisThread(db, statement, params, perRow, error);

    Feed feed;
    std::thread worker([&feed, connection, statement, params, plan] {
        readOnWorker(feed, connection, statement, params, plan);
    });
    QSqlRecord row;
    bool stopped = false;
    for (;;) {
        std::vector<QVariantList> batch;
        bool finished = false;
        {
            std::unique_lock<std::mutex> hold(feed.lock);
            feed.changed.wait_for(hold, kWaitSlice, [&] { return !feed.batches.empty() || feed.done; });
            if (!feed.batches.empty()) {
                batch = std::move(feed.batches.front());
                feed.batches.pop_front();
                if (row.isEmpty() && feed.haveLayout) row = feed.layout;
            } else {
                finished = feed.done;
            }
        }
        if (finished) break;
        if (batch.empty()) {
            if (!WaitingForRows::goOn()) {
                stopped = true;
                break;
            }
            continue;
        }
        feed.changed.notify_all();
        const int columns = row.count();
        for (const QVariantList& values : batch) {
            for (int c = 0; c < columns && c < values.size(); ++c)
                row.setValue(c, values[c]);
            if (!perRow(row)) {
                stopped = true;
                break;
            }
        }
        if (stopped) break;
    }
    if (stopped) cancel(feed, connection);
    worker.join();
    if (stopped) return false;
    if (feed.noCopy) return readOnThisThread(db, statement, params, perRow, error);
    if (!feed.error.isEmpty()) {
        if (error) *error = feed.error;
        return false;
    }
    return true;
}

} // namespace tallydb
