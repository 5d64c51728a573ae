// A calculation reader over tables held in memory, for tests and callers that build their input.
#pragma once

// A reader over tables held in memory, with the selections and orders of the database reader; for
// tests and for callers that build their input in code.

#include "input/CalcInput.h"

namespace rotaworks {

class MemoryCalcReader : public CalcReader {
public:
    struct ScheduleRow { // a row of `Schedule`
        int Schid = 0;
        QString Schname;
        int Cycles = 1;
        int Units = 0;
        bool AutoClass = false;
    };
    struct SchTimeRow { // a row of `SchTime`
        int Schid = 0;
        int BeginDay = 0;
        int Timeid = 0;
    };

    // The tables, rows in insertion order.
    QList<TimeTableRow> TimeTable;
    QList<ScheduleRow> Schedule;
    QList<SchTimeRow> SchTime;
    QList<HolidayRow> Holiday;
    QList<LeaveClassRow> LeaveClass;
    QList<UsershiftRow> Usershift;
    QList<TempShiftRow> UserTempshift;
    QList<PunchRow> Checkinout;
    QList<LeaveRow> UserLeave;

    RunRows readRun(QDate FromDate, QDate ToDate) override;
    ScheduleRows readSchedule(const QString& Userid, QDate FromDate, QDate ToDate) override;
    QList<PunchRow> readPunches(const QString& Userid, const QString& FromText,
                                const QString& ToText) override;
    QList<LeaveRow> readLeave(const QString& Userid, const QString& FromText, const QString& ToText) override;
};

} // namespace rotaworks
