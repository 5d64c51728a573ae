// Corrects the punches an old-time-format terminal stored a day late in 2011 and 2012.
#include "records/OldDates.h"

#include "Database.h"
#include "SqlDialect.h"
#include "terminal/MachineInfo.h"

#include <QSqlError>
#include <QSqlQuery>
#include <utility>

namespace polldesk {

namespace {

// Both bounds are excluded; as moments, so that a punch at midnight of either day stays.
const QString kPeriodStart = QStringLiteral("2011-01-01 00:00:00");
const QString kPeriodEnd = QStringLiteral("2013-01-01 00:00:00");

bool fail(QSqlDatabase& db, const QSqlError& e, QString* error) {
    if (error) *error = tallydb::DbErrorText(e);
    db.rollback();
    return false;
}

const QString kPunchColumns =
    QStringLiteral("Userid, CheckTime, CheckType, Sensorid, WorkType, AttFlag, Checked");

// The punch columns as the set-aside table takes them: empty numbers as 0, the check mark as 0 or 1.
QString punchValues(const QString& checkTime) {
    return QStringLiteral("Userid, %1, CheckType, Sensorid, COALESCE(WorkType, 0), COALESCE(AttFlag, 0), "
                          "CASE WHEN COALESCE(Checked, 0) <> 0 THEN 1 ELSE 0 END")
        .arg(checkTime);
}

// The check time one day earlier, time of day kept, as wall-clock text (no time zone can move it);
// a date alone is its midnight.
QString dayBeforeSql(const QSqlDatabase& db) {
    if (tallydb::IsServerDatabase(db))
        return QStringLiteral(
            "to_char(CAST(CheckTime AS timestamp) - interval '1 day', 'YYYY-MM-DD HH24:MI:SS')");
    return QStringLiteral("COALESCE(strftime('%Y-%m-%d %H:%M:%S', CheckTime, '-1 day'), CheckTime)");
}

// Runs `sql` with the positional `values`.
bool run(QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error) {
    QSqlQuery q(db);
    if (q.prepare(sql)) {
        tallydb::BindValues(q, values);
        if (q.exec()) return true;
    }
    return fail(db, q.lastError(), error);
}

// Whether the punch that the set-aside row of `order` (the first, second or last by Logid) names is
// in Checkinout.
bool sampleStored(QSqlDatabase& db, const QString& client, const QString& order, int offset, bool* found,
                  QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(
            QStringLiteral("SELECT 1 FROM Checkinout c JOIN (SELECT Userid, CheckTime FROM T_Checkinout "
                           "WHERE Sensorid = ? ORDER BY Logid %1 LIMIT 1 OFFSET %2) s "
                           "ON c.Userid = s.Userid AND c.CheckTime = s.CheckTime")
                .arg(order)
                .arg(offset))) {
        if (error) *error = tallydb::DbErrorText(q.lastError());
        return false;
    }
    q.addBindValue(client);
    if (!q.exec()) {
        if (error) *error = tallydb::DbErrorText(q.lastError());
        return false;
    }
    *found = q.next();
    return true;
}

} // namespace

bool BackupOldDates(CoreHost& host, QString* error) {
    if (MachineInfo.NewTimeFormat) {
        MachineInfo.DatesChecked = 1;
        return true;
    }
    const QString client = QString::number(MachineInfo.ClientNumber);
    QSqlDatabase db = host.Database();
    // Until the rows are safely aside, this run downloads as a corrected terminal would.
    MachineInfo.DatesChecked = 1;
    {
        QSqlQuery q(db);
        if (!q.prepare(QStringLiteral("Select * from T_UpdateClient where Clientid=:Clientid"))) {
            if (error) *error = q.lastError().text();
            return false;
        }
        q.bindValue(QStringLiteral(":Clientid"), client);
        if (!q.exec()) {
            if (error) *error = q.lastError().text();
            return false;
        }
        if (q.next()) return true;
    }
    if (!db.transaction()) {
        if (error) *error = tallydb::DbErrorText(db);
        return false;
    }
    // The period's punches of this terminal move in two statements, however many there are.
    const QString period = QStringLiteral("Sensorid = ? AND CheckTime > ? AND CheckTime < ?");
    const QVariantList bounds = {client, kPeriodStart, kPeriodEnd};
    if (!run(db,
             QStringLiteral("INSERT INTO T_Checkinout (%1) SELECT %2 FROM Checkinout WHERE %3 ORDER BY Logid")
                 .arg(kPunchColumns, punchValues(QStringLiteral("CheckTime")), period),
             bounds, error) ||
        !run(db, QStringLiteral("DELETE FROM Checkinout WHERE ") + period, bounds, error))
        return false;
    if (!db.commit()) return fail(db, tallydb::DbLastError(db), error);
    MachineInfo.DatesChecked = 0;
    return true;
}

bool RestoreOldDates(CoreHost& host, bool compare, QString* error) {
    host.AppendInfo(QStringLiteral("..."));
    const QString client = QString::number(MachineInfo.ClientNumber);
    QSqlDatabase db = host.Database();
    if (!db.transaction()) {
        if (error) *error = tallydb::DbErrorText(db);
        return false;
    }
    qint64 count = 0;
    {
        QSqlQuery q(db);
        if (!q.prepare(QStringLiteral("SELECT count(*) FROM T_Checkinout WHERE Sensorid = ?")))
            return fail(db, q.lastError(), error);
        q.addBindValue(client);
        if (!q.exec() || !q.next()) return fail(db, q.lastError(), error);
        count = q.value(0).toLongLong();
    }
    if (count > 0) {
        // Two or three of three samples missing from the fresh download: the set-aside dates were
        // a day late.
        int missing = 3;
        if (compare) {
            missing = 0;
            const std::pair<const char*, int> samples[] = {{"", 0}, {"", count > 1 ? 1 : 0}, {"DESC", 0}};
            for (const auto& [order, offset] : samples) {
                bool found = false;
                if (!sampleStored(db, client, QString::fromLatin1(order), offset, &found, error)) {
                    db.rollback();
                    return false;
                }
                missing += found ? 0 : 1;
            }
        }
        // A punch the fresh download brought again is there already: it is skipped. Both
        // statements are set-based: their time does not grow with round trips per punch.
        const QString time = missing >= 2 ? dayBeforeSql(db) : QStringLiteral("CheckTime");
        if (!run(db,
                 tallydb::InsertIgnoringDuplicates(
                     QStringLiteral(
                         "INSERT INTO Checkinout (%1) SELECT %2 FROM T_Checkinout WHERE Sensorid = ? "
                         "ORDER BY Logid")
                         .arg(kPunchColumns, punchValues(time))),
                 {client}, error) ||
            !run(db, QStringLiteral("DELETE FROM T_Checkinout WHERE Sensorid = ?"), {client}, error))
            return false;
    }
    QSqlQuery mark(db);
    if (!mark.prepare(tallydb::InsertIgnoringDuplicates(
            QStringLiteral("Insert into T_UpdateClient(Clientid) values(:Clientid)"))))
        return fail(db, mark.lastError(), error);
    mark.bindValue(QStringLiteral(":Clientid"), client);
    if (tallydb::ExecInsert(mark) == tallydb::InsertOutcome::Failed) return fail(db, mark.lastError(), error);
    if (!db.commit()) return fail(db, tallydb::DbLastError(db), error);
    return true;
}

} // namespace polldesk
