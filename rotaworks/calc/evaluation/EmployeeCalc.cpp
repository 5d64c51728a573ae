// Calculates one employee up to the classified punches: slots built, punches classified.
#include "evaluation/EmployeeCalc.h"

#include "evaluation/PunchClassification.h"
#include "tables/CalcTime.h"

#include <algorithm>

namespace rotaworks {

using namespace calctime;

namespace {

Moment readRangeText(const QString& text) {
    const auto m = parseMoment(text);
    if (!m) throw CalcError(QStringLiteral("range: \"%1\" is not a date and time").arg(text));
    return *m;
}

} // namespace

int ExpandAndClassify(CalcReader& reader, const CalcRunData& run, const TBasePar& BasePar,
                      const CalcTexts& texts, const CalcEmployee& employee, QDate FromDate, QDate ToDate,
                      const QString& RangeFrom, const QString& RangeTo, QList<MemTab>& memTab,
                      QList<MemRecord>& memRecord, DayTimesMemo* memo) {
    const ScheduleRows schedule = reader.readSchedule(employee.Userid, FromDate, ToDate);
    BuildUserSlots(run, schedule, BasePar, employee, employee.Isrest, FromDate, ToDate, memTab, memo);
    memRecord.clear();

    // One read serves both the punches of the range and the spread of every slot window, which may
    // reach beyond the range.
    Moment from = readRangeText(RangeFrom);
    Moment to = readRangeText(RangeTo);
    for (const MemTab& slot : memTab) {
        if (const auto m = parseMoment(slot.SOntime)) from = std::min(from, *m);
        if (const auto m = parseMoment(slot.EOfftime)) to = std::max(to, *m);
    }
    const QList<PunchRow> stored = reader.readPunches(employee.Userid, secondText(from), secondText(to));

    PunchClassifier classifier(memTab, memRecord, texts, employee, PunchMoments(stored));
    classifier.PunchWindowOpen = false;
    int classified = 0;
    for (const PunchRow& punch : stored) {
        if (punch.CheckTime < RangeFrom || punch.CheckTime > RangeTo) continue;
        classifier.ClassifyPunch(punch);
        ++classified;
    }
    return classified;
}

} // namespace rotaworks
