// Reads and writes the shift assignments of employees in Usershift.
#include "schedules/ShiftAssign.h"

#include "DateText.h"
#include "database/DbTransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <vector>

namespace rotaworks {

namespace {

// Writes Usershift through prepared statements with values bound by position, and reports a failed
// statement as false with the driver's text. Adding and deleting are single statements; copying
// first reads the source's rows into memory and then rewrites all targets inside one transaction.
bool fail(const QSqlQuery& q, QString* error) {
    if (error) *error = q.lastError().text();
    return false;
}

} // namespace

// For 2024-03-15 this gives 2024-03-01 to 2025-03-01; when a 29 February lies between, as from
// 2023-03-01, the end is 2024-02-29.
void DefaultAssignRange(const QDate& today, QDate* from, QDate* to) {
    *from = QDate(today.year(), today.month(), 1);
    *to = from->addDays(365);
}

bool AddAssignment(QSqlDatabase& db, const QString& userid, int schid, const QDate& from, const QDate& to,
                   QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(
            QStringLiteral("INSERT INTO Usershift (Userid, Schid, BeginDate, EndDate) VALUES (?, ?, ?, ?)")))
        return fail(q, error);
    q.addBindValue(userid);
    q.addBindValue(schid);
    q.addBindValue(platform::DateText(from));
    q.addBindValue(platform::DateText(to));
    return q.exec() || fail(q, error);
}

// A key that matches no row still counts as success, since the statement itself ran.
bool DeleteAssignment(QSqlDatabase& db, qint64 rowKey, QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("DELETE FROM Usershift WHERE rowid = ?"))) return fail(q, error);
    q.addBindValue(rowKey);
    return q.exec() || fail(q, error);
}

bool CopyAssignments(QSqlDatabase& db, const QString& source, const QStringList& targets,
                     const std::function<void(int)>& progress, QString* error) {
    struct Row {
        QVariant Schid, BeginDate, EndDate;
    };
    // A source without assignments leaves this empty, and the targets then lose theirs without
    // receiving new ones.
    std::vector<Row> rows;
    QSqlQuery read(db);
    if (!read.prepare(QStringLiteral(
            "SELECT Schid, BeginDate, EndDate FROM Usershift WHERE Userid = ? ORDER BY rowid")))
        return fail(read, error);
    read.addBindValue(source);
    if (!read.exec()) return fail(read, error);
    while (read.next())
        rows.push_back({read.value(0), read.value(1), read.value(2)});

    QSqlQuery del(db);
    QSqlQuery ins(db);
    TDbTransaction tx(db);
    if (!tx.begun(error)) return false;
    if (!del.prepare(QStringLiteral("DELETE FROM Usershift WHERE Userid = ?"))) return fail(del, error);
    if (!ins.prepare(
            QStringLiteral("INSERT INTO Usershift (Userid, Schid, BeginDate, EndDate) VALUES (?, ?, ?, ?)")))
        return fail(ins, error);
    for (int i = 0; i < targets.size(); ++i) {
        // Called for the source too, so the progress runs through every index of `targets`.
        if (progress) progress(i);
        const QString& userid = targets[i];
        // The source's own rows are already as they should be.
        if (userid.compare(source, Qt::CaseInsensitive) == 0) continue;
        // Deleting before inserting also makes a repeated target harmless: its second turn
        // replaces the first copy instead of doubling it. Binding starts again at the first
        // placeholder after each exec.
        del.addBindValue(userid);
        if (!del.exec()) return fail(del, error);
        for (const Row& r : rows) {
            ins.addBindValue(userid);
            ins.addBindValue(r.Schid);
            ins.addBindValue(r.BeginDate);
            ins.addBindValue(r.EndDate);
            if (!ins.exec()) return fail(ins, error);
        }
    }
    return tx.commit(error);
}

} // namespace rotaworks
