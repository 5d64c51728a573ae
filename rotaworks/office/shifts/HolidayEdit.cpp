// Reads and writes the rows of Holiday, named runs of days off for every employee.
#include "shifts/HolidayEdit.h"

#include "DateText.h"

#include <QSqlError>
#include <QSqlQuery>

namespace rotaworks {

// Stores and deletes Holiday rows and lists the dates one covers. A row holds only the first day
// and a length, so the single dates are worked out by HolidayDays and not stored. Each write is
// one statement, with 0 as the id of a row still to be inserted.
bool SaveHoliday(QSqlDatabase& db, int holidayid, const HolidayFields& f, int* savedId, QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(
            holidayid == 0
                ? QStringLiteral("INSERT INTO Holiday (Name, BDate, Days) VALUES (?, ?, ?)")
                : QStringLiteral("UPDATE Holiday SET Name = ?, BDate = ?, Days = ? WHERE Holidayid = ?"))) {
        if (error) *error = q.lastError().text();
        return false;
    }
    q.addBindValue(f.Name);
    q.addBindValue(platform::DateText(f.BDate));
    q.addBindValue(f.Days);
    if (holidayid != 0) q.addBindValue(holidayid);
    if (!q.exec()) {
        if (error) *error = q.lastError().text();
        return false;
    }
    if (savedId) *savedId = holidayid == 0 ? q.lastInsertId().toInt() : holidayid;
    return true;
}

bool DeleteHoliday(QSqlDatabase& db, int holidayid, QString* error) {
    QSqlQuery q(db);
    if (q.prepare(QStringLiteral("DELETE FROM Holiday WHERE Holidayid = ?"))) {
        q.addBindValue(holidayid);
        // Also true when no row has this id, since a delete that matches nothing still succeeds.
        if (q.exec()) return true;
    }
    if (error) *error = q.lastError().text();
    return false;
}

QStringList HolidayDays(const HolidayFields& f) {
    QStringList days;
    // A first day of 2024-02-28 with 3 days gives 02-28, 02-29 and 03-01; a length of 0 or less
    // gives an empty list.
    for (int i = 0; i < f.Days; ++i)
        days << platform::DateText(f.BDate.addDays(i));
    return days;
}

} // namespace rotaworks
