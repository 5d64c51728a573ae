// The calculation reader over the shared database, reading ahead for blocks of planned employees.
#include "input/SqlCalcReader.h"

#include "Database.h"
#include "SqlDialect.h"
#include "tables/CalcTime.h"

#include <QSqlError>
#include <QVariant>

#include <algorithm>

namespace rotaworks {

namespace {

const QString kTimeColumns =
    QStringLiteral("Timeid, Timename, Intime, Outtime, BIntime, EIntime, BOuttime, "
                   "EOuttime, Latetime, Leavetime, WorkDays, Longtime, MustIn, MustOut, "
                   "IsFreeTime, IsOverTime");

// The server's reason alone: the statement can be kilobytes of parameters, and says nothing to the user.
[[noreturn]] void fail(const QSqlQuery& q) {
    throw CalcError(tallydb::DbErrorText(q));
}

void run(QSqlQuery& q) {
    if (!q.exec()) fail(q);
}

// A server hands a forward-only result over row by row: a failure among the rows ends the walk
// early, and fails the read.
void walked(const QSqlQuery& q) {
    if (q.lastError().isValid()) fail(q);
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

// The rows of one table that belong to an employee and the run's range, in the order the
// calculation takes them; in the order of SqlCalcReader::Table.
struct PerEmployee {
    const char* table;
    const char* columns;
    const char* range; // bound values after the employees'
    const char* order; // of the columns' names
};
const PerEmployee kPerEmployee[] = {
    // Ties of BeginDate keep the order in which the assignments were stored.
    {"Usershift", "Usershift.Userid, Schid, BeginDate, EndDate, Usershift.rowid as r",
     "BeginDate<=? and EndDate>=?", "BeginDate desc, r"},
    {"UserTempshift", "UserTempshift.Userid, WorkDate, Timeid, UserTempshift.rowid as r",
     "WorkDate>=? and WorkDate<=?", "WorkDate, r"},
    {"Checkinout", "Checkinout.Userid, CheckTime, CheckType, Sensorid, Checked, WorkType",
     "CheckTime between ? and ?", "CheckTime"},
    {"UserLeave", "Lsh, UserLeave.Userid, BeginTime, EndTime, LeaveClassid, Whys",
     "BeginTime<? and EndTime>?", "Lsh"},
};

// The statement of a table for `ids` employees, for one its plain statement: the employees are a
// list k of values, each row comes with the index n of its employee there, and each employee gets
// the rows its own `Userid=?` gives (the column's comparison, which ignores case), in their order.
// Each employee's rows come through
// the table's Userid index: on the file the list is the outer loop (CROSS JOIN); on a server a
// subquery per employee (LATERAL, kept from merging into a join by OFFSET 0), since the join the
// server plans would scan the whole table for every block.
QString perEmployeeStatement(const QSqlDatabase& db, int table, qsizetype ids) {
    const PerEmployee& s = kPerEmployee[table];
    if (ids == 1)
        return QStringLiteral("select 0, %1 from %2 where %2.Userid=? and %3 order by %4")
            .arg(QLatin1String(s.columns), QLatin1String(s.table), QLatin1String(s.range),
                 QLatin1String(s.order));
    const QString id = tallydb::CaseIgnoringPlaceholder(db);
    QStringList values;
    values.reserve(ids);
    for (qsizetype n = 0; n < ids; ++n)
        values << QStringLiteral("(%1, %2)").arg(n).arg(id);
    const QString rows = QStringLiteral("%1 where %2.Userid=k.id and %3")
                             .arg(QLatin1String(s.table), QLatin1String(s.table), QLatin1String(s.range));
    const QString from = tallydb::IsServerDatabase(db)
                             ? QStringLiteral("t.* from k cross join lateral (select %1 from %2 offset 0) t")
                                   .arg(QLatin1String(s.columns), rows)
                             : QStringLiteral("%1 from k cross join %2").arg(QLatin1String(s.columns), rows);
    return QStringLiteral("with k(n, id) as (values %1) select k.n, %2 order by k.n, %3")
        .arg(values.join(QStringLiteral(", ")), from, QLatin1String(s.order));
}

} // namespace

SqlCalcReader::SqlCalcReader(const QSqlDatabase& db, qsizetype blockEmployees)
    : db_(db), blockEmployees_(blockEmployees > 0              ? blockEmployees
                               : tallydb::IsServerDatabase(db) ? kServerBlockEmployees
                                                               : 1),
      otherBlock_(blockEmployees > 0 ? blockEmployees : kServerBlockEmployees) {}

RunRows SqlCalcReader::readRun(QDate, QDate ToDate) {
    RunRows rows;
    QSqlQuery q(db_);

    runText(q, QStringLiteral("select %1 from TimeTable").arg(kTimeColumns));
    while (q.next())
        rows.timeTables.append(timeTableAt(q, 0));
    walked(q);

    runText(q, QStringLiteral("select Schid, Schname, Cycles, Units, AutoClass, BeginDay, %1 from V_Class "
                              "order by Schid, BeginDay, Timeid")
                   .arg(kTimeColumns));
    while (q.next())
        rows.classRows.append(VClassRow{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(),
                                        q.value(3).toInt(), q.value(4).toBool(), q.value(5).toInt(),
                                        timeTableAt(q, 6)});
    walked(q);

    // Every holiday that began by the last day: a long one may still run into the range.
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("select BDate, Days from Holiday where BDate<=? order by BDate"))) fail(q);
    q.addBindValue(calctime::dateText(ToDate));
    run(q);
    while (q.next())
        rows.holidays.append(HolidayRow{q.value(0).toString(), q.value(1).toInt()});
    walked(q);

    runText(q,
            QStringLiteral("select Classid, Classname, ViewColor, Showas from LeaveClass order by Classid"));
    while (q.next())
        rows.leaveClasses.append(LeaveClassRow{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(),
                                               q.value(3).toString()});
    walked(q);
    return rows;
}

void SqlCalcReader::plan(const CalcReadPlan& plan) {
    // One employee to every block is nothing read ahead: each read asks for its own range then.
    plan_ = std::max(blockEmployees_, otherBlock_) > 1 ? plan : CalcReadPlan();
    schedules_ = {};
    punches_ = {};
    leave_ = {};
}

template <class Rows, class Load>
std::optional<Rows> SqlCalcReader::takePlanned(Ahead<Rows>& ahead, qsizetype block, const QString& Userid,
                                               Load load) {
    if (block <= 1 || ahead.next >= plan_.Userids.size() || plan_.Userids[ahead.next] != Userid)
        return std::nullopt;
    if (ahead.next >= ahead.begin + ahead.rows.size()) {
        ahead.rows.clear(); // the block before goes before the next one comes
        ahead.begin = ahead.next;
        ahead.rows = load(plan_.Userids.mid(ahead.next, block));
    }
    return std::move(ahead.rows[ahead.next++ - ahead.begin]);
}

ScheduleRows SqlCalcReader::readSchedule(const QString& Userid, QDate FromDate, QDate ToDate) {
    if (FromDate == plan_.FromDate && ToDate == plan_.ToDate) {
        auto rows = takePlanned(schedules_, otherBlock_, Userid,
                                [&](const QStringList& ids) { return readSchedules(ids, FromDate, ToDate); });
        if (rows) return std::move(*rows);
    }
    return readSchedules({Userid}, FromDate, ToDate).constFirst();
}

QList<PunchRow> SqlCalcReader::readPunches(const QString& Userid, const QString& FromText,
                                           const QString& ToText) {
    // The planned range covers every employee's: each takes the part of it asked for.
    auto rows = takePlanned(punches_, blockEmployees_, Userid, [&](const QStringList& ids) {
        return readPunchLists(ids, plan_.PunchFrom, plan_.PunchTo);
    });
    if (rows && FromText >= plan_.PunchFrom && ToText <= plan_.PunchTo) {
        rows->removeIf([&](const PunchRow& p) { return p.CheckTime < FromText || p.CheckTime > ToText; });
        return std::move(*rows);
    }
    return readPunchLists({Userid}, FromText, ToText).constFirst();
}

QList<LeaveRow> SqlCalcReader::readLeave(const QString& Userid, const QString& FromText,
                                         const QString& ToText) {
    if (FromText == plan_.FromText && ToText == plan_.ToText) {
        auto rows = takePlanned(leave_, otherBlock_, Userid, [&](const QStringList& ids) {
            return readLeaveLists(ids, FromText, ToText);
        });
        if (rows) return std::move(*rows);
    }
    return readLeaveLists({Userid}, FromText, ToText).constFirst();
}

QList<ScheduleRows> SqlCalcReader::readSchedules(const QStringList& ids, QDate FromDate, QDate ToDate) {
    const QString from = calctime::dateText(FromDate);
    const QString to = calctime::dateText(ToDate);
    QList<ScheduleRows> rows(ids.size());
    select(Table::Usershift, ids, {to, from}, [&](qsizetype n, const QSqlQuery& q) {
        rows[n].assignments.append(UsershiftRow{q.value(1).toString(), q.value(2).toInt(),
                                                q.value(3).toString(), q.value(4).toString()});
    });
    select(Table::UserTempshift, ids, {from, to}, [&](qsizetype n, const QSqlQuery& q) {
        rows[n].tempShifts.append(
            TempShiftRow{q.value(1).toString(), q.value(2).toString(), q.value(3).toInt()});
    });
    return rows;
}

QList<QList<PunchRow>> SqlCalcReader::readPunchLists(const QStringList& ids, const QString& FromText,
                                                     const QString& ToText) {
    QList<QList<PunchRow>> rows(ids.size());
    select(Table::Checkinout, ids, {FromText, ToText}, [&](qsizetype n, const QSqlQuery& q) {
        rows[n].append(PunchRow{q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                q.value(4).toString(), q.value(5).toBool(), q.value(6).toInt()});
    });
    return rows;
}

QList<QList<LeaveRow>> SqlCalcReader::readLeaveLists(const QStringList& ids, const QString& FromText,
                                                     const QString& ToText) {
    QList<QList<LeaveRow>> rows(ids.size());
    select(Table::UserLeave, ids, {ToText, FromText}, [&](qsizetype n, const QSqlQuery& q) {
        rows[n].append(LeaveRow{q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                                q.value(4).toString(), q.value(5).toInt(), q.value(6).toString()});
    });
    return rows;
}

template <class Take>
void SqlCalcReader::select(Table table, const QStringList& ids, const QVariantList& bounds, Take take) {
    auto [at, added] = statements_.try_emplace({table, ids.size()}, db_);
    QSqlQuery& q = at->second;
    if (added) {
        q.setForwardOnly(true);
        if (!q.prepare(perEmployeeStatement(db_, int(table), ids.size()))) fail(q);
    }
    for (const QString& id : ids)
        q.addBindValue(id);
    for (const QVariant& bound : bounds)
        q.addBindValue(bound);
    run(q);
    while (q.next())
        take(qsizetype(q.value(0).toLongLong()), q);
    walked(q);
    q.finish();
}

} // namespace rotaworks
