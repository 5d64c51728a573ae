// Expands an employee's shifts, holidays and temporary shifts into one slot per day and time table.
#include "evaluation/ScheduleExpansion.h"

#include "tables/CalcTime.h"

#include <algorithm>

namespace rotaworks {

using namespace calctime;

namespace {

QDate readDate(const QString& text, const char* column) {
    const auto day = parseDate(text);
    if (!day) throw CalcError(QStringLiteral("%1: \"%2\" is not a date").arg(QLatin1String(column), text));
    return *day;
}

int readTime(const TimeTableRow& time, const QString& text) {
    const auto minutes = parseTimeOfDay(text);
    if (!minutes)
        throw CalcError(QStringLiteral("TimeTable %1 (%2): \"%3\" is not a time of day")
                            .arg(time.Timeid)
                            .arg(time.Timename, text));
    return *minutes;
}

// Time of a preview row: the table's time as "HH:mm", or the stored text when it is no time.
QString previewTime(const QString& text) {
    const auto minutes = parseTimeOfDay(text);
    return minutes ? timeText(*minutes) : text;
}

// The walk shared by both expansions. The sink receives the slots of the assignments and the
// temporary shifts and removes the slots of a date; `fromAssignment` tells which slots carry AutoClass.
template <class Sink>
void ExpandSchedule(const CalcRunData& run, const ScheduleRows& schedule, bool WithHolidays, QDate FromDate,
                    QDate ToDate, Sink& sink) {
    if (ToDate < FromDate) return;
    const qint64 from = FromDate.toJulianDay();
    const qint64 to = ToDate.toJulianDay();

    // p is the last day index of the assignment expanded before; 0 also stands for "none yet".
    qint64 p = 0;
    for (const UsershiftRow& assignment : schedule.assignments) {
        TBClass BClass;
        BClass.Schid = assignment.Schid;
        BClass.BeginDate = readDate(assignment.BeginDate, "Usershift.BeginDate");
        BClass.EndDate = readDate(assignment.EndDate, "Usershift.EndDate");

        const auto shift = run.shifts.constFind(BClass.Schid);
        if (shift == run.shifts.cend() || shift->rows.isEmpty()) continue;
        const VClassRow& first = shift->rows.first();
        BClass.Schname = first.Schname;
        BClass.Cycles = first.Cycles;
        BClass.Units = first.Units;
        BClass.Mustin = first.Time.MustIn;
        BClass.Mustout = first.Time.MustOut;

        const qint64 begin = BClass.BeginDate.toJulianDay();
        const qint64 end = BClass.EndDate.toJulianDay();
        qint64 u = begin - from;
        QDate d = BClass.BeginDate;
        if (u < 0) {
            u = 0;
            d = FromDate;
        }
        // An older assignment ends with the newer one's last index at the latest; where the two
        // overlap it stops one day before that index.
        if (p == 0)
            p = (end >= to ? to : end) - from;
        else
            p = end - from <= p ? end - from : p - 1;

        qint64 i = d.toJulianDay() - begin + 1;
        for (qint64 index = u; index <= p; ++index, ++i, d = d.addDays(1)) {
            const auto rows = shift->rowsOfDay.constFind(CycleDay(BClass, i, d));
            if (rows == shift->rowsOfDay.cend()) continue;
            for (const qsizetype r : *rows) {
                const VClassRow& row = shift->rows[r];
                sink.add(d, dateText(d), row.Time, true, row.AutoClass);
            }
        }
        if (u < 1) break;
    }

    // A holiday counts for every one of its days, however long before the range it began.
    if (WithHolidays && !sink.isEmpty()) {
        for (const HolidayRow& holiday : run.holidays) {
            if (holiday.Days <= 0) continue;
            const qint64 first = readDate(holiday.BDate, "Holiday.BDate").toJulianDay();
            const qint64 last = std::min(first + holiday.Days - 1, to);
            for (qint64 day = std::max(first, from); day <= last; ++day)
                sink.removeDate(dateText(QDate::fromJulianDay(day)));
        }
    }

    // Temporary shifts replace whole days: the first row of a date clears it, each row adds its slot.
    const QString* previous = nullptr;
    for (const TempShiftRow& temp : schedule.tempShifts) {
        const QDate day = readDate(temp.WorkDate, "UserTempshift.WorkDate");
        if (!previous || temp.WorkDate != *previous) sink.removeDate(temp.WorkDate);
        previous = &temp.WorkDate;
        if (temp.Timeid == -1) continue;
        const auto time = run.timeTables.constFind(temp.Timeid);
        if (time != run.timeTables.cend()) sink.add(day, temp.WorkDate, *time, false, false);
    }
}

struct SlotSink {
    const CalcEmployee& employee;
    int Twoday;
    QList<MemTab>& memTab;
    DayTimesMemo* memo;

    bool isEmpty() const { return memTab.isEmpty(); }
    void removeDate(const QString& date) {
        memTab.removeIf([&](const MemTab& s) { return s.UDate == date; });
    }
    void add(QDate d, const QString& udate, const TimeTableRow& time, bool fromAssignment, bool autoClass) {
        MemTab slot;
        slot.Ucode = employee.Userid;
        slot.UDate = udate;
        slot.Udept = employee.DeptName;
        slot.Uname = employee.Name;
        slot.TimeName = time.Timename;
        slot.TimeID = time.Timeid;
        slot.IsFreeTime = time.IsFreeTime;
        slot.IsOverTime = time.IsOverTime;
        if (memo)
            memo->fill(slot, d, time, Twoday);
        else
            FillDayTimes(slot, d, time, Twoday);
        if (!time.IsFreeTime) {
            slot.OnFlag = time.MustIn;
            slot.OffFlag = time.MustOut;
            slot.LateTime = time.Latetime;
            slot.EarlyTime = time.Leavetime;
        }
        slot.Workday = time.WorkDays;
        slot.WorkLong = time.Longtime;
        slot.AbnorFlag = 0;
        if (fromAssignment) slot.AutoClass = autoClass;
        memTab.append(std::move(slot));
    }
};

struct PreviewSink {
    const QString& Userid;
    QList<MemClass>& memClass;

    bool isEmpty() const { return memClass.isEmpty(); }
    void removeDate(const QString& date) {
        memClass.removeIf([&](const MemClass& s) { return s.UDate == date; });
    }
    void add(QDate, const QString& udate, const TimeTableRow& time, bool, bool) {
        memClass.append(
            MemClass{Userid, udate, time.Timename, previewTime(time.Intime), previewTime(time.Outtime)});
    }
};

} // namespace

int MonthsBetween(QDate a, QDate b) {
    return (b.year() - a.year()) * 12 + (b.month() - a.month()) + 1;
}

int CycleDay(const TBClass& BClass, qint64 i, QDate d) {
    const int cycles = BClass.Cycles;
    if (cycles < 1) return -1;
    switch (BClass.Units) {
    case 0:
        return int((i - 1) % cycles);
    case 1: {
        qint64 w = (i + 6) / 7;
        if (cycles == 1) {
            w = 1;
        } else {
            w %= cycles;
            if (w == 0) w = cycles;
        }
        const int weekday = d.dayOfWeek() % 7; // Sunday 0 .. Saturday 6
        return int((w - 1) * 7 + weekday);
    }
    case 2: {
        int m = 1;
        if (cycles != 1) {
            m = MonthsBetween(BClass.BeginDate, d) % cycles;
            if (m == 0) m = cycles;
        }
        return (m - 1) * 31 + d.day() - 1;
    }
    default:
        return -1;
    }
}

void FillDayTimes(MemTab& slot, QDate day, const TimeTableRow& time, int Twoday) {
    const int in = readTime(time, time.Intime);
    const int out = readTime(time, time.Outtime);
    const QDate before = day.addDays(-1);
    const QDate after = day.addDays(1);

    if (time.IsFreeTime) {
        // A floating period is its own sign-in and sign-out window.
        if (out > in) {
            slot.OnTime = minuteText(day, in);
            slot.OffTime = minuteText(day, out);
        } else if (Twoday != 0) {
            slot.OnTime = minuteText(before, in);
            slot.OffTime = minuteText(day, out);
        } else {
            slot.OnTime = minuteText(day, in);
            slot.OffTime = minuteText(after, out);
        }
        slot.SOntime = slot.SOfftime = slot.OnTime;
        slot.EOntime = slot.EOfftime = slot.OffTime;
        return;
    }

    const int bIn = readTime(time, time.BIntime);
    const int eIn = readTime(time, time.EIntime);
    const int bOut = readTime(time, time.BOuttime);
    const int eOut = readTime(time, time.EOuttime);
    // A window crosses midnight when its end is not later than its start.
    const bool inCrosses = eIn <= bIn;
    const bool outCrosses = eOut <= bOut;

    if (out > in) {
        slot.OnTime = minuteText(day, in);
        slot.OffTime = minuteText(day, out);
        slot.SOntime = minuteText(inCrosses ? before : day, bIn);
        slot.EOntime = minuteText(day, eIn);
        slot.SOfftime = minuteText(day, bOut);
        slot.EOfftime = minuteText(outCrosses ? after : day, eOut);
    } else if (Twoday != 0) {
        // The period ends on its day.
        slot.OnTime = minuteText(before, in);
        slot.OffTime = minuteText(day, out);
        slot.SOntime = minuteText(before, bIn);
        slot.EOntime = minuteText(inCrosses ? day : before, eIn);
        slot.SOfftime = minuteText(outCrosses ? before : day, bOut);
        slot.EOfftime = minuteText(day, eOut);
    } else {
        // The period begins on its day.
        slot.OnTime = minuteText(day, in);
        slot.OffTime = minuteText(after, out);
        slot.SOntime = minuteText(day, bIn);
        slot.EOntime = minuteText(inCrosses ? after : day, eIn);
        slot.SOfftime = minuteText(outCrosses ? day : after, bOut);
        slot.EOfftime = minuteText(after, eOut);
    }
}

void DayTimesMemo::fill(MemTab& slot, QDate day, const TimeTableRow& time, int Twoday) {
    const std::pair<quintptr, qint64> key{reinterpret_cast<quintptr>(&time),
                                          day.toJulianDay() * 2 + (Twoday != 0 ? 1 : 0)};
    auto kept = kept_.constFind(key);
    if (kept == kept_.cend()) {
        // A time that does not read throws here each time, and nothing is kept.
        MemTab filled;
        FillDayTimes(filled, day, time, Twoday);
        kept = kept_.insert(key, Times{filled.OnTime, filled.OffTime, filled.SOntime, filled.SOfftime,
                                       filled.EOntime, filled.EOfftime});
    }
    slot.OnTime = kept->OnTime;
    slot.OffTime = kept->OffTime;
    slot.SOntime = kept->SOntime;
    slot.SOfftime = kept->SOfftime;
    slot.EOntime = kept->EOntime;
    slot.EOfftime = kept->EOfftime;
}

void BuildUserSlots(const CalcRunData& run, const ScheduleRows& schedule, const TBasePar& BasePar,
                    const CalcEmployee& employee, bool WithHolidays, QDate FromDate, QDate ToDate,
                    QList<MemTab>& memTab, DayTimesMemo* memo) {
    memTab.clear();
    SlotSink sink{employee, BasePar.Twoday, memTab, memo};
    ExpandSchedule(run, schedule, WithHolidays, FromDate, ToDate, sink);
    const auto earlier = [](const MemTab& a, const MemTab& b) {
        if (a.UDate != b.UDate) return a.UDate < b.UDate;
        return a.OnTime < b.OnTime;
    };
    // A single assignment without temporary shifts expands in order already; the sort would only
    // copy the rows through a buffer.
    if (!std::is_sorted(memTab.cbegin(), memTab.cend(), earlier))
        std::stable_sort(memTab.begin(), memTab.end(), earlier);
}

void BuildUserSchedule(const CalcRunData& run, const ScheduleRows& schedule, const QString& Userid,
                       bool WithHolidays, QDate FromDate, QDate ToDate, QList<MemClass>& memClass) {
    memClass.clear();
    PreviewSink sink{Userid, memClass};
    ExpandSchedule(run, schedule, WithHolidays, FromDate, ToDate, sink);
    std::stable_sort(memClass.begin(), memClass.end(),
                     [](const MemClass& a, const MemClass& b) { return a.OnTime < b.OnTime; });
}

} // namespace rotaworks
