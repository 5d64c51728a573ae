// The count action of the statistics window and the copy of its results into the work grids.
#pragma once

// The statistics window's count action over the calculation: the run (CountClick) and the copy of
// its results into the data module's work tables, which the grids and reports show. Kept in a unit
// of its own, beside the calculation's run interface, so the window's units need none of it.

#include "run/CalcRun.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <optional>

namespace rotaworks {

class TDM;

struct StatCountRequest {
    QDate S_Date;
    QTime S_Time;
    QDate E_Date;
    QTime E_Time;
    QString UCode; // the employee entry or the all-employees text
    std::optional<int> Deptid;
    QString Deptpower;
};

enum class StatCountOutcome { NothingToDo, NoUser, Completed, Cancelled, Failed };

struct StatCountResult {
    StatCountOutcome outcome = StatCountOutcome::NothingToDo;
    QString error;
};

// Runs the calculation and fills the data module's `MemRecord2`, `MemUClass`, `MemAbnor`, `MemStat`
// (in the layout it has) and `MemDay` from its results, in the sorted order of the run.
StatCountResult RunStatCount(TDM& dm, const StatCountRequest& request, const CalcSettings& settings,
                             CalcRunObserver& observer);

// Moves a run's views into the data module's work tables.
void MoveViewTables(CalcViewTables&& tables, TDM& dm);

// The unit caption of each statistic item, as the reports show them.
std::array<QString, 9> UnitCaptions(const CalcSettings& settings);

} // namespace rotaworks
