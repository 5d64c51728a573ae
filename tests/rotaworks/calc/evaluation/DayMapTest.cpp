// Tests the precedence of day symbols and the lookups in the day map.
#include "evaluation/DayMap.h"
#include "CalcFixture.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace rotaworks;
using namespace calctest;

namespace {

// Checks which symbol each day of the map shows when slots, leaves and overtime compete for it,
// and the small text lookups that go with the map. Each MapSlot holds the few fields that decide a
// symbol; mapOf() turns them into full slots, builds the map from Monday 2024-03-04 and joins its
// cells into one line. Slots are given in date order, and their order within a day matters to the
// result.
struct MapSlot {
    const char* date;
    int AbnorFlag;
    const char* Memo = "";
    bool IsOverTime = false;
};

// The third class has no symbol, which tells two cases apart: a leave of this class leaves the
// cell empty, while a leave whose class is not in the list shows L.
const QList<LeaveClassRow> kClasses{{1, QStringLiteral(u"事假"), 0, QStringLiteral("S")},
                                    {2, QStringLiteral(u"病假"), 0, QStringLiteral("B")},
                                    {3, QStringLiteral(u"调休"), 0, QString()}};

// The cells Day1.. of the map of the slotRows, range from 2024-03-04; "." for an empty cell.
QString mapOf(const std::vector<MapSlot>& slotRows, const QList<MemAbnor>& abnor = {}, int days = 3) {
    QList<MemTab> memTab;
    for (const MapSlot& s : slotRows) {
        MemTab t;
        t.Ucode = QStringLiteral("0012");
        t.UDate = QLatin1String(s.date);
        t.AbnorFlag = s.AbnorFlag;
        // The memo holds Chinese names and must be read as UTF-8; the dates are plain ASCII.
        t.Memo = QString::fromUtf8(s.Memo);
        t.IsOverTime = s.IsOverTime;
        memTab.append(t);
    }
    MemDay row;
    BuildDayMap(memTab, abnor, day("2024-03-04"), kClasses, CalcTexts(), row);
    QStringList cells;
    // The number of days only limits what is printed, not what is built, and must stay within the
    // cells of the row.
    for (int k = 0; k < days; ++k)
        cells << (row.Day[size_t(k)].isEmpty() ? QStringLiteral(".") : row.Day[size_t(k)].toString());
    return cells.join(QLatin1Char(' '));
}

} // namespace

// A later abnormal slot replaces an earlier one, but a later normal slot does not: flags 1 then 2
// show <, while 1 then 0 keep >. A memo decides before the flag does, so flag 4 with a sick leave
// shows B and not [.
TEST(DayMap, SymbolPrecedence) {
    const struct {
        const char* name;
        std::vector<MapSlot> slotRows;
        const char* cells;
    } cases[] = {
        {"one symbol per code", {{"2024-03-04", 0}, {"2024-03-05", 1}, {"2024-03-06", 2}}, "/ > <"},
        {"absent, no sign-in, no sign-out",
         {{"2024-03-04", 3}, {"2024-03-05", 4}, {"2024-03-06", 5}},
         "- [ ]"},
        {"a floating slot lacking a punch and an unknown code",
         {{"2024-03-04", -1}, {"2024-03-05", 9}},
         ". / ."},
        {"normal then late shows late", {{"2024-03-04", 0}, {"2024-03-04", 1}}, "> . ."},
        {"late then early shows the later", {{"2024-03-04", 1}, {"2024-03-04", 2}}, "< . ."},
        {"late then normal stays late", {{"2024-03-04", 1}, {"2024-03-04", 0}}, "> . ."},
        {"a floating slot lacking a punch never clears a cell",
         {{"2024-03-04", 0}, {"2024-03-04", -1}},
         "/ . ."},
        {"a normal overtime slot shows +", {{"2024-03-04", 0, "", true}}, "+ . ."},
        {"a late overtime slot shows late", {{"2024-03-04", 1, "", true}}, "> . ."},
        {"a business trip", {{"2024-03-04", 0, "公出"}}, "BL . ."},
        {"a leave shows its class's symbol", {{"2024-03-04", 4, "病假"}}, "B . ."},
        {"a leave of no class shows L", {{"2024-03-04", 0, "年假"}}, "L . ."},
        {"a class without a symbol shows nothing", {{"2024-03-04", 0, "调休"}}, ". . ."},
        {"two leaves joined by ; show L", {{"2024-03-04", 0, "事假;病假"}}, "L . ."},
        {"a trip joined with a leave is no trip", {{"2024-03-04", 0, "公出;事假"}}, "L . ."},
        {"a partial name finds the first class it begins", {{"2024-03-04", 0, "病"}}, "B . ."},
        {"a day without slotRows stays empty", {{"2024-03-04", 0}, {"2024-03-06", 0}}, "/ . /"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mapOf(c.slotRows), QLatin1String(c.cells)) << c.name;
}

TEST(DayMap, RangeBeyond31DaysMapsItsFirst31) {
    std::vector<std::string> dates;
    std::vector<MapSlot> slotRows;
    // All date texts are stored before any pointer to them is taken. Filling both lists in one
    // loop would let the growing vector move its strings and leave the earlier c_str() pointers
    // dangling.
    for (int i = 0; i < 40; ++i)
        dates.push_back(day("2024-03-04").addDays(i).toString(Qt::ISODate).toStdString());
    for (const auto& d : dates)
        slotRows.push_back({d.c_str(), 1});
    // The 40 days run to 2024-04-12, and the 31 cells end with 2024-04-03; the nine slots after
    // that must not write past the row.
    const QString cells = mapOf(slotRows, {}, 31);
    EXPECT_EQ(cells, QStringList(31, QStringLiteral(">")).join(' '));

    // Before the range start the walk ends at once.
    EXPECT_EQ(mapOf({{"2024-03-03", 1}, {"2024-03-04", 1}}), ". . .");
}

// Only the exact overtime text counts: the free overtime on the 4th contains it but leaves the /
// alone, while the 5th turns from / to +. A late mark is stronger, so > stays in the second check.
TEST(DayMap, OtherAbnormalitiesWithTheOvertimeTextMarkTheirDay) {
    MemAbnor overtime;
    overtime.Begintime = QStringLiteral("2024-03-05 19:00:00");
    overtime.Abnorshow = QStringLiteral(u"加班");
    MemAbnor free = overtime;
    free.Begintime = QStringLiteral("2024-03-04 19:00:00");
    free.Abnorshow = QStringLiteral(u"自由加班");
    EXPECT_EQ(mapOf({{"2024-03-04", 0}, {"2024-03-05", 0}}, {free, overtime}), "/ + .");
    EXPECT_EQ(mapOf({{"2024-03-05", 1}}, {overtime}), ". > .");
}

TEST(DayMap, Lookups) {
    // The duration is in days and the hours do not wrap at 24: 2.5 days are 60 hours. The sums
    // with fractions check that a second is not lost to floating point, as in 100 hours and 1
    // second.
    EXPECT_EQ(FormatLongDuration(0.75), "18:00:00");
    EXPECT_EQ(FormatLongDuration(2.5), "60:00:00");
    EXPECT_EQ(FormatLongDuration(1.25), "30:00:00");
    EXPECT_EQ(FormatLongDuration(0.0), "00:00:00");
    EXPECT_EQ(FormatLongDuration(100.0 / 24.0 + 1.0 / 86400.0), "100:00:01");
    EXPECT_EQ(FormatLongDuration(59.5 / 1440.0), "00:59:30");

    EXPECT_EQ(DayColumnTitle(day("2024-01-30"), 0), "30");
    // The offset crosses the end of the month: two days after January 30 is February 1, with its
    // leading zero.
    EXPECT_EQ(DayColumnTitle(day("2024-01-30"), 2), "01");

    EXPECT_EQ(GetLeaveClassName(2, kClasses), QStringLiteral(u"病假"));
    EXPECT_EQ(GetLeaveClassName(7, kClasses), "");
    EXPECT_EQ(GetLeaveSymbol(QStringLiteral(u"事假"), kClasses), "S");
    EXPECT_EQ(GetLeaveSymbol(QStringLiteral(u"婚假"), kClasses), "L");

    TRuleSet rules;
    rules[0].Units = 0;
    rules[1].Units = 1;
    rules[2].Units = 2;
    // A unit outside 0 to 2 gives an empty caption. Rule 4 shows that counting in occurrences
    // decides the caption by itself.
    rules[3].Units = 5;
    rules[4].Istimes = true;
    const CalcTexts texts;
    EXPECT_EQ(ItemUnitCaption(0, rules, texts), QStringLiteral(u"分钟"));
    EXPECT_EQ(ItemUnitCaption(1, rules, texts), QStringLiteral(u"小时"));
    EXPECT_EQ(ItemUnitCaption(2, rules, texts), QStringLiteral(u"工作日"));
    EXPECT_EQ(ItemUnitCaption(3, rules, texts), "");
    EXPECT_EQ(ItemUnitCaption(4, rules, texts), QStringLiteral(u"次"));
}
