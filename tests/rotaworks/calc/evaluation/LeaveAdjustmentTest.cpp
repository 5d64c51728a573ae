// Tests how leave and business trips cover evaluated slots and what they take back.
#include "QtPrinters.h"
#include "evaluation/EvalFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

using namespace rotaworks;
using namespace calctest;

namespace {

// Checks what a leave or a business trip changes in slots that were already judged by their
// punches. Each case sets up a fresh EvalFixture, evaluates it, and compares three texts: the
// slots, the totals and the listed records. In the default slot 480 minutes count as one workday,
// so the expected numbers follow from the minutes a record covers. The tests go from one record on
// one slot, over several slots and records, to the limits on what can be taken back.
const QString kDay = QStringLiteral("2024-03-04"); // Monday

// Joins without checking the form, so "08:00" gives a moment without seconds, to which a caller
// adds ":00".
QString at(const char* time) {
    return kDay + ' ' + QLatin1String(time);
}

// One case of the tables below. The setup only fills the fixture; it must not call evaluate(),
// which the runner does once for each case.
struct LeaveCase {
    const char* name;
    std::function<void(EvalFixture&)> setup;
    // One text for each slot that is left after the evaluation, so an empty list also states that
    // a floating slot was removed.
    QStringList slotRows;
    const char* totals;
    // One text for each leave record, including a record that covers no slot, which shows a length
    // of 00:00:00 and 0 workdays.
    QStringList abnor;
};

void runLeaveCases(const std::vector<LeaveCase>& cases) {
    for (const auto& c : cases) {
        // A new fixture for each case keeps rules, slots and results from reaching the next one.
        EvalFixture f;
        c.setup(f);
        f.evaluate();
        // Non-fatal checks, so a wrong slot text does not hide the totals, and the remaining cases
        // still run under their names.
        EXPECT_EQ(describe(f.slotRows), c.slotRows) << c.name;
        EXPECT_EQ(totals(f.stat), QString::fromUtf8(c.totals)) << c.name;
        EXPECT_EQ(describe(f.abnor), c.abnor) << c.name;
    }
}

// The 08:00-17:00 slot of Monday (WorkLong 480, Workday 1) with its punches and one leave of class 1.
std::function<void(EvalFixture&)> leaveOver(const char* in, const char* out, const char* begin,
                                            const char* end, int Classid = 1) {
    // The returned function runs later, after this one has returned. It copies the pointers, which
    // stay valid because the callers pass string literals.
    return [=](EvalFixture& f) {
        f.slot(kDay, "08:00", "17:00", QLatin1String(in), QLatin1String(out));
        // The reason text given here appears in no expected result; the memo and the type come
        // from the class, or from the trip when the class is 0.
        f.addLeave(QLatin1String(begin), QLatin1String(end), Classid, QStringLiteral(u"家事"));
    };
}

} // namespace

TEST(LeaveAdjustment, CasesOfCover) {
    // The letters tell how a record lies on the slot: A within it, B from inside it to its end or
    // beyond, C from before it into it, D around all of it. Only the common part counts: 12:00 to
    // 18:00 gives 300 minutes, as the slot ends at 17:00, and 480 - 300 leaves 180 of absence. A
    // record around the whole slot counts 480 and not the 540 minutes on the clock. The last
    // number of a record is minutes / 480 to one decimal, so 60 minutes are 0.125 and show as 0.1.
    runLeaveCases({
        {"A, starting at the slot's start: the lateness is taken back, the covered hours taken off",
         leaveOver("12:05:00", "17:00:00", "2024-03-04 08:00:00", "2024-03-04 12:00:00"),
         {QStringLiteral(u"T1 flag=0 late=- early=- add=- memo=事假")},
         "Normal=480 Actual=240 Leave=240 class1=240 Worktime=4",
         {QStringLiteral(u"2024-03-04 08:00:00 2024-03-04 12:00:00 事假 04:00:00 0.5")}},
        {"A inside the slot with punctual punches: an hour less work time",
         leaveOver("08:00:00", "17:00:00", "2024-03-04 10:00:00", "2024-03-04 11:00:00"),
         {QStringLiteral(u"T1 flag=0 late=- early=- add=- memo=事假")},
         "Normal=480 Actual=420 Leave=60 class1=60 Worktime=7",
         {QStringLiteral(u"2024-03-04 10:00:00 2024-03-04 11:00:00 事假 01:00:00 0.1")}},
        {"D, an absent slot covered whole: the absence is taken back in full",
         leaveOver("", "", "2024-03-03 09:00:00", "2024-03-05 09:00:00"),
         {QStringLiteral(u"T1 flag=0 late=- early=- add=- memo=事假")},
         "Normal=480 Leave=480 class1=480",
         {QStringLiteral(u"2024-03-03 09:00:00 2024-03-05 09:00:00 事假 08:00:00 1")}},
        {"B, an absent slot from 12:00: the missing sign-in is flagged, 300 minutes of absence go",
         leaveOver("", "", "2024-03-04 12:00:00", "2024-03-04 18:00:00"),
         {QStringLiteral(u"T1 flag=4 late=- early=- add=- noin memo=事假")},
         "Normal=480 Absenttime=180 Noin=1 Leave=300 class1=300",
         {QStringLiteral(u"2024-03-04 12:00:00 2024-03-04 18:00:00 事假 05:00:00 0.6")}},
        {"A, ending at the slot's end: the early leaving is taken back",
         leaveOver("08:00:00", "13:00:00", "2024-03-04 13:00:00", "2024-03-04 17:00:00"),
         {QStringLiteral(u"T1 flag=0 late=- early=- add=- memo=事假")},
         "Normal=480 Actual=240 Leave=240 class1=240 Worktime=4",
         {QStringLiteral(u"2024-03-04 13:00:00 2024-03-04 17:00:00 事假 04:00:00 0.5")}},
        {"C, from before the slot into it: the sign-in is excused, a missing sign-out is flagged",
         [](EvalFixture& f) {
             // The slot asks for neither punch, yet the missing sign-out is flagged once the leave
             // covers only its beginning. Of the two hours of leave one lies in the slot: 480 - 60
             // leaves 420 minutes of absence.
             f.slot(kDay, "08:00", "17:00", "", "").OnFlag = false;
             f.slotRows.last().OffFlag = false;
             f.addLeave(at("07:00:00"), at("09:00:00"), 2);
         },
         {QStringLiteral(u"T1 flag=5 late=- early=- add=- noout memo=病假")},
         "Normal=480 Absenttime=420 Noout=1 Leave=60 class2=60",
         {QStringLiteral(u"2024-03-04 07:00:00 2024-03-04 09:00:00 病假 01:00:00 0.1")}},
        {"a business trip over the whole slot counts as attendance",
         leaveOver("", "", "2024-03-04 07:00:00", "2024-03-04 18:00:00", 0),
         {QStringLiteral(u"T1 flag=0 late=- early=- add=- memo=公出")},
         "Normal=480 Busyleave=480 Attrate=100",
         {QStringLiteral(u"2024-03-04 07:00:00 2024-03-04 18:00:00 公出 08:00:00 1")}},
        {"a business trip over part of a worked slot: the trip's share comes back to the rate",
         leaveOver("08:00:00", "17:00:00", "2024-03-04 08:00:00", "2024-03-04 12:00:00", 0),
         {QStringLiteral(u"T1 flag=0 late=- early=- add=- memo=公出")},
         "Normal=480 Actual=240 Busyleave=240 Worktime=4 Attrate=50",
         {QStringLiteral(u"2024-03-04 08:00:00 2024-03-04 12:00:00 公出 04:00:00 0.5")}},
        {"seconds of the record's start shorten the cover",
         leaveOver("08:00:00", "17:00:00", "2024-03-04 10:00:30", "2024-03-04 11:00:00"),
         {QStringLiteral(u"T1 flag=0 late=- early=- add=- memo=事假")},
         "Normal=480 Actual=420.5 Leave=59.5 class1=59.5 Worktime=7",
         {QStringLiteral(u"2024-03-04 10:00:30 2024-03-04 11:00:00 事假 00:59:30 0.1")}},
        {"3 hours of a workday are 0.375 workdays, shown as 0.4",
         leaveOver("08:00:00", "17:00:00", "2024-03-04 09:00:00", "2024-03-04 12:00:00"),
         {QStringLiteral(u"T1 flag=0 late=- early=- add=- memo=事假")},
         "Normal=480 Actual=300 Leave=180 class1=180 Worktime=5",
         {QStringLiteral(u"2024-03-04 09:00:00 2024-03-04 12:00:00 事假 03:00:00 0.4")}},
        {"a class that does not exist: counted as leave, in no column, an empty type",
         leaveOver("08:00:00", "17:00:00", "2024-03-04 10:00:00", "2024-03-04 11:00:00", 9),
         {QStringLiteral(u"T1 flag=0 late=- early=- add=-")},
         "Normal=480 Actual=420 Leave=60 Worktime=7",
         {QStringLiteral(u"2024-03-04 10:00:00 2024-03-04 11:00:00  01:00:00 0.1")}},
    });
}

TEST(LeaveAdjustment, SeveralSlotsAndRecords) {
    // Here the totals are sums over slots and records. Each record is still listed once, with the
    // minutes it covers in all the slots together.
    runLeaveCases({
        {"two slotRows of a day and a leave over both: B for the first, C for the second",
         [](EvalFixture& f) {
             // Two half days of 240 minutes and 0.5 workdays replace the default values, so the
             // day adds up to 480 minutes and one workday. The leave spans 540 minutes on the
             // clock, but the break from 12:00 to 13:00 belongs to no slot, so 240 + 240 = 480 are
             // counted.
             for (const auto& [on, off] : {std::pair{"08:00", "12:00"}, {"13:00", "17:00"}}) {
                 // The punches are passed as full moments, which slot() recognises by their length
                 // and keeps as they are.
                 MemTab& s =
                     f.slot(kDay, QLatin1String(on), QLatin1String(off), at(on) + ":00", at(off) + ":00");
                 s.WorkLong = 240;
                 s.Workday = 0.5;
             }
             f.addLeave(at("08:00:00"), at("17:00:00"), 1);
         },
         {QStringLiteral(u"T1 flag=0 late=- early=- add=- memo=事假"),
          QStringLiteral(u"T2 flag=0 late=- early=- add=- memo=事假")},
         "Normal=480 Leave=480 class1=480 Worktime=8",
         {QStringLiteral(u"2024-03-04 08:00:00 2024-03-04 17:00:00 事假 08:00:00 1")}},
        {"an automatic shift: only the evaluated slot of the day is adjusted",
         [](EvalFixture& f) {
             // Both slots are alternatives for the same day, so 480 minutes are due and not 960.
             // The leave covers both of them, but only the second gets the memo and the 480
             // minutes; counting both would double the leave.
             f.slot(kDay, "06:00", "14:00", "", "").AutoClass = true;
             f.slot(kDay, "08:00", "16:00", "", "").AutoClass = true;
             f.addLeave(at("06:00:00"), at("16:00:00"), 1);
         },
         {"T1 flag=0 late=- early=- add=-", QStringLiteral(u"T2 flag=0 late=- early=- add=- memo=事假")},
         "Normal=480 Leave=480 class1=480",
         {QStringLiteral(u"2024-03-04 06:00:00 2024-03-04 16:00:00 事假 08:00:00 1")}},
        {"a floating slot inside a leave leaves the slotRows, its hours stay",
         [](EvalFixture& f) {
             // The leave lies after the sign-out at 12:00 but within the slot's 09:00 to 18:00.
             // The slot disappears from the list, the three hours from 09:00 to 12:00 stay in
             // Worktime, and the record is listed with no length.
             MemTab& s = f.slot(kDay, "09:00", "18:00", "09:00:00", "12:00:00");
             s.IsFreeTime = true;
             f.addLeave(at("13:00:00"), at("14:00:00"), 1);
         },
         {},
         "Worktime=3",
         {QStringLiteral(u"2024-03-04 13:00:00 2024-03-04 14:00:00 事假 00:00:00 0")}},
        {"a record on a rest day only",
         [](EvalFixture& f) {
             // The leave falls on Saturday, where there is no slot, so Monday's totals are the
             // same as without it.
             f.slot(kDay, "08:00", "17:00", "08:00:00", "17:00:00");
             f.addLeave("2024-03-09 08:00:00", "2024-03-09 17:00:00", 1);
         },
         {"T1 flag=0 late=- early=- add=-"},
         "Normal=480 Actual=480 Worktime=8 Attrate=100",
         {QStringLiteral(u"2024-03-09 08:00:00 2024-03-09 17:00:00 事假 00:00:00 0")}},
        {"a record on a rest day only, leave counted in occurrences",
         [](EvalFixture& f) {
             // Counted in minutes this record would add nothing, as it covers no slot. Counted in
             // occurrences it is one leave, both in the total and in the column of its class.
             f.rules[RuleItem::Leave].Istimes = true;
             f.addLeave("2024-03-09 08:00:00", "2024-03-09 17:00:00", 1);
         },
         {},
         "Leave=1 class1=1",
         {QStringLiteral(u"2024-03-09 08:00:00 2024-03-09 17:00:00 事假 00:00:00 0")}},
        {"two records on one slot join their names",
         [](EvalFixture& f) {
             // Each record takes its own hour, 480 - 60 - 60 = 360, and each class keeps its own
             // column. The memo joins the names with a semicolon in the order of the records.
             f.slot(kDay, "08:00", "17:00", "08:00:00", "17:00:00");
             f.addLeave(at("09:00:00"), at("10:00:00"), 1);
             f.addLeave(at("15:00:00"), at("16:00:00"), 2);
         },
         {QStringLiteral(u"T1 flag=0 late=- early=- add=- memo=事假;病假")},
         "Normal=480 Actual=360 Leave=120 class1=60 class2=60 Worktime=6",
         {QStringLiteral(u"2024-03-04 09:00:00 2024-03-04 10:00:00 事假 01:00:00 0.1"),
          QStringLiteral(u"2024-03-04 15:00:00 2024-03-04 16:00:00 病假 01:00:00 0.1")}},
    });
}

// The mends: a record that only touches a slot does not cover it; a slot's workdays leave the
// attended workdays once however many records cover it; a slot judged absent stays on the absence side
// for every record.
TEST(LeaveAdjustment, Mends) {
    // In the cases without cover the expected totals equal those of the slot alone, and the record
    // is still listed with no length. The cases with two records also have a second, worked slot,
    // so the rate shows whether a workday was taken off once or twice.
    runLeaveCases({
        {"a record ending at the slot's start does not touch it",
         leaveOver("08:00:00", "17:00:00", "2024-03-04 06:00:00", "2024-03-04 08:00:00"),
         {"T1 flag=0 late=- early=- add=-"},
         "Normal=480 Actual=480 Worktime=8 Attrate=100",
         {QStringLiteral(u"2024-03-04 06:00:00 2024-03-04 08:00:00 事假 00:00:00 0")}},
        {"a record starting at the slot's end does not touch it, nor excuse the missing sign-out",
         [](EvalFixture& f) {
             // The slot does not ask for a sign-out, but a missing one is still flagged with 5.
             // The leave begins exactly at 17:00; if touching counted as cover, the flag would be
             // excused and the rate would change.
             f.slot(kDay, "08:00", "17:00", "08:00:00", "").OffFlag = false;
             f.addLeave(at("17:00:00"), at("19:00:00"), 1);
         },
         {"T1 flag=5 late=- early=- add=- noout"},
         "Normal=480 Actual=480 Noout=1 Worktime=8 Attrate=100",
         {QStringLiteral(u"2024-03-04 17:00:00 2024-03-04 19:00:00 事假 00:00:00 0")}},
        {"a record within the last minute of the slot's end is no cover",
         leaveOver("08:00:00", "17:00:00", "2024-03-04 17:00:10", "2024-03-04 17:00:50"),
         {"T1 flag=0 late=- early=- add=-"},
         "Normal=480 Actual=480 Worktime=8 Attrate=100",
         {QStringLiteral(u"2024-03-04 17:00:10 2024-03-04 17:00:50 事假 00:00:00 0")}},
        {"two trips on one worked slot of two: its workday leaves once, the trips bring it back",
         [](EvalFixture& f) {
             // Two attended workdays lose Monday's one once and get 0.5 back from each trip: 2 - 1
             // + 0.5 + 0.5 = 2 of 2, a rate of 100. Taking Monday off for each trip would leave 1
             // of 2, a rate of 50.
             f.slot(kDay, "08:00", "17:00", "08:00:00", "17:00:00");
             f.slot("2024-03-05", "08:00", "17:00", "08:00:00", "17:00:00");
             f.addLeave(at("08:00:00"), at("12:00:00"), 0);
             f.addLeave(at("13:00:00"), at("17:00:00"), 0);
         },
         {QStringLiteral(u"T1 flag=0 late=- early=- add=- memo=公出;公出"), "T2 flag=0 late=- early=- add=-"},
         "Normal=960 Actual=480 Busyleave=480 Worktime=8 Attrate=100",
         {QStringLiteral(u"2024-03-04 08:00:00 2024-03-04 12:00:00 公出 04:00:00 0.5"),
          QStringLiteral(u"2024-03-04 13:00:00 2024-03-04 17:00:00 公出 04:00:00 0.5")}},
        {"two records on an absent slot both take back absence, never attendance",
         [](EvalFixture& f) {
             // Monday counted 480 minutes of absence and no attendance. The two records take back
             // 240 each and leave none, so Actual stays at Tuesday's 480 and the rate at 1 of 2
             // workdays. Treating the second record as cover of a worked slot would take its
             // minutes from Tuesday.
             f.slot(kDay, "08:00", "17:00", "", "");
             f.slot("2024-03-05", "08:00", "17:00", "08:00:00", "17:00:00");
             f.addLeave(at("08:00:00"), at("12:00:00"), 1);
             f.addLeave(at("13:00:00"), at("17:00:00"), 1);
         },
         {QStringLiteral(u"T1 flag=4 late=- early=- add=- noin memo=事假;事假"),
          "T2 flag=0 late=- early=- add=-"},
         "Normal=960 Actual=480 Noin=1 Leave=480 class1=480 Worktime=8 Attrate=50",
         {QStringLiteral(u"2024-03-04 08:00:00 2024-03-04 12:00:00 事假 04:00:00 0.5"),
          QStringLiteral(u"2024-03-04 13:00:00 2024-03-04 17:00:00 事假 04:00:00 0.5")}},
    });
}

// A slot gives back no more absence, and no more attendance, than the evaluation counted for it, however
// many records cover it and however long they are together (the 08:00-17:00 slot holds a break, so
// records over all of it come to 540 minutes of its 480).
TEST(LeaveAdjustment, RecordsTakeBackNoMoreThanTheSlotCounted) {
    // An absent Monday with the records of `covers` (begin, end, class) and a worked Tuesday.
    const auto absentMonday = [](std::vector<std::tuple<const char*, const char*, int>> covers) {
        // Copies the list into the returned function, since the argument is gone by the time the
        // case runs.
        return [covers](EvalFixture& f) {
            f.slot(kDay, "08:00", "17:00", "", "");
            // Tuesday is there to reveal a mistake: any absence taken back beyond Monday's 480
            // minutes would show up as missing attendance in Actual or as a lower rate.
            f.slot("2024-03-05", "08:00", "17:00", "08:00:00", "17:00:00");
            // The order of the records matters: each works on what the earlier ones left, and the
            // last one that covers the slot decides its flag. A record for the morning alone ends
            // with flag 5, while a later one for the afternoon turns it into 4.
            for (const auto& [begin, end, Classid] : covers)
                f.addLeave(at(begin), at(end), Classid);
        };
    };
    // Item Item counted in occurrences; Monday's slot with the punches in and out and two hours of leave.
    const auto inOccurrences = [](int Item, const char* in, const char* out) {
        // The rule must be set before the evaluation, which reads the rules when it starts. The
        // cast is needed because the items are plain ints and the rule set is indexed by size.
        return [=](EvalFixture& f) {
            f.rules[size_t(Item)].Istimes = true;
            f.slot(kDay, "08:00", "17:00", QLatin1String(in), QLatin1String(out));
            // Two separate hours, so that the second record meets a slot whose single occurrence
            // the first has already taken back.
            f.addLeave(at("09:00:00"), at("10:00:00"), 1);
            f.addLeave(at("15:00:00"), at("16:00:00"), 1);
        };
    };
    // Shared by both cases in occurrences: the length of a record is listed in hours and workdays
    // even when the item it reduces is counted in occurrences.
    const QStringList twoHours{QStringLiteral(u"2024-03-04 09:00:00 2024-03-04 10:00:00 事假 01:00:00 0.1"),
                               QStringLiteral(u"2024-03-04 15:00:00 2024-03-04 16:00:00 事假 01:00:00 0.1")};
    // The leave totals report the full cover while the absence stops at 0. With a trip of 240 and
    // a leave of 300 minutes, the trip leaves 240 of absence, the leave takes those 240, and its
    // other 60 are taken from nowhere; Leave still shows 300. The rate is Tuesday's workday and
    // the trip's half, 1.5 of 2 = 75. In the cases with occurrences the single absence or
    // attendance drops from 1 to 0 with the first record and stays there, which totals() shows by
    // leaving the name out.
    runLeaveCases({
        {"a trip and a leave over the whole absent slot: no absence left, the attendance stays",
         absentMonday({{"08:00:00", "12:00:00", 0}, {"12:00:00", "17:00:00", 1}}),
         {QStringLiteral(u"T1 flag=4 late=- early=- add=- noin memo=公出;事假"),
          "T2 flag=0 late=- early=- add=-"},
         "Normal=960 Actual=480 Noin=1 Busyleave=240 Leave=300 class1=300 Worktime=8 Attrate=75",
         {QStringLiteral(u"2024-03-04 08:00:00 2024-03-04 12:00:00 公出 04:00:00 0.5"),
          QStringLiteral(u"2024-03-04 12:00:00 2024-03-04 17:00:00 事假 05:00:00 0.6")}},
        {"one record over half of the absent slot: the other half stays absent",
         absentMonday({{"08:00:00", "12:00:00", 1}}),
         {QStringLiteral(u"T1 flag=5 late=- early=- add=- noout memo=事假"), "T2 flag=0 late=- early=- add=-"},
         "Normal=960 Actual=480 Absenttime=240 Noout=1 Leave=240 class1=240 Worktime=8 Attrate=50",
         {QStringLiteral(u"2024-03-04 08:00:00 2024-03-04 12:00:00 事假 04:00:00 0.5")}},
        {"three records over the whole absent slot: no absence left, the attendance stays",
         absentMonday({{"08:00:00", "12:00:00", 1}, {"12:00:00", "14:00:00", 2}, {"14:00:00", "17:00:00", 1}}),
         {QStringLiteral(u"T1 flag=0 late=- early=- add=- noin memo=事假;病假;事假"),
          "T2 flag=0 late=- early=- add=-"},
         "Normal=960 Actual=480 Noin=1 Leave=540 class1=420 class2=120 Worktime=8 Attrate=50",
         {QStringLiteral(u"2024-03-04 08:00:00 2024-03-04 12:00:00 事假 04:00:00 0.5"),
          QStringLiteral(u"2024-03-04 12:00:00 2024-03-04 14:00:00 病假 02:00:00 0.2"),
          QStringLiteral(u"2024-03-04 14:00:00 2024-03-04 17:00:00 事假 03:00:00 0.4")}},
        {"absence counted in occurrences is taken back once", inOccurrences(RuleItem::Absent, "", ""),
         {QStringLiteral(u"T1 flag=0 late=- early=- add=- noin noout memo=事假;事假")},
         "Normal=480 Noin=1 Noout=1 Leave=120 class1=120",
         twoHours},
        {"attendance counted in occurrences is taken back once",
         inOccurrences(RuleItem::Normal, "08:00:00", "17:00:00"),
         {QStringLiteral(u"T1 flag=0 late=- early=- add=- memo=事假;事假")},
         "Normal=1 Leave=120 class1=120 Worktime=6",
         twoHours},
    });
}
