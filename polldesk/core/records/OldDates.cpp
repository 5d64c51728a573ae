// Corrects the punches an old-time-format terminal stored a day late in 2011 and 2012.
#include "records/OldDates.h"

#include "Database.h"
#include "DateText.h"
#include "SqlDialect.h"
#include "terminal/MachineInfo.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <functional>
#include <vector>

namespace polldesk {

namespace {

// Both bounds are excluded; as moments, so that a punch at midnight of either day stays.
const QString kPeriodStart = QStringLiteral("2011-01-01 00:00:00");
const QString kPeriodEnd = QStringLiteral("2013-01-01 00:00:00");

struct PunchRow {
    qint64 Logid = 0;
    QString Userid;
    QString CheckTime;
    QString CheckType;
    QString Sensorid;
    int WorkType = 0;
    int AttFlag = 0;
    int Checked = 0;
};

bool fail(QSqlDatabase& db, const QSqlError& e, QString* error) {
    if (error) *error = e.text();
    db.rollback();
    return false;
}

std::vector<PunchRow> readRows(QSqlQuery& q) {
    std::vector<PunchRow> rows;
    while (q.next()) {
        PunchRow r;
        r.Logid = q.value(QStringLiteral("Logid")).toLongLong();
        r.Userid = q.value(QStringLiteral("Userid")).toString();
        r.CheckTime = q.value(QStringLiteral("CheckTime")).toString();
        r.CheckType = q.value(QStringLiteral("CheckType")).toString();
        r.Sensorid = q.value(QStringLiteral("Sensorid")).toString();
        // Empty numeric columns count as 0, as the set-aside table does not take them empty.
        r.WorkType = q.value(QStringLiteral("WorkType")).toInt();
        r.AttFlag = q.value(QStringLiteral("AttFlag")).toInt();
        r.Checked = q.value(QStringLiteral("Checked")).toBool() ? 1 : 0;
        rows.push_back(r);
    }
    return rows;
}

// Inserts `rows` into `table`, each at the check time `timeOf` gives it: into Checkinout a punch
// that is stored already is skipped; the set-aside table has no unique key but its counter, so every
// row goes in there.
bool insertRows(QSqlDatabase& db, const QString& table, const std::vector<PunchRow>& rows,
                const std::function<QString(const PunchRow&)>& timeOf, QString* error) {
    const QStringList columns = {QStringLiteral("Userid"),   QStringLiteral("CheckTime"), QStringLiteral("CheckType"),
                                 QStringLiteral("Sensorid"), QStringLiteral("WorkType"),  QStringLiteral("AttFlag"),
                                 QStringLiteral("Checked")};
    std::vector<QVariantList> values;
    values.reserve(rows.size());
    for (const PunchRow& r : rows)
        values.push_back({r.Userid, timeOf(r), r.CheckType, r.Sensorid, r.WorkType, r.AttFlag, r.Checked});
    platform::DuplicateSkippingInsert insert(db, table, columns,
                                             {QStringLiteral("Userid"), QStringLiteral("CheckTime")});
    std::vector<bool> added;
    QSqlError failure;
    return insert.Insert(values, &added, &failure) || fail(db, failure, error);
}

// Deletes the rows of `table` that `rows` name by Logid, a few hundred to a statement.
bool deleteByLogid(QSqlDatabase& db, const QString& table, const std::vector<PunchRow>& rows,
                   QString* error) {
    constexpr size_t kPerStatement = 500;
    QSqlQuery del(db);
    size_t prepared = 0; // the Logids the prepared statement takes
    for (size_t from = 0; from < rows.size(); from += kPerStatement) {
        const size_t count = std::min(kPerStatement, rows.size() - from);
        if (count != prepared) {
            const QString logids = QStringList(qsizetype(count), QStringLiteral("?")).join(QLatin1Char(','));
            if (!del.prepare(QStringLiteral("Delete from %1 where Logid in (%2)").arg(table, logids)))
                return fail(db, del.lastError(), error);
            prepared = count;
        }
        for (size_t i = 0; i < count; ++i)
            del.bindValue(int(i), rows[from + i].Logid);
        if (!del.exec()) return fail(db, del.lastError(), error);
    }
    return true;
}

// The moment one day earlier, time of day kept (as wall-clock text: no time zone can move it).
QString dayBefore(const QString& moment) {
    const QDate date = platform::ParseDateText(moment);
    if (!date.isValid()) return moment;
    const QString time = moment.trimmed().mid(11);
    return platform::DateText(date.addDays(-1)) + QLatin1Char(' ') +
           (time.isEmpty() ? QStringLiteral("00:00:00") : time);
}

bool isStored(QSqlDatabase& db, const PunchRow& r, bool* found, QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(
            QStringLiteral("select * from Checkinout where userid=:userid and checktime=:checktime"))) {
        if (error) *error = q.lastError().text();
        return false;
    }
    q.bindValue(QStringLiteral(":userid"), r.Userid);
    q.bindValue(QStringLiteral(":checktime"), r.CheckTime);
    if (!q.exec()) {
        if (error) *error = q.lastError().text();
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
        if (error) *error = db.lastError().text();
        return false;
    }
    std::vector<PunchRow> rows;
    {
        QSqlQuery q(db);
        if (!q.prepare(QStringLiteral(
                "Select * from Checkinout where Sensorid=:Sensorid and Checktime>:Checktime1 and "
                "Checktime<:Checktime2 order by Logid")))
            return fail(db, q.lastError(), error);
        q.bindValue(QStringLiteral(":Sensorid"), client);
        q.bindValue(QStringLiteral(":Checktime1"), kPeriodStart);
        q.bindValue(QStringLiteral(":Checktime2"), kPeriodEnd);
        if (!q.exec()) return fail(db, q.lastError(), error);
        rows = readRows(q);
    }
    if (!insertRows(db, QStringLiteral("T_Checkinout"), rows, [](const PunchRow& r) { return r.CheckTime; }, error))
        return false;
    if (!deleteByLogid(db, QStringLiteral("Checkinout"), rows, error)) return false;
    if (!db.commit()) return fail(db, db.lastError(), error);
    MachineInfo.DatesChecked = 0;
    return true;
}

bool RestoreOldDates(CoreHost& host, bool compare, QString* error) {
    host.AppendInfo(QStringLiteral("..."));
    const QString client = QString::number(MachineInfo.ClientNumber);
    QSqlDatabase db = host.Database();
    if (!db.transaction()) {
        if (error) *error = db.lastError().text();
        return false;
    }
    std::vector<PunchRow> rows;
    {
        QSqlQuery q(db);
        if (!q.prepare(QStringLiteral("Select * from T_Checkinout where Sensorid=:Sensorid order by Logid")))
            return fail(db, q.lastError(), error);
        q.bindValue(QStringLiteral(":Sensorid"), client);
        if (!q.exec()) return fail(db, q.lastError(), error);
        rows = readRows(q);
    }
    if (!rows.empty()) {
        // Two or three of three samples missing from the fresh download: the set-aside dates were
        // a day late.
        int missing = 3;
        if (compare) {
            missing = 0;
            const size_t second = rows.size() > 1 ? 1 : 0;
            for (const size_t i : {size_t(0), second, rows.size() - 1}) {
                bool found = false;
                if (!isStored(db, rows[i], &found, error)) {
                    db.rollback();
                    return false;
                }
                missing += found ? 0 : 1;
            }
        }
        // A punch the fresh download brought again is there already: it is skipped.
        const auto timeOf = [&](const PunchRow& r) { return missing >= 2 ? dayBefore(r.CheckTime) : r.CheckTime; };
        if (!insertRows(db, QStringLiteral("Checkinout"), rows, timeOf, error)) return false;
        if (!deleteByLogid(db, QStringLiteral("T_Checkinout"), rows, error)) return false;
    }
    QSqlQuery mark(db);
    if (!mark.prepare(platform::InsertIgnoringDuplicates(
            QStringLiteral("Insert into T_UpdateClient(Clientid) values(:Clientid)"))))
        return fail(db, mark.lastError(), error);
    mark.bindValue(QStringLiteral(":Clientid"), client);
    if (platform::ExecInsert(mark) == platform::InsertOutcome::Failed)
        return fail(db, mark.lastError(), error);
    if (!db.commit()) return fail(db, db.lastError(), error);
    return true;
}

} // namespace polldesk
