// Tests the expansion of shift cycles, assignments, holidays and temporary shifts into slots.
#include "CalcFixture.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace rotaworks;
using namespace calctest;

namespace {

// The expected list is compared in order, so a scenario also fixes how slots of one day are
// sorted. withHolidays comes last and defaults to true, which lets a scenario leave it out; false
// stands for an employee who works on holidays.
struct Scenario {
    const char* name;
    std::function<void(CalcFixture&)> setup;
    const char* from;
    const char* to;
    QStringList expected; // "yyyy-MM-dd TimeName" in table order
    bool withHolidays = true;
};

// The fixture is made anew for each scenario, so the ids of shifts and time tables and the stored
// rows of one never reach another.
void runScenarios(const std::vector<Scenario>& scenarios) {
    for (const auto& s : scenarios) {
        CalcFixture f;
        s.setup(f);
        EXPECT_EQ(dayTimes(f.expand(day(s.from), day(s.to), s.withHolidays)), s.expected) << s.name;
    }
}

// "yyyy-MM-dd k<index>" for consecutive days from `first`.
QStringList indexed(const char* first, std::initializer_list<int> indexes) {
    // The names made here match the time tables of addIndexedShift, so an expected list shows
    // directly which index of the cycle was used on each day. One index is given per day, without
    // gaps.
    QStringList out;
    QDate d = day(first);
    for (int k : indexes) {
        out << d.toString(Qt::ISODate) + QStringLiteral(" k%1").arg(k);
        d = d.addDays(1);
    }
    return out;
}

} // namespace

// Each unit finds its index differently. Days count from the assignment's start, weeks combine a
// block number with the weekday, and months combine a month number with the day of the month, with
// 31 indexes reserved per month.
TEST(ScheduleExpansion, CycleDaysOfDayWeekAndMonthShifts) {
    // The assignment begins in January, so January is month 0 of the cycle and its days 30 and 31
    // have the indexes 29 and 30.
    QStringList febOfMonthCycle = indexed("2024-01-30", {29, 30});
    // February 2024 has 29 days and is month 1, so its indexes start at 31: day 1 gives k31 and
    // day 29 gives k59.
    for (int d = 1; d <= 29; ++d)
        febOfMonthCycle << QStringLiteral("2024-02-%1 k%2").arg(d, 2, 10, QLatin1Char('0')).arg(31 + d - 1);
    // March is the third month of a two-month cycle, so it wraps around to the first one and its
    // first day has index 0.
    febOfMonthCycle << QStringLiteral("2024-03-01 k0");

    // In the first row 2024-01-04 is three days after the start, and 3 modulo 2 gives k1. In the
    // two-week row the blocks run from Wednesday to Tuesday: the first gives 3 to 6 and then 0 to
    // 2, the second adds 7 to each weekday, and 01-17, fourteen days after the start, is back at
    // k3.
    runScenarios({
        {"day cycle of 2 counts from the assignment's first day, not the range's",
         [](CalcFixture& f) { f.assign(f.addIndexedShift(2, 0), "2024-01-01", "2024-12-31"); }, "2024-01-04",
         "2024-01-07", indexed("2024-01-04", {1, 0, 1, 0})},
        {"week cycle of 1 uses the weekday, Sunday 0",
         [](CalcFixture& f) { f.assign(f.addIndexedShift(1, 1), "2024-01-03", "2024-12-31"); }, "2024-01-03",
         "2024-01-09", indexed("2024-01-03", {3, 4, 5, 6, 0, 1, 2})},
        {"week cycle of 2 from a Wednesday: blocks of seven days from the first day",
         [](CalcFixture& f) { f.assign(f.addIndexedShift(2, 1), "2024-01-03", "2024-12-31"); }, "2024-01-03",
         "2024-01-17", indexed("2024-01-03", {3, 4, 5, 6, 0, 1, 2, 10, 11, 12, 13, 7, 8, 9, 3})},
        {"month cycle of 2 across a 31-day month: the second month starts at index 31",
         [](CalcFixture& f) { f.assign(f.addIndexedShift(2, 2), "2024-01-15", "2024-12-31"); }, "2024-01-30",
         "2024-03-01", febOfMonthCycle},
        {"month cycle of 1 always uses the first month",
         [](CalcFixture& f) { f.assign(f.addIndexedShift(1, 2), "2023-11-20", "2024-12-31"); }, "2024-04-29",
         "2024-05-01", indexed("2024-04-29", {28, 29, 0})},
        {"a unit outside day, week and month gives no slots",
         [](CalcFixture& f) {
             // The units used above are 0 for days, 1 for weeks and 2 for months. With 3 the shift
             // does have a time table, so the empty result comes from the unit alone.
             f.assign(f.addShift(1, 3, {{0, f.addTime("x")}}), "2024-01-01", "2024-12-31");
         },
         "2024-01-01",
         "2024-01-03",
         {}},
        {"a cycle count of 0 gives no slots",
         [](CalcFixture& f) {
             // The unit is valid here and the time table exists. The expansion has to come back
             // without slots rather than fail on a cycle that has no length.
             f.assign(f.addShift(0, 0, {{0, f.addTime("x")}}), "2024-01-01", "2024-12-31");
         },
         "2024-01-01",
         "2024-01-03",
         {}},
    });
}

// The walk starts with the assignment that begins last and moves towards older ones. It ends at
// the first one with time tables that begins on or before the range, so an older assignment behind
// that one is not reached.
TEST(ScheduleExpansion, AssignmentWalkNewestFirst) {
    runScenarios({
        {"to before from gives nothing",
         [](CalcFixture& f) { f.assign(f.addDailyShift(f.addTime("A")), "2024-01-01", "2024-01-31"); },
         "2024-01-05",
         "2024-01-04",
         {}},
        {"from = to gives that day",
         [](CalcFixture& f) { f.assign(f.addDailyShift(f.addTime("A")), "2024-01-01", "2024-01-31"); },
         "2024-01-05",
         "2024-01-05",
         {"2024-01-05 A"}},
        {"an assignment ending inside the range covers its days only",
         [](CalcFixture& f) { f.assign(f.addDailyShift(f.addTime("A")), "2023-12-01", "2024-01-05"); },
         "2024-01-03",
         "2024-01-07",
         {"2024-01-03 A", "2024-01-04 A", "2024-01-05 A"}},
        {"adjacent assignments give each day one shift",
         [](CalcFixture& f) {
             // The two ranges touch without sharing a day: A's last day is 01-15 and B's first is
             // 01-16. An error of one day in either bound would show as a missing or a doubled
             // slot.
             f.assign(f.addDailyShift(f.addTime("A")), "2024-01-01", "2024-01-15");
             f.assign(f.addDailyShift(f.addTime("B")), "2024-01-16", "2024-01-31");
         },
         "2024-01-13",
         "2024-01-18",
         {"2024-01-13 A", "2024-01-14 A", "2024-01-15 A", "2024-01-16 B", "2024-01-17 B", "2024-01-18 B"}},
        {"the first assignment beginning on or before the range ends the walk",
         [](CalcFixture& f) {
             // C covers the same January days as A but begins earlier. The walk takes B, then A,
             // which begins before 01-01 and ends it, so no C may appear.
             f.assign(f.addDailyShift(f.addTime("C")), "2023-11-01", "2024-01-02");
             f.assign(f.addDailyShift(f.addTime("A")), "2023-12-01", "2024-01-02");
             f.assign(f.addDailyShift(f.addTime("B")), "2024-01-03", "2024-01-04");
         },
         "2024-01-01",
         "2024-01-04",
         {"2024-01-01 A", "2024-01-02 A", "2024-01-03 B", "2024-01-04 B"}},
        {"a shift without time tables neither writes slots nor ends the walk",
         [](CalcFixture& f) {
             f.assign(f.addDailyShift(f.addTime("A")), "2023-12-01", "2024-01-02");
             // This assignment begins before the range and would end the walk if it had time
             // tables. It is passed over, and A behind it still fills 01-01 and 01-02.
             f.assign(f.addShift(1, 0, {}), "2023-12-15", "2024-01-31");
             f.assign(f.addDailyShift(f.addTime("B")), "2024-01-03", "2024-01-04");
         },
         "2024-01-01",
         "2024-01-04",
         {"2024-01-01 A", "2024-01-02 A", "2024-01-03 B", "2024-01-04 B"}},
        {"overlap: shared days get both shifts, the older stops a day before the newer's end",
         [](CalcFixture& f) {
             // A runs to 01-25 in storage, but after B, which ends on 01-05, it is used only
             // through 01-04. That leaves 01-05 with B alone and 01-06 to 01-08 with no slot at
             // all. The start times 08:00 and 09:00 differ, and A is expected first on the shared
             // days.
             f.assign(f.addDailyShift(f.addTime("A", "08:00")), "2024-01-01", "2024-01-25");
             f.assign(f.addDailyShift(f.addTime("B", "09:00")), "2024-01-03", "2024-01-05");
         },
         "2024-01-01",
         "2024-01-08",
         {"2024-01-01 A", "2024-01-02 A", "2024-01-03 A", "2024-01-03 B", "2024-01-04 A", "2024-01-04 B",
          "2024-01-05 B"}},
        {"other employees' assignments are not read",
         [](CalcFixture& f) {
             // The row is appended directly because it has to carry another employee's number. The
             // expected list is empty although the shift covers the whole range.
             f.db.Usershift.append({"0013", f.addDailyShift(f.addTime("X")), "2024-01-01", "2024-01-31"});
         },
         "2024-01-01",
         "2024-01-02",
         {}},
    });
}

// A day is decided in this order: temporary rows come first and replace whatever the assignments
// give, then a holiday removes the assigned slots, and what is left comes from the shift cycle.
TEST(ScheduleExpansion, HolidaysAndTemporaryShifts) {
    // The base shift covers each day of the scenarios that use it, so a missing A always comes
    // from a holiday or a temporary row.
    const auto daily = [](CalcFixture& f) {
        f.assign(f.addDailyShift(f.addTime("A")), "2023-01-01", "2024-12-31");
    };
    runScenarios({
        {"a holiday of 3 days inside the range",
         [&](CalcFixture& f) {
             daily(f);
             // The first day counts as one of the three, so the holiday covers 01-02 through 01-04
             // and A returns on 01-05.
             f.holiday("2024-01-02", 3);
         },
         "2024-01-01",
         "2024-01-06",
         {"2024-01-01 A", "2024-01-05 A", "2024-01-06 A"}},
        {"an employee who works on holidays keeps them",
         [&](CalcFixture& f) {
             daily(f);
             f.holiday("2024-01-02", 3);
         },
         "2024-01-01",
         "2024-01-03",
         {"2024-01-01 A", "2024-01-02 A", "2024-01-03 A"},
         false},
        {"a long holiday that began weeks before the range still counts",
         [&](CalcFixture& f) {
             daily(f);
             // The start lies more than three months before the range. Holidays therefore have to
             // be selected by where they end; a search by nearby start dates would miss this one
             // and give slots on 01-07 and 01-08.
             f.holiday("2023-10-01", 100); // through 2024-01-08
         },
         "2024-01-07",
         "2024-01-10",
         {"2024-01-09 A", "2024-01-10 A"}},
        {"a holiday ended before the range or beginning after it removes nothing; 0 days is none",
         [&](CalcFixture& f) {
             daily(f);
             // Three near misses stand together: one holiday ends on the day before the range, one
             // begins on the day after it, and one begins inside it but lasts no days.
             f.holiday("2023-12-20", 12); // through 2023-12-31
             f.holiday("2024-01-03", 1);
             f.holiday("2024-01-01", 0);
         },
         "2024-01-01",
         "2024-01-02",
         {"2024-01-01 A", "2024-01-02 A"}},
        {"a temporary shift replaces the day, also on a holiday; several rows give several slots",
         [&](CalcFixture& f) {
             daily(f);
             const int t1 = f.addTime("T1", "07:00"), t2 = f.addTime("T2", "13:00");
             f.holiday("2024-01-02", 1);
             // The day is also a holiday, and the temporary slot stays. On 01-03 the row for T2 is
             // stored before the one for T1, yet T1 with the earlier start is expected first.
             f.temp("2024-01-02", t2);
             f.temp("2024-01-03", t2);
             f.temp("2024-01-03", t1);
         },
         "2024-01-01",
         "2024-01-03",
         {"2024-01-01 A", "2024-01-02 T2", "2024-01-03 T1", "2024-01-03 T2"}},
        {"a temporary row -1 or with a missing time table leaves the day free",
         [&](CalcFixture& f) {
             daily(f);
             // A temporary row takes the day away from the assignment even when it yields no slot
             // itself. -1 names no time table and 999 is an id that was never added, and both
             // leave the day empty instead of falling back to A.
             f.temp("2024-01-01", -1);
             f.temp("2024-01-02", 999);
         },
         "2024-01-01",
         "2024-01-03",
         {"2024-01-03 A"}},
        {"without assignments only the temporary shifts give slots",
         [](CalcFixture& f) {
             // With no assignment to walk through, the temporary rows still have to be read. The
             // holiday on the same day does not remove the slot either.
             f.temp("2024-01-02", f.addTime("T"));
             f.holiday("2024-01-02", 1);
         },
         "2024-01-01",
         "2024-01-03",
         {"2024-01-02 T"}},
    });
}

// Values unlike the fixture's defaults are set on the first time table, so a field that is not
// copied into the slot is noticed. The second slot is floating and temporary, which shows what is
// dropped in that case.
TEST(ScheduleExpansion, SlotFieldsComeFromTheEmployeeAndTheTimeTable) {
    CalcFixture f;
    const int a = f.addTime("A");
    f.time(a).Latetime = 3;
    f.time(a).Leavetime = 4;
    f.time(a).WorkDays = 0.5;
    f.time(a).Longtime = 240;
    // Only the sign-out requirement is lifted, so OnFlag and OffFlag have to differ in the slot.
    // Swapping the two sources would fail the checks below.
    f.time(a).MustOut = false;
    f.time(a).IsOverTime = true;
    const int fl = f.addTime("F", "10:00", "14:00");
    f.time(fl).IsFreeTime = true;
    // The last argument belongs to the shift, not to the time table, and reaches the slot as
    // AutoClass.
    f.assign(f.addShift(1, 0, {{0, a}}, true), "2024-01-01", "2024-01-31");
    // The temporary row replaces the shift on the second day. Its slot has no shift behind it, so
    // AutoClass is expected to be false there.
    f.temp("2024-01-02", fl);

    const auto memTab = f.expand(day("2024-01-01"), day("2024-01-02"));
    // Later lines index both slots, so the test has to stop here if the count is wrong.
    ASSERT_EQ(memTab.size(), 2);
    const MemTab& s = memTab[0];
    EXPECT_EQ(s.Ucode, "0012");
    EXPECT_EQ(s.Uname, QStringLiteral(u"张三"));
    EXPECT_EQ(s.Udept, QStringLiteral(u"生产部"));
    EXPECT_EQ(s.TimeID, a);
    EXPECT_TRUE(s.OnFlag);
    EXPECT_FALSE(s.OffFlag);
    EXPECT_EQ(s.LateTime, 3);
    EXPECT_EQ(s.EarlyTime, 4);
    EXPECT_EQ(s.Workday, 0.5);
    EXPECT_EQ(s.WorkLong, 240);
    EXPECT_TRUE(s.IsOverTime);
    EXPECT_TRUE(s.AutoClass);
    // A slot that was expanded but not yet classified carries no mark and no punch times.
    EXPECT_EQ(s.AbnorFlag, 0);
    EXPECT_EQ(s.MaxFlag, 0);
    EXPECT_TRUE(s.AOntime.isEmpty());

    // A floating temporary slot: no required punches or allowances, no AutoClass.
    const MemTab& t = memTab[1];
    EXPECT_TRUE(t.IsFreeTime);
    EXPECT_FALSE(t.OnFlag);
    EXPECT_FALSE(t.OffFlag);
    EXPECT_EQ(t.LateTime, 0);
    EXPECT_EQ(t.EarlyTime, 0);
    EXPECT_FALSE(t.AutoClass);
    // The period from 10:00 to 14:00 is 240 minutes, so 480 shows that the length is taken from
    // the time table and not worked out from the period.
    EXPECT_EQ(t.WorkLong, 480);
}

// The function that dates the six times is called directly, without a schedule. The day is
// 2024-03-01, so a time moved to the day before must land on 02-29, which also tests the month's
// end in a leap year.
TEST(ScheduleExpansion, PeriodAndWindowsOfASlot) {
    struct Row {
        const char* name;
        QStringList table; // Intime, Outtime, BIntime, EIntime, BOuttime, EOuttime
        // With 1 a period over midnight counts for the day it ends, with 0 for the day it begins.
        // A period within one day keeps its date either way, as the row from 00:30 to 08:00 with
        // Twoday 1 shows.
        int Twoday;
        bool floating;
        // Each window limit gets its own date. For 22:00-06:00 with Twoday 1, a sign-in window
        // ending at 00:30 has passed midnight and is dated 03-01, while a sign-out window starting
        // at 23:00 is later on the clock than 06:00 and so is dated the evening before, 02-29.
        QStringList expected; // OnTime, OffTime, SOntime, EOntime, SOfftime, EOfftime
    } rows[] = {
        {"day period",
         {"08:00", "17:00", "07:30", "08:30", "17:00", "18:00"},
         0,
         false,
         {"2024-03-01 08:00", "2024-03-01 17:00", "2024-03-01 07:30", "2024-03-01 08:30", "2024-03-01 17:00",
          "2024-03-01 18:00"}},
        {"day period, sign-in window over midnight begins the day before",
         {"00:30", "08:00", "23:30", "00:30", "07:00", "09:00"},
         1,
         false,
         {"2024-03-01 00:30", "2024-03-01 08:00", "2024-02-29 23:30", "2024-03-01 00:30", "2024-03-01 07:00",
          "2024-03-01 09:00"}},
        {"day period, sign-out window over midnight ends the day after",
         {"15:00", "23:30", "14:00", "16:00", "23:00", "01:00"},
         0,
         false,
         {"2024-03-01 15:00", "2024-03-01 23:30", "2024-03-01 14:00", "2024-03-01 16:00", "2024-03-01 23:00",
          "2024-03-02 01:00"}},
        {"22:00-06:00 counted for its second day",
         {"22:00", "06:00", "21:00", "23:00", "05:00", "08:00"},
         1,
         false,
         {"2024-02-29 22:00", "2024-03-01 06:00", "2024-02-29 21:00", "2024-02-29 23:00", "2024-03-01 05:00",
          "2024-03-01 08:00"}},
        {"22:00-06:00 counted for its first day",
         {"22:00", "06:00", "21:00", "23:00", "05:00", "08:00"},
         0,
         false,
         {"2024-03-01 22:00", "2024-03-02 06:00", "2024-03-01 21:00", "2024-03-01 23:00", "2024-03-02 05:00",
          "2024-03-02 08:00"}},
        {"22:00-06:00 with both windows over midnight, second day",
         {"22:00", "06:00", "21:30", "00:30", "23:00", "07:00"},
         1,
         false,
         {"2024-02-29 22:00", "2024-03-01 06:00", "2024-02-29 21:30", "2024-03-01 00:30", "2024-02-29 23:00",
          "2024-03-01 07:00"}},
        {"22:00-06:00 with both windows over midnight, first day",
         {"22:00", "06:00", "21:30", "00:30", "23:00", "07:00"},
         0,
         false,
         {"2024-03-01 22:00", "2024-03-02 06:00", "2024-03-01 21:30", "2024-03-02 00:30", "2024-03-01 23:00",
          "2024-03-02 07:00"}},
        {"floating: both windows are the period",
         {"10:00", "14:00", "", "", "", ""},
         0,
         true,
         {"2024-03-01 10:00", "2024-03-01 14:00", "2024-03-01 10:00", "2024-03-01 14:00", "2024-03-01 10:00",
          "2024-03-01 14:00"}},
        {"floating over midnight, second day",
         {"22:00", "02:00", "", "", "", ""},
         1,
         true,
         {"2024-02-29 22:00", "2024-03-01 02:00", "2024-02-29 22:00", "2024-03-01 02:00", "2024-02-29 22:00",
          "2024-03-01 02:00"}},
        {"a one-digit hour is written with two digits",
         {" 8:00", "17:00", "7:30", "8:30", "17:00", "18:00"},
         0,
         false,
         {"2024-03-01 08:00", "2024-03-01 17:00", "2024-03-01 07:30", "2024-03-01 08:30", "2024-03-01 17:00",
          "2024-03-01 18:00"}},
    };
    for (const auto& r : rows) {
        // The six texts follow the order of the table's own fields, which is also the order of the
        // row's list. A floating row can leave the four window texts empty because its windows are
        // taken from the period.
        TimeTableRow t{1, "T", r.table[0], r.table[1], r.table[2], r.table[3], r.table[4], r.table[5]};
        t.IsFreeTime = r.floating;
        MemTab s;
        FillDayTimes(s, day("2024-03-01"), t, r.Twoday);
        // All six results are compared in one list, so a failure prints the whole slot and shows
        // whether a single limit or the entire period has moved by a day.
        EXPECT_EQ((QStringList{s.OnTime, s.OffTime, s.SOntime, s.EOntime, s.SOfftime, s.EOfftime}),
                  r.expected)
            << r.name;
    }
}

// Preview and slots are built from the same schedule and must agree on which day has which time
// table, though they differ in sorting and in how times are written. The data combines overlapping
// assignments, two holidays and two temporary rows so that each rule has an effect.
TEST(ScheduleExpansion, PreviewHasTheSameDaysAndTimeTablesAsTheSlots) {
    CalcFixture f;
    f.par.Twoday = 1;
    f.assign(f.addDailyShift(f.addTime("Night", "22:00", "06:00", "21:00", "23:00", "05:00", "08:00")),
             "2024-01-01", "2024-01-31");
    f.assign(f.addShift(
                 2, 0, {{0, f.addTime("Early", "06:00", "14:00")}, {1, f.addTime("Late", "14:00", "22:00")}}),
             "2024-01-05", "2024-01-08");
    f.assign(f.addIndexedShift(1, 1), "2024-01-10", "2024-01-12");
    // Nine days from 12-25 reach through 01-02, so the first night slot is that of 01-03.
    f.holiday("2023-12-25", 9);
    f.holiday("2024-01-11", 1);
    f.temp("2024-01-11", f.addTime("Temp", " 9:00", "12:00"));
    // This row empties 01-06, which would otherwise have both the night shift and the late shift.
    f.temp("2024-01-06", -1);

    const auto memTab = f.expand(day("2024-01-01"), day("2024-01-14"));
    const auto preview = f.preview(day("2024-01-01"), day("2024-01-14"));
    QStringList fromSlots = dayTimes(memTab), fromPreview = dayTimes(preview);
    // The count keeps two equally empty lists from passing. Night gives 01-03, 01-04, 01-05 and
    // 01-07, the two-day cycle gives 01-05, 01-07 and 01-08, the weekly shift gives 01-10 and
    // 01-12, and the temporary row gives 01-11, which makes ten.
    EXPECT_EQ(fromSlots.size(), 10);
    // The preview is ordered by start time across all days, so both lists are sorted before they
    // are compared.
    fromSlots.sort();
    fromPreview.sort();
    EXPECT_EQ(fromPreview, fromSlots);

    // The preview lists the table's own times, sorted on the start time alone.
    for (qsizetype i = 1; i < preview.size(); ++i)
        EXPECT_LE(preview[i - 1].OnTime, preview[i].OnTime);
    // 06:00 is the earliest start in the preview. Its end is expected as plain "14:00", without
    // the date that the slots carry.
    EXPECT_EQ(preview.first().TimeName, "Early");
    EXPECT_EQ(preview.first().OffTime, "14:00");
    const auto temp =
        std::find_if(preview.begin(), preview.end(), [](const MemClass& r) { return r.TimeName == "Temp"; });
    // The iterator is dereferenced below, so the test has to stop when no such row was found.
    ASSERT_NE(temp, preview.end());
    // The time was stored as " 9:00". With its leading blank replaced by a zero it also sorts
    // correctly as text.
    EXPECT_EQ(temp->OnTime, "09:00");
    EXPECT_EQ(temp->Ucode, "0012");
}

// Each block damages one stored text of a different kind: an assignment's last day, a window time
// and a holiday's date. The expansion has to stop with CalcError and not guess a value.
TEST(ScheduleExpansion, UnreadableStoredTextsEndTheExpansion) {
    {
        CalcFixture f;
        // February has no 30th day. The date lies well after the range, but it still has to be
        // read to know how far the assignment goes.
        f.assign(f.addDailyShift(f.addTime("A")), "2024-01-01", "2024-02-30");
        EXPECT_THROW(f.expand(day("2024-01-01"), day("2024-01-02")), CalcError);
    }
    {
        CalcFixture f;
        // The period itself reads correctly here; the text that does not is the start of the
        // sign-in window.
        f.assign(f.addDailyShift(f.addTime("A", "08:00", "17:00", "  :  ")), "2024-01-01", "2024-01-31");
        EXPECT_THROW(f.expand(day("2024-01-01"), day("2024-01-02")), CalcError);
    }
    {
        CalcFixture f;
        f.assign(f.addDailyShift(f.addTime("A")), "2024-01-01", "2024-01-31");
        f.holiday("", 3);
        EXPECT_THROW(f.expand(day("2024-01-01"), day("2024-01-02")), CalcError);
        // Holidays are read only for employees who rest on them.
        EXPECT_EQ(f.expand(day("2024-01-01"), day("2024-01-02"), false).size(), 2);
    }
}

// One memo of slot times serves every employee of a run: each gets the slots it would get without it,
// whichever day a night period counts for (Twoday), and a time that does not read ends each expansion
// that meets it.
TEST(ScheduleExpansion, SlotsThroughAMemoAreTheSlotsWithoutIt) {
    CalcFixture f;
    const int night = f.addTime("Night", "22:00", "06:00", "21:00", "23:00", "05:00", "08:00");
    // The night shift takes the odd days of January and the day shift the even ones, so the memo
    // has to keep at least two time tables apart.
    f.assign(f.addShift(2, 0, {{0, night}, {1, f.addTime("Day")}}), "2024-01-01", "2024-01-31");
    const int floating = f.addTime("Floating", "22:00", "02:00");
    // A floating table derives its windows from the period, a different path through the
    // calculation. With 22:00 to 02:00 it also crosses midnight and so depends on Twoday.
    f.time(floating).IsFreeTime = true;
    f.temp("2024-01-03", floating);
    const QDate from = day("2024-01-01"), to = day("2024-01-06");
    // Run data and schedule are read once and used for every expansion below, so a difference
    // between two results can come only from the memo or from Twoday.
    const CalcRunData run = PrepareRun(f.db.readRun(from, to));
    const ScheduleRows schedule = f.db.readSchedule(f.employee.Userid, from, to);
    // The comparison takes in the day, the time table and all six dated times, which are the
    // values the memo could get wrong.
    const auto times = [](const QList<MemTab>& made) {
        QStringList out;
        for (const MemTab& s : made)
            out << QStringList{s.UDate,   s.TimeName, s.OnTime,   s.OffTime,
                               s.SOntime, s.EOntime,  s.SOfftime, s.EOfftime}
                       .join(' ');
        return out;
    };
    // The memo is declared outside the loop on purpose: entries made in one pass have to be there
    // in the next.
    DayTimesMemo memo;
    // Going back to 0 after 1 tests both directions. The night slot of 01-01 begins on 01-01 at
    // 22:00 with 0 and on 2023-12-31 at 22:00 with 1, so a memo that ignored Twoday would hand out
    // a slot that is a day off in the second pass.
    for (const int Twoday : {0, 1, 0}) {
        f.par.Twoday = Twoday;
        QList<MemTab> plain, memoised;
        BuildUserSlots(run, schedule, f.par, f.employee, true, from, to, plain);
        BuildUserSlots(run, schedule, f.par, f.employee, true, from, to, memoised, &memo);
        EXPECT_EQ(times(memoised), times(plain)) << Twoday;
        // Each of the six days yields one slot: Night on 01-01 and 01-05, Floating on 01-03 and
        // Day on the other three. This rules out agreement between two empty lists.
        EXPECT_EQ(plain.size(), 6);
    }

    CalcFixture g;
    g.assign(g.addDailyShift(g.addTime("A", "08:00", "17:00", "  :  ")), "2024-01-01", "2024-01-31");
    // The run and the schedule are read outside EXPECT_THROW, so the unreadable time must not
    // raise an error before the slots are built.
    const CalcRunData unreadable = PrepareRun(g.db.readRun(from, to));
    const ScheduleRows its = g.db.readSchedule(g.employee.Userid, from, to);
    DayTimesMemo kept;
    QList<MemTab> none;
    // The second round uses the memo left by the first. A failed calculation must not leave an
    // entry behind that would let the next employee's expansion pass with unusable times.
    for (int i = 0; i < 2; ++i)
        EXPECT_THROW(BuildUserSlots(unreadable, its, g.par, g.employee, true, from, to, none, &kept),
                     CalcError);
}
