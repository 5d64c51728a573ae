// Reads and writes the temporary shifts that replace an employee's regular ones on their days.
#pragma once

#include "records/LogSearch.h"
#include "shifts/ClassEdit.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace rotaworks {

// Temporary shifts (`UserTempshift`): for the days they cover they replace an employee's regular
// shifts; a day whose only row holds Timeid -1 has no work.

// Rewrites the temporary shifts of every employee of `userids` for SDate..EDate from `days` (day
// SDate + i is `days[i]`): each named slot becomes a row with the id of the first time table of that
// name (0 when none has it), a day without names one row with -1. One transaction; `progress(i)` is
// called before employee i. An empty range (EDate before SDate) is refused and changes nothing.
bool SaveTempShifts(QSqlDatabase& db, const QStringList& userids, const QDate& SDate, const QDate& EDate,
                    const std::vector<DaySlots>& days, const std::function<void(int)>& progress,
                    QString* error = nullptr);
// Removes the temporary shifts of every employee of `userids` in SDate..EDate, in one transaction.
bool DeleteTempShifts(QSqlDatabase& db, const QStringList& userids, const QDate& SDate, const QDate& EDate,
                      const std::function<void(int)>& progress, QString* error = nullptr);

// The employees of the departments `deptIds` (a comma list; only its whole numbers are used).
Statement DeptEmployees(const QString& deptIds);
// The employees of the departments `deptIds` whose number is `text` or whose name, telephone or duty
// contains it; every employee of those departments for an empty text.
Statement SearchEmployees(const QString& text, const QString& deptIds);

} // namespace rotaworks
