// The 14-byte punch record of a terminal and the two time formats it may carry.
#include "records/AttRecord.h"

#include <QDate>
#include <QTime>

namespace polldesk {

// Converts punch records between their 14 bytes and a struct, and turns their raw time numbers
// into text. The new format counts seconds from this moment and converts both ways; the old one is
// only decoded here, by DecodeOldTime, whose fields both old-format text functions print.
// CheckTimeText picks between the two formats by its flag. The date in this text and baseDate()
// must stay the same.
const char* const NewTimeBase = "2000-01-02 00:00:00";

namespace {

constexpr int64_t kSecondsPerDay = 86400;

QDate baseDate() {
    return QDate(2000, 1, 2);
}

// Expects less than 86400 seconds, since QTime wraps round at midnight without moving the date.
QString momentText(const QDate& date, uint32_t secondOfDay) {
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           QTime(0, 0).addSecs(static_cast<int>(secondOfDay)).toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

AttRecord ReadAttRecord(const uint8_t* b) {
    AttRecord r;
    for (int i = 0; i < 5; ++i)
        r.UserId = (r.UserId << 8) | b[i];
    // The cast comes before the shift because a byte of 0x80 or more, shifted by 24 as an int,
    // would reach the sign bit.
    r.Time = (uint32_t(b[5]) << 24) | (uint32_t(b[6]) << 16) | (uint32_t(b[7]) << 8) | b[8];
    r.VerifyMode = b[9];
    r.State = b[10];
    r.WorkCode = (uint32_t(b[11]) << 16) | (uint32_t(b[12]) << 8) | b[13];
    return r;
}

// Mirrors ReadAttRecord, high byte first: user 258 becomes 00 00 00 01 02. Only the low 40 bits of
// UserId and the low 24 of WorkCode are kept, and `b` must have room for 14 bytes.
void WriteAttRecord(const AttRecord& r, uint8_t* b) {
    for (int i = 0; i < 5; ++i)
        b[i] = uint8_t(r.UserId >> (8 * (4 - i)));
    for (int i = 0; i < 4; ++i)
        b[5 + i] = uint8_t(r.Time >> (8 * (3 - i)));
    b[9] = r.VerifyMode;
    b[10] = r.State;
    b[11] = uint8_t(r.WorkCode >> 16);
    b[12] = uint8_t(r.WorkCode >> 8);
    b[13] = uint8_t(r.WorkCode);
}

QByteArray AttRecordBytes(const AttRecord& record) {
    QByteArray bytes(kAttRecordSize, '\0');
    WriteAttRecord(record, reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes;
}

// 90061 is one day and 3661 seconds, giving 2000-01-03 01:01:01.
QString NewFormatTimeText(uint32_t seconds) {
    return momentText(baseDate().addDays(seconds / kSecondsPerDay), seconds % kSecondsPerDay);
}

std::optional<uint32_t> NewFormatSeconds(const QString& momentText) {
    const QString t = momentText.trimmed();
    const QDate date = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    QTime time(0, 0);
    // A date alone means midnight, so "2000-01-03" gives 86400.
    if (t.size() > 10) {
        time = QTime::fromString(t.mid(11), QStringLiteral("HH:mm:ss"));
        if (t.at(10) != QLatin1Char(' ')) return std::nullopt;
    }
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    const int64_t seconds =
        (date.toJulianDay() - baseDate().toJulianDay()) * kSecondsPerDay + time.msecsSinceStartOfDay() / 1000;
    // Computed in 64 bits so that a moment before the base, or beyond the 32-bit field, is refused
    // rather than wrapped.
    if (seconds < 0 || seconds > int64_t(UINT32_MAX)) return std::nullopt;
    return static_cast<uint32_t>(seconds);
}

OldTimeFields DecodeOldTime(uint32_t value) {
    OldTimeFields f;
    f.second = value % 60;
    f.minute = (value / 60) % 60;
    f.hour = (value / 3600) % 24;
    const uint32_t d = value / 86400;
    // Day number 1095 ends here as 31 December of year 2; the steps below would make it 1 January
    // of year 3, the same as 1096.
    if ((d + 366) % 1461 == 0) {
        f.year = d / 366;
        f.month = 12;
        f.day = 31;
        return f;
    }
    const uint32_t dd = d - (d + 365) / 1461;
    f.year = dd / 365;
    uint32_t n = dd % 365 + 1;
    if (f.year % 4 == 0) {
        if (n == 60) {
            f.month = 2;
            f.day = 29;
            return f;
        }
        // With the leap day handled, later days move down one to fit the table's 28-day February:
        // 61 becomes 60, which is 1 March.
        if (n > 60) --n;
    }
    static const uint32_t lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    uint32_t month = 0;
    while (month < 11 && n > lengths[month]) {
        n -= lengths[month];
        ++month;
    }
    f.month = month + 1;
    f.day = n;
    return f;
}

// Prints the decoded fields as they are, without the date adjustments of OldFormatTimeText.
QString SecondsToDateText(uint32_t value) {
    const OldTimeFields f = DecodeOldTime(value);
    return QStringLiteral("20") + QString::asprintf("%.2u-%.2u-%.2u %.2u:%.2u:%.2u", f.year, f.month, f.day,
                                                    f.hour, f.minute, f.second);
}

QString OldFormatTimeText(uint32_t value) {
    const OldTimeFields f = DecodeOldTime(value);
    const int year = 2000 + static_cast<int>(f.year);
    QDate date(year, static_cast<int>(f.month), static_cast<int>(f.day));
    // Only 29 February of a century year after 2099 is missing from the calendar.
    if (!date.isValid()) date = QDate(year, 3, 1);
    // Day number 4748 decodes to 1 January 2013 and is shown as 31 December 2012; the time of day
    // stays.
    if (date == QDate(2013, 1, 1) || date == QDate(2017, 1, 1)) date = date.addDays(-1);
    return momentText(date, f.hour * 3600 + f.minute * 60 + f.second);
}

// The number itself does not tell its format: 0 is 2000-01-02 in the new one and 2000-01-01 in the
// old.
QString CheckTimeText(uint32_t raw, bool newFormat) {
    return newFormat ? NewFormatTimeText(raw) : OldFormatTimeText(raw);
}

} // namespace polldesk
