// Dates, moments and times of day of the calculation, read from and written to their stored texts.
#include "tables/CalcTime.h"

#include <array>
#include <cstring>

namespace rotaworks::calctime {

namespace {

// Reads `count` decimal digits at `pos`; -1 when one of them is not a digit.
int digits(QStringView text, qsizetype pos, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[pos + i].unicode();
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The calendar of QDate (the Gregorian one, also before 1582, without a year 0) by arithmetic for the
// years of four digits: the run converts every slot's and punch's date, and QDate's general calendar
// code was a good part of the run.
constexpr qint64 kJulianDayOf1970 = 2440588;

bool isLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

// Julian day of a valid date of the years 1 to 9999, counting from 1970 by whole eras of 400 years.
qint64 julianDay(int y, int m, int d) {
    const int year = m <= 2 ? y - 1 : y;
    const int era = year / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return qint64(era) * 146097 + dayOfEra - 719468 + kJulianDayOf1970;
}

std::optional<QDate> dateAt(QStringView text) {
    if (text.size() < 10) return std::nullopt;
    // A run reads the few dates of its range again and again, in the slots' and punches' moments:
    // the last date read is kept with its text.
    constexpr size_t kDateBytes = 10 * sizeof(char16_t);
    thread_local std::array<char16_t, 10> lastText{};
    thread_local QDate lastDate;
    if (lastDate.isValid() && std::memcmp(text.utf16(), lastText.data(), kDateBytes) == 0) return lastDate;
    if (text[4] != u'-' || text[7] != u'-') return std::nullopt;
    const int y = digits(text, 0, 4), m = digits(text, 5, 2), d = digits(text, 8, 2);
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return std::nullopt;
    std::memcpy(lastText.data(), text.utf16(), kDateBytes);
    lastDate = QDate::fromJulianDay(julianDay(y, m, d));
    return lastDate;
}

void put(char16_t* out, int value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        out[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
}

// Year, month and day of a Julian day of the years 1 to 9999 (the inverse of julianDay).
void dateParts(qint64 julian, int& y, int& m, int& d) {
    const qint64 days = julian - kJulianDayOf1970 + 719468;
    const int era = int(days / 146097);
    const int dayOfEra = int(days - qint64(era) * 146097);
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int shiftedMonth = (5 * dayOfYear + 2) / 153;
    d = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    m = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    y = yearOfEra + era * 400 + (m <= 2 ? 1 : 0);
}

void putDate(char16_t* out, QDate day) {
    static const qint64 first = julianDay(1, 1, 1), last = julianDay(9999, 12, 31);
    int y = 0, m = 0, d = 0;
    const qint64 julian = day.toJulianDay();
    if (julian >= first && julian <= last)
        dateParts(julian, y, m, d);
    else
        day.getDate(&y, &m, &d);
    put(out, y, 4);
    out[4] = u'-';
    put(out + 5, m, 2);
    out[7] = u'-';
    put(out + 8, d, 2);
}

} // namespace

std::optional<QDate> parseDate(QStringView text) {
    if (text.size() > 10 && text[10] != u' ') return std::nullopt;
    return dateAt(text);
}

std::optional<Moment> parseMoment(QStringView text) {
    const auto day = dateAt(text);
    if (!day) return std::nullopt;
    if (text.size() == 10) return momentOf(*day, 0);
    if ((text.size() != 16 && text.size() != 19) || text[10] != u' ' || text[13] != u':') return std::nullopt;
    const int h = digits(text, 11, 2), mi = digits(text, 14, 2);
    int s = 0;
    if (text.size() == 19) {
        if (text[16] != u':') return std::nullopt;
        s = digits(text, 17, 2);
    }
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return std::nullopt;
    return momentOf(*day, h * 3600 + mi * 60 + s);
}

std::optional<int> parseTimeOfDay(QStringView text) {
    text = text.trimmed();
    const qsizetype colon = text.indexOf(u':');
    if (colon < 1 || colon > 2 || text.size() != colon + 3) return std::nullopt;
    const int h = digits(text, 0, int(colon)), m = digits(text, colon + 1, 2);
    if (h < 0 || h > 23 || m < 0 || m > 59) return std::nullopt;
    return h * 60 + m;
}

QString dateText(QDate day) {
    QString s(10, Qt::Uninitialized);
    putDate(reinterpret_cast<char16_t*>(s.data()), day);
    return s;
}

QString minuteText(QDate day, int minutesOfDay) {
    QString s(16, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(s.data());
    putDate(out, day);
    out[10] = u' ';
    put(out + 11, minutesOfDay / 60, 2);
    out[13] = u':';
    put(out + 14, minutesOfDay % 60, 2);
    return s;
}

QString punchText(const QString& stored) {
    if (stored.size() == 19 && stored.endsWith(QLatin1String(" 00:00:00"))) return stored.left(10);
    return stored;
}

QString secondText(Moment m) {
    const int sec = int(m % kSecondsPerDay);
    QString s(19, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(s.data());
    putDate(out, dateOf(m));
    out[10] = u' ';
    put(out + 11, sec / 3600, 2);
    out[13] = u':';
    put(out + 14, sec / 60 % 60, 2);
    out[16] = u':';
    put(out + 17, sec % 60, 2);
    return s;
}

QString timeText(int minutesOfDay) {
    QString s(5, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(s.data());
    put(out, minutesOfDay / 60, 2);
    out[2] = u':';
    put(out + 3, minutesOfDay % 60, 2);
    return s;
}

QString clockText(qint64 seconds) {
    if (seconds < 0) seconds = -seconds;
    const int sec = int(seconds % kSecondsPerDay);
    QString s(8, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(s.data());
    put(out, sec / 3600, 2);
    out[2] = u':';
    put(out + 3, sec / 60 % 60, 2);
    out[5] = u':';
    put(out + 6, sec % 60, 2);
    return s;
}

std::optional<qint64> parseClock(QStringView text) {
    text = text.trimmed();
    if (text.size() != 5 && text.size() != 8) return std::nullopt;
    if (text[2] != u':' || (text.size() == 8 && text[5] != u':')) return std::nullopt;
    const int h = digits(text, 0, 2), m = digits(text, 3, 2), s = text.size() == 8 ? digits(text, 6, 2) : 0;
    if (h < 0 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
    return qint64(h) * 3600 + m * 60 + s;
}

} // namespace rotaworks::calctime
