// Replaces the punches of a window of one day by one corrected punch for each chosen employee.
#include "statistics/GroupCorrection.h"

#include "Clock.h"
#include "Database.h"
#include "DateText.h"
#include "SqlDialect.h"
#include "database/DbTransaction.h"
#include "input/DeptTree.h"
#include "records/LogSearch.h"
#include "records/PunchEdit.h"

#include <QSqlError>
#include <QSqlQuery>

namespace rotaworks {

namespace {

// Corrects employees one by one: RunGroupCorrection hands each id to correctOne, which reads the
// punches in the window, logs and deletes them one at a time, then inserts the corrected punch and
// logs it if it was stored. Both kinds of log row pass through logRow, on a statement that
// correctOne has to prepare first. The totals in the shared result grow only after an employee's
// commit. EmployeesOfShift is a separate query that finds employees by department and shift.
bool logRow(QSqlQuery& log, const QVariant& userid, const QVariant& time, const QVariant& type,
            const QVariant& sensor, int flag, const GroupCorrection& c, const QString& stamp) {
    // Values are bound by position, so this order must stay that of the column list in
    // correctOne's INSERT. Each exec starts the positions afresh, which lets one prepared
    // statement serve all rows.
    log.addBindValue(userid);
    log.addBindValue(time);
    log.addBindValue(type);
    log.addBindValue(sensor);
    log.addBindValue(flag);
    log.addBindValue(c.Whys);
    log.addBindValue(c.OPname);
    log.addBindValue(stamp);
    return log.exec();
}

// One employee's removals, corrected punch and log rows; false with the message on a database error.
bool correctOne(QSqlDatabase& db, const QString& userid, const GroupCorrection& c, GroupCorrectionResult& r,
                QString* error) {
    QSqlQuery punches(db);
    QSqlQuery log(db);
    QSqlQuery remove(db);
    QSqlQuery add(db);
    TDbTransaction tx(db);
    if (!tx.begun(error)) return false;
    auto fail = [error](const QSqlQuery& q) {
        if (error) *error = q.lastError().text();
        return false;
    };
    // Taken once, so all log rows of one employee carry the same time.
    const QString stamp = platform::DateTimeText(platform::now());
    punches.setForwardOnly(true);
    if (!punches.prepare(QStringLiteral("SELECT CheckTime, CheckType, Sensorid FROM Checkinout "
                                        "WHERE Userid = ? AND CheckTime BETWEEN ? AND ? ORDER BY CheckTime")))
        return fail(punches);
    punches.addBindValue(userid);
    punches.addBindValue(c.From);
    punches.addBindValue(c.To);
    if (!punches.exec()) return fail(punches);
    struct Punch {
        QVariant time, type, sensor;
    };
    // The punches are read to the end and the query finished before any delete, because the
    // deletes change the very table being read.
    std::vector<Punch> found;
    while (punches.next())
        found.push_back({punches.value(0), punches.value(1), punches.value(2)});
    punches.finish();

    if (!log.prepare(QStringLiteral("INSERT INTO CheckLog (Userid, Checktime, Checktype, Sensorid, OPFlag, "
                                    "Whys, OPname, DTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")))
        return fail(log);
    if (!remove.prepare(QStringLiteral("DELETE FROM Checkinout WHERE Userid = ? AND CheckTime = ?")))
        return fail(remove);
    for (const Punch& p : found) {
        // The log row takes the type and terminal read above; once the punch is deleted, only the
        // log still holds them.
        if (!logRow(log, userid, p.time, p.type, p.sensor, PunchDeleted, c, stamp)) return fail(log);
        remove.addBindValue(userid);
        remove.addBindValue(p.time);
        if (!remove.exec()) return fail(remove);
    }

    // Inserting after the removals keeps an old punch in the window from blocking the new one.
    // With a window of 08:00:00 to 09:00:00, punches at 08:05:00 and 08:40:00 and a corrected time
    // of 08:05:00, both are deleted and the new one is stored: removed grows by 2, added by 1.
    if (!add.prepare(tallydb::InsertIgnoringDuplicates(
            QStringLiteral("INSERT INTO Checkinout (Userid, CheckTime, CheckType) VALUES (?, ?, ?)"))))
        return fail(add);
    add.addBindValue(userid);
    add.addBindValue(c.Corrected);
    add.addBindValue(c.CheckType);
    const tallydb::InsertOutcome outcome = tallydb::ExecInsert(add);
    if (outcome == tallydb::InsertOutcome::Failed) return fail(add);
    const bool added = outcome == tallydb::InsertOutcome::Stored;
    if (added && !logRow(log, userid, c.Corrected, c.CheckType, QVariant(), PunchAdded, c, stamp))
        return fail(log);
    if (!tx.commit(error)) return false;
    r.removed += int(found.size());
    if (added) ++r.added;
    return true;
}

} // namespace

GroupCorrectionResult RunGroupCorrection(QSqlDatabase& db, const QStringList& userids,
                                         const GroupCorrection& correction,
                                         const std::function<void(int done)>& step) {
    GroupCorrectionResult r;
    for (const QString& userid : userids) {
        // Receives the number already done: for three employees 0, 1 and 2, so a caller showing
        // progress gets no call for the finished total.
        if (step) step(r.employees);
        if (!correctOne(db, userid, correction, r, &r.error)) {
            r.ok = false;
            return r;
        }
        ++r.employees;
    }
    return r;
}

bool EmployeesOfShift(QSqlDatabase& db, const QString& deptIds, int Schid, const QString& beginDate,
                      const QString& endDate, std::vector<ShiftEmployee>* employees, QString* error) {
    // Emptied first, so a failed query leaves an empty list rather than an earlier result.
    employees->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Testing with IN instead of a join keeps an employee with several matching assignments to one
    // row.
    if (!q.prepare(QStringLiteral(
                       "SELECT Userid, Name FROM Userinfo WHERE %1 AND Userid IN "
                       "(SELECT Userid FROM Usershift WHERE Schid = ? AND BeginDate <= ? AND EndDate >= ?) "
                       "ORDER BY Userid")
                       .arg(DeptScopeCondition(QStringLiteral("Userinfo.Deptid"), deptIds)))) {
        if (error) *error = q.lastError().text();
        return false;
    }
    // The assignment must span the whole range: asked for the 4th to the 8th, one from the 1st to
    // the 31st counts, one starting on the 5th does not.
    q.addBindValue(Schid);
    q.addBindValue(beginDate);
    q.addBindValue(endDate);
    if (!q.exec()) {
        if (error) *error = q.lastError().text();
        return false;
    }
    while (q.next())
        employees->push_back({q.value(0).toString(), q.value(1).toString()});
    return true;
}

} // namespace rotaworks
