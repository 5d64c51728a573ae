// An employee's schedule as the calculation would expand it, for the schedule window.
#pragma once

#include "tables/WorkTables.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace rotaworks {

// The schedule of one employee as the calculation would expand it: the shifts assigned, without the
// holidays when the employee rests on them (`Isrest`), with the temporary shifts replacing whole
// days. `MemClass` is emptied and receives one row per slot of SDate..EDate. False with a message
// when the database cannot be read or a stored text is not what it should be.
bool PreviewUserSchedule(QSqlDatabase& db, const QString& Userid, bool Isrest, const QDate& SDate,
                         const QDate& EDate, WorkTable<MemClass>& table, QString* error = nullptr);

} // namespace rotaworks
