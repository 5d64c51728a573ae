// A long result read on a worker thread and handed to the calling thread row by row.
#pragma once

#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

namespace tallydb {

// What the calling thread does while a read waits for the database: set by a window for the span
// of an export or a report (it lets the window repaint and looks at its Stop button); false from
// it stops the read. The innermost one holds; without one the thread just waits.
class WaitingForRows {
public:
    explicit WaitingForRows(std::function<bool()> whileWaiting);
    ~WaitingForRows();
    WaitingForRows(const WaitingForRows&) = delete;
    WaitingForRows& operator=(const WaitingForRows&) = delete;

    // Runs the innermost handler; true when there is none.
    static bool goOn();

private:
    std::function<bool()> whileWaiting_;
    WaitingForRows* outer_;
};

// Runs `work` on a worker thread while the calling thread runs the WaitingForRows handler, so that
// a long last step (a spreadsheet packed at its end) leaves the window answering; the work is not
// stopped by the handler's answer. Its result.
bool RunWhileWaiting(const std::function<bool()>& work);

// Reads every row of `statement` (named parameters `params`) forward and hands each to `perRow`
// on the calling thread, until `perRow` gives false. The rows are read on a worker thread over a
// connection of its own, so that the time a database takes before the first row (the sort of
// millions of rows) and between rows never blocks the caller: it runs the WaitingForRows handler
// meanwhile, and a stop there cancels the statement in the database at once. Where another
// connection would not see the rows (a database in this connection's memory, a transaction open
// on the file, its own work tables) they are read on the calling thread; a server's open
// transaction is not looked for, so there the rows read are those committed. False when stopped or when the
// database fails (`error` says why; empty for a stop).
bool ReadRows(const QString& connection, const QString& statement,
              const std::vector<std::pair<QString, QVariant>>& params,
              const std::function<bool(const QSqlRecord&)>& perRow, QString* error = nullptr);

} // namespace tallydb
