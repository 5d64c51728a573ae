// One way to run a bound statement, a transaction guard and a savepoint for both engines.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace tallydb {

// Prepares `sql`, binds `values` in order (as BindValues does) and runs it; false with the
// database's text in `error` when any step fails.
bool RunStatement(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* error);

// True when the database refused a row for what it holds (a unique key, NOT NULL or CHECK, a text
// longer than its column) rather than for a fault of the connection; either engine.
bool IsRefusedRow(const QSqlError& error);

// Writes that belong together: begun on construction, undone on destruction unless committed.
// On a server a failed statement aborts the transaction, and a query's prepared statement can be
// freed only once the transaction is rolled back: a statement that fails through `run` undoes the
// transaction at once, and queries that run otherwise are declared before the guard, so that they
// go after it.
class TDbTransaction {
public:
    explicit TDbTransaction(QSqlDatabase db) : db_(std::move(db)), open_(db_.transaction()) {}
    ~TDbTransaction() { rollback(); }
    TDbTransaction(const TDbTransaction&) = delete;
    TDbTransaction& operator=(const TDbTransaction&) = delete;

    bool begun(QString* error) const;
    bool run(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* error);
    bool commit(QString* error);
    void rollback();

private:
    QSqlDatabase db_;
    bool open_;
};

// A part of a transaction that can be undone alone: on a server one refused row would abort the
// whole transaction, so each row that may be refused runs inside one. Released by `release`,
// rolled back to on destruction otherwise.
class TDbSavepoint {
public:
    explicit TDbSavepoint(QSqlDatabase db);
    ~TDbSavepoint() { rollback(); }
    TDbSavepoint(const TDbSavepoint&) = delete;
    TDbSavepoint& operator=(const TDbSavepoint&) = delete;

    bool begun(QString* error) const;
    // Runs a statement; on failure the part is undone at once, which frees the statement on a server.
    bool run(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* error);
    bool release(QString* error);
    void rollback();

private:
    bool exec(const QString& sql, QString* error);

    QSqlDatabase db_;
    bool open_ = false;
    QString error_;
};

} // namespace tallydb
