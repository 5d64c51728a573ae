// Tests when the scheduled download is next due.
#include "records/AutoDownload.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace polldesk;

namespace {
QDateTime at(const char* moment) {
    return QDateTime::fromString(QString::fromLatin1(moment), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

struct NextCase {
    const char* times;
    const char* now;
    const char* next;       // nullptr: no schedule
    QStringList unreadable; // the pieces skipped
};

const NextCase kNextCases[] = {
    {"08:00;12:00;18:00", "2024-05-06 10:15:00", "2024-05-06 12:00:00", {}},
    {"08:00;12:00;18:00", "2024-05-06 18:30:00", "2024-05-07 08:00:00", {}},
    // A time equal to now has passed.
    {"08:00;12:00;18:00", "2024-05-06 12:00:00", "2024-05-06 18:00:00", {}},
    {"08:00;12:00;18:00", "2024-05-06 11:59:59", "2024-05-06 12:00:00", {}},
    // The earliest later time, whatever the order of the list: taking the first later time in list
    // order would make a listed time never run ("18:00;08:00" would go from 18:00 to 18:00 the next
    // day, and 08:00 never comes).
    {"18:00;08:00", "2024-05-06 07:00:00", "2024-05-06 08:00:00", {}},
    {"18:00;08:00", "2024-05-06 10:00:00", "2024-05-06 18:00:00", {}},
    {"18:00;08:00", "2024-05-06 19:00:00", "2024-05-07 08:00:00", {}},
    // Past midnight too: the earliest time of the next day, not the first of the list.
    {"23:30;06:00;12:00;00:15;18:45", "2024-12-31 23:40:00", "2025-01-01 00:15:00", {}},
    {"08:00", "2024-05-06 09:00:00", "2024-05-07 08:00:00", {}},
    // Any separator character.
    {"08:00,12:00", "2024-05-06 09:00:00", "2024-05-06 12:00:00", {}},
    // A piece that is no time is skipped, the others stay: ending the schedule when such a piece is
    // due would keep every listed time from running, silently, until the list is mended.
    {"12:00;25:00", "2024-05-06 09:00:00", "2024-05-06 12:00:00", {"25:00"}},
    {"25:00;08:00", "2024-05-06 09:00:00", "2024-05-07 08:00:00", {"25:00"}},
    {"08:00;12:60;xx:yy", "2024-05-06 09:00:00", "2024-05-07 08:00:00", {"12:60", "xx:yy"}},
    {"25:00", "2024-05-06 09:00:00", nullptr, {"25:00"}},
    // A length that fits no list: no time at all.
    {"", "2024-05-06 09:00:00", nullptr, {}},
    {"12:00;", "2024-05-06 09:00:00", nullptr, {"12:00;"}},
    {"8:00", "2024-05-06 09:00:00", nullptr, {"8:00"}},
    {"01:00;02:00;03:00;04:00;05:00;06:00",
     "2024-05-06 09:00:00",
     nullptr,
     {"01:00;02:00;03:00;04:00;05:00;06:00"}},
};
} // namespace

TEST(AutoDownloadTest, NextDownTimeTakesTheEarliestLaterTime) {
    for (const NextCase& c : kNextCases) {
        const TDownTimes times = ReadDownTimes(QString::fromLatin1(c.times));
        EXPECT_EQ(times.unreadable, c.unreadable) << c.times;
        const auto next = NextDownTime(times.times, at(c.now));
        if (!c.next) {
            EXPECT_FALSE(next.has_value()) << c.times << " at " << c.now;
            continue;
        }
        ASSERT_TRUE(next.has_value()) << c.times << " at " << c.now;
        EXPECT_EQ(*next, at(c.next)) << c.times << " at " << c.now;
    }
}

TEST(AutoDownloadTest, DueOnceTheClockHasPassedItOnItsDay) {
    const QDateTime due = at("2024-05-06 12:00:00");
    EXPECT_EQ(CheckDownloadDue(due, at("2024-05-06 11:59:59")), DownloadDue::NotYet);
    EXPECT_EQ(CheckDownloadDue(due, at("2024-05-06 12:00:00")), DownloadDue::Due);
    // A tick that came late still runs the download of that day.
    EXPECT_EQ(CheckDownloadDue(due, at("2024-05-06 12:00:07")), DownloadDue::Due);
    EXPECT_EQ(CheckDownloadDue(due, at("2024-05-06 23:59:59")), DownloadDue::Due);
    EXPECT_EQ(CheckDownloadDue(due, at("2024-05-07 09:00:00")), DownloadDue::Missed);
    EXPECT_EQ(CheckDownloadDue(QDateTime(), at("2024-05-07 09:00:00")), DownloadDue::NotYet);
}
