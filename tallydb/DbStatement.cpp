// One way to run a bound statement, a transaction guard and a savepoint for both engines.
#include "DbStatement.h"

#include "Database.h"

#include <QSqlError>

namespace tallydb {

// Values are bound only after a successful prepare; a failure of either step leaves its reason in
// `q`, from where it is copied. On success `error` is left untouched.
bool RunStatement(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* error) {
    if (q.prepare(sql)) {
        BindValues(q, values);
        if (q.exec()) return true;
    }
    if (error) *error = q.lastError().text();
    return false;
}

bool IsRefusedRow(const QSqlError& error) {
    if (error.type() == QSqlError::NoError) return false;
    const QString code = error.nativeErrorCode();
    // PostgreSQL: class 23 (integrity constraints) and 22001 (string data right truncation).
    if (code.size() == 5) return code.startsWith(QLatin1String("23")) || code == QLatin1String("22001");
    // SQLite: SQLITE_CONSTRAINT (19) and its extended codes.
    bool ok = false;
    const int sqlite = code.toInt(&ok);
    // The low byte of an extended code is its primary code: 2067 (unique constraint) is 8 * 256 +
    // 19, so it counts as a refused row.
    return ok && sqlite % 256 == 19;
}

bool TDbTransaction::begun(QString* error) const {
    if (!open_ && error) *error = DbErrorText(db_);
    return open_;
}

// A failed statement ends the whole transaction; a later commit() then returns false and leaves
// `error` as it was set here.
bool TDbTransaction::run(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* error) {
    if (RunStatement(q, sql, values, error)) return true;
    rollback();
    return false;
}

bool TDbTransaction::commit(QString* error) {
    if (!open_) return false;
    // Cleared before the attempt, so a later rollback() does nothing whatever the outcome.
    open_ = false;
    if (db_.commit()) return true;
    // Read before the rollback, which could replace the connection's last error.
    if (error) *error = DbErrorText(db_);
    db_.rollback();
    return false;
}

void TDbTransaction::rollback() {
    if (!open_) return;
    open_ = false;
    db_.rollback();
}

TDbSavepoint::TDbSavepoint(QSqlDatabase db) : db_(std::move(db)) {
    open_ = exec(QStringLiteral("SAVEPOINT row_part"), &error_);
}

bool TDbSavepoint::begun(QString* error) const {
    if (!open_ && error) *error = error_;
    return open_;
}

// A failure undoes only the work since the savepoint. PostgreSQL would otherwise refuse every
// further statement of the surrounding transaction.
bool TDbSavepoint::run(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* error) {
    if (RunStatement(q, sql, values, error)) return true;
    rollback();
    return false;
}

bool TDbSavepoint::release(QString* error) {
    if (!open_) return false;
    if (!exec(QStringLiteral("RELEASE SAVEPOINT row_part"), error)) {
        // `open_` is still true here, so rollback() really runs its two statements.
        rollback();
        return false;
    }
    open_ = false;
    return true;
}

void TDbSavepoint::rollback() {
    if (!open_) return;
    open_ = false;
    // ROLLBACK TO keeps the savepoint; releasing it leaves the transaction as it was before.
    exec(QStringLiteral("ROLLBACK TO SAVEPOINT row_part"), nullptr);
    exec(QStringLiteral("RELEASE SAVEPOINT row_part"), nullptr);
}

bool TDbSavepoint::exec(const QString& sql, QString* error) {
    QSqlQuery q(db_);
    if (q.exec(sql)) return true;
    if (error) *error = q.lastError().text();
    return false;
}

} // namespace tallydb
