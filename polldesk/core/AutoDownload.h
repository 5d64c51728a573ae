#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace polldesk {

// The scheduled download: up to five times of day in `BasePara.DownRecTime` ("HH:MM" joined by one
// separator character), switched on by `BasePara.IsAutoDownRec`.

// The next moment a scheduled download is due after `now`: the earliest listed time of day that
// is later than now (a time equal to now has passed), else the earliest time tomorrow. None when
// the text is not one to five times (length 5, 11, 17, 23 or 29) or any of them is no time of day.
std::optional<QDateTime> NextDownTime(const QString& downRecTime, const QDateTime& now);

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
