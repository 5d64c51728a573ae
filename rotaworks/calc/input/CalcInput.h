// The rows a calculation reads and the reader interface that delivers them per run and employee.
#pragma once

// What the calculation reads from the database, as plain rows, and the reader that delivers them:
// once per run what is the same for every employee (time tables, shifts, holidays, leave classes),
// once per employee that employee's assignments, temporary shifts and punches.

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace rotaworks {

// A database failure or a stored text that does not read as what it should be; it ends the run.
class CalcError : public std::runtime_error {
public:
    explicit CalcError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A row of `TimeTable` (the time-table columns of `V_Class` as well). Times of day are "HH:mm" texts.
struct TimeTableRow {
    int Timeid = 0;
    QString Timename;
    QString Intime;
    QString Outtime;
    QString BIntime;
    QString EIntime;
    QString BOuttime;
    QString EOuttime;
    int Latetime = 0;
    int Leavetime = 0;
    double WorkDays = 0.0;
    int Longtime = 0;
    bool MustIn = false;
    bool MustOut = false;
    bool IsFreeTime = false;
    bool IsOverTime = false;
};

// A row of the view `V_Class`: one time table on one cycle day of one shift.
struct VClassRow {
    int Schid = 0;
    QString Schname;
    int Cycles = 0;
    int Units = 0; // 0 day, 1 week, 2 month
    bool AutoClass = false;
    int BeginDay = 0;
    TimeTableRow Time; // Timeid, Timename and the time-table columns
};

struct HolidayRow {
    QString BDate; // "yyyy-MM-dd"
    int Days = 0;
};

struct LeaveClassRow {
    int Classid = 0;
    QString Classname;
    int ViewColor = 0;
    QString Showas;
};

// A row of `Usershift`: a shift assigned to an employee for a range of days.
struct UsershiftRow {
    QString Userid;
    int Schid = 0;
    QString BeginDate; // "yyyy-MM-dd"
    QString EndDate;   // "yyyy-MM-dd"
};

// A row of `UserTempshift`: a time table worked on one day instead of the regular shifts.
struct TempShiftRow {
    QString Userid;
    QString WorkDate; // "yyyy-MM-dd"
    int Timeid = 0;   // -1: no work that day
};

// A row of `Checkinout`.
struct PunchRow {
    QString Userid;
    QString CheckTime; // "yyyy-MM-dd HH:mm:ss"
    QString CheckType;
    QString Sensorid;
    bool Checked = false;
    int WorkType = 0;
};

// A row of `UserLeave`: a leave (LeaveClassid the class) or a business trip (LeaveClassid 0).
struct LeaveRow {
    int Lsh = 0;
    QString Userid;
    QString BeginTime; // "yyyy-MM-dd HH:mm:ss"
    QString EndTime;   // "yyyy-MM-dd HH:mm:ss"
    int LeaveClassid = 0;
    QString Whys;
};

// The per-run rows in the order the database gives them.
struct RunRows {
    QList<TimeTableRow> timeTables;
    QList<VClassRow> classRows; // ordered by Schid, BeginDay, Timeid
    QList<HolidayRow> holidays; // every holiday beginning on or before the last day, by BDate
    QList<LeaveClassRow> leaveClasses;
};

// The per-employee schedule rows.
struct ScheduleRows {
    QList<UsershiftRow> assignments; // overlapping the range, newest BeginDate first
    QList<TempShiftRow> tempShifts;  // inside the range, by WorkDate
};

// What a run will ask a reader for: its employees in the order it calculates them, the range of their
// schedules and leave, and the widest range of punches it may ask for one of them. A reader may read
// ahead for the employees that come next; a question outside the plan is answered all the same.
struct CalcReadPlan {
    QStringList Userids;
    QDate FromDate; // readSchedule's range
    QDate ToDate;
    QString FromText; // readLeave's range
    QString ToText;
    QString PunchFrom; // readPunches asks for no earlier moment
    QString PunchTo;   // and no later one
};

class CalcReader {
public:
    virtual ~CalcReader() = default;
    // The run's plan, before its first question.
    virtual void plan(const CalcReadPlan& plan) { Q_UNUSED(plan); }
    // Time tables, shifts, the holidays that can touch FromDate..ToDate, leave classes.
    virtual RunRows readRun(QDate FromDate, QDate ToDate) = 0;
    // The employee's assignments that overlap FromDate..ToDate and temporary shifts inside it.
    virtual ScheduleRows readSchedule(const QString& Userid, QDate FromDate, QDate ToDate) = 0;
    // The employee's punches with FromText <= CheckTime <= ToText (texts), in time order.
    virtual QList<PunchRow> readPunches(const QString& Userid, const QString& FromText,
                                        const QString& ToText) = 0;
    // The employee's leave and business trips with BeginTime < ToText and EndTime > FromText (texts),
    // in the order they were stored.
    virtual QList<LeaveRow> readLeave(const QString& Userid, const QString& FromText,
                                      const QString& ToText) = 0;
};

// One shift as the expansion walks it: its `V_Class` rows and, per cycle day, which of them it holds.
struct ShiftCycle {
    QList<VClassRow> rows;
    QHash<int, QList<qsizetype>> rowsOfDay; // BeginDay -> indexes into rows, in row order
};

// The per-run rows indexed for the expansion.
struct CalcRunData {
    QHash<int, TimeTableRow> timeTables;
    QHash<int, ShiftCycle> shifts;
    QList<HolidayRow> holidays;
    QList<LeaveClassRow> leaveClasses;
};

CalcRunData PrepareRun(const RunRows& rows);

} // namespace rotaworks
