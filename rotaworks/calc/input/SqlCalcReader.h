// The calculation reader over the shared database, its statements prepared once per run.
#pragma once

// The reader over the shared database: the tables of time tables, shifts (view `V_Class`), holidays
// and leave classes once per run, one employee's assignments, temporary shifts and punches per call.
// Statements are prepared once per reader and take every value as a bound parameter.

#include "input/CalcInput.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <optional>

namespace rotaworks {

class SqlCalcReader : public CalcReader {
public:
    explicit SqlCalcReader(const QSqlDatabase& db);

    RunRows readRun(QDate FromDate, QDate ToDate) override;
    ScheduleRows readSchedule(const QString& Userid, QDate FromDate, QDate ToDate) override;
    QList<PunchRow> readPunches(const QString& Userid, const QString& FromText,
                                const QString& ToText) override;
    QList<LeaveRow> readLeave(const QString& Userid, const QString& FromText, const QString& ToText) override;

private:
    QSqlQuery& prepared(std::optional<QSqlQuery>& query, const QString& statement);

    QSqlDatabase db_;
    std::optional<QSqlQuery> assignments_;
    std::optional<QSqlQuery> tempShifts_;
    std::optional<QSqlQuery> punches_;
    std::optional<QSqlQuery> leave_;
};

} // namespace rotaworks
