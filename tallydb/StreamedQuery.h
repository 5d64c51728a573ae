// A long result read row by row while other statements run on the same connection.
#pragma once

#include "Database.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <optional>

namespace tallydb {

// The query a caller walks forward, row by row, through a result that may hold millions of rows,
// while its connection stays free for other statements (a grid repainting under a progress window, a
// look-up per row). The file holds several results on one connection at once, so there the rows come
// straight from it. A server streams a forward-only result and any other statement on the connection
// throws the rest of it away: there the rows come through a copy of the connection of their own.
// A copy sees neither the connection's own work tables nor its uncommitted rows, so a statement over
// a work table, or any statement when no copy can be opened, is fetched whole on the connection itself.
class StreamedQuery {
public:
    StreamedQuery(const QSqlDatabase& db, const QString& statement);
    ~StreamedQuery();
    StreamedQuery(const StreamedQuery&) = delete;
    StreamedQuery& operator=(const StreamedQuery&) = delete;

    // Prepares the statement; the caller then binds its values and runs query().exec().
    bool prepare(QString* error = nullptr);
    QSqlQuery& query() { return *query_; }

private:
    QString statement_;
    std::optional<ConnectionCopy> copy_; // before the query, which must go first
    std::optional<QSqlQuery> query_;
};

} // namespace tallydb
