// Tests the rounding of figures and their conversion into the units of the statistic items.
#include "evaluation/StatConversion.h"
#include "CalcFixture.h"
#include "QtPrinters.h"
#include "tables/DecimalRound.h"

#include <gtest/gtest.h>

using namespace rotaworks;
using namespace calctest;

namespace {

// Builds a rule whose name stays null, since the tests reach rules by their index in the set.
// Units picks the target (0 minutes, 1 hours, 2 workdays), MinUnit is the step counted in that
// unit, and SRControl the direction (0 down, 1 up, 2 nearest with ties to the even step).
TRULE rule(int Units, double MinUnit, int SRControl, bool Isaddup = false, bool Istimes = false) {
    return TRULE{QString(), Units, MinUnit, SRControl, Isaddup, Istimes};
}

} // namespace

// Ties go to the even neighbour, so 94.5 gives 94 but 95.5 gives 96. The results are whole
// numbers, which is why they can be compared exactly.
TEST(DecimalRound, RoundGoesHalfToEvenOnTheDecimalValue) {
    const struct {
        double value;
        double expected;
    } cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {0.5, 0},
        {1.5, 2},
        {2.4999, 2},
        {2.5001, 3},
        {94.5, 94},
        {95.5, 96},
        // 1.15 / 0.1 is 11.499999999999998 in binary: the figure stands for 11.5.
        {1.15 / 0.1, 12},
        {0.3 / 0.1, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.value), c.expected) << c.value;
}

// Text follows another tie rule than RoundHalfEven: 2.5 without decimals is "3" here and 2 there.
// The tie is judged on the decimal figure, as 0.15 and 0.35 both lie slightly below their names in
// binary and must still go up. A negative value that rounds to zero loses its sign.
TEST(DecimalRound, FixedTextRoundsHalfAwayFromZero) {
    const struct {
        double value;
        int decimals;
        // Least length of the text, filled with blanks on the left: "0.3" at width 8 gets five of
        // them. 0 adds none.
        int width;
        const char* expected;
    } cases[] = {
        {0.25, 1, 0, "0.3"},
        {7.25, 1, 0, "7.3"},
        {7.24, 1, 0, "7.2"},
        {0.35, 1, 0, "0.4"},
        {0.15, 1, 0, "0.2"},
        {-7.25, 1, 0, "-7.3"},
        {-0.04, 1, 0, "0.0"},
        {2.5, 0, 0, "3"},
        {0.25, 1, 8, "     0.3"},
        {123.456, 2, 0, "123.46"},
        {1e12, 1, 0, "1000000000000.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals, c.width), QLatin1String(c.expected)) << c.value;
}

// Each value is converted to the rule's unit, divided into steps and rounded to whole steps. 75
// minutes are 1.25 h or 2.5 steps of 0.5: down gives 2 steps (1.0), up 3 (1.5), nearest the even 2
// (1.0). Likewise 0.03125 days are 45 minutes, 4.5 steps of 10.
TEST(StatConversion, ConversionAndRoundingTable) {
    const struct {
        const char* name;
        double value;
        // A plain int, so that a case can pass a unit that FromUnit does not name.
        int fromUnit;
        TRULE rule;
        // Minutes in one workday: 0.25 days are 360 minutes, which over 480 make 0.75 workdays.
        int Workdaylong;
        double expected;
    } cases[] = {
        {"75 min in hours step 0.5, down", 75, FromUnit::Minutes, rule(1, 0.5, 0), 480, 1.0},
        {"75 min in hours step 0.5, up", 75, FromUnit::Minutes, rule(1, 0.5, 1), 480, 1.5},
        {"75 min in hours step 0.5, nearest: 2.5 steps go to 2", 75, FromUnit::Minutes, rule(1, 0.5, 2), 480,
         1.0},
        {"150 min in hours, nearest: 2.5 h gives 2", 150, FromUnit::Minutes, rule(1, 1, 2), 480, 2.0},
        {"210 min in hours, nearest: 3.5 h gives 4", 210, FromUnit::Minutes, rule(1, 1, 2), 480, 4.0},
        {"0.03125 days in minutes step 10, down", 0.03125, FromUnit::Days, rule(0, 10, 0), 480, 40},
        {"0.03125 days in minutes step 10, up", 0.03125, FromUnit::Days, rule(0, 10, 1), 480, 50},
        {"0.03125 days in minutes step 10, nearest", 0.03125, FromUnit::Days, rule(0, 10, 2), 480, 40},
        {"60 min step 30 up is an exact multiple", 60, FromUnit::Minutes, rule(0, 30, 1), 480, 60},
        {"one workday in hours", 1, FromUnit::Workdays, rule(1, 1, 0), 480, 8},
        {"one workday in minutes", 1, FromUnit::Workdays, rule(0, 1, 0), 480, 480},
        {"240 min in workdays", 240, FromUnit::Minutes, rule(2, 0.5, 0), 480, 0.5},
        {"0.25 days in workdays of 480 min", 0.25, FromUnit::Days, rule(2, 0.25, 0), 480, 0.75},
        {"0.3 h at step 0.1 down stays 0.3", 18, FromUnit::Minutes, rule(1, 0.1, 0), 480, 0.3},
        {"0.3 h at step 0.1 up stays 0.3", 18, FromUnit::Minutes, rule(1, 0.1, 1), 480, 0.3},
        {"5.5 min from seconds, step 1 down", 330.0 / 86400.0, FromUnit::Days, rule(0, 1, 0), 480, 5},
        {"unknown rounding mode gives 0", 75, FromUnit::Minutes, rule(1, 0.5, 3), 480, 0},
        {"unknown source unit gives 0", 75, 3, rule(1, 0.5, 0), 480, 0},
        {"unknown target unit gives 0", 75, FromUnit::Minutes, rule(4, 0.5, 0), 480, 0},
        {"step 0 does not round", 77, FromUnit::Minutes, rule(1, 0, 0), 480, 77.0 / 60.0},
        {"no workday length: nothing in workdays", 240, FromUnit::Minutes, rule(2, 0.5, 0), 0, 0},
    };
    for (const auto& c : cases) {
        TRuleSet rules;
        rules[RuleItem::Late] = c.rule;
        const StatRules r(rules, c.Workdaylong);
        // Rounding happens at this call only because the cases leave Isaddup clear; with it set,
        // Late would come back converted but unrounded.
        EXPECT_DOUBLE_EQ(r.ConvertItemValue(c.value, c.fromUnit, RuleItem::Late), c.expected) << c.name;
    }
}

// Compared with EXPECT_EQ on purpose: EXPECT_DOUBLE_EQ tolerates a few last-place units and would
// accept 0.30000000000000004 as 0.3.
TEST(StatConversion, StepResultsAreTheDecimalFigures) {
    // 3 × 0.1 is 0.30000000000000004 in binary; the figure stored is 0.3.
    EXPECT_EQ(*RoundToMinUnit(0.3, 0.1, 0), 0.3);
    // 0.7 / 0.1 falls just short of 7 in binary and 7 × 0.1 just above 0.7, so both the step count
    // and the product need the decimal figure.
    EXPECT_EQ(*RoundToMinUnit(0.7, 0.1, 1), 0.7);
    // 1.5 steps are a tie and go to the even 2, although the binary quotient lies just below 1.5.
    EXPECT_EQ(*RoundToMinUnit(0.15, 0.1, 2), 0.2);
    // An unknown mode yields no value at all, which a caller can tell from a genuine 0.
    EXPECT_FALSE(RoundToMinUnit(1.0, 0.1, -1));
}

// Rounding has two stages: ConvertItemValue per occurrence and RoundTotals on the sum. Isaddup
// moves Late to the second stage, while Leave goes through both.
TEST(StatConversion, AccumulatedItemsAreRoundedOnlyAsTotals) {
    TRuleSet rules;
    rules[RuleItem::Late] = rule(1, 1, 0, true);  // hours, down, on the total
    rules[RuleItem::Leave] = rule(1, 1, 0, true); // Leave ignores Isaddup per occurrence
    rules[RuleItem::Absent] = rule(1, 1, 0);      // per occurrence only
    const StatRules r(rules, 480);
    EXPECT_DOUBLE_EQ(r.ConvertItemValue(90, FromUnit::Minutes, RuleItem::Late), 1.5);
    EXPECT_DOUBLE_EQ(r.ConvertItemValue(90, FromUnit::Minutes, RuleItem::Leave), 1.0);

    MemStat t;
    // Rounding each occurrence down first would leave 2.0 hours instead of 3.0.
    t.Latetime = 1.5 + 1.5; // two occurrences of 90 minutes, unrounded
    t.Leave = 1.0 + 1.0;    // already rounded per occurrence: rounded again
    // Deliberately off the step of 1, so that a rounding by mistake would show as 2.0.
    t.Absenttime = 2.5;     // not accumulated: left as counted
    r.RoundTotals(t);
    EXPECT_DOUBLE_EQ(t.Latetime, 3.0);
    EXPECT_DOUBLE_EQ(t.Leave, 2.0);
    EXPECT_DOUBLE_EQ(t.Absenttime, 2.5);

    // Leave rounded twice: 50 minutes at step 0.5 h up gives 1.0 per occurrence, the total 2.0 stays.
    rules[RuleItem::Leave] = rule(1, 0.5, 1, true);
    const StatRules twice(rules, 480);
    // 50 minutes are about 1.67 steps of half an hour, and up makes that 2 steps.
    EXPECT_DOUBLE_EQ(twice.ConvertItemValue(50, FromUnit::Minutes, RuleItem::Leave), 1.0);
    MemStat l;
    l.Leave = 0.7; // a total off the step is brought onto it
    twice.RoundTotals(l);
    EXPECT_DOUBLE_EQ(l.Leave, 1.0);
}

TEST(StatConversion, OvertimeTotalsAreRoundedUnlessCounted) {
    TRuleSet rules;
    rules[RuleItem::Overtime] = rule(1, 0.5, 0); // Isaddup clear: the totals are rounded all the same
    MemStat t;
    t.Overtime = 2.7;
    t.WOvertime = 1.2;
    t.HOvertime = 1.5;
    t.FOvertime = 0.4;
    t.Freeovertime = 0.9;
    StatRules(rules, 480).RoundTotals(t);
    EXPECT_DOUBLE_EQ(t.Overtime, 2.5);
    EXPECT_DOUBLE_EQ(t.WOvertime, 1.0);
    EXPECT_DOUBLE_EQ(t.HOvertime, 1.5);
    EXPECT_DOUBLE_EQ(t.FOvertime, 0.0);
    EXPECT_DOUBLE_EQ(t.Freeovertime, 0.5);

    // Istimes switches the rounding of these totals off, whatever step and direction the rule
    // holds.
    rules[RuleItem::Overtime].Istimes = true;
    MemStat counted;
    counted.Overtime = 3;
    // This is the telling value: 3 is already on the step, whereas 1.2 would become 1.0 if it were
    // rounded.
    counted.WOvertime = 1.2;
    StatRules(rules, 480).RoundTotals(counted);
    EXPECT_DOUBLE_EQ(counted.Overtime, 3);
    EXPECT_DOUBLE_EQ(counted.WOvertime, 1.2);

    // An unknown rounding mode leaves a total as it is.
    rules[RuleItem::Overtime] = rule(1, 0.5, 7);
    // ConvertItemValue answers an unknown mode with 0; a total already summed must not be wiped
    // that way.
    MemStat unknown;
    unknown.Overtime = 2.7;
    StatRules(rules, 480).RoundTotals(unknown);
    EXPECT_DOUBLE_EQ(unknown.Overtime, 2.7);
}

// A holiday covers Days days counting BDate itself, so 4 days from 2024-03-08 end on 2024-03-11.
// It takes precedence over the weekend. The free function and DayTypes must agree on every date.
TEST(StatConversion, DayTypes) {
    const QList<HolidayRow> holidays{{"2024-01-01", 3}, {"2024-03-08", 4}};
    const struct {
        const char* date;
        int expected;
    } cases[] = {
        {"2024-03-07", DayType::Workday}, // Thursday
        {"2024-03-08", DayType::Holiday}, // inside the second holiday, the first long over
        {"2024-03-09", DayType::Holiday}, // a Saturday inside a holiday
        {"2024-03-11", DayType::Holiday}, // the holiday's last day
        {"2024-03-12", DayType::Workday}, // BDate + Days is no longer a holiday
        {"2024-03-16", DayType::Weekend}, // Saturday
        {"2024-03-17", DayType::Weekend}, // Sunday
        {"2024-01-03", DayType::Holiday}, {"2024-01-04", DayType::Workday},
    };
    // The January cases lie outside the range given here and must be answered correctly all the
    // same.
    const DayTypes types(holidays, day("2024-03-01"), day("2024-03-31"));
    for (const auto& c : cases) {
        EXPECT_EQ(GetDayType(day(c.date), holidays), c.expected) << c.date;
        EXPECT_EQ(types.GetDayType(QString::fromLatin1(c.date)), c.expected) << c.date;
    }
    // A holiday date that does not exist raises an error rather than being passed over, even when
    // the day asked for has nothing to do with it.
    EXPECT_THROW(GetDayType(day("2024-03-01"), {{"2024-13-01", 1}}), CalcError);
    // An unreadable holiday fails the asking for a day's kind, not the making of the kinds.
    const DayTypes unreadable({{"2023-3-5", 1}}, day("2024-03-01"), day("2024-03-31"));
    // A run depends on this delay: employees whose days never ask for their kind are still counted
    // before the bad holiday stops it.
    EXPECT_THROW(unreadable.GetDayType(day("2024-03-04")), CalcError);
}
