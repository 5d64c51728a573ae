// The rows a calculation reads and the reader interface that delivers them per run and employee.
#include "input/CalcInput.h"

namespace rotaworks {

CalcRunData PrepareRun(const RunRows& rows) {
    CalcRunData run;
    for (const auto& t : rows.timeTables)
        run.timeTables.insert(t.Timeid, t);
    for (const auto& r : rows.classRows) {
        ShiftCycle& shift = run.shifts[r.Schid];
        shift.rowsOfDay[r.BeginDay].append(shift.rows.size());
        shift.rows.append(r);
    }
    run.holidays = rows.holidays;
    run.leaveClasses = rows.leaveClasses;
    return run;
}

} // namespace rotaworks
