// Lays leave and business trips over an employee's evaluated slots and takes back what they explain.
#pragma once

// Leave and business trips laid over the evaluated slots of one employee: each covered slot has the
// lateness, early leaving, missing punches and absence the record explains taken back, the covered time
// taken out of its attendance, and each record adds to the leave or trip totals and becomes one other
// abnormality.

#include "evaluation/Evaluation.h"
#include "evaluation/ScheduleExpansion.h"

namespace rotaworks {

// leave: the employee's records that overlap the range, in stored order. A record covers a slot to
// evaluate when they overlap by more than zero minutes (times cut to the minute). Floating slots a
// record covers are removed from memTab. Throws CalcError on a leave time that does not read.
void ApplyLeave(QList<MemTab>& memTab, const QList<LeaveRow>& leave, const CalcEmployee& employee,
                const EvalContext& ctx, EmployeeTotals& totals, QList<MemAbnor>& memAbnor);

} // namespace rotaworks
