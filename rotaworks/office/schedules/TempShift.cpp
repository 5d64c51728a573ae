// Reads and writes the temporary shifts that replace an employee's regular ones on their days.
#include "schedules/TempShift.h"

#include "DateText.h"
#include "database/DbTransaction.h"
#include "input/DeptTree.h"

#include <QSqlError>
#include <QSqlQuery>

namespace rotaworks {

namespace {

// Replaces or removes the UserTempshift rows of several employees over a date range, and builds
// the employee queries for a department choice. Both writers refuse an empty range before touching
// the database, then run prepared statements employee by employee in one transaction, which is
// committed only after the last one. The query builders touch no database: they return the SQL
// text with its named parameters for the caller to run.
bool fail(const QSqlQuery& q, QString* error) {
    if (error) *error = q.lastError().text();
    return false;
}

// True means refused. An invalid date is refused like a reversed range, while a single day, with
// both dates equal, is accepted.
bool emptyRange(const QDate& SDate, const QDate& EDate, QString* error) {
    if (SDate.isValid() && EDate.isValid() && SDate <= EDate) return false;
    if (error) *error = QStringLiteral("empty date range");
    return true;
}

} // namespace

bool SaveTempShifts(QSqlDatabase& db, const QStringList& userids, const QDate& SDate, const QDate& EDate,
                    const std::vector<DaySlots>& days, const std::function<void(int)>& progress,
                    QString* error) {
    if (emptyRange(SDate, EDate, error)) return false;
    QSqlQuery del(db);
    QSqlQuery find(db);
    QSqlQuery ins(db);
    TDbTransaction tx(db);
    if (!tx.begun(error)) return false;
    if (!del.prepare(
            QStringLiteral("DELETE FROM UserTempshift WHERE Userid = ? AND Workdate BETWEEN ? AND ?")))
        return fail(del, error);
    if (!find.prepare(QStringLiteral("SELECT Timeid FROM TimeTable WHERE Timename = ? ORDER BY Timeid")))
        return fail(find, error);
    if (!ins.prepare(QStringLiteral(
            "INSERT INTO UserTempshift (Userid, Timeid, Workdate, Isovertime) VALUES (?, ?, ?, 0)")))
        return fail(ins, error);
    // The shorter of range and `days` decides how many days are written, but the deletion covers
    // the whole range. With 1 to 5 May and three entries, 1 to 3 May get new rows and 4 and 5 May
    // end without temporary shifts; entries beyond the range are ignored.
    const qint64 dayCount = std::min<qint64>(SDate.daysTo(EDate) + 1, static_cast<qint64>(days.size()));
    for (int i = 0; i < userids.size(); ++i) {
        if (progress) progress(i);
        const QString& userid = userids[i];
        del.addBindValue(userid);
        del.addBindValue(platform::DateText(SDate));
        del.addBindValue(platform::DateText(EDate));
        if (!del.exec()) return fail(del, error);
        for (qint64 d = 0; d < dayCount; ++d) {
            const QString workdate = platform::DateText(SDate.addDays(d));
            QList<int> ids;
            for (const QString& name : days[static_cast<size_t>(d)]) {
                if (name.isEmpty()) continue;
                find.addBindValue(name);
                if (!find.exec()) return fail(find, error);
                // An unknown name still yields a row, with 0, so the day is not mistaken for one
                // without names. A name given twice yields two rows.
                ids << (find.next() ? find.value(0).toInt() : 0);
                // Ends the read after the first match, so the statement can be run again for the
                // next name.
                find.finish();
            }
            // Reached when the day has no slots or only empty names; the -1 row keeps the day
            // covered, where no row at all would let the regular shifts apply.
            if (ids.isEmpty()) ids << -1;
            for (int timeid : ids) {
                ins.addBindValue(userid);
                ins.addBindValue(timeid);
                ins.addBindValue(workdate);
                if (!ins.exec()) return fail(ins, error);
            }
        }
    }
    return tx.commit(error);
}

bool DeleteTempShifts(QSqlDatabase& db, const QStringList& userids, const QDate& SDate, const QDate& EDate,
                      const std::function<void(int)>& progress, QString* error) {
    if (emptyRange(SDate, EDate, error)) return false;
    QSqlQuery del(db);
    TDbTransaction tx(db);
    if (!tx.begun(error)) return false;
    if (!del.prepare(
            QStringLiteral("DELETE FROM UserTempshift WHERE Userid = ? AND Workdate >= ? AND Workdate <= ?")))
        return fail(del, error);
    for (int i = 0; i < userids.size(); ++i) {
        if (progress) progress(i);
        del.addBindValue(userids[i]);
        del.addBindValue(platform::DateText(SDate));
        del.addBindValue(platform::DateText(EDate));
        // An employee without rows in the range is no failure; the loop goes on.
        if (!del.exec()) return fail(del, error);
    }
    return tx.commit(error);
}

Statement DeptEmployees(const QString& deptIds) {
    return {QStringLiteral("Select * from Userinfo where %1")
                .arg(DeptScopeCondition(QStringLiteral("Userinfo.Deptid"), deptIds)),
            {}};
}

Statement SearchEmployees(const QString& text, const QString& deptIds) {
    Statement s = DeptEmployees(deptIds);
    if (text.isEmpty()) return s;
    // The parentheses keep the alternatives inside the department condition; without them a
    // matching name from another department would be found too.
    s.sql += QStringLiteral(" and (Userid = :Userid or Name like :Pattern1 or Telephone like :Pattern2 or "
                            "Duty like :Pattern3)");
    // The text "12" becomes "%12%" and finds a telephone containing 12, while the employee number
    // must equal "12" exactly.
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
    s.params = {{QStringLiteral(":Userid"), text},
                {QStringLiteral(":Pattern1"), pattern},
                {QStringLiteral(":Pattern2"), pattern},
                {QStringLiteral(":Pattern3"), pattern}};
    return s;
}

} // namespace rotaworks
