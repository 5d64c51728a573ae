/*
 * Converts between fixed-layout texts and dates, moments, minutes of the day and seconds by
 * reading and writing digits at set positions, independent of any locale. The parsers return
 * nullopt for a text that departs from the layout or its ranges. The writers check nothing and
 * rely on the caller for values that fit. Both directions rest on the same few digit helpers.
 */
#include "CalcTime.h"

namespace rotaworks::calctime {

namespace {

// Reads `count` decimal digits at `pos`; -1 when one of them is not a digit.
int digits(QStringView text, qsizetype pos, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[pos + i].unicode();
        // Only ASCII digits pass. The index is not checked here, so callers test the length first.
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

std::optional<QDate> dateAt(QStringView text) {
    // The length test comes first because it makes positions 4 and 7 readable. Longer text passes;
    // what follows the date is the caller's to check.
    if (text.size() < 10 || text[4] != u'-' || text[7] != u'-') return std::nullopt;
    const int y = digits(text, 0, 4), m = digits(text, 5, 2), d = digits(text, 8, 2);
    if (y < 0 || m < 0 || d < 0 || !QDate::isValid(y, m, d)) return std::nullopt;
    return QDate(y, m, d);
}

void put(char16_t* out, int value, int count) {
    // Fills from the right and pads with zeros: 7 in two places gives "07".
    for (int i = count - 1; i >= 0; --i) {
        out[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
}

void putDate(char16_t* out, QDate day) {
    int y = 0, m = 0, d = 0;
    day.getDate(&y, &m, &d);
    put(out, y, 4);
    out[4] = u'-';
    put(out + 5, m, 2);
    out[7] = u'-';
    put(out + 8, d, 2);
}

} // namespace

std::optional<QDate> parseDate(QStringView text) {
    // A date may be followed by a blank and anything at all, so a full date and time also yields
    // its date.
    if (text.size() > 10 && text[10] != u' ') return std::nullopt;
    return dateAt(text);
}

std::optional<Moment> parseMoment(QStringView text) {
    const auto day = dateAt(text);
    if (!day) return std::nullopt;
    if (text.size() == 10) return momentOf(*day, 0);
    // Only lengths 16 (to the minute) and 19 (to the second) remain; without seconds they count as
    // 0.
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
    // One or two hour digits and exactly two minute digits: "8:05" has its colon at 1 and length
    // 4, and gives 485.
    if (colon < 1 || colon > 2 || text.size() != colon + 3) return std::nullopt;
    const int h = digits(text, 0, int(colon)), m = digits(text, colon + 1, 2);
    if (h < 0 || h > 23 || m < 0 || m > 59) return std::nullopt;
    return h * 60 + m;
}

QString dateText(QDate day) {
    // The buffer starts uninitialized, so every one of its positions must be written.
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

QString secondText(Moment m) {
    // Splits the moment into day and second of the day: second 30615 reads 08:30:15.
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
    // The sign is dropped, then whole days: -90 gives "00:01:30" and 90061 gives "01:01:01".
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
    // Hours have no upper limit but their two digits, so "30:00" gives 108000.
    if (h < 0 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
    return qint64(h) * 3600 + m * 60 + s;
}

} // namespace rotaworks::calctime
