// Judges every slot of an employee: absence, lateness, early leaving, missing punches, overtime.
#pragma once

// The evaluation of one employee: every slot to evaluate is judged (absent, late, early, missing
// punches, overtime before and after, floating and overtime periods), leave and business trips are laid
// over the slots, free-overtime and going-out pairs are counted, and the totals are rounded into the
// employee's statistics row.

#include "evaluation/Evaluation.h"
#include "evaluation/ScheduleExpansion.h"

namespace rotaworks {

// Drops slots without a date and sets MaxFlag 2 on the slots to evaluate: every slot of a fixed shift;
// of a day of an automatic shift the one the classification chose, else the day's last slot.
void MarkSlotsToEvaluate(QList<MemTab>& memTab);

// Evaluates the employee's slots (as expansion and classification left them) with the employee's
// punches and leave records of the range. Writes the slot results into memTab (slots of floating
// periods that leave covers are removed), appends the employee's other abnormalities (leave, then
// pairs) to memAbnor and returns the employee's statistics row (Lsh 0; one value per leave class).
// Throws CalcError on a stored text that does not read.
MemStat EvaluateSlots(QList<MemTab>& memTab, const QList<MemRecord>& memRecord, const QList<LeaveRow>& leave,
                      const CalcEmployee& employee, const EvalContext& ctx, QList<MemAbnor>& memAbnor);

// The attendance rate in percent: attended and trip workdays over due workdays, to the nearest whole
// number (halfway to even), kept within 0..100; 0 when nothing was due.
double AttendanceRate(double dueDays, double attendedDays, double tripDays);

// Appends the evaluated slots (MaxFlag 2, with an employee) to the view of all employees.
void CopySlotsToView(const QList<MemTab>& memTab, ViewRows<MemUClass>& memUClass);

} // namespace rotaworks
