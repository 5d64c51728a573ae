// Calculates one employee up to the classified punches: slots built, punches classified.
#pragma once

// The calculation of one employee up to the classified punches: the slots of the range and every
// punch of the range classified against them, as the run leaves MemTab and MemRecord before the
// evaluation.

#include "evaluation/ScheduleExpansion.h"
#include "input/BasePar.h"
#include "input/CalcInput.h"
#include "tables/CalcTexts.h"
#include "tables/WorkTables.h"

#include <QDate>
#include <QString>

namespace rotaworks {

// Builds the employee's slots of FromDate..ToDate (holidays off when the employee's Isrest is set),
// reads the employee's punches once for the range RangeFrom..RangeTo ("yyyy-MM-dd HH:mm:ss", both
// included) and for every slot window, and classifies the punches of the range in time order.
// Returns the number of punches classified. Throws CalcError on a database failure or an unreadable
// stored text. A run passes one memo of slot times for all its employees.
int ExpandAndClassify(CalcReader& reader, const CalcRunData& run, const TBasePar& BasePar,
                      const CalcTexts& texts, const CalcEmployee& employee, QDate FromDate, QDate ToDate,
                      const QString& RangeFrom, const QString& RangeTo, QList<MemTab>& memTab,
                      QList<MemRecord>& memRecord, DayTimesMemo* memo = nullptr);

} // namespace rotaworks
