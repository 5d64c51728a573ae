// Reads the scheduled download times from BasePara and works out when the next one is due.
#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

namespace polldesk {

// The scheduled download: up to five times of day in `BasePara.DownRecTime` ("HH:MM" joined by one
// separator character), switched on by `BasePara.IsAutoDownRec`.

// The times of day a `DownRecTime` text lists, in list order, and the pieces of it that are no time
// of day: those are skipped, the others still count. A text whose length fits no list of one to five
// times (5, 11, 17, 23 or 29) lists no time and is unreadable as a whole.
struct TDownTimes {
    QList<QTime> times;
    QStringList unreadable;
};
TDownTimes ReadDownTimes(const QString& downRecTime);

// The next moment a scheduled download is due after `now`: the earliest of `times` that is later
// than now (a time equal to now has passed), else the earliest time tomorrow. None without a time.
std::optional<QDateTime> NextDownTime(const QList<QTime>& times, const QDateTime& now);

// Whether a download armed for `due` is to run at `now`: not yet, now (the clock has passed it on
// its own day, also when the exact second went by without a tick), or missed (its day is over:
// the schedule is armed again without running).
enum class DownloadDue { NotYet, Due, Missed };
DownloadDue CheckDownloadDue(const QDateTime& due, const QDateTime& now);

// The first row of `BasePara` as the schedule sees it.
struct TAutoDownSetting {
    bool exists = false; // the table has a row
    bool IsAutoDownRec = false;
    QString DownRecTime;
};
bool ReadAutoDownSetting(QSqlDatabase db, TAutoDownSetting* out, QString* error);
// Writes both columns into the first row, or inserts a row named `company` when there is none.
bool WriteAutoDownSetting(QSqlDatabase db, bool isAuto, const QString& downRecTime, const QString& company,
                          QString* error);

} // namespace polldesk
