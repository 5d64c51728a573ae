// A transaction rolled back on destruction unless it was committed.
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace rotaworks {

// Writes that belong together: begun on construction, undone on destruction unless committed.
class TDbTransaction {
public:
    explicit TDbTransaction(QSqlDatabase& db) : db_(db), open_(db.transaction()) {}
    ~TDbTransaction() {
        if (open_) db_.rollback();
    }
    TDbTransaction(const TDbTransaction&) = delete;
    TDbTransaction& operator=(const TDbTransaction&) = delete;

    bool begun(QString* error) const {
        if (!open_ && error) *error = db_.lastError().text();
        return open_;
    }
    bool commit(QString* error) {
        if (!open_) return false;
        open_ = false;
        if (db_.commit()) return true;
        if (error) *error = db_.lastError().text();
        db_.rollback();
        return false;
    }

private:
    QSqlDatabase& db_;
    bool open_;
};

} // namespace rotaworks
