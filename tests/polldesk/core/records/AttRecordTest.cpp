// Tests the punch record's byte layout and both of its time formats.
#include "records/AttRecord.h"
#include "QtPrinters.h"
#include "SimRecords.h"
#include "records/RecordStore.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace polldesk;

namespace {
// Checks the conversions between a punch record's 14 bytes, its raw count of seconds and the date
// text. The flag passed to CheckTimeText picks the format: a count of 0 is 2000-01-01 in the old
// one (false) and 2000-01-02 in the new one (true). Tables pin the old decoder's irregular dates
// first; the simulator's encoder is then checked against that decoder day by day.
constexpr uint32_t kDay = 86400;
}

TEST(AttRecordTest, OldFormatDecodesWithTheTerminalsArithmetic) {
    struct Case {
        uint32_t raw;
        const char* text;   // SecondsToDateText
        const char* stored; // what Checkinout receives
    };
    // The old dates fit blocks of 1461 days whose first year ends after 365, so day 365 is already
    // 2001-01-01, and day 1095 repeats 2002-12-31 to make up for it. kDay is unsigned because
    // 36159 * 86400 = 3124137600 would overflow a signed 32-bit int.
    const Case cases[] = {
        {0, "2000-01-01 00:00:00", "2000-01-01 00:00:00"},
        {86399, "2000-01-01 23:59:59", "2000-01-01 23:59:59"},
        {59 * kDay, "2000-02-29 00:00:00", "2000-02-29 00:00:00"},
        {60 * kDay, "2000-03-01 00:00:00", "2000-03-01 00:00:00"},
        {364 * kDay, "2000-12-30 00:00:00", "2000-12-30 00:00:00"},
        {365 * kDay, "2001-01-01 00:00:00", "2001-01-01 00:00:00"},
        {1094 * kDay, "2002-12-31 00:00:00", "2002-12-31 00:00:00"},
        {1095 * kDay + 5, "2002-12-31 00:00:05", "2002-12-31 00:00:05"},
        {1096 * kDay, "2003-01-01 00:00:00", "2003-01-01 00:00:00"},
        {1460 * kDay, "2003-12-31 00:00:00", "2003-12-31 00:00:00"},
        {4748 * kDay, "2013-01-01 00:00:00", "2012-12-31 00:00:00"},
        {4748 * kDay + 8 * 3600, "2013-01-01 08:00:00", "2012-12-31 08:00:00"},
        {4749 * kDay, "2013-01-02 00:00:00", "2013-01-02 00:00:00"},
        {6209 * kDay, "2017-01-01 00:00:00", "2016-12-31 00:00:00"},
        {(1461 * 24 + 1095) * kDay, "2098-12-31 00:00:00", "2098-12-31 00:00:00"},
        // Past 2099 the text gets a three-digit year; the stored moment keeps counting.
        {0xFFFFFFFFu, "20136-02-06 06:28:15", "2136-02-06 06:28:15"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SecondsToDateText(c.raw), QString(c.text)) << c.raw;
        // Before 2100 the two texts differ here on two dates: day 4748 = 3 * 1461 + 365 reads
        // 2013-01-01 but is stored as 2012-12-31, and 2017-01-01 likewise becomes 2016-12-31.
        EXPECT_EQ(CheckTimeText(c.raw, false), QString(c.stored)) << c.raw;
    }
}

TEST(AttRecordTest, NewFormatCountsExactSecondsFromTheSecondOfJanuary) {
    struct Case {
        uint32_t raw;
        const char* stored;
    };
    const Case cases[] = {
        {0, "2000-01-02 00:00:00"},           {86399, "2000-01-02 23:59:59"},
        {86400, "2000-01-03 00:00:00"},       {0x1E661E9Bu, "2016-02-29 21:09:47"},
        {0xFFFFFFFFu, "2136-02-08 06:28:15"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckTimeText(c.raw, true), QString(c.stored)) << c.raw;
        // The way back must give the same count over the full 32 bits; one second past the last
        // moment would wrap to 0.
        EXPECT_EQ(NewFormatSeconds(c.stored), std::optional<uint32_t>(c.raw)) << c.stored;
    }
    // What the format cannot hold is refused rather than wrapped.
    for (const char* refused : {"2000-01-01 23:59:59", "1999-12-31 12:00:00", "2136-02-08 06:28:16",
                                "2014-13-01", "2014-01-02T03:04:05", ""})
        EXPECT_EQ(NewFormatSeconds(refused), std::nullopt) << refused;
    EXPECT_EQ(NewFormatSeconds("2000-01-03"), std::optional<uint32_t>(86400));
}

TEST(AttRecordTest, RecordBytesRoundTrip) {
    // Fields are big-endian: five bytes of user id, four of time (00015180 is 86400), one each of
    // mode and state, three of work code. This id needs 40 bits, so a 32-bit field would cut it.
    const QByteArray bytes = QByteArray::fromHex("FFFFFFFFFE 00015180 09 0F 123456");
    const AttRecord r = ReadAttRecord(reinterpret_cast<const uint8_t*>(bytes.constData()));
    EXPECT_EQ(r.UserId, 0xFFFFFFFFFEull);
    EXPECT_EQ(r.Time, 86400u);
    EXPECT_EQ(r.VerifyMode, 9);
    EXPECT_EQ(r.State, 15);
    EXPECT_EQ(r.WorkCode, 0x123456u);
    EXPECT_EQ(AttRecordBytes(r), bytes);
}

// The simulator's encoder is what the download tests trust: it must invert the decoder on every
// date the old format can express.
TEST(AttRecordTest, SimulatorOldFormatEncoderInvertsTheDecoder) {
    for (QDate d(2000, 1, 1); d.year() < 2100; d = d.addDays(1)) {
        if (QDate::isLeapYear(d.year()) && d.month() == 12 && d.day() == 31)
            continue; // never produced by the terminals
        const QString moment = d.toString("yyyy-MM-dd") + " 13:14:15";
        const uint32_t raw = termsim::OldFormatTime(moment);
        // CheckTimeText moves these two dates back a day, so the round trip ends on 31 December.
        const QString expected = d == QDate(2013, 1, 1) || d == QDate(2017, 1, 1)
                                     ? d.addDays(-1).toString("yyyy-MM-dd") + " 13:14:15"
                                     : moment;
        ASSERT_EQ(CheckTimeText(raw, false), expected) << moment.toStdString();
    }
}

TEST(AttRecordTest, VerificationModeNames) {
    // Modes are sums of 1 and 2 for the fingerprints, 4 for the password and 8 for the card: 6 = 4
    // + 2. Sums such as 3 and 15 have no name and give an empty text.
    const std::pair<int, const char*> cases[] = {
        {1, "指纹1"},    {2, "指纹2"},     {4, "密码"},     {5, "密码+指纹1"}, {6, "密码+指纹2"}, {8, "卡"},
        {9, "卡+指纹1"}, {10, "卡+指纹2"}, {12, "卡+密码"}, {0, ""},           {3, ""},           {15, ""}};
    for (const auto& [mode, name] : cases)
        EXPECT_EQ(AttFlagName(mode), QString::fromUtf8(name)) << mode;
}
