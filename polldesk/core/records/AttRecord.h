// The 14-byte punch record of a terminal and the two time formats it may carry.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace polldesk {

// A punch as a terminal keeps it: 14 bytes, multi-byte fields big-endian.
constexpr int kAttRecordSize = 14;
// Records asked for per batch request; a full batch reply fits the 600-byte buffer.
constexpr int kRecordsPerBatch = 25;

struct AttRecord {
    uint64_t UserId = 0;    // 40 bits, stored as its decimal text
    uint32_t Time = 0;      // seconds in the terminal's time encoding
    uint8_t VerifyMode = 0; // bit set: 1 fingerprint 1, 2 fingerprint 2, 4 password, 8 card
    uint8_t State = 0;      // attendance state 0..15
    uint32_t WorkCode = 0;  // 24 bits
};

AttRecord ReadAttRecord(const uint8_t* bytes);
void WriteAttRecord(const AttRecord& record, uint8_t* bytes);
QByteArray AttRecordBytes(const AttRecord& record);

// New time format: seconds from 2000-01-02 00:00:00 (not 2000-01-01). The count is wall-clock
// time, so it is turned into a moment without any time zone.
extern const char* const NewTimeBase;
QString NewFormatTimeText(uint32_t seconds);
// Seconds from the base of a moment text; none for a moment before the base, one beyond the 32-bit
// range, or a text that is no moment.
std::optional<uint32_t> NewFormatSeconds(const QString& momentText);

// Old time format: the terminal's own day arithmetic from day 0 = 2000-01-01. Its quirks (the last
// day of every leap year is never produced, the 1096th day of a cycle repeats the day before) are
// what the terminals wrote, so they are kept.
struct OldTimeFields {
    uint32_t year = 0; // counted from 2000
    uint32_t month = 1;
    uint32_t day = 1;
    uint32_t hour = 0;
    uint32_t minute = 0;
    uint32_t second = 0;
};
OldTimeFields DecodeOldTime(uint32_t value);
// "20" + "yy-MM-dd hh:mm:ss" of the decoded fields (a year past 99 gives three digits).
QString SecondsToDateText(uint32_t value);
// The moment stored for an old-format time: the decoded date, where 2013-01-01 and 2017-01-01
// stand for the day before.
QString OldFormatTimeText(uint32_t value);

// The moment text of a raw terminal time in the given encoding.
QString CheckTimeText(uint32_t raw, bool newFormat);

} // namespace polldesk
