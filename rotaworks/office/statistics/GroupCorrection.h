// Replaces the punches of a window of one day by one corrected punch for each chosen employee.
#pragma once

// Collective late and early correction: for each chosen employee the punches of a time window of
// one day are discarded and one corrected punch is added, every removal and addition logged in
// `CheckLog` so that the record modification log can undo it.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace rotaworks {

struct GroupCorrection {
    QString From;      // first moment of the window, "yyyy-MM-dd HH:mm:ss" (included)
    QString To;        // last moment of the window (included)
    QString Corrected; // moment of the corrected punch
    QString CheckType; // "I" for collective late, "O" for collective early
    QString Whys;      // `RecordEditWhys2`
    QString OPname;
};

struct GroupCorrectionResult {
    int employees = 0; // employees done
    int removed = 0;   // punches removed
    int added = 0;     // corrected punches stored
    bool ok = true;
    QString error;
};

// Corrects the employees in order; each employee's writes form one transaction. A corrected punch
// that the employee has already (a second punch at that second) is passed over without an addition
// row, the removals standing. Any other database error ends the run there: the employees done before
// stay corrected, nothing of the failing one is written. `step` runs before each employee.
GroupCorrectionResult RunGroupCorrection(QSqlDatabase& db, const QStringList& userids,
                                         const GroupCorrection& correction,
                                         const std::function<void(int done)>& step = {});

// The employees of the departments `deptIds` (ids joined by ",") that have an assignment of the
// shift `Schid` from `beginDate` or before to `endDate` or later ("yyyy-MM-dd"), each once, by id.
struct ShiftEmployee {
    QString Userid;
    QString Name;
};
bool EmployeesOfShift(QSqlDatabase& db, const QString& deptIds, int Schid, const QString& beginDate,
                      const QString& endDate, std::vector<ShiftEmployee>* employees,
                      QString* error = nullptr);

} // namespace rotaworks
