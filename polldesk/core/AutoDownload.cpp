/*
 * Works out when the scheduled download runs next, tells whether an armed moment has come, and
 * loads and saves the schedule in BasePara. The time list travels as plain text through the read
 * and write functions, and only NextDownTime checks it. Its result is the due moment that
 * CheckDownloadDue compares with the clock. Both database functions use the row with the lowest
 * rowid and fill the error text only when the caller passes one.
 */
#include "AutoDownload.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

namespace polldesk {

namespace {
constexpr int kTimeLength = 5;
constexpr int kMaxTimes = 5;

std::optional<QTime> parseTime(const QString& text) {
    const QTime t = QTime::fromString(text, QStringLiteral("HH:mm"));
    if (!t.isValid()) return std::nullopt;
    return t;
}
} // namespace

std::optional<QDateTime> NextDownTime(const QString& downRecTime, const QDateTime& now) {
    // Each time takes six characters with its separator, and the last has none: length 11 gives 12
    // / 6 = 2 times. Empty text fails, since 1 is no multiple of 6.
    const qsizetype length = downRecTime.size();
    // One time, then each further one after its separator character.
    if ((length + 1) % (kTimeLength + 1) != 0) return std::nullopt;
    const int count = static_cast<int>((length + 1) / (kTimeLength + 1));
    if (count < 1 || count > kMaxTimes) return std::nullopt;

    std::optional<QTime> earliest;
    std::optional<QTime> earliestLater;
    for (int i = 0; i < count; ++i) {
        const auto t = parseTime(downRecTime.mid(i * (kTimeLength + 1), kTimeLength));
        if (!t) return std::nullopt;
        if (!earliest || *t < *earliest) earliest = t;
        // With 08:00 and 18:00 listed, 12:00 gives 18:00 today, while 18:00 sharp gives 08:00
        // tomorrow.
        if (*t > now.time() && (!earliestLater || *t < *earliestLater)) earliestLater = t;
    }
    if (earliestLater) return QDateTime(now.date(), *earliestLater);
    return QDateTime(now.date().addDays(1), *earliest);
}

DownloadDue CheckDownloadDue(const QDateTime& due, const QDateTime& now) {
    if (!due.isValid() || now < due) return DownloadDue::NotYet;
    // A download due at 23:59 and first checked at 00:00 counts as missed.
    return now.date() == due.date() ? DownloadDue::Due : DownloadDue::Missed;
}

bool ReadAutoDownSetting(QSqlDatabase db, TAutoDownSetting* out, QString* error) {
    *out = TAutoDownSetting{};
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT IsAutoDownRec, DownRecTime FROM BasePara ORDER BY rowid LIMIT 1"))) {
        if (error) *error = q.lastError().text();
        return false;
    }
    // An empty table is no error: the result is true, with exists left false and the defaults
    // kept.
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
    QSqlQuery w(db);
    // Both statements use the same names for the two schedule values, so these are bound once
    // below; only the row or the company differs.
    if (q.next()) {
        w.prepare(QStringLiteral("UPDATE BasePara SET IsAutoDownRec = :IsAutoDownRec, DownRecTime = "
                                 ":DownRecTime WHERE rowid = :row"));
        w.bindValue(QStringLiteral(":row"), q.value(0));
    } else {
        w.prepare(QStringLiteral("INSERT INTO BasePara (Company, IsAutoDownRec, DownRecTime) "
                                 "VALUES (:Company, :IsAutoDownRec, :DownRecTime)"));
        w.bindValue(QStringLiteral(":Company"), company);
    }
    w.bindValue(QStringLiteral(":IsAutoDownRec"), isAuto ? 1 : 0);
    w.bindValue(QStringLiteral(":DownRecTime"), downRecTime);
    if (!w.exec()) {
        if (error) *error = w.lastError().text();
        return false;
    }
    return true;
}

} // namespace polldesk
