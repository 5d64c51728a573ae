// A calculation reader over tables held in memory, for tests and callers that build their input.
#include "input/MemoryCalcReader.h"

#include "tables/CalcTime.h"

#include <algorithm>

namespace rotaworks {

namespace {

// User ids match whatever their case, so "ab1" and "AB1" select the same employee's rows; the
// per-employee reads below all rely on this.
bool sameUser(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// The first date goes unnamed because nothing here is cut off at the start of the range: a holiday
// of several days that began earlier may still reach into it.
RunRows MemoryCalcReader::readRun(QDate, QDate ToDate) {
    RunRows rows;
    rows.timeTables = TimeTable;

    // The view joins every shift with its cycle days and their time tables (inner joins).
    for (const ScheduleRow& shift : Schedule) {
        // A cycle day yields one row for each time table with its Timeid. A shift with two days
        // that both name a known time table gives two rows; a day whose Timeid is not in TimeTable
        // gives none, and a shift without days disappears.
        for (const SchTimeRow& day : SchTime) {
            if (day.Schid != shift.Schid) continue;
            for (const TimeTableRow& time : TimeTable) {
                if (time.Timeid == day.Timeid)
                    rows.classRows.append(VClassRow{shift.Schid, shift.Schname, shift.Cycles, shift.Units,
                                                    shift.AutoClass, day.BeginDay, time});
            }
        }
    }
    std::stable_sort(rows.classRows.begin(), rows.classRows.end(),
                     [](const VClassRow& a, const VClassRow& b) {
                         if (a.Schid != b.Schid) return a.Schid < b.Schid;
                         if (a.BeginDay != b.BeginDay) return a.BeginDay < b.BeginDay;
                         return a.Time.Timeid < b.Time.Timeid;
                     });

    // Dates are compared as strings, so BDate must be written in the form that dateText produces.
    const QString last = calctime::dateText(ToDate);
    for (const HolidayRow& h : Holiday)
        if (h.BDate <= last) rows.holidays.append(h);
    std::stable_sort(rows.holidays.begin(), rows.holidays.end(),
                     [](const HolidayRow& a, const HolidayRow& b) { return a.BDate < b.BDate; });

    // The list is copied before sorting, so the table itself keeps its insertion order.
    rows.leaveClasses = LeaveClass;
    std::stable_sort(rows.leaveClasses.begin(), rows.leaveClasses.end(),
                     [](const LeaveClassRow& a, const LeaveClassRow& b) { return a.Classid < b.Classid; });
    return rows;
}

ScheduleRows MemoryCalcReader::readSchedule(const QString& Userid, QDate FromDate, QDate ToDate) {
    const QString from = calctime::dateText(FromDate);
    const QString to = calctime::dateText(ToDate);
    ScheduleRows rows;
    // An assignment counts when it overlaps the range, both end days included: one for days 1 to
    // 10 is still selected for a range of days 10 to 20.
    for (const UsershiftRow& a : Usershift)
        if (sameUser(a.Userid, Userid) && a.BeginDate <= to && a.EndDate >= from) rows.assignments.append(a);
    // The latest beginning comes first, and the stable sort leaves assignments with equal
    // BeginDate in insertion order, matching the rowid tie-break of the database reader.
    std::stable_sort(rows.assignments.begin(), rows.assignments.end(),
                     [](const UsershiftRow& a, const UsershiftRow& b) { return a.BeginDate > b.BeginDate; });
    for (const TempShiftRow& t : UserTempshift)
        if (sameUser(t.Userid, Userid) && t.WorkDate >= from && t.WorkDate <= to) rows.tempShifts.append(t);
    std::stable_sort(rows.tempShifts.begin(), rows.tempShifts.end(),
                     [](const TempShiftRow& a, const TempShiftRow& b) { return a.WorkDate < b.WorkDate; });
    return rows;
}

QList<PunchRow> MemoryCalcReader::readPunches(const QString& Userid, const QString& FromText,
                                              const QString& ToText) {
    QList<PunchRow> rows;
    // Both bounds are inclusive, so a punch exactly at FromText or ToText is kept.
    for (const PunchRow& p : Checkinout)
        if (sameUser(p.Userid, Userid) && p.CheckTime >= FromText && p.CheckTime <= ToText) rows.append(p);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PunchRow& a, const PunchRow& b) { return a.CheckTime < b.CheckTime; });
    return rows;
}

QList<LeaveRow> MemoryCalcReader::readLeave(const QString& Userid, const QString& FromText,
                                            const QString& ToText) {
    QList<LeaveRow> rows;
    // Unlike punches, the bounds are strict: leave ending at 08:00:00 is left out of a range
    // starting at 08:00:00, since the two only touch.
    for (const LeaveRow& l : UserLeave)
        if (sameUser(l.Userid, Userid) && l.BeginTime < ToText && l.EndTime > FromText) rows.append(l);
    // Leave is ordered by its number Lsh, not by time, so callers can't assume ascending
    // BeginTime.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const LeaveRow& a, const LeaveRow& b) { return a.Lsh < b.Lsh; });
    return rows;
}

} // namespace rotaworks
