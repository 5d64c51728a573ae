// Tests the classification of punches into sign-in, sign-out, overtime and going-out pairs.
#include "CalcFixture.h"
#include "QtPrinters.h"
#include "evaluation/EmployeeCalc.h"

#include <gtest/gtest.h>

#include <functional>

using namespace rotaworks;
using namespace calctest;

namespace {

// runDay puts "2024-03-04 " in front of time, so a punch listed in its scenarios has to give the
// time alone. hand defaults to false, and setting it stands for a punch that was processed by
// hand.
struct Punch {
    const char* time; // "HH:mm:ss" on the scenario's day, or a full "yyyy-MM-dd HH:mm:ss"
    const char* type;
    bool hand = false;
};

// Both lists are filled by one ExpandAndClassify call, so a test can compare the verdict on each
// punch with the state the same punches left in the slots.
struct Outcome {
    QList<MemTab> memTab;
    QList<MemRecord> records;
};

// Two ranges go in. from and to are the days whose slots are built, while rangeFrom and rangeTo
// bound the punches that get a record. They may differ, which the spread test uses to keep a
// stored punch out of the records. A CalcError is not caught here and reaches the test.
Outcome classify(CalcFixture& f, const char* from, const char* to, const QString& rangeFrom,
                 const QString& rangeTo) {
    // The run data is read for the same days that are expanded below, so widening one call without
    // the other would classify against data read for different days.
    const CalcRunData run = PrepareRun(f.db.readRun(day(from), day(to)));
    Outcome o;
    ExpandAndClassify(f.db, run, f.par, f.texts, f.employee, day(from), day(to), rangeFrom, rangeTo, o.memTab,
                      o.records);
    return o;
}

// "time role time-table treatment verdict [hand]": "-" for an empty text, "del" for the delete
// treatment, "ok" / "invalid" / "type" for the verdicts.
QStringList describe(const CalcFixture& f, const QList<MemRecord>& records, bool withDate) {
    QStringList out;
    for (const auto& r : records) {
        // The verdict is compared with the fixture's own texts, so the expectations do not depend
        // on their wording. A text that matches none of the three is passed through as it is and
        // shows up in the failure output.
        const QString verdict = r.Errorshow == f.texts.normal()      ? QStringLiteral("ok")
                                : r.Errorshow == f.texts.invalid()   ? QStringLiteral("invalid")
                                : r.Errorshow == f.texts.typeError() ? QStringLiteral("type")
                                                                     : QString(r.Errorshow);
        // A treatment other than the delete one is printed in full. That is how the type a punch
        // should have had, such as the overtime texts, gets into the expected strings.
        const QString plan = r.Disposeplan.isEmpty()                  ? QStringLiteral("-")
                             : r.Disposeplan == f.texts.DisposeRecord ? QStringLiteral("del")
                                                                      : QString(r.Disposeplan);
        const QString time = r.Checktime;
        // The date and its following space take 11 characters, so mid(11) of "2024-03-04 07:50:10"
        // leaves "07:50:10".
        QStringList parts{withDate ? time : time.mid(11), r.Utype,
                          r.Timename.isEmpty() ? QStringLiteral("-") : QString(r.Timename), plan, verdict};
        // The word is added only for a checked record, so an expected string without "hand" also
        // asserts that the flag is not set.
        if (r.Checked) parts << QStringLiteral("hand");
        out << parts.join(' ');
    }
    return out;
}

// "TimeName in=<sign-in> out=<sign-out> max=<MaxFlag>" of every slot.
QStringList describeSlots(const QList<MemTab>& memTab, bool withDate) {
    QStringList out;
    for (const auto& s : memTab) {
        // An empty time means the slot holds no such punch. It is tested first because cutting the
        // date off an empty text would give an empty text again, and the missing punch would be
        // hard to see in the output.
        const auto t = [&](const QString& v) {
            return v.isEmpty() ? QStringLiteral("-") : withDate ? v : v.mid(11);
        };
        // The three texts are replaced in one pass, which leaves %4 as the lowest remaining marker
        // for the number. Adding a field means renumbering the markers so that this still holds.
        out << QStringLiteral("%1 in=%2 out=%3 max=%4")
                   .arg(s.TimeName, t(s.AOntime), t(s.AOfftime))
                   .arg(s.MaxFlag);
    }
    return out;
}

// The strings in records have the form made by describe and those in slotStates the form made by
// describeSlots, both without the date. Order matters in both lists, since they are compared as
// whole lists.
struct Scenario {
    const char* name;
    std::vector<Punch> punches;
    QStringList records;
    QStringList slotStates;
};

// Runs each scenario on a fresh fixture made by `setup`, all punches on 2024-03-04.
void runDay(const std::function<void(CalcFixture&)>& setup, const std::vector<Scenario>& scenarios) {
    // Each scenario gets its own fixture, so punches and shifts never carry over to the next one.
    // The checks are EXPECT and print the scenario's name, so one failure does not hide the
    // others.
    for (const auto& s : scenarios) {
        CalcFixture f;
        setup(f);
        for (const auto& p : s.punches)
            f.punch(QStringLiteral("2024-03-04 ") + QLatin1String(p.time), QLatin1String(p.type), p.hand);
        // The range starts at 00:00:00 and includes that second: the twenty-hour scenario has a
        // punch exactly at midnight and expects a record for it.
        const Outcome o =
            classify(f, "2024-03-04", "2024-03-04", "2024-03-04 00:00:00", "2024-03-04 23:59:59");
        EXPECT_EQ(describe(f, o.records, false), s.records) << s.name;
        EXPECT_EQ(describeSlots(o.memTab, false), s.slotStates) << s.name;
    }
}

// One slot 08:00-17:00: sign-in window 07:30-08:30, sign-out window 17:00-18:00.
void daySlot(CalcFixture& f) {
    // The times are given as period start and end, then sign-in window, then sign-out window. The
    // whole window therefore runs from 07:30 to 18:00, and the gap from 08:30 to 17:00 belongs to
    // the slot without being open for either punch.
    f.assign(f.addDailyShift(f.addTime("Day", "08:00", "17:00", "07:30", "08:30", "17:00", "18:00")),
             "2024-01-01", "2024-12-31");
}

// Two slots whose whole windows share 12:00-13:30: A 08:00-12:00 (07:00 to 13:30), B 13:00-17:00
// (12:00 to 18:00).
void twoSlots(CalcFixture& f) {
    // Both time tables sit at index 0 of a one-day cycle, so every assigned day gets both slots. A
    // punch at 12:45 falls in A's sign-out window (11:30-13:30) and in B's sign-in window
    // (12:00-13:30), which forces a choice between them.
    f.assign(f.addShift(1, 0,
                        {{0, f.addTime("A", "08:00", "12:00", "07:00", "09:00", "11:30", "13:30")},
                         {0, f.addTime("B", "13:00", "17:00", "12:00", "13:30", "16:30", "18:00")}}),
             "2024-01-01", "2024-12-31");
}

} // namespace

// The boundaries are asymmetric and pinned to the second: a sign-in counts from 07:30:00 through
// 08:29:59 but not at 08:30:00, and a sign-out counts from 17:00:01 but not at 17:00:00. A change
// of any comparison between strict and inclusive shows up here.
TEST(PunchClassification, SignInSignOutAndInvalidPunchesOfOneSlot) {
    runDay(daySlot,
           {
               {"a second sign-in in the window is invalid",
                {{"07:50:10", "I"}, {"07:55:00", "I"}},
                {"07:50:10 I Day - ok", "07:55:00 I - del invalid"},
                {"Day in=07:50:10 out=- max=1"}},
               {"the last sign-out wins and the earlier one becomes invalid",
                {{"08:00:00", "I"}, {"17:05:00", "O"}, {"17:40:00", "O"}},
                {"08:00:00 I Day - ok", "17:05:00 O Day del invalid", "17:40:00 O Day - ok"},
                {"Day in=08:00:00 out=17:40:00 max=1"}},
               {"a sign-out processed by hand is kept, the later one is invalid",
                {{"08:00:00", "I"}, {"17:05:00", "O", true}, {"17:40:00", "O"}},
                {"08:00:00 I Day - ok", "17:05:00 O Day - ok hand", "17:40:00 O Day del invalid"},
                {"Day in=08:00:00 out=17:05:00 max=1"}},
               {"the role decides: a type that differs gets the type error and the type it should have",
                {{"07:55:00", "O"}, {"17:30:00", "I"}},
                {QStringLiteral(u"07:55:00 I Day 上班签到 type"),
                 QStringLiteral(u"17:30:00 O Day 下班签退 type")},
                {"Day in=07:55:00 out=17:30:00 max=1"}},
               {"07:29:59 lies before the window, 07:30:00 signs in",
                {{"07:29:59", "I"}, {"07:30:00", "I"}},
                {"07:29:59 i - del invalid", "07:30:00 I Day - ok"},
                {"Day in=07:30:00 out=- max=1"}},
               {"17:00:00 is not yet later than the sign-out window's start, 17:00:01 is",
                {{"08:00:00", "I"}, {"17:00:00", "O"}, {"17:00:01", "O"}},
                {"08:00:00 I Day - ok", "17:00:00 O - del invalid", "17:00:01 O Day - ok"},
                {"Day in=08:00:00 out=17:00:01 max=1"}},
               {"08:29:59 is still a sign-in",
                {{"08:29:59", "I"}},
                {"08:29:59 I Day - ok"},
                {"Day in=08:29:59 out=- max=1"}},
               {"08:30:00 is not a sign-in with the window ending 08:30, and the slot is unmarked",
                {{"08:30:00", "I"}},
                {"08:30:00 I - del invalid"},
                {"Day in=- out=- max=0"}},
               {"a later sign-out in the open window does not mark the slot again",
                {{"08:30:00", "I"}, {"17:30:00", "O"}},
                {"08:30:00 I - del invalid", "17:30:00 O Day - ok"},
                {"Day in=- out=17:30:00 max=0"}},
               {"17:59:59 is a sign-out, 18:00:20 lies outside the window",
                {{"17:59:59", "O"}, {"18:00:20", "O"}},
                {"17:59:59 O Day - ok", "18:00:20 i - del invalid"},
                {"Day in=- out=17:59:59 max=1"}},
               {"a door-open punch signs in with the type error, later in the slot it is invalid",
                {{"07:45:00", "M"}, {"10:00:00", "M"}},
                {QStringLiteral(u"07:45:00 I Day 上班签到 type"), "10:00:00 M - del invalid"},
                {"Day in=07:45:00 out=- max=1"}},
               {"a sign-in by hand replaces the sign-in, whose row becomes invalid",
                {{"07:50:00", "I"}, {"08:10:00", "I", true}},
                {"07:50:00 I Day del invalid", "08:10:00 I Day - ok hand"},
                {"Day in=08:10:00 out=- max=1"}},
               {"a punch of another type by hand touches no slot",
                {{"10:00:00", "0", true}},
                {"10:00:00 0 - - ok hand"},
                {"Day in=- out=- max=0"}},
               {"a sign-in by hand after every slot finds none",
                {{"19:00:00", "I", true}},
                {"19:00:00 I - - ok hand"},
                {"Day in=- out=- max=0"}},
           });
}

// Two kinds of pairs are checked. Overtime pairs lie outside the slot and need at least 58 seconds
// and less than 20 hours between the punches. Going out (0) and coming back (1) lie inside it and
// need more than 30 minutes, so 14:00 to 14:30 fails while 14:00 to 15:00 pairs.
TEST(PunchClassification, GoingOutComingBackAndOvertimePairs) {
    // A punch that fails to pair stays available as the start of the next pair. With 19:00:00,
    // 19:00:57 and 19:01:55, the first gap is 57 seconds and leaves the first punch invalid, then
    // the second gap of 58 seconds pairs the other two. In the last scenario the pair at 14:00
    // empties the slot's sign-out, yet the 12:00 record keeps its normal verdict.
    runDay(
        daySlot,
        {
            {"overtime in and out outside every slot",
             {{"19:00:00", "i"}, {"21:30:00", "o"}},
             {"19:00:00 i - - ok", "21:30:00 o - - ok"},
             {"Day in=- out=- max=0"}},
            {"an overtime pair of other types gets the overtime types",
             {{"19:00:00", "I"}, {"21:30:00", "O"}},
             {QStringLiteral(u"19:00:00 i - 加班到 type"), QStringLiteral(u"21:30:00 o - 加班退 type")},
             {"Day in=- out=- max=0"}},
            {"a single overtime punch stays invalid",
             {{"19:00:00", "i"}},
             {"19:00:00 i - del invalid"},
             {"Day in=- out=- max=0"}},
            {"50 seconds apart do not pair; two hours later pairs with the second",
             {{"19:00:00", "i"}, {"19:00:50", "i"}, {"21:00:50", "o"}},
             {"19:00:00 i - del invalid", "19:00:50 i - - ok", "21:00:50 o - - ok"},
             {"Day in=- out=- max=0"}},
            {"57 seconds do not pair, 58 seconds do",
             {{"19:00:00", "i"}, {"19:00:57", "o"}, {"19:01:55", "o"}},
             {"19:00:00 i - del invalid", QStringLiteral(u"19:00:57 i - 加班到 type"), "19:01:55 o - - ok"},
             {"Day in=- out=- max=0"}},
            {"20 hours and more do not pair",
             {{"00:00:00", "i"}, {"20:00:00", "o"}},
             {"00:00:00 i - del invalid", "20:00:00 i - del invalid"},
             {"Day in=- out=- max=0"}},
            {"going out and coming back an hour later are both normal",
             {{"08:00:00", "I"}, {"14:00:00", "0"}, {"15:00:00", "1"}, {"17:30:00", "O"}},
             {"08:00:00 I Day - ok", "14:00:00 0 - - ok", "15:00:00 1 - - ok", "17:30:00 O Day - ok"},
             {"Day in=08:00:00 out=17:30:00 max=1"}},
            {"coming back within 30 minutes does not pair and is recorded as invalid",
             {{"08:00:00", "I"}, {"14:00:00", "0"}, {"14:30:00", "1"}},
             {"08:00:00 I Day - ok", "14:00:00 0 - del invalid", "14:30:00 1 - del invalid"},
             {"Day in=08:00:00 out=- max=1"}},
            {"coming back without going out is recorded as invalid",
             {{"08:00:00", "I"}, {"15:00:00", "1"}},
             {"08:00:00 I Day - ok", "15:00:00 1 - del invalid"},
             {"Day in=08:00:00 out=- max=1"}},
            {"a coming back that pairs clears a sign-out set before",
             {{"08:00:00", "I"}, {"12:00:00", "O", true}, {"13:00:00", "0"}, {"14:00:00", "1"}},
             {"08:00:00 I Day - ok", "12:00:00 O Day - ok hand", "13:00:00 0 - - ok", "14:00:00 1 - - ok"},
             {"Day in=08:00:00 out=- max=1"}},
        });
}

// The limit is strict: from 14:00 to 09:59 the next day is 19 hours 59 minutes and pairs, while
// 10:00 makes exactly 20 hours and turns both punches invalid.
TEST(PunchClassification, GoingOutPairsOnlyWithinTwentyHours) {
    struct Row {
        const char* back;
        QStringList records;
    } rows[] = {
        {"2024-03-05 09:59:00",
         {"2024-03-04 08:00:00 I Day - ok", "2024-03-04 14:00:00 0 - - ok", "2024-03-05 09:59:00 1 - - ok"}},
        {"2024-03-05 10:00:00",
         {"2024-03-04 08:00:00 I Day - ok", "2024-03-04 14:00:00 0 - del invalid",
          "2024-03-05 10:00:00 1 - del invalid"}},
    };
    // The expansion covers two days so that the coming back falls in the range and in the second
    // day's slot, whose whole window starts at 07:30. The pair therefore has to be found across
    // two slots.
    for (const auto& r : rows) {
        CalcFixture f;
        daySlot(f);
        f.punch("2024-03-04 08:00:00", "I");
        f.punch("2024-03-04 14:00:00", "0");
        f.punch(QLatin1String(r.back), "1");
        const Outcome o =
            classify(f, "2024-03-04", "2024-03-05", "2024-03-04 00:00:00", "2024-03-05 23:59:59");
        // The dates are kept in these strings because the punches lie on different days.
        EXPECT_EQ(describe(f, o.records, true), r.records) << r.back;
        // The coming back went to the second day's slot, which keeps no punch.
        EXPECT_EQ(o.memTab[1].MaxFlag, 0) << r.back;
    }
}

TEST(PunchClassification, SlotsSharingAPunchAreChosenByTheSpreadOfPunches) {
    runDay(twoSlots, {
                         {"the slot whose window holds the wider spread of punches",
                          {{"12:45:00", "I"}, {"17:30:00", "O"}},
                          {"12:45:00 I B - ok", "17:30:00 O B - ok"},
                          {"A in=- out=- max=0", "B in=12:45:00 out=17:30:00 max=1"}},
                         {"equal spreads (none) choose the earlier slot",
                          {{"12:45:00", "I"}},
                          {QStringLiteral(u"12:45:00 O A 下班签退 type")},
                          {"A in=- out=12:45:00 max=1", "B in=- out=- max=0"}},
                         {"equal spreads (five minutes) choose the earlier slot",
                          {{"12:40:00", "O"}, {"12:45:00", "O"}},
                          {"12:40:00 O A del invalid", "12:45:00 O A - ok"},
                          {"A in=- out=12:45:00 max=1", "B in=- out=- max=0"}},
                     });
}

// The punch at 12:45 is the same in each row, and a second punch outside the range decides its
// slot. At 17:30 or 18:00:00 it widens B's spread and B is chosen. At 18:00:30 it no longer counts
// for B, both spreads are zero, and the tie goes to A.
TEST(PunchClassification, TheSpreadCountsStoredPunchesBeyondTheRangeUpToTheWindowsLastMinute) {
    struct Row {
        const char* later; // a stored punch after the range
        const char* chosen;
    } rows[] = {
        {"2024-03-04 17:30:00", "B"},
        {"2024-03-04 18:00:00", "B"}, // the window's last minute counts for the spread
        {"2024-03-04 18:00:30", "A"}, // beyond it: a tie, the earlier slot
    };
    for (const auto& r : rows) {
        CalcFixture f;
        twoSlots(f);
        f.punch("2024-03-04 12:45:00", "I");
        f.punch(QLatin1String(r.later), "O");
        // The range ends at 13:00, before each of the later punches, but the run is read for the
        // whole day. The later punch can thus weigh in the choice without getting a record.
        const Outcome o =
            classify(f, "2024-03-04", "2024-03-04", "2024-03-04 00:00:01", "2024-03-04 13:00:00");
        // The size is asserted because the next line indexes the list. It also proves that the
        // later punch produced no record of its own.
        ASSERT_EQ(o.records.size(), 1) << r.later;
        EXPECT_EQ(o.records[0].Timename, QLatin1String(r.chosen)) << r.later;
    }
}

// With Twoday 0 the night belongs to the day it begins, so the slot of 01-31 ends on 02-01 at
// 06:00. With Twoday 1 it belongs to the day it ends, so the slot of 01-31 began on 01-30 and its
// sign-in lies before the range, which leaves in empty.
TEST(PunchClassification, NightShiftOverAMonthEnd) {
    struct Row {
        int Twoday;
        std::vector<const char*> punches; // all "I" before 12:00 is "O"
        QStringList records;
        QStringList slotStates;
    } rows[] = {
        {0,
         {"2024-01-31 21:50:00", "2024-02-01 06:10:00", "2024-02-01 21:55:00", "2024-02-02 06:05:00"},
         {"2024-01-31 21:50:00 I N - ok", "2024-02-01 06:10:00 O N - ok", "2024-02-01 21:55:00 I N - ok"},
         {"N in=2024-01-31 21:50:00 out=2024-02-01 06:10:00 max=1", "N in=2024-02-01 21:55:00 out=- max=1"}},
        {1,
         {"2024-01-31 06:05:00", "2024-01-31 21:50:00", "2024-02-01 06:10:00"},
         {"2024-01-31 06:05:00 O N - ok", "2024-01-31 21:50:00 I N - ok", "2024-02-01 06:10:00 O N - ok"},
         {"N in=- out=2024-01-31 06:05:00 max=1", "N in=2024-01-31 21:50:00 out=2024-02-01 06:10:00 max=1"}},
    };
    // In the first row the punch of 02-02 06:05 is stored but lies after the range's end. It gets
    // no record, and the second slot stays without a sign-out.
    for (const auto& r : rows) {
        CalcFixture f;
        f.par.Twoday = r.Twoday;
        f.assign(f.addDailyShift(f.addTime("N", "22:00", "06:00", "21:00", "23:00", "05:00", "08:00")),
                 "2024-01-01", "2024-12-31");
        // The type is derived by comparing texts, which gives time order because the times have
        // two digits in every part: "06:10:00" sorts before "12:00" and becomes O, "21:50:00"
        // becomes I.
        for (const char* p : r.punches)
            f.punch(QLatin1String(p), QLatin1String(p).mid(11) < QLatin1String("12:00") ? "O" : "I");
        const Outcome o =
            classify(f, "2024-01-31", "2024-02-01", "2024-01-31 00:00:01", "2024-02-01 23:59:59");
        EXPECT_EQ(describe(f, o.records, true), r.records) << "Twoday " << r.Twoday;
        EXPECT_EQ(describeSlots(o.memTab, true), r.slotStates) << "Twoday " << r.Twoday;
    }
}

// Stored rows are appended directly here, because the test needs a sensor and a work code of its
// own to follow into the records.
TEST(PunchClassification, RecordRowsCarryTheEmployeeAndThePunch) {
    CalcFixture f;
    daySlot(f);
    f.db.Checkinout.append({"0012", "2024-03-04 07:55:00", "M", "7", false, 3});
    f.db.Checkinout.append({"0012", "2024-03-04 17:10:00", "O", "8", false, 0});
    // This row belongs to another employee and lies in the sign-out window. If it were taken in,
    // there would be a third record and it would replace the 17:10 sign-out.
    f.db.Checkinout.append({"0013", "2024-03-04 17:20:00", "O", "8", false, 0});
    const Outcome o = classify(f, "2024-03-04", "2024-03-04", "2024-03-04 00:00:01", "2024-03-04 23:59:59");
    ASSERT_EQ(o.records.size(), 2);
    const MemRecord& r = o.records[0];
    EXPECT_EQ(r.Lsh, 1);
    EXPECT_EQ(r.Ucode, "0012");
    EXPECT_EQ(r.Uname, QStringLiteral(u"张三"));
    EXPECT_EQ(r.Udept, QStringLiteral(u"生产部"));
    // The stored type stays visible here even where the classification changes the role. M appears
    // as it was stored, while the O of the second punch appears as its display text.
    EXPECT_EQ(r.Utypename, "M");
    EXPECT_EQ(r.Sensorid, "7");
    EXPECT_EQ(r.WorkCode, 3);
    EXPECT_FALSE(r.Checked);
    // The records are numbered from 1 in the order they are written.
    EXPECT_EQ(o.records[1].Lsh, 2);
    EXPECT_EQ(o.records[1].Utypename, QStringLiteral(u"下班签退"));
}

// One character that does not read, the x in the seconds, has to raise CalcError. Dropping the row
// instead would lose a punch without a trace.
TEST(PunchClassification, AnUnreadablePunchTimeEndsTheClassification) {
    CalcFixture f;
    daySlot(f);
    f.punch("2024-03-04 08:00:0x", "I");
    EXPECT_THROW(classify(f, "2024-03-04", "2024-03-04", "2024-03-04 00:00:00", "2024-03-04 23:59:59"),
                 CalcError);
}
