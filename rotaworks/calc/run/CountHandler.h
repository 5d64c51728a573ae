// The run as the statistics window starts it: the employee set, the run and the stored statistics.
#pragma once

// The run as the statistics window starts it: the employee set from the window's choice (one
// employee, a department with its descendants, or the operator's departments), the run itself, the
// statistics written to the database table `MemStat`, and the views sorted for the grids. The window
// follows it through the observer: the run disables the window's actions and shows its progress,
// and restores both on every exit, also when a database error ends it.

#include "run/CalcRun.h"

#include <QSqlDatabase>
#include <functional>
#include <optional>

namespace rotaworks {

// What the statistics window's controls hold when its count action is pressed.
struct CountSelection {
    QDate S_Date;
    QTime S_Time{0, 0, 1};
    QDate E_Date;
    QTime E_Time{23, 59, 59};
    // The employee entry: the id, four blanks and the name, or the all-employees text (SelAll).
    QString UCode;
    // The chosen department; none when nothing is selected.
    std::optional<int> Deptid;
    // The operator's department rights, one "A<Deptid>Z" per permitted department.
    QString Deptpower;
    // Every employee of the database whatever the department (for tools; the window never sets it).
    bool Everyone = false;
};

enum class CountOutcome {
    NothingToDo, // the first day is later than the last: nothing happened
    NoUser,      // the employee set is empty (the observer showed the text)
    Completed,
    Cancelled, // stopped between employees; the employees done so far are kept and stored
    Failed     // a read, a stored text or the write of the statistics failed: see error
};

struct CountResult {
    CountOutcome outcome = CountOutcome::NothingToDo;
    int employees = 0; // size of the employee set
    QString error;
};

// The employees the selection chooses, in stored order, each id trimmed beside the stored one. A
// chosen department that the operator's department tree (LoadDeptTree) shows under another one stands
// for itself and every department below it there; a root department, or none, for the operator's
// departments, and, when those are every department, for the employees of none as well
// (DeptScopeCondition). Throws CalcError when `Dept` or `Userinfo` cannot be read.
QList<CalcEmployee> SelectEmployees(const QSqlDatabase& db, const CountSelection& selection,
                                    const QString& SelAll);

// Replaces the rows of the database table `MemStat` by one row per statistics row, in one transaction.
// Throws CalcError when the write fails (nothing is changed then). `betweenStatements`, when given,
// is called after each statement (a window lets its events run there).
void WriteMemStat(const QSqlDatabase& db, const ViewRows<MemStat>& rows,
                  const std::function<void()>& betweenStatements = {});

// Stores a run's statistics; throws CalcError when it fails.
using StatisticsStore = std::function<void(const ViewRows<MemStat>&)>;

// The count action: empties the views, chooses the employees, runs the calculation, stores the
// statistics in the database and sorts the views. A failure keeps the employees done before it in the
// views and in the database. `store` stores the statistics instead of WriteMemStat on `db` (a run on
// a connection of its own stores them on the window's, where a server keeps that window's table).
CountResult CountClick(const QSqlDatabase& db, const CountSelection& selection, const CalcSettings& settings,
                       CalcViewTables& tables, CalcRunObserver& observer, const StatisticsStore& store = {});

} // namespace rotaworks
