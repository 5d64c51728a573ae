// The daily symbol map of an employee and the lookups the evaluation and reports make in it.
#pragma once

// The daily symbol map of an employee (one symbol per day of the range: normal, late, early, absent,
// missing punch, overtime, business trip, leave or nothing) and the small lookups that the evaluation
// and the reports share: leave class names and symbols, report column titles, unit captions and the
// text of a length of time that may pass a day.

#include "input/BasePar.h"
#include "input/CalcInput.h"
#include "tables/CalcTexts.h"
#include "tables/WorkTables.h"

#include <QDate>
#include <QList>
#include <QString>

namespace rotaworks {

// A length of time in days as "HH:mm:ss", the hours counted on past a day: 0.75 gives "18:00:00",
// 2.5 "60:00:00".
QString FormatLongDuration(double Value);

// The Classname of the leave class Classid; empty when there is none.
QString GetLeaveClassName(int Classid, const QList<LeaveClassRow>& leaveClasses);

// The report symbol (Showas) of the first leave class, in table order, whose name begins with Name
// (case ignored); "L" when none does.
QString GetLeaveSymbol(const QString& Name, const QList<LeaveClassRow>& leaveClasses);

// The two-digit day of the month of From + N: the title of report column Day<N + 1>.
QString DayColumnTitle(QDate From, int N);

// The unit caption of statistic item Item: the occurrence caption when the item counts occurrences,
// else minutes, hours or workdays by its unit; empty for any other unit.
QString ItemUnitCaption(int Item, const TRuleSet& Rule, const CalcTexts& texts);

// Fills the employee's day row from the evaluated slots (in date and start order) and the employee's
// other abnormalities. Day k is the date From + k - 1; a range beyond 31 days maps its first 31.
void BuildDayMap(const QList<MemTab>& memTab, const QList<MemAbnor>& memAbnor, QDate From,
                 const QList<LeaveClassRow>& leaveClasses, const CalcTexts& texts, MemDay& day);

} // namespace rotaworks
