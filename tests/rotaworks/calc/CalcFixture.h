// A small attendance database in memory and the calculation calls on it, for the step tests.
#pragma once

// A small attendance database in memory and the calls of the calculation on it, for the tests.

#include "evaluation/ScheduleExpansion.h"
#include "input/BasePar.h"
#include "input/MemoryCalcReader.h"
#include "tables/CalcTexts.h"
#include "tables/WorkTables.h"

#include <QStringList>

namespace calctest {

using namespace rotaworks;

QDate day(const char* text); // "yyyy-MM-dd"

// A time table of the given times that requires a sign-in and a sign-out and tolerates 5 minutes of
// lateness and of early leaving.
TimeTableRow timeTable(const QString& name, const QString& in, const QString& out, const QString& bIn,
                       const QString& eIn, const QString& bOut, const QString& eOut, int Longtime,
                       double WorkDays);

class CalcFixture {
public:
    MemoryCalcReader db;
    TBasePar par;
    CalcTexts texts;
    CalcEmployee employee{
        QStringLiteral("0012"), QStringLiteral(u"张三"), QStringLiteral(u"生产部"), true, true,
        QStringLiteral("0012")};

    // A time table of 480 minutes and one workday that tolerates 10 minutes of early leaving; the
    // windows default to one hour either side of the start and of the end.
    int addTime(const QString& name, const QString& in = QStringLiteral("08:00"),
                const QString& out = QStringLiteral("17:00"), const QString& bIn = QStringLiteral("07:00"),
                const QString& eIn = QStringLiteral("09:00"), const QString& bOut = QStringLiteral("16:00"),
                const QString& eOut = QStringLiteral("18:00"));
    TimeTableRow& time(int Timeid);
    // A shift and its cycle: (BeginDay, Timeid) pairs.
    int addShift(int cycles, int units, const QList<std::pair<int, int>>& dayTimes, bool autoClass = false);
    // A shift of `cycles` units whose every cycle day k holds its own time table named "k<k>".
    int addIndexedShift(int cycles, int units);
    // A shift of one day holding the time table every day.
    int addDailyShift(int Timeid) { return addShift(1, 0, {{0, Timeid}}); }

    void assign(int Schid, const QString& begin, const QString& end);
    void holiday(const QString& BDate, int Days);
    void temp(const QString& WorkDate, int Timeid);
    void punch(const QString& CheckTime, const QString& CheckType, bool Checked = false);

    QList<MemTab> expand(QDate from, QDate to, bool withHolidays = true);
    QList<MemClass> preview(QDate from, QDate to, bool withHolidays = true);

private:
    int nextTimeid_ = 1;
    int nextSchid_ = 1;
};

// "yyyy-MM-dd TimeName" of every slot, in table order.
QStringList dayTimes(const QList<MemTab>& memTab);
QStringList dayTimes(const QList<MemClass>& rows);

} // namespace calctest
