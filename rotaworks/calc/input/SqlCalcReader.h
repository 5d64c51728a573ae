// The calculation reader over the shared database, reading ahead for blocks of planned employees.
#pragma once

// The reader over the shared database: the tables of time tables, shifts (view `V_Class`), holidays
// and leave classes once per run; the assignments, temporary shifts, punches and leave of the run's
// planned employees a block of employees to a statement, as they come up; any other employee's rows
// with statements of their own. Statements are prepared once per reader and block size and take every
// value as a bound parameter.

#include "input/CalcInput.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <map>
#include <optional>
#include <utility>

namespace rotaworks {

class SqlCalcReader : public CalcReader {
public:
    // A block is read by one statement per table, whose rows the reader holds until the block's
    // employees have taken them. Each statement is a round trip to a server. The file has none to
    // save, and reads each employee's punches with statements of their own (its fastest way); its
    // other tables hold a row or two an employee, where a statement each cost more than its rows.
    static constexpr qsizetype kServerBlockEmployees = 200;

    // blockEmployees 0: the engine's own; else the block of every table.
    explicit SqlCalcReader(const QSqlDatabase& db, qsizetype blockEmployees = 0);

    RunRows readRun(QDate FromDate, QDate ToDate) override;
    void plan(const CalcReadPlan& plan) override;
    ScheduleRows readSchedule(const QString& Userid, QDate FromDate, QDate ToDate) override;
    QList<PunchRow> readPunches(const QString& Userid, const QString& FromText,
                                const QString& ToText) override;
    QList<LeaveRow> readLeave(const QString& Userid, const QString& FromText, const QString& ToText) override;

private:
    enum class Table { Usershift, UserTempshift, Checkinout, UserLeave };

    // The rows of one kind read ahead for the planned employees from `begin` on, one entry each.
    template <class Rows> struct Ahead {
        QList<Rows> rows;
        qsizetype begin = 0;
        qsizetype next = 0; // the plan's index of the employee this kind is asked for next
    };

    // The rows of `Userid` when it is the employee `ahead` is asked for next: read with the rest of
    // its block by `load` (the block's ids -> their rows) when they are not read yet. Nothing for
    // any other employee.
    template <class Rows, class Load>
    std::optional<Rows> takePlanned(Ahead<Rows>& ahead, qsizetype block, const QString& Userid, Load load);

    QList<ScheduleRows> readSchedules(const QStringList& ids, QDate FromDate, QDate ToDate);
    QList<QList<PunchRow>> readPunchLists(const QStringList& ids, const QString& FromText,
                                          const QString& ToText);
    QList<QList<LeaveRow>> readLeaveLists(const QStringList& ids, const QString& FromText,
                                          const QString& ToText);
    // Runs the statement of `table` for the employees `ids` and the bound values after them; `take`
    // gets each row with the index in `ids` of the employee it belongs to.
    template <class Take>
    void select(Table table, const QStringList& ids, const QVariantList& bounds, Take take);

    QSqlDatabase db_;
    qsizetype blockEmployees_; // of the punches
    qsizetype otherBlock_;     // of the shifts, temporary shifts and leave
    CalcReadPlan plan_;
    Ahead<ScheduleRows> schedules_;
    Ahead<QList<PunchRow>> punches_;
    Ahead<QList<LeaveRow>> leave_;
    std::map<std::pair<Table, qsizetype>, QSqlQuery> statements_; // by table and number of ids
};

} // namespace rotaworks
