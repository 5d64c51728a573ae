// Hand changes of punches, each written together with the CheckLog row that can undo it.
#include "records/PunchEdit.h"

#include "Clock.h"
#include "Database.h"
#include "DateText.h"
#include "SqlDialect.h"
#include "app/OfficeLang.h"
#include "app/OpLog.h"
#include "database/DbTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace rotaworks {

namespace {

// Adds punches by hand and undoes logged changes, keeping Checkinout and CheckLog in step.
// AddHandPunch writes the punch and its log row in one transaction; RestoreChanges reads the
// OPFlag of such rows and runs the opposite statement for each. Both commit only as their last
// step, and each failure before that returns without a commit and passes the database's text to
// the caller.
void setError(const QSqlQuery& q, QString* error) {
    if (error) *error = q.lastError().text();
}

} // namespace

PunchWrite AddHandPunch(QSqlDatabase& db, const QString& userid, const QString& checkTime,
                        const QString& checkType, const QString& whys, const QString& opName,
                        QString* error) {
    QSqlQuery punch(db);
    QSqlQuery log(db);
    TDbTransaction tx(db);
    if (!tx.begun(error)) return PunchWrite::Failed;
    if (!punch.prepare(
            QStringLiteral("INSERT INTO Checkinout (Userid, CheckTime, CheckType) VALUES (?, ?, ?)"))) {
        setError(punch, error);
        return PunchWrite::Failed;
    }
    punch.addBindValue(userid);
    punch.addBindValue(checkTime);
    punch.addBindValue(checkType);
    if (!punch.exec()) {
        // A punch that exists already is an outcome of its own: the error text stays untouched and
        // no log row is written.
        if (tallydb::IsUniqueViolation(punch.lastError())) return PunchWrite::Duplicate;
        setError(punch, error);
        return PunchWrite::Failed;
    }
    if (!log.prepare(
            QStringLiteral("INSERT INTO CheckLog (Userid, Checktime, Checktype, OPFlag, Whys, OPname, DTime) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)"))) {
        setError(log, error);
        return PunchWrite::Failed;
    }
    log.addBindValue(userid);
    log.addBindValue(checkTime);
    log.addBindValue(checkType);
    // The flag tells RestoreChanges how to undo the row: an added punch is deleted again by its
    // Userid and CheckTime.
    log.addBindValue(static_cast<int>(PunchAdded));
    log.addBindValue(whys);
    log.addBindValue(opName);
    log.addBindValue(platform::DateTimeText(platform::now()));
    if (!log.exec()) {
        setError(log, error);
        return PunchWrite::Failed;
    }
    return tx.commit(error) ? PunchWrite::Added : PunchWrite::Failed;
}

// Undoes all given entries or none: the first statement that fails ends the run without a commit.
// `restored` is set only after the commit, so on failure it keeps its old value.
bool RestoreChanges(QSqlDatabase& db, const std::vector<CheckLogEntry>& entries, const QString& logText,
                    int* restored, QString* error) {
    QSqlQuery q(db);
    TDbTransaction tx(db);
    if (!tx.begun(error)) return false;
    int count = 0;
    for (const CheckLogEntry& e : entries) {
        // A row that names no punch has nothing to undo.
        if (e.Userid.isNull() || e.Checktime.isNull()) continue;
        QString sql;
        QVariantList values;
        switch (e.OPFlag) {
        case PunchAdded:
            sql = QStringLiteral("DELETE FROM Checkinout WHERE Userid = ? AND CheckTime = ?");
            values = {e.Userid, e.Checktime};
            break;
        case PunchTypeChanged:
            sql = QStringLiteral(
                "UPDATE Checkinout SET CheckType = ?, Checked = 0 WHERE Userid = ? AND CheckTime = ?");
            // The values follow the order of the question marks, so the type comes first here. The
            // type kept in the log row is written back to the punch.
            values = {e.Checktype, e.Userid, e.Checktime};
            break;
        case PunchDeleted:
            // A punch that is back already needs no undoing.
            sql = tallydb::InsertIgnoringDuplicates(QStringLiteral(
                "INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid) VALUES (?, ?, ?, ?)"));
            values = {e.Userid, e.Checktime, e.Checktype, e.Sensorid};
            break;
        // Entries with another flag are passed over and do not stop the rest.
        default:
            continue;
        }
        if (!q.prepare(sql)) {
            setError(q, error);
            return false;
        }
        tallydb::BindValues(q, values);
        if (!q.exec()) {
            setError(q, error);
            return false;
        }
        // Only statements that changed a row count: of three entries, one whose punch is already
        // back gives a count of 2.
        if (q.numRowsAffected() > 0) ++count;
    }
    // The operator log line carries the count and is written before the commit, so it belongs to
    // the same transaction as the changes. An empty logText writes no line.
    if ((!logText.isEmpty() && !WriteOpLog(db, FillText(logText, {QString::number(count)}), error)) ||
        !tx.commit(error))
        return false;
    if (restored) *restored = count;
    return true;
}

} // namespace rotaworks
