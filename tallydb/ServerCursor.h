// A long result read from a database server a batch of rows at a time, through a cursor.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace tallydb {

// A statement read through a cursor of a server connection: each round trip brings a batch of rows
// (a forward-only query brings one message per row, twice as slow on millions), and the server
// plans the statement either for the rows it gives first (the first page of a report shows at once
// while the rest is read) or for the whole result (a list of keys, wanted whole). The cursor lives in
// a read-only transaction of its own on the connection, opened here and rolled back when the cursor
// goes: the connection must have no transaction open, and sees what is committed.
class ServerCursor {
public:
    using Params = std::vector<std::pair<QString, QVariant>>;
    // ReadOnce: every row read once, in the statement's order (an export): planned for the whole
    // result with each row reached through an index weighed as a read of its own, so that a wide
    // range is read straight through and sorted, a narrow one still through its index.
    enum class Plan { FirstRows, WholeResult, ReadOnce };

    // Declares the cursor over `statement` with its named parameters (":name", as `params` names
    // them) on the server connection `db`.
    ServerCursor(const QSqlDatabase& db, const QString& statement, const Params& params, Plan plan);
    ~ServerCursor();
    ServerCursor(const ServerCursor&) = delete;
    ServerCursor& operator=(const ServerCursor&) = delete;

    bool isOpen() const { return open_; }
    // Why the cursor could not be declared or a batch read.
    QString error() const { return error_; }
    // Runs `q`, a query of the connection, over the next `rows` rows of the result; fewer (none at
    // the end) when the result has no more. False when the database failed.
    bool fetch(QSqlQuery& q, int rows);

private:
    QSqlDatabase db_;
    bool inTransaction_ = false;
    bool open_ = false;
    QString error_;
};

// `statement` with its named parameters as the server's positions ($1, $2, … in the order they first
// appear; a name used twice keeps its position) and their values in `values`, in that order, as
// DbValue gives them. A name inside quotes, a cast ("::") and a name `params` lacks stay as they are.
QString PositionalStatement(const QString& statement, const std::vector<std::pair<QString, QVariant>>& params,
                            QVariantList* values);

} // namespace tallydb
