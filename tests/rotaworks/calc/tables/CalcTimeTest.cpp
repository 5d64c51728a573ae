// Tests the reading and writing of the calculation's date, moment and time-of-day texts.
#include "tables/CalcTime.h"
#include "CalcFixture.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace rotaworks;
using namespace rotaworks::calctime;
using calctest::day;

// The time part and its seconds may be left out and then count as zero. Every field that is
// present needs its full digits and a value in range, and only a blank may stand between date and
// time.
TEST(CalcTime, MomentTextsReadToTheSecondAndRefuseMalformedOnes) {
    // Expected values are second offsets from this midnight: 08:05 is 8 * 3600 + 5 * 60 = 29100
    // seconds later.
    const Moment midnight = momentOf(day("2024-02-29"), 0);
    struct Row {
        const char* text;
        std::optional<Moment> expected;
    } rows[] = {
        {"2024-02-29 00:00:00", midnight},
        {"2024-02-29", midnight},
        {"2024-02-29 08:05", midnight + 8 * 3600 + 5 * 60},
        {"2024-02-29 23:59:59", midnight + 86399},
        {"2023-02-29 08:00:00", std::nullopt}, // no such day
        {"2024-02-29 24:00:00", std::nullopt},
        {"2024-02-29 08:60", std::nullopt},
        {"2024-02-29T08:00:00", std::nullopt},
        {"2024-2-29 08:00:00", std::nullopt},
        {"2024-02-29 08:00:0", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& r : rows)
        EXPECT_EQ(parseMoment(QString::fromLatin1(r.text)), r.expected) << r.text;
    // The last second of the leap day and the next midnight differ by exactly 1, so moments run on
    // without a gap across day and month ends.
    EXPECT_EQ(parseMoment(u"2024-03-01 00:00:00").value() - parseMoment(u"2024-02-29 23:59:59").value(), 1);
}

// Results are minutes since midnight, so 9:30 gives 9 * 60 + 30 = 570, with or without the leading
// blank. Blank input must give no value rather than 0, because 0 is a real time, 00:00. Seconds
// are refused here, although parseMoment takes them.
TEST(CalcTime, TimesOfDayAllowAOneDigitHourAndRefuseTheEmptyMask) {
    struct Row {
        const char* text;
        std::optional<int> minutes;
    } rows[] = {
        {"08:05", 485},         {" 9:30", 570},
        {"9:30", 570},          {"23:59", 1439},
        {"00:00", 0},           {"  :  ", std::nullopt},
        {"", std::nullopt},     {"24:00", std::nullopt},
        {"08:5", std::nullopt}, {"08:00:00", std::nullopt},
    };
    for (const auto& r : rows)
        EXPECT_EQ(parseTimeOfDay(QString::fromLatin1(r.text)), r.minutes) << r.text;
}

TEST(CalcTime, TextsAreWrittenInTheStoredForms) {
    EXPECT_EQ(dateText(day("2024-01-05")), "2024-01-05");
    EXPECT_EQ(minuteText(day("2024-01-05"), 9 * 60 + 3), "2024-01-05 09:03");
    EXPECT_EQ(secondText(momentOf(day("2024-12-31"), 86399)), "2024-12-31 23:59:59");
    EXPECT_EQ(timeText(5), "00:05");
    // A time behind the date is accepted and dropped, but any other tail, like the x below, makes
    // the whole text unreadable.
    EXPECT_EQ(parseDate(u"2024-01-05 00:00:00"), day("2024-01-05"));
    EXPECT_EQ(parseDate(u"2024-01-05x"), std::nullopt);
}

// Dates are read and written by arithmetic: every day of the years around each leap-year rule and the
// ends of the four-digit years reads and writes as QDate has it, and days that are none do not read.
TEST(CalcTime, DatesAgreeWithQDateAcrossTheCalendarsRules) {
    // 1900 and 2100 are no leap years, while 1600, 2000 and 2400 are. QDate carries the Gregorian
    // rules back before 1582, so that year has no missing days.
    for (const int year : {1, 2, 4, 100, 1582, 1600, 1899, 1900, 1970, 2000, 2023, 2024, 2100, 2400, 9999}) {
        // The year check also ends the 9999 round before a five-digit year is written.
        for (QDate d(year, 1, 1); d.isValid() && d.year() == year; d = d.addDays(1)) {
            const QString text = d.toString(QStringLiteral("yyyy-MM-dd"));
            ASSERT_EQ(dateText(d), text);
            ASSERT_EQ(parseDate(text), d) << qPrintable(text);
            // 3661 is one hour, one minute and one second, so each time field is nonzero and needs
            // its leading zero.
            ASSERT_EQ(secondText(momentOf(d, 3661)), text + QStringLiteral(" 01:01:01"));
        }
    }
    for (const char* none : {"0000-01-01", "1900-02-29", "2100-02-29", "2023-02-29", "2024-04-31",
                             "2024-00-10", "2024-13-01", "2024-12-00", "2024-12-32"})
        EXPECT_EQ(parseDate(QString::fromLatin1(none)), std::nullopt) << none;
    EXPECT_EQ(parseDate(u"2000-02-29"), QDate(2000, 2, 29));
}

// The days are ignored: the result is the difference in months plus one. January 2023 to December
// 2024 gives 23 + 1 = 24, and May back to March gives -2 + 1 = -1.
TEST(CalcTime, MonthsBetweenCountsBothCalendarMonths) {
    struct Row {
        const char* a;
        const char* b;
        int months;
    } rows[] = {
        {"2023-12-31", "2024-01-01", 2}, {"2024-03-01", "2024-03-31", 1},  {"2024-03-31", "2024-03-01", 1},
        {"2024-01-31", "2024-02-01", 2}, {"2023-01-15", "2024-12-01", 24}, {"2024-05-01", "2024-03-31", -1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(MonthsBetween(day(r.a), day(r.b)), r.months) << r.a << " " << r.b;
}
