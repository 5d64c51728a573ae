// Reads the scheduled download times from BasePara and works out when the next one is due.
#include "records/AutoDownload.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace polldesk {

namespace {
// "HH:mm" takes five characters and each further time adds a separator, so n times make a text of
// 6n - 1 characters.
constexpr int kTimeLength = 5;
constexpr int kMaxTimes = 5;
} // namespace

TDownTimes ReadDownTimes(const QString& downRecTime) {
    TDownTimes out;
    const qsizetype length = downRecTime.size();
    // One time, then each further one after its separator character.
    const qsizetype count = (length + 1) / (kTimeLength + 1);
    // Adding one for the separator the last time lacks makes the length divide evenly: 11
    // characters give 12 / 6 = 2 times, while 12 leave a remainder of 1. An empty text also fails
    // here, but returns both lists empty instead of counting as unreadable.
    if ((length + 1) % (kTimeLength + 1) != 0 || count < 1 || count > kMaxTimes) {
        if (!downRecTime.isEmpty()) out.unreadable << downRecTime;
        return out;
    }
    for (qsizetype i = 0; i < count; ++i) {
        // Pieces start at 0, 6, 12 and so on; the separator between them is stepped over
        // unchecked, so its character does not matter.
        const QString piece = downRecTime.mid(i * (kTimeLength + 1), kTimeLength);
        const QTime t = QTime::fromString(piece, QStringLiteral("HH:mm"));
        if (t.isValid())
            out.times << t;
        else
            out.unreadable << piece;
    }
    return out;
}

std::optional<QDateTime> NextDownTime(const QList<QTime>& times, const QDateTime& now) {
    if (times.isEmpty()) return std::nullopt;
    // Dereferencing the result relies on the empty list having returned above.
    const QTime earliest = *std::min_element(times.begin(), times.end());
    std::optional<QTime> earliestLater;
    // The list need not be sorted, so every time is compared. With 18:00, 08:00 and 12:00, a `now`
    // of exactly 12:00 gives 18:00 today, and 18:00 gives 08:00 tomorrow.
    for (const QTime& t : times)
        if (t > now.time() && (!earliestLater || t < *earliestLater)) earliestLater = t;
    if (earliestLater) return QDateTime(now.date(), *earliestLater);
    return QDateTime(now.date().addDays(1), earliest);
}

DownloadDue CheckDownloadDue(const QDateTime& due, const QDateTime& now) {
    if (!due.isValid() || now < due) return DownloadDue::NotYet;
    // Armed for 23:59, a first check at 00:00:01 gives Missed, but one for 12:00 checked at 12:03
    // is still Due.
    return now.date() == due.date() ? DownloadDue::Due : DownloadDue::Missed;
}

bool ReadAutoDownSetting(QSqlDatabase db, TAutoDownSetting* out, QString* error) {
    *out = TAutoDownSetting{};
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT IsAutoDownRec, DownRecTime FROM BasePara ORDER BY rowid LIMIT 1"))) {
        if (error) *error = q.lastError().text();
        return false;
    }
    // An empty table is no error: `exists` stays false and the defaults stand.
    if (!q.next()) return true;
    out->exists = true;
    out->IsAutoDownRec = q.value(0).toInt() != 0;
    out->DownRecTime = q.value(1).toString();
    return true;
}

bool WriteAutoDownSetting(QSqlDatabase db, bool isAuto, const QString& downRecTime, const QString& company,
                          QString* error) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT rowid FROM BasePara ORDER BY rowid LIMIT 1"))) {
        if (error) *error = q.lastError().text();
        return false;
    }
    const bool update = q.next();
    // A second query, because `q` must stay on its row until the rowid is bound below.
    QSqlQuery w(db);
    if (!w.prepare(update
                       ? QStringLiteral("UPDATE BasePara SET IsAutoDownRec = :IsAutoDownRec, DownRecTime = "
                                        ":DownRecTime WHERE rowid = :row")
                       : QStringLiteral("INSERT INTO BasePara (Company, IsAutoDownRec, DownRecTime) "
                                        "VALUES (:Company, :IsAutoDownRec, :DownRecTime)"))) {
        if (error) *error = w.lastError().text();
        return false;
    }
    if (update)
        w.bindValue(QStringLiteral(":row"), q.value(0));
    else
        w.bindValue(QStringLiteral(":Company"), company);
    w.bindValue(QStringLiteral(":IsAutoDownRec"), isAuto ? 1 : 0);
    w.bindValue(QStringLiteral(":DownRecTime"), downRecTime);
    if (!w.exec()) {
        if (error) *error = w.lastError().text();
        return false;
    }
    return true;
}

} // namespace polldesk
