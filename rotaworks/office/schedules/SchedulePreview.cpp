// An employee's schedule as the calculation would expand it, for the schedule window.
#include "schedules/SchedulePreview.h"

#include "evaluation/ScheduleExpansion.h"
#include "input/SqlCalcReader.h"

namespace rotaworks {

// Expands one employee's schedule with the calculation's own reader, PrepareRun and
// BuildUserSchedule, turning a CalcError into false and a message.
bool PreviewUserSchedule(QSqlDatabase& db, const QString& Userid, bool Isrest, const QDate& SDate,
                         const QDate& EDate, WorkTable<MemClass>& table, QString* error) {
    table.clear();
    try {
        SqlCalcReader reader(db);
        const CalcRunData run = PrepareRun(reader.readRun(SDate, EDate));
        const ScheduleRows schedule = reader.readSchedule(Userid, SDate, EDate);
        // Collected apart and appended only after the whole expansion has succeeded, so a
        // CalcError leaves the table empty rather than half filled.
        QList<MemClass> rows;
        BuildUserSchedule(run, schedule, Userid, Isrest, SDate, EDate, rows);
        for (const MemClass& r : rows)
            table.append(r);
    } catch (const CalcError& e) {
        if (error) *error = QString::fromStdString(e.what());
        return false;
    }
    return true;
}

} // namespace rotaworks
