// Dates, moments and times of day of the calculation, read from and written to their stored texts.
#pragma once

// Dates and moments of the calculation. The database and the work tables hold them as text
// ("yyyy-MM-dd", "yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss", times of day "HH:mm"); comparisons and
// differences work on whole seconds of wall-clock time, so no floating day fraction can misjudge a
// bound. Wall-clock time has no time zone here: a day is always 86400 seconds, as in the stored texts.

#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>

namespace rotaworks::calctime {

// Seconds of wall-clock time since the start of Julian day 0.
using Moment = qint64;

constexpr qint64 kSecondsPerDay = 86400;

inline Moment momentOf(QDate day, int secondsOfDay) {
    return day.toJulianDay() * kSecondsPerDay + secondsOfDay;
}
inline QDate dateOf(Moment m) {
    return QDate::fromJulianDay(m / kSecondsPerDay);
}

// "yyyy-MM-dd"; a time part after a blank is ignored. Empty when the text is no valid date.
std::optional<QDate> parseDate(QStringView text);

// "yyyy-MM-dd", "yyyy-MM-dd HH:mm" or "yyyy-MM-dd HH:mm:ss". Empty when the text is no valid moment.
std::optional<Moment> parseMoment(QStringView text);

// A time of day "HH:mm" (the hour may have one digit or a leading blank) in minutes from midnight.
// Empty when the text is none (an untouched time field "  :  " included).
std::optional<int> parseTimeOfDay(QStringView text);

QString dateText(QDate day);                     // "yyyy-MM-dd"
QString minuteText(QDate day, int minutesOfDay); // "yyyy-MM-dd HH:mm"
QString secondText(Moment m);                    // "yyyy-MM-dd HH:mm:ss"
QString timeText(int minutesOfDay);              // "HH:mm"

// A stored punch "yyyy-MM-dd HH:mm:ss" as grids and reports show it: a punch at exactly midnight is
// its date alone. Any other text stays as it is.
QString punchText(const QString& stored);

// A length of time as "HH:mm:ss" with whole days dropped (90000 s gives "01:00:00"); a negative length
// is written as its size.
QString clockText(qint64 seconds);
// "HH:mm:ss" (or "HH:mm") back into seconds; empty when the text is none.
std::optional<qint64> parseClock(QStringView text);

} // namespace rotaworks::calctime
