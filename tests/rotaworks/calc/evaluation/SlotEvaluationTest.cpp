// Tests the judging of fixed, floating, overtime and automatic-shift slots and punch pairs.
#include "QtPrinters.h"
#include "evaluation/EvalFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace rotaworks;
using namespace calctest;

namespace {

// The weekday matters: overtime on the 4th, a Monday, is expected in WOvertime, and on the 9th, a
// Saturday, in HOvertime at rate 2 unless a test sets another. The holiday case also needs the
// Saturday to lie just after 2024-03-08.
const QString kMonday = QStringLiteral("2024-03-04");
const QString kSaturday = QStringLiteral("2024-03-09");

// One row of a case table: setup fills a fresh fixture with a slot, its punches and any changed
// settings, and the two texts hold the whole expected result. An empty totals text means that no
// figure at all is expected for the employee.
struct SlotCase {
    const char* name;
    std::function<void(EvalFixture&)> setup;
    const char* slot;   // describe() of the one slot
    const char* totals; // totals() of the employee
};

// Runs each case in its own fixture, so settings and totals cannot leak from one case to the next.
// Both texts are compared whole, so a figure that turns up unexpectedly fails the case as surely
// as a wrong one.
void runSlotCases(const std::vector<SlotCase>& cases) {
    for (const auto& c : cases) {
        EvalFixture f;
        c.setup(f);
        // The check guards the first() calls below, which need a row. As a fatal assertion it
        // leaves this function, so the remaining cases of the table are not run after it fails.
        ASSERT_EQ(f.slotRows.size(), 1) << c.name;
        f.evaluate();
        EXPECT_EQ(describe(f.slotRows.first()), QString::fromUtf8(c.slot)) << c.name;
        EXPECT_EQ(totals(f.stat), QString::fromUtf8(c.totals)) << c.name;
    }
}

// 08:00-17:00 on Monday with the given punches.
std::function<void(EvalFixture&)> day(const char* in, const char* out,
                                      std::function<void(EvalFixture&)> more = {}) {
    // The captures must be copies, because the returned function runs after day() has returned and
    // its parameters are gone. An empty punch text stands for a missing punch.
    return [=](EvalFixture& f) {
        f.slot(kMonday, "08:00", "17:00", QLatin1String(in), QLatin1String(out));
        // The extra setup runs after the slot is added, since some cases change that slot through
        // slotRows.last(). The test for an empty function is needed because calling one throws.
        if (more) more(f);
    };
}

} // namespace

// Normal is 480 although 08:00 to 17:00 spans 540 minutes, so the work length is not the clock
// span. Once an allowance is passed the whole deviation counts: 5.5 minutes late gives 8 - 5.5/60
// = 7.908, stored as 7.9, and 10:01 early gives 7.833, stored as 7.8. Attrate stays 100 in these
// cases, because lateness costs work time but not attendance.
TEST(SlotEvaluation, FixedSlots) {
    runSlotCases({
        {"08:05:00 is within LateTime 5", day("08:05:00", "17:00:00"), "flag=0 late=- early=- add=-",
         "Normal=480 Actual=480 Worktime=8 Attrate=100"},
        {"08:05:30 is late by 5.5 minutes", day("08:05:30", "17:00:00"), "flag=1 late=00:05:30 early=- add=-",
         "Normal=480 Actual=480 Latetime=5.5 Worktime=7.9 Attrate=100"},
        {"16:50:00 leaves within EarlyTime 10", day("08:00:00", "16:50:00"), "flag=0 late=- early=- add=-",
         "Normal=480 Actual=480 Worktime=8 Attrate=100"},
        {"16:49:59 leaves early", day("08:00:00", "16:49:59"), "flag=2 late=- early=00:10:01 add=-",
         "Normal=480 Actual=480 Earlytime=10 Worktime=7.8 Attrate=100"},
        {"no punch at all is absence", day("", ""), "flag=3 late=- early=- add=- nowork",
         "Normal=480 Absenttime=480"},
        {"a missing required sign-in is absence", day("", "17:00:00"), "flag=3 late=- early=- add=- nowork",
         "Normal=480 Absenttime=480"},
        {"with Noclockin a missing sign-in is Latetime minutes late",
         day("", "17:00:00",
             [](EvalFixture& f) {
                 // Without this switch the same missing sign-in is judged an absence, as the case
                 // above expects.
                 f.par.Noclockin = true;
                 // This is the lateness charged for the missing punch, not the allowance of 5
                 // minutes used in the first cases. 60 minutes leave 8 - 1 = 7 hours.
                 f.par.Latetime = 60;
             }),
         "flag=1 late=01:00:00 early=- add=-", "Normal=480 Actual=480 Latetime=60 Worktime=7 Attrate=100"},
        {"a missing required sign-out is absence", day("08:00:00", ""), "flag=3 late=- early=- add=- nowork",
         "Normal=480 Absenttime=480"},
        {"with Noclockout a missing sign-out is Leavetime minutes early",
         day("08:00:00", "",
             [](EvalFixture& f) {
                 f.par.Noclockout = true;
                 // The charge works as on the sign-in side: 30 minutes early leave 7.5 hours, and
                 // Actual still counts the full 480.
                 f.par.Leavetime = 30;
             }),
         "flag=2 late=- early=00:30:00 add=-", "Normal=480 Actual=480 Earlytime=30 Worktime=7.5 Attrate=100"},
        {"a missing sign-in that is not required",
         day("", "17:00:00", [](EvalFixture& f) { f.slotRows.last().OnFlag = false; }),
         "flag=4 late=- early=- add=- noin", "Normal=480 Actual=480 Noin=1 Worktime=8 Attrate=100"},
        {"a missing sign-out that is not required still works the full length",
         day("08:00:00", "", [](EvalFixture& f) { f.slotRows.last().OffFlag = false; }),
         "flag=5 late=- early=- add=- noout", "Normal=480 Actual=480 Noout=1 Worktime=8 Attrate=100"},
        {"late and early reads early", day("08:30:00", "16:00:00"),
         "flag=2 late=00:30:00 early=01:00:00 add=-",
         "Normal=480 Actual=480 Latetime=30 Earlytime=60 Worktime=6.5 Attrate=100"},
        {"late and no optional sign-out reads no sign-out",
         day("08:30:00", "", [](EvalFixture& f) { f.slotRows.last().OffFlag = false; }),
         "flag=5 late=00:30:00 early=- add=- noout",
         "Normal=480 Actual=480 Latetime=30 Noout=1 Worktime=7.5 Attrate=100"},
        {"07:20 with OvertimeIn 30 and DeductIn is 10 minutes of overtime",
         day("07:20:00", "17:00:00",
             [](EvalFixture& f) {
                 // 07:20 is 40 minutes before the start, which exceeds the threshold of 30.
                 f.par.IsovertimeIn = true;
                 f.par.OvertimeIn = 30;
                 // Takes the threshold off the time gained, 40 - 30 = 10. Worktime stays at 8, as
                 // overtime is totalled apart from it.
                 f.par.DeductIn = true;
             }),
         "flag=0 late=- early=- add=00:10:00",
         "Normal=480 Actual=480 Overtime=10 WOvertime=10 Worktime=8 Attrate=100"},
        {"07:20 with OvertimeIn 30 without DeductIn is 40 minutes",
         day("07:20:00", "17:00:00",
             [](EvalFixture& f) {
                 f.par.IsovertimeIn = true;
                 // Here the threshold only decides whether overtime counts at all; once it is
                 // passed, all 40 minutes count.
                 f.par.OvertimeIn = 30;
             }),
         "flag=0 late=- early=- add=00:40:00",
         "Normal=480 Actual=480 Overtime=40 WOvertime=40 Worktime=8 Attrate=100"},
        {"07:30 is not more than 30 minutes early",
         day("07:30:00", "17:00:00",
             [](EvalFixture& f) {
                 f.par.IsovertimeIn = true;
                 // Exactly 30 minutes early does not pass the threshold, so the comparison has to
                 // be strict.
                 f.par.OvertimeIn = 30;
             }),
         "flag=0 late=- early=- add=-", "Normal=480 Actual=480 Worktime=8 Attrate=100"},
        {"overtime before and after add up in TAdd",
         day("07:20:00", "18:00:00",
             [](EvalFixture& f) {
                 // Both sides have to be switched on, since each has its own flag, threshold and
                 // deduction.
                 f.par.IsovertimeIn = f.par.Isovertime = true;
                 f.par.OvertimeIn = f.par.Overtime = 30;
                 // Each side is deducted separately: 40 - 30 = 10 before the start and 60 - 30 =
                 // 30 after the end make 40. Deducting once from the sum would give 70.
                 f.par.DeductIn = f.par.DeductOut = true;
             }),
         "flag=0 late=- early=- add=00:40:00",
         "Normal=480 Actual=480 Overtime=40 WOvertime=40 Worktime=8 Attrate=100"},
        {"a late sign-out is no overtime while Isovertime is clear", day("08:00:00", "19:00:00"),
         "flag=0 late=- early=- add=-", "Normal=480 Actual=480 Worktime=8 Attrate=100"},
    });
}

// Covers slots that are overtime as a whole and slots without fixed times. A whole overtime period
// needs neither Isovertime nor IsovertimeIn, and it adds nothing to Worktime. That is why 10
// minutes of lateness give -10/60, stored as -0.2, while the overtime stays at the full 4 hours.
TEST(SlotEvaluation, OvertimeAndFloatingPeriods) {
    const auto overtimeSlot = [](const char* in, std::function<void(EvalFixture&)> more = {}) {
        return [=](EvalFixture& f) {
            // The row must be held by reference, or the settings below would change a copy and not
            // the slot that is evaluated.
            MemTab& s = f.slot(kSaturday, "18:00", "20:00", QLatin1String(in), "20:00:00");
            s.IsOverTime = true;
            // The length in minutes is what gets weighted: 120 times the Saturday rate 2 is 240
            // minutes, or 4 hours.
            s.WorkLong = 120;
            // Used in place of the minutes when the rule's Units is 2: 0.25 times 2 gives 0.5
            // workdays. The slot's text still shows 04:00:00.
            s.Workday = 0.25;
            f.rules[RuleItem::Overtime] = TRULE{QString(), 1, 0.5, 2, false, false};
            if (more) more(f);
        };
    };
    const auto floating = [](const char* date, const char* in, const char* out, bool overtime = false) {
        return [=](EvalFixture& f) {
            MemTab& s = f.slot(QLatin1String(date), "09:00", "18:30", QLatin1String(in), QLatin1String(out));
            // A floating period is measured from punch to punch. 09:00 to 18:30 is 9.5 hours, less
            // one hour because it exceeds eight; 09:00 to 16:00 stays at 7.
            s.IsFreeTime = true;
            // With this set the time goes to overtime and not to Worktime: 8.5 hours, with the
            // hour already off, times 2 are 17.
            s.IsOverTime = overtime;
            // Neither punch is required here, and a single one is expected to give flag -1 with no
            // totals, not an absence.
            s.OnFlag = s.OffFlag = false;
            f.rules[RuleItem::Overtime] = TRULE{QString(), 1, 0.5, 2, false, false};
        };
    };
    runSlotCases({
        {"120 minutes of overtime period on a Saturday at rate 2, in hours", overtimeSlot("18:00:00"),
         "flag=0 late=- early=- add=04:00:00", "Normal=120 Actual=120 Overtime=4 HOvertime=4 Attrate=100"},
        {"the same in workdays is Workday times 2",
         overtimeSlot("18:00:00", [](EvalFixture& f) { f.rules[RuleItem::Overtime].Units = 2; }),
         "flag=0 late=- early=- add=04:00:00",
         "Normal=120 Actual=120 Overtime=0.5 HOvertime=0.5 Attrate=100"},
        {"counted overtime periods add one and keep no text",
         overtimeSlot("18:00:00", [](EvalFixture& f) { f.rules[RuleItem::Overtime].Istimes = true; }),
         "flag=0 late=- early=- add=-", "Normal=120 Actual=120 Overtime=1 Attrate=100"},
        {"an overtime period is judged for lateness, which still costs work time", overtimeSlot("18:10:00"),
         "flag=1 late=00:10:00 early=- add=04:00:00",
         "Normal=120 Actual=120 Latetime=10 Overtime=4 HOvertime=4 Worktime=-0.2 Attrate=100"},
        {"a holiday takes the holiday rate",
         overtimeSlot("18:00:00",
                      [](EvalFixture& f) {
                          // The holiday entry is dated the day before the slot, so it must reach
                          // past its first date. The holiday rate replaces the Saturday rate and
                          // is not multiplied with it: 120 minutes become 6 hours, in FOvertime
                          // and not HOvertime.
                          f.holidays = {{QStringLiteral("2024-03-08"), 3}};
                      }),
         "flag=0 late=- early=- add=06:00:00", "Normal=120 Actual=120 Overtime=6 FOvertime=6 Attrate=100"},
        {"floating 09:00 to 18:30 works 8.5 hours (an hour off past eight)",
         floating("2024-03-04", "09:00:00", "18:30:00"), "flag=0 late=- early=- add=-", "Worktime=8.5"},
        {"floating 09:00 to 16:00 works 7 hours", floating("2024-03-04", "09:00:00", "16:00:00"),
         "flag=0 late=- early=- add=-", "Worktime=7"},
        {"floating with one punch gives nothing", floating("2024-03-04", "09:00:00", ""),
         "flag=-1 late=- early=- add=-", ""},
        {"floating 7.25 hours are stored as 7.3", floating("2024-03-04", "09:00:00", "16:15:00"),
         "flag=0 late=- early=- add=-", "Worktime=7.3"},
        {"floating 7.24 hours are stored as 7.2", floating("2024-03-04", "09:00:00", "16:14:24"),
         "flag=0 late=- early=- add=-", "Worktime=7.2"},
        {"floating overtime on a Saturday, weighted before conversion",
         floating("2024-03-09", "09:00:00", "18:30:00", true), "flag=0 late=- early=- add=17:00:00",
         "Overtime=17 HOvertime=17"},
    });
}

// The numbers are picked so that the two orders cannot give the same result. Weighting the first
// case before rounding would give 2.5 instead of 2, and rounding the second before weighting would
// give 2 instead of 2.5.
TEST(SlotEvaluation, OvertimeOfPunchesIsWeightedAfterRoundingAndPeriodsBefore) {
    // Hours at step 0.5 down, rate 1.5 on Saturdays. 100 minutes after the end: 1.5 h, times 1.5 is 2.25,
    // whose total is brought down to 2. An overtime period of 100 minutes: 150 minutes are 2.5 h.
    const auto setup = [](EvalFixture& f) {
        f.rules[RuleItem::Overtime] = TRULE{QString(), 1, 0.5, 0, false, false};
        f.par.HOvertime = 1.5;
        // Only the punch case depends on this; an overtime period counts without it.
        f.par.Isovertime = true;
    };
    EvalFixture after;
    setup(after);
    after.slot(kSaturday, "08:00", "17:00", "08:00:00", "18:40:00");
    after.evaluate();
    // The text of overtime from punches is unweighted, 100 minutes as 01:40:00, while that of a
    // period, below, is already weighted to 02:30:00.
    EXPECT_EQ(describe(after.slotRows.first()), "flag=0 late=- early=- add=01:40:00");
    EXPECT_DOUBLE_EQ(after.stat.HOvertime, 2.0);
    EXPECT_DOUBLE_EQ(after.stat.Overtime, 2.0);

    // A second fixture keeps the totals of the first case out of this one.
    EvalFixture before;
    setup(before);
    MemTab& s = before.slot(kSaturday, "18:00", "19:40", "18:00:00", "19:40:00");
    s.IsOverTime = true;
    s.WorkLong = 100;
    before.evaluate();
    EXPECT_EQ(describe(before.slotRows.first()), "flag=0 late=- early=- add=02:30:00");
    EXPECT_DOUBLE_EQ(before.stat.HOvertime, 2.5);
    EXPECT_DOUBLE_EQ(before.stat.Overtime, 2.5);
}

// MaxFlag carries the choice: 1 going in marks the slot that classification picked, 2 coming out
// marks a slot to evaluate, and 0 one that is passed over. A slot passed over also reads flag=0,
// just like one worked normally, so MaxFlag has to be checked to tell them apart.
TEST(SlotEvaluation, AutomaticShiftEvaluatesOneSlotADay) {
    const auto threeSlots = [](EvalFixture& f, const QString& date) {
        // The first element has to name std::pair, because the element type cannot be deduced from
        // the bare braces after it. The last slot runs past midnight.
        for (const auto& [on, off] : {std::pair{"06:00", "14:00"}, {"14:00", "22:00"}, {"22:00", "06:00"}})
            f.slot(date, QLatin1String(on), QLatin1String(off), QString(), QString()).AutoClass = true;
    };
    {
        // Without punches each day's last slot is the one evaluated: one absence a day, the last day too.
        EvalFixture f;
        threeSlots(f, kMonday);
        threeSlots(f, QStringLiteral("2024-03-05"));
        f.evaluate();
        EXPECT_EQ(describe(f.slotRows),
                  QStringList({"T1 flag=0 late=- early=- add=-", "T2 flag=0 late=- early=- add=-",
                               "T3 flag=3 late=- early=- add=- nowork", "T4 flag=0 late=- early=- add=-",
                               "T5 flag=0 late=- early=- add=-", "T6 flag=3 late=- early=- add=- nowork"}));
        // Two days at 480 minutes each. Evaluating all six slots would give 2880.
        EXPECT_EQ(totals(f.stat), "Normal=960 Absenttime=960");
        EXPECT_EQ(f.slotRows[0].MaxFlag, 0);
        EXPECT_EQ(f.slotRows[2].MaxFlag, 2);
    }
    {
        // The slot the classification chose is the one evaluated.
        EvalFixture f;
        threeSlots(f, kMonday);
        // Set by hand to play the part of classification. The middle slot is used so that the
        // fallback to the day's last slot would show up as an absence.
        f.slotRows[1].MaxFlag = 1;
        // The slots were added without punches, so the matched times are filled in here, as full
        // date and time text.
        f.slotRows[1].AOntime = kMonday + " 14:00:00";
        f.slotRows[1].AOfftime = kMonday + " 22:00:00";
        f.evaluate();
        EXPECT_EQ(f.slotRows[0].MaxFlag, 0);
        EXPECT_EQ(f.slotRows[1].MaxFlag, 2);
        EXPECT_EQ(f.slotRows[2].MaxFlag, 0);
        EXPECT_EQ(totals(f.stat), "Normal=480 Actual=480 Worktime=8 Attrate=100");
    }
    {
        // Slots without a date are dropped; a fixed shift has every slot evaluated.
        QList<MemTab> slotRows(3);
        slotRows[0].UDate = kMonday;
        slotRows[2].UDate = kMonday;
        // Called directly, without a fixture, as only the marking is of interest. It shortens the
        // list in place, so afterwards index 1 holds what was row 2.
        MarkSlotsToEvaluate(slotRows);
        ASSERT_EQ(slotRows.size(), 2);
        EXPECT_EQ(slotRows[0].MaxFlag, 2);
        EXPECT_EQ(slotRows[1].MaxFlag, 2);
    }
}

// A start pairs only with the row right after it. When that row does not match, both are passed
// over: in i, i, o the search moves on to the o, which starts nothing, so the 19:30 sign-in is
// lost. These fixtures have no slots, so Worktime holds just the deduction for time away and goes
// negative, such as -1 for 60 minutes.
TEST(SlotEvaluation, PunchPairs) {
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> punches; // time on Saturday, Utype ("x" deleted "0")
        QStringList rows;
        const char* totals;
    } cases[] = {
        {"overtime in and out: free overtime at the rate of the day of the sign-in",
         {{"19:00:00", "i"}, {"21:30:00", "o"}},
         {QStringLiteral(u"2024-03-09 19:00:00 2024-03-09 21:30:00 自由加班 02:30:00 0")},
         "Overtime=300 HOvertime=300"},
        {"i, i, o: the second i is stepped over and starts no pair",
         {{"19:00:00", "i"}, {"19:30:00", "i"}, {"21:30:00", "o"}},
         {},
         ""},
        {"going out and back an hour later",
         {{"10:00:00", "0"}, {"11:00:00", "1"}},
         {QStringLiteral(u"2024-03-09 10:00:00 2024-03-09 11:00:00 外出 01:00:00 0")},
         "Awaytime=60 Worktime=-1"},
        {"going out at midnight: the punch's text is its date alone",
         {{"00:00:00", "0"}, {"01:00:00", "1"}},
         {QStringLiteral(u"2024-03-09 2024-03-09 01:00:00 外出 01:00:00 0")},
         "Awaytime=60 Worktime=-1"},
        {"a going out with the delete treatment starts no pair",
         {{"10:00:00", "x"}, {"11:00:00", "1"}},
         {},
         ""},
        {"an unmatched start steps over the next row; the pair after it counts",
         {{"09:00:00", "i"}, {"09:30:00", "1"}, {"10:00:00", "0"}, {"10:30:00", "1"}},
         {QStringLiteral(u"2024-03-09 10:00:00 2024-03-09 10:30:00 外出 00:30:00 0")},
         "Awaytime=30 Worktime=-0.5"},
    };
    for (const auto& c : cases) {
        EvalFixture f;
        for (const auto& [time, type] : c.punches) {
            // The comparison goes through QLatin1String because comparing the plain pointers would
            // test addresses, not text.
            const bool deleted = QLatin1String(type) == QLatin1String("x");
            // Punches are entered with their full time, midnight included; the row that shows the
            // date alone gets shortened later on.
            f.punch(kSaturday + ' ' + QLatin1String(time),
                    deleted ? QStringLiteral("0") : QLatin1String(type),
                    deleted ? f.texts.DisposeRecord : QString());
        }
        f.evaluate();
        EXPECT_EQ(describe(f.abnor), c.rows) << c.name;
        // Free overtime is weighted by the sign-in day: 150 minutes times 2 are 300, here still in
        // minutes.
        EXPECT_EQ(totals(f.stat), QString::fromUtf8(c.totals)) << c.name;
        // Free overtime is booked under Overtime and HOvertime, so this field must stay zero even
        // for the pair labelled as free overtime.
        EXPECT_EQ(f.stat.Freeovertime, 0.0) << c.name;
    }
}

// Trips count as attendance: (20 + 1) / 22 is 95.45 percent, giving 95. The result is held between
// 0 and 100, so 22 of 20 gives 100 and -1 of 2 gives 0, and nothing due gives 0 without a
// division. Halves go to the even number: 87.5 becomes 88 but 62.5 becomes 62.
TEST(SlotEvaluation, AttendanceRate) {
    const struct {
        double due, attended, trips, expected;
    } cases[] = {
        {22, 20, 1, 95}, {20, 20, 2, 100}, {0, 0, 0, 0}, {8, 7, 0, 88}, {8, 5, 0, 62}, {2, -1, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AttendanceRate(c.due, c.attended, c.trips), c.expected)
            << c.due << " " << c.attended << " " << c.trips;
}

// The view is filled from the marks that evaluation leaves behind, so evaluate() has to run before
// the copy.
TEST(SlotEvaluation, CopySlotsToViewTakesTheEvaluatedSlotsOnly) {
    EvalFixture f;
    f.slot(kMonday, "08:00", "12:00", "08:00:00", "12:00:00").AutoClass = true;
    f.slot(kMonday, "13:00", "17:00", "13:20:00", "17:00:00").AutoClass = true;
    // Picks the second slot of the day, so the first is neither evaluated nor copied even though
    // it has both punches.
    f.slotRows[1].MaxFlag = 1;
    f.evaluate();
    ViewRows<MemUClass> view;
    CopySlotsToView(f.slotRows, view);
    // Fatal, because the lines below index the first row.
    ASSERT_EQ(view.size(), 1u);
    EXPECT_EQ(view[0].TimeName, "T2");
    // The 13:20 sign-in is 20 minutes after the start, so the copied row must carry both the
    // lateness text and the late flag 1.
    EXPECT_EQ(view[0].TLate, "00:20:00");
    EXPECT_EQ(view[0].AbnorFlag, 1);
    EXPECT_EQ(view[0].AOntime, kMonday + " 13:20:00");
    EXPECT_TRUE(view[0].UDate2.isEmpty());
}
