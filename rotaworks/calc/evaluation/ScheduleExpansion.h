// Expands an employee's shifts, holidays and temporary shifts into one slot per day and time table.
#pragma once

// The expansion of an employee's schedule into slots: one row per day and time table, from the shift
// assignments and their cycles, without the holidays when the employee rests on them, with the
// temporary shifts replacing whole days.

#include "input/BasePar.h"
#include "input/CalcInput.h"
#include "tables/WorkTables.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <utility>

namespace rotaworks {

// The employee under calculation, as the run reads it from `Userinfo`.
struct CalcEmployee {
    QString Userid; // trimmed: the id the employee's punches, schedules and leave are read by
    QString Name;
    QString DeptName;
    bool IsAtt = false;
    bool Isrest = false;
    // As stored, blanks included: the statistics row names the employee by the stored number, so
    // that it finds the `Userinfo` row it came from.
    QString StoredUserid;
};

// The assignment being expanded.
struct TBClass {
    int Schid = 0;
    QString Schname;
    int Cycles = 0;
    int Units = 0;
    bool Mustin = false;
    bool Mustout = false;
    QDate BeginDate;
    QDate EndDate;
};

// Calendar months from the month of a to the month of b, both counted; only year and month count.
int MonthsBetween(QDate a, QDate b);

// The cycle-day index of day d, the i-th day of the assignment (1 on its BeginDate); -1 for a shift
// whose unit or cycle count gives no index (such a shift yields no slots).
int CycleDay(const TBClass& BClass, qint64 i, QDate d);

// The period and the sign-in and sign-out windows of a slot of `day` from its time table.
// Throws CalcError when a time of the table does not read as a time of day.
void FillDayTimes(MemTab& slot, QDate day, const TimeTableRow& time, int Twoday);

// The period and windows of slots as FillDayTimes gives them, kept by time table row and day for the
// employees that follow: every employee of a shift has the same slots, which then share their texts
// instead of each building and holding its own. The time table rows must stay in place and unchanged
// while the memo is used.
class DayTimesMemo {
public:
    void fill(MemTab& slot, QDate day, const TimeTableRow& time, int Twoday);

private:
    struct Times {
        QString OnTime, OffTime, SOntime, SOfftime, EOntime, EOfftime;
    };
    // The time table row's address and the day's Julian number, doubled and one more when Twoday is set.
    QHash<std::pair<quintptr, qint64>, Times> kept_;
};

// Empties memTab and fills it with the slots of FromDate..ToDate, sorted on UDate then OnTime.
// WithHolidays: the employee rests on holidays. Throws CalcError on an unreadable stored date or time.
// With a memo the slots' times come from it where an employee before had the same slot.
void BuildUserSlots(const CalcRunData& run, const ScheduleRows& schedule, const TBasePar& BasePar,
                    const CalcEmployee& employee, bool WithHolidays, QDate FromDate, QDate ToDate,
                    QList<MemTab>& memTab, DayTimesMemo* memo = nullptr);

// The same expansion for the schedule preview: empties memClass and fills it with one row per slot
// (time table name, start and end time), sorted on OnTime.
void BuildUserSchedule(const CalcRunData& run, const ScheduleRows& schedule, const QString& Userid,
                       bool WithHolidays, QDate FromDate, QDate ToDate, QList<MemClass>& memClass);

} // namespace rotaworks
