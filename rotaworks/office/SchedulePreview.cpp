/*
 * Fills a table with one user's schedule for a date range: it reads the run data and the user's
 * schedule rows, expands them and then copies the result.
 */
#include "SchedulePreview.h"

#include "ScheduleExpansion.h"
#include "SqlCalcReader.h"

namespace rotaworks {

bool PreviewUserSchedule(QSqlDatabase& db, const QString& Userid, bool Isrest, const QDate& SDate,
                         const QDate& EDate, WorkTable<MemClass>& table, QString* error) {
    table.clear();
    try {
        SqlCalcReader reader(db);
        const CalcRunData run = PrepareRun(reader.readRun(SDate, EDate));
        const ScheduleRows schedule = reader.readSchedule(Userid, SDate, EDate);
        // Rows are gathered apart from the table, so a CalcError from reading or expanding leaves
        // the table empty, not half filled.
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
