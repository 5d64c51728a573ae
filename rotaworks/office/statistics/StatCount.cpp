// The count action of the statistics window and the copy of its results into the work grids.
#include "statistics/StatCount.h"

#include "database/DataModule.h"
#include "evaluation/DayMap.h"
#include "run/CountHandler.h"

namespace rotaworks {

StatCountResult RunStatCount(TDM& dm, const StatCountRequest& request, const CalcSettings& settings,
                             CalcRunObserver& observer) {
    CountSelection selection;
    selection.S_Date = request.S_Date;
    selection.S_Time = request.S_Time;
    selection.E_Date = request.E_Date;
    selection.E_Time = request.E_Time;
    selection.UCode = request.UCode;
    selection.Deptid = request.Deptid;
    selection.Deptpower = request.Deptpower;
    CalcViewTables tables;
    const CountResult r = CountClick(dm.db(), selection, settings, tables, observer);
    // A reversed period runs nothing and leaves the grids as they were.
    if (r.outcome != CountOutcome::NothingToDo) MoveViewTables(std::move(tables), dm);
    StatCountResult out;
    out.error = r.error;
    switch (r.outcome) {
    case CountOutcome::NothingToDo:
        out.outcome = StatCountOutcome::NothingToDo;
        break;
    case CountOutcome::NoUser:
        out.outcome = StatCountOutcome::NoUser;
        break;
    case CountOutcome::Completed:
        out.outcome = StatCountOutcome::Completed;
        break;
    case CountOutcome::Cancelled:
        out.outcome = StatCountOutcome::Cancelled;
        break;
    case CountOutcome::Failed:
        out.outcome = StatCountOutcome::Failed;
        break;
    }
    return out;
}

void MoveViewTables(CalcViewTables&& t, TDM& dm) {
    // The run and the data module share one row layout per table; only the leave-class columns
    // follow the data module's current layout. The many rows of punches and slots change hands
    // without a copy.
    dm.MemRecord2.assign(std::move(t.memRecord2));
    dm.MemUClass.assign(std::move(t.memUClass));
    dm.MemAbnor.clear();
    for (MemAbnor& a : t.memAbnor)
        dm.MemAbnor.append(std::move(a));
    dm.MemStat.clear();
    const int leaveColumns = std::max(0, dm.MemStat.layout().leaveCount);
    for (MemStat& m : t.memStat) {
        m.LeaveClassValues.resize(leaveColumns, 0.0);
        dm.MemStat.append(std::move(m));
    }
    dm.MemDay.clear();
    for (MemDay& d : t.memDay)
        dm.MemDay.append(std::move(d));
}

std::array<QString, 9> UnitCaptions(const CalcSettings& settings) {
    std::array<QString, 9> out;
    for (int i = 0; i < 9; ++i)
        out[size_t(i)] = ItemUnitCaption(i, settings.Rule, settings.texts);
    return out;
}

} // namespace rotaworks
