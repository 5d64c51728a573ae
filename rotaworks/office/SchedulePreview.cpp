#include "SchedulePreview.h"

#include "ScheduleExpansion.h"
#include "SqlCalcReader.h"

namespace rotaworks {

bool PreviewUserSchedule(QSqlDatabase& db, const QString& Userid, bool Isrest, const QDate& SDate,
                         const QDate& EDate, WorkTable<MemClassRow>& MemClass, QString* error) {
    MemClass.clear();
    try {
        SqlCalcReader reader(db);
        const CalcRunData run = PrepareRun(reader.readRun(SDate, EDate));
        const ScheduleRows schedule = reader.readSchedule(Userid, SDate, EDate);
        QList<rotaworks::MemClass> rows;
        BuildUserSchedule(run, schedule, Userid, Isrest, SDate, EDate, rows);
        for (const rotaworks::MemClass& r : rows)
            MemClass.append(MemClassRow{r.Ucode, r.UDate, r.TimeName, r.OnTime, r.OffTime});
    } catch (const CalcError& e) {
        if (error) *error = QString::fromStdString(e.what());
        return false;
    }
    return true;
}

} // namespace rotaworks
