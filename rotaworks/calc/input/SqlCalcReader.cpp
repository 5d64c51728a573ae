// The calculation reader over the shared database, its statements prepared once per run.
#include "input/SqlCalcReader.h"

#include "tables/CalcTime.h"

#include <QSqlError>
#include <QVariant>

namespace rotaworks {

namespace {

const QString kTimeColumns =
    QStringLiteral("Timeid, Timename, Intime, Outtime, BIntime, EIntime, BOuttime, "
                   "EOuttime, Latetime, Leavetime, WorkDays, Longtime, MustIn, MustOut, "
                   "IsFreeTime, IsOverTime");

[[noreturn]] void fail(const QSqlQuery& q) {
    throw CalcError(QStringLiteral("%1 (%2)").arg(q.lastError().text(), q.lastQuery()));
}

void run(QSqlQuery& q) {
    if (!q.exec()) fail(q);
}

void runText(QSqlQuery& q, const QString& statement) {
    q.setForwardOnly(true);
    if (!q.exec(statement)) fail(q);
}

// The time-table columns beginning at column `at`.
TimeTableRow timeTableAt(const QSqlQuery& q, int at) {
    TimeTableRow t;
    t.Timeid = q.value(at).toInt();
    t.Timename = q.value(at + 1).toString();
    t.Intime = q.value(at + 2).toString();
    t.Outtime = q.value(at + 3).toString();
    t.BIntime = q.value(at + 4).toString();
    t.EIntime = q.value(at + 5).toString();
    t.BOuttime = q.value(at + 6).toString();
    t.EOuttime = q.value(at + 7).toString();
    t.Latetime = q.value(at + 8).toInt();
    t.Leavetime = q.value(at + 9).toInt();
    t.WorkDays = q.value(at + 10).toDouble();
    t.Longtime = q.value(at + 11).toInt();
    t.MustIn = q.value(at + 12).toBool();
    t.MustOut = q.value(at + 13).toBool();
    t.IsFreeTime = q.value(at + 14).toBool();
    t.IsOverTime = q.value(at + 15).toBool();
    return t;
}

} // namespace

SqlCalcReader::SqlCalcReader(const QSqlDatabase& db) : db_(db) {}

QSqlQuery& SqlCalcReader::prepared(std::optional<QSqlQuery>& query, const QString& statement) {
    if (!query) {
        query.emplace(db_);
        query->setForwardOnly(true);
        if (!query->prepare(statement)) fail(*query);
    }
    return *query;
}

RunRows SqlCalcReader::readRun(QDate, QDate ToDate) {
    RunRows rows;
    QSqlQuery q(db_);

    runText(q, QStringLiteral("select %1 from TimeTable").arg(kTimeColumns));
    while (q.next())
        rows.timeTables.append(timeTableAt(q, 0));

    runText(q, QStringLiteral("select Schid, Schname, Cycles, Units, AutoClass, BeginDay, %1 from V_Class "
                              "order by Schid, BeginDay, Timeid")
                   .arg(kTimeColumns));
    while (q.next())
        rows.classRows.append(VClassRow{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(),
                                        q.value(3).toInt(), q.value(4).toBool(), q.value(5).toInt(),
                                        timeTableAt(q, 6)});

    // Every holiday that began by the last day: a long one may still run into the range.
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("select BDate, Days from Holiday where BDate<=? order by BDate"))) fail(q);
    q.addBindValue(calctime::dateText(ToDate));
    run(q);
    while (q.next())
        rows.holidays.append(HolidayRow{q.value(0).toString(), q.value(1).toInt()});

    runText(q,
            QStringLiteral("select Classid, Classname, ViewColor, Showas from LeaveClass order by Classid"));
    while (q.next())
        rows.leaveClasses.append(LeaveClassRow{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(),
                                               q.value(3).toString()});
    return rows;
}

ScheduleRows SqlCalcReader::readSchedule(const QString& Userid, QDate FromDate, QDate ToDate) {
    const QString from = calctime::dateText(FromDate);
    const QString to = calctime::dateText(ToDate);
    ScheduleRows rows;

    // Ties of BeginDate keep the order in which the assignments were stored.
    QSqlQuery& a =
        prepared(assignments_, QStringLiteral("select Userid, Schid, BeginDate, EndDate from Usershift "
                                              "where Userid=? and BeginDate<=? and EndDate>=? "
                                              "order by BeginDate desc, rowid"));
    a.addBindValue(Userid);
    a.addBindValue(to);
    a.addBindValue(from);
    run(a);
    while (a.next())
        rows.assignments.append(UsershiftRow{a.value(0).toString(), a.value(1).toInt(), a.value(2).toString(),
                                             a.value(3).toString()});
    a.finish();

    QSqlQuery& t = prepared(tempShifts_, QStringLiteral("select Userid, WorkDate, Timeid from UserTempshift "
                                                        "where Userid=? and WorkDate>=? and WorkDate<=? "
                                                        "order by WorkDate, rowid"));
    t.addBindValue(Userid);
    t.addBindValue(from);
    t.addBindValue(to);
    run(t);
    while (t.next())
        rows.tempShifts.append(
            TempShiftRow{t.value(0).toString(), t.value(1).toString(), t.value(2).toInt()});
    t.finish();
    return rows;
}

QList<PunchRow> SqlCalcReader::readPunches(const QString& Userid, const QString& FromText,
                                           const QString& ToText) {
    QSqlQuery& q =
        prepared(punches_, QStringLiteral("select Userid, CheckTime, CheckType, Sensorid, Checked, "
                                          "WorkType from Checkinout where Userid=? and "
                                          "CheckTime between ? and ? order by CheckTime"));
    q.addBindValue(Userid);
    q.addBindValue(FromText);
    q.addBindValue(ToText);
    run(q);
    QList<PunchRow> rows;
    while (q.next())
        rows.append(PunchRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString(), q.value(4).toBool(), q.value(5).toInt()});
    q.finish();
    return rows;
}

QList<LeaveRow> SqlCalcReader::readLeave(const QString& Userid, const QString& FromText,
                                         const QString& ToText) {
    QSqlQuery& q =
        prepared(leave_, QStringLiteral("select Lsh, Userid, BeginTime, EndTime, LeaveClassid, Whys "
                                        "from UserLeave where Userid=? and BeginTime<? and "
                                        "EndTime>? order by Lsh"));
    q.addBindValue(Userid);
    q.addBindValue(ToText);
    q.addBindValue(FromText);
    run(q);
    QList<LeaveRow> rows;
    while (q.next())
        rows.append(LeaveRow{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString(), q.value(4).toInt(), q.value(5).toString()});
    q.finish();
    return rows;
}

} // namespace rotaworks
