// The keys of a large result's rows in one order, read once in a worker thread on a copy of the connection.
#pragma once

#include <QFuture>
#include <QString>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

namespace tallydb {

using RowKeyList = std::vector<qint64>;

// One reading of the keys of a result in an order: a statement whose first column is an integer
// that tells the rows apart, run on a copy of the connection in a worker thread, its keys kept in a
// compact list. Sorting millions of rows takes the database seconds; the window meanwhile shows the
// rows it has. A reading that is no longer wanted is cancelled: the database stops the statement.
class RowKeyRead {
public:
    using Params = std::vector<std::pair<QString, QVariant>>;

    // Starts reading `statement` (named parameters `params`) of connection `connection`;
    // `expectedRows` reserves room for as many keys. The future gives the keys, or null when the
    // reading failed (no copy of the connection, a database error) or was cancelled.
    static std::shared_ptr<RowKeyRead> start(const QString& connection, const QString& statement,
                                             const Params& params, qsizetype expectedRows);
    ~RowKeyRead();
    RowKeyRead(const RowKeyRead&) = delete;
    RowKeyRead& operator=(const RowKeyRead&) = delete;

    QFuture<std::shared_ptr<const RowKeyList>> future() const { return future_; }
    // Stops the reading: its statement is interrupted and its result is null. For the main thread.
    void cancel();
    // Once the future has finished with null: why the database failed (empty for a cancel), or
    // whether no copy of the connection could be opened.
    QString error() const;
    bool noCopy() const;

    // What the main thread needs to stop the reading in its worker.
    struct State;

private:
    RowKeyRead(QString connection, std::shared_ptr<State> state);
    QString connection_;
    std::shared_ptr<State> state_;
    QFuture<std::shared_ptr<const RowKeyList>> future_;
};

} // namespace tallydb
