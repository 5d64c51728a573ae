// Reads and writes the rows of Holiday, named runs of days off for every employee.
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace rotaworks {

// The rows of `Holiday`: named runs of consecutive days off for every employee.
struct HolidayFields {
    QString Name;
    QDate BDate;
    int Days = 1; // 1 to 100
};

// Inserts (holidayid 0) or updates a holiday, its first day written "yyyy-MM-dd"; `savedId` receives
// its id. False with the database's message when the row is refused.
bool SaveHoliday(QSqlDatabase& db, int holidayid, const HolidayFields& fields, int* savedId,
                 QString* error = nullptr);
bool DeleteHoliday(QSqlDatabase& db, int holidayid, QString* error = nullptr);
// The days a holiday covers, "yyyy-MM-dd" each, from its first day.
QStringList HolidayDays(const HolidayFields& fields);

} // namespace rotaworks
